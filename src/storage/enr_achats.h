// The purchase settings (file 26), their payment modes, and the suppliers
// of the quick purchase entry (file 27).
#pragma once
#include "storage/champ.h"

// A payment mode row: of a commercial dossier and of the purchase settings.
struct Enr_ModeReglement {
    // The string sets no limit on its length; the 12 bytes come only from the layout below.
    std::string Libelle;  // 12
    int16_t Compte = 0;   // record of file 2
    int16_t Secteur = 0;
    int16_t Journal = 0;
};
// Each entry gives a member, its byte offset and its width: the label fills bytes 0 to 11 and the
// last number ends at 16 + 2 = 18. The purchase settings embed this row, so a new size here shifts
// their layout too.
template <> struct Disposition<Enr_ModeReglement> {
    using E = Enr_ModeReglement;
    static constexpr std::size_t taille = 18;
    static constexpr auto champs = std::tuple{
        Champ{&E::Libelle, 0, 12}, Champ{&E::Compte, 12, 2}, Champ{&E::Secteur, 14, 2},
        Champ{&E::Journal, 16, 2}};
};
// Evaluated while compiling, so a layout that fails the check stops the build.
static_assert(champsContigus(Disposition<Enr_ModeReglement>::champs, 18));

struct Enr_ConfigAchats {
    int16_t CompteFournisseurs = 0;
    int16_t SecteurFournisseurs = 0;
    int16_t JournalAchats = 0;
    int16_t CompteTVA = 0;
    int16_t SecteurTVA = 0;
    std::array<Enr_ModeReglement, 5> ModesReglement{};
    std::string AssujettiTVA = "N";
    std::string Configure = "N";   // "O" once the user has confirmed the settings
};
template <> struct Disposition<Enr_ConfigAchats> {
    using E = Enr_ConfigAchats;
    static constexpr std::size_t taille = 102;
    // The five payment modes take 5 x 18 = 90 bytes from offset 10, which puts AssujettiTVA at
    // 100.
    static constexpr auto champs = std::tuple{
        Champ{&E::CompteFournisseurs, 0, 2}, Champ{&E::SecteurFournisseurs, 2, 2},
        Champ{&E::JournalAchats, 4, 2},      Champ{&E::CompteTVA, 6, 2},
        Champ{&E::SecteurTVA, 8, 2},         Champ{&E::ModesReglement, 10, 90},
        Champ{&E::AssujettiTVA, 100, 1},     Champ{&E::Configure, 101, 1},
    };
};
static_assert(champsContigus(Disposition<Enr_ConfigAchats>::champs, 102));

struct Enr_Fournisseur {
    std::string Code;                       // 8
    std::string Nom;                        // 40
    std::array<int16_t, 5> Comptes{};       // supplier account, then four purchase accounts
    std::array<int16_t, 5> Analytiques{};
    std::array<int16_t, 5> Secteurs{};
    std::string Libelles;                   // 225
    // Starts blank, unlike the "N" of the settings' flags, so a test for "N" does not match a new
    // supplier.
    std::string ReglementImmediat = " ";
    int16_t ModeReglement = 0;
};
template <> struct Disposition<Enr_Fournisseur> {
    using E = Enr_Fournisseur;
    static constexpr std::size_t taille = 306;
    // Each array holds five 2-byte numbers, hence the steps of 10 from 48 to 78; the labels then
    // end at 78 + 225 = 303.
    static constexpr auto champs = std::tuple{
        Champ{&E::Code, 0, 8}, Champ{&E::Nom, 8, 40}, Champ{&E::Comptes, 48, 10},
        Champ{&E::Analytiques, 58, 10}, Champ{&E::Secteurs, 68, 10}, Champ{&E::Libelles, 78, 225},
        Champ{&E::ReglementImmediat, 303, 1}, Champ{&E::ModeReglement, 304, 2},
    };
};
static_assert(champsContigus(Disposition<Enr_Fournisseur>::champs, 306));
