// The opening entries of a fiscal year: the balances carried into period 0 of
// the balance-sheet accounts (classes 1 to 5) become validated entries
// (piece "OUVERT") against the opening-balance account (role 89).
#pragma once
#include "common/erreur.h"

struct Contexte;

// Catalogue notice: no balance-sheet account carried a balance, so no entry
// was posted; the year is marked as having its opening entries all the same.
inline constexpr int kMsgAucunSoldeAReporter = 42;

// 58 when the previous year is not closed, 59 when the chart has no account of
// role 89; refuses before any write when the entries would not fit in the year.
// On success the year has Ouverture "1", its balances are rebuilt from the
// lines (no carry any more) and every fixed asset's depreciation is computed
// and posted. `ecrituresPassees` receives the number of entries posted: 0
// when no balance-sheet account carried a balance (show
// kMsgAucunSoldeAReporter). The previous year is closed by then, so nothing
// could ever need carrying again: the year is marked all the same, and can
// be validated and closed.
[[nodiscard]] Resultat PasserEcrituresOuverture(Contexte& ctx, int& ecrituresPassees);
