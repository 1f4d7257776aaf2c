// The renames of imported files that wait (their rows posted, the file not yet
// rewritten without them) as an import meets them: before the rows of a file
// outside the dossier folder are loaded or posted, the waits of every dossier
// of the program folder are looked at, by the file's path and by what it
// holds, so that rows already posted are never posted again, whatever path
// the file is reached by (a medium mounted under another name, a copy) and
// whatever dossier imports it. And the end of the waits whose file is gone.
#pragma once
#include "common/erreur.h"

#include <filesystem>
#include <vector>

struct Contexte;

// HP2 messages of an import that meets a wait (words: the file imported, then
// the file whose wait it meets, or the dossier that waits): the file holds
// what a waiting import of another file read, its rows not posted again
// (the inclusion refused; the loading makes the wait's rename on it and says
// so); another dossier's import of it waits; the damaged list of waits of the
// dossier may name it (second word: the list).
inline constexpr int kHp2ExterieurDejaPasse = 1250;
inline constexpr int kHp2ExterieurMisAJourIci = 1251;
inline constexpr int kHp2ExterieurAutreDossier = 1252;
inline constexpr int kHp2ExterieurAttentesEndommagees = 1254;

enum class MomentImport {
    Chargement,   // the file is about to be read into the grid
    Inclusion,    // rows are about to be posted, and the file rewritten without them
};

// Before outside file `chemin` is loaded or its rows posted in the dossier of
// ctx. Its own rename waiting in the dossier is finished first (or its wait
// said, and the file refused). A file that holds exactly what a waiting
// import of another file of the dossier read holds rows already posted: the
// loading makes that import's rename on it (the rows leave it, the wait stays
// for the other file) and says so, nothing loaded; the inclusion refuses. A
// file holding what another dossier's waiting import read is refused, naming
// that dossier. A damaged list of waits refuses the files it may name
// (ListeAttentes): all of them when its names cannot all be read. The file's
// content is read only when a wait of its length asks for it.
[[nodiscard]] Resultat ControlerAttentesImport(Contexte& ctx, const std::filesystem::path& chemin,
                                               MomentImport moment);

// The waits of the dossier of ctx whose file is still not found, ended as the
// user asked (RepriseAttentes::CesserIntrouvables): their rows stay posted
// and those files are no longer rewritten. `avis` gets what the other waits
// tried on the way tell.
[[nodiscard]] Resultat CesserAttentesIntrouvables(Contexte& ctx, std::vector<Erreur>& avis);
