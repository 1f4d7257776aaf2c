/*
 * Works out the program's folders from the environment and the executable's place, then brings the
 * program folder's copies of the installed data up to date. Installation runs in two passes: the
 * source folders are first listed into one map from relative path to source file, then each entry
 * is compared and copied if needed. EstDonneeInstallee decides what enters that map, so settings
 * and dossier files are not overwritten. Failures do not stop the work; the first is kept and
 * returned at the end.
 */
#include "storage/programme.h"

#include "common/durabilite.h"
#include "storage/contexte.h"
#include "storage/fichier_donnees.h"

#include <cctype>
#include <cstdlib>
#include <iterator>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

fs::path DossierProgrammeParDefaut()
{
    // A TARVO_HOME that is set but empty counts as unset. Without HOME the path starts at ".", the
    // current directory.
    if (const char* h = std::getenv("TARVO_HOME"); h && *h) return h;
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : ".") / ".local/share/tarvo";
}

fs::path DossierDocumentsParDefaut()
{
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : ".") / "Documents";
}

namespace {

fs::path dossierExecutable()
{
    std::error_code ec;
    // Linux gives the running program's real path through this link. If it cannot be read, the
    // empty result makes SourcesDonneesInstallees pass over the installed layout.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

bool aDesCatalogues(const fs::path& dossier)
{
    std::error_code ec;
    // One catalogue stands as the mark of a data folder. With the error code, an unreadable path
    // counts as false instead of throwing.
    return !dossier.empty() && fs::is_regular_file(dossier / "Messages.HP2", ec);
}

// Every installed file by its path inside the installed data, taken from the
// first folder that holds it. An entry whose status cannot be read (a link),
// or a listing that stops, leaves files out, its failure kept in `echec`.
std::map<fs::path, fs::path> fichiersInstalles(const std::vector<fs::path>& sources, Resultat& echec)
{
    std::map<fs::path, fs::path> fichiers;
    for (const fs::path& source : sources) {
        std::error_code ec;
        // A failed step sets ec and ends the loop; the test after the loop then tells that from a
        // normal end.
        for (fs::recursive_directory_iterator it(source, ec), fin; !ec && it != fin; it.increment(ec)) {
            const fs::path relatif = it->path().lexically_relative(source);
            std::error_code ecEtat;
            const fs::file_status etat = it->status(ecEtat);
            // A link whose target is gone reports not_found: it is no failure here, and the
            // regular-file test below leaves it out.
            if (ecEtat && etat.type() != fs::file_type::not_found) {
                if (!echec) echec = ErreurDisque(it->path(), "état", ecEtat.value());
                continue;
            }
            // Only "aide" is entered from the top level; below it the depth is above 0, so its own
            // subfolders are followed.
            if (it.depth() == 0 && fs::is_directory(etat) && relatif != "aide") it.disable_recursion_pending();
            // emplace leaves an existing key alone, which is what gives the earlier source
            // precedence when two hold the same name.
            if (fs::is_regular_file(etat) && EstDonneeInstallee(relatif)) fichiers.emplace(relatif, it->path());
        }
        // A listing that the disk stops leaves files out: said, as an entry is.
        // A source folder that is not there has nothing to install.
        if (ec && ec != std::errc::no_such_file_or_directory && !echec) echec = ErreurDisque(source, "lecture", ec.value());
    }
    return fichiers;
}

// The folder's copy takes the installed bytes unless it already has them.
Resultat installerFichier(const fs::path& source, const fs::path& cible)
{
    std::string installe;
    // The source is read before anything at the target changes, so an unreadable source leaves the
    // old copy in place.
    if (Resultat r = lireFichierEntier(source, installe)) return r;
    std::error_code ec;
    // A temporary left by a copy that was killed is never read: drop it.
    fs::remove(CheminTemporaireAtomique(cible), ec);
    std::string present;
    // The size is compared first to spare reading a file that must differ. A copy that cannot be
    // read counts as different and is written again; an identical one is not touched.
    if (fs::is_regular_file(cible, ec) && fs::file_size(cible, ec) == installe.size() &&
        !lireFichierEntier(cible, present) && present == installe)
        return std::nullopt;
    // Needed for help pages, whose folders under "aide" may not exist yet.
    fs::create_directories(cible.parent_path(), ec);
    return ecrireFichierAtomique(cible, installe);
}

} // namespace

bool EstDonneeInstallee(const fs::path& relatif)
{
    const auto debut = relatif.begin();
    if (debut == relatif.end()) return false;
    // The folder name alone is not a file: "aide" gives false, "aide/index.html" true.
    if (*debut == "aide") return std::next(debut) != relatif.end();
    if (std::next(debut) != relatif.end()) return false;
    const std::string nom = relatif.string();
    if (nom == "Messages.HP1" || nom == "Messages.HP2") return true;
    const std::string extension = relatif.extension().string();
    // "X.TVB" passes; "X.TV", "X.TV1" and "X.TVBC" do not. The cast is needed because isalpha is
    // undefined for negative char values.
    return extension.size() == 4 && extension.starts_with(".TV") && std::isalpha(static_cast<unsigned char>(extension[3]));
}

std::vector<fs::path> SourcesDonneesInstallees()
{
    const fs::path exe = dossierExecutable();
    // The data is looked for beside the executable's folder, not in it: a program in /opt/x/bin
    // leads to /opt/x/share/tarvo.
    if (const fs::path installe = exe.empty() ? fs::path() : exe.parent_path() / "share/tarvo"; aDesCatalogues(installe))
        return {installe};
    if (aDesCatalogues(TARVO_DONNEES_GENEREES)) return {TARVO_DONNEES_GENEREES, TARVO_DONNEES_SOURCE};
    if (aDesCatalogues(TARVO_DONNEES_INSTALLEES)) return {TARVO_DONNEES_INSTALLEES};
    // The last resort is returned untested, so the list is never empty and
    // DossierDonneesInstallees can take its front.
    return {TARVO_DONNEES_SOURCE};
}

fs::path DossierDonneesInstallees()
{
    return SourcesDonneesInstallees().front();
}

Resultat InstallerDonnees(const fs::path& dossierProgramme)
{
    return InstallerDonnees(SourcesDonneesInstallees(), dossierProgramme);
}

Resultat InstallerDonnees(const std::vector<fs::path>& sources, const fs::path& dossierProgramme)
{
    std::error_code ec;
    // The outcome is judged by the status read next, since a folder that already exists is no
    // error. ec is kept for the message when something other than a folder holds the name.
    fs::create_directories(dossierProgramme, ec);
    fs::file_status etat;
    if (const int e = lireEtat(dossierProgramme, etat, true)) return ErreurDisque(dossierProgramme, "état", e);
    if (!fs::is_directory(etat))
        return Erreur{kMsgErreurFichier, {dossierProgramme.string(), ec.message()}, "création " + dossierProgramme.string()};
    // The listing fills this before any copy starts, so its failure is the one reported even if
    // copies fail too.
    Resultat premiere;
    for (const auto& [relatif, source] : fichiersInstalles(sources, premiere))
        if (Resultat r = installerFichier(source, dossierProgramme / relatif); r && !premiere) premiere = std::move(r);
    return premiere;
}

void InitialiserDossiers(Contexte& ctx)
{
    // Only the paths are set; no folder is created until InstallerDonnees runs.
    ctx.DossierProgramme = DossierProgrammeParDefaut();
    ctx.DossierDocuments = DossierDocumentsParDefaut();
}
