// The notes archive of a dossier: every ".txt" file of the dossier folder is
// packed into "NOTES_61.<suffix>" when the dossier is left and unpacked when
// it is opened. Each file starts with a line "<file>" + its name; every line
// ends with CR LF. A text line that itself begins with "<file>" (or with
// "<<file>", and so on) is written with one more "<" in front and read back
// without it, so a note can never be taken for the start of another file.
//
// One rule tells both which notes "have their file": a note has its file
// when its name in the folder is a regular file (or a link to one). That
// file is the newer copy of the archive's first entry of that name: the
// packing takes it and the unpacking leaves it, and both drop that archived
// copy, never a later entry of the name. A name taken by anything else (a
// folder, a dangling link) holds no note: the packing keeps the archived
// copy, and the unpacking stops, the archive whole, until the name is freed.
//
// What can never be a note's file here is never dropped either: lines
// before the first header (a damaged header), an entry whose name is not a
// plain ".txt" name of the folder ("../x", "sous/x", an absolute path), a
// name too long for a file or that the disk refuses, a second note of the
// same name. The packing copies it into the new archive as it stands (a
// second note after its name's file, which stays the first); the unpacking
// writes every other note, then sets the archive aside whole under a name of
// its own (kFinArchiveConservee) instead of deleting it, and says so
// (kHp2NotesEcartees): the dossier opens, and the text stays in its folder.
//
// A stop at any point of either (a crash, a power cut) loses no note: each
// one is at every moment whole as its ".txt" file or in the archive that the
// next unpacking reads. The working files of a run ("NOTES_61.<suffix>."
// followed by anything and "~") never hold a note that is not elsewhere; the
// next run removes them, except the notes that a stopped unpacking had
// already written whole, which the next one takes as they are.
//
// A failure is given as the message of its operation, naming the archive
// by the name it bears on the disk then, and the file and reason that
// stopped it; the notes are then all where they were (files, archive), none
// lost.
#pragma once
#include "common/erreur.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

[[nodiscard]] std::filesystem::path CheminArchiveNotes(const std::filesystem::path& cheminDossier,
                                                       const std::string& suffixe);
// Messages of a failed packing and unpacking (words: the archive's name, the
// file and reason that stopped it).
inline constexpr int kHp2NotesNonRegroupees = 1191;
inline constexpr int kHp2NotesNonExtraites = 1192;
// Message of an unpacking that left in the archive what can never be a note
// here (words: the name the archive is kept under, what was left out).
inline constexpr int kHp2NotesEcartees = 1184;
// What the name of an archive kept aside ends with (then "-2", "-3"...).
inline constexpr const char* kFinArchiveConservee = ".conserve";

// Packs the ".txt" files of the folder into the archive and deletes them.
// When an archive is already there (a run that was stopped), the new one
// holds its entries but the notes that have a file, then every file, then
// the later entries of those files' names; it is written beside
// it, made durable and renamed over it before any file is deleted. Nothing
// when there is no ".txt" file. A roll-back waiting in the folder is made
// first; while it cannot be, its failure is returned (kHp2AnnulationEnAttente,
// ReprendreAnnulationsDuDossier) and nothing is packed. On failure
// (kHp2NotesNonRegroupees) every note stays as it was, the files in place.
[[nodiscard]] Resultat RegrouperNotes(const std::filesystem::path& cheminDossier, const std::string& suffixe);
// Unpacks every note of the archive that has no file in the folder, then
// deletes the archive once they are all durably there. When the archive
// holds anything else (see above), it is set aside instead, and `ecartees`
// receives the notice that names it and what it keeps: the caller shows it.
// Without an archive, only the working files of a stopped run are removed.
// On failure (kHp2NotesNonExtraites) the archive stays whole under its name,
// but when the disk did not confirm its set-aside and it could not take its
// name back: the failure then names it as it is set aside, and `ecartees`
// holds its notice too, to be shown with the failure.
[[nodiscard]] Resultat ExtraireNotes(const std::filesystem::path& cheminDossier, const std::string& suffixe,
                                     std::optional<Erreur>& ecartees);

// Called before each change that packing or unpacking makes to the folder (a
// file created, written, renamed or removed); null in the program. A test
// stops a run there to check that no point of it loses a note.
inline void (*crochetEtapeNotes)() = nullptr;
