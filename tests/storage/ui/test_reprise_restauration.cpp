// The dossier dialog at the start, after a restore stopped halfway (a crash
// or a power cut between its two renames): before it lists the dossiers it
// puts the old dossier back, says so naming it, and leaves nothing beside it.
// A restore made is said before its sign leaves the disk.
#include "common/durabilite.h"
#include "ledger/ui/enregistrement_dossier.h"
#include "ledger/ui/sauvegarde_dossier.h"
#include "platform/frm_message.h"
#include "storage/contexte.h"
#include "storage/dossier.h"
#include "storage/enr_dossier.h"
#include "storage/enr_ecriture.h"
#include "storage/sauvegarde.h"
#include "storage/ui/boites_dossier.h"
#include "storage/ui/choix_suffixe.h"
#include "storage/ui/modif_comptabilite.h"
#include "support/dossier_temporaire.h"
#include "support/panne_lecture.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Avis {
    QString genre;
    int numero = 0;
    QString texte;
    bool signe = false;   // the restore's sign still on the disk when it was shown
};

class RepriseRestauration : public DossierTemporaire {
protected:
    void SetUp() override
    {
        DossierTemporaire::SetUp();
        installerDonnees();   // the installed catalogues, for the words the user reads
        ChoixSuffixe::reglages.motDePasseDemande = false;
        ChoixSuffixe::reglages.bulvexDemarre = true;
        boites::definirInterception([this](const QString& genre, int numero, const QString& texte) {
            m_avis.push_back({genre, numero, texte, fs::exists(m_programme / "S-TVB.ABC" / kSigneRestaurationFaite)});
            return false;
        });
    }
    void TearDown() override
    {
        boites::definirInterception({});
        ChoixSuffixe::reglages = {};
        DossierTemporaire::TearDown();
    }

    void dossierNomme(const fs::path& dossier, const std::string& nom)
    {
        fs::create_directories(dossier);
        Enr_IdentiteDossier d;
        d.Nom = nom;
        d.DateOuverture = "01/01/24";
        d.MaxSecteurs = 1;
        d.VersionDonnees = kVersionDonneesProgramme;
        ecrireTexteBrut(dossier / "S-TVB_NM.ABC", ecrire(d));
    }
    // A backup of dossier ABC as it stands, under the name the backup gives it.
    fs::path sauvegarder()
    {
        fs::path zip;
        EXPECT_FALSE(ConstruireSauvegarde(m_programme, "ABC", zip).has_value());
        const fs::path sauvegarde = m_home / "S-TVB.ABC [2024-03-05 14h30].zip";
        fs::copy_file(zip, sauvegarde);
        return sauvegarde;
    }

    std::vector<Avis> m_avis;
};

// Answers what a restore asks while it lives: the file dialog with the
// backup, the question before a dossier is replaced with Yes; every message
// box is noted and closed.
class ReponsesRestauration {
public:
    explicit ReponsesRestauration(const fs::path& sauvegarde)
    {
        const QString chemin = QString::fromStdString(sauvegarde.string());
        QObject::connect(&m_minuterie, &QTimer::timeout, [this, chemin] {
            QWidget* m = QApplication::activeModalWidget();
            if (auto* d = qobject_cast<QFileDialog*>(m)) {
                d->selectFile(chemin);
                if (auto* nom = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) nom->setText(chemin);
                static_cast<QDialog*>(d)->accept();
            } else if (auto* question = qobject_cast<QMessageBox*>(m)) {
                question->button(QMessageBox::Yes)->click();
            } else if (auto* boite = qobject_cast<FrmMessage*>(m)) {
                messages << boite->message();
                if (aChaqueMessage) aChaqueMessage();
                boite->reject();
            }
        });
        m_minuterie.start(20);
    }
    void arreter() { m_minuterie.stop(); }
    QStringList messages;
    std::function<void()> aChaqueMessage;   // called while each message is shown

private:
    QTimer m_minuterie;
};

} // namespace

TEST_F(RepriseRestauration, LeDossierRevientAvantLaListeEtLUtilisateurEnEstAverti)
{
    dossierNomme(m_programme / "S-TVB.ABC.ancien~", "AMIS DU MOULIN");
    dossierNomme(m_programme / "S-TVB.ABC.restauration~", "SAUVEGARDE");

    ChoixSuffixe fenetre(ctx());
    fenetre.show();
    QApplication::processEvents();   // the list is filled once the dialog shows

    ASSERT_EQ(m_avis.size(), 1u);
    EXPECT_EQ(m_avis[0].genre, "information");
    EXPECT_EQ(m_avis[0].numero, kHp2RestaurationInterrompue);
    EXPECT_TRUE(m_avis[0].texte.contains("dossier ABC")) << m_avis[0].texte.toStdString();
    ASSERT_EQ(fenetre.ListeDossiers->rowCount(), 1);
    EXPECT_EQ(fenetre.ListeDossiers->item(0, 0)->text(), "ABC");
    EXPECT_EQ(fenetre.ListeDossiers->item(0, 1)->text(), "AMIS DU MOULIN");
    std::vector<std::string> noms;
    for (const auto& e : fs::directory_iterator(m_programme))
        if (e.path().filename().string().starts_with("S-TVB.")) noms.push_back(e.path().filename().string());
    EXPECT_EQ(noms, std::vector<std::string>{"S-TVB.ABC"});
}

// A restore whose finishing step fails once the backup's copy is in place
// (the notes archive cannot be opened, the status of the lines file cannot
// be read while the balances are rebuilt): the user is told the restore made
// first, then what failed after it, never only "recommencez" nor
// "Restauration terminée"; the balances stay marked for the opening to
// rebuild, and nothing is left for the next start to say again.
TEST_F(RepriseRestauration, UneFinDeRestaurationEnEchecDitLaRestaurationFaite)
{
    dossierNomme(m_programme / "S-TVB.ABC", "AMIS DU MOULIN");
    ecrireTexteBrut(m_programme / "S-TVB.ABC" / "NOTES_61.ABC", "<file>ABC - C1.txt\r\nUne note\r\n");
    std::string exercices = ecrire(Enr_Exercice{"01/01/24", "31/12/24", "  /  /  ", "1", "0"});
    for (int n = 2; n <= kNombreExercices; ++n) exercices += ecrire(Enr_Exercice{});
    ecrireTexteBrut(m_programme / "S-TVB.ABC" / "S-TVB_EX.ABC", exercices);
    Enr_LigneEcriture ligne;
    ligne.Ecriture = 1;
    ligne.CompteG = 1;
    ligne.Secteur = 1;
    ligne.Debit = 100.0;
    ecrireTexteBrut(m_programme / "S-TVB.ABC" / "LGN70-1.ABC", ecrire(ligne));
    const fs::path sauvegarde = sauvegarder();

    struct Cas {
        const char* nom;
        AppelLecture appel;
        std::string fin;   // the file made to fail, named in the second message
    };
    const Cas cas[] = {{"notes illisibles", AppelLecture::Ouverture, "NOTES_61.ABC"},
                       {"état des lignes illisible", AppelLecture::EtatOuvert, "LGN70-1.ABC"}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        fs::remove_all(m_programme / "S-TVB.ABC");
        // The file dialog answered with the backup; every message noted and closed.
        ReponsesRestauration reponses(sauvegarde);
        QStringList& messages = reponses.messages;
        QWidget parent;
        {
            const PanneLecture panne(EchouerSur(c.appel, "S-TVB.ABC/" + c.fin, EIO, 1, true));
            EXPECT_TRUE(RestaurerDossierUI(&parent, ctx(), "ABC", nullptr, {}));
        }
        reponses.arreter();
        ASSERT_EQ(messages.size(), 2) << messages.join(" | ").toStdString();
        EXPECT_TRUE(messages[0].contains("La restauration du dossier ABC est faite")) << messages[0].toStdString();
        EXPECT_TRUE(messages[1].contains(QString::fromStdString(c.fin))) << messages[1].toStdString();
        // The backup's copy is the dossier, its notes still in their archive
        // or its balances not made, for its opening.
        if (c.appel == AppelLecture::Ouverture) {
            EXPECT_TRUE(fs::exists(m_programme / "S-TVB.ABC" / "NOTES_61.ABC"));
        }
        EXPECT_TRUE(MarqueDeRecalcul(m_programme / "S-TVB.ABC"));
        EXPECT_FALSE(fs::exists(m_programme / "S-TVB.ABC" / "S-TVBG1.ABC"));
        EXPECT_TRUE(RetablirDossiersInterrompus(m_programme).empty());
    }
}

// A restore that fails and cannot put the old dossier back in its place (the
// disk refuses the name once): the dossier dialog has it put back, and says
// so, before it lists the dossiers again; the dossier is never out of the
// list, where a new one could be made under its code.
TEST_F(RepriseRestauration, UneRestaurationQuiLaisseLeDossierHorsDeSaPlaceLeRemetAvantLaListe)
{
    enregistrerFenetresDossier();
    dossierNomme(m_programme / "S-TVB.ABC", "AMIS DU MOULIN");
    const fs::path sauvegarde = sauvegarder();

    ChoixSuffixe fenetre(ctx());
    fenetre.show();
    QApplication::processEvents();
    fenetre.Suffixe->setText("ABC");
    m_avis.clear();

    // The file dialog answered with the backup, the replacement confirmed,
    // every other box noted and closed.
    ReponsesRestauration reponses(sauvegarde);
    QStringList& messages = reponses.messages;
    // A file system that cannot swap two folders; the program folder not
    // synced once; the old dossier's way back refused once.
    static fs::path programme;
    static bool refuse;
    static bool nonSynchronise;
    programme = m_programme;
    refuse = nonSynchronise = false;
    crochetEtapeDisque = [](EtapeDisque etape, const fs::path& chemin, const fs::path& cible) {
        if (etape == EtapeDisque::Echange) return EINVAL;
        if (etape == EtapeDisque::SynchroDossier && chemin == programme && !nonSynchronise) {
            nonSynchronise = true;
            return EIO;
        }
        if (etape == EtapeDisque::Renommage && chemin.filename() == "S-TVB.ABC.ancien~" &&
            cible.filename() == "S-TVB.ABC" && !refuse) {
            refuse = true;
            return EIO;
        }
        return 0;
    };
    QTest::mouseClick(fenetre.Restaurer, Qt::LeftButton);
    crochetEtapeDisque = nullptr;
    reponses.arreter();
    OublierAccrochesDossier();

    ASSERT_TRUE(refuse);
    ASSERT_EQ(messages.size(), 1) << messages.join(" | ").toStdString();
    ASSERT_EQ(m_avis.size(), 1u);
    EXPECT_EQ(m_avis[0].numero, kHp2RestaurationInterrompue);
    ASSERT_EQ(fenetre.ListeDossiers->rowCount(), 1);
    EXPECT_EQ(fenetre.ListeDossiers->item(0, 0)->text(), "ABC");
    EXPECT_EQ(fenetre.ListeDossiers->item(0, 1)->text(), "AMIS DU MOULIN");
    EXPECT_FALSE(fs::exists(m_programme / "S-TVB.ABC.ancien~"));
}

// A restore that a start finds made and not yet said: the user reads it
// before its sign goes, so that a program stopped in between says it again.
TEST_F(RepriseRestauration, LaRestaurationFaiteEstDiteAvantQueSonSigneNeSoitRetire)
{
    dossierNomme(m_programme / "S-TVB.ABC", "SAUVEGARDE");
    ecrireTexteBrut(m_programme / "S-TVB.ABC" / kSigneRestaurationFaite, "");
    dossierNomme(m_programme / "S-TVB.ABC.ancien~", "AMIS DU MOULIN");

    ChoixSuffixe fenetre(ctx());
    fenetre.show();
    QApplication::processEvents();

    ASSERT_EQ(m_avis.size(), 1u);
    EXPECT_EQ(m_avis[0].numero, kDebutMessagesHP2 + kHp2RestaurationMiseEnPlace);
    EXPECT_TRUE(m_avis[0].signe);
    EXPECT_FALSE(fs::exists(m_programme / "S-TVB.ABC" / kSigneRestaurationFaite));
    EXPECT_FALSE(fs::exists(m_programme / "S-TVB.ABC.ancien~"));
    ASSERT_EQ(fenetre.ListeDossiers->rowCount(), 1);
    EXPECT_EQ(fenetre.ListeDossiers->item(0, 1)->text(), "SAUVEGARDE");
}

// The dialog's restore says itself made before its sign goes: "Restauration
// terminée", or, for a dossier whose version keeps it closed, that it is made
// all the same; then nothing is left for a start to say.
TEST_F(RepriseRestauration, LaRestaurationEstDiteFaiteAvantSaConclusion)
{
    dossierNomme(m_programme / "S-TVB.ABC", "AMIS DU MOULIN");
    const fs::path sauvegarde = sauvegarder();

    struct Cas {
        const char* nom;
        bool versionOuverte;   // what the version check answers
        QString dit;           // what the message shown says
    };
    const Cas cas[] = {
        {"restauration terminée", true, "restauré à partir de la sauvegarde"},
        {"version qui garde le dossier fermé", false, "est désormais celui de la sauvegarde"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        ReponsesRestauration reponses(sauvegarde);
        std::vector<bool> signes;
        reponses.aChaqueMessage = [&] { signes.push_back(fs::exists(m_programme / "S-TVB.ABC" / kSigneRestaurationFaite)); };
        QWidget parent;
        EXPECT_TRUE(RestaurerDossierUI(&parent, ctx(), "ABC", nullptr, [&] { return c.versionOuverte; }));
        reponses.arreter();
        ASSERT_EQ(reponses.messages.size(), 1) << reponses.messages.join(" | ").toStdString();
        EXPECT_TRUE(reponses.messages[0].contains(c.dit)) << reponses.messages[0].toStdString();
        EXPECT_EQ(signes, std::vector<bool>{true});
        EXPECT_FALSE(fs::exists(m_programme / "S-TVB.ABC" / kSigneRestaurationFaite));
        EXPECT_TRUE(RetablirDossiersInterrompus(m_programme).empty());
    }
}

// An empty folder in the dossier's place, which the start left as it was
// beside the copy it kept (set aside, or under its own name when no other is
// free): its row says what it is and where the copy lies when it is opened,
// and never opens the creation form over it. A dossier made there would pass
// for the real one, and the next start took the copy for a leftover.
TEST_F(RepriseRestauration, LeDossierIncompletLaisseParLeDemarrageNEstPasCreeParDessus)
{
    for (const bool nomsPris : {false, true}) {
        SCOPED_TRACE(nomsPris ? "aucun nom libre" : "un nom libre");
        for (const auto& e : fs::directory_iterator(m_programme))
            if (e.path().filename().string().starts_with("S-TVB.")) fs::remove_all(e.path());
        fs::create_directories(m_programme / "S-TVB.ABC");
        dossierNomme(m_programme / "S-TVB.ABC.restauration~", "SAUVEGARDE");
        for (int n = 1; n <= (nomsPris ? kNomsDeCote : 0); ++n)
            fs::create_directories(m_programme / ("S-TVB.ABC.conserve" + (n > 1 ? "-" + std::to_string(n) : std::string())));
        const fs::path copie = m_programme / (nomsPris ? "S-TVB.ABC.restauration~" : "S-TVB.ABC.conserve");
        m_avis.clear();

        ChoixSuffixe fenetre(ctx());
        fenetre.show();
        QApplication::processEvents();
        ASSERT_FALSE(m_avis.empty());
        EXPECT_EQ(m_avis[0].numero, kDebutMessagesHP2 + kHp2DossierIncompletRetabli);
        ASSERT_EQ(fenetre.ListeDossiers->rowCount(), 1);
        EXPECT_EQ(fenetre.ListeDossiers->item(0, 0)->text(), "ABC");
        EXPECT_EQ(fenetre.ListeDossiers->item(0, 1)->text(), "<DOSSIER INCOMPLET>");

        // The creation form, should it show, closed as it is.
        bool formulaire = false;
        QTimer minuterie;
        QObject::connect(&minuterie, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<ModifComptabilite*>(QApplication::activeModalWidget())) {
                formulaire = true;
                d->done(QDialog::Rejected);
            }
        });
        minuterie.start(20);
        m_avis.clear();
        fenetre.Suffixe->setText("ABC");
        ASSERT_EQ(fenetre.OK->text(), "&Ouvrir");
        QTest::mouseClick(fenetre.OK, Qt::LeftButton);
        minuterie.stop();

        EXPECT_FALSE(formulaire);
        ASSERT_EQ(m_avis.size(), 1u);
        EXPECT_EQ(m_avis[0].numero, kDebutMessagesHP2 + kHp2DossierIncompletACote);
        EXPECT_NE(fenetre.result(), QDialog::Accepted);
        EXPECT_TRUE(fs::is_empty(m_programme / "S-TVB.ABC"));
        EXPECT_TRUE(fs::exists(copie / "S-TVB_NM.ABC"));
    }
}
