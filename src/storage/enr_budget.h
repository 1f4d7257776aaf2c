// A budget line of a fiscal year (file 22, "S-BDG1" + year + suffix): the
// amounts expected month by month, for one sector, on a general account, an
// analytic account or a synthesis code. A blank kind marks a free slot.
#pragma once
#include "storage/champ.h"

#include <array>

struct Enr_Budget {
    std::string Type;              // "G" general, "A" analytic, "S" synthesis code; blank: free
    std::string Sens = "D";        // "D" or "C": the side on which the amounts are positive
    int16_t Compte = 0;            // record in file 2 ("G") or 3 ("A"); 0 for "S"
    std::string CodeSynthese;      // 3, kind "S" only
    int16_t Secteur = 0;           // sector index, 1 to NombreSecteurs
    std::string Libelle;           // 50
    std::array<double, 12> Montants{};   // months 1 to 12 of the fiscal year
};
template <> struct Disposition<Enr_Budget> {
    using E = Enr_Budget;
    static constexpr std::size_t taille = 155;
    static constexpr auto champs = std::tuple{
        Champ{&E::Type, 0, 1},    Champ{&E::Sens, 1, 1},     Champ{&E::Compte, 2, 2},
        Champ{&E::CodeSynthese, 4, 3}, Champ{&E::Secteur, 7, 2}, Champ{&E::Libelle, 9, 50},
        Champ{&E::Montants, 59, 96},
    };
};
static_assert(champsContigus(Disposition<Enr_Budget>::champs, 155));

// Largest monthly and yearly amounts a budget line accepts (absolute values).
inline constexpr double kMontantMaxBudgetMois = 99999999.99;
inline constexpr double kMontantMaxBudgetAnnee = 999999999.99;
