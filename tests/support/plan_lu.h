// Tests: the chart's lookups where a fixture or a check needs the answer
// itself. A read that fails throws, and so fails the test that asked: it is
// never taken for "no such account".
#pragma once
#include "common/erreur.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct Contexte;

[[nodiscard]] int16_t IndexCompteGLu(const Contexte& ctx, int32_t numero);
[[nodiscard]] int16_t IndexCompteGSaisiLu(const Contexte& ctx, std::string_view saisie);
[[nodiscard]] int16_t IndexCodeAppelLu(const Contexte& ctx, std::string_view code);
[[nodiscard]] int16_t IndexCompteALu(const Contexte& ctx, std::string_view reference);
[[nodiscard]] std::string CodeAppelCompteGLu(const Contexte& ctx, int16_t i);
[[nodiscard]] int32_t CompteStandardLu(const Contexte& ctx, int32_t role);

// The answer that the checked read `lecture(reponse)` gives; its failure throws.
template <class T, class Lecture>
[[nodiscard]] T Lu(Lecture&& lecture)
{
    T reponse{};
    if (const Resultat r = lecture(reponse))
        throw std::runtime_error("lecture en échec: " + (r->mots.empty() ? std::string() : r->mots.front()));
    return reponse;
}
