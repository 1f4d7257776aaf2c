// A failure the user must see: its number in the message catalogue and the
// words that fill its blanks. Only a window turns it into a sentence.
#pragma once
#include <optional>
#include <string>
#include <vector>

struct Erreur {
    int message = 0;                 // catalogue number (HP1 2-199, or HP2 through 200-212)
    std::vector<std::string> mots;   // the message's parameters, in order
    std::string detail;              // system text (errno) for I/O failures, never shown alone
};

using Resultat = std::optional<Erreur>;   // empty: success

// Catalogue number used for a data file that cannot be opened, read or written.
inline constexpr int kMsgErreurFichier = 99;
// Catalogue number of the generic "internal error" box at the window boundary.
inline constexpr int kMsgErreurInterne = 98;
// An in-memory table (journals, sectors, accounts) would overflow its fixed size.
inline constexpr int kMsgTableSaturee = 97;
