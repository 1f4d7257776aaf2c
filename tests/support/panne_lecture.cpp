/*
 * Defines functions with the names of the C library's file calls, so that a test sees the calls
 * the program makes and can have them fail. Each works out the path concerned, asks verdict, then
 * either returns the call's failure value with errno set or passes on to the library's function.
 * verdict lets everything through unless a PanneLecture is alive; then it runs the rule under a
 * lock and records the call, refused or not. EchouerSur and RefuserDecision build such rules, and
 * AppelsDisque uses an empty one just to list the calls of an operation.
 */
#include "support/panne_lecture.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// garde covers the rule as well as the record: calls from several threads reach the rule one at a
// time, so the counters kept inside a rule need no lock of their own.
struct Etat {
    RegleLecture regle;
    std::vector<AppelDisque> appels;
    int echecs = 0;
    std::mutex garde;
};

// Null while no PanneLecture lives. There is one pointer for the whole process, so one rule at a
// time, and it applies to every thread.
std::atomic<Etat*> g_actif{nullptr};
// The rule's own calls, and what the record allocates, are never looked at.
thread_local bool t_dansRegle = false;

// The C library's function of that name, behind this program's.
template <class F>
F suivante(const char* nom)
{
    // RTLD_NEXT starts the search after this program; a plain lookup would find the function
    // defined below, which would then call itself without end.
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, nom));
}

// Gives an empty path when the link cannot be read. For a file removed while open, Linux adds "
// (deleted)" to the name, so a rule that looks at the end of the path no longer matches it.
// readlink puts no final zero, hence the length n.
fs::path cheminDuDescripteur(int fd)
{
    char lien[64];
    std::snprintf(lien, sizeof lien, "/proc/self/fd/%d", fd);
    char cible[PATH_MAX];
    const ssize_t n = ::readlink(lien, cible, sizeof cible - 1);
    return n > 0 ? fs::path(std::string(cible, std::size_t(n))) : fs::path();
}

// Follows the rule of the "at" calls: an absolute path ignores the folder, AT_FDCWD means the
// current one. With a descriptor open on /tmp/d, "a.dat" gives /tmp/d/a.dat. The result is not
// normalised; the rules below do that themselves.
fs::path cheminComplet(int dossier, const char* chemin)
{
    const fs::path p = chemin ? fs::path(chemin) : fs::path();
    if (p.is_absolute()) return p;
    if (dossier == AT_FDCWD) {
        char courant[PATH_MAX];
        return ::getcwd(courant, sizeof courant) ? fs::path(courant) / p : p;
    }
    const fs::path base = cheminDuDescripteur(dossier);
    return p.empty() ? base : base / p;
}

// 0 to make the call, else its errno (already set in errno).
template <class Chemin>
int verdict(AppelLecture appel, Chemin&& chemin, bool ecriture = false, bool troncature = false)
{
    // The path comes as a function, so that nothing is worked out when no rule is in force.
    Etat* e = g_actif.load(std::memory_order_acquire);
    if (!e || t_dansRegle) return 0;
    // Set before the lock is taken: a file call made by the rule would otherwise come back here on
    // the same thread and wait for a mutex it already holds.
    t_dansRegle = true;
    // A call let through must find errno as its caller left it. Callers of readdir set it to 0
    // beforehand to tell the end of a folder from an error, and finding the path may have changed
    // it.
    const int erreurAvant = errno;
    int r = 0;
    {
        std::lock_guard verrou(e->garde);
        AppelDisque a{appel, chemin(), ecriture, troncature};
        // An empty rule lets the call pass; calling an empty std::function would throw.
        r = e->regle ? e->regle(a) : 0;
        if (r) ++e->echecs;
        e->appels.push_back(std::move(a));
    }
    t_dansRegle = false;
    errno = r ? r : erreurAvant;
    return r;
}

// The status asked of a path from a folder, or, with AT_EMPTY_PATH and no
// path, of the open file itself.
int verdictAt(int dossier, const char* chemin, int drapeaux)
{
    if ((drapeaux & AT_EMPTY_PATH) && (!chemin || !*chemin))
        return verdict(AppelLecture::EtatOuvert, [&] { return cheminDuDescripteur(dossier); });
    return verdict(AppelLecture::Etat, [&] { return cheminComplet(dossier, chemin); });
}

// O_CREAT and O_TRUNC count as writing even with O_RDONLY, since they can make or empty a file.
bool ecrit(int drapeaux) { return (drapeaux & O_ACCMODE) != O_RDONLY || (drapeaux & (O_CREAT | O_TRUNC)); }

// "r" and "rb" only read; "w", "a", "r+" and "rb+" count as writing.
bool ecritMode(const char* mode) { return mode && (mode[0] != 'r' || std::string_view(mode).find('+') != std::string_view::npos); }

mode_t modeDe(int drapeaux, va_list& va)
{
    // The third argument may be read only when the caller had to pass one. O_TMPFILE contains the
    // bit of O_DIRECTORY, so all its bits are compared: a simple test would take the opening of a
    // folder for it and read an argument that is not there.
    return (drapeaux & O_CREAT) || (drapeaux & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(va, unsigned)) : 0;
}

} // namespace

PanneLecture::PanneLecture(RegleLecture regle)
{
    auto* e = new Etat;
    e->regle = std::move(regle);
    // Published once the rule is in place; the release pairs with the acquire in verdict, so a
    // thread that sees the pointer sees the rule too.
    g_actif.store(e, std::memory_order_release);
}

// The pointer is cleared before the state is deleted, so later calls go straight through. Other
// threads must have finished their file calls by then, as verdict goes on using the state it
// loaded.
PanneLecture::~PanneLecture() { delete g_actif.exchange(nullptr); }

const std::vector<AppelDisque>& PanneLecture::appels() const { return g_actif.load()->appels; }

int PanneLecture::echecs() const { return g_actif.load()->echecs; }

RegleLecture EchouerSur(AppelLecture appel, std::string fin, int numero, int rang, bool toutes, bool ecrituresAussi)
{
    // Shared by the copies of the rule, which std::function may make: they all go on with the same
    // count.
    auto compte = std::make_shared<int>(0);
    return [=](const AppelDisque& a) {
        // Calls left out here or by the name below do not advance the count, so rang counts
        // matching calls only. The ecriture flag is set by openings; write and ftruncate leave it
        // false and are told by their kind.
        if (a.appel != appel || (a.ecriture && !ecrituresAussi)) return 0;
        const std::string c = a.chemin.lexically_normal().string();
        if (c.size() < fin.size() || c.compare(c.size() - fin.size(), fin.size(), fin) != 0) return 0;
        // The match must begin at a whole name: "a.dat" fits /d/a.dat but not /d/ba.dat.
        if (c.size() > fin.size() && c[c.size() - fin.size() - 1] != '/') return 0;
        const int n = ++*compte;
        // With rang 2 the first match passes, the second fails and the third passes again, unless
        // toutes keeps it failing.
        return n == rang || (toutes && n > rang) ? numero : 0;
    };
}

// The rule has two stages. It first waits for the journal's sync that follows a sync of another
// file in the same folder, and refuses it; from then on it refuses writes to the journal and, if
// asked, to the other files. Openings, reads and status calls pass throughout.
RegleLecture RefuserDecision(const std::filesystem::path& journal, int retraits, bool donnees, bool coupes)
{
    struct Etat {
        bool donneesSynchronisees = false;
        bool decisionRefusee = false;
        int retraits = 0;
    };
    auto etat = std::make_shared<Etat>();
    const std::filesystem::path j = journal.lexically_normal();
    return [=](const AppelDisque& a) {
        const std::filesystem::path chemin = a.chemin.lexically_normal();
        // Only files directly in the journal's folder count. A sync of the folder itself is let
        // through and does not start anything, its own parent being another folder.
        if (chemin.parent_path() != j.parent_path()) return 0;
        const bool duJournal = chemin == j;
        const bool ecriture = a.appel == AppelLecture::Ecriture || a.appel == AppelLecture::Synchro;
        if (!etat->decisionRefusee) {
            if (a.appel != AppelLecture::Synchro) return 0;
            if (!duJournal) etat->donneesSynchronisees = true;
            // For the syncs journal, data, journal, the first passes because no data has been
            // synced yet, the second sets the flag, and the third is refused and opens the second
            // stage.
            etat->decisionRefusee = duJournal && etat->donneesSynchronisees;
            return etat->decisionRefusee ? EIO : 0;
        }
        // With coupes, the other files can still be cut to length while their writes and syncs
        // fail.
        if (!duJournal) return donnees && ecriture && !(coupes && a.troncature) ? EIO : 0;
        // A negative retraits refuses the journal's writes and syncs for good.
        if (retraits < 0) return ecriture ? EIO : 0;
        // Otherwise the first retraits writes fail, cuts included, and syncs pass without being
        // counted: with 1, one write fails and the next succeeds.
        return a.appel == AppelLecture::Ecriture && etat->retraits++ < retraits ? EIO : 0;
    };
}

std::vector<AppelDisque> AppelsDisque(const std::function<void()>& operation, bool ecritures)
{
    PanneLecture p({});
    operation();
    // Copied while p lives, since the record is deleted with it.
    std::vector<AppelDisque> appels = p.appels();
    if (!ecritures)
        std::erase_if(appels, [](const AppelDisque& a) {
            // Openings for writing stay in the list; they carry the ecriture flag.
            return a.appel == AppelLecture::Ecriture || a.appel == AppelLecture::Synchro;
        });
    return appels;
}

// What this program puts in front of the C library. Each asks the rule,
// then makes the call as the library would.
extern "C" {

int open(const char* chemin, int drapeaux, ...)
{
    va_list va;
    va_start(va, drapeaux);
    // Read before the verdict and handed on in every case; the library ignores it when the flags
    // make no file.
    const mode_t mode = modeDe(drapeaux, va);
    va_end(va);
    if (verdict(AppelLecture::Ouverture, [&] { return cheminComplet(AT_FDCWD, chemin); }, ecrit(drapeaux))) return -1;
    // Looked up once, at the first call let through, and kept.
    static const auto reelle = suivante<int (*)(const char*, int, ...)>("open");
    return reelle(chemin, drapeaux, mode);
}

int open64(const char* chemin, int drapeaux, ...)
{
    va_list va;
    va_start(va, drapeaux);
    const mode_t mode = modeDe(drapeaux, va);
    va_end(va);
    // A separate symbol: code built for 64-bit offsets calls this name, and would go past the rule
    // if only open were defined.
    if (verdict(AppelLecture::Ouverture, [&] { return cheminComplet(AT_FDCWD, chemin); }, ecrit(drapeaux))) return -1;
    static const auto reelle = suivante<int (*)(const char*, int, ...)>("open64");
    return reelle(chemin, drapeaux, mode);
}

int openat(int dossier, const char* chemin, int drapeaux, ...)
{
    va_list va;
    va_start(va, drapeaux);
    const mode_t mode = modeDe(drapeaux, va);
    va_end(va);
    if (verdict(AppelLecture::Ouverture, [&] { return cheminComplet(dossier, chemin); }, ecrit(drapeaux))) return -1;
    static const auto reelle = suivante<int (*)(int, const char*, int, ...)>("openat");
    return reelle(dossier, chemin, drapeaux, mode);
}

int openat64(int dossier, const char* chemin, int drapeaux, ...)
{
    va_list va;
    va_start(va, drapeaux);
    const mode_t mode = modeDe(drapeaux, va);
    va_end(va);
    if (verdict(AppelLecture::Ouverture, [&] { return cheminComplet(dossier, chemin); }, ecrit(drapeaux))) return -1;
    static const auto reelle = suivante<int (*)(int, const char*, int, ...)>("openat64");
    return reelle(dossier, chemin, drapeaux, mode);
}

FILE* fopen(const char* __restrict chemin, const char* __restrict mode)
{
    // Needed besides open, because the C library's fopen opens its file from inside the library,
    // without coming through the function above.
    if (verdict(AppelLecture::Ouverture, [&] { return cheminComplet(AT_FDCWD, chemin); }, ecritMode(mode)))
        return nullptr;
    static const auto reelle = suivante<FILE* (*)(const char*, const char*)>("fopen");
    return reelle(chemin, mode);
}

FILE* fopen64(const char* __restrict chemin, const char* __restrict mode)
{
    if (verdict(AppelLecture::Ouverture, [&] { return cheminComplet(AT_FDCWD, chemin); }, ecritMode(mode)))
        return nullptr;
    static const auto reelle = suivante<FILE* (*)(const char*, const char*)>("fopen64");
    return reelle(chemin, mode);
}

DIR* opendir(const char* chemin)
{
    if (verdict(AppelLecture::Ouverture, [&] { return cheminComplet(AT_FDCWD, chemin); })) return nullptr;
    static const auto reelle = suivante<DIR* (*)(const char*)>("opendir");
    return reelle(chemin);
}

// A listing stopped part way: readdir gives no entry and sets errno, as the
// system does when it cannot read the folder's next entries.
struct dirent* readdir(DIR* dossier)
{
    // Asked once for each entry and once more for the end: a rule refusing the third call stops
    // the listing after two entries, "." and ".." included.
    if (verdict(AppelLecture::Liste, [&] { return cheminDuDescripteur(::dirfd(dossier)); })) return nullptr;
    static const auto reelle = suivante<struct dirent* (*)(DIR*)>("readdir");
    return reelle(dossier);
}

struct dirent64* readdir64(DIR* dossier)
{
    if (verdict(AppelLecture::Liste, [&] { return cheminDuDescripteur(::dirfd(dossier)); })) return nullptr;
    static const auto reelle = suivante<struct dirent64* (*)(DIR*)>("readdir64");
    return reelle(dossier);
}

int stat(const char* __restrict chemin, struct stat* __restrict etat) __THROW
{
    if (verdict(AppelLecture::Etat, [&] { return cheminComplet(AT_FDCWD, chemin); })) return -1;
    static const auto reelle = suivante<int (*)(const char*, struct stat*)>("stat");
    return reelle(chemin, etat);
}

int lstat(const char* __restrict chemin, struct stat* __restrict etat) __THROW
{
    // Same kind as stat, so a rule on Etat meets both without telling them apart.
    if (verdict(AppelLecture::Etat, [&] { return cheminComplet(AT_FDCWD, chemin); })) return -1;
    static const auto reelle = suivante<int (*)(const char*, struct stat*)>("lstat");
    return reelle(chemin, etat);
}

int stat64(const char* __restrict chemin, struct stat64* __restrict etat) __THROW
{
    if (verdict(AppelLecture::Etat, [&] { return cheminComplet(AT_FDCWD, chemin); })) return -1;
    static const auto reelle = suivante<int (*)(const char*, struct stat64*)>("stat64");
    return reelle(chemin, etat);
}

int lstat64(const char* __restrict chemin, struct stat64* __restrict etat) __THROW
{
    if (verdict(AppelLecture::Etat, [&] { return cheminComplet(AT_FDCWD, chemin); })) return -1;
    static const auto reelle = suivante<int (*)(const char*, struct stat64*)>("lstat64");
    return reelle(chemin, etat);
}

int fstatat(int dossier, const char* __restrict chemin, struct stat* __restrict etat, int drapeaux) __THROW
{
    if (verdictAt(dossier, chemin, drapeaux)) return -1;
    static const auto reelle = suivante<int (*)(int, const char*, struct stat*, int)>("fstatat");
    return reelle(dossier, chemin, etat, drapeaux);
}

int fstatat64(int dossier, const char* __restrict chemin, struct stat64* __restrict etat, int drapeaux) __THROW
{
    if (verdictAt(dossier, chemin, drapeaux)) return -1;
    static const auto reelle = suivante<int (*)(int, const char*, struct stat64*, int)>("fstatat64");
    return reelle(dossier, chemin, etat, drapeaux);
}

int statx(int dossier, const char* __restrict chemin, int drapeaux, unsigned int masque,
          struct statx* __restrict etat) __THROW
{
    // Here the flags come before the mask, unlike fstatat where they come last; verdictAt needs
    // them to know whether the open file itself is meant.
    if (verdictAt(dossier, chemin, drapeaux)) return -1;
    static const auto reelle = suivante<int (*)(int, const char*, int, unsigned int, struct statx*)>("statx");
    return reelle(dossier, chemin, drapeaux, masque, etat);
}

int fstat(int fd, struct stat* etat) __THROW
{
    // A kind of its own, so that a rule can let a file be found and opened, then refuse its
    // status.
    if (verdict(AppelLecture::EtatOuvert, [&] { return cheminDuDescripteur(fd); })) return -1;
    static const auto reelle = suivante<int (*)(int, struct stat*)>("fstat");
    return reelle(fd, etat);
}

int fstat64(int fd, struct stat64* etat) __THROW
{
    if (verdict(AppelLecture::EtatOuvert, [&] { return cheminDuDescripteur(fd); })) return -1;
    static const auto reelle = suivante<int (*)(int, struct stat64*)>("fstat64");
    return reelle(fd, etat);
}

ssize_t read(int fd, void* tampon, size_t n)
{
    // When refused, the library is not called: the buffer and the position in the file stay as
    // they were.
    if (verdict(AppelLecture::Lecture, [&] { return cheminDuDescripteur(fd); })) return -1;
    static const auto reelle = suivante<ssize_t (*)(int, void*, size_t)>("read");
    return reelle(fd, tampon, n);
}

ssize_t pread(int fd, void* tampon, size_t n, off_t debut)
{
    if (verdict(AppelLecture::Lecture, [&] { return cheminDuDescripteur(fd); })) return -1;
    static const auto reelle = suivante<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    return reelle(fd, tampon, n, debut);
}

ssize_t pread64(int fd, void* tampon, size_t n, off64_t debut)
{
    if (verdict(AppelLecture::Lecture, [&] { return cheminDuDescripteur(fd); })) return -1;
    static const auto reelle = suivante<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
    return reelle(fd, tampon, n, debut);
}

ssize_t write(int fd, const void* tampon, size_t n)
{
    // A refusal is whole: none of the n bytes is written, and no short count is returned.
    if (verdict(AppelLecture::Ecriture, [&] { return cheminDuDescripteur(fd); })) return -1;
    static const auto reelle = suivante<ssize_t (*)(int, const void*, size_t)>("write");
    return reelle(fd, tampon, n);
}

ssize_t pwrite(int fd, const void* tampon, size_t n, off_t debut)
{
    if (verdict(AppelLecture::Ecriture, [&] { return cheminDuDescripteur(fd); })) return -1;
    static const auto reelle = suivante<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return reelle(fd, tampon, n, debut);
}

ssize_t pwrite64(int fd, const void* tampon, size_t n, off64_t debut)
{
    if (verdict(AppelLecture::Ecriture, [&] { return cheminDuDescripteur(fd); })) return -1;
    static const auto reelle = suivante<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    return reelle(fd, tampon, n, debut);
}

int ftruncate(int fd, off_t longueur) __THROW
{
    // Recorded as a write with troncature set, which is what coupes in RefuserDecision looks at.
    if (verdict(AppelLecture::Ecriture, [&] { return cheminDuDescripteur(fd); }, false, true)) return -1;
    static const auto reelle = suivante<int (*)(int, off_t)>("ftruncate");
    return reelle(fd, longueur);
}

int ftruncate64(int fd, off64_t longueur) __THROW
{
    if (verdict(AppelLecture::Ecriture, [&] { return cheminDuDescripteur(fd); }, false, true)) return -1;
    static const auto reelle = suivante<int (*)(int, off64_t)>("ftruncate64");
    return reelle(fd, longueur);
}

int fsync(int fd)
{
    // Same kind as fdatasync, so a rule on Synchro holds whichever of the two the program calls.
    if (verdict(AppelLecture::Synchro, [&] { return cheminDuDescripteur(fd); })) return -1;
    static const auto reelle = suivante<int (*)(int)>("fsync");
    return reelle(fd);
}

int fdatasync(int fd)
{
    if (verdict(AppelLecture::Synchro, [&] { return cheminDuDescripteur(fd); })) return -1;
    static const auto reelle = suivante<int (*)(int)>("fdatasync");
    return reelle(fd);
}

} // extern "C"
