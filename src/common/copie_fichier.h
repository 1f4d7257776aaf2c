// Block copy of a file with a progress report, used by the dossier backup
// and duplication; the copy is on the disk when it is reported done. An empty
// source is copied as an empty file and the source is left alone; a missing
// source (and only that: not one whose status or opening failed otherwise)
// is a failure of its own, SourceAbsente.
#pragma once
#include <filesystem>
#include <functional>
#include <string>

enum class EchecCopie { Aucun, SourceAbsente, Lecture, Ecriture };

struct ResultatCopie {
    EchecCopie echec = EchecCopie::Aucun;
    int numeroErreur = 0;       // errno of the failure, 0 on success
    std::string detail;         // system text of the failure
    [[nodiscard]] bool reussi() const { return echec == EchecCopie::Aucun; }
};

// Disque: the copy is on the disk when it succeeds. Aucune: left to the
// caller, which makes a whole folder of copies durable at once before it
// gives that folder its name (the duplication of a dossier).
enum class SynchronisationCopie { Disque, Aucune };

// Copies `source` to `dest` in blocks of 1024 bytes, calling `progression`
// with 0, the percentage after each block, then 0 at the end. The copy is
// written beside `dest` ("<dest>.copie~"), synced, renamed over it when
// complete, and the folder synced: a failed sync is a failed copy.
[[nodiscard]] ResultatCopie CopierFichierNoyau(const std::filesystem::path& source, const std::filesystem::path& dest,
                                               const std::function<void(int)>& progression = {},
                                               SynchronisationCopie synchronisation = SynchronisationCopie::Disque);
