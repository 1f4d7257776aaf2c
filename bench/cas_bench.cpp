// The benchmark cases on generated dossiers at the data limits. Each case
// reports its time, items or bytes per second, and the peak resident memory
// the case adds to what was resident when it began ("pic_memoire_ko").
#include "bench/dossier_bench.h"

#include "common/dates.h"
#include "ledger/index_ecritures.h"
#include "ledger/reparation.h"
#include "ledger/soldes.h"
#include "ledger/soldes_exercice.h"
#include "ledger/cloture.h"
#include "ledger/exercice.h"
#include "ledger/comptabilisation.h"
#include "ledger/ecriture_modif.h"
#include "ledger/lettrage.h"
#include "storage/journal_annulation.h"
#include "storage/registre.h"

#include <benchmark/benchmark.h>
#include <chrono>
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

// A full year written and loaded, built afresh by each case that needs one,
// so that no case's figure depends on the cases run before it.
std::unique_ptr<DossierBench> anneePleine()
{
    auto d = std::make_unique<DossierBench>();
    d->creer();
    d->remplir(d->ecritures());
    return d;
}

// Posts `nombre` generated entries one after the other through the posting
// service, each new, then sorts the date index once; reports the time of one
// posting in microseconds.
void posterAnnee(benchmark::State& state, int nombre, bool synchroniser)
{
    DossierBench d;
    d.creer();
    const std::vector<EcritureBench> ecritures = d.ecritures(nombre);
    d.memoriser();
    DefinirSynchronisationJournal(synchroniser);
    ReinitialiserMemoireMaximale();
    double secondes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d.restaurer();
        state.ResumeTiming();
        const auto debut = std::chrono::steady_clock::now();
        for (const EcritureBench& e : ecritures) {
            EcritureAPasser a;
            a.entete = e.entete;
            a.lignes = e.lignes;
            verifier(PasserEcriture(d.ctx(), a, TriIndex::Differe), "écriture");
        }
        secondes += std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
        int16_t faire = 1;
        verifier(IndexerEcritures(d.ctx(), faire, kModeRetrier), "index");
    }
    DefinirSynchronisationJournal(true);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ecritures.size()));
    state.counters["us_par_ecriture"] = secondes * 1e6 / double(state.iterations() * ecritures.size());
    noterMemoire(state);
}

} // namespace

// A year's entries posted as the program posts them: each behind its undo
// journal flushed to disk, its data flushed, then the journal's spent mark
// flushed. The flushes cost what the disk makes them cost, so this case
// posts fewer entries than a full year.
static void BM_Posting(benchmark::State& state) { posterAnnee(state, 500, true); }
BENCHMARK(BM_Posting)->Unit(benchmark::kMillisecond);

// Every entry of a full year posted with the journal written but nothing
// flushed: the cost of the posting itself.
static void BM_PostingNoFsync(benchmark::State& state) { posterAnnee(state, kEcrituresBench, false); }
BENCHMARK(BM_PostingNoFsync)->Unit(benchmark::kMillisecond);

// The full rebuild of the balance files of the loaded year from its lines.
static void BM_RebuildBalances(benchmark::State& state)
{
    const std::unique_ptr<DossierBench> d = anneePleine();
    ReinitialiserMemoireMaximale();
    for (auto _ : state) verifier(ReconstruireSoldes(d->ctx()), "soldes");
    state.SetItemsProcessed(int64_t(state.iterations()) * d->ctx().NombreLignesEcritures);
    noterMemoire(state);
}
BENCHMARK(BM_RebuildBalances)->Unit(benchmark::kMillisecond);

// The date index rebuilt from record order (mode 2), then re-sorted (mode 1).
static void BM_IndexRebuild(benchmark::State& state)
{
    const std::unique_ptr<DossierBench> d = anneePleine();
    ReinitialiserMemoireMaximale();
    for (auto _ : state) {
        int16_t faire = 1;
        verifier(IndexerEcritures(d->ctx(), faire, kModeReconstruire), "index");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * d->ctx().NombreEcritures);
    noterMemoire(state);
}
BENCHMARK(BM_IndexRebuild)->Unit(benchmark::kMillisecond);

static void BM_IndexResort(benchmark::State& state)
{
    const std::unique_ptr<DossierBench> d = anneePleine();
    ReinitialiserMemoireMaximale();
    for (auto _ : state) {
        int16_t faire = 1;
        verifier(IndexerEcritures(d->ctx(), faire, kModeRetrier), "index");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * d->ctx().NombreEcritures);
    noterMemoire(state);
}
BENCHMARK(BM_IndexResort)->Unit(benchmark::kMillisecond);

// A full year loaded again and again: its files closed, then ChargerExercice
// (record of file 7, the five files opened, index and balance files checked
// against the counts), after the checks that `controle` asks.
static void chargerAnneePleine(benchmark::State& state, ControleChargement controle)
{
    const std::unique_ptr<DossierBench> d = anneePleine();
    Contexte& c = d->ctx();
    ReinitialiserMemoireMaximale();
    for (auto _ : state) {
        for (const int n : {Fic_Ecritures, Fic_LignesEcritures, Fic_IndexEcritures, Fic_SoldesGeneraux,
                            Fic_SoldesAnalytiques})
            FermerFichier(c, n);
        verifier(ChargerExercice(c, {}, false, controle), "exercice");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * c.NombreEcritures);
    noterMemoire(state);
}

// As the program loads it when the user opens it: the preparation has made
// the checks before its first write.
static void BM_OpenYear(benchmark::State& state) { chargerAnneePleine(state, ControleChargement::DejaFait); }
BENCHMARK(BM_OpenYear)->Unit(benchmark::kMillisecond);

// As an operation loads it for a moment (a lettering of an earlier year's
// line, a remittance with the previous year's cheques): the checks of its
// opening first, then the loading.
static void BM_LoadYearInPassing(benchmark::State& state) { chargerAnneePleine(state, ControleChargement::Complet); }
BENCHMARK(BM_LoadYearInPassing)->Unit(benchmark::kMillisecond);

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
    // out as the lines of the 98 other years, each a day of 2006 in the list
    // of years so that they follow each other as the program writes them.
    FermerFichiers(d.ctx());
    std::string exercices = ecrire(Enr_Exercice{"01/01/05", "31/12/05", kDateVide, "1", "0"});
    std::string jour = "31/12/05";
    for (int n = 2; n <= kNombreExercices; ++n) {
        jour = JourSuivant(jour);
        exercices += ecrire(Enr_Exercice{jour, jour, kDateVide, "1", "0"});
    }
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
