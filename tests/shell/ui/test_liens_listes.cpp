// The link cells of the lists, in the main window over a loaded year: a link
// acts on the first press, and the user who double-clicks it (as the status
// bar invites) finds the window it opened in front with the keyboard, not the
// list over it; the second press neither acts again nor hands anything to the
// list's own fields.
#include "ledger/ui/liste_ecritures.h"
#include "parties/clients.h"
#include "platform/grille.h"
#include "shell/ui/application.h"
#include "shell/ui/les_menus.h"
#include "storage/enr_client.h"
#include "storage/passage.h"
#include "storage/registre.h"
#include "support/clics_systeme.h"
#include "support/dossier_exemple.h"
#include "support/dossier_ventes.h"
#include "support/fenetre_principale.h"
#include "support/instantane_dossier.h"
#include "support/modales.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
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

// Enter on a row of the lists whose status bar says "Double clic ou Entrée :
// ouvrir l'élément" opens what a double click on that row opens: the journal
// its entries, an account its consultation, and no more than one window.
TEST_F(LiensDesListes, EntreeSurUneLigneOuvreCeQueSonDoubleClicOuvre)
{
    struct Cas {
        const char* fenetre;
        const char* grille;
        const char* ouverte;
        bool remplirParOK;
    };
    for (const Cas& c : {Cas{"ListeDesJournaux", "ListeJournaux", "Liste_Ecritures", false},
                         Cas{"ListeDesComptesG", "ListeComptes", "Grand_LivreEcr", false},
                         Cas{"BalanceG", "ListeComptes", "Grand_LivreEcr", true}}) {
        SCOPED_TRACE(c.fenetre);
        QWidget* f = m_principale->amenerAuPremierPlan(c.fenetre);
        ASSERT_NE(f, nullptr);
        attendre();
        if (auto* ok = f->findChild<QPushButton*>("OK"); ok && c.remplirParOK) ok->click();
        attendre();
        auto* grille = f->findChild<Grille*>(c.grille);
        ASSERT_NE(grille, nullptr);
        const int ligne = ligneAvecLien(*grille, 1);
        ASSERT_GT(ligne, 0);
        const QString code = grille->Texte(1, ligne);
        grille->SelectionnerLigne(ligne);
        grille->setFocus();
        const int avant = static_cast<int>(zone()->subWindowList().size());
        QTest::keyClick(grille, Qt::Key_Return);
        attendre();
        QWidget* ouverte = active();
        ASSERT_NE(ouverte, nullptr);
        EXPECT_EQ(ouverte->objectName(), QString::fromLatin1(c.ouverte)) << "Entrée n'a rien ouvert";
        EXPECT_EQ(static_cast<int>(zone()->subWindowList().size()), avant + 1);
        if (auto* ecritures = qobject_cast<Liste_Ecritures*>(ouverte)) {
            EXPECT_EQ(ecritures->LeJournal->text().trimmed(), code.trimmed());
        }
        for (QMdiSubWindow* s : zone()->subWindowList()) s->close();
        attendre();
    }
}

// ---------------------------------------------------------------------------
// Double clicks through the window system: the second press goes wherever the
// window system finds the pointer, which is the window the link has just
// opened when it lies over the link.

namespace {

// A year of 26 entries on the bank account, the bank line of two of them
// lettered "A", each with an analytic line; a dozen customers with a balance.
class DoubleClicSurUnLien : public DossierVentes {
protected:
    void SetUp() override
    {
        DossierVentes::SetUp();
        using namespace exemple;
        for (int i = 1; i <= 26; ++i) {
            const std::string date = QString("%1/03/05").arg(i, 2, 10, QChar('0')).toStdString();
            AjouterEcritureExemple(ctx(), date, i % 2 ? kBQ : kCA, "P" + std::to_string(i),
                                   "Cotisation " + std::to_string(i),
                                   {LigneExemple(kBanque, 10 + i, 0, 1, 0, i % 9 == 0 ? "A  " : "   "),
                                    LigneExemple(kPrestations, 0, 10 + i, 1, 1)});
        }
        for (int i = 1; i <= 12; ++i) {
            Enr_Client c;
            c.Code = QString("D%1").arg(i, 5, 10, QChar('0')).toStdString();
            c.Nom = "CLIENT " + std::to_string(i);
            c.CompteG = exemple::kClients;
            c.Secteur = 1;
            c.TypeClient = "CLIENT";
            c.Solde = 100 + i;
            int16_t numero = 0;
            ASSERT_FALSE(AjouterClient(ctx(), c, numero));
        }
        enregistrerToutesLesFenetres();
        m_principale = MontrerFenetrePrincipale(ctx());
        m_principale->ActualiserMenusExercice();
    }
    void TearDown() override
    {
        m_principale.reset();
        DossierVentes::TearDown();
    }
    QMdiArea* zone() const { return m_principale->zoneDocuments(); }

    // What a click on a link leaves: the windows of the area from back to
    // front, the active one, the control that has the keyboard, the boxes
    // that opened, and whether something is being edited.
    QString issue(const FermeBoites& boites)
    {
        QStringList fenetres;
        for (QMdiSubWindow* cadre : zone()->subWindowList(QMdiArea::StackingOrder))
            if (cadre->isVisible()) fenetres << cadre->widget()->metaObject()->className();
        QMdiSubWindow* active = zone()->activeSubWindow();
        QWidget* clavier = QApplication::focusWidget();
        QString ou = "rien";
        if (clavier) {
            QWidget* fenetre = clavier;
            while (fenetre->parentWidget() && !qobject_cast<QMdiSubWindow*>(fenetre->parentWidget()))
                fenetre = fenetre->parentWidget();
            ou = QString(fenetre->metaObject()->className()) + "/"
                 + (clavier->objectName().isEmpty() ? clavier->metaObject()->className() : clavier->objectName());
        }
        return "fenêtres : " + fenetres.join(", ") + " ; active : "
               + (active ? active->widget()->metaObject()->className() : "aucune") + " ; clavier : " + ou
               + " ; boîtes : " + boites.textes.join(", ") + " ; saisie en cours : "
               + QString::number(ctx().SaisieEnCours);
    }
    // Closes every window but `garder` (all of them for none), which comes
    // back in front where it stands; an entry opened in modification is given
    // up first.
    void revenirA(QWidget* garder)
    {
        for (QMdiSubWindow* cadre : zone()->subWindowList()) {
            if (cadre->widget() == garder) continue;
            auto* abandonner = cadre->widget()->findChild<QPushButton*>("Abandonner");
            if (abandonner && abandonner->isVisible() && abandonner->isEnabled()) abandonner->click();
            cadre->close();
        }
        attendre();
        if (garder) zone()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(garder->parentWidget()));
        attendre();
    }
    // Opens `liste` (`commande` handed over to it), fills it, and moves it so
    // that its link (the screen rectangle that `lien` gives) lies right over
    // `cible`, the part of the window the link opens that a second press
    // would reach there. Gives the link's point and what one click on it leaves.
    struct Preparation {
        bool prete = false;
        QPoint lien;
        QString unClic;
    };
    Preparation preparer(const QString& nom, const std::function<void(QWidget*)>& remplir,
                         const std::function<QRect(QWidget*)>& lien, const std::function<QRect(QWidget*)>& cible,
                         const std::string& commande = {});

    std::unique_ptr<LesMenus> m_principale;
};

DoubleClicSurUnLien::Preparation DoubleClicSurUnLien::preparer(const QString& nom,
                                                               const std::function<void(QWidget*)>& remplir,
                                                               const std::function<QRect(QWidget*)>& lien,
                                                               const std::function<QRect(QWidget*)>& cible,
                                                               const std::string& commande)
{
    Preparation p;
    ctx().CommandeFeuille = commande;   // what another window hands over as it opens this one
    QWidget* liste = m_principale->amenerAuPremierPlan(nom);
    attendre();
    if (!liste) {
        ADD_FAILURE() << "pas de fenêtre " << nom.toStdString();
        return p;
    }
    if (remplir) remplir(liste);
    attendre();
    auto* cadre = qobject_cast<QMdiSubWindow*>(liste->parentWidget());
    for (int essai = 0; essai < 4 && !p.prete; ++essai) {
        const QRect rectLien = lien(liste);
        if (rectLien.isEmpty()) {
            ADD_FAILURE() << "pas de lien dans " << nom.toStdString();
            return p;
        }
        p.lien = rectLien.center();
        FermeBoites boites;
        JouerGeste(p.lien, kClicSimple);
        p.unClic = issue(boites);
        QMdiSubWindow* ouverte = zone()->activeSubWindow();
        if (!ouverte || ouverte->widget() == liste) {
            ADD_FAILURE() << "le lien n'a rien ouvert : " << p.unClic.toStdString();
            return p;
        }
        const QRect zoneCible = cible(ouverte->widget());
        p.prete = zoneCible.contains(p.lien);
        revenirA(liste);
        if (!p.prete && !zoneCible.isEmpty()) cadre->move(cadre->pos() + zoneCible.center() - p.lien);
    }
    if (!p.prete) ADD_FAILURE() << "la fenêtre ouverte ne recouvre pas le lien";
    return p;
}

// The screen rectangle of cell `colonne` on the first row of `grille` whose
// column `lien` holds a link (an entry line), empty when none.
QRect celluleDeLigneAvecLien(QWidget* fenetre, const char* nomGrille, int lien, int colonne)
{
    auto* grille = fenetre->findChild<Grille*>(nomGrille);
    const int ligne = grille ? ligneAvecLien(*grille, lien) : 0;
    if (ligne == 0) return {};
    const QRect r = grille->RectCellule(colonne, ligne);
    return QRect(grille->mapToGlobal(r.topLeft()), r.size());
}

QRect rectEcran(QWidget* controle)
{
    return controle ? QRect(controle->mapToGlobal(QPoint(0, 0)), controle->size()) : QRect();
}

// The screen rectangle of the first cell shown on row 1 of `grille` in `fenetre`.
QRect premiereCellule(QWidget* fenetre, const char* nomGrille)
{
    auto* grille = fenetre->findChild<Grille*>(nomGrille);
    if (!grille || !grille->isVisible() || grille->NombreLignes() == 0) return {};
    for (int colonne = 1; colonne <= grille->NombreColonnes(); ++colonne)
        if (const QRect r = grille->RectCellule(colonne, 1); !r.isEmpty())
            return QRect(grille->mapToGlobal(r.topLeft()), r.size());
    return {};
}

// Cell `colonne` of the row of `grille` whose first cell reads `texte`.
QRect celluleDeLaLigne(QWidget* fenetre, const char* nomGrille, const QString& texte, int colonne)
{
    auto* grille = fenetre->findChild<Grille*>(nomGrille);
    for (int ligne = 1; grille && ligne <= grille->NombreLignes(); ++ligne)
        if (grille->Texte(1, ligne) == texte) {
            grille->scrollTo(grille->model()->index(ligne - 1, colonne - 1));
            const QRect r = grille->RectCellule(colonne, ligne);
            return QRect(grille->mapToGlobal(r.topLeft()), r.size());
        }
    return {};
}

// The link of column `colonne` on the first row that has one there.
std::function<QRect(QWidget*)> lienDeColonne(const char* nomGrille, int colonne)
{
    return [=](QWidget* f) { return celluleDeLigneAvecLien(f, nomGrille, colonne, colonne); };
}

} // namespace

// The account of an entry in the entries list opens its consultation, whose
// lines lie under the pointer: the second press would letter the line there
// (or take a lettering off), written at once to the lines and the balances.
// Nothing of the dossier changes, and the double click leaves what one
// click leaves.
TEST_F(DoubleClicSurUnLien, LaConsultationOuverteParUnCompteNeLettrePasSaLigne)
{
    const Preparation p = preparer("Liste_Ecritures", [](QWidget* f) { f->findChild<QPushButton*>("OK")->click(); },
                                   lienDeColonne("ListeEcritures", 5),
                                   [](QWidget* f) { return celluleDeLigneAvecLien(f, "ListeEcritures", 1, 6); });
    ASSERT_TRUE(p.prete);
    const InstantaneDossier avant = PrendreInstantane(ctx().CheminDossier);
    FermeBoites boites;
    JouerGeste(p.lien, kDoubleClic);
    EXPECT_EQ(issue(boites).toStdString(), p.unClic.toStdString());
    EXPECT_EQ(FichiersDifferents(PrendreInstantane(ctx().CheminDossier), avant), std::vector<std::string>{});
    // The two lines lettered "A" stay summed up in the lettering balance
    // (19 + 28), and no line shown has a lettering code.
    auto* consultation = m_principale->fenetreOuverte("Grand_LivreEcr");
    ASSERT_NE(consultation, nullptr);
    const Grille& lignes = *consultation->findChild<Grille*>("ListeEcritures");
    EXPECT_EQ(lignes.Texte(6, 1), "SOLDE LETTRAGE");
    EXPECT_EQ(lignes.Texte(9, 1), "47,00");
    QStringList codes;
    for (int r = 1; r <= lignes.NombreLignes(); ++r)
        if (!lignes.Texte(8, r).isEmpty()) codes << lignes.Texte(8, r);
    EXPECT_EQ(codes, QStringList()) << codes.join(", ").toStdString();
}

// The other lists, each over the window its link opens, where the second
// press would act again: a journal's entries list under the journal list (a
// row double click opens the entry window), the statement of a customer
// under the customer balances (its search button opens the modal search of
// customers), the analytic consultation under an entry's analytic account
// (its account links open another consultation), the customer's documents
// under the invoice view's "Historique", the consultation of an account
// under the chart and under the trial balance (a row double click letters
// it), the entry window's lines under a consultation's entry number (a row
// double click puts the line in edit).
TEST_F(DoubleClicSurUnLien, LaFenetreOuverteParUnLienNeRecoitRienDuDoubleClic)
{
    ecrirePiece(Fic_Factures, 1, m_client, 120.0);
    const auto cliquerOK = [](QWidget* f) { f->findChild<QPushButton*>("OK")->click(); };
    const auto classe5 = [](QWidget* f) { f->findChild<QRadioButton*>("LaClasse_4")->setChecked(true); };
    const auto voirFacture = [](QWidget* f) {
        f->findChild<QLineEdit*>("NumeroFacture")->setText("1");
        f->findChild<QPushButton*>("Voir")->click();
    };
    const auto ligneDeConsultation = [](QWidget* f) { return celluleDeLigneAvecLien(f, "ListeEcritures", 1, 6); };
    struct Cas {
        const char* liste;
        std::function<void(QWidget*)> remplir;
        std::function<QRect(QWidget*)> lien;
        std::function<QRect(QWidget*)> cible;
        std::string commande = {};
    };
    const std::vector<Cas> cas = {
        {"ListeDesJournaux", {}, lienDeColonne("ListeJournaux", 1),
         [](QWidget* f) { return celluleDeLigneAvecLien(f, "ListeEcritures", 1, 7); }},
        {"SoldeClients", {}, lienDeColonne("ListeClients", 2),
         [](QWidget* f) { return rectEcran(f->findChild<QWidget*>("InterroClient")); }},
        {"Liste_Ecritures", cliquerOK, lienDeColonne("ListeEcritures", 6),
         [](QWidget* f) { return celluleDeLigneAvecLien(f, "ListeEcritures", 5, 5); }},
        {"VoirFacture", voirFacture, [](QWidget* f) { return rectEcran(f->findChild<QLabel*>("Label_historique")); },
         [](QWidget* f) { return premiereCellule(f, "ListeArticles"); }},
        {"ListeDesComptesG", classe5, [](QWidget* f) { return celluleDeLaLigne(f, "ListeComptes", "512", 1); },
         ligneDeConsultation},
        {"BalanceG", {}, [](QWidget* f) { return celluleDeLaLigne(f, "ListeComptes", "512", 1); },
         ligneDeConsultation},
        {"Grand_LivreEcr", {}, lienDeColonne("ListeEcritures", 1),
         [](QWidget* f) { return premiereCellule(f, "ListeLignes"); }, "512"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.liste);
        const Preparation p = preparer(c.liste, c.remplir, c.lien, c.cible, c.commande);
        if (!p.prete) continue;
        const InstantaneDossier avant = PrendreInstantane(ctx().CheminDossier);
        FermeBoites boites;
        JouerGeste(p.lien, kDoubleClic);
        EXPECT_EQ(issue(boites).toStdString(), p.unClic.toStdString());
        EXPECT_EQ(FichiersDifferents(PrendreInstantane(ctx().CheminDossier), avant), std::vector<std::string>{});
        EXPECT_TRUE(ctx().CommandeFeuille.empty());
        revenirA(nullptr);
    }
}
