// The notes of a customer, member or donor: one text file per code in the
// dossier folder, "<commercial code> - <code>.txt", started from the
// dossier's template "MASQU_62.<commercial code>" (or HP2 message 54). The
// notes typed for a record not yet created go to "<code> - New.txt" and take
// the new code's name when the record is saved.
#pragma once
#include "common/erreur.h"

#include <exception>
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
// be shown when only the catalogue fails.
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

// The notes typed for a record not yet created ("New") given to its code
// before the record's group of writes, so that no stop can leave the record
// written and its notes behind under "New", where the next new record would
// delete them. When the code has no notes yet, the "New" file takes its name;
// when it has (left by a creation that a stop undid), the new notes go at
// their end and the "New" file goes once the record is written (`confirmer`).
// Leaving the object unconfirmed after a failure said (nothing of the group
// written) puts the notes back as they were. Left by an exception, or a stop
// of the program, or after a failure said possibly recorded (`echec`),
// whether the record reached the disk is known only at the next opening:
// the notes stay under the code's name, with the record or
// without one, and then they are that code's notes when it is created again;
// they are never deleted.
class NoteNouveauEnAttente {
public:
    explicit NoteNouveauEnAttente(const Contexte& ctx) : m_ctx(ctx), m_exceptions(std::uncaught_exceptions()) {}
    ~NoteNouveauEnAttente();
    NoteNouveauEnAttente(const NoteNouveauEnAttente&) = delete;
    NoteNouveauEnAttente& operator=(const NoteNouveauEnAttente&) = delete;

    // Gives the "New" notes, when there are any, to `code`; on failure
    // nothing is changed.
    [[nodiscard]] Resultat attribuer(std::string_view code);
    // The record is written: the notes stay with it.
    void confirmer();
    // The record's save failed with `e`. Said possibly recorded (its undo
    // waits, its decision perhaps on disk: OperationPeutEtreEnregistree),
    // the notes stay with the code as after a stop; otherwise they go back
    // under "New" when the object is left.
    void echec(const Erreur& e);

private:
    void remettre();

    const Contexte& m_ctx;
    std::filesystem::path m_nouveau;
    std::filesystem::path m_cible;
    enum class Etat { Rien, Renommee, Ajoutee } m_etat = Etat::Rien;
    std::string m_ancien;   // the code's notes before the new ones were added
    int m_exceptions;       // exceptions under way when the object was made
};
