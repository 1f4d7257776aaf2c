// The order window, the order list with its transfer, and the order picker,
// driven as a user drives them.
#include "support/dossier_factures.h"
#include "support/captures.h"

#include "common/texte.h"
#include "platform/grille.h"
#include "platform/passage_fenetres.h"
#include "sales/facture.h"
#include "sales/articles.h"
#include "sales/transfert_commandes.h"
#include "sales/ui/gestion_factures.h"
#include "sales/ui/transfert_commandes.h"
#include "storage/registre.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

void taper(QWidget* w, const QString& texte)
{
    w->setFocus();
    if (auto* l = qobject_cast<QLineEdit*>(w)) l->selectAll();
    QTest::keyClicks(w, texte);
}

// Closes the next `n` modal boxes as they open and keeps their texts; gives
// up after two seconds.
std::shared_ptr<QStringList> fermerBoites(int n)
{
    auto textes = std::make_shared<QStringList>();
    auto essais = std::make_shared<int>(100);
    auto essai = std::make_shared<std::function<void()>>();
    *essai = [n, textes, essais, essai] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            QString t;
            for (QLabel* l : m->findChildren<QLabel*>()) t += l->text();
            *textes << t;
            if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
            else m->close();
        }
        if (textes->size() < n && --*essais > 0) QTimer::singleShot(20, *essai);
    };
    QTimer::singleShot(20, *essai);
    return textes;
}

} // namespace

class FenetresCommandes : public DossierFactures {
protected:
    void SetUp() override
    {
        DossierFactures::SetUp();
        ctx().DateDuJour = "20/03/05";
        for (const int f : {Fic_Commandes, Fic_LignesCommandes}) {
            ASSERT_FALSE(OuvrirFichier(ctx(), f));
            FermerFichier(ctx(), f);
        }
    }
    // A saved order of `lignes` lines of article A for customer `code`.
    int16_t commande(const std::string& code, int lignes)
    {
        SaisieFacture s;
        NouvelleFacture(ctx(), s, "15/03/05", GenrePiece::Commande);
        s.codeClient = code;
        s.nom = "CLIENT " + code;
        s.adresse3 = "75000 PARIS";
        for (int k = 0; k < lignes; ++k) s.lignes.push_back(ligne("A", 1, 10.0));
        return enregistrer(s).numero;
    }
    Enr_PieceVente lirePiece(int16_t n)
    {
        Enr_PieceVente e;
        EXPECT_FALSE(OuvrirFichier(ctx(), Fic_Commandes));
        EXPECT_FALSE(ctx().fichier(Fic_Commandes).lire(n, e));
        FermerFichier(ctx(), Fic_Commandes);
        return e;
    }
};

TEST_F(FenetresCommandes, UneCommandeSaisieNeBougeNiStockNiSoldeEtSeFermeApresTransfert)
{
    const int16_t a = ajouterArticle("A", 10.0, 0, 4.0);
    GestionFactures f(ctx(), nullptr, GenrePiece::Commande);
    QStringList questions;
    f.questionner = [&](int numero, const QString&, bool) {
        questions << QString::number(numero);
        return false;
    };
    f.resize(1000, 600);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    EXPECT_EQ(f.objectName(), "GestionCommandes");
    EXPECT_TRUE(f.windowTitle().startsWith("Gestion des commandes - Dossier ABC"));
    EXPECT_EQ(f.NumeroFacture->objectName(), "NumeroCommande");
    EXPECT_FALSE(f.EcheanceReglement->isVisible());
    EXPECT_FALSE(f.Contrepasser->isVisible());
    EXPECT_FALSE(f.Dupliquer->isVisible());
    EXPECT_EQ(f.Onglet->tabText(1), "Comman&de");

    f.AjouterFacture->click();
    ASSERT_TRUE(f.enSaisie());
    EXPECT_EQ(f.NumeroFacture->text(), "1");
    taper(f.CodeClient->lineEdit(), QStringLiteral("dupont"));
    taper(f.NomClient, QStringLiteral("Dupont"));
    // Valider without a line: refused before anything is written.
    const auto sansLigne = fermerBoites(1);
    f.Valider->click();
    EXPECT_EQ(sansLigne->size(), 1);
    EXPECT_TRUE(f.enSaisie());
    EXPECT_EQ(ctx().NombreClients, 0);
    EXPECT_EQ(ctx().NombreCommandes, 0);

    f.Onglet->setCurrentIndex(1);
    f.AjouterLigne->click();
    taper(f.CodeArticle->lineEdit(), QStringLiteral("A"));
    QTest::keyClick(f.CodeArticle->lineEdit(), Qt::Key_Tab);
    taper(f.Quantite, QStringLiteral("3"));
    QTest::keyClick(f.Quantite, Qt::Key_Return);
    f.grab().save(CheminCapture(QStringLiteral("gestion_commandes.png")));
    f.Valider->click();
    EXPECT_FALSE(f.enSaisie());
    EXPECT_EQ(ctx().NombreCommandes, 1);
    EXPECT_EQ(ctx().NombreEcritures, 0);
    EXPECT_DOUBLE_EQ(article(a).Stock, 4.0);
    EXPECT_FALSE(questions.contains("133") || questions.contains("132"));   // no deposit window, no printing here

    // Transferred, the order no longer opens: message 153 in the program's box.
    CommandeTransferee t;
    ASSERT_FALSE(TransfererCommande(ctx(), 1, "20/03/05", "20/04/05", "", t));
    const auto boite = fermerBoites(1);
    f.NumeroFacture->setText(QStringLiteral("0001"));
    f.Modifier->click();
    EXPECT_FALSE(f.enSaisie());
    EXPECT_EQ(f.NumeroFacture->text(), "1");
    ASSERT_EQ(boite->size(), 1);
    // This dossier has no catalogue: the box names message 153 by its number.
    EXPECT_TRUE(boite->at(0).contains("1153")) << boite->at(0).toStdString();
}

TEST_F(FenetresCommandes, LaListeTransfereLesCommandesChoisiesEtSupprimeSansAcompte)
{
    ajouterArticle("A", 10.0, 0, 10.0);
    const int16_t n1 = commande("DUPONT", 2), n2 = commande("MARTIN", 1), n3 = commande("BERNARD", 1);
    TransfertCommandes w(ctx());
    QStringList questions;
    w.questionner = [&](int numero, const QString&, bool) {
        questions << QString::number(numero);
        return true;
    };
    w.resize(900, 400);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_EQ(w.ListeCommandes->NombreLignes(), 3);
    // Rows sorted by customer code.
    EXPECT_EQ(w.ListeCommandes->Texte(3, 1), "BERNAR");
    EXPECT_EQ(w.ListeCommandes->Texte(6, 3), "10,00");
    EXPECT_TRUE(w.ListeCommandes->EstLien(2, 1));
    EXPECT_TRUE(w.ListeCommandes->EstLien(3, 1));
    EXPECT_EQ(w.DateFacturation->text(), "20/03/05");
    w.grab().save(CheminCapture(QStringLiteral("transfert_commandes.png")));

    // Delete on BERNARD's row (order 3), then DUPONT and MARTIN transferred together.
    w.supprimerCommande(1);
    EXPECT_EQ(droiteSansBlancs(lirePiece(n3).Echeance), "F0");
    ASSERT_EQ(w.ListeCommandes->NombreLignes(), 2);
    w.ListeCommandes->DefinirSelection(1, true);
    w.ListeCommandes->DefinirSelection(2, true);
    w.Transferer->click();
    EXPECT_EQ(questions.join(','), "129,130,130");
    EXPECT_EQ(ctx().NombreFactures, 2);
    EXPECT_EQ(droiteSansBlancs(lirePiece(n1).Echeance), "F1");
    EXPECT_EQ(droiteSansBlancs(lirePiece(n2).Echeance), "F2");
    EXPECT_EQ(w.ListeCommandes->NombreLignes(), 0);

    // A date outside the year refuses before any transfer.
    w.DateFacturation->setText(QStringLiteral("01/01/06"));
    const auto boites = fermerBoites(2);
    w.Transferer->click();
    EXPECT_EQ(boites->size(), 2);   // 202 then 37
    EXPECT_EQ(ctx().NombreFactures, 2);
    commande("DURAND", 1);
    w.RemplirListeCommandes();
    ASSERT_EQ(w.ListeCommandes->NombreLignes(), 1);
    ViderListesCommandes();   // as the order window's save does
    EXPECT_EQ(w.ListeCommandes->NombreLignes(), 0);
}

TEST_F(FenetresCommandes, LeSelecteurRendLeNumeroChoisi)
{
    ajouterArticle("A", 10.0);
    commande("DUPONT", 1);
    commande("MARTIN", 1);
    bool supprimee = false;
    ASSERT_FALSE(SupprimerCommande(ctx(), 1, supprimee));
    commande("BERNARD", 1);
    struct Cas { const char* typee; int ligne; };
    for (const Cas c : {Cas{"2", 2}, Cas{"0002", -1}, Cas{"1", -1}}) {
        SCOPED_TRACE(c.typee);
        ctx().CommandeFeuille = c.typee;
        TransfertCommandes_Saisie p(ctx());
        p.activer();
        ASSERT_EQ(p.ListeCommandes->NombreLignes(), 2);   // the deleted order is not listed
        EXPECT_EQ(p.ListeCommandes->LigneSelectionnee(), c.ligne);
        EXPECT_FALSE(p.ListeCommandes->EstLien(3, 1));
        if (c.ligne > 0) {
            p.grab().save(CheminCapture(QStringLiteral("transfert_commandes_saisie.png")));
            QTest::keyClick(p.ListeCommandes, Qt::Key_Return);
            EXPECT_EQ(ctx().CodeChoisi, "2");
        } else {
            QTest::keyClick(p.ListeCommandes, Qt::Key_Return);   // no current row: nothing
            EXPECT_EQ(ctx().CodeChoisi, "");
        }
    }
}
