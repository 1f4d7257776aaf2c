// The example dossier with its commercial dossier opened, and a quick way to
// put customers into it.
#pragma once
#include "support/dossier_exemple.h"

#include "storage/enr_client.h"

#include <string>

class DossierTiers : public DossierExemple {
protected:
    void SetUp() override;
    // Appends a customer (name, town, off the lists or not); returns its number.
    int16_t ajouterClient(const std::string& code, const std::string& nom = "", const std::string& ville = "",
                          bool horsListes = false);
};
