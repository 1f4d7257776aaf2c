// The customer account statement: rows of the five kinds, what is shown and
// what only counts, the closing rows and their order.
#include "support/dossier_ventes.h"

#include "common/dates.h"
#include "parties/clients.h"
#include "receivables/releve_compte.h"
#include "storage/contexte.h"
#include "storage/enr_don_cotisation.h"
#include "storage/enr_reglement.h"
#include "storage/registre.h"

namespace {

// A result that converts to true means failure, hence ASSERT_FALSE. A failed check returns from
// this helper alone: the test goes on with the failure recorded, and a refused write leaves the
// file open.
template <class T>
void ecrireEnr(Contexte& ctx, int fichier, int16_t n, const T& enr)
{
    ASSERT_FALSE(OuvrirFichier(ctx, fichier));
    ASSERT_FALSE(ctx.fichier(fichier).ecrire(n, enr));
    FermerFichier(ctx, fichier);
}

// The amounts add up to zero: 60 gives {-60, 60, 0}, minus on the given account and plus on the
// bank. No customer is set, so the link to one goes through the document number.
Enr_Recouvrement paiement(const std::string& date, int16_t piece, int16_t compte, double montant)
{
    Enr_Recouvrement r;
    r.Date = date;
    r.NumeroPiece = piece;
    r.Comptes = {compte, exemple::kBanque, compte};
    r.Montants = {-montant, montant, 0.0};
    return r;
}

} // namespace

// The trailing underscore keeps the fixture apart from the type Releve that the tests fill.
class Releve_ : public DossierVentes {};

TEST_F(Releve_, LesCinqGenresDeLignesEtLesLignesDeCloture)
{
    // Another customer's documents never show.
    int16_t autre = ajouterClient("AUTRE");
    ecrirePiece(Fic_Factures, 1, m_client, 100.0, 60.0, "15/03/05", "15/04/05");
    ecrirePiece(Fic_Factures, 2, m_client, -20.0, 0.0, "16/03/05");       // credit note
    ecrirePiece(Fic_Factures, 3, m_client, 0.0, 0.0, "17/03/05");         // total 0 with a line: shown
    ecrirePiece(Fic_Factures, 4, m_client, 0.0, 0.0, "17/03/05");
    {
        // Same total as invoice 3, but with its last line number at 0 the document has no line,
        // and no F4 row is expected.
        Enr_PieceVente sansLigne = lirePiece(Fic_Factures, 4);
        sansLigne.DerniereLigne = 0;
        ecrireEnr(ctx(), Fic_Factures, 4, sansLigne);
    }
    ecrirePiece(Fic_Factures, 5, m_client, 40.0, 0.0, "31/12/03");        // before the start: counted in B only
    ecrirePiece(Fic_Factures, 6, autre, 999.0);
    ecrireEnr(ctx(), Fic_Recouvrements, 1, paiement("20/03/05", 1, exemple::kClients, 60.0));
    // Payment 2 belongs to invoice 6 of the other customer, so neither an R2 row nor its 999 may
    // appear.
    ecrireEnr(ctx(), Fic_Recouvrements, 2, paiement("20/03/05", 6, exemple::kClients, 999.0));
    // The order's 500 gets no row and enters no total; its deposit of 150 does, under a label that
    // names the invoice in "F6".
    ecrirePiece(Fic_Commandes, 1, m_client, 500.0, 150.0, "10/03/05", "F6");
    ecrireEnr(ctx(), Fic_Acomptes, 1, paiement("11/03/05", 1, ventes::kAcomptes, 150.0));
    Enr_DonCotisation don;
    don.Client = m_client;
    don.Date = "01/02/05";
    don.Montant = 30.0;
    don.Regle = 30.0;
    don.ReglementImmediat = "O";
    don.Libelle = "Don";
    ecrireEnr(ctx(), Fic_DonsCotisations, 1, don);
    Enr_DonCotisation cotisation = don;
    cotisation.Date = "02/02/05";
    cotisation.Montant = 25.0;
    cotisation.Regle = 10.0;
    // Not settled at once: row D2 shows the debit of 25 alone, and the 10 paid comes through
    // payment V1. The donation above, settled at once, has its debit and credit on one row.
    cotisation.ReglementImmediat = "N";
    cotisation.Libelle = "Cotisation 2005";
    cotisation.Echeance = DateCourteVersSerie("28/02/05");
    ecrireEnr(ctx(), Fic_DonsCotisations, 2, cotisation);
    Enr_Versement v;
    v.Date = DateCourteVersSerie("03/02/05");
    v.DonCotisation = 2;
    v.Client = m_client;
    v.Comptes = {exemple::kClients, exemple::kBanque, exemple::kClients};
    v.Montants = {-10.0, 10.0, 0.0};
    ecrireEnr(ctx(), Fic_Versements, 1, v);
    // 100 - 20 - 60 - 150 + 40 + 30 - 30 + 25 - 10 = -75
    {
        Enr_Client c;
        ASSERT_FALSE(LireClient(ctx(), m_client, c));
        c.Solde = -75.0;
        ecrireEnr(ctx(), Fic_Clients, m_client, c);
    }

    Releve r;
    ASSERT_FALSE(ConstruireReleve(ctx(), m_client, CleDate("01/01/04"), r));
    std::vector<std::string> lignes;
    for (const LigneReleve& l : r.lignes) {
        std::string texte;
        // Joining the cells lets one comparison check both order and content. The last cell is the
        // key: 01/02/05 gives 1050201, that is 105 for 2005 counted from 1900, then month and day.
        // The closing rows have 2000000 and 2000001, above these date keys.
        for (const std::string& c : CellulesReleve(l)) texte += c + "|";
        lignes.push_back(texte);
    }
    // B = balance - debits + credits of the rows taken: -75 - 155 + 270 = 40, the invoice before the start.
    EXPECT_EQ(lignes, (std::vector<std::string>{
                          "||SOLDE ANTERIEUR|40,00||||",
                          "01/02/05|D1|Don|30,00|30,00||1050201|",
                          "02/02/05|D2|Cotisation 2005|25,00||28/02/05|1050202|",
                          "03/02/05|V1|Cotisation 2005 - 2 : Règlement||10,00||1050203|",
                          "11/03/05|A1|Facture-6 : Acompte||150,00||1050311|",
                          "15/03/05|F1|Facture-1|100,00||15/04/05|1050315|",
                          "16/03/05|F2|Facture-2||20,00||1050316|",
                          "17/03/05|F3|Facture-3||0,00||1050317|",
                          "20/03/05|R1|Facture-1 : Recouvrement||60,00||1050320|",
                          "||Cumuls|195,00|270,00||2000000|",
                          "||SOLDE||75,00||2000001|",
                      }));
    EXPECT_DOUBLE_EQ(r.soldeAnterieur, 40.0);
    // The debit total includes the opening balance: 40 + 30 + 25 + 100 = 195, and 195 - 270 gives
    // back the stored -75.
    EXPECT_DOUBLE_EQ(r.totalDebit - r.totalCredit, -75.0);
}

TEST_F(Releve_, SansMouvementTroisLignesEtLaDateDeDepartProposee)
{
    Releve r;
    ASSERT_FALSE(ConstruireReleve(ctx(), m_client, CleDate("01/01/04"), r));
    ASSERT_EQ(r.lignes.size(), 3u);
    EXPECT_EQ(r.lignes[0].genre, LigneReleve::Genre::SoldeAnterieur);
    EXPECT_FALSE(r.lignes[0].cle);
    EXPECT_EQ(PremierJanvierPrecedent("10/03/26"), "01/01/25");
    // The two-digit year wraps from 00 to 99.
    EXPECT_EQ(PremierJanvierPrecedent("10/03/00"), "01/01/99");
    ctx().DateDuJour = "10/03/05";
    const std::vector<std::string> dates = DatesDebutReleve(ctx());
    // 1 January of the previous year, then the first of each month of the current year: 1 + 12 =
    // 13.
    ASSERT_EQ(dates.size(), 13u);
    EXPECT_EQ(dates[0], "01/01/04");
    EXPECT_EQ(dates[1], "01/01/05");
    EXPECT_EQ(dates[12], "01/12/05");
    EXPECT_EQ(TexteSoldeFinal(ctx(), 0.0).sens, "");
    EXPECT_EQ(TexteSoldeFinal(ctx(), -3.0).sens, "créditeur");
    // rfind with position 0 is a starts-with test, so what follows the amount is left open.
    EXPECT_EQ(TexteSoldeFinal(ctx(), 3.0).fin.rfind(" de 3,00", 0), 0u);
}
