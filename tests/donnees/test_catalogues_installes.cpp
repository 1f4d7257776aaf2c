// The catalogues installed with the program: every number that the program
// shows is there, and the data lines read as their readers expect.
#include "storage/contexte.h"
#include "common/cp1252.h"
#include "common/texte.h"
#include "storage/catalogues.h"
#include "support/dossier_temporaire.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace {

// Numbers of "Messages.HP1" that the windows show (2-199).
const std::set<int> kNumerosHP1 = {
    2,  3,  4,  5,  6,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23, 26, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37,
    38, 39, 40, 41, 42, 45, 46, 47, 48, 50, 51, 52, 54, 55, 58, 59, 60, 64, 65, 66, 67, 68, 69, 70, 71, 72,
    73, 74, 75, 76, 78, 79, 80, 81, 83, 87, 88, 97, 104, 107, 109, 118, 122, 123, 124, 125, 126, 127,
    128, 129, 130, 131, 132, 134, 135, 136, 137, 158, 161, 163, 164, 185, 190, 191, 192};
// Numbers of "Messages.HP2": texts, questions, status-bar hints, export headings.
const std::set<int> kNumerosHP2 = {
    1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,
    34,  35,  36,  37,  38,  40,  41,  42,  43,  44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,
    55,  56,  57,  58,  59,  60,  61,  62,  63,  64,  65,  66,  68,  69,  70,  109, 110, 111, 112, 113,
    114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133,
    134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153,
    154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167, 168, 620, 621, 622, 640, 641, 720,
    810, 811, 820, 821, 830, 850, 851, 852, 860, 930, 931, 950, 951, 960, 970, 980,
    1144, 1145, 1146, 1147, 1148, 1149, 1150, 1151, 1156};

std::string lire(const fs::path& chemin)
{
    std::ifstream f(chemin, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The catalogue numbers that the code passes to AfficherMessage, TexteMessage
// and the core failures, found by reading the source tree.
struct NumerosDuSource {
    std::set<int> afficher;   // AfficherMessage numbers (HP1, or 200-212)
    std::set<int> textes;     // HP2 numbers
};

NumerosDuSource numerosDuSource(const fs::path& racine)
{
    std::map<fs::path, std::string> sources;
    for (const auto& e : fs::recursive_directory_iterator(racine)) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file() && (ext == ".cpp" || ext == ".h")) sources[e.path()] = lire(e.path());
    }
    // Named numbers: "kMsgSaisieEnCours = 118;" lets a call name its message.
    std::map<std::string, int> constantes;
    const std::regex constante(R"re(\b(k\w+)\s*=\s*(\d+)\s*;)re");
    for (const auto& [chemin, source] : sources)
        for (std::sregex_iterator m(source.begin(), source.end(), constante), fin; m != fin; ++m)
            constantes.emplace((*m)[1], std::stoi((*m)[2]));

    // The number is the last argument of AfficherMessage(parent, ctx, N), the
    // second of TexteMessage(ctx, N, ...), the first of Erreur{N, ...} and ErreurHP2(N),
    // the third of the questions.
    const std::string nombre = R"re((\d+|k\w+))re";
    const std::regex afficher(R"re(\bAfficherMessage\s*\([^;]*?,\s*)re" + nombre + R"re(\s*\))re");
    const std::regex erreur(R"re(\bErreur\s*\{\s*)re" + nombre + R"re(\s*[,}])re");
    const std::regex texte(R"re(\bTexteMessageQ?\s*\(\s*[^,;()]*(?:\(\s*\))?\s*,\s*)re" + nombre + R"re(\s*[,)])re");
    const std::regex erreurHP2(R"re(\bErreurHP2\s*\(\s*)re" + nombre + R"re(\s*[,)])re");
    // The questions: the third of DemanderOuiNonMessage(parent, ctx, N, ...) and its kin.
    const std::regex question(R"re(\b(?:DemanderOuiNonMessage|TexteQuestionQ|questionMessage)\s*\(\s*[^,;()]*,\s*[^,;()]*,\s*)re" +
                              nombre + R"re(\s*[,)])re");
    NumerosDuSource n;
    for (const auto& [chemin, source] : sources) {
        const auto recueillir = [&](const std::regex& motif, std::set<int>& dans) {
            for (std::sregex_iterator m(source.begin(), source.end(), motif), fin; m != fin; ++m) {
                const std::string argument = (*m)[1];
                if (std::isdigit(static_cast<unsigned char>(argument[0]))) dans.insert(std::stoi(argument));
                else if (const auto c = constantes.find(argument); c != constantes.end()) dans.insert(c->second);
            }
        };
        recueillir(afficher, n.afficher);
        recueillir(erreur, n.afficher);
        recueillir(texte, n.textes);
        recueillir(erreurHP2, n.textes);
        recueillir(question, n.textes);
    }
    return n;
}

} // namespace

class CataloguesInstalles : public DossierTemporaire {
protected:
    void SetUp() override
    {
        DossierTemporaire::SetUp();
        installerDonnees();
        ctx().SignalerMessage = [](int n) { ADD_FAILURE() << "message " << n << " signalé"; };
    }
    bool dansHP1(int n) const
    {
        const auto bloc = LireBlocHP1(m_programme / "Messages.HP1", n, "TARVO GESTION");
        return bloc && !bloc->texte.empty() && !bloc->titre.empty();
    }
    bool dansHP2(int n) { return !TexteMessage(ctx(), n, "", "").empty(); }
};

TEST_F(CataloguesInstalles, ChaqueNumeroAppeleParLeProgrammeAUnTexte)
{
    const NumerosDuSource n = numerosDuSource(fs::path(TARVO_TESTS_SOURCE).parent_path() / "src");
    EXPECT_TRUE(n.afficher.count(kMsgErreurInterne));   // the scan itself finds the failures' numbers
    for (const int numero : n.afficher) {
        SCOPED_TRACE(numero);
        if (numero >= 2 && numero <= 199) EXPECT_TRUE(dansHP1(numero));
        else if (numero >= 200 && numero <= 212)
            EXPECT_EQ(PreparerMessage(ctx(), numero).genre, MessageAAfficher::Genre::BoiteMessage);
        else EXPECT_LE(numero, 1) << "hors des numéros de AfficherMessage";
    }
    for (const int numero : n.textes) {
        SCOPED_TRACE(numero);
        EXPECT_TRUE(dansHP2(numero));
    }
}

TEST_F(CataloguesInstalles, LesNumerosDeToutesLesFenetresSontPresents)
{
    for (const int n : kNumerosHP1) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(dansHP1(n));
    }
    for (const int n : kNumerosHP2) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(dansHP2(n));
    }
    // 200 to 212 show HP2 messages 1 to 13.
    for (int n = 200; n <= 212; ++n) EXPECT_EQ(PreparerMessage(ctx(), n).genre, MessageAAfficher::Genre::BoiteMessage) << n;
}

// The program reads the first line of a number: a second one would never show.
TEST_F(CataloguesInstalles, ChaqueTexteNumeroteLEstUneFois)
{
    std::ifstream f(fs::path(TARVO_TESTS_SOURCE).parent_path() / "data" / "sources" / "Messages.HP2.txt");
    ASSERT_TRUE(f);
    std::map<int, int> vus;
    std::string ligne;
    for (int n = 1; std::getline(f, ligne); ++n) {
        const std::size_t egal = ligne.find('=');
        const std::string numero = ligne.substr(0, egal);
        if (egal == std::string::npos || numero.empty() ||
            !std::all_of(numero.begin(), numero.end(), [](unsigned char c) { return std::isdigit(c); }))
            continue;
        const auto [it, nouveau] = vus.emplace(std::stoi(numero), n);
        EXPECT_TRUE(nouveau) << "texte " << numero << " aux lignes " << it->second << " et " << n;
    }
    EXPECT_FALSE(vus.empty());
}

TEST_F(CataloguesInstalles, LesBlocsOntUneIconeConnue)
{
    for (const int n : kNumerosHP1) {
        const auto bloc = LireBlocHP1(m_programme / "Messages.HP1", n, "");
        ASSERT_TRUE(bloc) << n;
        EXPECT_TRUE(bloc->icone == 16 || bloc->icone == 48 || bloc->icone == 64) << n;
    }
    // The message of a second copy of the program says so.
    EXPECT_NE(LireBlocHP1(m_programme / "Messages.HP1", 87, "")->texte.find("déjà ouvert"), std::string::npos);
}

// The quick purchase window computes no VAT: the line it shows when the
// dossier recovers VAT tells the user to key it on the VAT account's line.
TEST_F(CataloguesInstalles, LaNoticeTVADesAchatsDitCeQueFaitLaFenetre)
{
    const std::string notice = TexteMessage(ctx(), 38, "", "");
    EXPECT_EQ(notice.find("est calculée"), std::string::npos) << notice;
    EXPECT_NE(notice.find("compte de TVA"), std::string::npos) << notice;
    EXPECT_NE(notice.find("n'est pas calculée"), std::string::npos) << notice;
}

TEST_F(CataloguesInstalles, LesComptesStandardsOntQuatreChamps)
{
    for (int n = 71; n <= 89; ++n) {
        SCOPED_TRACE(n);
        const std::string ligne = TexteMessage(ctx(), n, "", "");
        const std::string numero = ChampTexte(ligne, 1, "\t");
        EXPECT_EQ(numero.size(), 8u);
        EXPECT_EQ(std::to_string(ValeurEntiere(numero)), numero);
        EXPECT_FALSE(ChampTexte(ligne, 2, "\t").empty());
        EXPECT_LE(utf8VersCp1252(ChampTexte(ligne, 2, "\t")).size(), 30u);   // the chart's label width
        EXPECT_EQ(ChampTexte(ligne, 3, "\t").size(), 3u);
        EXPECT_EQ(ChampTexte(ligne, 4, "\t").size(), 3u);
    }
}

TEST_F(CataloguesInstalles, LesCodesTVAParDefautSontLesTauxFrancais)
{
    // Rates in hundredths of a percent, codes of at most 5 characters.
    const std::pair<int, const char*> taux[] = {{101, "2000"}, {102, "1000"}, {103, "550"}, {104, "210"}};
    for (const auto& [n, valeur] : taux) {
        EXPECT_EQ(TexteMessage(ctx(), n, "", ""), valeur) << n;
    }
    for (int n = 105; n <= 108; ++n) {
        const std::string code = TexteMessage(ctx(), n, "", "");
        EXPECT_FALSE(code.empty()) << n;
        EXPECT_LE(code.size(), 5u) << n;
    }
}

// An export writes its heading as the catalogue returns it and adds no line
// end: the heading carries its own, and names every column of the export.
TEST_F(CataloguesInstalles, LesTitresDesExportationsNommentChaqueColonne)
{
    const std::pair<int, int> colonnes[] = {{41, 28}, {42, 23}, {43, 12}, {44, 13}, {45, 7},
                                            {46, 32}, {47, 33}, {48, 23}, {49, 12}};
    for (const auto& [n, nombre] : colonnes) {
        SCOPED_TRACE(n);
        const std::string titre = TexteMessage(ctx(), n, "", "");
        ASSERT_TRUE(titre.ends_with("\r\n"));
        EXPECT_EQ(std::count(titre.begin(), titre.end(), '\t'), nombre - 1);
        EXPECT_EQ(titre.find("\t\t"), std::string::npos);
    }
}

// Read as the tip window reads them: an apostrophe line ends a tip.
TEST_F(CataloguesInstalles, LesAstucesSontUneDouzaine)
{
    const std::string texte = cp1252VersUtf8(lire(m_programme / "Astuces.TVB"));
    int astuces = 0;
    std::string courante;
    for (std::size_t debut = 0; debut < texte.size();) {
        const std::size_t fin = texte.find("\r\n", debut);
        const std::string ligne = texte.substr(debut, fin - debut);
        debut = fin == std::string::npos ? texte.size() : fin + 2;
        if (ligne.starts_with("'")) {
            if (!courante.empty()) ++astuces;
            courante.clear();
        } else {
            courante += ligne;
        }
    }
    EXPECT_GE(astuces, 12);
    EXPECT_TRUE(courante.empty()) << "astuce sans apostrophe finale : " << courante;
}

TEST_F(CataloguesInstalles, LesCataloguesSontEnPageDeCode1252AvecCRLF)
{
    for (const char* nom : {"Messages.HP1", "Messages.HP2", "Astuces.TVB", "LIST-STR.TVB"}) {
        SCOPED_TRACE(nom);
        const std::string octets = lire(m_programme / nom);
        ASSERT_FALSE(octets.empty());
        for (std::size_t i = 0; i < octets.size(); ++i) {
            if (octets[i] == '\n') {
                ASSERT_TRUE(i > 0 && octets[i - 1] == '\r') << "LF seul à l'octet " << i;
            }
        }
        EXPECT_EQ(octets.find("\xC3\xA9"), std::string::npos);   // no UTF-8 "é"
    }
    EXPECT_EQ(lire(m_programme / "LIST-STR.TVB"), "Association\r\nSoci\xE9t\xE9 commerciale\r\n");
}
