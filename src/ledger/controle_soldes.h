// The balance files met at the opening of a fiscal year. They are read
// straight into the balances that the windows show, so a slot that holds no
// amount (random bytes, NaN, infinities, 22-digit values) is damage: the
// opening names the file and offers the rebuild of the balances from the
// lines instead of showing it.
#pragma once
#include "common/erreur.h"
#include "storage/controle_enregistrements.h"

#include <cstdint>
#include <vector>

struct Contexte;

// HP2 question: a balance file is damaged, rebuild the balances? (words:
// the file, the damage).
inline constexpr int kHp2SoldesEndommages = 1149;

// The largest amount a slot can hold: every line of 99 fiscal years, each at
// the largest amount an entry line takes, carried from year to year.
inline constexpr double kSoldeMax = 99.0 * 32767.0 * 999999999.99;

// The balance files that opening year `numero` reads: its general and
// analytic balances and, while the year carries the previous one's balances
// forward, the previous year's general balances. A slot that is not a finite
// amount within kSoldeMax, or a length that is no whole number of slots, is
// damage (the first one of each file). A missing file is sound. Reads only.
[[nodiscard]] Resultat ControlerSoldesExercice(Contexte& ctx, int16_t numero, std::vector<Dommage>& dommages);

// The same as the error that refuses the opening: kHp2SoldesEndommages
// naming the first damage; nothing when the files are sound.
[[nodiscard]] Resultat ControlerSoldesOuverture(Contexte& ctx, int16_t numero);

// Runs before the preparation of year NumeroExercice writes anything. With
// damaged balance files: refused with kHp2SoldesEndommages naming the first,
// nothing written, unless `recalculer` (the user asked for the rebuild);
// then the year's damaged files are emptied, for the preparation to size
// them again and rebuild them from the lines, and a damaged file of the
// previous year is rebuilt from that year's lines (with, before it, the
// damaged files of the years whose balances it carries forward).
[[nodiscard]] Resultat PreparerSoldesOuverture(Contexte& ctx, bool recalculer);
