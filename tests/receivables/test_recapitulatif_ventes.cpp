// Sales summaries: sums by article over a range of documents or of dates,
// groups by analytic account with their subtotals and shares, the total row,
// the checks of the typed range, the months offered, and the text exports of
// the invoice and order lines, byte for byte.
#include "support/ventes_exemple.h"

#include "common/cp1252.h"
#include "common/texte.h"
#include "parties/clients.h"
#include "receivables/recapitulatif_ventes.h"
#include "reports/budgets.h"
#include "storage/catalogues.h"
#include "storage/contexte.h"
#include "storage/export_texte.h"

#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

using Genre = GenreLigneRecapitulatif;

std::string devise(const Contexte& ctx, const std::string& montant) { return montant + " " + ctx.SymboleDevise(); }

// The fields of each line of an export (title line apart).
std::vector<std::vector<std::string>> champs(const std::string& octets, std::size_t debut)
{
    std::vector<std::vector<std::string>> lignes;
    for (std::size_t p = debut; p < octets.size();) {
        const std::size_t fin = octets.find("\r\n", p);
        if (fin == std::string::npos) break;
        std::vector<std::string> c;
        const std::string ligne = cp1252VersUtf8(octets.substr(p, fin - p));
        for (std::size_t q = 0;;) {
            const std::size_t tab = ligne.find('\t', q);
            c.push_back(ligne.substr(q, tab == std::string::npos ? std::string::npos : tab - q));
            if (tab == std::string::npos) break;
            q = tab + 1;
        }
        lignes.push_back(c);
        p = fin + 2;
    }
    return lignes;
}

class RecapitulatifVentes : public VentesExemple {
protected:
    Recapitulatif recapitulatif(SourceVentes source, int16_t premier, int16_t dernier)
    {
        Recapitulatif r;
        EXPECT_FALSE(RecapitulatifPieces(ctx(), source, {premier, dernier}, r));
        return r;
    }
    // The export's title lines in the catalogue, as the installed one has them.
    void ajouterTitresExport()
    {
        std::ofstream f(ctx().DossierProgramme / "Messages.HP2", std::ios::binary | std::ios::app);
        f << "46=Titres commandes<vbCrLf>\r\n47=Titres factures<vbCrLf>\r\n";
    }
};

} // namespace

TEST(MontantsLigneVente, RemiseEtTvaSurLePrixTTC)
{
    Enr_LignePieceVente l;
    l.PrixTTC = 12.0;
    l.Quantite = 3;
    l.Remise = 10;
    l.TauxTVA = 20;
    EXPECT_NEAR(MontantTTCLigneVente(l), 32.40, 1e-9);
    EXPECT_NEAR(MontantHTLigneVente(l), 27.00, 1e-9);
}

// Groups by the article's analytic reference, blanks first; within a group by
// code in code page 1252 order, so "ŒUF" (0x8C) stays above the subtotal key
// (0xFF) where Unicode order would put it below; subtotals, shares and the
// total, which also holds the lines without an article.
TEST_F(RecapitulatifVentes, LignesGroupeesParCompteAnalytiqueAvecSousTotauxEtTotal)
{
    const int16_t stylo = ajouterArticle("STYLO", "Stylo bleu");
    const int16_t cahier = ajouterArticle("CAHIER", "Cahier", 1);
    const int16_t oeuf = ajouterArticle("ŒUF", "Œuf de Pâques", 1);
    const int16_t gomme = ajouterArticle("GOMME", "Gomme", 2);
    ajouterArticle("RIEN", "Jamais vendu", 2);
    ajouterPiece(SourceVentes::Factures, {ligne(cahier, 12.0, 10), ligne(stylo, 6.0, 5), ligne(oeuf, 24.0, 2)});
    ajouterPiece(SourceVentes::Factures, {ligne(gomme, 12.0, 1), ligne(0, 120.0, 1)});
    // A credit note of the eraser at another price: its quantity nets to zero, its amount does not.
    ajouterPiece(SourceVentes::Factures, {ligne(gomme, 6.0, -1)});

    const Recapitulatif r = recapitulatif(SourceVentes::Factures, 1, 3);
    struct Attendu { Genre genre; std::string code, libelle, quantite, ht, cle; };
    const std::string ff8(8, '\xFF');
    const Attendu attendus[] = {
        {Genre::Article, "STYLO", "Stylo bleu", "5,00", devise(ctx(), "25,00"), "   STYLO"},
        {Genre::SousTotal, "", "SOUS-TOTAUX", "9,3%", devise(ctx(), "25,00"), cp1252VersUtf8("   " + ff8)},
        {Genre::Article, "CAHIER", "Cahier", "10,00", devise(ctx(), "100,00"), "ANICAHIER"},
        {Genre::Article, "ŒUF", "Œuf de Pâques", "2,00", devise(ctx(), "40,00"), "ANIŒUF"},
        {Genre::SousTotal, "", "SOUS-TOTAUX « ANI - Animation »", "51,9%", devise(ctx(), "140,00"),
         cp1252VersUtf8("ANI" + ff8)},
        {Genre::Article, "GOMME", "Gomme", "", devise(ctx(), "5,00"), "FORGOMME"},
        {Genre::SousTotal, "", "SOUS-TOTAUX « FOR - Formation »", "1,9%", devise(ctx(), "5,00"),
         cp1252VersUtf8("FOR" + ff8)},
        {Genre::Total, "", "TOTAUX", "", devise(ctx(), "270,00"), cp1252VersUtf8(std::string(11, '\xFF'))},
    };
    ASSERT_EQ(r.lignes.size(), std::size(attendus));
    for (std::size_t i = 0; i < std::size(attendus); ++i) {
        SCOPED_TRACE(i);
        const LigneRecapitulatif& l = r.lignes[i];
        EXPECT_EQ(l.genre, attendus[i].genre);
        EXPECT_EQ(l.code, attendus[i].code);
        EXPECT_EQ(l.libelle, attendus[i].libelle);
        EXPECT_EQ(l.quantite, attendus[i].quantite);
        EXPECT_EQ(l.ht, attendus[i].ht);
        EXPECT_EQ(l.cle, attendus[i].cle);
    }
    EXPECT_EQ(r.lignes.back().ttc, devise(ctx(), "324,00"));
    EXPECT_EQ(r.texteTotal, "Total hors taxes : " + devise(ctx(), "270,00"));
}

// A sale and its credit note leave no row even when their sums keep a binary
// residue (3 × 0.1 − 0.3), and the totals do not move.
TEST_F(RecapitulatifVentes, UneFactureEtSonAvoirNeLaissentAucuneLigne)
{
    const int16_t a = ajouterArticle("A", "Article A");
    const int16_t b = ajouterArticle("B", "Article B");
    ajouterPiece(SourceVentes::Factures, {ligne(b, 50.0, 1)});
    ajouterPiece(SourceVentes::Factures, {ligne(a, 0.1, 3)});
    ajouterPiece(SourceVentes::Factures, {ligne(a, 0.3, -1), ligne(a, 0.0, -2)});
    const Recapitulatif seule = recapitulatif(SourceVentes::Factures, 1, 1);
    const Recapitulatif avecAvoir = recapitulatif(SourceVentes::Factures, 1, 3);
    ASSERT_EQ(avecAvoir.lignes.size(), 3u);
    EXPECT_EQ(avecAvoir.lignes[0].code, "B");
    EXPECT_EQ(avecAvoir.lignes[2].ht, seule.lignes[2].ht);
    EXPECT_EQ(avecAvoir.lignes[2].ttc, seule.lignes[2].ttc);
}

// A range without sales (documents without lines) gives the total row alone;
// a line naming an article past the article file counts in the total only
// instead of indexing past the sums; with a total of 1 or less no share.
TEST_F(RecapitulatifVentes, SansVenteLeTotalSeulEtArticleInconnuDansLeTotal)
{
    const int16_t a = ajouterArticle("A", "Article A");
    ajouterPiece(SourceVentes::Factures, {});
    ajouterPiece(SourceVentes::Factures, {ligne(a + 40, 24.0, 1), ligne(-3, 12.0, 1)});
    ajouterPiece(SourceVentes::Factures, {ligne(a, 0.6, 1)});

    Recapitulatif r = recapitulatif(SourceVentes::Factures, 1, 1);
    ASSERT_EQ(r.lignes.size(), 1u);
    EXPECT_EQ(r.lignes[0].libelle, "TOTAUX");
    EXPECT_EQ(r.lignes[0].ht, devise(ctx(), "0,00"));

    r = recapitulatif(SourceVentes::Factures, 2, 2);
    ASSERT_EQ(r.lignes.size(), 1u);
    EXPECT_EQ(r.lignes[0].ht, devise(ctx(), "30,00"));

    r = recapitulatif(SourceVentes::Factures, 3, 3);
    ASSERT_EQ(r.lignes.size(), 3u);
    EXPECT_EQ(r.lignes[1].quantite, "");
}

TEST_F(RecapitulatifVentes, LaPlageSaisieEstVerifieeDansLOrdre)
{
    for (int i = 0; i < 3; ++i) ajouterPiece(SourceVentes::Factures, {});
    ajouterPiece(SourceVentes::Commandes, {});
    struct Cas { SourceVentes source; const char* premier; const char* dernier; int message; bool surDernier; };
    const Cas cas[] = {
        {SourceVentes::Factures, "", "1", 200, false},   {SourceVentes::Factures, "0", "x", 205, false},
        {SourceVentes::Factures, "1", "x", 200, true},   {SourceVentes::Factures, "2", "4", 205, true},
        {SourceVentes::Commandes, "2", "1", 207, false}, {SourceVentes::Factures, "3", "1", 0, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.premier) + " " + c.dernier);
        PlagePieces plage;
        const auto refus = VerifierPlagePieces(ctx(), c.source, c.premier, c.dernier, plage);
        if (c.message == 0) {
            ASSERT_FALSE(refus);
            EXPECT_EQ(plage.premier, 1);   // exchanged
            EXPECT_EQ(plage.dernier, 3);
            continue;
        }
        ASSERT_TRUE(refus);
        EXPECT_EQ(refus->message, c.message);
        EXPECT_EQ(refus->surDernier, c.surDernier);
    }
    EXPECT_EQ(TitrePlagePieces(SourceVentes::Commandes, {5, 12}), "de la commande 5 à la commande 12");
}

// Whole dates are compared: the last day of the last month counts, the first
// of the next month and the same month of another year do not.
TEST_F(RecapitulatifVentes, FacturesDateesDansLesMoisChoisis)
{
    const int16_t a = ajouterArticle("A", "Article A");
    for (const char* date : {"01/01/05", "31/03/05", "01/04/05", "15/03/04"}) {
        Enr_PieceVente e;
        e.Date = date;
        ajouterPiece(SourceVentes::Factures, {ligne(a, 1.2, 1)}, e);
    }
    Recapitulatif r;
    ASSERT_FALSE(RecapitulatifFacturesDatees(ctx(), DebutPeriode(ctx(), 1), FinPeriode(ctx(), 3), r));
    ASSERT_EQ(r.lignes.size(), 3u);
    EXPECT_EQ(r.lignes[0].quantite, "2,00");
}

TEST_F(RecapitulatifVentes, MoisDeLExerciceEtMoisDuJour)
{
    EXPECT_EQ(NombreMoisExercice(ctx()), 12);
    ctx().DateDuJour = "10/03/05";
    EXPECT_EQ(MoisDuJour(ctx()), 3);
    ctx().DateDuJour = "10/03/06";
    EXPECT_EQ(MoisDuJour(ctx()), 0);
    ctx().ExerciceCourant.DateDebut = "01/07/05";
    ctx().ExerciceCourant.DateFin = "30/06/06";
    EXPECT_EQ(NombreMoisExercice(ctx()), 12);
    EXPECT_EQ(LibellePeriode(ctx(), 1).substr(0, 7), "Juillet");
    ctx().ExerciceCourant.DateFin = "31/12/05";
    EXPECT_EQ(NombreMoisExercice(ctx()), 6);
}

// The invoice export: the title line as the catalogue gives it, 33 fields
// per line with TAB between them, CR LF after every line, numbers with a
// comma and a leading minus, code page 1252; each export takes the next free
// number, and a deleted one's number is taken again.
TEST_F(RecapitulatifVentes, ExportDesLignesDeFacturesOctetParOctet)
{
    ajouterTitresExport();
    Enr_Client client;
    client.Code = "DUP001";
    client.Courriel = "dupont@exemple.fr";
    client.HorsListes = "N";
    int16_t numeroClient = 0;
    ASSERT_FALSE(AjouterClient(ctx(), client, numeroClient));
    const int16_t a = ajouterArticle("CAHIER", "Cahier", 1);
    Enr_PieceVente e;
    e.TypePiece = "Facture";
    e.Client = numeroClient;
    e.CodeClient = "DUP001";
    e.Nom = "Dupont Émile  ";
    e.Categorie = 1;
    e.Date = "15/03/05";
    e.Echeance = "15/04/05";
    e.TotalTTC = 15.0;
    e.Regle = 0;
    Enr_LignePieceVente l = ligne(a, 15.0, 1, 0, 20);
    l.CodeArticle = "CAHIER";
    l.Designation = "Cahier à spirale";
    l.CompteG = exemple::kPrestations;
    l.CompteA = 1;
    l.PoidsUnitaire = 250;
    Enr_LignePieceVente avoir = l;
    avoir.Quantite = -3;
    avoir.Remise = 12.5;
    ajouterPiece(SourceVentes::Factures, {l, avoir}, e);

    fs::path chemin;
    ASSERT_FALSE(ExporterPieces(ctx(), SourceVentes::Factures, {1, 1}, chemin));
    EXPECT_EQ(chemin, DossierExportsTexte(ctx()) / "Factures EXE [0].txt");
    const std::string octets = lireTexteBrut(chemin);
    const std::string titre = "Titres factures\r\n";
    ASSERT_EQ(octets.substr(0, titre.size()), titre);
    EXPECT_EQ(octets.substr(octets.size() - 2), "\r\n");
    EXPECT_NE(octets.find(utf8VersCp1252("Cahier à spirale")), std::string::npos);   // one byte a character
    const auto lignes = champs(octets, titre.size());
    ASSERT_EQ(lignes.size(), 2u);
    const std::vector<std::string> attendu = {
        "Facture", "1", "", "DUP001", "", "Dupont Émile", "", "", "", "", "", "", "", "", "CEE taxable", "", "",
        "15/03/05", "15/04/05", "15,00", "0,00", "CAHIER", "Cahier à spirale", "12,50", "0,0000", "1,00", "12,50",
        "0,2000", "15,00", "250,00", "706", "ANI", "dupont@exemple.fr"};
    EXPECT_EQ(lignes[0], attendu);
    ASSERT_EQ(lignes[1].size(), 33u);
    EXPECT_EQ(lignes[1][24], "0,1250");
    EXPECT_EQ(lignes[1][25], "-3,00");
    EXPECT_EQ(lignes[1][26], "-32,81");   // 12.50 × 3 × 0.875 = 32.8125
    EXPECT_EQ(lignes[1][29], "-750,00");

    fs::path second;
    ASSERT_FALSE(ExporterPieces(ctx(), SourceVentes::Factures, {1, 1}, second));
    EXPECT_EQ(second.filename(), "Factures EXE [1].txt");
    EXPECT_EQ(lireTexteBrut(second), octets);
    fs::remove(chemin);
    ASSERT_FALSE(ExporterPieces(ctx(), SourceVentes::Factures, {1, 1}, second));
    EXPECT_EQ(second.filename(), "Factures EXE [0].txt");
}

// Orders: 32 fields, no due date; deleted orders (no lines) write the title line alone.
TEST_F(RecapitulatifVentes, ExportDesCommandes)
{
    ajouterTitresExport();
    const int16_t a = ajouterArticle("A", "Article A");
    Enr_PieceVente e;
    e.Echeance = "F12";
    e.TotalTTC = 1234.5;
    e.Regle = 100;
    ajouterPiece(SourceVentes::Commandes, {ligne(a, 10.0, 2), ligne(a, 0.06, -0.001)}, e);
    ajouterPiece(SourceVentes::Commandes, {});

    std::string texte;
    ASSERT_FALSE(TexteExportPieces(ctx(), SourceVentes::Commandes, {1, 2}, texte));
    const auto lignes = champs(utf8VersCp1252(texte), std::string("Titres commandes\r\n").size());
    ASSERT_EQ(lignes.size(), 2u);
    ASSERT_EQ(lignes[0].size(), 32u);
    EXPECT_EQ(lignes[0][14], "France");
    EXPECT_EQ(lignes[0][17], "15/03/05");
    EXPECT_EQ(lignes[0][18], "1234,50");
    EXPECT_EQ(lignes[0][19], "100,00");
    EXPECT_EQ(lignes[0][20], "");   // the line's article code
    // Small numbers keep one integer digit; one that rounds to zero has no sign.
    EXPECT_EQ(lignes[1][22], "0,05");
    EXPECT_EQ(lignes[1][24], "0,00");
    EXPECT_EQ(lignes[1][25], "0,00");

    fs::path chemin;
    ASSERT_FALSE(ExporterPieces(ctx(), SourceVentes::Commandes, {2, 2}, chemin));
    EXPECT_EQ(chemin.filename(), "Commandes EXE [0].txt");
    EXPECT_EQ(lireTexteBrut(chemin), "Titres commandes\r\n");
}

// An export that cannot be created is reported with its path and leaves no
// file; a commercial code that could leave the folder builds no path at all.
TEST_F(RecapitulatifVentes, UnExportImpossibleEstSignaleSansFichier)
{
    const fs::path dossier = DossierExportsTexte(ctx());
    fs::create_directories(dossier.parent_path());
    fs::remove_all(dossier);
    ecrireTexteBrut(dossier, "un fichier à la place du dossier");
    fs::path chemin;
    const Resultat r = ExporterPieces(ctx(), SourceVentes::Factures, {1, 1}, chemin);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kMsgErreurFichier);
    ASSERT_FALSE(r->mots.empty());
    EXPECT_EQ(r->mots[0], chemin.string());
    EXPECT_FALSE(fs::exists(chemin));

    fs::remove(dossier);
    ctx().DossierCommercialCourant.Code = "../";
    const Resultat refus = ExporterPieces(ctx(), SourceVentes::Factures, {1, 1}, chemin);
    ASSERT_TRUE(refus);
    EXPECT_EQ(refus->message, kMsgErreurFichier);
    EXPECT_FALSE(fs::exists(dossier.parent_path() / "Factures .. [0].txt"));
    EXPECT_FALSE(fs::exists(dossier));
}
