// The code-to-amount table must give, code by code, exactly what MontantLiasse
// gives: documents and budgets read it in place of one chart walk per code.
#include "ledger/comptes.h"
#include "ledger/exercice.h"
#include "ledger/soldes.h"
#include "reports/montants_liasse.h"
#include "storage/registre.h"
#include "support/dossier_exemple.h"
#include "support/plan_lu.h"

#include <set>

using namespace exemple;

namespace {

// Builds a chart and a year in which the two ways of computing an amount could drift apart: a code
// shared by two accounts, an account with different debit and credit codes, two sectors and
// amounts with cents.
class TableMontants : public DossierExemple {
protected:
    void SetUp() override
    {
        DossierExemple::SetUp();
        // A second result account under the same code, and one whose two codes differ.
        for (auto [numero, debit, credit] : {std::tuple{12900000, "R12", "R12"}, std::tuple{46700000, "A46", "P46"}}) {
            Enr_CompteGeneral c;
            c.Numero = numero;
            c.CodeLiasseDebit = debit;
            c.CodeLiasseCredit = credit;
            bool ajoute = false;
            ASSERT_FALSE(AjouterCompteG(ctx(), c, ajoute));
        }
        ASSERT_FALSE(ChargerExercice(ctx()));
        const int16_t divers = IndexCompteGLu(ctx(), 46700000);
        AjouterEcritureExemple(ctx(), "10/01/05", kVT, "VT0001", "Vente",
                               {LigneExemple(kClients, 500, 0, 1), LigneExemple(kPrestations, 0, 500, 1)});
        AjouterEcritureExemple(ctx(), "10/03/05", kHA, "HA0001", "Achat",
                               {LigneExemple(kAchats, 200.25, 0, 2), LigneExemple(kFournisseurs, 0, 200.25, 2)});
        // Receives 800 against a sale of 500, which turns the customers' balance to -300. The
        // amount therefore falls under the credit code P41 and leaves A41 at zero.
        AjouterEcritureExemple(ctx(), "12/04/05", kBQ, "BQ0001", "Règlement",
                               {LigneExemple(kBanque, 800, 0, 1), LigneExemple(kClients, 0, 800, 1)});
        // 0.1 has no exact binary form, so sums made in another order could differ in the last
        // digit, and the comparisons below allow no tolerance.
        AjouterEcritureExemple(ctx(), "20/06/05", kOD, "OD0001", "Divers",
                               {LigneExemple(divers, 0.1, 0, 2), LigneExemple(kCaisse, 0, 0.1, 2)});
    }

    // Collects both codes of every account; the set drops repeats, so a shared code is compared
    // once. Chart indexes run from 1 up to and including the count.
    std::set<std::string> codesDuPlan()
    {
        std::set<std::string> codes;
        for (int16_t i = 1; i <= ctx().NombreComptesG; ++i) {
            const Enr_CompteGeneral c = LireCompteG(ctx(), i);
            codes.insert(c.CodeLiasseDebit);
            codes.insert(c.CodeLiasseCredit);
        }
        return codes;
    }

    // Covers nine combinations of three blocks and three end periods, from the opening alone (0)
    // to the full year (12). One table is built per combination and then asked for every code,
    // while MontantLiasse is called again for each.
    void comparer()
    {
        for (int16_t bloc : {0, 1, 2})
            for (int16_t p : {0, 3, 12}) {
                TableMontantsLiasse table;
                ASSERT_FALSE(TableMontantsLiasse::Calculer(ctx(), 0, p, bloc, table));
                for (const std::string& code : codesDuPlan()) {
                    SCOPED_TRACE(testing::Message() << "code '" << code << "' bloc " << bloc << " période " << p);
                    double montant = 0, precedent = 0;
                    ASSERT_FALSE(MontantLiasse(ctx(), code, p, montant, precedent, bloc));
                    EXPECT_EQ(table.Montant(code).courant, montant);
                    EXPECT_EQ(table.Montant(code).precedent, precedent);
                }
            }
    }
};

} // namespace

TEST_F(TableMontants, DonneCodeParCodeLesMontantsDeMontantLiasse)
{
    comparer();
    TableMontantsLiasse table;
    ASSERT_FALSE(TableMontantsLiasse::Calculer(ctx(), 0, 12, 0, table));
    // Purchases of 200.25 less sales of 500; a credit result is negative.
    EXPECT_EQ(table.Montant("R12").courant, -299.75);   // the result, counted once for two result accounts
    EXPECT_EQ(table.Montant("P41").courant, -300.0);
    EXPECT_EQ(table.Montant("A41").courant, 0.0);
    // A blank code and an unknown one both give zero rather than an error.
    EXPECT_EQ(table.Montant("   ").courant, 0.0);
    EXPECT_EQ(table.Montant("ZZZ").courant, 0.0);
}

TEST_F(TableMontants, LitLAnneePrecedenteDansLeFichier18)
{
    FichierDonnees& precedent = ctx().fichier(Fic_SoldesGenerauxPrecedents);
    ASSERT_FALSE(precedent.ouvrir(CheminFichierExercice(ctx(), Fic_SoldesGeneraux, 0), 8));
    std::string octets;
    const FichierDonnees& courant = ctx().fichier(Fic_SoldesGeneraux);
    // Copies the current balances as they are into the previous year's file, so the previous
    // amounts must equal the current ones: -299.75 for the result and 800 for the bank.
    ASSERT_FALSE(courant.lireBloc(1, NombreEnregistrementsDe(courant), octets));
    ASSERT_FALSE(precedent.ecrireBloc(1, octets));
    comparer();
    TableMontantsLiasse table;
    ASSERT_FALSE(TableMontantsLiasse::Calculer(ctx(), 0, 12, 0, table));
    EXPECT_EQ(table.Montant("R12").precedent, -299.75);
    EXPECT_EQ(table.Montant("A51").precedent, 800.0);
    precedent.fermer();
}

TEST_F(TableMontants, UnePeriodeSeuleCommeMontantLiassePeriode)
{
    TableMontantsLiasse table;
    // Starting and ending at 4 leaves out the earlier months: the customers' movement in April is
    // a credit of 800, against 300 when cumulated from the opening.
    ASSERT_FALSE(TableMontantsLiasse::Calculer(ctx(), 4, 4, 0, table));
    for (const char* code : {"R12", "P41", "A51", "A46"}) {
        double montant = 0;
        ASSERT_FALSE(MontantLiassePeriode(ctx(), code, 4, 4, montant, 0));
        EXPECT_EQ(table.Montant(code).courant, montant) << code;
    }
}
