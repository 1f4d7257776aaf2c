// The link cells of the lists, in the main window over a loaded year: a link
// acts on the first press, and the user who double-clicks it (as the status
// bar invites) finds the window it opened in front with the keyboard, not the
// list over it; the second press neither acts again nor hands anything to the
// list's own fields.
#include "ledger/ui/liste_ecritures.h"
#include "platform/grille.h"
#include "shell/ui/application.h"
#include "shell/ui/les_menus.h"
#include "storage/passage.h"
#include "support/dossier_exemple.h"
#include "support/fenetre_principale.h"
#include "support/modales.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

class LiensDesListes : public DossierExemple {
protected:
    void SetUp() override
    {
        DossierExemple::SetUp();
        using namespace exemple;
        // An entry with an analytic line: links to the entry and to both accounts.
        AjouterEcritureExemple(ctx(), "10/02/05", kBQ, "B1", "Cotisation",
                               {LigneExemple(kBanque, 40, 0, 1, 1), LigneExemple(kPrestations, 0, 40, 1)});
        enregistrerToutesLesFenetres();
        m_principale = MontrerFenetrePrincipale(ctx());
        m_principale->ActualiserMenusExercice();
    }
    void TearDown() override
    {
        m_principale.reset();
        DossierExemple::TearDown();
    }
    QMdiArea* zone() const { return m_principale->zoneDocuments(); }
    QWidget* active() const
    {
        QMdiSubWindow* cadre = zone()->activeSubWindow();
        return cadre ? cadre->widget() : nullptr;
    }
    // The entries list brought forward and filled.
    Liste_Ecritures* listeRemplie();
    std::unique_ptr<LesMenus> m_principale;
};

void attendre()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The user's double click on a cell as the window system hands it to the
// grid: press, release, the second press as a double click, release, with the
// event loop running between them as it does between a user's gestures.
void doubleCliquer(Grille& grille, int colonne, int ligne, const std::function<void()>& apresPression = {})
{
    QWidget* vue = grille.viewport();
    const QPoint p = vue->mapFrom(&grille, grille.RectCellule(colonne, ligne).center());
    QTest::mousePress(vue, Qt::LeftButton, {}, p);
    attendre();
    if (apresPression) apresPression();
    QTest::mouseRelease(vue, Qt::LeftButton, {}, p);
    attendre();
    QTest::mouseDClick(vue, Qt::LeftButton, {}, p);
    attendre();
    QTest::mouseRelease(vue, Qt::LeftButton, {}, p);
    attendre();
}

// In front, on top of the others, the keyboard in one of its controls.
void verifierDevantAvecLeClavier(QMdiArea* zone, QWidget* fenetre)
{
    ASSERT_NE(fenetre, nullptr);
    auto* cadre = qobject_cast<QMdiSubWindow*>(fenetre->parentWidget());
    ASSERT_NE(cadre, nullptr);
    EXPECT_EQ(zone->activeSubWindow(), cadre) << "la liste est revenue devant";
    EXPECT_EQ(zone->subWindowList(QMdiArea::StackingOrder).last(), cadre);
    QWidget* clavier = QApplication::focusWidget();
    EXPECT_TRUE(clavier && fenetre->isAncestorOf(clavier))
        << "le clavier est dans " << (clavier ? clavier->objectName().toStdString() : std::string("rien"));
}

int ligneAvecLien(const Grille& grille, int colonne)
{
    for (int r = 1; r <= grille.NombreLignes(); ++r)
        if (grille.EstLien(colonne, r)) return r;
    return 0;
}

Liste_Ecritures* LiensDesListes::listeRemplie()
{
    auto* liste = qobject_cast<Liste_Ecritures*>(m_principale->amenerAuPremierPlan("Liste_Ecritures"));
    if (!liste) return nullptr;
    attendre();
    liste->OK->click();
    attendre();
    return liste;
}

} // namespace

// The entries list: the entry number opens the entry in the entry window, in
// modification; the account and the analytic account open their consultations.
// Each window stays in front with the keyboard after the double click, the
// row's double click (the entry window) does not follow an account's link,
// and the list's journal box keeps what it showed.
TEST_F(LiensDesListes, UnDoubleClicSurUnLienDesEcrituresLaisseSaFenetreDevant)
{
    Liste_Ecritures* liste = listeRemplie();
    ASSERT_NE(liste, nullptr);
    Grille& grille = *liste->ListeEcritures;
    ASSERT_GE(grille.NombreLignes(), 2);
    const QString journal = liste->LeJournal->text();

    struct Cas {
        int colonne;
        const char* fenetre;
    };
    for (const Cas& c : {Cas{5, "Grand_LivreEcr"}, Cas{6, "Grand_LivreAEcr"}, Cas{1, "SaisieEcritures"}}) {
        SCOPED_TRACE(c.fenetre);
        const int ligne = ligneAvecLien(grille, c.colonne);
        ASSERT_GT(ligne, 0);
        // The user comes back to the list and double-clicks the link.
        m_principale->amenerAuPremierPlan("Liste_Ecritures");
        attendre();
        ASSERT_EQ(active(), liste);
        doubleCliquer(grille, c.colonne, ligne);
        verifierDevantAvecLeClavier(zone(), m_principale->fenetreOuverte(c.fenetre));
        EXPECT_EQ(liste->LeJournal->text(), journal);
        EXPECT_TRUE(ctx().CommandeFeuille.empty());
        EXPECT_EQ(ctx().NumeroAOuvrir, 0);
        if (c.colonne != 1) {
            EXPECT_EQ(m_principale->fenetreOuverte("SaisieEcritures"), nullptr);
        }
    }
    // The entry is being modified, and a key typed goes to the entry window.
    EXPECT_EQ(ctx().SaisieEnCours, kSaisieDocument);
    QWidget* saisie = m_principale->fenetreOuverte("SaisieEcritures");
    QWidget* clavier = QApplication::focusWidget();
    ASSERT_TRUE(clavier && saisie->isAncestorOf(clavier));
    auto* champ = qobject_cast<QLineEdit*>(clavier);
    ASSERT_NE(champ, nullptr) << clavier->metaObject()->className();
    champ->selectAll();
    QTest::keyClicks(champ, "1");
    EXPECT_EQ(champ->text(), "1");
}

// The user comes from another program and double-clicks a link at once: the
// window system hands the press to the list before it activates the main
// window. The entry window, brought forward while the main window is not
// active, takes its hand-over only once it is; the list, which the second
// press gives the keyboard to in the meantime, must not take the "<M>" meant
// for the entry window as a journal code. The entry comes up in modification,
// in front, and the list's criteria stay as they were.
TEST_F(LiensDesListes, UnLienPresseAvantLActivationDeLaFenetrePrincipaleNeLaissePasSaCommandeALaListe)
{
    Liste_Ecritures* liste = listeRemplie();
    ASSERT_NE(liste, nullptr);
    Grille& grille = *liste->ListeEcritures;
    const int ligne = ligneAvecLien(grille, 1);
    ASSERT_GT(ligne, 0);
    const QString journal = liste->LeJournal->text();

    FermeBoites boites;
    QWidget autre;   // the other program
    autre.resize(200, 100);
    autre.show();
    autre.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&autre));
    doubleCliquer(grille, 1, ligne);
    m_principale->activateWindow();
    // A box raised meanwhile keeps the activation for itself.
    EXPECT_TRUE(QTest::qWaitForWindowActive(m_principale.get(), 1000));
    attendre();

    EXPECT_TRUE(boites.textes.isEmpty()) << boites.textes.join(" ; ").toStdString();
    EXPECT_EQ(liste->LeJournal->text(), journal);
    verifierDevantAvecLeClavier(zone(), m_principale->fenetreOuverte("SaisieEcritures"));
    EXPECT_EQ(ctx().SaisieEnCours, kSaisieDocument);
    EXPECT_TRUE(ctx().CommandeFeuille.empty());
    EXPECT_EQ(ctx().NumeroAOuvrir, 0);
}

// Every other list whose links the example year fills: the window its link
// opens on the first press is the one in front, with the keyboard, once the
// user's double click is over.
TEST_F(LiensDesListes, UnDoubleClicSurUnLienDeChaqueListeLaisseSaFenetreDevant)
{
    struct Cas {
        const char* fenetre;
        const char* grille;
        int colonne;
        std::function<void(QWidget*)> remplir;   // what the user does first to fill the list
    };
    const auto cliquerOK = [](QWidget* f) {
        if (auto* ok = f->findChild<QPushButton*>("OK")) ok->click();
    };
    const std::vector<Cas> cas = {
        {"ListeDesJournaux", "ListeJournaux", 1, {}},
        {"ListeDesComptesG", "ListeComptes", 1, {}},
        {"BalanceG", "ListeComptes", 1, cliquerOK},
        {"BalanceA", "ListeComptes", 1, cliquerOK},
        {"Grand_LivreEcr", "ListeEcritures", 5, {}},
        {"Grand_LivreEcr", "ListeEcritures", 1, {}},   // the entry, kept in modification: last
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.fenetre) + " colonne " + std::to_string(c.colonne));
        // The consultation of the bank account, as a link of another list hands it over.
        if (std::string(c.fenetre) == "Grand_LivreEcr") ctx().CommandeFeuille = "512";
        QWidget* f = m_principale->amenerAuPremierPlan(c.fenetre);
        ASSERT_NE(f, nullptr);
        attendre();
        if (c.remplir) c.remplir(f);
        attendre();
        auto* grille = f->findChild<Grille*>(c.grille);
        ASSERT_NE(grille, nullptr);
        const int ligne = ligneAvecLien(*grille, c.colonne);
        ASSERT_GT(ligne, 0);
        ASSERT_EQ(active(), f);
        QWidget* ouverte = nullptr;
        doubleCliquer(*grille, c.colonne, ligne, [&] { ouverte = active(); });
        ASSERT_NE(ouverte, f) << "le lien n'a rien ouvert";
        verifierDevantAvecLeClavier(zone(), ouverte);
        for (QMdiSubWindow* s : zone()->subWindowList()) s->close();
        attendre();
    }
}
