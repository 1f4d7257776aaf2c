// Interim declarations of the chart, balance and fiscal-year loading
// procedures that the year-end work calls, until their owners' headers are
// merged (the date index and the balance brackets are in ledger/dependances.h).
#pragma once
#include "common/erreur.h"

#include <cstdint>
#include <string>

struct Contexte;

[[nodiscard]] Resultat ChargerExercice(Contexte& ctx);
[[nodiscard]] Resultat TrierComptes(Contexte& ctx, int16_t& faire, int16_t mode);
[[nodiscard]] Resultat ChargerJournaux(Contexte& ctx, int16_t& faire);
[[nodiscard]] Resultat ChargerSecteurs(Contexte& ctx, int16_t& faire);
[[nodiscard]] Resultat CreerComptesStandards(Contexte& ctx);
[[nodiscard]] std::string NumeroCompteCourt(int32_t numero);
[[nodiscard]] int32_t NumeroCompteG(const Contexte& ctx, int16_t indice);
[[nodiscard]] int16_t RangCompteTrie(const Contexte& ctx, int16_t indice);
// Every balance slot of the loaded year set to 0, then every line added back.
[[nodiscard]] Resultat RecalculerSoldes(Contexte& ctx);
