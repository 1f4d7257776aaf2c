/*
 * Turns account balances into the screen rows, the printed table and the page headings of the
 * general trial balance. Criteria must pass through VerifierCriteresBalance first, because the
 * range filter compares texts against bounds of 8 characters. Both calculations then walk the plan
 * in its own order, keep the accounts of the range and ask sommerBranche for the debits and
 * credits of each branch. Amounts are rounded to the cent before they are tested, netted or added.
 */
#include "reports/balance_generale.h"

#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "reports/soldes_secteur.h"
#include "storage/contexte.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr const char* kFormat = "###,###,##0.00";
constexpr int kMessageNonNumerique = 200;
constexpr int kMessageCompteIncorrect = 26;

// Gives exactly 8 characters, padding short texts and cutting long ones, so that comparing two
// results as texts orders them as numbers.
std::string complete(std::string texte, char c)
{
    if (texte.size() < 8) texte.append(8 - texte.size(), c);
    return texte.substr(0, 8);
}

// The account text as a whole number without leading zeros; nullopt when it
// is not a number, 0 when below 1.
std::optional<ErreurCriteres> normaliser(std::string& texte, ChampCritere champ)
{
    // The cut comes before the blanks are removed, so at most 8 typed characters count. The
    // caller's text is rewritten here even when a check below fails.
    texte = sansBlancs(texte.substr(0, std::min<std::size_t>(texte.size(), 8)));
    if (!EstNumerique(texte)) return ErreurCriteres{Erreur{kMessageNonNumerique, {}, {}}, champ};
    const int64_t valeur = int64_t(std::floor(ValeurNombre(texte)));
    if (valeur < 1) return ErreurCriteres{Erreur{kMessageCompteIncorrect, {}, {}}, champ};
    texte = std::to_string(valeur);
    return std::nullopt;
}

std::string montant(double v) { return FormaterNombre(ArrondirCentimes(v), kFormat); }   // never "-0,00"
// Tests the amount as it would be shown: 0.004 rounds to 0.00 and counts as nothing.
bool nonNul(double v) { return ArrondirCentimes(v) != 0.0; }

} // namespace

// The start is checked first, so it is the one reported when both texts are wrong. On an error the
// periods are left as they were.
std::optional<ErreurCriteres> VerifierCriteresBalance(CriteresBalance& c)
{
    if (auto e = normaliser(c.compteIni, ChampCritere::CompteIni)) return e;
    if (auto e = normaliser(c.compteFin, ChampCritere::CompteFin)) return e;
    // Padded before they are compared: "401" to "4" is 40100000 to 49999999,
    // while the typed texts alone would compare the other way round.
    if (complete(c.compteIni, '0') > complete(c.compteFin, '9')) std::swap(c.compteIni, c.compteFin);
    // The exchange above works on the unpadded texts, so each one gets the padding of its new
    // side: "5" to "4" becomes 40000000 to 59999999.
    c.compteIni = complete(c.compteIni, '0');
    c.compteFin = complete(c.compteFin, '9');
    if (c.periodeFin < c.periodeDebut) std::swap(c.periodeDebut, c.periodeFin);
    return std::nullopt;
}

bool CompteDansPlage(const std::string& numero, const CriteresBalance& c)
{
    // With 40100000 to 49999999, "401" is in, being 40100000 once padded, but "4" is out, since
    // 40000000 lies below the start.
    return complete(numero, '0') >= c.compteIni && numero <= c.compteFin;
}

std::vector<LigneBalanceG> CalculerBalanceG(const PlanSoldes& plan, const CriteresBalance& criteres)
{
    std::vector<LigneBalanceG> lignes;
    for (std::size_t k = 0; k < plan.comptes.size(); ++k) {
        const CompteSoldes& cs = plan.comptes[k];
        if (!CompteDansPlage(cs.numero, criteres)) continue;
        double d = 0.0, c = 0.0;
        plan.sommerBranche(k, criteres.periodeDebut, criteres.periodeFin, d, c);
        d = ArrondirCentimes(d);
        c = ArrondirCentimes(c);
        // A row goes only when both sides are nil; 100 of debits against 100 of credits stays,
        // although its balance is 0.
        if (std::abs(d) < 0.005 && std::abs(c) < 0.005) continue;
        const int32_t n = cs.compte.Numero;
        lignes.push_back({n, n >= 10000000 ? NumeroCompteCourt(n) : cs.numero, droiteSansBlancs(cs.compte.Libelle),
                          d, c});
    }
    return lignes;
}

ImpressionBalanceG CalculerImpressionBalanceG(const Contexte& ctx, const PlanSoldes& plan,
                                              const CriteresBalance& criteres)
{
    ImpressionBalanceG r;
    const int p1 = criteres.periodeDebut, p2 = criteres.periodeFin;
    r.variation = p1 > 0;
    if (r.variation)
        r.entetes = {"Comptes", "Au " + FinPeriode(ctx, p1 - 1), "Variation DB", "Variation CR",
                     "Au " + FinPeriode(ctx, p2)};
    else
        r.entetes = {"Comptes", "Cumul débits", "Cumul crédits", "Solde débit", "Solde Crédit"};

    double to = 0.0, td = 0.0, tc = 0.0, tsd = 0.0, tsc = 0.0;
    for (std::size_t k = 0; k < plan.comptes.size(); ++k) {
        const CompteSoldes& cs = plan.comptes[k];
        if (!CompteDansPlage(cs.numero, criteres)) continue;
        double d0 = 0.0, c0 = 0.0, d = 0.0, c = 0.0;
        // The two sums meet without overlapping: for periods 4 to 6 the opening balance takes 0 to
        // 3 and the movements take 4 to 6.
        if (p1 > 0) plan.sommerBranche(k, 0, p1 - 1, d0, c0);
        plan.sommerBranche(k, p1, p2, d, c);
        d0 = ArrondirCentimes(d0);
        c0 = ArrondirCentimes(c0);
        d = ArrondirCentimes(d);
        c = ArrondirCentimes(c);
        const double a = ArrondirCentimes(d0 - c0);
        const double net = ArrondirCentimes(d - c);
        // Only 8-digit accounts enter the totals. A shorter number already sums its whole branch
        // and would count the same amounts again.
        if (cs.numero.size() == 8) {
            to += a;
            td += d;
            tc += c;
            // Debit and credit balances are totalled apart, so they do not cancel out: nets of 80
            // and -50 give 80 and 50.
            if (net > 0) tsd += net;
            if (net < 0) tsc -= net;
        }
        if (!nonNul(d0) && !nonNul(c0) && !nonNul(d) && !nonNul(c)) continue;
        LigneImpressionBalance l;
        l.chiffres = int(cs.numero.size());
        l.libelle = std::string(cs.numero.size() - 1, ' ') + cs.numero + " - " + droiteSansBlancs(cs.compte.Libelle);
        if (r.variation) {
            if (nonNul(a)) l.montants[0] = montant(a);
            if (net > 0) l.montants[1] = montant(net);
            else if (net < 0) l.montants[2] = montant(-net);
            // The closing balance is written even when it is zero, unlike the other three columns:
            // 1000 before and a net of -200 give 800.
            l.montants[3] = montant(ArrondirCentimes(a + net));
        } else {
            if (nonNul(d)) l.montants[0] = montant(d);
            if (nonNul(c)) l.montants[1] = montant(c);
            if (net > 0) l.montants[2] = montant(net);
            else if (net < 0) l.montants[3] = montant(-net);
        }
        r.lignes.push_back(std::move(l));
    }
    LigneImpressionBalance totaux;
    totaux.chiffres = 2;
    totaux.totaux = true;
    totaux.libelle = "TOTAUX";
    // Adding many rounded doubles leaves tiny binary remainders, so the sums are rounded again
    // before use.
    to = ArrondirCentimes(to);
    td = ArrondirCentimes(td);
    tc = ArrondirCentimes(tc);
    if (r.variation)
        totaux.montants = {montant(to), montant(td), montant(tc), montant(ArrondirCentimes(to + td - tc))};
    else
        totaux.montants = {montant(td), montant(tc), montant(ArrondirCentimes(tsd)), montant(ArrondirCentimes(tsc))};
    r.lignes.push_back(std::move(totaux));
    return r;
}

EnTeteBalance EnTeteBalanceG(const Contexte& ctx, const CriteresBalance& c)
{
    // With a last period above 0, the balance is definitive once validation reaches the end date
    // of that period; for the opening alone, the Ouverture flag of the year decides.
    const bool definitive = c.periodeFin > 0 ? ctx.CleValidation >= CleDate(FinPeriode(ctx, c.periodeFin))
                                             : ctx.ExerciceCourant.Ouverture == "1";
    EnTeteBalance e;
    e.titre = "BALANCE ";
    e.titre += definitive ? "DEFINITIVE" : "PROVISOIRE";
    e.titre += " : COMPTES GENERAUX";
    if (c.periodeDebut > 0)
        e.periodes = "Balance du " + DebutPeriode(ctx, c.periodeDebut) + " au " + FinPeriode(ctx, c.periodeFin) +
                     " *** Hors écritures de clôture";
    else if (c.periodeFin > 0)
        e.periodes = "Balance au " + FinPeriode(ctx, c.periodeFin) + " *** Hors écritures de clôture";
    else
        e.periodes = "Balance au " + ctx.ExerciceCourant.DateDebut + " : Reports à nouveau";
    e.comptes = "Du compte " + c.compteIni + " au compte " + c.compteFin;
    return e;
}
