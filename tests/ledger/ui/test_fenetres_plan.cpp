// Window tests of the chart: the account editor, the account list, the
// picker's "<N>" creation road, the entry search, and the printed chart.
#include "chemins_construction.h"
#include "ledger/comptes.h"
#include "ledger/index_ecritures.h"
#include "ledger/impression_plan.h"
#include "ledger/ui/fenetres_plan.h"
#include "ledger/ui/imprimer_plan_comptable.h"
#include "ledger/plan_reference.h"
#include "ledger/ui/liste_comptes_g.h"
#include "ledger/ui/liste_comptes_pcg.h"
#include "ledger/ui/liste_ecritures.h"
#include "ledger/ui/saisie_comptes_g.h"
#include "platform/document_impression.h"
#include "platform/frm_message.h"
#include "platform/grille.h"
#include "platform/services_impression.h"
#include "storage/passage.h"
#include "platform/passage_fenetres.h"
#include "platform/recherche_par_touche.h"
#include "storage/registre.h"
#include "support/dossier_exemple.h"
#include "support/plan_lu.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace fs = std::filesystem;

namespace {

// Answers the message boxes that show while a test runs: a catalogue message
// is closed (its text noted), a Yes/No question gets `oui`.
class Boites {
public:
    explicit Boites(bool oui = true) : m_oui(oui)
    {
        // The calls under test block in the box's own event loop, so the answer has to come from a
        // timer that keeps firing inside that loop. Each tick looks only at the active modal
        // window. One that is neither a FrmMessage nor a QMessageBox, such as the picker or the
        // editor, is left alone.
        QObject::connect(&m_minuterie, &QTimer::timeout, [this] {
            QWidget* modale = QApplication::activeModalWidget();
            if (auto* m = qobject_cast<FrmMessage*>(modale)) {
                textes << m->message();
                m->done(0);
            } else if (auto* b = qobject_cast<QMessageBox*>(modale)) {
                textes << b->text();
                // A box without the wanted button is ended with done(0). Left open, it would hold
                // the test in its event loop.
                if (QAbstractButton* bouton = b->button(m_oui ? QMessageBox::Yes : QMessageBox::No)) bouton->click();
                else b->done(0);
            }
        });
        // The timer repeats, so several boxes shown in a row are answered one after the other. It
        // stops when this object goes out of scope, so a Boites must live as long as boxes are
        // expected.
        m_minuterie.start(10);
    }
    // Texts in the order the boxes were seen, noted before the box is closed. Tests check the
    // count as well as the content, which shows both that a message came and that no second one
    // followed.
    QStringList textes;

private:
    bool m_oui;
    QTimer m_minuterie;
};

void afficher(QWidget& w)
{
    // Showing only queues part of the work. The events are run here so that the window has handled
    // them before a test sends keys or reads its fields.
    w.show();
    QApplication::processEvents();
}

} // namespace

// Runs each test on the example dossier with the chart's windows registered, which the "<N>" road
// relies on to go from the picker to the editor. State handed between windows travels through
// ctx(), so a test that sets CommandeFeuille or ModeRecherche must do so before the window reads
// it.
class FenetresPlan : public DossierExemple {
protected:
    void SetUp() override
    {
        DossierExemple::SetUp();
        enregistrerFenetresPlanComptable();
    }
    void TearDown() override
    {
        // The picker leaves its answer in the context; it is emptied before the base class takes
        // the dossier down.
        ctx().CodeChoisi.clear();
        DossierExemple::TearDown();
    }
    // Captures and printed files go to the build directory under a fixed name, so a later run
    // writes over them.
    fs::path sortie(const QString& nom) { return fs::path(TARVO_BINAIRE_DIR) / nom.toStdString(); }
};

TEST_F(FenetresPlan, EditeurCreeUnTotalisateurEtUnCompteDeDetail)
{
    Boites boites;
    SaisieComptesG f(ctx());
    afficher(f);
    // Taken as a starting point because the test checks the change and not an absolute value: one
    // more while a creation is open, back to this value once it is validated.
    const int32_t saisie = ctx().SaisieEnCours;
    EXPECT_TRUE(f.Ajouter->isEnabled());
    EXPECT_FALSE(f.Valider->isEnabled());

    // The "+" key on the window starts a creation, as the Ajouter button does further down.
    QTest::keyClick(&f, Qt::Key_Plus);
    EXPECT_EQ(ctx().SaisieEnCours, saisie + 1);
    ASSERT_TRUE(f.NouveauNumero->isEnabled());
    QTest::keyClicks(f.NouveauNumero, "411");
    f.Totalisateur->click();
    EXPECT_TRUE(f.Totalisateur->isChecked());
    EXPECT_FALSE(f.Code_Appel->isEnabled());
    QTest::keyClicks(f.Libelle, "Clients divers");
    f.Valider->click();
    ASSERT_NE(IndexCompteGLu(ctx(), 411), 0);
    EXPECT_EQ(ctx().SaisieEnCours, saisie);

    // An 8th digit unticks "Compte totalisateur"; 6 digits as a total are refused.
    f.Ajouter->click();
    // Six digits are neither a short total number nor a full account of eight, which is what the
    // refusal below needs.
    QTest::keyClicks(f.NouveauNumero, "445660");
    f.Totalisateur->click();
    f.Valider->click();
    EXPECT_EQ(boites.textes.size(), 1);   // message 34
    EXPECT_EQ(IndexCompteGLu(ctx(), 445660), 0);
    // The refused number is still in the box, so these two digits complete it to 44566000, a
    // detail account.
    QTest::keyClicks(f.NouveauNumero, "00");
    EXPECT_FALSE(f.Totalisateur->isChecked());
    // setText replaces the whole number. 6061 is completed with zeros on the right and stored as
    // 60610000, the number looked up after Valider.
    f.NouveauNumero->setText("6061");
    EXPECT_TRUE(f.Option1[0]->isChecked());   // a 6 proposes "au débit"
    f.Option1[2]->setChecked(true);            // the user's choice survives the completion to 8 digits
    QTest::keyClicks(f.Libelle, "Fournitures");
    QTest::keyClicks(f.Code_Appel, "fourn");
    EXPECT_EQ(f.Code_Appel->text(), "FOURN");
    f.Valider->click();
    const int16_t i = IndexCompteGLu(ctx(), 60610000);
    ASSERT_NE(i, 0);
    // The position of the checked button in Option1 is the value stored: Option1[2] gives 2.
    EXPECT_EQ(LireCompteG(ctx(), i).Prepositionnement, 2);
    EXPECT_EQ(CodeAppelCompteGLu(ctx(), i), "FOURN");

    // Opened again by its search code, then deleted (not in use).
    f.Numero->setText("FOURN");
    f.OK->click();
    EXPECT_EQ(f.NouveauNumero->text(), "60610000");
    EXPECT_TRUE(f.CmdSupprimer->isEnabled());
    f.CmdSupprimer->click();
    EXPECT_EQ(IndexCompteGLu(ctx(), 60610000), 0);
    // The index taken before the deletion is used again on purpose: the number is gone from the
    // lookup, and its old position now reads as 0.
    EXPECT_EQ(NumeroCompteG(ctx(), i), 0);

    // The class account 7 keeps its number and cannot be deleted.
    f.Numero->setText("7");
    f.OK->click();
    EXPECT_FALSE(f.NouveauNumero->isEnabled());
    EXPECT_FALSE(f.CmdSupprimer->isEnabled());
    f.Abandonner->click();
    f.grab().save(QString::fromStdString(sortie("saisie_comptes_g.png").string()));
}

TEST_F(FenetresPlan, ListeParClasseEtCapture)
{
    ListeDesComptesG f(ctx());
    f.resize(900, 600);
    afficher(f);
    ASSERT_EQ(f.ListeComptes->NombreLignes(), 1);   // class 1 holds 12000000 only
    QTest::keyClick(f.ListeComptes, Qt::Key_4);
    EXPECT_EQ(f.classe(), 4);
    QStringList numeros;
    // Rows count from 1. Column 1 shows the number shortened, 40100000 as "401", while column 8,
    // read in other tests, holds all eight digits.
    for (int l = 1; l <= f.ListeComptes->NombreLignes(); ++l) numeros << f.ListeComptes->Texte(1, l);
    EXPECT_EQ(numeros, (QStringList{"401", "411", "4718"}));
    EXPECT_TRUE(f.ListeComptes->EstLien(1, 1));
    QTest::keyClick(f.ListeComptes, Qt::Key_7);
    EXPECT_FALSE(f.ListeComptes->EstLien(1, 1));   // the class account 7
    QTest::keyClick(f.ListeComptes, Qt::Key_4);
    QApplication::processEvents();
    EXPECT_TRUE(f.grab().save(QString::fromStdString(sortie("liste_comptes_g.png").string())));
}

TEST_F(FenetresPlan, SelecteurCreeParLeNEtRendLeNumeroCourt)
{
    Boites boites;
    // The picker shows class 5 with 51200000 current for "5129".
    {
        // The text to look for and the mode are passed through the context, so both are set before
        // the picker is built.
        ctx().CommandeFeuille = "5129";
        ctx().ModeRecherche = kRechercheComptesDetail;
        ListeDesComptesG_Saisie s(ctx());
        afficher(s);
        EXPECT_EQ(s.classe(), 5);
        const int l = s.ListeComptes->LigneSelectionnee();
        ASSERT_GE(l, 1);
        EXPECT_EQ(s.ListeComptes->Texte(8, l), "51200000");
        // Mode 5 refuses a bold row.
        QTest::keyClick(s.ListeComptes, Qt::Key_7);
        // Row 1 of class 7 is the class account itself, a total. choisir() must leave CodeChoisi
        // empty for it, since this mode takes detail accounts only.
        s.ListeComptes->SelectionnerLigne(1);
        s.choisir();
        EXPECT_TRUE(ctx().CodeChoisi.empty());
        ctx().ModeRecherche = 0;
    }
    // "Créer" returns "<N>", the editor opens in creation and hands back 512 → "445".
    QLineEdit champ;
    bool vuSelecteur = false;
    // RechercherPourChamp does not return until the dialogs are done, so the user's steps are
    // queued beforehand and run inside the picker's event loop.
    QTimer::singleShot(50, [&] {
        if (auto* s = qobject_cast<ListeDesComptesG_Saisie*>(QApplication::activeModalWidget())) {
            vuSelecteur = true;
            s->Ajouter->click();
            // The second step is queued after the click on Ajouter has returned: the editor opens
            // only once the picker has given its answer. The delay leaves time for the editor to
            // become the active modal window.
            QTimer::singleShot(50, [&] {
                auto* e = qobject_cast<SaisieComptesG*>(QApplication::activeModalWidget());
                ASSERT_NE(e, nullptr);
                EXPECT_TRUE(e->NouveauNumero->isEnabled());
                e->NouveauNumero->setText("4456");
                e->Libelle->setText("TVA DEDUCTIBLE");
                e->Valider->click();
            });
        }
    });
    ASSERT_TRUE(RechercherPourChamp(ctx(), &champ, kToucheComptesG, kRechercheComptesDetail));
    EXPECT_TRUE(vuSelecteur);
    // The field receives the short form "4456", while the account is stored under 44560000.
    EXPECT_EQ(champ.text(), "4456");
    EXPECT_NE(IndexCompteGLu(ctx(), 44560000), 0);
}

TEST_F(FenetresPlan, RechercheDesEcrituresEtCapture)
{
    using namespace exemple;
    // LigneExemple takes the account, the debit and the credit. The two entries put 120,00 on the
    // clients account at debit, then at credit, so its running balance goes 120,00 then 0.
    AjouterEcritureExemple(ctx(), "10/02/05", kVT, "F1", "FACTURE 12",
                           {LigneExemple(kClients, 120.00, 0), LigneExemple(kPrestations, 0, 120.00)});
    AjouterEcritureExemple(ctx(), "15/02/05", kBQ, "B1", "REGLEMENT FACTURE 12",
                           {LigneExemple(kBanque, 120.00, 0), LigneExemple(kClients, 0, 120.00)});
    Liste_Ecritures f(ctx());
    f.resize(1100, 500);
    afficher(f);
    ctx().CommandeFeuille = "BQ";
    // activer() takes the journal code from CommandeFeuille, searches with it and empties it, so
    // that a later activation does not apply it again. The two rows are the bank entry's two
    // lines.
    f.activer();
    EXPECT_EQ(f.LeJournal->text(), "BQ");
    EXPECT_EQ(f.ListeEcritures->NombreLignes(), 2);
    EXPECT_TRUE(ctx().CommandeFeuille.empty());

    f.SSTab1->setCurrentIndex(2);
    // The two rows expected are one line from each entry, in journals VT and BQ: the journal set
    // above does not narrow a search made from this tab.
    f.LeCompteG->setText("411");
    f.Check_Extrait->setChecked(true);
    f.OK->click();
    ASSERT_EQ(f.ListeEcritures->NombreLignes(), 2);
    EXPECT_FALSE(f.ListeEcritures->ColonneMasquee(12));
    EXPECT_EQ(f.ListeEcritures->Texte(12, 2), "");   // the balance back at zero shows empty
    QApplication::processEvents();
    EXPECT_TRUE(f.grab().save(QString::fromStdString(sortie("liste_ecritures.png").string())));

    // Built only now: the searches above are expected to raise no box, and only the refusal below
    // is counted.
    Boites boites;
    f.SSTab1->setCurrentIndex(0);
    f.DateDebut->setCurrentText("01/01/06");
    f.OK->click();
    EXPECT_EQ(boites.textes.size(), 1);   // outside the year
}

// A click on a tab of the entry search puts the focus in the tab's first
// field; its amount boxes open at "0,00" as every amount box, take amount
// characters only, convert with "*" and write their amount again when left.
TEST_F(FenetresPlan, RechercheDesEcrituresOngletsEtMontants)
{
    Liste_Ecritures f(ctx());
    f.resize(1100, 500);
    afficher(f);
    f.activateWindow();
    // Qt reports a focus widget only for an active window, so the focus checks below would fail
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    EXPECT_EQ(f.MontantMini->text(), "0,00");
    EXPECT_EQ(f.MontantMaxi->text(), "0,00");
    const auto aLeFocus = [](QWidget* w) {
        QWidget* focus = QApplication::focusWidget();
        // A composite field may give the focus to an inner widget, as an editable combo box does
        // with its line edit, so a descendant counts too.
        return focus && (focus == w || w->isAncestorOf(focus));
    };
    QTabBar* onglets = f.SSTab1->tabBar();
    struct Cas { int onglet; QWidget* premier; };
    // The amounts tab comes first and last, so it is checked both when reached from the opening
    // tab and when come back to.
    for (const Cas& c : {Cas{3, f.MontantMini}, Cas{2, f.Piece}, Cas{1, f.Extrait[0]}, Cas{0, f.DateDebut},
                         Cas{3, f.MontantMini}}) {
        SCOPED_TRACE(c.onglet);
        QTest::mouseClick(onglets, Qt::LeftButton, {}, onglets->tabRect(c.onglet).center());
        EXPECT_EQ(f.SSTab1->currentIndex(), c.onglet);
        EXPECT_TRUE(aLeFocus(c.premier));
    }

    // Selecting everything first makes the typing replace "0,00". Of "1a2.5x" the letters are
    // dropped and the point becomes a comma, which leaves "12,5"; the second decimal is added only
    // when the focus leaves the box.
    QTest::keyClick(f.MontantMini, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f.MontantMini, "1a2.5x");
    EXPECT_EQ(f.MontantMini->text(), "12,5");
    f.MontantMaxi->setFocus();
    EXPECT_EQ(f.MontantMini->text(), "12,50");
    // With this currency setting "*" converts from euros to francs: 100 × 6,55957 = 655,957,
    // rounded to 655,96.
    ctx().DossierCourant.Devise = 0;
    f.MontantMaxi->clear();
    QTest::keyClicks(f.MontantMaxi, "100*");
    EXPECT_EQ(f.MontantMaxi->text(), "655,96");
    f.OK->click();   // the search reads the cents it shows
    EXPECT_EQ(f.MontantMini->text(), "12,50");
}

// An amount past 999 999 999,99 typed in the search is refused with the
// not-a-number message, the box keeping what was typed; the largest one is
// searched and written back whole.
TEST_F(FenetresPlan, RechercheParMontantPasseLeMaximum)
{
    Liste_Ecritures f(ctx());
    f.resize(1100, 500);
    afficher(f);
    f.SSTab1->setCurrentIndex(3);
    // 1 followed by 308 zeros still fits in a double, so it must be refused for its size and not
    // as an overflow. The other value, 1 000 000 000, is one cent past the maximum.
    const QString enorme = QStringLiteral("1") + QString(308, QLatin1Char('0'));
    for (const QString& texte : {enorme, QStringLiteral("1000000000")}) {
        SCOPED_TRACE(texte.left(12).toStdString());
        // A new Boites for each value starts the count of messages again from zero.
        Boites boites;
        f.MontantMini->setText(texte);
        f.OK->click();
        // The not-a-number message: HP2 1, "Message de test" in this catalogue.
        ASSERT_EQ(boites.textes.size(), 1);
        EXPECT_EQ(boites.textes[0], QStringLiteral("Message de test"));
        EXPECT_EQ(f.MontantMini->text(), texte);
        // Asked of the window and not of the application, so the check holds even if the window is
        // not the active one.
        EXPECT_EQ(f.focusWidget(), f.MontantMini);
    }
    Boites boites;
    // Spaces between thousands are accepted on input and are not written back.
    f.MontantMini->setText(QStringLiteral("999 999 999,99"));
    f.OK->click();
    EXPECT_TRUE(boites.textes.isEmpty());
    EXPECT_EQ(f.MontantMini->text(), QStringLiteral("999999999,99"));
}

TEST_F(FenetresPlan, PlanImprimeEnPdf)
{
    bool ajoute = false;
    for (int32_t n : {4, 40, 401}) {
        Enr_CompteGeneral c;
        c.Numero = n;
        c.Libelle = n == 401 ? "FOURNISSEURS" : "TIERS";
        ASSERT_FALSE(AjouterCompteG(ctx(), c, ajoute));
    }
    // The accounts just added are put in order by this rebuild before the print window reads the
    // chart.
    int16_t faire = 1;
    ASSERT_FALSE(TrierComptes(ctx(), faire, kModeReconstruire));
    ImprimerPlanComptableG f(ctx());
    // The same short number at both ends covers its whole range: the start is filled with zeros,
    // 40100000, and the end with nines, 40199999.
    f.definirPlage("401", "401");
    afficher(f);
    EXPECT_EQ(f.CompteIni->currentText(), "40100000");
    EXPECT_EQ(f.CompteFin->currentText(), "40199999");
    const fs::path pdf = sortie("plan_comptable.pdf");
    ASSERT_TRUE(EcrirePDF(*f.document(), QString::fromStdString(pdf.string()), "Plan comptable"));
    const fs::path txt = sortie("plan_comptable.txt");
    // The PDF is checked through its text, so this test needs the pdftotext command on the machine
    // that runs it.
    ASSERT_EQ(std::system(("pdftotext -layout '" + pdf.string() + "' '" + txt.string() + "'").c_str()), 0);
    const std::string texte = lireTexteBrut(txt);
    EXPECT_NE(texte.find("PLAN COMPTABLE"), std::string::npos);
    EXPECT_NE(texte.find("401 - FOURNISSEURS"), std::string::npos);
    EXPECT_NE(texte.find("40100000 - Fournisseurs"), std::string::npos);
    // The total 401 is printed with its range, but its parent 40 is not, and 41100000 lies past
    // the end.
    EXPECT_EQ(texte.find("40 - TIERS"), std::string::npos);
    EXPECT_EQ(texte.find("41100000"), std::string::npos);
}

TEST_F(FenetresPlan, ImportDepuisLePlanDeReference)
{
    std::string octets;
    auto ajouter = [&](int32_t numero, const char* libelle, uint8_t sens) {
        Enr_CompteGeneral c;
        c.Numero = numero;
        c.Libelle = libelle;
        c.CodeLiasseDebit = "DA";
        c.Prepositionnement = sens;
        octets += ecrire(c);
    };
    // The reference chart is a plain run of account records, written before the list opens it. The
    // numbers are not in order, so the test finds its rows by number and not by position.
    ajouter(40110000, "FOURNISSEURS ACHATS", 2);
    ajouter(401, "FOURNISSEURS", 2);
    ajouter(40100000, "FOURNISSEURS", 2);
    ajouter(60200000, "REMISES OBTENUES", 1);
    ecrireTexteBrut(CheminPlanReference(ctx()), octets);

    SaisieComptesG f(ctx());
    afficher(f);
    // The editor is put in creation first, since the reference list writes the chosen account into
    // its fields.
    f.Ajouter->click();
    auto ligneDe = [](ListeDesComptesPCG& pcg, const QString& numero) {
        for (int l = 1; l <= pcg.ListeComptes->NombreLignes(); ++l)
            if (pcg.ListeComptes->Texte(8, l) == numero) return l;
        // -1 when the number is not listed.
        return -1;
    };
    {
        ListeDesComptesPCG pcg(ctx(), &f);
        afficher(pcg);
        QTest::keyClick(&pcg, Qt::Key_4);
        pcg.ListeComptes->SelectionnerLigne(ligneDe(pcg, "40100000"));
        EXPECT_FALSE(pcg.OK->isEnabled());   // the dossier has it: dark red, not transferable
        pcg.ListeComptes->SelectionnerLigne(ligneDe(pcg, "401"));
        ASSERT_TRUE(pcg.OK->isEnabled());
        pcg.transferer();
        EXPECT_EQ(f.NouveauNumero->text(), "401");
        EXPECT_TRUE(f.Totalisateur->isChecked());
    }
    {
        ListeDesComptesPCG pcg(ctx(), &f);
        afficher(pcg);
        QTest::keyClick(&pcg, Qt::Key_6);
        pcg.ListeComptes->SelectionnerLigne(ligneDe(pcg, "60200000"));
        pcg.transferer();
        EXPECT_EQ(f.NouveauNumero->text(), "60200000");
        EXPECT_FALSE(f.Totalisateur->isChecked());
        EXPECT_TRUE(f.Option1[1]->isChecked());   // "C" arrives "au crédit" although the number begins with 6
        EXPECT_EQ(f.Libelle->text(), "REMISES OBTENUES");
    }
    f.Valider->click();
    const int16_t i = IndexCompteGLu(ctx(), 60200000);
    ASSERT_NE(i, 0);
    // The side brought from the reference chart, 1, is the one stored; the debit proposed for a
    // number beginning with 6 has not replaced it.
    EXPECT_EQ(LireCompteG(ctx(), i).Prepositionnement, 1);
}

TEST_F(FenetresPlan, DansLaZoneMdiLActivationLitLeJournalTransmis)
{
    using namespace exemple;
    AjouterEcritureExemple(ctx(), "15/02/05", kBQ, "B1", "REGLEMENT",
                           {LigneExemple(kBanque, 50.00, 0), LigneExemple(kClients, 0, 50.00)});
    QMdiArea zone;
    zone.resize(1200, 700);
    auto* liste = new Liste_Ecritures(ctx());
    // The sub-window takes the list as its inner widget and the area owns the sub-window, so
    // neither is deleted by hand.
    liste->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* s1 = zone.addSubWindow(liste);
    auto* autre = new QWidget;
    QMdiSubWindow* s2 = zone.addSubWindow(autre);
    zone.show();
    s1->show();
    s2->show();
    // The other window is made active, and its events are run, before the journal code is set.
    // Otherwise the later switch would not be a change of window, or an earlier activation could
    // use up the code.
    zone.setActiveSubWindow(s2);
    QApplication::processEvents();
    ctx().CommandeFeuille = "BQ";   // what the journal list hands over
    zone.setActiveSubWindow(s1);
    QApplication::processEvents();
    EXPECT_EQ(liste->LeJournal->text(), "BQ");
    EXPECT_EQ(liste->ListeEcritures->NombreLignes(), 2);
    EXPECT_TRUE(ctx().CommandeFeuille.empty());
}

TEST_F(FenetresPlan, UnTotalisateurNommeParUnBudgetGardeSonNumero)
{
    Enr_CompteGeneral total;
    total.Numero = 401;
    total.Libelle = "FOURNISSEURS";
    bool ajoute = false;
    ASSERT_FALSE(AjouterCompteG(ctx(), total, ajoute));
    // The budget refers to the account by its index and not by its number, so the account has to
    // exist before the budget can be written.
    const int16_t i = IndexCompteGLu(ctx(), 401);
    std::string budget(155, ' ');
    budget[0] = 'G';
    // The index is stored low byte first: 300, for example, gives 0x2C then 0x01.
    budget[2] = static_cast<char>(i & 0xff);
    budget[3] = static_cast<char>(i >> 8);
    ecrireTexteBrut(ctx().CheminDossier / "S-BDG11.EXE", budget);

    SaisieComptesG f(ctx());
    afficher(f);
    f.Numero->setText("401");
    f.OK->click();
    EXPECT_EQ(f.enregistrementEnCours(), i);   // "401" opens the total account itself
    // An account named by a budget keeps its number and cannot be deleted, but its label can still
    // be changed.
    EXPECT_FALSE(f.NouveauNumero->isEnabled());
    EXPECT_FALSE(f.CmdSupprimer->isEnabled());
    EXPECT_TRUE(f.Libelle->isEnabled());
    f.Abandonner->click();
}
