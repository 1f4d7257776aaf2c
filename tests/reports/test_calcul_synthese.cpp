/*
 * Checks how the lines of a synthesis document, matched by code with a table of amounts, become
 * screen rows, a printed table and an exported text. The small builders make a document, its lines
 * and its amounts in memory; calculer turns them into rows, and the print tests hand those rows on
 * to TableauImpressionSynthese. TexteExportSynthese starts again from the lines and the table, so
 * its layout is checked apart. ExporterSynthese works from what the dossier holds, so the document
 * is saved before it is called. The last tests cover titles, which depend on the year held in the
 * context.
 */
#include "reports/calcul_synthese.h"

#include "common/cp1252.h"
#include "ledger/exercices.h"
#include "reports/definitions_synthese.h"
#include "storage/registre.h"
#include "support/dossier_exemple.h"

#include <filesystem>

using namespace exemple;
using Genre = RangeeSynthese::Genre;

namespace {

// An unused second code is three blanks, the full width of the field, as a saved line has it.
Enr_LigneSynthese ligne(const std::string& libelle, const std::string& code1, const std::string& code2 = "   ",
                        int16_t retrait = 0)
{
    Enr_LigneSynthese l;
    l.Libelle = libelle;
    l.Code1 = code1;
    l.Code2 = code2;
    l.Retrait = retrait;
    return l;
}

// Actif "1" asks for gross, depreciation and net, "0" for a single net amount; Sens "C" turns the
// sign of the amounts.
Enr_DocumentSynthese document(const std::string& actif = "0", const std::string& sens = "D")
{
    Enr_DocumentSynthese d;
    d.Nom = "Bilan";
    d.Actif = actif;
    d.Sens = sens;
    return d;
}

// Each code has a pair of amounts, current year first and previous year second: {1000, 400} comes
// out as 1 000,00 and 400,00.
TableMontantsLiasse table(std::initializer_list<std::pair<const char*, MontantCode>> codes)
{
    TableMontantsLiasse t;
    for (const auto& [code, m] : codes) t.Definir(code, m);
    return t;
}

std::vector<std::string> libelles(const std::vector<RangeeSynthese>& rangees)
{
    std::vector<std::string> l;
    for (const RangeeSynthese& r : rangees) l.push_back(r.libelle);
    return l;
}

class CalculSynthese : public DossierExemple {
protected:
    std::vector<RangeeSynthese> calculer(const Enr_DocumentSynthese& d, const std::vector<Enr_LigneSynthese>& lignes,
                                         const TableMontantsLiasse& t, bool avecNuls = false, bool centimes = true)
    {
        // The options take centimes before avecNuls, the reverse of this helper's parameters; both
        // are bool, so a swap would compile unnoticed.
        return CalculerSynthese(ctx(), d, lignes, t, OptionsSynthese{12, centimes, avecNuls});
    }
};

} // namespace

TEST_F(CalculSynthese, LesLignesSansMontantSontCacheesMaisComptentDansLesSommes)
{
    // A53 holds 0.004, which is not zero but rounds to 0,00 with two decimals, so its line must be
    // hidden like that of A51. A20 and A28 are opposite, which tells a layout that reads the
    // second code from one that ignores it.
    const TableMontantsLiasse t = table({{"A41", {1000, 400}}, {"A51", {0, 0}}, {"A53", {0.004, 0}},
                                         {"A20", {500, 0}}, {"A28", {-500, 0}}});
    // The code $$$ marks a subtotal of the lines since the previous one. "Vide" directly follows
    // another subtotal, so it has nothing to add up; "ACTIF" has a blank code and is a title, kept
    // without an amount.
    const std::vector<Enr_LigneSynthese> lignes = {
        ligne("ACTIF", "   "),         ligne("Clients", "A41", "   ", 1), ligne("Banque", "A51"),
        ligne("Caisse", "A53"),        ligne("Sous-total", "$$$"),       ligne("Vide", "$$$"),
        ligne("Amorti", "A20", "A28"),
    };
    // Simple layout: the second code is ignored, the empty lines and the empty subtotal go.
    auto r = calculer(document("0"), lignes, t);
    EXPECT_EQ(libelles(r), (std::vector<std::string>{"ACTIF", " Clients", "Sous-total", "Amorti", "TOTAUX GENERAUX"}));
    EXPECT_EQ(r[1].numeroLigne, 2);
    EXPECT_EQ(r[2].montant, "1 000,00");
    EXPECT_EQ(r[2].montantPrecedent, "400,00");
    EXPECT_EQ(r[3].montant, "500,00");
    // The general total is 1000 + 500: the subtotal of 1000 is not counted a second time.
    EXPECT_EQ(r[4].montant, "1 500,00");
    EXPECT_EQ(r[4].genre, Genre::Total);

    // ACTIF layout: gross and depreciation cancel out, the line shows a zero.
    r = calculer(document("1"), lignes, t);
    // Amorti must still be at index 3: a net of 500 - 500 does not hide the line, unlike the zero
    // amounts of A51.
    ASSERT_EQ(r[3].libelle, "Amorti");
    EXPECT_EQ(r[3].montant, "0,00");
    EXPECT_EQ(r.back().montant, "1 000,00");

    // With the zero lines every line stays, the empty subtotal included.
    r = calculer(document("0"), lignes, t, true);
    EXPECT_EQ(r.size(), lignes.size() + 1);
    // Index 5 is "Vide": a subtotal with nothing before it shows an empty text, not 0,00.
    EXPECT_EQ(r[5].montant, "");
}

TEST_F(CalculSynthese, LeSensCreditChangeLeSigneDeChaqueMontant)
{
    const TableMontantsLiasse t = table({{"P10", {-1000, 0}}, {"A41", {1000, 0}}});
    const auto r = calculer(document("0", "C"), {ligne("Capital", "P10"), ligne("Clients", "A41")}, t);
    // The sign is turned, not dropped: -1000 on P10 becomes positive, while 1000 on A41 becomes
    // negative.
    EXPECT_EQ(r[0].montant, "1 000,00");
    EXPECT_EQ(r[1].montant, "-1 000,00");
    // Without cents the amounts are whole.
    EXPECT_EQ(calculer(document("0", "C"), {ligne("Capital", "P10")}, t, false, false)[0].montant, "1 000");
}

TEST(RangerSynthese, LeRangementRetireLesRangeesRedondantes)
{
    // Without a second argument the row has no amount, which is what makes it a title for the
    // tidying.
    auto rangee = [](std::string libelle, std::string montant = "") {
        RangeeSynthese r;
        r.libelle = std::move(libelle);
        r.montant = std::move(montant);
        return r;
    };
    struct Cas {
        std::vector<RangeeSynthese> avant;
        std::vector<std::string> apres;
    };
    const Cas cas[] = {
        // Three titles without amounts: the first and the last stay.
        {{rangee("A"), rangee("B"), rangee("C"), rangee("x", "1")}, {"A", "C", "x"}},
        {{rangee("A"), rangee("B"), rangee("C"), rangee("D"), rangee("x", "1")}, {"A", "D", "x"}},
        // Two rows in a row with an empty label: the second goes, amounts or not.
        {{rangee("", "1"), rangee("", "2"), rangee("T", "3")}, {"", "T"}},
        {{rangee("A", "1"), rangee("B", "2")}, {"A", "B"}},
    };
    for (const Cas& c : cas) {
        // RangerSynthese changes the vector in place, so it is given a copy of the constant case.
        std::vector<RangeeSynthese> r = c.avant;
        RangerSynthese(r);
        EXPECT_EQ(libelles(r), c.apres);
    }
}

TEST_F(CalculSynthese, LImpressionMontreLesSommesDeLEcran)
{
    // Two consecutive lines with empty labels: the tidying keeps only the first,
    // yet the subtotal and the totals count both, on screen and on paper.
    const TableMontantsLiasse t = table({{"A41", {1000, 0}}, {"A51", {2000, 0}}});
    const std::vector<Enr_LigneSynthese> lignes = {ligne("", "A41"), ligne("", "A51"), ligne("Total", "$$$")};
    const auto r = calculer(document("0"), lignes, t, false, false);
    // Two of the three lines remain, plus the general total; the 3 000 below shows that the hidden
    // 2000 was added all the same.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].montant, "3 000");
    // The printed table gets the tidied rows, where the 2000 of A51 no longer appears: adding up
    // those rows again would print 1 000.
    const TableauSynthese p = TableauImpressionSynthese(document("0"), r, "Exercice 2005", "", false);
    ASSERT_EQ(p.corps.size(), 3u);
    // A previous amount of zero is left blank on an ordinary line but printed as 0 on subtotals
    // and totals.
    EXPECT_EQ(p.corps[0], (std::vector<std::string>{"", "A41", "1 000", ""}));
    EXPECT_EQ(p.corps[1], (std::vector<std::string>{"Total", "", "3 000", "0"}));
    EXPECT_EQ(p.corps[2], (std::vector<std::string>{"TOTAUX GENERAUX", "", "3 000", "0"}));
    EXPECT_EQ(p.entete, (std::vector<std::string>{"Bilan", "", "Exercice 2005", ""}));
}

TEST_F(CalculSynthese, LImpressionActifMontreBrutAmortissementEtNet)
{
    // Depreciation is negative in the table, so the net is a plain sum: 1000 + (-300) = 700 this
    // year, 900 + (-200) = 700 the year before.
    const TableMontantsLiasse t = table({{"A20", {1000, 900}}, {"A28", {-300, -200}}, {"A41", {50, 0}}});
    const std::vector<Enr_LigneSynthese> lignes = {ligne("Matériel", "A20", "A28"), ligne("Clients", "A41"),
                                                   ligne("Total actif", "$$$")};
    const auto r = calculer(document("1"), lignes, t);
    const TableauSynthese p = TableauImpressionSynthese(document("1"), r, "Exercice 2", "Exercice 1", true);
    EXPECT_EQ(p.entete[4], "Amt-Dépr");
    // The cells are label, first code, gross, second code, depreciation, net and previous net;
    // depreciation prints without its minus sign.
    EXPECT_EQ(p.corps[0], (std::vector<std::string>{"Matériel", "A20", "1 000,00", "A28", "300,00", "700,00", "700,00"}));
    EXPECT_EQ(p.corps[1], (std::vector<std::string>{"Clients", "A41", "50,00", "", "", "50,00", ""}));
    // Columns are summed separately: gross 1000 + 50, depreciation 300, net 700 + 50, previous net
    // 700 + 0.
    EXPECT_EQ(p.corps[2],
              (std::vector<std::string>{"Total actif", "", "1 050,00", "", "300,00", "750,00", "700,00"}));
    EXPECT_EQ(p.corps[3][0], "TOTAUX GENERAUX");
    EXPECT_EQ(p.corps[3][5], "750,00");
}

TEST_F(CalculSynthese, LExportActifDonneBrutAmortissementEtNet)
{
    const TableMontantsLiasse t = table({{"A20", {1000, 0}}, {"A28", {-300, 0}}});
    const std::string texte = TexteExportSynthese(document("1"), {ligne("Matériel", "A20", "A28"), ligne("Total", "$$$")},
                                                  t, "Exercice 2005", "");
    // Unlike the printed table, amounts carry no thousands separator and a zero is written 0,00.
    // Subtotals have no codes but keep the empty cells, so the amounts stay in their columns.
    EXPECT_EQ(texte,
              "Bilan\t\tBrut\t\tAmt./Dépr.\tNet Exercice 2005\tNet\r\n"
              "Matériel\tA20\t1000,00\tA28\t300,00\t700,00\t0,00\r\n"
              "Total\t\t1000,00\t\t300,00\t700,00\t0,00\r\n"
              "TOTAUX GENERAUX\t\t1000,00\t\t300,00\t700,00\t0,00\r\n");
}

TEST_F(CalculSynthese, LExportEnSensCreditMontreLesCreditsEnPositif)
{
    const TableMontantsLiasse t = table({{"P10", {-1000, -800}}, {"A41", {1000, 0}}});
    const std::string texte = TexteExportSynthese(
        document("0", "C"), {ligne("PASSIF", "   "), ligne("Capital", "P10"), ligne("Clients", "A41")}, t, "Exercice 2", "Exercice 1");
    // A title stops after its label and one tab. The total adds the turned amounts: 1000 - 1000
    // gives 0,00, and the previous year keeps 800.
    EXPECT_EQ(texte,
              "Bilan\t\tNet Exercice 2\tNet Exercice 1\r\n"
              "PASSIF\t\r\n"
              "Capital\tP10\t1000,00\t800,00\r\n"
              "Clients\tA41\t-1000,00\t0,00\r\n"
              "TOTAUX GENERAUX\t\t0,00\t800,00\r\n");
}

TEST_F(CalculSynthese, ChaqueExportPrendUnNouveauNumero)
{
    // The 1000 debited to kClients is what the export finds under A41: here the amounts come from
    // the ledger, not from a table built by the test.
    AjouterEcritureExemple(ctx(), "10/01/05", kVT, "VT0001", "Vente",
                           {LigneExemple(kClients, 1000, 0), LigneExemple(kPrestations, 0, 1000)});
    Enr_DocumentSynthese d = document("0");
    d.Nom = "Créances";
    // An empty Resultat means success, hence ASSERT_FALSE. The document must be saved under number
    // 2 before it can be exported by that number.
    ASSERT_FALSE(EnregistrerDocumentSynthese(ctx(), 2, d, {ligne("Clients", "A41")}));
    std::vector<std::string> noms;
    for (int i = 0; i < 3; ++i) {
        std::filesystem::path chemin;
        ASSERT_FALSE(ExporterSynthese(ctx(), 2, 12, chemin));
        noms.push_back(chemin.filename().string());
        EXPECT_EQ(chemin.parent_path(), m_home / "Documents" / "Ru dorirur" / "EXE");
    }
    EXPECT_EQ(noms, (std::vector<std::string>{"Document de synthèse n° 2 [0].txt", "Document de synthèse n° 2 [1].txt",
                                              "Document de synthèse n° 2 [2].txt"}));
    const std::string octets = lireTexteBrut(m_home / "Documents" / "Ru dorirur" / "EXE" / noms[0]);
    EXPECT_EQ(octets, utf8VersCp1252("Créances\t\tNet Exercice 2005\tNet\r\nClients\tA41\t1000,00\t0,00\r\n"
                                     "TOTAUX GENERAUX\t\t1000,00\t0,00\r\n"));
    // In UTF-8 this letter would be the bytes C3 A9, so finding E9 proves the conversion without
    // relying on utf8VersCp1252.
    EXPECT_NE(octets.find('\xE9'), std::string::npos);   // "é" in code page 1252
    // Year 1: no previous balance file is created to read zeros from.
    EXPECT_FALSE(std::filesystem::exists(CheminFichierExercice(ctx(), Fic_SoldesGeneraux, 0)));
}

TEST_F(CalculSynthese, UnExportQuiNePeutEtreEcritEstSignaleSansLaisserDeFichier)
{
    // Saving succeeds, so the failure expected below comes from the export alone.
    ASSERT_FALSE(EnregistrerDocumentSynthese(ctx(), 1, document("0"), {ligne("Clients", "A41")}));
    // "Ru dorirur/EXE" is a file: neither the folder nor the export can be made.
    std::filesystem::create_directories(m_home / "Documents" / "Ru dorirur");
    ecrireTexteBrut(m_home / "Documents" / "Ru dorirur" / "EXE", "x");
    std::filesystem::path chemin;
    const Resultat r = ExporterSynthese(ctx(), 1, 12, chemin);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kDebutMessagesHP2 + kMsgExportSyntheseEchoue);
    EXPECT_FALSE(std::filesystem::exists(chemin));
}

TEST_F(CalculSynthese, LesTitresDesExercices)
{
    struct Cas {
        int16_t numero;
        Enr_Exercice courant, precedent;
        std::string titre, titrePrecedent;
    };
    auto exercice = [](const char* debut, const char* fin) {
        Enr_Exercice e;
        e.DateDebut = debut;
        e.DateFin = fin;
        return e;
    };
    // A year from 1 January to 31 December is titled by its date, another by its number. In the
    // last case 1985 is a full year but follows a half-year, and both are expected by number.
    const Cas cas[] = {
        {1, exercice("01/01/05", "31/12/05"), {}, "Exercice 2005", ""},
        {1, exercice("01/07/05", "30/06/06"), {}, "Exercice 1", ""},
        {4, exercice("01/01/05", "31/12/05"), exercice("01/01/04", "31/12/04"), "Exercice 2005", "Exercice 2004"},
        {3, exercice("01/07/05", "30/06/06"), exercice("01/07/04", "30/06/05"), "Exercice 3", "Exercice 2"},
        {2, exercice("01/01/85", "31/12/85"), exercice("01/07/84", "31/12/84"), "Exercice 2", "Exercice 1"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.titre);
        // The previous title needs the year before in storage, so it is written first; year 1 has
        // none, and its previous title is empty.
        if (c.numero > 1) {
            ASSERT_FALSE(EcrireExercice(ctx(), int16_t(c.numero - 1), c.precedent));
        }
        ctx().NumeroExercice = c.numero;
        ctx().ExerciceCourant = c.courant;
        EXPECT_EQ(TitreExercice(ctx(), false), c.titre);
        EXPECT_EQ(TitreExercice(ctx(), true), c.titrePrecedent);
    }
}

TEST_F(CalculSynthese, LeTitreDePageDitSiLeDocumentEstDefinitif)
{
    // The month sets the date of the situation: 3 gives 31/03/05, 12 gives 31/12/05.
    EXPECT_EQ(TitrePageSynthese(ctx(), 3), "DOCUMENT PROVISOIRE *** Situation au 31/03/05");
    ctx().ExerciceCourant.Cloture = "1";
    EXPECT_EQ(TitrePageSynthese(ctx(), 12),
              "DOCUMENT DEFINITIF *** Sous réserve des codes correctement saisis *** Situation au 31/12/05");
}
