#!/usr/bin/env bash
# Builds the core and its tests, and the child-window frames with their test,
# with AddressSanitizer and UBSan in build-sanitiseurs/ and runs them: a memory
# error, a leak or undefined behaviour stops the test that raised it and fails
# this script. Optimised lightly so that the build stays short on a small machine.
#   scripts/tester-sanitiseurs.sh [--fenetres]   (--fenetres: the window tests too)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/installer-dependances.sh
cibles=(tarvo_tests tarvo_cadres_tests)
[[ "${1:-}" == "--fenetres" ]] && cibles+=(tarvo_ui_tests)
cmake -S . -B build-sanitiseurs -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVO_SANITISEURS=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" >/dev/null
cmake --build build-sanitiseurs -j"$(nproc)" --target "${cibles[@]}"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
for cible in "${cibles[@]}"; do
  # Leaks are looked for in the core only: Qt and the font libraries keep
  # caches to the end of the process on purpose.
  fuites=1
  [[ "$cible" == tarvo_tests ]] || fuites=0
  ASAN_OPTIONS=detect_leaks=$fuites:abort_on_error=1:check_initialization_order=1 \
    build-sanitiseurs/tests/"$cible" --gtest_brief=1
done
