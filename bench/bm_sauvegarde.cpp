// The backup and restore of a dossier whose customer notes lie one file
// each in its folder (5000, and as many as a commercial dossier has
// customers): each iteration builds the zip and restores it over the
// dossier. The case makes its own folder, so its figure is the same alone.
#include "bench/dossier_bench.h"

#include "storage/enr_dossier.h"
#include "storage/sauvegarde.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void ecrireFichier(const fs::path& chemin, const std::string& octets)
{
    std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
    f.write(octets.data(), static_cast<std::streamsize>(octets.size()));
}

}  // namespace

static void BM_BackupRestoreNotes(benchmark::State& state)
{
    const int notes = static_cast<int>(state.range(0));
    const fs::path programme = fs::temp_directory_path() / ("tarvo-bench-sauv-" + std::to_string(::getpid()));
    const fs::path dossier = programme / "S-TVB.BEN";
    fs::remove_all(programme);
    fs::create_directories(dossier);
    Enr_IdentiteDossier identite;
    identite.Nom = "ASSOCIATION BENCH";
    identite.DateOuverture = "01/01/24";
    identite.MaxSecteurs = 1;
    identite.VersionDonnees = kVersionDonneesProgramme;
    ecrireFichier(dossier / "S-TVB_NM.BEN", ecrire(identite));
    ecrireFichier(dossier / "C983_DOS.BEN", std::string(542, ' '));
    for (int k = 1; k <= notes; ++k) {
        char nom[32];
        std::snprintf(nom, sizeof nom, "BEN - C%05d.txt", k);
        ecrireFichier(dossier / nom, "Adhérent depuis " + std::to_string(1990 + k % 30) +
                                         ", relancé par courrier.\r\nPréfère être joint le soir.\r\n");
    }
    const fs::path copie = programme / "sauvegarde.zip";
    ReinitialiserMemoireMaximale();
    for (auto _ : state) {
        fs::path zip;
        if (ConstruireSauvegarde(programme, "BEN", zip)) {
            state.SkipWithError("sauvegarde refusée");
            break;
        }
        fs::rename(zip, copie);
        if (RestaurerSauvegarde(programme, "BEN", copie)) {
            state.SkipWithError("restauration refusée");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * notes);
    state.counters["pic_memoire_ko"] = static_cast<double>(MemoireMaximaleKo());
    fs::remove_all(programme);
}
BENCHMARK(BM_BackupRestoreNotes)->Arg(5000)->Arg(32767)->Unit(benchmark::kMillisecond);
