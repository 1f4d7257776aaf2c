// The synthesis documents of a dossier (balance sheet, income statement...):
// one record a document in file 24 and, per document N, one record a line in
// "S-TVBSnn." + suffix (file 25). The templates "S-TVB_DS.TV?" and
// "S-TVBSnn.TV?" use the same layouts.
#pragma once
#include "storage/champ.h"

// Documents are numbered 1 to 99: N names its lines file on two digits.
inline constexpr int kMaxDocumentsSynthese = 99;

struct Enr_DocumentSynthese {
    std::string Nom;          // 30, shown in the choice lists
    std::string Actif = "0";  // "1": two codes a line (gross, depreciation)
    std::string Sens = "D";   // "D" balances as they are, "C" opposite sign
};
template <> struct Disposition<Enr_DocumentSynthese> {
    using E = Enr_DocumentSynthese;
    static constexpr std::size_t taille = 32;
    static constexpr auto champs = std::tuple{
        Champ{&E::Nom, 0, 30}, Champ{&E::Actif, 30, 1}, Champ{&E::Sens, 31, 1}};
};
static_assert(champsContigus(Disposition<Enr_DocumentSynthese>::champs, 32));

// Code1 "$$$" marks a subtotal line; a blank Code1 a title line.
inline constexpr const char* kCodeSousTotal = "$$$";

struct Enr_LigneSynthese {
    std::string Gras = "0";       // "1" bold
    std::string Souligne = "0";   // "1" underlined
    std::string Italique = "0";   // "1" italic
    int16_t Retrait = 0;          // indent level 0 to 8
    int16_t Taille = 11;          // font size 8 to 18
    std::string Libelle;          // 50
    std::string Code1;            // 3
    std::string Code2;            // 3, ACTIF documents only
};
template <> struct Disposition<Enr_LigneSynthese> {
    using E = Enr_LigneSynthese;
    static constexpr std::size_t taille = 63;
    static constexpr auto champs = std::tuple{
        Champ{&E::Gras, 0, 1},     Champ{&E::Souligne, 1, 1}, Champ{&E::Italique, 2, 1},
        Champ{&E::Retrait, 3, 2},  Champ{&E::Taille, 5, 2},   Champ{&E::Libelle, 7, 50},
        Champ{&E::Code1, 57, 3},   Champ{&E::Code2, 60, 3},
    };
};
static_assert(champsContigus(Disposition<Enr_LigneSynthese>::champs, 63));
