/*
 * Maps a data file, or its first bytes, read-only into memory and hands out pointers into it.
 * m_projete is both the mapped size and the sign that there is a mapping: the destructor unmaps
 * when it is not 0, so pointers and views taken from the object end with it.
 */
#include "storage/vue_fichier.h"

#include "storage/contexte.h"
#include "storage/registre.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

VueFichier::~VueFichier()
{
    if (m_projete != 0) ::munmap(const_cast<char*>(m_donnees), m_projete);
}

Resultat VueFichier::projeter(Contexte& ctx, int numero)
{
    if (Resultat r = OuvrirFichier(ctx, numero)) return r;
    const FichierDonnees& f = ctx.fichier(numero);
    m_longueur = static_cast<std::size_t>(f.longueur());
    if (Resultat r = f.nombre(m_nombre)) return r;
    // An empty file is a success with nothing mapped; mmap refuses a length of 0.
    if (m_nombre <= 0) return std::nullopt;
    const std::size_t octets = static_cast<std::size_t>(m_nombre) * m_longueur;
    const auto echec = [&](const char* operation) {
        const std::string texte = std::strerror(errno);
        return Erreur{kMsgErreurFichier, {f.chemin().filename().string(), texte},
                      std::string(operation) + " " + f.chemin().string() + ": " + texte};
    };
    const int fd = ::open(f.chemin().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Back to 0, so that a loop from 1 to nombre() does not touch the null pointer.
        m_nombre = 0;
        return echec("ouverture");
    }
    // Populated at once: one call maps every page, where touching them would fault on each.
    void* p = ::mmap(nullptr, octets, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
    if (p == MAP_FAILED) {
        // Built before close, which may change errno.
        Erreur e = echec("lecture");
        ::close(fd);
        m_nombre = 0;
        return e;
    }
    ::close(fd);
    m_donnees = static_cast<const char*>(p);
    m_projete = octets;
    return std::nullopt;
}

bool VueFichier::projeterDebut(const std::filesystem::path& chemin, std::size_t octets)
{
    // Refuses when a mapping is already held, and for 0 bytes, which mmap does not accept.
    if (m_projete != 0 || octets == 0) return false;
    const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat etat {};
    void* p = MAP_FAILED;
    // Never past the end of the file: reading there through a mapping kills the program.
    if (::fstat(fd, &etat) == 0 && static_cast<std::size_t>(etat.st_size) >= octets)
        p = ::mmap(nullptr, octets, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED) return false;
    m_donnees = static_cast<const char*>(p);
    m_projete = octets;
    return true;
}
