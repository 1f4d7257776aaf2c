// The import of third parties at its limit: a 32767-line UTF-8 file with
// quoted fields read, mapped, previewed and appended to an empty customer file.
#include "parties/import_tiers.h"
#include "storage/contexte.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

// Owns a temporary folder and a context pointing at it. The constructor writes the CSV file once,
// vider() brings the customer files back to nothing before each pass, and the destructor deletes
// the folder with whatever the imports left in it.
class ImportBench {
public:
    ImportBench()
    {
        // mkdtemp replaces the six X in place, so it needs this writable string, and the folder's
        // real name is known only after the call.
        std::string modele = (fs::temp_directory_path() / "tarvo-import-XXXXXX").string();
        if (!::mkdtemp(modele.data())) throw std::runtime_error("mkdtemp");
        m_dossier = modele;
        m_ctx.CheminDossier = m_dossier;
        m_ctx.SuffixeDossier = "BEN";
        m_ctx.DossierCommercialCourant.Code = "BEN";
        m_ctx.DossierCommercialCourant.CompteClients = 3;
        m_fichier = m_dossier / "adherents.csv";
        generer();
    }
    ~ImportBench()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the process.
        std::error_code ec;
        fs::remove_all(m_dossier, ec);
    }
    Contexte& ctx() { return m_ctx; }
    const fs::path& fichier() const { return m_fichier; }
    // An empty customer file, index and lists.
    void vider()
    {
        // Each file is closed before it is removed, since a handle left open would still refer to
        // the deleted file. A file that does not exist yet, as on the first pass, is no error
        // here.
        for (int f : {Fic_Clients, Fic_CodesClients, Fic_Qualites, Fic_TypesClients}) {
            FermerFichier(m_ctx, f);
            std::error_code ec;
            fs::remove(CheminFichier(m_ctx, f), ec);
        }
        // The count lives in the context, apart from the files, and has to go back to zero
        // together with them.
        m_ctx.NombreClients = 0;
    }

private:
    void generer()
    {
        static const char* noms[] = {"Dupont", "Durand", "Martin", "Bernard", "Petit", "Robert", "Richard",
                                     "Dubois", "Moreau", "Laurent", "Simon", "Michel", "Lefèbvre", "Leroy"};
        static const char* prenoms[] = {"Jean", "Marie", "Hélène", "Éric", "Pierre", "Anne", "Louis", "Claire"};
        static const char* villes[] = {"Paris", "Lyon", "Nantes", "Lille", "Rennes", "Brest", "Nice", "Tours"};
        static const char* qualites[] = {"", "", "", "trésorier", "président", "secrétaire"};
        // The fixed seed gives the same rows on every run of the same build, so timings can be
        // compared.
        std::mt19937 alea(20261214);
        std::string t = "Code-client;Civilité;Nom;Prénom;Adresse 1;Adresse 2;Code postal;Ville;Tél;E-mail;"
                        "Date de naissance;Autre 1\r\n";
        for (int n = 1; n <= kMaxClientsBench; ++n) {
            // The first address is a quoted field holding a separator and doubled quotes: it reads
            // 12 rue de la République; bât. "B", and a plain split on semicolons would shift the
            // columns after it. Postal codes run from 10000 to 94999, always five digits, and days
            // stop at 28 so that every month accepts them.
            t += "C" + std::to_string(n) + ";" + (n % 2 ? "Monsieur" : "madame") + ";" + noms[alea() % 14] + ";"
                 + prenoms[alea() % 8] + ";\"" + std::to_string(1 + alea() % 120)
                 + " rue de la République; bât. \"\"B\"\"\";;" + std::to_string(10000 + alea() % 85000) + ";"
                 + villes[alea() % 8] + ";01 23 45 67 " + std::to_string(10 + alea() % 90) + ";contact"
                 + std::to_string(n) + "@exemple.fr;" + std::to_string(1 + alea() % 28) + "/"
                 + std::to_string(1 + alea() % 12) + "/19" + std::to_string(40 + alea() % 60) + ";"
                 + qualites[alea() % 6] + "\r\n";
        }
        // The unnamed stream is flushed and closed at the end of this statement, so the file is
        // complete before anything reads it. Binary mode keeps the CR LF endings as written.
        std::ofstream(m_fichier, std::ios::binary) << t;
    }
    static constexpr int kMaxClientsBench = 32767;

    fs::path m_dossier;
    fs::path m_fichier;
    Contexte m_ctx;
};

} // namespace

// Target: 150 ms.
static void BM_ImportThirdParties(benchmark::State& state)
{
    ImportBench b;
    int importes = 0;
    for (auto _ : state) {
        // Emptying the files stays out of the measure, which runs from reading the CSV to the last
        // customer appended.
        state.PauseTiming();
        b.vider();
        state.ResumeTiming();
        TableImport table;
        if (LireFichierImport(b.fichier(), table)) state.SkipWithError("lecture");
        CorrespondanceImport c{};
        AssocierColonnes(ColonnesEntete(table), c);
        const ApercuImport lignes = ConstruireApercu(table, c);
        // One flag for each preview row, all set, so nothing is left out of the import.
        std::vector<bool> selection(lignes.size(), true);
        BilanImport bilan;
        if (ImporterTiers(b.ctx(), lignes, selection, bilan)) state.SkipWithError("import");
        importes = bilan.importes;
    }
    // Checks the last pass only: a row rejected or skipped there makes the run an error instead of
    // a flattering time.
    if (importes != 32767) state.SkipWithError("fiches manquantes");
    state.counters["fiches"] = importes;
    state.SetItemsProcessed(state.iterations() * 32767);
}
BENCHMARK(BM_ImportThirdParties)->Unit(benchmark::kMillisecond);
