#!/usr/bin/env bash
# Builds the fuzz target of the record checks with clang and libFuzzer (with
# AddressSanitizer and UBSan) in build-fuzz/, makes its seed corpus from a
# small sound dossier and runs it for a bounded number of inputs.
#   scripts/fuzz.sh [RUNS]     (default 5000)
# Findings (crash-*, leak-*, oom-*, timeout-*) are left in build-fuzz/trouvailles/.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS="${1:-5000}"

if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get install -y clang libclang-rt-dev || $SUDO apt-get install -y clang libclang-rt-14-dev
fi

DRAPEAUX="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVO_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$DRAPEAUX" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-fuzz -j"$(( $(nproc) < 4 ? $(nproc) : 4 ))" --target tarvo_fuzz_enregistrements tarvo_fuzz_graines

CORPUS=build-fuzz/corpus
mkdir -p "$CORPUS" build-fuzz/trouvailles
build-fuzz/tests/fuzz/tarvo_fuzz_graines "$CORPUS"
build-fuzz/tests/fuzz/tarvo_fuzz_enregistrements "$CORPUS" \
  -runs="$RUNS" -max_len=4096 -len_control=0 -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=64 \
  -artifact_prefix=build-fuzz/trouvailles/ -print_final_stats=1
