#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests), and starts
# TARVO GESTION.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/installer-dependances.sh
# The program, the conversion utility it starts for an older dossier, and the
# catalogues and templates it copies into the program folder at start-up.
bash scripts/construire.sh tarvo majtarvo donnees_tarvo
exec build/tarvo "$@"
