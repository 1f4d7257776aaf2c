// The repair of an operation said made whose files no longer all hold what
// it wrote (storage that lost what it said flushed): kept where only files
// rebuilt from the others lack it, undone whole from its journal where it can
// be, and named to the user so that it can be made again.
#pragma once
#include "common/erreur.h"

#include <string>
#include <vector>

struct Contexte;

// HP2 message: an operation undone whole by the repair (words: the entries
// it wrote, as the files still show them, one a line; what became of its
// imported file, or nothing).
inline constexpr int kHp2OperationDefaite = 1332;

// What the repair did with such an operation.
enum class IssueGroupeEndommage {
    Garde,   // kept as the files hold it: the damage, if any is left, is named by the checks
    Defait,  // undone whole, said in ctx.AvisEnAttente
};

// The operation of the journal of ctx's dossier, found damaged by its
// opening: kept when every file that lacks it is one that the loading of a
// year rebuilds from the others (its balances, its date index); otherwise
// undone whole when every file can be put back as it was before it, and
// said; otherwise kept, the files that lost more than it wrote being damage
// that the checks name.
[[nodiscard]] Resultat ReparerGroupeEndommage(Contexte& ctx, IssueGroupeEndommage& issue);
