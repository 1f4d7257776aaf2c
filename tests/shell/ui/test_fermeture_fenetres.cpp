// The commands that close every child window before they act (a change of
// dossier or year, the repair, the optimisation, the opening entries, the
// supplier payments, a command that works alone, "Tout fermer", leaving the
// program) close them as the program: the standard labels window, which
// refuses the user's close while a row is edited, saves that row and closes,
// and the command goes on. A window that stays open all the same stops the
// command before it changes anything, and the user is told which one.
#include "ledger/libelles_standards.h"
#include "ledger/ui/gestion_libelle_standard.h"
#include "platform/frm_message.h"
#include "shell/demarrage.h"
#include "shell/ui/application.h"
#include "shell/ui/les_menus.h"
#include "storage/registre.h"
#include "support/dossier_exemple.h"
#include "support/fenetre_principale.h"
#include "fenetres_factices.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// A menu entry and the dialog it runs once the windows are closed (the
// procedure that packs the notes when the program ends; none for "Tout fermer").
struct Commande {
    const char* entree;
    const char* dialogue;
};
void PrintTo(const Commande& c, std::ostream* os) { *os << c.entree; }
const Commande kCommandes[] = {
    {"Changement_Dossier", "ChoixSuffixe"},
    {"Choix_Exercice", "ChoixExercice"},
    {"Fichiers_Indexation", "ReparationFichiers"},
    {"ReEcritureFichierEcr", "OptimiserFichierEcritures"},
    {"Ouverture_Exercice", "EcrituresOuverture"},
    {"Mnu_Achats_Reglements", "GestionPaiementsAchats"},
    {"Validation_Ecritures", "ValidationEcriture"},
    {"ToutFermer", ""},
    {"Quitter", "RegrouperNotes"},
};

// A window whose edit cannot be closed, whoever asks.
class FenetreQuiReste : public QWidget {
protected:
    void closeEvent(QCloseEvent* evenement) override { evenement->ignore(); }
};

// Answers "Oui" to the questions (leaving the program) and closes the
// catalogue's message boxes, keeping their texts.
class ReponsesAuxBoites {
public:
    ReponsesAuxBoites()
    {
        QObject::connect(&m_minuterie, &QTimer::timeout, [this] {
            QWidget* m = QApplication::activeModalWidget();
            if (auto* question = qobject_cast<QMessageBox*>(m); question && question->button(QMessageBox::Yes)) {
                question->button(QMessageBox::Yes)->click();
            } else if (auto* message = qobject_cast<FrmMessage*>(m)) {
                messages << message->message();
                message->reject();
            } else if (auto* boite = qobject_cast<QMessageBox*>(m)) {
                messages << boite->text();
                boite->reject();
            } else if (auto* dialogue = qobject_cast<QDialog*>(m)) {
                dialogue->reject();
            }
        });
        m_minuterie.start(20);
    }
    QStringList messages;

private:
    QTimer m_minuterie;
};

class FermetureParLeProgramme : public DossierExemple, public ::testing::WithParamInterface<Commande> {
protected:
    void SetUp() override
    {
        DossierExemple::SetUp();
        ajouterMessagesInstalles({kHp2FenetreResteeOuverte});
        ASSERT_FALSE(EnregistrerLibellesStandards(ctx(), {Enr_LibelleStandard{"Loyer", {"613", "512", ""}, {"", "", ""}}}));
        enregistrerToutesLesFenetres();
        // The dialogs that the commands run next stand in: whether they ran is what counts.
        QStringList dialogues;
        for (const Commande& c : kCommandes)
            if (*c.dialogue) dialogues << QString::fromLatin1(c.dialogue);
        enregistrerProceduresFactices(dialogues);
        enregistrerProceduresFactices({"VerifierConfigurationAchats"});
        EnregistrerFenetre("FenetreQuiReste", [](Contexte&, const ProprietesFenetre&) -> QWidget* {
            auto* w = new FenetreQuiReste;
            w->setWindowTitle("Fenêtre qui reste");
            return w;
        });
        // A year with its opening entries to come and entries to validate.
        ctx().ExerciceCourant.Ouverture = "0";
        ctx().ExerciceCourant.Cloture = "0";
        m_principale = MontrerFenetrePrincipale(ctx());
        m_principale->ActualiserMenusExercice();
    }
    void TearDown() override
    {
        m_principale.reset();
        journalFactices() = JournalFactices{};
        DossierExemple::TearDown();
    }
    // A list window, then the labels window over it with a row being typed.
    void saisirLibelleSansLeValider()
    {
        ASSERT_NE(m_principale->amenerAuPremierPlan("ListeDesComptesG"), nullptr);
        m_principale->action("Libelle_Standard")->trigger();
        QApplication::processEvents();
        QWidget* libelles = m_principale->fenetreOuverte("GestionLibelleStandard");
        ASSERT_NE(libelles, nullptr);
        libelles->findChild<QPushButton*>("Ajouter")->click();
        QTest::keyClicks(libelles->findChild<QLineEdit*>("Libelle"), "LOYERAUDIT");
        QApplication::processEvents();
        ASSERT_EQ(m_ctx->SaisieEnCours, 0);   // the labels window edits without holding it
    }
    std::string libelles() { return lireTexteBrut(ctx().CheminDossier / ("LIB_STD6." + ctx().SuffixeDossier)); }
    QList<QPointer<QWidget>> fenetresOuvertes()
    {
        QList<QPointer<QWidget>> fenetres;
        for (QMdiSubWindow* s : m_principale->zoneDocuments()->subWindowList()) fenetres << s->widget();
        return fenetres;
    }
    void executer(const Commande& c)
    {
        QAction* a = m_principale->action(c.entree);
        ASSERT_TRUE(a->isEnabled());
        a->trigger();
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    std::unique_ptr<LesMenus> m_principale;
};

}  // namespace

// Each command closes the labels window as the program: the row typed is
// saved into the dossier's labels before anything else, no window of before
// is left, and the command goes on.
TEST_P(FermetureParLeProgramme, EnregistreLaLigneEnCoursPuisLaCommandeContinue)
{
    const Commande& c = GetParam();
    saisirLibelleSansLeValider();
    if (HasFatalFailure()) return;
    const QList<QPointer<QWidget>> avant = fenetresOuvertes();
    const std::filesystem::path fichier = ctx().CheminDossier / ("LIB_STD6." + ctx().SuffixeDossier);
    ReponsesAuxBoites boites;
    executer(c);
    for (const QPointer<QWidget>& f : avant)
        EXPECT_TRUE(f.isNull()) << (f ? f->objectName().toStdString() : "") << " reste ouverte";
    EXPECT_NE(lireTexteBrut(fichier).find("LOYERAUDIT"), std::string::npos) << "ligne perdue";
    if (*c.dialogue) {
        EXPECT_EQ(journalFactices().executions.value(c.dialogue), 1);
    }
    EXPECT_TRUE(boites.messages.isEmpty()) << boites.messages.join('\n').toStdString();
}

// A window that stays open whatever is asked stops each command there: its
// dialog does not run, the year's files stay open, the program runs on, and
// the user is told which window stayed. The labels window behind it keeps its
// row being typed.
TEST_P(FermetureParLeProgramme, UneFenetreResteeOuverteArreteLaCommande)
{
    const Commande& c = GetParam();
    saisirLibelleSansLeValider();
    if (HasFatalFailure()) return;
    ASSERT_NE(m_principale->amenerAuPremierPlan("FenetreQuiReste"), nullptr);
    const std::string avant = libelles();
    ReponsesAuxBoites boites;
    executer(c);
    if (*c.dialogue) {
        EXPECT_EQ(journalFactices().executions.value(c.dialogue), 0);
    }
    EXPECT_FALSE(m_principale->estTerminee());
    EXPECT_TRUE(ctx().fichier(Fic_Ecritures).estOuvert());
    EXPECT_EQ(m_principale->zoneDocuments()->activeSubWindow()->widget()->objectName(), "FenetreQuiReste");
    auto* libellesOuverts = qobject_cast<GestionLibelleStandard*>(m_principale->fenetreOuverte("GestionLibelleStandard"));
    ASSERT_NE(libellesOuverts, nullptr);
    EXPECT_TRUE(libellesOuverts->editionOuverte());
    EXPECT_EQ(libelles(), avant);
    ASSERT_EQ(boites.messages.size(), 1);
    EXPECT_TRUE(boites.messages.front().contains("« Fenêtre qui reste »")) << boites.messages.front().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Commandes, FermetureParLeProgramme, ::testing::ValuesIn(kCommandes),
                         [](const ::testing::TestParamInfo<Commande>& info) { return std::string(info.param.entree); });
