// Window tests of the article, stock movement, movement list, inventory and
// article picker windows.
#include "support/modales.h"
#include "support/numeros_codes.h"
#include "support/dossier_tiers.h"
#include "support/captures.h"
#include "support/panne_lecture.h"

#include "common/texte.h"
#include "platform/document_impression.h"
#include "platform/frm_message.h"
#include "platform/grille.h"
#include "platform/services_impression.h"
#include "platform/ui/lecture_pdf.h"
#include "ledger/comptes.h"
#include "sales/articles.h"
#include "sales/services_articles.h"
#include "sales/ui/champs_article.h"
#include "sales/ui/gestion_articles.h"
#include "sales/ui/listes_articles.h"
#include "sales/ui/fenetres_articles.h"
#include "sales/ui/mouvements_stock.h"
#include "shell/ui/les_menus.h"
#include "storage/enr_article.h"
#include "storage/enr_dossier_commercial.h"
#include "storage/champ.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"
#include "storage/passage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

void capturer(QWidget& w, const char* nom)
{
    w.grab().save(DossierCaptures() + QLatin1Char('/') + QString::fromLatin1(nom) + QStringLiteral(".png"));
}

class FenetresArticles : public DossierTiers {
protected:
    void SetUp() override
    {
        DossierTiers::SetUp();
        EnregistrerServicesArticles();
        ctx().DateDuJour = "14/12/26";
    }
    Enr_Article article(const std::string& code)
    {
        Enr_Article a;
        EXPECT_FALSE(LireArticle(ctx(), NumeroArticleLu(ctx(), code), a));
        return a;
    }
};

void attendre(int fois = 5)
{
    for (int i = 0; i < fois; ++i) QTest::qWait(20);
}

// The article windows in the main window, over an article "VIS" with one
// movement, and the hints of the status bar written in the catalogue.
class ArticlesDansLaFenetrePrincipale : public FenetresArticles {
protected:
    void SetUp() override
    {
        FenetresArticles::SetUp();
        std::ofstream(m_programme / "Messages.HP2", std::ios::binary | std::ios::app)
            << "56=Double-clic : modifier le mouvement\r\n";
        std::ofstream(m_programme / "Messages.HP1", std::ios::binary | std::ios::trunc)
            << "'118\r\n16\r\nSaisie en cours\r\nUne saisie est en cours.\r\n";
        Enr_Article a;
        a.Code = "VIS";
        a.Designation = "Vis inox";
        a.Stock = 10.0;
        int16_t n = 0;
        ASSERT_FALSE(EcrireArticle(ctx(), n, a));
        Enr_MouvementStock m;
        m.Article = n;
        m.Date = "01/12/26";
        m.Libelle = "Achat";
        m.Quantite = 10.0;
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_MouvementsStock));
        ASSERT_FALSE(ctx().fichier(Fic_MouvementsStock).ecrire(1, m));
        FermerFichier(ctx(), Fic_MouvementsStock);
        enregistrerFenetresArticles();
        ctx().OptionsDemarrage = "NN";
        m_principale = std::make_unique<LesMenus>(ctx());
        m_principale->resize(1280, 1024);
        m_principale->show();
        m_principale->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_principale.get()));
    }
    void TearDown() override
    {
        m_principale.reset();
        for (const char* nom : {"Gestion_articles", "MouvementsStock", "ListeMvtStock", "Inventaire"})
            RetirerFenetre(QString::fromLatin1(nom));
        RetirerProcedure(QStringLiteral("RechercheArticle"));
        FenetresArticles::TearDown();
    }
    template <class Fenetre>
    Fenetre* amener(const char* nom)
    {
        auto* f = qobject_cast<Fenetre*>(m_principale->amenerAuPremierPlan(QString::fromLatin1(nom)));
        attendre();
        return f;
    }
    std::unique_ptr<LesMenus> m_principale;
};

} // namespace

// The movement list's hint lives in the status bar while the list is the
// active window, and goes when another window becomes active.
TEST_F(ArticlesDansLaFenetrePrincipale, LIndicationDeLaListeDesMouvementsPartAvecElle)
{
    ASSERT_TRUE(amener<ListeMvtStock>("ListeMvtStock"));
    EXPECT_EQ(m_principale->indication(), QStringLiteral("Double-clic : modifier le mouvement"));
    ASSERT_TRUE(amener<MouvementsStock>("MouvementsStock"));
    EXPECT_EQ(m_principale->indication(), QString());
    ASSERT_TRUE(amener<ListeMvtStock>("ListeMvtStock"));
    EXPECT_EQ(m_principale->indication(), QStringLiteral("Double-clic : modifier le mouvement"));
}

// A movement handed over from the list to a movement window that is editing
// is refused there (118) and consumed: no other window takes it later.
TEST_F(ArticlesDansLaFenetrePrincipale, UnMouvementTransmisAUneSaisieEnCoursEstRefuseEtConsomme)
{
    auto* mvt = amener<MouvementsStock>("MouvementsStock");
    ASSERT_TRUE(mvt);
    mvt->ajouter();
    ASSERT_TRUE(mvt->enSaisie());
    struct Abandon {
        MouvementsStock* m;
        ~Abandon() { if (m->enSaisie()) m->abandonner(); }   // the main window closes only once it is left
    } abandon{mvt};
    const QString numero = mvt->Numero->text();

    auto* liste = amener<ListeMvtStock>("ListeMvtStock");
    ASSERT_TRUE(liste);
    liste->CodeArticle->setEditText(QStringLiteral("VIS"));
    liste->lister();
    ASSERT_EQ(liste->ListeMouvements->Texte(1, 1), QStringLiteral("1"));
    FermeBoites boites;
    emit liste->ListeMouvements->doubleClicLigne(1);   // the movement goes to the editing window
    attendre();
    ASSERT_EQ(boites.textes.size(), 1);
    EXPECT_TRUE(boites.textes.at(0).contains(QStringLiteral("saisie est en cours"))) << boites.textes.at(0).toStdString();
    EXPECT_TRUE(ctx().CommandeFeuille.empty());
    EXPECT_TRUE(mvt->enSaisie());
    EXPECT_EQ(mvt->Numero->text(), numero);   // the movement being keyed keeps its number

    // Back to the list: it does not take the number as an article code.
    ASSERT_EQ(amener<ListeMvtStock>("ListeMvtStock"), liste);
    EXPECT_EQ(liste->CodeArticle->currentText(), QStringLiteral("VIS"));
    EXPECT_EQ(boites.textes.size(), 1);
}

TEST_F(FenetresArticles, UnArticleSesMouvementsSaListeEtLInventaire)
{
    {
        GestionArticles fiche(ctx());
        fiche.show();
        QApplication::processEvents();
        fiche.ajouter();
        ASSERT_TRUE(fiche.enSaisie());
        EXPECT_EQ(ctx().SaisieEnCours, 100);
        QTest::keyClicks(fiche.CodeNouveauArticle, QStringLiteral("vis"));
        EXPECT_EQ(fiche.CodeNouveauArticle->text(), QStringLiteral("VIS"));
        fiche.Champs->DesignationArticle->setText(QStringLiteral("Vis inox"));
        fiche.Champs->PU_TTC->setFocus();
        fiche.Champs->PU_TTC->selectAll();
        QTest::keyClicks(fiche.Champs->PU_TTC, QStringLiteral("150000"));   // allowed here
        for (QLineEdit* c : fiche.Champs->Compte) c->setText(QStringLiteral("706"));
        EXPECT_EQ(fiche.Champs->InfoComptable->text().left(4), QStringLiteral("706-"));
        capturer(fiche, "gestion_articles");
        fiche.valider();
        EXPECT_FALSE(fiche.enSaisie());
        EXPECT_EQ(ctx().SaisieEnCours, 0);
    }
    const Enr_Article vis = article("VIS");
    EXPECT_EQ(vis.PrixTTC, 150000.0);
    EXPECT_EQ(vis.Comptes[0], exemple::kPrestations);

    {
        MouvementsStock mvt(ctx());
        mvt.show();
        QApplication::processEvents();
        mvt.ajouter();
        ASSERT_TRUE(mvt.enSaisie());
        EXPECT_EQ(mvt.Numero->text(), QStringLiteral("1"));
        mvt.CodeArticle->setEditText(QStringLiteral("VIS"));
        mvt.codeQuitte();
        EXPECT_EQ(mvt.Champs->DesignationArticle->text(), QStringLiteral("Vis inox"));
        EXPECT_EQ(mvt.Champs->PU_TTC->text(), QStringLiteral("150000,00"));   // shown as it is
        mvt.Quantite->setText(QStringLiteral("20"));
        mvt.CoutUnitaire->setText(QStringLiteral("2,00"));
        EXPECT_EQ(mvt.EnStock->text(), QStringLiteral("20,00"));
        capturer(mvt, "mouvements_stock");
        mvt.valider();
        EXPECT_FALSE(mvt.enSaisie());
        mvt.ajouter();
        mvt.CodeArticle->setEditText(QStringLiteral("VIS"));
        mvt.codeQuitte();
        mvt.OptionSortie->setChecked(true);
        mvt.Quantite->setText(QStringLiteral("5"));
        EXPECT_EQ(mvt.EnStock->text(), QStringLiteral("15,00"));
        // A typed price at the movement window's limit becomes 0.
        mvt.Champs->PU_TTC->setFocus();
        mvt.Champs->PU_TTC->selectAll();
        QTest::keyClicks(mvt.Champs->PU_TTC, QStringLiteral("100000"));
        EXPECT_EQ(mvt.Champs->PU_TTC->text(), QStringLiteral("0"));
        QTest::keyClicks(mvt.Champs->PU_TTC, QStringLiteral("9"));
        mvt.valider();
    }
    EXPECT_EQ(article("VIS").Stock, 15.0);
    EXPECT_EQ(article("VIS").PrixTTC, 9.0);

    {
        ListeMvtStock liste(ctx());
        liste.show();
        liste.CodeArticle->setEditText(QStringLiteral("VIS"));
        EXPECT_EQ(liste.NomArticle->text(), QStringLiteral("Vis inox"));
        liste.lister();
        Grille& g = *liste.ListeMouvements;
        ASSERT_EQ(g.NombreLignes(), 4);
        EXPECT_EQ(g.Texte(4, 2), QStringLiteral("-5,00"));
        EXPECT_EQ(g.Texte(3, 3), QStringLiteral("Ventes -->"));
        EXPECT_EQ(g.Texte(4, 3), QStringLiteral("0,00"));
        EXPECT_EQ(g.Texte(4, 4), QStringLiteral("15,00"));
        EXPECT_TRUE(g.EstLien(1, 1));
        capturer(liste, "liste_mvt_stock");
    }

    Inventaire inventaire(ctx());
    inventaire.resize(900, 500);
    inventaire.show();
    QApplication::processEvents();
    Grille& g = *inventaire.ListeArticles;
    ASSERT_EQ(g.NombreLignes(), 1);
    EXPECT_EQ(g.Texte(1, 1), QStringLiteral("VIS"));
    EXPECT_TRUE(inventaire.ValeurDuStock->text().startsWith(QStringLiteral("Valeur du stock : 30,00")))
        << inventaire.ValeurDuStock->text().toStdString();
    capturer(inventaire, "inventaire");
    inventaire.imprimer();
    EXPECT_EQ(inventaire.Imprimer->text(), QStringLiteral("Consulter"));
    QApplication::processEvents();
    capturer(inventaire, "inventaire_apercu");
    const QString pdf = CheminCapture(QStringLiteral("tarvo-inventaire.pdf"));
    ASSERT_TRUE(EcrirePDF(*inventaire.document(), pdf, QStringLiteral("Inventaire")));
    const std::vector<PagePdf> pages = lirePdf(pdf);
    ASSERT_EQ(pages.size(), 1u);
    for (const char* mot : {"INVENTAIRE", "14/12/26", "Code", "Libellé", "Quantité", "Valeur", "VIS", "stock", ":"})
        EXPECT_TRUE(pages[0].trouver(QString::fromUtf8(mot))) << mot;
    const MotPdf* titre = pages[0].trouver(QStringLiteral("INVENTAIRE"));
    ASSERT_TRUE(titre);
    EXPECT_NEAR(titre->haut, 3.6, 0.4);
    inventaire.imprimer();
    EXPECT_EQ(inventaire.Imprimer->text(), QStringLiteral("Imprimer"));

    // An inventory that cannot be worked out is said, and lists no article
    // and no stock value, never a value of nothing.
    FermeBoites boites;
    {
        const PanneLecture panne(
            EchouerSur(AppelLecture::Ouverture, CheminFichier(ctx(), Fic_Articles).filename().string(), EIO, 1, true));
        inventaire.remplir();
        EXPECT_GT(panne.echecs(), 0);
    }
    EXPECT_EQ(boites.textes.size(), 1) << boites.textes.join(" | ").toStdString();
    EXPECT_EQ(g.NombreLignes(), 0);
    EXPECT_TRUE(inventaire.ValeurDuStock->text().isEmpty()) << inventaire.ValeurDuStock->text().toStdString();
}

// A movement that the disk refuses (the movements file full) is said failed
// with the stock as it was, and the window keeps what was typed; saved again
// once the disk takes it, it moves the stock once.
TEST_F(FenetresArticles, UnMouvementRefuseParLeDisqueGardeSaSaisieEtPasseUneFoisEnsuite)
{
    Enr_Article a;
    a.Code = "VIS";
    a.Designation = "Vis";
    int16_t n = 0;
    ASSERT_FALSE(EcrireArticle(ctx(), n, a));
    MouvementsStock mvt(ctx());
    mvt.show();
    QApplication::processEvents();
    mvt.ajouter();
    mvt.CodeArticle->setEditText(QStringLiteral("VIS"));
    mvt.codeQuitte();
    mvt.Quantite->setText(QStringLiteral("20"));
    const std::string mouvements = CheminFichier(ctx(), Fic_MouvementsStock).filename().string();
    QStringList textes;
    {
        const PanneLecture disquePlein(EchouerSur(AppelLecture::Ecriture, mouvements, ENOSPC, 1, true));
        FermeBoites boites;
        mvt.valider();
        attendre();
        textes = boites.textes;
    }
    ASSERT_EQ(textes.size(), 1) << textes.join(" | ").toStdString();
    EXPECT_TRUE(textes[0].contains(QString::fromStdString(mouvements))) << textes[0].toStdString();
    EXPECT_EQ(article("VIS").Stock, 0.0);
    EXPECT_TRUE(mvt.enSaisie());
    EXPECT_EQ(mvt.Quantite->text(), QStringLiteral("20"));
    {
        FermeBoites boites;
        mvt.valider();
        attendre();
        EXPECT_TRUE(boites.textes.isEmpty()) << boites.textes.join(" | ").toStdString();
    }
    EXPECT_FALSE(mvt.enSaisie());
    EXPECT_EQ(article("VIS").Stock, 20.0);
}

// An article that could not be read, or whose accounts could not be, is
// never saved from the boxes that do not show it: a new movement on its code
// reads it again at the save (its designation and price would go), and
// neither the article window nor a stored movement opens it for editing on
// its emptied accounts.
TEST_F(FenetresArticles, UnArticleIllisibleNEstJamaisReecritDepuisLesChamps)
{
    Enr_Article a;
    a.Code = "VIS";
    a.Designation = "Vis inox";
    a.PrixTTC = 12.5;
    for (int16_t& c : a.Comptes) ASSERT_FALSE(IndexCompteGSaisi(ctx(), "706", c));
    int16_t n = 0;
    ASSERT_FALSE(EcrireArticle(ctx(), n, a));
    const std::string articles = CheminFichier(ctx(), Fic_Articles).filename().string();
    const std::string plan = CheminFichier(ctx(), Fic_ComptesGeneraux).filename().string();
    FermeBoites boites;
    {
        MouvementsStock mvt(ctx());
        mvt.show();
        mvt.ajouter();
        mvt.CodeArticle->setEditText(QStringLiteral("VIS"));
        {
            const PanneLecture panne(EchouerSur(AppelLecture::Lecture, articles, EIO, 1, true));
            mvt.codeQuitte();
            EXPECT_GT(panne.echecs(), 0);
        }
        mvt.Quantite->setText(QStringLiteral("20"));
        for (QLineEdit* c : mvt.Champs->Compte) c->setText(QStringLiteral("706"));
        mvt.valider();
        EXPECT_EQ(article("VIS").Stock, 0.0);
        EXPECT_EQ(mvt.Champs->DesignationArticle->text(), QStringLiteral("Vis inox"));
        mvt.valider();
        EXPECT_FALSE(mvt.enSaisie());
        EXPECT_EQ(article("VIS").Stock, 20.0);
        EXPECT_EQ(droiteSansBlancs(article("VIS").Designation), "Vis inox");

        mvt.Numero->setText(QStringLiteral("1"));
        {
            const PanneLecture panne(EchouerSur(AppelLecture::Lecture, plan, EIO, 1, true));
            mvt.modifier();
            EXPECT_GT(panne.echecs(), 0);
        }
        EXPECT_FALSE(mvt.enSaisie());
        mvt.modifier();
        EXPECT_TRUE(mvt.enSaisie());
        EXPECT_EQ(mvt.Champs->Compte[0]->text(), QStringLiteral("706"));
        mvt.abandonner();
    }
    GestionArticles fiche(ctx());
    fiche.show();
    {
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, plan, EIO, 1, true));
        fiche.CodeArticle->setEditText(QStringLiteral("VIS"));
        EXPECT_GT(panne.echecs(), 0);
    }
    EXPECT_TRUE(fiche.Champs->Compte[0]->text().isEmpty());
    fiche.Cmd_Modifier->click();
    EXPECT_TRUE(fiche.Cmd_Valider->isEnabled());
    EXPECT_EQ(fiche.Champs->Compte[0]->text(), QStringLiteral("706"));
    fiche.abandonner();
    EXPECT_GE(boites.textes.size(), 3);
}

// The "*" lookup of an article of another commercial dossier shows it whole
// or not at all: with the analytic chart refused as its boxes are filled,
// Valider looks for it again rather than make the article without its
// accounts, and the article made carries them.
TEST_F(FenetresArticles, UneEtoileSurUnPlanIllisibleNeFaitPasLArticleSansSesComptes)
{
    Enr_Article boulon;
    boulon.Code = "BOULON";
    boulon.Designation = "Boulon M8";
    boulon.PrixTTC = 0.5;
    boulon.EnVente = "O";
    boulon.CompteA = 1;   // ANI
    for (int16_t& c : boulon.Comptes) ASSERT_FALSE(IndexCompteGSaisi(ctx(), "706", c));
    Enr_DossierCommercial aut = ctx().DossierCommercialCourant;
    aut.Code = "AUT";
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_DossiersCommerciaux));
    ASSERT_FALSE(ctx().fichier(Fic_DossiersCommerciaux).ecrire(ctx().NombreDossiersCommerciaux + 1, aut));
    FermerFichier(ctx(), Fic_DossiersCommerciaux);
    ASSERT_FALSE(ecrireFichierAtomique(ctx().CheminDossier / "C983_CAR.AUT", "BOULON  "));
    ASSERT_FALSE(ecrireFichierAtomique(ctx().CheminDossier / "ARTIC_55.AUT", ecrire(boulon)));
    const std::string plan = CheminFichier(ctx(), Fic_ComptesAnalytiques).filename().string();

    MouvementsStock mvt(ctx());
    mvt.show();
    mvt.ajouter();
    ASSERT_TRUE(mvt.enSaisie());
    mvt.CodeArticle->setEditText(QStringLiteral("BOULON"));
    FermeBoites boites;
    {
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, plan, EIO, 1, true));
        QTest::keyClick(mvt.CodeArticle->lineEdit(), '*');
        EXPECT_GT(panne.echecs(), 0);
    }
    EXPECT_EQ(boites.textes.size(), 1) << boites.textes.join(" | ").toStdString();
    mvt.codeQuitte();
    mvt.Quantite->setText(QStringLiteral("5"));
    mvt.valider();
    if (NumeroArticleLu(ctx(), "BOULON") == 0) {
        EXPECT_TRUE(mvt.enSaisie());
        EXPECT_EQ(mvt.Champs->LeCompteA->text(), QStringLiteral("ANI"));
        mvt.valider();
    }
    EXPECT_FALSE(mvt.enSaisie()) << boites.textes.join(" | ").toStdString();
    const Enr_Article fait = article("BOULON");
    EXPECT_EQ(fait.CompteA, 1);
    EXPECT_EQ(fait.Comptes[0], boulon.Comptes[0]);
    EXPECT_EQ(fait.Stock, 5.0);
}

// An articles or stock movements file that cannot be opened (a folder in its
// place: read as root in CI, permission bits would not stop it) is named
// when a window counts or lists its records: no new record is started under
// a number that a stale count gives, no list shows part of a file.
TEST_F(FenetresArticles, UnFichierIllisibleEstNommeParLaFenetre)
{
    Enr_Article a;
    a.Code = "VIS";
    int16_t n = 0;
    ASSERT_FALSE(EcrireArticle(ctx(), n, a));
    GestionArticles fiche(ctx());
    MouvementsStock mouvements(ctx());
    RechercheArticle recherche(ctx(), true);
    for (QWidget* w : std::initializer_list<QWidget*>{&fiche, &mouvements, &recherche}) w->show();
    QApplication::processEvents();
    struct Cas {
        const char* fenetre;
        int fichier;
        std::function<void()> action;
        std::function<bool()> enSaisie;
    };
    const Cas cas[] = {
        {"GestionArticles", Fic_Articles, [&] { fiche.ajouter(); }, [&] { return fiche.enSaisie(); }},
        {"MouvementsStock", Fic_MouvementsStock, [&] { mouvements.ajouter(); }, [&] { return mouvements.enSaisie(); }},
        {"RechercheArticle", Fic_Articles, [&] { recherche.rechercher(); },
         [&] { return recherche.ListeArticles->NombreLignes() != 0; }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.fenetre);
        const std::filesystem::path chemin = CheminFichier(ctx(), c.fichier);
        const std::string octets = lireTexteBrut(chemin);
        std::filesystem::remove(chemin);
        std::filesystem::create_directory(chemin);
        QStringList textes;
        {
            FermeBoites boites;
            c.action();
            textes = boites.textes;
        }
        std::filesystem::remove(chemin);
        ecrireTexteBrut(chemin, octets);
        ASSERT_EQ(textes.size(), 1);
        EXPECT_TRUE(textes[0].contains(QString::fromStdString(chemin.filename().string()))) << textes[0].toStdString();
        EXPECT_FALSE(c.enSaisie());
    }
}

// An article code whose lookup cannot be read is said, naming the index of
// the codes: the article window offers nothing to modify, and the list of
// movements says the failure rather than an article missing.
TEST_F(FenetresArticles, UnIndexIllisibleEstDitParLesFenetresDArticles)
{
    Enr_Article a;
    a.Code = "VIS";
    a.Designation = "Vis inox";
    int16_t n = 0;
    ASSERT_FALSE(EcrireArticle(ctx(), n, a));
    const std::string index = CheminFichier(ctx(), Fic_CodesArticles).filename().string();

    GestionArticles fiche(ctx());
    fiche.show();
    EXPECT_TRUE(UnSeulAvisNommant(
        BoitesSousPanneLecture(index, [&] { fiche.CodeArticle->setEditText(QStringLiteral("VIS")); }), index));
    EXPECT_FALSE(fiche.Cmd_Modifier->isEnabled());

    ListeMvtStock liste(ctx());
    liste.show();
    liste.CodeArticle->setEditText(QStringLiteral("VIS"));
    EXPECT_EQ(liste.NomArticle->text(), QStringLiteral("Vis inox"));
    EXPECT_TRUE(UnSeulAvisNommant(BoitesSousPanneLecture(index, [&] { liste.Lister->click(); }), index));
    EXPECT_EQ(liste.ListeMouvements->NombreLignes(), 0);
    liste.Lister->click();
    EXPECT_EQ(liste.ListeMouvements->NombreLignes(), 2);   // no movement: the sales and the stock
}

TEST_F(FenetresArticles, LeSelecteurRendLeCodeChoisiEtLaConsultationRien)
{
    Enr_Article a;
    a.Code = "VIS";
    a.Designation = "Vis inox";
    int16_t n = 0;
    ASSERT_FALSE(EcrireArticle(ctx(), n, a));
    a.Code = "RETIRE";
    a.Designation = "Ecrou";
    a.EnVente = "N";
    n = 0;
    ASSERT_FALSE(EcrireArticle(ctx(), n, a));

    ctx().ModeRecherche = kRechercheArticlesEnVente;
    RechercheArticle f(ctx(), false);
    f.show();
    EXPECT_TRUE(f.Check_EnVente->isChecked());
    f.rechercher();
    ASSERT_EQ(f.ListeArticles->NombreLignes(), 1);
    f.Check_EnVente->setChecked(false);
    f.rechercher();
    ASSERT_EQ(f.ListeArticles->NombreLignes(), 2);
    EXPECT_TRUE(f.ListeArticles->EstLien(1, 1));
    capturer(f, "recherche_article");
    f.Extrait->setText(QStringLiteral("INOX"));
    f.rechercher();
    ASSERT_EQ(f.ListeArticles->NombreLignes(), 1);
    f.choisir(1);
    EXPECT_EQ(ctx().CodeChoisi, "VIS");

    ctx().ModeRecherche = kRechercheAucune;
    RechercheArticle consultation(ctx(), false);
    consultation.rechercher();
    consultation.choisir(1);
    EXPECT_EQ(ctx().CodeChoisi, "");
    EXPECT_FALSE(consultation.ListeArticles->EstLien(1, 1));
}
