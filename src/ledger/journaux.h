// The rules of the journal and sector editors: checks, the record written
// (first free slot, else appended), deletion by blanking the code. Journals
// live in file 4 (at most 20 records, journal 1 fixed), sectors in file 20
// (at most the dossier's MaxSecteurs records). Every change reloads the table.
#pragma once
#include "common/erreur.h"

#include <cstdint>
#include <string_view>

struct Contexte;

inline constexpr int kMsgPieceNonNumerique = 8;
inline constexpr int kMsgCodeJournalRefuse = 28;
inline constexpr int kMsgJournalInconnu = 36;

// A new journal can be keyed: a free slot or fewer than 20 records.
[[nodiscard]] bool PeutAjouterJournal(const Contexte& ctx);
// The last piece number typed: its integer's absolute value, 9999 as 0;
// catalogue message 8 when not numeric.
[[nodiscard]] Resultat LirePieceJournal(std::string_view texte, int16_t& piece);
// Saves journal `journal` (NombreJournaux + 1 for a new one, which takes the
// first free slot). Message 8 (piece), 28 (code blank or another journal's),
// 192 (table full). The code is stored in capitals. `journal` receives the record.
[[nodiscard]] Resultat EnregistrerJournal(Contexte& ctx, int16_t& journal, std::string_view code,
                                          std::string_view libelle, std::string_view piece);
// Frees the journal's slot (blank code); the first journal is refused (28).
[[nodiscard]] Resultat SupprimerJournal(Contexte& ctx, int16_t journal);
