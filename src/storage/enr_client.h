// A customer, member or donor of a commercial dossier (file 33, 620 bytes a
// record). There is no kind flag: the type label and the window used tell
// them apart. Record n is customer n for ever; a customer is never deleted,
// only taken off the lists (HorsListes "O", blank slot in the code index).
#pragma once
#include "storage/champ.h"

#include <cstdint>
#include <string>

struct Enr_Client {
    std::string Code;                // 6, unique, never changed once stored
    std::string Civilite;            // 4
    std::string Nom;                 // 35
    std::string Adresse1;            // 40
    std::string Adresse2;            // 40
    std::string Adresse3;            // 40, postal code and town
    uint8_t Categorie = 0;           // 0 France, 1 EEC taxable, 2 EEC exempt, 3 outside the EEC
    std::string CodePays;            // 3
    std::string NumeroTVA;           // 20
    int16_t CompteG = 0;             // record of file 2
    int16_t Secteur = 0;             // record of file 20
    double Solde = 0.0;              // positive when the customer owes
    std::string TypeClient;          // 15
    std::string Telephones;          // 54: telephone, fax, mobile, 18 each
    std::string Courriel;            // 45
    std::string Autres;              // 75: three texts joined by TAB
    std::string Qualite;             // 20
    std::string QualiteDu;           // 8, "dd/mm/yy" or blank
    std::string QualiteAu;           // 8
    std::string CiviliteLivraison;   // 4, second (correspondence) address
    std::string NomLivraison;        // 35
    std::string Adresse1Livraison;   // 40
    std::string Adresse2Livraison;   // 40
    std::string Adresse3Livraison;   // 40
    uint8_t AssujettiTVA = 0;        // 1 when subject to VAT
    std::string BanqueCheques;       // 25
    std::string HorsListes = "N";    // "O" when taken off the lists
    double DateNaissance = 0.0;      // days since 30/12/1899, 0 for none
};

template <> struct Disposition<Enr_Client> {
    using E = Enr_Client;
    static constexpr std::size_t taille = 620;
    static constexpr auto champs = std::tuple{
        Champ{&E::Code, 0, 6},                 Champ{&E::Civilite, 6, 4},
        Champ{&E::Nom, 10, 35},                Champ{&E::Adresse1, 45, 40},
        Champ{&E::Adresse2, 85, 40},           Champ{&E::Adresse3, 125, 40},
        Champ{&E::Categorie, 165, 1},          Champ{&E::CodePays, 166, 3},
        Champ{&E::NumeroTVA, 169, 20},         Champ{&E::CompteG, 189, 2},
        Champ{&E::Secteur, 191, 2},            Champ{&E::Solde, 193, 8},
        Champ{&E::TypeClient, 201, 15},        Champ{&E::Telephones, 216, 54},
        Champ{&E::Courriel, 270, 45},          Champ{&E::Autres, 315, 75},
        Champ{&E::Qualite, 390, 20},           Champ{&E::QualiteDu, 410, 8},
        Champ{&E::QualiteAu, 418, 8},          Champ{&E::CiviliteLivraison, 426, 4},
        Champ{&E::NomLivraison, 430, 35},      Champ{&E::Adresse1Livraison, 465, 40},
        Champ{&E::Adresse2Livraison, 505, 40}, Champ{&E::Adresse3Livraison, 545, 40},
        Champ{&E::AssujettiTVA, 585, 1},       Champ{&E::BanqueCheques, 586, 25},
        Champ{&E::HorsListes, 611, 1},         Champ{&E::DateNaissance, 612, 8},
    };
};
static_assert(champsContigus(Disposition<Enr_Client>::champs, 620));

// Byte offsets that readers working on raw records use (the search scans the
// file without decoding each record).
namespace OffsetClient {
inline constexpr std::size_t Code = 0;
inline constexpr std::size_t Solde = 193;
inline constexpr std::size_t HorsListes = 611;
inline constexpr std::size_t DateNaissance = 612;
}   // namespace OffsetClient
