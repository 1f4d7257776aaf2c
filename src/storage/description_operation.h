// An operation of the dossier told by what its group of writes wrote, as
// its journal names it: for a user to know which one an undo took away.
#pragma once
#include <string>

struct Contexte;
struct JournalLu;

// The entries that the group of `journal` wrote, as the files of ctx's
// dossier show them now, or as they were before it (an entry it deleted or
// changed): "- journal, date, piece, amount" one a line; the files it changed
// when it wrote no entry.
[[nodiscard]] std::string DecrireOperation(const Contexte& ctx, const JournalLu& journal);
