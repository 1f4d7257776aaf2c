// The checks that an import of entries makes against the renames waiting
// (attentes_exterieures.h) before the rows of a file are loaded or posted:
// the waits of every dossier of the program folder are looked at, by the
// file's path and by what it holds, so that rows already posted are never
// posted again, whatever path the file is reached by (a medium mounted under
// another name, a copy, the dossier folder itself) and whatever dossier
// imports it. What cannot be read of a dossier's waits refuses the file.
#pragma once
#include "common/erreur.h"

#include <filesystem>

struct Contexte;

// HP2 messages of an import that meets a wait (words: the file imported, then
// the file whose wait it meets, or the dossier that waits): the file holds
// what a waiting import of another file read, its rows not posted again
// (the inclusion refused; the loading makes the wait's rename on it and says
// so); another dossier's import of it waits (by what it holds, or by its
// path, whatever it holds now); the damaged list of waits of the dossier may
// name it (second word: the list).
inline constexpr int kHp2ExterieurDejaPasse = 1250;
inline constexpr int kHp2ExterieurMisAJourIci = 1251;
inline constexpr int kHp2ExterieurAutreDossier = 1252;
inline constexpr int kHp2ExterieurAttentesEndommagees = 1254;
// Another dossier's waits (words: the file, the dossier): its list, or its
// journal, cannot be read; its list is damaged and may name the file; an
// interrupted import of its own, still in its journal until it is opened,
// may have posted the file's rows.
inline constexpr int kHp2ExterieurAttentesAutreIllisibles = 1283;
inline constexpr int kHp2ExterieurAttentesAutreEndommagees = 1284;
inline constexpr int kHp2ExterieurInterrompuAutreDossier = 1285;
// The dossiers of the program folder could not all be listed, so that their
// waits are not known (words: the file, the system's reason).
inline constexpr int kHp2ExterieurDossiersIllisibles = 1286;

enum class MomentImport {
    Chargement,   // the file is about to be read into the grid
    Inclusion,    // rows are about to be posted, and the file rewritten without them
};

// Before file `chemin` is loaded or its rows posted in the dossier of ctx,
// wherever it lies. Its own rename waiting in the dossier is finished first
// (or its wait said, and the file refused). A file that holds exactly what a
// waiting import of another file of the dossier read holds rows already
// posted: the loading makes that import's rename on it (the rows leave it,
// the wait stays for the other file) and says so, nothing loaded; the
// inclusion refuses. A file at a path that another dossier waits for, or
// holding what one of its waiting imports read, is refused, naming that
// dossier. A damaged list of waits refuses the files it may name (all of
// them when it may name any: PeutNommerToutFichier). A list that cannot be
// read, of this dossier or another, refuses every file. The file's content is
// read only when a wait of its length asks for it.
[[nodiscard]] Resultat ControlerAttentesImport(Contexte& ctx, const std::filesystem::path& chemin,
                                               MomentImport moment);
