// The checks made before a dossier opens: its identity record and the table
// of its fiscal years, read without creating, growing or rewriting anything.
// A damaged value is refused here, before it can size or name a file.
#pragma once
#include "common/erreur.h"
#include "storage/controle_enregistrements.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct Contexte;

// Reads a dossier file whole for a check: a missing file reads as empty; a
// folder or other non-file in its place, or a file above `maximum` bytes,
// is damage (its content is then not read).
[[nodiscard]] Resultat LireFichierAControler(const std::filesystem::path& chemin, std::size_t maximum,
                                             std::string& octets, std::optional<Dommage>& dommage);

// Every damage of the identity file, the fiscal-year file (each record, then
// the years' dates taken together) and the commercial dossier that the
// identity names (its record and its association settings). An identity of
// the old 139-byte record is left to the conversion; any other length but
// the current one is damage, as is an identity that exists empty while the
// dossier folder holds other files.
[[nodiscard]] Resultat ControlerDossierTout(const Contexte& ctx, std::vector<Dommage>& dommages);
// The first of them, as the error that stops the opening.
[[nodiscard]] Resultat ControlerOuvertureDossier(const Contexte& ctx);
// The fiscal-year file alone: 99 sound records (or still empty).
[[nodiscard]] Resultat ControlerFichierExercices(const Contexte& ctx);
