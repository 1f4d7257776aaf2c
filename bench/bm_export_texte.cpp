// The text export's writer: a year of 32767 lines written piece by piece, as
// the journal and list exports do (fields right-trimmed, TAB between them,
// CR LF after each line), to a file in a fresh temporary folder.
#include "common/texte.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

static void BM_TextExport32767Lines(benchmark::State& state)
{
    const fs::path dossier = fs::temp_directory_path() / ("tarvo-bench-export-" + std::to_string(::getpid()));
    fs::create_directories(dossier);
    const fs::path chemin = dossier / "export.txt";
    const std::string champs[] = {"  125", "\t", "14/03/05", "\t", "VT", "\t", "F1234 ", "\t", "41100000",
                                  "\t", "Facture n° 1234 client DUPONT       ", "\t", "1234,56", "\t", "0,00", "\r\n"};
    int64_t octets = 0;
    for (auto _ : state) {
        std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
        int32_t position = 0;
        for (int ligne = 0; ligne < 32767; ++ligne)
            for (const std::string& c : champs) EcrireTexte(c, position, f);
        f.close();
        octets += position;
    }
    state.SetBytesProcessed(octets);
    state.SetItemsProcessed(int64_t(state.iterations()) * 32767);
    fs::remove_all(dossier);
}
BENCHMARK(BM_TextExport32767Lines)->Unit(benchmark::kMillisecond);
