// Window tests of the journal and ledger printing windows: their checks,
// the hand-over from the consultations, the text export and the PDFs read
// back with pdftotext.
#include "chemins_construction.h"
#include "../../platform/ui/lecture_pdf.h"

#include "common/dates.h"
#include "platform/apercu_impression.h"
#include "platform/document_impression.h"
#include "platform/fenetres.h"
#include "platform/frm_message.h"
#include "platform/services_impression.h"
#include "reports/export_ecritures_texte.h"
#include "reports/ui/fenetres_livres.h"
#include "reports/ui/impression_des_journaux.h"
#include "reports/ui/impression_grand_livre_analyse.h"
#include "reports/ui/impression_grand_livre_general.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "ledger/ui/fenetres_consultation.h"
#include "ledger/ui/grand_livre_a_ecr.h"
#include "ledger/ui/grand_livre_ecr.h"
#include "shell/ui/les_menus.h"
#include "storage/catalogues.h"
#include "support/modales.h"
#include "support/dossier_exemple.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace fs = std::filesystem;
using namespace exemple;

namespace {

// Closes the message boxes that show while a test runs and notes their texts.
class Boites {
public:
    Boites()
    {
        // A modal box runs its own event loop, so the test's code stands still inside valider()
        // until the box closes. The timer fires within that loop, which is why a Boites must exist
        // before the call that may show a box.
        QObject::connect(&m_minuterie, &QTimer::timeout, [this] {
            QWidget* modale = QApplication::activeModalWidget();
            if (auto* m = qobject_cast<FrmMessage*>(modale)) {
                // The text is noted before done(0) ends the box, so a test can compare it once
                // valider() has returned.
                textes << m->message();
                m->done(0);
            } else if (auto* b = qobject_cast<QMessageBox*>(modale)) {
                textes << b->text();
                b->done(0);
            }
        });
        // The timer repeats every 10 ms, so a second box opened after the first is closed and
        // noted too. Tests that expect one message check that textes holds exactly one.
        m_minuterie.start(10);
    }
    QStringList textes;

private:
    QTimer m_minuterie;
};

void afficher(QWidget& w)
{
    w.show();
    QApplication::processEvents();
}

// Adds the row to the selection and leaves the rows already chosen, because the flags hold Select
// without Clear. A test that wants one row alone must clear the selection first. No mouse event is
// sent, unlike a real click on the list.
void selectionner(QTableWidget* liste, int ligne)
{
    liste->selectionModel()->select(liste->model()->index(ligne, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Compares the text of column 0 with the code and gives the first matching row, or -1 when no row
// has it. Every row must have an item in column 0, since its text is read without a check.
int ligneDuCode(QTableWidget* liste, const QString& code)
{
    for (int r = 0; r < liste->rowCount(); ++r)
        if (liste->item(r, 0)->text() == code) return r;
    return -1;
}

// The words of a page joined by blanks, in reading order.
QString textePage(const PagePdf& page)
{
    QStringList mots;
    for (const MotPdf& m : page.mots) mots << m.texte;
    // The words can still hold the entities for the apostrophe and the double quote. Without this
    // step a search for "D'ANALYSE" would fail on a page that prints it correctly.
    return mots.join(' ').replace("&apos;", "'").replace("&quot;", "\"");
}

} // namespace

class ImpressionLivres : public DossierExemple {
protected:
    void SetUp() override
    {
        // The base goes first: the example's "Messages.HP2" must be in place before it can be
        // removed and the full catalogues installed.
        DossierExemple::SetUp();
        // The installed catalogues in full: the example's own "Messages.HP2" holds few numbers.
        fs::remove(m_programme / "Messages.HP2");
        installerDonnees();
        enregistrerFenetresLivres();
    }
    void TearDown() override
    {
        // An ASSERT that fails leaves the test early, perhaps with a command still waiting in the
        // context. Clearing it here covers that case as well, since TearDown runs after a failed
        // test too.
        ctx().CommandeFeuille.clear();
        DossierExemple::TearDown();
    }
    // Gives the catalogue text of a message prepared without any words to insert. The tests
    // therefore compare just its first 24 characters with the box shown.
    QString message(int numero) { return QString::fromStdString(PreparerMessage(ctx(), numero).texte); }
    fs::path sortie(const QString& nom) { return fs::path(TARVO_BINAIRE_DIR) / nom.toStdString(); }
    // Writes the document to a file in the build folder and reads that file back, so the tests
    // judge the printed pages and not the data behind them. EXPECT is used because ASSERT cannot
    // stand in a function that returns a value. Callers that take page [0] need a document with at
    // least one page.
    std::vector<PagePdf> pdf(const DocumentImpression& document, const QString& nom)
    {
        const QString chemin = QString::fromStdString(sortie(nom).string());
        EXPECT_TRUE(EcrirePDF(document, chemin, nom));
        return lirePdf(chemin);
    }
    // Adds balanced sales that differ in reference and amount: ventes(3) gives F1 for 10, F2 for
    // 11 and F3 for 12. Each has one line on kClients and one on kPrestations with the same amount
    // on the opposite side.
    void ventes(int nombre, const char* debut = "10/02/05")
    {
        for (int i = 0; i < nombre; ++i)
            AjouterEcritureExemple(ctx(), debut, kVT, "F" + std::to_string(i + 1), "Vente",
                                   {LigneExemple(kClients, 10 + i, 0, 1, 1), LigneExemple(kPrestations, 0, 10 + i, 1)});
    }
};

TEST_F(ImpressionLivres, LesTroisFenetresSontEnregistrees)
{
    for (const char* nom : {"ImpressionDesJournaux", "ImpressionGrandLivreGeneral", "ImpressionGrandLivreAnalyse"})
        EXPECT_TRUE(FenetreEnregistree(nom)) << nom;
}

TEST_F(ImpressionLivres, JournauxControlesDesCriteres)
{
    ImpressionDesJournaux f(ctx());
    afficher(f);
    // Row 0 is the line for all journals together, so five journals follow it and their rows start
    // at 1.
    ASSERT_EQ(f.ListeJournaux->rowCount(), 6);
    EXPECT_EQ(f.ListeJournaux->item(0, 1)->text(), "Tous journaux confondus");
    EXPECT_EQ(f.DateDebut->text(), "01/01/05");

    // debutAffiche is the start date the box must show after the refusal, which may differ from
    // the one typed. A null focus means the loop does not check it.
    struct Cas { const char* debut; const char* fin; int message; const char* debutAffiche; QLineEdit* focus; };
    // The order of the checks shows in the cases. 01/01/06 to 31/12/05 is reversed, yet it gets
    // message 201 and the start goes back to 01/01/05, so the range is checked before any
    // exchange. In the last case 31/03/05 and 1/2/05 are both accepted, exchanged and rewritten as
    // 01/02/05 and 31/03/05, and then the missing journal stops it.
    const Cas cas[] = {
        {"32/01/05", "31/12/05", 35, "32/01/05", f.DateDebut},
        {"01/01/06", "31/12/05", 201, "01/01/05", f.DateDebut},
        {"01/01/05", "1/1/06", 201, "01/01/05", f.DateFin},
        {"31/03/05", "1/2/05", 46, "01/02/05", nullptr},   // swapped, then no journal chosen
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.message);
        Boites boites;
        // The window opens with row 0 selected, so message 46 cannot come up until the selection
        // is emptied. The earlier cases are refused on their dates whatever the selection.
        if (c.message == 46) f.ListeJournaux->clearSelection();
        // Both dates are set for each case, because valider() may have rewritten them in the case
        // before.
        f.DateDebut->setText(c.debut);
        f.DateFin->setText(c.fin);
        EXPECT_FALSE(f.valider());
        ASSERT_EQ(boites.textes.size(), 1);
        EXPECT_TRUE(boites.textes[0].startsWith(message(c.message).left(24))) << boites.textes[0].toStdString();
        EXPECT_EQ(f.DateDebut->text(), c.debutAffiche);
        if (c.focus) {
            EXPECT_EQ(f.focusWidget(), c.focus);
        }
    }
    // The last case typed 1/2/05 as the end, so 31/03/05 here shows that the two boxes were
    // exchanged.
    EXPECT_EQ(f.DateFin->text(), "31/03/05");
    EXPECT_EQ(f.focusWidget(), f.OK);   // message 46 leaves the focus on the button
    f.Check_ExporterTXT->setChecked(true);
    EXPECT_EQ(f.OK->text(), "Exporter");
    f.Check_ExporterTXT->setChecked(false);
    EXPECT_EQ(f.OK->text(), "&Aperçu");
}

// The window opens with "Tous journaux confondus" selected: "Aperçu" at once
// prints every journal, with no message.
TEST_F(ImpressionLivres, JournauxApercuDesLOuverture)
{
    ventes(2);
    ImpressionDesJournaux f(ctx());
    afficher(f);
    const QModelIndexList choisis = f.ListeJournaux->selectionModel()->selectedRows();
    ASSERT_EQ(choisis.size(), 1);
    EXPECT_EQ(choisis[0].row(), 0);
    EXPECT_EQ(f.ListeJournaux->currentRow(), 0);
    // No box is expected, but one that did open would block the click below for good. Here it is
    // closed, and its text appears in the failure report.
    Boites boites;
    QTest::mouseClick(f.OK, Qt::LeftButton);
    EXPECT_TRUE(boites.textes.isEmpty()) << boites.textes.join(' ').toStdString();
    ASSERT_GT(f.document()->NombrePages(), 0);
    EXPECT_TRUE(textePage(pdf(*f.document(), "journaux_ouverture.pdf")[0]).contains("Journal"));
}

// "Tous journaux confondus" comes selected as a proposal: a click on a journal
// replaces it, so that one click on "VT" prints VT alone; Ctrl+click adds to
// it; once the user has chosen, a click adds or removes a journal.
TEST_F(ImpressionLivres, JournauxUnClicRemplaceLaPropositionDeTousLesJournaux)
{
    using Lignes = QList<int>;
    // selectedRows() does not promise the order of the rows, so they are sorted before being
    // compared with a fixed list.
    const auto choisies = [](const ImpressionDesJournaux& f) {
        Lignes lignes;
        for (const QModelIndex& i : f.ListeJournaux->selectionModel()->selectedRows()) lignes << i.row();
        std::sort(lignes.begin(), lignes.end());
        return lignes;
    };
    // visualRect() gives coordinates of the viewport, so the click is sent to the viewport and not
    // to the table itself. The window must already be shown for the cell to have its place.
    const auto cliquer = [](ImpressionDesJournaux& f, int ligne, Qt::KeyboardModifiers modificateurs = {}) {
        QTableWidget* liste = f.ListeJournaux;
        const QRect cellule = liste->visualRect(liste->model()->index(ligne, 1));
        QTest::mouseClick(liste->viewport(), Qt::LeftButton, modificateurs, cellule.center());
    };
    {
        ImpressionDesJournaux f(ctx());
        afficher(f);
        const int vt = ligneDuCode(f.ListeJournaux, "VT"), bq = ligneDuCode(f.ListeJournaux, "BQ");
        // Greater than 0 rules out both -1, a code not found, and row 0, the line for all
        // journals.
        ASSERT_GT(vt, 0);
        ASSERT_GT(bq, 0);
        // Three plain clicks follow the rule through: VT replaces row 0, BQ is added to VT, and
        // the second click on VT takes it out and leaves BQ. Each later block opens a new window,
        // because the proposal is gone after the first choice.
        cliquer(f, vt);
        EXPECT_EQ(choisies(f), Lignes{vt});
        cliquer(f, bq);
        EXPECT_EQ(choisies(f), (Lignes{std::min(vt, bq), std::max(vt, bq)}));
        cliquer(f, vt);
        EXPECT_EQ(choisies(f), Lignes{bq});
    }
    {
        ImpressionDesJournaux f(ctx());
        afficher(f);
        const int vt = ligneDuCode(f.ListeJournaux, "VT");
        cliquer(f, vt, Qt::ControlModifier);
        EXPECT_EQ(choisies(f), (Lignes{0, vt}));
    }
    {
        // From the keyboard: down to the first journal, Space chooses it alone.
        ImpressionDesJournaux f(ctx());
        afficher(f);
        f.ListeJournaux->setFocus();
        QTest::keyClick(f.ListeJournaux, Qt::Key_Down);
        QTest::keyClick(f.ListeJournaux, Qt::Key_Space);
        EXPECT_EQ(choisies(f), Lignes{1});
    }
    {
        // A double click on a journal prints that journal alone.
        ventes(1);
        ImpressionDesJournaux f(ctx());
        afficher(f);
        QTableWidget* liste = f.ListeJournaux;
        const QPoint centre = liste->visualRect(liste->model()->index(ligneDuCode(liste, "VT"), 1)).center();
        // Once VT is chosen, another plain click on it would remove it. The double click must
        // leave it selected all the same, and it fills the document without a call to valider()
        // from the test.
        QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(liste->viewport(), Qt::LeftButton, {}, centre);
        EXPECT_EQ(choisies(f), Lignes{ligneDuCode(liste, "VT")});
        const std::vector<PagePdf> pages = pdf(*f.document(), "journaux_double_clic.pdf");
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_TRUE(textePage(pages[0]).contains("Ventes"));
    }
}

// All journals, then VT on its own page: each page's title names the journal on it.
TEST_F(ImpressionLivres, JournauxImprimesChacunSurSesPages)
{
    ventes(3);
    // The validation date equals the end date set below, the last day that still gives "Journal
    // définitif". Further down, an end one day later, 01/03/05, turns the title to "Journal
    // provisoire".
    ctx().CleValidation = CleDate("28/02/05");
    ImpressionDesJournaux f(ctx());
    afficher(f);
    f.DateFin->setText("28/02/05");
    // Row 0 is selected from the opening, and selectionner() keeps it while adding VT. Two choices
    // are therefore printed, each starting its own page.
    selectionner(f.ListeJournaux, 0);
    selectionner(f.ListeJournaux, ligneDuCode(f.ListeJournaux, "VT"));
    ASSERT_TRUE(f.valider());
    EXPECT_EQ(f.focusWidget(), f.DateDebut);
    QApplication::processEvents();
    EXPECT_TRUE(f.grab().save(QString::fromStdString(sortie("impression_journaux.png").string())));
    const std::vector<PagePdf> pages = pdf(*f.document(), "journaux.pdf");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(textePage(pages[0]).contains("*** Journal définitif ***"));
    EXPECT_FALSE(textePage(pages[0]).contains("Ventes"));
    EXPECT_TRUE(textePage(pages[1]).contains("*** Journal définitif *** Ventes"));
    // The top and bottom edges of the word must both lie within this band, so a title that moves
    // or grows too tall on the page fails the test.
    const MotPdf* journal = pages[0].trouver("Journal");
    ASSERT_TRUE(journal);
    EXPECT_GE(journal->haut, 3.4);
    EXPECT_LE(journal->bas, 4.3);
    // The search is case-sensitive: the "reporter" of "A reporter" does not satisfy "Report", so
    // the two carry lines are checked separately.
    EXPECT_TRUE(textePage(pages[1]).contains("Report"));
    EXPECT_TRUE(textePage(pages[1]).contains("A reporter"));

    // The same window is validated again, so the title's status must be worked out anew at each
    // valider() and not kept from the first document.
    f.DateFin->setText("01/03/05");
    ASSERT_TRUE(f.valider());
    EXPECT_TRUE(textePage(pdf(*f.document(), "journaux2.pdf")[0]).contains("*** Journal provisoire ***"));
}

TEST_F(ImpressionLivres, ExportTexteAnnonceLeFichierCree)
{
    ventes(1);
    ImpressionDesJournaux f(ctx());
    afficher(f);
    f.ListeJournaux->clearSelection();   // "Tous journaux confondus" comes selected
    selectionner(f.ListeJournaux, ligneDuCode(f.ListeJournaux, "VT"));
    f.Check_ExporterTXT->setChecked(true);
    // A successful export also ends with a modal box. Without Boites, valider() would wait for
    // someone to close it.
    Boites boites;
    ASSERT_TRUE(f.valider());
    const fs::path fichier = DossierExportEcritures(ctx()) / "Ecritures -VT [0].txt";
    EXPECT_TRUE(fs::exists(fichier));
    ASSERT_EQ(boites.textes.size(), 1);
    // The whole text is compared here, not its first 24 characters, because the path inserted in
    // it is part of what the test checks.
    EXPECT_EQ(boites.textes[0], "Le fichier « " + QString::fromStdString(fichier.string()) + " » vient d'être créé");
}

TEST_F(ImpressionLivres, GrandLivreControleLesBornes)
{
    ImpressionGrandLivreGeneral f(ctx());
    afficher(f);
    EXPECT_EQ(f.CompteIni->currentText(), "1");
    EXPECT_EQ(f.CompteFin->currentText(), "9");
    EXPECT_TRUE(f.AvecCtreParties->isChecked());
    f.CompteIni->lineEdit()->clear();
    // Real keystrokes pass through the filter of the box: the "a" is dropped, 4 and 0 to 6 fill
    // the eight places, and 7, 8 and 9 are refused.
    QTest::keyClicks(f.CompteIni->lineEdit(), "4a0123456789");
    EXPECT_EQ(f.CompteIni->currentText(), "40123456");   // digits only, no ninth one

    struct Cas { const char* ini; const char* fin; int message; const char* iniAffiche; QComboBox* focus; };
    // setCurrentText() does not filter as typing does, so "4a" reaches valider() and gets message
    // 200. In "0401" the leading zero is dropped and 401 is accepted, so the refusal falls on the
    // end bound "0". Alone, "0" stays as it is and is refused as a start.
    const Cas cas[] = {
        {"4a", "9", 200, "4a", f.CompteIni},
        {"0401", "0", 26, "401", f.CompteFin},
        {"0", "9", 26, "0", f.CompteIni},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.ini);
        Boites boites;
        f.CompteIni->setCurrentText(c.ini);
        f.CompteFin->setCurrentText(c.fin);
        EXPECT_FALSE(f.valider());
        ASSERT_EQ(boites.textes.size(), 1);
        EXPECT_TRUE(boites.textes[0].startsWith(message(c.message).left(24))) << boites.textes[0].toStdString();
        EXPECT_EQ(f.CompteIni->currentText(), c.iniAffiche);
        EXPECT_EQ(f.focusWidget(), c.focus);
    }
    // Dates in reverse order print the right range; the boxes keep what was typed.
    f.CompteIni->setCurrentText("5");
    // The bounds are put in order before they are filled out to eight digits: 41 becomes the
    // start, 41000000, and 5 the end, 59999999. Filling them out first would give 50000000 and
    // 41999999, and exchanging those would lose most of both ranges.
    f.CompteFin->setCurrentText("41");
    f.DateDebut->setText("31/03/05");
    f.DateFin->setText("01/02/05");
    ASSERT_TRUE(f.valider());
    EXPECT_EQ(f.CompteIni->currentText(), "41000000");
    EXPECT_EQ(f.CompteFin->currentText(), "59999999");
    EXPECT_EQ(f.DateDebut->text(), "31/03/05");
    // dateDebut() gives the ordered start used for printing, while the box still shows what was
    // typed. The windows for the journals and the analytic ledger show the dates exchanged
    // instead.
    EXPECT_EQ(f.dateDebut(), "01/02/05");
}

// A long account runs onto a second page, which starts with its title again
// below the frame; the title's status follows the validation date.
TEST_F(ImpressionLivres, GrandLivrePdfRepeteLeTitreDuCompte)
{
    // Every sale has a line on kClients, so 80 of them are enough to push account 411 past its
    // first page.
    ventes(80);
    ImpressionGrandLivreGeneral f(ctx());
    afficher(f);
    // The same short number in both boxes still covers a range: it is filled out with zeros at the
    // start and nines at the end, as the page title confirms.
    f.CompteIni->setCurrentText("411");
    f.CompteFin->setCurrentText("411");
    ASSERT_TRUE(f.valider());
    QApplication::processEvents();
    EXPECT_TRUE(f.grab().save(QString::fromStdString(sortie("grand_livre_general.png").string())));
    std::vector<PagePdf> pages = pdf(*f.document(), "grand_livre.pdf");
    ASSERT_GE(pages.size(), 2u);
    EXPECT_TRUE(textePage(pages[0]).contains("GRAND LIVRE PROVISOIRE"));
    EXPECT_TRUE(textePage(pages[0]).contains("Du compte 41100000 au compte 41199999"));
    for (const PagePdf& page : pages) {
        // The title has no blank in it, so it is one word in the PDF and trouver() can look for it
        // whole.
        const MotPdf* titre = page.trouver("411-Clients");
        ASSERT_TRUE(titre);
        EXPECT_GE(titre->haut, 5.2);   // below the frame and the title block
        EXPECT_LE(titre->bas, 6.3);
        // The count must be exactly 1, so a heading row that is missing and one printed twice on
        // the same page both fail.
        EXPECT_EQ(page.compter("Contrp"), 1);   // the heading row repeats as well
    }
    EXPECT_TRUE(textePage(pages.back()).contains("A REPORTER"));

    // Moving the validation date to the end of the year and validating the same window again
    // changes the status in the title without reopening anything.
    ctx().CleValidation = CleDate("31/12/05");
    ASSERT_TRUE(f.valider());
    EXPECT_TRUE(textePage(pdf(*f.document(), "grand_livre2.pdf")[0]).contains("GRAND LIVRE DEFINITIF"));
}

TEST_F(ImpressionLivres, GrandLivreAnalytiqueDepuisLaConsultation)
{
    ventes(2);
    // The code and the date reach the window through the context's command. The checks below show
    // that the window selects FOR, takes the start date and leaves the command empty, so nothing
    // is left for a later window to pick up.
    auto* w = OuvrirGrandLivreAnalyse(ctx(), "FOR", "01/02/05");
    auto* f = qobject_cast<ImpressionGrandLivreAnalyse*>(w);
    ASSERT_TRUE(f);
    QApplication::processEvents();
    QModelIndexList choisis = f->ListeComptes->selectionModel()->selectedRows();
    ASSERT_EQ(choisis.size(), 1);
    EXPECT_EQ(f->ListeComptes->item(choisis[0].row(), 0)->text(), "FOR");
    EXPECT_TRUE(ctx().CommandeFeuille.empty());
    EXPECT_EQ(f->DateDebut->text(), "01/02/05");

    {
        // This block ends the life of Boites before the successful valider() below, so the count
        // of one belongs to the refusal for the empty selection alone.
        Boites boites;
        f->ListeComptes->clearSelection();
        EXPECT_FALSE(f->valider());
        ASSERT_EQ(boites.textes.size(), 1);
        EXPECT_TRUE(boites.textes[0].startsWith(message(47).left(24)));
    }
    // The selection was emptied for the refusal, so ANI is now the one account chosen and the
    // ledger fits on a single page.
    selectionner(f->ListeComptes, ligneDuCode(f->ListeComptes, "ANI"));
    f->DateDebut->setText("28/02/05");
    f->DateFin->setText("1/2/05");
    ASSERT_TRUE(f->valider());
    EXPECT_EQ(f->DateDebut->text(), "01/02/05");   // shown exchanged
    EXPECT_EQ(f->DateFin->text(), "28/02/05");
    QApplication::processEvents();
    EXPECT_TRUE(f->grab().save(QString::fromStdString(sortie("grand_livre_analyse.png").string())));
    const std::vector<PagePdf> pages = pdf(*f->document(), "grand_livre_analyse.pdf");
    ASSERT_EQ(pages.size(), 1u);
    const QString texte = textePage(pages[0]);
    EXPECT_TRUE(texte.contains("GRAND LIVRE D'ANALYSE PROVISOIRE")) << texte.toStdString();
    EXPECT_TRUE(texte.contains("ANI - Animation"));
    EXPECT_TRUE(texte.contains("Cpt G"));
    // The window was opened through OuvrirGrandLivreAnalyse() and is not a local variable, so the
    // end of the test would not close it.
    f->close();
}

// "Grand-Livre" from a consultation's print menu: a ledger window already open
// takes the new account and start date, for the general and the analytic ledger.
TEST_F(ImpressionLivres, LeGrandLivreOuvertPrendChaqueNouveauCompte)
{
    // The fixture registers just the printing windows. The consultations from which this test
    // starts must be registered before the main window can open them.
    enregistrerFenetresConsultation();
    Feuille_PopUpMenus::charger(ctx());
    ctx().OptionsDemarrage = "NN";
    LesMenus w(ctx());
    w.resize(1300, 800);
    w.show();
    auto* general = qobject_cast<Grand_LivreEcr*>(w.amenerAuPremierPlan("Grand_LivreEcr"));
    ASSERT_NE(general, nullptr);
    // Brings the consultation forward, sets its account and month, then prints. The choice "<G>"
    // is prepared before the click, since the click opens the menu. Month index 0 gives 01/01/05
    // and index 2 gives 01/03/05.
    const auto livreGeneral = [&](const char* compte, int mois) {
        w.amenerAuPremierPlan("Grand_LivreEcr");
        general->Numero->setText(compte);
        general->ListeDesMois->setCurrentIndex(mois);
        choisirDansMenu("<G>");
        general->Imprimer->click();
        return qobject_cast<ImpressionGrandLivreGeneral*>(w.fenetreOuverte("ImpressionGrandLivreGeneral"));
    };
    ImpressionGrandLivreGeneral* livre = livreGeneral("411", 0);
    ASSERT_NE(livre, nullptr);
    EXPECT_EQ(livre->CompteIni->currentText(), "41100000");
    EXPECT_EQ(livre->DateDebut->text(), "01/01/05");
    // The same pointer must come back: the open window takes the new account, and no second one is
    // created. Both bounds then hold 40100000, so nothing of 411 remains.
    EXPECT_EQ(livreGeneral("401", 2), livre);
    EXPECT_EQ(livre->CompteIni->currentText(), "40100000");
    EXPECT_EQ(livre->CompteFin->currentText(), "40100000");
    EXPECT_EQ(livre->DateDebut->text(), "01/03/05");

    auto* analytique = qobject_cast<Grand_LivreAEcr*>(w.amenerAuPremierPlan("Grand_LivreAEcr"));
    ASSERT_NE(analytique, nullptr);
    // The same path for the analytic ledger, with a reference in place of the account: month index
    // 1 gives 01/02/05 and index 3 gives 01/04/05.
    const auto livreAnalytique = [&](const char* reference, int mois) {
        w.amenerAuPremierPlan("Grand_LivreAEcr");
        analytique->Check_RepartitionParCompte->setChecked(false);
        analytique->Reference->setText(reference);
        analytique->ListeDesMois->setCurrentIndex(mois);
        choisirDansMenu("<G>");
        analytique->Imprimer->click();
        return qobject_cast<ImpressionGrandLivreAnalyse*>(w.fenetreOuverte("ImpressionGrandLivreAnalyse"));
    };
    // Lists the codes of all selected rows, so comparing with FOR alone also proves that the
    // earlier choice of ANI was dropped.
    const auto choisis = [](ImpressionGrandLivreAnalyse* f) {
        QStringList codes;
        for (const QModelIndex& i : f->ListeComptes->selectionModel()->selectedRows())
            codes << f->ListeComptes->item(i.row(), 0)->text();
        return codes;
    };
    ImpressionGrandLivreAnalyse* livreA = livreAnalytique("ANI", 1);
    ASSERT_NE(livreA, nullptr);
    EXPECT_EQ(choisis(livreA), QStringList{"ANI"});
    EXPECT_EQ(livreA->DateDebut->text(), "01/02/05");
    EXPECT_EQ(livreAnalytique("FOR", 3), livreA);
    EXPECT_EQ(choisis(livreA), QStringList{"FOR"});
    EXPECT_EQ(livreA->DateDebut->text(), "01/04/05");
    EXPECT_TRUE(ctx().CommandeFeuille.empty());
}
