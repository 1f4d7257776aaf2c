// A synthesis document computed for the current fiscal year and the previous
// one up to the end of a month: the rows the screen shows (after the zero-line
// rules and the tidying), the two print layouts built from those rows, the
// column titles of the years, and the text export.
#pragma once
#include "common/erreur.h"
#include "reports/montants_liasse.h"
#include "storage/enr_synthese.h"

#include <filesystem>
#include <string>
#include <vector>

struct Contexte;

struct OptionsSynthese {
    int periode = 12;                    // amounts of periods 0 to periode
    bool centimes = false;               // "Au centime près"
    bool avecLignesSoldesNuls = false;   // "Avec les lignes de soldes nuls"
};

// "###,###,##0.00" to the cent, else "###,###,##0".
[[nodiscard]] std::string FormatMontantSynthese(bool centimes);
// +1 for a document whose Sens is "D", -1 otherwise.
[[nodiscard]] int SigneDocument(const Enr_DocumentSynthese& document);
// True for the two-code layout (Actif other than "0").
[[nodiscard]] bool EstDocumentActif(const Enr_DocumentSynthese& document);

struct RangeeSynthese {
    enum class Genre { Detail, Titre, SousTotal, Total };
    Genre genre = Genre::Detail;
    int numeroLigne = 0;          // record in the lines file; 0 for the totals row
    Enr_LigneSynthese ligne;      // style of the line (empty for the totals row)
    std::string libelle;          // column 1, indented
    std::string montant;          // column 2, this year x sign
    std::string montantPrecedent; // column 3, the previous year x sign
    // Before the sign, rounded to the cent: a line's gross (first code) and
    // depreciation (second code) of both years; for a subtotal the sums of its
    // section, for the totals row the sums of every line, visible or not.
    double brut = 0, depreciation = 0, brutPrecedent = 0, depreciationPrecedent = 0;

    [[nodiscard]] double net() const;
    [[nodiscard]] double netPrecedent() const;
};

// The computation of a document (the screen): one row per line that the
// zero-line rules keep, then "TOTAUX GENERAUX"; tidied unless the zero lines
// are asked for. Amounts are read from `montants` (periods 0 to P).
[[nodiscard]] std::vector<RangeeSynthese> CalculerSynthese(const Contexte& ctx, const Enr_DocumentSynthese& document,
                                                           const std::vector<Enr_LigneSynthese>& lignes,
                                                           const TableMontantsLiasse& montants,
                                                           const OptionsSynthese& options);
// The two tidying passes: of three rows in a row without amounts the middle
// one goes, then of two rows in a row with an empty label the second goes,
// each repeated from the top until it removes nothing.
void RangerSynthese(std::vector<RangeeSynthese>& rangees);

// ---- print ----
// One printed table: cell texts of the body rows and the row each comes from.
struct TableauSynthese {
    std::string format;                      // column widths and alignments
    std::vector<std::string> entete;         // header cells
    std::vector<std::vector<std::string>> corps;
    std::vector<const RangeeSynthese*> origine;   // same size as corps
};
// The rows of the screen as printed. Subtotals and totals print the sums the
// screen shows, which count every line, including those not shown.
[[nodiscard]] TableauSynthese TableauImpressionSynthese(const Enr_DocumentSynthese& document,
                                                        const std::vector<RangeeSynthese>& rangees,
                                                        const std::string& titreCourant,
                                                        const std::string& titrePrecedent, bool centimes);

// ---- the accounts behind a line ----
struct DetailCompteSynthese {
    int16_t compte = 0;          // record in the chart
    std::string numeroLibelle;   // "411-Clients"
    double solde = 0;            // periods 0 to P, debit positive, before the sign
};
// The 8-digit accounts carrying `code`, in account order, with their balance
// over periods 0 to P of block `bloc` when it counts under the code (a debit
// balance under the debit code, a credit balance under the credit code) and is
// not zero. The year's result that the result code also holds is not listed.
[[nodiscard]] Resultat DetailCodeSynthese(const Contexte& ctx, std::string_view code, int periode, int16_t bloc,
                                          std::vector<DetailCompteSynthese>& comptes);

// ---- titles and files ----
// The column title of this year (false) or of the previous one (true):
// "Exercice 2005" for a calendar year (both years for the previous one),
// else "Exercice " and the year number; empty for the previous year of year 1.
[[nodiscard]] std::string TitreExercice(Contexte& ctx, bool precedent);
// The heading of a page: "DOCUMENT PROVISOIRE" (year not closed) or
// "DOCUMENT DEFINITIF *** Sous réserve des codes correctement saisis", then
// " *** Situation au " and the last day of period P.
[[nodiscard]] std::string TitrePageSynthese(const Contexte& ctx, int periode);
// Opens the previous year's balances as file 18 (nothing for year 1, whose
// previous amounts are zeros) and computes every code of the chart.
[[nodiscard]] Resultat MontantsSynthese(Contexte& ctx, int periode, TableMontantsLiasse& montants);
void FermerMontantsSynthese(Contexte& ctx);

// ---- text export ----
// HP2 message of a text export that could not be written (words: the file, the reason).
inline constexpr int kMsgExportSyntheseEchoue = 700;
// The file text (UTF-8; written in code page 1252): TAB-separated columns,
// CR LF line ends, amounts "########0.00" x sign, every line of the document.
[[nodiscard]] std::string TexteExportSynthese(const Enr_DocumentSynthese& document,
                                              const std::vector<Enr_LigneSynthese>& lignes,
                                              const TableMontantsLiasse& montants, const std::string& titreCourant,
                                              const std::string& titrePrecedent);
// Writes document N to "<documents>/Ru dorirur/<suffix>/Document de synthèse
// n° N [k].txt" (k the first free number; folders made when missing). A
// failed write leaves no file behind. `chemin` receives the file written.
[[nodiscard]] Resultat ExporterSynthese(Contexte& ctx, int document, int periode, std::filesystem::path& chemin);
