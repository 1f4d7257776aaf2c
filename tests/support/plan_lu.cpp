/*
 * Turns the chart's checked lookups, which report failure by their Resultat and give the answer
 * through a reference, into plain functions: each hands Lu a lambda that fills the variable Lu
 * supplies.
 */
#include "support/plan_lu.h"

#include "ledger/comptes.h"



int16_t IndexCompteGLu(const Contexte& ctx, int32_t numero)
{
    // The type is spelled out because T is only Lu's return type, so the compiler cannot deduce
    // it.
    return Lu<int16_t>([&](int16_t& i) { return IndexCompteG(ctx, numero, i); });
}

int16_t IndexCompteGSaisiLu(const Contexte& ctx, std::string_view saisie)
{
    return Lu<int16_t>([&](int16_t& i) { return IndexCompteGSaisi(ctx, saisie, i); });
}

int16_t IndexCodeAppelLu(const Contexte& ctx, std::string_view code)
{
    return Lu<int16_t>([&](int16_t& i) { return IndexCodeAppel(ctx, code, i); });
}

int16_t IndexCompteALu(const Contexte& ctx, std::string_view reference)
{
    return Lu<int16_t>([&](int16_t& i) { return IndexCompteA(ctx, reference, i); });
}

std::string CodeAppelCompteGLu(const Contexte& ctx, int16_t i)
{
    return Lu<std::string>([&](std::string& code) { return CodeAppelCompteG(ctx, i, code); });
}

int32_t CompteStandardLu(const Contexte& ctx, int32_t role)
{
    return Lu<int32_t>([&](int32_t& numero) { return CompteStandard(ctx, role, numero); });
}
