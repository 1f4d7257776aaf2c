// The one writer of the text exports: the whole export, built in memory as
// UTF-8, goes in code page 1252 to a new file "<name> [n].txt" of its folder
// (the first free n, see nom_export.h). The file is created exclusively, so an
// earlier export is never overwritten, and written in one piece, on the disk
// with its name when it is said made; a file that cannot be written entirely
// or synced is removed and the failure names its path.
#pragma once
#include "common/erreur.h"

#include <filesystem>
#include <string_view>

struct Contexte;

// The folder of the dossier's exports: "Ru dorirur/<suffix>" in the user's
// documents folder. Empty when the dossier suffix could leave that folder.
[[nodiscard]] std::filesystem::path DossierExportsTexte(const Contexte& ctx);

// Writes `texte` (UTF-8; a character without a code page 1252 byte becomes
// "?") to the first free "<nom> [n].txt" of `dossier`, made when missing.
// `chemin` receives the file's path, also on failure. A name that could leave
// the folder is refused. Failure: catalogue message 190 (path, reason).
[[nodiscard]] Resultat EcrireExportTexte(const std::filesystem::path& dossier, std::string_view nom,
                                         std::string_view texte, std::filesystem::path& chemin);
