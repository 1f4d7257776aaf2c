// Preparing the dossier's files for the chosen fiscal year: templates into
// empty files, defaults, standard accounts, account order, loading the year,
// the optional rebuild of the balances, the carry of the previous year's
// balances into period 0, the commercial dossier and the standard labels.
#pragma once
#include "common/erreur.h"
#include "ledger/exercice.h"

#include <cstdint>
#include <functional>
#include <string>

struct Contexte;

// Asks for the end month of the current year (ExerciceCourant loaded, end
// date blank) and stores it (EnregistrerFinExercice). Installed by the windows
// (the FinExercice dialog) or a test; the year is loaded only once it has an
// end date.
void DefinirDemandeFinExercice(DemandeFinExercice demande);

// Runs with NumeroExercice chosen and DossierCourant loaded. A year in use
// whose every file is missing is refused before anything is written
// (kHp2FichiersExerciceDisparus), unless `creerFichiersDisparus`: the user's
// answer to that question; its files are then made empty. A preparation
// that fails or throws leaves no year loaded (OublierExercice). The files
// filled from the templates while empty are filled as one group of writes,
// whole or not at all: what a stopped opening did not fill, the next fills.
[[nodiscard]] Resultat PreparerExercice(Contexte& ctx, bool recalculerSoldes, bool creerFichiersDisparus = false);

// The year `numero` opened as the year dialog opens it: the choice checked
// and written (MemoriserExerciceChoisi), then the year prepared. Their
// checks read once what the data files name of the chart.
[[nodiscard]] Resultat OuvrirExerciceChoisi(Contexte& ctx, int16_t numero, bool recalculerSoldes,
                                            bool creerFichiersDisparus = false);

// Copies the template `nomModele` (program folder) record for record into the
// open, empty file `numeroFichier`; a missing template copies nothing.
// `nombre` receives the number of records copied.
[[nodiscard]] Resultat CopierModele(Contexte& ctx, const std::string& nomModele, int numeroFichier, int16_t& nombre);
