// A donation or a membership fee (file 51, 278 bytes). Its record number is
// the donation number; it keeps a snapshot of the donor, the amount, the
// accounts of its ledger entry and what has been paid.
#pragma once
#include "storage/champ.h"

#include <array>
#include <cstdint>
#include <string>

struct Enr_DonCotisation {
    int16_t Client = 0;                  // record of file 33
    std::string CodeClient;              // 6
    std::string Civilite;                // 4
    std::string Nom;                     // 35
    std::string Adresse1;                // 40
    std::string Adresse2;                // 40
    std::string Adresse3;                // 40
    std::string TypeClient;              // 15
    std::string Date;                    // 8, "dd/mm/yy"
    std::string TypeReglement = "A";     // "C" cheque or transfer, "E" cash, "A" other
    int16_t Journal = 0;
    std::array<int16_t, 2> Comptes{};    // credited, debited
    std::array<int16_t, 2> Secteurs{};
    double Montant = 0.0;                // negative for a reversal
    std::string BaseRecuFiscal = "O";
    int16_t RecuFiscal = 0;
    int16_t CompteA = 0;
    std::string Libelle;                 // 30
    double PeriodeDebut = 0.0;           // days since 30/12/1899, 0 for none
    double PeriodeFin = 0.0;
    double Echeance = 0.0;
    std::string ReglementImmediat = "O";
    double Regle = 0.0;
    uint8_t ModeReglement = 0;           // slot 0-4 of the payment modes
};

template <> struct Disposition<Enr_DonCotisation> {
    using E = Enr_DonCotisation;
    static constexpr std::size_t taille = 278;
    static constexpr auto champs = std::tuple{
        Champ{&E::Client, 0, 2},            Champ{&E::CodeClient, 2, 6},
        Champ{&E::Civilite, 8, 4},          Champ{&E::Nom, 12, 35},
        Champ{&E::Adresse1, 47, 40},        Champ{&E::Adresse2, 87, 40},
        Champ{&E::Adresse3, 127, 40},       Champ{&E::TypeClient, 167, 15},
        Champ{&E::Date, 182, 8},            Champ{&E::TypeReglement, 190, 1},
        Champ{&E::Journal, 191, 2},         Champ{&E::Comptes, 193, 4},
        Champ{&E::Secteurs, 197, 4},        Champ{&E::Montant, 201, 8},
        Champ{&E::BaseRecuFiscal, 209, 1},  Champ{&E::RecuFiscal, 210, 2},
        Champ{&E::CompteA, 212, 2},         Champ{&E::Libelle, 214, 30},
        Champ{&E::PeriodeDebut, 244, 8},    Champ{&E::PeriodeFin, 252, 8},
        Champ{&E::Echeance, 260, 8},        Champ{&E::ReglementImmediat, 268, 1},
        Champ{&E::Regle, 269, 8},           Champ{&E::ModeReglement, 277, 1},
    };
};
static_assert(champsContigus(Disposition<Enr_DonCotisation>::champs, 278));
