// The benchmark program. Besides Google Benchmark's own options:
//   --write-ledger FILE   writes the generated year as a plain-text journal
//                         for the "ledger" accounting tool, and exits.
#include "bench/dossier_bench.h"
#include "bench/journal_ledger.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <fstream>
#include <iostream>

int main(int argc, char* argv[])
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--write-ledger") == 0) {
            DossierBench d;
            d.creer();
            std::ofstream f(argv[i + 1], std::ios::binary | std::ios::trunc);
            EcrireJournalLedger(d.ctx(), d.ecritures(), f);
            if (!f) {
                std::cerr << "écriture impossible: " << argv[i + 1] << "\n";
                return 1;
            }
            return 0;
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
