// The notes of a customer, member or donor: one text file per code in the
// dossier folder, "<commercial code> - <code>.txt", started from the
// dossier's template "MASQU_62.<commercial code>" (or HP2 message 54). The
// notes typed for a record not yet created go to "<code> - New.txt" and
// become the new code's with the group of writes that saves the record.
#pragma once
#include "common/erreur.h"

#include <filesystem>
#include <string>
#include <string_view>

struct Contexte;

inline constexpr std::string_view kCodeNoteNouveau = "New";
inline constexpr int kHp2TexteNoteInitial = 54;

// The code as it appears in a notes file name: right-trimmed; "/", ":",
// "*", "?", '"', "<", ">", "|", "\\", control characters and a "." beside
// another "." become "-", so the name stays a plain name of the folder.
[[nodiscard]] std::string NomNoteDeCode(std::string_view code);
// The notes file of a code ("New" for a record not yet created).
[[nodiscard]] std::filesystem::path CheminNoteClient(const Contexte& ctx, std::string_view code);
[[nodiscard]] std::filesystem::path CheminMasqueNotes(const Contexte& ctx);

// What the notes window shows: its file, the text proposed when it opened
// (the template, else message 54) and the text to edit (the file's when there).
// `lue` is set once all of it was read: a note opened on a failure (the
// note's file, its template or the catalogue could not be read) is shown
// only, and never written back nor deleted.
struct NoteClient {
    std::filesystem::path fichier;
    std::string texteInitial;
    std::string texte;
    bool lue = false;
};
// A note's file is read before the catalogue, so that its text is there to
// be shown when only the catalogue fails. An empty file is no note (the
// template is proposed): what a creation's group leaves of the "New" notes
// it gave, or of a code's notes file it made before a stop.
[[nodiscard]] Resultat OuvrirNoteClient(const Contexte& ctx, std::string_view code, NoteClient& note);
// The template again, after it was edited: `relu` true (and `note` updated)
// when the note, read whole, still showed the proposed text and the template
// exists. A template that cannot be read is that failure, the note left as it
// was, never a template gone.
[[nodiscard]] Resultat RelireMasqueNote(const Contexte& ctx, NoteClient& note, const std::string& texteAffiche,
                                        bool& relu);
// On closing: a text that is not empty and differs from the proposed one is
// written (final line ends taken off, one CR LF); an empty text, the proposed
// text unchanged or one made only of line ends deletes the file. A note that
// was not read whole leaves the file as it is.
[[nodiscard]] Resultat FermerNoteClient(const NoteClient& note, const std::string& texte);

// A new record or document is started: the notes left by an abandoned creation go.
void SupprimerNoteNouveau(const Contexte& ctx);

// The notes typed for a record not yet created ("New") given to `code`,
// within the group of writes that creates the record (a GardeEcritures open
// in ctx; refused outside one): the code's notes file takes them, at the end
// of those it already has, and the "New" file is emptied, both written with
// the group (EcrireFichierEntier). So the notes follow the record: the group
// made, they are the code's; not made (failed at once, or rolled back later,
// while waiting or at the next opening after a stop), both files are back as
// they were, the notes under "New" for the record's next save. Nothing when
// there are no "New" notes (no file, or an empty one).
[[nodiscard]] Resultat DonnerNotesNouveau(Contexte& ctx, std::string_view code);
// Once the group that gave the "New" notes is made: their file, left empty,
// goes. Never a "New" file that holds notes. Left by a stop or a failed
// removal, an empty one reads as no notes.
void RetirerNoteNouveauVide(const Contexte& ctx);
