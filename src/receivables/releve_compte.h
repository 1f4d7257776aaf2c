// The account statement of one customer, member or donor from a start date:
// invoices and credit notes, payments of those invoices, deposits on the
// customer's orders, donations and fees, later payments of fees; then the
// balance brought forward, the totals and the recorded balance.
#pragma once
#include "common/erreur.h"
#include "storage/enr_client.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Contexte;

struct LigneReleve {
    enum class Genre { Mouvement, SoldeAnterieur, Cumuls, Solde };
    Genre genre = Genre::Mouvement;
    std::string date;               // "dd/mm/yy"
    std::string piece;              // kind letter and number ("F12", "R3"); empty on closing rows
    std::string libelle;
    std::optional<double> debit;    // shown amounts
    std::optional<double> credit;
    std::string echeance;           // "dd/mm/yy" when something is left to pay
    std::optional<int32_t> cle;     // sort key: the date key, 2000000 totals, 2000001 balance; none first
};

struct Releve {
    int16_t client = 0;
    Enr_Client fiche;
    std::vector<LigneReleve> lignes;   // sorted on the key, movements in file order within a key
    double totalDebit = 0.0;           // with the balance brought forward
    double totalCredit = 0.0;
    double soldeAnterieur = 0.0;       // debit positive
};

// Builds the statement of customer record `client` from the date key
// `cleDebut` on, reading each file in blocks.
[[nodiscard]] Resultat ConstruireReleve(Contexte& ctx, int16_t client, int32_t cleDebut, Releve& releve);

// The six cells (Date, Pièce, Libellé, Débit, Crédit, Echéance) and the key (column 7).
[[nodiscard]] std::vector<std::string> CellulesReleve(const LigneReleve& ligne);

// "01/01/" and the year before today's ("99" before "00").
[[nodiscard]] std::string PremierJanvierPrecedent(const std::string& aujourdhui);
// The start dates offered: that 1 January, then the first day of each month of the year.
[[nodiscard]] std::vector<std::string> DatesDebutReleve(const Contexte& ctx);

// "Votre solde est ", the side ("débiteur", "créditeur" or nothing) and the rest,
// " de 12,00 €"; the side is printed in bold.
struct TexteSoldeReleve {
    std::string debut = "Votre solde est ";
    std::string sens;
    std::string fin;
    std::string contreValeur;   // "Pour 1 euro = ...", empty unless asked for
};
[[nodiscard]] TexteSoldeReleve TexteSoldeFinal(const Contexte& ctx, double solde);
