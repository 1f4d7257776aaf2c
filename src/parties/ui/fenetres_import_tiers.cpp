/*
 * Registers under its window name the function that builds the import window when asked for.
 */
#include "parties/ui/fenetres_import_tiers.h"

#include "parties/ui/frm_import_tiers.h"
#include "platform/fenetres.h"

void enregistrerFenetresImportTiers()
{
    EnregistrerFenetre(QStringLiteral("Frm_Import_Tiers"), [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        return new Frm_Import_Tiers(ctx);
    });
}
