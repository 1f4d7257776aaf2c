// The text exports of the commercial dossier's files: one TAB-separated line
// per record under a title line, written by the one text-export writer.
#pragma once
#include "common/erreur.h"

#include <filesystem>
#include <string>

struct Contexte;

// The five exports, in the order of the export dialog's rows.
enum class TypeExportation { DonsCotisations = 0, RecusFiscaux = 1, Articles = 2, Clients = 3, MouvementsStock = 4 };

// The text of the dialog's row ("Dons et cotisations"...).
[[nodiscard]] std::string LibelleExportation(TypeExportation type);

// The name of the export ("Articles " and the commercial dossier's code).
[[nodiscard]] std::string NomExportation(const Contexte& ctx, TypeExportation type);
// The whole export in memory (UTF-8): its title line, then every record.
[[nodiscard]] Resultat TexteExportation(Contexte& ctx, TypeExportation type, std::string& texte);
// Writes the export to the next free "<name> [n].txt" of the dossier's
// export folder; `chemin` receives its path.
[[nodiscard]] Resultat Exporter(Contexte& ctx, TypeExportation type, std::filesystem::path& chemin);
