#include "common/copie_fichier.h"

#include "common/durabilite.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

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
    std::error_code ec;
    if (!std::filesystem::is_regular_file(source, ec)) {
        barre(0);
        return echec(EchecCopie::SourceAbsente, ENOENT);
    }
    const std::uintmax_t longueur = std::filesystem::file_size(source, ec);
    if (ec) return echec(EchecCopie::Lecture, ec.value());

    Fichier entree;
    entree.f = std::fopen(source.c_str(), "rb");
    if (!entree.f) return echec(EchecCopie::Lecture, errno);
    std::filesystem::path travail = dest;
    travail += ".copie~";
    Fichier sortie;
    sortie.f = std::fopen(travail.c_str(), "wb");
    if (!sortie.f) return echec(EchecCopie::Ecriture, errno);

    auto abandon = [&](EchecCopie genre, int numero) {
        const ResultatCopie r = echec(genre, numero);
        if (sortie.f) sortie.fermer();
        std::filesystem::remove(travail, ec);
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
