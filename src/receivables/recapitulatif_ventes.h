// Sales summaries: the lines of a range of invoices or orders, or of the
// invoices dated within a range of months of the fiscal year, summed by
// article and turned into the rows of the summary windows, ordered as shown:
// the articles of each analytic group, the group's subtotal after them, the
// total last. The windows only put these rows into their grid and print them.
#pragma once
#include "common/erreur.h"
#include "storage/enr_article.h"
#include "storage/enr_piece_vente.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Contexte;

enum class SourceVentes { Factures, Commandes };

// Amounts of one sales line, never rounded (only their texts are):
// TTC = price × quantity × (1 − discount / 100), HT = TTC / (1 + VAT / 100).
[[nodiscard]] double MontantTTCLigneVente(const Enr_LignePieceVente& ligne);
[[nodiscard]] double MontantHTLigneVente(const Enr_LignePieceVente& ligne);

// The sums of one calculation by article record number. Slot 0 holds the
// lines without an article, and also those whose article is not a record of
// the article file: they count in the totals and in no row.
struct SommesVentes {
    explicit SommesVentes(int nombreArticles);
    void ajouter(const Enr_LignePieceVente& ligne);
    std::vector<double> quantite, ht, ttc;
    double totalHT = 0.0;
    double totalTTC = 0.0;
};

// A range of document numbers, first ≤ last.
struct PlagePieces {
    int16_t premier = 0;
    int16_t dernier = 0;
};
// A typed range refused: the catalogue message (200 not a number, 205
// invoice or 207 order out of 1..count) and the box to put the focus on.
struct RefusPlage {
    int message = 0;
    bool surDernier = false;
};
// Checks the two typed numbers in order and gives the range, the two numbers
// exchanged when the last is below the first.
[[nodiscard]] std::optional<RefusPlage> VerifierPlagePieces(const Contexte& ctx, SourceVentes source,
                                                            std::string_view premier, std::string_view dernier,
                                                            PlagePieces& plage);

enum class GenreLigneRecapitulatif { Article, SousTotal, Total };
struct LigneRecapitulatif {
    GenreLigneRecapitulatif genre = GenreLigneRecapitulatif::Article;
    // The five shown cells: code, label, quantity (a subtotal's share), HT, TTC.
    std::string code, libelle, quantite, ht, ttc;
    // The sort key: analytic reference (3 characters) and article code; a
    // subtotal's reference is followed by 8 "ÿ", the total is 11 "ÿ".
    std::string cle;
    double montantHT = 0.0;    // article rows only
    double montantTTC = 0.0;
};
struct Recapitulatif {
    std::vector<LigneRecapitulatif> lignes;
    double totalHT = 0.0;
    double totalTTC = 0.0;
    std::string texteTotal;   // "Total hors taxes : ..."
};

// The rows of the summary from the sums and the article records (articles[i]
// is record i + 1), with the labels of the loaded year's analytic accounts.
// Keys compare by their code page 1252 bytes.
[[nodiscard]] Resultat ConstruireRecapitulatif(const Contexte& ctx, const SommesVentes& sommes,
                                               const std::vector<Enr_Article>& articles, Recapitulatif& recapitulatif);

// The summary of the documents of a range, and of the invoices dated from
// `dateDebut` to `dateFin` ("dd/mm/yy", both included), read from the files.
[[nodiscard]] Resultat RecapitulatifPieces(Contexte& ctx, SourceVentes source, PlagePieces plage,
                                           Recapitulatif& recapitulatif);
[[nodiscard]] Resultat RecapitulatifFacturesDatees(Contexte& ctx, const std::string& dateDebut,
                                                   const std::string& dateFin, Recapitulatif& recapitulatif);

// The month of the fiscal year (period 1 to NombreMoisExercice) that holds
// today; 0 when today is in none of them.
[[nodiscard]] int MoisDuJour(const Contexte& ctx);

// The second line of the printed heading: "de la facture 5 à la facture 12".
[[nodiscard]] std::string TitrePlagePieces(SourceVentes source, PlagePieces plage);

// ---- text exports of the document lines ----
// "Factures <code>" or "Commandes <code>": the export's name.
[[nodiscard]] std::string NomExportPieces(const Contexte& ctx, SourceVentes source);
// The whole export (UTF-8): the title line of the catalogue (47 invoices, 46
// orders), then one record per line of each document of the range, 33 fields
// for invoices, 32 for orders (no due date).
[[nodiscard]] Resultat TexteExportPieces(Contexte& ctx, SourceVentes source, PlagePieces plage,
                                         std::string& texte);
// Writes it to the next free numbered file of the dossier's exports folder;
// `chemin` is the file's path.
[[nodiscard]] Resultat ExporterPieces(Contexte& ctx, SourceVentes source, PlagePieces plage,
                                      std::filesystem::path& chemin);
