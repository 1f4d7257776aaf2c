#include "chemins_construction.h"
#include "ledger/ui/saisie_ecritures.h"

#include "ledger/comptabilisation.h"
#include "ledger/controle_exercice.h"
#include "ledger/libelles_standards.h"

#include "storage/contexte.h"
#include "ledger/soldes.h"
#include "common/texte.h"
#include "platform/fermeture_par_le_programme.h"
#include "platform/grille.h"
#include "storage/journal_annulation.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"
#include "support/dossier_exemple.h"
#include "support/modales.h"
#include "support/panne_lecture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>

using namespace exemple;

namespace {

// Sends keys where a user's keyboard would: to the widget that has the focus.
void taper(const QString& texte)
{
    QTest::keyClicks(QApplication::focusWidget(), texte);
}
void touche(Qt::Key k)
{
    QTest::keyClick(QApplication::focusWidget(), k);
}

// Closes any message box that a refusal would open, and remembers that one did.
// A question is answered Yes when `oui` is set.
class GardienBoites {
public:
    explicit GardienBoites(bool oui = false)
    {
        QObject::connect(&m_minuterie, &QTimer::timeout, [this, oui] {
            if (QWidget* boite = QApplication::activeModalWidget()) {
                ++m_boites;
                auto* question = qobject_cast<QMessageBox*>(boite);
                if (oui && question && question->button(QMessageBox::Yes)) question->button(QMessageBox::Yes)->click();
                else boite->close();
            }
        });
        m_minuterie.start(50);
    }
    int boites() const { return m_boites; }

private:
    QTimer m_minuterie;
    int m_boites = 0;
};

template <class T>
T* controle(QWidget& fenetre, const char* nom)
{
    T* w = fenetre.findChild<T*>(QString::fromLatin1(nom));
    EXPECT_NE(w, nullptr) << nom;
    return w;
}

int16_t indexDate(const Contexte& ctx, int64_t record)
{
    std::string octets;
    EXPECT_FALSE(ctx.fichier(Fic_IndexEcritures).lireOctets(record, octets));
    return static_cast<int16_t>(static_cast<unsigned char>(octets[0]) | (static_cast<unsigned char>(octets[1]) << 8));
}

}  // namespace

class FenetreSaisieEcritures : public DossierExemple {
protected:
    void SetUp() override
    {
        DossierExemple::SetUp();
        ctx().SecteurCourant = 1;
        m_fenetre = std::make_unique<SaisieEcritures>(ctx());
        m_fenetre->resize(1000, 560);
        m_fenetre->show();
        m_fenetre->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_fenetre.get()));
    }
    void TearDown() override
    {
        m_fenetre.reset();
        DossierExemple::TearDown();
    }

    // Keys a balanced three-line entry: bank debit 150, customer credit 100
    // typed over the balancing proposal, services credit 50 from the proposal.
    void saisirEcriture()
    {
        QLineEdit* numero = controle<QLineEdit>(*m_fenetre, "Numero");
        numero->setFocus();
        touche(Qt::Key_Return);   // "&Ajouter (+)" is the default while the number box is empty
        ASSERT_EQ(QApplication::focusWidget(), controle<QLineEdit>(*m_fenetre, "LaDate"));
        QApplication::processEvents();
        taper(QStringLiteral("15/03/05"));
        touche(Qt::Key_Tab);
        taper(QStringLiteral("bq"));
        touche(Qt::Key_Tab);
        QApplication::processEvents();   // the piece proposed on entry is selected
        EXPECT_EQ(controle<QLineEdit>(*m_fenetre, "Piece")->text(), QStringLiteral("BQ1"));
        touche(Qt::Key_Tab);
        taper(QStringLiteral("Encaissement client"));

        taper(QStringLiteral("+"));
        ASSERT_EQ(QApplication::focusWidget(), controle<QLineEdit>(*m_fenetre, "LeCompteG"));
        taper(QStringLiteral("512"));
        touche(Qt::Key_Tab);
        touche(Qt::Key_Tab);
        touche(Qt::Key_Tab);
        QApplication::processEvents();
        taper(QStringLiteral("150"));
        touche(Qt::Key_Return);   // closes the line editor
        touche(Qt::Key_Return);   // unbalanced: adds a line

        taper(QStringLiteral("411"));
        EXPECT_EQ(controle<QLineEdit>(*m_fenetre, "Credit")->text(), QStringLiteral("150,00"));   // balancing proposal
        for (int i = 0; i < 4; ++i) touche(Qt::Key_Tab);
        QApplication::processEvents();
        taper(QStringLiteral("100"));
        touche(Qt::Key_Return);
        touche(Qt::Key_Return);

        taper(QStringLiteral("706"));
        QApplication::processEvents();
    }

    std::unique_ptr<SaisieEcritures> m_fenetre;
};

TEST_F(FenetreSaisieEcritures, UneEcritureSaisieAuClavierEstEnregistree)
{
    GardienBoites gardien;
    saisirEcriture();
    Grille* grille = controle<Grille>(*m_fenetre, "ListeLignes");
    ASSERT_EQ(grille->NombreLignes(), 3);
    EXPECT_EQ(grille->Texte(5, 3), QStringLiteral("50,00"));
    EXPECT_EQ(grille->Texte(2, 3), QStringLiteral("Encaissement client"));
    touche(Qt::Key_Return);   // closes the editor: the entry balances
    EXPECT_TRUE(controle<QPushButton>(*m_fenetre, "Valider")->isDefault());
    touche(Qt::Key_Return);   // saves
    EXPECT_EQ(gardien.boites(), 0);
    EXPECT_FALSE(m_fenetre->enSaisie());
    EXPECT_EQ(ctx().SaisieEnCours, 0);
    m_fenetre->close();       // leaving the window sorts the date index

    ASSERT_EQ(ctx().NombreEcritures, 1);
    ASSERT_EQ(ctx().NombreLignesEcritures, 3);
    Enr_Ecriture e;
    ASSERT_FALSE(ctx().fichier(Fic_Ecritures).lire(1, e));
    EXPECT_EQ(e.Date, "15/03/05");
    EXPECT_EQ(e.Periode, 3);
    EXPECT_EQ(e.Journal, kBQ);
    EXPECT_EQ(e.Piece, "BQ1   ");
    EXPECT_EQ(droiteSansBlancs(e.Libelle), "Encaissement client");
    EXPECT_EQ(e.PremiereLigne, 1);
    EXPECT_EQ(e.DerniereLigne, 3);
    EXPECT_EQ(e.Valide, "0");
    struct Attendu { int16_t compte; double debit; double credit; };
    const Attendu attendus[] = {{kBanque, 150, 0}, {kClients, 0, 100}, {kPrestations, 0, 50}};
    for (int i = 0; i < 3; ++i) {
        Enr_LigneEcriture l;
        ASSERT_FALSE(ctx().fichier(Fic_LignesEcritures).lire(i + 1, l));
        EXPECT_EQ(l.Ecriture, 1);
        EXPECT_EQ(l.CompteG, attendus[i].compte);
        EXPECT_EQ(l.Debit, attendus[i].debit);
        EXPECT_EQ(l.Credit, attendus[i].credit);
        EXPECT_EQ(l.Secteur, 1);
        EXPECT_EQ(l.Periode, 3);
    }
    EXPECT_EQ(indexDate(ctx(), 1), 1);
    EXPECT_EQ(indexDate(ctx(), 2), 214);
    std::array<double, kSlotsParBloc> blocSoldes{};
    ASSERT_FALSE(LireBlocSoldes(ctx(), Fic_SoldesGeneraux, kBanque, 0, blocSoldes));
    EXPECT_EQ(blocSoldes[SlotDebit(3) - 1], 150.0);
    ASSERT_FALSE(LireBlocSoldes(ctx(), Fic_SoldesGeneraux, kPrestations, 1, blocSoldes));
    EXPECT_EQ(blocSoldes[SlotCredit(3) - 1], 50.0);
    EXPECT_EQ(ctx().TableJournaux[kBQ].DernierePiece, 1);
}

TEST_F(FenetreSaisieEcritures, CaptureDUneEcritureEnCoursDeSaisie)
{
    GardienBoites gardien;
    saisirEcriture();
    const QString dossier = QStringLiteral(TARVO_BINAIRE_DIR "/captures");
    QDir().mkpath(dossier);
    const QString fichier = dossier + QStringLiteral("/saisie_ecritures.png");
    ASSERT_TRUE(m_fenetre->grab().save(fichier));
    EXPECT_EQ(gardien.boites(), 0);
    // Esc closes the editor, a second Esc drops the entry without a question.
    touche(Qt::Key_Escape);
    touche(Qt::Key_Escape);
    EXPECT_FALSE(m_fenetre->enSaisie());
    EXPECT_EQ(ctx().NombreEcritures, 0);
}

TEST_F(FenetreSaisieEcritures, UnLibelleStandardDonneSesComptesAuxTroisPremieresLignes)
{
    GardienBoites gardien;
    ASSERT_FALSE(EnregistrerLibellesStandards(
        ctx(), {Enr_LibelleStandard{"Achat comptant", {"606", "53", "47180000"}, {"FOURN", "", "ATT"}}}));
    m_fenetre->RemplirLibellesStandards();
    QComboBox* libelle = controle<QComboBox>(*m_fenetre, "Libelle");
    ASSERT_EQ(libelle->count(), 1);

    controle<QLineEdit>(*m_fenetre, "Numero")->setFocus();
    touche(Qt::Key_Return);
    libelle->setFocus();
    libelle->setCurrentIndex(0);
    EXPECT_EQ(libelle->currentText(), QStringLiteral("Achat comptant"));
    Grille* grille = controle<Grille>(*m_fenetre, "ListeLignes");
    for (int i = 0; i < 4; ++i) {
        taper(QStringLiteral("+"));
        // The first line's reference is filled: the focus goes on to an amount.
        if (i == 0) {
            EXPECT_EQ(QApplication::focusWidget(), controle<QLineEdit>(*m_fenetre, "Debit"));
        }
    }
    ASSERT_EQ(grille->NombreLignes(), 4);
    const QString attendus[4][3] = {{"606", "FOURN", "Achat comptant"},
                                    {"53", "FOURN", "Achat comptant"},
                                    {"47180000", "ATT", "Achat comptant"},
                                    {"", "ATT", "Achat comptant"}};
    for (int r = 1; r <= 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(grille->Texte(1, r), attendus[r - 1][0]);
        EXPECT_EQ(grille->Texte(3, r), attendus[r - 1][1]);
        EXPECT_EQ(grille->Texte(2, r), attendus[r - 1][2]);
    }
    EXPECT_EQ(gardien.boites(), 0);
}

// A file of standard labels that cannot be read is said as it opens, the
// file named, never taken for "no label": the window opens with none to choose.
TEST_F(FenetreSaisieEcritures, DesLibellesStandardsIllisiblesSontDitsALOuverture)
{
    ASSERT_FALSE(EnregistrerLibellesStandards(
        ctx(), {Enr_LibelleStandard{"Achat comptant", {"606", "53", ""}, {"", "", ""}}}));
    const std::string fichier = CheminFichier(ctx(), Fic_LibellesStandards).filename().string();
    std::unique_ptr<SaisieEcritures> autre;
    const QStringList textes = BoitesSousPanneLecture(fichier, [&] {
        autre = std::make_unique<SaisieEcritures>(ctx());
        autre->show();
        QApplication::processEvents();
    });
    EXPECT_TRUE(UnSeulAvisNommant(textes, fichier));
    EXPECT_EQ(controle<QComboBox>(*autre, "Libelle")->count(), 0);
}

// An entry saved without lines in a year whose line file holds its 32767
// lines reads back as an entry without lines, and the year still opens.
TEST_F(FenetreSaisieEcritures, UneEcritureSansLignesDansUnExercicePleinLaisseLExerciceOuvrable)
{
    GardienBoites gardien;
    RemplirLignesBlanches(ctx());
    controle<QLineEdit>(*m_fenetre, "Numero")->setFocus();
    touche(Qt::Key_Return);   // "&Ajouter (+)"
    ASSERT_EQ(QApplication::focusWidget(), controle<QLineEdit>(*m_fenetre, "LaDate"));
    QApplication::processEvents();
    taper(QStringLiteral("15/03/05"));
    touche(Qt::Key_Tab);
    taper(QStringLiteral("od"));
    touche(Qt::Key_Tab);
    QTest::mouseClick(controle<QPushButton>(*m_fenetre, "Valider"), Qt::LeftButton);
    EXPECT_EQ(gardien.boites(), 0);
    EXPECT_FALSE(m_fenetre->enSaisie());
    m_fenetre->close();

    ASSERT_EQ(ctx().NombreEcritures, 1);
    EXPECT_EQ(ctx().NombreLignesEcritures, kMaxEnregistrementsExercice);
    Enr_Ecriture e;
    ASSERT_FALSE(ctx().fichier(Fic_Ecritures).lire(1, e));
    EXPECT_GE(e.PremiereLigne, 0);
    EXPECT_EQ(e.DerniereLigne, e.PremiereLigne - 1);
    const Resultat ouverture = ControlerOuvertureExercice(ctx(), 1);
    EXPECT_FALSE(ouverture) << ouverture->detail;
}

TEST_F(FenetreSaisieEcritures, UneEcritureOuverteParSonNumeroEstModifieeEnPlace)
{
    GardienBoites gardien;
    AjouterEcritureExemple(ctx(), "10/02/05", kOD, "", "Virement",
                           {LigneExemple(kBanque, 80, 0), LigneExemple(kCaisse, 0, 30), LigneExemple(kAttente, 0, 50)});
    QLineEdit* numero = controle<QLineEdit>(*m_fenetre, "Numero");
    numero->setFocus();
    taper(QStringLiteral("00001"));
    EXPECT_TRUE(controle<QPushButton>(*m_fenetre, "OK")->isDefault());
    touche(Qt::Key_Return);   // "&Modifier"
    ASSERT_TRUE(m_fenetre->enSaisie());
    EXPECT_EQ(numero->text(), QStringLiteral("1"));
    Grille* grille = controle<Grille>(*m_fenetre, "ListeLignes");
    ASSERT_EQ(grille->NombreLignes(), 3);
    EXPECT_EQ(grille->Texte(1, 1), QStringLiteral("512"));

    // The third line goes; the second takes its amount.
    grille->setFocus();
    grille->SelectionnerLigne(3);
    touche(Qt::Key_Delete);
    ASSERT_EQ(grille->NombreLignes(), 2);
    grille->SelectionnerLigne(2);
    touche(Qt::Key_Space);
    for (int i = 0; i < 4; ++i) touche(Qt::Key_Tab);
    QApplication::processEvents();
    taper(QStringLiteral("80"));
    touche(Qt::Key_Return);
    touche(Qt::Key_Return);
    EXPECT_EQ(gardien.boites(), 0);
    EXPECT_FALSE(m_fenetre->enSaisie());
    EXPECT_EQ(numero->text(), QStringLiteral("1"));   // a modified entry keeps its number in the box

    Enr_Ecriture e;
    ASSERT_FALSE(ctx().fichier(Fic_Ecritures).lire(1, e));
    EXPECT_EQ(e.PremiereLigne, 1);
    EXPECT_EQ(e.DerniereLigne, 2);
    Enr_LigneEcriture l;
    ASSERT_FALSE(ctx().fichier(Fic_LignesEcritures).lire(2, l));
    EXPECT_EQ(l.Credit, 80.0);
    ASSERT_FALSE(ctx().fichier(Fic_LignesEcritures).lire(3, l));
    EXPECT_EQ(l.Ecriture, 0);   // blanked
    EXPECT_EQ(ctx().NombreLignesEcritures, 3);
}

// A deletion that the disk refuses is said, and the entry stays shown with
// its number, as the file still holds it.
TEST_F(FenetreSaisieEcritures, UneSuppressionRefuseeLaisseLEcritureAffichee)
{
    AjouterEcritureExemple(ctx(), "10/02/05", kOD, "", "Virement",
                           {LigneExemple(kBanque, 80, 0), LigneExemple(kCaisse, 0, 80)});
    QLineEdit* numero = controle<QLineEdit>(*m_fenetre, "Numero");
    numero->setFocus();
    taper(QStringLiteral("1"));
    const std::string ecritures = ctx().fichier(Fic_Ecritures).chemin().filename().string();
    GardienBoites gardien(true);   // the question answered Yes, the refusal closed
    {
        const PanneLecture panne(EchouerSur(AppelLecture::Ecriture, ecritures, EIO, 1, true, true));
        controle<QPushButton>(*m_fenetre, "SupprimerEcriture")->click();
        EXPECT_GT(panne.echecs(), 0);
    }
    EXPECT_EQ(gardien.boites(), 2);
    EXPECT_EQ(ctx().NombreEcritures, 1);
    EXPECT_EQ(numero->text(), QStringLiteral("1"));
    EXPECT_EQ(controle<Grille>(*m_fenetre, "ListeLignes")->NombreLignes(), 2);
}

// A line chosen fills its boxes, each looking its account up: a chart that
// cannot be read is said once for the line, naming it, and the line shows
// no account of it.
TEST_F(FenetreSaisieEcritures, UneLigneChoisieSurUnPlanIllisibleLeDitUneFois)
{
    AjouterEcritureExemple(ctx(), "10/02/05", kOD, "", "Virement",
                           {LigneExemple(kBanque, 80, 0), LigneExemple(kCaisse, 0, 80, 1, 2)});
    QLineEdit* numero = controle<QLineEdit>(*m_fenetre, "Numero");
    numero->setFocus();
    taper(QStringLiteral("1"));
    touche(Qt::Key_Return);   // "&Modifier"
    ASSERT_TRUE(m_fenetre->enSaisie());
    Grille* grille = controle<Grille>(*m_fenetre, "ListeLignes");
    ASSERT_EQ(grille->NombreLignes(), 2);
    const std::string plan = CheminFichier(ctx(), Fic_ComptesGeneraux).filename().string();
    const QStringList textes = BoitesSousPanneLecture(plan, [&] { grille->SelectionnerLigne(2); }, true);
    QApplication::processEvents();
    EXPECT_TRUE(UnSeulAvisNommant(textes, plan));
    EXPECT_EQ(controle<QLineEdit>(*m_fenetre, "LeCompteG")->text(), QStringLiteral("53"));
    EXPECT_TRUE(controle<QLabel>(*m_fenetre, "InfoComptable")->text().isEmpty());
}

TEST_F(FenetreSaisieEcritures, UneAutreFenetreFaitContrePasserUneEcriture)
{
    GardienBoites gardien(true);
    AjouterEcritureExemple(ctx(), "10/02/05", kOD, "", "Virement", {LigneExemple(kBanque, 80, 0), LigneExemple(kCaisse, 0, 80)});
    ctx().NumeroAOuvrir = 1;
    ctx().CommandeFeuille = "<C>";
    m_fenetre->activer();
    EXPECT_EQ(gardien.boites(), 1);   // the question, answered Yes
    EXPECT_TRUE(ctx().CommandeFeuille.empty());
    EXPECT_EQ(ctx().NumeroAOuvrir, 0);
    ASSERT_EQ(ctx().NombreEcritures, 2);
    // The reversal is posted and opened in the edit state.
    ASSERT_TRUE(m_fenetre->enSaisie());
    EXPECT_EQ(controle<QLineEdit>(*m_fenetre, "Numero")->text(), QStringLiteral("2"));
    EXPECT_EQ(controle<QComboBox>(*m_fenetre, "Libelle")->currentText(), QStringLiteral("Contrepassation écriture 1"));
    Grille* grille = controle<Grille>(*m_fenetre, "ListeLignes");
    ASSERT_EQ(grille->NombreLignes(), 2);
    EXPECT_EQ(grille->Texte(5, 1), QStringLiteral("80,00"));
    EXPECT_EQ(grille->Texte(2, 2), QStringLiteral("Contrepass. Ligne"));
    m_fenetre->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_fenetre.get()));
    QTest::keyClick(m_fenetre.get(), Qt::Key_Escape);   // left as posted
    EXPECT_FALSE(m_fenetre->enSaisie());
    EXPECT_EQ(ctx().SaisieEnCours, 0);
}

// The window lives in the main window's document area: the frame's activation drives it.
class FenetreSaisieEcrituresMdi : public DossierExemple {};

TEST_F(FenetreSaisieEcrituresMdi, LActivationDuCadreOuvreLEcritureTransmise)
{
    Contexte& c = ctx();
    AjouterEcritureExemple(c, "10/02/05", kOD, "", "Virement", {LigneExemple(kBanque, 80, 0), LigneExemple(kCaisse, 0, 80)});
    QMdiArea zone;
    zone.resize(1100, 700);
    auto* fenetre = new SaisieEcritures(c);
    QMdiSubWindow* cadre = zone.addSubWindow(fenetre);
    QMdiSubWindow* autre = zone.addSubWindow(new QWidget);
    zone.show();
    zone.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&zone));
    cadre->show();
    autre->show();
    zone.setActiveSubWindow(autre);
    c.NumeroAOuvrir = 1;
    c.CommandeFeuille = "<M>";
    zone.setActiveSubWindow(cadre);
    QApplication::processEvents();
    EXPECT_TRUE(fenetre->enSaisie());
    EXPECT_EQ(c.NumeroAOuvrir, 0);
    EXPECT_EQ(fenetre->findChild<Grille*>(QStringLiteral("ListeLignes"))->NombreLignes(), 2);
    // Closing its frame during an edit is refused; the program may.
    cadre->close();
    EXPECT_TRUE(cadre->isVisible());
    EXPECT_TRUE(FermerParLeProgramme(fenetre));
    EXPECT_EQ(c.SaisieEnCours, 0);
}

TEST_F(FenetreSaisieEcritures, UnExerciceValideJusquaSaFinNePrendPlusDEcriture)
{
    ctx().ExerciceCourant.DateValidation = ctx().ExerciceCourant.DateFin;
    SaisieEcritures fenetre(ctx());
    for (const char* nom : {"Ajouter", "Dupliquer", "Contrepasser", "SupprimerEcriture"})
        EXPECT_FALSE(controle<QPushButton>(fenetre, nom)->isEnabled()) << nom;
    EXPECT_TRUE(controle<QPushButton>(fenetre, "OK")->isEnabled());
    QLineEdit* numero = controle<QLineEdit>(fenetre, "Numero");
    QTest::keyClicks(numero, QStringLiteral("+"));
    EXPECT_FALSE(fenetre.enSaisie());
    // The number box takes five digits: entries go up to 32767.
    QTest::keyClicks(numero, QStringLiteral("32767x9"));
    EXPECT_EQ(numero->text(), QStringLiteral("32767"));
}

TEST_F(FenetreSaisieEcritures, LesLignesQuiPortentLeLibelleDeLEcritureLeSuivent)
{
    GardienBoites gardien;
    controle<QLineEdit>(*m_fenetre, "Numero")->setFocus();
    touche(Qt::Key_Return);
    QComboBox* libelle = controle<QComboBox>(*m_fenetre, "Libelle");
    libelle->setFocus();
    taper(QStringLiteral("Loyer"));
    taper(QStringLiteral("+"));   // rows 1 and 2 take the entry label
    taper(QStringLiteral("+"));
    taper(QStringLiteral("+"));
    controle<QLineEdit>(*m_fenetre, "LibelleLigne")->setText(QStringLiteral("Autre"));   // row 3 differs
    libelle->setFocus();
    QApplication::processEvents();
    taper(QStringLiteral(" mars"));
    Grille* grille = controle<Grille>(*m_fenetre, "ListeLignes");
    EXPECT_EQ(grille->Texte(2, 1), QStringLiteral("Loyer mars"));
    EXPECT_EQ(grille->Texte(2, 2), QStringLiteral("Loyer mars"));
    EXPECT_EQ(grille->Texte(2, 3), QStringLiteral("Autre"));
    EXPECT_EQ(gardien.boites(), 0);
}

// While the roll-back of a refused posting waits, every read of the dossier
// is refused with it: Valider says it once and stops there, the entry kept as
// it was keyed and the focus on Valider. Going on to the line whose account
// could not be read looked it up again, and the window, deactivated by the
// box, sorted the index of the entry saved before: each a box of its own,
// the keys typed meanwhile left nowhere.
TEST_F(FenetreSaisieEcritures, UneAnnulationEnAttenteEstDiteUneFoisALaValidation)
{
    QPushButton* valider = controle<QPushButton>(*m_fenetre, "Valider");
    controle<QLineEdit>(*m_fenetre, "Numero")->setFocus();
    touche(Qt::Key_Return);   // "&Ajouter (+)"
    QApplication::processEvents();
    taper(QStringLiteral("14/03/05"));
    touche(Qt::Key_Tab);
    taper(QStringLiteral("od"));
    touche(Qt::Key_Tab);
    QTest::mouseClick(valider, Qt::LeftButton);   // saved: the index is sorted as the window is left
    ASSERT_FALSE(m_fenetre->enSaisie());
    saisirEcriture();
    touche(Qt::Key_Return);   // closes the editor: the entry balances
    const int16_t ecritures = ctx().NombreEcritures;
    QStringList textes;
    {
        const PanneLecture panne(RefuserDecision(CheminJournalAnnulation(ctx()), -1, true));
        EcritureAPasser autre;
        autre.entete.Date = "05/05/05";
        autre.entete.Periode = PeriodeExercice(ctx(), autre.entete.Date);
        autre.entete.Journal = kOD;
        autre.entete.Valide = "0";
        autre.lignes = {LigneExemple(kBanque, 7, 0), LigneExemple(kCaisse, 0, 7)};
        const Resultat refus = PasserEcriture(ctx(), autre, TriIndex::Immediat);
        ASSERT_TRUE(refus);
        ASSERT_EQ(refus->message, kDebutMessagesHP2 + kHp2OperationPeutEtreEnregistree);
        FermeBoites boites;
        QTest::mouseClick(valider, Qt::LeftButton);
        textes = boites.textes;
    }
    ASSERT_FALSE(AssurerJournauxTermines());   // the roll-back made once the disk answers
    ASSERT_EQ(textes.size(), 1) << textes.join(" | ").toStdString();
    EXPECT_TRUE(textes.front().contains(QString::number(kHp2AnnulationEnAttenteIncertaine)) ||
                textes.front().contains(QStringLiteral("refuse les écritures")))
        << textes.front().toStdString();
    EXPECT_TRUE(m_fenetre->enSaisie());
    EXPECT_EQ(controle<Grille>(*m_fenetre, "ListeLignes")->NombreLignes(), 3);
    EXPECT_EQ(m_fenetre->focusWidget(), valider);
    EXPECT_EQ(ctx().NombreEcritures, ecritures);
    QTest::mouseClick(valider, Qt::LeftButton);   // the disk back: the entry is saved as it was keyed
    EXPECT_FALSE(m_fenetre->enSaisie());
    EXPECT_EQ(ctx().NombreEcritures, ecritures + 1);
}

