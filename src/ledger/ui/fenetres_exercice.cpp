#include "ledger/ui/fenetres_exercice.h"

#include "ledger/ui/choix_exercice.h"
#include "ledger/ui/cloture_exercice.h"
#include "ledger/reparation.h"
#include "platform/appel_noyau.h"
#include "platform/fenetres.h"
#include "storage/ui/boites_dossier.h"

#include <QDialog>

namespace {

// "&Réparation des fichiers": the repair, then its report of the damaged
// records it left as they are, one a line.
int lancerReparationFichiers(Contexte& ctx, QWidget* parent)
{
    SuiteCommande suite;
    if (!appelerNoyau(parent, ctx, [&] { return ReparerFichiers(ctx, suite); })) return QDialog::Rejected;
    if (!suite.dommages.empty()) {
        QString liste;
        for (const Dommage& d : suite.dommages)
            liste += QStringLiteral("\n- %1 : %2").arg(QString::fromStdString(d.fichier),
                                                        QString::fromStdString(DecrireDommage(d)));
        boites::texte(parent, ctx, kHp2ReparationIncomplete, liste + QStringLiteral("\n"), QMessageBox::Warning);
    }
    return QDialog::Accepted;
}

} // namespace

void enregistrerFenetresExercice()
{
    EnregistrerProcedure(procedures::ChoixExercice, [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        ChoixExercice dialogue(ctx, parent);
        return dialogue.exec();
    });
    EnregistrerProcedure(QStringLiteral("ValidationExercice"), [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        LancerValidationExercice(ctx, parent);
        return int(QDialog::Accepted);
    });
    EnregistrerProcedure(QStringLiteral("ValidationEcriture"), [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        LancerValidationEcriture(ctx, parent);
        return int(QDialog::Accepted);
    });
    EnregistrerProcedure(QStringLiteral("ClotureExercice"), [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        LancerClotureExercice(ctx, parent);
        return int(QDialog::Accepted);
    });
    EnregistrerProcedure(procedures::ReparationFichiers, [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        return lancerReparationFichiers(ctx, parent);
    });
    EnregistrerProcedure(procedures::EcrituresOuverture, [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        LancerEcrituresOuverture(ctx, parent);
        return int(QDialog::Accepted);
    });
}
