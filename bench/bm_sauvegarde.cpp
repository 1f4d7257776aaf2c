// The notes of a dossier at their limit (5000, and as many as a commercial
// dossier has customers, one file each while the dossier is open): its
// backup and restore as the dossier dialog makes them (notes packed, zip
// built, restored over the dossier, notes unpacked), and the opening of a
// dossier whose notes are packed. Then the restore of a dossier with a full
// year of entries over itself, as the user waits for it: the files restored
// and on the disk, the dossier in place, its balances rebuilt and synced.
// Each case makes its own folder, so its figure is the same alone.
#include "bench/dossier_bench.h"

#include "ledger/soldes_dossier.h"
#include "storage/enr_dossier.h"
#include "storage/notes.h"
#include "storage/registre.h"
#include "storage/sauvegarde.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void ecrireFichier(const fs::path& chemin, const std::string& octets)
{
    std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
    f.write(octets.data(), static_cast<std::streamsize>(octets.size()));
}

// The notes of dossier "BEN" unpacked, as its opening does; true on a
// failure, or when a note was left in the archive (none may be here).
bool extraireNotes(const fs::path& dossier)
{
    std::optional<Erreur> ecartees;
    return ExtraireNotes(dossier, "BEN", ecartees).has_value() || ecartees.has_value();
}

// A program folder holding dossier "BEN" with `notes` customer notes; removed with the object.
class DossierNotes {
public:
    explicit DossierNotes(int notes)
        : m_programme(fs::temp_directory_path() / ("tarvo-bench-notes-" + std::to_string(::getpid())))
    {
        fs::remove_all(m_programme);
        fs::create_directories(dossier());
        Enr_IdentiteDossier identite;
        identite.Nom = "ASSOCIATION BENCH";
        identite.DateOuverture = "01/01/24";
        identite.MaxSecteurs = 1;
        identite.VersionDonnees = kVersionDonneesProgramme;
        ecrireFichier(dossier() / "S-TVB_NM.BEN", ecrire(identite));
        ecrireFichier(dossier() / "C983_DOS.BEN", std::string(542, ' '));
        for (int k = 1; k <= notes; ++k) {
            char nom[32];
            std::snprintf(nom, sizeof nom, "BEN - C%05d.txt", k);
            ecrireFichier(dossier() / nom, "Adhérent depuis " + std::to_string(1990 + k % 30) +
                                               ", relancé par courrier.\r\nPréfère être joint le soir.\r\n");
        }
    }
    ~DossierNotes() { fs::remove_all(m_programme); }
    DossierNotes(const DossierNotes&) = delete;
    DossierNotes& operator=(const DossierNotes&) = delete;

    const fs::path& programme() const { return m_programme; }
    fs::path dossier() const { return m_programme / "S-TVB.BEN"; }

private:
    fs::path m_programme;
};

}  // namespace

static void BM_BackupRestoreNotes(benchmark::State& state)
{
    const int notes = static_cast<int>(state.range(0));
    const DossierNotes d(notes);
    const fs::path copie = d.programme() / "sauvegarde.zip";
    using Horloge = std::chrono::steady_clock;
    Horloge::duration sauvegarde{}, restauration{};
    ReinitialiserMemoireMaximale();
    for (auto _ : state) {
        const Horloge::time_point debut = Horloge::now();
        fs::path zip;
        if (RegrouperNotes(d.dossier(), "BEN") || ConstruireSauvegarde(d.programme(), "BEN", zip)) {
            state.SkipWithError("sauvegarde refusée");
            break;
        }
        fs::rename(zip, copie);
        const Horloge::time_point milieu = Horloge::now();
        if (RestaurerSauvegarde(d.programme(), "BEN", copie) || extraireNotes(d.dossier())) {
            state.SkipWithError("restauration refusée");
            break;
        }
        sauvegarde += milieu - debut;
        restauration += Horloge::now() - milieu;
    }
    // Each half on its own: the restore's figure is the one the user waits for after choosing the file.
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["ms_sauvegarde"] = std::chrono::duration<double, std::milli>(sauvegarde).count() / iterations;
    state.counters["ms_restauration"] = std::chrono::duration<double, std::milli>(restauration).count() / iterations;
    state.SetItemsProcessed(int64_t(state.iterations()) * notes);
    state.counters["pic_memoire_ko"] = static_cast<double>(MemoireMaximaleKo());
}
BENCHMARK(BM_BackupRestoreNotes)->Arg(5000)->Arg(32767)->Unit(benchmark::kMillisecond);

// The unpacking that the opening of the dossier makes; the packing that
// leaving it made is outside the figure.
static void BM_OpenPackedNotes(benchmark::State& state)
{
    const int notes = static_cast<int>(state.range(0));
    const DossierNotes d(notes);
    ReinitialiserMemoireMaximale();
    for (auto _ : state) {
        state.PauseTiming();
        const bool regroupees = !RegrouperNotes(d.dossier(), "BEN");
        state.ResumeTiming();
        if (!regroupees || extraireNotes(d.dossier())) {
            state.SkipWithError("notes non extraites");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * notes);
    state.counters["pic_memoire_ko"] = static_cast<double>(MemoireMaximaleKo());
}
BENCHMARK(BM_OpenPackedNotes)->Arg(5000)->Arg(32767)->Unit(benchmark::kMillisecond);

// The opening that follows an unpacking stopped once it had written every
// note under its working name (a crash, the machine switched off): the
// notes already written whole are taken up. The stopped run is made in a
// child process, outside the figure.
#include <csignal>
#include <sys/wait.h>

namespace {

// The steps of an unpacking, counted by the notes' hook; the process is
// stopped at step `arretEtape`.
int etapesExtraction = 0;
int arretEtape = 0;
void compterEtapeExtraction()
{
    if (++etapesExtraction == arretEtape) ::raise(SIGKILL);
}

// An unpacking of the `notes` notes of `dossier` stopped once each note is
// written under its working name, before the first is renamed: each note
// takes two steps (created, written), then the renames follow. True when
// the folder was left so.
bool extractionArretee(const fs::path& dossier, int notes)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        etapesExtraction = 0;
        arretEtape = 2 * notes + 1;
        crochetEtapeNotes = compterEtapeExtraction;
        ::_exit(extraireNotes(dossier) ? 1 : 0);
    }
    int statut = 0;
    ::waitpid(pid, &statut, 0);
    int provisoires = 0;
    for (const auto& e : fs::directory_iterator(dossier)) {
        const std::string nom = e.path().filename().string();
        if (nom.starts_with("NOTES_61.BEN.") && nom.ends_with("~")) ++provisoires;
    }
    return WIFSIGNALED(statut) && provisoires == notes;
}

}  // namespace

static void BM_RecoverStoppedUnpacking(benchmark::State& state)
{
    const int notes = static_cast<int>(state.range(0));
    const DossierNotes d(notes);
    ReinitialiserMemoireMaximale();
    for (auto _ : state) {
        state.PauseTiming();
        const bool arretee = !RegrouperNotes(d.dossier(), "BEN") && extractionArretee(d.dossier(), notes);
        state.ResumeTiming();
        if (!arretee || extraireNotes(d.dossier())) {
            state.SkipWithError("reprise des notes impossible");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * notes);
    state.counters["pic_memoire_ko"] = static_cast<double>(MemoireMaximaleKo());
}
BENCHMARK(BM_RecoverStoppedUnpacking)->Arg(32767)->Unit(benchmark::kMillisecond);
// A generated dossier (a full year of two-line entries, its chart at the
// limits) restored over itself from its backup: the restore itself (files
// extracted and synced, the folders swapped, the program folder synced) and
// its end (balances rebuilt from the lines and synced), each on its own.
static void BM_RestoreDossier(benchmark::State& state)
{
    DossierBench d;
    d.creer();
    d.remplir(d.ecritures());
    FermerFichiers(d.ctx());
    const fs::path programme = d.ctx().DossierProgramme;
    fs::path zip;
    if (ConstruireSauvegarde(programme, "BEN", zip)) {
        state.SkipWithError("sauvegarde refusée");
        return;
    }
    const fs::path copie = programme / "sauvegarde.zip";
    fs::rename(zip, copie);
    using Horloge = std::chrono::steady_clock;
    Horloge::duration restauration{}, fin{};
    ReinitialiserMemoireMaximale();
    for (auto _ : state) {
        const Horloge::time_point debut = Horloge::now();
        if (RestaurerSauvegarde(programme, "BEN", copie)) {
            state.SkipWithError("restauration refusée");
            break;
        }
        const Horloge::time_point milieu = Horloge::now();
        Contexte ctx;
        ctx.DossierProgramme = programme;
        if (TerminerRestauration(ctx, "BEN")) {
            state.SkipWithError("soldes non reconstruits");
            break;
        }
        restauration += milieu - debut;
        fin += Horloge::now() - milieu;
    }
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["ms_restauration"] = std::chrono::duration<double, std::milli>(restauration).count() / iterations;
    state.counters["ms_soldes"] = std::chrono::duration<double, std::milli>(fin).count() / iterations;
    state.counters["pic_memoire_ko"] = static_cast<double>(MemoireMaximaleKo());
}
BENCHMARK(BM_RestoreDossier)->Unit(benchmark::kMillisecond);
