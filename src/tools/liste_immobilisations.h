// The list of the fixed assets for the current fiscal year: one row per
// asset, grouped by the asset account that goes with its accumulated-
// depreciation account, a subtotal per account and the grand total.
#pragma once
#include "common/erreur.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Contexte;

// The asset account of a short accumulated-depreciation account: "28xx" gives
// "2xx"; the suspense account "4718" that new assets propose gives ""; any
// other is returned as it is.
[[nodiscard]] std::string CompteImmobilisation(std::string_view compte);

struct LigneListeImmo {
    enum class Genre { Immobilisation, SousTotal, Total };
    Genre genre = Genre::Immobilisation;
    int16_t numero = 0;           // the asset's record; 0 on total rows
    std::string code, libelle;    // libelle holds "SOUS-TOTAUX..." / "TOTAUX" on total rows
    std::string miseEnService;
    int16_t duree = 0;
    double valeur = 0.0, anterieur = 0.0, exercice = 0.0, nette = 0.0;
    std::string compte;           // the grouping account
};

// The assets in service at some time of the year (in service by its end and
// not disposed of before it; every asset in service by its end when
// `avecCedees`), sorted by grouping account then code, each group followed
// by its subtotal (the empty account's only when other groups follow), then
// "TOTAUX". Amounts are rounded to cents.
[[nodiscard]] Resultat ListerImmobilisations(Contexte& ctx, bool avecCedees, std::vector<LigneListeImmo>& lignes);
