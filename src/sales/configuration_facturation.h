// The settings of the open commercial dossier and of its association, as the
// settings window edits them: the texts of its boxes read from the two
// records, the checks of OK in the order the user meets them, and the save.
// The checks work on copies of the two records: the records of the context
// change only when the whole save has been written.
#pragma once
#include "common/erreur.h"
#include "storage/enr_dossier_commercial.h"

#include <array>
#include <optional>
#include <string>

struct Contexte;

// Account boxes: 0-4 VAT rows, 5-9 payment modes, 10 customers, 11-16 the six
// kinds of donations and fees, 17 members' collective account. Sector boxes:
// 0-4 payment modes, 5 customers, 6-11 kinds, 12 members. Journal boxes: 0-4
// payment modes, 5 sales, 6 donations and fees.
struct SaisieConfiguration {
    std::string nom, adresse1, adresse2, adresse3, rc, numeroTVA, siret, ape, telephone, fax, commentaire;
    bool imprimerEntete = true;
    std::string notePied;   // lines joined by "\n"
    std::string courriel, siteInternet;

    std::string nomComplet;
    std::array<std::string, 6> objet;
    std::array<bool, 6> objetEnGras{};
    std::string signataire;

    std::array<std::string, 6> libellesTypes, montants, analytiques;
    std::array<bool, 6> reglementImmediat{}, recuFiscal{};

    std::array<std::string, 18> comptes;
    std::array<std::string, 13> secteurs;
    std::array<std::string, 7> journaux;

    std::array<std::string, 5> libellesReglement;
    std::array<char, 5> typesReglement{};   // 'A', 'C' or 'E'

    std::array<std::string, 5> codesTVA, tauxTVA;

    std::string typeClient, typeFactures, typeCommandes;
    bool exportPDF = false;
    int32_t couleurFond = 0, couleurTexte = 0;
};

// The boxes as the window shows them from the context's two records and the
// footer note file (created empty when missing).
[[nodiscard]] Resultat LireConfiguration(Contexte& ctx, SaisieConfiguration& saisie);

enum class ChampConfiguration { CodeTVA, TauxTVA, Compte, Secteur, Journal, NotePied, Montant, CompteA };
struct RefusConfiguration {
    int onglet = 0;     // 0 "Coordonnées" ... 5 "Autres"
    int message = 0;    // catalogue message
    ChampConfiguration champ = ChampConfiguration::CodeTVA;
    int index = 0;      // the box of that kind
    Resultat lecture = std::nullopt;   // a read of the chart that failed, said instead of the message
};

// The checks of OK; on success `dossier` and `association` (copies of the
// context's records) hold the new values and the empty document types of
// `saisie` get their defaults. On a refusal the copies may hold part of the
// values: the caller throws them away.
[[nodiscard]] std::optional<RefusConfiguration> AppliquerConfiguration(const Contexte& ctx, SaisieConfiguration& saisie,
                                                                       Enr_DossierCommercial& dossier,
                                                                       Enr_ConfigAssociation& association);

// Writes the commercial dossier (file 31), the footer note and the
// association settings (file 50), all or nothing, then puts the two records
// in place in the context.
[[nodiscard]] Resultat EnregistrerConfiguration(Contexte& ctx, const Enr_DossierCommercial& dossier,
                                                const Enr_ConfigAssociation& association, const std::string& notePied);
