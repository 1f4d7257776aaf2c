// An everyday operation put through every stop and every failure of the disk
// that can meet it: stopped after each of its data writes, as a kill would
// stop it, and met by an I/O error (a full disk for a write) at each of its
// calls on the dossier's files, one at a time. Each time, the dossier opened
// again as a start opens it (a stopped group of writes rolled back) holds
// exactly what it held before, or the whole operation; a failure is said only
// when nothing of it stays, and an operation said failed, done again, is made
// once.
#pragma once
#include "common/erreur.h"

#include <functional>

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
};

// What was tried: the operation's data writes and its calls on the disk.
struct BilanEpreuve {
    int ecritures = 0;
    int appels = 0;
};

// Runs the trials on the dossier of `ctx` (loaded or not; its files closed
// at the end, the dossier as before the operation). gtest assertions.
BilanEpreuve EprouverOperation(Contexte& ctx, const EpreuveOperation& epreuve);
