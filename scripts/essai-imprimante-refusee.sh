#!/usr/bin/env bash
# Prints against a real print server whose queue refuses jobs, and says what
# it saw. Installs what is missing (the build's packages, and CUPS's server
# and commands: Debian's cups-daemon and cups-client, through sudo for a
# normal user, by scripts/installer-dependances.sh), builds the window tests
# and runs those of the print system: one of them starts a cupsd of its own
# in a temporary folder, listening on a socket there (the computer's own print
# server, if any, is not touched), makes a queue that rejects jobs and one
# stopped but still accepting them, and prints on both. Fails when that test
# could not run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/installer-dependances.sh cups-daemon cups-client
CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-3} bash scripts/construire.sh tarvo_ui_tests
sortie=$(mktemp)
trap 'rm -f "$sortie"' EXIT
QT_QPA_PLATFORM=offscreen build/tests/tarvo_ui_tests \
  --gtest_filter='IssueDUnTravail.*:SystemeImpressionTest.*' 2>&1 | tee "$sortie"
if grep -q '^\[  SKIPPED \]' "$sortie"; then
  echo "Le serveur d'impression privé n'a pas pu être essayé (voir ci-dessus)." >&2
  exit 1
fi
