// The quick purchase entry: its settings (file 26), its suppliers (file 27)
// and the posting of one supplier invoice in the purchase journal.
#pragma once
#include "common/erreur.h"
#include "storage/enr_achats.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Contexte;

// ---- settings ----
// Record 1 of file 26 (the defaults are written when the file is empty).
[[nodiscard]] Resultat LireConfigurationAchats(Contexte& ctx, Enr_ConfigAchats& config);
[[nodiscard]] Resultat EcrireConfigurationAchats(Contexte& ctx, const Enr_ConfigAchats& config);

// What the settings window holds: seven account fields (supplier, VAT, the
// five payment modes), seven sector fields in the same order, six journal
// fields (purchases, then the five modes), five mode labels.
struct SaisieConfigurationAchats {
    std::array<std::string, 7> comptes;
    std::array<std::string, 7> secteurs;
    std::array<std::string, 6> journaux;
    std::array<std::string, 5> libelles;
    bool assujettiTVA = false;
};
// The field a refusal points at.
struct ChampConfiguration {
    enum class Zone { Compte, Secteur, Journal } zone = Zone::Compte;
    int indice = 0;
};
// The settings typed into the window, checked in order (accounts: message 10;
// the supplier account under the supplier root: HP2 text 112; sectors: 12;
// journals: 36). On success `config` holds them, marked as confirmed; on a
// refusal `config` is untouched and `fautif` names the field.
[[nodiscard]] Resultat VerifierSaisieConfigurationAchats(const Contexte& ctx, const SaisieConfigurationAchats& saisie,
                                                         Enr_ConfigAchats& config, ChampConfiguration* fautif = nullptr);
// The settings as the window shows them.
[[nodiscard]] SaisieConfigurationAchats SaisieDeConfigurationAchats(const Contexte& ctx, const Enr_ConfigAchats& config);

// The five payment-mode labels, trimmed, in row order (a blank label gives "").
[[nodiscard]] std::vector<std::string> LibellesModesReglementAchats(const Enr_ConfigAchats& config);

// ---- suppliers ----
// The trimmed codes of the suppliers in record order (free slots skipped).
[[nodiscard]] Resultat CodesFournisseurs(Contexte& ctx, std::vector<std::string>& codes);
// The record of the supplier whose trimmed code is exactly `code` trimmed
// (case counts); 0 when none or when the code is empty.
[[nodiscard]] Resultat NumeroFournisseur(Contexte& ctx, std::string_view code, int16_t& numero);
[[nodiscard]] Resultat LireFournisseur(Contexte& ctx, int16_t numero, Enr_Fournisseur& fournisseur);
// Frees the slot of supplier `numero`: only its code is blanked.
[[nodiscard]] Resultat SupprimerFournisseur(Contexte& ctx, int16_t numero);

// ---- one invoice ----
struct LigneAchat {
    std::string compteA, compte, secteur, libelle;
    std::string montant = "0.00";
};
struct SaisieAchat {
    std::string code, nom, objet, date, piece, refExterne;
    std::array<LigneAchat, 4> lignes;
    bool reglementImmediat = false;
    int16_t modeReglement = 0;   // row of the settings' payment modes
};
struct ChampAchat {
    enum class Zone { Code, Date, Piece, CompteA, Compte, Secteur } zone = Zone::Code;
    int ligne = 0;
};
struct AchatEnregistre {
    bool ecriture = false;         // an entry was posted
    int32_t numero = 0;            // its number
    std::string date;              // the entry's date as rewritten "dd/mm/yy"
    int16_t fournisseur = 0;       // the supplier's record
    bool proposerPaiement = false; // unpaid invoice with a balance: offer its payment
};

// Checks the invoice (132, 35, 37, 79, 10, 9, 12 in that order), posts it in
// the purchase journal when a line carries an amount (each amount rounded to
// cents; a balancing line on the supplier or the payment mode whenever the
// rounded lines do not balance) and saves the supplier. With no amount at all
// the supplier is saved and message 134 is returned.
[[nodiscard]] Resultat EnregistrerAchat(Contexte& ctx, const Enr_ConfigAchats& config, const SaisieAchat& saisie,
                                        AchatEnregistre& resultat, ChampAchat* fautif = nullptr);

// The invoice total the window shows: each amount that is not a number or
// reaches 1000000 counts as 0 and is reset to "0.00" in `saisie`.
[[nodiscard]] double TotalFactureAchat(SaisieAchat& saisie);
