// The journal and ledger printouts on a full generated year: the general
// ledger of the whole chart with its counterparts laid out and written as
// PDF, and the text export of every journal's entries.
#include "bench/dossier_bench.h"

#include "ledger/lecture_annee.h"
#include "platform/document_impression.h"
#include "reports/export_ecritures_texte.h"
#include "reports/ui/impression_grand_livre_general.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <ctime>

namespace {

// CPU time of the process in ms: steadier than the wall clock on a loaded machine.
double tempsCpuMs()
{
    // The clock adds up the time of all the threads of the process, so a figure can exceed the
    // elapsed time. For example, 2 s and 500000000 ns give 2500 ms.
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Made once, offscreen, kept to the end of the process.
void applicationQt()
{
    // Qt allows a single application object in a process, so a second call leaves the existing one
    // in place.
    if (QApplication::instance())
        return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QApplication keeps references to argc and argv for its whole life, so they are static and
    // not locals of this call.
    static int argc = 1;
    static char nom[] = "tarvo_bench";
    static char* argv[] = {nom, nullptr};
    new QApplication(argc, argv);
}

void BM_GeneralLedgerPdf(benchmark::State& etat)
{
    // Must come before the window below, which is a widget.
    applicationQt();
    DossierBench d;
    d.creer();
    d.remplir(d.ecritures());
    ImpressionGrandLivreGeneral fenetre(d.ctx());
    fenetre.CompteIni->setCurrentText("1");
    fenetre.CompteFin->setCurrentText("9");
    fenetre.AvecCtreParties->setChecked(true);
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath("grand_livre.pdf");
    int pages = 0;
    qint64 octets = 0;
    // Sums over all the passes, turned into averages per pass after the loop.
    double miseEnPage = 0, ecriture = 0, miseEnPageCpu = 0, ecritureCpu = 0;
    for (auto _ : etat) {
        // Three readings bound two stages: t0 to t1 is the layout done by valider(), t1 to t2 the
        // PDF writing. The middle reading serves both.
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = tempsCpuMs();
        const bool ok = fenetre.valider();
        const auto t1 = std::chrono::steady_clock::now();
        const double c1 = tempsCpuMs();
        // The document is only asked for when valider() succeeded.
        if (!ok || !fenetre.document()->EcrirePdf(chemin, "Grand Livre")) {
            etat.SkipWithError("general ledger not written");
            break;
        }
        const auto t2 = std::chrono::steady_clock::now();
        miseEnPageCpu += c1 - c0;
        ecritureCpu += tempsCpuMs() - c1;
        miseEnPage += std::chrono::duration<double, std::milli>(t1 - t0).count();
        ecriture += std::chrono::duration<double, std::milli>(t2 - t1).count();
        pages = fenetre.document()->NombrePages();
        octets = QFileInfo(chemin).size();
        // Sets the account range again, so that each pass starts from the same choice whatever
        // valider() left in the fields. This falls outside the four stage sums.
        fenetre.CompteIni->setCurrentText("1");
        fenetre.CompteFin->setCurrentText("9");
    }
    etat.SetItemsProcessed(etat.iterations() * d.ctx().NombreLignesEcritures);
    etat.counters["pages"] = pages;
    etat.counters["pdf_octets"] = static_cast<double>(octets);
    // The minimum of 1 avoids a division by zero if no pass was completed.
    etat.counters["mise_en_page_ms"] = miseEnPage / double(std::max<int64_t>(1, etat.iterations()));
    etat.counters["pdf_ms"] = ecriture / double(std::max<int64_t>(1, etat.iterations()));
    etat.counters["mise_en_page_cpu_ms"] = miseEnPageCpu / double(std::max<int64_t>(1, etat.iterations()));
    etat.counters["pdf_cpu_ms"] = ecritureCpu / double(std::max<int64_t>(1, etat.iterations()));
}

void BM_JournalTextExport(benchmark::State& etat)
{
    DossierBench d;
    d.creer();
    d.remplir(d.ecritures());
    Contexte& ctx = d.ctx();
    std::uintmax_t octets = 0;
    for (auto _ : etat) {
        // Read again on each pass, so the figure covers loading the year as well as writing the
        // text.
        LectureAnnee annee;
        std::filesystem::path chemin;
        // Both calls yield true on failure. The export runs only if the reading succeeded, and it
        // sets chemin, which is used below.
        if (annee.lire(ctx)
            || ExporterEcrituresTexte(ctx, annee, ctx.ExerciceCourant.DateDebut, ctx.ExerciceCourant.DateFin, 0,
                                      chemin)) {
            etat.SkipWithError("export not written");
            break;
        }
        // Measuring and deleting the file are not timed. The deletion lets each pass write a new
        // file instead of replacing the last.
        etat.PauseTiming();
        octets = std::filesystem::file_size(chemin);
        std::filesystem::remove(chemin);
        etat.ResumeTiming();
    }
    etat.SetItemsProcessed(etat.iterations() * ctx.NombreLignesEcritures);
    // Uses the size of the last file for every pass, as the same year is exported each time.
    etat.SetBytesProcessed(etat.iterations() * int64_t(octets));
}

} // namespace

// Held to one pass, whereas the text export lets the library choose its count.
BENCHMARK(BM_GeneralLedgerPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_JournalTextExport)->Unit(benchmark::kMillisecond);
