// Orders once saved: whether an order is still open, the list of open
// orders, the deletion of an order from that list, and the transfer of an
// order into an invoice (its lines behind a reference line, its articles'
// stock, the customer's balance, the invoice's entry and, when deposits were
// received, the entry that carries them from the deposit account to the
// customer account). A closed order keeps its header, marked in Echeance:
// "F" and the invoice number, or "F0" when it was deleted.
#pragma once
#include "common/erreur.h"
#include "storage/enr_piece_vente.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Contexte;

// HP2 texts: the order was deleted (words: number, ""), transferred (words:
// number, invoice number); the questions before a deletion and a transfer
// (word: number); the suspense warning after a transfer (word: amount).
inline constexpr int kHp2CommandeMarqueeSupprimee = 152;
inline constexpr int kHp2CommandeMarqueeTransferee = 153;
inline constexpr int kHp2QuestionSuppressionCommande = 129;
inline constexpr int kHp2QuestionTransfertCommande = 130;
// HP2: the chart has no account of a standard role the transfer needs (word: the role).
inline constexpr int kHp2TransfertSansCompteRole = 960;
// HP1 word of the status bar of the order list.
inline constexpr int kHp2AideListeCommandes = 57;

// An order closed by a transfer or a deletion.
[[nodiscard]] bool CommandeFermee(const Enr_PieceVente& commande);
// 152 for a deleted order, 153 with the invoice number for a transferred one.
[[nodiscard]] Resultat VerifierCommandeOuverte(int16_t numero, const Enr_PieceVente& commande);

// One row of an order list.
struct CommandeOuverte {
    int16_t numero = 0;
    std::string type, code, nom, ville;   // right-trimmed
    double solde = 0.0;                   // total less the deposits received
};
// Every order of file 40 that is not closed, in record order.
[[nodiscard]] Resultat ListerCommandesOuvertes(Contexte& ctx, std::vector<CommandeOuverte>& commandes);

// Closes order `numero` with the mark "F0" and an empty line range, unless
// it holds deposits: `supprimee` tells which.
[[nodiscard]] Resultat SupprimerCommande(Contexte& ctx, int16_t numero, bool& supprimee);

// The invoicing date and due date of a transfer, put as dd/mm/yy. `champ`
// tells which box a refusal concerns: 1 the invoicing date (35, or 202 then
// 37 when outside the open part of the year), 2 the due date (35).
struct RefusTransfert {
    std::vector<Erreur> messages;
    int champ = 0;
};
[[nodiscard]] std::optional<RefusTransfert> VerifierDatesTransfert(const Contexte& ctx, std::string& date,
                                                                   std::string& echeance);

// What a transfer did.
struct CommandeTransferee {
    int16_t facture = 0;
    int32_t ecriture = 0;            // the invoice's entry
    int32_t ecritureAcomptes = 0;    // the deposits' entry, 0 without deposits
    double attente = 0.0;            // amount left on the suspense account
};
// Transfers order `numero` into the next invoice, dated `date`, due
// `echeance` (both dd/mm/yy), of type `typePiece` (the default invoice type
// when blank). Everything is checked before the first write (the order
// still open, room for one more invoice and for the entries in the year,
// the accounts of the suspense and rounding roles, the VAT accounts); then a
// missing deposit account is created, and the writes land together, the
// order's closing mark last.
[[nodiscard]] Resultat TransfererCommande(Contexte& ctx, int16_t numero, const std::string& date,
                                          const std::string& echeance, const std::string& typePiece,
                                          CommandeTransferee& resultat);
