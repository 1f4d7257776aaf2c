// Rebuilding the balance files of a whole dossier from its entry lines, after
// a restore or a duplication (backups and copies carry no balance files).
#pragma once
#include "common/erreur.h"

#include <string>

struct Contexte;

// Rebuilds both balance files of fiscal year `exercice` of the dossier open
// in `ctx` (its identity in DossierCourant). Files are closed afterwards.
[[nodiscard]] Resultat RecalculerSoldesExercice(Contexte& ctx, int exercice);
// The same through a context of its own, so that the year loaded in `ctx`
// and its open files stay as they are: both balance files of year `exercice`
// emptied, then rebuilt. Within a group of writes of `ctx` (a closing) the
// rebuild is part of that group: made with it or not at all. The notices of
// the rebuild join ctx.AvisEnAttente.
[[nodiscard]] Resultat RecalculerSoldesExerciceAPart(Contexte& ctx, int exercice);
// The same for every fiscal year that has an end date (from 1, at most 99).
[[nodiscard]] Resultat RecalculerSoldesDossier(Contexte& ctx);
// Every year's balances rebuilt (RecalculerSoldesDossier) and on the disk,
// then the mark that asks for their rebuild removed; on failure the dossier
// keeps (or gets) the mark, so that the next opening rebuilds them.
[[nodiscard]] Resultat RecalculerSoldesMarques(Contexte& ctx);
// After a restore of dossier `suffixe`: the notes unpacked, the identity
// read and every year's balances rebuilt, on the disk when it succeeds. When
// the balances cannot be rebuilt the dossier is marked so that they are
// rebuilt at its next opening. What the notes archive held that can never be
// a note here is kept aside and its notice joins ctx.AvisEnAttente.
[[nodiscard]] Resultat TerminerRestauration(Contexte& ctx, const std::string& suffixe);
