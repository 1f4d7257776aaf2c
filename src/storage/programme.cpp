#include "storage/programme.h"

#include "storage/contexte.h"

#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

fs::path DossierProgrammeParDefaut()
{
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
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

void copierManquants(const fs::path& source, const fs::path& cible)
{
    std::error_code ec;
    if (!fs::is_directory(source, ec)) return;
    for (const auto& e : fs::directory_iterator(source, ec)) {
        if (!e.is_regular_file()) continue;
        const fs::path nom = e.path().filename();
        if (nom.extension() == ".cmake" || nom.string().ends_with(".tsv")) continue;
        const fs::path dest = cible / nom;
        if (!fs::exists(dest, ec)) fs::copy_file(e.path(), dest, ec);
    }
    // the help manual lives in a subfolder
    if (fs::is_directory(source / "aide", ec)) {
        fs::create_directories(cible / "aide", ec);
        copierManquants(source / "aide", cible / "aide");
    }
}

} // namespace

fs::path DossierDonneesInstallees()
{
    const fs::path exe = dossierExecutable();
    if (!exe.empty() && fs::exists(exe.parent_path() / "share/tarvo/Messages.HP2")) return exe.parent_path() / "share/tarvo";
    if (fs::exists(fs::path(TARVO_DONNEES_INSTALLEES) / "Messages.HP2")) return TARVO_DONNEES_INSTALLEES;
    return TARVO_DONNEES_SOURCE;
}

Resultat InstallerDonneesManquantes(const fs::path& dossierProgramme)
{
    std::error_code ec;
    fs::create_directories(dossierProgramme, ec);
    if (!fs::is_directory(dossierProgramme))
        return Erreur{kMsgErreurFichier, {dossierProgramme.string(), ec.message()}, "création " + dossierProgramme.string()};
    // Generated templates first (build tree), then the readable sources.
    copierManquants(TARVO_DONNEES_GENEREES, dossierProgramme);
    copierManquants(DossierDonneesInstallees(), dossierProgramme);
    return std::nullopt;
}

void InitialiserDossiers(Contexte& ctx)
{
    ctx.DossierProgramme = DossierProgrammeParDefaut();
    ctx.DossierDocuments = DossierDocumentsParDefaut();
}
