/*
 * Loads the chart with the balances of the current sector, and maps the year's dates to period
 * numbers. LirePlanSoldes keeps the accounts in number order and stores where each branch ends, so
 * that sommerBranche adds a run of neighbours without comparing numbers. Those ends are positions
 * in `comptes`, so the list must not be reordered or cut after loading.
 */
#include "reports/soldes_secteur.h"

#include "ledger/soldes_exercice.h"
#include "storage/contexte.h"
#include "storage/registre.h"

#include <bit>

#include <cstring>
#include <algorithm>
#include <string>

namespace {

static_assert(std::endian::native == std::endian::little, "balance slots are little-endian doubles");

// Takes the month from "dd/mm/yy": "01/09/24" gives 9. A text too short to hold a month gives 0.
int moisDe(std::string_view date)
{
    if (date.size() < 5) return 0;
    return (date[3] - '0') * 10 + (date[4] - '0');
}

} // namespace

// Sets the two totals afresh instead of adding to them, which is why sommerBranche collects each
// account in locals first. Periods are cut to 0 to 13, and `rang` must be a valid position.
void PlanSoldes::sommerCompte(std::size_t rang, int p1, int p2, double& debits, double& credits) const
{
    debits = 0.0;
    credits = 0.0;
    const auto& s = comptes[rang].montants;
    for (int p = std::max(p1, 0); p <= std::min(p2, 13); ++p) {
        debits += s[std::size_t(SlotDebit(p) - 1)];
        credits += s[std::size_t(SlotCredit(p) - 1)];
    }
}

void PlanSoldes::sommerBranche(std::size_t rang, int p1, int p2, double& debits, double& credits) const
{
    debits = 0.0;
    credits = 0.0;
    for (std::size_t j = rang; j < comptes[rang].finBranche; ++j) {
        double d = 0.0, c = 0.0;
        sommerCompte(j, p1, p2, d, c);
        debits += d;
        credits += c;
    }
}

std::size_t PlanSoldes::rangDe(std::string_view numero) const
{
    for (std::size_t k = 0; k < comptes.size(); ++k)
        if (comptes[k].numero == numero) return k;
    return std::string::npos;
}

Resultat LirePlanSoldes(const Contexte& ctx, PlanSoldes& plan)
{
    plan.comptes.clear();
    std::vector<Enr_CompteGeneral> fichier;
    if (Resultat r = LirePlanComptable(ctx, fichier)) return r;
    plan.comptes.reserve(fichier.size());
    // The blocks of every account in one read: one system call instead of one
    // per account (the whole file is a few megabytes at most).
    const int blocs = ctx.DossierCourant.MaxSecteurs + 1;
    const FichierDonnees& soldes = ctx.fichier(Fic_SoldesGeneraux);
    std::string octets;
    if (soldes.estOuvert() && !fichier.empty())
        if (Resultat r = soldes.lireBloc(1, int64_t(fichier.size()) * kSlotsParBloc * blocs, octets)) return r;
    for (int k = 1; k <= ctx.NombreComptesG; ++k) {
        const int16_t i = ctx.OrdreComptesG[std::size_t(k)];
        // Entries without a usable record or number are skipped, so a position in `plan.comptes`
        // can differ from the rank in OrdreComptesG.
        if (i < 1 || std::size_t(i) > fichier.size() || fichier[std::size_t(i - 1)].Numero <= 0) continue;
        CompteSoldes c;
        c.index = i;
        c.compte = fichier[std::size_t(i - 1)];
        c.numero = std::to_string(c.compte.Numero);
        if (ctx.SecteurCourant >= 0 && ctx.SecteurCourant < blocs && !octets.empty()) {
            // Slot addresses start at 1, hence the subtraction before converting to bytes.
            const std::size_t debut =
                std::size_t(AdresseSolde(blocs - 1, i, ctx.SecteurCourant, 1) - 1) * sizeof(double);
            std::memcpy(c.montants.data(), octets.data() + debut, sizeof(double) * kSlotsParBloc);
        }
        plan.comptes.push_back(std::move(c));
    }
    // The order is by number as text, so an account's branch is the run of
    // following accounts whose number begins with its own.
    const std::size_t n = plan.comptes.size();
    // For "4", "41", "411", "42" the ends are 4, 3, 3 and 4: each is the position just after the
    // branch.
    for (std::size_t k = 0; k < n; ++k) {
        const std::string& prefixe = plan.comptes[k].numero;
        std::size_t j = k + 1;
        while (j < n && plan.comptes[j].numero.starts_with(prefixe)) ++j;
        plan.comptes[k].finBranche = j;
    }
    return std::nullopt;
}

// Adding 12 before the modulo handles a year that crosses December: September to August gives (8 -
// 9 + 12) % 12 + 1 = 12, October to December gives 3.
int NombrePeriodes(const Contexte& ctx)
{
    return (moisDe(ctx.ExerciceCourant.DateFin) - moisDe(ctx.ExerciceCourant.DateDebut) + 12) % 12 + 1;
}

// Compares the "mm/yy" part of today with that of each period's end, so the year counts as well as
// the month; 0 means that no period matches.
int PeriodeDuMoisCourant(const Contexte& ctx)
{
    if (ctx.DateDuJour.size() < 8) return 0;
    const std::string_view moisAn = std::string_view(ctx.DateDuJour).substr(3, 5);
    for (int p = 1; p <= 12; ++p) {
        const std::string fin = FinPeriode(ctx, p);
        if (fin.size() >= 8 && std::string_view(fin).substr(3, 5) == moisAn) return p;
    }
    return 0;
}
