// Small shared helpers on texts and numbers: trimming, capitals, accent-free
// comparison, field splitting, file-name cleaning, rounding and the number
// formats of the program with French separators.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>


// ---- texts (UTF-8) ----
[[nodiscard]] std::string droiteSansBlancs(std::string_view s);   // RTrim (blanks and NULs)
[[nodiscard]] std::string gaucheSansBlancs(std::string_view s);   // LTrim
[[nodiscard]] std::string sansBlancs(std::string_view s);         // Trim
// Capitals by the system's rules, accented letters included (é -> É, œ -> Œ).
[[nodiscard]] std::string Majuscules(std::string_view s);
[[nodiscard]] char32_t MajusculeCaractere(char32_t c);
// Trimmed; É È Ê -> E, À -> A, Ô -> O (capitals only).
[[nodiscard]] std::string TexteSansAccents(std::string_view texte);
// The words of `extrait` occur in `texte` in the same order (accents and case
// ignored); "*", "?", "#" and "[list]" typed in the extract are wildcards (MotifMots).
[[nodiscard]] bool TexteContientMots(std::string_view texte, std::string_view extrait);
[[nodiscard]] bool TextesEgaux(std::string_view texte1, std::string_view texte2);
// Field n (from 1) of `texte` cut at the one-character separator (TAB when empty).
[[nodiscard]] std::string ChampTexte(std::string_view texte, int n, std::string_view separateur);
// "/", ":", "*", "?", '"', "<", ">" and "|" become "-".
void NettoyerNomFichier(std::string& nom);
// A name that may become a file or folder name inside a given folder: not
// empty, no "/", "\\", "..", nor control characters.
[[nodiscard]] bool NomDeFichierSur(std::string_view nom);
// A file name that stays in its folder, as the program itself makes them (the
// notes file of a code "A." is "EXE - A..txt"): one path component, neither
// "." nor "..", no "/" nor control character ("\\" is an ordinary character here).
[[nodiscard]] bool NomFichierSimple(std::string_view nom);
// VB-like Val(): the leading number of a text (blanks skipped), 0 when none.
// It stops at a comma: for codes, counts and numbers of a file, never for a
// typed amount (LireMontant). ValeurEntiere keeps a number past the 64-bit
// range at the nearest end of that range.
[[nodiscard]] double ValeurNombre(std::string_view texte);
[[nodiscard]] int64_t ValeurEntiere(std::string_view texte);
// The largest amount a user may type, in absolute value: 999 999 999,99.
inline constexpr double kMontantMaxSaisi = 999999999.99;
// A typed amount: a sign, digits that blanks may group (ordinary, no-break or
// narrow no-break ones), at most one decimal separator, "," or "."; blanks
// around it are ignored ("1 234 567,89", "-45.5", "+,50"). Nothing when the
// text is not such an amount ("", "-", "12a", "1.234,56") or when it is past
// kMontantMaxSaisi ("1000000000", "1" and 308 zeros): no caller ever sees a
// number it could not show or store. Read the same on any machine, whatever
// its locale.
[[nodiscard]] std::optional<double> MontantSaisi(std::string_view texte);
// True when the text has the form of an amount but is past kMontantMaxSaisi:
// for the boxes that put back 0 in place of a typed amount too large for them.
[[nodiscard]] bool MontantHorsLimite(std::string_view texte);
// True when the text reads as an amount (MontantSaisi): the test of every
// number typed in a box.
[[nodiscard]] bool EstNumerique(std::string_view texte);

// ---- key filters: the typed character code, 0 drops the key ----
void FiltrerChiffres(char32_t& code);
void FiltrerMontant(char32_t& code);
void MettreEnMajuscule(char32_t& code);

// ---- numbers ----
// Rounded to the nearest multiple of pas, halves away from zero.
[[nodiscard]] double ValeurArrondie(double valeur, double pas);
// Rounded to cents, half away from zero on the decimal value (1.005 gives
// 1.01, -1.005 gives -1.01), without the binary error of x; never -0. The one
// rounding of amounts wherever they are stored, compared or posted.
[[nodiscard]] double ArrondirCentimes(double montant);
// An entry balances when |debits - credits| < 0.001.
[[nodiscard]] bool EstEquilibre(double debits, double credits);
// The number formats of the program ("###,###,##0.00", "#,##0.0%", "0.00000",
// "##", "00", "##0"), with a blank between thousands and "," as decimal point.
// Every digit is written, however large the number; a value that is not a
// number reads "NaN", "infini" or "-infini".
[[nodiscard]] std::string FormaterNombre(double valeur, std::string_view format);
// A typed amount ("1 234,56", "1234.56", "-12") as a number (MontantSaisi);
// 0 when the text is not an amount, the largest one included: callers test
// EstNumerique (or MontantSaisi) first, and refuse the text.
[[nodiscard]] double LireMontant(std::string_view texte);

// ---- balances ----
[[nodiscard]] std::string TexteSolde(double solde, bool soldesDebiteurs);

// ---- dates of birth and binary text output ----
// "Né(e) le dd/mm/yyyy (NN ans)" for an 8-byte date (days since 30/12/1899); "" for 0.
[[nodiscard]] std::string TexteDateNaissance(double dateNaissance, double aujourdhui);
// Writes the right-trimmed text (code page 1252) at byte `position` and moves it on.
// Pieces that follow each other are buffered by the stream (no seek between them);
// a position moved by the caller is sought first.
void EcrireTexte(std::string_view texte, int32_t& position, std::ostream& fichier);
