#include "common/copie_fichier.h"

#include "common/durabilite.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <sys/stat.h>

namespace {

ResultatCopie echec(EchecCopie genre, int numero)
{
    ResultatCopie r;
    r.echec = genre;
    r.numeroErreur = numero != 0 ? numero : EIO;
    r.detail = std::strerror(r.numeroErreur);
    return r;
}

struct Fichier {
    std::FILE* f = nullptr;
    ~Fichier()
    {
        if (f) std::fclose(f);
    }
    bool fermer()
    {
        const bool ok = std::fclose(f) == 0;
        f = nullptr;
        return ok;
    }
};

}   // namespace

ResultatCopie CopierFichierNoyau(const std::filesystem::path& source, const std::filesystem::path& dest,
                                 const std::function<void(int)>& progression, SynchronisationCopie synchronisation)
{
    auto barre = [&](int v) {
        if (progression) progression(v);
    };
    barre(0);
    // Only a source that is not there is absent: a status or an opening
    // that fails otherwise is a failed read, never taken for a missing file.
    const auto refus = [&](EchecCopie genre, int numero) {
        barre(0);
        return echec(genre, numero);
    };
    std::filesystem::file_status etat;
    if (const int e = lireEtat(source, etat, true)) return refus(EchecCopie::Lecture, e);
    if (etat.type() == std::filesystem::file_type::not_found) return refus(EchecCopie::SourceAbsente, ENOENT);
    if (etat.type() != std::filesystem::file_type::regular)
        return refus(EchecCopie::Lecture, etat.type() == std::filesystem::file_type::directory ? EISDIR : EINVAL);

    Fichier entree;
    entree.f = std::fopen(source.c_str(), "rb");
    if (!entree.f) return refus(errno == ENOENT ? EchecCopie::SourceAbsente : EchecCopie::Lecture, errno);
    // The length of the file opened, not of whatever bore its name before.
    struct stat st {};
    if (::fstat(::fileno(entree.f), &st) != 0) return refus(EchecCopie::Lecture, errno);
    const auto longueur = static_cast<std::uintmax_t>(st.st_size);
    std::filesystem::path travail = dest;
    travail += ".copie~";
    Fichier sortie;
    sortie.f = std::fopen(travail.c_str(), "wb");
    if (!sortie.f) return echec(EchecCopie::Ecriture, errno);

    auto abandon = [&](EchecCopie genre, int numero) {
        const ResultatCopie r = echec(genre, numero);
        if (sortie.f) sortie.fermer();
        std::error_code ignore;   // a working file left is replaced by the next copy
        std::filesystem::remove(travail, ignore);
        barre(0);
        return r;
    };
    char tampon[1024];
    std::uintmax_t reste = longueur;
    while (reste > 0) {
        const std::size_t bloc = static_cast<std::size_t>(std::min<std::uintmax_t>(sizeof tampon, reste));
        if (std::fread(tampon, 1, bloc, entree.f) != bloc) return abandon(EchecCopie::Lecture, errno);
        if (std::fwrite(tampon, 1, bloc, sortie.f) != bloc) return abandon(EchecCopie::Ecriture, errno);
        barre(static_cast<int>(100 - (reste - bloc) * 100 / longueur));
        reste -= bloc;
    }
    if (std::fflush(sortie.f) != 0) return abandon(EchecCopie::Ecriture, errno);
    // The copy's bytes are on the disk before it takes the name, which may
    // be that of the user's previous copy.
    if (synchronisation == SynchronisationCopie::Disque)
        if (const int e = synchroniserFichier(::fileno(sortie.f), travail)) return abandon(EchecCopie::Ecriture, e);
    if (!sortie.fermer()) return abandon(EchecCopie::Ecriture, errno);
    if (const int e = renommer(travail, dest)) return abandon(EchecCopie::Ecriture, e);
    // A name that a power cut could still take back is no copy: said as a
    // failure, though the file is there.
    if (synchronisation == SynchronisationCopie::Disque)
        if (const int e = synchroniserDossierDisque(dest.parent_path())) {
            barre(0);
            return echec(EchecCopie::Ecriture, e);
        }
    barre(0);
    return {};
}
