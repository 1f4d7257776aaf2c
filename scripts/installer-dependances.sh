#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need,
# only those that are missing.
set -euo pipefail
paquets=(build-essential cmake pkg-config qt6-base-dev libzip-dev libsodium-dev
         libgtest-dev libgmock-dev libbenchmark-dev fonts-liberation2 fonts-dejavu-core
         qt6-translations-l10n poppler-utils libgl-dev)
manquants=()
for p in "${paquets[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || manquants+=("$p")
done
if ((${#manquants[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${manquants[@]}"
fi
