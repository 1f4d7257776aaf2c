// The opening entries of a fiscal year: the balances carried into period 0 of
// the balance-sheet accounts (classes 1 to 5) become validated entries
// (piece "OUVERT") against the opening-balance account (role 89).
#pragma once
#include "common/erreur.h"

struct Contexte;

// 58 when the previous year is not closed, 59 when the chart has no account of
// role 89, 42 when no balance-sheet account carries a balance (the year stays
// without opening entries); refuses before any write when the entries would
// not fit in the year.
// On success the year has Ouverture "1", its balances are rebuilt from the
// lines and every fixed asset's depreciation is computed and posted.
[[nodiscard]] Resultat PasserEcrituresOuverture(Contexte& ctx);
