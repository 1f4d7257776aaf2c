/*
 * Adds an opened commercial dossier, number 1, to the example dossier and appends customers to it.
 * The base setup must come first, since opening relies on the loaded year.
 */
#include "support/dossier_tiers.h"

#include "ledger/dossier_commercial.h"
#include "parties/clients.h"
#include "parties/services_tiers.h"

void DossierTiers::SetUp()
{
    DossierExemple::SetUp();
    EnregistrerServicesTiers();
    ctx().NumeroDossierCommercial = 1;
    ASSERT_FALSE(OuvrirDossierCommercial(ctx()));
}

int16_t DossierTiers::ajouterClient(const std::string& code, const std::string& nom, const std::string& ville,
                                    bool horsListes)
{
    Enr_Client c;
    c.Code = code;
    c.Nom = nom;
    c.Adresse3 = ville;
    // Stored as a letter, "O" or "N".
    c.HorsListes = std::string(1, horsListes ? 'O' : 'N');
    int16_t n = 0;
    EXPECT_FALSE(AjouterClient(ctx(), c, n));
    return n;
}
