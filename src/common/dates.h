// Dates "dd/mm/yy" (DateCourte), their sortable keys and the periods of the
// fiscal year. Two-digit years of 80 and above are 19yy, below 80 20yy.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>


inline constexpr const char* kDateVide = "  /  /  ";
inline constexpr int kAnneePivot = 80;

[[nodiscard]] int AnneeComplete(int deuxChiffres);        // 80 -> 1980, 24 -> 2024
[[nodiscard]] bool EstBissextile(int deuxChiffres);       // of the pivot-placed year
[[nodiscard]] int JoursDuMois(int mois, int deuxChiffres);
// dd + 100 mm + 10000 y (y = yy from 80, yy + 100 below); 1000000 for the empty date.
[[nodiscard]] int32_t CleDate(std::string_view date);
[[nodiscard]] std::string JourSuivant(std::string_view date);
// Periods of the year starting on `dateDebut` (0 opening, 1-12 months, 13 closing).
[[nodiscard]] std::string FinPeriode(std::string_view dateDebut, int periode);
[[nodiscard]] std::string DebutPeriode(std::string_view dateDebut, int periode);
[[nodiscard]] std::string LibellePeriode(std::string_view dateDebut, int periode);
// (month - start month + 12) mod 12 + 1.
[[nodiscard]] int PeriodeDeDate(std::string_view date, std::string_view dateDebut);
// A DateCourte from its parts (year on two digits).
[[nodiscard]] std::string DateCourteDe(int jour, int mois, int annee);
// A date typed by the user ("1/3/24", "01/03/2024", "010324", "1-3-24") as
// "dd/mm/yy" when it is a real calendar date; nothing otherwise.
[[nodiscard]] std::optional<std::string> LireDate(std::string_view saisie);
[[nodiscard]] bool EstDateValide(std::string_view saisie);
// Today as "dd/mm/yy".
[[nodiscard]] std::string DateAujourdhui();
// 8-byte dates (days since 30/12/1899) and back.
[[nodiscard]] double JourMoisAnVersSerie(int jour, int mois, int annee);
void SerieVersJourMoisAn(double serie, int& jour, int& mois, int& annee);
[[nodiscard]] double DateCourteVersSerie(std::string_view date);
[[nodiscard]] std::string SerieVersDateCourte(double serie);
// The current date and time as an 8-byte date (the time of day as fraction).
[[nodiscard]] double MaintenantSerie();
