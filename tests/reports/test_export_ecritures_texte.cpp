/*
 * Checks the text export of accounting entries, from the choice of journal and dates to the bytes
 * of the file. Entries are added to the example dossier, read into a LectureAnnee, then exported
 * from it, so they must be added before the reading. The rules for pieces, labels and file names
 * are also tried directly, and a last test makes the write fail.
 */
#include "reports/export_ecritures_texte.h"

#include "ledger/lecture_annee.h"
#include "support/dossier_exemple.h"

#include <fstream>

namespace fs = std::filesystem;
using ExportEcrituresTexte = DossierExemple;

namespace {

// The export takes its column titles from message 49, so this runs before it. Appending keeps the
// other messages, and binary mode keeps \r\n as written.
void ajouterEntete(const fs::path& programme)
{
    std::ofstream f(programme / "Messages.HP2", std::ios::app | std::ios::binary);
    f << "49=Numero\tDate<vbCrLf>\r\n";
}

} // namespace

TEST_F(ExportEcrituresTexte, UnJournalVaDansDesFichiersNumerotesAuFormatDImport)
{
    using namespace exemple;
    ajouterEntete(ctx().DossierProgramme);
    Enr_LigneEcriture client = LigneExemple(kClients, 1234.5, 0, 1, 1);
    client.Libelle = "-ABC- Fact";
    client.Reference = "REF1";
    Enr_LigneEcriture vente = LigneExemple(kPrestations, 0, 1234.5, 2);
    vente.Lettrage = "AB ";
    AjouterEcritureExemple(ctx(), "15/03/05", kVT, "F12", "Facture", {client, vente});
    AjouterEcritureExemple(ctx(), "16/03/05", kBQ, "BQ0001", "Banque", {LigneExemple(kBanque, 10, 0)});
    // An entry without lines: it is within the dates and journal exported, yet gives no row.
    AjouterEcritureExemple(ctx(), "17/03/05", kVT, "VT0003", "Supprimee", {});

    LectureAnnee annee;
    ASSERT_FALSE(annee.lire(ctx()));
    fs::path chemin;
    ASSERT_FALSE(ExporterEcrituresTexte(ctx(), annee, "01/01/05", "31/12/05", kVT, chemin));
    EXPECT_EQ(chemin, DossierExportEcritures(ctx()) / "Ecritures -VT [0].txt");
    // The literal is split after \xAB because the letters A, B and C are hexadecimal digits and
    // would be read as part of the escape. F12 comes out in lower case, and the lettering "AB "
    // loses its blank.
    EXPECT_EQ(lireTexteBrut(chemin),
              "Numero\tDate\r\n"
              "1\t15/03/05\tVT\tf12\t411\t\xAB" "ABC\xBB Fact\tREF1\t1234,50\t0,00\t\tANI\tPR\r\n"
              "1\t15/03/05\tVT\tf12\t706\tLigne\t\t0,00\t1234,50\tAB\t\tSE\r\n");

    fs::path second;
    ASSERT_FALSE(ExporterEcrituresTexte(ctx(), annee, "01/01/05", "31/12/05", kVT, second));
    EXPECT_EQ(second.filename(), "Ecritures -VT [1].txt");

    // Every journal: two blanks before the bracket; the range keeps the 16th only.
    fs::path tous;
    // Journal 0 selects all journals.
    ASSERT_FALSE(ExporterEcrituresTexte(ctx(), annee, "16/03/05", "16/03/05", 0, tous));
    EXPECT_EQ(tous.filename(), "Ecritures  [0].txt");
    // The entry keeps its number 2 although it is alone in the file.
    EXPECT_EQ(lireTexteBrut(tous), "Numero\tDate\r\n2\t16/03/05\tBQ\tBQ0001\t512\tLigne\t\t10,00\t0,00\t\t\tPR\r\n");
}

TEST_F(ExportEcrituresTexte, PiecesEtLibellesGeneresSontReconnus)
{
    struct Cas { const char* piece; const char* journal; const char* attendu; };
    // F or R followed by a number above zero is put in lower case; FAC, F0 and pieces starting
    // with the journal code stay as they are.
    const Cas pieces[] = {
        {"F12", "VT", "f12"},      {"R00005", "BQ", "r00005"}, {"FAC", "VT", "FAC"},
        {"F0", "VT", "F0"},        {"VT0012", "VT", "VT0012"}, {"X12", "VT", "X12"},
        {"D 13", "D ", "D 13"},
    };
    for (const Cas& c : pieces) {
        SCOPED_TRACE(c.piece);
        EXPECT_EQ(PieceExportee(c.piece, c.journal), c.attendu);
    }
    struct CasLibelle { const char* libelle; const char* attendu; };
    // Three letters between dashes at the very start get the quotes. They are counted as
    // characters, since ÉTÉ takes five bytes in UTF-8.
    const CasLibelle libelles[] = {
        {"-ABC- Fact", "«ABC» Fact"}, {"-ÉTÉ- Cotisation", "«ÉTÉ» Cotisation"},
        {"-AB- x", "-AB- x"},         {"Fact -ABC-", "Fact -ABC-"}, {"-", "-"},
    };
    for (const CasLibelle& c : libelles) {
        SCOPED_TRACE(c.libelle);
        EXPECT_EQ(LibelleExporte(c.libelle), c.attendu);
    }
}

TEST_F(ExportEcrituresTexte, UnCodeDeJournalNeSortPasDuDossier)
{
    // A slash would make the file name a path into another folder, so it becomes a dash.
    ctx().TableJournaux[exemple::kVT].Code = "V/";
    EXPECT_EQ(NomExportEcritures(ctx(), exemple::kVT), "Ecritures -V-");
    EXPECT_EQ(NomExportEcritures(ctx(), 0), "Ecritures ");
}

// A file that cannot be written is reported with its path, and nothing is
// left behind that the user could take for a finished export.
TEST_F(ExportEcrituresTexte, UnEchecDEcritureEstSignale)
{
    const fs::path dossier = DossierExportEcritures(ctx());
    fs::create_directories(dossier.parent_path());
    // A plain file takes the place of the export folder, so nothing can be created in it.
    ecrireTexteBrut(dossier, "pas un dossier");
    LectureAnnee annee;
    ASSERT_FALSE(annee.lire(ctx()));
    fs::path chemin;
    const Resultat r = ExporterEcrituresTexte(ctx(), annee, "01/01/05", "31/12/05", 0, chemin);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kDebutMessagesHP2 + kMsgExportEcrituresImpossible);
    ASSERT_EQ(r->mots.size(), 1u);
    // The path is filled in even on failure, and the message carries it.
    EXPECT_EQ(r->mots[0], chemin.string());
    EXPECT_FALSE(fs::exists(chemin));
}
