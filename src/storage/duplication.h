// Duplication of an accounting dossier under a new suffix, plainly or
// converted from francs to euros (every stored amount divided by the euro
// rate). The copy is built in a temporary folder beside the source and only
// takes its name once complete; the balances of every fiscal year of the
// copy are rebuilt from its lines.
#pragma once
#include "common/erreur.h"

#include <filesystem>
#include <functional>
#include <string>

struct Contexte;

inline constexpr int kMsgDossierExisteDeja = 155;   // HP2: the target suffix is taken
inline constexpr int kMsgCopieImpossible = 157;     // HP2: a file of the copy failed
// HP2: the copy made and in place under its suffix, but the disk did not
// confirm its name (words: the new suffix, the file and reason).
inline constexpr int kHp2DuplicationNonConfirmee = 1199;
// HP2: the copy not made, a file of the source or of the copy that could not
// be read or written (words: the new suffix, the file and reason).
inline constexpr int kHp2DuplicationNonFaite = 1220;

// Rebuilds the balance files of fiscal year `exercice` of the dossier open in
// `ctx` from its lines (zeros, then every line added).
using RecalculSoldes = std::function<Resultat(Contexte& ctx, int exercice)>;
using Progression = std::function<void(int pourcent)>;

// Copies the dossier open in `ctx` (its SuffixeDossier and CheminDossier) to
// the suffix `nouveau`, dividing the amounts by `diviseur` (1 or the euro
// rate). Every file that it reads is read whole or the copy is not made: a
// file counts as missing only when it is not there, never when it cannot be
// opened, its status taken or its bytes read. On success the new dossier is
// on the disk under its name (every file of the copy synced before the
// rename, the program folder after) and the context points at it (files
// closed). On failure nothing of the copy is left and the context is
// unchanged; a failure of the system is said by kHp2DuplicationNonFaite. But
// for a failed sync of the program folder once the copy, whole, has its name,
// when it cannot be taken back: the copy stays in place and
// kHp2DuplicationNonConfirmee says it is made.
[[nodiscard]] Resultat DupliquerDossier(Contexte& ctx, const std::string& nouveau, double diviseur,
                                        const RecalculSoldes& reconstruire,
                                        const Progression& progression = {});
