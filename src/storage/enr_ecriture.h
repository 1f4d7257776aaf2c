// Entry headers (file 5) and entry lines (file 6) of a fiscal year.
#pragma once
#include "storage/champ.h"

inline constexpr const char* kLibelleEcritureSupprimee = "*** ECRITURE SUPPRIMEE ***";
// The largest amount, debit or credit, that an entry line holds.
inline constexpr double kMontantMaxEcriture = 999999999.99;

struct Enr_Ecriture {
    std::string Date = "  /  /  ";  // DateCourte
    int16_t Periode = 0;            // 0 opening, 1-12 months, 13 closing
    std::string Piece;              // 6
    int16_t Journal = 0;
    std::string Libelle;            // 45
    int16_t PremiereLigne = 0;
    int16_t DerniereLigne = -1;     // PremiereLigne - 1 when the entry has no line
    std::string Valide = "0";       // "1" validated
};
template <> struct Disposition<Enr_Ecriture> {
    using E = Enr_Ecriture;
    static constexpr std::size_t taille = 68;
    static constexpr auto champs = std::tuple{
        Champ{&E::Date, 0, 8}, Champ{&E::Periode, 8, 2}, Champ{&E::Piece, 10, 6},
        Champ{&E::Journal, 16, 2}, Champ{&E::Libelle, 18, 45}, Champ{&E::PremiereLigne, 63, 2},
        Champ{&E::DerniereLigne, 65, 2}, Champ{&E::Valide, 67, 1},
    };
};
static_assert(champsContigus(Disposition<Enr_Ecriture>::champs, 68));

struct Enr_LigneEcriture {
    int16_t Ecriture = 0;   // 0 in a blank line
    int16_t CompteG = 0;
    int16_t CompteA = 0;
    std::string Reference;  // 8
    double Debit = 0.0;
    double Credit = 0.0;
    std::string Lettrage;   // 3, blanks = not lettered
    int16_t Periode = 0;
    int16_t Secteur = 0;
    std::string Libelle;    // 45
};
template <> struct Disposition<Enr_LigneEcriture> {
    using E = Enr_LigneEcriture;
    static constexpr std::size_t taille = 82;
    static constexpr auto champs = std::tuple{
        Champ{&E::Ecriture, 0, 2}, Champ{&E::CompteG, 2, 2}, Champ{&E::CompteA, 4, 2},
        Champ{&E::Reference, 6, 8}, Champ{&E::Debit, 14, 8}, Champ{&E::Credit, 22, 8},
        Champ{&E::Lettrage, 30, 3}, Champ{&E::Periode, 33, 2}, Champ{&E::Secteur, 35, 2},
        Champ{&E::Libelle, 37, 45},
    };
};
static_assert(champsContigus(Disposition<Enr_LigneEcriture>::champs, 82));
