// The directory's "Nom - adresse" search over a full customer file (32767
// customers, members and donors, generated from a fixed seed): a surname then
// a town, the file read included, the retained records decoded for the rows.
// Target: 10 ms.
#include "association/repertoire.h"
#include "common/cp1252.h"
#include "parties/clients.h"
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

// Owns a temporary folder with a customer file filled to kMaxClients, and the context that points
// to it. The file is written once in the constructor; searches then run through ctx(), and the
// folder goes with the object.
class RepertoireBench {
public:
    RepertoireBench()
    {
        std::string modele = (fs::temp_directory_path() / "tarvo-repertoire-XXXXXX").string();
        if (!::mkdtemp(modele.data())) throw std::runtime_error("mkdtemp");
        m_dossier = modele;
        m_ctx.CheminDossier = m_dossier;
        m_ctx.SuffixeDossier = "BEN";
        m_ctx.DossierCommercialCourant.Code = "BEN";
        static const char* noms[] = {"DUPONT", "DURAND", "MARTIN", "BERNARD", "PETIT", "ROBERT", "RICHARD",
                                     "DUBOIS", "MOREAU", "LAURENT", "SIMON", "MICHEL", "LEFEBVRE", "LEROY"};
        static const char* villes[] = {"PARIS", "LYON", "NANTES", "LILLE", "RENNES", "BREST", "NICE", "TOURS"};
        std::mt19937 alea(20261214);
        std::string fichier;
        // Reserving the final size up front keeps the string from being reallocated and copied as
        // the records are appended.
        fichier.reserve(std::size_t(kMaxClients) * Disposition<Enr_Client>::taille);
        for (int n = 1; n <= kMaxClients; ++n) {
            Enr_Client c;
            c.Code = "R" + std::to_string(n);
            c.Civilite = n % 2 ? "M." : "MME";
            // 14 here and 8 for the towns are the lengths of the two arrays; adding a name or a
            // town means changing the modulo too, or the new entry is never drawn.
            c.Nom = std::string(noms[alea() % 14]) + " Claire";
            c.Adresse1 = std::to_string(1 + alea() % 120) + " rue de la République";
            c.Adresse3 = std::to_string(10000 + alea() % 85000) + " " + villes[alea() % 8];
            // Drawing from 10 to 99 keeps the last pair at two digits, so all the numbers have the
            // same length.
            c.Telephones = TelephonesJoints("01 23 45 67 " + std::to_string(10 + alea() % 90), "", "");
            c.Courriel = "membre" + std::to_string(n) + "@exemple.fr";
            // Every 50th customer holds an office and every 40th is marked "O" below, so the file
            // mixes ordinary and special records.
            c.Qualite = n % 50 ? "" : "TRESORIER";
            c.Autres = AutresJoints("Bénévole", "", "");
            c.HorsListes = n % 40 ? "N" : "O";
            fichier += ecrire(c);
        }
        if (ecrireFichierAtomique(CheminFichier(m_ctx, Fic_Clients), fichier)) throw std::runtime_error("écriture");
        if (OuvrirFichier(m_ctx, Fic_Clients)) throw std::runtime_error("ouverture");
        FermerFichier(m_ctx, Fic_Clients);
    }
    ~RepertoireBench()
    {
        // With an error_code a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(m_dossier, ec);
    }
    Contexte& ctx() { return m_ctx; }

private:
    fs::path m_dossier;
    Contexte m_ctx;
};

} // namespace

static void BM_DirectorySearch(benchmark::State& state)
{
    RepertoireBench r;
    std::vector<FicheRepertoire> fiches;
    for (auto _ : state) {
        // The names are stored in capitals and the query is in small letters. With 14 surnames and
        // 8 towns, about one customer in 112 has both words, or some 290 rows.
        if (RepertoireParExtrait(r.ctx(), "dupont nantes", false, fiches)) state.SkipWithError("recherche");
        benchmark::DoNotOptimize(fiches.data());
    }
    state.counters["lignes"] = static_cast<double>(fiches.size());
    // Counts the customers in the file, not the rows found, so the rate tells how fast the file is
    // searched.
    state.SetItemsProcessed(state.iterations() * kMaxClients);
}
BENCHMARK(BM_DirectorySearch)->Unit(benchmark::kMillisecond);
