#!/usr/bin/env bash
# Configures and builds into build/: the targets named as arguments (with what
# they depend on), or everything when none is named. CMAKE_BUILD_PARALLEL_LEVEL
# caps the parallel jobs on a shared machine (all the processors otherwise).
set -euo pipefail
cd "$(dirname "$0")/.."
# Line tables and function names only (-g1): enough for a backtrace, and a
# build that costs a fifth less than one with the full debugging information.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
cibles=()
(($#)) && cibles=(--target "$@")
cmake --build build -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${cibles[@]}"
