// The example dossier with commercial dossier "ABC" opened for invoicing:
// standard accounts created (VAT 445711 / 445712, rounding 6588 / 7588,
// suspense 4718), sales accounts 707 and 7071, VAT codes "20" (20 %, 445711),
// "5.5" (5.5 %, 445712) and "EXO" (no tax, no account), customers on 411,
// journal VT, sector PR.
#pragma once
#include "support/dossier_exemple.h"

#include "sales/facture.h"
#include "storage/enr_article.h"

#include <string>

class DossierFactures : public DossierExemple {
protected:
    void SetUp() override;

    // A new invoice of 15/03/05 for customer `code`.
    SaisieFacture nouvelle(const std::string& code);
    // A grid row: article, quantity, unit price, VAT code text, account, discount.
    static LigneFacture ligne(const std::string& code, double quantite, double prix, const std::string& tva = "20",
                              const std::string& compte = "707", double remise = 0.0);
    // Appends an article (on sale, stock 0 unless given); returns its number.
    int16_t ajouterArticle(const std::string& code, double prix, int codeTVA = 0, double stock = 0.0);
    Enr_Article article(int16_t numero);
    // Saves with every question answered Yes; fails the test on a refusal.
    FactureEnregistree enregistrer(SaisieFacture& s);
    // The lines of entry n as stored.
    std::vector<Enr_LigneEcriture> lignesEcriture(int32_t n);

    int16_t m_707 = 0, m_7071 = 0, m_tva20 = 0, m_tva55 = 0, m_6588 = 0, m_7588 = 0;
};
