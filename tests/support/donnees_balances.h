// A small year of movements on the example dossier for the balance tests:
// class and total accounts over the detail accounts, opening balances, a
// lettered customer pair and analytic lines.
#pragma once
#include "support/dossier_exemple.h"

#include <cstdint>
#include <string>

// Adds class and total accounts 4, 40, 401, 41, 411, 512 and the detail
// account 51210000, then posts:
//   period 0  51200000 D 1000 / 12000000 C 1000 (opening balances, block 0)
//   15/01/05  60600000 D 100 (ANI) / 40100000 C 100
//   10/02/05  41100000 D 240 lettered A / 70600000 C 240 (FOR)
//   20/03/05  51200000 D 240 / 41100000 C 240 lettered A
//   25/03/05  40100000 D 100 / 51210000 C 100
//   28/03/05  60600000 D 30 (AB) / 60600000 C 30 (AB)
void PosterAnneeBalances(Contexte& ctx);
// Adds an account to the chart and sorts the account order again.
int16_t AjouterCompteExemple(Contexte& ctx, int32_t numero, const std::string& libelle);
