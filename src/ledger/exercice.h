// Loading the current fiscal year: its record of file 7, its date keys, and
// the five files that stay open while it is loaded (entries 5, lines 6, date
// index 14, balances 8 and 9), their indexes and balance blocks brought up to
// the chart.
#pragma once
#include "common/erreur.h"

#include <functional>

struct Contexte;

// Asked when the year has no end date yet: must set ctx.ExerciceCourant.DateFin
// and save it in file 7 (the end-of-year dialog does both).
using DemandeFinExercice = std::function<Resultat(Contexte&)>;

// The checks that every loading of year `numero` passes before it changes
// or writes anything, whatever loads it: the opening, or an operation that
// loads a year for a moment (the lettering of a line of an earlier year,
// the cheque remittance and the supplier payments with their previous
// year). They are the opening's checks of the ledger files (the dossier, the
// chart against its account order, the year's entries and lines, and what
// shows that lost entries existed: PorteeControle::Chargement), a year in
// use whose every file is missing (FichiersExerciceDisparus) unless
// `creerFichiersDisparus`, and the year's balance files (and the previous
// year's it carries forward) unless `reconstruireSoldes`. The first damage
// refuses the loading with the file named, as the opening names it
// (kHp2FichierEndommage); the opening asks its questions about lost files
// and damaged balances first. Reads only (file 7 through the context).
[[nodiscard]] Resultat ControlerChargementExercice(Contexte& ctx, int16_t numero, bool reconstruireSoldes = false,
                                                   bool creerFichiersDisparus = false);

// What ChargerExercice checks before it loads.
enum class ControleChargement {
    // ControlerChargementExercice whole: every loading but the preparation's.
    Complet,
    // The same but for a year in use whose every file is gone: the user
    // asked for its files again (or a test made the year with its end date).
    FichiersARecreer,
    // None: the caller ran every check of the opening before its first
    // write (the preparation of the year), and wrote nothing they read but
    // what it made itself.
    DejaFait,
};

// Loads fiscal year ctx.NumeroExercice. Needs the chart files 2 and 3 open
// (their counts size the balance files) and the sectors loaded. Writes left
// half-done by a crash are rolled back first (the undo journal), and a
// leftover of an interrupted optimisation of the year is completed.
// The balance files are derived from the year's lines: while the year has
// lines, one that is missing or empty, or that does not hold the blocks of
// the chart and the sector count, is rebuilt from them (ReconstruireSoldes,
// the carry-forward included) rather than filled out with zeros; the rebuild
// of a file that was missing, empty or laid out otherwise is named in
// AvisEnAttente. A file only short of accounts added since, in a year
// without lines, gets their zero blocks. `reconstruireSoldes`: the caller
// asked for the rebuild, which is then made whatever the files hold.
// It runs ControlerChargementExercice first, as `controle` says: a year it
// refuses is not loaded, nothing of ctx but NumeroExercice (the caller's)
// has changed and nothing is written. Past the checks, a failure or an
// exception leaves no year loaded (ExerciceCharge false): the year's record
// and date keys blank and its files closed, the dossier's chart, journals
// and sectors kept, so that another year can be loaded in its place.
[[nodiscard]] Resultat ChargerExercice(Contexte& ctx, const DemandeFinExercice& finExercice = {},
                                       bool reconstruireSoldes = false,
                                       ControleChargement controle = ControleChargement::Complet);
