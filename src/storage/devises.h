// The two currencies of the dossier as printed documents show them: the print
// symbol of a currency row and the counter-value in the other currency.
#pragma once
#include "common/minuscules.h"

#include <optional>
#include <string>

struct Contexte;

// The print symbol of currency row `ligne` (characters 7-9, right-trimmed).
[[nodiscard]] std::string SymboleImpression(const Contexte& ctx, int ligne);
// The dossier's currency row: 0 franc, 1 euro.
[[nodiscard]] int LigneDeviseDossier(const Contexte& ctx);
// The amount in the other currency, or nothing when the euro row does not ask for it.
[[nodiscard]] std::optional<double> ContreValeur(const Contexte& ctx, double montant);
