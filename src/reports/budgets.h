// Budget lines of the current fiscal year (file 22) and their comparison with
// the amounts actually booked: the rules of the budget editor (checks, spread,
// last year's actuals, free slots, carry-over) and the rows of the budgets
// against actuals list, computed here so that the windows only show them.
#pragma once
#include "common/erreur.h"
#include "storage/enr_budget.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Contexte;

// Months of the current fiscal year: (end month - start month + 12) mod 12 + 1.
[[nodiscard]] int NombreMoisExercice(const Contexte& ctx);

// ---- the budget file ----
// Every record of file 22 (index 0 is record 1); the file is closed afterwards.
[[nodiscard]] Resultat LireBudgets(Contexte& ctx, std::vector<Enr_Budget>& budgets);
[[nodiscard]] Resultat LireBudget(Contexte& ctx, int16_t numero, Enr_Budget& budget);

// The field a refused check points at.
enum class ChampBudget { Aucun, Reference, Secteur };
// Checks what the user typed and completes the line: the account record
// ("G": the number, else the typed reference or search code; "A": the
// reference), the synthesis code ("S", not checked against the documents) and
// the sector. Messages 41 (empty reference), 10, 9 (unknown account) and 12
// (unknown sector), with the field to focus.
[[nodiscard]] Resultat VerifierBudget(const Contexte& ctx, std::string_view reference, std::string_view secteur,
                                      Enr_Budget& budget, ChampBudget& champ);
// The line of file 22 with the same sector, kind and account (or code); 0 when none.
[[nodiscard]] Resultat BudgetExistant(Contexte& ctx, const Enr_Budget& budget, int16_t& numero);

// The yearly amount spread over the `mois` first months, each rounded to the cent.
[[nodiscard]] std::array<double, 12> RepartirUniformement(double annuel, int mois);
// The months brought to a yearly amount that they do not add up to: in
// proportion when their sum is above 0.98, else evenly over the `mois` months.
[[nodiscard]] std::array<double, 12> AjusterAuBudgetAnnuel(const std::array<double, 12>& montants, double annuel,
                                                          int mois);
// Last year's actual amounts of the line's account, code or analytic account in
// its sector, month by month, on the line's side, rounded to the nearest ten.
// A missing balance file gives zeros.
[[nodiscard]] Resultat RealiseExercicePrecedent(Contexte& ctx, const Enr_Budget& budget, int mois,
                                                std::array<double, 12>& montants);
// The text of an account's label for the editor's "Compte" field ("S": the label
// of the first synthesis line carrying the code, and its document's side);
// synthesis files that cannot be read are reported (`libelle` then found not).
struct LibelleReference {
    std::string libelle;
    bool trouve = false;
    char sens = 0;   // 'D' or 'C' when the reference suggests a side, else 0
    int16_t secteurImpose = 0;
};
[[nodiscard]] Resultat LibelleDeReference(Contexte& ctx, char type, std::string_view reference,
                                          LibelleReference& libelle);

// Writes the line: at `numero` when above 0, else in the last free slot or at
// the end (NombreBudgets grows); `numero` then holds the record written.
[[nodiscard]] Resultat EnregistrerBudget(Contexte& ctx, const Enr_Budget& budget, int16_t& numero);
// Turns record `numero` into a free slot (kind, account and code blanked; the
// rest stays as it was).
[[nodiscard]] Resultat SupprimerBudget(Contexte& ctx, int16_t numero);
// Whether to offer last year's lines: a year after the first, not closed, with
// no line yet, whose predecessor holds at least one line of non-blank kind.
[[nodiscard]] Resultat ReprisePossible(Contexte& ctx, bool& possible);
// Copies last year's lines of non-blank kind, unchanged, as the year's lines.
[[nodiscard]] Resultat ReprendreBudgetsPrecedents(Contexte& ctx, int& copies);

// ---- budgets against actuals ----
enum class GenreLigneBudget { Ligne, Titre, Total };
struct LigneComparaisonBudget {
    GenreLigneBudget genre = GenreLigneBudget::Ligne;
    std::string reference;   // column 1
    bool lien = false;       // a detail general account or an analytic account
    std::string secteur;     // column 2
    std::string libelle;     // column 3
    bool avecMontants = true;   // false for headings
    double budget = 0.0;     // B
    double realise = 0.0;    // R, credit balances positive on the credit side
    int16_t numero = 0;      // record in file 22; 0 for headings and totals
    std::string cle;         // the sort key
};
// Columns 5 to 7 of a row: actual, gap in percent (empty when the budget is
// below 1 or the gap ten times it or more), gap in currency; `alerte` when the
// gap passes half the budget (shown dark red).
struct EcartBudget {
    std::string realise;
    std::string pourcentage;
    std::string ecart;
    bool alerte = false;
};
[[nodiscard]] EcartBudget CalculerEcartBudget(double budget, double realise);
// The rows for months m1 to m2 (exchanged when m2 < m1) and the current sector
// (every line when it is 0), sorted by key, group headings and totals included.
[[nodiscard]] Resultat ComparerBudgets(Contexte& ctx, int m1, int m2, std::vector<LigneComparaisonBudget>& lignes);
