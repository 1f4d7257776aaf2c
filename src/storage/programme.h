// Where the program keeps its files on Linux: the program folder (settings,
// lock, catalogues, templates, dossier folders), the installed data folder
// from which its catalogues and templates come, and the user's documents folder.
#pragma once
#include "common/erreur.h"

#include <filesystem>
#include <vector>

struct Contexte;

// $TARVO_HOME, else ~/.local/share/tarvo.
[[nodiscard]] std::filesystem::path DossierProgrammeParDefaut();
// The folders of installed data, a name held by an earlier one taking
// precedence: share/tarvo beside the program when it is installed; else the
// build tree's generated data, then the source tree's data/ (the help); else
// the install prefix's share/tarvo. Only one program's data, never a mix.
[[nodiscard]] std::vector<std::filesystem::path> SourcesDonneesInstallees();
// The first of them: where a missing settings file is copied from.
[[nodiscard]] std::filesystem::path DossierDonneesInstallees();
// The user's documents folder: $HOME/Documents.
[[nodiscard]] std::filesystem::path DossierDocumentsParDefaut();

// Whether a file of the installed data, named by its path inside that folder,
// is one the program only reads: the two catalogues, the templates, tips and
// structure list ("*.TV" and a letter) and the help pages under "aide".
// The settings, the lock and everything in the dossier folders are not.
[[nodiscard]] bool EstDonneeInstallee(const std::filesystem::path& relatif);

// Makes the program folder (when missing) hold this program's installed data:
// a file that is missing, or whose bytes differ from the installed ones, is
// copied in through a temporary neighbour renamed over it, so that a kill
// leaves the old file or the new one, never a cut one. The program never
// writes these files otherwise, so a copy that differs is another build's.
// Every file is tried; the first failure is returned.
[[nodiscard]] Resultat InstallerDonnees(const std::filesystem::path& dossierProgramme);
// The same from the given folders of installed data, in order of precedence.
[[nodiscard]] Resultat InstallerDonnees(const std::vector<std::filesystem::path>& sources,
                                        const std::filesystem::path& dossierProgramme);
// Sets the context's folders from the environment.
void InitialiserDossiers(Contexte& ctx);
