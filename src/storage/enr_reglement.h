// Payments received: on an invoice or an order (files 38 and 42 share the
// 62-byte record), and later payments of a deferred donation or fee (file 60,
// 56 bytes). Each holds the three lines of its ledger entry: the settled
// account, the bank or cash account, the difference; positive = debit, and
// the three amounts add up to 0.
#pragma once
#include "storage/champ.h"

#include <array>
#include <cstdint>
#include <string>

struct Enr_Recouvrement {
    std::string Date;                    // 8, "dd/mm/yy"
    int16_t NumeroPiece = 0;             // invoice (file 38) or order (file 42)
    std::string ModeReglement;           // 12, text shown when validated
    int16_t Journal = 0;
    std::array<int16_t, 3> Comptes{};    // settled, bank or cash, difference
    std::array<int16_t, 3> Secteurs{};
    std::array<double, 3> Montants{};    // -due, received, due - received
    int16_t CompteA = 0;                 // analytic account of the difference line
};

template <> struct Disposition<Enr_Recouvrement> {
    using E = Enr_Recouvrement;
    static constexpr std::size_t taille = 62;
    static constexpr auto champs = std::tuple{
        Champ{&E::Date, 0, 8},           Champ{&E::NumeroPiece, 8, 2},
        Champ{&E::ModeReglement, 10, 12}, Champ{&E::Journal, 22, 2},
        Champ{&E::Comptes, 24, 6},       Champ{&E::Secteurs, 30, 6},
        Champ{&E::Montants, 36, 24},     Champ{&E::CompteA, 60, 2},
    };
};
static_assert(champsContigus(Disposition<Enr_Recouvrement>::champs, 62));

struct Enr_Versement {
    double Date = 0.0;                   // days since 30/12/1899
    int16_t DonCotisation = 0;           // record of file 51
    int16_t Client = 0;                  // record of file 33, copied from the fee
    std::string TypeReglement = "A";     // "C" cheque or transfer, "E" cash, "A" other
    uint8_t ModeReglement = 0;           // payment-mode slot 0-4
    int16_t Journal = 0;
    std::array<int16_t, 3> Comptes{};    // settled, bank or cash, difference
    std::array<int16_t, 3> Secteurs{};
    std::array<double, 3> Montants{};    // -due, received, due - received
    int16_t RecuFiscal = 0;              // tax receipt covering this payment, 0 none
    int16_t CompteA = 0;                 // analytic account of the difference line
};

template <> struct Disposition<Enr_Versement> {
    using E = Enr_Versement;
    static constexpr std::size_t taille = 56;
    static constexpr auto champs = std::tuple{
        Champ{&E::Date, 0, 8},           Champ{&E::DonCotisation, 8, 2},
        Champ{&E::Client, 10, 2},        Champ{&E::TypeReglement, 12, 1},
        Champ{&E::ModeReglement, 13, 1}, Champ{&E::Journal, 14, 2},
        Champ{&E::Comptes, 16, 6},       Champ{&E::Secteurs, 22, 6},
        Champ{&E::Montants, 28, 24},     Champ{&E::RecuFiscal, 52, 2},
        Champ{&E::CompteA, 54, 2},
    };
};
static_assert(champsContigus(Disposition<Enr_Versement>::champs, 56));
