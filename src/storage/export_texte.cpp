#include "storage/export_texte.h"

#include "common/cp1252.h"
#include "common/durabilite.h"
#include "common/texte.h"
#include "storage/contexte.h"
#include "storage/nom_export.h"
#include "storage/programme.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

Erreur erreurExport(const fs::path& chemin, int numeroErreur)
{
    return Erreur{kMsgErreurFichier, {chemin.string(), std::strerror(numeroErreur)}, std::strerror(numeroErreur)};
}

// Writes every byte, going on after short writes and interruptions; 0 or errno.
int ecrireTout(int fd, std::string_view octets)
{
    while (!octets.empty()) {
        const ssize_t n = ::write(fd, octets.data(), octets.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        octets.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

} // namespace

fs::path DossierExportsTexte(const Contexte& ctx)
{
    if (!NomDeFichierSur(ctx.SuffixeDossier)) return {};
    const fs::path documents = ctx.DossierDocuments.empty() ? DossierDocumentsParDefaut() : ctx.DossierDocuments;
    return documents / "Ru dorirur" / ctx.SuffixeDossier;
}

Resultat EcrireExportTexte(const fs::path& dossier, std::string_view nom, std::string_view texte, fs::path& chemin)
{
    chemin = dossier / (std::string(nom) + " [0].txt");
    if (dossier.empty() || !NomDeFichierSur(nom)) return erreurExport(chemin, EINVAL);
    std::error_code ec;
    fs::create_directories(dossier, ec);
    const std::string octets = utf8VersCp1252(texte);
    // Another export may take the free number between the look and the
    // creation: the exclusive creation then fails and the next number is tried.
    int fd = -1;
    for (int essai = 0; essai < 1000 && fd < 0; ++essai) {
        chemin = CheminExportNumerote(dossier, nom);
        fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) return erreurExport(chemin, errno);
    }
    if (fd < 0) return erreurExport(chemin, EEXIST);
    int erreur = ecrireTout(fd, octets);
    // On the disk, and its name too, before the export is said made.
    if (erreur == 0) erreur = synchroniserFichier(fd, chemin);
    if (::close(fd) != 0 && erreur == 0) erreur = errno;
    if (erreur == 0) erreur = synchroniserDossierDisque(dossier);
    if (erreur != 0) {
        fs::remove(chemin, ec);
        return erreurExport(chemin, erreur);
    }
    return std::nullopt;
}
