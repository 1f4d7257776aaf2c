#include "parties/recherche_tiers.h"

#include "common/cp1252.h"
#include "common/motif_mots.h"
#include "common/texte.h"
#include "storage/contexte.h"
#include "storage/enr_client.h"
#include "storage/registre.h"

#include <algorithm>
#include <array>
#include <vector>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kLongueurClient = 620;
// Records read at a time: a block that stays in the processor's cache while it is scanned.
constexpr int64_t kBlocFiches = 256;

struct ChampCherche { uint16_t offset; uint16_t largeur; char avant; };
// The searched text: code, civility and name, the three lines, the second
// address likewise, the three phones, e-mail, other texts, quality; TAB
// between fields, a blank between civility and name.
constexpr ChampCherche kChamps[] = {
    {0, 6, 0},     {6, 4, '\t'},   {10, 35, ' '},  {45, 40, '\t'},  {85, 40, '\t'},  {125, 40, '\t'},
    {426, 4, '\t'}, {430, 35, ' '}, {465, 40, '\t'}, {505, 40, '\t'}, {545, 40, '\t'},
    {216, 18, '\t'}, {234, 18, '\t'}, {252, 18, '\t'}, {270, 45, '\t'}, {315, 75, '\t'}, {390, 20, '\t'},
};

std::size_t longueurSansBlancs(const char* p, std::size_t n)
{
    // Eight blanks at a time first: most of a record is padding.
    static constexpr uint64_t kHuitBlancs = 0x2020202020202020ull;
    while (n >= 8) {
        uint64_t mot;
        std::memcpy(&mot, p + n - 8, 8);
        if (mot != kHuitBlancs) break;
        n -= 8;
    }
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0')) --n;
    return n;
}

// The searched fields lie in a few stretches of the record.
struct Etendue { uint16_t debut; uint16_t fin; };
std::vector<Etendue> etenduesCherchees()
{
    std::vector<Etendue> e;
    for (const ChampCherche& c : kChamps) {
        if (!e.empty() && e.back().fin == c.offset) e.back().fin = uint16_t(c.offset + c.largeur);
        else e.push_back({c.offset, uint16_t(c.offset + c.largeur)});
    }
    std::sort(e.begin(), e.end(), [](const Etendue& a, const Etendue& b) { return a.debut < b.debut; });
    return e;
}

// The marking for a run whose every character has many spellings (E, A, O
// and their accents): the raw block is scanned for one character of the run
// in each of its spellings, and the run compared where it is found. False
// when that would cost more than matching every record.
bool marquerCandidatsParGraphies(std::string_view suite, const char* fiches, int64_t nombre,
                                 std::vector<uint8_t>& candidats)
{
    const std::array<uint8_t, 256>& plier = MotifMots::table();
    // The character of the run seen least often in the first records of the
    // block, counting all its spellings (a digit has one, most letters two,
    // E eight): the fewer places the scan stops at, the faster it goes.
    std::array<uint32_t, 256> frequence{};
    const std::size_t echantillon = std::size_t(std::min<int64_t>(nombre, 4)) * kLongueurClient;
    for (std::size_t o = 0; o < echantillon; ++o) ++frequence[uint8_t(fiches[o])];
    std::size_t rang = 0;
    std::vector<uint8_t> graphies;
    uint64_t meilleure = UINT64_MAX;
    for (std::size_t j = 0; j < suite.size(); ++j) {
        std::vector<uint8_t> g;
        uint64_t vues = 0;
        for (int b = 1; b < 256; ++b)
            if (plier[std::size_t(b)] == uint8_t(suite[j])) {
                g.push_back(uint8_t(b));
                vues += frequence[std::size_t(b)];
            }
        // Each spelling costs a pass over the block.
        vues = vues * 4 + g.size() * echantillon / 64;
        if (g.size() <= 4 && vues < meilleure) {
            meilleure = vues;
            rang = j;
            graphies = std::move(g);
        }
    }
    if (graphies.empty()) return false;
    static const std::vector<Etendue> etendues = etenduesCherchees();
    candidats.assign(std::size_t(nombre), 0);
    const std::size_t taille = std::size_t(nombre) * kLongueurClient;
    for (const uint8_t g : graphies) {
        std::size_t position = 0;
        while (position < taille) {
            const void* trouve = std::memchr(fiches + position, g, taille - position);
            if (!trouve) break;
            const std::size_t o = std::size_t(static_cast<const char*>(trouve) - fiches);
            const std::size_t fiche = o / kLongueurClient;
            position = o + 1;
            if (candidats[fiche]) {
                position = (fiche + 1) * kLongueurClient;
                continue;
            }
            const std::size_t dansFiche = o % kLongueurClient;
            if (dansFiche < rang) continue;
            if (dansFiche >= etendues.back().fin) {   // past the last searched field
                position = (fiche + 1) * kLongueurClient;
                continue;
            }
            const std::size_t debut = dansFiche - rang, fin = debut + suite.size();
            bool dedans = false;
            for (const Etendue& e : etendues) dedans |= debut >= e.debut && fin <= e.fin;
            if (!dedans) continue;
            const char* p = fiches + fiche * kLongueurClient + debut;
            std::size_t k = 0;
            while (k < suite.size() && plier[uint8_t(p[k])] == uint8_t(suite[k])) ++k;
            if (k == suite.size()) {
                candidats[fiche] = 1;
                position = (fiche + 1) * kLongueurClient;
            }
        }
    }
    return true;
}

// A byte test that a vector compare can make on many bytes at once: the byte
// passes when (byte | ou) == valeur. It covers a character with one spelling
// (a digit, a sign) and a letter whose two spellings differ in case only.
struct TestOctet {
    uint8_t valeur = 0;
    uint8_t ou = 0;
};

// The test of every spelling of the folded character `c`, when it has one.
bool testSimple(uint8_t c, TestOctet& test)
{
    const std::array<uint8_t, 256>& plier = MotifMots::table();
    uint8_t graphies[3];
    int n = 0;
    for (int b = 1; b < 256 && n < 3; ++b)
        if (plier[std::size_t(b)] == c) graphies[n++] = uint8_t(b);
    if (n == 1) {
        test = {graphies[0], 0};
        return true;
    }
    if (n == 2 && (graphies[0] ^ graphies[1]) == 0x20) {
        test = {uint8_t(graphies[0] | 0x20), 0x20};
        return true;
    }
    return false;
}

// Marks the record holding the run at byte `o` of the block, when the run
// lies inside one stretch of searched fields and matches there, folded.
inline void verifierPosition(std::string_view suite, const char* fiches, std::size_t o,
                             const std::vector<Etendue>& etendues, std::vector<uint8_t>& candidats)
{
    const std::size_t fiche = o / kLongueurClient;
    if (candidats[fiche]) return;
    const std::size_t debut = o % kLongueurClient, fin = debut + suite.size();
    bool dedans = false;
    for (const Etendue& e : etendues) dedans |= debut >= e.debut && fin <= e.fin;
    if (!dedans) return;
    const std::array<uint8_t, 256>& plier = MotifMots::table();
    const char* p = fiches + o;
    for (std::size_t k = 0; k < suite.size(); ++k)
        if (plier[uint8_t(p[k])] != uint8_t(suite[k])) return;
    candidats[fiche] = 1;
}

// The scan of a block for the places where the characters at `j1` and `j2`
// of the run pass their tests, many places at a time: only there is the
// whole run compared. Returns the first place left to the caller.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) std::size_t balayerAvx2(std::string_view suite, std::size_t j1, TestOctet t1,
                                                         std::size_t j2, TestOctet t2, const char* fiches,
                                                         std::size_t dernier, std::vector<uint8_t>& candidats)
{
    static const std::vector<Etendue> etendues = etenduesCherchees();
    const __m256i ou1 = _mm256_set1_epi8(char(t1.ou)), val1 = _mm256_set1_epi8(char(t1.valeur));
    const __m256i ou2 = _mm256_set1_epi8(char(t2.ou)), val2 = _mm256_set1_epi8(char(t2.valeur));
    std::size_t s = 0;
    for (; s + 32 <= dernier + 1; s += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fiches + s + j1));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fiches + s + j2));
        uint32_t masque = uint32_t(_mm256_movemask_epi8(_mm256_and_si256(
            _mm256_cmpeq_epi8(_mm256_or_si256(a, ou1), val1), _mm256_cmpeq_epi8(_mm256_or_si256(b, ou2), val2))));
        while (masque) {
            verifierPosition(suite, fiches, s + unsigned(__builtin_ctz(masque)), etendues, candidats);
            masque &= masque - 1;
        }
    }
    return s;
}

__attribute__((target("avx512f,avx512bw"))) std::size_t balayerAvx512(std::string_view suite, std::size_t j1,
                                                                       TestOctet t1, std::size_t j2, TestOctet t2,
                                                                       const char* fiches, std::size_t dernier,
                                                                       std::vector<uint8_t>& candidats)
{
    static const std::vector<Etendue> etendues = etenduesCherchees();
    const __m512i ou1 = _mm512_set1_epi8(char(t1.ou)), val1 = _mm512_set1_epi8(char(t1.valeur));
    const __m512i ou2 = _mm512_set1_epi8(char(t2.ou)), val2 = _mm512_set1_epi8(char(t2.valeur));
    std::size_t s = 0;
    for (; s + 64 <= dernier + 1; s += 64) {
        const __m512i a = _mm512_loadu_si512(fiches + s + j1);
        const __m512i b = _mm512_loadu_si512(fiches + s + j2);
        uint64_t masque = _mm512_cmpeq_epi8_mask(_mm512_or_si512(a, ou1), val1)
                          & _mm512_cmpeq_epi8_mask(_mm512_or_si512(b, ou2), val2);
        while (masque) {
            verifierPosition(suite, fiches, s + unsigned(__builtin_ctzll(masque)), etendues, candidats);
            masque &= masque - 1;
        }
    }
    return s;
}
#endif

void balayerDeuxOctets(std::string_view suite, std::size_t j1, TestOctet t1, std::size_t j2, TestOctet t2,
                       const char* fiches, std::size_t taille, std::vector<uint8_t>& candidats)
{
    static const std::vector<Etendue> etendues = etenduesCherchees();
    if (taille < suite.size()) return;
    const std::size_t dernier = taille - suite.size();   // last place the run can start
    std::size_t s = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool avx512 = __builtin_cpu_supports("avx512bw");
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx512) s = balayerAvx512(suite, j1, t1, j2, t2, fiches, dernier, candidats);
    else if (avx2) s = balayerAvx2(suite, j1, t1, j2, t2, fiches, dernier, candidats);
#endif
#if defined(__SSE2__)
    const __m128i ou1 = _mm_set1_epi8(char(t1.ou)), val1 = _mm_set1_epi8(char(t1.valeur));
    const __m128i ou2 = _mm_set1_epi8(char(t2.ou)), val2 = _mm_set1_epi8(char(t2.valeur));
    for (; s + 16 <= dernier + 1; s += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fiches + s + j1));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fiches + s + j2));
        unsigned masque = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, ou1), val1),
                                                                   _mm_cmpeq_epi8(_mm_or_si128(b, ou2), val2))));
        while (masque) {
            verifierPosition(suite, fiches, s + unsigned(__builtin_ctz(masque)), etendues, candidats);
            masque &= masque - 1;
        }
    }
#endif
    for (; s <= dernier; ++s)
        if (uint8_t(fiches[s + j1] | t1.ou) == t1.valeur && uint8_t(fiches[s + j2] | t2.ou) == t2.valeur)
            verifierPosition(suite, fiches, s, etendues, candidats);
}

// Marks the records of a block whose searched fields hold the extract's run
// of plain characters, in any case and accent: the only ones that can match.
// False when the extract gives nothing to look for cheaply (every record is
// then a candidate).
bool marquerCandidats(const MotifMots& motif, const char* fiches, int64_t nombre, std::vector<uint8_t>& candidats)
{
    const std::string_view suite = motif.indispensable();
    if (suite.empty()) return false;
    const std::size_t taille = std::size_t(nombre) * kLongueurClient;
    // The first and the last characters of the run that a vector compare can
    // test (most letters, digits, signs): the farther apart, the fewer places
    // pass both tests by chance.
    std::size_t j1 = suite.size(), j2 = 0;
    TestOctet t1, t2;
    for (std::size_t j = 0; j < suite.size(); ++j) {
        TestOctet t;
        if (!testSimple(uint8_t(suite[j]), t)) continue;
        if (j1 == suite.size()) {
            j1 = j;
            t1 = t;
        }
        j2 = j;
        t2 = t;
    }
    if (j1 < suite.size()) {
        candidats.assign(std::size_t(nombre), 0);
        balayerDeuxOctets(suite, j1, t1, j2, t2, fiches, taille, candidats);
        return true;
    }
    return marquerCandidatsParGraphies(suite, fiches, nombre, candidats);
}

std::string texteChamp(const char* fiche, std::size_t offset, std::size_t largeur)
{
    return cp1252VersUtf8(std::string_view(fiche + offset, longueurSansBlancs(fiche + offset, largeur)));
}

} // namespace

void FiltrerTiers(const MotifMots& motif, const char* fiches, int64_t nombre, int64_t premier, bool avecHorsListes,
                  std::vector<LigneTiers>& lignes)
{
    const std::array<uint8_t, 256>& plier = MotifMots::table();
    char texte[700];
    std::vector<uint8_t> candidats;
    const bool filtre = !motif.vide() && marquerCandidats(motif, fiches, nombre, candidats);
    for (int64_t i = 0; i < nombre; ++i) {
        if (filtre && !candidats[std::size_t(i)]) continue;
        const char* f = fiches + i * kLongueurClient;
        const bool hors = f[OffsetClient::HorsListes] == 'O';
        if (hors && !avecHorsListes) continue;
        if (!motif.vide()) {
            std::size_t n = 0;
            for (const ChampCherche& c : kChamps) {
                if (c.avant) texte[n++] = c.avant;
                const std::size_t l = longueurSansBlancs(f + c.offset, c.largeur);
                for (std::size_t k = 0; k < l; ++k) texte[n++] = static_cast<char>(plier[uint8_t(f[c.offset + k])]);
            }
            // Trimmed as a whole.
            std::size_t debut = 0;
            while (debut < n && (texte[debut] == ' ' || texte[debut] == '\0')) ++debut;
            while (n > debut && (texte[n - 1] == ' ' || texte[n - 1] == '\0')) --n;
            if (!motif.correspond(std::string_view(texte + debut, n - debut))) continue;
        }
        LigneTiers l;
        l.numero = static_cast<int16_t>(premier + i);
        l.code = texteChamp(f, 0, 6);
        l.type = texteChamp(f, 201, 15);
        l.nom = texteChamp(f, 10, 35);
        l.ville = texteChamp(f, 125, 40);
        l.solde = std::bit_cast<double>(codec::lireEntier<uint64_t>(reinterpret_cast<const uint8_t*>(f) + OffsetClient::Solde));
        l.horsListes = hors;
        lignes.push_back(std::move(l));
    }
}

Resultat RechercherTiers(Contexte& ctx, std::string_view extrait, bool avecHorsListes, std::vector<LigneTiers>& lignes)
{
    lignes.clear();
    const MotifMots motif(droiteSansBlancs(extrait));
    if (Resultat r = OuvrirFichier(ctx, Fic_Clients)) return r;
    const FichierDonnees& fichier = ctx.fichier(Fic_Clients);
    const int64_t total = ctx.NombreClients;
    std::string bloc;
    Resultat r;
    for (int64_t premier = 1; premier <= total && !r; premier += kBlocFiches) {
        const int64_t n = std::min(kBlocFiches, total - premier + 1);
        if ((r = fichier.lireBloc(premier, n, bloc))) break;
        FiltrerTiers(motif, bloc.data(), n, premier, avecHorsListes, lignes);
    }
    FermerFichier(ctx, Fic_Clients);
    return r;
}

Resultat HistoriqueDons(Contexte& ctx, int16_t client, std::vector<LigneDon>& dons)
{
    dons.clear();
    if (Resultat r = OuvrirFichier(ctx, Fic_DonsCotisations)) return r;
    const FichierDonnees& f = ctx.fichier(Fic_DonsCotisations);
    std::string tout;
    const int64_t n = ctx.NombreCotisations;
    Resultat r = n > 0 ? f.lireBloc(1, n, tout) : Resultat{};
    FermerFichier(ctx, Fic_DonsCotisations);
    if (r) return r;
    constexpr std::size_t l = Disposition<Enr_DonCotisation>::taille;
    for (int64_t i = n; i >= 1; --i) {
        const char* p = tout.data() + (i - 1) * int64_t(l);
        const int16_t numeroClient = codec::lireEntier<int16_t>(reinterpret_cast<const uint8_t*>(p));
        if (numeroClient != client) continue;
        dons.push_back({static_cast<int32_t>(i), lire<Enr_DonCotisation>(std::string_view(p, l))});
    }
    return std::nullopt;
}

namespace {

Resultat documentsDe(Contexte& ctx, int fichierEntetes, int fichierLignes, char genre, int16_t client,
                     std::vector<DocumentHistorique>& documents)
{
    if (Resultat r = OuvrirFichier(ctx, fichierEntetes)) return r;
    if (Resultat r = OuvrirFichier(ctx, fichierLignes)) {
        FermerFichier(ctx, fichierEntetes);
        return r;
    }
    const FichierDonnees& entetes = ctx.fichier(fichierEntetes);
    const FichierDonnees& lignes = ctx.fichier(fichierLignes);
    const int64_t n = NombreEnregistrements(ctx, fichierEntetes);
    int64_t nombreLignes = 0;
    std::string tout;
    Resultat r = lignes.nombre(nombreLignes);
    if (!r && n > 0) r = entetes.lireBloc(1, n, tout);
    constexpr std::size_t l = Disposition<Enr_PieceVente>::taille;
    for (int64_t i = n; i >= 1 && !r; --i) {
        const char* p = tout.data() + (i - 1) * int64_t(l);
        const int16_t numeroClient = codec::lireEntier<int16_t>(reinterpret_cast<const uint8_t*>(p));
        if (numeroClient != client) continue;
        DocumentHistorique d;
        d.genre = genre;
        d.numero = static_cast<int32_t>(i);
        d.entete = lire<Enr_PieceVente>(std::string_view(p, l));
        if (genre == 'C' && !d.entete.Echeance.empty() && d.entete.Echeance[0] == 'F') continue;
        // A damaged range never reads past the lines file.
        const int64_t premiere = std::max<int64_t>(1, d.entete.PremiereLigne);
        const int64_t derniere = std::min<int64_t>(nombreLignes, d.entete.DerniereLigne);
        if (derniere >= premiere) {
            std::string octets;
            if ((r = lignes.lireBloc(premiere, derniere - premiere + 1, octets))) break;
            constexpr std::size_t ll = Disposition<Enr_LignePieceVente>::taille;
            for (std::size_t k = 0; k + ll <= octets.size(); k += ll)
                d.lignes.push_back(lire<Enr_LignePieceVente>(std::string_view(octets.data() + k, ll)));
        }
        documents.push_back(std::move(d));
    }
    FermerFichier(ctx, fichierEntetes);
    FermerFichier(ctx, fichierLignes);
    return r;
}

} // namespace

Resultat HistoriqueVentes(Contexte& ctx, int16_t client, std::vector<DocumentHistorique>& documents)
{
    documents.clear();
    if (Resultat r = documentsDe(ctx, Fic_Commandes, Fic_LignesCommandes, 'C', client, documents)) return r;
    return documentsDe(ctx, Fic_Factures, Fic_LignesFactures, 'F', client, documents);
}

std::string CleDocument(char genre, int32_t numero)
{
    return std::string(1, genre) + FormaterNombre(numero, "#####");
}

double MontantLigne(const Enr_LignePieceVente& ligne)
{
    return ligne.PrixTTC * (1.0 - ligne.Remise / 100.0) * ligne.Quantite;
}
