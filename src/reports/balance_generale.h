// The trial balance of the general accounts (BalanceG): the check of its
// criteria, the rows of the screen list and the table of the printout with
// its "TOTAUX" row, and the page heading texts. Periods run from 0 (opening)
// to the last month; the closing period is never counted.
#pragma once
#include "common/erreur.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct Contexte;
struct PlanSoldes;

// The criteria as the window holds them; VerifierCriteresBalance normalises them.
struct CriteresBalance {
    std::string compteIni = "1";   // after the check: 8 characters padded with "0"
    std::string compteFin = "9";   // after the check: 8 characters padded with "9"
    int periodeDebut = 0;
    int periodeFin = 12;
};

enum class ChampCritere { CompteIni, CompteFin };
struct ErreurCriteres {
    Erreur erreur;
    ChampCritere champ = ChampCritere::CompteIni;
};

// Checks and normalises the criteria: each account text must be a number
// (message 200) of at least 1 (message 26); the range is padded ("0" on the
// start, "9" on the end) before the two are compared, and when the start is
// above the end the typed texts are exchanged and padded again; reversed
// periods are exchanged.
[[nodiscard]] std::optional<ErreurCriteres> VerifierCriteresBalance(CriteresBalance& criteres);

// Whether an account number (as text) lies in the normalised range: the
// number padded with "0" is not below the start and the number itself is not
// above the end, both as texts, so a class or total account is taken with the
// range that covers its sub-accounts.
[[nodiscard]] bool CompteDansPlage(const std::string& numero, const CriteresBalance& criteres);

// A row of the screen list: debits and credits of the periods over the
// account and everything beneath it.
struct LigneBalanceG {
    int32_t numero = 0;
    std::string numeroAffiche;   // short form for detail accounts, the number as it is otherwise
    std::string libelle;         // right-trimmed
    double debits = 0.0;
    double credits = 0.0;
};
// Accounts of the range with debits or credits of at least 0.005.
[[nodiscard]] std::vector<LigneBalanceG> CalculerBalanceG(const PlanSoldes& plan, const CriteresBalance& criteres);

// The printout: one row per account of the range with an amount, then "TOTAUX"
// over the detail accounts only.
struct LigneImpressionBalance {
    int chiffres = 8;                       // digits of the account number; "TOTAUX" counts as 2
    std::string libelle;
    std::array<std::string, 4> montants;   // formatted, empty where nothing shows
    bool totaux = false;
};
struct ImpressionBalanceG {
    bool variation = false;                 // first period above 0: balances before and after
    std::array<std::string, 5> entetes;     // "Comptes" and the four amount headers
    std::vector<LigneImpressionBalance> lignes;
};
[[nodiscard]] ImpressionBalanceG CalculerImpressionBalanceG(const Contexte& ctx, const PlanSoldes& plan,
                                                           const CriteresBalance& criteres);

// The heading lines of a printed balance page.
struct EnTeteBalance {
    std::string titre;
    std::string periodes;
    std::string comptes;   // empty for the analytic balance
};
[[nodiscard]] EnTeteBalance EnTeteBalanceG(const Contexte& ctx, const CriteresBalance& criteres);
