/*
 * Finds and reads the accounts of the two charts, looks up journals and sectors by code, and
 * creates the standard accounts. Account searches load the chart's records from file at each call,
 * while journal and sector codes are sought in tables held in ctx, which ChargerJournaux and
 * ChargerSecteurs have to fill first. An index of 0 returned without an error means nothing was
 * found; a failed read comes back as the Resultat. Several lookups also have a form that returns
 * the value directly and hands a failure to toleree. Standard accounts go from a role to a
 * message, whose first field gives the account number sought in the chart.
 */
#include "ledger/comptes.h"

#include "storage/contexte.h"
#include "ledger/comptes_generaux.h"
#include "ledger/index_ecritures.h"
#include "ledger/utilisation.h"
#include "common/texte.h"
#include "storage/catalogues.h"
#include "storage/enr_dossier.h"
#include "storage/enr_ecriture.h"
#include "storage/programme.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

constexpr std::size_t kLongueurCompteG = Disposition<Enr_CompteGeneral>::taille;
constexpr std::size_t kLongueurCompteA = Disposition<Enr_CompteAnalytique>::taille;
constexpr std::size_t kLongueurJournal = Disposition<Enr_Journal>::taille;

// The bytes of records 1 to n of an open chart file, in one read.
Resultat lireTout(const Contexte& ctx, int numero, int n, std::string& octets)
{
    octets.clear();
    // An empty chart is a success with no bytes, so searches built on this find nothing and report
    // no error.
    if (n <= 0) return std::nullopt;
    return ctx.fichier(numero).lireBloc(1, n, octets);
}

// The first record (from 1) of `octets`, records of T end to end, that
// `trouve` accepts; 0 when none.
template <class T, class Trouve>
int16_t premierEnregistrement(const std::string& octets, Trouve&& trouve)
{
    constexpr std::size_t t = Disposition<T>::taille;
    // Whole records only are visited, because the division drops a partial one at the end. The
    // position returned is the record number, one more than the loop index.
    for (std::size_t i = 0; i < octets.size() / t; ++i)
        if (trouve(lire<T>(std::string_view(octets).substr(i * t, t)))) return static_cast<int16_t>(i + 1);
    return 0;
}

// Decodes just the account number, which relies on Numero being stored at the very start of the
// record. `rang` counts from 0 and must lie inside `octets`; nothing is checked here.
int32_t numeroDans(const std::string& octets, std::size_t rang)
{
    return codec::lireEntier<int32_t>(reinterpret_cast<const uint8_t*>(octets.data()) + rang * kLongueurCompteG);
}

template <class T>
Resultat lireEnregistrement(const Contexte& ctx, int numero, int16_t i, T& enr)
{
    // The caller's record is blanked first, so an index of 0 or below gives a blank record with
    // success, and a failed read never leaves half-filled or earlier content behind.
    enr = T{};
    if (i <= 0) return std::nullopt;
    if (Resultat r = ctx.fichier(numero).lire(i, enr)) {
        enr = T{};
        return r;
    }
    return std::nullopt;
}

// The answer of a lenient lookup: that of its checked form, whose failure is
// noted in ctx (the answer is then the checked form's "nothing").
template <class T>
T toleree(const Contexte& ctx, const Resultat& r, T reponse)
{
    if (r) NoterEchecLecture(ctx, *r);
    return reponse;
}

// "401-Fournisseurs": the short number for an account of detail.
std::string texteCompteG(const Enr_CompteGeneral& c)
{
    return (EstCompteDetail(c.Numero) ? NumeroCompteCourt(c.Numero) : std::to_string(c.Numero)) + "-" +
           droiteSansBlancs(c.Libelle);
}

bool estChiffres(std::string_view s)
{
    // The empty string has to be refused explicitly, as all_of accepts it; IndexCompteGSaisi then
    // computes size() - 1 on the text that passed.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Rebuilds a code table and its order from file `numero` (journals or sectors).
// The table in memory changes only once the file is read: a read that fails
// never leaves it without its codes.
template <std::size_t N>
Resultat chargerTable(Contexte& ctx, int numero, int16_t nombre, std::array<Enr_Journal, N>& tableLue,
                      std::array<int16_t, N>& ordreLu)
{
    // Row 0 is not a record of the file, so a table of N rows takes N - 1 codes. A larger count is
    // refused outright instead of being cut short.
    constexpr int kMax = static_cast<int>(N) - 1;
    if (nombre > kMax)
        return Erreur{kMsgTableSaturee, {std::to_string(kMax)},
                      CheminFichier(ctx, numero).string() + ": " + std::to_string(nombre) + " enregistrements"};
    std::string octets;
    if (nombre > 0)
        if (Resultat r = ctx.fichier(numero).lireBloc(1, nombre, octets)) return r;
    std::array<Enr_Journal, N> table;
    std::array<int16_t, N> ordre;
    for (auto& ligne : table) ligne = Enr_Journal{"  ", "", 0};
    ordre.fill(0);
    std::array<std::string, N> cles;
    for (int i = 1; i <= nombre; ++i) {
        table[std::size_t(i)] = lire<Enr_Journal>(std::string_view(octets).substr(std::size_t(i - 1) * kLongueurJournal,
                                                                                  kLongueurJournal));
        // The sort compares the Windows-1252 bytes of the codes, not their UTF-8 form, so accented
        // letters rank by their single-byte value.
        cles[std::size_t(i)] = utf8VersCp1252(table[std::size_t(i)].Code);
        ordre[std::size_t(i)] = static_cast<int16_t>(i);
    }
    // Passes from the last row down to row 2 until one makes no swap: equal codes keep their order.
    bool echange = true;
    // The rows of `table` stay in file order; what moves is `ordre`, where entry k names the row
    // of the k-th code. With VT, AC, BQ in rows 1 to 3, the first pass gives AC, VT, BQ (2, 1, 3),
    // the second AC, BQ, VT (2, 3, 1), and the third makes no swap and ends the loop.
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
    tableLue = table;
    ordreLu = ordre;
    return std::nullopt;
}

// Returns the row of the first equal code, the one sought being fitted to 2 characters. A blank
// code is turned away first, since unused rows hold two blanks.
int16_t indexCode(std::string_view code, int16_t nombre, const auto& table)
{
    if (droiteSansBlancs(code).empty()) return 0;
    const std::string cherche = ajusterTexte(code, 2);
    const int dernier = std::min<int>(nombre, static_cast<int>(table.size()) - 1);
    // Starts at row 1 because 0 is the answer for not found, and because row 0 of the sectors
    // repeats the code of sector 1, which must be found as 1.
    for (int i = 1; i <= dernier; ++i)
        if (table[std::size_t(i)].Code == cherche) return static_cast<int16_t>(i);
    return 0;
}

} // namespace

Resultat LireCompteG(const Contexte& ctx, int16_t i, Enr_CompteGeneral& compte)
{
    return lireEnregistrement(ctx, Fic_ComptesGeneraux, i, compte);
}

Enr_CompteGeneral LireCompteG(const Contexte& ctx, int16_t i)
{
    Enr_CompteGeneral c;
    const Resultat r = LireCompteG(ctx, i, c);
    return toleree(ctx, r, std::move(c));
}

Resultat NumeroCompteG(const Contexte& ctx, int16_t i, int32_t& numero)
{
    Enr_CompteGeneral c;
    const Resultat r = LireCompteG(ctx, i, c);
    numero = c.Numero;
    return r;
}

int32_t NumeroCompteG(const Contexte& ctx, int16_t i)
{
    int32_t n = 0;
    const Resultat r = NumeroCompteG(ctx, i, n);
    return toleree(ctx, r, n);
}

Resultat IndexCompteG(const Contexte& ctx, int32_t numero, int16_t& index)
{
    index = 0;
    // Numbers of 0 or below are not sought, otherwise 0 would match the first record that carries
    // no account number.
    if (numero <= 0) return std::nullopt;
    std::string octets;
    if (Resultat r = lireTout(ctx, Fic_ComptesGeneraux, ctx.NombreComptesG, octets)) return r;
    const std::size_t n = octets.size() / kLongueurCompteG;
    for (std::size_t i = 0; i < n; ++i)
        if (numeroDans(octets, i) == numero) {
            // The first record wins if a number appears twice, and the result is the record
            // number, counted from 1.
            index = static_cast<int16_t>(i + 1);
            break;
        }
    return std::nullopt;
}

// Resolves what was typed as an account number first and as a call code second. An entry that is
// not all digits goes straight to the call codes.
Resultat IndexCompteGSaisi(const Contexte& ctx, std::string_view saisie, int16_t& index)
{
    index = 0;
    std::string texte(debutUtf8(saisie, 8));
    const std::string chiffres = sansBlancs(texte);
    if (estChiffres(chiffres)) {
        // Leading zeros go, but one digit is kept: for "000" the search finds nothing else, the
        // min picks the last position and "0" remains.
        std::string sansZeros = chiffres.substr(std::min(chiffres.find_first_not_of('0'), chiffres.size() - 1));
        std::string complet = sansZeros;
        // Zeros on the right complete the number to 8 digits: "401" and "0401" both become
        // 40100000. Eight digits at most always fit in 32 bits.
        if (complet.size() < 8) complet.append(8 - complet.size(), '0');
        if (Resultat r = IndexCompteG(ctx, static_cast<int32_t>(std::stol(complet)), index)) return r;
        if (index != 0) return std::nullopt;
        // Digits that match no account are retried as a call code without their leading zeros, so
        // "007" is sought as "7".
        texte = sansZeros;
    }
    return IndexCodeAppel(ctx, texte, index);
}

Resultat LireCompteGSaisi(const Contexte& ctx, std::string_view saisie, CompteGSaisi& lu)
{
    lu = CompteGSaisi{};
    if (Resultat r = IndexCompteGSaisi(ctx, saisie, lu.index)) return r;
    if (lu.index == 0) return std::nullopt;
    if (Resultat r = LireCompteG(ctx, lu.index, lu.compte)) {
        // The index was already set, so everything is cleared again: the caller never gets an
        // index without the account that goes with it.
        lu = CompteGSaisi{};
        return r;
    }
    lu.texte = texteCompteG(lu.compte);
    return std::nullopt;
}

// Strips the trailing zeros, 40100000 giving "401", which IndexCompteGSaisi pads back to the same
// number. That return trip holds for 8-digit numbers; 0 gives an empty text.
std::string NumeroCompteCourt(int32_t numero)
{
    if (numero == 0) return {};
    std::string texte = std::to_string(numero);
    const std::size_t fin = texte.find_last_not_of('0');
    texte.erase(fin == std::string::npos ? 1 : fin + 1);
    return texte;
}

Resultat NumeroLibelleCompteG(const Contexte& ctx, int16_t i, std::string& texte)
{
    texte.clear();
    // Leaves here for record 0, as LireCompteG would succeed with a blank record and a text would
    // be built from it.
    if (i == 0) return std::nullopt;
    Enr_CompteGeneral c;
    if (Resultat r = LireCompteG(ctx, i, c)) return r;
    texte = texteCompteG(c);
    return std::nullopt;
}

std::string NumeroLibelleCompteG(const Contexte& ctx, int16_t i)
{
    std::string texte;
    const Resultat r = NumeroLibelleCompteG(ctx, i, texte);
    return toleree(ctx, r, std::move(texte));
}

Resultat CodeAppelCompteG(const Contexte& ctx, int16_t i, std::string& code)
{
    code.clear();
    if (i == 0) return std::nullopt;
    Enr_CompteGeneral c;
    if (Resultat r = LireCompteG(ctx, i, c)) return r;
    code = droiteSansBlancs(c.CodeAppel);
    return std::nullopt;
}

Resultat IndexCodeAppel(const Contexte& ctx, std::string_view code, int16_t& index)
{
    index = 0;
    const std::string cherche = droiteSansBlancs(code);
    // An account without a call code holds blanks there, as those made by CreerComptesStandards
    // do. A blank search would therefore return the first of them.
    if (cherche.empty()) return std::nullopt;
    std::string octets;
    if (Resultat r = lireTout(ctx, Fic_ComptesGeneraux, ctx.NombreComptesG, octets)) return r;
    index = premierEnregistrement<Enr_CompteGeneral>(
        octets, [&](const Enr_CompteGeneral& c) { return droiteSansBlancs(c.CodeAppel) == cherche; });
    return std::nullopt;
}

// The inverse of OrdreComptesG: from a record number to its rank in the sorted chart, by a linear
// scan, 0 when the order does not name it.
int16_t RangCompteTrie(const Contexte& ctx, int16_t i)
{
    const int dernier = std::min<int>(ctx.NombreComptesG, kMaxComptesG);
    for (int k = 1; k <= dernier; ++k)
        if (ctx.OrdreComptesG[std::size_t(k)] == i) return static_cast<int16_t>(k);
    return 0;
}

Resultat ReferenceCompteA(const Contexte& ctx, int16_t i, std::string& reference)
{
    // The answer for no account is three blanks, not an empty text, which is the width
    // IndexCompteA compares on.
    reference = "   ";
    if (i == 0) return std::nullopt;
    Enr_CompteAnalytique a;
    const Resultat r = lireEnregistrement(ctx, Fic_ComptesAnalytiques, i, a);
    reference = a.Reference;
    return r;
}

std::string ReferenceCompteA(const Contexte& ctx, int16_t i)
{
    std::string reference;
    const Resultat r = ReferenceCompteA(ctx, i, reference);
    return toleree(ctx, r, std::move(reference));
}

Resultat LibelleCompteA(const Contexte& ctx, int16_t i, std::string& libelle)
{
    libelle.clear();
    if (i == 0) return std::nullopt;
    Enr_CompteAnalytique a;
    const Resultat r = lireEnregistrement(ctx, Fic_ComptesAnalytiques, i, a);
    libelle = droiteSansBlancs(a.Libelle);
    return r;
}

std::string LibelleCompteA(const Contexte& ctx, int16_t i)
{
    std::string libelle;
    const Resultat r = LibelleCompteA(ctx, i, libelle);
    return toleree(ctx, r, std::move(libelle));
}

Resultat IndexCompteA(const Contexte& ctx, std::string_view reference, int16_t& index)
{
    index = 0;
    // A blank reference names no account, although ReferenceCompteA returns blanks for index 0;
    // the two therefore agree on 0.
    if (droiteSansBlancs(reference).empty()) return std::nullopt;
    const std::string cherche = ajusterTexte(reference, 3);
    std::string octets;
    if (Resultat r = lireTout(ctx, Fic_ComptesAnalytiques, ctx.NombreComptesA, octets)) return r;
    index = premierEnregistrement<Enr_CompteAnalytique>(
        octets, [&](const Enr_CompteAnalytique& c) { return c.Reference == cherche; });
    return std::nullopt;
}

Resultat LireCompteASaisi(const Contexte& ctx, std::string_view reference, CompteASaisi& lu)
{
    lu = CompteASaisi{};
    if (Resultat r = IndexCompteA(ctx, reference, lu.index)) return r;
    if (lu.index == 0) return std::nullopt;
    if (Resultat r = LibelleCompteA(ctx, lu.index, lu.libelle)) {
        lu = CompteASaisi{};
        return r;
    }
    return std::nullopt;
}

int16_t IndexJournal(const Contexte& ctx, std::string_view code)
{
    return indexCode(code, ctx.NombreJournaux, ctx.TableJournaux);
}

int16_t IndexSecteur(const Contexte& ctx, std::string_view code)
{
    return indexCode(code, ctx.NombreSecteurs, ctx.TableSecteurs);
}

// `faire` is the caller's request to reload: 0 does nothing, and it is cleared only after a
// successful load, so a failed one is tried again at the next call.
Resultat ChargerJournaux(Contexte& ctx, int16_t& faire)
{
    if (faire == 0) return std::nullopt;
    if (Resultat r = chargerTable(ctx, Fic_Journaux, ctx.NombreJournaux, ctx.TableJournaux, ctx.OrdreJournaux))
        return r;
    faire = 0;
    return std::nullopt;
}

// Works as ChargerJournaux does, then sets row 0 again, since chargerTable has just blanked it.
// Without sectors, row 1 is blank and so is row 0.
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

// Maps a role to one of the messages 71 to 89. CreerComptesStandards walks that same range, so a
// role given a message outside it would have no account created.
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

Resultat CompteStandard(const Contexte& ctx, int32_t role, int32_t& numero)
{
    numero = 0;
    std::string texte;
    if (Resultat r = TexteMessage(ctx, MessageCompteStandard(role), "", "", texte)) return r;
    // The number is parsed from the message text, so editing that text changes which account the
    // role designates.
    numero = static_cast<int32_t>(ValeurEntiere(ChampTexte(texte, 1, "")));
    return std::nullopt;
}

Resultat IndexCompteStandard(const Contexte& ctx, int32_t role, int16_t& index)
{
    index = 0;
    int32_t numero = 0;
    if (Resultat r = CompteStandard(ctx, role, numero)) return r;
    // A message without a usable number gives 0 or less, which IndexCompteG answers with index 0
    // and no error.
    return IndexCompteG(ctx, numero, index);
}

namespace {

// AjouterCompteG with what the records still serve (ComptesGNommes), read
// once the account is found missing, and kept for the next accounts: the
// records an account takes are then no longer free slots nor past the chart.
Resultat ajouterCompteG(Contexte& ctx, const Enr_CompteGeneral& compte,
                        std::optional<std::vector<CompteGNomme>>& nommes, bool& ajoute)
{
    int16_t present = 0;
    if (Resultat r = IndexCompteG(ctx, compte.Numero, present)) return r;
    // An account already in the chart is left as it is and `ajoute` is not touched, so running the
    // creation again adds no duplicate.
    if (present != 0) return std::nullopt;
    if (!nommes) {
        nommes.emplace();
        if (Resultat r = ComptesGNommes(ctx, *nommes)) {
            // Emptied on failure, because a list that holds a value is taken as fully read by the
            // next call.
            nommes.reset();
            return r;
        }
    }
    int16_t place = 0;
    if (Resultat r = PlaceNouveauCompteG(ctx, *nommes, place)) return r;
    // A record added past the end gets an order entry naming itself, so the longer order has no
    // gap before the sort. A reused slot gets none here.
    if (place > ctx.NombreComptesG) ctx.OrdreComptesG[std::size_t(place)] = place;
    if (Resultat r = ctx.fichier(Fic_ComptesGeneraux).ecrire(place, compte)) return r;
    // Comes after the write and before the next account: IndexCompteG searches up to
    // ctx.NombreComptesG, which must by then include this record.
    if (Resultat r = OuvrirFichier(ctx, Fic_ComptesGeneraux)) return r;
    ajoute = true;
    return std::nullopt;
}

} // namespace

Resultat CreerComptesStandards(Contexte& ctx)
{
    // The accounts added and the order rebuilt over them are one group of
    // writes: no stop leaves a reused slot out of its place in the order.
    GardeEcritures garde(ctx);
    std::optional<std::vector<CompteGNomme>> nommes;
    bool ajoute = false;
    for (int message = 71; message <= 89; ++message) {
        std::string texte;
        if (Resultat r = TexteMessage(ctx, message, "", "", texte)) return r;
        Enr_CompteGeneral c;
        c.Numero = static_cast<int32_t>(ValeurEntiere(ChampTexte(texte, 1, "")));
        if (c.Numero <= 0) continue;   // no line for this role: nothing to create
        c.Libelle = ajusterTexte(ChampTexte(texte, 2, ""), 30);
        c.CodeLiasseDebit = ajusterTexte(ChampTexte(texte, 3, ""), 3);
        c.CodeLiasseCredit = ajusterTexte(ChampTexte(texte, 4, ""), 3);
        // Eight blanks mean no call code; IndexCodeAppel never matches them.
        c.CodeAppel = std::string(8, ' ');
        c.Secteur = 0;
        c.Prepositionnement = 2;
        if (Resultat r = ajouterCompteG(ctx, c, nommes, ajoute)) return r;
    }
    // The order is rebuilt once for all the accounts added, and not at all when each was already
    // there.
    if (ajoute) {
        int16_t faire = 1;
        if (Resultat r = TrierComptes(ctx, faire, kModeReconstruire)) return r;
    }
    return garde.valider();
}

// `ajoute` is only ever raised to true, so the caller sets it to false beforehand and may share it
// over several calls. The order is not sorted here; that is left to the caller, as
// CreerComptesStandards does with TrierComptes.
Resultat AjouterCompteG(Contexte& ctx, const Enr_CompteGeneral& compte, bool& ajoute)
{
    std::optional<std::vector<CompteGNomme>> nommes;
    return ajouterCompteG(ctx, compte, nommes, ajoute);
}

std::string DossierSpecial(const Contexte& ctx, int32_t csidl)
{
    if (csidl != kCsidlDocuments) return {};
    // A folder set in ctx takes precedence over the default one. Identifiers other than
    // kCsidlDocuments get an empty text.
    const std::filesystem::path documents =
        ctx.DossierDocuments.empty() ? DossierDocumentsParDefaut() : ctx.DossierDocuments;
    return documents.string();
}

// Splits `autres` at its first two tabs: A, B and C with tabs between them give A for 1, B for 2
// and C for 3. With fewer than two tabs, each line is empty, even the first.
std::string LigneAdresse(int n, std::string_view autres)
{
    const std::size_t premier = autres.find('\t');
    if (premier == std::string_view::npos) return {};
    const std::size_t second = autres.find('\t', premier + 1);
    if (second == std::string_view::npos) return {};
    switch (n) {
    case 1: return std::string(autres.substr(0, premier));
    case 2: return std::string(autres.substr(premier + 1, second - premier - 1));
    // The last part takes all that follows the second tab, further tabs included, and is the one
    // part trimmed on the right.
    case 3: return droiteSansBlancs(autres.substr(second + 1));
    default: return {};
    }
}

// Element i holds record i + 1, and records without an account number are kept so that this
// correspondence stays true.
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

// Gives the numbers in ascending order, each once, leaving out records whose number is 0 or below.
// The set loses the record positions; use LirePlanComptable when they matter.
Resultat NumerosDuPlan(const Contexte& ctx, std::set<int32_t>& numeros)
{
    numeros.clear();
    std::vector<Enr_CompteGeneral> plan;
    if (Resultat r = LirePlanComptable(ctx, plan)) return r;
    for (const Enr_CompteGeneral& c : plan)
        if (c.Numero > 0) numeros.insert(c.Numero);
    return std::nullopt;
}
