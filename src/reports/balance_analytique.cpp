/*
 * Adds up the debits and credits of the analytic accounts over a range of periods, for the current
 * sector, and turns them into table rows and a page heading. CalculerBalanceA reads the account
 * records, then calls sommer for each one that has a reference; ResultatAnalytique needs no labels
 * and goes through the account numbers directly. Amounts are rounded to cents after each sum. A
 * failed read stops the calculation and its error is returned to the caller.
 */
#include "reports/balance_analytique.h"

#include "common/dates.h"
#include "common/texte.h"
#include "ledger/soldes.h"
#include "storage/contexte.h"
#include "storage/registre.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kFormat = "###,###,##0.00";

Resultat lireComptesA(const Contexte& ctx, std::vector<Enr_CompteAnalytique>& comptes)
{
    comptes.clear();
    if (ctx.NombreComptesA <= 0) return std::nullopt;
    std::string octets;
    if (Resultat r = ctx.fichier(Fic_ComptesAnalytiques).lireBloc(1, ctx.NombreComptesA, octets)) return r;
    constexpr std::size_t t = Disposition<Enr_CompteAnalytique>::taille;
    for (std::size_t i = 0; (i + 1) * t <= octets.size(); ++i)
        comptes.push_back(lire<Enr_CompteAnalytique>(std::string_view(octets).substr(i * t, t)));
    // Keeps the size equal to the account count even if fewer whole records were decoded, because
    // the index gives the account number: entry 0 is account 1.
    comptes.resize(std::size_t(ctx.NombreComptesA));
    return std::nullopt;
}

Resultat sommer(const Contexte& ctx, int16_t compte, int p1, int p2, double& debits, double& credits)
{
    std::array<double, kSlotsParBloc> slots{};
    debits = credits = 0.0;
    if (Resultat r = LireBlocSoldes(ctx, Fic_SoldesAnalytiques, compte, ctx.SecteurCourant, slots)) return r;
    // Periods are limited to 0 through 13, so a range of -1 to 14 adds the same slots as 0 to 13.
    // The range must be in ascending order; otherwise nothing is added. Slot numbers start at 1,
    // hence the -1 on the array index.
    for (int p = std::max(p1, 0); p <= std::min(p2, 13); ++p) {
        debits += slots[std::size_t(SlotDebit(p) - 1)];
        credits += slots[std::size_t(SlotCredit(p) - 1)];
    }
    debits = ArrondirCentimes(debits);
    credits = ArrondirCentimes(credits);
    return std::nullopt;
}

std::string montant(double v) { return FormaterNombre(ArrondirCentimes(v), kFormat); }   // never "-0,00"
std::string montantOuVide(double v) { return ArrondirCentimes(v) == 0.0 ? std::string() : montant(v); }

} // namespace

Resultat CalculerBalanceA(const Contexte& ctx, int p1, int p2, BalanceAnalytique& balance)
{
    balance = {};
    if (p2 < p1) std::swap(p1, p2);
    std::vector<Enr_CompteAnalytique> comptes;
    if (Resultat r = lireComptesA(ctx, comptes)) return r;
    double resultat = 0.0;
    for (std::size_t i = 0; i < comptes.size(); ++i) {
        const std::string reference = droiteSansBlancs(comptes[i].Reference);
        // An account with a blank reference adds neither a row nor an amount to the result.
        if (reference.empty()) continue;
        double d = 0.0, c = 0.0;
        if (Resultat r = sommer(ctx, int16_t(i + 1), p1, p2, d, c)) return r;
        resultat += c - d;
        // Debits and credits are tested separately, so an account with 50 on each side keeps its
        // row although its balance is zero.
        if (d != 0.0 || c != 0.0) balance.lignes.push_back({reference, droiteSansBlancs(comptes[i].Libelle), d, c});
    }
    // The stable sort leaves rows with equal references in account number order.
    std::stable_sort(balance.lignes.begin(), balance.lignes.end(),
                     [](const LigneBalanceA& a, const LigneBalanceA& b) { return a.reference < b.reference; });
    balance.resultat = ArrondirCentimes(resultat);
    return std::nullopt;
}

Resultat ResultatAnalytique(const Contexte& ctx, int p1, int p2, double& resultat)
{
    resultat = 0.0;
    double total = 0.0;
    for (int a = 1; a <= ctx.NombreComptesA; ++a) {
        double d = 0.0, c = 0.0;
        if (Resultat r = sommer(ctx, int16_t(a), p1, p2, d, c)) return r;
        total += c - d;
    }
    resultat = ArrondirCentimes(total);
    return std::nullopt;
}

std::vector<std::array<std::string, 6>> TableauBalanceA(const BalanceAnalytique& balance)
{
    std::vector<std::array<std::string, 6>> lignes;
    for (const LigneBalanceA& l : balance.lignes) {
        // Debits of 120 and credits of 200 give -80, printed as 80 in the credit balance column. A
        // zero net also goes there, as a formatted zero.
        const double net = ArrondirCentimes(l.debits - l.credits);
        lignes.push_back({l.reference, l.libelle, montantOuVide(l.debits), montantOuVide(l.credits),
                          net > 0 ? montant(net) : std::string(), net > 0 ? std::string() : montant(-net)});
    }
    // The sign is the reverse of the rows' net, being credits minus debits: a loss of 50 goes in
    // the debit column, a profit or zero in the credit column.
    const double r = balance.resultat;
    lignes.push_back({"", "Résultat analytique", "", "", r < 0 ? montant(-r) : std::string(),
                      r >= 0 ? montant(r) : std::string()});
    return lignes;
}

EnTeteBalance EnTeteBalanceA(const Contexte& ctx, int p1, int p2)
{
    // The periods are put in order first, since the last one decides whether the heading is
    // definitive; a validation date equal to its end is enough.
    if (p2 < p1) std::swap(p1, p2);
    const bool definitive = ctx.CleValidation >= CleDate(FinPeriode(ctx, p2));
    EnTeteBalance e;
    e.titre = "BALANCE ";
    e.titre += definitive ? "DEFINITIVE" : "PROVISOIRE";
    e.titre += " : COMPTES D'ANALYSE";
    e.periodes = "Balance du " + DebutPeriode(ctx, p1) + " au " + FinPeriode(ctx, p2);
    return e;
}
