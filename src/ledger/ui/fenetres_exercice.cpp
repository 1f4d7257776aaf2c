#include "ledger/ui/fenetres_exercice.h"

#include "ledger/ui/choix_exercice.h"
#include "ledger/ui/cloture_exercice.h"
#include "ledger/reparation.h"
#include "ledger/ui/curseur_attente.h"
#include "platform/fenetres.h"
#include "platform/message_box.h"
#include "storage/contexte.h"
#include "storage/ui/avis_dossier.h"
#include "storage/ui/boites_dossier.h"

#include <QDialog>

#include <functional>

namespace {

constexpr int kHp2ReparationTerminee = 621;
constexpr int kHp2OptimisationTerminee = 622;
// The question of an interrupted import whose file is not found (its path,
// the system's reason).
constexpr int kHp2DefaireSansFichier = 1331;

// The two maintenance commands of the menus: the core runs, then what it
// mended on its way is said, then every failure is shown in turn, or the
// repair's report of the damaged records it left as they are, or the end of
// the work is confirmed: only when nothing failed, what the user answered on
// the way included. The menu entry has closed the
// child windows before and brings the dashboard forward after.
int lancerMaintenance(Contexte& ctx, QWidget* parent, const std::function<Resultat(Contexte&, SuiteCommande&)>& commande,
                      int fin)
{
    SuiteCommande suite;
    Resultat resultat;
    {
        CurseurAttente attente;
        resultat = commande(ctx, suite);
    }
    if (!suite.executee && !resultat) return int(QDialog::Rejected);
    // What the command found on its way (an account order rebuilt, an
    // imported file still to be brought up to date, or not found), said or
    // asked before its result.
    const bool avisFaits = MontrerAvisEnAttente(parent, ctx);
    if (!suite.echecs.empty()) {
        for (const Erreur& e : suite.echecs) AfficherErreur(parent, ctx, e);
    } else if (resultat) {
        AfficherErreur(parent, ctx, *resultat);
    } else if (!suite.dommages.empty()) {
        QString liste;
        for (const Dommage& d : suite.dommages)
            liste += QStringLiteral("\n- %1 : %2").arg(QString::fromStdString(d.fichier),
                                                        QString::fromStdString(DecrireDommage(d)));
        boites::texte(parent, ctx, kHp2ReparationIncomplete, liste + QStringLiteral("\n"), QMessageBox::Warning);
    } else if (avisFaits) {
        AfficherBoiteMessage(parent, TexteMessageQ(ctx, fin), 64, QString::fromStdString(ctx.TitreApplication));
    }
    return int(resultat || !avisFaits ? QDialog::Rejected : QDialog::Accepted);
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
        // An interrupted import that its file, not found, keeps from being
        // finished is asked about, No by default.
        QuestionsReparation questions;
        questions.defaireSansFichier = [&ctx, parent](const std::string& fichier, const std::string& raison) {
            return boites::questionMessage(parent, ctx, kHp2DefaireSansFichier, QMessageBox::Warning,
                                           QString::fromStdString(fichier), QString::fromStdString(raison));
        };
        const auto reparer = [&questions](Contexte& c, SuiteCommande& suite) {
            return ReparerFichiers(c, suite, questions);
        };
        return lancerMaintenance(ctx, parent, reparer, kHp2ReparationTerminee);
    });
    EnregistrerProcedure(procedures::OptimiserFichierEcritures,
                         [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
                             return lancerMaintenance(ctx, parent, OptimiserEcritures, kHp2OptimisationTerminee);
                         });
    EnregistrerProcedure(procedures::EcrituresOuverture, [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        LancerEcrituresOuverture(ctx, parent);
        return int(QDialog::Accepted);
    });
}
