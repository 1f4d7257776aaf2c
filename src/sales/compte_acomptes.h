// The customer deposit account: deposits paid on orders are posted to an
// account beside the customer account (411 -> 4191, 4112 -> 4192), created
// in the chart when it is missing.
#pragma once
#include "common/erreur.h"

#include <cstdint>

struct Contexte;

// `compteAcomptes` receives the record (file 2) of the deposit account of
// the customer account `compteClient`; the customer account itself when it
// is not a detail account or begins neither with 411 nor 4190. A missing
// deposit account is appended to the chart as a copy of the customer
// account (label, synthesis codes unless the default codes of its prefix
// say otherwise, sector, side; blank search code, since search codes are
// unique), its balance block zeroed and the account order sorted. A full
// chart is refused (192) before anything is written, and so is a chart that
// a file shows cut short (VerifierAjoutCompteG), named.
[[nodiscard]] Resultat CompteAcomptes(Contexte& ctx, int16_t compteClient, int16_t& compteAcomptes);
