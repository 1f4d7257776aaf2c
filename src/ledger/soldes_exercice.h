// Reading the blocks and writing the period-0 slots of the loaded year's general balances, the
// carry-forward of the previous year's balances, the whole rebuild of a year's balances, and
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
// Period 0 of every detail account and sector block of the loaded year's general balances =
// the whole balance of the previous year (periods 0 to 13) as its file stands on disk. Nothing
// is written when there is no previous year or its balance file is missing: period 0 then
// keeps what the year's own lines put there.
[[nodiscard]] Resultat ReporterSoldesPrecedents(Contexte& ctx);
// Rebuilds both balance files of year NumeroExercice (its lines, the chart files and the two
// balance files open): zeros, every line of the year added back, then, while the year has no
// opening entries, the previous year's balances carried into period 0. Every rebuild goes
// through here, so that none wipes a carry-forward that no entry backs yet; a caller that
// rebuilds several years does them in ascending order.
[[nodiscard]] Resultat ReconstruireSoldes(Contexte& ctx);
// Debits and credits of periods `de` to `a` of a block.
void SommerPeriodes(const std::vector<double>& slots, int de, int a, double& debits, double& credits);

