#include "ledger/comptes.h"

#include "storage/contexte.h"
#include "ledger/index_ecritures.h"
#include "common/texte.h"
#include "storage/catalogues.h"
#include "storage/enr_dossier.h"
#include "storage/enr_ecriture.h"
#include "storage/programme.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace {

constexpr std::size_t kLongueurCompteG = Disposition<Enr_CompteGeneral>::taille;
constexpr std::size_t kLongueurCompteA = Disposition<Enr_CompteAnalytique>::taille;
constexpr std::size_t kLongueurJournal = Disposition<Enr_Journal>::taille;

// The bytes of records 1 to n of an open chart file, in one read ("" when it cannot be read).
std::string lireTout(const Contexte& ctx, int numero, int n)
{
    std::string octets;
    if (n <= 0 || ctx.fichier(numero).lireBloc(1, n, octets)) return {};
    return octets;
}

int32_t numeroDans(const std::string& octets, std::size_t rang)
{
    return codec::lireEntier<int32_t>(reinterpret_cast<const uint8_t*>(octets.data()) + rang * kLongueurCompteG);
}

// The chart records (1 to n) that an entry line of any fiscal year names,
// the line files read a block at a time.
std::vector<bool> comptesPortantDesLignes(const Contexte& ctx, int n)
{
    std::vector<bool> portes(std::size_t(n) + 1, false);
    constexpr std::size_t longueur = Disposition<Enr_LigneEcriture>::taille;
    std::string bloc(longueur * 1024, '\0');
    for (int annee = 1; annee <= kNombreExercices; ++annee) {
        std::ifstream f(CheminFichierExercice(ctx, Fic_LignesEcritures, annee), std::ios::binary);
        while (f) {
            f.read(bloc.data(), std::streamsize(bloc.size()));
            const std::size_t lus = std::size_t(f.gcount()) / longueur;
            for (std::size_t k = 0; k < lus; ++k) {
                const auto compte = codec::lireEntier<int16_t>(reinterpret_cast<const uint8_t*>(bloc.data()) + k * longueur + 2);
                if (compte >= 1 && compte <= n) portes[std::size_t(compte)] = true;
            }
        }
    }
    return portes;
}

template <class T>
T lireEnregistrement(const Contexte& ctx, int numero, int16_t i)
{
    T enr{};
    if (i <= 0 || ctx.fichier(numero).lire(i, enr)) return T{};
    return enr;
}

bool estChiffres(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Rebuilds a code table and its order from file `numero` (journals or sectors).
template <std::size_t N>
Resultat chargerTable(Contexte& ctx, int numero, int16_t nombre, std::array<Enr_Journal, N>& table,
                      std::array<int16_t, N>& ordre)
{
    constexpr int kMax = static_cast<int>(N) - 1;
    if (nombre > kMax)
        return Erreur{kMsgTableSaturee, {std::to_string(kMax)},
                      CheminFichier(ctx, numero).string() + ": " + std::to_string(nombre) + " enregistrements"};
    for (auto& ligne : table) ligne = Enr_Journal{"  ", "", 0};
    ordre.fill(0);
    std::string octets;
    if (nombre > 0)
        if (Resultat r = ctx.fichier(numero).lireBloc(1, nombre, octets)) return r;
    std::array<std::string, N> cles;
    for (int i = 1; i <= nombre; ++i) {
        table[std::size_t(i)] = lire<Enr_Journal>(std::string_view(octets).substr(std::size_t(i - 1) * kLongueurJournal,
                                                                                  kLongueurJournal));
        cles[std::size_t(i)] = utf8VersCp1252(table[std::size_t(i)].Code);
        ordre[std::size_t(i)] = static_cast<int16_t>(i);
    }
    // Passes from the last row down to row 2 until one makes no swap: equal codes keep their order.
    bool echange = true;
    while (echange) {
        echange = false;
        for (int k = nombre; k >= 2; --k) {
            if (cles[std::size_t(k)] < cles[std::size_t(k - 1)]) {
                std::swap(cles[std::size_t(k)], cles[std::size_t(k - 1)]);
                std::swap(ordre[std::size_t(k)], ordre[std::size_t(k - 1)]);
                echange = true;
            }
        }
    }
    return std::nullopt;
}

int16_t indexCode(std::string_view code, int16_t nombre, const auto& table)
{
    if (droiteSansBlancs(code).empty()) return 0;
    const std::string cherche = ajusterTexte(code, 2);
    const int dernier = std::min<int>(nombre, static_cast<int>(table.size()) - 1);
    for (int i = 1; i <= dernier; ++i)
        if (table[std::size_t(i)].Code == cherche) return static_cast<int16_t>(i);
    return 0;
}

} // namespace

Enr_CompteGeneral LireCompteG(const Contexte& ctx, int16_t i)
{
    return lireEnregistrement<Enr_CompteGeneral>(ctx, Fic_ComptesGeneraux, i);
}

int32_t NumeroCompteG(const Contexte& ctx, int16_t i)
{
    return i == 0 ? 0 : LireCompteG(ctx, i).Numero;
}

int16_t IndexCompteG(const Contexte& ctx, int32_t numero)
{
    if (numero <= 0) return 0;
    const std::string octets = lireTout(ctx, Fic_ComptesGeneraux, ctx.NombreComptesG);
    const std::size_t n = octets.size() / kLongueurCompteG;
    for (std::size_t i = 0; i < n; ++i)
        if (numeroDans(octets, i) == numero) return static_cast<int16_t>(i + 1);
    return 0;
}

int16_t IndexCompteGSaisi(const Contexte& ctx, std::string_view saisie)
{
    std::string texte(debutUtf8(saisie, 8));
    const std::string chiffres = sansBlancs(texte);
    if (estChiffres(chiffres)) {
        std::string sansZeros = chiffres.substr(std::min(chiffres.find_first_not_of('0'), chiffres.size() - 1));
        std::string complet = sansZeros;
        if (complet.size() < 8) complet.append(8 - complet.size(), '0');
        if (const int16_t i = IndexCompteG(ctx, static_cast<int32_t>(std::stol(complet)))) return i;
        texte = sansZeros;
    }
    return IndexCodeAppel(ctx, texte);
}

std::string NumeroCompteCourt(int32_t numero)
{
    if (numero == 0) return {};
    std::string texte = std::to_string(numero);
    const std::size_t fin = texte.find_last_not_of('0');
    texte.erase(fin == std::string::npos ? 1 : fin + 1);
    return texte;
}

std::string NumeroLibelleCompteG(const Contexte& ctx, int16_t i)
{
    if (i == 0) return {};
    const Enr_CompteGeneral c = LireCompteG(ctx, i);
    return (EstCompteDetail(c.Numero) ? NumeroCompteCourt(c.Numero) : std::to_string(c.Numero)) + "-" + droiteSansBlancs(c.Libelle);
}

std::string CodeAppelCompteG(const Contexte& ctx, int16_t i)
{
    if (i == 0) return {};
    return droiteSansBlancs(LireCompteG(ctx, i).CodeAppel);
}

int16_t IndexCodeAppel(const Contexte& ctx, std::string_view code)
{
    const std::string cherche = droiteSansBlancs(code);
    if (cherche.empty()) return 0;
    const std::string octets = lireTout(ctx, Fic_ComptesGeneraux, ctx.NombreComptesG);
    const std::size_t n = octets.size() / kLongueurCompteG;
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = lire<Enr_CompteGeneral>(std::string_view(octets).substr(i * kLongueurCompteG, kLongueurCompteG));
        if (droiteSansBlancs(c.CodeAppel) == cherche) return static_cast<int16_t>(i + 1);
    }
    return 0;
}

int16_t RangCompteTrie(const Contexte& ctx, int16_t i)
{
    const int dernier = std::min<int>(ctx.NombreComptesG, kMaxComptesG);
    for (int k = 1; k <= dernier; ++k)
        if (ctx.OrdreComptesG[std::size_t(k)] == i) return static_cast<int16_t>(k);
    return 0;
}

std::string ReferenceCompteA(const Contexte& ctx, int16_t i)
{
    if (i == 0) return "   ";
    return lireEnregistrement<Enr_CompteAnalytique>(ctx, Fic_ComptesAnalytiques, i).Reference;
}

std::string LibelleCompteA(const Contexte& ctx, int16_t i)
{
    if (i == 0) return {};
    return droiteSansBlancs(lireEnregistrement<Enr_CompteAnalytique>(ctx, Fic_ComptesAnalytiques, i).Libelle);
}

int16_t IndexCompteA(const Contexte& ctx, std::string_view reference)
{
    if (droiteSansBlancs(reference).empty()) return 0;
    const std::string cherche = ajusterTexte(reference, 3);
    const std::string octets = lireTout(ctx, Fic_ComptesAnalytiques, ctx.NombreComptesA);
    const std::size_t n = octets.size() / kLongueurCompteA;
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = lire<Enr_CompteAnalytique>(std::string_view(octets).substr(i * kLongueurCompteA, kLongueurCompteA));
        if (c.Reference == cherche) return static_cast<int16_t>(i + 1);
    }
    return 0;
}

int16_t IndexJournal(const Contexte& ctx, std::string_view code)
{
    return indexCode(code, ctx.NombreJournaux, ctx.TableJournaux);
}

int16_t IndexSecteur(const Contexte& ctx, std::string_view code)
{
    return indexCode(code, ctx.NombreSecteurs, ctx.TableSecteurs);
}

Resultat ChargerJournaux(Contexte& ctx, int16_t& faire)
{
    if (faire == 0) return std::nullopt;
    if (Resultat r = chargerTable(ctx, Fic_Journaux, ctx.NombreJournaux, ctx.TableJournaux, ctx.OrdreJournaux))
        return r;
    faire = 0;
    return std::nullopt;
}

Resultat ChargerSecteurs(Contexte& ctx, int16_t& faire)
{
    if (faire == 0) return std::nullopt;
    if (Resultat r = chargerTable(ctx, Fic_Secteurs, ctx.NombreSecteurs, ctx.TableSecteurs, ctx.OrdreSecteurs))
        return r;
    // Row 0 stands for all sectors together and carries the code of sector 1.
    ctx.TableSecteurs[0].Code = ctx.TableSecteurs[1].Code;
    faire = 0;
    return std::nullopt;
}

int MessageCompteStandard(int32_t role)
{
    switch (role) {
    case 5112: return 72;
    case 512: return 73;
    case 53: return 74;
    case 401: return 75;
    case 411: return 76;
    case 44571: return 77;
    case 445711: return 78;
    case 445712: return 79;
    case 44566: return 80;
    case 754: return 81;
    case 756: return 82;
    case 12: return 83;
    case 129: return 84;
    case 7588: return 85;
    case 6588: return 86;
    case 89: return 87;
    case 891: return 88;
    case 6811: return 89;
    default: return 71;   // suspense 4718 and any other key
    }
}

int32_t CompteStandard(const Contexte& ctx, int32_t role)
{
    const std::string champ = ChampTexte(TexteMessage(ctx, MessageCompteStandard(role), "", ""), 1, "");
    return static_cast<int32_t>(ValeurEntiere(champ));
}

Resultat CreerComptesStandards(Contexte& ctx)
{
    // The accounts added and the order rebuilt over them are one group of
    // writes: no stop leaves a reused slot out of its place in the order.
    GardeEcritures garde(ctx);
    bool ajoute = false;
    for (int message = 71; message <= 89; ++message) {
        const std::string texte = TexteMessage(ctx, message, "", "");
        Enr_CompteGeneral c;
        c.Numero = static_cast<int32_t>(ValeurEntiere(ChampTexte(texte, 1, "")));
        if (c.Numero <= 0) continue;   // no line for this role: nothing to create
        c.Libelle = ajusterTexte(ChampTexte(texte, 2, ""), 30);
        c.CodeLiasseDebit = ajusterTexte(ChampTexte(texte, 3, ""), 3);
        c.CodeLiasseCredit = ajusterTexte(ChampTexte(texte, 4, ""), 3);
        c.CodeAppel = std::string(8, ' ');
        c.Secteur = 0;
        c.Prepositionnement = 2;
        if (Resultat r = AjouterCompteG(ctx, c, ajoute)) return r;
    }
    if (ajoute) {
        int16_t faire = 1;
        if (Resultat r = TrierComptes(ctx, faire, kModeReconstruire)) return r;
    }
    return garde.valider();
}

Resultat AjouterCompteG(Contexte& ctx, const Enr_CompteGeneral& compte, bool& ajoute)
{
    if (IndexCompteG(ctx, compte.Numero) != 0) return std::nullopt;
    const std::string octets = lireTout(ctx, Fic_ComptesGeneraux, ctx.NombreComptesG);
    int slot = ctx.NombreComptesG + 1;
    std::vector<bool> portes;   // read only once a free slot shows
    for (std::size_t i = 0; i < octets.size() / kLongueurCompteG; ++i) {
        if (numeroDans(octets, i) != 0) continue;
        if (portes.empty()) portes = comptesPortantDesLignes(ctx, ctx.NombreComptesG);
        if (portes[i + 1]) continue;   // a damaged chart: the account would take over the lines
        slot = static_cast<int>(i) + 1;
        break;
    }
    if (slot > ctx.NombreComptesG) {
        if (slot > kMaxComptesG)
            return Erreur{kMsgTableSaturee, {std::to_string(kMaxComptesG)}, "plan comptable complet"};
        ctx.OrdreComptesG[std::size_t(slot)] = static_cast<int16_t>(slot);
    }
    if (Resultat r = ctx.fichier(Fic_ComptesGeneraux).ecrire(slot, compte)) return r;
    if (Resultat r = OuvrirFichier(ctx, Fic_ComptesGeneraux)) return r;
    ajoute = true;
    return std::nullopt;
}

std::string DossierSpecial(const Contexte& ctx, int32_t csidl)
{
    if (csidl != kCsidlDocuments) return {};
    const std::filesystem::path documents =
        ctx.DossierDocuments.empty() ? DossierDocumentsParDefaut() : ctx.DossierDocuments;
    return documents.string();
}

std::string LigneAdresse(int n, std::string_view autres)
{
    const std::size_t premier = autres.find('\t');
    if (premier == std::string_view::npos) return {};
    const std::size_t second = autres.find('\t', premier + 1);
    if (second == std::string_view::npos) return {};
    switch (n) {
    case 1: return std::string(autres.substr(0, premier));
    case 2: return std::string(autres.substr(premier + 1, second - premier - 1));
    case 3: return droiteSansBlancs(autres.substr(second + 1));
    default: return {};
    }
}

Resultat LirePlanComptable(const Contexte& ctx, std::vector<Enr_CompteGeneral>& comptes)
{
    comptes.clear();
    std::string octets;
    if (ctx.NombreComptesG <= 0) return std::nullopt;
    if (Resultat r = ctx.fichier(Fic_ComptesGeneraux).lireBloc(1, ctx.NombreComptesG, octets)) return r;
    constexpr std::size_t t = Disposition<Enr_CompteGeneral>::taille;
    comptes.reserve(std::size_t(ctx.NombreComptesG));
    for (std::size_t i = 0; i < std::size_t(ctx.NombreComptesG); ++i)
        comptes.push_back(lire<Enr_CompteGeneral>(std::string_view(octets).substr(i * t, t)));
    return std::nullopt;
}
