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
#include <string_view>
#include <vector>

struct Contexte;

// What a damage says of a file that is there (`present`), or that it is
// missing, or why its status could not be read: what is on the disk.
[[nodiscard]] std::string EtatFichierDit(const std::filesystem::path& chemin, const std::string& present);

// Reads a dossier file whole for a check: a missing file reads as empty; a
// folder or other non-file in its place, or a file above `maximum` bytes,
// is damage (its content is then not read).
[[nodiscard]] Resultat LireFichierAControler(const std::filesystem::path& chemin, std::size_t maximum,
                                             std::string& octets, std::optional<Dommage>& dommage);

// The fiscal-year files (EstFichierAnnuel) that the folder of dossier
// `suffixe` holds, sorted by name, into `noms`. Gives 0, or the errno of a
// listing that the disk stopped (`noms` then holds only what was read); a
// missing folder holds none.
[[nodiscard]] int FichiersAnnuelsDuDossier(const std::filesystem::path& dossier, std::string_view suffixe,
                                           std::vector<std::string>& noms);
// The list of fiscal years ("S-TVB_EX." + suffix) missing or empty while the
// folder holds fiscal-year files: the years' dates are lost, and the slots of
// a new dossier written in its place would hide every year but the first.
// Its damage in `perdue`; nothing while the list is there or no year was
// ever opened. A folder that cannot be listed is damage too: its years may be
// there. A list whose status or length cannot be read is that failure,
// naming it: never taken for one that is there, nor for a missing one.
[[nodiscard]] Resultat ListeExercicesPerdue(const std::filesystem::path& dossier, std::string_view suffixe,
                                            std::optional<Dommage>& perdue);
// The identity file ("S-TVB_NM." + suffix) missing, empty or unreadable
// while the folder holds other files: a dossier that cannot be read, not an
// abandoned creation. Its damage; nothing for a readable identity or an
// otherwise empty folder. A folder that cannot be listed is damage too.
// The identity of the folder as the opening judges it: `entiere` when it is
// the current record, sound, or an older version's for the conversion; not
// when it is missing, empty, cut or damaged. A read that fails gives its
// error and no answer.
[[nodiscard]] Resultat JugerIdentite(const std::filesystem::path& dossier, std::string_view suffixe, bool& entiere);
[[nodiscard]] std::optional<Dommage> IdentiteIllisible(const std::filesystem::path& dossier, std::string_view suffixe);
// A dossier that cannot be read at all, the one or the other: what its
// backup and its duplication refuse, since no copy of it could be opened.
[[nodiscard]] std::optional<Dommage> DossierIllisible(const std::filesystem::path& dossier, std::string_view suffixe);

// Every damage of the identity file, the fiscal-year file (each record, then
// the years' dates taken together) and the commercial dossier that the
// identity names (its record and its association settings). An identity of
// the old 139-byte record is left to the conversion; any other length but
// the current one is damage, as is an identity missing or empty while the
// dossier folder holds other files (IdentiteIllisible), and a list of years
// missing or empty beside fiscal-year files (ListeExercicesPerdue).
[[nodiscard]] Resultat ControlerDossierTout(const Contexte& ctx, std::vector<Dommage>& dommages);
// The first of them, as the error that stops the opening.
[[nodiscard]] Resultat ControlerOuvertureDossier(const Contexte& ctx);
// The fiscal-year file alone: 99 sound records (or still empty).
[[nodiscard]] Resultat ControlerFichierExercices(const Contexte& ctx);
