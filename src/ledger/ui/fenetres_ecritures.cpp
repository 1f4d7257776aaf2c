/*
 * Ties the entry window and the standard labels window to factories that build them on the
 * caller's context, and links the entry window's hint signal to the main window.
 */
#include "ledger/ui/fenetres_ecritures.h"

#include "ledger/ui/gestion_libelle_standard.h"
#include "ledger/ui/saisie_ecritures.h"
#include "platform/fenetres.h"

void enregistrerFenetresEcritures()
{
    EnregistrerFenetre(QStringLiteral("SaisieEcritures"), [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        auto* f = new SaisieEcritures(ctx);
        // The window's hints go to the second panel of the status bar.
        QObject::connect(f, &SaisieEcritures::texteBarreEtat, f, [](const QString& texte) {
            // The main window is looked up at each hint, so a hint sent without one is dropped.
            if (HoteFenetres* principale = HotePrincipal()) principale->ecrireIndication(texte);
        });
        return f;
    });
    EnregistrerFenetre(QStringLiteral("GestionLibelleStandard"), [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        return new GestionLibelleStandard(ctx);
    });
}
