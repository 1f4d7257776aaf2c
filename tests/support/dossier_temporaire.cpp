/*
 * Gives each test its own temporary program and home folders, points the environment variables and
 * a new context at them, and removes everything afterwards. Dossier folders are made on request
 * inside the program folder. The free functions read and write raw bytes or turn a failed storage
 * query into a test failure.
 */
#include "support/dossier_temporaire.h"

#include "storage/programme.h"
#include "storage/sauvegarde.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

DossierTemp::DossierTemp()
{
    // mkdtemp replaces the six X characters in place, so it needs a writable string, which then
    // holds the real path.
    std::string modele = (fs::temp_directory_path() / "tarvo-XXXXXX").string();
    if (::mkdtemp(modele.data()) == nullptr) throw std::runtime_error("mkdtemp");
    m_chemin = modele;
}

DossierTemp::~DossierTemp()
{
    // The error_code form does not throw on a failed removal, which matters in a destructor.
    std::error_code ec;
    fs::remove_all(m_chemin, ec);
}

void DossierTemporaire::SetUp()
{
    m_racine = std::make_unique<DossierTemp>();
    m_programme = m_racine->chemin() / "programme";
    m_home = m_racine->chemin() / "home";
    fs::create_directories(m_programme);
    fs::create_directories(m_home / "Documents");
    ::setenv("TARVO_HOME", m_programme.c_str(), 1);
    ::setenv("HOME", m_home.c_str(), 1);
    m_ctx = std::make_unique<Contexte>();
    m_ctx->DossierProgramme = m_programme;
    m_ctx->DossierDocuments = m_home / "Documents";
    m_ctx->DateDuJour = "15/06/24";
}

void DossierTemporaire::TearDown()
{
    // The context goes first, so that whatever it holds is released before the folder is deleted.
    m_ctx.reset();
    m_racine.reset();
}

void DossierTemporaire::preparerDossier(Contexte& c, const std::string& suffixe)
{
    c.SuffixeDossier = suffixe;
    c.CheminDossier = c.DossierProgramme / ("S-TVB." + suffixe);
    fs::create_directories(c.CheminDossier);
}

void DossierTemporaire::installerDonnees()
{
    ASSERT_FALSE(InstallerDonnees(m_programme).has_value());
}

void DossierTemporaire::ajouterMessagesInstalles(std::initializer_list<int> numeros)
{
    std::ifstream installe(DossierDonneesInstallees() / "Messages.HP2", std::ios::binary);
    ASSERT_TRUE(installe) << "catalogue installé absent";
    std::ofstream catalogue(m_programme / "Messages.HP2", std::ios::binary | std::ios::app);
    int trouves = 0;
    for (std::string ligne; std::getline(installe, ligne);)
        for (const int n : numeros)
            if (ligne.rfind(std::to_string(n) + "=", 0) == 0) {
                catalogue << ligne << '\n';   // the line keeps its own "\r"
                ++trouves;
            }
    // A number missing from the installed catalogue, or present twice there, makes the totals
    // differ.
    EXPECT_EQ(trouves, static_cast<int>(numeros.size()));
}

void ecrireTexteBrut(const fs::path& chemin, const std::string& octets)
{
    std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
    f.write(octets.data(), static_cast<std::streamsize>(octets.size()));
}

std::string lireTexteBrut(const fs::path& chemin)
{
    std::ifstream f(chemin, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

int64_t NombreEnregistrementsDe(const FichierDonnees& f)
{
    int64_t n = 0;
    const Resultat r = f.nombre(n);
    EXPECT_FALSE(r.has_value()) << (r ? r->detail : "");
    return n;
}

bool MarqueDeRecalcul(const fs::path& cheminDossier)
{
    bool marque = false;
    const Resultat r = SoldesARecalculer(cheminDossier, marque);
    EXPECT_FALSE(r.has_value()) << (r ? r->detail : "");
    return marque;
}
