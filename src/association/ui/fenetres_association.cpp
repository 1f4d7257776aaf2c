#include "association/ui/fenetres_association.h"

#include "association/dons.h"
#include "association/ui/cotisations_non_soldees.h"
#include "association/ui/gestion_dons.h"
#include "association/ui/versements_cotisations.h"
#include "ledger/reparation.h"
#include "platform/fenetres.h"
#include "platform/message_box.h"
#include "storage/contexte.h"

#include <QApplication>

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
        if (Resultat r = VerifierLiensDonateurs(ctx, liens)) return r;
        QWidget* parent = QApplication::activeWindow();
        if (liens.dons > 0)
            AfficherBoiteMessage(parent, TexteMessageQ(ctx, kHp2DonsRelies, QString::number(liens.dons)), 16,
                                 QStringLiteral("AVERTISSEMENT"));
        if (liens.recus > 0)
            AfficherBoiteMessage(parent, TexteMessageQ(ctx, kHp2RecusRelies, QString::number(liens.recus)), 16,
                                 QStringLiteral("AVERTISSEMENT"));
        return std::nullopt;
    };
}
