// Tests: the record number of a customer or article code, through the
// checked lookups; a lookup that cannot be read fails the test rather than
// answer 0, so that a check of "no such code" never passes on a failed read.
#pragma once
#include "parties/clients.h"
#include "sales/articles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

inline int16_t NumeroClientLu(Contexte& ctx, std::string_view code)
{
    int16_t numero = 0;
    const Resultat r = TrouverClient(ctx, code, numero);
    EXPECT_FALSE(r) << "code « " << code << " » : message " << (r ? r->message : 0);
    return numero;
}

inline int16_t NumeroArticleLu(Contexte& ctx, std::string_view code)
{
    int16_t numero = 0;
    const Resultat r = TrouverArticle(ctx, code, numero);
    EXPECT_FALSE(r) << "code « " << code << " » : message " << (r ? r->message : 0);
    return numero;
}
