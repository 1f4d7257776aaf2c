// An operation of the dossier told by what its group of writes wrote, as
// its journal names it: for a user to know which one an undo took away.
#pragma once
#include "common/erreur.h"

#include <string>

struct Contexte;
struct JournalLu;

// The entries that the group of `journal` wrote, as the files of ctx's
// dossier show them now, or as they were before it (an entry it deleted or
// changed), into `texte`: "- journal, date, piece, amount" one a line; the
// files it changed when it wrote no entry. A file that cannot be read is the
// failure returned: the operation is never named from a part of its files.
[[nodiscard]] Resultat DecrireOperation(const Contexte& ctx, const JournalLu& journal, std::string& texte);
