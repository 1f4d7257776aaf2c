// The commercial dossier (file 31: identity, VAT codes, payment modes and
// sales defaults) and its association settings (file 50). Several commercial
// dossiers can share one accounting dossier; their files carry their code.
#pragma once
#include "storage/champ.h"
#include "storage/enr_achats.h"

#include <array>

// A VAT row of a commercial dossier; articles and sales lines name it by index 0-4.
struct Enr_CodeTVA {
    std::string Code = "     ";   // 5
    double Taux = 0.0;            // percent
    int16_t CompteG = 0;          // record of file 2
};
template <> struct Disposition<Enr_CodeTVA> {
    using E = Enr_CodeTVA;
    static constexpr std::size_t taille = 15;
    static constexpr auto champs = std::tuple{
        Champ{&E::Code, 0, 5}, Champ{&E::Taux, 5, 8}, Champ{&E::CompteG, 13, 2}};
};
static_assert(champsContigus(Disposition<Enr_CodeTVA>::champs, 15));

inline constexpr int32_t Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

struct Enr_DossierCommercial {
    std::string Nom;                 // 40
    std::string Adresse1;            // 40
    std::string Adresse2;            // 40
    std::string Adresse3;            // 40
    std::string RC;                  // 25
    std::string NumeroTVA;           // 20
    std::string SIRET;               // 19
    std::string ExportPDF = "N";     // "O": every printed sales document is also saved as PDF
    std::string APE;                 // 5
    std::string Telephone;           // 15
    std::string Fax;                 // 15
    std::string Commentaire;         // 40
    std::array<Enr_CodeTVA, 5> CodesTVA{};
    std::array<Enr_ModeReglement, 5> ModesReglement{};
    int16_t JournalVentes = 0;
    int16_t SecteurClients = 0;
    int16_t CompteClients = 0;
    std::string ImprimerEntete = " ";   // "N": no letterhead
    int32_t CouleurFond = Rgb(18, 92, 216);
    int32_t CouleurTexte = Rgb(255, 255, 255);
    std::string TypeClientDefaut;    // 15
    std::string TypeFactureDefaut;   // 22
    std::string TypeCommandeDefaut;  // 22
    std::string Code = "   ";        // 3 characters, extension of the sales files (taken untrimmed)
};
template <> struct Disposition<Enr_DossierCommercial> {
    using E = Enr_DossierCommercial;
    static constexpr std::size_t taille = 542;
    static constexpr auto champs = std::tuple{
        Champ{&E::Nom, 0, 40},           Champ{&E::Adresse1, 40, 40},
        Champ{&E::Adresse2, 80, 40},     Champ{&E::Adresse3, 120, 40},
        Champ{&E::RC, 160, 25},          Champ{&E::NumeroTVA, 185, 20},
        Champ{&E::SIRET, 205, 19},       Champ{&E::ExportPDF, 224, 1},
        Champ{&E::APE, 225, 5},          Champ{&E::Telephone, 230, 15},
        Champ{&E::Fax, 245, 15},         Champ{&E::Commentaire, 260, 40},
        Champ{&E::CodesTVA, 300, 75},    Champ{&E::ModesReglement, 375, 90},
        Champ{&E::JournalVentes, 465, 2}, Champ{&E::SecteurClients, 467, 2},
        Champ{&E::CompteClients, 469, 2}, Champ{&E::ImprimerEntete, 471, 1},
        Champ{&E::CouleurFond, 472, 4},  Champ{&E::CouleurTexte, 476, 4},
        Champ{&E::TypeClientDefaut, 480, 15}, Champ{&E::TypeFactureDefaut, 495, 22},
        Champ{&E::TypeCommandeDefaut, 517, 22}, Champ{&E::Code, 539, 3},
    };
};
static_assert(champsContigus(Disposition<Enr_DossierCommercial>::champs, 542));

// The association settings of one commercial dossier (record 1 of file 50).
// The six-slot arrays are indexed by kind of donation or fee minus one.
struct Enr_ConfigAssociation {
    std::string NomComplet;                 // 70
    std::string TypesReglement = "AAAAA";   // nature of each payment mode: "C", "E" or "A"
    std::string Courriel;                   // 45
    std::string SiteInternet;               // 45
    std::string Reserve;                    // 25, always blank
    std::string ObjetSocial;                // 6 lines of 90
    std::string ObjetEnGras = "NNNNNN";
    std::array<std::string, 6> LibellesTypes{};   // 22 each
    std::array<int16_t, 6> Journaux{};            // slot 3: donations and fees journal
    std::array<double, 6> MontantsDefaut{};
    std::array<int16_t, 12> Comptes{};            // slot 2k-1: kind k; slot 6: members' collective account
    std::array<int16_t, 12> Secteurs{};
    std::string ReglementImmediat = "ONOOOO";
    std::string BaseRecuFiscal = "OOOOOO";
    std::array<int16_t, 6> Analytiques{};
    std::string Signataire;                 // 48
    std::string ImprimerAttestation = "O";
};
template <> struct Disposition<Enr_ConfigAssociation> {
    using E = Enr_ConfigAssociation;
    static constexpr std::size_t taille = 1049;
    static constexpr auto champs = std::tuple{
        Champ{&E::NomComplet, 0, 70},       Champ{&E::TypesReglement, 70, 5},
        Champ{&E::Courriel, 75, 45},        Champ{&E::SiteInternet, 120, 45},
        Champ{&E::Reserve, 165, 25},        Champ{&E::ObjetSocial, 190, 540},
        Champ{&E::ObjetEnGras, 730, 6},     Champ{&E::LibellesTypes, 736, 132},
        Champ{&E::Journaux, 868, 12},       Champ{&E::MontantsDefaut, 880, 48},
        Champ{&E::Comptes, 928, 24},        Champ{&E::Secteurs, 952, 24},
        Champ{&E::ReglementImmediat, 976, 6}, Champ{&E::BaseRecuFiscal, 982, 6},
        Champ{&E::Analytiques, 988, 12},    Champ{&E::Signataire, 1000, 48},
        Champ{&E::ImprimerAttestation, 1048, 1},
    };
};
static_assert(champsContigus(Disposition<Enr_ConfigAssociation>::champs, 1049));
