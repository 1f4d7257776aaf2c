#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need,
# and those named as arguments, only those that are missing. apt-get runs
# through sudo for a normal user, directly when the script already runs as
# root (as in CI); nothing else here needs root. CUPS's server and commands
# (cups-daemon, cups-client) let the tests print on a print server of their
# own; the tests leave the computer's print server alone.
set -euo pipefail
paquets=(build-essential cmake pkg-config qt6-base-dev libzip-dev libsodium-dev
         libgtest-dev libgmock-dev libbenchmark-dev fonts-liberation2 fonts-dejavu-core
         qt6-translations-l10n poppler-utils libgl-dev locales libcups2-dev
         cups-daemon cups-client "$@")
manquants=()
for p in "${paquets[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || manquants+=("$p")
done
((${#manquants[@]})) || exit 0

if ((EUID == 0)); then
  apt=(apt-get)
elif command -v sudo >/dev/null 2>&1; then
  apt=(sudo DEBIAN_FRONTEND=noninteractive apt-get)
else
  echo "Paquets manquants : ${manquants[*]}" >&2
  echo "Installez-les en administrateur (apt-get install ...), puis relancez." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${apt[@]}" update -qq
"${apt[@]}" install -y -qq --no-install-recommends "${manquants[@]}"
