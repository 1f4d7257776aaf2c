// The address-label sheet format, record 1 of file 61.
#pragma once
#include "storage/champ.h"

// A new record is all zeros, with no labels per row or column, until it is filled by
// InitialiserFormatEtiquette or otherwise.
struct Enr_FormatEtiquette {
    std::string Reference;  // 30
    double Largeur = 0, Hauteur = 0, MargeGauche = 0, MargeHaut = 0, EcartHorizontal = 0, EcartVertical = 0;
    int16_t ParLigne = 0, ParColonne = 0, TaillePolice = 0, PremiereEtiquette = 0;
};
template <> struct Disposition<Enr_FormatEtiquette> {
    using E = Enr_FormatEtiquette;
    // 30 bytes of text + 6 doubles x 8 + 4 integers x 2 = 86.
    static constexpr std::size_t taille = 86;
    static constexpr auto champs = std::tuple{
        Champ{&E::Reference, 0, 30}, Champ{&E::Largeur, 30, 8}, Champ{&E::Hauteur, 38, 8},
        Champ{&E::MargeGauche, 46, 8}, Champ{&E::MargeHaut, 54, 8}, Champ{&E::EcartHorizontal, 62, 8},
        Champ{&E::EcartVertical, 70, 8}, Champ{&E::ParLigne, 78, 2}, Champ{&E::ParColonne, 80, 2},
        Champ{&E::TaillePolice, 82, 2}, Champ{&E::PremiereEtiquette, 84, 2},
    };
};
// Resizing or inserting a field shifts each later offset and changes both 86s, here and in taille.
static_assert(champsContigus(Disposition<Enr_FormatEtiquette>::champs, 86));

// The default sheet "AVERY L7159".
void InitialiserFormatEtiquette(Enr_FormatEtiquette& format);
