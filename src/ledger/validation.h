// Locking a fiscal year: the partial validation moves the year's validation
// date forward and validates every entry up to it; the validation of entries
// validates the entries of one journal over a date range.
#pragma once
#include "common/erreur.h"

#include <cstdint>
#include <string>

struct Contexte;

// A typed validation date as "dd/mm/yy": 35 when it is no date, 204 when it is
// not after the current validation date or outside the year.
[[nodiscard]] Resultat ControlerDateValidation(const Contexte& ctx, const std::string& saisie, std::string& date);

// Validates the year up to `date` (checked by ControlerDateValidation): posts
// every fixed asset's depreciation, compacts the lines, stores the date
// (CleValidation) and marks every entry dated up to it as validated.
[[nodiscard]] Resultat ValiderExerciceJusquAu(Contexte& ctx, const std::string& date);

// Which box of the validation-of-entries dialog holds the fault.
enum class ChampValidation { Aucun, Debut, Fin };

// Checks the two dates of the validation of entries (35, 204, start first),
// reformats them and swaps them when the end comes before the start.
[[nodiscard]] Resultat ControlerPeriodeValidation(const Contexte& ctx, std::string& debut, std::string& fin,
                                                  ChampValidation& fautif, bool& echangees);

// Marks as validated the entries of journal `journal` dated from `debut` to
// `fin` (checked dates); `nombre` receives how many were newly validated.
[[nodiscard]] Resultat ValiderEcrituresJournal(Contexte& ctx, int16_t journal, const std::string& debut,
                                               const std::string& fin, int& nombre);
