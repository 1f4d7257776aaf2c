/*
 * Overwrites every field of a label-format record with one built-in sheet of 24 labels.
 */
#include "storage/enr_format_etiquette.h"

#include "common/cp1252.h"

void InitialiserFormatEtiquette(Enr_FormatEtiquette& format)
{
    format.Reference = ajusterTexte("AVERY L7159", 30);
    format.Largeur = 64.0;
    format.Hauteur = 33.9;
    // Across: 6.3 + 3 x 64.0 + 2 x 2.7 + 6.3 = 210.
    format.MargeGauche = 6.3;
    format.MargeHaut = 13.7;
    format.EcartHorizontal = 2.7;
    format.EcartVertical = 0.0;
    format.ParLigne = 3;
    format.ParColonne = 8;
    format.TaillePolice = 11;
    format.PremiereEtiquette = 1;
}
