// Window tests of the article, stock movement, movement list, inventory and
// article picker windows.
#include "support/dossier_tiers.h"
#include "support/captures.h"

#include "common/texte.h"
#include "platform/document_impression.h"
#include "platform/grille.h"
#include "platform/services_impression.h"
#include "platform/ui/lecture_pdf.h"
#include "sales/articles.h"
#include "sales/services_articles.h"
#include "sales/ui/champs_article.h"
#include "sales/ui/gestion_articles.h"
#include "sales/ui/listes_articles.h"
#include "sales/ui/mouvements_stock.h"
#include "storage/passage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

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
        EXPECT_FALSE(LireArticle(ctx(), NumeroArticle(ctx(), code), a));
        return a;
    }
};

} // namespace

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
