/*
 * Works on dates held as "dd/mm/yy" text: checks what is typed, finds the next day, builds
 * sortable keys, and gives the bounds and labels of fiscal periods. Fields are read by position
 * with nombreA and dates are written back through DateCourteDe, so the fixed layout matters
 * throughout. Serial dates go through a day count from 1970, shifted by kDecalageSerie. Two-digit
 * years get their century from AnneeComplete, or from the same pivot in CleDate.
 */
#include "common/dates.h"

#include "common/texte.h"

#include <cmath>
#include <ctime>

namespace {

// Gives 0 when the text is too short or a character is not a digit, so a blank field reads as 0
// and callers cannot tell it from "00".
int nombreA(std::string_view d, std::size_t pos, std::size_t n)
{
    if (d.size() < pos + n) return 0;
    int v = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
        if (d[i] < '0' || d[i] > '9') return 0;
        v = v * 10 + (d[i] - '0');
    }
    return v;
}

// Takes the last two characters, so "01/03/24" and "01/03/2024" both give 24.
int anneeDe(std::string_view d) { return d.size() >= 2 ? nombreA(d, d.size() - 2, 2) : 0; }

const char* const kMois[12] = {"Janvier", "Février", "Mars", "Avril", "Mai", "Juin", "Juillet",
                               "Août", "Septembre", "Octobre", "Novembre", "Décembre"};

// Days from civil (proleptic Gregorian), 1970-01-01 = 0.
int64_t joursDepuisEpoque(int a, int m, int j)
{
    // The year is counted from March: January and February belong to the year before, which puts
    // the leap day last.
    a -= m <= 2;
    // Rounds down for negative years too, where plain division would round towards zero.
    const int64_t ere = (a >= 0 ? a : a - 399) / 400;
    const int64_t an = a - ere * 400;
    // Days since 1 March: March is month 0 and February month 11. For 1 January, (153 * 10 + 2) /
    // 5 gives 306.
    const int64_t jda = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + j - 1;
    const int64_t jde = an * 365 + an / 4 - an / 100 + jda;
    return ere * 146097 + jde - 719468;
}

void civilDepuisJours(int64_t z, int& a, int& m, int& j)
{
    z += 719468;
    const int64_t ere = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t jde = z - ere * 146097;
    // Takes out the leap days already passed before dividing by 365, so that the last day of a
    // leap year stays in its own year.
    const int64_t an = (jde - jde / 1460 + jde / 36524 - jde / 146096) / 365;
    const int64_t jda = jde - (365 * an + an / 4 - an / 100);
    const int64_t mp = (5 * jda + 2) / 153;
    j = static_cast<int>(jda - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    a = static_cast<int>(an + ere * 400 + (m <= 2));
}

constexpr int64_t kDecalageSerie = 25569;   // 30/12/1899 -> 01/01/1970

} // namespace

int AnneeComplete(int deuxChiffres) { return deuxChiffres >= kAnneePivot ? 1900 + deuxChiffres : 2000 + deuxChiffres; }

bool EstBissextile(int deuxChiffres)
{
    const int a = AnneeComplete(deuxChiffres);
    return (a % 4 == 0 && a % 100 != 0) || a % 400 == 0;
}

int JoursDuMois(int mois, int deuxChiffres)
{
    switch (mois) {
    case 4: case 6: case 9: case 11: return 30;
    case 2: return EstBissextile(deuxChiffres) ? 29 : 28;
    // Also the answer for a month out of range: callers must check the month themselves, as
    // LireDate does.
    default: return 31;
    }
}

int32_t CleDate(std::string_view date)
{
    const int j = nombreA(date, 0, 2), m = nombreA(date, 3, 2), a = anneeDe(date);
    // Years below the pivot get 100 more so that keys sort across the century: "31/12/99" gives
    // 991231 and "01/01/00" gives 1000101.
    const int y = a >= kAnneePivot ? a : a + 100;
    return j + 100 * m + 10000 * y;
}

std::string DateCourteDe(int jour, int mois, int annee)
{
    char t[16];
    // The double remainder keeps the year between 0 and 99 even when negative: -1 gives 99.
    std::snprintf(t, sizeof t, "%02d/%02d/%02d", jour % 100, mois % 100, ((annee % 100) + 100) % 100);
    return t;
}

std::string JourSuivant(std::string_view date)
{
    int j = nombreA(date, 0, 2), m = nombreA(date, 3, 2), a = anneeDe(date);
    ++j;
    if (j > JoursDuMois(m, a)) {
        j = 1;
        if (++m > 12) {
            m = 1;
            // Years wrap on two digits: the day after "31/12/99" is "01/01/00".
            if (++a == 100) a = 0;
        }
    }
    return DateCourteDe(j, m, a);
}

std::string FinPeriode(std::string_view dateDebut, int periode)
{
    const int m0 = nombreA(dateDebut, 3, 2), y0 = nombreA(dateDebut, 6, 2);
    // Counts months from January of the starting year. From "01/04/24", period 12 gives k = 14,
    // hence March 25 and "31/03/25".
    const int k = periode + m0 - 2;
    int mois = k % 12 + 1;   // remainder keeps the sign of k
    int annee;
    // Reached with k = -1, the opening period of a year that starts in January: it ends in
    // December of the year before.
    if (mois == 0) {
        mois = 12;
        annee = y0 == 0 ? 99 : y0 - 1;
    } else {
        annee = (y0 + k / 12) % 100;
    }
    return DateCourteDe(JoursDuMois(mois, annee), mois, annee);
}

std::string DebutPeriode(std::string_view dateDebut, int periode)
{
    return "01" + FinPeriode(dateDebut, periode).substr(2);
}

std::string LibellePeriode(std::string_view dateDebut, int periode)
{
    if (periode == 0) return "SOLDE A NOUV. ";
    const int m0 = nombreA(dateDebut, 3, 2), y0 = nombreA(dateDebut, 6, 2);
    const int indice = ((m0 + periode - 2) % 12 + 12) % 12;
    // From April 24, period 10 gives 14, above 13, so the label is January 25; period 9 gives 13
    // and stays in December 24.
    int annee = y0 + (m0 + periode > 13 ? 1 : 0);
    if (annee == 100) annee = 0;
    char t[8];
    std::snprintf(t, sizeof t, "%02d", annee % 100);
    return std::string(kMois[indice]) + " " + t;
}

int PeriodeDeDate(std::string_view date, std::string_view dateDebut)
{
    // Only months are compared, not years: with a start in April, any February date is period 11.
    return (nombreA(date, 3, 2) - nombreA(dateDebut, 3, 2) + 12) % 12 + 1;
}

std::optional<std::string> LireDate(std::string_view saisie)
{
    const std::string s = sansBlancs(saisie);
    int parts[3] = {0, 0, 0};
    int largeurs[3] = {0, 0, 0};
    int n = 0;
    const bool separateurs = s.find_first_of("/-. ") != std::string::npos;
    for (char c : separateurs ? s : std::string()) {
        if (c >= '0' && c <= '9') {
            if (n > 2) return std::nullopt;
            parts[n] = parts[n] * 10 + (c - '0');
            if (++largeurs[n] > 4) return std::nullopt;
        } else if (c == '/' || c == '-' || c == '.' || c == ' ') {
            if (largeurs[n] == 0) return std::nullopt;
            ++n;
        } else {
            return std::nullopt;
        }
    }
    if (!separateurs) {   // "010324" or "01032024"
        if ((s.size() != 6 && s.size() != 8) || s.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        parts[0] = nombreA(s, 0, 2);
        parts[1] = nombreA(s, 2, 2);
        parts[2] = nombreA(s, 4, s.size() - 4);
        largeurs[2] = static_cast<int>(s.size() - 4);
        n = 2;
    }
    // The year may have one, two or four digits: "1/3/4" is accepted as "01/03/04".
    if (n != 2 || largeurs[2] == 0 || largeurs[2] == 3) return std::nullopt;
    int annee = parts[2];
    if (largeurs[2] == 4) {
        // Exactly the years that two digits can hold around the pivot: 80 is 1980 and 79 is 2079.
        if (annee < 1980 || annee > 2079) return std::nullopt;
        annee %= 100;
    }
    const int mois = parts[1], jour = parts[0];
    // The month is tested before JoursDuMois is called, which would take month 13 for one of 31
    // days.
    if (mois < 1 || mois > 12 || jour < 1 || jour > JoursDuMois(mois, annee)) return std::nullopt;
    return DateCourteDe(jour, mois, annee);
}

bool EstDateValide(std::string_view saisie) { return LireDate(saisie).has_value(); }

std::string DateAujourdhui()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return DateCourteDe(tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
}

double MaintenantSerie()
{
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    const double jour = JourMoisAnVersSerie(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    // Day and time come from the same clock reading, so they agree at midnight; noon adds 0.5.
    return jour + (local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec) / 86400.0;
}

double JourMoisAnVersSerie(int jour, int mois, int annee)
{
    return static_cast<double>(joursDepuisEpoque(annee, mois, jour) + kDecalageSerie);
}

void SerieVersJourMoisAn(double serie, int& jour, int& mois, int& annee)
{
    // The floor drops the time of day, and does so for days before 30/12/1899 as well.
    civilDepuisJours(static_cast<int64_t>(std::floor(serie)) - kDecalageSerie, annee, mois, jour);
}

double DateCourteVersSerie(std::string_view date)
{
    const int a = anneeDe(date);
    // "01/01/00" is taken as 2000 and gives 36526.
    return JourMoisAnVersSerie(nombreA(date, 0, 2), nombreA(date, 3, 2), AnneeComplete(a));
}

std::string SerieVersDateCourte(double serie)
{
    int j, m, a;
    SerieVersJourMoisAn(serie, j, m, a);
    return DateCourteDe(j, m, a);
}
