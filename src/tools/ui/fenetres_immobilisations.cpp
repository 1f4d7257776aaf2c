/*
 * Registers the two fixed-asset windows as factories that return a new widget built without a
 * parent, and the text export as a procedure that runs its dialog on the stack and returns the
 * result of exec.
 */
#include "tools/ui/fenetres_immobilisations.h"

#include "platform/fenetres.h"
#include "tools/ui/exportation.h"
#include "tools/ui/gestion_immo.h"
#include "tools/ui/liste_immobilisations.h"

void enregistrerFenetresImmobilisations()
{
    EnregistrerFenetre(QStringLiteral("GestionImmo"), [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        return new GestionImmo(ctx);
    });
    EnregistrerFenetre(QStringLiteral("ListeImmobilisations"),
                       [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* { return new ListeImmobilisations(ctx); });
    EnregistrerProcedure(QStringLiteral("Exportation"), [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        Exportation dialogue(ctx, parent);
        return dialogue.exec();
    });
}
