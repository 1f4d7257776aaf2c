/*
 * Registers four purchase entries by name, so that other code can open them without knowing their
 * classes. The dialogs are built on the stack and run with exec, while Frm_Achats is handed over
 * as a new widget.
 */
#include "tools/ui/fenetres_achats.h"

#include "platform/fenetres.h"
#include "tools/ui/configuration_achats.h"
#include "tools/ui/frm_achats.h"
#include "tools/ui/gestion_paiements_achats.h"

void enregistrerFenetresAchats()
{
    EnregistrerProcedure(QStringLiteral("ConfigurationAchats"), [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        ConfigurationAchats d(ctx, parent);
        // Settings that could not be read give Rejected, the same result as a dialog the user
        // abandoned.
        return d.lue() ? d.exec() : int(QDialog::Rejected);
    });
    EnregistrerProcedure(procedures::VerifierConfigurationAchats,
                         [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
                             return VerifierConfigurationAchats(ctx, parent);
                         });
    // A window that could not read its settings or lists has said so, and is not shown.
    EnregistrerFenetre(QStringLiteral("Frm_Achats"), [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        auto* f = new Frm_Achats(ctx);
        if (f->pret()) return f;
        // Nothing else owns the window yet, so it is deleted here before null is returned.
        delete f;
        return nullptr;
    });
    EnregistrerProcedure(QStringLiteral("GestionPaiementsAchats"), [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        GestionPaiementsAchats d(ctx, parent);
        return d.pret() ? d.exec() : int(QDialog::Rejected);
    });
}
