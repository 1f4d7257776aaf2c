// Unpaid invoices: days late, the list and its total, reminder letters and
// their text file.
#include "support/dossier_ventes.h"

#include "receivables/impayes.h"
#include "storage/contexte.h"
#include "storage/registre.h"

TEST(JoursDeRetard, MoisDeTrenteJoursEtDemiArrondisAuPair)
{
    struct Cas { const char* echeance; const char* aujourdhui; std::optional<int> jours; };
    for (const Cas c : {Cas{"10/02/26", "10/03/26", 30}, Cas{"09/02/26", "10/03/26", 32}, Cas{"11/02/26", "10/03/26", 30},
                        Cas{"20/12/99", "05/01/00", 14}, Cas{"10/04/26", "10/03/26", -30},
                        Cas{"  /  /  ", "10/03/26", std::nullopt}, Cas{"", "10/03/26", std::nullopt}}) {
        SCOPED_TRACE(c.echeance);
        EXPECT_EQ(JoursDeRetard(c.echeance, c.aujourdhui), c.jours);
    }
}

class Impayes : public DossierVentes {
protected:
    void facture(int16_t n, const std::string& code, double total, double regle, const std::string& echeance = "01/03/05")
    {
        ecrirePiece(Fic_Factures, n, m_client, total, regle, "01/02/05", echeance);
        Enr_PieceVente p = lirePiece(Fic_Factures, n);
        p.CodeClient = code;
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Factures));
        ASSERT_FALSE(ctx().fichier(Fic_Factures).ecrire(n, p));
        FermerFichier(ctx(), Fic_Factures);
    }
};

TEST_F(Impayes, LaListeGardeLesFacturesNonSoldeesAuCentimeEtTotaliseTout)
{
    facture(1, "b", 100.0, 40.0);
    facture(2, "B", 10.004, 10.0);     // 0.004 left: not listed, counted
    facture(3, "É", 0.0, 0.01);        // overpaid by a cent: listed, negative
    facture(4, "A", 0.57, 0.56);       // a binary cent: listed
    facture(5, "B", 50.0, 0.0, "  /  /  ");
    facture(6, "Z", 20.0, 20.0);
    ListeImpayes liste;
    ASSERT_FALSE(ListerFacturesNonSoldees(ctx(), "10/03/05", liste));
    std::vector<int> numeros;
    for (const LigneImpayee& l : liste.lignes) numeros.push_back(l.numero);
    // Code page 1252 order: capitals, then small letters, then accented capitals.
    EXPECT_EQ(numeros, (std::vector<int>{4, 5, 1, 3}));
    EXPECT_NEAR(liste.total, 60.0 + 0.004 - 0.01 + 0.01 + 50.0, 0.006);
    EXPECT_DOUBLE_EQ(liste.lignes[3].reste, -0.01);
    EXPECT_EQ(liste.lignes[2].jours, 9);
    EXPECT_FALSE(liste.lignes[1].jours);
    const std::vector<std::string> cellules = CellulesImpayee(ctx(), liste.lignes[2]);
    ASSERT_EQ(cellules.size(), 8u);
    EXPECT_EQ(cellules[1], "1");
    EXPECT_EQ(cellules[2], "b");
    EXPECT_EQ(cellules[7], "9");
    EXPECT_EQ(CellulesImpayee(ctx(), liste.lignes[1])[7], "");   // no due date, no days
}

TEST_F(Impayes, UneLettreSeulementPourUnEuroEtCinqJoursDeRetard)
{
    ctx().DateDuJour = "10/03/05";
    struct Cas { double reste; const char* echeance; bool lettre; };
    for (const Cas c : {Cas{0.50, "01/02/05", false}, Cas{1.00, "05/03/05", true}, Cas{1.00, "06/03/05", false},
                        Cas{0.99, "01/02/05", false}, Cas{-5.0, "01/02/05", false}, Cas{200.0, "  /  /  ", false}}) {
        SCOPED_TRACE(c.reste);
        Enr_PieceVente p;
        p.TotalTTC = 100.0 + c.reste;
        p.Regle = 100.0;
        p.Echeance = c.echeance;
        EXPECT_EQ(PreparerLettreRelance(ctx(), p, 7).has_value(), c.lettre);
    }
    Enr_PieceVente p;
    p.TotalTTC = 1234.5;
    p.Echeance = "05/03/05";
    p.TypeClient = "CLIENT";
    p.CodeClient = "C00012";
    p.TypePiece = "Facture";
    const auto l = PreparerLettreRelance(ctx(), p, 12);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->date, "Date : 10/03/05");
    EXPECT_EQ(l->votreCode, "Votre code client : C00012");
    EXPECT_EQ(l->objet, "Objet : Facture-12");
    EXPECT_EQ(l->retard, "Échéance de règlement dépassée de 5 jours");
    EXPECT_EQ(l->montant.rfind("Montant restant à régler : 1 234,50 ", 0), 0u);
}

TEST_F(Impayes, LeTexteDesLettresEstCreeUneFoisEtJamaisEcrase)
{
    const auto chemin = CheminTexteRelances(ctx());
    EXPECT_EQ(chemin.filename(), "Relances.ABC");
    ecrireTexteBrut(m_programme / "Messages.HP2", lireTexteBrut(m_programme / "Messages.HP2")
                                                      + "14=Madame, Monsieur,<vbCrLf>Merci.\r\n");
    ecrireTexteBrut(chemin, "");
    ASSERT_FALSE(PreparerTexteRelances(ctx()));
    EXPECT_EQ(LireTexteRelances(ctx()), "Madame, Monsieur,\r\nMerci.\r\n");
    ecrireTexteBrut(chemin, "\r\n");
    ASSERT_FALSE(PreparerTexteRelances(ctx()));
    EXPECT_EQ(lireTexteBrut(chemin), "\r\n");
}
