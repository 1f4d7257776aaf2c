// A standard entry label (file 54 "LIB_STD6." + suffix, and its template
// "LIB_STD6.TV?"): a ready-made label with up to three accounts as typed and
// three external references.
#pragma once
#include "storage/champ.h"

#include <array>

struct Enr_LibelleStandard {
    std::string Libelle;                   // 45
    std::array<std::string, 3> Comptes;    // 3 x 8: account number or search code, blank = none
    std::array<std::string, 3> References; // 3 x 8: external references, blank = none
};
template <> struct Disposition<Enr_LibelleStandard> {
    using E = Enr_LibelleStandard;
    static constexpr std::size_t taille = 93;
    static constexpr auto champs = std::tuple{
        Champ{&E::Libelle, 0, 45}, Champ{&E::Comptes, 45, 24}, Champ{&E::References, 69, 24}};
};
static_assert(champsContigus(Disposition<Enr_LibelleStandard>::champs, 93));
