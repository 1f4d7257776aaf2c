// The entry search: the lines of the loaded year, walked in date order through
// the date index, that match one of four kinds of criteria (a journal from a
// date, a piece or label extract, an external reference and account, an
// amount). Only reads; every check failure names its catalogue message and
// the field that gets the focus.
#pragma once
#include "common/erreur.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Contexte;

inline constexpr int kMsgDateInvalide = 35;
inline constexpr int kMsgExtraitVide = 48;
inline constexpr int kMsgCompteInconnuRecherche = 10;
inline constexpr int kMsgJournalInconnuRecherche = 36;
inline constexpr int kMsgMontantInvalide = 200;   // HP2 message through AfficherMessage
inline constexpr int kMsgDateHorsExercice = 201;

// One row of the result grid. `debutGroupe` false marks the following rows of
// an entry listed whole (tab 1): they show no number, date, piece or label.
struct LigneRecherche {
    int16_t ecriture = 0;
    std::string date;           // dd/mm
    std::string secteur;        // sector code
    std::string piece;
    int32_t compteG = 0;        // account number
    std::string compteA;        // analytic reference
    std::string libelle;
    std::string reference;      // external reference
    std::string lettrage;
    double debit = 0.0;
    double credit = 0.0;
    double solde = 0.0;         // running balance (tab 2 with an account)
    int32_t ligne = 0;          // record in the lines file
    bool valide = false;
    bool debutGroupe = true;
};

enum class ChampRecherche { Aucun, DateDebut, Journal, Extrait0, Extrait1, Piece, CompteG, MontantMini, MontantMaxi };

struct EchecRecherche {
    Erreur erreur;
    ChampRecherche champ = ChampRecherche::Aucun;
};

// Tab 0: the lines of journal `journal` (blank: every journal) dated from `dateDebut`.
struct CritereJournal {
    std::string dateDebut;   // as typed; rewritten dd/mm/yy
    std::string journal;
};
// Tab 1: option 0 the piece, option 1 the label (entries whole, else single lines).
struct CritereExtrait {
    int option = 1;
    std::string extraitPiece;
    std::string extraitLibelle;
};
// Tab 2: external reference, exactly or as an extract, optionally of one account.
struct CritereReference {
    std::string piece;
    bool extrait = false;
    std::string compteG;   // as typed: a number or a search code
};
// Tab 3: two amount conditions joined by "Et" or "Ou". The amounts as typed
// ("45,50", "1 234.5"), read by MontantSaisi; rewritten with two decimals.
enum class Condition { Aucune, EnvironEgal, Egal, Superieur, Inferieur };
struct CritereMontant {
    Condition condition1 = Condition::Egal;
    std::string montantMini = "0.00";
    bool et = true;
    Condition condition2 = Condition::Aucune;
    std::string montantMaxi = "0.00";
};

// Each search fills `lignes` (emptied first) or returns the failed check and
// leaves `lignes` untouched.
[[nodiscard]] std::optional<EchecRecherche> RechercherJournal(const Contexte& ctx, CritereJournal& critere,
                                                              std::vector<LigneRecherche>& lignes);
[[nodiscard]] std::optional<EchecRecherche> RechercherExtrait(const Contexte& ctx, CritereExtrait& critere,
                                                              std::vector<LigneRecherche>& lignes);
// `avecSolde` receives whether an account was given (the balance column is shown).
[[nodiscard]] std::optional<EchecRecherche> RechercherReference(const Contexte& ctx, CritereReference& critere,
                                                                std::vector<LigneRecherche>& lignes,
                                                                bool& avecSolde);
[[nodiscard]] std::optional<EchecRecherche> RechercherMontant(const Contexte& ctx, CritereMontant& critere,
                                                              std::vector<LigneRecherche>& lignes);
// Whether amount `a` meets the condition for the amount X.
[[nodiscard]] bool ConditionMontant(Condition condition, double x, double a);
