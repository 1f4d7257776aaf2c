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

// Every damage of the identity file, the fiscal-year file and the
// commercial-dossier record that the identity names. An identity file
// shorter than one record is an old version, left to the conversion; one
// that exists empty while the dossier folder holds other files is damage.
[[nodiscard]] Resultat ControlerDossierTout(const Contexte& ctx, std::vector<Dommage>& dommages);
// The first of them, as the error that stops the opening.
[[nodiscard]] Resultat ControlerOuvertureDossier(const Contexte& ctx);
// The fiscal-year file alone: 99 sound records (or still empty).
[[nodiscard]] Resultat ControlerFichierExercices(const Contexte& ctx);
