/*
 * Ties window names to the code that opens them, so that callers need the name and not the class.
 * Child windows are registered as functions that build and return a new widget, dialogs as
 * procedures that run them to their end and return a result. The check of the donors' links is
 * also plugged into the repair command.
 */
#include "association/ui/fenetres_association.h"

#include "association/dons.h"
#include "association/ui/cotisations_non_soldees.h"
#include "association/ui/gestion_dons.h"
#include "association/ui/liens_donateurs.h"
#include "association/ui/versements_cotisations.h"
#include "ledger/reparation.h"
#include "platform/fenetres.h"
#include "storage/contexte.h"

#include <QDialog>

void enregistrerFenetresAssociation()
{
    EnregistrerFenetre(QStringLiteral("GestionDons"), [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        return new GestionDons(ctx);
    });
    EnregistrerFenetre(QStringLiteral("CotisationsNonSoldees"), [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        return new CotisationsNonSoldees(ctx);
    });
    EnregistrerProcedure(QStringLiteral("GestionVersementsCotisations"),
                         [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
                             GestionVersementsCotisations fenetre(ctx, parent);
                             fenetre.exec();
                             // The caller gets Accepted however the dialog was closed.
                             return int(QDialog::Accepted);
                         });
    EnregistrerProcedure(QStringLiteral("CotisationsNonSoldees_Saisie"),
                         [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
                             CotisationsNonSoldees_Saisie choix(ctx, parent);
                             return choix.exec();
                         });
    // The repair command relinks donors and reports what it changed.
    ReparationsEnregistrees().VerifierLiensDonateurs = [](Contexte& ctx) -> Resultat {
        LiensDonateurs liens;
        // A failed check goes back to the caller before anything is reported, so the report
        // describes a check that ran to its end.
        if (Resultat r = VerifierLiensDonateurs(ctx, liens)) return r;
        SignalerLiensDonateurs(nullptr, ctx, liens);
        return std::nullopt;
    };
}
