// Straight-line depreciation of the fixed assets for the current fiscal year,
// and the one ledger entry per asset and year that posts it (piece "I" and the
// asset number, dated at the year's end or at the disposal date).
#pragma once
#include "common/erreur.h"

#include <cstdint>
#include <string_view>
#include <vector>

struct Contexte;
struct Enr_Ecriture;
struct Enr_Immobilisation;

// Depreciation between two dates at a monthly rate on a 30/360 day count, both
// ends counted; an end equal to the year's start counts up to the day before.
// Not rounded: callers that store or post it round it to cents.
[[nodiscard]] double DotationProrata(const Contexte& ctx, std::string_view debut, std::string_view fin,
                                     double tauxMensuel);
// The days that DotationProrata counts (0 when the start is not before the end).
[[nodiscard]] int JoursProrata(const Contexte& ctx, std::string_view debut, std::string_view fin);

// The default depreciation of the current year for `immo`: from its service
// date (or the year's start) to the year's end (or its disposal date inside
// the year), rounded to cents and lowered so that the carried-in and earlier
// amounts plus this one do not pass the value.
[[nodiscard]] double DotationExerciceParDefaut(const Contexte& ctx, const Enr_Immobilisation& immo);
// The asset's depreciation entry in the loaded year (piece "I" and its
// number): `ecriture` 0 when there is none.
[[nodiscard]] Resultat ChercherEcritureDotation(const Contexte& ctx, int16_t numero, int32_t& ecriture,
                                                Enr_Ecriture& entete);
// True when a line of that entry carries a lettering code.
[[nodiscard]] Resultat EcritureDotationLettree(const Contexte& ctx, const Enr_Ecriture& entete, bool& lettree);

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

// CalculerDotationImmo on each asset of `numeros` (0 and unknown numbers are
// skipped), as one group of writes: the asset entries of the year are found
// in one pass and the date index is sorted once at the end.
[[nodiscard]] Resultat RecalculerDotationsImmo(Contexte& ctx, const std::vector<int16_t>& numeros);

// PasserEcritureDotation on every asset 1..NombreImmobilisations.
[[nodiscard]] Resultat PasserEcrituresDotation(Contexte& ctx);
