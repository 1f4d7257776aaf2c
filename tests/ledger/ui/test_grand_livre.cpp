// The two account consultation windows on the example dossier: search,
// lettering by double click and automatically, the hand-over between them,
// and their menu entries in the main window.
#include "ledger/ui/fenetres_consultation.h"
#include "ledger/ui/grand_livre_a_ecr.h"
#include "ledger/ui/grand_livre_ecr.h"
#include "ledger/ui/liste_ecritures.h"

#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/fenetres.h"
#include "platform/fenetres_apercu.h"
#include "platform/grille.h"
#include "platform/passage_fenetres.h"
#include "storage/registre.h"
#include "support/captures.h"
#include "support/dossier_exemple.h"
#include "support/instantane_dossier.h"
#include "support/modales.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace exemple;

namespace {

// Chooses the item of the next pop-up menu whose tag is `balise`.
void choisirDansMenuSuivant(const QString& balise)
{
    QTimer::singleShot(50, [balise] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            for (QAction* a : menu->actions())
                if (a->data().toString() == balise) {
                    a->trigger();
                    menu->close();
                    return;
                }
    });
}

class GrandLivre : public DossierExemple {
protected:
    void SetUp() override
    {
        DossierExemple::SetUp();
        enregistrerFenetresConsultation();
        Feuille_PopUpMenus::charger(ctx());
        ligne("10/01/05", 120, 0, "F1", kClients, 1);
        ligne("12/01/05", 0, 120, "F1", kClients, 1);
        ligne("15/01/05", 80, 0, "F2", kClients, 2);
        ligne("20/01/05", 0, 80, "F2", kClients, 2);
        ligne("25/01/05", 45, 0, "F3", kAchats, 1);
    }
    void ligne(const std::string& date, double debit, double credit, const std::string& reference, int16_t compte,
               int16_t compteA)
    {
        Enr_LigneEcriture l = LigneExemple(compte, debit, credit, 1, compteA);
        l.Reference = reference;
        l.Libelle = "Ligne " + reference;
        AjouterEcritureExemple(ctx(), date, kVT, reference, "Ecriture " + reference,
                               {l, LigneExemple(kBanque, credit, debit, 1)});
    }
    std::string codeSurDisque(int32_t l)
    {
        Enr_LigneEcriture x;
        EXPECT_FALSE(ctx().fichier(Fic_LignesEcritures).lire(l, x));
        return droiteSansBlancs(x.Lettrage);
    }
    void capture(QWidget& w, const char* nom)
    {
        EXPECT_TRUE(w.grab().save(CheminCapture(QString::fromLatin1(nom) + ".png")));
    }
};

} // namespace

TEST_F(GrandLivre, RechercheLettrageManuelPuisAutomatique)
{
    Grand_LivreEcr f(ctx());
    f.resize(1100, 500);
    f.show();
    QApplication::processEvents();
    EXPECT_FALSE(f.OK->isEnabled());
    EXPECT_FALSE(f.EcrituresExerciceAnterieur->isEnabled());   // fiscal year 1
    QTest::keyClicks(f.Numero, "411");
    EXPECT_EQ(f.CadreCompte->title().toStdString(), NumeroLibelleCompteG(ctx(), kClients));
    EXPECT_FALSE(f.EcrituresExerciceAnterieur->isChecked());   // no earlier year to show
    ASSERT_TRUE(f.OK->isEnabled());
    f.SEL->setChecked(false);
    f.OK->click();
    ASSERT_EQ(f.ListeEcritures->NombreLignes(), 4);
    EXPECT_EQ(f.Lettre->text(), "A");
    EXPECT_TRUE(f.LettrageAutomatique->isEnabled());

    // Two double clicks letter the first pair; the next code is proposed.
    f.basculer(1);
    EXPECT_TRUE(f.SoldeLettrage->text().startsWith("Solde lettrage : 120,00"));
    f.basculer(2);
    EXPECT_EQ(f.ListeEcritures->Texte(8, 1), "A");
    EXPECT_EQ(f.ListeEcritures->Texte(8, 2), "A");
    EXPECT_EQ(f.Lettre->text(), "B");
    EXPECT_EQ(codeSurDisque(f.rangs()[0].ligne), "A");

    // "&Auto" then "<L>": the other pair takes B.
    choisirDansMenuSuivant("<L>");
    f.LettrageAutomatique->click();
    EXPECT_EQ(f.ListeEcritures->Texte(8, 3), "B");
    EXPECT_EQ(f.ListeEcritures->Texte(8, 4), "B");
    EXPECT_EQ(codeSurDisque(f.rangs()[2].ligne), "B");
    EXPECT_EQ(codeSurDisque(f.rangs()[3].ligne), "B");
    EXPECT_EQ(f.Lettre->text(), "C");
    capture(f, "grand_livre_ecr_lettre");

    // "Enlever écr. lettrées" takes the lettered rows out of the grid only.
    f.Enlever->click();
    EXPECT_EQ(f.ListeEcritures->NombreLignes(), 0);
    EXPECT_EQ(codeSurDisque(1), "A");
}

TEST_F(GrandLivre, UnCompteDeChargesPasseTicheLaRepartition)
{
    Grand_LivreEcr f(ctx());
    f.resize(1100, 500);
    f.show();
    ctx().CommandeFeuille = "606";
    f.activer();
    EXPECT_TRUE(ctx().CommandeFeuille.empty());
    EXPECT_TRUE(f.Check_RepartitionParCompte->isChecked());
    EXPECT_FALSE(f.SEL->isEnabled());
    EXPECT_FALSE(f.ListeDesMois->isEnabled());
    ASSERT_EQ(f.ListeEcritures->NombreLignes(), 3);   // the line, its account's subtotal, the closing row
    EXPECT_EQ(f.ListeEcritures->Texte(5, 1), "ANI");
    EXPECT_TRUE(f.ListeEcritures->EstLien(5, 1));
    capture(f, "grand_livre_ecr_repartition");
    // "411" right after: the split view is unticked again.
    ctx().CommandeFeuille = "411";
    f.activer();
    EXPECT_FALSE(f.Check_RepartitionParCompte->isChecked());
    EXPECT_TRUE(f.SEL->isChecked());
}

TEST_F(GrandLivre, LeLienDuCompteGeneralOuvreLaConsultationGenerale)
{
    Grand_LivreAEcr a(ctx());
    a.resize(1100, 500);
    a.show();
    EXPECT_TRUE(a.Check_RepartitionParCompte->isChecked());
    ctx().CommandeFeuille = "ANI";
    a.activer();
    ASSERT_GE(a.ListeEcritures->NombreLignes(), 4);
    EXPECT_TRUE(a.Solde->text().startsWith("Solde au 31/12/05 : "));
    capture(a, "grand_livre_a_ecr");
    // The first row is a line of 411: its column 5 hands the account over.
    ASSERT_TRUE(a.ListeEcritures->EstLien(5, 1));
    EXPECT_EQ(a.ListeEcritures->Texte(5, 1), "411");
    // The hand-over: the consultation brought forward with the account in CommandeFeuille.
    std::unique_ptr<Grand_LivreEcr> g;
    enregistrerFenetre(NomFenetre::Grand_LivreEcr, [&g](const DemandeFenetre& d) {
        g = std::make_unique<Grand_LivreEcr>(d.ctx);
        g->activer();
    });
    const QRect cellule = a.ListeEcritures->RectCellule(5, 1);
    QTest::mouseClick(a.ListeEcritures->viewport(), Qt::LeftButton, {}, cellule.center());
    retirerFenetre(NomFenetre::Grand_LivreEcr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Numero->text(), "411");
    EXPECT_TRUE(ctx().CommandeFeuille.empty());
    EXPECT_EQ(g->ListeEcritures->NombreLignes(), 4);
}

// A row's line or entry that cannot be read is said, the file named, as the
// row is opened, its link followed or its menu asked for: nothing opens,
// nothing is written, where it once did nothing without a word.
TEST_F(GrandLivre, UneLigneIllisibleEstDiteAuLieuDeNeRienFaire)
{
    int ouvertes = 0;
    enregistrerFenetre(NomFenetre::SaisieEcritures, [&ouvertes](const DemandeFenetre&) { ++ouvertes; });
    Liste_Ecritures liste(ctx());
    liste.show();
    ctx().CommandeFeuille = "VT";   // the journal's lines listed
    liste.activer();
    Grand_LivreEcr general(ctx());
    general.show();
    QTest::keyClicks(general.Numero, "411");
    general.SEL->setChecked(false);
    general.OK->click();
    Grand_LivreAEcr analytique(ctx());
    analytique.show();
    ctx().CommandeFeuille = "ANI";
    analytique.activer();

    struct Cas {
        const char* geste;
        Grille* grille;
        std::function<void(Grille*)> faire;
    };
    const auto doubleClic = [](Grille* g) { emit g->doubleClicLigne(1); };
    const auto lien = [](Grille* g) { emit g->clicLien(1, 1); };
    const auto menu = [](Grille* g) { emit g->boutonSouris(Qt::RightButton, 1, 1, QPoint(5, 5)); };
    const Cas cas[] = {
        {"liste, double clic", liste.ListeEcritures, doubleClic},
        {"liste, lien", liste.ListeEcritures, lien},
        {"liste, menu", liste.ListeEcritures, menu},
        {"général, lien", general.ListeEcritures, lien},
        {"général, menu", general.ListeEcritures, menu},
        {"analytique, double clic", analytique.ListeEcritures, doubleClic},
        {"analytique, menu", analytique.ListeEcritures, menu},
    };
    const std::string lignes = CheminFichier(ctx(), Fic_LignesEcritures).filename().string();
    // Read plainly, as a file that the system would not map is: a read of
    // the mapping never fails.
    ctx().fichier(Fic_LignesEcritures).oublierImage();
    ctx().fichier(Fic_Ecritures).oublierImage();
    const InstantaneDossier avant = PrendreInstantane(ctx().CheminDossier);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.geste);
        ASSERT_GE(c.grille->NombreLignes(), 1);
        const QStringList textes = BoitesSousPanneLecture(lignes, [&] {
            c.faire(c.grille);
            QApplication::processEvents();
        });
        EXPECT_TRUE(UnSeulAvisNommant(textes, lignes));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
    retirerFenetre(NomFenetre::SaisieEcritures);
    EXPECT_EQ(ouvertes, 0);
    EXPECT_EQ(FichiersDifferents(PrendreInstantane(ctx().CheminDossier), avant), std::vector<std::string>{});
}

TEST(GrandLivreMenus, LesEntreesDeConsultationSontActivees)
{
    enregistrerFenetresConsultation();
    EXPECT_TRUE(FenetreEnregistree("Grand_LivreEcr"));
    EXPECT_TRUE(FenetreEnregistree("Grand_LivreAEcr"));
}

// Ctrl+K is a key of both consultation windows: typed in the account box it
// copies the list, and leaves the box as it was.
TEST_F(GrandLivre, CtrlKCopieLaListeDepuisLaZoneDuCompte)
{
    const auto ctrlK = [](QWidget& f, QLineEdit* champ) {
        f.show();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        QGuiApplication::clipboard()->clear();
        champ->setFocus();
        champ->setCursorPosition(0);
        QTest::keyClick(champ, Qt::Key_K, Qt::ControlModifier);
        return QGuiApplication::clipboard()->text();
    };
    {
        Grand_LivreEcr f(ctx());
        f.resize(1100, 500);
        f.Numero->setText("411");
        f.OK->click();
        EXPECT_TRUE(ctrlK(f, f.Numero).contains("Ligne F2"));
        EXPECT_EQ(f.Numero->text(), "411");
    }
    {
        Grand_LivreAEcr f(ctx());
        f.resize(1100, 500);
        f.Reference->setText("ANI");
        f.OK->click();
        EXPECT_TRUE(ctrlK(f, f.Reference).contains("Ligne F1"));
        EXPECT_EQ(f.Reference->text(), "ANI");
    }
    if (PrintPreviewMDI* apercu = PrintPreviewMDI::InstanceExistante()) apercu->close();
}
