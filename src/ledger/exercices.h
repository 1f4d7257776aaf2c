// The fiscal years of a dossier: the list that the fiscal-year dialog shows,
// the remembered choice in the dossier identity, and the end month that fixes
// a year's end date and brings the next year into being.
#pragma once
#include "common/erreur.h"
#include "storage/enr_dossier.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct Contexte;

// A year that is the last slot of file 7 has no following year: its end month
// is stored, and this message tells the user that no further year is created.
inline constexpr int kMsgDernierExercice = 185;

struct LigneExercice {
    int16_t numero = 0;
    std::string debut;   // "dd-mm-yy", empty when the slot holds no valid date
    std::string fin;
};

struct ListeExercices {
    std::vector<LigneExercice> lignes;
    std::size_t selection = 0;   // row to select
};

// HP2 notice: the year the identity remembers names no year of the list
// (words: the file, the damage); the last row is selected instead.
inline constexpr int kHp2DernierExerciceInconnu = 1147;

// Every closed year, the first open year and, once its start date exists, the
// year after it. Sets DossierCourant.DernierExercice (in memory) when it is 0.
// A remembered year that the list does not show, or 0 once a year was opened
// (year 1 has its end date), is damage: named in AvisEnAttente.
[[nodiscard]] Resultat ListerExercices(Contexte& ctx, ListeExercices& liste);

// HP2 question: every file of a year that was in use is missing (words: the
// year, the files); create them empty?
inline constexpr int kHp2FichiersExerciceDisparus = 1182;

// Records the chosen year: NumeroExercice, and DernierExercice in record 1 of
// file 1. Nothing is written into a damaged dossier, nor into one whose
// balances are damaged unless `recalculerSoldes` (they are then rebuilt),
// nor into one whose year lost every file (FichiersExerciceDisparus: refused
// with kHp2FichiersExerciceDisparus) unless `creerFichiersDisparus`, the
// user's answer to that question.
[[nodiscard]] Resultat MemoriserExerciceChoisi(Contexte& ctx, int16_t numero, bool recalculerSoldes = false,
                                               bool creerFichiersDisparus = false);

// The files of year `numero`: entries, lines, date index, both balance files
// and budgets.
[[nodiscard]] std::vector<std::filesystem::path> FichiersDeLExercice(const Contexte& ctx, int16_t numero);
// Whether every one of them is missing (a year never opened, or whose files were lost).
[[nodiscard]] bool FichiersExerciceTousAbsents(const Contexte& ctx, int16_t numero);
// A year whose every file is missing although the list of years shows it
// was opened: it has its end date (asked at its first loading, before its
// files are made), or the next year has its start (written with that end
// date), or it has a validation date, or it is closed. Its files were
// lost: made again they would open the year empty, unsaid.
// `absents` receives their names, empty for any other year (a new year
// gets its files without a question). Reads only, file 7 through the
// context as ExerciceAvecReport does.
[[nodiscard]] Resultat FichiersExerciceDisparus(Contexte& ctx, int16_t numero, std::vector<std::string>& absents);
// The refusal of such a year: kHp2FichiersExerciceDisparus naming its files.
[[nodiscard]] Resultat ControlerFichiersExercice(Contexte& ctx, int16_t numero);

// The end-month choice of the current year (ExerciceCourant).
// The labels of periods 1 to 12 ("Décembre 05").
[[nodiscard]] std::vector<std::string> MoisFinExercice(const Contexte& ctx);
// The row preselected: the last whose label begins with "D", else the twelfth.
[[nodiscard]] std::size_t MoisFinExerciceParDefaut(const std::vector<std::string>& mois);
// The end date of row `ligne` (0..11): the last day of that month, leap years included.
[[nodiscard]] std::string DateFinExercice(const Contexte& ctx, std::size_t ligne);
// Whether the confirmation of `dateFin` proposes Yes by default (a December end).
[[nodiscard]] bool FinExerciceOuiParDefaut(const std::string& dateFin);
// Stores `dateFin` as the end of year NumeroExercice and writes the start of
// the next year (the day after). `suivantCree` is false for the last slot,
// where no next year can exist (show kMsgDernierExercice).
[[nodiscard]] Resultat EnregistrerFinExercice(Contexte& ctx, const std::string& dateFin, bool& suivantCree);

// The year's record `numero` of file 7 (opened and closed here).
[[nodiscard]] Resultat LireExercice(Contexte& ctx, int16_t numero, Enr_Exercice& exercice);
[[nodiscard]] Resultat EcrireExercice(Contexte& ctx, int16_t numero, const Enr_Exercice& exercice);

// Whether year `numero` carries the previous year's balances into period 0
// at its openings and its rebuilds: a year after the first that has not got
// its opening entries (Ouverture other than "1"). Its record is read through
// the context, so that a flag changed inside a group of writes counts, and
// file 7 stays open when a caller holds it open. Every reader of the rule
// goes through here.
[[nodiscard]] Resultat ExerciceAvecReport(Contexte& ctx, int16_t numero, bool& avecReport);
