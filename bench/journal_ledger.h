// The generated entries as a plain-text journal in the format of the
// "ledger" command-line tool: one transaction an entry, accounts by number,
// so that another program can balance the same entries.
#pragma once
#include "bench/dossier_bench.h"

#include <iosfwd>
#include <vector>

void EcrireJournalLedger(const Contexte& ctx, const std::vector<EcritureBench>& ecritures, std::ostream& sortie);
