// Benchmarks of the core on generated dossiers at the data limits.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
