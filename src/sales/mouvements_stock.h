// Stock movements (file 43, 66 bytes): a quantity that enters (positive) or
// leaves (negative) the stock of one article outside the sales documents,
// with its unit cost. The movement window saves the article with the
// movement (creating it when no article has the code); the movement list of
// one article sums its movements against the stock recorded.
#pragma once
#include "common/erreur.h"
#include "sales/articles.h"
#include "storage/enr_article.h"

#include <cstdint>
#include <string>
#include <vector>

struct Contexte;

inline constexpr int kMsgMouvementDateIncorrecte = 35;
inline constexpr int kMsgCodeArticleVide = 68;
inline constexpr int kMsgArticleManquant = 97;
inline constexpr int kMsgQuantiteNulle = 109;

// What the movement window hands over on "&Valider".
struct SaisieMouvement {
    int16_t numero = 0;             // movement edited; 0 or past the count for a new one
    std::string code;               // article code field
    Enr_Article article;            // designation, price, VAT row, weight as shown (or copied by "*")
    ComptesSaisis comptes;
    std::string date;               // as typed
    std::string libelle;
    double quantite = 0.0;          // signed
    double coutUnitaire = 0.0;
};
// What the save did.
struct BilanMouvement {
    int16_t article = 0;            // record of the article saved
    bool articleCree = false;
    bool mouvementEcrit = false;    // false for a new movement of quantity 0 (message 109)
    int16_t mouvement = 0;          // record written
    double stock = 0.0;             // the article's stock after the save
    std::string date;               // the date as stored
};
// Saves a movement and its article. Checks in order: the code (68), the date
// (35), the accounts (10), the analytic reference (9), then room for a new
// article and a new movement; nothing is written when one fails. The article
// of an existing movement is the one it names. The article is written with
// the fields shown (price and quantities rounded to cents) and its stock
// moved by the difference between the movement's stored and new quantities;
// a code that no article has creates the article, on sale. A new movement of
// quantity 0 saves the article only.
[[nodiscard]] Resultat ValiderMouvement(Contexte& ctx, const SaisieMouvement& saisie, BilanMouvement& bilan,
                                        ChampArticle& champ, int& indice);

// Movement n of file 43 (opened and closed around the read).
[[nodiscard]] Resultat LireMouvement(Contexte& ctx, int16_t numero, Enr_MouvementStock& mouvement);

// The movements of one article, in record order, and the two summary rows
// of the list: what left through sales (movements minus stock) and the stock.
struct LigneMouvement {
    int16_t numero = 0;
    Enr_MouvementStock mouvement;
};
struct ListeMouvements {
    std::vector<LigneMouvement> lignes;
    double ventes = 0.0;
    double stock = 0.0;
};
// 97 when `article` is 0.
[[nodiscard]] Resultat ListerMouvementsArticle(Contexte& ctx, int16_t article, ListeMouvements& liste);
