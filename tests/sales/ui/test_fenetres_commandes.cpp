// The order window, the order list with its transfer, and the order picker,
// driven as a user drives them.
#include "support/dossier_factures.h"
#include "support/numeros_codes.h"
#include "support/captures.h"

#include "common/cp1252.h"
#include "common/texte.h"
#include "parties/clients.h"
#include "platform/fenetres.h"
#include "platform/grille.h"
#include "platform/passage_fenetres.h"
#include "sales/facture.h"
#include "sales/articles.h"
#include "sales/transfert_commandes.h"
#include "sales/ui/gestion_factures.h"
#include "sales/ui/impression_pieces.h"
#include "sales/ui/transfert_commandes.h"
#include "storage/registre.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <fstream>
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

// The main window as the order list sees it: it notes the windows brought
// forward and the values handed over with them.
class HoteNotant : public HoteFenetres {
public:
    HoteNotant() { DefinirHotePrincipal(this); }
    ~HoteNotant() override { DefinirHotePrincipal(nullptr); }
    QWidget* amenerAuPremierPlan(const QString& nom, const ProprietesFenetre& proprietes) override
    {
        amenees << nom;
        derniersProprietes = proprietes;
        return &m_fenetre;
    }
    QWidget* fenetreOuverte(const QString&) const override { return nullptr; }
    void ecrireIndication(const QString&) override {}
    void AfficherTitreFenetrePrincipale() override {}
    QMdiArea* zoneDocuments() const override { return nullptr; }
    QStringList amenees;
    ProprietesFenetre derniersProprietes;

private:
    QWidget m_fenetre;
};

// The deposit window as the order window sees it: registered for the time
// of a test, it notes how often it is opened.
struct FenetreAcomptesNotee {
    FenetreAcomptesNotee()
    {
        enregistrerFenetre(NomFenetre::GestionAcomptes, [this](const DemandeFenetre&) { ++ouvertures; });
    }
    ~FenetreAcomptesNotee() { retirerFenetre(NomFenetre::GestionAcomptes); }
    int ouvertures = 0;
};

void cliquer(Grille& g, int colonne, int ligne)
{
    const QRect cellule = g.RectCellule(colonne, ligne);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.viewport()->mapFrom(&g, cellule.center()));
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
    installerDonnees();   // the first catalogue, for message 104
    const int16_t a = ajouterArticle("A", 10.0, 0, 4.0);
    const FenetreAcomptesNotee acomptes;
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
    // Valider without a line: message 104, no order, but the new customer
    // typed in it is created, and the window is back in browse mode.
    const auto sansLigne = fermerBoites(1);
    f.Valider->click();
    ASSERT_EQ(sansLigne->size(), 1);
    EXPECT_TRUE(sansLigne->at(0).contains(QStringLiteral("sans ligne"))) << sansLigne->at(0).toStdString();
    EXPECT_FALSE(f.enSaisie());
    EXPECT_EQ(ctx().SaisieEnCours, 0);
    EXPECT_EQ(ctx().NombreClients, 1);
    EXPECT_EQ(NumeroClientLu(ctx(), "DUPONT"), 1);
    EXPECT_EQ(ctx().NombreCommandes, 0);
    EXPECT_GE(f.CodeClient->findText(QStringLiteral("DUPONT")), 0);
    EXPECT_TRUE(questions.isEmpty());   // nothing saved: nothing offered

    f.activateWindow();   // back from the message box
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.AjouterFacture->click();
    ASSERT_TRUE(f.enSaisie());
    EXPECT_EQ(f.NumeroFacture->text(), "1");
    taper(f.CodeClient->lineEdit(), QStringLiteral("dupont"));
    f.LeTypeClient->setFocus();   // leaving the code shows the customer now known
    EXPECT_EQ(f.NomClient->text(), "DUPONT");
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
    // The deposit offer, the print offer, then the PDF offer, all answered No.
    EXPECT_EQ(questions, QStringList({"133", "132", "135"})) << questions.join(',').toStdString();
    EXPECT_EQ(acomptes.ouvertures, 0);

    // Transferred, the order no longer opens: message 153 in the program's box.
    CommandeTransferee t;
    ASSERT_FALSE(TransfererCommande(ctx(), 1, "20/03/05", "20/04/05", "", t));
    const auto boite = fermerBoites(1);
    f.NumeroFacture->setText(QStringLiteral("0001"));
    f.Modifier->click();
    EXPECT_FALSE(f.enSaisie());
    EXPECT_EQ(f.NumeroFacture->text(), "1");
    ASSERT_EQ(boite->size(), 1);
    EXPECT_TRUE(boite->at(0).contains(QStringLiteral("transférée dans la facture n° 1"))) << boite->at(0).toStdString();
}

// After an order is saved the window offers to print it, copy after copy,
// and when nothing was printed to save it as PDF. The boxes are left in the
// capture folder for a person to read.
TEST_F(FenetresCommandes, LEnregistrementProposeLImpressionPuisLePdf)
{
    std::ofstream(m_programme / "Messages.HP2", std::ios::binary | std::ios::app)
        << utf8VersCp1252("132=Imprimer la commande n° <Parametre1> ?\r\n"
                          "133=La commande n° <Parametre1> n'est pas entièrement réglée. Enregistrer un acompte ?\r\n"
                          "134=Imprimer un autre exemplaire de la commande n° <Parametre1> ?\r\n"
                          "135=Enregistrer la commande n° <Parametre1> au format PDF ?\r\n");
    int imprimees = 0;
    DefinirImprimanteDocuments([&](const DocumentImpression&, QWidget*, bool) {
        ++imprimees;
        return ResultatImpression{};
    });
    ajouterArticle("A", 10.0);
    const FenetreAcomptesNotee acomptes;
    GestionFactures f(ctx(), nullptr, GenrePiece::Commande);
    f.resize(1000, 600);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    const auto saisir = [&](const QString& code) {
        f.activateWindow();   // back from the boxes of the last save
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        f.AjouterFacture->click();
        taper(f.CodeClient->lineEdit(), code);
        taper(f.NomClient, code);
        f.Onglet->setCurrentIndex(1);
        f.AjouterLigne->click();
        taper(f.CodeArticle->lineEdit(), QStringLiteral("A"));
        QTest::keyClick(f.CodeArticle->lineEdit(), Qt::Key_Tab);
        taper(f.Quantite, QStringLiteral("2"));
        QTest::keyClick(f.Quantite, Qt::Key_Return);
    };
    // Answers the boxes in turn, noting each text and whether Yes is its
    // default; a box beyond those expected is noted and closed.
    struct Reponse { const char* capture; bool oui; };
    QStringList vues;
    QTimer veille;
    std::vector<Reponse> reponses;
    QObject::connect(&veille, &QTimer::timeout, [&] {
        QWidget* modale = QApplication::activeModalWidget();
        if (!modale || !modale->isVisible()) return;
        auto* boite = qobject_cast<QMessageBox*>(modale);
        if (!boite || reponses.empty()) {
            vues << QStringLiteral("inattendue : ") + (boite ? boite->text() : modale->windowTitle());
            modale->close();
            return;
        }
        const Reponse r = reponses.front();
        reponses.erase(reponses.begin());
        vues << boite->text() + (boite->defaultButton() == boite->button(QMessageBox::Yes) ? " [Oui]" : " [Non]");
        boite->grab().save(CheminCapture(QString::fromLatin1(r.capture)));
        boite->button(r.oui ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    veille.start(20);
    const auto repondre = [&](std::vector<Reponse> suite) { reponses = std::move(suite); };

    saisir(QStringLiteral("DUPONT"));
    repondre({{"commande_question_acompte.png", false},
              {"commande_question_imprimer.png", true},
              {"commande_question_autre_exemplaire.png", false}});
    f.Valider->click();
    EXPECT_EQ(vues, QStringList({"La commande n° 1 n'est pas entièrement réglée. Enregistrer un acompte ? [Non]",
                                 "Imprimer la commande n° 1 ? [Oui]",
                                 "Imprimer un autre exemplaire de la commande n° 1 ? [Oui]"}))
        << vues.join('|').toStdString();
    EXPECT_EQ(imprimees, 1);
    EXPECT_FALSE(f.enSaisie());

    vues.clear();
    saisir(QStringLiteral("MARTIN"));
    repondre({{"commande_question_acompte_2.png", false},
              {"commande_question_imprimer_2.png", false},
              {"commande_question_pdf.png", false}});
    f.Valider->click();
    EXPECT_EQ(vues, QStringList({"La commande n° 2 n'est pas entièrement réglée. Enregistrer un acompte ? [Non]",
                                 "Imprimer la commande n° 2 ? [Oui]",
                                 "Enregistrer la commande n° 2 au format PDF ? [Oui]"}))
        << vues.join('|').toStdString();
    EXPECT_EQ(imprimees, 1);
    EXPECT_EQ(ctx().NombreCommandes, 2);
    EXPECT_EQ(acomptes.ouvertures, 0);
    DefinirImprimanteDocuments({});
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

// The two links of a row act apart: the order number shows the order, the
// customer code opens the customer's history on the donations tab, and
// neither click runs the other's action.
TEST_F(FenetresCommandes, ChaqueLienDeLaListeOuvreSaSeuleFenetre)
{
    ajouterArticle("A", 10.0);
    const int16_t n = commande("DUPONT", 1);
    HoteNotant hote;
    for (const char* nom : {"VoirCommande", "RechercheClient"})
        EnregistrerFenetre(QString::fromLatin1(nom), [](Contexte&, const ProprietesFenetre&) { return new QWidget; });
    {
        TransfertCommandes w(ctx());
        w.resize(900, 400);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        ASSERT_EQ(w.ListeCommandes->NombreLignes(), 1);
        ASSERT_TRUE(w.ListeCommandes->EstLien(3, 1));

        cliquer(*w.ListeCommandes, 3, 1);
        EXPECT_EQ(hote.amenees, QStringList{"RechercheClient"});
        EXPECT_EQ(hote.derniersProprietes.value("TypeRecherche").toInt(), 2);
        EXPECT_EQ(ctx().CommandeFeuille, "DUPONT");
        EXPECT_EQ(ctx().NumeroAOuvrir, 0);
        ctx().CommandeFeuille.clear();

        hote.amenees.clear();
        QTest::qWait(QApplication::doubleClickInterval() + 50);   // two clicks, not one double click
        cliquer(*w.ListeCommandes, 2, 1);
        EXPECT_EQ(hote.amenees, QStringList{"VoirCommande"});
        EXPECT_EQ(ctx().NumeroAOuvrir, n);
        EXPECT_TRUE(ctx().CommandeFeuille.empty());
        ctx().NumeroAOuvrir = 0;

        // A click on a plain cell opens nothing.
        hote.amenees.clear();
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        cliquer(*w.ListeCommandes, 4, 1);
        EXPECT_TRUE(hote.amenees.isEmpty());
    }
    for (const char* nom : {"VoirCommande", "RechercheClient"}) RetirerFenetre(QString::fromLatin1(nom));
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
