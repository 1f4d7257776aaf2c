// The article file as the invoice reaches it: the look-up of a code, the
// codes offered on the lines, and one article read or written with its
// slot of the code index. These stand in until the article module offers
// the same services; they follow the same rules (a slot of file 36 holds
// the code of an article on sale, blanks otherwise; the first match wins).
#pragma once
#include "common/erreur.h"
#include "storage/enr_article.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct Contexte;

// The record number of the article whose code is `code` padded or cut to 8
// (exact, on sale or not); 0 when blank or absent.
[[nodiscard]] int16_t ChercherArticleFacture(Contexte& ctx, std::string_view code);
// The codes of the articles on sale, right-trimmed, in record order.
[[nodiscard]] Resultat CodesArticlesFacture(Contexte& ctx, std::vector<std::string>& codes);
// The codes of every article, record by record (a blank index slot gives
// the record's own code), read once for a look-up of many codes.
struct IndexArticlesFacture {
    std::vector<std::string> codes;   // codes[n - 1]: article n, blank-padded to 8
    [[nodiscard]] int16_t chercher(std::string_view code) const;
};
[[nodiscard]] Resultat ChargerIndexArticlesFacture(Contexte& ctx, IndexArticlesFacture& index);
// Record n of file 32.
[[nodiscard]] Resultat LireArticleFacture(Contexte& ctx, int16_t numero, Enr_Article& article);
// Writes the index slot, then the record; the count follows a new record.
[[nodiscard]] Resultat EcrireArticleFacture(Contexte& ctx, int16_t numero, const Enr_Article& article);
// The same for several articles, each file opened once.
[[nodiscard]] Resultat EcrireArticlesFacture(Contexte& ctx, const std::map<int16_t, Enr_Article>& articles);
