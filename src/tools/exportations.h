// The text exports of the commercial dossier's files: one TAB-separated line
// per record under a title line, written by the one text-export writer.
#pragma once
#include "common/erreur.h"

#include <filesystem>
#include <string>

struct Contexte;

enum class TypeExportation { Articles = 2, Clients = 3, MouvementsStock = 4 };

// The name of the export ("Articles " and the commercial dossier's code).
[[nodiscard]] std::string NomExportation(const Contexte& ctx, TypeExportation type);
// The whole export in memory (UTF-8): its title line, then every record.
[[nodiscard]] Resultat TexteExportation(Contexte& ctx, TypeExportation type, std::string& texte);
// Writes the export to the next free "<name> [n].txt" of the dossier's
// export folder; `chemin` receives its path.
[[nodiscard]] Resultat Exporter(Contexte& ctx, TypeExportation type, std::filesystem::path& chemin);
