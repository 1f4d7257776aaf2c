// The chart records: general accounts (file 2 and the chart templates),
// analytic accounts (file 3), journals (file 4) and sectors (file 20).
#pragma once
#include "storage/champ.h"

// A detail account, the only kind that entry lines and settings point to: a
// number of exactly 8 digits (1 or 2 digits is a class, 3 to 5 a total account).
[[nodiscard]] constexpr bool EstCompteDetail(int32_t numero) { return numero >= 10000000 && numero <= 99999999; }

struct Enr_CompteGeneral {
    int32_t Numero = 0;            // 8 digits detail, fewer class/total, 0 free slot
    std::string Libelle;           // 30
    std::string CodeLiasseDebit;   // 3
    std::string CodeLiasseCredit;  // 3
    std::string CodeAppel;         // 8, search code
    int16_t Secteur = 0;           // imposed sector, 0 none
    uint8_t Prepositionnement = 2; // 0 debit, 1 credit, 2 none
};
template <> struct Disposition<Enr_CompteGeneral> {
    using E = Enr_CompteGeneral;
    static constexpr std::size_t taille = 51;
    static constexpr auto champs = std::tuple{
        Champ{&E::Numero, 0, 4}, Champ{&E::Libelle, 4, 30}, Champ{&E::CodeLiasseDebit, 34, 3},
        Champ{&E::CodeLiasseCredit, 37, 3}, Champ{&E::CodeAppel, 40, 8}, Champ{&E::Secteur, 48, 2},
        Champ{&E::Prepositionnement, 50, 1},
    };
};
static_assert(champsContigus(Disposition<Enr_CompteGeneral>::champs, 51));

struct Enr_CompteAnalytique {
    std::string Reference;  // 3
    std::string Libelle;    // 30
};
template <> struct Disposition<Enr_CompteAnalytique> {
    using E = Enr_CompteAnalytique;
    static constexpr std::size_t taille = 33;
    static constexpr auto champs = std::tuple{Champ{&E::Reference, 0, 3}, Champ{&E::Libelle, 3, 30}};
};
static_assert(champsContigus(Disposition<Enr_CompteAnalytique>::champs, 33));

// Journals and sectors share this layout.
struct Enr_Journal {
    std::string Code = "  ";   // 2, blanks = free slot
    std::string Libelle;       // 30
    int16_t DernierePiece = 0; // journals: last piece number; sectors: 0
};
template <> struct Disposition<Enr_Journal> {
    using E = Enr_Journal;
    static constexpr std::size_t taille = 34;
    static constexpr auto champs = std::tuple{
        Champ{&E::Code, 0, 2}, Champ{&E::Libelle, 2, 30}, Champ{&E::DernierePiece, 32, 2}};
};
static_assert(champsContigus(Disposition<Enr_Journal>::champs, 34));
