// The entry text file (the dossier's continuous entry sheet and the files of
// entries imported from other programs) and the posting of its rows: every row
// is checked, the rows are cut into entries by their running balance, and the
// entries are posted in one batch.
#pragma once
#include "common/erreur.h"
#include "ledger/ecriture_modif.h"   // kMsgSaisieEnCours

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Contexte;

// The twelve fields of a row, in file order (UTF-8 in memory, code page 1252 in the file).
inline constexpr std::size_t kChampsLigneImport = 12;
using LigneImport = std::array<std::string, kChampsLigneImport>;

// Field positions (from 0) in a LigneImport.
namespace champ_import {
inline constexpr std::size_t kNumero = 0, kDate = 1, kJournal = 2, kPiece = 3, kCompteG = 4, kLibelle = 5,
                             kReference = 6, kDebit = 7, kCredit = 8, kLettrage = 9, kCompteA = 10,
                             kSecteur = 11;
}

// An entry holds at most this many lines.
inline constexpr int kMaxLignesEcritureImport = 15;

// Catalogue messages of the file and of the posting.
inline constexpr int kMsgGroupeTropLong = 64;
inline constexpr int kMsgImportDesequilibre = 65;
inline constexpr int kMsgFeuilleNonEnregistree = 66;
// Lines of the file not loaded (words: their count, the first line numbers).
inline constexpr int kMsgLignesNonChargees = 14;
// The entries posted by one "Inclure>>" (word: their count).
inline constexpr int kMsgEcrituresPassees = 15;
// A group that balances only with fractions of a cent: rounded to the cent,
// its lines would not balance.
inline constexpr int kMsgEcartCentimes = 16;
// A lettering code that is not made of letters and digits (word: the code).
inline constexpr int kMsgLettrageImportInvalide = kDebutMessagesHP2 + 930;

// The sheet file of the loaded dossier.
[[nodiscard]] std::filesystem::path CheminFeuilleSaisie(const Contexte& ctx);

// A line of the file that holds something but is not loaded into the grid,
// because its second field is not a date (a line cut by ";" or ",", a row
// whose fields are shifted or whose date is mistyped). It is written back with
// the rows, so that only posted rows and a first line of column titles ever
// leave the file.
struct LigneNonChargee {
    int numero = 0;      // line number in the file, from 1
    std::string texte;   // the line as read (UTF-8), without its line end
    bool operator==(const LigneNonChargee&) const = default;
};

// What a file holds: the rows of the grid and the lines not loaded.
struct FichierImport {
    std::vector<LigneImport> lignes;
    std::vector<LigneNonChargee> nonChargees;
};

// A file's bytes (UTF-8, with or without BOM, or code page 1252) read as rows:
// lines ended by CR LF, LF or CR, fields split at TAB, missing fields empty,
// fields past the twelfth dropped. The lines whose second field is a date
// are the rows; the others are kept aside, except the blank ones and a first
// line of column titles (its date field reads "Date" and each of its other
// fields is empty or names its column: "N°", "Débit", "Crédit"...).
[[nodiscard]] FichierImport LireLignesImport(std::string_view octets);
// The bytes of a file: the lines not loaded first, as they were read, then
// the rows, twelve fields joined by TAB; CR LF after each line, code page 1252.
// A TAB or line break inside a cell becomes a blank so that it cannot cut the row.
[[nodiscard]] std::string EcrireLignesImport(const std::vector<LigneImport>& lignes,
                                             const std::vector<LigneNonChargee>& nonChargees);

// Loads a file; a missing file is created empty. A file outside the dossier
// folder whose rows a stopped import posted without taking them out of it
// gets that done first: while it cannot be, or when it was found changed
// since, it is not loaded (the rows would be posted twice), and that is said.
// So is a file holding what such an import read elsewhere, wherever it lies,
// the dossier folder included (ControlerAttentesImport).
[[nodiscard]] Resultat ChargerFeuilleSaisie(Contexte& ctx, const std::filesystem::path& chemin,
                                            FichierImport& fichier);
// Rewrites the file with the lines not loaded and the rows, through a
// temporary file renamed over it: on failure (message 66, word: the path)
// the file stays as it was.
[[nodiscard]] Resultat EnregistrerFeuilleSaisie(const std::filesystem::path& chemin,
                                                const std::vector<LigneImport>& lignes,
                                                const std::vector<LigneNonChargee>& nonChargees);
// The notice of the lines not loaded (message 14: their count and the first
// line numbers); none when every line that holds something was loaded.
[[nodiscard]] std::optional<Erreur> AvisLignesNonChargees(const std::vector<LigneNonChargee>& nonChargees);

// The field a refused row sends the focus to, and the messages shown in turn.
struct RefusImport {
    std::vector<Erreur> messages;
    int ligne = -1;      // row from 0; -1 when no row is at fault (118, 65, a write failure)
    int champ = -1;      // field from 0 (champ_import), -1 with no row
};

// Checks every row in order and, when all pass, posts the groups as entries of
// the loaded year (capacity checked for the whole grid first, one batch that
// lands whole or not at all, date index re-sorted once) and empties `lignes`.
// Groups are cut, and the grid's balance tested, on the amounts as read; the
// lines are stored rounded to the cent, so a group must balance that way too.
// The date cells of the rows checked are rewritten "dd/mm/yy", the lettering
// codes upper-cased and the sector of an account with an imposed sector set to it.
// Nothing is written when it refuses; `passees` gets the count of entries posted.
// `source`, when given, is the file the rows come from: once they are posted
// it keeps only the lines not loaded. It is rewritten in the entries' group of
// writes, the sheet of the dossier folder as the group's own file, a file
// chosen elsewhere by a rename made with the group (EcrireFichierExterieur),
// so that no stop can leave rows posted and still in their file, to be posted
// again, nor rows taken out of it and not posted.
struct SourceImport {
    std::filesystem::path chemin;
    std::vector<LigneNonChargee> nonChargees;
};
[[nodiscard]] std::optional<RefusImport> InclureLignesImport(Contexte& ctx, std::vector<LigneImport>& lignes,
                                                             int* passees = nullptr,
                                                             const SourceImport* source = nullptr);
// True when `chemin` names a file of the dossier folder of ctx.
[[nodiscard]] bool FichierDuDossier(const Contexte& ctx, const std::filesystem::path& chemin);

// True when a running balance is back within 0.001 of zero, which closes a
// group; the balance is first taken to the millionth, so that 200,001 - 200
// (0.000999... in binary) counts as the 0.001 it is.
[[nodiscard]] bool SoldeImportNul(double solde);

// The sum of debits minus credits of the rows; nothing when a cell is not a number.
[[nodiscard]] std::optional<double> SoldeLignesImport(const std::vector<LigneImport>& lignes);
