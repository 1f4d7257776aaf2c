// A commercial dossier "ABC" on the example dossier, with the accounts of
// payment differences and deposits, one customer and helpers that write
// invoices and orders as the sales windows leave them.
#pragma once
#include "support/dossier_tiers.h"

#include "storage/enr_piece_vente.h"

#include <string>

namespace ventes {
inline constexpr int16_t kEcartDebit = 10;     // 65880000
inline constexpr int16_t kEcartCredit = 11;    // 75880000
inline constexpr int16_t kAcomptes = 12;       // 41910000
}

class DossierVentes : public DossierTiers {
protected:
    DossierVentes() { m_options.suffixe = "ABC"; }
    void SetUp() override;
    void TearDown() override;
    // Writes document `numero` of file 34 (invoice) or 40 (order) for customer `client`.
    void ecrirePiece(int fichier, int16_t numero, int16_t client, double total, double regle = 0.0,
                     const std::string& date = "15/03/05", const std::string& echeance = "15/04/05");
    [[nodiscard]] Enr_PieceVente lirePiece(int fichier, int16_t numero);
    [[nodiscard]] double soldeClient(int16_t client);

    int16_t m_client = 0;   // "C00012", account 411, sector PR
};
