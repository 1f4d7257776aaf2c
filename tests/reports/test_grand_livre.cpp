/*
 * Checks the rows of the general and analytic ledgers on a small example year. A test posts
 * entries, has LectureAnnee read the year, then passes that reading and a set of criteria to the
 * calculation, which returns one block of rows per printed account. Rows are compared as joined
 * strings, so a wrong amount, a missing row and a changed order all show. Amounts are chosen so
 * that a sum tells which source fed it.
 */
#include "reports/grand_livre.h"

#include "common/dates.h"
#include "ledger/lecture_annee.h"
#include "ledger/soldes.h"
#include "support/dossier_exemple.h"

using namespace exemple;
using GrandLivre = DossierExemple;

namespace {

// Both bounds take the same number, so by default only the customers' account 411 is asked for; a
// test that wants a range overwrites them.
CriteresGrandLivre criteres(const std::string& debut, const std::string& fin, const std::string& compte = "41100000")
{
    CriteresGrandLivre c;
    c.dateDebut = debut;
    c.dateFin = fin;
    c.compteDebut = compte;
    c.compteFin = compte;
    return c;
}

// Reads the year anew on each call, so entries posted since the previous call are taken in. The
// check is an EXPECT because ASSERT cannot be used in a function that returns a value.
std::vector<CompteGrandLivre> general(Contexte& ctx, const CriteresGrandLivre& c)
{
    LectureAnnee annee;
    EXPECT_FALSE(annee.lire(ctx));
    return CalculerGrandLivreGeneral(ctx, annee, c);
}

// The columns that tell a row apart, "|"-joined.
std::string rangee(const RangeeGrandLivre& r)
{
    // Date, journal and piece are not in the string and have to be checked apart. In
    // "P4|706|Ligne||50,00||180,00" the empty fourth field is the account column that the analytic
    // ledger fills, the empty sixth the credit.
    return r.numero + "|" + r.contrepartie + "|" + r.libelle + "|" + r.compteG + "|" + r.debit + "|" + r.credit + "|"
           + r.solde;
}

std::vector<std::string> rangees(const CompteGrandLivre& c)
{
    std::vector<std::string> v;
    for (const RangeeGrandLivre& r : c.rangees) v.push_back(rangee(r));
    return v;
}

Enr_LigneEcriture ligne(int16_t compte, double debit, double credit, int16_t secteur = 1, int16_t analytique = 0)
{
    return LigneExemple(compte, debit, credit, secteur, analytique);
}

} // namespace

// Periods before the start date's month come from the balance file; the
// entries of that month before the start date from the walk.
TEST_F(GrandLivre, LeReportPrendLesPeriodesPuisLesEcrituresDuMois)
{
    AjouterEcritureExemple(ctx(), "15/01/05", kVT, "F1", "Janvier", {ligne(kClients, 100, 0), ligne(kPrestations, 0, 100)});
    // Left out of the balances on purpose: only the balance file may bring February in.
    AjouterEcritureExemple(ctx(), "20/02/05", kVT, "F2", "Fevrier", {ligne(kClients, 7, 0)}, false);
    AjouterEcritureExemple(ctx(), "05/03/05", kVT, "F3", "Mars", {ligne(kClients, 30, 0), ligne(kPrestations, 0, 30)},
                           false);
    AjouterEcritureExemple(ctx(), "12/03/05", kVT, "F4", "Mars", {ligne(kClients, 50, 0), ligne(kPrestations, 0, 50)});
    const auto comptes = general(ctx(), criteres("10/03/05", "31/12/05"));
    ASSERT_EQ(comptes.size(), 1u);
    EXPECT_EQ(comptes[0].titre, "411-Clients");
    // The report is January's 100 from the balances plus the 30 of 5 March, which was kept out of
    // the balances and so can only come from the walk. February's 7 is absent because the walk
    // covers the start date's own month only.
    EXPECT_EQ(rangees(comptes[0]), (std::vector<std::string>{"||REPORT||130,00||130,00", "P4|706|Ligne||50,00||180,00",
                                                            "||A REPORTER||180,00||180,00"}));
    EXPECT_EQ(comptes[0].rangees[1].date, "12/03");
    EXPECT_EQ(comptes[0].rangees[1].journal, "VT");
    EXPECT_EQ(comptes[0].rangees[1].piece, "F4");
}

// A year opened by entries takes nothing from the balance file for the
// first month; its opening entries before the start date still count.
TEST_F(GrandLivre, UneOuvertureParEcrituresNePrendRienAuFichierDesSoldes)
{
    // The 500 goes into the balances of period 0 with no entry behind it, so finding it in the
    // report proves that the balance file was read.
    Enr_LigneEcriture aNouveau = ligne(kClients, 500, 0);
    aNouveau.Periode = 0;
    ASSERT_FALSE(MettreAJourSoldes(ctx(), aNouveau, 0, 1.0));
    AjouterEcritureExemple(ctx(), "01/01/05", kOD, "OUVERT", "Ouverture", {ligne(kClients, 40, 0)});
    struct Cas { const char* ouverture; const char* report; };
    // With "0" the report adds the file's 500 to the 40 of the opening entry; with "1" only the 40
    // is left.
    for (const Cas& c : {Cas{"0", "||REPORT||540,00||540,00"}, Cas{"1", "||REPORT||40,00||40,00"}}) {
        SCOPED_TRACE(c.ouverture);
        ctx().ExerciceCourant.Ouverture = c.ouverture;
        AjouterEcritureExemple(ctx(), "10/01/05", kVT, "F1", "Vente", {ligne(kClients, 1, 0)});
        const auto comptes = general(ctx(), criteres("05/01/05", "31/01/05"));
        ASSERT_EQ(comptes.size(), 1u);
        EXPECT_EQ(rangees(comptes[0]).front(), c.report);
    }
}

TEST_F(GrandLivre, ComptesSansMouvementOuSansReport)
{
    AjouterEcritureExemple(ctx(), "15/01/05", kVT, "F1", "Janvier", {ligne(kClients, 100, 0), ligne(kPrestations, 0, 100)});
    AjouterEcritureExemple(ctx(), "16/01/05", kBQ, "B1", "Nul", {ligne(kBanque, 20, 0), ligne(kBanque, 0, 20)});
    // June has no entry, so an account is reduced to its "A REPORTER" row, with no "REPORT" row
    // before it.
    CriteresGrandLivre c = criteres("01/06/05", "30/06/05");
    c.compteDebut = "10000000";
    c.compteFin = "99999999";
    const auto comptes = general(ctx(), c);
    // 411 and 706 carry balances; 512 carries amounts that net to zero; the others nothing.
    ASSERT_EQ(comptes.size(), 3u);
    EXPECT_EQ(comptes[0].titre, "411-Clients");
    EXPECT_EQ(rangees(comptes[0]), (std::vector<std::string>{"||A REPORTER||100,00||100,00"}));
    EXPECT_EQ(comptes[1].titre.substr(0, 4), "512-");
    // Equal debits and credits still print the account: having amounts is what counts, not a
    // balance other than zero.
    EXPECT_EQ(rangees(comptes[1]), (std::vector<std::string>{"||A REPORTER||20,00|20,00|0,00"}));
    EXPECT_EQ(rangees(comptes[2]), (std::vector<std::string>{"||A REPORTER|||100,00|-100,00"}));
}

TEST_F(GrandLivre, ContrepartiesDeLEcriture)
{
    // The two 411 rows are paired in order with the entry's two counterparts but keep their own
    // amounts: 706 stands beside 60,00 though its line is 70.
    AjouterEcritureExemple(ctx(), "10/02/05", kVT, "F1", "Deux lignes",
                           {ligne(kClients, 60, 0), ligne(kClients, 40, 0), ligne(kPrestations, 0, 70),
                            ligne(kAttente, 0, 30)});
    // One 411 line against three counterparts: the first shares its row, the others get rows of
    // their own without amounts. 706 occurs twice in the entry and is named once.
    AjouterEcritureExemple(ctx(), "11/02/05", kVT, "F2", "Trois contreparties",
                           {ligne(kClients, 100, 0), ligne(kPrestations, 0, 50), ligne(kAttente, 0, 30),
                            ligne(kBanque, 0, 10), ligne(kPrestations, 0, 10)});
    // The 411 lines net to zero, and no counterpart is named although the entry has two other
    // accounts.
    AjouterEcritureExemple(ctx(), "12/02/05", kVT, "F3", "Net nul",
                           {ligne(kClients, 50, 0), ligne(kClients, 0, 50), ligne(kBanque, 5, 0), ligne(kCaisse, 0, 5)});
    const auto comptes = general(ctx(), criteres("01/02/05", "28/02/05"));
    ASSERT_EQ(comptes.size(), 1u);
    // An entry's number stands on its first row only. The totals are 60 + 40 + 100 + 50 = 250 in
    // debit and 50 in credit, leaving 200.
    EXPECT_EQ(rangees(comptes[0]), (std::vector<std::string>{
                                       "||REPORT||||0,00",
                                       "P1|706|Ligne||60,00||60,00",
                                       "|4718|Ligne||40,00||100,00",
                                       "P2|706|Ligne||100,00||200,00",
                                       "|4718|||||",
                                       "|512|||||",
                                       "P3||Ligne||50,00||250,00",
                                       "||Ligne|||50,00|200,00",
                                       "||A REPORTER||250,00|50,00|200,00",
                                   }));

    CriteresGrandLivre sans = criteres("01/02/05", "28/02/05");
    sans.avecContreparties = false;
    const auto sansContreparties = general(ctx(), sans);
    ASSERT_EQ(sansContreparties.size(), 1u);
    // The nine rows above less the two that held nothing but a counterpart.
    EXPECT_EQ(sansContreparties[0].rangees.size(), 7u);
}

// With a sector chosen, the account's lines of other sectors are neither
// listed nor counted; its counterparts come from any sector.
TEST_F(GrandLivre, LeSecteurFiltreLesLignesDuCompteSeulement)
{
    AjouterEcritureExemple(ctx(), "10/02/05", kVT, "F1", "Secteurs",
                           {ligne(kClients, 100, 0, 1), ligne(kClients, 40, 0, 2), ligne(kPrestations, 0, 140, 2)});
    ctx().SecteurCourant = 1;
    const auto comptes = general(ctx(), criteres("01/02/05", "28/02/05"));
    ASSERT_EQ(comptes.size(), 1u);
    EXPECT_EQ(rangees(comptes[0]), (std::vector<std::string>{"||REPORT||||0,00", "P1|706|Ligne||100,00||100,00",
                                                            "||A REPORTER||100,00||100,00"}));
}

TEST_F(GrandLivre, GrandLivreAnalytique)
{
    AjouterEcritureExemple(ctx(), "10/01/05", kHA, "A1", "Report", {ligne(kAchats, 25, 0, 1, 1), ligne(kBanque, 0, 25)});
    AjouterEcritureExemple(ctx(), "10/02/05", kHA, "A2", "Deux lignes",
                           {ligne(kAchats, 10, 0, 1, 1), ligne(kAchats, 5, 0, 1, 1), ligne(kAchats, 7, 0, 2, 1),
                            ligne(kBanque, 0, 22)});
    ctx().SecteurCourant = 1;
    LectureAnnee annee;
    ASSERT_FALSE(annee.lire(ctx()));
    CriteresGrandLivre c = criteres("01/02/05", "28/02/05");
    c.comptesAnalytiques = {2, 1};   // list order: FOR has nothing and prints nothing
    const auto fevrier = CalculerGrandLivreAnalyse(ctx(), annee, c);
    ASSERT_EQ(fevrier.size(), 1u);
    EXPECT_EQ(fevrier[0].titre, "ANI - Animation");
    // January's 25 is carried in, then 10 and 5 make 40; the 7 of sector 2 is left out. The
    // general account 606 has its own column and the counterpart stays empty.
    EXPECT_EQ(rangees(fevrier[0]), (std::vector<std::string>{"||REPORT||25,00||25,00", "P2||Ligne|606|10,00||35,00",
                                                            "||Ligne|606|5,00||40,00",
                                                            "||A REPORTER||40,00||40,00"}));
    EXPECT_EQ(fevrier[0].rangees[2].date, "");

    c.dateDebut = "01/03/05";
    c.dateFin = "31/03/05";
    const auto mars = CalculerGrandLivreAnalyse(ctx(), annee, c);
    ASSERT_EQ(mars.size(), 1u);
    EXPECT_EQ(rangees(mars[0]), (std::vector<std::string>{"||A REPORTER||40,00||40,00"}));
}

TEST_F(GrandLivre, StatutSelonLaDateDeValidation)
{
    EXPECT_EQ(StatutGrandLivre(ctx(), "31/12/05"), "PROVISOIRE");   // no validation date
    ctx().CleValidation = CleDate("31/03/05");
    // The validation date itself is included: a ledger ending that day is final, one ending a day
    // later is provisional.
    EXPECT_EQ(StatutGrandLivre(ctx(), "31/03/05"), "DEFINITIF");
    EXPECT_EQ(StatutGrandLivre(ctx(), "01/04/05"), "PROVISOIRE");
}
