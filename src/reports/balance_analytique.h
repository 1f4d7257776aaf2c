// The trial balance of the analytic accounts (BalanceA) and the analytic
// result of a range of months: credits minus debits of every analytic account
// in the current sector, a profit being on the credit side.
#pragma once
#include "common/erreur.h"
#include "reports/balance_generale.h"

#include <array>
#include <string>
#include <vector>

struct Contexte;

struct LigneBalanceA {
    std::string reference;   // right-trimmed
    std::string libelle;     // right-trimmed
    double debits = 0.0;
    double credits = 0.0;
};
struct BalanceAnalytique {
    std::vector<LigneBalanceA> lignes;   // sorted on the reference
    double resultat = 0.0;               // credits minus debits of every account
};

// Periods p1 to p2 (months, exchanged when reversed): a row for each account
// with a debit or a credit, and the result over all of them.
[[nodiscard]] Resultat CalculerBalanceA(const Contexte& ctx, int p1, int p2, BalanceAnalytique& balance);

// The analytic result of periods p1 to p2 in SecteurCourant, summed over
// analytic accounts 1 to NombreComptesA.
[[nodiscard]] Resultat ResultatAnalytique(const Contexte& ctx, int p1, int p2, double& resultat);

// The printed table: code, label, debits, credits (empty when zero), debit
// balance, credit balance; the last row is "Résultat analytique".
[[nodiscard]] std::vector<std::array<std::string, 6>> TableauBalanceA(const BalanceAnalytique& balance);

// Heading of a printed page: "DEFINITIVE" once the validation date reaches the
// end of the last month; no account line.
[[nodiscard]] EnTeteBalance EnTeteBalanceA(const Contexte& ctx, int p1, int p2);
