// Window tests of the balances: the general balance lists the chart and hands
// its rows to the consultation and to the monthly balances, prints its page
// headings and totals to PDF; the analytic balance prints its result; the
// monthly balances follow the option; the dashboard's links and the menus.
#include "support/modales.h"
#include "support/plan_lu.h"
#include "support/donnees_balances.h"
#include "support/captures.h"

#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/apercu_impression.h"
#include "platform/document_impression.h"
#include "platform/fenetres_apercu.h"
#include "platform/fenetres.h"
#include "platform/grille.h"
#include "platform/passage_fenetres.h"
#include "platform/services_impression.h"
#include "platform/ui/lecture_pdf.h"
#include "reports/ui/balance_a.h"
#include "reports/ui/balance_g.h"
#include "reports/ui/fenetres_balances.h"
#include "reports/ui/l_exercice.h"
#include "reports/ui/soldes_comptes_fenetres.h"
#include "shell/ui/les_menus.h"
#include "storage/contexte.h"
#include "storage/passage.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace fs = std::filesystem;

namespace {

QString m(double v) { return QString::fromStdString(FormaterNombre(v, "###,###,##0.00")); }

void afficher(QWidget& w)
{
    w.show();
    QApplication::processEvents();
}

// Where the screenshots go to be looked at.
void capturer(QWidget& w, const char* nom)
{
    EXPECT_TRUE(w.grab().save(CheminCapture(QString::fromLatin1(nom))));
}

// The words of the first page joined by blanks.
QString textePdf(const DocumentImpression& document, const QString& chemin)
{
    EXPECT_TRUE(EcrirePDF(document, chemin, "Balance"));
    const auto pages = lirePdf(chemin);
    QStringList mots;
    if (!pages.empty())
        for (const MotPdf& m : pages.front().mots) mots << m.texte;
    return mots.join(' ').replace("&apos;", "'");
}

// The centre of a cell in the coordinates of the grid's viewport, where the mouse acts.
QPoint centre(const Grille& g, int colonne, int ligne)
{
    return g.viewport()->mapFrom(&g, g.RectCellule(colonne, ligne).center());
}

int ligneDe(const Grille& g, int colonne, const QString& texte)
{
    for (int l = 1; l <= g.NombreLignes(); ++l)
        if (g.Texte(colonne, l) == texte) return l;
    return -1;
}

} // namespace

class FenetresBalances : public DossierExemple {
protected:
    void SetUp() override
    {
        DossierExemple::SetUp();
        PosterAnneeBalances(ctx());
        ctx().DateDuJour = "15/02/05";
        Feuille_PopUpMenus::charger(ctx());
        for (std::string_view nom : {NomFenetre::Grand_LivreEcr, NomFenetre::Grand_LivreAEcr,
                                     NomFenetre::SoldesComptesGeneraux, NomFenetre::SoldesComptesAnalyses})
            enregistrerFenetre(nom, [this, nom](const DemandeFenetre& d) {
                m_ouvertures.push_back({std::string(nom), d.ctx.CommandeFeuille});
            });
    }
    void TearDown() override
    {
        for (std::string_view nom : {NomFenetre::Grand_LivreEcr, NomFenetre::Grand_LivreAEcr,
                                     NomFenetre::SoldesComptesGeneraux, NomFenetre::SoldesComptesAnalyses})
            retirerFenetre(nom);
        for (const char* nom : {"BalanceG", "BalanceA", "SoldesComptesGeneraux", "SoldesComptesAnalyses", "LExercice"})
            RetirerFenetre(nom);
        DossierExemple::TearDown();
    }
    std::vector<std::pair<std::string, std::string>> m_ouvertures;
};

TEST_F(FenetresBalances, LaBalanceGeneraleMontreToutLePlanEtPasseSesComptes)
{
    BalanceG f(ctx());
    afficher(f);
    Grille& g = *f.ListeComptes;
    // Opening shows the whole chart from period 0 to the last month.
    EXPECT_EQ(f.CompteIni->currentText(), "10000000");
    EXPECT_EQ(f.CompteFin->currentText(), "99999999");
    QStringList numeros;
    for (int l = 1; l <= g.NombreLignes(); ++l) numeros << g.Texte(1, l);
    EXPECT_EQ(numeros, QStringList({"12", "4", "40", "401", "401", "41", "411", "411", "512", "512", "5121", "606",
                                    "7", "706"}));
    const int classe = ligneDe(g, 1, "4");
    EXPECT_TRUE(g.Police(1, classe).bold());
    EXPECT_EQ(g.Texte(3, ligneDe(g, 1, "512")), m(1140));
    EXPECT_EQ(g.Texte(4, ligneDe(g, 1, "41")), m(0));   // debits equal to credits
    capturer(f, "balance_g.png");

    // A double click on a detail row hands its short number; on a class row nothing.
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, centre(g, 2, classe));
    EXPECT_TRUE(m_ouvertures.empty());
    const int banque = ligneDe(g, 2, "Banque");
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, centre(g, 2, banque));
    ASSERT_EQ(m_ouvertures.size(), 1u);
    EXPECT_EQ(m_ouvertures[0], std::make_pair(std::string("Grand_LivreEcr"), std::string("512")));

    // "<S>" of the row's pop-up: the monthly balances of a total account.
    choisirDansMenu("<S>");
    QTest::mouseClick(g.viewport(), Qt::RightButton, {}, centre(g, 2, classe + 2));
    ASSERT_EQ(m_ouvertures.size(), 2u);
    EXPECT_EQ(m_ouvertures[1], std::make_pair(std::string("SoldesComptesGeneraux"), std::string("401")));

    // Typing a letter that no number begins with looks in the labels.
    g.SelectionnerLigne(1);
    QTest::keyClick(&g, Qt::Key_C);
    EXPECT_EQ(g.Texte(2, g.LigneSelectionnee()), "Comptes de tiers");
}

TEST_F(FenetresBalances, UnCompteNonNumeriqueEstRefuseAvecLeFocus)
{
    BalanceG f(ctx());
    afficher(f);
    QTimer minuterie;
    QObject::connect(&minuterie, &QTimer::timeout, [] {
        if (QWidget* m = QApplication::activeModalWidget()) m->close();
    });
    minuterie.start(10);
    f.CompteFin->setCurrentText("0");
    EXPECT_EQ(f.ListeComptes->NombreLignes(), 0);   // a change clears the list
    EXPECT_FALSE(f.consulter());
    EXPECT_EQ(f.ListeComptes->NombreLignes(), 0);
    EXPECT_EQ(f.CompteFin->currentText(), "0");   // left as typed, to be corrected
}

TEST_F(FenetresBalances, LaBalanceImprimeeDeFevrierAMars)
{
    ctx().CleValidation = 0;
    BalanceG f(ctx());
    afficher(f);
    f.ListeDesMoisIni->setCurrentIndex(2);
    f.ListeDesMoisFin->setCurrentIndex(3);
    f.CompteIni->setCurrentText("411");
    f.CompteFin->setCurrentText("401");
    ASSERT_TRUE(f.imprimer());
    EXPECT_TRUE(f.VSPrinter1->isVisible());
    EXPECT_FALSE(f.ListeComptes->isVisible());
    capturer(f, "balance_g_apercu.png");
    const QString texte = textePdf(f.document(), QString::fromStdString((m_home / "balance.pdf").string()));
    for (const char* attendu : {"BALANCE PROVISOIRE : COMPTES GENERAUX",
                                "Balance du 01/02/05 au 31/03/05 *** Hors écritures de clôture",
                                "Du compte 40100000 au compte 41199999", "Au 31/01/05", "Au 31/03/05",
                                "Variation DB", "TOTAUX", "401 - Fournisseurs", "411 - Clients"})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();
    EXPECT_FALSE(texte.contains("4 - Comptes de tiers"));
}

TEST_F(FenetresBalances, LaBalanceAnalytiqueSeTermineParLeResultat)
{
    BalanceA f(ctx());
    afficher(f);
    Grille& g = *f.ListeComptes;
    // The current month (February) ends the range: ANI and FOR.
    EXPECT_EQ(f.ListeDesMoisFin->currentIndex(), 1);
    ASSERT_EQ(g.NombreLignes(), 3);
    EXPECT_EQ(g.Texte(2, 3), "Résultat analytique");
    EXPECT_EQ(g.Texte(4, 3), m(140));
    EXPECT_TRUE(g.Police(2, 3).bold());
    capturer(f, "balance_a.png");

    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, centre(g, 2, 1));
    ASSERT_EQ(m_ouvertures.size(), 1u);
    EXPECT_EQ(m_ouvertures[0], std::make_pair(std::string("Grand_LivreAEcr"), std::string("ANI")));

    f.imprimer();
    capturer(f, "balance_a_apercu.png");
    const QString texte = textePdf(f.document(), QString::fromStdString((m_home / "balance_a.pdf").string()));
    for (const char* attendu : {"BALANCE PROVISOIRE : COMPTES D'ANALYSE", "Balance du 01/01/05 au 28/02/05",
                                "Cumul débits", "Résultat analytique", "Animation"})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();
}

TEST_F(FenetresBalances, LesSoldesMensuelsChangentDeSigneAvecLOption)
{
    SoldesComptesGeneraux f(ctx());
    afficher(f);
    f.Numero->setText("512");
    EXPECT_TRUE(f.OK->isEnabled());
    f.OK->click();
    Grille& g = *f.Soldes;
    EXPECT_EQ(f.Libelle->text().toStdString(), NumeroLibelleCompteG(ctx(), IndexCompteGLu(ctx(), 512)));
    EXPECT_FALSE(f.Libelle->font().underline());   // a total account is no link
    EXPECT_EQ(g.Texte(1, 1), "Report à nouveau");
    EXPECT_EQ(g.Texte(5, 1), m(1000));
    EXPECT_EQ(g.Texte(5, 5), m(1140));   // March
    f.Option_credit->setChecked(true);
    EXPECT_EQ(g.Texte(5, 5), m(-1140));
    EXPECT_EQ(g.TitreColonne(5), "Soldes créditeurs");
    EXPECT_EQ(g.Texte(4, 3), "");   // January: nothing on the bank accounts
    capturer(f, "soldes_comptes_generaux.png");

    // A detail account's label leads to its consultation; class 7 opens on credit balances.
    f.Numero->setText("706");
    EXPECT_TRUE(f.Option_credit->isChecked());
    EXPECT_TRUE(f.Libelle->font().underline());
    QTest::mouseClick(f.Libelle, Qt::LeftButton);
    ASSERT_EQ(m_ouvertures.size(), 1u);
    EXPECT_EQ(m_ouvertures[0].second, "706");

    SoldesComptesAnalyses a(ctx());
    afficher(a);
    a.Numero->setText("for");
    EXPECT_EQ(a.Numero->text(), "FOR");
    ASSERT_TRUE(a.OK->isEnabled());
    a.OK->click();
    EXPECT_EQ(a.Soldes->Texte(1, 1).toStdString(), LibellePeriode(ctx(), 1));
    EXPECT_EQ(a.Soldes->Texte(5, 2), m(240));
    capturer(a, "soldes_comptes_analyses.png");
}

TEST_F(FenetresBalances, LeTableauDeBordMeneAuxConsultations)
{
    LExercice f(ctx());
    f.resize(1000, 600);
    afficher(f);
    Grille& c = *f.TList_Comptes;
    const int banque = ligneDe(c, 1, "512");
    ASSERT_GT(banque, 0);
    EXPECT_TRUE(c.EstLien(1, banque));
    EXPECT_TRUE(c.Police(2, ligneDe(c, 2, "Comptes de trésorerie")).bold());
    capturer(f, "l_exercice.png");

    QTest::mouseClick(c.viewport(), Qt::LeftButton, {}, centre(c, 1, banque));
    ASSERT_EQ(m_ouvertures.size(), 1u);
    EXPECT_EQ(m_ouvertures[0], std::make_pair(std::string("Grand_LivreEcr"), std::string("51200000")));
    EXPECT_EQ(c.LigneSelectionnee(), -1);

    // The start-up box writes the second option character.
    ctx().OptionsDemarrage = "OO";
    f.Check_demarrage->setChecked(false);
    EXPECT_EQ(ctx().OptionsDemarrage, "ON");
}

TEST_F(FenetresBalances, LesMenusSOuvrentSurLesFenetresEnregistrees)
{
    enregistrerFenetresBalances();
    ctx().OptionsDemarrage = "NN";
    LesMenus w(ctx());
    w.resize(1300, 800);
    w.show();
    w.actualiserDisponibilite();
    for (const char* nom : {"SoldesDesComptesGeneraux", "BalanceG_Ecr", "SoldesDesComptesAnalyses",
                            "LaBalanceAnalyse", "Exercice"})
        EXPECT_TRUE(w.action(nom)->isEnabled()) << nom;
    EXPECT_TRUE(w.boutonOutil("LesSoldes")->isEnabled());
    EXPECT_TRUE(w.boutonOutil("LesBalances")->isEnabled());

    // F9, then a treasury link of the dashboard.
    w.action("Exercice")->trigger();
    QApplication::processEvents();
    auto* tableau = qobject_cast<LExercice*>(w.fenetreOuverte("LExercice"));
    ASSERT_NE(tableau, nullptr);
    Grille& c = *tableau->TList_Comptes;
    const int caisse = ligneDe(c, 1, "512");
    ASSERT_GT(caisse, 0);
    tableau->cliquerComptes(caisse, 1);
    ASSERT_FALSE(m_ouvertures.empty());
    EXPECT_EQ(m_ouvertures.back().second, "51200000");
    // Its "Balance" button sends F6 to the main window.
    for (QPushButton* b : tableau->boutons)
        if (b->objectName() == "Cmd_balance") b->click();
    QApplication::processEvents();
    EXPECT_NE(w.fenetreOuverte("BalanceG"), nullptr);
    capturer(w, "menus_balances.png");
}

// The windows that fill themselves on activation are filled as they open in
// the main window: the dashboard by F9 and after "Tout fermer", the balance
// by F6; their rows are there at once, with no other action.
TEST_F(FenetresBalances, LeTableauDeBordEtLaBalanceSontRemplisDesLOuverture)
{
    enregistrerFenetresBalances();
    ctx().OptionsDemarrage = "NO";
    LesMenus w(ctx());
    w.resize(1300, 800);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.actualiserDisponibilite();
    const auto tableauRempli = [&w] {
        auto* t = qobject_cast<LExercice*>(w.fenetreOuverte("LExercice"));
        return t && t->ListeDonnees->NombreLignes() > 0 && ligneDe(*t->TList_Comptes, 1, "512") > 0;
    };

    w.action("Exercice")->trigger();
    EXPECT_TRUE(tableauRempli());
    w.action("ToutFermer")->trigger();
    EXPECT_TRUE(tableauRempli());

    w.action("BalanceG_Ecr")->trigger();
    auto* balance = qobject_cast<BalanceG*>(w.fenetreOuverte("BalanceG"));
    ASSERT_NE(balance, nullptr);
    EXPECT_GT(ligneDe(*balance->ListeComptes, 1, "512"), 0);
}

// Ctrl+K is a key of the balance windows: from the account box or a month
// list as from the grid, it copies the balance.
TEST_F(FenetresBalances, CtrlKCopieLaBalanceDepuisToutControle)
{
    const auto montrer = [](QWidget& f) {
        f.show();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
    };
    const auto ctrlK = [](QWidget* champ) {
        QGuiApplication::clipboard()->clear();
        if (!champ->hasFocus()) champ->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
        return QGuiApplication::clipboard()->text();
    };
    {
        BalanceG g(ctx());
        g.resize(1000, 600);
        montrer(g);
        const QString avant = g.CompteIni->currentText();
        g.CompteIni->lineEdit()->setFocus();
        g.CompteIni->lineEdit()->setCursorPosition(0);
        EXPECT_TRUE(ctrlK(g.CompteIni->lineEdit()).contains("Banque"));
        EXPECT_EQ(g.CompteIni->currentText(), avant);
    }
    {
        BalanceA a(ctx());
        a.resize(1000, 600);
        montrer(a);
        EXPECT_TRUE(ctrlK(a.ListeDesMoisIni).contains("Résultat analytique"));
    }
    if (PrintPreviewMDI* apercu = PrintPreviewMDI::InstanceExistante()) apercu->close();
}
