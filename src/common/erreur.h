// A failure the user must see: its number in the message catalogue and the
// words that fill its blanks. Only a window turns it into a sentence.
#pragma once
#include <optional>
#include <utility>
#include <string>
#include <vector>

struct Erreur {
    int message = 0;                 // catalogue number: see kDebutMessagesHP2 below
    std::vector<std::string> mots;   // the message's parameters, in order
    std::string detail;              // system text (errno) for I/O failures, never shown alone
};

using Resultat = std::optional<Erreur>;   // empty: success

// Erreur::message is a catalogue number as AfficherMessage takes it (HP1 2-199,
// 200-212 for the HP2 messages about the open files); the words fill the
// "<Parametre1>" and "<Parametre2>" blanks of the text. A failure worded by an
// HP2 message N is kDebutMessagesHP2 + N (shown with the error icon).
inline constexpr int kDebutMessagesHP2 = 1000;
[[nodiscard]] inline Erreur ErreurHP2(int numero, std::vector<std::string> mots = {})
{
    return Erreur{kDebutMessagesHP2 + numero, std::move(mots), {}};
}

// Catalogue number used for a data file that cannot be opened, read or written
// (words: the file name, the system's reason).
inline constexpr int kMsgErreurFichier = 190;
// Catalogue number of the generic "internal error" box at the window boundary.
inline constexpr int kMsgErreurInterne = 191;
// An in-memory table (journals, sectors, accounts) would overflow its fixed size
// (word: the table's limit).
inline constexpr int kMsgTableSaturee = 192;
// A data file holds as many records as it can (words: the file's name, its
// limit): HP2 message 620.
inline constexpr int kMsgFichierPlein = kDebutMessagesHP2 + 620;
