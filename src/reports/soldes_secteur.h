// The chart of accounts in number order with the current sector's balance
// block of every account read once, so that a report that adds up a class or
// total account over everything beneath it works in memory instead of
// rereading the balance file for each level.
#pragma once
#include "common/erreur.h"
#include "ledger/soldes.h"
#include "storage/enr_plan.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Contexte;

struct CompteSoldes {
    int16_t index = 0;                      // record number in the chart file
    Enr_CompteGeneral compte;
    std::string numero;                     // the number as text ("401", "40100000")
    std::size_t finBranche = 0;             // one past the last following account whose number begins with `numero`
    std::array<double, kSlotsParBloc> montants{};   // block of the current sector; index 0 is slot 1
};

// Position k of OrdreComptesG (from 1) is element k - 1.
struct PlanSoldes {
    std::vector<CompteSoldes> comptes;
    // Sum of debits / credits of periods p1 to p2 over the account at `rang`
    // and every account beneath it (its branch).
    void sommerBranche(std::size_t rang, int p1, int p2, double& debits, double& credits) const;
    // The same for the account alone.
    void sommerCompte(std::size_t rang, int p1, int p2, double& debits, double& credits) const;
    // Position of the account whose number as text is exactly `numero`; npos when none.
    [[nodiscard]] std::size_t rangDe(std::string_view numero) const;
};

// Reads the chart (file 2) in the order OrdreComptesG and the block of
// SecteurCourant of each account in file 8. Accounts numbered 0 (free slots)
// are left out.
[[nodiscard]] Resultat LirePlanSoldes(const Contexte& ctx, PlanSoldes& plan);

// Months of the fiscal year: (month of the end - month of the start + 12) mod 12 + 1.
[[nodiscard]] int NombrePeriodes(const Contexte& ctx);
// The period (1 to 12) whose last day has the month and year of DateDuJour; 0 when none.
[[nodiscard]] int PeriodeDuMoisCourant(const Contexte& ctx);
