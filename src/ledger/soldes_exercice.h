// Reading the blocks and writing the period-0 slots of the loaded year's general balances, and
// the whole chart as the year-end work walks it.
#pragma once
#include "common/erreur.h"
#include "ledger/comptes.h"   // LirePlanComptable, EstCompteDetail
#include "storage/enr_plan.h"

#include <cstdint>
#include <vector>

struct Contexte;

// Slots 1..30 of one block of one account of file 8 (zeros past the end).
[[nodiscard]] Resultat LireSoldesCompte(const Contexte& ctx, int16_t compte, int16_t bloc, std::vector<double>& slots);
// Slots 1 and 2 (period 0) of one block of one account of file 8.
[[nodiscard]] Resultat EcrirePeriodeZero(Contexte& ctx, int compte, int bloc, double debit, double credit);
// Debits and credits of periods `de` to `a` of a block.
void SommerPeriodes(const std::vector<double>& slots, int de, int a, double& debits, double& credits);

