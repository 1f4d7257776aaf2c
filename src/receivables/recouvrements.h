// Payments received on invoices (file 38, piece "R") and deposits on orders
// (file 42, piece "A"): loading the document to settle, opening a payment of
// the current fiscal year for modification, and the validation that writes
// the payment, the document's paid amount, the customer's balance and the
// entry of two or three lines, all or nothing.
#pragma once
#include "common/erreur.h"
#include "ledger/ecriture_modif.h"
#include "receivables/reglement.h"
#include "storage/enr_client.h"
#include "storage/enr_ecriture.h"
#include "storage/enr_piece_vente.h"
#include "storage/enr_reglement.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Contexte;

enum class GenreReglement {
    Facture,    // payment of an invoice: files 38 and 34, piece "R"
    Commande,   // deposit on an order: files 42 and 40, piece "A"
};

// Catalogue numbers of the payment windows.
inline constexpr int kMsgNumeroRecouvrementHorsBornes = 206;
inline constexpr int kMsgNumeroAcompteHorsBornes = 208;
inline constexpr int kMsgReglementNonModifiable = 80;
// An amount that is not a number or is past 999 999 999,99.
inline constexpr int kMsgMontantReglementInvalide = 13;
inline constexpr int kHp2LigneLettree = 53;
inline constexpr int kHp2CommandeSupprimee = 152;
inline constexpr int kHp2CommandeTransferee = 153;

// The deposit account paired with a customer account (record numbers of
// file 2), added to the chart when missing.
[[nodiscard]] Resultat CompteAcomptesReglement(Contexte& ctx, int16_t compteClient, int16_t& compteAcomptes);

// The document that a payment settles, as the window shows it.
struct DocumentARegler {
    int16_t numero = 0;
    Enr_PieceVente piece;
    int16_t compteRegle = 0;   // the invoice's customer account, or the order's deposit account
    double reste = 0.0;        // TotalTTC - Regle, in cents
    std::string nomClient;     // title, CR LF, civility and name, CR LF, town
};
// Reads the document whose number the user typed. `document` stays empty for
// a text that is not a number from 1 to the count of the file; a closed order
// (deleted, or transferred into an invoice) is refused with HP2 text 152 or 153.
[[nodiscard]] Resultat ChargerDocumentARegler(Contexte& ctx, GenreReglement genre, std::string_view texteNumero,
                                              std::optional<DocumentARegler>& document);

// A payment opened from its number.
struct ReglementOuvert {
    int16_t numero = 0;
    Enr_Recouvrement enr;
    DocumentARegler document;
    double ancienRegle = 0.0;   // what the payment settled on its document
    // What the document owed when the payment is taken out again: the amount
    // due that the window shows (what it still owes plus this payment).
    double du = 0.0;
    int32_t ecriture = 0;       // its entry, 0 when none was found
    Enr_Ecriture entete;
    bool modifiable = false;
};
// Opens payment `texteNumero`. A refusal before anything is read (edit in
// progress 118, not a number 200, out of range 206/208) leaves `ouvert`
// empty; a refusal after it (date not modifiable or entry validated 80, a
// lettered line HP2 53, a closed order HP2 152/153), or an entry not found,
// leaves it filled but not modifiable: the payment is shown, idle.
[[nodiscard]] Resultat OuvrirReglement(Contexte& ctx, GenreReglement genre, std::string_view texteNumero,
                                       std::optional<ReglementOuvert>& ouvert);

// What the window holds when Valider is pressed.
struct SaisieReglement {
    std::string date;
    std::string modeReglement;
    std::string journal;
    std::array<std::string, 3> comptes;    // short numbers or search codes
    std::array<std::string, 3> secteurs;   // codes
    std::string compteA;                   // reference, blank for none
    std::string du;                        // amount due (the settled line)
    std::string recu;                      // amount received
};
// The working state of the window's payment.
struct ReglementEnCours {
    bool nouveau = false;        // adding: the payment takes the next number
    int16_t numero = 0;          // NombreRecouvrements / NombreAcomptes + 1 for a new one
    int16_t numeroPiece = 0;     // the invoice or order
    double ancienRegle = 0.0;
    int32_t ecriture = 0;        // 0 for a new entry
    Enr_Ecriture entete;         // the entry as read (modification)
};
// The payment number that a new payment takes.
[[nodiscard]] int16_t NumeroNouveauReglement(const Contexte& ctx, GenreReglement genre);

enum class ChampReglement { Aucun, Date, Journal, Compte1, Compte2, Secteur1, CompteA, Montant };
struct RefusReglement {
    std::vector<Erreur> messages;   // shown one after the other
    ChampReglement champ = ChampReglement::Aucun;
};
struct ReglementValide {
    int16_t numero = 0;
    bool nouveau = false;
    bool indexATrier = false;   // the date index wants a sort when the window closes
    int32_t ecriture = 0;
};
// Checks what was typed and, when it passes, writes the payment record, the
// document's paid amount, the customer's balance and the entry, all or
// nothing. A refusal writes nothing.
[[nodiscard]] std::optional<RefusReglement> ValiderReglement(Contexte& ctx, GenreReglement genre,
                                                             const SaisieReglement& saisie,
                                                             const ReglementEnCours& enCours,
                                                             ReglementValide& valide);

// The piece and label of a payment's entry ("R12", "-ABC- Recouvrement F7";
// "A3", "-ABC- Acompte client C00012").
[[nodiscard]] std::string PieceReglement(GenreReglement genre, int16_t numero);
[[nodiscard]] std::string LibelleReglement(const Contexte& ctx, GenreReglement genre, int16_t numeroPiece,
                                           const Enr_Client& client);
