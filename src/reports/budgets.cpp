/*
 * Stores the budget lines of a financial year, checks what they refer to, and compares them with
 * the actual amounts. A line targets a general account ("G"), an analytic account ("A") or a
 * synthesis code, for one sector. Its record number is its position in the file, counted from 1,
 * and a blank type marks a free slot that a later save can reuse. Registry files are opened and
 * then closed by a guard, while files of the preceding year are opened as local objects and count
 * as zeros or nothing when missing. ComparerBudgets brings the sources together and orders its
 * rows, titles and totals through text keys alone.
 */
#include "reports/budgets.h"

#include "common/cp1252.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/soldes.h"
#include "ledger/soldes_exercice.h"
#include "reports/montants_liasse.h"
#include "storage/contexte.h"
#include "storage/enr_synthese.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Numbers of the catalogue messages of the editor's checks.
constexpr int kMsgReferenceVide = 41;
constexpr int kMsgCompteGInconnu = 10;
constexpr int kMsgCompteAInconnu = 9;
constexpr int kMsgSecteurInconnu = 12;
// A budget file full at 32767 lines (the record numbers are 16-bit): HP2 760.
constexpr int kMsgFichierBudgetsPlein = kDebutMessagesHP2 + 760;
constexpr int64_t kMaxBudgets = std::numeric_limits<int16_t>::max();

std::string trim(std::string_view s) { return droiteSansBlancs(s); }

bool typeVide(const Enr_Budget& b) { return trim(b.Type).empty(); }

// Closes a data file of the registry when the scope ends, whatever the path.
class FichierOuvert {
public:
    // Opens nothing itself: create it just after OuvrirFichier has succeeded, so that a failed
    // opening is not followed by a closing.
    FichierOuvert(Contexte& ctx, int numero) : m_ctx(ctx), m_numero(numero) {}
    ~FichierOuvert() { FermerFichier(m_ctx, m_numero); }
    // A copy would close the same file a second time.
    FichierOuvert(const FichierOuvert&) = delete;
    FichierOuvert& operator=(const FichierOuvert&) = delete;

private:
    Contexte& m_ctx;
    int m_numero;
};

// Loads every record with one block read; element k of the vector is record k + 1, free slots
// included. An empty file is a success with an empty vector.
Resultat lireTous(const FichierDonnees& f, std::vector<Enr_Budget>& budgets)
{
    budgets.clear();
    int64_t n = 0;
    if (Resultat r = f.nombre(n)) return r;
    if (n <= 0) return std::nullopt;
    std::string octets;
    if (Resultat r = f.lireBloc(1, n, octets)) return r;
    budgets.reserve(std::size_t(n));
    const std::size_t t = Disposition<Enr_Budget>::taille;
    for (int64_t k = 0; k < n; ++k)
        budgets.push_back(lire<Enr_Budget>(std::string_view(octets).substr(std::size_t(k) * t, t)));
    return std::nullopt;
}

// A yearly file of another year, opened read-only in spirit: never created
// when it is missing (the caller then takes zeros).
bool ouvrirSiPresent(const fs::path& chemin, int longueur, FichierDonnees& f, Resultat& erreur)
{
    // Only a missing file is absent: anything else in its place (a folder)
    // fails to open and is reported.
    std::error_code ec;
    // If the existence test itself fails, ec is set and the opening is still tried, so the problem
    // is not mistaken for a missing file.
    if (!fs::exists(chemin, ec) && !ec) return false;
    erreur = f.ouvrir(chemin, longueur);
    // False covers two cases: erreur is empty for a missing file and set for a failed opening.
    // Callers that return erreur therefore succeed quietly in the first case.
    return !erreur;
}

// The whole balance file in memory: one read, then blocks by account and sector.
class Soldes {
public:
    // A file that is not open or has no records leaves the table empty, and all balances then read
    // as 0. Each record is one 8-byte double.
    Resultat charger(const FichierDonnees& f, int maxSecteurs)
    {
        m_max = maxSecteurs;
        m_valeurs.clear();
        if (!f.estOuvert()) return std::nullopt;
        int64_t n = 0;
        if (Resultat r = f.nombre(n)) return r;
        if (n <= 0) return std::nullopt;
        std::string octets;
        if (Resultat r = f.lireBloc(1, n, octets)) return r;
        m_valeurs.resize(std::size_t(n));
        const auto* p = reinterpret_cast<const unsigned char*>(octets.data());
        for (std::size_t k = 0; k < m_valeurs.size(); ++k, p += 8) {
            uint64_t bits = 0;   // the files are little-endian whatever the machine
            // Goes from the last byte to the first, so byte 7 ends up in the highest bits, as
            // little-endian storage requires.
            for (int b = 7; b >= 0; --b) bits = (bits << 8) | p[b];
            m_valeurs[k] = std::bit_cast<double>(bits);
        }
        return std::nullopt;
    }
    // Debit minus credit of periods p1 to p2 of account `compte` in block `bloc`.
    [[nodiscard]] double mouvement(int compte, int bloc, int p1, int p2) const
    {
        if (compte < 1) return 0.0;
        double s = 0.0;
        // Periods outside 0 to 13 are cut off, and a reversed range gives 0 because the loop does
        // not run.
        for (int p = std::max(p1, 0); p <= std::min(p2, 13); ++p) {
            s += valeur(AdresseSolde(m_max, compte, bloc, SlotDebit(p)));
            s -= valeur(AdresseSolde(m_max, compte, bloc, SlotCredit(p)));
        }
        return s;
    }

private:
    [[nodiscard]] double valeur(int64_t enregistrement) const
    {
        // Records count from 1. One past the end of the file reads as 0, so a file shorter than
        // the full grid of accounts and sectors is accepted.
        if (enregistrement < 1 || std::size_t(enregistrement) > m_valeurs.size()) return 0.0;
        return m_valeurs[std::size_t(enregistrement - 1)];
    }
    int m_max = 0;
    std::vector<double> m_valeurs;
};

std::string formatCompte(int32_t numero) { return std::to_string(numero); }

// Debit minus credit over periods p1-p2 of account record i and of the accounts
// that follow it in number order while their number begins with its own: a
// class or total account thus covers every account beneath it.
double mouvementCompteEtSousComptes(const Contexte& ctx, const std::vector<Enr_CompteGeneral>& plan,
                                    const Soldes& soldes, int16_t compte, int bloc, int p1, int p2)
{
    // The account is a record number, not an account number; one outside the plan contributes
    // nothing.
    if (compte < 1 || std::size_t(compte) > plan.size()) return 0.0;
    const std::string prefixe = formatCompte(plan[std::size_t(compte - 1)].Numero);
    double total = 0.0;
    const int n = std::min<int>(ctx.NombreComptesG, kMaxComptesG);
    // OrdreComptesG is read from index 1, hence the lower bound on the starting rank.
    for (int k = std::max<int>(RangCompteTrie(ctx, compte), 1); k <= n; ++k) {
        const int16_t j = ctx.OrdreComptesG[std::size_t(k)];
        if (j < 1 || std::size_t(j) > plan.size()) continue;
        // Stopping at the first other prefix relies on the order keeping a branch together. From
        // 401, the accounts 40100000 and 40110000 are added and 402 ends the walk.
        if (!formatCompte(plan[std::size_t(j - 1)].Numero).starts_with(prefixe)) break;
        total += soldes.mouvement(j, bloc, p1, p2);
    }
    return total;
}

// Where a synthesis code stands: the first document (in order) with a line
// carrying it as first or second code, and that line's number.
struct PlaceCode {
    int document = 0;
    int ligne = 0;
};

// Element d - 1 of the result is document d, which the callers use to get from a document number
// to its name or side.
Resultat lireDocumentsSynthese(Contexte& ctx, std::vector<Enr_DocumentSynthese>& documents)
{
    documents.clear();
    if (Resultat r = OuvrirFichier(ctx, Fic_DocumentsSynthese)) return r;
    FichierOuvert garde(ctx, Fic_DocumentsSynthese);
    const FichierDonnees& f = ctx.fichier(Fic_DocumentsSynthese);
    int64_t n = 0;
    if (Resultat r = f.nombre(n)) return r;
    // Takes the smaller of the file's record count and the count held in the context; a negative
    // count in the context reads no documents.
    n = std::min<int64_t>(n, std::max<int>(ctx.NombreDocumentsSynthese, 0));
    for (int64_t k = 1; k <= n; ++k) {
        Enr_DocumentSynthese d;
        if (Resultat r = f.lire(k, d)) return r;
        documents.push_back(d);
    }
    return std::nullopt;
}

// Walks the lines of documents 1 to `nombre` in order, `visiter` returning true to stop.
template <class Visiteur>
Resultat parcourirLignesSynthese(const Contexte& ctx, int nombre, Visiteur&& visiter)
{
    for (int d = 1; d <= nombre; ++d) {
        FichierDonnees f;
        Resultat erreur;
        // A document without a lines file is skipped, but a file that fails to open ends the walk
        // with its error.
        if (!ouvrirSiPresent(CheminLignesSynthese(ctx, d), Disposition<Enr_LigneSynthese>::taille, f, erreur)) {
            if (erreur) return erreur;
            continue;
        }
        int64_t n = 0;
        if (Resultat r = f.nombre(n)) return r;
        std::string octets;
        if (n > 0)
            if (Resultat r = f.lireBloc(1, n, octets)) return r;
        const std::size_t t = Disposition<Enr_LigneSynthese>::taille;
        for (int64_t k = 0; k < n; ++k) {
            const Enr_LigneSynthese l = lire<Enr_LigneSynthese>(std::string_view(octets).substr(std::size_t(k) * t, t));
            // The visitor receives document and line numbers that both start at 1. A stop it asks
            // for is a success, not an error.
            if (visiter(d, int(k + 1), l)) return std::nullopt;
        }
    }
    return std::nullopt;
}

// The leading zero makes numbers sort properly inside text keys: "09" comes before "10", whereas
// "9" would come after it.
std::string deuxChiffres(int n)
{
    char t[8];
    std::snprintf(t, sizeof t, "%02d", n);
    return t;
}

// Same purpose with three digits, for line numbers: 7 gives "007".
std::string troisChiffres(int n)
{
    char t[8];
    std::snprintf(t, sizeof t, "%03d", n);
    return t;
}

// Rows in ascending order of their keys, compared as the code-page bytes the
// list sorts by; rows of equal keys keep the order of the file.
void trierParCle(std::vector<LigneComparaisonBudget>& lignes)
{
    // Keys are converted once and sorted with the original positions, which spares a conversion at
    // each comparison.
    std::vector<std::pair<std::string, std::size_t>> cles;
    cles.reserve(lignes.size());
    for (std::size_t k = 0; k < lignes.size(); ++k) cles.emplace_back(utf8VersCp1252(lignes[k].cle), k);
    std::stable_sort(cles.begin(), cles.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<LigneComparaisonBudget> triees;
    triees.reserve(lignes.size());
    // Each position occurs once in the sorted keys, so no row is moved from twice.
    for (const auto& c : cles) triees.push_back(std::move(lignes[c.second]));
    lignes = std::move(triees);
}

} // namespace

// Takes the months from the fourth and fifth characters of the two dates and counts both ends.
// April to March gives (3 - 4 + 12) % 12 + 1 = 12, and July to December gives 6. The years are not
// read, so the result stays between 1 and 12; dates that are too short or have an impossible month
// give 12.
int NombreMoisExercice(const Contexte& ctx)
{
    const std::string& debut = ctx.ExerciceCourant.DateDebut;
    const std::string& fin = ctx.ExerciceCourant.DateFin;
    if (debut.size() < 5 || fin.size() < 5) return 12;
    const int md = int(ValeurEntiere(debut.substr(3, 2)));
    const int mf = int(ValeurEntiere(fin.substr(3, 2)));
    if (md < 1 || md > 12 || mf < 1 || mf > 12) return 12;
    return (mf - md + 12) % 12 + 1;
}

Resultat LireBudgets(Contexte& ctx, std::vector<Enr_Budget>& budgets)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_Budgets)) return r;
    FichierOuvert garde(ctx, Fic_Budgets);
    return lireTous(ctx.fichier(Fic_Budgets), budgets);
}

Resultat LireBudget(Contexte& ctx, int16_t numero, Enr_Budget& budget)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_Budgets)) return r;
    FichierOuvert garde(ctx, Fic_Budgets);
    return ctx.fichier(Fic_Budgets).lire(numero, budget);
}

// Resolves the typed reference and sector into the record numbers stored in the budget, and sets
// champ to the field at fault. The reference is settled before the sector, so a wrong reference
// hides a wrong sector. The budget may be partly filled when an error is returned.
Resultat VerifierBudget(const Contexte& ctx, std::string_view reference, std::string_view secteur, Enr_Budget& budget,
                        ChampBudget& champ)
{
    champ = ChampBudget::Aucun;
    const std::string ref = trim(reference);
    // Cleared first so that an old account does not survive a failed search or a change to a
    // synthesis line.
    budget.Compte = 0;
    if (ref.empty()) {
        champ = ChampBudget::Reference;
        return Erreur{kMsgReferenceVide, {}, {}};
    }
    const std::string type = trim(budget.Type);
    if (type == "G") {
        budget.CodeSynthese = "   ";
        // Nine digits at most keep the number within 32 bits: 999999999 fits, while ten digits
        // might not.
        const bool chiffres = ref.size() <= 9 && std::all_of(ref.begin(), ref.end(), [](char c) { return c >= '0' && c <= '9'; });
        Resultat lu;
        if (chiffres) lu = IndexCompteG(ctx, int32_t(ValeurEntiere(ref)), budget.Compte);
        // The search on the typed form runs only when the exact number found nothing; an error
        // from the first search is reported as it is.
        if (!lu && budget.Compte == 0) lu = IndexCompteGSaisi(ctx, ref, budget.Compte);
        if (lu) {
            champ = ChampBudget::Reference;
            return lu;
        }
        if (budget.Compte == 0) {
            champ = ChampBudget::Reference;
            return Erreur{kMsgCompteGInconnu, {}, {}};
        }
    } else if (type == "A") {
        budget.CodeSynthese = "   ";
        if (Resultat r = IndexCompteA(ctx, ref, budget.Compte)) {
            champ = ChampBudget::Reference;
            return r;
        }
        if (budget.Compte == 0) {
            champ = ChampBudget::Reference;
            return Erreur{kMsgCompteAInconnu, {}, {}};
        }
    } else {
        // The code is not looked up here, so one that no document carries is accepted.
        // ComparerBudgets copes with such codes.
        budget.CodeSynthese = debutUtf8(ref, 3);
    }
    budget.Secteur = IndexSecteur(ctx, trim(secteur));
    if (budget.Secteur == 0) {
        champ = ChampBudget::Secteur;
        return Erreur{kMsgSecteurInconnu, {}, {}};
    }
    return std::nullopt;
}

// Looks for the first line with the same type, sector and target, and leaves numero at 0 when
// there is none. A budget that is already saved can find itself, so compare the result with its
// own number before calling it a duplicate.
Resultat BudgetExistant(Contexte& ctx, const Enr_Budget& budget, int16_t& numero)
{
    numero = 0;
    std::vector<Enr_Budget> budgets;
    if (Resultat r = LireBudgets(ctx, budgets)) return r;
    const std::string type = trim(budget.Type);
    for (std::size_t k = 0; k < budgets.size() && k < std::size_t(kMaxBudgets); ++k) {
        const Enr_Budget& b = budgets[k];
        // Free slots have a blank type; refusing an empty type keeps them from matching one
        // another.
        if (b.Secteur != budget.Secteur || trim(b.Type) != type || type.empty()) continue;
        const bool meme = type == "S" ? trim(b.CodeSynthese) == trim(budget.CodeSynthese) : b.Compte == budget.Compte;
        if (meme) {
            numero = int16_t(k + 1);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Fills the first `mois` months and leaves the others at 0: 900 over 6 months gives 150 six times.
// The month count is forced into 1 to 12, which also rules out a division by zero.
std::array<double, 12> RepartirUniformement(double annuel, int mois)
{
    std::array<double, 12> m{};
    mois = std::clamp(mois, 1, 12);
    for (int k = 0; k < mois; ++k) m[std::size_t(k)] = ArrondirCentimes(annuel / mois);
    return m;
}

// Scales the months so that their proportions are kept: 100 and 300 with an annual 800 become 200
// and 600. Months beyond `mois` are returned unchanged.
std::array<double, 12> AjusterAuBudgetAnnuel(const std::array<double, 12>& montants, double annuel, int mois)
{
    mois = std::clamp(mois, 1, 12);
    double somme = 0.0;
    for (double v : montants) somme += v;
    std::array<double, 12> m = montants;
    for (int k = 0; k < mois; ++k) {
        const std::size_t i = std::size_t(k);
        // Without a sum above 0.98 there is no usable proportion, and the annual amount is split
        // evenly instead.
        m[i] = ArrondirCentimes(somme > 0.98 ? montants[i] * annuel / somme : annuel / mois);
    }
    return m;
}

// Proposes monthly amounts from the balances of the preceding year. In a first year, or when that
// year's file is missing, it succeeds with zeros.
Resultat RealiseExercicePrecedent(Contexte& ctx, const Enr_Budget& budget, int mois, std::array<double, 12>& montants)
{
    montants.fill(0.0);
    if (ctx.NumeroExercice <= 1) return std::nullopt;
    const std::string type = trim(budget.Type);
    // Synthesis lines also use the general balances, because their amounts are gathered from
    // general accounts.
    const int fichier = type == "A" ? Fic_SoldesAnalytiques : Fic_SoldesGeneraux;
    FichierDonnees f;
    Resultat erreur;
    if (!ouvrirSiPresent(CheminFichierExercice(ctx, fichier, ctx.NumeroExercice - 1), 8, f, erreur)) return erreur;
    Soldes soldes;
    if (Resultat r = soldes.charger(f, ctx.DossierCourant.MaxSecteurs)) return r;

    std::vector<Enr_CompteGeneral> plan;
    if (type != "A")
        if (Resultat r = LirePlanComptable(ctx, plan)) return r;
    mois = std::clamp(mois, 1, 12);
    for (int m = 1; m <= mois; ++m) {
        double v = 0.0;
        if (type == "G") {
            v = mouvementCompteEtSousComptes(ctx, plan, soldes, budget.Compte, budget.Secteur, m, m);
        } else if (type == "A") {
            v = soldes.mouvement(budget.Compte, budget.Secteur, m, m);
        } else {
            const std::string code = trim(budget.CodeSynthese);
            for (std::size_t i = 0; i < plan.size(); ++i) {
                const Enr_CompteGeneral& c = plan[i];
                // Only detail accounts are added, each once even if both its codes match, so a
                // total account cannot repeat what lies beneath it.
                if (!EstCompteDetail(c.Numero)) continue;
                if (trim(c.CodeLiasseDebit) == code || trim(c.CodeLiasseCredit) == code)
                    v += soldes.mouvement(int(i + 1), budget.Secteur, m, m);
            }
        }
        // Movements are debits minus credits, so a credit budget is turned round to read as
        // positive: 500 of credits gives -500, then 500.
        if (trim(budget.Sens) == "C") v = -v;
        montants[std::size_t(m - 1)] = ValeurArrondie(v, 10.0);
    }
    return std::nullopt;
}

// A reference that is not found is no error: the call succeeds and trouve stays false. Otherwise
// the label comes back with a suggested side where the source defines one.
Resultat LibelleDeReference(Contexte& ctx, char type, std::string_view reference, LibelleReference& l)
{
    l = LibelleReference{};
    const std::string ref = trim(reference);
    if (type == 'G') {
        int16_t i = 0;
        // all_of is true for an empty text, so emptiness needs its own test before the conversion.
        const bool chiffres = !ref.empty() && ref.size() <= 9
                              && std::all_of(ref.begin(), ref.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (chiffres)
            if (Resultat r = IndexCompteG(ctx, int32_t(ValeurEntiere(ref)), i)) return r;
        if (i == 0 && !ref.empty())
            if (Resultat r = IndexCompteGSaisi(ctx, ref, i)) return r;
        if (i == 0) return std::nullopt;
        Enr_CompteGeneral c;
        if (Resultat r = LireCompteG(ctx, i, c)) return r;
        l.trouve = true;
        l.libelle = trim(c.Libelle);
        l.secteurImpose = c.Secteur;
        // Any value other than 0 and 1 leaves the side at its default.
        if (c.Prepositionnement == 1) l.sens = 'C';
        else if (c.Prepositionnement == 0) l.sens = 'D';
    } else if (type == 'A') {
        int16_t i = 0;
        if (Resultat r = IndexCompteA(ctx, ref, i)) return r;
        if (i == 0) return std::nullopt;
        l.trouve = true;
        if (Resultat r = LibelleCompteA(ctx, i, l.libelle)) return r;
        l.libelle = trim(l.libelle);
    } else if (!ref.empty()) {
        // Documents that cannot be read are reported, never taken for a code
        // that no synthesis line carries.
        std::vector<Enr_DocumentSynthese> documents;
        if (Resultat r = lireDocumentsSynthese(ctx, documents)) return r;
        if (Resultat r = parcourirLignesSynthese(ctx, int(documents.size()), [&](int d, int, const Enr_LigneSynthese& ligne) {
                if (trim(ligne.Code1) != ref && trim(ligne.Code2) != ref) return false;
                l.trouve = true;
                l.libelle = trim(ligne.Libelle);
                // The side belongs to the document, not to the line; a document that is not marked
                // "C" counts as debit.
                l.sens = trim(documents[std::size_t(d - 1)].Sens) == "C" ? 'C' : 'D';
                return true;
            })) {
            l = LibelleReference{};
            return r;
        }
    }
    return std::nullopt;
}

// With numero at 0 or below, chooses a slot and hands its number back through the parameter;
// otherwise it overwrites that record.
Resultat EnregistrerBudget(Contexte& ctx, const Enr_Budget& budget, int16_t& numero)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_Budgets)) return r;
    FichierOuvert garde(ctx, Fic_Budgets);
    FichierDonnees& f = ctx.fichier(Fic_Budgets);
    if (numero <= 0) {
        std::vector<Enr_Budget> budgets;
        if (Resultat r = lireTous(f, budgets)) return r;
        numero = 0;
        // Decrementing inside the test walks an unsigned index down to 0 without wrapping. The
        // last free slot is taken: with 3 and 8 free, the line goes to 8.
        for (std::size_t k = budgets.size(); k-- > 0;)
            if (typeVide(budgets[k])) {
                numero = int16_t(std::min<std::size_t>(k + 1, std::size_t(kMaxBudgets)));
                break;
            }
        if (numero == 0) {
            // The file is full only when it has the maximum number of records and none of them is
            // free.
            if (int64_t(budgets.size()) >= kMaxBudgets)
                return Erreur{kMsgFichierBudgetsPlein, {f.chemin().filename().string(), std::to_string(kMaxBudgets)}, {}};
            numero = int16_t(budgets.size() + 1);
        }
    }
    if (Resultat r = f.ecrire(numero, budget)) return r;
    // Counted again after the write, since an added line lengthens the file.
    int64_t n = 0;
    if (Resultat r = f.nombre(n)) return r;
    ctx.NombreBudgets = int16_t(std::min<int64_t>(n, kMaxBudgets));
    return std::nullopt;
}

// Frees the slot without removing the record, so the numbers of the other lines do not shift and
// the file keeps its length. A number outside the file is ignored without an error.
Resultat SupprimerBudget(Contexte& ctx, int16_t numero)
{
    if (numero <= 0) return std::nullopt;
    if (Resultat r = OuvrirFichier(ctx, Fic_Budgets)) return r;
    FichierOuvert garde(ctx, Fic_Budgets);
    FichierDonnees& f = ctx.fichier(Fic_Budgets);
    int64_t n = 0;
    if (Resultat r = f.nombre(n)) return r;
    if (numero > n) return std::nullopt;
    Enr_Budget b;
    if (Resultat r = f.lire(numero, b)) return r;
    b.Type = " ";
    b.Compte = 0;
    b.CodeSynthese = "   ";
    return f.ecrire(numero, b);
}

// Tells whether last year's budgets can be offered: there must be a preceding year, the current
// one must be open and without budget records, and the old file must hold at least one used line.
Resultat ReprisePossible(Contexte& ctx, bool& possible)
{
    possible = false;
    if (ctx.NumeroExercice <= 1 || ctx.ExerciceCourant.Cloture == "1") return std::nullopt;
    {
        if (Resultat r = OuvrirFichier(ctx, Fic_Budgets)) return r;
        FichierOuvert garde(ctx, Fic_Budgets);
        // The count includes freed slots, so a file whose lines were all deleted still prevents
        // the offer. Leaving this block closes the current file before the older one is opened.
        if (ctx.NombreBudgets != 0) return std::nullopt;
    }
    FichierDonnees f;
    Resultat erreur;
    if (!ouvrirSiPresent(CheminFichierExercice(ctx, Fic_Budgets, ctx.NumeroExercice - 1), 155, f, erreur))
        return erreur;
    std::vector<Enr_Budget> precedents;
    if (Resultat r = lireTous(f, precedents)) return r;
    // A file of free slots only has nothing to carry over: offering it would
    // copy nothing and ask again at every activation.
    possible = std::any_of(precedents.begin(), precedents.end(), [](const Enr_Budget& b) { return !typeVide(b); });
    return std::nullopt;
}

// Writes from record 1 and does not check what is there, so call it only after ReprisePossible has
// agreed; that check also guarantees a preceding year.
Resultat ReprendreBudgetsPrecedents(Contexte& ctx, int& copies)
{
    copies = 0;
    FichierDonnees precedent;
    Resultat erreur;
    if (!ouvrirSiPresent(CheminFichierExercice(ctx, Fic_Budgets, ctx.NumeroExercice - 1), 155, precedent, erreur))
        return erreur;
    std::vector<Enr_Budget> lignes;
    if (Resultat r = lireTous(precedent, lignes)) return r;
    std::string octets;
    for (const Enr_Budget& b : lignes)
        if (!typeVide(b) && copies < kMaxBudgets) {
            // Free slots are left out, so the lines close up: used, free, used becomes records 1
            // and 2, and a line may change its number.
            octets += ecrire(b);
            ++copies;
        }
    if (Resultat r = OuvrirFichier(ctx, Fic_Budgets)) return r;
    FichierOuvert garde(ctx, Fic_Budgets);
    FichierDonnees& f = ctx.fichier(Fic_Budgets);
    if (copies > 0)
        if (Resultat r = f.ecrireBloc(1, octets)) return r;
    int64_t n = 0;
    if (Resultat r = f.nombre(n)) return r;
    ctx.NombreBudgets = int16_t(std::min<int64_t>(n, kMaxBudgets));
    return std::nullopt;
}

// The variance is actual minus budget: a budget of 1000 and an actual of 1600 give +600 and a
// ratio of 0.6, which raises the alert.
EcartBudget CalculerEcartBudget(double budget, double realise)
{
    EcartBudget e;
    e.realise = FormaterNombre(realise, "#,##0.00");
    const double ecart = ArrondirCentimes(realise - budget);
    e.ecart = (ecart > 0 ? "+" : "") + FormaterNombre(ecart, "#,##0.00");
    // A budget smaller than 1 either way gets no percentage, which avoids dividing by zero or
    // nearly zero.
    if (std::fabs(budget) >= 1.0) {
        const double ratio = (realise - budget) / budget;
        // From ten times the budget upwards neither the percentage nor the alert is set. The alert
        // needs more than half, so exactly 50% does not raise it.
        if (std::fabs(ratio) < 10.0) {
            e.pourcentage = (ratio > 0 ? "+" : "") + FormaterNombre(ratio, "#,##0.0%");
            e.alerte = std::fabs(ratio) > 0.5;
        }
    }
    return e;
}

// First makes one row per used budget line while adding up the groups, then appends titles and
// totals, and lets the final sort bring each to its place.
Resultat ComparerBudgets(Contexte& ctx, int m1, int m2, std::vector<LigneComparaisonBudget>& lignes)
{
    lignes.clear();
    if (m2 < m1) std::swap(m1, m2);
    std::vector<Enr_Budget> budgets;
    if (Resultat r = LireBudgets(ctx, budgets)) return r;

    // The sources, each read once and only when a line needs it.
    bool generauxLus = false, analytiquesLus = false, documentsLus = false, planLu = false;
    Soldes generaux, analytiques;
    std::vector<Enr_CompteGeneral> plan;
    std::vector<Enr_DocumentSynthese> documents;
    std::map<std::string, PlaceCode> places;
    std::map<int, TableMontantsLiasse> codesParSecteur;
    auto chargerPlan = [&]() -> Resultat {
        if (planLu) return std::nullopt;
        // Marked as read before the attempt; this is enough because a failure ends the whole
        // comparison.
        planLu = true;
        return LirePlanComptable(ctx, plan);
    };
    auto chargerGeneraux = [&]() -> Resultat {
        if (generauxLus) return std::nullopt;
        generauxLus = true;
        if (Resultat r = chargerPlan()) return r;
        // The balance file is not opened here: if the registry does not have it open, charger
        // leaves the table empty and the actual amounts are 0.
        return generaux.charger(ctx.fichier(Fic_SoldesGeneraux), ctx.DossierCourant.MaxSecteurs);
    };
    auto chargerDocuments = [&]() -> Resultat {
        if (documentsLus) return std::nullopt;
        documentsLus = true;
        if (Resultat r = lireDocumentsSynthese(ctx, documents)) return r;
        return parcourirLignesSynthese(ctx, int(documents.size()), [&](int d, int j, const Enr_LigneSynthese& l) {
            for (const std::string& code : {trim(l.Code1), trim(l.Code2)})
                if (!code.empty()) places.try_emplace(code, PlaceCode{d, j});
            return false;
        });
    };

    // Group sums: analytic (0) and documents (1..n), by side.
    struct Groupe {
        bool present = false;
        double budget = 0.0, realise = 0.0;
    };
    std::map<std::pair<int, char>, Groupe> groupes;
    // General accounts only note that a side occurs: they get a title but no total row.
    bool generalDebit = false, generalCredit = false;

    for (std::size_t k = 0; k < budgets.size() && k < std::size_t(kMaxBudgets); ++k) {
        const Enr_Budget& b = budgets[k];
        if (typeVide(b)) continue;
        // A current sector of 0 means no filter.
        if (ctx.SecteurCourant != 0 && b.Secteur != ctx.SecteurCourant) continue;
        const char sens = trim(b.Sens) == "D" ? 'D' : 'C';
        // Keeps the index into the sector table within bounds whatever the record holds.
        const int bloc = std::clamp<int>(b.Secteur, 0, kMaxSecteurs);

        LigneComparaisonBudget l;
        l.secteur = trim(ctx.TableSecteurs[std::size_t(bloc)].Code);
        l.libelle = trim(b.Libelle);
        l.numero = int16_t(k + 1);
        double somme = 0.0;
        // Budgets exist for months 1 to 12 only. With periods 0 to 3 this adds months 1 to 3,
        // while the account movements below also include period 0.
        for (int m = std::max(m1, 1); m <= std::min(m2, 12); ++m) somme += b.Montants[std::size_t(m - 1)];
        l.budget = ArrondirCentimes(somme);

        double realise = 0.0;
        const std::string type = trim(b.Type);
        if (type == "A") {
            if (!analytiquesLus) {
                analytiquesLus = true;
                if (Resultat r = analytiques.charger(ctx.fichier(Fic_SoldesAnalytiques), ctx.DossierCourant.MaxSecteurs))
                    return r;
            }
            std::string reference;
            if (Resultat r = ReferenceCompteA(ctx, b.Compte, reference)) return r;
            l.reference = trim(reference);
            l.lien = true;
            realise = analytiques.mouvement(b.Compte, bloc, m1, m2);
            l.cle = std::string("A") + sens + reference;
            Groupe& g = groupes[{0, sens}];
            g.present = true;
            g.budget += l.budget;
            // Credit amounts are turned round so that the actual sum has the same sign convention
            // as the budget sum.
            g.realise += sens == 'D' ? realise : -realise;
        } else if (type == "S") {
            if (Resultat r = chargerDocuments()) return r;
            const std::string code = trim(b.CodeSynthese);
            l.reference = code;
            // One table serves all the codes of a sector, so it is calculated only for the first
            // line that needs it.
            auto montants = codesParSecteur.find(bloc);
            if (montants == codesParSecteur.end()) {
                TableMontantsLiasse table;
                if (Resultat r = TableMontantsLiasse::Calculer(ctx, m1, m2, int16_t(bloc), table)) return r;
                montants = codesParSecteur.emplace(bloc, std::move(table)).first;
            }
            realise = montants->second.Montant(code).courant;
            // A code found in no document still gives a row, but without a built key and outside
            // the groups, so no total includes it.
            if (const auto p = places.find(code); p != places.end()) {
                l.cle = std::string("S") + sens + deuxChiffres(p->second.document) + troisChiffres(p->second.ligne);
                Groupe& g = groupes[{p->second.document, sens}];
                g.present = true;
                g.budget += l.budget;
                g.realise += sens == 'D' ? realise : -realise;
            }
        } else {
            if (Resultat r = chargerGeneraux()) return r;
            // An account outside the plan becomes number 0 rather than reading past the end of the
            // vector.
            const int32_t numero = b.Compte >= 1 && std::size_t(b.Compte) <= plan.size()
                                       ? plan[std::size_t(b.Compte - 1)].Numero : 0;
            l.reference = formatCompte(numero);
            l.lien = EstCompteDetail(numero);
            realise = mouvementCompteEtSousComptes(ctx, plan, generaux, b.Compte, bloc, m1, m2);
            // Compared as text, "GD60" comes just before "GD601", so an account precedes those
            // beneath it.
            l.cle = std::string("G") + sens + l.reference;
            (sens == 'D' ? generalDebit : generalCredit) = true;
        }
        realise = ArrondirCentimes(realise);
        // Shown from the side of the line: a credit line with 500 of credits displays 500, not
        // -500.
        l.realise = sens == 'C' ? ArrondirCentimes(-realise) : realise;
        lignes.push_back(std::move(l));
    }

    // A title's key is the bare prefix of its group, and a prefix sorts before any longer text
    // that begins with it.
    auto titre = [&](std::string libelle, std::string cle) {
        LigneComparaisonBudget t;
        t.genre = GenreLigneBudget::Titre;
        t.libelle = std::move(libelle);
        t.cle = std::move(cle);
        t.avecMontants = false;
        lignes.push_back(std::move(t));
    };
    // The letters added to a total's key put it after its rows: "SD02" is the title, "SD02015" a
    // row and "SD02Z" the total, as digits sort before letters.
    auto total = [&](std::string libelle, std::string cle, const Groupe& g) {
        LigneComparaisonBudget t;
        t.genre = GenreLigneBudget::Total;
        t.libelle = std::move(libelle);
        t.cle = std::move(cle);
        t.budget = ArrondirCentimes(g.budget);
        t.realise = ArrondirCentimes(g.realise);
        lignes.push_back(std::move(t));
    };
    for (const char sens : {'D', 'C'}) {
        const auto g = groupes.find({0, sens});
        if (g == groupes.end()) continue;
        const std::string cote = sens == 'D' ? "(sens débit)" : "(sens crédit)";
        titre("COMPTES ANALYTIQUES " + cote, std::string("A") + sens);
        total("Total comptes analytiques " + cote, std::string("A") + sens + "ZZZZ", g->second);
    }
    if (generalDebit) titre("COMPTES GENERAUX (sens débit)", "GD");
    if (generalCredit) titre("COMPTES GENERAUX (sens crédit)", "GC");
    // Documents count from 1 because group 0 is the analytic one.
    for (std::size_t d = 1; d <= documents.size(); ++d)
        for (const char sens : {'D', 'C'}) {
            const auto g = groupes.find({int(d), sens});
            if (g == groupes.end()) continue;
            const std::string nom = trim(documents[d - 1].Nom) + (sens == 'D' ? " (sens débit)" : " (sens crédit)");
            const std::string cle = std::string("S") + sens + deuxChiffres(int(d));
            titre(nom, cle);
            total("Total " + nom, cle + "Z", g->second);
        }

    // Must stay last: titles and totals were appended after all the rows. The keys give analytic,
    // general, then synthesis lines, with credit before debit in each.
    trierParCle(lignes);
    return std::nullopt;
}
