// A bank account that receives cheque remittances (file 56, 234 bytes),
// found by its general account; it keeps the journal and label of the last
// remittance and the bank's address printed on the list.
#pragma once
#include "storage/champ.h"

#include <cstdint>
#include <string>

struct Enr_Banque {
    int16_t CompteG = 0;                 // record of file 2: the key
    int16_t Journal = 0;                 // journal of the last remittance
    std::string Libelle;                 // 45, label of the last remittance entry
    std::string Nom;                     // 35
    std::string Adresse1;                // 40
    std::string Adresse2;                // 40
    std::string Adresse3;                // 40
    std::string ReferenceCompte;         // 30
};

template <> struct Disposition<Enr_Banque> {
    using E = Enr_Banque;
    static constexpr std::size_t taille = 234;
    static constexpr auto champs = std::tuple{
        Champ{&E::CompteG, 0, 2},        Champ{&E::Journal, 2, 2},
        Champ{&E::Libelle, 4, 45},       Champ{&E::Nom, 49, 35},
        Champ{&E::Adresse1, 84, 40},     Champ{&E::Adresse2, 124, 40},
        Champ{&E::Adresse3, 164, 40},    Champ{&E::ReferenceCompte, 204, 30},
    };
};
static_assert(champsContigus(Disposition<Enr_Banque>::champs, 234));
