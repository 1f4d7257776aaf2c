// The example dossier opened on commercial dossier "ABC" with the standard
// accounts in its chart and association settings of two kinds: kind 1
// "Don manuel" paid at once, credited to 754; kind 2 "Cotisation" deferred,
// credited to 756. Payment mode 0 "Chèque" (bank, journal BQ, letter "C"),
// mode 1 "Espèces" (cash, journal CA, letter "E"); deferred donations go to
// the customers' account 411 through journal OD.
#pragma once
#include "support/dossier_tiers.h"

#include "storage/enr_client.h"
#include "storage/enr_don_cotisation.h"

#include <string>

class DossierAssociation : public DossierTiers {
protected:
    DossierAssociation() { m_options.suffixe = "ABC"; }
    void SetUp() override;

    int16_t m_dons = 0;         // 75400000
    int16_t m_cotisations = 0;  // 75600000
    int16_t m_membres = 0;      // 41100000
    int16_t m_banque = 0;       // 51200000
    int16_t m_caisse = 0;       // 53000000
    int16_t m_perte = 0;        // 65880000

    Enr_Client lireClient(int16_t numero);
    Enr_DonCotisation lireDon(int16_t numero);
    // True when the balance files equal those rebuilt from the entry lines.
    bool soldesCoherents();
};
