/*
 * Ties the name Frm_Repertoire to a function that builds a new directory window.
 */
#include "association/ui/fenetres_repertoire.h"

#include "association/ui/repertoire.h"
#include "platform/fenetres.h"

void enregistrerFenetresRepertoire()
{
    EnregistrerFenetre(QStringLiteral("Frm_Repertoire"), [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        return new Frm_Repertoire(ctx);
    });
}
