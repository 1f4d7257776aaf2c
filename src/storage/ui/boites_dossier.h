// How the dossier windows show catalogue messages and ask their questions,
// and the hooks through which the shell and later subsystems plug into them
// (the end of the program, notes, backup, restore, duplication, the sales
// settings window). A test replaces the boxes by an answering function.
#pragma once
#include <QMessageBox>
#include <QString>
#include <functional>

struct Contexte;
struct Erreur;
class QWidget;

namespace boites {

// What a test sees instead of a box: the kind ("message", "information",
// "erreur", "question"), the catalogue number (0 when none) and the text;
// for a question its answer is the return value.
using Interception = std::function<bool(const QString& genre, int numero, const QString& texte)>;
void definirInterception(Interception interception);

// Catalogue message N (HP1 2-199).
void message(QWidget* parent, Contexte& ctx, int numero);
// A core failure as its catalogue message.
void erreur(QWidget* parent, Contexte& ctx, const Erreur& e);
// HP2 text N in a box with the application title and `icone`.
void texte(QWidget* parent, Contexte& ctx, int numero, const QString& parametre, QMessageBox::Icon icone);
// A Yes/No question, No by default; true on Yes.
bool question(QWidget* parent, Contexte& ctx, int numero, const QString& texte, QMessageBox::Icon icone);
// HP2 question N with its parameters, asked as `question` on its text read
// from the catalogue; never asked on a catalogue that cannot be read: its
// failure is shown and the answer is No. A catalogue that lacks the text
// gives its number and words.
bool questionMessage(QWidget* parent, Contexte& ctx, int numero, QMessageBox::Icon icone,
                     const QString& parametre1 = {}, const QString& parametre2 = {});
// The HP2 text N with one parameter.
QString texteHp2(Contexte& ctx, int numero, const QString& parametre = {});

} // namespace boites

// Hooks set by the shell and by later subsystems; each one left empty leaves
// its button disabled or its step out. They live in one value, so that
// forgetting them all at once (tests) also forgets a hook added later.
struct AccrochesDossier {
    // The immediate end after the third wrong password: nothing is saved.
    std::function<void()> terminerImmediatement;
    // Packing the notes of the dossier being left, unpacking them on opening
    // (false: not unpacked, the failure shown over the window given).
    std::function<void(QWidget*, Contexte&)> regrouperNotes;
    std::function<bool(QWidget*, Contexte&)> extraireNotes;
    // The backup, restore and duplication of the dossier dialog.
    std::function<void(QWidget*, Contexte&)> sauvegarder;
    std::function<void(QWidget*, Contexte&)> restaurer;
    std::function<void(QWidget*, Contexte&)> dupliquer;
    // The sales settings window, shown after a commercial dossier is created.
    std::function<void(QWidget*, Contexte&)> configurationFacturation;
    // Refreshes the main window's title after a commercial dossier is opened.
    std::function<void(Contexte&)> afficherTitre;
};
// The hooks in use.
inline AccrochesDossier Accroches;
// Empties every hook, as before the shell sets them (tests).
inline void OublierAccrochesDossier() { Accroches = {}; }

// Ends the program at once, nothing saved.
void TerminerProgramme();
