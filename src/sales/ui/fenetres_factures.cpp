/*
 * Registers a factory that builds the GestionFactures window, unparented, each time it is asked
 * for by name.
 */
#include "sales/ui/fenetres_factures.h"

#include "platform/fenetres.h"
#include "sales/ui/gestion_factures.h"
#include "storage/contexte.h"

void enregistrerFenetresFactures()
{
    EnregistrerFenetre(QStringLiteral("GestionFactures"), [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        return new GestionFactures(ctx);
    });
}
