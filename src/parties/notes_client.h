// The notes of a customer, member or donor: one text file per code in the
// dossier folder, "<commercial code> - <code>.txt", started from the
// dossier's template "MASQU_62.<commercial code>" (or HP2 message 54). The
// notes typed for a record not yet created go to "<code> - New.txt" and take
// the new code's name when the record is saved.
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
struct NoteClient {
    std::filesystem::path fichier;
    std::string texteInitial;
    std::string texte;
};
[[nodiscard]] Resultat OuvrirNoteClient(const Contexte& ctx, std::string_view code, NoteClient& note);
// The template again, after it was edited: true (and `note` updated) when the
// note still showed the proposed text and the template exists.
[[nodiscard]] bool RelireMasqueNote(const Contexte& ctx, NoteClient& note, const std::string& texteAffiche);
// On closing: a text that is not empty and differs from the proposed one is
// written (final line ends taken off, one CR LF); an empty text, the proposed
// text unchanged or one made only of line ends deletes the file.
[[nodiscard]] Resultat FermerNoteClient(const NoteClient& note, const std::string& texte);

// A new record or document is started: the notes left by an abandoned creation go.
void SupprimerNoteNouveau(const Contexte& ctx);
// A new record was saved under `code`: the "New" notes take its name unless it has notes already.
[[nodiscard]] Resultat DonnerNomNoteNouveau(const Contexte& ctx, std::string_view code);
