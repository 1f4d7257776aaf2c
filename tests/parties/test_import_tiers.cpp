// The import of third parties: the reading of the file, the mapping of its
// header, the preview rows and their append to the customer file.
#include "support/dossier_tiers.h"
#include "support/numeros_codes.h"
#include "support/epreuve_operation.h"

#include "common/dates.h"
#include "common/texte.h"
#include "ledger/dossier_commercial.h"
#include "parties/clients.h"
#include "parties/import_tiers.h"
#include "parties/listes_reference.h"
#include "storage/contexte.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Lignes = std::vector<std::vector<std::string>>;

CorrespondanceImport associer(const std::string& entete)
{
    CorrespondanceImport c{};
    AssocierColonnes(ColonnesEntete(LireTexteImport(entete)), c);
    return c;
}

// The mapped fields as "field:column".
std::map<int, int> champsAssocies(const CorrespondanceImport& c)
{
    std::map<int, int> m;
    for (int k = 1; k <= kChampsImport; ++k)
        if (c[std::size_t(k - 1)] != 0) m[k] = c[std::size_t(k - 1)];
    return m;
}

// The table's fields as texts, line by line.
Lignes champsLus(const TableImport& t)
{
    Lignes l(t.nombreLignes());
    for (std::size_t i = 0; i < l.size(); ++i)
        for (std::size_t k = 0; k < t.nombreChamps(i); ++k) l[i].emplace_back(t.champ(i, k));
    return l;
}

ApercuImport apercu(const std::string& texte)
{
    const TableImport t = LireTexteImport(texte);
    CorrespondanceImport c{};
    AssocierColonnes(ColonnesEntete(t), c);
    return ConstruireApercu(t, c);
}

} // namespace

TEST(LectureImport, LesGuillemetsSeparateursEtFinsDeLigneSeLisentCommeUnVraiCsv)
{
    struct Cas {
        const char* nom;
        std::string octets;
        Lignes attendu;
    };
    const Cas cas[] = {
        {"point-virgule entre guillemets", "\"B\xC3\xA2t. A; 2e \xC3\xA9tage\";x", {{"Bât. A; 2e étage", "x"}}},
        {"tabulation entre guillemets", "\"a\tb\"\tc;d", {{"a\tb", "c", "d"}}},
        {"guillemets doublés", "\"dit \"\"Jo\"\"\";\"\"\"\"", {{"dit \"Jo\"", "\""}}},
        {"saut de ligne entre guillemets", "\"12 rue\r\nbis\";z\r\n\"a\nb\rc\";n", {{"12 rue bis", "z"}, {"a b c", "n"}}},
        {"guillemet jamais fermé dans l'en-tête", "\"abc;def\r\nx;y", {{"\"abc;def"}}},
        {"guillemet jamais fermé", "n\r\n\"abc;def\r\nx;y", {{"n"}}},
        {"texte entre guillemets sur quatre lignes", "n\r\n\"a\r\nb\r\nc\r\nd\";e\r\nx",
         {{"n"}, {"a b c d", "e"}, {"x"}}},
        {"guillemet ailleurs", "ab\"c;d\"e\"f;\"g\"h", {{"ab\"c", "d\"e\"f", "gh"}}},
        {"fins de ligne CR LF, LF et CR", "a\r\nb\nc\rd\r\n", {{"a"}, {"b"}, {"c"}, {"d"}}},
        {"lignes vides passées", "a\r\n\r\nb\r\n;; ;\r\n\r\n", {{"a"}, {"b"}}},
        {"en-tête vide gardé", "\r\nb", {{""}, {"b"}}},
        {"BOM", "\xEF\xBB\xBFNom;Ville", {{"Nom", "Ville"}}},
        {"é en 1252", "R\xE9mi;\xE9t\xE9", {{"Rémi", "été"}}},
        {"é en UTF-8", "R\xC3\xA9mi;\xC3\xA9t\xC3\xA9", {{"Rémi", "été"}}},
        {"champs vides", ";;\t", {{"", "", "", ""}}},
        {"fichier vide", "", {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(champsLus(LireTexteImport(c.octets)), c.attendu);
    }
}

// A quote that opens a field and does not close within four lines of the
// file runs away with the lines after it: every line its text swallows, to
// its closing quote or to the end of the file, is refused and named, and
// none is read as a record. A quoted text over four lines is a record.
TEST(LectureImport, UnGuillemetQuiNeSeRefermePasATempsRefuseToutesLesLignesQuIlAvale)
{
    const TableImport t = LireTexteImport("Nom;Ville\r\n"
                                          "Dupont;Paris\r\n"
                                          "\"Martin;Lyon\r\n"          // line 3: its text runs over six lines
                                          "Durand;Nantes\r\n"
                                          "Petit;Brest\r\n"
                                          "Leroy;Caen\r\n"
                                          "Roux;Metz\r\n"
                                          "Blanc\";Nice\r\n"           // line 8: the closing quote
                                          "Noir;Pau\r\n"
                                          "\"12 rue\r\nbis\r\nter\r\nquater\";Gap\r\n"   // lines 10-13: a record
                                          "Vert;\"Albi\r\n"             // line 14: never closed
                                          "Gris;Dax\r\n");
    EXPECT_EQ(champsLus(t), (Lignes{{"Nom", "Ville"}, {"Dupont", "Paris"}, {"Noir", "Pau"},
                                    {"12 rue bis ter quater", "Gap"}}));
    EXPECT_EQ(t.nombreRefusees, 8u);
    EXPECT_EQ(t.lignesRefusees, (std::vector<uint32_t>{3, 4, 5, 6, 7, 8, 14, 15}));

    // A header's runaway quote: the header keeps its columns, the lines it swallows are refused.
    const TableImport e = LireTexteImport("Nom;\"Ville\r\na;b\r\nc;d\r\ne;f\r\ng\";h\r\ni;j");
    EXPECT_EQ(champsLus(e), (Lignes{{"Nom", "\"Ville"}, {"i", "j"}}));
    EXPECT_EQ(e.lignesRefusees, (std::vector<uint32_t>{2, 3, 4, 5}));

    // Thousands of such quotes are read in one pass: each block's quote runs
    // to the next block's, six lines refused for four read.
    std::string octets = "Nom\r\n";
    for (int i = 0; i < 8000; ++i) octets += "\"a;b\r\nx\r\nx\r\nx\r\nx\r\n";
    const auto debut = std::chrono::steady_clock::now();
    const TableImport r = LireTexteImport(octets);
    EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(20));
    EXPECT_EQ(r.nombreLignes(), 1u + 4 * 4000);
    EXPECT_EQ(r.nombreRefusees, 6u * 4000);
    ASSERT_EQ(r.lignesRefusees.size(), kMaxLignesRefuseesNommees);
    EXPECT_EQ(r.lignesRefusees[6], 12u);
}

// Blank lines import nothing and are not kept; past the customer file's
// limit, data lines are only counted, so that a huge file costs little.
TEST(LectureImport, LesLignesVidesSontPasseesEtLesLignesEnTropComptees)
{
    std::string vides = "Nom;Ville\r\nDupont;Paris\r\n";
    for (int i = 0; i < 3000000; ++i) vides += "\r\n";
    vides += "Martin;Lyon\r\n";
    const auto debut = std::chrono::steady_clock::now();
    const TableImport t = LireTexteImport(vides);
    EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(20));
    EXPECT_EQ(champsLus(t), (Lignes{{"Nom", "Ville"}, {"Dupont", "Paris"}, {"Martin", "Lyon"}}));
    EXPECT_LT(t.lignes.capacity(), 40000u);
    EXPECT_EQ(t.lignesOmises, 0u);

    std::string beaucoup = "Code-client;Nom\r\n";
    for (std::size_t i = 0; i < kMaxLignesApercuImport + 5; ++i) beaucoup += "C" + std::to_string(i) + ";Nom\r\n\r\n";
    const TableImport b = LireTexteImport(beaucoup);
    EXPECT_EQ(b.nombreLignes(), kMaxLignesApercuImport + 1);
    EXPECT_EQ(b.lignesOmises, 5u);
    CorrespondanceImport c{};
    AssocierColonnes(ColonnesEntete(b), c);
    EXPECT_EQ(ConstruireApercu(b, c).size(), kMaxLignesApercuImport);
}

// A file is split where it was read: with or without BOM, in UTF-8 or code
// page 1252, it gives the fields its text gives.
TEST(LectureImport, UnFichierSeLitCommeSonTexte)
{
    const fs::path dossier = fs::temp_directory_path() / ("tarvo-lecture-import-" + std::to_string(::getpid()));
    fs::create_directories(dossier);
    const std::string corps = "Nom;\"Adresse\"\"1\"\"\"\r\n\"R\xC3\xA9mi\r\nbis\";\"12; rue\"\r\nx;";
    const std::string cas[] = {corps, "\xEF\xBB\xBF" + corps, "\xEF\xBB\xBF", "",
                               "R\xE9mi;\"\xE9t\xE9\"\r\n\"a\"\"", "\xEF\xBB\xBFR\xE9mi;x"};
    for (const std::string& octets : cas) {
        SCOPED_TRACE(octets);
        const fs::path chemin = dossier / "tiers.csv";
        std::ofstream(chemin, std::ios::binary) << octets;
        TableImport t;
        ASSERT_FALSE(LireFichierImport(chemin, t));
        EXPECT_EQ(champsLus(t), champsLus(LireTexteImport(octets)));
    }
    TableImport t;
    std::ofstream(dossier / "tiers.csv", std::ios::binary) << "\xEF\xBB\xBFR\xE9mi;x";
    ASSERT_FALSE(LireFichierImport(dossier / "tiers.csv", t));
    EXPECT_EQ(champsLus(t), (Lignes{{"Rémi", "x"}}));
    EXPECT_TRUE(t.lu1252);   // one byte that is not UTF-8: the whole file read as 1252, and said
    std::ofstream(dossier / "tiers.csv", std::ios::binary | std::ios::trunc) << "R\xC3\xA9mi;x";
    ASSERT_FALSE(LireFichierImport(dossier / "tiers.csv", t));
    EXPECT_FALSE(t.lu1252);
    fs::remove_all(dossier);
}

TEST(LectureImport, AucuneEntreeNeFaitTomberNiBoucler)
{
    // Columns beyond 30 are dropped; a huge line and a file of lone quotes
    // are read in one pass.
    const TableImport large = LireTexteImport(std::string(200000, ';'));
    ASSERT_EQ(large.nombreLignes(), 1u);
    EXPECT_EQ(large.nombreChamps(0), std::size_t(kMaxColonnesImport));
    std::string guillemets;
    for (int i = 0; i < 50000; ++i) guillemets += "\"a;\"\"b\r\n";
    const auto debut = std::chrono::steady_clock::now();
    const TableImport t = LireTexteImport(guillemets);
    EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(20));
    // Each line's opening quote is closed by the next line's: pairs of lines.
    ASSERT_EQ(t.nombreLignes(), 25000u);
    EXPECT_EQ(champsLus(t)[0], (std::vector<std::string>{"a;\"b a", "b"}));
    std::mt19937 alea(25);
    for (int essai = 0; essai < 200; ++essai) {
        std::string octets(std::size_t(alea() % 2000), '\0');
        for (char& o : octets) o = "\"\r\n;\tab\xC3\xE9\0"[alea() % 11];
        const TableImport r = LireTexteImport(octets);
        for (std::size_t i = 0; i < r.nombreLignes(); ++i) EXPECT_LE(r.nombreChamps(i), std::size_t(kMaxColonnesImport));
        CorrespondanceImport c{};
        AssocierColonnes(ColonnesEntete(r), c);
        (void)ConstruireApercu(r, c);
    }
}

TEST(AssociationImport, LesEntetesCourantsTrouventLeursChamps)
{
    struct Cas {
        const char* entete;
        std::map<int, int> attendu;   // field -> column
    };
    const Cas cas[] = {
        {"Nom;Prénom;Adresse 1;Adresse 2;Adresse 3;Tél;Email", {{3, 1}, {4, 2}, {5, 3}, {6, 4}, {7, 5}, {9, 6}, {12, 7}}},
        {"Code postal;Téléphone", {{7, 1}, {9, 2}}},
        {"Nom;E-mail;Mail pro", {{3, 1}, {12, 2}}},
        {"Code-client;Civilité;Ville;Fax;Portable;Date de naissance;Autre 1;Autre 2;Autre 3",
         {{1, 1}, {2, 2}, {8, 3}, {10, 4}, {11, 5}, {17, 6}, {18, 7}, {19, 8}, {20, 9}}},
        // The first name before the name: each goes to its own field.
        {"Prénom;Nom", {{3, 2}, {4, 1}}},
        // One column for two fields: the first field keeps it.
        {"Nom et prénom;Code postal et ville", {{3, 1}, {7, 2}}},
        {"Prénom", {{3, 1}}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.entete);
        EXPECT_EQ(champsAssocies(associer(c.entete)), c.attendu);
    }
    // An empty fourth name ends the columns offered.
    EXPECT_EQ(ColonnesEntete(LireTexteImport("Nom; Ville ;Tel;;Email\r\nx")),
              (std::vector<std::string>{"Nom", "Ville", "Tel"}));
    // A field already mapped by hand keeps its column; the others are matched.
    CorrespondanceImport c{};
    c[2] = 2;
    AssocierColonnes({"Nom", "Raison sociale", "Ville"}, c);
    EXPECT_EQ(champsAssocies(c), (std::map<int, int>{{3, 2}, {8, 3}}));
}

TEST(ApercuImport, LesCellulesSontFormeesCompleteesEtTriees)
{
    const ApercuImport a = apercu(
        "Code-client;Civilité;Nom;Prénom;Adresse;Adresse 2;Code postal;Ville;Tél\r\n"
        "zz9;madame;Martin;Anne  ;1;;75012;Paris;\"01\t02\"\r\n"   // a TAB inside a value
        ";Mlle.;Durand;;" + std::string(30, 'x') + " 12 rue de la Grande Fontaine;;  69001;lyon\r\n"
        ";Monsieur;de la Tour; Luc;2;;;\r\n"
        ";mme;Petit;Marie;;;44000;Nantes\r\n"
        "ab;MADEMOISELLE\r\n");   // a short line: empty fields
    ASSERT_EQ(a.size(), 5u);
    // Sorted by code; a missing code is made of the name, the postal code
    // and the initial that follows the first blank from the fourth character.
    std::vector<std::string> codes;
    for (std::size_t i = 0; i < a.size(); ++i) codes.emplace_back(a[i][0]);
    EXPECT_EQ(codes, (std::vector<std::string>{"AB", "DELT", "DUR69", "PET44M", "ZZ9"}));
    EXPECT_EQ(a[4][1], "MME");
    EXPECT_EQ(a[2][1], "MLLE");
    EXPECT_EQ(a[1][1], "M.");
    EXPECT_EQ(a[3][1], "MME");
    EXPECT_EQ(a[0][1], "MLLE");
    EXPECT_EQ(a[4][2], "MARTIN ANNE");
    EXPECT_EQ(a[1][2], "DE LA TOUR  LUC");
    EXPECT_EQ(a[4][5], "75012 PARIS");
    EXPECT_EQ(a[2][5], "69001 LYON");
    EXPECT_EQ(a[4][6], "01 02");
    // 59 characters with no second line: split at the last blank within 40.
    EXPECT_EQ(a[2][3], std::string(30, 'x') + " 12 rue");
    EXPECT_EQ(a[2][4], "de la Grande Fontaine");
    EXPECT_EQ(a[0][2], "");
    EXPECT_EQ(a[0][17], "");
}

// Rows sort by the code page 1252 bytes of their codes, compared unsigned, a
// code before the longer ones it begins; rows of one code keep file order.
TEST(ApercuImport, LeTriSuitLesOctetsDeLaPageDeCode)
{
    const ApercuImport a = apercu("Code-client;Nom\r\n"
                                  "b2;1\r\nAB1;2\r\nab;3\r\n\xE2\x82\xAC;4\r\nAB;5\r\nZ;6\r\n\xC3\xA9;7\r\nA B;8\r\n"
                                  "\xC5\x93uf;9\r\nABCDEFGH;10\r\n");
    std::vector<std::pair<std::string, std::string>> lignes;
    for (std::size_t i = 0; i < a.size(); ++i) lignes.emplace_back(a[i][0], a[i][2]);
    EXPECT_EQ(lignes, (std::vector<std::pair<std::string, std::string>>{
                          {"A B", "8"}, {"AB", "3"}, {"AB", "5"}, {"AB1", "2"}, {"ABCDEF", "10"}, {"B2", "1"},
                          {"Z", "6"}, {"€", "4"}, {"ŒUF", "9"}, {"É", "7"}}));
}

TEST(ApercuImport, LesDatesDeQualiteSontLuesEtLaColonneCommuneNeSeRepetePas)
{
    const TableImport t = LireTexteImport("Nom et prénom;Du;Au;Né le;Ville et code postal\r\n"
                                          "Dupont Jean;14/07/2024;2024;1/2/1950;75001 Paris\r\n"
                                          "Durand;mardi;01032024;;\r\n");
    CorrespondanceImport c{};
    AssocierColonnes(ColonnesEntete(t), c);
    c[14] = 2;   // "Qualité du"
    c[15] = 3;   // "Qualité jusqu'au"
    c[16] = 4;   // "Date naissance"
    c[3] = 1;    // the same column chosen by hand for the first name: not repeated
    c[6] = 5;
    c[7] = 5;
    const ApercuImport a = ConstruireApercu(t, c);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0][2], "DUPONT JEAN");
    EXPECT_EQ(a[0][5], "75001 PARIS");
    EXPECT_EQ(a[0][12], "14/07/24");
    EXPECT_EQ(a[0][13], "");
    EXPECT_EQ(a[0][14], "1/2/1950");   // the birth date as read
    EXPECT_EQ(a[1][12], "");
    EXPECT_EQ(a[1][13], "01/03/24");
}

class ImportTiers : public DossierTiers {
protected:
    ApercuImport lignes(const std::string& corps, std::vector<std::pair<int, int>> aLaMain = {})
    {
        const TableImport t = LireTexteImport("Code-client;Nom;Ville;Qualité;Type;Naissance;Tél;Fax;Autre 1\r\n" + corps);
        CorrespondanceImport c{};
        for (auto [champ, colonne] : aLaMain) c[std::size_t(champ - 1)] = colonne;
        AssocierColonnes(ColonnesEntete(t), c);
        return ConstruireApercu(t, c);
    }
    std::vector<std::string> liste(int fichier)
    {
        std::vector<std::string> l;
        EXPECT_FALSE(LireListe(ctx(), fichier, l));
        return l;
    }
};

TEST_F(ImportTiers, LesCodesNouveauxSontAjoutesEtLesAutresNommesEtLaissesSelectionnes)
{
    ajouterClient("EXIST1", "DEJA LA");
    ajouterClient("HORS", "PARTI", "", true);
    ASSERT_FALSE(EcrireListe(ctx(), Fic_Qualites, {"Trésorier"}));
    const ApercuImport l = lignes(
        "A1;Alpha;Paris;trésorier;membre;12/03/1960;01;02;note\r\n"
        "A1;Alpha bis;Lyon\r\n"          // same code as the row before
        "EXIST1;Existant\r\n"             // code in the file
        "hors;Hors liste\r\n"             // code of a third party off the lists
        "B2;Beta;;président;;pas une date\r\n"
        "C3;Gamma\r\n",
        {{14, 4}, {13, 5}, {17, 6}});
    ASSERT_EQ(l.size(), 6u);
    std::vector<bool> sel(l.size(), true);
    sel[3] = false;   // C3 not selected
    BilanImport b;
    ASSERT_FALSE(ImporterTiers(ctx(), l, sel, b));
    EXPECT_EQ(b.importes, 2);
    EXPECT_EQ(b.nomsRefuses, "ALPHA BIS\nEXISTANT\nHORS LISTE");
    EXPECT_FALSE(b.plein);
    // Grid order: A1, A1, B2, C3, EXIST1, HORS; refused rows stay selected.
    EXPECT_EQ(sel, (std::vector<bool>{false, true, false, false, true, true}));

    ASSERT_EQ(NumeroClientLu(ctx(), "A1"), 3);
    ASSERT_EQ(NumeroClientLu(ctx(), "B2"), 4);
    EXPECT_EQ(NumeroClientLu(ctx(), "C3"), 0);
    Enr_Client c;
    ASSERT_FALSE(LireClient(ctx(), 3, c));
    EXPECT_EQ(droiteSansBlancs(c.Nom), "ALPHA");
    EXPECT_EQ(droiteSansBlancs(c.Qualite), "TRÉSORIER");
    EXPECT_EQ(droiteSansBlancs(c.TypeClient), "MEMBRE");
    EXPECT_EQ(c.CompteG, ctx().DossierCommercialCourant.CompteClients);
    EXPECT_EQ(c.Secteur, ctx().DossierCommercialCourant.SecteurClients);
    EXPECT_EQ(c.Categorie, 0);
    EXPECT_EQ(c.AssujettiTVA, 0);
    EXPECT_EQ(c.HorsListes, "N");
    EXPECT_TRUE(SecondeAdresseEgale(c));
    EXPECT_EQ(droiteSansBlancs(c.Adresse3Livraison), "PARIS");
    EXPECT_EQ(TelephoneClient(c, 0), "01");
    EXPECT_EQ(TelephoneClient(c, 1), "02");
    EXPECT_EQ(droiteSansBlancs(c.Autres), "note\t\t");
    EXPECT_EQ(c.DateNaissance, JourMoisAnVersSerie(12, 3, 1960));
    ASSERT_FALSE(LireClient(ctx(), 4, c));
    EXPECT_EQ(c.DateNaissance, 0.0);
    EXPECT_EQ(droiteSansBlancs(c.Qualite), "PRÉSIDENT");

    // The qualities list gains the upper-cased ones even beside another case.
    EXPECT_EQ(liste(Fic_Qualites), (std::vector<std::string>{"Trésorier", "TRÉSORIER", "PRÉSIDENT"}));
    EXPECT_EQ(liste(Fic_TypesClients), (std::vector<std::string>{"MEMBRE"}));

    // A second run refuses the same rows again and writes nothing.
    ASSERT_FALSE(ImporterTiers(ctx(), l, sel, b));
    EXPECT_EQ(b.importes, 0);
    EXPECT_EQ(b.nomsRefuses, "ALPHA BIS\nEXISTANT\nHORS LISTE");
    EXPECT_EQ(ctx().NombreClients, 4);
}

// Stopped after each of its writes, or met by a failure of the disk at each
// of its calls, an import comes back whole or not at all: the records, their
// codes in the index and the lists they add to, said as it is; importing the
// same rows again after a failure makes each record once.
TEST_F(ImportTiers, ArreteOuEnPanneUnImportEstEntierOuAbsent)
{
    ajouterClient("EXIST1", "DEJA LA");
    ajouterClient("HORS", "PARTI", "", true);
    ASSERT_FALSE(EcrireListe(ctx(), Fic_Qualites, {"Trésorier"}));
    const ApercuImport l = lignes("A1;Alpha;Paris;président;membre\r\nEXIST1;Existant\r\nhors;Hors liste\r\n"
                                  "B2;Beta;;;bienfaiteur\r\n",
                                  {{14, 4}, {13, 5}});
    const BilanEpreuve bilan = EprouverOperation(
        ctx(), {[&](Contexte& c) {
                    std::vector<bool> selection(l.size(), true);
                    BilanImport b;
                    const Resultat r = ImporterTiers(c, l, selection, b);
                    // Said failed, every row stays selected for the next try.
                    EXPECT_EQ(std::count(selection.begin(), selection.end(), true), r ? 4 : 2);
                    return r;
                },
                [](Contexte& c) {
                    ChargerDossierExemple(c);
                    c.NumeroDossierCommercial = 1;
                    ASSERT_FALSE(OuvrirDossierCommercial(c));
                },
                [](Contexte& c) {
                    std::vector<std::string> codes;
                    ASSERT_FALSE(CodesClients(c, true, codes));
                    EXPECT_EQ(codes.size(), std::size_t(c.NombreClients));
                    for (const std::string& code : codes) EXPECT_NE(NumeroClientLu(c, code), 0) << code;
                }});
    EXPECT_GE(bilan.ecritures, 4);
}

TEST_F(ImportTiers, UneSaisieEnCoursOuAucuneLigneChoisieNeRienEcrit)
{
    const ApercuImport l = lignes("A1;Alpha\r\n;;;membre\r\n");
    std::vector<bool> sel(l.size(), false);
    BilanImport b;
    Resultat r = ImporterTiers(ctx(), l, sel, b);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, 158);
    sel.assign(l.size(), true);
    ctx().SaisieEnCours = 100;
    r = ImporterTiers(ctx(), l, sel, b);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, 118);
    EXPECT_EQ(ctx().NombreClients, 0);
    // A row without code (no name, no town) is passed over and stays selected.
    ctx().SaisieEnCours = 0;
    ASSERT_FALSE(ImporterTiers(ctx(), l, sel, b));
    EXPECT_EQ(b.importes, 1);
    EXPECT_EQ(b.nomsRefuses, "");
    EXPECT_EQ(sel, (std::vector<bool>{true, false}));
}

TEST_F(ImportTiers, UnFichierPleinArreteLImportEtGardeLesLignesRestantes)
{
    // A customer file two records short of its limit.
    const fs::path fichier = CheminFichier(ctx(), Fic_Clients);
    {
        Enr_Client c;
        c.Code = "ZZZZZZ";
        std::string octets;
        for (int i = 0; i < kMaxClients - 2; ++i) octets += ecrire(c);
        ASSERT_FALSE(ecrireFichierAtomique(fichier, octets));
        ASSERT_FALSE(ReindexerClients(ctx()));
    }
    const ApercuImport l = lignes("A1;Un\r\nA2;Deux\r\nA3;Trois\r\nA4;Quatre\r\n");
    std::vector<bool> sel(l.size(), true);
    BilanImport b;
    ASSERT_FALSE(ImporterTiers(ctx(), l, sel, b));
    EXPECT_TRUE(b.plein);
    EXPECT_EQ(b.importes, 2);
    EXPECT_EQ(sel, (std::vector<bool>{false, false, true, true}));
    EXPECT_EQ(ctx().NombreClients, kMaxClients);
    EXPECT_EQ(NumeroClientLu(ctx(), "A2"), kMaxClients);
}

TEST_F(ImportTiers, LaListeDesNomsRefusesSArreteApresDeuxCentCinquanteCinqCaracteres)
{
    std::string corps;
    for (int i = 0; i < 40; ++i) corps += "D;Nom numero " + std::to_string(i) + "\r\n";
    const ApercuImport l = lignes(corps);
    std::vector<bool> sel(l.size(), true);
    BilanImport b;
    ASSERT_FALSE(ImporterTiers(ctx(), l, sel, b));
    EXPECT_EQ(b.importes, 1);
    ASSERT_GE(b.nomsRefuses.size(), 4u);
    EXPECT_EQ(b.nomsRefuses.substr(b.nomsRefuses.size() - 4), "\n...");
    EXPECT_LT(b.nomsRefuses.size(), 255u + 20u);
}

// Many rows go to the file a block at a time after the records already
// there: every record lands in its own slot, blocks and their seams alike,
// and the index finds each one. Codes that differ only by an accent are
// distinct, and the same code in other case is the same code.
TEST_F(ImportTiers, DesCentainesDeLignesSAjoutentParBlocsDerriereLesFichesExistantes)
{
    ajouterClient("EXIST1", "DEJA LA");
    std::string corps;
    const int n = 600;
    for (int i = 1; i <= n; ++i) corps += "N" + std::to_string(i) + ";Nom " + std::to_string(i) + "\r\n";
    corps += "\xC3\x89" "1;Accent\r\n";   // "É1"
    corps += "E1;Sans accent\r\n";
    corps += "\xC3\xA9" "1;Accent minuscule\r\n";   // "é1" becomes "É1"
    const ApercuImport l = lignes(corps);
    ASSERT_EQ(l.size(), std::size_t(n + 3));
    // Code page 1252 order: "É" (0xC9) after every ASCII capital.
    EXPECT_EQ(l[0][0], "E1");
    EXPECT_EQ(l[l.size() - 2][0], "É1");
    EXPECT_EQ(l[l.size() - 2][2], "ACCENT");
    std::vector<bool> sel(l.size(), true);
    BilanImport b;
    ASSERT_FALSE(ImporterTiers(ctx(), l, sel, b));
    EXPECT_EQ(b.importes, n + 2);
    EXPECT_EQ(b.nomsRefuses, "ACCENT MINUSCULE");
    EXPECT_EQ(ctx().NombreClients, n + 3);
    for (int i : {1, 255, 256, 257, 512, 513, n}) {
        const std::string code = "N" + std::to_string(i);
        const int16_t numero = NumeroClientLu(ctx(), code);
        ASSERT_GT(numero, 1) << code;
        Enr_Client c;
        ASSERT_FALSE(LireClient(ctx(), numero, c));
        EXPECT_EQ(droiteSansBlancs(c.Code), code);
        EXPECT_EQ(droiteSansBlancs(c.Nom), "NOM " + std::to_string(i));
    }
    EXPECT_NE(NumeroClientLu(ctx(), "É1"), NumeroClientLu(ctx(), "E1"));
    EXPECT_GT(NumeroClientLu(ctx(), "É1"), 1);
    Enr_Client dernier;
    ASSERT_FALSE(LireClient(ctx(), n + 3, dernier));
    EXPECT_FALSE(droiteSansBlancs(dernier.Code).empty());
}
