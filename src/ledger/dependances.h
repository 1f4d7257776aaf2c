// Interim declarations of the balance, index and lookup procedures until their
// owners' headers are merged.
#pragma once
#include "common/erreur.h"

#include <cstdint>
#include <string_view>

struct Contexte;

[[nodiscard]] Resultat CumulerLignes(Contexte& ctx, int32_t a, int32_t b);
[[nodiscard]] Resultat DecumulerLignes(Contexte& ctx, int32_t a, int32_t b);
[[nodiscard]] Resultat IndexerEcritures(Contexte& ctx, int16_t& faire, int16_t mode);
[[nodiscard]] Resultat OptimiserFichierEcritures(Contexte& ctx);
[[nodiscard]] int16_t IndexCompteGSaisi(const Contexte& ctx, std::string_view saisie);
[[nodiscard]] int16_t IndexCompteA(const Contexte& ctx, std::string_view reference);
[[nodiscard]] int16_t IndexSecteur(const Contexte& ctx, std::string_view code);
