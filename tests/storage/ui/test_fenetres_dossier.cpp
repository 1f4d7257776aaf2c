// Window tests of the dossier dialogs, driven as a user would: the dossier
// dialog creating then opening a dossier, the conversion wait, deletion,
// the identity refusals, the password's three tries, the commercial dossier
// picker. Screenshots go to the build folder.
#include "chemins_construction.h"
#include "storage/contexte.h"
#include "storage/dossier.h"
#include "ledger/dossier_commercial.h"
#include "storage/mot_de_passe.h"
#include "storage/ui/boites_dossier.h"
#include "ledger/ui/choix_dossier_fct.h"
#include "platform/fenetres.h"
#include "storage/ui/choix_suffixe.h"
#include "ledger/ui/enregistrement_dossier.h"
#include "storage/ui/euros.h"
#include "storage/ui/modif_comptabilite.h"
#include "storage/ui/mot_de_passe_fenetre.h"
#include "support/dossier_temporaire.h"
#include "support/panne_lecture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace fs = std::filesystem;

namespace {

// One intercepted message box, kept so that a test can compare its number and final text after the
// click that raised it.
struct Boite {
    QString genre;
    int numero = 0;
    QString texte;
};

// Fixture that replaces what would block or end a test run: message boxes are recorded and
// answered from m_reponse, and the end of the program is only counted. The settings and hooks it
// changes are shared by the whole process, so TearDown puts them back for the next test.
class FenetresDossier : public DossierTemporaire {
protected:
    void SetUp() override
    {
        DossierTemporaire::SetUp();
        // The messages are written in the file's single-byte encoding, where \xE9 is "é". The
        // literals are split after it because the next letter, "e", would be read as part of the
        // hex escape. <Parametre1> is where the dialogs put their value, as in "Créer le dossier
        // ZZ9 ?".
        ecrireTexteBrut(m_programme / "Messages.HP2",
                        "139=Cr\xE9" "er le dossier <Parametre1> ?\r\n140=Supprimer le dossier <Parametre1> ?\r\n"
                        "141=Cr\xE9" "er le dossier commercial <Parametre1> ?\r\n"
                        "156=Confirmer le mot de passe <Parametre1> ?\r\n"
                        "163=Version <Parametre1> trop r\xE9" "cente\r\n164=Conversion impossible\r\n");
        // m_reponse is read when the box comes up, not when the interception is set, so a test can
        // refuse a question and then accept it in the same window.
        boites::definirInterception([this](const QString& genre, int numero, const QString& texte) {
            m_boites.push_back({genre, numero, texte});
            return m_reponse;
        });
        // Counting instead of ending lets a test go on after the third wrong password and look at
        // the result.
        Accroches.terminerImmediatement = [this] { ++m_terminaisons; };
        ChoixSuffixe::reglages.motDePasseDemande = false;
        ChoixSuffixe::reglages.bulvexDemarre = true;
        // This folder starts empty, so a conversion fails unless the test first writes its own
        // "majtarvo" there or points the setting elsewhere.
        ChoixSuffixe::reglages.dossierExecutables = QString::fromStdString((m_racine->chemin() / "bin").string());
        fs::create_directories(m_racine->chemin() / "bin");
    }
    void TearDown() override
    {
        // The interception and the end hook hold this fixture's address, so they must go before
        // the fixture is destroyed.
        boites::definirInterception({});
        OublierAccrochesDossier();
        ChoixSuffixe::reglages = {};
        DossierTemporaire::TearDown();
    }

    // The dossier ABC made, its identity written and its first commercial
    // dossier opened.
    void ouvrirDossierABC()
    {
        // A failed ASSERT leaves this helper only, not the test that called it. Callers therefore
        // check HasFatalFailure() before they use the dossier.
        ASSERT_FALSE(DefinirSuffixe(ctx(), "ABC"));
        ASSERT_FALSE(CreerDossier(ctx()));
        ctx().DossierCourant = IdentiteParDefaut("15/06/24");
        ASSERT_FALSE(EcrireIdentite(ctx()));
        ctx().NumeroDossierCommercial = 1;
        ASSERT_FALSE(OuvrirDossierCommercial(ctx()));
    }

    // Runs `action` on the modal dialog of type T as soon as it shows.
    template <class T>
    void quandModal(std::function<void(T*)> action)
    {
        // A modal dialog blocks its caller, so the action must be armed before the click that
        // opens it. The timer then fires inside the dialog's own event loop, every 20 ms, until
        // the active modal window is a T.
        auto* minuterie = new QTimer;
        minuterie->setInterval(20);
        QObject::connect(minuterie, &QTimer::timeout, [minuterie, action] {
            if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
                // Stopped before the action runs, because the action may itself run an event loop,
                // where the timer would otherwise fire again. It is deleted later since this code
                // runs inside its own signal.
                minuterie->stop();
                minuterie->deleteLater();
                action(d);
            }
        });
        minuterie->start();
    }

    // Lets the event loop run after show(), so that work the window puts off until it is displayed
    // has a chance to finish before the test looks at it.
    void afficher(QWidget& w)
    {
        w.show();
        QApplication::processEvents();
        QTest::qWait(20);
    }

    // Creates dossier `code` through the dialog, keeping the proposed identity
    // but for the opening date.
    void creerParLaFenetre(const QString& code, const QString& dateOuverture)
    {
        ChoixSuffixe fenetre(ctx());
        afficher(fenetre);
        fenetre.Suffixe->clear();
        // Typed in small letters on purpose: the field must show the code in capitals.
        QTest::keyClicks(fenetre.Suffixe, code.toLower());
        ASSERT_EQ(fenetre.Suffixe->text(), code);
        EXPECT_EQ(fenetre.OK->text(), "Créer");
        EXPECT_TRUE(fenetre.OK->isEnabled());
        EXPECT_FALSE(fenetre.Supprimer->isEnabled());
        bool vue = false;
        // The expectations on the identity dialog sit in this action and would be skipped in
        // silence if it did not open, which is why "vue" is checked after the click.
        quandModal<ModifComptabilite>([&](ModifComptabilite* d) {
            vue = true;
            EXPECT_FALSE(d->Abandonner->isEnabled());
            EXPECT_EQ(d->DateOuverture->text(), "01/01/24");
            d->reject();   // a new dossier cannot be left without its identity
            EXPECT_TRUE(d->isVisible());
            d->Nom->clear();
            QTest::keyClicks(d->Nom, "amis du moulin");
            d->DateOuverture->setText(dateOuverture);
            QTest::mouseClick(d->OK, Qt::LeftButton);
        });
        // Answers yes to question 139. The click below returns only once the identity dialog,
        // opened from it, has been accepted.
        m_reponse = true;
        QTest::mouseClick(fenetre.OK, Qt::LeftButton);
        EXPECT_TRUE(vue);
        EXPECT_EQ(fenetre.result(), QDialog::Accepted);
        ASSERT_FALSE(m_boites.empty());
        // Looking at the last box also shows that no other message followed the question about
        // creation. The box stays in m_boites, so callers clear the list before they count their
        // own.
        EXPECT_EQ(m_boites.back().numero, 139);
        EXPECT_EQ(m_boites.back().texte, "Créer le dossier " + code + " ?");
    }

    // Screenshots go under the build folder rather than the test's temporary folder, and creating
    // a folder that is already there is not an error.
    fs::path captures()
    {
        const fs::path dossier = fs::path(TARVO_BINAIRE_DIR) / "captures";
        fs::create_directories(dossier);
        return dossier;
    }

    // Boxes in the order they came up, added to until the test clears them.
    std::vector<Boite> m_boites;
    // The answer given to every intercepted box, whatever its number. A test that must refuse sets
    // it to false just before the click.
    bool m_reponse = true;
    // Number of times the program was asked to end.
    int m_terminaisons = 0;
};

} // namespace

// Goes through the whole cycle: a dossier made in one window is found on disk, then listed and
// opened by a second window that has to read it back.
TEST_F(FenetresDossier, ChoixSuffixeCreePuisOuvreUnDossier)
{
    creerParLaFenetre("ZZ9", "15/03/24");
    const fs::path dossier = m_programme / "S-TVB.ZZ9";
    EXPECT_EQ(fs::file_size(dossier / "S-TVB_EX.ZZ9"), 2574u);
    // The opening date of 15/03/24 typed in the dialog gives 01/03/24 here, the first day of its
    // month.
    EXPECT_EQ(lireTexteBrut(dossier / "S-TVB_EX.ZZ9").substr(0, 26), "01/03/24  /  /    /  /  10");
    // "amis du moulin" is 14 characters long and is stored in capitals. Comparing just those 14
    // leaves out whatever may follow the name in its field.
    EXPECT_EQ(ctx().DossierCourant.Nom.substr(0, 14), "AMIS DU MOULIN");
    EXPECT_TRUE(fs::is_directory(m_home / "Documents" / "Ru dorirur" / "ZZ9" / "Factures"));

    // Shown again, the dialog lists the dossier and opens it.
    m_boites.clear();
    ChoixSuffixe fenetre(ctx());
    afficher(fenetre);
    ASSERT_EQ(fenetre.ListeDossiers->rowCount(), 1);
    EXPECT_EQ(fenetre.ListeDossiers->item(0, 0)->text(), "ZZ9");
    EXPECT_EQ(fenetre.ListeDossiers->item(0, 2)->text(), "euro");
    fenetre.Suffixe->clear();
    QTest::keyClicks(fenetre.Suffixe, "zz9");
    // The button follows the suffix: a code that exists is opened, while an unknown one gave
    // "Créer" in the first window.
    EXPECT_EQ(fenetre.OK->text(), "&Ouvrir");
    EXPECT_TRUE(fenetre.Supprimer->isEnabled());
    EXPECT_FALSE(fenetre.Sauvegarder->isEnabled());   // until backup plugs in
    EXPECT_FALSE(fenetre.Dupliquer->isEnabled());
    fenetre.grab().save(QString::fromStdString((captures() / "choix_suffixe.png").string()));
    QTest::mouseClick(fenetre.OK, Qt::LeftButton);
    EXPECT_EQ(fenetre.result(), QDialog::Accepted);
    // Opening an existing dossier of the current version asks nothing.
    EXPECT_TRUE(m_boites.empty());
    EXPECT_EQ(ctx().SuffixeDossier, "ZZ9");
    EXPECT_EQ(ctx().CheminDossier, dossier);
}

// A suffix pasted or set by code goes through the same filter as typed keys.
TEST_F(FenetresDossier, LeSuffixeColleEstFiltre)
{
    // The suffix becomes part of a folder name, "S-TVB." plus the code, so path characters must
    // not get in by any route. The test tries the clipboard, setText and the keyboard in turn.
    ChoixSuffixe fenetre(ctx());
    afficher(fenetre);
    QApplication::clipboard()->setText("../a b");
    fenetre.Suffixe->clear();
    fenetre.Suffixe->paste();
    // Dots, slash and space are dropped, which leaves two characters, too few for OK to be
    // enabled.
    EXPECT_EQ(fenetre.Suffixe->text(), "AB");
    EXPECT_FALSE(fenetre.OK->isEnabled());
    fenetre.Suffixe->setText("x/y-9zz");
    // Filtering comes before the cut to three characters: "x/y-9zz" becomes XY9ZZ, then XY9.
    // Cutting first would keep "x/y" and leave only XY.
    EXPECT_EQ(fenetre.Suffixe->text(), "XY9");
    // The context follows the field as it changes, without waiting for OK.
    EXPECT_EQ(ctx().SuffixeDossier, "XY9");
    QTest::keyClicks(fenetre.Suffixe, "-");
    EXPECT_EQ(fenetre.Suffixe->text(), "XY9");

    // Refusing the creation empties the suffix and creates nothing.
    m_reponse = false;
    QTest::mouseClick(fenetre.OK, Qt::LeftButton);
    EXPECT_TRUE(fenetre.Suffixe->text().isEmpty());
    EXPECT_FALSE(fs::exists(m_programme / "S-TVB.XY9"));
    EXPECT_NE(fenetre.result(), QDialog::Accepted);
}

// Two dossiers that must stay closed: one with a version above the 70 that the conversion tests
// end with, and one too old to open without the utility. In both cases a single message is shown
// and the window is not accepted.
TEST_F(FenetresDossier, VersionTropRecenteOuConversionImpossible)
{
    creerParLaFenetre("ABC", "01/01/24");
    ctx().DossierCourant.VersionDonnees = 71;
    // The version has to be on disk, since the window reads the identity again when it opens the
    // dossier.
    ASSERT_FALSE(EcrireIdentite(ctx()));
    {
        m_boites.clear();
        ChoixSuffixe fenetre(ctx());
        afficher(fenetre);
        fenetre.Suffixe->setText("ABC");
        QTest::mouseClick(fenetre.OK, Qt::LeftButton);
        ASSERT_EQ(m_boites.size(), 1u);
        EXPECT_EQ(m_boites[0].numero, 163);
        EXPECT_EQ(m_boites[0].texte, "Version 71 trop récente");
        EXPECT_NE(fenetre.result(), QDialog::Accepted);
    }
    // An older dossier without the conversion utility beside the program.
    fs::resize_file(m_programme / "S-TVB.ABC" / "S-TVB_NM.ABC", 139);
    {
        m_boites.clear();
        ChoixSuffixe fenetre(ctx());
        afficher(fenetre);
        fenetre.Suffixe->setText("ABC");
        QTest::mouseClick(fenetre.OK, Qt::LeftButton);
        ASSERT_EQ(m_boites.size(), 1u);
        EXPECT_EQ(m_boites[0].genre, "erreur");
        EXPECT_EQ(m_boites[0].numero, 164);
        EXPECT_NE(fenetre.result(), QDialog::Accepted);
    }
}

// The utility is started with the suffix as its one argument and waited for
// until it ends; the version is read then.
TEST_F(FenetresDossier, LaConversionEstAttenduePuisLeDossierOuvert)
{
    // The dossier is first made at the current version, then aged by cutting the version off its
    // identity file.
    creerParLaFenetre("ABC", "01/01/24");
    fs::resize_file(m_programme / "S-TVB.ABC" / "S-TVB_NM.ABC", 139);
    const fs::path utilitaire = m_racine->chemin() / "bin" / "majtarvo";
    // Stands in for the utility. It fails unless it gets exactly one argument, and sleeps one
    // second so that a window that did not wait would read the file too early. It then writes "F"
    // and a zero byte at offset 139: 0x46 with the low byte first, which is version 70.
    ecrireTexteBrut(utilitaire, "#!/bin/sh\n"
                                "[ $# -eq 1 ] || exit 2\n"
                                "sleep 1\n"
                                "printf 'F\\000' | dd of=\"$TARVO_HOME/S-TVB.$1/S-TVB_NM.$1\" bs=1 seek=139 "
                                "conv=notrunc 2>/dev/null\n");
    // A file just written is not executable, and without this right the script could not be
    // started.
    fs::permissions(utilitaire, fs::perms::owner_all);
    m_boites.clear();
    ChoixSuffixe fenetre(ctx());
    afficher(fenetre);
    fenetre.Suffixe->setText("ABC");
    QTest::mouseClick(fenetre.OK, Qt::LeftButton);
    // If a box did come up, its text is added to the failure message to say why the dossier was
    // refused.
    EXPECT_TRUE(m_boites.empty()) << (m_boites.empty() ? "" : m_boites[0].texte.toStdString());
    EXPECT_EQ(fenetre.result(), QDialog::Accepted);
    EXPECT_EQ(ctx().DossierCourant.VersionDonnees, 70);
}

// The real utility beside the program converts an older dossier, which opens.
TEST_F(FenetresDossier, LUtilitaireReelConvertitLeDossierAvantSonOuverture)
{
    creerParLaFenetre("ABC", "01/01/24");
    const fs::path dossier = m_programme / "S-TVB.ABC";
    fs::resize_file(dossier / "S-TVB_NM.ABC", 139);   // too short for a version: an old dossier
    // A data file under its older name, 78 bytes long. After the conversion it must be gone, and
    // LIB_STD6 must hold 93 bytes.
    ecrireTexteBrut(dossier / "C201_LIB.ABC", std::string(78, 'L'));
    // Points to the build folder, where the real utility is, in place of the empty "bin" set by
    // SetUp.
    ChoixSuffixe::reglages.dossierExecutables = TARVO_BINAIRE_DIR;
    m_boites.clear();
    ChoixSuffixe fenetre(ctx());
    afficher(fenetre);
    fenetre.Suffixe->setText("ABC");
    QTest::mouseClick(fenetre.OK, Qt::LeftButton);
    EXPECT_TRUE(m_boites.empty()) << (m_boites.empty() ? "" : m_boites[0].texte.toStdString());
    EXPECT_EQ(fenetre.result(), QDialog::Accepted);
    EXPECT_EQ(ctx().DossierCourant.VersionDonnees, 70);
    EXPECT_FALSE(fs::exists(dossier / "C201_LIB.ABC"));
    EXPECT_EQ(fs::file_size(dossier / "LIB_STD6.ABC"), 93u);
}

// With two dossiers in the list, the test can tell that the chosen one is removed and the other
// stays.
TEST_F(FenetresDossier, SupprimerRetireLeDossierDeLaListe)
{
    creerParLaFenetre("ABC", "01/01/24");
    creerParLaFenetre("BAT", "01/01/24");
    ChoixSuffixe fenetre(ctx());
    afficher(fenetre);
    ASSERT_EQ(fenetre.ListeDossiers->rowCount(), 2);
    // The list needs the focus to receive the key. Pressing B there selects the dossier that
    // begins with that letter and copies its code into the suffix field, which is what "Supprimer"
    // acts on.
    fenetre.ListeDossiers->setFocus();
    QTest::keyClick(fenetre.ListeDossiers, Qt::Key_B);
    EXPECT_EQ(fenetre.Suffixe->text(), "BAT");
    m_boites.clear();
    QTest::mouseClick(fenetre.Supprimer, Qt::LeftButton);
    // One box only, the question 140, answered yes through m_reponse. Its removal then shows in
    // three places: the list, the emptied suffix and the disk.
    ASSERT_EQ(m_boites.size(), 1u);
    EXPECT_EQ(m_boites[0].numero, 140);
    EXPECT_EQ(fenetre.ListeDossiers->rowCount(), 1);
    EXPECT_TRUE(fenetre.Suffixe->text().isEmpty());
    EXPECT_FALSE(fs::exists(m_programme / "S-TVB.BAT"));
}

// The dossier is made by direct calls rather than through the window, so no box has been recorded
// and no identity file written before the first click on OK.
TEST_F(FenetresDossier, LIdentiteRefuseUnNombreDeSecteursFaux)
{
    ASSERT_FALSE(DefinirSuffixe(ctx(), "ABC"));
    ASSERT_FALSE(CreerDossier(ctx()));
    ctx().DossierCourant = IdentiteParDefaut("15/06/24");
    // The second argument says that the dossier is being created. With false, as further down, the
    // choices fixed at creation are disabled and the dialog may be abandoned.
    ModifComptabilite fenetre(ctx(), true);
    afficher(fenetre);
    EXPECT_EQ(fenetre.ListeStructures->currentText(), "Association");
    fenetre.Secteur->setText("0");
    QTest::mouseClick(fenetre.OK, Qt::LeftButton);
    ASSERT_EQ(m_boites.size(), 1u);
    EXPECT_EQ(m_boites[0].numero, 45);
    // A refused value must leave nothing on disk: the identity is not written until the fields
    // pass. The same window stays usable, and the corrected value 3 is then accepted.
    EXPECT_FALSE(fs::exists(ctx().CheminDossier / "S-TVB_NM.ABC"));
    fenetre.Secteur->setText("3");
    QTest::keyClicks(fenetre.Adresse3, "75001 paris");
    EXPECT_EQ(fenetre.Adresse3->text(), "75001 PARIS");
    fenetre.grab().save(QString::fromStdString((captures() / "modif_comptabilite.png").string()));
    QTest::mouseClick(fenetre.OK, Qt::LeftButton);
    EXPECT_EQ(fenetre.result(), QDialog::Accepted);
    EXPECT_EQ(ctx().DossierCourant.MaxSecteurs, 3);

    // Afterwards the choices of the creation are closed.
    ModifComptabilite existant(ctx(), false);
    EXPECT_FALSE(existant.Secteur->isEnabled());
    EXPECT_FALSE(existant.Devise->isEnabled());
    EXPECT_FALSE(existant.DateOuverture->isEnabled());
    EXPECT_FALSE(existant.ListeStructures->isEnabled());
    EXPECT_TRUE(existant.Abandonner->isEnabled());
}

// The end of the program is only counted here, so the loop can check that it is asked for on the
// third failure and not before.
TEST_F(FenetresDossier, TroisMauvaisMotsDePasseTerminentLeProgramme)
{
    DefinirMotDePasse(ctx(), "SECRET");
    MotDePasse fenetre(ctx());
    afficher(fenetre);
    EXPECT_TRUE(fenetre.MotPasseIni->isEnabled());
    for (int essai = 1; essai <= 3; ++essai) {
        fenetre.MotPasseIni->clear();
        QTest::keyClicks(fenetre.MotPasseIni, "faux");
        QTest::mouseClick(fenetre.OK, Qt::LeftButton);
        // The count stays at 0 after tries 1 and 2 and becomes 1 after try 3.
        EXPECT_EQ(m_terminaisons, essai == 3 ? 1 : 0) << essai;
    }
    // The third failure shows message 39 like the first two, so the user is told before the
    // program ends.
    EXPECT_EQ(m_boites.size(), 3u);
    for (const Boite& b : m_boites) EXPECT_EQ(b.numero, 39);
}

// The limit must not trigger early: two failures followed by the right password open the program
// and never ask it to end.
TEST_F(FenetresDossier, DeuxEchecsPuisLeBonMotDePasse)
{
    DefinirMotDePasse(ctx(), "SECRET");
    MotDePasse fenetre(ctx());
    afficher(fenetre);
    for (const char* essai : {"faux", "autre", "secret"}) {
        // The text is set by code and put in capitals here, to match the password defined as
        // "SECRET".
        fenetre.MotPasseIni->setText(QString(essai).toUpper());
        QTest::mouseClick(fenetre.OK, Qt::LeftButton);
    }
    EXPECT_EQ(m_terminaisons, 0);
    EXPECT_EQ(fenetre.result(), QDialog::Accepted);
    EXPECT_TRUE(VerifierMotDePasse(ctx(), "SECRET"));
}

// With no password defined there is nothing to check, so the old password field is closed and the
// window goes straight to the new one.
TEST_F(FenetresDossier, SansMotDePasseLaFenetreAttendLeNouveau)
{
    MotDePasse fenetre(ctx());
    afficher(fenetre);
    EXPECT_FALSE(fenetre.MotPasseIni->isEnabled());
    EXPECT_TRUE(fenetre.NewMotDePasse->isEnabled());
    EXPECT_TRUE(fenetre.NewMotDePasse->hasFocus());
    EXPECT_EQ(fenetre.Quitter->text(), "&Fermer");

    fenetre.Protection->setChecked(true);
    // Protection is asked for while the new password is still empty, which gives message 38 and
    // leaves the window open.
    QTest::mouseClick(fenetre.OK, Qt::LeftButton);
    ASSERT_EQ(m_boites.size(), 1u);
    EXPECT_EQ(m_boites[0].numero, 38);

    QTest::keyClicks(fenetre.NewMotDePasse, "abc");
    EXPECT_TRUE(fenetre.Protection->isChecked());
    QTest::mouseClick(fenetre.OK, Qt::LeftButton);
    ASSERT_EQ(m_boites.size(), 2u);
    // The password is masked in the question, so that it does not appear in clear on the screen.
    EXPECT_EQ(m_boites[1].texte, "Confirmer le mot de passe *** ?");
    EXPECT_EQ(fenetre.result(), QDialog::Accepted);
    // What is kept is a hash, not the text. "abc" was typed in small letters but is verified as
    // "ABC", because the field puts it in capitals.
    EXPECT_TRUE(EstHacheMotDePasse(ctx().MotDePasseLogiciel));
    EXPECT_TRUE(VerifierMotDePasse(ctx(), "ABC"));
}

TEST_F(FenetresDossier, LesSymbolesEuroPassentEnCapitales)
{
    Euros fenetre(ctx());
    afficher(fenetre);
    EXPECT_EQ(fenetre.TauxEuro->text(), "6,55957");
    EXPECT_EQ(fenetre.Police1->text(), "€");
    fenetre.Police1->clear();
    // Signs and digits are dropped and letters put in capitals, so "e$u1r" becomes EUR.
    QTest::keyClicks(fenetre.Police1, "e$u1r");
    EXPECT_EQ(fenetre.Police1->text(), "EUR");
    fenetre.Correspondance->setChecked(false);
    QTest::mouseClick(fenetre.OK, Qt::LeftButton);
    // The three symbols are joined in fields of three characters, padded with spaces: "EUR", then
    // "€  " twice for the two left as they were. The width counts characters, not bytes, as "€"
    // takes three bytes in UTF-8.
    EXPECT_EQ(ctx().TableDevises[1].Symboles, "EUR€  €  ");
    EXPECT_EQ(ctx().TableDevises[1].Correspondance, "N");
}

// Goes from opening to creating in one window, with a refusal in between. ABC is the first
// commercial dossier, so the new one gets number 2.
TEST_F(FenetresDossier, ChoixDossierFctCreeUnDossierCommercial)
{
    ouvrirDossierABC();
    if (HasFatalFailure()) return;
    int reglages = 0;
    // Creating a commercial dossier must call the invoicing settings hook. Counting the calls
    // shows that this happens once, and not for the refused attempt.
    Accroches.configurationFacturation = [&](QWidget*, Contexte&) { ++reglages; };

    ChoixDossierFct fenetre(ctx());
    afficher(fenetre);
    ASSERT_EQ(fenetre.ListeDossiers->rowCount(), 1);
    EXPECT_EQ(fenetre.Suffixe->text(), "ABC");
    EXPECT_EQ(fenetre.OK->text(), "&Ouvrir");
    fenetre.Suffixe->clear();
    QTest::keyClicks(fenetre.Suffixe, "de");
    // Two characters are not enough. The third enables the button, with the label for creating
    // because DEF is not in the list.
    EXPECT_FALSE(fenetre.OK->isEnabled());
    QTest::keyClicks(fenetre.Suffixe, "f");
    EXPECT_EQ(fenetre.OK->text(), "&Créer");
    m_reponse = false;
    QTest::mouseClick(fenetre.OK, Qt::LeftButton);
    EXPECT_NE(fenetre.result(), QDialog::Accepted);
    // After a refusal the code is kept and the focus returns to it, so the next click asks about
    // DEF again without retyping. The accounting dossier window differs: it empties its suffix.
    EXPECT_TRUE(fenetre.Suffixe->hasFocus());
    m_reponse = true;
    QTest::mouseClick(fenetre.OK, Qt::LeftButton);
    EXPECT_EQ(fenetre.result(), QDialog::Accepted);
    EXPECT_EQ(reglages, 1);
    EXPECT_EQ(ctx().DossierCommercialCourant.Code, "DEF");
    EXPECT_EQ(ctx().NumeroDossierCommercial, 2);
    EXPECT_TRUE(fs::exists(ctx().CheminDossier / "C201_CDM.DEF"));
}

// A list of commercial dossiers that the disk did not give when the window
// opened is said; a code typed then that file 31 holds is refused as one
// that exists, never made a second time, and the list read again shows it,
// to be opened.
TEST_F(FenetresDossier, ChoixDossierFctNeCreeJamaisUnCodeExistant)
{
    ouvrirDossierABC();
    if (HasFatalFailure()) return;
    const fs::path fichier31 = ctx().CheminDossier / "C983_DOS.ABC";
    // The bytes before the test, compared again after the refusal and after the opening: neither
    // may change the file.
    const std::string avant = lireTexteBrut(fichier31);

    m_boites.clear();
    std::unique_ptr<ChoixDossierFct> fenetre;
    {
        // The block limits the read failure to the constructor, which fills the list. The window
        // is held by a pointer so that it outlives the block and can read the file normally
        // afterwards.
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, fichier31.filename().string(), EIO, 1, true));
        fenetre = std::make_unique<ChoixDossierFct>(ctx());
    }
    ASSERT_EQ(m_boites.size(), 1u);
    EXPECT_EQ(m_boites[0].numero, kMsgErreurFichier);
    EXPECT_EQ(fenetre->ListeDossiers->rowCount(), 0);
    afficher(*fenetre);
    fenetre->Suffixe->setText("ABC");
    // With an empty list the window takes ABC for a new code, so the check against the file at the
    // moment of creating is what prevents a duplicate.
    ASSERT_EQ(fenetre->OK->text(), "&Créer");
    m_reponse = true;
    QTest::mouseClick(fenetre->OK, Qt::LeftButton);
    EXPECT_NE(fenetre->result(), QDialog::Accepted);
    EXPECT_EQ(m_boites.back().numero, kDebutMessagesHP2 + kHp2DossierCommercialExistant);
    EXPECT_EQ(lireTexteBrut(fichier31), avant);
    ASSERT_EQ(fenetre->ListeDossiers->rowCount(), 1);
    // The refusal has filled the list again, and the same code now leads to opening instead of
    // creating.
    EXPECT_EQ(fenetre->OK->text(), "&Ouvrir");

    QTest::mouseClick(fenetre->OK, Qt::LeftButton);
    EXPECT_EQ(fenetre->result(), QDialog::Accepted);
    EXPECT_EQ(lireTexteBrut(fichier31), avant);
    EXPECT_EQ(ctx().NumeroDossierCommercial, 1);
}

// Line 7 of an older settings file holds the password in clear.
TEST_F(FenetresDossier, UnMotDePasseEnClairOuvreLeProgrammeEtDevientUnHache)
{
    ctx().MotDePasseLogiciel = "TRESOR";
    MotDePasse fenetre(ctx());
    afficher(fenetre);
    // The clear password is replaced by its hash by the time the window is shown, before anything
    // is typed. The old password must still be accepted afterwards.
    EXPECT_TRUE(EstHacheMotDePasse(ctx().MotDePasseLogiciel));
    QTest::keyClicks(fenetre.MotPasseIni, "tresor");
    QTest::mouseClick(fenetre.OK, Qt::LeftButton);
    EXPECT_EQ(fenetre.result(), QDialog::Accepted);
    EXPECT_TRUE(m_boites.empty());
    EXPECT_TRUE(VerifierMotDePasse(ctx(), "TRESOR"));
    EXPECT_EQ(ctx().MotDePasseLogiciel.find("TRESOR"), std::string::npos);
}

// Registration fills tables shared by the whole process, and this test has no fixture to reset
// them, so it removes what it registered itself.
TEST(EnregistrementDossier, LesFenetresDuDossierSontConnuesDuMenu)
{
    enregistrerFenetresDossier();
    for (const char* nom : {"ChoixSuffixe", "ModifComptabilite", "Euros", "ChoixDossierFct"})
        EXPECT_TRUE(ProcedureEnregistree(QString::fromLatin1(nom))) << nom;
    for (const char* nom : {"ChoixSuffixe", "ModifComptabilite", "Euros", "ChoixDossierFct"})
        RetirerProcedure(QString::fromLatin1(nom));
    Accroches.regrouperNotes = {};
}

// The password is asked once a run, before the first dossier is chosen.
TEST_F(FenetresDossier, LeMotDePasseEstDemandeUneFoisAuDemarrage)
{
    DefinirMotDePasse(ctx(), "SECRET");
    int demandes = 0;
    // Armed before the window is shown, because the password dialog opens by itself and would
    // otherwise wait for an answer.
    quandModal<MotDePasse>([&](MotDePasse* d) {
        ++demandes;
        d->MotPasseIni->setText("SECRET");
        QTest::mouseClick(d->OK, Qt::LeftButton);
    });
    {
        ChoixSuffixe fenetre(ctx());
        afficher(fenetre);
        // Leaves time for the password dialog to open and for the timer to find and answer it.
        QTest::qWait(200);
        EXPECT_EQ(demandes, 1);
        EXPECT_FALSE(fenetre.Proteger->isEnabled());
    }
    // The fact that the password was asked outlives the first window, so a second window in the
    // same run does not ask again.
    ChoixSuffixe encore(ctx());
    afficher(encore);
    QTest::qWait(100);
    EXPECT_EQ(demandes, 1);
}

// A conversion past the wait limit keeps running; no second one starts
// until it has ended, and the dossier opens once it has.
TEST_F(FenetresDossier, JamaisDeuxConversionsALaFois)
{
    creerParLaFenetre("ABC", "01/01/24");
    const fs::path identite = m_programme / "S-TVB.ABC" / "S-TVB_NM.ABC";
    fs::resize_file(identite, 139);
    const fs::path utilitaire = m_racine->chemin() / "bin" / "majtarvo";
    const fs::path fin = m_racine->chemin() / "fin";
    // Adds one "x" to a file at each launch, which lets the test count them, then waits for the
    // file "fin" to exist. The test thus decides when the conversion ends, and only then is
    // version 70 written.
    ecrireTexteBrut(utilitaire, "#!/bin/sh\n"
                                "printf x >> \"$TARVO_HOME/lancements\"\n"
                                "while [ ! -e '" + fin.string() + "' ]; do sleep 0.05; done\n"
                                "printf 'F\\000' | dd of=\"$TARVO_HOME/S-TVB.$1/S-TVB_NM.$1\" bs=1 seek=139 "
                                "conv=notrunc 2>/dev/null\n");
    fs::permissions(utilitaire, fs::perms::owner_all);
    const int attente = ChoixSuffixe::reglages.attenteConversionMs;
    // Much shorter than the script's wait, so each click gives up with message 164 while the
    // utility is still running.
    ChoixSuffixe::reglages.attenteConversionMs = 300;
    m_boites.clear();
    ChoixSuffixe fenetre(ctx());
    afficher(fenetre);
    fenetre.Suffixe->setText("ABC");
    for (int essai = 0; essai < 2; ++essai) {
        QTest::mouseClick(fenetre.OK, Qt::LeftButton);
        ASSERT_EQ(m_boites.size(), std::size_t(essai + 1));
        EXPECT_EQ(m_boites.back().numero, 164);
        EXPECT_NE(fenetre.result(), QDialog::Accepted);
    }
    // Two clicks but a single "x": the second one found the first conversion still running and did
    // not start another.
    EXPECT_EQ(lireTexteBrut(m_programme / "lancements"), "x");

    ecrireTexteBrut(fin, "");
    // The two version bytes bring the file from 139 to 141 bytes, which shows that the script has
    // written them.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fs::file_size(identite) == 141; }, 20000));
    QTest::qWait(200);   // lets the end of the process be seen
    m_boites.clear();
    QTest::mouseClick(fenetre.OK, Qt::LeftButton);
    EXPECT_TRUE(m_boites.empty());
    EXPECT_EQ(fenetre.result(), QDialog::Accepted);
    // Still one launch: the third click found the dossier converted and opened it directly.
    EXPECT_EQ(lireTexteBrut(m_programme / "lancements"), "x");
    ChoixSuffixe::reglages.attenteConversionMs = attente;
}

// The toolbar's backup button runs the dossier dialog with "Sauvegarder"
// asked: once its list is filled, the dialog presses "&Sauvegarder" on the
// dossier in use, as Alt+S would; without the request nothing is backed up.
TEST_F(FenetresDossier, LaSauvegardeDemandeePresseSauvegarderSurLeDossierCourant)
{
    creerParLaFenetre("ABC", "01/01/24");
    enregistrerFenetresDossier();
    // The cleanup is in a destructor so that it also runs when an ASSERT leaves the test early.
    // Otherwise the registered windows would remain for the tests that follow.
    struct Retrait {
        ~Retrait()
        {
            for (const char* nom : {"ChoixSuffixe", "ModifComptabilite", "Euros", "ChoixDossierFct"})
                RetirerProcedure(QString::fromLatin1(nom));
            OublierAccrochesDossier();
        }
    } retrait;
    QStringList sauvegardes;
    // The hook gets the dialog as its parent, so the suffix it shows tells which dossier would be
    // backed up. Another kind of parent would record an empty text and fail the comparison.
    Accroches.sauvegarder = [&](QWidget* parent, Contexte&) {
        auto* d = qobject_cast<ChoixSuffixe*>(parent);
        sauvegardes << (d ? d->Suffixe->text() : QString());
    };
    for (const bool demandee : {true, false}) {
        SCOPED_TRACE(demandee);
        sauvegardes.clear();
        quandModal<ChoixSuffixe>([](ChoixSuffixe* d) {
            QTest::qWait(100);   // the list is filled once the dialog shows
            // The backup does not close the dialog, so OK has to be pressed in both rounds. It
            // opens ABC, the dossier in use, which gives the accepted result expected below.
            QTest::mouseClick(d->OK, Qt::LeftButton);
        });
        const ProcedureFenetre* procedure = ProcedureDe(QStringLiteral("ChoixSuffixe"));
        ASSERT_NE(procedure, nullptr);
        // This call blocks until the dialog closes, which is why the click on OK was armed before
        // it. The list must hold ABC once when the backup is asked for and stay empty when it is
        // not.
        EXPECT_EQ((*procedure)(ctx(), nullptr, {{QStringLiteral("Sauvegarder"), demandee}}), QDialog::Accepted);
        EXPECT_EQ(sauvegardes, demandee ? QStringList{"ABC"} : QStringList{});
    }
}
