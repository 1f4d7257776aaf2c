// A tax receipt (file 52, 250 bytes): a snapshot of the donor and the total of
// the gifts it covers over one period. The record number is the receipt
// number; only the last receipt can be deleted, so numbers have no gaps.
#pragma once
#include "storage/champ.h"

#include <cstdint>
#include <string>

struct Enr_RecuFiscal {
    int16_t Client = 0;                  // record of file 33
    std::string CodeClient;              // 6
    std::string Civilite;                // 4
    std::string Nom;                     // 35
    std::string Adresse1;                // 40
    std::string Adresse2;                // 40
    std::string Adresse3;                // 40
    double Montant = 0.0;
    std::string VersementDu;             // 8, "dd/mm/yy"
    std::string VersementAu;             // 8
    std::string TypesVersement = "NNN";  // other, cheque or transfer, cash: "O"/"N" each
    std::string DateRecu;                // 8
    std::string Signataire;              // 48
};

template <> struct Disposition<Enr_RecuFiscal> {
    using E = Enr_RecuFiscal;
    static constexpr std::size_t taille = 250;
    static constexpr auto champs = std::tuple{
        Champ{&E::Client, 0, 2},         Champ{&E::CodeClient, 2, 6},
        Champ{&E::Civilite, 8, 4},       Champ{&E::Nom, 12, 35},
        Champ{&E::Adresse1, 47, 40},     Champ{&E::Adresse2, 87, 40},
        Champ{&E::Adresse3, 127, 40},    Champ{&E::Montant, 167, 8},
        Champ{&E::VersementDu, 175, 8},  Champ{&E::VersementAu, 183, 8},
        Champ{&E::TypesVersement, 191, 3}, Champ{&E::DateRecu, 194, 8},
        Champ{&E::Signataire, 202, 48},
    };
};
static_assert(champsContigus(Disposition<Enr_RecuFiscal>::champs, 250));
