// Tests: the system calls that reach the disk made to fail, as a disk that
// gives an I/O error (or fills up) does. While an object lives, every opening
// of a file or folder, every status of a path or of an open file, every read,
// write, cut and flush of a file and every step of a folder's listing in this
// process asks its rule first; a rule that answers an errno makes the call fail with
// it, the call not made. The calls are the C library's own (the test program
// stands in front of it), so that the program's code, the standard library
// and libzip meet the failure where the system would give it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

enum class AppelLecture {
    Ouverture,   // open, openat, fopen, opendir: `ecriture` when it may write
    Etat,        // stat, lstat, fstatat, statx: the status of a path
    Lecture,     // read, pread of a file opened by path
    EtatOuvert,  // fstat, and fstatat or statx with AT_EMPTY_PATH: the status of an open file
    Ecriture,    // write, pwrite, ftruncate of a file opened by path (not a store into a mapping)
    Synchro,     // fsync, fdatasync of a file or folder opened by path
    Liste,       // readdir: the next entry of a folder being listed, by the folder's path
};

struct AppelDisque {
    AppelLecture appel;
    // Whole, as the system resolves it from the folder it names; for a call on
    // an open file, the path that the file was opened by.
    std::filesystem::path chemin;
    bool ecriture = false;          // an opening that may write or create
    bool troncature = false;        // a write that is a cut (ftruncate)
};

// 0 to make the call, else the errno it fails with.
using RegleLecture = std::function<int(const AppelDisque&)>;

class PanneLecture {
public:
    explicit PanneLecture(RegleLecture regle);
    ~PanneLecture();
    PanneLecture(const PanneLecture&) = delete;
    PanneLecture& operator=(const PanneLecture&) = delete;

    // Every call seen (the failed ones too), in order.
    [[nodiscard]] const std::vector<AppelDisque>& appels() const;
    // How many calls the rule made fail.
    [[nodiscard]] int echecs() const;
};

// A rule that fails with `numero` the `rang`-th call (from 1) of kind `appel`
// whose path ends with `fin` (a name, or a folder and a name), and, with
// `toutes`, every such call after it. Openings for writing are left alone
// unless `ecrituresAussi`.
[[nodiscard]] RegleLecture EchouerSur(AppelLecture appel, std::string fin, int numero, int rang = 1,
                                      bool toutes = false, bool ecrituresAussi = false);

// A disk that goes away as a group of writes of the folder of `journal` (its
// undo journal) is decided: once a data file of the folder is flushed (the
// group's data on disk), the journal's next flush (the group's decision) is
// refused; from then on, the journal's next `retraits` writes (-1: all its
// writes and flushes), and with `donnees` every write and flush of the
// folder's other files, but their cuts with `coupes` (a disk that fills up,
// which still frees what is cut off).
[[nodiscard]] RegleLecture RefuserDecision(const std::filesystem::path& journal, int retraits, bool donnees,
                                           bool coupes = false);

// The calls that `operation` makes in this process, none failed: those that
// read the disk (openings, statuses, reads), and with `ecritures` its writes,
// cuts and flushes as well.
[[nodiscard]] std::vector<AppelDisque> AppelsDisque(const std::function<void()>& operation, bool ecritures = false);
