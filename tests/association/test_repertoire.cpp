// The directory: the label sheet's format, checks and placing; the searches;
// the row texts; the extract file and the e-mail list.
#include "support/dossier_tiers.h"
#include "support/panne_lecture.h"

#include "association/repertoire.h"
#include "common/dates.h"
#include "common/texte.h"
#include "parties/clients.h"
#include "storage/contexte.h"
#include "storage/enr_don_cotisation.h"
#include "storage/export_texte.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"

#include <cerrno>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Checks the directory from the label sheet to the exported text. The label-sheet and row tests
// work on records built in memory. The fixture's tests store what they need in a test dossier,
// then read it back, search it or export it. Search results are reduced to their codes in result
// order, so one comparison covers who is listed, in what order and how many times.
Enr_FormatEtiquette defaut()
{
    Enr_FormatEtiquette f;
    InitialiserFormatEtiquette(f);
    return f;
}

// Each code is cut at its first blank, which drops any padding; a code without a blank is kept
// whole, since find then returns npos. Order and duplicates are preserved, so a person listed
// twice makes the comparison fail.
std::vector<std::string> codes(const std::vector<FicheRepertoire>& fiches)
{
    std::vector<std::string> c;
    for (const FicheRepertoire& f : fiches) c.push_back(f.client.Code.substr(0, f.client.Code.find(' ')));
    return c;
}

// Binary mode keeps CR LF and single-byte accented letters exactly as written. A file that cannot
// be opened gives an empty string rather than an error, so the caller's own checks have to notice
// it.
std::string lireFichier(const fs::path& chemin)
{
    std::ifstream f(chemin, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace

// ---- label sheet ----

TEST(FormatEtiquette, SaisieControleeDansLOrdreDesBoites)
{
    // `champ` is the index of the box at fault, or -1 when the refusal belongs to no single box.
    // For an accepted case (message 0), neither `champ` nor `parametre` is compared.
    struct Cas {
        const char* nom;
        std::array<std::string, 10> boites;
        int message;   // 0: accepted
        int champ;
        std::string parametre;
    };
    const std::array<std::string, 10> base = SaisieDeFormatEtiquette(defaut());
    // Copies the valid default entry and changes only the named boxes, so a refusal can come from
    // nothing else. As the cases use them, the boxes are: 0 width, 1 height, 2 left margin, 3 top
    // margin, 4 and 5 horizontal and vertical gaps, 6 columns, 7 rows, 8 font size, 9 first label.
    auto avec = [&base](std::initializer_list<std::pair<int, std::string>> changes) {
        std::array<std::string, 10> b = base;
        for (const auto& [k, v] : changes) b[std::size_t(k)] = v;
        return b;
    };
    // With two bad boxes (1 and 7) only the first in box order is reported. The first label may
    // not exceed columns x rows: 3 x 8 gives 24, and zero columns gives 0 x 8 = 0, so that case is
    // refused on box 9 with the parameter "0", not on box 6.
    const std::vector<Cas> cas = {
        {"defaut", base, 0, -1, ""},
        {"largeur negative", avec({{0, "-64"}}), 0, -1, ""},
        {"hauteur non numerique", avec({{1, "abc"}, {7, "x"}}), 200, 1, ""},
        {"compte non numerique", avec({{7, ""}}), 200, 7, ""},
        {"police 13", avec({{8, "13"}}), 124, 8, ""},
        {"police 7", avec({{8, "7"}}), 124, 8, ""},
        {"largeur 59.9", avec({{0, "59.9"}}), 125, 0, ""},
        {"hauteur 29", avec({{1, "29"}}), 126, 1, ""},
        // 6 + 3 x 70 + 2 x 2.7 = 221.4 mm.
        {"trop large", avec({{0, "70"}, {2, "6"}}), 127, -1, ""},
        // One label a row: its horizontal gap does not count (10 + 200 = 210).
        {"une colonne", avec({{0, "200"}, {2, "10"}, {4, "100"}, {6, "1"}}), 0, -1, ""},
        {"une ligne", avec({{1, "280"}, {3, "10"}, {5, "100"}, {7, "1"}, {9, "1"}}), 0, -1, ""},
        {"trop haut", avec({{5, "5"}}), 127, -1, ""},   // 13.7 + 8 x 33.9 + 7 x 5 = 319.9
        {"aucune colonne", avec({{6, "0"}}), kDebutMessagesHP2 + 160, 9, "0"},
        {"premiere 25", avec({{9, "25"}}), kDebutMessagesHP2 + 160, 9, "24"},
        {"premiere 0", avec({{9, "0"}}), kDebutMessagesHP2 + 160, 9, "24"},
        {"premiere 24", avec({{9, "24"}}), 0, -1, ""},
        {"virgule decimale", avec({{1, "35,5"}}), 0, -1, ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // A new format for each case, so that values accepted by one case cannot carry over into
        // the next.
        Enr_FormatEtiquette f = defaut();
        const auto refus = FormatEtiquetteDeSaisie(c.boites, f);
        if (c.message == 0) {
            EXPECT_FALSE(refus.has_value());
        } else {
            // Must stop here when there is no refusal: the next three lines dereference the
            // optional.
            ASSERT_TRUE(refus.has_value());
            EXPECT_EQ(refus->message, c.message);
            EXPECT_EQ(refus->champ, c.champ);
            EXPECT_EQ(refus->parametre, c.parametre);
        }
    }
    Enr_FormatEtiquette f = defaut();
    // An accepted entry also fills the format: the sign of "-65" is dropped and the comma of
    // "35,5" is read as the decimal mark.
    ASSERT_FALSE(FormatEtiquetteDeSaisie(avec({{0, "-65"}, {1, "35,5"}}), f));
    EXPECT_EQ(f.Largeur, 65.0);
    EXPECT_EQ(f.Hauteur, 35.5);
    EXPECT_EQ(base[0], FormaterNombre(64.0, "##0.0"));
    EXPECT_EQ(base[1], FormaterNombre(33.9, "##0.0"));
    EXPECT_EQ(base[6], "3");
}

// From label 5 of a 3 x 8 sheet: column 2 of row 2 first; the sheet's last
// place (24) is the 20th label, the 21st starts page 2 at place 1; a run that
// ends on the last place starts no further page.
TEST(FormatEtiquette, PlacementDesEtiquettesSurLesFeuilles)
{
    Enr_FormatEtiquette f = defaut();
    const std::vector<PlaceEtiquette> un = PlacerEtiquettes(f, 2);
    // Positions are rounded to whole numbers: 10.3 gives 10 and 17.7 gives 18. The step to the
    // next column is width plus gap, 64 + 2.7 = 66.7.
    EXPECT_EQ(un[0].x, 10);   // 6.3 + 4
    EXPECT_EQ(un[0].y, 18);   // 13.7 + 4 = 17.7
    EXPECT_EQ(un[1].x, 77);   // 10.3 + 66.7
    f.PremiereEtiquette = 5;
    const std::vector<PlaceEtiquette> p = PlacerEtiquettes(f, 22);
    ASSERT_EQ(p.size(), 22u);
    EXPECT_EQ(p[0].page, 1);
    EXPECT_EQ(p[0].position, 5);
    EXPECT_EQ(p[0].x, 77);
    EXPECT_EQ(p[0].y, 52);   // 17.7 + 33.9 = 51.6
    EXPECT_EQ(p[19].page, 1);
    EXPECT_EQ(p[19].position, 24);
    // Place 24 counted from zero is 23: 23 % 3 = 2 column steps and 23 / 3 = 7 row steps.
    EXPECT_EQ(p[19].x, 144);   // 10.3 + 2 x 66.7 = 143.7
    EXPECT_EQ(p[19].y, 255);   // 17.7 + 7 x 33.9 = 255.0
    EXPECT_EQ(p[20].page, 2);
    EXPECT_EQ(p[20].position, 1);
    EXPECT_EQ(p[20].x, 10);
    EXPECT_EQ(p[20].y, 18);
    EXPECT_EQ(PlacerEtiquettes(f, 20).back().page, 1);
    // Starting on the sheet's last place leaves room for a single label, so the second one already
    // opens page 2.
    f.PremiereEtiquette = 24;
    EXPECT_EQ(PlacerEtiquettes(f, 1).back().page, 1);
    EXPECT_EQ(PlacerEtiquettes(f, 2).back().page, 2);
    // Halves go to the even neighbour: 25.5 goes up to 26 but 24.5 goes down to 24, where ordinary
    // rounding would give 25.
    EXPECT_EQ(ArrondiPair(25.5), 26);
    EXPECT_EQ(ArrondiPair(24.5), 24);
}

// Adds to the base fixture the message that the extract prints as its heading, appended so that
// messages already in the file stay, and a helper that stores customers.
class Repertoire : public DossierTiers {
protected:
    void SetUp() override
    {
        DossierTiers::SetUp();
        // The extract's heading line.
        std::ofstream(m_programme / "Messages.HP2", std::ios::binary | std::ios::app) << "48=Code\tNom<vbCrLf>\r\n";
    }
    // `HorsListes` is set to "N" before `remplir` runs, so a test can still override it with "O".
    // The failure check is an EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    int16_t ajouter(const std::function<void(Enr_Client&)>& remplir)
    {
        Enr_Client c;
        c.HorsListes = "N";
        remplir(c);
        int16_t n = 0;
        EXPECT_FALSE(AjouterClient(ctx(), c, n));
        return n;
    }
};

TEST_F(Repertoire, LeFormatEnregistreEstRelu)
{
    // Nothing has been saved by this test yet, so the first read must supply the default sheet
    // without an error.
    Enr_FormatEtiquette f;
    ASSERT_FALSE(LireFormatEtiquette(ctx(), f));
    EXPECT_EQ(f.Reference.substr(0, 11), "AVERY L7159");
    EXPECT_EQ(f.ParColonne, 8);
    f.Largeur = 70.0;
    f.PremiereEtiquette = 7;
    ASSERT_FALSE(EcrireFormatEtiquette(ctx(), f));
    // Read into a fresh record, so the values can only come from what was stored.
    Enr_FormatEtiquette relu;
    ASSERT_FALSE(LireFormatEtiquette(ctx(), relu));
    EXPECT_EQ(relu.Largeur, 70.0);
    EXPECT_EQ(relu.PremiereEtiquette, 7);
}

// ---- searches ----

TEST_F(Repertoire, RecherchesParExtraitQualiteEtType)
{
    // M1 and M2 hold the same two words in opposite fields: DUPONT in the name and PARIS in the
    // address for M1, the reverse for M2. M3 resembles M1 but is kept out of the lists by
    // `HorsListes`.
    ajouter([](Enr_Client& c) {
        c.Code = "M1";
        c.Nom = "DUPONT Hélène";
        c.Adresse3 = "75012 PARIS";
        c.Qualite = "TRESORIER";
        c.QualiteDu = "01/01/24";
        c.QualiteAu = "31/12/24";
        c.TypeClient = "MEMBRE";
    });
    ajouter([](Enr_Client& c) {
        c.Code = "M2";
        c.Nom = "PARIS Louis";
        c.Adresse3 = "44000 DUPONTVILLE";
        c.Qualite = "TRESORIER";
        c.TypeClient = "DONATEUR";
    });
    ajouter([](Enr_Client& c) {
        c.Code = "M3";
        c.Nom = "DUPONT Marc";
        c.Adresse3 = "PARIS";
        c.TypeClient = "MEMBRE";
        c.HorsListes = "O";
    });
    std::vector<FicheRepertoire> f;
    // The words must appear in the order typed, with the name coming before the address. "dupont
    // PARIS" therefore finds M1 only, and "paris dupont" finds M2 only, where DUPONT matches the
    // start of DUPONTVILLE. Case and accents are ignored, as "helene" shows below.
    ASSERT_FALSE(RepertoireParExtrait(ctx(), "dupont PARIS", false, f));
    EXPECT_EQ(codes(f), (std::vector<std::string>{"M1"}));
    EXPECT_EQ(droiteSansBlancs(f[0].client.Nom), "DUPONT Hélène");
    ASSERT_FALSE(RepertoireParExtrait(ctx(), "paris dupont", false, f));
    EXPECT_EQ(codes(f), (std::vector<std::string>{"M2"}));
    ASSERT_FALSE(RepertoireParExtrait(ctx(), "helene", false, f));
    EXPECT_EQ(codes(f), (std::vector<std::string>{"M1"}));
    // An empty extract restricts nothing, yet M3 remains hidden until the flag is true.
    ASSERT_FALSE(RepertoireParExtrait(ctx(), "", false, f));
    EXPECT_EQ(codes(f), (std::vector<std::string>{"M1", "M2"}));
    ASSERT_FALSE(RepertoireParExtrait(ctx(), "dupont paris", true, f));
    EXPECT_EQ(codes(f), (std::vector<std::string>{"M1", "M3"}));

    // Quality at a date: the period's ends count, a blank end is open.
    ASSERT_FALSE(RepertoireParQualite(ctx(), "TRESORIER", "", false, f));
    // Without a date the period is not applied: M1 is listed although its quality covers 2024
    // only.
    EXPECT_EQ(codes(f), (std::vector<std::string>{"M1", "M2"}));
    ASSERT_FALSE(RepertoireParQualite(ctx(), "TRESORIER", "31/12/24", false, f));
    EXPECT_EQ(codes(f), (std::vector<std::string>{"M1", "M2"}));
    ASSERT_FALSE(RepertoireParQualite(ctx(), "TRESORIER", "01/01/25", false, f));
    EXPECT_EQ(codes(f), (std::vector<std::string>{"M2"}));

    // The trailing blank in the requested type must not prevent the match.
    ASSERT_FALSE(RepertoireParType(ctx(), "MEMBRE ", false, f));
    EXPECT_EQ(codes(f), (std::vector<std::string>{"M1"}));
    ASSERT_FALSE(RepertoireParType(ctx(), "MEMBRE", true, f));
    EXPECT_EQ(codes(f), (std::vector<std::string>{"M1", "M3"}));
}

// A member with two fees ending in the period is listed once; a fee ending
// outside it, or of another label, lists nobody.
TEST_F(Repertoire, CotisationsEchuesUneFoisParPersonne)
{
    const int16_t a = ajouter([](Enr_Client& c) { c.Code = "A"; });
    const int16_t b = ajouter([](Enr_Client& c) { c.Code = "B"; });
    const int16_t cc = ajouter([](Enr_Client& c) { c.Code = "C"; });
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_DonsCotisations));
    int64_t n = 0;
    // Writes the record directly under the next number, starting at 1. The ASSERT inside leaves
    // only this lambda, not the test.
    auto don = [&](int16_t client, const char* libelle, const char* fin) {
        Enr_DonCotisation d;
        d.Client = client;
        d.Libelle = libelle;
        d.PeriodeFin = DateCourteVersSerie(fin);
        ASSERT_FALSE(ctx().fichier(Fic_DonsCotisations).ecrire(++n, d));
    };
    don(b, "Cotisation", "31/03/25");
    don(a, "cotisation ", "31/01/25");
    don(b, "Cotisation", "28/02/25");
    don(cc, "Cotisation", "30/06/25");
    don(a, "Don manuel", "31/01/25");
    // Closed after the writes, so that the search starts from a closed file.
    FermerFichier(ctx(), Fic_DonsCotisations);
    std::vector<FicheRepertoire> f;
    // The later date is passed first. The order B, A follows the fee records and also proves that
    // the last day counts: if 31/03/25 were excluded, B would first appear with record 3, after
    // A's record 2. The label matches despite its case and trailing blank.
    ASSERT_FALSE(RepertoireParCotisation(ctx(), "COTISATION", "31/03/25", "01/01/25", false, f));
    EXPECT_EQ(codes(f), (std::vector<std::string>{"B", "A"}));
    // Empty dates lift the limit on the period, so the label alone selects.
    ASSERT_FALSE(RepertoireParCotisation(ctx(), "Don manuel", "", "", false, f));
    EXPECT_EQ(codes(f), (std::vector<std::string>{"A"}));
}

// ---- rows ----

TEST(LignesRepertoire, IconeDeLaCivilite)
{
    EXPECT_EQ(IconeDeCivilite("MME"), IconeCivilite::Femme);
    EXPECT_EQ(IconeDeCivilite("Mlle"), IconeCivilite::Femme);
    EXPECT_EQ(IconeDeCivilite("M."), IconeCivilite::Homme);
    EXPECT_EQ(IconeDeCivilite("DR"), IconeCivilite::Aucune);
    EXPECT_EQ(IconeDeCivilite(""), IconeCivilite::Aucune);
}

TEST(LignesRepertoire, TextesDesColonnes)
{
    Enr_Client c;
    c.Code = "M1    ";
    c.Civilite = "MME ";
    c.Nom = "DUPONT";
    c.Adresse1 = "1 rue Haute";
    c.Adresse2 = "   ";
    c.Adresse3 = "75012 PARIS";
    // Each number takes 18 characters, so the slots start at 0, 18 and 36. The first is blank and
    // prints nothing; the second is shown as fax and the third as mobile.
    c.Telephones = "                  " "0102030405" "        " "0607080910";   // 18 blanks, then 8
    c.Courriel = "h@exemple.fr";
    // The explicit length keeps the NUL as a tenth character, which a plain literal would lose.
    // The expected text shows that it is dropped like padding.
    c.Qualite = std::string("TRESORIER\0", 10);
    c.QualiteDu = "01/01/24";
    // Tabs separate the free fields; the empty middle one must not leave a blank line in the
    // column.
    c.Autres = "Autre 1\t\tAutre 3";
    const TextesRepertoire t = TextesLigneRepertoire(c, false, 0);
    EXPECT_EQ(t.code, "M1");
    EXPECT_EQ(t.icone, IconeCivilite::Femme);
    EXPECT_EQ(t.nom, "MME DUPONT");
    EXPECT_EQ(t.adresse, "1 rue Haute\r\n75012 PARIS");
    EXPECT_EQ(t.contacts, "Fax : 0102030405\r\nPort. : 0607080910\r\nE-mail : h@exemple.fr");
    EXPECT_EQ(t.autres, "TRESORIER du 01/01/24\r\nAutre 1\r\nAutre 3");
    // No correspondence address: empty name and address, no icon.
    const TextesRepertoire t2 = TextesLigneRepertoire(c, true, 0);
    EXPECT_EQ(t2.nom, "");
    EXPECT_EQ(t2.adresse, "");
    EXPECT_EQ(t2.icone, IconeCivilite::Aucune);
}

// ---- extract and e-mail ----

TEST_F(Repertoire, ExtraitNumeroteEtVingtTroisChamps)
{
    ajouter([](Enr_Client& c) {
        c.Code = "M1";
        c.TypeClient = "MEMBRE";
        c.Civilite = "M.";
        c.Nom = "MARTIN Éric";
        c.Adresse3 = "44000 NANTES";
        c.Telephones = "0102030405";
        c.Courriel = "eric@exemple.fr";
        c.DateNaissance = DateCourteVersSerie("05/03/80");
        c.Autres = "a\tb\tc";
    });
    ajouter([](Enr_Client& c) { c.Code = "M2"; });
    fs::path chemin;
    // The rows follow the order of the requested codes, and an unknown code is skipped without
    // failing the export.
    ASSERT_FALSE(ExporterRepertoire(ctx(), {"M1", "DISPARU", "M2"}, chemin));
    EXPECT_EQ(chemin.filename(), "Extrait repertoire [0].txt");
    const std::string texte = lireFichier(chemin);
    const std::size_t fin = texte.find("\r\n");
    ASSERT_EQ(texte.substr(0, fin), "Code\tNom");
    std::vector<std::string> lignes;
    // Steps over each CR LF, and requires one after the last row too.
    for (std::size_t d = fin + 2; d < texte.size();) {
        const std::size_t f = texte.find("\r\n", d);
        ASSERT_NE(f, std::string::npos) << "every line ends with CR LF";
        lignes.push_back(texte.substr(d, f - d));
        d = f + 2;
    }
    ASSERT_EQ(lignes.size(), 2u);   // the unknown code is left out
    // \xC9 is É as a single Windows-1252 byte, and the two-digit birth year comes out as 1980.
    // There are 22 tabs, hence 23 fields; the last two tabs come from `Autres` itself.
    EXPECT_EQ(lignes[0], "M1\tMEMBRE\t\t\t\tM.\tMARTIN \xC9ric\t\t\t44000 NANTES\t\t\t\t\t\t0102030405\t\t\t"
                         "eric@exemple.fr\t05/03/1980\ta\tb\tc");
    // With `Autres` empty its two inner tabs are absent, so this row has 20 tabs instead of 22.
    EXPECT_EQ(lignes[1], "M2" + std::string(20, '\t'));

    ASSERT_FALSE(ExporterRepertoire(ctx(), {"M1"}, chemin));
    EXPECT_EQ(chemin.filename(), "Extrait repertoire [1].txt");
    // Number 1 is still taken when 0 is freed, so the next export shows that the lowest free
    // number is used, not the highest plus one.
    fs::remove(chemin.parent_path() / "Extrait repertoire [0].txt");
    ASSERT_FALSE(ExporterRepertoire(ctx(), {"M1"}, chemin));
    EXPECT_EQ(chemin.filename(), "Extrait repertoire [0].txt");
}

TEST_F(Repertoire, AdressesCourrielDesCodesRetrouves)
{
    ajouter([](Enr_Client& c) {
        c.Code = "A";
        c.Courriel = "a@exemple.fr";
    });
    ajouter([](Enr_Client& c) { c.Code = "B"; });
    ajouter([](Enr_Client& c) {
        c.Code = "C";
        c.Courriel = "c@exemple.fr?bcc=x@y.fr";
    });
    std::vector<std::string> a;
    // Addresses come in the order of the codes asked for; B has no address and X is unknown, so
    // neither adds an entry.
    ASSERT_FALSE(CourrielsRepertoire(ctx(), {"C", "B", "X", "A"}, a));
    EXPECT_EQ(a, (std::vector<std::string>{"c@exemple.fr?bcc=x@y.fr", "a@exemple.fr"}));
    // `a` still holds two addresses here, so the empty result shows that the list is replaced, not
    // appended to.
    ASSERT_FALSE(CourrielsRepertoire(ctx(), {"B"}, a));
    EXPECT_TRUE(a.empty());
}

// A code whose lookup cannot be read is said, naming the index, never left
// out as a code no longer found: the extract is not written without that
// person, nor the e-mail list made without its address.
TEST_F(Repertoire, UnCodeIllisibleArreteLExtraitEtLesCourriels)
{
    ajouter([](Enr_Client& c) {
        c.Code = "A";
        c.Courriel = "a@exemple.fr";
    });
    ajouter([](Enr_Client& c) {
        c.Code = "B";
        c.Courriel = "b@exemple.fr";
    });
    const std::string index = CheminFichier(ctx(), Fic_CodesClients).filename().string();
    // Both operations ask for the same two codes, so the failure set on the second lookup hits B
    // in each of them, after A has been read.
    const std::function<Resultat()> operations[] = {
        [&] {
            fs::path chemin;
            return ExporterRepertoire(ctx(), {"A", "B"}, chemin);
        },
        [&] {
            std::vector<std::string> adresses;
            return CourrielsRepertoire(ctx(), {"A", "B"}, adresses);
        },
    };
    for (const auto& operation : operations) {
        // Declared outside the block so that the result outlives the simulated failure, which ends
        // with its scope.
        Resultat r;
        {
            // The second code's lookup.
            const PanneLecture panne(EchouerSur(AppelLecture::Lecture, index, EIO, 2));
            r = operation();
        }
        EXPECT_TRUE(r);
        if (r) {
            EXPECT_EQ(r->mots.at(0), index);
        }
    }
    // The first free file name is still unused, so the failed export left no partial extract
    // behind.
    EXPECT_FALSE(fs::exists(DossierExportsTexte(ctx()) / "Extrait repertoire [0].txt"));
}
