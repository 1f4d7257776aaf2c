// An invoice as the invoice window holds it while it is keyed in, and its
// save: the checks in the order the user meets them, then the articles and
// their stock, the invoice lines, the ledger entry, the customer and its
// balance, and the header. Everything the save needs is worked out and
// checked before the first write, and the writes land all together or not
// at all.
#pragma once
#include "common/erreur.h"
#include "sales/facture_lignes.h"
#include "storage/enr_client.h"
#include "storage/enr_ecriture.h"
#include "storage/enr_piece_vente.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct Contexte;

inline constexpr int kMsgFactureDateHorsExercice = 202;   // then message 37
inline constexpr int kMsgFactureHorsPeriode = 37;
inline constexpr int kMsgFactureClientManquant = 67;
inline constexpr int kMsgFactureCompteGInconnu = 10;
inline constexpr int kMsgFactureSecteurInconnu = 12;
inline constexpr int kMsgFactureJournalInconnu = 36;
inline constexpr int kMsgFactureCompteAInconnu = 9;
inline constexpr int kMsgFactureCodeArticleManquant = 68;
inline constexpr int kMsgFactureTotalTropGrand = 72;
// HP2 texts: a new article (word: its code), the suspense account left with
// an amount (word: the amount).
inline constexpr int kHp2FactureArticleInconnu = 131;
inline constexpr int kHp2FactureAttente = 109;
// HP2: a VAT code charges a rate but names no account (words: code, rate).
inline constexpr int kHp2FactureTvaSansCompte = 850;
// HP2: a rounding difference and no account of its standard role in the
// chart (words: the difference, the account number).
inline constexpr int kHp2FactureEcartSansCompte = 851;
// HP2: the PDF of an invoice was not written (word: the invoice number).
inline constexpr int kHp2FacturePdfAbsent = 852;

// The document type proposed when none is typed.
[[nodiscard]] std::string TypeFactureParDefaut(const Contexte& ctx);
[[nodiscard]] std::string TypeCommandeParDefaut(const Contexte& ctx);

// The two kinds of sales documents the window keys in. An order has the
// layout of an invoice in its own files (40 headers, 41 lines); its save
// posts no entry and moves neither stock nor the customer's balance.
enum class GenrePiece { Facture, Commande };
// HP1: a new order without any line is not saved.
inline constexpr int kMsgCommandeSansLigne = 104;
[[nodiscard]] int FichierEntetes(GenrePiece genre);   // 34 or 40
[[nodiscard]] int FichierLignes(GenrePiece genre);    // 35 or 41
[[nodiscard]] int16_t NombrePieces(const Contexte& ctx, GenrePiece genre);

// What the window shows and holds for one invoice.
struct SaisieFacture {
    GenrePiece genre = GenrePiece::Facture;
    int16_t numero = 0;                  // NombreFactures + 1 for a new, duplicated or reversed one
    Enr_PieceVente entete;               // working header: the range as stored, Regle, resolved accounts
    Enr_Client client;                   // the customer as read (balance, bank, birth date kept)
    double totalAvantModification = 0.0; // stored total of a modified invoice, else 0
    int32_t numeroEcriture = 0;          // the invoice's entry when modified, 0 for a new one
    Enr_Ecriture ecriture;               // that entry's header as read (old line range, date)

    std::string dateIni, dateFin, dateFacturation, echeance;
    std::string codeClient, compteGClient, secteur, journal;
    std::string typeClient, typePiece, modeReglement, qualite;
    bool sousTVA = false;
    int categorie = 0;   // 0 France, 1 EEC taxable, 2 EEC exempt, 3 outside the EEC
    std::string civilite, nom, adresse1, adresse2, adresse3;
    std::string civiliteLivraison, nomLivraison, adresse1Livraison, adresse2Livraison, adresse3Livraison;
    std::array<std::string, 3> telephones;
    std::string courriel;
    std::array<std::string, 3> autres;
    std::string codePays, numeroTVA;
    std::vector<LigneFacture> lignes;
};

// A new invoice or order: number, empty ranges after the files' current
// counts, the commercial dossier's customer account, sector, journal and types.
void NouvelleFacture(const Contexte& ctx, SaisieFacture& s, const std::string& dateProposee,
                     GenrePiece genre = GenrePiece::Facture);
// The customer's fields into the window's (AfficherClient); the delivery
// block is emptied when it repeats the billing block.
void AfficherClientFacture(const Contexte& ctx, SaisieFacture& s, const Enr_Client& client);
// The customer balance shown beside an invoice: its balance without this
// invoice's stored total, plus what was paid on it. Beside an order (whose
// total never reached the balance): the balance plus the order's deposits.
[[nodiscard]] double SoldeAvantFacture(const SaisieFacture& s);

// Where a refused check sends the user.
enum class ChampFacture { Aucun, DateIni, DateFin, DateFacturation, Echeance, CodeClient, CompteGClient, Secteur, Journal, Ligne };
struct RefusFacture {
    std::vector<Erreur> messages;   // shown in order; none when the user answered No
    int onglet = -1;                // 0 customer, 1 invoice, -1 unchanged
    ChampFacture champ = ChampFacture::Aucun;
    int ligne = 0;                  // grid row (from 1) and column for ChampFacture::Ligne
    int colonne = 0;
};

// The questions the save may ask; an empty one answers No.
struct QuestionsFacture {
    std::function<bool(const std::string& code)> creerArticle;        // HP2 131 with the code
    std::function<bool(const std::string& question)> changerArticle;  // the article change question
};

// What a completed save did.
struct FactureEnregistree {
    int16_t numero = 0;
    int16_t client = 0;
    bool nouveauClient = false;
    int32_t ecriture = 0;
    bool indexATrier = false;     // the date index needs its sort (new entry or new date)
    double total = 0.0;
    double attente = 0.0;         // amount left on the suspense account
    std::string date;             // the invoice date, "dd/mm/yy"
    // A new order without lines: its customer was written, its header was
    // not (message 104 for the window to show); `numero` is 0.
    bool commandeSansLigne = false;
};

// The signed amounts of an invoice's entry by (general account, analytic
// account), debit positive; it holds only the pairs the invoice uses.
using MontantsEcriture = std::map<std::pair<int16_t, int16_t>, double>;

// The entry of an invoice from its stored lines: each cell rounded half away
// from zero, the customer's cell set to the total (in whole cents) and the
// difference on the rounding accounts. Lines in account order, then
// analytic order. A VAT code with a rate and no account, or a difference
// without its account, is refused.
struct EcritureFacture {
    MontantsEcriture montants;
    std::vector<Enr_LigneEcriture> lignes;
    double attente = 0.0;
};
[[nodiscard]] Resultat ConstruireEcritureFacture(const Contexte& ctx, const Enr_PieceVente& entete,
                                                 const std::vector<Enr_LignePieceVente>& lignes,
                                                 const std::string& libelle, EcritureFacture& ecriture);
// The piece "F12" and label "-ABC- FACTURE ABC-12" of invoice n's entry.
[[nodiscard]] std::string PieceFacture(int numero);
[[nodiscard]] std::string LibelleEcritureFacture(const Contexte& ctx, const std::string& typePiece, int numero);

// The save of the invoice or order the window holds. An order is saved
// without the fiscal-year test of its date and without a due date (its
// Echeance holds the date proposed by the window, never an "F" mark). A new
// order without lines passes the checks and writes its customer (a new one
// is created), but no header: `resultat.commandeSansLigne` tells the window
// to show message 104. On a refusal nothing is written and `saisie` keeps
// what the checks reformatted (dates put as dd/mm/yy, swapped quality dates,
// the default customer and document types).
[[nodiscard]] std::optional<RefusFacture> EnregistrerFacture(Contexte& ctx, SaisieFacture& saisie,
                                                             const QuestionsFacture& questions,
                                                             FactureEnregistree& resultat);
