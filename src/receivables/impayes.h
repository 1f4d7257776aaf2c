// Invoices not settled to the cent: the days past a due date, the rows of the
// list with the net amount still owed, the reminder letter of one invoice and
// the per-dossier text file of the letters. The days and the letter rules are
// plain functions on dates and amounts, shared with the unpaid fees.
#pragma once
#include "common/erreur.h"
#include "storage/devises.h"
#include "storage/enr_piece_vente.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Contexte;

// Days from the due date to `aujourdhui` (both "dd/mm/yy"), months counted as
// 30.5 days and years as 365, halves rounded to the even neighbour; negative
// before the due date. Nothing when the due date is blank (no date to count from).
[[nodiscard]] std::optional<int> JoursDeRetard(std::string_view echeance, std::string_view aujourdhui);

// A reminder goes out only for at least this much left to pay, this many days late.
inline constexpr double kResteMinimumRelance = 1.0;
inline constexpr int kJoursMinimumRelance = 5;
[[nodiscard]] bool RelanceDue(double reste, std::optional<int> jours);

// One row of the unpaid-invoice list (texts right-trimmed).
struct LigneImpayee {
    int16_t numero = 0;
    std::string typePiece;
    std::string codeClient;
    std::string civilite;
    std::string nom;
    std::string ville;
    double reste = 0.0;
    std::optional<int> jours;
};
struct ListeImpayes {
    std::vector<LigneImpayee> lignes;   // sorted by customer code (code page 1252 bytes), then number
    double total = 0.0;                 // the net amount owed over every invoice, listed or not
};
// Every invoice whose total and paid amount differ by a cent or more, read
// from file 34 in blocks; credit notes and overpaid invoices too.
[[nodiscard]] Resultat ListerFacturesNonSoldees(Contexte& ctx, std::string_view aujourdhui, ListeImpayes& liste);

// The cells of a row as the list and the picker show them (columns 1 to 8).
[[nodiscard]] std::vector<std::string> CellulesImpayee(const Contexte& ctx, const LigneImpayee& ligne);

// The texts printed on the reminder letter of one invoice.
struct LettreRelance {
    std::string date;          // "Date : dd/mm/yy"
    std::string votreCode;     // "Votre code client : C00012"
    std::string objet;         // "Objet : Facture-12"
    std::string retard;        // "Échéance de règlement dépassée de 32 jours"
    std::string montant;       // "Montant restant à régler : 100,00 €"
    std::string contreValeur;  // empty unless the counter-value in the other currency is printed
};
// The letter of invoice `numero` as now stored, or nothing when it gets none
// (less than 1.00 left, fewer than 5 days late, no due date).
[[nodiscard]] std::optional<LettreRelance> PreparerLettreRelance(const Contexte& ctx, const Enr_PieceVente& facture,
                                                                 int16_t numero);
// Reads invoice `numero` (file 34 opened and closed).
[[nodiscard]] Resultat LireFacture(Contexte& ctx, int16_t numero, Enr_PieceVente& facture);

// The letter text of the commercial dossier: "Relances." + its code in the
// dossier folder ("RELCOTIS." for the fees).
[[nodiscard]] std::filesystem::path CheminTexteRelances(const Contexte& ctx, std::string_view racine = "Relances.");
// Creates the file when missing and fills an empty one with catalogue text 14;
// a file with any content is left alone.
[[nodiscard]] Resultat PreparerTexteRelances(const Contexte& ctx, std::string_view racine = "Relances.");
// The whole letter text, as UTF-8, into `texte`; a text that cannot be read
// is an error naming it, never a letter printed without it.
[[nodiscard]] Resultat LireTexteRelances(const Contexte& ctx, std::string& texte, std::string_view racine = "Relances.");


