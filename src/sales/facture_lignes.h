// The lines of an invoice as the window's grid holds them: ten texts a row,
// the rules of the line editors (what a typed quantity, discount, price or
// weight becomes), the line amount, the total and weight of the invoice, the
// row of a stored line, the article proposed into the editors and the
// negation of every quantity for a credit note.
#pragma once
#include "storage/enr_article.h"
#include "storage/enr_piece_vente.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Contexte;

// Grid columns, from 1.
enum ColonneFacture : int {
    kColCode = 1,
    kColDesignation = 2,
    kColQuantite = 3,
    kColRemise = 4,
    kColPrix = 5,
    kColMontant = 6,
    kColPoids = 7,
    kColTVA = 8,
    kColCompteG = 9,
    kColCompteA = 10,
};
inline constexpr int kNombreColonnesFacture = 10;

// One grid row: cell c (from 1) is cellule(c).
struct LigneFacture {
    std::array<std::string, kNombreColonnesFacture> cellules;
    [[nodiscard]] std::string& cellule(int c) { return cellules.at(std::size_t(c - 1)); }
    [[nodiscard]] const std::string& cellule(int c) const { return cellules.at(std::size_t(c - 1)); }
};

inline constexpr int kMsgMontantLigneTropGrand = 70;
inline constexpr int kMsgClientAvantLignes = 71;
// Limits of the editors and of a line amount.
inline constexpr double kLimiteQuantite = 1000.0;
inline constexpr double kLimiteMontant = 1000000.0;

// What an editor's text becomes: its value, and whether the text was
// refused (not a number, out of range) and must read "0", selected.
struct ValeurEditeur {
    double valeur = 0.0;
    bool remiseAZero = false;
};
[[nodiscard]] ValeurEditeur QuantiteEditee(std::string_view texte);   // |q| < 1000
[[nodiscard]] ValeurEditeur RemiseEditee(std::string_view texte);     // 0 to 100
[[nodiscard]] ValeurEditeur PrixEdite(std::string_view texte);        // |p| < 1,000,000
[[nodiscard]] ValeurEditeur PoidsEdite(std::string_view texte);       // 0 or more

// The cell texts of the editors' values.
[[nodiscard]] std::string TexteQuantite(double q);     // "###0.00"
[[nodiscard]] std::string TexteRemise(double pourcent);   // "##0.00%" of pourcent / 100
[[nodiscard]] std::string TextePrix(double p);         // "#####0.00"
[[nodiscard]] std::string TexteMontantLigne(double m); // "######0.00"
[[nodiscard]] std::string TextePoids(double g);        // "###0"
// The discount of a cell ("12,50%") in percent.
[[nodiscard]] double RemiseDeCellule(std::string_view cellule);

// A line amount tax included, p × q × (1 − d / 100), rounded to cents as the
// grid shows it; `tropGrand` when it reaches 1,000,000 in absolute value
// (the amount is then 0 and the quantity must be put back to 0).
struct MontantLigneCalcule {
    double montant = 0.0;
    bool tropGrand = false;
};
[[nodiscard]] MontantLigneCalcule CalculerMontantLigne(double quantite, double remisePourcent, double prix);
// Recomputes cell 6 of a row from its cells 3, 4 and 5; false when the
// amount was too large (its quantity is then "0,00" and its amount "0,00").
bool RecalculerLigne(LigneFacture& ligne);

// The sum of the numeric cells of column 6, in cents (a cell that does not
// convert is skipped).
[[nodiscard]] int64_t TotalPieceCentimes(const std::vector<LigneFacture>& lignes);
[[nodiscard]] double CalculerTotalPiece(const std::vector<LigneFacture>& lignes);
// Σ quantity × unit weight; a non-numeric quantity counts 0, a row whose
// weight is not numeric is skipped.
[[nodiscard]] double MasseFacture(const std::vector<LigneFacture>& lignes);

// The row of a new line: quantity "0", discount "0%", price, amount and
// weight "0", the first VAT code of the commercial dossier, account "707".
[[nodiscard]] LigneFacture ModeleNouvelleLigne(const Contexte& ctx);
// The texts of the five VAT codes, right-trimmed.
[[nodiscard]] std::vector<std::string> TextesCodesTVA(const Contexte& ctx);
// The row of a stored line.
[[nodiscard]] LigneFacture LigneDeFacture(const Contexte& ctx, const Enr_LignePieceVente& ligne);

// What the editors show for an article on a line of a customer of category
// `categorie`: for categories 2 and 3 the price before tax; the account of
// the category (category 1 takes that of category 0 when it has none).
struct ArticleLigne {
    std::string prix;
    std::string designation;
    int codeTVA = 0;
    std::string compteG;
    std::string poids;
    std::string compteA;
};
[[nodiscard]] ArticleLigne AfficherArticleLigne(const Contexte& ctx, const Enr_Article& article, int categorie);

// A credit note: every quantity negated and its amount recomputed.
void ContrepasserLignes(std::vector<LigneFacture>& lignes);
