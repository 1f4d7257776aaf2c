// The invoice window driven as a user drives it.
#include "support/ouvreur_bureau.h"
#include "support/numeros_codes.h"
#include "support/dossier_factures.h"
#include "support/captures.h"
#include "support/modales.h"
#include "support/panne_lecture.h"
#include "support/systeme_impression_essai.h"

#include "common/cp1252.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "parties/clients.h"
#include "platform/passage_fenetres.h"
#include "platform/document_impression.h"
#include "platform/grille.h"
#include "sales/articles.h"
#include "sales/impression_pieces.h"
#include "sales/piece_vente.h"
#include "sales/ui/gestion_factures.h"
#include "storage/champ.h"
#include "storage/enr_dossier_commercial.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

void taper(QWidget* w, const QString& texte)
{
    w->setFocus();
    if (auto* l = qobject_cast<QLineEdit*>(w)) l->selectAll();
    QTest::keyClicks(w, texte);
}

// Shows the window, active, starts a new invoice and types `client` in its
// customer code.
void commencerFacture(GestionFactures& f, const QString& client)
{
    f.resize(1000, 600);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.AjouterFacture->click();
    ASSERT_TRUE(f.enSaisie());
    taper(f.CodeClient->lineEdit(), client);
}

// A new document for DUPONT, its customer left, on a new line whose article
// code receives `code` typed: the state in which an article is looked up.
// The window's questions go to `questions`, each as "number:text", and a new
// article's creation is accepted.
void commencerLigne(GestionFactures& f, const QString& code, QStringList& questions)
{
    f.questionner = [&questions](int numero, const QString& texte, bool) {
        questions << QString::number(numero) + ":" + texte;
        return numero == 131;
    };
    ASSERT_NO_FATAL_FAILURE(commencerFacture(f, QStringLiteral("DUPONT")));
    QTest::keyClick(f.CodeClient->lineEdit(), Qt::Key_Tab);
    f.Onglet->setCurrentIndex(1);
    f.AjouterLigne->click();
    ASSERT_TRUE(f.CodeArticle->isVisible());
    taper(f.CodeArticle->lineEdit(), code);
}

} // namespace

class FenetreFactures : public DossierFactures {
protected:
    void SetUp() override
    {
        DossierFactures::SetUp();
        ctx().DateDuJour = "15/03/05";
    }
    // Customer DUPONT SA (code DUPONT) on account 411, sector 1: its record.
    int16_t ajouterDupont()
    {
        Enr_Client dupont;
        dupont.Code = "DUPONT";
        dupont.Nom = "DUPONT SA";
        dupont.Adresse3 = "75000 PARIS";
        EXPECT_FALSE(IndexCompteGSaisi(ctx(), "411", dupont.CompteG));
        dupont.Secteur = 1;
        int16_t numero = 0;
        EXPECT_FALSE(AjouterClient(ctx(), dupont, numero));
        return numero;
    }
    // Another commercial dossier, AUT, whose articles and customers are these.
    void dossierAut(const std::vector<Enr_Article>& articles, const std::vector<Enr_Client>& clients = {})
    {
        Enr_DossierCommercial aut = ctx().DossierCommercialCourant;
        aut.Code = "AUT";
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_DossiersCommerciaux));
        ASSERT_FALSE(ctx().fichier(Fic_DossiersCommerciaux).ecrire(2, aut));
        FermerFichier(ctx(), Fic_DossiersCommerciaux);
        std::string index, fichier;
        for (const Enr_Article& a : articles) {
            index += ajusterTexte(a.Code, 8);
            fichier += ecrire(a);
        }
        ASSERT_FALSE(ecrireFichierAtomique(ctx().CheminDossier / "C983_CAR.AUT", index));
        ASSERT_FALSE(ecrireFichierAtomique(ctx().CheminDossier / "ARTIC_55.AUT", fichier));
        index.clear();
        fichier.clear();
        for (const Enr_Client& c : clients) {
            index += ajusterTexte(c.Code, 6);
            fichier += ecrire(c);
        }
        ASSERT_FALSE(ecrireFichierAtomique(ctx().CheminDossier / "C983_CCL.AUT", index));
        ASSERT_FALSE(ecrireFichierAtomique(ctx().CheminDossier / "CLIEN_55.AUT", fichier));
    }
};

TEST_F(FenetreFactures, UneFactureSaisieAuClavierEstEnregistreeEtSeModifie)
{
    const int16_t livre = ajouterArticle("LIVRE", 10.0, 1, 5.0);
    // The payment window, registered for this test only: whatever other
    // tests left in the registry, the payment offer is asked.
    int reglements = 0;
    enregistrerFenetre(NomFenetre::GestionRecouvrements, [&](const DemandeFenetre&) { ++reglements; });
    struct Retrait {
        ~Retrait() { retirerFenetre(NomFenetre::GestionRecouvrements); }
    } retrait;
    GestionFactures f(ctx());
    QStringList questions;
    f.questionner = [&](int numero, const QString& texte, bool) {
        questions << QString::number(numero) + ":" + texte;
        return false;
    };
    f.resize(1000, 600);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));   // focus changes run the fields' exit handling
    EXPECT_EQ(ctx().SaisieEnCours, 0);
    EXPECT_FALSE(f.Valider->isEnabled());

    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
    QApplication::sendEvent(f.NumeroFacture, &plus);   // "+": a new invoice
    ASSERT_TRUE(f.enSaisie());
    EXPECT_EQ(ctx().SaisieEnCours, 100);
    EXPECT_EQ(f.NumeroFacture->text(), "1");
    EXPECT_EQ(f.DateFacturation->text(), "15/03/05");
    EXPECT_EQ(f.CompteGClient->text(), "411");
    EXPECT_EQ(f.LeJournal->text(), "VT");

    taper(f.CodeClient->lineEdit(), QStringLiteral("dupont"));
    EXPECT_EQ(f.CodeClient->currentText(), "DUPONT");
    taper(f.NomClient, QStringLiteral("Dupont sa"));
    EXPECT_EQ(f.NomClient->text(), "DUPONT SA");
    taper(f.Adresse3, QStringLiteral("75000 paris"));

    f.Onglet->setCurrentIndex(1);
    f.AjouterLigne->click();
    ASSERT_EQ(f.ListeLignes->NombreLignes(), 1);
    ASSERT_TRUE(f.CodeArticle->isVisible());
    EXPECT_FALSE(f.CodeClient->isEnabled());   // a line locks the customer
    EXPECT_EQ(f.ListeLignes->Texte(kColCompteG, 1), "707");
    taper(f.CodeArticle->lineEdit(), QStringLiteral("livre"));
    QTest::keyClick(f.CodeArticle->lineEdit(), Qt::Key_Tab);   // leaving the code shows the article
    EXPECT_EQ(f.PU_TTC->text(), "10,00");
    EXPECT_EQ(f.CodeTVA->currentText(), "5.5");
    taper(f.Quantite, QStringLiteral("2"));
    EXPECT_EQ(f.ListeLignes->Texte(kColQuantite, 1), "2,00");
    EXPECT_EQ(f.ListeLignes->Texte(kColMontant, 1), "20,00");
    EXPECT_TRUE(f.TotalFacture->text().startsWith("20,00")) << f.TotalFacture->text().toStdString();
    taper(f.Reduction, QStringLiteral("150"));   // refused: back to 0
    EXPECT_EQ(f.Reduction->text(), "0");
    EXPECT_EQ(f.ListeLignes->Texte(kColRemise, 1), "0,00%");
    // The price is an amount box: a point is its comma, and leaving it
    // writes its cents; the weight takes whole grams only.
    taper(f.PU_TTC, QStringLiteral("12.5"));
    EXPECT_EQ(f.PU_TTC->text(), "12,5");
    const QString poids = f.PoidsUnitaire->text();
    taper(f.PoidsUnitaire, QStringLiteral("7,5"));
    EXPECT_EQ(f.PU_TTC->text(), "12,50");
    EXPECT_EQ(f.PoidsUnitaire->text(), "75");
    taper(f.PoidsUnitaire, poids);
    taper(f.PU_TTC, QStringLiteral("10"));

    f.grab().save(CheminCapture(QStringLiteral("gestion_factures.png")));
    QTest::keyClick(f.Quantite, Qt::Key_Return);   // Enter closes the line editor
    EXPECT_FALSE(f.CodeArticle->isVisible());

    f.Valider->click();
    EXPECT_FALSE(f.enSaisie());
    EXPECT_EQ(ctx().SaisieEnCours, 0);
    EXPECT_EQ(ctx().NombreFactures, 1);
    // The payment offer, then the print and PDF offers, all answered No.
    ASSERT_EQ(questions.size(), 3) << questions.join('|').toStdString();
    EXPECT_TRUE(questions[0].startsWith("136:"));
    EXPECT_TRUE(questions[1].startsWith("137:"));
    EXPECT_TRUE(questions[2].startsWith("138:"));
    EXPECT_EQ(reglements, 0);
    EXPECT_EQ(NumeroClientLu(ctx(), "DUPONT"), 1);
    Enr_Article a;
    ASSERT_FALSE(LireArticle(ctx(), livre, a));
    EXPECT_DOUBLE_EQ(a.Stock, 3.0);
    const std::vector<Enr_LigneEcriture> lignes = lignesEcriture(1);
    ASSERT_EQ(lignes.size(), 3u);
    EXPECT_DOUBLE_EQ(lignes[0].Debit, 20.0);

    // Modifier: the same invoice comes back, customer locked, and a second line is added.
    f.NumeroFacture->setText(QStringLiteral("1"));
    f.Modifier->click();
    ASSERT_TRUE(f.enSaisie());
    EXPECT_EQ(f.CodeClient->currentText(), "DUPONT");
    EXPECT_FALSE(f.CompteGClient->isEnabled());
    EXPECT_EQ(f.ListeLignes->NombreLignes(), 1);
    f.Onglet->setCurrentIndex(1);
    f.AjouterLigne->click();
    taper(f.CodeArticle->lineEdit(), QStringLiteral("NEUF"));
    taper(f.DesignationArticle, QStringLiteral("Article neuf"));
    taper(f.Quantite, QStringLiteral("1"));
    taper(f.PU_TTC, QStringLiteral("3"));
    EXPECT_TRUE(f.TotalFacture->text().startsWith("23,00")) << f.TotalFacture->text().toStdString();
    questions.clear();
    f.Valider->click();   // the new article is refused (question answered No)
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.front().startsWith("131:"));
    EXPECT_TRUE(f.enSaisie());
    EXPECT_TRUE(f.CodeArticle->isVisible());
    f.questionner = [](int numero, const QString&, bool) { return numero == 131; };
    EXPECT_FALSE(f.Valider->isEnabled());   // the focus is back in the article code
    QTest::keyClick(f.CodeArticle->lineEdit(), Qt::Key_Tab);
    f.Valider->click();
    EXPECT_FALSE(f.enSaisie());
    EXPECT_EQ(ctx().NombreFactures, 1);
    Enr_PieceVente e;
    std::vector<Enr_LignePieceVente> l;
    ASSERT_FALSE(LirePieceVente(ctx(), Fic_Factures, Fic_LignesFactures, 1, e, l));
    EXPECT_DOUBLE_EQ(e.TotalTTC, 23.0);
    EXPECT_EQ(l.size(), 2u);
    EXPECT_EQ(NumeroArticleLu(ctx(), "NEUF"), 2);
}

// A code that no article has yet enables Valider once it is left, by Enter
// (which closes the line editor and makes Valider the default) as by TAB;
// the save then asks whether to create the article (131), and Yes creates it
// with the invoice. An empty code leaves Valider disabled.
TEST_F(FenetreFactures, UnCodeArticleInconnuPermetDeValiderEtCreeLArticle)
{
    GestionFactures f(ctx());
    QStringList questions;
    f.questionner = [&](int numero, const QString& texte, bool) {
        questions << QString::number(numero) + ":" + texte;
        return numero == 131;
    };
    ASSERT_NO_FATAL_FAILURE(commencerFacture(f, QStringLiteral("DUPONT")));
    f.Onglet->setCurrentIndex(1);
    f.AjouterLigne->click();
    ASSERT_TRUE(f.CodeArticle->isVisible());
    taper(f.Quantite, QStringLiteral("2"));   // leaves the empty code
    EXPECT_FALSE(f.Valider->isEnabled());
    taper(f.PU_TTC, QStringLiteral("4"));
    taper(f.CodeArticle->lineEdit(), QStringLiteral("neuf"));
    EXPECT_FALSE(f.Valider->isEnabled());   // while the code is typed
    QTest::keyClick(f.CodeArticle->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(f.CodeArticle->isVisible());
    EXPECT_TRUE(f.Valider->isEnabled());
    EXPECT_TRUE(f.Valider->isDefault());
    EXPECT_EQ(NumeroArticleLu(ctx(), "NEUF"), 0);

    f.Valider->click();
    ASSERT_FALSE(questions.isEmpty());
    EXPECT_TRUE(questions.front().startsWith("131:")) << questions.join('|').toStdString();
    EXPECT_FALSE(f.enSaisie());
    EXPECT_EQ(ctx().NombreFactures, 1);
    const int16_t neuf = NumeroArticleLu(ctx(), "NEUF");
    ASSERT_NE(neuf, 0);
    Enr_Article a;
    ASSERT_FALSE(LireArticle(ctx(), neuf, a));
    EXPECT_DOUBLE_EQ(a.PrixTTC, 4.0);
    EXPECT_DOUBLE_EQ(a.Stock, -2.0);
    Enr_PieceVente e;
    std::vector<Enr_LignePieceVente> l;
    ASSERT_FALSE(LirePieceVente(ctx(), Fic_Factures, Fic_LignesFactures, 1, e, l));
    EXPECT_DOUBLE_EQ(e.TotalTTC, 8.0);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].Article, neuf);
}

// A known customer that could not be looked up or read when its code was
// left is not written over from the boxes, which do not show it (its name
// and address would go): the save reads it again and shows it, and only the
// next one saves.
TEST_F(FenetreFactures, UnClientIllisibleNEstPasReecritDepuisLesChamps)
{
    ajouterArticle("LIVRE", 10.0);
    const int16_t numero = ajouterDupont();
    const std::string clients = CheminFichier(ctx(), Fic_Clients).filename().string();
    // The file that the lookup of a code reads (the codes' index).
    std::string index;
    for (const AppelDisque& a : AppelsDisque([&] { (void)NumeroClientLu(ctx(), "DUPONT"); }))
        if (a.appel == AppelLecture::Lecture) index = a.chemin.filename().string();
    ASSERT_FALSE(index.empty());
    ASSERT_NE(index, clients);
    for (const std::string& refuse : {index, clients}) {
        SCOPED_TRACE(refuse);
        GestionFactures f(ctx());
        f.questionner = [](int, const QString&, bool) { return false; };
        ASSERT_NO_FATAL_FAILURE(commencerFacture(f, QStringLiteral("DUPONT")));
        FermeBoites boites;
        {
            const PanneLecture panne(EchouerSur(AppelLecture::Lecture, refuse, EIO, 1, true));
            f.NomClient->setFocus();   // leaves the code
            EXPECT_GT(panne.echecs(), 0);
        }
        ASSERT_EQ(boites.textes.size(), 1);
        EXPECT_TRUE(f.NomClient->text().isEmpty());
        f.Onglet->setCurrentIndex(1);
        f.AjouterLigne->click();
        taper(f.CodeArticle->lineEdit(), QStringLiteral("LIVRE"));
        QTest::keyClick(f.CodeArticle->lineEdit(), Qt::Key_Return);
        const int16_t avant = ctx().NombreFactures;
        f.Valider->click();
        EXPECT_EQ(ctx().NombreFactures, avant);
        EXPECT_TRUE(f.enSaisie());
        EXPECT_EQ(f.NomClient->text(), "DUPONT SA");
        f.Valider->click();
        ASSERT_EQ(ctx().NombreFactures, avant + 1) << boites.textes.join(" | ").toStdString();
        Enr_Client relu;
        ASSERT_FALSE(LireClient(ctx(), numero, relu));
        EXPECT_EQ(droiteSansBlancs(relu.Nom), "DUPONT SA");
        EXPECT_EQ(droiteSansBlancs(relu.Adresse3), "75000 PARIS");
    }
    // Nor are the notes of a new customer opened for its code.
    GestionFactures f(ctx());
    f.show();
    f.AjouterFacture->click();
    f.CodeClient->setEditText(QStringLiteral("DUPONT"));
    FermeBoites boites;
    {
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, index, EIO, 1, true));
        f.Cmd_Notes->click();
    }
    ASSERT_FALSE(boites.textes.isEmpty());
    for (const QString& texte : boites.textes)   // the failure, and no notes window
        EXPECT_TRUE(texte.contains(QString::fromStdString(index))) << texte.toStdString();
}

// An article code whose lookup cannot be read is said, naming the index, as
// it is typed and as it is left, never taken for an article to create.
TEST_F(FenetreFactures, UnArticleIllisibleEstDitCommeTel)
{
    ajouterArticle("LIVRE", 10.0);
    const std::string index = CheminFichier(ctx(), Fic_CodesArticles).filename().string();
    GestionFactures f(ctx());
    f.questionner = [](int, const QString&, bool) { return false; };
    ASSERT_NO_FATAL_FAILURE(commencerFacture(f, QStringLiteral("DUPONT")));
    f.Onglet->setCurrentIndex(1);
    f.AjouterLigne->click();
    ASSERT_TRUE(f.CodeArticle->isVisible());
    const std::function<void()> actions[] = {
        [&] { f.CodeArticle->setEditText(QStringLiteral("LIVRE")); },
        [&] { QTest::keyClick(f.CodeArticle->lineEdit(), Qt::Key_Return); },
    };
    for (const auto& action : actions) EXPECT_TRUE(UnSeulAvisNommant(BoitesSousPanneLecture(index, action), index));
}

namespace {

// Refuses the first `n` reads of the file named `nom`, as a disk that gives
// an error and then recovers.
RegleLecture refuserLectures(std::string nom, int n)
{
    auto vues = std::make_shared<int>(0);
    return [=](const AppelDisque& a) {
        return a.appel == AppelLecture::Lecture && a.chemin.filename() == nom && ++*vues <= n ? EIO : 0;
    };
}

} // namespace

// The article of a line is shown whole or not at all. An analytic chart that
// cannot be read as the article is shown, once or twice in a row, through
// the star lookup of a code of another commercial dossier or a code of this
// one typed and left: neither the line, nor its entry line, nor the article
// is saved without its analytic account ANI, and no change of it that the
// user never made is asked about.
TEST_F(FenetreFactures, UnArticleLuSansSonCompteAnalytiqueNEstPasEnregistreSansLui)
{
    ajouterDupont();
    Enr_Article ecrou = article(ajouterArticle("ECROU", 2.0));
    ecrou.CompteA = 1;
    int16_t numeroEcrou = NumeroArticleLu(ctx(), "ECROU");
    ASSERT_FALSE(EcrireArticle(ctx(), numeroEcrou, ecrou));
    // Articles BOULON1.. of another commercial dossier, carrying ANI.
    std::vector<Enr_Article> autres;
    for (int k = 1; k <= 4; ++k) {
        autres.push_back(ecrou);
        autres.back().Code = "BOULON" + std::to_string(k);
    }
    ASSERT_NO_FATAL_FAILURE(dossierAut(autres));
    const std::string plan = CheminFichier(ctx(), Fic_ComptesAnalytiques).filename().string();

    struct Cas {
        GenrePiece genre;
        bool etoile;
        int refus;
    };
    int boulons = 0;
    for (const Cas& c : {Cas{GenrePiece::Facture, true, 1}, Cas{GenrePiece::Facture, false, 1},
                         Cas{GenrePiece::Facture, false, 2}, Cas{GenrePiece::Commande, true, 2},
                         Cas{GenrePiece::Commande, false, 1}, Cas{GenrePiece::Commande, false, 2}}) {
        const bool facture = c.genre == GenrePiece::Facture;
        const QString code = c.etoile ? QStringLiteral("BOULON%1").arg(++boulons) : QStringLiteral("ECROU");
        SCOPED_TRACE(testing::Message() << code.toStdString() << (facture ? " facture" : " commande") << ", refus "
                                        << c.refus);
        GestionFactures f(ctx(), nullptr, c.genre);
        QStringList questions;
        ASSERT_NO_FATAL_FAILURE(commencerLigne(f, code.toLower(), questions));
        FermeBoites boites;
        {
            const PanneLecture panne(refuserLectures(plan, c.refus));
            if (c.etoile) QTest::keyClick(f.CodeArticle->lineEdit(), '*');
            else QTest::keyClick(f.CodeArticle->lineEdit(), Qt::Key_Tab);
            EXPECT_GT(panne.echecs(), 0);
        }
        taper(f.Quantite, QStringLiteral("2"));
        const int16_t pieces = facture ? ctx().NombreFactures : ctx().NombreCommandes;
        const int32_t ecritures = ctx().NombreEcritures;
        f.Valider->click();
        if ((facture ? ctx().NombreFactures : ctx().NombreCommandes) == pieces) {
            EXPECT_TRUE(f.enSaisie());
            EXPECT_EQ(ctx().NombreEcritures, ecritures);
            EXPECT_EQ(NumeroArticleLu(ctx(), code.toStdString()) != 0, !c.etoile);
            f.Valider->click();   // the chart reads again
        }
        EXPECT_FALSE(f.enSaisie()) << boites.textes.join(" | ").toStdString();
        const int16_t numero = facture ? ctx().NombreFactures : ctx().NombreCommandes;
        EXPECT_EQ(numero, pieces + 1) << boites.textes.join(" | ").toStdString();
        if (numero != pieces + 1) continue;
        for (const QString& q : questions) EXPECT_FALSE(q.startsWith("0:")) << q.toStdString();
        Enr_PieceVente e;
        std::vector<Enr_LignePieceVente> lignes;
        ASSERT_FALSE(LirePieceVente(ctx(), FichierEntetes(c.genre), FichierLignes(c.genre), numero, e, lignes));
        ASSERT_EQ(lignes.size(), 1u);
        EXPECT_EQ(lignes[0].CompteA, 1);
        const int16_t n = NumeroArticleLu(ctx(), code.toStdString());
        ASSERT_NE(n, 0);
        EXPECT_EQ(article(n).CompteA, 1);
        if (facture) {
            bool vente = false;
            for (const Enr_LigneEcriture& l : lignesEcriture(ctx().NombreEcritures))
                if (l.CompteG == m_707) {
                    vente = true;
                    EXPECT_EQ(l.CompteA, 1);
                }
            EXPECT_TRUE(vente);
        }
        ASSERT_FALSE(boites.textes.isEmpty());
        for (const QString& t : boites.textes)   // the failure alone, said as such
            EXPECT_TRUE(t.contains(QString::fromStdString(plan))) << t.toStdString();
    }
}

// A star lookup whose read failed is no answer, whatever the user does next.
// Leaving the code (TAB, Enter, a click on the quantity), once the box that
// said the failure has given the window back its focus, finds no article of
// that code in this dossier, but does not take it for a new article's:
// Valider looks for it again and saves nothing on that click, and the next
// one saves the line, the article and the sale's entry with the label, the
// price and the analytic account of the other dossier's article. Another
// code typed ends the failure: it is saved on the first Valider.
TEST_F(FenetreFactures, UneEtoileArticleEchoueeNEstPasPriseParLaSortieDuCode)
{
    ajouterDupont();
    enum class Sortie { Tab, Entree, Clic, AutreCode };
    struct Cas {
        GenrePiece genre;
        Sortie sortie;
        const char* nom;
    };
    const Cas cas[] = {
        {GenrePiece::Facture, Sortie::Tab, "facture, TAB"},
        {GenrePiece::Facture, Sortie::Entree, "facture, Entrée"},
        {GenrePiece::Facture, Sortie::Clic, "facture, clic sur la quantité"},
        {GenrePiece::Facture, Sortie::AutreCode, "facture, autre code"},
        {GenrePiece::Commande, Sortie::Tab, "commande, TAB"},
        {GenrePiece::Commande, Sortie::Entree, "commande, Entrée"},
        {GenrePiece::Commande, Sortie::Clic, "commande, clic sur la quantité"},
    };
    // One article of another commercial dossier a case, BOULON1.. (3,50, ANI):
    // once saved here, a code is this dossier's.
    std::vector<Enr_Article> boulons;
    for (std::size_t k = 1; k <= std::size(cas); ++k) {
        Enr_Article a;
        a.Code = "BOULON" + std::to_string(k);
        a.Designation = "Boulon M8";
        a.PrixTTC = 3.5;
        a.EnVente = "O";
        a.CompteA = 1;   // ANI
        for (int16_t& c : a.Comptes) c = m_707;
        boulons.push_back(a);
    }
    ASSERT_NO_FATAL_FAILURE(dossierAut(boulons));
    const std::string plan = CheminFichier(ctx(), Fic_ComptesAnalytiques).filename().string();

    for (std::size_t k = 0; k < std::size(cas); ++k) {
        const Cas& c = cas[k];
        const std::string code = boulons[k].Code;
        SCOPED_TRACE(testing::Message() << code << ", " << c.nom);
        const bool facture = c.genre == GenrePiece::Facture;
        GestionFactures f(ctx(), nullptr, c.genre);
        QStringList questions;
        ASSERT_NO_FATAL_FAILURE(commencerLigne(f, QString::fromStdString(code).toLower(), questions));
        FermeBoites boites;
        {
            const PanneLecture panne(EchouerSur(AppelLecture::Lecture, plan, EIO));
            QTest::keyClick(f.CodeArticle->lineEdit(), '*');
            EXPECT_GT(panne.echecs(), 0);
        }
        EXPECT_TRUE(UnSeulAvisNommant(boites.textes, plan));
        EXPECT_TRUE(f.ListeLignes->Texte(kColDesignation, 1).isEmpty());
        EXPECT_TRUE(f.ListeLignes->Texte(kColCompteA, 1).isEmpty());
        switch (c.sortie) {
        case Sortie::Tab: QTest::keyClick(f.CodeArticle->lineEdit(), Qt::Key_Tab); break;
        case Sortie::Entree: QTest::keyClick(f.CodeArticle->lineEdit(), Qt::Key_Return); break;
        case Sortie::Clic: QTest::mouseClick(f.Quantite, Qt::LeftButton); break;
        case Sortie::AutreCode:
            taper(f.CodeArticle->lineEdit(), QStringLiteral("NEUF"));
            QTest::keyClick(f.CodeArticle->lineEdit(), Qt::Key_Tab);
            break;
        }
        f.EditerLigne(kColQuantite);
        taper(f.Quantite, QStringLiteral("2"));
        const auto pieces = [&] { return facture ? ctx().NombreFactures : ctx().NombreCommandes; };
        const int16_t avant = pieces();
        ASSERT_TRUE(f.Valider->isEnabled());
        f.Valider->click();
        if (c.sortie == Sortie::AutreCode) {
            EXPECT_EQ(pieces(), avant + 1);
            ASSERT_FALSE(questions.isEmpty());
            EXPECT_TRUE(questions.front().startsWith("131:")) << questions.join('|').toStdString();
            EXPECT_TRUE(questions.front().contains("NEUF")) << questions.front().toStdString();
            EXPECT_NE(NumeroArticleLu(ctx(), "NEUF"), 0);
            EXPECT_EQ(NumeroArticleLu(ctx(), code), 0);
            continue;
        }
        EXPECT_EQ(pieces(), avant);
        EXPECT_TRUE(f.enSaisie());
        EXPECT_TRUE(questions.isEmpty()) << questions.join('|').toStdString();
        EXPECT_EQ(NumeroArticleLu(ctx(), code), 0);
        EXPECT_EQ(f.ListeLignes->Texte(kColDesignation, 1), "Boulon M8");
        EXPECT_EQ(f.ListeLignes->Texte(kColPrix, 1), "3,50");
        EXPECT_EQ(f.ListeLignes->Texte(kColCompteA, 1), "ANI");

        f.Valider->click();
        ASSERT_EQ(pieces(), avant + 1) << boites.textes.join(" | ").toStdString();
        EXPECT_FALSE(f.enSaisie());
        EXPECT_TRUE(UnSeulAvisNommant(boites.textes, plan));   // the failure alone, never an unknown account
        Enr_PieceVente e;
        std::vector<Enr_LignePieceVente> lignes;
        ASSERT_FALSE(LirePieceVente(ctx(), FichierEntetes(c.genre), FichierLignes(c.genre), pieces(), e, lignes));
        EXPECT_DOUBLE_EQ(e.TotalTTC, 7.0);
        ASSERT_EQ(lignes.size(), 1u);
        EXPECT_EQ(lignes[0].CompteA, 1);
        const int16_t n = NumeroArticleLu(ctx(), code);
        ASSERT_NE(n, 0);
        const Enr_Article fait = article(n);
        EXPECT_EQ(droiteSansBlancs(fait.Designation), "Boulon M8");
        EXPECT_DOUBLE_EQ(fait.PrixTTC, 3.5);
        EXPECT_EQ(fait.CompteA, 1);
        if (facture) {
            const std::vector<Enr_LigneEcriture> vente = lignesEcriture(ctx().NombreEcritures);
            EXPECT_FALSE(vente.empty());
            bool ventilee = false;
            for (const Enr_LigneEcriture& l : vente)
                if (l.CompteG == m_707) ventilee = l.CompteA == 1;
            EXPECT_TRUE(ventilee);
        }
    }
}

// The star lookup of a customer code whose read failed (the general chart,
// as the customer found in another commercial dossier is shown) leaves the
// name and address blank and stays to be made again, the code left or not:
// Valider makes it and saves nothing on that click; the next one saves the
// invoice or order and its new customer with that customer's name and address.
TEST_F(FenetreFactures, UneEtoileClientEchoueeEstRefaiteParValider)
{
    ajouterArticle("LIVRE", 10.0);
    std::vector<Enr_Client> durand(2);
    for (std::size_t k = 0; k < durand.size(); ++k) {
        durand[k].Code = k == 0 ? "DUR" : "DUR2";
        durand[k].Nom = "DURAND";
        durand[k].Adresse1 = "3 PLACE BELLECOUR";
        durand[k].Adresse3 = "69002 LYON";
        ASSERT_FALSE(IndexCompteGSaisi(ctx(), "411", durand[k].CompteG));
        durand[k].Secteur = 1;
    }
    ASSERT_NO_FATAL_FAILURE(dossierAut({}, durand));
    const std::string plan = CheminFichier(ctx(), Fic_ComptesGeneraux).filename().string();
    for (const GenrePiece genre : {GenrePiece::Facture, GenrePiece::Commande}) {
        const bool facture = genre == GenrePiece::Facture;
        const std::string code = durand[facture ? 0 : 1].Code;
        SCOPED_TRACE(code);
        GestionFactures f(ctx(), nullptr, genre);
        f.questionner = [](int, const QString&, bool) { return false; };
        ASSERT_NO_FATAL_FAILURE(commencerFacture(f, QString::fromStdString(code).toLower()));
        FermeBoites boites;
        {
            const PanneLecture panne(EchouerSur(AppelLecture::Lecture, plan, EIO));
            QTest::keyClick(f.CodeClient->lineEdit(), '*');
            EXPECT_GT(panne.echecs(), 0);
        }
        EXPECT_TRUE(UnSeulAvisNommant(boites.textes, plan));
        EXPECT_TRUE(f.NomClient->text().isEmpty());
        QTest::keyClick(f.CodeClient->lineEdit(), Qt::Key_Tab);   // the code left, as everyone does
        f.Onglet->setCurrentIndex(1);
        f.AjouterLigne->click();
        taper(f.CodeArticle->lineEdit(), QStringLiteral("LIVRE"));
        QTest::keyClick(f.CodeArticle->lineEdit(), Qt::Key_Tab);
        taper(f.Quantite, QStringLiteral("1"));
        QTest::keyClick(f.Quantite, Qt::Key_Return);
        const auto pieces = [&] { return facture ? ctx().NombreFactures : ctx().NombreCommandes; };
        const int16_t avant = pieces();
        f.Valider->click();
        EXPECT_EQ(pieces(), avant);
        EXPECT_TRUE(f.enSaisie());
        EXPECT_EQ(NumeroClientLu(ctx(), code), 0);
        EXPECT_EQ(f.Onglet->currentIndex(), 0);   // the customer read again is shown
        EXPECT_EQ(f.NomClient->text(), "DURAND");
        EXPECT_EQ(f.Adresse1->text(), "3 PLACE BELLECOUR");

        f.Valider->click();
        ASSERT_EQ(pieces(), avant + 1) << boites.textes.join(" | ").toStdString();
        EXPECT_TRUE(UnSeulAvisNommant(boites.textes, plan));
        const int16_t n = NumeroClientLu(ctx(), code);
        ASSERT_NE(n, 0);
        Enr_Client fait;
        ASSERT_FALSE(LireClient(ctx(), n, fait));
        EXPECT_EQ(droiteSansBlancs(fait.Nom), "DURAND");
        EXPECT_EQ(droiteSansBlancs(fait.Adresse1), "3 PLACE BELLECOUR");
        EXPECT_EQ(droiteSansBlancs(fait.Adresse3), "69002 LYON");
    }
}

// The customer's account box is never filled from a chart that could not be
// read: not as a customer of the file is shown, not as a new invoice or order
// is started (its default account). Valider saves nothing on it, never refuses
// it as an unknown account, and the document saved carries the account.
TEST_F(FenetreFactures, UnCompteClientIllisibleNEstNiMontreNiRefuseCommeInconnu)
{
    ajouterArticle("LIVRE", 10.0);
    ajouterDupont();
    const std::string plan = CheminFichier(ctx(), Fic_ComptesGeneraux).filename().string();
    struct Cas {
        GenrePiece genre;
        bool nouvellePiece;   // the refusal as the document starts, else as the customer is shown
        const char* client;
    };
    for (const Cas& c : {Cas{GenrePiece::Facture, false, "DUPONT"}, Cas{GenrePiece::Facture, true, "NEUF1"},
                         Cas{GenrePiece::Commande, false, "DUPONT"}, Cas{GenrePiece::Commande, true, "NEUF2"}}) {
        const bool facture = c.genre == GenrePiece::Facture;
        SCOPED_TRACE(testing::Message() << c.client << (facture ? " facture" : " commande"));
        GestionFactures f(ctx(), nullptr, c.genre);
        f.questionner = [](int, const QString&, bool) { return false; };
        f.resize(1000, 600);
        f.show();
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        FermeBoites boites;
        const int16_t pieces = facture ? ctx().NombreFactures : ctx().NombreCommandes;
        if (c.nouvellePiece) {
            {
                const PanneLecture panne(EchouerSur(AppelLecture::Lecture, plan, EIO, 1, true));
                f.AjouterFacture->click();
                EXPECT_GT(panne.echecs(), 0);
            }
            EXPECT_TRUE(!f.enSaisie() || f.CompteGClient->text() == "411") << f.CompteGClient->text().toStdString();
            if (!f.enSaisie()) f.AjouterFacture->click();
            ASSERT_TRUE(f.enSaisie());
            taper(f.CodeClient->lineEdit(), QString::fromLatin1(c.client));
            taper(f.NomClient, QString::fromLatin1(c.client));
        } else {
            f.AjouterFacture->click();
            ASSERT_TRUE(f.enSaisie());
            taper(f.CodeClient->lineEdit(), QString::fromLatin1(c.client));
            {
                const PanneLecture panne(EchouerSur(AppelLecture::Lecture, plan, EIO, 1, true));
                f.NomClient->setFocus();   // leaves the code: the customer is shown
                EXPECT_GT(panne.echecs(), 0);
            }
            EXPECT_TRUE(f.CompteGClient->text() == "411" || f.NomClient->text().isEmpty())
                << f.CompteGClient->text().toStdString();
        }
        f.Onglet->setCurrentIndex(1);
        f.AjouterLigne->click();
        taper(f.CodeArticle->lineEdit(), QStringLiteral("LIVRE"));
        QTest::keyClick(f.CodeArticle->lineEdit(), Qt::Key_Return);
        f.Valider->click();
        if ((facture ? ctx().NombreFactures : ctx().NombreCommandes) == pieces) f.Valider->click();
        const int16_t numero = facture ? ctx().NombreFactures : ctx().NombreCommandes;
        EXPECT_EQ(numero, pieces + 1) << boites.textes.join(" | ").toStdString();
        if (numero != pieces + 1) continue;
        EXPECT_FALSE(f.enSaisie());
        ASSERT_FALSE(boites.textes.isEmpty());
        for (const QString& t : boites.textes)   // the failure alone, never an unknown account
            EXPECT_TRUE(t.contains(QString::fromStdString(plan))) << t.toStdString();
        Enr_PieceVente e;
        std::vector<Enr_LignePieceVente> lignes;
        ASSERT_FALSE(LirePieceVente(ctx(), FichierEntetes(c.genre), FichierLignes(c.genre), numero, e, lignes));
        int16_t compte411 = 0;
        ASSERT_FALSE(IndexCompteGSaisi(ctx(), "411", compte411));
        EXPECT_EQ(e.CompteG, compte411);
        EXPECT_EQ(droiteSansBlancs(e.CodeClient), c.client);
    }
}

TEST_F(FenetreFactures, LeNumeroPasseParLesGlobalesOuvreLAvoir)
{
    ajouterArticle("A", 5.0);
    SaisieFacture s = nouvelle("DUPONT");
    s.lignes = {ligne("A", 2, 5.0)};
    (void)enregistrer(s);
    GestionFactures f(ctx());
    f.questionner = [](int, const QString&, bool) { return false; };
    f.show();
    ctx().NumeroAOuvrir = 1;
    ctx().CommandeFeuille = "<C>";
    f.activer();
    ASSERT_TRUE(f.enSaisie());
    EXPECT_EQ(f.NumeroFacture->text(), "2");
    EXPECT_EQ(f.ListeLignes->Texte(kColQuantite, 1), "-2,00");
    EXPECT_TRUE(f.TotalFacture->text().startsWith("-10,00")) << f.TotalFacture->text().toStdString();
    EXPECT_EQ(ctx().NumeroAOuvrir, 0);
    f.Abandonner->click();
    EXPECT_FALSE(f.enSaisie());
    EXPECT_EQ(ctx().NombreFactures, 1);
}

// A copy that reaches no paper (no printer on the computer, a printer that
// refuses it, or a queue of the print system that refuses the job while Qt's
// painter ends without error) is said, naming the printer and with the print
// system's words; no other copy is offered, and the PDF is offered, written
// and opened as when the print is declined. A PDF that no program opens is
// said too, naming the file.
TEST_F(FenetreFactures, UneImpressionQuiEchoueLeDitEtProposeLePdf)
{
    ajouterMessagesInstalles({1215, 1216, 1225, 1227});
    ajouterArticle("LIVRE", 10.0, 1, 5.0);
    GestionFactures f(ctx());
    QStringList questions;
    f.questionner = [&](int numero, const QString&, bool) {
        questions << QString::number(numero);
        return numero == 137 || numero == 138;   // print, then the PDF; no other copy
    };
    f.resize(1000, 600);
    f.show();
    OuvreurBureau ouvreur;
    struct Retrait {
        ~Retrait()
        {
            QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
            DefinirImprimanteDocuments({});
        }
    } retrait;
    struct Cas {
        const char* client;
        std::optional<ResultatImpression> imprimante;   // none: the system's printer, through the print system
        const char* attendu;
        bool pdfAffiche;
    };
    const Cas cas[] = {
        {"DUPONT", ResultatImpression{ResultatImpression::Etat::SansImprimante, {}}, "aucune imprimante", true},
        {"MARTIN", ResultatImpression{ResultatImpression::Etat::Refuse, QStringLiteral("Laser_Bureau")},
         "« Laser_Bureau »", true},
        {"LEROY", std::nullopt, "« Laser_Bureau »", false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.client);
        int envois = 0;
        if (c.imprimante) {
            DefinirImprimanteDocuments([&](const DocumentImpression&, QWidget*, bool avecDialogue) {
                ++envois;
                EXPECT_FALSE(avecDialogue);
                return *c.imprimante;
            });
        } else {
            DefinirImprimanteDocuments({});
        }
        SystemeImpressionEnPlace systeme(QStringLiteral("Laser_Bureau"), [](int) { return travailRefuse(); });
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &ouvreur, c.pdfAffiche ? "ouvrir" : "refuser");
        questions.clear();
        ouvreur.urls.clear();
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        f.AjouterFacture->click();
        ASSERT_TRUE(f.enSaisie());
        taper(f.CodeClient->lineEdit(), QString::fromLatin1(c.client));
        f.Onglet->setCurrentIndex(1);
        f.AjouterLigne->click();
        taper(f.CodeArticle->lineEdit(), QStringLiteral("LIVRE"));
        QTest::keyClick(f.CodeArticle->lineEdit(), Qt::Key_Tab);
        taper(f.Quantite, QStringLiteral("1"));
        QTest::keyClick(f.Quantite, Qt::Key_Return);
        FermeBoites boites;
        f.Valider->click();
        EXPECT_FALSE(f.enSaisie());
        const int numero = ctx().NombreFactures;
        EXPECT_EQ(questions.join(' ').toStdString(), "137 138");   // never 142, another copy
        EXPECT_EQ(envois + systeme.systeme->travaux.size(), 1);
        const QString pdf = QString::fromStdString(CheminPdfPiece(ctx(), true, numero).string());
        EXPECT_TRUE(QFile::exists(pdf));
        ASSERT_EQ(boites.textes.size(), c.pdfAffiche ? 1 : 2) << boites.textes.join(" ; ").toStdString();
        EXPECT_TRUE(boites.textes[0].contains(QString::fromUtf8(c.attendu))) << boites.textes[0].toStdString();
        if (c.pdfAffiche) {
            EXPECT_EQ(ouvreur.urls, QList<QUrl>{QUrl::fromLocalFile(pdf)});
        } else {
            EXPECT_TRUE(boites.textes[0].contains(kRefusDeLaFile)) << boites.textes[0].toStdString();
            EXPECT_TRUE(boites.textes[1].contains(QStringLiteral("« ") + pdf + QStringLiteral(" »")))
                << boites.textes[1].toStdString();
        }
    }
}

