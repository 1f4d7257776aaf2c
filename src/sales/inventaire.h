// The stock inventory: every article with a positive stock, valued first in,
// first out over its entry movements. The stock on hand is taken to be made
// of the most recent entries (highest movement numbers); a stock that the
// entries do not cover adds nothing for the uncovered part.
#pragma once
#include "common/erreur.h"
#include "storage/enr_article.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct Contexte;

// The value of `quantite` (> 0) of article `article`: the entries (positive
// quantities) of that article taken from the last movement backwards until
// the quantity is covered, each at its unit cost. Not rounded.
[[nodiscard]] double ValeurPEPS(std::span<const Enr_MouvementStock> mouvements, int16_t article, double quantite);

struct LigneInventaire {
    int16_t article = 0;
    std::string code;          // right-trimmed
    std::string designation;   // right-trimmed
    double stock = 0.0;
    double valeur = 0.0;       // not rounded
};
// The rows in article order and the total value; files 32 and 43 are read once each.
[[nodiscard]] Resultat CalculerInventaire(Contexte& ctx, std::vector<LigneInventaire>& lignes, double& total);
