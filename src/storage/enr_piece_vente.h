// Sales documents: the header of an invoice (file 34) or an order (file 40),
// 446 bytes, and one line of either (files 35 and 41), 95 bytes. The record
// number of a header is the document's number; its lines are the records
// PremiereLigne to DerniereLigne of its lines file.
#pragma once
#include "storage/champ.h"

#include <cstdint>
#include <string>

struct Enr_PieceVente {
    int16_t Client = 0;              // record of file 33
    std::string CodeClient;          // 6
    std::string Civilite;            // 4
    std::string Nom;                 // 35
    std::string Adresse1;            // 40
    std::string Adresse2;            // 40
    std::string Adresse3;            // 40
    uint8_t Categorie = 0;
    std::string CodePays;            // 3
    std::string NumeroTVA;           // 20
    int16_t CompteG = 0;
    int16_t Secteur = 0;
    int16_t Journal = 0;
    std::string Date;                // 8, "dd/mm/yy"
    std::string Echeance;            // 8; an order turned into invoice n holds "F" + n, a deleted one "F0"
    std::string ModeReglement;       // 12
    int32_t PremiereLigne = 0;
    int32_t DerniereLigne = 0;       // PremiereLigne - 1 for no line
    double TotalTTC = 0.0;
    double Regle = 0.0;
    std::string TypeClient;          // 15
    std::string TypePiece;           // 22
    std::string CiviliteLivraison;   // 4
    std::string NomLivraison;        // 35
    std::string Adresse1Livraison;   // 40
    std::string Adresse2Livraison;   // 40
    std::string Adresse3Livraison;   // 40
    uint8_t AssujettiTVA = 0;
};

template <> struct Disposition<Enr_PieceVente> {
    using E = Enr_PieceVente;
    static constexpr std::size_t taille = 446;
    static constexpr auto champs = std::tuple{
        Champ{&E::Client, 0, 2},                Champ{&E::CodeClient, 2, 6},
        Champ{&E::Civilite, 8, 4},              Champ{&E::Nom, 12, 35},
        Champ{&E::Adresse1, 47, 40},            Champ{&E::Adresse2, 87, 40},
        Champ{&E::Adresse3, 127, 40},           Champ{&E::Categorie, 167, 1},
        Champ{&E::CodePays, 168, 3},            Champ{&E::NumeroTVA, 171, 20},
        Champ{&E::CompteG, 191, 2},             Champ{&E::Secteur, 193, 2},
        Champ{&E::Journal, 195, 2},             Champ{&E::Date, 197, 8},
        Champ{&E::Echeance, 205, 8},            Champ{&E::ModeReglement, 213, 12},
        Champ{&E::PremiereLigne, 225, 4},       Champ{&E::DerniereLigne, 229, 4},
        Champ{&E::TotalTTC, 233, 8},            Champ{&E::Regle, 241, 8},
        Champ{&E::TypeClient, 249, 15},         Champ{&E::TypePiece, 264, 22},
        Champ{&E::CiviliteLivraison, 286, 4},   Champ{&E::NomLivraison, 290, 35},
        Champ{&E::Adresse1Livraison, 325, 40},  Champ{&E::Adresse2Livraison, 365, 40},
        Champ{&E::Adresse3Livraison, 405, 40},  Champ{&E::AssujettiTVA, 445, 1},
    };
};
static_assert(champsContigus(Disposition<Enr_PieceVente>::champs, 446));

struct Enr_LignePieceVente {
    int16_t Article = 0;             // record of file 32, 0 for none
    std::string CodeArticle;         // 8
    std::string Designation;         // 40
    double PrixTTC = 0.0;
    double Remise = 0.0;             // percent
    double Quantite = 0.0;           // negative on a credit note
    double TauxTVA = 0.0;            // percent
    uint8_t CodeTVA = 0;             // row 0-4 of the dossier's VAT codes
    int16_t CompteG = 0;
    double PoidsUnitaire = 0.0;      // grams
    int16_t CompteA = 0;
};

template <> struct Disposition<Enr_LignePieceVente> {
    using E = Enr_LignePieceVente;
    static constexpr std::size_t taille = 95;
    static constexpr auto champs = std::tuple{
        Champ{&E::Article, 0, 2},        Champ{&E::CodeArticle, 2, 8},
        Champ{&E::Designation, 10, 40},  Champ{&E::PrixTTC, 50, 8},
        Champ{&E::Remise, 58, 8},        Champ{&E::Quantite, 66, 8},
        Champ{&E::TauxTVA, 74, 8},       Champ{&E::CodeTVA, 82, 1},
        Champ{&E::CompteG, 83, 2},       Champ{&E::PoidsUnitaire, 85, 8},
        Champ{&E::CompteA, 93, 2},
    };
};
static_assert(champsContigus(Disposition<Enr_LignePieceVente>::champs, 95));
