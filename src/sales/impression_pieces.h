// The printout of an invoice or an order, as data: the texts of every cell
// of its line tables, of its VAT summary and of its frame, the totals and the
// file names it goes to. The windows' print layer only places these texts on
// the page; nothing here draws.
#pragma once
#include "common/erreur.h"
#include "storage/enr_piece_vente.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct Contexte;

inline constexpr int kLignesParPage = 20;
// The PDF of an order could not be written (word: its number).
inline constexpr int kHp2CommandePdfAbsent = 950;
// The viewing file of a document could not be written (word: its number).
inline constexpr int kHp2ApercuAbsent = 951;

// The VAT summary of a document: each code's base and VAT summed from the
// unrounded line amounts, then rounded once; the total row and the totals
// under it are the sums of those rounded rows, so the printed column adds up
// (and, with one VAT account a code, equals the VAT posted).
struct RecapitulatifTVA {
    std::array<double, 5> base{};   // rounded to cents
    std::array<double, 5> tva{};
    std::array<double, 5> taux{};   // effective rate of the unrounded sums, percent (0 without base)
    double totalBase = 0.0;
    double totalTVA = 0.0;
};
[[nodiscard]] RecapitulatifTVA CalculerRecapitulatifTVA(const std::vector<Enr_LignePieceVente>& lignes);

// Everything a printed document shows.
struct PieceImprimee {
    int numero = 0;
    bool facture = true;    // false: an order
    bool ht = true;         // prices before tax (customer subject to VAT)
    int nombrePages = 1;
    Enr_PieceVente entete;

    // Frame of every page.
    std::string texteDate;          // "Date de ce document : dd/mm/yy"
    std::string texteCodeClient;    // "Votre code client : C00012"
    std::string titre;              // "FACTURE ABC-12"
    std::string texteExoneration;   // intra-EU customer exempt from VAT, else empty
    std::string texteTvaIntra;      // "V/Id CEE : ...", empty without a number
    std::string libelleContreValeur;   // "Net à payer (pour 1 euro = 6.55957 F)", empty without correspondence

    // Line tables: header and the eight cells of each line, 20 lines a page.
    std::array<std::string, 8> enteteLignes;
    std::vector<std::array<std::string, 8>> lignes;

    // Last page.
    RecapitulatifTVA recapitulatif;
    std::array<std::array<std::string, 5>, 6> cellulesTVA;   // rows 0-4 codes, 5 the total "T"
    std::string totalHT, totalTVA, totalTTC, verse, netAPayer, contreValeur;   // empty: not shown
    std::string echeance;       // "Echéance de règlement : ..." or empty
    std::string modeReglement;  // "Mode de règlement : ..."
    std::string notePied;       // lines joined by CR LF

    int32_t couleurFond = 0;    // BGR as stored
    int32_t couleurTexte = 0;
    std::string police;
};

// The page count of a line range: (last − first) / 20 + 1.
[[nodiscard]] int NombrePagesPiece(int32_t premiere, int32_t derniere);

// The printout of a document from its header and lines (no file read):
// `exoneration` is the mention of the VAT exemption, printed for an exempt
// customer (category 2).
[[nodiscard]] PieceImprimee ComposerPieceVente(const Contexte& ctx, int numero, bool facture, const Enr_PieceVente& entete,
                                               const std::vector<Enr_LignePieceVente>& lignes,
                                               const std::vector<std::string>& notePied,
                                               const std::string& exoneration);

// Reads document `numero` of headers file 34 (invoice) or 40 (order), its
// lines, the footer note and, for an exempt customer, the catalogue's
// mention of the exemption (text 37): one that cannot be read is that
// failure, naming the file, never a document without it. `vide` is set, and
// nothing else, for a document without lines (orders transferred or deleted
// carry the range 1..0).
[[nodiscard]] Resultat LirePieceImprimee(Contexte& ctx, int numero, int fichierEntetes, int fichierLignes,
                                         PieceImprimee& piece, bool& vide);

// The PDF of a document: "<documents>/Ru dorirur/<suffix>/Factures/Facture ABC 12.pdf"
// ("Commandes/Commande ..." for an order).
[[nodiscard]] std::filesystem::path CheminPdfPiece(const Contexte& ctx, bool facture, int numero);
// The document file of the viewing windows, "piece_vente.vsp" in the dossier folder.
[[nodiscard]] std::filesystem::path CheminVspPiece(const Contexte& ctx);
// The title of a shown document's PDF export ("Factures\Facture ABC 12").
[[nodiscard]] std::string TitrePdfPiece(const Contexte& ctx, bool facture, int numero);

// The range of a reprint: both numbers must be numeric (message 200) and
// between 1 and `dernier` (205 for invoices, 207 for orders); a range typed
// backwards is put in order. `champ` names the refused box: 1 or 2.
struct PlageReedition {
    int premier = 0;
    int dernier = 0;
};
struct RefusReedition {
    int message = 0;
    int champ = 1;
};
[[nodiscard]] std::optional<RefusReedition> LirePlageReedition(const std::string& premier, const std::string& second,
                                                               int dernier, bool facture, PlageReedition& plage);
