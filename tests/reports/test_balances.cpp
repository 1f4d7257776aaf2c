// Trial balances of the general and analytic accounts: the criteria check,
// the screen rows, the printed table with its totals, the page headings, and
// the analytic result.
#include "support/donnees_balances.h"

#include "common/dates.h"
#include "common/texte.h"
#include "reports/balance_analytique.h"
#include "reports/balance_generale.h"
#include "reports/soldes_secteur.h"
#include "storage/contexte.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Writes an amount as the tables print it. The expected rows can then tell a printed zero, m(0),
// from a cell left blank, "".
std::string m(double v) { return FormaterNombre(v, "###,###,##0.00"); }

// Posts the sample year for each test, then reads the plan of balances once into m_plan. Entries
// posted later in a test would not be in m_plan, which is a picture taken at that point.
class Balances : public DossierExemple {
protected:
    void SetUp() override
    {
        DossierExemple::SetUp();
        PosterAnneeBalances(ctx());
        // These calls return something that tests true on an error, so ASSERT_FALSE means success.
        // A failure here keeps the test body from running.
        ASSERT_FALSE(LirePlanSoldes(ctx(), m_plan));
    }
    // The check is also a preparation: it completes and orders the criteria in place, and the
    // calculation relies on that. "411" and "401" go in, 40100000 to 41199999 comes out. The
    // default periods run from 0, the opening balances, to 12.
    std::vector<LigneBalanceG> balance(std::string ini, std::string fin, int p1 = 0, int p2 = 12)
    {
        CriteresBalance c{ini, fin, p1, p2};
        EXPECT_FALSE(VerifierCriteresBalance(c));
        return CalculerBalanceG(m_plan, c);
    }
    // Keeps the number as displayed, which is not unique: the total account 401 and the detail
    // account 40100000 both read "401".
    static std::vector<std::string> numeros(const std::vector<LigneBalanceG>& lignes)
    {
        std::vector<std::string> n;
        for (const LigneBalanceG& l : lignes) n.push_back(l.numeroAffiche);
        return n;
    }
    PlanSoldes m_plan;
};

} // namespace

// Two refusals are told apart: 200 for a text that is empty or not a number, 26 for a number below
// one, such as "000". The field returned says which of the two accounts is at fault.
TEST(VerifierCriteresBalance, RefuseUnCompteNonNumeriqueOuInferieurAUn)
{
    struct Cas { const char* ini; const char* fin; int message; ChampCritere champ; };
    const Cas cas[] = {
        {"abc", "9", 200, ChampCritere::CompteIni}, {"", "9", 200, ChampCritere::CompteIni},
        {"0", "9", 26, ChampCritere::CompteIni},    {"1", "4x", 200, ChampCritere::CompteFin},
        {"1", "000", 26, ChampCritere::CompteFin},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.ini) + " / " + c.fin);
        CriteresBalance criteres{c.ini, c.fin, 0, 12};
        const auto erreur = VerifierCriteresBalance(criteres);
        // This one must stop the test, because the lines after it read through the result.
        ASSERT_TRUE(erreur);
        EXPECT_EQ(erreur->erreur.message, c.message);
        EXPECT_EQ(erreur->champ, c.champ);
    }
}

// The start is filled with zeros and the end with nines up to eight digits, then the two are
// compared. For "0070" and "6", the leading zeros go, 70000000 is above 69999999, so the accounts
// change places and give 60000000 to 70999999. A ninth digit is cut off.
TEST(VerifierCriteresBalance, CompleteLesComptesAvantDeLesComparer)
{
    struct Cas { const char* ini; const char* fin; const char* attenduIni; const char* attenduFin; };
    const Cas cas[] = {
        {"1", "9", "10000000", "99999999"},
        {"411", "401", "40100000", "41199999"},
        // Compared unpadded, "401" is above "4" and the range would shrink to 40000000-40199999.
        {"401", "4", "40100000", "49999999"},
        {"0070", "6", "60000000", "70999999"},
        {"123456789", "9", "12345678", "99999999"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.ini) + " / " + c.fin);
        // The periods are given backwards in each case and must come back as 2 to 5.
        CriteresBalance criteres{c.ini, c.fin, 5, 2};
        ASSERT_FALSE(VerifierCriteresBalance(criteres));
        EXPECT_EQ(criteres.compteIni, c.attenduIni);
        EXPECT_EQ(criteres.compteFin, c.attenduFin);
        EXPECT_EQ(criteres.periodeDebut, 2);
        EXPECT_EQ(criteres.periodeFin, 5);
    }
}

TEST_F(Balances, DeuxCentOnzeADeuxCentUnPrendLesComptesTotauxDeLaPlage)
{
    const auto lignes = balance("411", "401");
    // Class 4 is absent although it holds these accounts: completed with zeros it is 40000000,
    // below the start of the range. 41 gives 41000000, which is inside.
    EXPECT_EQ(numeros(lignes), (std::vector<std::string>{"401", "401", "41", "411", "411"}));
    ASSERT_EQ(lignes.size(), 5u);
    EXPECT_EQ(lignes[0].numero, 401);     // the total account with everything beneath it
    EXPECT_EQ(lignes[1].numero, 40100000);
    // Debits equal to credits: still listed.
    EXPECT_DOUBLE_EQ(lignes[0].debits, 100.0);
    EXPECT_DOUBLE_EQ(lignes[0].credits, 100.0);
    EXPECT_DOUBLE_EQ(lignes[3].debits, 240.0);
    EXPECT_DOUBLE_EQ(lignes[3].credits, 240.0);
}

TEST_F(Balances, QuatreCentUnAQuatreVaJusquAQuaranteNeufMillions)
{
    const auto lignes = balance("401", "4");
    // The range now ends at 49999999, yet the rows are the same five, as the sample has nothing to
    // show above 411.
    EXPECT_EQ(numeros(lignes), (std::vector<std::string>{"401", "401", "41", "411", "411"}));
}

TEST_F(Balances, LesClassesSommentTousLeursComptesSurLesPeriodesChoisies)
{
    const auto lignes = balance("1", "9", 2, 3);
    std::map<int32_t, std::pair<double, double>> parCompte;
    // The map is keyed by the real number, since the displayed one would merge a total account
    // with its detail account.
    for (const LigneBalanceG& l : lignes) parCompte[l.numero] = {l.debits, l.credits};
    EXPECT_EQ(parCompte.count(12000000), 0u);   // only an opening balance: nothing in periods 2-3
    // The debit is 100 from the suppliers plus 240 from the customers; the credit is the
    // customers' 240. The suppliers' own credit falls before period 2.
    EXPECT_EQ(parCompte.at(4), std::make_pair(340.0, 240.0));
    EXPECT_EQ(parCompte.at(512), std::make_pair(240.0, 100.0));
    EXPECT_EQ(parCompte.at(7), std::make_pair(0.0, 240.0));
    EXPECT_EQ(parCompte.at(60600000), std::make_pair(30.0, 30.0));
}

// A range that starts after period 0 prints four columns: balance before, net variation as a debit
// or a credit, balance after. Balances are debits less credits, so a credit balance is negative:
// class 4 goes from -100, by a net 340 - 240 = 100, to 0.
TEST_F(Balances, LImpressionEnVariationMontreLeSoldeAvantEtApres)
{
    CriteresBalance c{"1", "9", 2, 3};
    ASSERT_FALSE(VerifierCriteresBalance(c));
    const ImpressionBalanceG r = CalculerImpressionBalanceG(ctx(), m_plan, c);
    EXPECT_TRUE(r.variation);
    EXPECT_EQ(r.entetes[1], "Au 31/01/05");
    EXPECT_EQ(r.entetes[4], "Au 31/03/05");
    std::map<std::string, std::array<std::string, 4>> lignes;
    // The labels are indented by depth, so the blanks are taken off before they serve as keys.
    for (const LigneImpressionBalance& l : r.lignes) lignes[sansBlancs(l.libelle)] = l.montants;
    using A = std::array<std::string, 4>;
    EXPECT_EQ(lignes.at("12000000 - Résultat de l'exercice"), (A{m(-1000), "", "", m(-1000)}));
    EXPECT_EQ(lignes.at("4 - Comptes de tiers"), (A{m(-100), m(100), "", m(0)}));
    // Debits equal to credits: no variation, the end balance still shown.
    EXPECT_EQ(lignes.at("41100000 - Clients"), (A{"", "", "", m(0)}));
    EXPECT_EQ(lignes.at("512 - Banques"), (A{m(1000), m(140), "", m(1140)}));
    EXPECT_EQ(lignes.at("51210000 - Banque 2"), (A{"", "", m(100), m(-100)}));
    EXPECT_EQ(lignes.at("60600000 - Achats non stockés"), (A{m(100), "", "", m(100)}));
    // The totals count the detail accounts only, with their gross movements.
    const LigneImpressionBalance& totaux = r.lignes.back();
    EXPECT_TRUE(totaux.totaux);
    EXPECT_EQ(totaux.libelle, "TOTAUX");
    // Debits: 100 suppliers, 240 customers, 240 bank, 30 purchases, 610 in all. Credits: 240
    // customers, 100 second bank, 30 purchases, 240 sales. Adding the net variations of the rows
    // would give less.
    EXPECT_EQ(totaux.montants, (A{m(0), m(610), m(610), m(0)}));
    // Deeper accounts are indented by one blank a digit beyond the first.
    EXPECT_EQ(r.lignes.front().libelle.substr(0, 11), "       1200");
}

// From period 0 the four columns are total debits, total credits, debit balance and credit
// balance. An account in balance, such as the suppliers with 100 on both sides, leaves both
// balance cells blank.
TEST_F(Balances, LImpressionCumuleeTotaliseLesSoldesDesComptesDeDetail)
{
    CriteresBalance c{"1", "9", 0, 12};
    ASSERT_FALSE(VerifierCriteresBalance(c));
    const ImpressionBalanceG r = CalculerImpressionBalanceG(ctx(), m_plan, c);
    EXPECT_FALSE(r.variation);
    EXPECT_EQ(r.entetes[1], "Cumul débits");
    std::map<std::string, std::array<std::string, 4>> lignes;
    for (const LigneImpressionBalance& l : r.lignes) lignes[sansBlancs(l.libelle)] = l.montants;
    using A = std::array<std::string, 4>;
    EXPECT_EQ(lignes.at("40100000 - Fournisseurs"), (A{m(100), m(100), "", ""}));
    EXPECT_EQ(lignes.at("51200000 - Banque"), (A{m(1240), "", m(1240), ""}));
    // Not the net of the whole balance (0): the sums of the debit and credit balances.
    EXPECT_EQ(r.lignes.back().montants, (A{m(1710), m(1710), m(1340), m(1340)}));
}

TEST_F(Balances, UnePlageSansMouvementImprimeQuandMemeLesTotaux)
{
    CriteresBalance c{"47", "47", 0, 12};
    ASSERT_FALSE(VerifierCriteresBalance(c));
    const ImpressionBalanceG r = CalculerImpressionBalanceG(ctx(), m_plan, c);
    // The one row is the totals, and its amounts are written as zero, not left blank.
    ASSERT_EQ(r.lignes.size(), 1u);
    EXPECT_EQ(r.lignes[0].montants[0], m(0));
}

TEST_F(Balances, LEnTeteDitLaPeriodeEtSiLaBalanceEstDefinitive)
{
    CriteresBalance c{"411", "401", 2, 3};
    ASSERT_FALSE(VerifierCriteresBalance(c));
    // The range ends on 31/03/05. Validated up to the day before, the balance is still
    // provisional; validated up to that very day, it becomes final.
    ctx().CleValidation = CleDate("30/03/05");
    EnTeteBalance e = EnTeteBalanceG(ctx(), c);
    EXPECT_EQ(e.titre, "BALANCE PROVISOIRE : COMPTES GENERAUX");
    EXPECT_EQ(e.periodes, "Balance du 01/02/05 au 31/03/05 *** Hors écritures de clôture");
    EXPECT_EQ(e.comptes, "Du compte 40100000 au compte 41199999");
    ctx().CleValidation = CleDate("31/03/05");
    EXPECT_EQ(EnTeteBalanceG(ctx(), c).titre, "BALANCE DEFINITIVE : COMPTES GENERAUX");

    c.periodeDebut = 0;
    EXPECT_EQ(EnTeteBalanceG(ctx(), c).periodes, "Balance au 31/03/05 *** Hors écritures de clôture");
    // Period 0 alone: the opening balances, final only when the year was opened by entries.
    c.periodeFin = 0;
    // The validation date is still 31/03/05, well past the opening day, and yet the title is
    // provisional: for period 0 alone the opening flag decides.
    ctx().ExerciceCourant.Ouverture = "0";
    e = EnTeteBalanceG(ctx(), c);
    EXPECT_EQ(e.periodes, "Balance au 01/01/05 : Reports à nouveau");
    EXPECT_EQ(e.titre, "BALANCE PROVISOIRE : COMPTES GENERAUX");
    ctx().ExerciceCourant.Ouverture = "1";
    EXPECT_EQ(EnTeteBalanceG(ctx(), c).titre, "BALANCE DEFINITIVE : COMPTES GENERAUX");
}

TEST_F(Balances, LaBalanceAnalytiqueFinitSurLeResultat)
{
    BalanceAnalytique b;
    ASSERT_FALSE(CalculerBalanceA(ctx(), 1, 12, b));
    ASSERT_EQ(b.lignes.size(), 3u);
    EXPECT_EQ(b.lignes[0].reference, "AB");
    EXPECT_EQ(b.lignes[1].reference, "ANI");
    EXPECT_EQ(b.lignes[2].reference, "FOR");
    // The result is credits less debits: AB brings 0, ANI -100 and FOR 240.
    EXPECT_DOUBLE_EQ(b.resultat, 140.0);
    const auto table = TableauBalanceA(b);
    using L = std::array<std::string, 6>;
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[0], (L{"AB", "Ateliers", m(30), m(30), "", m(0)}));   // balanced: 0.00 on the credit side
    EXPECT_EQ(table[1][4], m(100));
    EXPECT_EQ(table[3], (L{"", "Résultat analytique", "", "", "", m(140)}));

    // A loss goes on the debit side; reversed periods are exchanged.
    ASSERT_FALSE(CalculerBalanceA(ctx(), 1, 1, b));
    EXPECT_DOUBLE_EQ(b.resultat, -100.0);
    // The loss of 100 is printed without its sign, in the debit balance column.
    EXPECT_EQ(TableauBalanceA(b).back()[4], m(100));
    // The same b is filled again, so the calculation must drop the earlier lines. Two are left
    // because ANI has no movement in periods 2 and 3.
    ASSERT_FALSE(CalculerBalanceA(ctx(), 3, 2, b));
    EXPECT_EQ(b.lignes.size(), 2u);
}

TEST_F(Balances, LeResultatAnalytiqueEstCeluiDuSecteur)
{
    double r = 0.0;
    ASSERT_FALSE(ResultatAnalytique(ctx(), 1, 12, r));
    EXPECT_DOUBLE_EQ(r, 140.0);
    ASSERT_FALSE(ResultatAnalytique(ctx(), 2, 2, r));
    EXPECT_DOUBLE_EQ(r, 240.0);
    ctx().SecteurCourant = 2;   // no analytic line in that sector
    ASSERT_FALSE(ResultatAnalytique(ctx(), 1, 12, r));
    // r still held 240 from the call before, so zero shows that the function writes its result
    // even when the sector has no line.
    EXPECT_EQ(r, 0.0);
}

TEST_F(Balances, LaBalanceAnalytiqueNEstDefinitiveQueJusquAuDernierJourDuMois)
{
    ctx().CleValidation = CleDate("30/12/05");
    EXPECT_EQ(EnTeteBalanceA(ctx(), 1, 12).titre, "BALANCE PROVISOIRE : COMPTES D'ANALYSE");
    ctx().CleValidation = CleDate("31/12/05");
    const EnTeteBalance e = EnTeteBalanceA(ctx(), 1, 12);
    EXPECT_EQ(e.titre, "BALANCE DEFINITIVE : COMPTES D'ANALYSE");
    EXPECT_EQ(e.periodes, "Balance du 01/01/05 au 31/12/05");
    // This heading has no range of accounts, so that line stays empty.
    EXPECT_TRUE(e.comptes.empty());
}
