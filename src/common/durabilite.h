// The steps that put a copy of the user's data on the disk and give it its
// name: a file's bytes synced before the rename that publishes it, the folder
// synced after the rename, and only then anything of the old copy removed.
// The backup, the restore, the copy of a file and the duplication of a dossier
// take them through these functions, so that one hook sees them all.
#pragma once
#include "common/erreur.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

enum class EtapeDisque {
    SynchroFichier,   // fsync of one file: its bytes
    SynchroSysteme,   // syncfs: every file written on that file system, in one flush
    SynchroDossier,   // fsync of a folder: its entries (names given, renamed, removed)
    Renommage,        // `chemin` takes the name `cible`
    Echange,          // the folders `chemin` and `cible` swap their names at once
    Suppression,      // a file or a whole folder removed
};

// Called before each step with what it acts on (`cible` is empty but for a
// rename or an exchange); null in the program. A test records the order of
// the steps, stops the process at one of them, or makes one fail: a non-zero
// return is taken as the step's errno and the step is not made.
inline int (*crochetEtapeDisque)(EtapeDisque etape, const std::filesystem::path& chemin,
                                 const std::filesystem::path& cible) = nullptr;

// Each gives 0, or the errno of its failure.
[[nodiscard]] int synchroniserFichier(int fd, const std::filesystem::path& chemin);
[[nodiscard]] int synchroniserFichier(const std::filesystem::path& chemin);
// One flush of the whole file system that holds `dossier`: the bytes and
// names of every file written in it, where a sync per file would cost a
// flush each.
[[nodiscard]] int synchroniserSysteme(const std::filesystem::path& dossier);
// A file system that cannot sync a folder (EINVAL) keeps its entries as
// durably as it can: that is no failure.
[[nodiscard]] int synchroniserDossierDisque(const std::filesystem::path& dossier);
[[nodiscard]] int renommer(const std::filesystem::path& de, const std::filesystem::path& vers);
// A rename that never replaces what bears the name `vers` (EEXIST then).
[[nodiscard]] int renommerSansRemplacer(const std::filesystem::path& de, const std::filesystem::path& vers);
// Swaps two existing folders in one step. EINVAL or ENOSYS: the file system
// cannot, nothing was changed.
[[nodiscard]] int echangerDossiers(const std::filesystem::path& a, const std::filesystem::path& b);
[[nodiscard]] int supprimerTout(const std::filesystem::path& chemin);

// Sets a file or folder aside under the first free name: `base` followed by
// `terminaison`, then by `terminaison` and "-2", "-3"... up to kNomsDeCote
// names; `dejaPareil` (when given) lets a name that already holds the same
// content be taken again instead of a new one. `copie` receives the name
// given; nothing is ever replaced or deleted. Gives 0 or an errno (EEXIST
// once every name is taken).
inline constexpr int kNomsDeCote = 100;
[[nodiscard]] int mettreDeCote(const std::filesystem::path& chemin, const std::filesystem::path& base,
                               std::string_view terminaison, std::filesystem::path& copie,
                               const std::function<bool(const std::filesystem::path&)>& dejaPareil = {});
// The same beside itself: `base` is `chemin`.
[[nodiscard]] inline int mettreDeCote(const std::filesystem::path& chemin, std::string_view terminaison,
                                      std::filesystem::path& copie,
                                      const std::function<bool(const std::filesystem::path&)>& dejaPareil = {})
{
    return mettreDeCote(chemin, chemin, terminaison, copie, dejaPareil);
}

// The status of `chemin`, a link not followed unless `suivre`: its type is
// not_found only when nothing bears that name. Gives 0, or the errno of a
// status that could not be read, of which nothing is then known: never to be
// taken for "not there".
[[nodiscard]] int lireEtat(const std::filesystem::path& chemin, std::filesystem::file_status& etat,
                           bool suivre = false);

// The whole of a file into `octets`; `present` false (and 0) when nothing
// bears its name. Any other failure gives the system's errno, and nothing is
// then known of the file; a file that changes while it is read gives EAGAIN.
[[nodiscard]] int lireContenu(const std::filesystem::path& chemin, std::string& octets, bool& present);
// The first `n` bytes of a file (fewer when it is shorter); `present` false
// (and 0) when nothing bears its name. Gives 0 or an errno.
[[nodiscard]] int lireDebutContenu(const std::filesystem::path& chemin, std::size_t n, std::string& octets,
                                   bool& present);

// Up to `n` bytes of the open file `fd` from byte `debut` into `sortie`,
// `lus` how many (fewer only at the file's end); a read interrupted by a
// signal is made again. Gives 0 or an errno.
[[nodiscard]] int lirePlage(int fd, int64_t debut, char* sortie, std::size_t n, std::size_t& lus);
// The same into `octets`, cut to what was read.
[[nodiscard]] int lirePlage(int fd, int64_t debut, std::size_t n, std::string& octets);

// Whether anything bears the name `chemin`, from its status (lireEtat); a
// status that cannot be read is an error naming it, never "not there".
[[nodiscard]] Resultat LirePresence(const std::filesystem::path& chemin, bool& present, bool suivre = false);

// A failure of the system on file `chemin` as the user reads it: its name and
// the system's reason for errno `numero` (kMsgErreurFichier), the operation
// and the whole path kept in the detail.
[[nodiscard]] Erreur ErreurDisque(const std::filesystem::path& chemin, std::string_view operation, int numero);
// The same naming the whole path: a file outside the dossier (an imported
// file), which its name alone does not find.
[[nodiscard]] Erreur ErreurDisqueExterieur(const std::filesystem::path& chemin, std::string_view operation, int numero);
