/*
 * Checks the date helpers, which pass dates as dd/mm/yy text whose two-digit years cover 1980 to
 * 2079. Sort keys, the next day, accounting periods and typed input all depend on that window.
 * Serial day numbers are checked in both directions.
 */
#include "common/dates.h"

#include <gtest/gtest.h>

TEST(CleDate, ClesChronologiquesDe1980A2079)
{
    // Years below 80 count as 100 more: 31/12/79 gives 179 * 10000 + 1231 = 1791231, so comparing
    // integers follows the calendar past 1999.
    EXPECT_EQ(CleDate("01/01/80"), 800101);
    EXPECT_EQ(CleDate("31/12/79"), 1791231);
    EXPECT_GT(CleDate("01/01/00"), CleDate("31/12/99"));
    EXPECT_EQ(CleDate("  /  /  "), 1000000);
}

TEST(JourSuivant, SuitLeCalendrier)
{
    const std::pair<const char*, const char*> cas[] = {
        {"28/02/24", "29/02/24"}, {"29/02/24", "01/03/24"}, {"28/02/23", "01/03/23"},
        {"28/02/00", "29/02/00"}, {"31/12/99", "01/01/00"}, {"30/04/24", "01/05/24"},
        {"28/02/80", "29/02/80"},
    };
    for (const auto& [d, attendu] : cas) {
        SCOPED_TRACE(d);
        EXPECT_EQ(JourSuivant(d), attendu);
    }
}

TEST(Periodes, FinDebutEtLibelle)
{
    // Period n ends with the nth month counted from the start, so period 0 ends the day before the
    // year opens.
    EXPECT_EQ(FinPeriode("01/03/23", 12), "29/02/24");
    EXPECT_EQ(JourSuivant(FinPeriode("01/03/23", 12)), "01/03/24");
    EXPECT_EQ(FinPeriode("01/01/24", 0), "31/12/23");
    EXPECT_EQ(FinPeriode("01/01/00", 0), "31/12/99");
    EXPECT_EQ(FinPeriode("01/01/24", 2), "29/02/24");
    EXPECT_EQ(FinPeriode("01/01/24", 13), "31/01/25");
    EXPECT_EQ(DebutPeriode("01/01/24", 1), "01/01/24");
    EXPECT_EQ(LibellePeriode("01/01/24", 1), "Janvier 24");
    EXPECT_EQ(LibellePeriode("01/01/24", 12), "Décembre 24");
    EXPECT_EQ(LibellePeriode("01/01/24", 13), "Janvier 25");
    EXPECT_EQ(LibellePeriode("01/01/24", 0), "SOLDE A NOUV. ");
    EXPECT_EQ(LibellePeriode("01/07/24", 6), "Décembre 24");
    EXPECT_EQ(LibellePeriode("01/07/24", 7), "Janvier 25");
    EXPECT_EQ(LibellePeriode("01/07/99", 7), "Janvier 00");
    EXPECT_EQ(PeriodeDeDate("15/03/05", "01/01/05"), 3);
    // With July 05 as period 1, January 06 is 12 + 1 - 7 + 1 = 7.
    EXPECT_EQ(PeriodeDeDate("15/01/06", "01/07/05"), 7);
}

TEST(LireDate, AccepteLesSaisiesUsuellesEtRefuseLesFaussesDates)
{
    const std::pair<const char*, const char*> bonnes[] = {
        {"1/3/24", "01/03/24"}, {"01/03/2024", "01/03/24"}, {"010324", "01/03/24"},
        {"29/02/24", "29/02/24"}, {"31-12-1999", "31/12/99"},
    };
    for (const auto& [s, attendu] : bonnes) {
        SCOPED_TRACE(s);
        EXPECT_EQ(LireDate(s).value_or("?"), attendu);
    }
    // 1970 is refused: its two digits would read back as 2070.
    for (const char* s : {"29/02/23", "31/04/24", "00/01/24", "1/13/24", "abc", "", "  /  /  ", "1/1/1970"}) {
        SCOPED_TRACE(s);
        EXPECT_FALSE(LireDate(s).has_value());
    }
}

TEST(DatesSerie, AllerRetour)
{
    // Serial 2 here puts day 0 on 30 December 1899.
    EXPECT_EQ(JourMoisAnVersSerie(1, 1, 1900), 2.0);
    EXPECT_EQ(DateCourteVersSerie("15/06/24"), 45458.0);
    EXPECT_EQ(SerieVersDateCourte(45458.0), "15/06/24");
}
