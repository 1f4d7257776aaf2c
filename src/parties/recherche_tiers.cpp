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

// Marks the records of a block whose searched fields hold the extract's run
// of plain characters, in any case and accent: the only ones that can match.
// The raw block is scanned for one character of the run in each of its
// spellings, and the run compared where it is found. False when the extract
// gives nothing to look for cheaply (every record is then a candidate).
bool marquerCandidats(const MotifMots& motif, const char* fiches, int64_t nombre, std::vector<uint8_t>& candidats)
{
    const std::string_view suite = motif.indispensable();
    if (suite.empty()) return false;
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
    const int64_t nombreLignes = lignes.nombre();
    std::string tout;
    Resultat r = n > 0 ? entetes.lireBloc(1, n, tout) : Resultat{};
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
