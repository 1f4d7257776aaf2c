// Customer balances: who is listed, in which order, and the overall balance.
#include "support/dossier_tiers.h"

#include "parties/clients.h"
#include "receivables/solde_clients.h"
#include "storage/contexte.h"
#include "storage/registre.h"

#include <gtest/gtest.h>

namespace {

class SoldeClientsTest : public DossierTiers {
protected:
    void client(const std::string& code, const std::string& nom, double solde)
    {
        const int16_t n = ajouterClient(code, nom, "75001 Paris");
        Enr_Client c;
        ASSERT_FALSE(LireClient(ctx(), n, c));
        c.Solde = solde;
        c.TypeClient = "Adhérent";
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Clients));
        ASSERT_FALSE(ctx().fichier(Fic_Clients).ecrire(n, c));
        FermerFichier(ctx(), Fic_Clients);
    }
};

} // namespace

// 0.004 is not listed but counts in the total; credit balances keep their
// minus; codes sort by their code page 1252 bytes.
TEST_F(SoldeClientsTest, SoldesNonNulsParCodeEtSoldeGlobal)
{
    client("ZOE", "Zoé", 10.0);
    client("ALB", "Albert", 0.004);
    client("ÉMI", "Émile", 0.0);
    client("BER", "Bernard", -25.5);
    client("ÉLO", "Éloïse", 0.01);
    SoldesClients s;
    ASSERT_FALSE(CalculerSoldesClients(ctx(), s));
    ASSERT_EQ(s.lignes.size(), 3u);
    EXPECT_EQ(s.lignes[0].code, "BER");
    EXPECT_EQ(s.lignes[0].solde, "-25,50 " + ctx().SymboleDevise());
    EXPECT_EQ(s.lignes[0].type, "Adhérent");
    EXPECT_EQ(s.lignes[0].ville, "75001 Paris");
    EXPECT_EQ(s.lignes[1].code, "ZOE");
    EXPECT_EQ(s.lignes[2].code, "ÉLO");   // 0xC9 after every capital letter
    EXPECT_NEAR(s.total, -15.486, 1e-9);
    EXPECT_EQ(s.texteTotal, "Solde global des comptes des usagers : -15,49 " + ctx().SymboleDevise());
}

TEST_F(SoldeClientsTest, SansSoldeLaListeEstVideEtLeTotalNul)
{
    client("ALB", "Albert", 0.0);
    SoldesClients s;
    ASSERT_FALSE(CalculerSoldesClients(ctx(), s));
    EXPECT_TRUE(s.lignes.empty());
    EXPECT_EQ(s.texteTotal, "Solde global des comptes des usagers : 0,00 " + ctx().SymboleDevise());
}
