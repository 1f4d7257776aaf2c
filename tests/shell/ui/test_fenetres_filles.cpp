// Every child window of the program, as the registry holds it (those of later
// subsystems included once they register), opened in the main window at the
// size it opens at, over a loaded year: it fits the work area with all its controls, is
// at least its minimum size, and its cancel button and Escape close it with
// its frame. The windows that other windows open (print previews, the windows
// a link leads to) open in the area as well, and the largest amounts show
// whole. Then the commands of a loaded year and the repair run from the menu.
#include "association/ui/impression_recus.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/controle_soldes.h"
#include "ledger/exercices.h"
#include "ledger/index_ecritures.h"
#include "ledger/libelles_standards.h"
#include "ledger/saisie_ecriture.h"
#include "ledger/soldes.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "parties/listes_reference.h"
#include "platform/fenetre_fille.h"
#include "platform/fenetres.h"
#include "platform/fenetres_apercu.h"
#include "platform/frm_message.h"
#include "platform/grille.h"
#include "platform/passage_fenetres.h"
#include "platform/taille_minimale.h"
#include "shell/demarrage.h"
#include "shell/ui/application.h"
#include "shell/ui/barre_laterale.h"
#include "shell/ui/les_menus.h"
#include "storage/enr_don_cotisation.h"
#include "storage/registre.h"
#include "support/captures.h"
#include "support/donnees_balances.h"
#include "support/dossier_exemple.h"
#include "support/fenetre_principale.h"
#include "support/exercices_exemple.h"
#include "support/textes_coupes.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <fstream>
#include <map>
#include <gtest/gtest.h>

namespace {

// Closes the modal boxes as they open and notes their names.
class FermeBoites {
public:
    FermeBoites()
    {
        QObject::connect(&m_minuterie, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) return;
            vues << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
            if (auto* message = qobject_cast<FrmMessage*>(w)) titres << message->titre();
            if (auto* boite = qobject_cast<QMessageBox*>(w)) boite->reject();
            else w->close();
        });
        m_minuterie.start(20);
    }
    QStringList vues;
    QStringList titres;   // those of the catalogue message boxes

private:
    QTimer m_minuterie;
};

bool dansZoneDefilante(const QWidget* c, const QWidget* fenetre)
{
    for (const QWidget* p = c->parentWidget(); p && p != fenetre; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p)) return true;   // scrolled content
    return false;
}

// The whole window in the work area, each shown control inside the window and
// wide enough for its caption, the window at least its minimum.
void verifierDisposition(QMdiArea* zone, QWidget* fenetre)
{
    const QRect zoneVisible(fenetre->mapFrom(zone->viewport(), QPoint(0, 0)), zone->viewport()->size());
    const QRect visible = fenetre->rect() & zoneVisible;
    EXPECT_EQ(visible, fenetre->rect()) << "la fenêtre dépasse la zone de travail";
    const TailleFenetre t = TailleDeFenetre(fenetre);
    EXPECT_GE(fenetre->width(), PixelsTwips(t.largeurMin));
    EXPECT_GE(fenetre->height(), PixelsTwips(t.hauteurMin));
    for (QWidget* c : fenetre->findChildren<QWidget*>()) {
        if (!c->isVisible() || c->isWindow() || dansZoneDefilante(c, fenetre)) continue;
        const QRect r(c->mapTo(fenetre, QPoint(0, 0)), c->size());
        const std::string quoi = (c->objectName().isEmpty() ? QString::fromLatin1(c->metaObject()->className())
                                                            : c->objectName()).toStdString();
        EXPECT_TRUE(visible.contains(r)) << quoi << " hors de la partie visible";
        const auto* etiquette = qobject_cast<QLabel*>(c);
        if (qobject_cast<QAbstractButton*>(c) || (etiquette && !etiquette->wordWrap() && !etiquette->text().isEmpty())) {
            EXPECT_GE(c->width(), c->minimumSizeHint().width()) << quoi << " coupé";
        }
    }
    // Every text whole: the titles and rows of its lists, its combo boxes.
    const QStringList coupes = TextesCoupesFenetre(fenetre);
    EXPECT_TRUE(coupes.isEmpty()) << coupes.join(" ; ").toStdString();
}

// The window's frame wholly in the visible part of the document area, the
// window at least at the size it can be used at.
void verifierEnVue(QMdiArea* zone, QWidget* fenetre)
{
    auto* cadre = qobject_cast<QMdiSubWindow*>(fenetre->parentWidget());
    ASSERT_NE(cadre, nullptr) << "hors de la zone de documents";
    EXPECT_TRUE(cadre->isVisible() && !cadre->isMinimized());
    const QRect r = cadre->geometry();
    EXPECT_TRUE(zone->viewport()->rect().contains(r))
        << "cadre en " << r.x() << "," << r.y() << " de " << r.width() << "x" << r.height() << " dans une zone de "
        << zone->viewport()->width() << "x" << zone->viewport()->height();
    const TailleFenetre t = TailleDeFenetre(fenetre);
    const QSize utile = fenetre->minimumSizeHint().expandedTo(QSize(PixelsTwips(t.largeurMin), PixelsTwips(t.hauteurMin)));
    EXPECT_GE(fenetre->width(), utile.width());
    EXPECT_GE(fenetre->height(), utile.height());
}

class FenetresFilles : public DossierExemple {
protected:
    void SetUp() override
    {
        DossierExemple::SetUp();
        // The example catalogue holds the standard accounts; the end-of-work texts are added.
        std::ofstream(m_programme / "Messages.HP2", std::ios::binary | std::ios::app)
            << "621=Reparation terminee.\r\n622=Optimisation terminee.\r\n";
        // A standard label and a type as long as their files hold them.
        ASSERT_FALSE(EnregistrerLibellesStandards(
            ctx(), {Enr_LibelleStandard{"REGLEMENT FACTURE FOURNISSEUR ELECTRICITE GAZ", {"401", "512", ""}, {"EDF", "", ""}}}));
        ASSERT_FALSE(EcrireListe(ctx(), Fic_TypesClients, {"DONATEUR", "MEMBRE BIENFAIT"}));
        enregistrerToutesLesFenetres();
        // The main window at the size it opens at.
        m_principale = MontrerFenetrePrincipale(ctx());
        m_principale->ActualiserMenusExercice();
    }
    void TearDown() override
    {
        m_principale.reset();
        DossierExemple::TearDown();
    }
    // Opens a window, waits for its events, and gives it the keyboard.
    QWidget* ouvrir(const QString& nom)
    {
        QWidget* f = m_principale->amenerAuPremierPlan(nom);
        if (!f) return nullptr;
        QApplication::processEvents();
        if (!f->focusWidget() || !f->isAncestorOf(QApplication::focusWidget())) {
            QWidget* cible = f->nextInFocusChain();
            while (cible != f && (!cible->isVisible() || cible->focusPolicy() == Qt::NoFocus || !f->isAncestorOf(cible)))
                cible = cible->nextInFocusChain();
            cible->setFocus();
        }
        return f;
    }
    std::unique_ptr<LesMenus> m_principale;
};

void attendreFermetures()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

TEST_F(FenetresFilles, ChaqueFenetreTientDansLaZoneEtSeFermeAvecSonCadre)
{
    LesMenus& w = *m_principale;
    QMdiArea* zone = w.zoneDocuments();
    const QStringList noms = NomsFenetresEnregistrees();
    ASSERT_TRUE(noms.contains("ListeDesComptesG") && noms.contains("Liste_Ecritures")
                && noms.contains("ImprimerPlanComptableG") && noms.contains("ListeDesJournaux"));
    FermeBoites boites;
    for (const QString& nom : noms) {
        SCOPED_TRACE(nom.toStdString());
        // First by the cancel button (when the window has one), then by Escape.
        for (const bool parEchap : {false, true}) {
            QWidget* f = ouvrir(nom);
            ASSERT_NE(f, nullptr);
            QPointer<QMdiSubWindow> cadre = qobject_cast<QMdiSubWindow*>(f->parentWidget());
            ASSERT_TRUE(cadre);
            if (!parEchap) {
                verifierDisposition(zone, f);
                w.grab().save(CheminCapture("fenetre_fille_" + nom + ".png"));
            }
            QAbstractButton* annuler = BoutonAnnuler(f);
            if (!parEchap && annuler) {
                annuler->click();
            } else {
                ASSERT_TRUE(QApplication::focusWidget() && f->isAncestorOf(QApplication::focusWidget()));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            }
            attendreFermetures();
            EXPECT_FALSE(cadre) << (parEchap ? "Echap" : "bouton d'annulation") << " laisse un cadre";
            EXPECT_EQ(w.fenetreOuverte(nom), nullptr);
            for (QMdiSubWindow* s : zone->subWindowList()) s->close();
            attendreFermetures();
        }
    }
}

// At the main window's default size, the texts that the program itself
// writes show whole: the dashboard's amounts beside the panel of buttons, not
// under it; the trial balance's labels, the window taking the room the area
// has; the label of the cheque remittance from its first letter.
TEST_F(FenetresFilles, LesTextesLongsSeMontrentEntiersALaTailleParDefaut)
{
    using namespace exemple;
    // A label as long as the chart holds it, in capitals, on the bank account.
    Enr_CompteGeneral banque;
    ASSERT_FALSE(ctx().fichier(Fic_ComptesGeneraux).lire(kBanque, banque));
    banque.Libelle = "BANQUES, ETAB. FINANCIERS ET A";
    ASSERT_FALSE(ctx().fichier(Fic_ComptesGeneraux).ecrire(kBanque, banque));
    AjouterEcritureExemple(ctx(), "10/02/05", kBQ, "B1", "Versement",
                           {LigneExemple(kBanque, 220.35, 0), LigneExemple(kPrestations, 0, 220.35)});
    // Its class, whose row the balance writes large and bold.
    Enr_CompteGeneral classe;
    classe.Numero = 51;
    classe.Libelle = "Banques, étab. financiers";
    bool ajoute = false;
    ASSERT_FALSE(AjouterCompteG(ctx(), classe, ajoute));
    int16_t trier = 1;
    ASSERT_FALSE(TrierComptes(ctx(), trier, kModeReconstruire));
    Feuille_PopUpMenus::charger(ctx());   // the buttons with their pictures, as in the program
    QMdiArea* zone = m_principale->zoneDocuments();
    FermeBoites boites;
    const auto dansLaFenetre = [](QWidget* f, QWidget* c) { return QRect(c->mapTo(f, QPoint(0, 0)), c->size()); };

    {
        SCOPED_TRACE("LExercice");
        QWidget* f = ouvrir("LExercice");
        ASSERT_NE(f, nullptr);
        QApplication::processEvents();
        auto* comptes = f->findChild<Grille*>("TList_Comptes");
        auto* panneau = f->findChild<QWidget*>("Picture1");
        ASSERT_TRUE(comptes && panneau);
        EXPECT_FALSE(dansLaFenetre(f, comptes).intersects(dansLaFenetre(f, panneau)));
        bool montant = false;
        for (int r = 1; r <= comptes->NombreLignes(); ++r) montant = montant || comptes->Texte(3, r) == "220,35 €";
        EXPECT_TRUE(montant);
        // The amounts' column in view, whole.
        EXPECT_LE(comptes->columnViewportPosition(2) + comptes->columnWidth(2), comptes->viewport()->width());
        verifierDisposition(zone, f);
        m_principale->grab().save(CheminCapture("textes_entiers_tableau_de_bord.png"));
    }
    for (QMdiSubWindow* s : zone->subWindowList()) s->close();
    attendreFermetures();
    {
        SCOPED_TRACE("BalanceG");
        QWidget* f = ouvrir("BalanceG");
        ASSERT_NE(f, nullptr);
        QApplication::processEvents();
        auto* liste = f->findChild<Grille*>("ListeComptes");
        ASSERT_NE(liste, nullptr);
        int ligne = 0;
        for (int r = 1; r <= liste->NombreLignes(); ++r)
            if (liste->Texte(2, r).startsWith("Banques")) ligne = r;
        ASSERT_GT(ligne, 0);
        verifierDisposition(zone, f);
        m_principale->grab().save(CheminCapture("textes_entiers_balance.png"));
    }
    for (QMdiSubWindow* s : zone->subWindowList()) s->close();
    attendreFermetures();
    {
        SCOPED_TRACE("RemiseCheques");
        QWidget* f = ouvrir("RemiseCheques");
        ASSERT_NE(f, nullptr);
        QApplication::processEvents();
        auto* libelle = f->findChild<QLineEdit*>("Libelle");
        ASSERT_NE(libelle, nullptr);
        EXPECT_EQ(libelle->text(), "Remise chèques à l'encaissement");
        EXPECT_FALSE(ChampCoupe(libelle));
        verifierDisposition(zone, f);
        m_principale->grab().save(CheminCapture("textes_entiers_remise.png"));
    }
    for (QMdiSubWindow* s : zone->subWindowList()) s->close();
    attendreFermetures();
}

// A window that another window opens, a print preview or the window a link
// leads to, opens in sight in the document area at a size it can be used at,
// whatever stands open already: the preview of an attestation asked from the
// donations window takes the whole area, and comes back in sight for the next
// document; "En cascade" leaves every window at least at its usable size.
TEST_F(FenetresFilles, LesFenetresOuvertesParUneAutreSOuvrentDansLaZone)
{
    Enr_DonCotisation don;
    don.CodeClient = "DUPONT";
    don.Nom = "DUPONT";
    don.Date = "05/06/05";
    don.Montant = 40.0;
    don.Regle = 40.0;
    don.Libelle = "Don manuel";
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_DonsCotisations));
    ASSERT_FALSE(ctx().fichier(Fic_DonsCotisations).ecrire(1, don));
    FermerFichier(ctx(), Fic_DonsCotisations);
    LesMenus& w = *m_principale;
    QMdiArea* zone = w.zoneDocuments();
    FermeBoites boites;
    QWidget* dons = ouvrir("GestionDons");
    ASSERT_NE(dons, nullptr);

    int16_t numero = 1;
    ASSERT_FALSE(ImprimerAttestation(ctx(), numero));
    QApplication::processEvents();
    QPointer<PrintPreviewMDI> apercu = PrintPreviewMDI::InstanceExistante();
    ASSERT_TRUE(apercu);
    {
        SCOPED_TRACE("attestation");
        verifierEnVue(zone, apercu);
        ASSERT_TRUE(apercu->parentWidget());
        EXPECT_EQ(apercu->parentWidget()->size(), zone->viewport()->size());
        EXPECT_EQ(zone->activeSubWindow(), apercu->parentWidget());
    }
    w.grab().save(CheminCapture("apercu_ouvert_par_une_fenetre.png"));

    // The next document, asked from another window, brings it back in sight.
    apercu->parentWidget()->move(zone->viewport()->width() - 30, zone->viewport()->height() - 30);
    QWidget* tableau = ouvrir("LExercice");
    ASSERT_NE(tableau, nullptr);
    ASSERT_TRUE(QApplication::focusWidget() && tableau->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
    QApplication::processEvents();
    {
        SCOPED_TRACE("liste");
        ASSERT_EQ(PrintPreviewMDI::InstanceExistante(), apercu.data());
        verifierEnVue(zone, apercu);
        EXPECT_EQ(zone->activeSubWindow(), apercu->parentWidget());
    }

    // In cascade each window keeps its size as far as the area leaves room.
    std::map<QMdiSubWindow*, QSize> avant;
    for (QMdiSubWindow* cadre : zone->subWindowList()) avant[cadre] = cadre->size();
    w.action("Cascade")->trigger();
    QApplication::processEvents();
    const QSize visible = zone->viewport()->size();
    for (QMdiSubWindow* cadre : zone->subWindowList()) {
        SCOPED_TRACE(cadre->widget()->objectName().toStdString());
        ASSERT_TRUE(QRect(QPoint(0, 0), visible).contains(cadre->pos()));
        EXPECT_GE(cadre->width(), std::min(avant[cadre].width(), visible.width() - cadre->x()));
        EXPECT_GE(cadre->height(), std::min(avant[cadre].height(), visible.height() - cadre->y()));
        const TailleFenetre t = TailleDeFenetre(cadre->widget());
        EXPECT_GE(cadre->widget()->width(), std::max(PixelsTwips(t.largeurMin), cadre->widget()->minimumSizeHint().width()));
        EXPECT_GE(cadre->widget()->height(), std::max(PixelsTwips(t.hauteurMin), cadre->widget()->minimumSizeHint().height()));
    }
    w.grab().save(CheminCapture("fenetres_en_cascade.png"));
    for (QMdiSubWindow* s : zone->subWindowList()) s->close();
    attendreFermetures();

    // The windows the links of a window lead to, opened from it.
    dons = ouvrir("GestionDons");
    ASSERT_NE(dons, nullptr);
    for (const char* nom : {"VoirFacture", "VoirCommande", "ListeDesFactures", "RechercheClient", "Grand_LivreEcr"}) {
        SCOPED_TRACE(nom);
        ASSERT_TRUE(ouvrirFenetre(nom, DemandeFenetre{ctx(), dons}));
        QApplication::processEvents();
        QWidget* f = w.fenetreOuverte(nom);
        ASSERT_NE(f, nullptr);
        verifierEnVue(zone, f);
        verifierDisposition(zone, f);
        f->parentWidget()->close();
        attendreFermetures();
    }
}

// At the main window's default size the dashboard and both trial balances
// show whole an entry of 1 234 567,89 and the largest amount an entry line
// holds, the large bold rows of the classes included, with their labels; a
// balance that adds up to the largest the balance files admit still shows
// whole, its column growing for it.
TEST_F(FenetresFilles, LesPlusGrandsMontantsSeMontrentEntiersALaTailleParDefaut)
{
    using namespace exemple;
    AjouterCompteExemple(ctx(), 5, "Comptes financiers");
    AjouterEcritureExemple(ctx(), "10/02/05", kBQ, "B1", "Subvention",
                           {LigneExemple(kBanque, 1234567.89, 0, 1, 1), LigneExemple(kPrestations, 0, 1234567.89, 1, 2)});
    AjouterEcritureExemple(ctx(), "11/02/05", kCA, "C1", "Achat",
                           {LigneExemple(kAchats, kMontantMaxEcriture, 0), LigneExemple(kCaisse, 0, kMontantMaxEcriture, 1, 3)});
    Feuille_PopUpMenus::charger(ctx());
    QMdiArea* zone = m_principale->zoneDocuments();
    FermeBoites boites;
    struct Cas {
        const char* fenetre;
        const char* grille;
        int colonne;
        QString attendu;
    };
    const auto verifier = [&](const Cas& c, bool libelles) {
        SCOPED_TRACE(std::string(c.fenetre) + " colonne " + std::to_string(c.colonne) + " « " + c.attendu.toStdString() + " »");
        QWidget* f = ouvrir(c.fenetre);
        ASSERT_NE(f, nullptr);
        QApplication::processEvents();
        auto* grille = f->findChild<Grille*>(c.grille);
        ASSERT_NE(grille, nullptr);
        bool trouve = false;
        for (int r = 1; r <= grille->NombreLignes(); ++r) trouve = trouve || grille->Texte(c.colonne, r).startsWith(c.attendu);
        EXPECT_TRUE(trouve);
        EXPECT_LE(grille->columnViewportPosition(c.colonne - 1) + grille->columnWidth(c.colonne - 1),
                  grille->viewport()->width());
        if (libelles) {
            verifierDisposition(zone, f);
            m_principale->grab().save(CheminCapture(QStringLiteral("grands_montants_%1.png").arg(c.fenetre)));
        } else {
            const QStringList coupes = TextesCoupes(grille);
            EXPECT_FALSE(coupes.join(' ').contains(c.attendu)) << coupes.join(" ; ").toStdString();
        }
        for (QMdiSubWindow* s : zone->subWindowList()) s->close();
        attendreFermetures();
    };
    for (const Cas& c : {Cas{"LExercice", "TList_Comptes", 3, "1 234 567,89 €"},
                         Cas{"LExercice", "TList_Comptes", 3, "-999 999 999,99 €"},
                         Cas{"BalanceG", "ListeComptes", 3, "1 234 567,89"},
                         Cas{"BalanceG", "ListeComptes", 4, "999 999 999,99"},
                         Cas{"BalanceA", "ListeComptes", 4, "999 999 999,99"}})
        verifier(c, true);

    // The cash account and an analytic account at the largest balance: the
    // largest line, as many times as the balance checks allow.
    Enr_LigneEcriture plusGrande = LigneExemple(kCaisse, 0, kMontantMaxEcriture, 1, 3);
    plusGrande.Periode = 2;
    ASSERT_FALSE(AjouterLignesAuxSoldes(ctx(), {plusGrande}, 99.0 * 32767.0 - 1.0));
    const QString plusGrand = QString::fromStdString(FormaterNombre(kSoldeMax, "###,###,##0.00")).left(13);
    for (const Cas& c : {Cas{"LExercice", "TList_Comptes", 3, "-" + plusGrand}, Cas{"BalanceG", "ListeComptes", 4, plusGrand},
                         Cas{"BalanceA", "ListeComptes", 4, plusGrand}})
        verifier(c, false);
}

// "En cascade" keeps the window that was active in front, still active and
// with the keyboard, the dashboard (as large as the area) behind it whether
// it was opened first or brought forward last; and so it does when the user
// works maximised (the windows then open maximised): the windows come back to
// their own size, never smaller than they opened at.
TEST_F(FenetresFilles, LaCascadeGardeDevantLaFenetreActive)
{
    LesMenus& w = *m_principale;
    QMdiArea* zone = w.zoneDocuments();
    const QStringList noms{"LExercice", "ListeDesJournaux", "ListeDesComptesG"};
    std::map<QString, QSize> tailles;   // the size each window opens at
    for (const QString& nom : noms) {
        QWidget* f = ouvrir(nom);
        ASSERT_NE(f, nullptr);
        tailles[nom] = f->parentWidget()->size();
    }
    // Each window keeps the size it has, a maximised one the size it opens at.
    const auto verifierCascade = [&](QMdiSubWindow* active) {
        std::map<QString, QSize> avant;
        for (QMdiSubWindow* cadre : zone->subWindowList()) {
            const QString nom = cadre->widget()->objectName();
            avant[nom] = cadre->isMaximized() ? tailles[nom] : cadre->size();
        }
        w.action("Cascade")->trigger();
        QApplication::processEvents();
        EXPECT_EQ(zone->activeSubWindow(), active);
        const QList<QMdiSubWindow*> pile = zone->subWindowList(QMdiArea::StackingOrder);
        ASSERT_FALSE(pile.isEmpty());
        EXPECT_EQ(pile.last(), active) << "devant : " << pile.last()->widget()->objectName().toStdString();
        EXPECT_TRUE(QApplication::focusWidget() && active->isAncestorOf(QApplication::focusWidget()));
        const QSize visible = zone->viewport()->size();
        for (QMdiSubWindow* cadre : pile) {
            const QString nom = cadre->widget()->objectName();
            SCOPED_TRACE(nom.toStdString());
            EXPECT_FALSE(cadre->isMaximized());
            EXPECT_GE(cadre->width(), std::min(avant[nom].width(), visible.width() - cadre->x()));
            EXPECT_GE(cadre->height(), std::min(avant[nom].height(), visible.height() - cadre->y()));
        }
    };
    for (const char* active : {"ListeDesJournaux", "ListeDesComptesG", "LExercice"}) {
        SCOPED_TRACE(active);
        ASSERT_NE(ouvrir(active), nullptr);
        QMdiSubWindow* cadre = zone->activeSubWindow();
        ASSERT_TRUE(cadre && cadre->widget()->objectName() == active);
        verifierCascade(cadre);
    }

    // Maximised: the dashboard, then the two lists opened again from the menu.
    SCOPED_TRACE("agrandies");
    zone->activeSubWindow()->showMaximized();
    QApplication::processEvents();
    for (const auto& [entree, nom] : {std::pair{"Lister_Journaux", "ListeDesJournaux"},
                                      std::pair{"ListerComptesG", "ListeDesComptesG"}}) {
        w.fenetreOuverte(nom)->parentWidget()->close();
        attendreFermetures();
        w.action(entree)->trigger();
        QApplication::processEvents();
    }
    QMdiSubWindow* active = zone->activeSubWindow();
    ASSERT_TRUE(active && active->widget()->objectName() == "ListeDesComptesG");
    // The journal list, opened maximised, came back to its own size as the
    // other took its place.
    EXPECT_EQ(w.fenetreOuverte("ListeDesJournaux")->parentWidget()->size(), tailles["ListeDesJournaux"]);
    verifierCascade(active);
    w.grab().save(CheminCapture("cascade_fenetre_active_devant.png"));
}

// A frame sized from twips: the minimum holds when the user shrinks it, and
// the area's size is taken where the window asks for it.
TEST_F(FenetresFilles, LaTailleDesTwipsEtLeMinimumPassentParLeCadre)
{
    QWidget* f = ouvrir("Liste_Ecritures");
    ASSERT_NE(f, nullptr);
    auto* cadre = qobject_cast<QMdiSubWindow*>(f->parentWidget());
    const QSize zone = m_principale->zoneDocuments()->viewport()->size();
    EXPECT_EQ(cadre->size(), zone);   // the whole client area
    cadre->resize(200, 150);
    QApplication::processEvents();
    EXPECT_GE(f->width(), PixelsTwips(10665));
    EXPECT_GE(f->height(), PixelsTwips(4500));
}

// The caption names the dossier, the sector, the year and the commercial
// dossier as soon as the year is loaded.
TEST_F(FenetresFilles, LeTitreNommeLExerciceDesSonChargement)
{
    EXPECT_TRUE(m_principale->windowTitle().contains(" * 01/01/05 - 31/12/05 * Dossier : "))
        << m_principale->windowTitle().toStdString();
}

// With a year loaded, every entry, side-bar row and toolbar button whose
// window or command is built is available, the four year entries as the year
// allows; "&Réparation des fichiers" runs from the menu and rebuilds the date index.
TEST_F(FenetresFilles, LesCommandesConstruitesSontDisponiblesEtLaReparationSeLance)
{
    LesMenus& w = *m_principale;
    const QStringList annee = {"Validation_Exercice", "Validation_Ecritures", "Ouverture_Exercice", "La_Cloture"};
    const EtatMenusExercice etat = EtatMenusDeLExercice(ctx());
    const bool parAnnee[] = {etat.validationExercice, etat.validationEcritures, etat.ouvertureExercice, etat.cloture};
    for (const QString& nom : w.nomsActions()) {
        const QString cible = w.fenetreDeLEntree(nom);
        if (cible.isEmpty()) continue;
        SCOPED_TRACE(nom.toStdString());
        const bool construite = FenetreEnregistree(cible) || ProcedureEnregistree(cible);
        const qsizetype i = annee.indexOf(nom);
        EXPECT_EQ(w.action(nom)->isEnabled(), construite && (i < 0 || parAnnee[i]));
    }
    // The built commands, named: the table above must not hide one behind a missing registration.
    for (const char* nom : {"Fichiers_Indexation", "ReEcritureFichierEcr", "ListerComptesG", "Lister_Ecritures",
                            "Mnu_Journaux_comptables", "Saisie_des_ecritures", "Lister_Journaux", "ChoixSecteurCourant",
                            "ListerComptesAnalyses", "Libelle_Standard", "Saisie_ComptesG", "Comptabilite",
                            "Choix_Exercice", "Changement_Dossier", "Astuces_Du_Jour", "A_Propos"}) {
        SCOPED_TRACE(nom);
        EXPECT_TRUE(w.action(nom)->isEnabled());
    }
    for (const char* bouton : {"LaSaisieStandart", "LesJournaux", "LeChoixDossier", "LeChoixExercice", "Sauvegarder"})
        EXPECT_TRUE(w.boutonOutil(bouton)->isEnabled()) << bouton;
    // The invoice window: Ctrl+F, its toolbar button and its side-bar row "Factures".
    EXPECT_TRUE(w.action("Gestion_Factures")->isEnabled());
    EXPECT_EQ(w.action("Gestion_Factures")->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
    EXPECT_TRUE(w.boutonOutil("LesFactures")->isEnabled());
    BarreLaterale* barre = w.barreLaterale();
    for (int groupe = 0; groupe < 4; ++groupe) {
        barre->afficherGroupe(groupe);
        for (int ligne = 0; ligne < barre->ListeDesMenus()->NombreLignes(); ++ligne) {
            const QString code = barre->codeLigne(ligne);
            SCOPED_TRACE(code.toStdString());
            QAction* a = w.actionDeTouches(code);
            const QString fenetre = LesMenus::FenetreDeCode(code);
            if (a) {
                EXPECT_EQ(barre->ligneActive(ligne), a->isEnabled());
            } else if (!fenetre.isEmpty()) {
                EXPECT_EQ(barre->ligneActive(ligne), FenetreEnregistree(fenetre));
            }
        }
    }
    barre->afficherGroupe(0);
    EXPECT_TRUE(barre->ligneActive(0));   // "Ecritures"

    // Two entries out of date order, the index left as the postings wrote it.
    using namespace exemple;
    AjouterEcritureExemple(ctx(), "20/03/05", kBQ, "B1", "Second", {LigneExemple(kBanque, 5, 0), LigneExemple(kCaisse, 0, 5)});
    AjouterEcritureExemple(ctx(), "02/03/05", kBQ, "B2", "Premier", {LigneExemple(kBanque, 7, 0), LigneExemple(kCaisse, 0, 7)});
    ASSERT_NE(w.amenerAuPremierPlan("ListeDesComptesG"), nullptr);
    FermeBoites boites;
    w.action("Fichiers_Indexation")->trigger();
    attendreFermetures();
    EXPECT_TRUE(w.zoneDocuments()->subWindowList().isEmpty());   // the children were closed first
    EXPECT_TRUE(boites.vues.contains("FrmMessage")) << boites.vues.join(',').toStdString();
    std::string premier;
    ASSERT_FALSE(ctx().fichier(Fic_IndexEcritures).lireBloc(1, 1, premier));
    EXPECT_EQ(static_cast<unsigned char>(premier[0]), 2);   // 02/03 before 20/03

    // Nothing at all while an entry is being keyed in.
    boites.vues.clear();
    ctx().SaisieEnCours = 100;
    w.action("ReEcritureFichierEcr")->trigger();
    w.action("Fichiers_Indexation")->trigger();
    attendreFermetures();
    EXPECT_TRUE(boites.vues.isEmpty());
    ctx().SaisieEnCours = 0;
}

// On a screen too small for it, a child window larger than the document area
// gets scroll bars: its lowest and rightmost controls can be reached.
TEST_F(FenetresFilles, UneFenetrePlusGrandeQueLaZoneSeFaitDefiler)
{
    m_principale->resize(PixelsTwips(LesMenus::kLargeurMinimale), PixelsTwips(LesMenus::kHauteurMinimale));
    QWidget* f = ouvrir("GestionDons");
    ASSERT_NE(f, nullptr);
    QApplication::processEvents();
    QMdiArea* zone = m_principale->zoneDocuments();
    auto* cadre = qobject_cast<QMdiSubWindow*>(f->parentWidget());
    ASSERT_GT(cadre->height(), zone->viewport()->height());
    EXPECT_TRUE(zone->verticalScrollBar()->isVisible());
    auto* abandonner = f->findChild<QAbstractButton*>("Abandonner");
    ASSERT_NE(abandonner, nullptr);
    zone->verticalScrollBar()->setValue(zone->verticalScrollBar()->maximum());
    zone->horizontalScrollBar()->setValue(zone->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    const QRect bouton(abandonner->mapTo(zone->viewport(), QPoint(0, 0)), abandonner->size());
    EXPECT_TRUE(zone->viewport()->rect().contains(bouton));
}

// "&Ecritures d'ouverture" closes the child windows before it posts, so that no
// list keeps rows from before; with no balance to carry it says so, and the
// year is marked as having its opening entries all the same: the entry goes,
// and the partial validation and the closing become available.
TEST_F(FenetresFilles, LesEcrituresDOuvertureFermentLesFenetresEtMarquentLExerciceSansSoldeAReporter)
{
    installerDonnees();   // the first catalogue, for message 42
    // The opening-balance account (role 89) exists, as every standard account.
    ASSERT_FALSE(CreerComptesStandards(ctx()));
    int16_t faire = 1;
    ASSERT_FALSE(TrierComptes(ctx(), faire, kModeReconstruire));
    ASSERT_FALSE(ChargerOrdreComptesG(ctx()));
    Enr_Exercice un;
    ASSERT_FALSE(LireExercice(ctx(), 1, un));
    un.Cloture = "1";
    ASSERT_FALSE(EcrireExercice(ctx(), 1, un));
    CreerExerciceExemple(ctx(), 2, "01/01/06", "31/12/06");
    LesMenus& w = *m_principale;
    w.ActualiserMenusExercice();
    ASSERT_TRUE(w.action("Ouverture_Exercice")->isEnabled());
    ASSERT_FALSE(w.action("La_Cloture")->isEnabled());
    ASSERT_NE(ouvrir("ListeDesComptesG"), nullptr);
    FermeBoites boites;
    w.action("Ouverture_Exercice")->trigger();
    attendreFermetures();
    EXPECT_TRUE(w.zoneDocuments()->subWindowList().isEmpty());
    EXPECT_EQ(boites.titres, QStringList{"Aucun solde à reporter"}) << boites.titres.join(',').toStdString();
    Enr_Exercice deux;
    ASSERT_FALSE(LireExercice(ctx(), 2, deux));
    EXPECT_EQ(deux.Ouverture, "1");
    EXPECT_FALSE(w.action("Ouverture_Exercice")->isEnabled());
    EXPECT_TRUE(w.action("La_Cloture")->isEnabled());
    EXPECT_TRUE(w.action("Validation_Exercice")->isEnabled());
}

// Every other list that shows amounts holds, at the main window's default
// size, the largest amount it shows in use: an entry line's or an account's
// (that adds up) where it shows entries or balances, an invoice's or a
// payment's (below a million) where it shows pieces, a donation's, a fee's
// or an asset's value where it shows these. A row of these amounts
// shows them whole and in view, in every amount column.
TEST_F(FenetresFilles, ChaqueListeMontreEntiersSesPlusGrandsMontants)
{
    QMdiArea* zone = m_principale->zoneDocuments();
    FermeBoites boites;
    const QString ecriture = QStringLiteral("-999 999 999,99");
    const QString piece = QStringLiteral("-999 999,99");
    const QString valeur = QStringLiteral("999 999 999,99");   // an asset's, a donation's, a fee's
    struct Cas {
        const char* fenetre;
        const char* grille;
        std::vector<int> colonnes;
        QString montant;
    };
    const std::vector<Cas> cas = {
        {"Grand_LivreEcr", "ListeEcritures", {9, 10, 11}, ecriture},
        {"Grand_LivreAEcr", "ListeEcritures", {9, 10, 11}, ecriture},
        {"Liste_Ecritures", "ListeEcritures", {10, 11, 12}, ecriture},
        {"SoldesComptesGeneraux", "Soldes", {2, 3, 4, 5}, ecriture},
        {"SoldesComptesAnalyses", "Soldes", {2, 3, 4, 5}, ecriture},
        {"FrmListeBudgets", "ListeBudgets", {4, 5, 7}, ecriture},
        {"ImpressSynthese", "ListeLignes", {2, 3}, ecriture},
        {"SoldeClients", "ListeClients", {6}, ecriture},
        {"RechercheClient", "ListeClients", {5}, ecriture},
        {"ListeDesFactures", "ListePieces", {4, 5}, ecriture},
        {"FacturesNonSoldees", "ListeFactures", {7}, piece},
        {"CotisationsNonSoldees", "ListeCotisations", {7}, valeur},
        {"RecapitulatifFactures", "ListeArticles", {4, 5}, ecriture},
        {"RecapitulatifVentesMois", "ListeArticles", {4, 5}, ecriture},
        {"GestionRF", "Historique", {4}, valeur},
        {"Recus_fiscaux", "TList1", {3}, valeur},
        {"RechercheClient", "ListeDons", {4, 5}, valeur},
        {"TransfertCommandes", "ListeCommandes", {6}, ecriture},
        {"SaisieEcritures", "ListeLignes", {4, 5}, ecriture},
        {"VoirFacture", "TList_LigneEcriture", {6, 7}, piece},
        {"RemiseCheques", "ListeEcritures", {6}, ecriture},
        {"ListeImmobilisations", "ListeImmos", {4, 6, 7, 8}, valeur},
        {"GestionImmo", "Tableau", {2, 3, 4}, valeur},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.fenetre);
        QWidget* f = ouvrir(c.fenetre);
        ASSERT_NE(f, nullptr);
        QApplication::processEvents();
        auto* grille = f->findChild<Grille*>(c.grille);
        ASSERT_NE(grille, nullptr);
        for (QTabWidget* onglets : f->findChildren<QTabWidget*>())   // the tab that holds the list
            for (int i = 0; i < onglets->count(); ++i)
                if (onglets->widget(i)->isAncestorOf(grille)) onglets->setCurrentIndex(i);
        QStringList cellules;
        for (int k = 1; k <= grille->NombreColonnes(); ++k)
            cellules << (std::find(c.colonnes.begin(), c.colonnes.end(), k) != c.colonnes.end() ? c.montant : QString());
        grille->AjouterLigne(cellules.join('\t'));
        grille->scrollToBottom();
        QApplication::processEvents();
        for (const int k : c.colonnes) {
            if (grille->ColonneMasquee(k)) continue;
            EXPECT_LE(grille->columnViewportPosition(k - 1) + grille->columnWidth(k - 1), grille->viewport()->width())
                << "colonne " << k << " hors de vue";
        }
        const QStringList coupes = TextesCoupes(grille);
        EXPECT_FALSE(coupes.join(' ').contains(c.montant)) << coupes.join(" ; ").toStdString();
        for (QMdiSubWindow* s : zone->subWindowList()) s->close();
        attendreFermetures();
    }
}
