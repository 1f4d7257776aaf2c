// The two small order files: the date index of a fiscal year (file 14, odd
// records the entries in date order, even records each entry's date offset)
// and the account order of the dossier (file 11, the chart in text order of
// the account numbers: 4, 40, 401, 40100000, 4011 ...).
#pragma once
#include "common/erreur.h"

#include <cstdint>

struct Contexte;

inline constexpr int16_t kModeRetrier = 1;       // re-sort the existing order
inline constexpr int16_t kModeReconstruire = 2;  // rebuild it from record order

// When `faire` is not 0: re-sorts (mode 1) or rebuilds from the entries
// (mode 2) the date index of the loaded year, then sets `faire` to 0.
[[nodiscard]] Resultat IndexerEcritures(Contexte& ctx, int16_t& faire, int16_t mode);
// The date index of the loaded year as a posting window may leave it when
// the program stops before the window re-sorts it (the entries saved
// meanwhile last), or as the roll-back of an interrupted posting leaves it:
// re-sorted (mode 1) when its entries are out of date order, rebuilt (mode
// 2) when its odd records are not every entry once; untouched when in order.
[[nodiscard]] Resultat RemettreIndexEnOrdre(Contexte& ctx);
// When `faire` is not 0: sorts OrdreComptesG into chart order (mode 1 from its
// content, mode 2 from record order), rewrites file 11 in one group of writes
// (the caller's when there is one), sets `faire` to 0. File 11 that shows the
// chart cut short (RefuserPlanCoupe) is not rewritten: the chart is named
// instead.
[[nodiscard]] Resultat TrierComptes(Contexte& ctx, int16_t& faire, int16_t mode);
// HP2 notice: the account order was damaged and has been rebuilt (words:
// the file, the damage).
inline constexpr int kHp2OrdreComptesReconstruit = 1148;
// HP2 notice, in its place when the order counted more accounts than the
// chart holds: rebuilt too, accounts may have been lost, which no file names
// (words: the file, the damage).
inline constexpr int kHp2ComptesPeutEtrePerdus = 1151;

// Reads file 11 into OrdreComptesG, rebuilding it first (mode 2) when it is
// shorter than the chart (accounts added since). An order that is no order
// of the chart (a half record, more records than the chart holds, a record
// listed twice or past the chart's end, accounts out of chart order) is
// damaged: the order being derived from the chart, it is rebuilt the same
// way, with a notice in AvisEnAttente once it is, which says that accounts
// may have been lost when it counted more accounts than the chart holds. An
// order that shows the chart cut short (RefuserPlanCoupe) refuses the chart,
// writing nothing.
// Needs file 2 open.
[[nodiscard]] Resultat ChargerOrdreComptesG(Contexte& ctx);
// The repair's rebuild of file 11 from record order, in one group of writes,
// OrdreComptesG with it; the notices of ChargerOrdreComptesG when the order
// was damaged. Needs file 2 open.
[[nodiscard]] Resultat ReconstruireOrdreComptesG(Contexte& ctx);
