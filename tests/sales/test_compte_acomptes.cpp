/*
 * Checks how a customer account leads to its deposit account, which is created on first use and
 * found again afterwards. CompteAcomptes receives the index of an account and gives back another
 * index, or the same one for accounts that have no deposit counterpart. The tests look at what
 * creation touches together: the account record, its balances, the sorted order of the chart and
 * the count in memory. The last ones refuse or interrupt the creation and check that no half-made
 * account remains.
 */
#include "support/dossier_exemple.h"
#include "support/plan_lu.h"

#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/comptes_generaux.h"
#include "ledger/soldes.h"
#include "sales/compte_acomptes.h"
#include "storage/registre.h"
#include "support/epreuve_operation.h"
#include "support/exercices_exemple.h"
#include "support/instantane_dossier.h"
#include "support/panne_lecture.h"

#include <cerrno>

class CompteAcomptesTest : public DossierExemple {
protected:
    // Copies the 411 account and changes its number and search code, so the new account is
    // complete without each field being filled here. Returns its index in the chart.
    int16_t creer(int32_t numero, const std::string& codeAppel)
    {
        Enr_CompteGeneral c = LireCompteG(ctx(), exemple::kClients);
        c.Numero = numero;
        c.CodeAppel = codeAppel;
        int16_t n = 0;
        bool ordre = false;
        EXPECT_FALSE(EnregistrerCompteG(ctx(), c, n, ordre));
        return n;
    }
};

TEST_F(CompteAcomptesTest, Le411DonneUn4191CreeALaFinDuPlan)
{
    // Leftovers in the slots the new account's balances will take.
    const int16_t suivant = ctx().NombreComptesG + 1;
    const int s = ctx().DossierCourant.MaxSecteurs;
    // The balance file is first extended to cover the account to come, then 99.0 is written as raw
    // bytes into one of its slots. Creation must clear the slots; otherwise the new account would
    // start with a balance that no entry explains.
    ASSERT_FALSE(EtendreFichierSoldes(ctx(), Fic_SoldesGeneraux, suivant));
    const double sale = 99.0;
    ASSERT_FALSE(ctx().fichier(Fic_SoldesGeneraux)
                     .ecrireOctets(AdresseSolde(s, suivant, 1, 1), std::string_view(reinterpret_cast<const char*>(&sale), 8)));

    int16_t acomptes = 0;
    ASSERT_FALSE(CompteAcomptes(ctx(), exemple::kClients, acomptes));
    // The record is added at the end of the chart, so existing indexes, which other records refer
    // to, do not shift. Only the sorted order places it next to 411.
    EXPECT_EQ(acomptes, suivant);
    EXPECT_EQ(ctx().NombreComptesG, suivant);
    const Enr_CompteGeneral c = LireCompteG(ctx(), acomptes);
    const Enr_CompteGeneral client = LireCompteG(ctx(), exemple::kClients);
    EXPECT_EQ(c.Numero, 41910000);
    EXPECT_EQ(c.Libelle, client.Libelle);
    EXPECT_EQ(droiteSansBlancs(c.CodeAppel), "");
    std::array<double, kSlotsParBloc> slots{};
    ASSERT_FALSE(LireBlocSoldes(ctx(), Fic_SoldesGeneraux, acomptes, 1, slots));
    EXPECT_EQ(slots[0], 0.0);
    // The order puts 4191 right after 411.
    EXPECT_EQ(RangCompteTrie(ctx(), acomptes), RangCompteTrie(ctx(), exemple::kClients) + 1);

    // A second call finds the account by its number: same index, and the chart does not grow.
    int16_t encore = 0;
    ASSERT_FALSE(CompteAcomptes(ctx(), exemple::kClients, encore));
    EXPECT_EQ(encore, acomptes);
    EXPECT_EQ(ctx().NombreComptesG, suivant);
}

// 41120000 leads to 41920000, a deposit account of its own. An account outside 411, or index 0 for
// no account, comes back unchanged and without an error.
TEST_F(CompteAcomptesTest, LesAutresComptesDonnentLeurPropreCompte)
{
    const int16_t c4112 = creer(41120000, "CLI2");
    int16_t acomptes = 0;
    ASSERT_FALSE(CompteAcomptes(ctx(), c4112, acomptes));
    EXPECT_EQ(NumeroCompteG(ctx(), acomptes), 41920000);
    EXPECT_EQ(IndexCodeAppelLu(ctx(), "CLI2"), c4112);   // the copy does not take the search code

    const int16_t c410 = creer(41000000, "");
    for (const int16_t compte : {c410, exemple::kFournisseurs, exemple::kClasse7, int16_t(0)}) {
        SCOPED_TRACE(compte);
        ASSERT_FALSE(CompteAcomptes(ctx(), compte, acomptes));
        EXPECT_EQ(acomptes, compte);
    }
}

TEST_F(CompteAcomptesTest, UnPlanPleinEstRefuseSansRienEcrire)
{
    const int16_t nombre = ctx().NombreComptesG;
    // The chart is made full by its count in memory only. The true count is put back before the
    // assertions, so a failure cannot leave the false one in place, and the count must still match
    // once the file is opened.
    ctx().NombreComptesG = kMaxComptesG;
    int16_t acomptes = 0;
    const Resultat r = CompteAcomptes(ctx(), exemple::kClients, acomptes);
    ctx().NombreComptesG = nombre;
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kMsgTableSaturee);
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_ComptesGeneraux));
    EXPECT_EQ(ctx().NombreComptesG, nombre);
}

TEST_F(CompteAcomptesTest, ArreteOuEnPanneLeCompteDAcomptesEstEntierOuAbsent)
{
    // Its balances, its record and the chart's order.
    const BilanEpreuve bilan = EprouverOperation(ctx(), {[](Contexte& x) {
                                                             // The trial receives three functions: the operation,
                                                             // a reload of the example dossier and a check of the
                                                             // state found.
                                                             int16_t acomptes = 0;
                                                             return CompteAcomptes(x, exemple::kClients, acomptes);
                                                         },
                                                         [](Contexte& x) { ChargerDossierExemple(x); },
                                                         [](Contexte& x) {
                                                             // The balances must match a rebuild whether or not
                                                             // the account was made. Index 0, no account, is an
                                                             // accepted outcome; if the account exists, it must
                                                             // already have its place right after 411.
                                                             EXPECT_TRUE(SoldesEgauxReconstruction(x));
                                                             const int16_t n = IndexCompteGLu(x, 41910000);
                                                             if (n != 0) {
                                                                 EXPECT_EQ(RangCompteTrie(x, n),
                                                                           RangCompteTrie(x, exemple::kClients) + 1);
                                                             }
                                                         }});
    // At least three writes must have taken place, or the trial would not have covered the three
    // parts named above.
    EXPECT_GE(bilan.ecritures, 3);
}

// The deposit account takes its synthesis codes from the file of default
// codes: one that is there but cannot be read is said, naming it, and no
// account is made without its codes.
TEST_F(CompteAcomptesTest, DesCodesParDefautIllisiblesNeDonnentPasUnCompteSansCodes)
{
    // The row for prefix 419 applies to account 41910000. It is written before the snapshot, so it
    // does not count as a difference.
    ecrireTexteBrut(CheminCodesLiasseDefaut(ctx()), "\"419\",\"A41\",\"P41\"\r\n");
    const std::string fichier = CheminCodesLiasseDefaut(ctx()).filename().string();
    const InstantaneDossier avant = PrendreInstantane(ctx().CheminDossier);
    const int16_t nombre = ctx().NombreComptesG;
    int16_t acomptes = 0;
    Resultat r;
    {
        // Reading this one file fails until the block ends. The same call made afterwards succeeds
        // and takes "A41" as the debit code, which shows that the refusal left nothing in the way.
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, fichier, EIO, 1, true));
        r = CompteAcomptes(ctx(), exemple::kClients, acomptes);
    }
    ASSERT_TRUE(r) << "compte créé";
    EXPECT_EQ(r->mots.empty() ? std::string() : r->mots.front(), fichier);
    EXPECT_EQ(ctx().NombreComptesG, nombre);
    EXPECT_EQ(FichiersDifferents(avant, PrendreInstantane(ctx().CheminDossier)), std::vector<std::string>{});

    ASSERT_FALSE(CompteAcomptes(ctx(), exemple::kClients, acomptes));
    EXPECT_EQ(LireCompteG(ctx(), acomptes).CodeLiasseDebit, "A41");
}
