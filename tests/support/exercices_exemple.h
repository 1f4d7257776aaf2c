// Further fiscal years and special entries on the example dossier: a year n
// written into the year file and loaded, an entry of a chosen period (opening
// or closing), and the check that the balance files equal a rebuild.
#pragma once
#include "storage/contexte.h"
#include "storage/enr_ecriture.h"

#include <string>
#include <vector>

// Writes year `n` (its dates, opening flag) into file 7 and loads it as the current year,
// with the previous year's balances carried into period 0 while it has no opening entries.
void CreerExerciceExemple(Contexte& ctx, int16_t n, const std::string& debut, const std::string& fin,
                          const std::string& ouverture = "0");
// Loads year `n` of the example dossier as the current year.
void ChargerExerciceExemple(Contexte& ctx, int16_t n);
// AjouterEcritureExemple, then the entry and its lines given period `periode`.
int16_t AjouterEcriturePeriode(Contexte& ctx, const std::string& date, int16_t periode, const std::string& piece,
                               std::vector<Enr_LigneEcriture> lignes);
// A line with an external reference.
[[nodiscard]] Enr_LigneEcriture LigneReference(int16_t compteG, double debit, double credit, const std::string& reference,
                                               int16_t secteur = 1, int16_t compteA = 0);
// Both balance files of the loaded year hold, to the cent, what rebuilding them from the lines gives.
[[nodiscard]] bool SoldesEgauxReconstruction(Contexte& ctx);
