#include "tools/ui/fenetres_achats.h"

#include "platform/fenetres.h"
#include "tools/ui/configuration_achats.h"
#include "tools/ui/frm_achats.h"
#include "tools/ui/gestion_paiements_achats.h"

void enregistrerFenetresAchats()
{
    EnregistrerProcedure(QStringLiteral("ConfigurationAchats"), [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        ConfigurationAchats d(ctx, parent);
        return d.exec();
    });
    EnregistrerProcedure(procedures::VerifierConfigurationAchats,
                         [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
                             return VerifierConfigurationAchats(ctx, parent);
                         });
    EnregistrerFenetre(QStringLiteral("Frm_Achats"),
                       [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* { return new Frm_Achats(ctx); });
    EnregistrerProcedure(QStringLiteral("GestionPaiementsAchats"), [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        GestionPaiementsAchats d(ctx, parent);
        return d.exec();
    });
}
