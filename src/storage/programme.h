// Where the program keeps its files on Linux: the program folder (settings,
// lock, catalogues, templates, dossier folders), the installed data folder
// from which missing files are copied, and the user's documents folder.
#pragma once
#include "common/erreur.h"

#include <filesystem>

struct Contexte;

// $TARVO_HOME, else ~/.local/share/tarvo.
[[nodiscard]] std::filesystem::path DossierProgrammeParDefaut();
// The installed data: share/tarvo of the install, else the build tree's
// generated data and the source tree's data/ (when run from the build tree).
[[nodiscard]] std::filesystem::path DossierDonneesInstallees();
// The user's documents folder: $HOME/Documents.
[[nodiscard]] std::filesystem::path DossierDocumentsParDefaut();
// Copies into the program folder every installed data file that it lacks
// (never overwrites). Creates the program folder when missing.
[[nodiscard]] Resultat InstallerDonneesManquantes(const std::filesystem::path& dossierProgramme);
// Sets the context's folders from the environment.
void InitialiserDossiers(Contexte& ctx);
