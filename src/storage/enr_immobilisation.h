// A fixed asset (file 53); the record number is the asset number.
#pragma once
#include "storage/champ.h"

struct Enr_Immobilisation {
    std::string CodeImmo;          // 8
    std::string Libelle;           // 40
    std::string MiseEnService = "  /  /  ";
    double Valeur = 0.0;
    int16_t DureeMois = 0;
    uint8_t Etat = 0;              // 0 in service, 1 sold, 2 scrapped, 3 stolen, 4 other
    std::string DateCession = "  /  /  ";
    int16_t Journal = 0;
    std::array<int16_t, 2> Comptes{};   // expense account, accumulated depreciation account
    std::array<int16_t, 2> Secteurs{};
    int16_t CompteA = 0;
    std::array<double, 100> Dotations{}; // 0: carried in; k: fiscal year k
};
template <> struct Disposition<Enr_Immobilisation> {
    using E = Enr_Immobilisation;
    static constexpr std::size_t taille = 887;
    static constexpr auto champs = std::tuple{
        Champ{&E::CodeImmo, 0, 8}, Champ{&E::Libelle, 8, 40}, Champ{&E::MiseEnService, 48, 8},
        Champ{&E::Valeur, 56, 8}, Champ{&E::DureeMois, 64, 2}, Champ{&E::Etat, 66, 1},
        Champ{&E::DateCession, 67, 8}, Champ{&E::Journal, 75, 2}, Champ{&E::Comptes, 77, 4},
        Champ{&E::Secteurs, 81, 4}, Champ{&E::CompteA, 85, 2}, Champ{&E::Dotations, 87, 800},
    };
};
static_assert(champsContigus(Disposition<Enr_Immobilisation>::champs, 887));
