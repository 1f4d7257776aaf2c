// The checks of an entry keyed in the entry window, in their order, and the
// conversion of what was keyed (header fields and grid rows, as texts) into
// an entry ready for the posting service.
#pragma once
#include "common/erreur.h"
#include "ledger/comptabilisation.h"

#include <optional>
#include <string>
#include <vector>

struct Contexte;

// Catalogue messages of the checks.
inline constexpr int kMsgDateInvalide = 35;
inline constexpr int kMsgJournalInconnu = 36;
inline constexpr int kMsgDateHorsExercice = 37;
inline constexpr int kMsgDateRefusee = 202;
inline constexpr int kMsgPieceGeneree = 79;
inline constexpr int kMsgCompteGInconnu = 10;
inline constexpr int kMsgCompteAInconnu = 9;
inline constexpr int kMsgSecteurInconnu = 12;
inline constexpr int kMsgMontantInvalide = 13;
inline constexpr int kMsgEcritureDesequilibree = 65;

// One grid row: columns 1 to 8 as the user sees them.
struct LigneSaisie {
    std::string compteG;    // a number (trailing zeros optional) or a search code
    std::string libelle;
    std::string reference;
    std::string debit = "0,00";
    std::string credit = "0,00";
    std::string lettrage;
    std::string compteA;    // blank: no analytic account
    std::string secteur;
};

struct SaisieEcriture {
    std::string date;
    std::string journal;
    std::string piece;
    std::string libelle;
    std::vector<LigneSaisie> lignes;
};

// Where a refused entry sends the focus. Aucun: a read that failed (its
// failure the one message), nothing of what was typed at fault: the entry
// stays as it is, and nothing more is looked up for it.
enum class ChampRefuse { Date, Journal, Piece, Ligne, Equilibre, Aucun };

struct RefusSaisie {
    std::vector<Erreur> messages;   // shown one after the other
    ChampRefuse champ = ChampRefuse::Date;
    int ligne = -1;                 // row from 0, for ChampRefuse::Ligne
    int colonne = 0;                // grid column 1 to 8, for ChampRefuse::Ligne
};

// Runs the checks in order and, when they pass, fills `ecriture`: its header
// (date rewritten "dd/mm/yy", period, journal, piece, label cut to 45; Valide
// and the old range kept as the caller read them) and its lines. The caller
// sets `ecriture.numero` and `ecriture.entete` from the entry under edit.
[[nodiscard]] std::optional<RefusSaisie> VerifierSaisieEcriture(const Contexte& ctx, const SaisieEcriture& saisie,
                                                                EcritureAPasser& ecriture);

// The sum of debits minus credits of the rows; nothing when a cell is not numeric.
[[nodiscard]] std::optional<double> SoldeSaisie(const std::vector<LigneSaisie>& lignes);
