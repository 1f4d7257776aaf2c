// The identity of an accounting dossier (record 1 of file 1) and its fiscal
// years (99 fixed slots of file 7).
#pragma once
#include "storage/champ.h"

inline constexpr int16_t kVersionDonneesProgramme = 70;
inline constexpr int kNombreExercices = 99;

struct Enr_IdentiteDossier {
    std::string Nom;            // "<NOUVEAU DOSSIER>" until named
    std::string Adresse1;
    std::string Adresse2;
    std::string Adresse3;
    std::string DateOuverture;  // DateCourte, always the 1st of a month
    int16_t MaxSecteurs = 0;    // 1 to 9 sector blocks in the balance files
    uint8_t Devise = 0;         // 0 franc, 1 euro
    int16_t DossierCommercial = 0;
    int16_t DernierExercice = 0;
    int16_t TypeStructure = 0;  // line of "LIST-STR.TVB", letter = char(66 + type)
    int16_t DerniereBanque = 0;
    int16_t VersionDonnees = 0;
};
template <> struct Disposition<Enr_IdentiteDossier> {
    using E = Enr_IdentiteDossier;
    static constexpr std::size_t taille = 141;
    static constexpr auto champs = std::tuple{
        Champ{&E::Nom, 0, 30},           Champ{&E::Adresse1, 30, 30},
        Champ{&E::Adresse2, 60, 30},     Champ{&E::Adresse3, 90, 30},
        Champ{&E::DateOuverture, 120, 8}, Champ{&E::MaxSecteurs, 128, 2},
        Champ{&E::Devise, 130, 1},       Champ{&E::DossierCommercial, 131, 2},
        Champ{&E::DernierExercice, 133, 2}, Champ{&E::TypeStructure, 135, 2},
        Champ{&E::DerniereBanque, 137, 2}, Champ{&E::VersionDonnees, 139, 2},
    };
};
static_assert(champsContigus(Disposition<Enr_IdentiteDossier>::champs, 141));

struct Enr_Exercice {
    std::string DateDebut = "  /  /  ";
    std::string DateFin = "  /  /  ";
    std::string DateValidation = "  /  /  ";
    std::string Ouverture = "0";  // "1": no carried-forward balances needed
    std::string Cloture = "0";    // "1": closed
};
template <> struct Disposition<Enr_Exercice> {
    using E = Enr_Exercice;
    static constexpr std::size_t taille = 26;
    static constexpr auto champs = std::tuple{
        Champ{&E::DateDebut, 0, 8}, Champ{&E::DateFin, 8, 8}, Champ{&E::DateValidation, 16, 8},
        Champ{&E::Ouverture, 24, 1}, Champ{&E::Cloture, 25, 1},
    };
};
static_assert(champsContigus(Disposition<Enr_Exercice>::champs, 26));

// A row of the in-memory currency table (0 franc, 1 euro); stored in no data file.
struct Enr_Devise {
    std::string Symboles = "         ";   // 3 x 3 characters: screen, fixed-pitch screen, print
    double Taux = 0.0;
    std::string Correspondance = " ";
};
template <> struct Disposition<Enr_Devise> {
    using E = Enr_Devise;
    static constexpr std::size_t taille = 18;
    static constexpr auto champs = std::tuple{
        Champ{&E::Symboles, 0, 9}, Champ{&E::Taux, 9, 8}, Champ{&E::Correspondance, 17, 1},
    };
};
static_assert(champsContigus(Disposition<Enr_Devise>::champs, 18));

inline constexpr double kTauxEuro = 6.55957;
