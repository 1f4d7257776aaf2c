// Monthly movements and balances of one account: total accounts add up
// their sub-accounts, the opening, closing and lettered rows, the analytic
// variant without opening nor closing.
#include "support/donnees_balances.h"
#include "support/plan_lu.h"

#include "ledger/comptes.h"
#include "reports/soldes_comptes.h"
#include "storage/contexte.h"

#include <gtest/gtest.h>

using namespace exemple;

namespace {

class SoldesComptes : public DossierExemple {
protected:
    void SetUp() override
    {
        DossierExemple::SetUp();
        PosterAnneeBalances(ctx());
    }
    // Skips separators and returns a reference into the list passed in. When the label is missing,
    // the test is marked as failed and a static empty row is returned, so the reference stays
    // valid and the remaining checks still run.
    const LigneSoldesMois& ligne(const std::vector<LigneSoldesMois>& lignes, const std::string& libelle)
    {
        for (const LigneSoldesMois& l : lignes)
            if (!l.separateur && l.libelle == libelle) return l;
        ADD_FAILURE() << libelle;
        static const LigneSoldesMois vide;
        return vide;
    }
};

} // namespace

TEST_F(SoldesComptes, UnCompteTotalSommeSesComptesEtCumuleLesMois)
{
    std::vector<LigneSoldesMois> lignes;
    // 512 is a total account, so the rows add up the accounts below it.
    ASSERT_FALSE(SoldesMensuelsG(ctx(), IndexCompteGLu(ctx(), 512), lignes));
    // Opening, separator, 12 months, separator, closing, separator, lettering.
    ASSERT_EQ(lignes.size(), 1u + 1 + 12 + 1 + 1 + 1 + 1);
    EXPECT_TRUE(lignes[1].separateur);
    const LigneSoldesMois& report = ligne(lignes, "Report à nouveau");
    EXPECT_DOUBLE_EQ(report.solde, 1000.0);
    EXPECT_EQ(report.cumul, 1000.0);
    // March: 51200000 D 240 and 51210000 C 100 together.
    const LigneSoldesMois& mars = lignes[2 + 2];
    EXPECT_DOUBLE_EQ(mars.debits, 240.0);
    EXPECT_DOUBLE_EQ(mars.credits, 100.0);
    EXPECT_DOUBLE_EQ(mars.solde, 140.0);
    // The opening 1000 plus March's 140. Later months have no movement and repeat this figure down
    // to the closing row.
    EXPECT_EQ(mars.cumul, 1140.0);
    EXPECT_EQ(lignes[2 + 11].cumul, 1140.0);
    const LigneSoldesMois& cloture = ligne(lignes, "CLOTURE");
    EXPECT_EQ(cloture.cumul, 1140.0);
    // The lettering row has no running balance, as it is not a further period.
    EXPECT_FALSE(lignes.back().cumul);
    EXPECT_EQ(lignes.back().libelle, "LETTRAGE");
}

TEST_F(SoldesComptes, LeLettrageDUnClientSoldeMontreDesMontantsEgaux)
{
    std::vector<LigneSoldesMois> lignes;
    ASSERT_FALSE(SoldesMensuelsG(ctx(), kClients, lignes));
    const LigneSoldesMois& lettrage = lignes.back();
    // Everything posted to this customer account is lettered, 240 on either side, which leaves
    // zero.
    EXPECT_DOUBLE_EQ(lettrage.debits, 240.0);
    EXPECT_DOUBLE_EQ(lettrage.credits, 240.0);
    EXPECT_EQ(lettrage.solde, 0.0);
}

TEST_F(SoldesComptes, LeCompteAnalytiqueNAPasDeReportNiDeCloture)
{
    std::vector<LigneSoldesMois> lignes;
    ASSERT_FALSE(SoldesMensuelsA(ctx(), 1, lignes));
    // Without opening and closing rows the months begin at index 0, and only a separator and the
    // lettering row follow them.
    ASSERT_EQ(lignes.size(), 12u + 1 + 1);
    EXPECT_EQ(lignes[0].libelle, LibellePeriode(ctx(), 1));
    EXPECT_DOUBLE_EQ(lignes[0].debits, 100.0);
    EXPECT_EQ(lignes[0].cumul, 100.0);
    EXPECT_EQ(lignes[11].cumul, 100.0);
    EXPECT_TRUE(lignes[12].separateur);
    EXPECT_EQ(lignes[13].libelle, "LETTRAGE");
}

TEST(SoldesCrediteursParDefaut, ClassesUnEtSeptEnCredit)
{
    EXPECT_TRUE(SoldesCrediteursParDefaut(70600000));
    EXPECT_TRUE(SoldesCrediteursParDefaut(12000000));
    // The first digit decides, whatever the length of the number: 7 answers like 70600000.
    EXPECT_TRUE(SoldesCrediteursParDefaut(7));
    EXPECT_FALSE(SoldesCrediteursParDefaut(60600000));
    EXPECT_FALSE(SoldesCrediteursParDefaut(512));
}
