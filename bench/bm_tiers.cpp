// The search of third parties and the code lookup on a full customer file:
// 32767 customers, members and donors (20 MB), generated from a fixed seed.
#include "common/cp1252.h"
#include "parties/clients.h"
#include "parties/recherche_tiers.h"
#include "storage/contexte.h"
#include "storage/enr_client.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

// Holds a generated client file and its code index in a temporary folder. The constructor does the
// whole build, so a benchmark that creates the object before its loop keeps that work out of the
// timing.
class FichierTiersBench {
public:
    FichierTiersBench()
    {
        std::string modele = (fs::temp_directory_path() / "tarvo-tiers-XXXXXX").string();
        if (!::mkdtemp(modele.data())) throw std::runtime_error("mkdtemp");
        m_dossier = modele;
        m_ctx.CheminDossier = m_dossier;
        m_ctx.SuffixeDossier = "BEN";
        m_ctx.DossierCommercialCourant.Code = "BEN";
        generer();
        // Opening the file once makes the storage layer accept or refuse what was just generated,
        // so a bad file stops the run here rather than in a measured loop.
        if (OuvrirFichier(m_ctx, Fic_Clients)) throw std::runtime_error("ouverture");
        FermerFichier(m_ctx, Fic_Clients);
    }
    ~FichierTiersBench()
    {
        // The error_code overload reports a failed removal without throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(m_dossier, ec);
    }
    Contexte& ctx() { return m_ctx; }
    std::string dernierCode;

private:
    // Builds both files in memory in a single pass, so that record n and index entry n describe
    // the same client, then writes each in one go.
    void generer()
    {
        static const char* noms[] = {"DUPONT", "DURAND", "MARTIN", "BERNARD", "PETIT", "ROBERT", "RICHARD",
                                     "DUBOIS", "MOREAU", "LAURENT", "SIMON", "MICHEL", "LEFEBVRE", "LEROY"};
        static const char* prenoms[] = {"Jean", "Marie", "Hélène", "Éric", "Pierre", "Anne", "Louis", "Claire"};
        static const char* villes[] = {"PARIS", "LYON", "NANTES", "LILLE", "RENNES", "BREST", "NICE", "TOURS"};
        std::mt19937 alea(20261214);
        std::string fichier, index;
        // Room for 620 bytes a client, about 20 MB for 32767 of them, is taken at once so that the
        // growing string is not copied again and again.
        fichier.reserve(std::size_t(kMaxClients) * 620);
        for (int n = 1; n <= kMaxClients; ++n) {
            Enr_Client c;
            c.Code = "C" + std::to_string(n);
            c.Civilite = n % 2 ? "M." : "Mme";
            c.Nom = std::string(noms[alea() % 14]) + " " + prenoms[alea() % 8];
            c.Adresse1 = std::to_string(1 + alea() % 120) + " rue de la République";
            // Gives postal codes from 10000 to 94999, so some begin with 75, as the wildcard
            // search text asks.
            c.Adresse3 = std::to_string(10000 + alea() % 85000) + " " + villes[alea() % 8];
            CopierAdresseDansSeconde(c);
            c.Telephones = TelephonesJoints("01 23 45 67 " + std::to_string(10 + alea() % 90), "", "");
            c.Courriel = "contact" + std::to_string(n) + "@exemple.fr";
            c.TypeClient = n % 3 ? "MEMBRE BEN" : "CLIENT BEN";
            c.Qualite = n % 50 ? "" : "TRESORIER";
            c.Solde = double(alea() % 10000) / 100.0;
            c.HorsListes = n % 40 ? "N" : "O";
            fichier += ecrire(c);
            // A client with HorsListes "O", one in 40, still takes six blanks in the index:
            // dropping its entry would shift those after it. Entry n starts at byte (n - 1) * 6,
            // so client 40 leaves blanks at byte 234. "C32767" fills its six characters exactly.
            index += c.HorsListes == "O" ? std::string(6, ' ') : ajusterTexte(c.Code, 6);
            dernierCode = c.Code;
        }
        if (ecrireFichierAtomique(CheminFichier(m_ctx, Fic_Clients), fichier)
            || ecrireFichierAtomique(CheminFichier(m_ctx, Fic_CodesClients), index))
            throw std::runtime_error("écriture");
    }

    fs::path m_dossier;
    Contexte m_ctx;
};

} // namespace

// The search of the search window and the picker, over the whole file: a
// plain extract and one with every kind of wildcard. Target: 5 ms each.
static void BM_SearchThirdParties(benchmark::State& state)
{
    FichierTiersBench f;
    const char* extrait = state.range(0) == 0 ? "DUP" : "D?PONT [A-M] 75###";
    // Declared outside the loop so that the rows of the last pass can still be counted after it.
    std::vector<LigneTiers> lignes;
    for (auto _ : state) {
        if (RechercherTiers(f.ctx(), extrait, true, lignes)) state.SkipWithError("recherche");
        benchmark::DoNotOptimize(lignes.data());
    }
    state.counters["lignes"] = static_cast<double>(lignes.size());
    // The items are the clients in the file, not the rows found, so the rates of the two search
    // texts can be compared.
    state.SetItemsProcessed(state.iterations() * kMaxClients);
}
BENCHMARK(BM_SearchThirdParties)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The code lookup of the record windows, run at each keystroke: the last
// code of a full index. Target: 0.2 ms.
static void BM_TrouverClient(benchmark::State& state)
{
    FichierTiersBench f;
    int16_t n = 0;
    for (auto _ : state) {
        if (TrouverClient(f.ctx(), f.dernierCode, n)) {
            state.SkipWithError("index illisible");
            return;
        }
        benchmark::DoNotOptimize(n);
    }
    // n still holds the last result here. The 0 it started with, or a record far from the end,
    // turns the case into an error, so a lookup that finds nothing cannot pass for a fast one.
    if (n != kMaxClients - 1 && n != kMaxClients) state.SkipWithError("code introuvable");
}
BENCHMARK(BM_TrouverClient)->Unit(benchmark::kMicrosecond);
