/*
 * Lays out documents in centimetres and checks what comes out of them: the PDF read back as words
 * with their positions, the page drawn as an image, the saved file loaded again, and the boxes
 * shown during an export. The path is PreparerImpression, then texts, shapes or a table, then
 * TerminerDocument, and only after that an export, a save or a print. Font, alignment, fill and
 * colour are state of the document and hold until they are set again, so the order of calls
 * matters. The fixture fills the context that headers read and gives a temporary folder. Pixel
 * checks of a PDF need the pdftoppm program on the machine.
 */
#include "chemins_construction.h"
#include "platform/document_impression.h"
#include "platform/fenetres_apercu.h"
#include "platform/frm_message.h"
#include "platform/services_impression.h"
#include "support/ouvreur_bureau.h"
#include "support/dossier_temporaire.h"

#include "lecture_pdf.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace {

// fromStdString reads its bytes as UTF-8, so the path's narrow form has to be UTF-8 too, as it is
// on Linux.
QString chemin(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// Screenshots for a person to look at, kept in the build folder.
QString dossierCaptures()
{
    // The macro is glued to the text by the compiler, so it must expand to a string literal.
    // mkpath also succeeds when the folder is already there; its result is not looked at, and a
    // folder that cannot be made shows up in the tests as a failed save.
    const QString d = QStringLiteral(TARVO_BINAIRE_DIR "/captures");
    QDir().mkpath(d);
    return d;
}

// Gives each test the same association name, address, exercise number and day in ctx(). The
// pagination test looks for "CLUB" on each page, so a change of Nom here must be carried over
// there.
class DocumentPdf : public DossierTemporaire {
protected:
    void SetUp() override
    {
        // The base goes first, so that whatever it sets up cannot undo the values written to the
        // context below.
        DossierTemporaire::SetUp();
        ctx().DossierCourant.Nom = "CLUB DES TESTS";
        ctx().DossierCourant.Adresse1 = "12 rue des Lilas";
        ctx().DossierCourant.Adresse3 = "75011 PARIS";
        ctx().NumeroExercice = 4;
        ctx().DateDuJour = "14/12/26";
    }
    // Only builds a path: it adds no extension and creates no folder, which lets tests name a file
    // in a folder that does not exist ("absent/x.pdf") to make the writing fail.
    QString pdf(const char* nom) const { return chemin(m_home / nom); }
};

}   // namespace

// The mapped names are compared as text, then one is resolved for real. The measures are turned
// into centimetres: "15mm" gives 1.5, a missing leading zero is accepted, and text that is no
// measure gives 0.
TEST(PolicesImpression, LesNomsWindowsSontServisParLiberation)
{
    EXPECT_EQ(PoliceSubstituee("Times New Roman"), "Liberation Serif");
    EXPECT_EQ(PoliceSubstituee("Arial"), "Liberation Sans");
    EXPECT_EQ(PoliceSubstituee("MS Sans Serif"), "Liberation Sans");
    EXPECT_EQ(PoliceSubstituee("Courier New"), "Liberation Mono");
    // QFontInfo tells the font Qt really picked, so this line fails on a machine without the
    // Liberation fonts even when the mapping is right.
    EXPECT_EQ(QFontInfo(QFont(PoliceSubstituee("Times New Roman"))).family(), "Liberation Serif");
    EXPECT_DOUBLE_EQ(CmDeTexte("1cm"), 1.0);
    EXPECT_DOUBLE_EQ(CmDeTexte(".1cm"), 0.1);
    EXPECT_DOUBLE_EQ(CmDeTexte("5.2cm"), 5.2);
    EXPECT_DOUBLE_EQ(CmDeTexte("15mm"), 1.5);
    EXPECT_DOUBLE_EQ(CmDeTexte("n'importe"), 0.0);
}

// Text boxes land where they are placed, in cm from the sheet's corner.
TEST_F(DocumentPdf, LesCadresDeTexteSontALeurPlace)
{
    DocumentImpression doc;
    // After the document come the top margin, the number of page columns and whether the sheet is
    // upright: elsewhere "2cm", 2, false gives two columns on a sheet 29.7 cm wide.
    PreparerImpression(ctx(), doc, "1cm", 1, true);
    // The numbers are left, top, width and height in cm. Rectangle, by contrast, takes two
    // corners.
    doc.TexteDansCadre("Gauche", 3, 5, 10, 1);
    // Applies to the texts placed from here on; "Gauche" above keeps the alignment it was placed
    // with.
    doc.DefinirAlignement(Alignement::DroiteHaut);
    doc.TexteDansCadre("Droite", 13, 8, 7, 1);
    doc.DefinirAlignement(Alignement::CentreBas);
    doc.DefinirTaille(20);
    doc.TexteDansCadre("Centre", 1, 10, 19, 2);
    doc.DefinirAlignement(Alignement::GaucheHaut);
    doc.DefinirTaille(10);
    doc.DefinirInterligne(200);
    doc.TexteDansCadre("Un\nDeux", 3, 14, 10, 3);
    doc.TerminerDocument();
    ASSERT_TRUE(EcrirePDF(doc, pdf("cadres.pdf"), "Cadres"));

    const auto pages = lirePdf(pdf("cadres.pdf"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(pages[0].largeur, 21.0, 0.01);
    EXPECT_NEAR(pages[0].hauteur, 29.7, 0.01);
    const MotPdf* g = pages[0].trouver("Gauche");
    ASSERT_TRUE(g);
    EXPECT_NEAR(g->gauche, 3.0, 0.05);
    EXPECT_NEAR(g->haut, 5.0, 0.15);
    const MotPdf* d = pages[0].trouver("Droite");
    ASSERT_TRUE(d);
    // Right-aligned text ends at the right edge of its box: 13 + 7 = 20.
    EXPECT_NEAR(d->droite, 20.0, 0.05);
    EXPECT_NEAR(d->haut, 8.0, 0.15);
    const MotPdf* c = pages[0].trouver("Centre");
    ASSERT_TRUE(c);
    // The box runs from 1 to 1 + 19 = 20, so its middle is at 10.5.
    EXPECT_NEAR((c->gauche + c->droite) / 2, 10.5, 0.05);
    // Bottom alignment puts the last line against 10 + 2 = 12. The tolerance is wider than
    // sideways because a word's box leaves room above and below its letters.
    EXPECT_NEAR(c->bas, 12.0, 0.2);
    // Line spacing 200 %: the second line starts two lines below the first.
    const MotPdf* un = pages[0].trouver("Un");
    const MotPdf* deux = pages[0].trouver("Deux");
    ASSERT_TRUE(un && deux);
    // 10 pt is 10 / 72 inch, or 0.353 cm; times 1.15 it makes 0.406 cm, so the two tops should be
    // about 0.81 cm apart.
    const double ligne = 10 / 72.0 * 2.54 * 1.15;   // about one line of 10 pt
    EXPECT_NEAR(deux->haut - un->haut, 2 * ligne, 0.12);
}

// A justified box fills its width on every line of a paragraph but the last,
// which stays on the left; a table cell takes the same alignment. Saved and
// loaded again, the document keeps it.
TEST_F(DocumentPdf, UnTexteJustifieRemplitSesLignesSaufLaDerniere)
{
    DocumentImpression doc;
    PreparerImpression(ctx(), doc, "1cm", 1, true);
    doc.DefinirTaille(9);
    doc.DefinirAlignement(Alignement::JustifieMilieu);
    // Two paragraphs, each ending in the only full stop it has: the check below knows the last
    // line of a paragraph by that stop. Another full stop at a line's end would be taken for one.
    const QString texte = QStringLiteral(
        "Les dons versés à notre association ouvrent droit à une réduction d'impôt sur le revenu.\r\n"
        "Merci de conserver ce reçu avec vos justificatifs fiscaux de l'année.");
    doc.TexteDansCadre(texte, 1, 4, 6.5, 5.5);
    doc.DefinirAlignement(Alignement::GaucheHaut);
    // Starts the table below the first box, which ends at 4 + 5.5 = 9.5, so that the two sets of
    // lines can be told apart by height.
    doc.DefinirPositionY(12);
    doc.CommencerTableau(QStringLiteral("<6.5cm"), {}, {{texte}});
    ProprietesCellule justifiee;
    justifiee.alignement = Qt::AlignJustify;
    // Rows and columns of the body count from 1; row 0 is the header, which this table leaves
    // empty. The cell is set while the table is open, between CommencerTableau and
    // TerminerTableau.
    doc.DefinirCellule(1, 1, justifiee);
    doc.TerminerTableau();
    doc.TerminerDocument();
    const QString fichier = chemin(m_home / "justifie.vsp");
    ASSERT_TRUE(doc.Enregistrer(fichier));
    DocumentImpression charge;
    ASSERT_TRUE(charge.Charger(fichier));
    // The PDF is made from the loaded document, not from the first one, so an alignment lost in
    // the file shows as lines that do not reach the right edge.
    ASSERT_TRUE(EcrirePDF(charge, pdf("justifie.pdf"), "Justifié"));
    const auto pages = lirePdf(pdf("justifie.pdf"));
    ASSERT_EQ(pages.size(), 1u);

    // The words of the page in lines (by their top), each line from left to right.
    std::map<int, std::vector<MotPdf>> lignes;
    // The key groups tops by steps of 0.05 cm: 4.00 and 4.02 both give 80. The map keeps its keys
    // sorted, so the lines come out from top to bottom.
    for (const MotPdf& m : pages[0].mots)
        lignes[static_cast<int>(std::lround(m.haut * 20))].push_back(m);
    struct Cas { double gauche, droite, haut, bas; };
    // Each case gives the edges between which lines must run. The box spans 1 to 1 + 6.5 = 7.5;
    // the cell has the same width, less 0.1 cm of inner margin on each side.
    const Cas cadres[] = {{1, 7.5, 4, 9.5}, {1.1, 7.4, 12, 16}};   // the box; the cell inside its margins
    for (const Cas& c : cadres) {
        SCOPED_TRACE(testing::Message() << "cadre en " << c.haut);
        std::vector<std::vector<MotPdf>> dans;
        for (auto& [haut, mots] : lignes)
            if (mots.front().haut > c.haut && mots.front().bas < c.bas) {
                // The first and last words are used below as the left and right ends of the line,
                // which the order in which the PDF gives its words does not promise.
                std::sort(mots.begin(), mots.end(), [](const MotPdf& a, const MotPdf& b) { return a.gauche < b.gauche; });
                dans.push_back(mots);
            }
        // Two paragraphs of at least two lines each; fewer would mean that the text did not wrap
        // and that justification was not tried.
        ASSERT_GE(dans.size(), 4u);
        int pleines = 0, courtes = 0;
        for (const std::vector<MotPdf>& l : dans) {
            EXPECT_NEAR(l.front().gauche, c.gauche, 0.05) << l.front().texte.toStdString();
            const bool finParagraphe = l.back().texte.endsWith(QLatin1Char('.'));
            if (finParagraphe) {
                // The last line must stop clearly short of the edge, by more than 0.3 cm:
                // stretched like the others, it would end on it.
                EXPECT_LT(l.back().droite, c.droite - 0.3) << l.back().texte.toStdString();
                ++courtes;
            } else {
                EXPECT_NEAR(l.back().droite, c.droite, 0.06) << l.back().texte.toStdString();
                ++pleines;
            }
        }
        // One short line for each paragraph, and at least one full line in each. Without these
        // counts, a text with no full line would pass the loop.
        EXPECT_EQ(courtes, 2);
        EXPECT_GE(pleines, 2);
    }
}

// A table longer than a page goes on over pages, its header on each, with
// the page events drawing the page numbers.
TEST_F(DocumentPdf, UnTableauLongSePagineAvecSonEnTeteRepete)
{
    DocumentImpression doc;
    std::vector<int> evenements;
    // Connected before the document is prepared, so that the first page's event is heard as well:
    // one event per page is expected below. The handler draws on the page while the layout is
    // still going on.
    QObject::connect(&doc, &DocumentImpression::evenementPage, [&](int page) {
        evenements.push_back(page);
        ImprimerEnTeteEtat(ctx(), doc, true);
    });
    // The last argument is the report frame's text, its parts separated by bars; %d becomes the
    // page number.
    PreparerImpression(ctx(), doc, "5cm", 1, true, "Liste test||Page %d");
    std::vector<QStringList> corps;
    for (int i = 1; i <= 150; ++i)
        corps.push_back({QString::number(40000000 + i), QStringLiteral("Ligne%1").arg(i), QStringLiteral("%1,00").arg(i)});
    // Widths and titles are each split at the bars into three parts, matching the three texts of a
    // row. The rows are moved into the document, so corps is not to be read afterwards.
    doc.CommencerTableau("<3cm|<9cm|>3cm", "Compte|Libellé|Montant", std::move(corps));
    ProprietesCellule entete;
    entete.gras = true;
    entete.fond = QColor(18, 92, 216);
    entete.couleurTexte = Qt::white;
    // The order is first row, first column, last row, last column: here row 0, the header, from
    // column 1 to 3.
    doc.DefinirCellules(0, 1, 0, 3, entete);
    doc.TerminerTableau();
    doc.TerminerDocument();
    ASSERT_TRUE(EcrirePDF(doc, pdf("tableau.pdf"), "Tableau"));

    const auto pages = lirePdf(pdf("tableau.pdf"));
    ASSERT_GE(pages.size(), 3u);
    // The document's own count and the pages really written must agree, and so must the events: a
    // page begun without its event would lack its header.
    EXPECT_EQ(static_cast<int>(pages.size()), doc.NombrePages());
    EXPECT_EQ(evenements.size(), pages.size());
    int lignes = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        const MotPdf* titre = pages[p].trouver("Compte");
        ASSERT_TRUE(titre) << "header row repeated";
        EXPECT_NEAR(titre->gauche, 1.1, 0.1);   // left margin and the cell's inner margin
        // The table may not climb into the 5 cm top margin that the page header is drawn in; 0.05
        // cm is allowed for the reading.
        EXPECT_GE(titre->haut, 4.95);
        // Page header and report frame carry the page number.
        EXPECT_TRUE(pages[p].trouver(QString::number(p + 1)));
        // Once from the page header drawn by the event and once from the report frame.
        EXPECT_GE(pages[p].compter("Page"), 2);
        for (const MotPdf& m : pages[p].mots) {
            if (m.texte.startsWith("Ligne")) {
                ++lignes;
                // The lowest place allowed is 29.7 - 1.5 = 28.2 cm from the top of the sheet.
                EXPECT_LT(m.bas, 29.7 - 1.5 + 0.01) << "inside the bottom margin";
            }
        }
        EXPECT_TRUE(pages[p].trouver("CLUB"));
    }
    // Counted over the pages together: a row lost at a page break gives fewer than 150, one
    // repeated on the next page gives more.
    EXPECT_EQ(lignes, 150);   // every row once
    EXPECT_TRUE(pages.back().trouver("Ligne150"));
}

TEST_F(DocumentPdf, DeuxColonnesDePageEtPaysage)
{
    DocumentImpression doc;
    PreparerImpression(ctx(), doc, "2cm", 2, false);
    std::vector<QStringList> corps;
    for (int i = 1; i <= 60; ++i)
        corps.push_back({QStringLiteral("R%1").arg(i)});
    // A single 5 cm column is narrow enough for the table to go on in the second page column
    // instead of on a new page.
    doc.CommencerTableau("<5cm", "Réf", std::move(corps));
    doc.TerminerTableau();
    doc.TerminerDocument();
    ASSERT_TRUE(EcrirePDF(doc, pdf("colonnes.pdf"), "Colonnes"));
    const auto pages = lirePdf(pdf("colonnes.pdf"));
    ASSERT_EQ(pages.size(), 1u) << "60 short rows fit in two columns of one landscape page";
    EXPECT_NEAR(pages[0].largeur, 29.7, 0.01);
    // The header row is repeated at the top of each page column, not only once per page.
    EXPECT_EQ(pages[0].compter("Réf"), 2);
    const MotPdf* dernier = pages[0].trouver("R60");
    ASSERT_TRUE(dernier);
    // The sheet is 29.7 cm wide, so its middle is at 14.85; a last row starting beyond 14 is not
    // in the left column.
    EXPECT_GT(dernier->gauche, 14.0);   // in the second column
}

// The document file keeps every page; another document loads it back.
TEST_F(DocumentPdf, EnregistrerPuisChargerDonneLeMemeDocument)
{
    DocumentImpression doc;
    PreparerImpression(ctx(), doc, "1cm", 1, true);
    doc.TexteDansCadre("Facture 12", 2, 3, 8, 1);
    doc.Rectangle(1, 4.7, 9.2, 7.6);
    doc.NouvellePage();
    doc.TexteDansCadre("Suite", 2, 3, 8, 1);
    doc.TerminerDocument();
    const QString fichier = chemin(m_home / "piece_vente.vsp");
    ASSERT_TRUE(doc.Enregistrer(fichier));

    DocumentImpression autre;
    ASSERT_TRUE(autre.Charger(fichier));
    ASSERT_EQ(autre.NombrePages(), 2);
    ASSERT_TRUE(EcrirePDF(autre, pdf("recharge.pdf"), "Recharge"));
    const auto pages = lirePdf(pdf("recharge.pdf"));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(pages[0].trouver("Facture"));
    EXPECT_TRUE(pages[1].trouver("Suite"));

    // Loaded into a document that already holds two pages: an empty one could not show whether a
    // failed load had wiped what was there.
    ecrireTexteBrut(m_home / "abime.vsp", "pas un document");
    EXPECT_FALSE(autre.Charger(chemin(m_home / "abime.vsp")));
    EXPECT_EQ(autre.NombrePages(), 2) << "a damaged file leaves the document as it was";
}

// A PDF export succeeds only when the writer did: an old file is never taken for the new one.
TEST_F(DocumentPdf, LExportPdfSeFieAuResultatDeLEcrivain)
{
    DocumentImpression doc;
    PreparerImpression(ctx(), doc, "1cm", 1, true);
    doc.TexteDansCadre("Nouveau", 2, 3, 8, 1);
    doc.TerminerDocument();
    // The folder "absent" was never created, so the file cannot be opened and the export has to
    // say so.
    EXPECT_FALSE(EcrirePDF(doc, chemin(m_home / "absent" / "x.pdf"), "x"));
    // A directory stands where the file should go: the export fails and it stays.
    std::filesystem::create_directories(m_home / "ancien.pdf");
    EXPECT_FALSE(EcrirePDF(doc, pdf("ancien.pdf"), "x"));
    EXPECT_TRUE(std::filesystem::is_directory(m_home / "ancien.pdf"));
    // An old file is replaced whole.
    ecrireTexteBrut(m_home / "vieux.pdf", "vieux contenu");
    ASSERT_TRUE(EcrirePDF(doc, pdf("vieux.pdf"), "x"));
    // "%PDF-" is the signature a PDF starts with; finding it at the very start shows that nothing
    // of the old text is left in front of the new content.
    EXPECT_EQ(lireTexteBrut(m_home / "vieux.pdf").substr(0, 5), "%PDF-");
    EXPECT_TRUE(lirePdf(pdf("vieux.pdf"))[0].trouver("Nouveau"));
}

// Qt's printer with no printer to print on has neither a printer's name nor a
// file: the print says "no printer", never "printed". One that cannot write
// what it prints refuses it, named; a printer that takes it has printed it.
TEST_F(DocumentPdf, UneImpressionDitSiElleAEteFaite)
{
    DocumentImpression doc;
    PreparerImpression(ctx(), doc, "1cm", 1, true);
    doc.TexteDansCadre("Imprimé", 2, 3, 8, 1);
    doc.NouvellePage();
    doc.TexteDansCadre("Page 2", 2, 3, 8, 1);
    doc.TerminerDocument();
    struct Cas {
        const char* quoi;
        QString fichier;
        ResultatImpression::Etat etat;
    };
    // The second file lies in a folder that does not exist, which makes the printer refuse. The
    // third one's name is used again after the loop to read back what was printed.
    const Cas cas[] = {
        {"aucune imprimante", {}, ResultatImpression::Etat::SansImprimante},
        {"imprimante qui refuse", pdf("absent/x.pdf"), ResultatImpression::Etat::Refuse},
        {"imprimante qui prend", pdf("imprime.pdf"), ResultatImpression::Etat::Imprime},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        // A new printer for each case, so that no file name or error is carried from one to the
        // next.
        QPrinter imprimante(QPrinter::HighResolution);
        imprimante.setOutputFormat(QPrinter::PdfFormat);
        imprimante.setOutputFileName(c.fichier);
        const ResultatImpression r = doc.ImprimerSur(imprimante);
        EXPECT_EQ(r.etat, c.etat);
        EXPECT_EQ(r.imprime(), c.etat == ResultatImpression::Etat::Imprime);
        // The result names the printer by its output file: an empty text in the first case, the
        // whole path in the two others, the refused one included.
        EXPECT_EQ(r.imprimante, c.fichier);
    }
    const std::vector<PagePdf> pages = lirePdf(pdf("imprime.pdf"));
    // Both pages must be in the file: a result of "printed" after the first page alone would pass
    // the loop above.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(pages[1].trouver("Page"));
}

// "Exporter au format PDF", its file chosen and "open it?" answered Yes: the
// PDF opens on the desktop; when no program can show it, a box says so,
// naming the file.
TEST_F(DocumentPdf, LePdfExporteQueRienNOuvreLeDit)
{
    ajouterMessagesInstalles({1227});
    DocumentImpression doc;
    PreparerImpression(ctx(), doc, "1cm", 1, true);
    doc.TexteDansCadre("Exporté", 2, 3, 8, 1);
    doc.TerminerDocument();
    OuvreurBureau ouvreur;
    // Each word serves twice: as the name of the slot of ouvreur that Qt calls for a file address,
    // and as the stem of the exported file, so the two rounds do not share a file.
    for (const char* slot : {"ouvrir", "refuser"}) {
        SCOPED_TRACE(slot);
        const QString fichier = pdf(slot) + QStringLiteral(".pdf");
        ouvreur.urls.clear();
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &ouvreur, slot);
        QStringList boites;
        // ExporterPDF shows modal boxes and does not return until they are answered. Their event
        // loops still run timers, so this one, started before the call, answers whichever box is
        // in front every 20 ms.
        QTimer repondeur;
        QObject::connect(&repondeur, &QTimer::timeout, [&] {
            QWidget* modale = QApplication::activeModalWidget();
            if (auto* dialogue = qobject_cast<QFileDialog*>(modale)) {
                dialogue->selectFile(fichier);
                // The file does not exist yet, so the path is also typed into the name field,
                // found by the object name it has in Qt's own dialog. The field is missing from a
                // native dialog, hence the test.
                if (auto* nom = dialogue->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) nom->setText(fichier);
                // QFileDialog declares accept() protected while QDialog has it public. Through the
                // base pointer the call compiles, and being virtual it still runs the file
                // dialog's own version.
                static_cast<QDialog*>(dialogue)->accept();
            } else if (auto* question = qobject_cast<QMessageBox*>(modale)) {
                question->button(QMessageBox::Yes)->click();
            } else if (auto* boite = qobject_cast<FrmMessage*>(modale)) {
                // The text is kept before the box is closed, to be checked once the export has
                // returned.
                boites << boite->message();
                boite->reject();
            }
        });
        repondeur.start(20);
        // The path comes back in both rounds: the file was written, whether or not a program then
        // opened it.
        EXPECT_EQ(ExporterPDF(ctx(), nullptr, doc, QStringLiteral("Essai")), fichier);
        // The handler is set for the whole application and points to the local ouvreur, so it is
        // taken off before that object goes and before the next round sets its own slot.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        EXPECT_TRUE(QFile::exists(fichier));
        // slot is a plain character pointer; the std::string makes == compare the letters instead
        // of the addresses.
        if (std::string(slot) == "ouvrir") {
            EXPECT_TRUE(boites.isEmpty()) << boites.join(" ; ").toStdString();
            EXPECT_EQ(ouvreur.urls, QList<QUrl>{QUrl::fromLocalFile(fichier)});
        } else {
            ASSERT_EQ(boites.size(), 1);
            EXPECT_TRUE(boites[0].contains(QStringLiteral("« ") + fichier + QStringLiteral(" »"))) << boites[0].toStdString();
        }
    }
}

TEST_F(DocumentPdf, EnTeteCommercialEtAdresses)
{
    // These local types hold just the fields the printing functions read. A local type can be
    // passed only because those functions are templates that go by member names, so the names here
    // must stay as those functions expect them.
    struct Dossier {
        std::string ImprimerEntete = "O", Nom = "BOUTIQUE TEST", Adresse1 = "1 place du Marché", Adresse2,
                    Adresse3 = "69000 LYON", Telephone = "04 00 00 00 00", Fax, Commentaire, SIRET = "123456789",
                    APE, RC, NumeroTVA;
    } dossier;
    struct Association {
        std::string Courriel = "contact@boutique.fr", SiteInternet;
    } association;
    struct Client {
        std::string Civilite = "Mme", Nom = "MARTIN", Adresse1 = "3 rue Haute", Adresse2, Adresse3 = "38000 GRENOBLE",
                    CiviliteLivraison = "Mme", NomLivraison = "MARTIN", Adresse1Livraison = "Dépôt nord",
                    Adresse2Livraison, Adresse3Livraison = "38100 GRENOBLE";
    } client;
    DocumentImpression doc;
    PreparerImpression(ctx(), doc, "9cm", 1, true);
    ImprimerPapierEnTete(ctx(), doc, PapierEnTeteDe(dossier, association), true);
    ImprimerAdresseClient(ctx(), doc, client);
    doc.TerminerDocument();
    ASSERT_TRUE(EcrirePDF(doc, pdf("lettre.pdf"), "Lettre"));
    const auto pages = lirePdf(pdf("lettre.pdf"));
    ASSERT_EQ(pages.size(), 1u);
    const PagePdf& p = pages[0];
    ASSERT_TRUE(p.trouver("BOUTIQUE"));
    EXPECT_NEAR(p.trouver("BOUTIQUE")->gauche, 1.0, 0.05);
    EXPECT_TRUE(p.trouver("contact@boutique.fr"));
    ASSERT_TRUE(p.trouver("SIRET"));
    // The registration number belongs to the footer, in the last 2 cm of the 29.7 cm sheet, and
    // not to the letterhead at the top.
    EXPECT_GT(p.trouver("SIRET")->haut, 27.7);
    ASSERT_TRUE(p.trouver("Correspondance"));
    EXPECT_NEAR(p.trouver("Correspondance")->gauche, 10.0, 0.05);
    ASSERT_TRUE(p.trouver("Facturation"));
    EXPECT_NEAR(p.trouver("Facturation")->gauche, 1.1, 0.05);
    // Nom and NomLivraison are both "MARTIN": one in each address block. A single one would mean
    // that a block lacks its name.
    EXPECT_EQ(p.compter("MARTIN"), 2);

    // The flag "N" leaves the letterhead out entirely, footer included.
    dossier.ImprimerEntete = "N";
    // A fresh document, since the first one already holds the letterhead's elements.
    DocumentImpression sans;
    PreparerImpression(ctx(), sans, "9cm", 1, true);
    ImprimerPapierEnTete(ctx(), sans, PapierEnTeteDe(dossier, association), true);
    sans.TerminerDocument();
    // The page exists even though nothing is drawn on it, so front() has something to return.
    EXPECT_TRUE(sans.Pages().front().elements.empty());
}

// A report page and the preview window, saved for a person to look at.
TEST_F(DocumentPdf, CapturesDUnePageEtDeLApercu)
{
    // Instance gives a reference to a window that outlives this test, which is why the test closes
    // it at the end.
    PrintPreviewMDI& fenetre = PrintPreviewMDI::Instance(ctx());
    DocumentImpression& doc = fenetre.NouveauDocument();
    // Runs for each page and draws the title as well as the header, hence the 5.5 cm top margin:
    // the title ends at 3.5 + 0.7 = 4.2 cm.
    QObject::connect(&doc, &DocumentImpression::evenementPage, &fenetre, [&](int) {
        ImprimerEnTeteEtat(ctx(), doc, true);
        doc.DefinirTaille(14);
        doc.DefinirGras(true);
        doc.DefinirAlignement(Alignement::CentreHaut);
        doc.TexteDansCadre("BALANCE DES COMPTES", 1, 3.5, 19, 0.7);
    });
    PreparerImpression(ctx(), doc, "5.5cm", 1, true);
    std::vector<QStringList> corps;
    // arg replaces every place where the same marker stands, so the first row reads "40100001 -
    // Compte 40100001" and carries 10,00.
    for (int i = 1; i <= 80; ++i)
        corps.push_back({QStringLiteral("%1 - Compte %1").arg(40100000 + i), QStringLiteral("%1,00").arg(i * 10),
                         QString(), QStringLiteral("%1,00").arg(i * 10)});
    doc.CommencerTableau("<9cm|>2.5cm|>2.5cm|>2.5cm", "Comptes|Cumul débits|Cumul crédits|Solde débit",
                         std::move(corps));
    ProprietesCellule entete;
    entete.gras = true;
    entete.alignement = Qt::AlignHCenter;
    entete.fond = QColor(18, 92, 216);
    entete.couleurTexte = Qt::white;
    doc.DefinirCellules(0, 1, 0, 4, entete);
    ProprietesCellule debit;
    debit.fond = QColor(255, 255, 219);
    // From row 1 to the last one, column 2 only. LignesTableau gives the number of rows of the
    // open table, so this comes before TerminerTableau.
    doc.DefinirCellules(1, 2, doc.LignesTableau(), 2, debit);
    doc.TerminerTableau();
    doc.TerminerDocument();
    ASSERT_GE(doc.NombrePages(), 2);
    // Pages are numbered from 0 here, and the second number is the resolution: 21 cm / 2.54 x 100
    // = 826.8, so 827 pixels wide.
    const QImage page = doc.ImagePage(0, 100);
    EXPECT_EQ(page.width(), 827);
    ASSERT_TRUE(page.save(dossierCaptures() + "/page_etat.png"));
    fenetre.resize(900, 700);
    fenetre.Afficher("Balance");
    EXPECT_EQ(fenetre.windowTitle(), "Balance");
    ASSERT_TRUE(fenetre.grab().save(dossierCaptures() + "/apercu_impression.png"));
    fenetre.close();
}

TEST_F(DocumentPdf, FenetreDeLaPoliceDImpression)
{
    // Set before the dialog is built, which selects the context's font in its list when it opens.
    ctx().PoliceImpression = "Arial";
    FontDialog fenetre(ctx());
    EXPECT_EQ(fenetre.windowTitle(), "Sélectionner la police d'impression");
    auto* polices = fenetre.findChild<QListWidget*>("Polices");
    ASSERT_TRUE(polices);
    ASSERT_TRUE(polices->currentItem());
    EXPECT_EQ(polices->currentItem()->text(), "Arial");
    ASSERT_TRUE(fenetre.grab().save(dossierCaptures() + "/font_dialog.png"));
    // Exactly one entry is wanted: none would mean that the list lacks the font, two that it
    // repeats it. trouves is used again for the second choice.
    const auto trouves = polices->findItems("Courier New", Qt::MatchExactly);
    ASSERT_EQ(trouves.size(), 1);
    polices->setCurrentItem(trouves.front());
    fenetre.reject();
    // Choosing in the list alone writes nothing to the context; only accept does. The same dialog
    // is then used again, with the font chosen anew.
    EXPECT_EQ(ctx().PoliceImpression, "Arial");   // Annuler changes nothing
    polices->setCurrentItem(trouves.front());
    fenetre.accept();
    EXPECT_EQ(ctx().PoliceImpression, "Courier New");
}

// The hidden surface of the sales documents: laid out, saved, converted.
TEST_F(DocumentPdf, SurfaceCacheeDesPiecesDeVente)
{
    PrintPreview fenetre(ctx());
    // The document is the window's own, handed out by reference: what is laid out in it is what
    // Enregistrer and ConvertirPdf then write, without the window being shown.
    DocumentImpression& doc = fenetre.VSPrinter1();
    PreparerImpression(ctx(), doc, "1cm", 1, true);
    doc.TexteDansCadre("FACTURE", 1, 1, 19, 1);
    // The second page gets no text of its own, so the "2" found on it below can only be the page
    // number.
    doc.NouvellePage();
    doc.TerminerDocument();
    EXPECT_TRUE(fenetre.Enregistrer(chemin(m_home / "piece_vente.vsp")));
    ASSERT_TRUE(fenetre.ConvertirPdf(pdf("facture.pdf"), "Facture"));
    const auto pages = lirePdf(pdf("facture.pdf"));
    ASSERT_EQ(pages.size(), 2u);
    // The window's page event numbers every page at the bottom right.
    ASSERT_TRUE(pages[1].trouver("2"));
    // The number ends at 20 cm, 1 cm from the right edge of a 21 cm sheet.
    EXPECT_NEAR(pages[1].trouver("2")->droite, 20.0, 0.05);
    EXPECT_NEAR(pages[1].trouver("2")->bas, 28.5, 0.15);
}

// A paragraph flows inside the margins and goes on to the next page.
TEST_F(DocumentPdf, UnParagrapheLongContinueSurLaPageSuivante)
{
    DocumentImpression doc;
    PreparerImpression(ctx(), doc, "2cm", 1, true);
    QString texte;
    // Each sentence ends with a line break and has its own number, so a lost or repeated one
    // changes the count made at the end.
    for (int i = 1; i <= 120; ++i)
        texte += QStringLiteral("Phrase%1 du long paragraphe qui remplit la page.\n").arg(i);
    doc.Paragraphe(texte);
    doc.TerminerDocument();
    ASSERT_TRUE(EcrirePDF(doc, pdf("paragraphe.pdf"), "Paragraphe"));
    const auto pages = lirePdf(pdf("paragraphe.pdf"));
    ASSERT_EQ(static_cast<int>(pages.size()), doc.NombrePages());
    ASSERT_GE(pages.size(), 2u);
    const MotPdf* premier = pages[0].trouver("Phrase1");
    ASSERT_TRUE(premier);
    EXPECT_NEAR(premier->gauche, 1.0, 0.05);
    // The first line starts right at the 2 cm top margin given to PreparerImpression.
    EXPECT_NEAR(premier->haut, 2.0, 0.15);
    for (const PagePdf& p : pages)
        for (const MotPdf& m : p.mots)
            EXPECT_LT(m.bas, 29.7 - 1.5 + 0.01);
    EXPECT_TRUE(pages.back().trouver("Phrase120"));
    int phrases = 0;
    for (const PagePdf& p : pages)
        for (const MotPdf& m : p.mots)
            phrases += m.texte.startsWith("Phrase");
    // Counted by the start of the word over all the pages: each sentence once, none dropped or
    // drawn twice where the page changes.
    EXPECT_EQ(phrases, 120);
}

namespace {

// Share of the pixels of a box (cm) whose colour is within 60 of `couleur`
// on each channel.
double partDeCouleur(const QImage& image, double dpi, QRectF cm, const QColor& couleur)
{
    // Pixels per centimetre: at 50 dpi, 50 / 2.54 = 19.7, so a box starting at 2 cm starts at
    // pixel 39.
    const double k = dpi / 2.54;
    const QRect r = QRectF(cm.left() * k, cm.top() * k, cm.width() * k, cm.height() * k).toRect();
    int trouves = 0, total = 0;
    // QRect's right() and bottom() are the last pixels inside it, so the loops include them. The
    // box has to lie within the image, where pixelColor gives a real colour.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            ++total;
            // The margin takes in slightly blurred pixels but not half-way ones: between white and
            // blue, (128, 128, 255) is more than 60 away from both and counts for neither.
            trouves += std::abs(c.red() - couleur.red()) < 60 && std::abs(c.green() - couleur.green()) < 60
                       && std::abs(c.blue() - couleur.blue()) < 60;
        }
    // A box that rounds to no pixel gives 0 instead of a division by zero.
    return total ? double(trouves) / total : 0.0;
}

}   // namespace

// Texts, fills and lines are drawn in the order they were placed, however the
// texts are grouped for drawing: a white box placed over a text hides it, a
// text placed on a fill shows on it, and texts of several fonts and colours
// keep their own colour and place; the PDF and the page image agree.
TEST_F(DocumentPdf, LOrdreDesTextesEtDesFondsEstGarde)
{
    DocumentImpression doc;
    PreparerImpression(ctx(), doc, "1cm", 1, true);
    doc.DefinirTaille(28);
    doc.DefinirGras(true);
    doc.DefinirCouleurTexte(Qt::black);
    doc.TexteDansCadre("CACHE", 2, 3, 8, 1.5);
    doc.DefinirEpaisseurTrait(0);
    doc.DefinirRemplissage(QColor(Qt::white));
    // The corners are (1.5, 2.5) and (10.5, 5), which cover the whole box of "CACHE", from 2 to 10
    // and from 3 to 4.5. Placed before that text, the rectangle would hide nothing.
    doc.Rectangle(1.5, 2.5, 10.5, 5);
    doc.DefinirRemplissage(QColor(0, 0, 255));
    doc.Rectangle(2, 7, 12, 9);
    doc.DefinirCouleurTexte(Qt::white);
    doc.TexteDansCadre("BLANC", 2, 7, 10, 2);
    // The fill is a setting that lasts; without a value, what follows is placed with none.
    doc.DefinirRemplissage(std::nullopt);
    doc.DefinirCouleurTexte(QColor(255, 0, 0));
    doc.TexteDansCadre("ROUGE", 2, 11, 8, 1.5);
    doc.DefinirGras(false);
    doc.DefinirTaille(20);
    doc.DefinirCouleurTexte(QColor(0, 160, 0));
    doc.TexteDansCadre("VERT", 11, 11, 8, 1.5);
    doc.DefinirGras(true);
    doc.DefinirTaille(28);
    doc.DefinirCouleurTexte(QColor(255, 0, 0));
    // Same font and colour as "ROUGE", with "VERT" placed between them: a drawing that groups
    // texts by font and colour may join the two reds, and must still leave each at its own place.
    doc.TexteDansCadre("ROUGE2", 2, 14, 8, 1.5);
    doc.TerminerDocument();
    ASSERT_TRUE(EcrirePDF(doc, pdf("ordre.pdf"), "Ordre"));

    const auto mots = lirePdf(pdf("ordre.pdf"));
    ASSERT_EQ(mots.size(), 1u);
    // "CACHE" is not in the list: what matters about it is that it cannot be seen, which only the
    // pixels below can tell.
    for (const auto& [mot, gauche, haut] : {std::tuple{"ROUGE", 2.0, 11.0}, {"VERT", 11.0, 11.0}, {"ROUGE2", 2.0, 14.0},
                                            {"BLANC", 2.0, 7.0}}) {
        SCOPED_TRACE(mot);
        const MotPdf* m = mots[0].trouver(mot);
        ASSERT_TRUE(m);
        EXPECT_NEAR(m->gauche, gauche, 0.1);
        EXPECT_NEAR(m->haut, haut, 0.25);
    }

    const double dpi = 50;
    const QString png = chemin(m_home / "ordre");
    // The 50 given to pdftoppm must equal dpi, or the boxes in cm would fall elsewhere on its
    // image. With -singlefile the image is ordre.png, without a page number. A result other than 0
    // also covers the program not being found.
    ASSERT_EQ(QProcess::execute("pdftoppm", {"-r", "50", "-png", "-singlefile", pdf("ordre.pdf"), png}), 0);
    // The page drawn directly and the one drawn from the PDF go through the same checks, so an
    // order kept in only one of them fails.
    for (const QImage& image : {doc.ImagePage(0, dpi), QImage(png + ".png")}) {
        ASSERT_FALSE(image.isNull());
        // Every pixel has to be near white: a single dark one left by the text underneath fails.
        EXPECT_EQ(partDeCouleur(image, dpi, {1.5, 2.5, 9, 2.5}, Qt::white), 1.0) << "hidden by the white box";
        const QRectF bleu(2.2, 7.2, 9.6, 1.6);
        EXPECT_GT(partDeCouleur(image, dpi, bleu, Qt::white), 0.01) << "white text on the blue fill";
        EXPECT_GT(partDeCouleur(image, dpi, bleu, QColor(0, 0, 255)), 0.4);
        EXPECT_GT(partDeCouleur(image, dpi, {2, 11, 8, 1.5}, QColor(255, 0, 0)), 0.05);
        EXPECT_EQ(partDeCouleur(image, dpi, {2, 11, 8, 1.5}, QColor(0, 160, 0)), 0.0);
        // A low share is enough, as these letters are smaller and not bold; the next line makes
        // sure that no red has strayed into the box.
        EXPECT_GT(partDeCouleur(image, dpi, {11, 11, 8, 1.5}, QColor(0, 160, 0)), 0.003);
        EXPECT_EQ(partDeCouleur(image, dpi, {11, 11, 8, 1.5}, QColor(255, 0, 0)), 0.0);
        EXPECT_GT(partDeCouleur(image, dpi, {2, 14, 8, 1.5}, QColor(255, 0, 0)), 0.05);
    }
}

// The document's PDF writer places every word where Qt's painter puts it on a
// PDF page, and a reader gets the same words back: kerned pairs, accented and
// code-page-1252 characters, ligatures of a font that has them, underlined,
// wrapped, right-aligned and centred texts, several fonts on one page.
TEST_F(DocumentPdf, LesMotsSontPlacesCommeLesPlaceLePeintre)
{
    DocumentImpression doc;
    PreparerImpression(ctx(), doc, "1cm", 1, true);
    struct Cas {
        const char* police;
        double taille;
        bool gras, italique, souligne;
        Alignement alignement;
        QString texte;
        double gauche, haut, largeur, hauteur;
    };
    // Each case has its own height on the page, so that no text covers another. They include a
    // text that wraps and one too wide for its 2 cm box, where the two writers could most easily
    // part.
    const std::vector<Cas> cas = {
        {"Arial", 10, false, false, false, Alignement::DroiteHaut, "AVATAR Tuvalu 1 111,11", 2, 2, 12, 1},
        {"Arial", 9, false, false, false, Alignement::GaucheHaut, QString::fromUtf8("Écriture «ABC» œuvre 100 € – Où ?"), 2, 3, 17, 1},
        {"Times New Roman", 12, true, true, false, Alignement::CentreMilieu, QString::fromUtf8("Total général Wyoming"), 2, 4, 17, 1},
        {"DejaVu Sans", 10, false, false, false, Alignement::GaucheHaut, "office affiche flamme", 2, 5.5, 17, 1},
        {"Arial", 10, false, false, true, Alignement::GaucheHaut, QString::fromUtf8("Souligné ici"), 2, 7, 17, 1},
        {"Courier New", 10, false, false, false, Alignement::DroiteBas, "0401 41100000", 2, 8, 17, 1},
        {"Arial", 10, false, false, false, Alignement::GaucheHaut,
         "Un texte assez long pour passer sur plusieurs lignes dans une case plutôt étroite de la page", 2, 10, 6, 3},
        {"Arial", 10, false, false, false, Alignement::DroiteHaut, "trop large pour sa petite case", 2, 14, 2, 1},
        {"Times New Roman", 9, false, false, false, Alignement::JustifieMilieu,
         "Un texte justifié sur plusieurs lignes dans une case étroite, dont la dernière reste à gauche.", 2, 16, 6, 3},
    };
    for (const Cas& c : cas) {
        doc.DefinirPolice(PoliceDocument{c.police, c.taille, c.gras, c.italique, c.souligne});
        doc.DefinirAlignement(c.alignement);
        doc.TexteDansCadre(c.texte, c.gauche, c.haut, c.largeur, c.hauteur);
    }
    // A second page with a picture that has transparent parts.
    doc.NouvellePage();
    // Only the left 20 of the 40 columns are painted. Drawn 4 cm wide from 2 cm on, the picture
    // changes from blue to transparent at 4 cm. The fill comes first because a new QImage has
    // undefined pixels.
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            image.setPixelColor(x, y, QColor(0, 0, 255));
    doc.Image(image, 2, 2, 4, 2);
    doc.DefinirPolice(PoliceDocument{"Arial", 10, false, false, false});
    doc.TexteDansCadre("Seconde page", 2, 5, 10, 1);
    doc.TerminerDocument();
    ASSERT_TRUE(EcrirePDF(doc, pdf("ecrivain.pdf"), "Ecrivain"));

    QFile fichier(pdf("peintre.pdf"));
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    {
        // At the resolution the document was laid out at, so that both shape alike.
        QPdfWriter peintre(&fichier);
        peintre.setResolution(1200);
        // Without margins the painter's origin is the corner of the sheet, the point from which
        // the document measures.
        peintre.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        // Declared after the writer, the painter is destroyed before it at the end of the block.
        // That completes the PDF while fichier is still open; it is closed and read only
        // afterwards.
        QPainter p(&peintre);
        for (int i = 0; i < doc.NombrePages(); ++i) {
            // The writer already starts on a page: asking for one at i = 0 would leave a blank
            // sheet in front and shift the comparison.
            if (i > 0)
                peintre.newPage();
            doc.DessinerPage(p, i);
        }
    }
    fichier.close();

    const auto nos = lirePdf(pdf("ecrivain.pdf"));
    const auto siens = lirePdf(pdf("peintre.pdf"));
    ASSERT_EQ(nos.size(), 2u);
    ASSERT_EQ(siens.size(), 2u);
    for (std::size_t page = 0; page < 2; ++page) {
        // This has to stop the test: the loop uses one index for both lists, so a missing word
        // would pair the rest wrongly or run past the end.
        ASSERT_EQ(nos[page].mots.size(), siens[page].mots.size()) << "page " << page;
        for (std::size_t i = 0; i < nos[page].mots.size(); ++i) {
            const MotPdf& a = nos[page].mots[i];
            const MotPdf& b = siens[page].mots[i];
            SCOPED_TRACE(b.texte.toStdString());
            // Qt's writer reads a ligature back as its own character ("ﬃ"), this one as its letters.
            EXPECT_EQ(a.texte, b.texte.normalized(QString::NormalizationForm_KC));
            EXPECT_NEAR(a.gauche, b.gauche, 0.02);
            EXPECT_NEAR(a.droite, b.droite, 0.02);
            // The middles are compared, not the tops: two readings whose word boxes differ in
            // height by as much above as below still agree.
            EXPECT_NEAR((a.haut + a.bas) / 2, (b.haut + b.bas) / 2, 0.08);
        }
    }
    EXPECT_TRUE(nos[0].trouver("office") && nos[0].trouver("flamme")) << "ligatures read back as their letters";
    EXPECT_TRUE(nos[0].trouver(QString::fromUtf8("€")));

    // The picture's opaque half is blue, its transparent half white; the
    // underline runs under the space between the two underlined words too.
    const QString png = chemin(m_home / "ecrivain");
    // Without -singlefile the images take the page number, hence the names ending in -1.png and
    // -2.png. The 150 must match dpi below.
    ASSERT_EQ(QProcess::execute("pdftoppm", {"-r", "150", "-png", pdf("ecrivain.pdf"), png}), 0);
    const QImage page1(png + "-1.png"), page2(png + "-2.png");
    ASSERT_FALSE(page1.isNull());
    ASSERT_FALSE(page2.isNull());
    const double dpi = 150;
    // Both boxes keep 0.2 cm away from the picture's edges and from the 4 cm line between its
    // halves, where colours blend.
    EXPECT_GT(partDeCouleur(page2, dpi, {2.2, 2.2, 1.6, 1.6}, QColor(0, 0, 255)), 0.9);
    EXPECT_GT(partDeCouleur(page2, dpi, {4.2, 2.2, 1.6, 1.6}, Qt::white), 0.9);
    const MotPdf* souligne = nos[0].trouver(QString::fromUtf8("Souligné"));
    const MotPdf* ici = nos[0].trouver("ici");
    ASSERT_TRUE(souligne && ici);
    // The gap between the two words, made narrower by 0.02 cm on each side so that the edges of
    // their letters do not count.
    const QRectF espace(souligne->droite + 0.02, souligne->haut, ici->gauche - souligne->droite - 0.04,
                        souligne->bas - souligne->haut);
    // No letter stands in the gap, so without a line through it nearly every pixel would be white;
    // more than 3 % of other pixels means that the underline crosses it.
    EXPECT_LT(partDeCouleur(page1, dpi, espace, Qt::white), 0.97);
}

