/*
 * Wraps the system calls that sync, rename, swap, remove and read files, and turns their failures
 * into errno values or into an Erreur for the user. Each step that changes or syncs the disk first
 * asks etape; a non-zero verdict is returned at once and the system call is not made. The reading
 * functions do not go through that hook. The order of steps, such as syncing a file before its
 * rename and the folder after it, is left to the callers.
 */
#include "common/durabilite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The hook's verdict on a step: 0 to make it.
int etape(EtapeDisque e, const fs::path& chemin, const fs::path& cible = {})
{
    return crochetEtapeDisque ? crochetEtapeDisque(e, chemin, cible) : 0;
}

// Never gives 0, which callers would read as success. It must be called before anything else can
// change errno.
int erreurSysteme() { return errno != 0 ? errno : EIO; }

// Runs `f` on a descriptor of `chemin` opened with `drapeaux`.
template <class F>
int surDescripteur(const fs::path& chemin, int drapeaux, F&& f)
{
    const int fd = ::open(chemin.c_str(), drapeaux | O_CLOEXEC);
    if (fd < 0) return erreurSysteme();
    // The error is taken before close, which may overwrite errno.
    int r = f(fd) != 0 ? erreurSysteme() : 0;
    // A failed close counts as a failure of the step, but does not hide an earlier one.
    if (::close(fd) != 0 && r == 0) r = erreurSysteme();
    return r;
}

// A folder named by an empty path (a file named without one) is the current one.
fs::path dossierOuCourant(const fs::path& dossier) { return dossier.empty() ? fs::path(".") : dossier; }

} // namespace

int synchroniserFichier(int fd, const fs::path& chemin)
{
    // The path serves only to tell the hook which file is meant; the descriptor is the caller's
    // and stays open.
    if (const int e = etape(EtapeDisque::SynchroFichier, chemin)) return e;
    return ::fsync(fd) != 0 ? erreurSysteme() : 0;
}

int synchroniserFichier(const fs::path& chemin)
{
    if (const int e = etape(EtapeDisque::SynchroFichier, chemin)) return e;
    return surDescripteur(chemin, O_RDONLY, [](int fd) { return ::fsync(fd); });
}

int synchroniserSysteme(const fs::path& dossier)
{
    // Resolved before the hook is asked, so that it sees "." and not an empty path.
    const fs::path d = dossierOuCourant(dossier);
    if (const int e = etape(EtapeDisque::SynchroSysteme, d)) return e;
    return surDescripteur(d, O_RDONLY | O_DIRECTORY, [](int fd) { return ::syncfs(fd); });
}

int synchroniserDossierDisque(const fs::path& dossier)
{
    const fs::path d = dossierOuCourant(dossier);
    // An errno from the hook is returned as it is: the tolerance for EINVAL below covers only the
    // real sync.
    if (const int e = etape(EtapeDisque::SynchroDossier, d)) return e;
    const int r = surDescripteur(d, O_RDONLY | O_DIRECTORY, [](int fd) { return ::fsync(fd); });
    return r == EINVAL ? 0 : r;
}

int renommer(const fs::path& de, const fs::path& vers)
{
    if (const int e = etape(EtapeDisque::Renommage, de, vers)) return e;
    // Replaces a file already named `vers` in one step. Both names must be on the same file
    // system, or the system answers EXDEV.
    return ::rename(de.c_str(), vers.c_str()) != 0 ? erreurSysteme() : 0;
}

int renommerSansRemplacer(const fs::path& de, const fs::path& vers)
{
    if (const int e = etape(EtapeDisque::Renommage, de, vers)) return e;
    // The kernel tests and renames in one operation, so no other process can take the name in
    // between.
    if (::renameat2(AT_FDCWD, de.c_str(), AT_FDCWD, vers.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int e = erreurSysteme();
    // Only errors that can mean the flag is not supported go on to the fallback; EEXIST and the
    // others are final.
    if (e != EINVAL && e != ENOSYS && e != EOPNOTSUPP) return e;
    // A file system that cannot refuse by itself: the name is looked at first.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(vers, ec))) return EEXIST;
    return ::rename(de.c_str(), vers.c_str()) != 0 ? erreurSysteme() : 0;
}

int mettreDeCote(const fs::path& chemin, const fs::path& base, std::string_view terminaison, fs::path& copie,
                 const std::function<bool(const fs::path&)>& dejaPareil)
{
    // Tries the bare name first, then "-2": there is no "-1".
    for (int n = 1; n <= kNomsDeCote; ++n) {
        fs::path nom = base;
        nom += std::string(terminaison);
        if (n > 1) nom += "-" + std::to_string(n);
        // A link counts as taken even when its target is gone, and so does a name whose status
        // cannot be read.
        std::error_code ec;
        const bool pris = fs::exists(fs::symlink_status(nom, ec)) || (ec && ec != std::errc::no_such_file_or_directory);
        // The same content already kept under that name: it takes the name again.
        const int e = pris ? (dejaPareil && dejaPareil(nom) ? renommer(chemin, nom) : EEXIST)
                           : renommerSansRemplacer(chemin, nom);
        // A name found free may be taken before the rename, which then gives EEXIST; the next
        // number is tried. Any other error ends the search.
        if (e == EEXIST || e == ENOTEMPTY) continue;
        // `copie` is set only on success and otherwise keeps what the caller had in it.
        if (e == 0) copie = nom;
        return e;
    }
    return EEXIST;
}

int echangerDossiers(const fs::path& a, const fs::path& b)
{
    if (const int e = etape(EtapeDisque::Echange, a, b)) return e;
    // There is no fallback: two or three plain renames would leave a moment when one of the names
    // is missing.
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0 ? erreurSysteme() : 0;
}

int supprimerTout(const fs::path& chemin)
{
    if (const int e = etape(EtapeDisque::Suppression, chemin)) return e;
    std::error_code ec;
    // A path that does not exist is no error for remove_all, so removing twice succeeds. A failure
    // midway may leave part of a folder removed.
    fs::remove_all(chemin, ec);
    return ec ? ec.value() : 0;
}

int lireEtat(const fs::path& chemin, fs::file_status& etat, bool suivre)
{
    std::error_code ec;
    etat = suivre ? fs::status(chemin, ec) : fs::symlink_status(chemin, ec);
    // The type is looked at before the error code, because the library may set a code for a
    // missing file too.
    if (etat.type() == fs::file_type::not_found || !ec) return 0;
    return ec.value();
}

Resultat LirePresence(const fs::path& chemin, bool& present, bool suivre)
{
    fs::file_status etat;
    const int e = lireEtat(chemin, etat, suivre);
    // False on an error as well, so the caller must look at the result before `present`.
    present = !e && etat.type() != fs::file_type::not_found;
    if (e) return ErreurDisque(chemin, "état", e);
    return std::nullopt;
}

Erreur ErreurDisque(const fs::path& chemin, std::string_view operation, int numero)
{
    const std::string texte = std::strerror(numero);
    return Erreur{kMsgErreurFichier, {chemin.filename().string(), texte},
                  std::string(operation) + " " + chemin.string() + ": " + texte};
}

Erreur ErreurDisqueExterieur(const fs::path& chemin, std::string_view operation, int numero)
{
    Erreur e = ErreurDisque(chemin, operation, numero);
    // Relies on ErreurDisque placing the file name first among the words.
    e.mots[0] = chemin.string();
    return e;
}

int lirePlage(int fd, int64_t debut, char* sortie, std::size_t n, std::size_t& lus)
{
    lus = 0;
    while (lus < n) {
        // pread may return less than asked, so each turn resumes after the bytes already read. It
        // leaves the descriptor's own position alone.
        const ssize_t r = ::pread(fd, sortie + lus, n - lus, off_t(debut) + off_t(lus));
        if (r < 0 && errno == EINTR) continue;
        // `lus` still tells how many bytes came in before the failure.
        if (r < 0) return errno;
        if (r == 0) break;
        lus += std::size_t(r);
    }
    return 0;
}

int lirePlage(int fd, int64_t debut, std::size_t n, std::string& octets)
{
    octets.resize(n);
    std::size_t lus = 0;
    const int e = lirePlage(fd, debut, octets.data(), n, lus);
    // Done even on an error, so no filler bytes are left after those read.
    octets.resize(lus);
    return e;
}

int lireContenu(const fs::path& chemin, std::string& octets, bool& present)
{
    octets.clear();
    present = false;
    const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? 0 : errno;
    struct stat st {};
    // A folder can be opened read-only, so it has to be refused here.
    int e = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    const std::size_t attendus = e ? 0 : std::size_t(st.st_size);
    if (!e) e = lirePlage(fd, 0, attendus, octets);
    ::close(fd);
    if (e) return e;
    // A file that changes while it is read is read again later.
    if (octets.size() != attendus) return EAGAIN;
    present = true;
    return 0;
}

int lireDebutContenu(const fs::path& chemin, std::size_t n, std::string& octets, bool& present)
{
    // When the open fails, `octets` keeps these n zero bytes, unlike in lireContenu: look at
    // `present` and the result first.
    octets.assign(n, '\0');
    present = false;
    const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? 0 : errno;
    // Set once the file is open, so a read that fails afterwards gives an errno with `present`
    // true.
    present = true;
    const int e = lirePlage(fd, 0, n, octets);
    ::close(fd);
    return e;
}
