// Reading the blocks and writing the period-0 slots of the loaded year's general balances, the
// carry-forward of the previous year's balances, the whole rebuild of a year's balances, and
// the whole chart as the year-end work walks it.
#pragma once
#include "common/erreur.h"
#include "ledger/comptes.h"   // LirePlanComptable, EstCompteDetail
#include "ledger/soldes.h"    // TailleSoldes
#include "storage/enr_plan.h"

#include <cstdint>
#include <filesystem>
#include <vector>

struct Contexte;

// Slots 1..30 of one block of one account of file 8 (zeros past the end).
[[nodiscard]] Resultat LireSoldesCompte(const Contexte& ctx, int16_t compte, int16_t bloc, std::vector<double>& slots);
// Slots 1 and 2 (period 0) of one block of one account of file 8.
[[nodiscard]] Resultat EcrirePeriodeZero(Contexte& ctx, int compte, int bloc, double debit, double credit);
// HP2 notice: a balance file did not fit its year's lines and was rebuilt
// from them (words: the file, what was wrong with it).
inline constexpr int kHp2SoldesRecalcules = 1150;
// That notice for `fichier` found as `etat` (`present` false: missing), of
// `octets` bytes where `attendus` were expected.
[[nodiscard]] Erreur AvisSoldesRecalcules(const std::filesystem::path& fichier, bool present, TailleSoldes etat,
                                          int64_t octets, int64_t attendus);

// Period 0 of every detail account and sector block of the loaded year's general balances =
// the whole balance of the previous year (periods 0 to 13) as its general balance file holds
// it. That file is derived from the previous year's lines: missing, or not laid out for the
// chart and the sector count, it is first rebuilt from them (through a context of its own, so
// that the loaded year stays as it is; with, before it, the years whose balances it carries in
// turn; within the group of writes under way, when there is one), and named in AvisEnAttente
// unless it was only short of accounts added since. Only
// when the previous year's entry and line files are both missing too does it count as zero:
// period 0 is then written with zeros, never left as an earlier carry put it. Nothing is
// written for the first year.
[[nodiscard]] Resultat ReporterSoldesPrecedents(Contexte& ctx);
// Rebuilds both balance files of year NumeroExercice (its lines, the chart files and the two
// balance files open): zeros, every line of the year added back, then, while the year has no
// opening entries, the previous year's balances carried into period 0. Every rebuild goes
// through here, so that none wipes a carry-forward that no entry backs yet; a caller that
// rebuilds several years does them in ascending order.
[[nodiscard]] Resultat ReconstruireSoldes(Contexte& ctx);
// Debits and credits of periods `de` to `a` of a block.
void SommerPeriodes(const std::vector<double>& slots, int de, int a, double& debits, double& credits);

