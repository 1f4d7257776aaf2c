/*
 * Makes the receivables windows available by calling the registration function of each of their
 * three groups.
 */
#include "receivables/ui/fenetres_recouvrements.h"

#include "receivables/ui/factures_non_soldees.h"
#include "receivables/ui/gestion_reglements.h"
#include "receivables/ui/liste_des_factures.h"

void enregistrerFenetresRecouvrements()
{
    enregistrerFenetresReglements();
    enregistrerFenetresImpayes();
    enregistrerFenetreReleve();
}
