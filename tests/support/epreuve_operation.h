// An everyday operation put through every stop and every failure of the disk
// that can meet it: stopped after each of its data writes, as a kill would
// stop it, met by an I/O error (a full disk for a write) at each of its
// calls on the dossier's files, one at a time, and by a disk that goes away
// as its group is decided (the decision's flush and its take-back refused,
// the undo's writes too, or all but its cuts, in a first session run in a
// child process, killed or left). Each time, the dossier opened again
// as a start opens it (a stopped group of writes rolled back) holds exactly
// what it held before, or the whole operation; a failure is said only when
// nothing of it stays, not even an empty file in the dossier folder (but an
// operation said possibly recorded, which may stay whole), and an operation
// said failed, done again, is made once.
#pragma once
#include "common/erreur.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct Contexte;

struct EpreuveOperation {
    // The operation as its window calls it, on the dossier opened by `ouvrir`;
    // each call starts from the same inputs.
    std::function<Resultat(Contexte&)> faire;
    // Opens the dossier and its year into a context whose files are closed,
    // as a start does.
    std::function<void(Contexte&)> ouvrir;
    // What must hold after any outcome, on the dossier so opened (the
    // balances equal to a rebuild from the lines, a stock equal to its
    // movements...); gtest assertions.
    std::function<void(Contexte&)> verifier;
    // Files outside the dossier folder that the operation writes (an
    // imported file) or reads (the message catalogue): their content is part
    // of "before" and "made", and the calls on their folders fail in turn as
    // the dossier's do.
    std::vector<std::filesystem::path> exterieurs = {};
};

// What was tried: the operation's data writes and its calls on the disk.
struct BilanEpreuve {
    int ecritures = 0;
    int appels = 0;
};

// Runs the trials on the dossier of `ctx` (loaded or not; its files closed
// at the end, the dossier as before the operation). gtest assertions.
BilanEpreuve EprouverOperation(Contexte& ctx, const EpreuveOperation& epreuve);

// An opening of the dossier (the preparation of its year, a new dossier's
// files filled from the templates) put through the same stops and failures.
// An opening is done again at the next start: what a stopped or failed one
// leaves must be finished by the next, never left half made for good. So
// after each stop or failure, an opening with the disk answering succeeds
// and leaves the dossier exactly as the opening done whole in one go; an
// opening said made under a failure has already left it so.
struct EpreuveOuverture {
    // Opens the dossier and its year into a context whose files are closed,
    // as a start does; its result.
    std::function<Resultat(Contexte&)> ouvrir;
    // What must hold once it is opened (the statements' lines, the chart...).
    std::function<void(Contexte&)> verifier;
};
// The dossier is put back as it was at the end. gtest assertions.
BilanEpreuve EprouverOuverture(Contexte& ctx, const EpreuveOuverture& epreuve);

// A save that creates a record (a customer, a member or donor) with the notes
// typed for it under "New", met by a failure of the disk at each of its calls
// on the dossier's files, by a disk that goes away as its group is decided,
// then killed in a child process at each of its disk steps (renames, syncs)
// and just after each of its data writes, as a crash or a power cut stops the
// program. Each time, the dossier opened again (a stopped group rolled back)
// holds the notes whole, never lost, and with the record: when it is there,
// under its code (after the notes the code already had, if any), no "New"
// notes left; when it is not, back under "New" as typed, the code's notes as
// they were. An empty file counts as none, as the program reads it. The "New"
// notes must be in ctx's dossier. The bilan counts the data writes and the
// calls on the disk.
struct EpreuveNotes {
    std::function<Resultat(Contexte&)> faire;
    std::function<void(Contexte&)> ouvrir;
    // Whether the record is there, on the dossier so opened.
    std::function<bool(Contexte&)> cree;
    std::string code;   // the new record's code
};
// The dossier is put back as it was at the end. gtest assertions.
BilanEpreuve EprouverNotesNouvelles(Contexte& ctx, const EpreuveNotes& epreuve);
