/*
 * Checks how two typed account limits become a range of eight-digit numbers, and which accounts
 * the chart listing then returns for such a range. BornesPlanComptable fills the bounds that
 * LignesPlanComptable reads, so it has to succeed first.
 */
#include "ledger/impression_plan.h"

#include "ledger/comptes.h"
#include "support/dossier_exemple.h"

using ImpressionPlan = DossierExemple;

TEST_F(ImpressionPlan, BornesCompleteesEchangeesEtControlees)
{
    // Exchanged only when the completed limits are out of order: "401" to "40"
    // is 40100000-40999999, not the typed texts swapped (40000000-40199999).
    struct Cas { const char* ini; const char* fin; const char* debut; const char* finAttendue; };
    // The lower limit is completed with zeros and the upper with nines: "5" to "4" gives 50000000
    // and 49999999, which are out of order, so the digits trade places before completion. The
    // leading zero of "0401" is dropped.
    const Cas cas[] = {
        {"5", "4", "40000000", "59999999"},    {"401", "40", "40100000", "40999999"},
        {"5", "41", "41000000", "59999999"},   {"401", "401", "40100000", "40199999"},
        {"0401", "9", "40100000", "99999999"}, {"1", "9", "10000000", "99999999"},
    };
    BornesPlan b;
    bool premier = false;
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.ini) + ".." + c.fin);
        std::string ini = c.ini, fin = c.fin;
        ASSERT_FALSE(BornesPlanComptable(ini, fin, b, premier));
        EXPECT_EQ(b.debut, c.debut);
        EXPECT_EQ(b.fin, c.finAttendue);
    }
    std::string ini, fin = "4";
    ini = "abc";
    // A refused limit is overwritten in the caller's string with its default, "1" or "9", and
    // premier tells which of the two was at fault.
    EXPECT_EQ(BornesPlanComptable(ini, fin, b, premier)->message, 200);
    EXPECT_TRUE(premier);
    EXPECT_EQ(ini, "1");
    ini = "1", fin = "0";
    EXPECT_EQ(BornesPlanComptable(ini, fin, b, premier)->message, kMsgBorneInferieure);
    EXPECT_FALSE(premier);
    EXPECT_EQ(fin, "9");
}

TEST_F(ImpressionPlan, LaPlageTientLesComptesQuElleCoiffe)
{
    bool ajoute = false;
    // Accounts 4 and 40 sit above 401 and must stay out of its range, while 4011 falls inside.
    for (int32_t n : {4, 40, 401, 4011}) {
        Enr_CompteGeneral c;
        c.Numero = n;
        c.Libelle = "TOTAL";
        ASSERT_FALSE(AjouterCompteG(ctx(), c, ajoute));
    }
    std::string ini = "401", fin = "401";
    BornesPlan b;
    bool premier = false;
    ASSERT_FALSE(BornesPlanComptable(ini, fin, b, premier));
    std::vector<LignePlan> lignes;
    ASSERT_FALSE(LignesPlanComptable(ctx(), b, lignes));
    std::vector<std::string> textes;
    for (const LignePlan& l : lignes) textes.push_back(l.numeroLibelle);
    ASSERT_EQ(textes.size(), 3u);   // 401, 40100000, 4011 in record order of the order file
    EXPECT_NE(std::find(textes.begin(), textes.end(), "  401 - TOTAL"), textes.end());
    EXPECT_NE(std::find(textes.begin(), textes.end(), "       40100000 - Fournisseurs"), textes.end());
}
