// The conversion of an oldest-layout dossier at its limits: a year of 32767
// entry headers and lines, one commercial dossier of 32767 customers,
// invoices, donations, fee payments and tax receipts and 100000 invoice
// lines, all converted to the current layouts and stamped. Every iteration
// starts from the same old files in a fresh folder.
#include "convert/conversion.h"
#include "storage/champ.h"
#include "storage/contexte.h"
#include "storage/enr_dossier.h"
#include "storage/enr_dossier_commercial.h"
#include "storage/registre.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// `nombre` records of `longueur` bytes, each different enough to be real.
std::string enregistrements(int nombre, int longueur)
{
    // Offsets and sizes are computed in size_t, so neither product is done in int. Each byte is
    // overwritten below as long as `longueur` is at least 2, which the number at the start of a
    // record needs anyway.
    std::string octets(static_cast<std::size_t>(nombre) * static_cast<std::size_t>(longueur), ' ');
    for (int k = 0; k < nombre; ++k) {
        char* e = octets.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(longueur);
        // The number stays in 1 to 32767, so it is never zero and always fits 16 bits. In a file
        // of 100000 records, k = 32766 gives 32767 and k = 32767 starts again at 1.
        const int16_t n = static_cast<int16_t>(k % 32767 + 1);
        // Copied rather than stored through a pointer, because odd lengths such as 53 or 93 put
        // records at unaligned addresses.
        std::memcpy(e, &n, 2);
        // The letters shift by one from record to record: byte 2 is 'C' for k = 0 and 'D' for k =
        // 1.
        for (int i = 2; i < longueur; ++i) e[i] = static_cast<char>('A' + (k + i) % 26);
    }
    return octets;
}

// Binary mode keeps the bytes and record lengths exact. The stream closes on return, before the
// timed conversion opens the file.
void ecrireFichier(const fs::path& chemin, const std::string& octets)
{
    std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
    f.write(octets.data(), static_cast<std::streamsize>(octets.size()));
}

}  // namespace

static void BM_ConvertDossier(benchmark::State& state)
{
    // The process id keeps two simultaneous runs from deleting each other's folder.
    const fs::path programme = fs::temp_directory_path() / ("tarvo-bench-conv-" + std::to_string(::getpid()));
    const fs::path dossier = programme / "S-TVB.BEN";
    Enr_Exercice exercice;
    exercice.DateDebut = "01/01/24";
    exercice.DateFin = "31/12/24";
    Enr_DossierCommercial commercial;
    commercial.Code = "V01";
    commercial.ModesReglement[0].Libelle = "Chèque";
    commercial.ModesReglement[1].Libelle = "Espèces";
    // Contents are built once, before the loop; iterations only write them out. S-TVB11.BEN, for
    // example, takes 32767 x 53 = 1736651 bytes.
    const std::vector<std::pair<std::string, std::string>> fichiers = {
        {"S-TVB_NM.BEN", std::string(139, 'x')},   // too short for a version: version 0
        {"S-TVB_EX.BEN", ecrire(exercice)},
        {"S-TVB11.BEN", enregistrements(32767, 53)},
        {"S-TVB21.BEN", enregistrements(32767, 35)},
        {"C995_CLI.V01", enregistrements(32767, 390)},
        {"C994_FCT.V01", enregistrements(32767, 286)},
        {"C983_LFT.V01", enregistrements(100000, 93)},
        {"C201_DNM.V01", enregistrements(32767, 234)},
        {"VERST_55.V01", enregistrements(32767, 53)},
        {"C201_RFI.V01", enregistrements(32767, 202)},
    };
    // This context opens nothing here: it only lets CheminFichier give the names of three files.
    Contexte ctx;
    ctx.DossierProgramme = programme;
    ctx.SuffixeDossier = "BEN";
    ctx.CheminDossier = dossier;
    const std::string nomExercices = CheminFichier(ctx, Fic_Exercices).filename().string();
    const std::string nomCommerciaux = CheminFichier(ctx, Fic_DossiersCommerciaux).filename().string();
    const std::string nomIdentite = CheminFichier(ctx, Fic_IdentiteDossier).filename().string();
    for (auto _ : state) {
        state.PauseTiming();
        // The conversion alters the files, so the previous result must go first. On the first pass
        // there is nothing to remove, which is not an error.
        fs::remove_all(programme);
        fs::create_directories(dossier);
        ecrireFichier(programme / "Messages.HP2", "1=texte\n");
        for (const auto& [nom, octets] : fichiers) {
            std::string cible = nom;
            // These two table names act as keys, replaced by the names CheminFichier gave; the
            // others are used as written.
            if (nom == "S-TVB_NM.BEN") cible = nomIdentite;
            if (nom == "S-TVB_EX.BEN") cible = nomExercices;
            ecrireFichier(dossier / cible, octets);
        }
        ecrireFichier(dossier / nomCommerciaux, ecrire(commercial));
        state.ResumeTiming();
        Resultat erreur;
        // Any other outcome marks the run as failed, so that a conversion that stopped early isn't
        // reported as a fast one.
        if (ConvertirDossier(programme, "BEN", erreur) != IssueConversion::Convertie)
            state.SkipWithError("conversion refusée");
    }
    fs::remove_all(programme);
}
BENCHMARK(BM_ConvertDossier)->Unit(benchmark::kMillisecond);
