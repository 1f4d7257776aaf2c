// An article of a commercial dossier (file 32, 90 bytes) and a stock movement
// (file 43, 66 bytes). The record number is the article's or the movement's
// identity: invoice lines and movements point at articles by it, so neither
// is ever deleted nor moved.
#pragma once
#include "storage/champ.h"

#include <array>
#include <cstdint>
#include <string>

struct Enr_Article {
    std::string Code;                    // 8, unique in the commercial dossier
    std::string Designation;             // 40
    double PrixTTC = 0.0;                // unit price, rounded to cents by the windows
    uint8_t CodeTVA = 0;                 // row 0-4 of the dossier's VAT codes
    std::array<int16_t, 4> Comptes{};    // sales account per customer category (file 2), 0 none
    double PoidsUnitaire = 0.0;          // grams
    double Stock = 0.0;                  // may be negative
    int16_t CompteA = 0;                 // analytic account (file 3), 0 none
    std::string EnVente = "O";           // "O" on sale, "N" not; blank (converted) counts as on sale
    std::string Reserve;                 // 6 blanks
};

template <> struct Disposition<Enr_Article> {
    using E = Enr_Article;
    static constexpr std::size_t taille = 90;
    static constexpr auto champs = std::tuple{
        Champ{&E::Code, 0, 8},           Champ{&E::Designation, 8, 40},
        Champ{&E::PrixTTC, 48, 8},       Champ{&E::CodeTVA, 56, 1},
        Champ{&E::Comptes, 57, 8},       Champ{&E::PoidsUnitaire, 65, 8},
        Champ{&E::Stock, 73, 8},         Champ{&E::CompteA, 81, 2},
        Champ{&E::EnVente, 83, 1},       Champ{&E::Reserve, 84, 6},
    };
};
static_assert(champsContigus(Disposition<Enr_Article>::champs, 90));

struct Enr_MouvementStock {
    int16_t Article = 0;                 // record of file 32, never 0 once stored
    std::string Date;                    // 8, "dd/mm/yy"
    std::string Libelle;                 // 40
    double Quantite = 0.0;               // signed, rounded to cents: entries positive
    double CoutUnitaire = 0.0;           // rounded to cents
};

template <> struct Disposition<Enr_MouvementStock> {
    using E = Enr_MouvementStock;
    static constexpr std::size_t taille = 66;
    static constexpr auto champs = std::tuple{
        Champ{&E::Article, 0, 2},        Champ{&E::Date, 2, 8},
        Champ{&E::Libelle, 10, 40},      Champ{&E::Quantite, 50, 8},
        Champ{&E::CoutUnitaire, 58, 8},
    };
};
static_assert(champsContigus(Disposition<Enr_MouvementStock>::champs, 66));
