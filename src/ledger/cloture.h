// Closing a fiscal year for good: every entry validated, balances rebuilt, the
// result computed, one closing entry (piece "CLOTUR", period 13) per income or
// expense detail account and sector against the result account, and the year
// marked closed with its validation date at its end date.
#pragma once
#include "common/erreur.h"

struct Contexte;

// The four accounts the closing needs: classes 6 and 7 and the standard
// accounts of roles 12 and 129. Message 54 when one is missing.
[[nodiscard]] Resultat VerifierComptesCloture(const Contexte& ctx);

// Steps before the result is shown: validate every entry, compact the lines,
// rebuild the balances, and compute the result (credits - debits of classes 6
// and 7, periods 0 to 12; a profit when positive).
[[nodiscard]] Resultat PreparerCloture(Contexte& ctx, double& resultat);

// Posts the closing entries against the result account of `resultat`'s sign
// and marks the year closed. Refuses (before any write) when the entries would
// not fit in the year.
[[nodiscard]] Resultat PasserEcrituresCloture(Contexte& ctx, double resultat);

// Both, in order (for callers that show nothing in between).
[[nodiscard]] Resultat CloturerExercice(Contexte& ctx, double& resultat);
