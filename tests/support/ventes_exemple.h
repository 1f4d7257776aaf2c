// Sales data for the summary tests: the example dossier with its commercial
// dossier open, and quick ways to append articles, invoices or orders with
// their lines, and customers with a balance.
#pragma once
#include "support/dossier_tiers.h"

#include "receivables/recapitulatif_ventes.h"
#include "storage/enr_article.h"
#include "storage/enr_piece_vente.h"

#include <string>
#include <vector>

class VentesExemple : public DossierTiers {
protected:
    // Appends an article (analytic account: record of file 3, 0 none); its number.
    int16_t ajouterArticle(const std::string& code, const std::string& designation, int16_t compteA = 0);
    // Appends a document and its lines; its number. The header's line range
    // is set here; the other header fields come from `entete`.
    int16_t ajouterPiece(SourceVentes source, const std::vector<Enr_LignePieceVente>& lignes,
                         Enr_PieceVente entete = {});
    // A line of `article` (0: none): TTC unit price, quantity, discount %, VAT %.
    [[nodiscard]] static Enr_LignePieceVente ligne(int16_t article, double prixTTC, double quantite,
                                                   double remise = 0.0, double tva = 20.0);
};
