// What the printed chart of accounts shows: the range typed (normalised and
// completed to 8 digits), the accounts in account order whose zero-completed
// number lies in it (a class or total account prints with the accounts it
// heads; free slots never), and the texts and kind of each row.
#pragma once
#include "common/erreur.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Contexte;

inline constexpr int kMsgBorneInferieure = 26;

// Checks and rewrites one range field as the plain decimal of its value:
// HP2 message 1 (catalogue 200) when not numeric, catalogue 26 below 1.
[[nodiscard]] Resultat NormaliserBornePlan(std::string& borne);
// Both fields checked (start then end), then completed: start with zeros,
// end with nines, to 8 characters ("4".."4" covers 40000000..49999999); when
// the completed start lies above the completed end, the two fields are
// exchanged and completed again ("5".."41" covers 41000000..59999999). `premierEnFaute` tells which
// field failed (true: the start).
struct BornesPlan {
    std::string debut;   // completed, 8 characters
    std::string fin;
};
[[nodiscard]] Resultat BornesPlanComptable(std::string& compteIni, std::string& compteFin, BornesPlan& bornes,
                                           bool& premierEnFaute);

struct LignePlan {
    int chiffres = 0;          // digits of the number: the row's style
    std::string numeroLibelle; // chiffres - 1 blanks, number, " - ", label
    std::string codeDebit;
    std::string codeCredit;
    std::string codeAppel;
    std::string secteur;       // 8-digit accounts only
    std::string sens;          // "D", "C" or ""
};
// The rows of the accounts in range, in account order; a chart that cannot be
// read is an error (never a printout without its accounts).
[[nodiscard]] Resultat LignesPlanComptable(const Contexte& ctx, const BornesPlan& bornes,
                                           std::vector<LignePlan>& lignes);
