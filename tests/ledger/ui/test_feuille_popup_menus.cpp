/*
 * Drives the pop-up menu sheet, the pickers opened by key code, the emptying of list grids and the
 * currency conversion of a field, each against a fresh Contexte. Control passes through that
 * context: a menu item leaves a tag in CommandeFeuille, the caller turns it into a window request,
 * and the opener registered under the window's name reads the hand-over values. Pickers answer the
 * other way, by leaving CodeChoisi for the field that called them. Openers must be registered
 * before the call under test and removed after it, or a later test would find a window it expects
 * to be absent.
 */
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/fenetres.h"
#include "platform/passage_fenetres.h"
#include "platform/recherche_par_touche.h"

#include "storage/contexte.h"
#include "storage/passage.h"
#include "support/captures.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

// A window registered for the test's duration.
class FenetreFactice {
public:
    FenetreFactice(std::string_view nom, OuvreurFenetre ouvreur) : m_nom(nom)
    {
        // Registration lasts as long as the object, so an opener that captures test locals by
        // reference is safe to call only if those locals are declared before the object and so
        // destroyed after it.
        enregistrerFenetre(nom, std::move(ouvreur));
    }
    ~FenetreFactice() { retirerFenetre(m_nom); }

private:
    // An owned copy: the constructor receives a view, and the destructor still needs the name to
    // withdraw the registration.
    std::string m_nom;
};

// What a target window saw when it was brought forward.
struct Ouverture {
    // Both values are copied while the opener runs, because the context they come from goes on
    // changing afterwards.
    std::string commandeFeuille;
    int32_t numeroAOuvrir = 0;
};

// A list window's side of the protocol: prepare, show, then act on the tag.
class ListeEcrituresFactice : public QWidget {
public:
    ListeEcrituresFactice(Contexte& ctx, Feuille_PopUpMenus& feuille) : m_ctx(ctx), m_feuille(feuille) {}
    void clicDroit(const Enr_Ecriture& e, const Enr_LigneEcriture& l)
    {
        // A refusal from the preparer ends the gesture here: no menu is shown and no tag is acted
        // on.
        if (!m_feuille.PreparerMenuEcriture(this, e, l)) return;
        // The call has to last until the menu is closed, since the next two lines restore the
        // items and act on the tag it left.
        m_feuille.afficher(m_feuille.menu("Saisie_Des_Ecritures"), mapToGlobal(QPoint(10, 10)));
        m_feuille.ReinitialiserMenusContextuels();
        (void)ExecuterMenuEcriture(m_ctx, e, l, this);   // as the list windows: the tests look at what opened
    }

private:
    // Held by reference and not owned: the context and the sheet must outlive this widget. It must
    // also be the context the sheet was built on, or the tag would be left in one and looked for
    // in the other.
    Contexte& m_ctx;
    Feuille_PopUpMenus& m_feuille;
};

// Presses `touche` in the pop-up menu once it is open.
void appuyerDansLeMenu(Qt::Key touche)
{
    // The timer must be armed before the menu is shown: it fires from the event loop that runs
    // while the menu is open, when the test itself is held inside the call. The key is captured by
    // value because this function has returned by then.
    QTimer::singleShot(0, [touche] {
        QWidget* menu = QApplication::activePopupWidget();
        ASSERT_NE(menu, nullptr);
        QTest::keyClick(menu, touche);
    });
}

// Fills just the two fields the menu logic is tested on: the piece, such as "F12", and the label,
// whose "-ABC" start is matched with a commercial dossier's code.
Enr_Ecriture ecriture(std::string piece, std::string libelle)
{
    Enr_Ecriture e;
    e.Piece = std::move(piece);
    e.Libelle = std::move(libelle);
    return e;
}

Enr_LigneEcriture ligne(int16_t numero)
{
    Enr_LigneEcriture l;
    // The number goes into the line's Ecriture field, which is what reaches NumeroAOuvrir for an
    // ordinary entry: ligne(41) leads to 41.
    l.Ecriture = numero;
    return l;
}

}   // namespace

// A pop-up item does one thing: it leaves its tag in CommandeFeuille. The
// window that showed the menu acts on it after the menu has closed.
TEST(FeuillePopUpMenus, UnElementNeFaitQueDeposerSaBaliseEtLAppelantAgit)
{
    Contexte ctx;
    Feuille_PopUpMenus feuille(ctx);
    std::vector<Ouverture> ouvertures;
    FenetreFactice saisie(NomFenetre::SaisieEcritures, [&](const DemandeFenetre& d) {
        ouvertures.push_back({d.ctx.CommandeFeuille, d.ctx.NumeroAOuvrir});
    });
    std::vector<std::string> vuAuClic;
    // Qt calls slots in the order they were connected, so this one, added after the sheet was
    // built, can see the tag that the sheet's own handler has just left.
    QObject::connect(feuille.element("Modifier_Ecriture"), &QAction::triggered, [&] {
        vuAuClic.push_back(ctx.CommandeFeuille);
        EXPECT_TRUE(ouvertures.empty());   // nothing opens from the item itself
    });
    ListeEcrituresFactice liste(ctx, feuille);
    liste.show();

    appuyerDansLeMenu(Qt::Key_M);
    liste.clicDroit(ecriture("OD1", "Divers"), ligne(41));
    ASSERT_EQ(vuAuClic, std::vector<std::string>{"<M>"});
    // By now the menu has closed and ExecuterMenuEcriture has run, so the one opening counted here
    // comes from the caller and not from the item.
    ASSERT_EQ(ouvertures.size(), 1u);
    EXPECT_EQ(ouvertures[0].commandeFeuille, "<M>");
    EXPECT_EQ(ouvertures[0].numeroAOuvrir, 41);

    // Closed with Escape: nothing chosen, the caller does nothing.
    ctx.NumeroAOuvrir = 0;
    // A stale tag is planted first: finding it empty afterwards shows that a cancelled menu wipes
    // the old command instead of letting it be carried out again.
    ctx.CommandeFeuille = "ancien";
    appuyerDansLeMenu(Qt::Key_Escape);
    liste.clicDroit(ecriture("OD1", "Divers"), ligne(41));
    EXPECT_EQ(ouvertures.size(), 1u);
    EXPECT_EQ(ctx.CommandeFeuille, "");
    EXPECT_EQ(ctx.NumeroAOuvrir, 0);
}

// A window that no helper registered is unavailable: nothing opens and no
// hand-over value is left waiting for it.
TEST(FeuillePopUpMenus, UneFenetreAbsenteNeLaisseRienEnAttente)
{
    Contexte ctx;
    // This code is what makes "-ABC Facture" an invoice entry of the current commercial dossier,
    // and "-XYZ Facture" one of another.
    ctx.DossierCommercialCourant.Code = "ABC";
    ctx.CommandeFeuille = "<M>";
    // No opener exists for the window yet, so the call returns false, and it must also take back
    // the tag and number it had to hand over.
    EXPECT_FALSE(ExecuterMenuEcriture(ctx, ecriture("F12", "-ABC Facture"), ligne(3), nullptr));
    EXPECT_EQ(ctx.CommandeFeuille, "");
    EXPECT_EQ(ctx.NumeroAOuvrir, 0);

    std::vector<Ouverture> ouvertures;
    FenetreFactice factures(NomFenetre::GestionFactures, [&](const DemandeFenetre& d) {
        ouvertures.push_back({d.ctx.CommandeFeuille, d.ctx.NumeroAOuvrir});
    });
    ctx.CommandeFeuille = "<M>";
    EXPECT_TRUE(ExecuterMenuEcriture(ctx, ecriture("F12", "-ABC Facture"), ligne(3), nullptr));
    ASSERT_EQ(ouvertures.size(), 1u);
    // For an invoice entry the number comes from the piece, not from the line: "F12" gives 12,
    // although the line carries 3.
    EXPECT_EQ(ouvertures[0].numeroAOuvrir, 12);
    EXPECT_EQ(ouvertures[0].commandeFeuille, "<M>");

    // The link cell of an invoice entry of another commercial dossier does nothing.
    EXPECT_FALSE(ExecuterLienEcriture(ctx, ecriture("F12", "-XYZ Facture"), ligne(3), nullptr));
    EXPECT_TRUE(ExecuterLienEcriture(ctx, ecriture("F13", "-ABC Facture"), ligne(3), nullptr));
    // One opening from the menu call and one from the "F13" link. The "-XYZ" link between them
    // added none.
    EXPECT_EQ(ouvertures.size(), 2u);
}

TEST(FeuillePopUpMenus, LesPreparateursDesactiventEtLaReinitialisationRetablit)
{
    Contexte ctx;
    Feuille_PopUpMenus feuille(ctx);
    // An entry whose piece is "I3" can still be modified, but its other three actions are disabled
    // and the items about the A account are hidden.
    ASSERT_TRUE(feuille.PreparerMenuEcriture(nullptr, ecriture("I3", "Dotation"), ligne(5)));
    EXPECT_TRUE(feuille.element("Modifier_Ecriture")->isEnabled());
    for (const char* nom : {"Dupliquer_Ecriture", "Contrepasser_Ecriture", "Supprimer_Ecriture"})
        EXPECT_FALSE(feuille.element(nom)->isEnabled()) << nom;
    for (const char* nom : {"Barre2_Ecriture", "ConsulterCompteA_Ecriture", "SoldeCompteA_Ecriture"})
        EXPECT_FALSE(feuille.element(nom)->isVisible()) << nom;

    // The sheet reads the context each time a menu is prepared, so changing this field after
    // construction is enough to alter the next preparation.
    ctx.SaisieEnCours = 100;
    feuille.PreparerMenuClient();
    EXPECT_FALSE(feuille.element("Mnu_Client_Facturer")->isEnabled());
    EXPECT_TRUE(feuille.element("Mnu_Client_Note")->isEnabled());
    feuille.PreparerMenuPieceVente(false);
    EXPECT_FALSE(feuille.element("ModifierPieceVente")->isEnabled());
    EXPECT_TRUE(feuille.element("VoirPieceVente")->isEnabled());

    // The preparers change items shared by later menus, so three of them are run before a single
    // reset, which has to undo them all.
    feuille.ReinitialiserMenusContextuels();
    for (const char* nom : {"Modifier_Ecriture", "Dupliquer_Ecriture", "Contrepasser_Ecriture", "Supprimer_Ecriture",
                            "ModifierPieceVente", "DupliquerPieceVente", "Consulter_Compte"})
        EXPECT_TRUE(feuille.element(nom)->isEnabled()) << nom;
    EXPECT_TRUE(feuille.element("Barre2_Ecriture")->isVisible());
    // Resetting means going back to the starting state, not switching everything on: this item
    // stays disabled and the next one hidden.
    EXPECT_FALSE(feuille.element("SupprimerPieceVente")->isEnabled());
    EXPECT_FALSE(feuille.element("Consulter_Le_CompteA")->isVisible());
}

TEST(FeuillePopUpMenus, MenusImagesEtBalisesSontEnPlace)
{
    // The sheet itself stays hidden: it is a holder for menus, items and pictures, reached by name
    // through menu(), element() and image().
    Contexte ctx;
    Feuille_PopUpMenus feuille(ctx);
    EXPECT_FALSE(feuille.isVisible());
    EXPECT_EQ(feuille.windowTitle(), "Feuille des PopupMenus");
    for (const char* nom : {"Saisie_Des_Ecritures", "Les_Comptes", "Impression_Compte", "Saisie_Lignes",
                            "Pieces_Vente", "Clients", "Lettrage_auto", "Libelle_standard", "Mnu_Budget",
                            "Mnu_ViewPrint", "Mnu_Doc_synthese", "Mnu_Doc_synthese_Retrait",
                            "Mnu_Doc_synthese_Taille"})
        EXPECT_NE(feuille.menu(nom), nullptr) << nom;
    EXPECT_EQ(feuille.menu("Saisie_Des_Ecritures")->defaultAction(), feuille.element("Modifier_Ecriture"));
    EXPECT_EQ(feuille.element("Supprimer_Ecriture")->data().toString(), "<SE>");
    EXPECT_EQ(feuille.element("Mnu_Client_Commande")->text(), "Passer une &commande");
    EXPECT_EQ(Feuille_PopUpMenus::nomsImages().size(), 58);
    for (const QString& nom : Feuille_PopUpMenus::nomsImages()) EXPECT_FALSE(feuille.image(nom).isNull()) << nom.toStdString();

    // The synthesis submenus grow on demand; their items carry the indexed tags.
    EXPECT_EQ(feuille.menu("Mnu_Doc_synthese_Taille")->actions().size(), 1);
    // Asking for index 11 creates the items missing up to it, so the submenu goes from 1 action to
    // 11. The index also makes the tag, here "<T11>".
    QAction* taille = feuille.elementTaille(11);
    EXPECT_EQ(feuille.menu("Mnu_Doc_synthese_Taille")->actions().size(), 11);
    taille->trigger();
    EXPECT_EQ(ctx.CommandeFeuille, "<T11>");
    // The result is not kept, so the same call both creates the item and triggers it: index 4
    // gives "<R4>".
    feuille.elementRetrait(4)->trigger();
    EXPECT_EQ(ctx.CommandeFeuille, "<R4>");

    // Prepared just before the grab so that the picture shows the menu with its items adjusted to
    // an entry, not in their starting state.
    ASSERT_TRUE(feuille.PreparerMenuEcriture(nullptr, ecriture("F12", "-XYZ"), ligne(1)));
    EXPECT_TRUE(feuille.menu("Saisie_Des_Ecritures")->grab().save(CheminCapture(QStringLiteral("Saisie_Des_Ecritures.png"))));
    EXPECT_TRUE(feuille.menu("Clients")->grab().save(CheminCapture(QStringLiteral("Menu_Clients.png"))));
    EXPECT_TRUE(feuille.grab().save(CheminCapture(QStringLiteral("Feuille_PopUpMenus.png"))));
    // The shared pictures side by side, to be looked at.
    const QStringList noms = Feuille_PopUpMenus::nomsImages();
    // Ten pictures to a row in cells of 36 pixels, with the row count rounded up: 58 pictures give
    // (58 + 9) / 10 = 6 rows, so the sheet is 360 by 216.
    QPixmap planche(10 * 36, int((noms.size() + 9) / 10) * 36);
    planche.fill(Qt::white);
    QPainter peintre(&planche);
    // The remainder gives the column and the quotient the row, with a 2 pixel margin. The last
    // picture, i = 57, is drawn at x = 7 * 36 + 2 = 254 and y = 5 * 36 + 2 = 182.
    for (int i = 0; i < noms.size(); ++i) peintre.drawPixmap((i % 10) * 36 + 2, (i / 10) * 36 + 2, feuille.image(noms[i]));
    // Painting has to be finished before the pixmap is saved.
    peintre.end();
    EXPECT_TRUE(planche.save(CheminCapture(QStringLiteral("Images_PopUpMenus.png"))));
}

// Gives the picker tests a context and a log of the windows opened, in order. Openers registered
// through enregistrer() add their name to the log, then run the test's own action, which plays the
// user's choice.
class RechercheTouche : public ::testing::Test {
protected:
    Contexte ctx;
    std::vector<std::string> ouvertes;
    void enregistrer(std::string_view nom, std::function<void(const DemandeFenetre&)> action)
    {
        // The name is copied into the lambda because the view may not last as long as the
        // registration.
        m_fenetres.push_back(std::make_unique<FenetreFactice>(nom, [this, nom = std::string(nom), action](const DemandeFenetre& d) {
            ouvertes.push_back(nom);
            // An empty action, passed as {}, means a window that opens and closes with nothing
            // chosen.
            if (action) action(d);
        }));
    }

private:
    // Declared after ouvertes, so destroyed before it: the openers, which write to that log
    // through this, are withdrawn while it still exists.
    std::vector<std::unique_ptr<FenetreFactice>> m_fenetres;
};

TEST_F(RechercheTouche, LesCodesInutilisesNOuvrentRien)
{
    for (std::string_view nom : {NomFenetre::ListeDesComptesG_Saisie, NomFenetre::ListeDesComptesA_Saisie,
                                 NomFenetre::ListeDesJournaux_Saisie, NomFenetre::RechercheArticle,
                                 NomFenetre::ListeDesSecteurs_Saisie})
        enregistrer(nom, {});
    for (int16_t code : {112, 116, 117, 118, 119, 121, 122}) {
        ctx.CommandeFeuille = "40100000";
        // The call takes the code by reference and sets it to 0 once it has dealt with it, so a
        // copy is passed and the loop value stays available for the failure message.
        int16_t touche = code;
        RechercherParTouche(ctx, touche, nullptr);
        EXPECT_EQ(touche, 0) << code;
        EXPECT_EQ(ctx.CommandeFeuille, "") << code;
    }
    EXPECT_TRUE(ouvertes.empty());

    // Outside the function keys: not a picker code, nothing changes.
    ctx.CommandeFeuille = "40100000";
    // 111 lies just below the range tried above, and shows that a foreign key keeps both its code
    // and the pending text.
    int16_t touche = 111;
    RechercherParTouche(ctx, touche, nullptr);
    EXPECT_EQ(touche, 111);
    EXPECT_EQ(ctx.CommandeFeuille, "40100000");
}

// "Créer" in the journal picker opens the journal editor; the new code comes
// back in the field, and the field is left as after a Tab: the focus moves on
// and its exit checks run.
TEST_F(RechercheTouche, LaCreationDepuisLeSelecteurRevientDansLeChamp)
{
    enregistrer(NomFenetre::ListeDesJournaux_Saisie, [](const DemandeFenetre& d) {
        EXPECT_EQ(d.ctx.ModeRecherche, kRechercheAucune);
        // This special answer is not a code to put in the field: it asks for the journal editor,
        // whose own CodeChoisi, "BQ", is the one kept.
        d.ctx.CodeChoisi = std::string(kCodeChoisiCreation);
    });
    enregistrer(NomFenetre::SaisieJournaux, [](const DemandeFenetre& d) { d.ctx.CodeChoisi = "BQ"; });

    QWidget fenetre;
    auto* champ = new QLineEdit(&fenetre);
    champ->setAccessibleName("Journal");
    auto* suivant = new QLineEdit(&fenetre);
    suivant->setAccessibleName("Pièce");
    auto* disposition = new QVBoxLayout(&fenetre);
    disposition->addWidget(champ);
    disposition->addWidget(suivant);
    fenetre.show();
    fenetre.activateWindow();
    // Without an active window no widget has the keyboard focus, and the hasFocus() check below
    // could not succeed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
    QSignalSpy sorties(champ, &QLineEdit::editingFinished);

    EXPECT_TRUE(RechercherPourChamp(ctx, champ, kToucheJournaux, kRechercheAucune));
    EXPECT_EQ(ouvertes, (std::vector<std::string>{"ListeDesJournaux_Saisie", "SaisieJournaux"}));
    EXPECT_EQ(champ->text(), "BQ");
    EXPECT_TRUE(suivant->hasFocus());
    // Exactly one: moving the focus already makes the field emit the signal, so a second emission
    // would run the exit checks twice.
    EXPECT_EQ(sorties.count(), 1);
    EXPECT_EQ(ctx.ModeRecherche, kRechercheAucune);
}

TEST_F(RechercheTouche, LeSelecteurRecoitLeTypeDeRechercheEtLeTexteDuChamp)
{
    std::vector<bool> nonVendus;
    std::vector<int16_t> modes;
    // This picker leaves no CodeChoisi, which is why both calls return false even though it did
    // open. Its log shows the search type reaching it both as the mode and as the flag for
    // articles not sold.
    enregistrer(NomFenetre::RechercheArticle, [&](const DemandeFenetre& d) {
        nonVendus.push_back(d.avecArticlesNonVendus);
        modes.push_back(d.ctx.ModeRecherche);
    });
    std::string preselection;
    enregistrer(NomFenetre::ListeDesComptesG_Saisie, [&](const DemandeFenetre& d) {
        // Read while the picker is open, the one moment when the field's text is in
        // CommandeFeuille: it is empty again once the call returns.
        preselection = d.ctx.CommandeFeuille;
        d.ctx.CodeChoisi = "4011";
    });
    enregistrer(NomFenetre::ListeDesSecteurs_Saisie, [](const DemandeFenetre&) { throw std::runtime_error("panne"); });

    QLineEdit champ;
    EXPECT_FALSE(RechercherPourChamp(ctx, &champ, kToucheArticles, kRechercheArticlesEnVente));
    EXPECT_FALSE(RechercherPourChamp(ctx, &champ, kToucheArticles, kRechercheArticlesTous));
    EXPECT_EQ(nonVendus, (std::vector<bool>{false, true}));
    EXPECT_EQ(modes, (std::vector<int16_t>{32, 33}));

    champ.setText("401");
    QSignalSpy sorties(&champ, &QLineEdit::editingFinished);
    EXPECT_TRUE(RechercherPourChamp(ctx, &champ, kToucheComptesG, kRechercheComptesDetail));
    EXPECT_EQ(preselection, "401");
    EXPECT_EQ(champ.text(), "4011");
    EXPECT_EQ(sorties.count(), 1);   // the exit checks run even in a window that is not active
    EXPECT_EQ(ctx.CommandeFeuille, "");

    // A failing picker is ignored; a picker nobody registered shows nothing.
    champ.setText("PR");
    // The exception thrown by the opener must not come out of this call, which reports it like a
    // search with no choice and leaves the field's text alone.
    EXPECT_FALSE(RechercherPourChamp(ctx, &champ, kToucheSecteurs, kRechercheAucune));
    EXPECT_FALSE(RechercherPourChamp(ctx, &champ, kToucheComptesA, kRechercheAucune));
    EXPECT_EQ(champ.text(), "PR");
}

// A dialog registered in the main window's table is reached as well, with the
// article picker's property.
TEST_F(RechercheTouche, UnSelecteurDeLaTableDeLaFenetrePrincipaleEstOuvert)
{
    std::vector<bool> nonVendus;
    // This second way of registering passes the context, parent and properties separately. The
    // flag for articles not sold therefore arrives as a named property instead of a member of the
    // request.
    EnregistrerProcedure("RechercheArticle", [&](Contexte& c, QWidget*, const ProprietesFenetre& p) {
        nonVendus.push_back(p.value("AvecArticlesNonVendus").toBool());
        c.CodeChoisi = "ART1";
        return 1;
    });
    EXPECT_TRUE(fenetreDisponible(NomFenetre::RechercheArticle));
    QLineEdit champ;
    EXPECT_TRUE(RechercherPourChamp(ctx, &champ, kToucheArticles, kRechercheArticlesTous));
    EXPECT_EQ(champ.text(), "ART1");
    EXPECT_EQ(nonVendus, std::vector<bool>{true});
    // Nothing withdraws this entry by itself, and its lambda refers to a local vector, so it must
    // be removed before the test ends.
    RetirerProcedure("RechercheArticle");
    EXPECT_FALSE(fenetreDisponible(NomFenetre::RechercheArticle));
}

TEST(ViderListes, SeulesLesGrillesDesFenetresOuvertesConcerneesSontVidees)
{
    std::vector<std::string> videes;
    // Allocated on the heap so that it can be destroyed halfway through, as a closed window would
    // be, while the other owner stays alive.
    auto recherche = std::make_unique<QObject>();
    QObject grandLivre;
    enregistrerGrilleListe(recherche.get(), "RechercheClient", "ListeClients", [&] { videes.push_back("clients"); });
    enregistrerGrilleListe(recherche.get(), "RechercheClient", "ListeDons", [&] { videes.push_back("dons"); });
    enregistrerGrilleListe(&grandLivre, "Grand_LivreEcr", "ListeEcritures", [&] { videes.push_back("ecritures"); });

    ViderListesCommandes();
    // The choice is made by grid and not by window: both grids belong to "RechercheClient", but
    // the orders call empties "ListeClients" alone.
    EXPECT_EQ(videes, (std::vector<std::string>{"clients"}));
    videes.clear();
    ViderListesClients();
    EXPECT_EQ(videes, (std::vector<std::string>{"clients", "dons"}));
    videes.clear();
    recherche.reset();   // a closed window is never touched
    // The two grids this call emptied before belonged to the destroyed owner, so it now adds
    // nothing and the log holds just the entry of the next call.
    ViderListesClients();
    ViderListesEcritures();
    EXPECT_EQ(videes, (std::vector<std::string>{"ecritures"}));
    retirerGrillesListe(&grandLivre);
}

TEST(ConvertirMontantDevise, LaZoneEstConvertieEtSelectionnee)
{
    Contexte ctx;
    // Devise sets the direction. With 1 the amount is divided by the rate, 100 giving 15,24; with
    // 0, further down, it is multiplied, 100 giving 655,96.
    ctx.DossierCourant.Devise = 1;
    QLineEdit zone("100");
    ConvertirMontantDevise(ctx, &zone, "#0.00");
    EXPECT_EQ(zone.text(), "15,24");
    EXPECT_EQ(zone.selectedText(), "15,24");
    // The middle character is the letter O, so the text is not a number and must be left exactly
    // as typed.
    zone.setText("1O0");
    ConvertirMontantDevise(ctx, &zone, "#0.00");
    EXPECT_EQ(zone.text(), "1O0");

    // Typed "*": the amount is converted and the "*" is dropped.
    ctx.DossierCourant.Devise = 0;
    ActiverConversionDevise(ctx, &zone);
    zone.clear();
    QTest::keyClicks(&zone, "100*");
    EXPECT_EQ(zone.text(), "655,96");
}
