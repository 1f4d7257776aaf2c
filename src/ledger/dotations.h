// Straight-line depreciation of the fixed assets for the current fiscal year,
// and the one ledger entry per asset and year that posts it (piece "I" and the
// asset number, dated at the year's end or at the disposal date).
#pragma once
#include "common/erreur.h"

#include <cstdint>
#include <string_view>

struct Contexte;

// Depreciation between two dates at a monthly rate on a 30/360 day count, both
// ends counted; an end equal to the year's start counts up to the day before.
// Not rounded: callers that store or post it round it to cents.
[[nodiscard]] double DotationProrata(const Contexte& ctx, std::string_view debut, std::string_view fin,
                                     double tauxMensuel);
// The days that DotationProrata counts (0 when the start is not before the end).
[[nodiscard]] int JoursProrata(const Contexte& ctx, std::string_view debut, std::string_view fin);

// Recomputes the current year's depreciation of asset `numero`, rounded to
// cents and capped so that the cumulated depreciation does not pass the value,
// stores it and posts it; when the entry cannot be written the asset record is
// put back as it was.
[[nodiscard]] Resultat CalculerDotationImmo(Contexte& ctx, int16_t numero);

// Writes, or rewrites in place, the depreciation entry of asset `numero` from
// the amount stored for the current year. `ecrite` is 1 when it was written,
// 0 when it was left alone (no opening entries, year fully validated, entry
// lettered or validated, asset disposed before the year).
[[nodiscard]] Resultat PasserEcritureDotation(Contexte& ctx, int16_t numero, int16_t& ecrite);

// PasserEcritureDotation on every asset 1..NombreImmobilisations.
[[nodiscard]] Resultat PasserEcrituresDotation(Contexte& ctx);
