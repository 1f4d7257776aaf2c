#!/usr/bin/env bash
# Checks that every include of src/ points to its own layer or to a lower one.
# Layers, lowest first: common < storage < ledger < reports, parties
# < sales < receivables, association, tools, convert < shell.
# A window folder (ui/) may use its own core, the layers below (windows
# included) and platform/, the Qt layer, which itself stands on common and
# storage only. Core code never includes a window nor platform/.
# Prints each upward include as "file:line: ..." and exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/../src"

rang() {
  case "$1" in
    common) echo 1 ;; storage) echo 2 ;; platform) echo 3 ;; ledger) echo 4 ;;
    reports|parties) echo 5 ;; sales) echo 6 ;;
    receivables|association|tools|convert) echo 7 ;; shell) echo 8 ;;
    *) echo 0 ;;
  esac
}

fautes=0
while IFS= read -r ligne; do
  fichier=${ligne%%:*}; reste=${ligne#*:}; num=${reste%%:*}; texte=${reste#*:}
  cible=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' <<<"$texte")
  [[ $cible == */* ]] || continue
  source_couche=${fichier%%/*}
  cible_couche=${cible%%/*}
  source_ui=0; [[ $fichier == */ui/* ]] && source_ui=1
  cible_ui=0; [[ $cible == */ui/* ]] && cible_ui=1
  [[ $source_couche == platform ]] && source_ui=1
  [[ $cible_couche == platform ]] && cible_ui=1
  rs=$(rang "$source_couche"); rc=$(rang "$cible_couche")
  ok=1
  if ((rc == 0 || rs == 0)); then
    ok=0
  elif [[ $cible_couche == platform ]]; then
    # The Qt layer serves every window, and no core code.
    ((source_ui)) || ok=0
  elif [[ $source_couche == platform ]]; then
    # The Qt layer stands on the text and storage cores only.
    [[ ($cible_couche == common || $cible_couche == storage) && $cible != */ui/* ]] || ok=0
  elif [[ $source_couche == "$cible_couche" ]]; then
    ((cible_ui && !source_ui)) && ok=0
  elif ((rc >= rs)); then
    ok=0
  elif ((cible_ui && !source_ui)); then
    ok=0
  fi
  if ((!ok)); then
    echo "src/$fichier:$num: include vers le haut : $cible" >&2
    fautes=$((fautes + 1))
  fi
done < <(grep -rn --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' .  | sed 's|^\./||')

if ((fautes)); then
  echo "$fautes include(s) vers une couche supérieure" >&2
  exit 1
fi
echo "Couches : aucun include vers le haut"
