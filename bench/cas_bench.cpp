// The benchmark cases on generated dossiers at the data limits. Each case
// reports its time, items or bytes per second, and the peak resident memory
// of the process during the case ("pic_memoire_ko").
#include "bench/dossier_bench.h"

#include "common/dates.h"
#include "ledger/index_ecritures.h"
#include "ledger/reparation.h"
#include "ledger/soldes.h"
#include "ledger/cloture.h"
#include "ledger/comptabilisation.h"
#include "ledger/ecriture_modif.h"
#include "ledger/lettrage.h"
#include "storage/registre.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

void verifier(const Resultat& r, const char* quoi)
{
    if (r) throw std::runtime_error(std::string(quoi) + ": " + r->detail);
}

void noterMemoire(benchmark::State& state)
{
    state.counters["pic_memoire_ko"] = static_cast<double>(MemoireMaximaleKo());
}

// A full year loaded, shared by the cases that only read or rebuild.
DossierBench& anneePleine()
{
    static DossierBench* d = [] {
        auto* b = new DossierBench;
        b->creer();
        b->remplir(b->ecritures());
        return b;
    }();
    return *d;
}

} // namespace

// Every entry of a year posted one after the other through the posting
// service, on a real dossier folder; the date index sorted once at the end.
static void BM_Posting(benchmark::State& state)
{
    DossierBench d;
    d.creer();
    const std::vector<EcritureBench> ecritures = d.ecritures();
    d.memoriser();
    ReinitialiserMemoireMaximale();
    for (auto _ : state) {
        state.PauseTiming();
        d.restaurer();
        state.ResumeTiming();
        for (const EcritureBench& e : ecritures) {
            EcritureAPasser a;
            a.entete = e.entete;
            a.lignes = e.lignes;
            verifier(PasserEcriture(d.ctx(), a, TriIndex::Differe), "écriture");
        }
        int16_t faire = 1;
        verifier(IndexerEcritures(d.ctx(), faire, kModeRetrier), "index");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ecritures.size()));
    noterMemoire(state);
}
BENCHMARK(BM_Posting)->Unit(benchmark::kMillisecond)->Iterations(1);

// The full rebuild of the balance files of the loaded year from its lines.
static void BM_RebuildBalances(benchmark::State& state)
{
    DossierBench& d = anneePleine();
    ReinitialiserMemoireMaximale();
    for (auto _ : state) verifier(ReconstruireSoldes(d.ctx()), "soldes");
    state.SetItemsProcessed(int64_t(state.iterations()) * d.ctx().NombreLignesEcritures);
    noterMemoire(state);
}
BENCHMARK(BM_RebuildBalances)->Unit(benchmark::kMillisecond);

// The date index rebuilt from record order (mode 2), then re-sorted (mode 1).
static void BM_IndexRebuild(benchmark::State& state)
{
    DossierBench& d = anneePleine();
    ReinitialiserMemoireMaximale();
    for (auto _ : state) {
        int16_t faire = 1;
        verifier(IndexerEcritures(d.ctx(), faire, kModeReconstruire), "index");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * d.ctx().NombreEcritures);
    noterMemoire(state);
}
BENCHMARK(BM_IndexRebuild)->Unit(benchmark::kMillisecond);

static void BM_IndexResort(benchmark::State& state)
{
    DossierBench& d = anneePleine();
    ReinitialiserMemoireMaximale();
    for (auto _ : state) {
        int16_t faire = 1;
        verifier(IndexerEcritures(d.ctx(), faire, kModeRetrier), "index");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * d.ctx().NombreEcritures);
    noterMemoire(state);
}
BENCHMARK(BM_IndexResort)->Unit(benchmark::kMillisecond);

// The cost of one deletion: one entry deleted, then the line file compacted.
static void BM_OptimiseAfterDelete(benchmark::State& state)
{
    DossierBench d;
    d.creer();
    d.remplir(d.ecritures());
    d.memoriser();
    ReinitialiserMemoireMaximale();
    for (auto _ : state) {
        state.PauseTiming();
        d.restaurer();
        verifier(SupprimerEcriture(d.ctx(), d.ctx().NombreEcritures / 2), "suppression");
        state.ResumeTiming();
        verifier(OptimiserFichierEcritures(d.ctx()), "optimisation");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * d.ctx().NombreLignesEcritures *
                            LongueurEnregistrement(Fic_LignesEcritures));
    noterMemoire(state);
}
BENCHMARK(BM_OptimiseAfterDelete)->Unit(benchmark::kMillisecond);

// The lettering codes of one account counted over 99 years of full line files.
static void BM_CompterLettrages(benchmark::State& state)
{
    DossierBench d;
    d.creer();
    d.remplir(d.ecritures());
    // Every slot of file 7 gets an end date and the lines of year 1 are laid
    // out as the lines of the 98 other years.
    FermerFichiers(d.ctx());
    std::string exercices;
    for (int n = 1; n <= kNombreExercices; ++n) exercices += ecrire(Enr_Exercice{"01/01/05", "31/12/05", kDateVide, "1", "0"});
    std::ofstream(d.dossier() / "S-TVB_EX.BEN", std::ios::binary | std::ios::trunc) << exercices;
    for (int n = 2; n <= kNombreExercices; ++n)
        fs::copy_file(d.dossier() / "LGN70-1.BEN", d.dossier() / ("LGN70-" + std::to_string(n) + ".BEN"),
                      fs::copy_options::overwrite_existing);
    d.charger();
    auto compteurs = std::make_unique<CompteursLettrage>();
    ReinitialiserMemoireMaximale();
    for (auto _ : state) {
        compteurs->fill(0);
        verifier(CompterLettrages(d.ctx(), *compteurs, 11), "lettrages");
        benchmark::DoNotOptimize(compteurs->data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kNombreExercices * int64_t(fs::file_size(d.dossier() / "LGN70-1.BEN")));
    noterMemoire(state);
}
BENCHMARK(BM_CompterLettrages)->Unit(benchmark::kMillisecond);

// Closing a full year: validation, compaction, rebuild, closing entries. The
// year keeps room for its closing entries (one line per income or expense
// account and sector), which a year of 32767 lines would refuse.
static void BM_CloseYear(benchmark::State& state)
{
    DossierBench d;
    d.creer();
    d.remplir(d.ecritures(kEcrituresBench - 4500));
    d.memoriser();
    ReinitialiserMemoireMaximale();
    for (auto _ : state) {
        state.PauseTiming();
        d.restaurer();
        state.ResumeTiming();
        double resultat = 0;
        verifier(CloturerExercice(d.ctx(), resultat), "clôture");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * (kEcrituresBench - 4500));
    noterMemoire(state);
}
BENCHMARK(BM_CloseYear)->Unit(benchmark::kMillisecond);
