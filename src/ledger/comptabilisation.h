// Posting an entry in the loaded fiscal year: the one service through which
// every routine that writes an entry (the entry window, reverse and duplicate,
// closing, opening and depreciation entries, invoices, payments, donations,
// imports, purchases, remittances) writes its header, its lines, its two
// date-index records, its share of the balances and the journal's piece counter.
#pragma once
#include "common/erreur.h"
#include "storage/enr_ecriture.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Contexte;

// Entries and lines are counted in 16 bits: a fiscal year holds at most this many of each.
inline constexpr int kMaxEnregistrementsExercice = 32767;
// Refusal of a posting that would carry the year's entries or lines past that
// limit; its words are the file's name and the limit.
inline constexpr int kMsgCapaciteExercice = kMsgFichierPlein;
// Refusal of a posting whose line names no account of the chart: record 0
// (or a negative one), or the free slot of a deleted account. Its words are
// the line's rank in the entry and the field with what it names.
inline constexpr int kHp2LigneSansCompte = 1300;
// The letters of the pieces carried by generated entries (invoice, payment,
// deposit, carried deposit, donation, depreciation, fee payment).
inline constexpr std::string_view kPrefixePiece = "FRATDIV";

// An entry to post. For a new entry `numero` is 0 and the posting numbers it
// NombreEcritures + 1; for an existing one `numero` is its number and
// `entete` holds its old line range as it was read from the file.
struct EcritureAPasser {
    int32_t numero = 0;
    // Date, Periode, Piece, Journal, Libelle and Valide are written as given;
    // PremiereLigne / DerniereLigne must be the range read (ignored for a new entry).
    Enr_Ecriture entete;
    // Every line gets Ecriture = the entry number and Periode = the header's period.
    std::vector<Enr_LigneEcriture> lignes;
    // The journal's piece counter follows this entry's piece when it is one of
    // the journal's numbered pieces.
    bool suivreCompteurPiece = false;
};

// When the date index is sorted again after a posting.
enum class TriIndex {
    Immediat,   // at once (generated entries posted one at a time)
    Differe,    // by the caller, later (the entry window when it is left, batches)
};

// What a posting did.
struct EcriturePassee {
    int32_t numero = 0;
    int16_t premiereLigne = 0;
    int16_t derniereLigne = -1;
    bool nouvelle = false;
    // The entry is new or its date changed: the date index needs a sort
    // (already done with TriIndex::Immediat).
    bool indexATrier = false;
};

// Gives `entete` the line range of an entry without lines placed after line
// `derniere` of the year's line file: derniere + 1 to derniere. When that
// first line does not hold in the 16-bit field (a full line file, or no line
// before it), the range is 0 to -1, the one a deletion leaves: both read back
// as no lines, and the year still opens.
void PoserPlageSansLignes(Enr_Ecriture& entete, int32_t derniere);

// Refuses, before anything is written, a posting that would take the year
// past kMaxEnregistrementsExercice entries or lines: `nouvellesEcritures`
// headers and `nouvellesLignes` appended lines on top of the current counts.
[[nodiscard]] Resultat VerifierCapaciteExercice(const Contexte& ctx, int nouvellesEcritures, int nouvellesLignes);

// Posts one entry: capacity check, old lines out of the balances and blanked,
// new lines in the old range when they fit and appended otherwise, the header,
// the new lines into the balances, the two date-index records, the counts
// refreshed, the journal's piece counter. Nothing is written when it refuses.
[[nodiscard]] Resultat PasserEcriture(Contexte& ctx, const EcritureAPasser& ecriture, TriIndex tri,
                                      EcriturePassee* resultat = nullptr);

// Posts a batch of generated entries all or nothing as far as room goes: the
// capacity of the year is checked for the whole batch before the first write,
// the entries are posted in order and the date index is sorted once at the
// end (mode 1 re-sort, 2 rebuild).
[[nodiscard]] Resultat PasserEcrituresGroupees(Contexte& ctx, const std::vector<EcritureAPasser>& ecritures,
                                               int16_t modeIndex);

// The period of a date in the current fiscal year (1-12, from the months only).
[[nodiscard]] int16_t PeriodeExercice(const Contexte& ctx, std::string_view date);

// A piece that generated entries use: its first character is a letter of
// kPrefixePiece and the number its last five characters begin with is above 0.
// A piece that begins with the entry's own journal code (given 2 wide) is the
// journal's numbering, not a generated piece.
[[nodiscard]] bool EstPieceGeneree(std::string_view piece, std::string_view codeJournal = "");
// The number of the journal's numbering that `piece` carries: its first two
// characters are the journal code (blank-padded) and its last four begin with
// a number; 0 otherwise.
[[nodiscard]] int NumeroPieceJournal(std::string_view piece, std::string_view codeJournal);
// Raises the last piece number of journal `journal` (row of TableJournaux)
// to the number `piece` carries, writes the journal (file 4) and refreshes the
// count; 9999 is stored as 0. Any other piece leaves the counter alone.
[[nodiscard]] Resultat MettreAJourCompteurPiece(Contexte& ctx, int16_t journal, std::string_view piece);
// The piece proposed for the next entry of journal `journal`: its code
// followed by its counter + 1 ("VT13"); "" for an unknown journal.
[[nodiscard]] std::string PieceProposee(const Contexte& ctx, int16_t journal);
