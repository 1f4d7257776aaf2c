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
// A lettering code that is not made of letters and digits (word: the code).
inline constexpr int kMsgLettrageImportInvalide = kDebutMessagesHP2 + 930;

// The sheet file of the loaded dossier.
[[nodiscard]] std::filesystem::path CheminFeuilleSaisie(const Contexte& ctx);

// The rows of a file's bytes: lines ended by CR LF (a lone LF is read too),
// fields split at TAB, missing fields empty, fields past the twelfth dropped;
// only the lines whose second field is a date are kept.
[[nodiscard]] std::vector<LigneImport> LireLignesImport(std::string_view octets);
// The bytes of the rows: twelve fields joined by TAB, CR LF after each row.
// A TAB or line break inside a cell becomes a blank so that it cannot cut the row.
[[nodiscard]] std::string EcrireLignesImport(const std::vector<LigneImport>& lignes);

// Loads a file into `lignes`; a missing file is created empty.
[[nodiscard]] Resultat ChargerFeuilleSaisie(const std::filesystem::path& chemin, std::vector<LigneImport>& lignes);
// Rewrites the file with the rows through a temporary file renamed over it:
// on failure (message 66, word: the path) the file stays as it was.
[[nodiscard]] Resultat EnregistrerFeuilleSaisie(const std::filesystem::path& chemin,
                                                const std::vector<LigneImport>& lignes);

// The field a refused row sends the focus to, and the messages shown in turn.
struct RefusImport {
    std::vector<Erreur> messages;
    int ligne = -1;      // row from 0; -1 when no row is at fault (118, 65, a write failure)
    int champ = -1;      // field from 0 (champ_import), -1 with no row
};

// Checks every row in order and, when all pass, posts the groups as entries of
// the loaded year (capacity checked for the whole grid first, one batch that
// lands whole or not at all, date index re-sorted once) and empties `lignes`.
// The date cells of the rows checked are rewritten "dd/mm/yy", the lettering
// codes upper-cased and the sector of an account with an imposed sector set to it.
// Nothing is written when it refuses.
[[nodiscard]] std::optional<RefusImport> InclureLignesImport(Contexte& ctx, std::vector<LigneImport>& lignes);

// The sum of debits minus credits of the rows; nothing when a cell is not a number.
[[nodiscard]] std::optional<double> SoldeLignesImport(const std::vector<LigneImport>& lignes);
