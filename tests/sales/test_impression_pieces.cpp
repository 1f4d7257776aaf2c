// The printout of sales documents as data (cells, VAT summary, totals), the
// reprint range, the invoice's entry seen from the viewer, and the settings
// of the commercial dossier.
#include "sales/configuration_facturation.h"
#include "sales/impression_pieces.h"
#include "sales/piece_vente.h"
#include "sales/voir_pieces.h"

#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/dossier_commercial.h"
#include "storage/registre.h"
#include "support/dossier_factures.h"
#include "support/enregistrement_brut.h"
#include "support/epreuve_operation.h"
#include "support/exercices_exemple.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Builds a document line whose price includes tax. codeTVA, counted from 0, chooses the row of the
// VAT summary the line is added to, and taux is the rate used to take the tax out of the price.
// remise is a percentage, not an amount: 10 turns 12,00 into 10,80.
Enr_LignePieceVente lignePiece(const std::string& code, double prix, double quantite, double taux, uint8_t codeTVA,
                          double remise = 0.0)
{
    Enr_LignePieceVente l;
    l.CodeArticle = code;
    l.Designation = "Article " + code;
    l.PrixTTC = prix;
    l.Quantite = quantite;
    l.TauxTVA = taux;
    l.CodeTVA = codeTVA;
    l.Remise = remise;
    return l;
}

// The customer code, date, due date and document type are fixed because the tests compare the
// printed texts with them word for word. assujetti at 1 selects the layout before tax, 0 the one
// with tax included. The tests hand the lines to ComposerPieceVente themselves, so the range 1 to
// 3 need not match what is passed.
Enr_PieceVente entete(double total, double regle, uint8_t assujetti)
{
    Enr_PieceVente e;
    e.CodeClient = "C00012";
    e.TypeClient = "CLIENT         ";
    e.TypePiece = "FACTURE ABC";
    e.Date = "15/03/05";
    e.Echeance = "15/04/05";
    e.ModeReglement = "CHEQUE      ";
    e.PremiereLigne = 1;
    e.DerniereLigne = 3;
    e.TotalTTC = total;
    e.Regle = regle;
    e.AssujettiTVA = assujetti;
    return e;
}

} // namespace

class ImpressionPieces : public DossierFactures {};

// Each code's base and VAT are rounded once and the totals are the sums of the
// printed rows: 1.004 + 1.004 prints 1,00 twice and a total of 2,00, not 2,01.
TEST_F(ImpressionPieces, LeRecapitulatifTVAArrondiUneFoisEtSAdditionne)
{
    // The prices are chosen so that both codes reach the same base: 1.2048 / 1.2 and 1.05922 /
    // 1.055 are each 1.004. Their taxes are 0.2008 and 0.05522, which round to 0.20 and 0.06 and
    // add up to 0.26.
    const std::vector<Enr_LignePieceVente> lignes = {lignePiece("A", 1.2048, 1, 20, 0), lignePiece("B", 1.05922, 1, 5.5, 1),
                                                     lignePiece("NOTE", 0, 3, 20, 2)};
    const RecapitulatifTVA r = CalculerRecapitulatifTVA(lignes);
    EXPECT_DOUBLE_EQ(r.base[0], 1.00);
    EXPECT_DOUBLE_EQ(r.base[1], 1.00);
    EXPECT_DOUBLE_EQ(r.tva[0], 0.20);
    EXPECT_DOUBLE_EQ(r.tva[1], 0.06);
    EXPECT_DOUBLE_EQ(r.base[2], 0.0);   // the price-0 line counts nowhere
    EXPECT_DOUBLE_EQ(r.totalBase, 2.00);
    EXPECT_DOUBLE_EQ(r.totalTVA, 0.26);

    // The header's total agrees with the table, 2.00 + 0.26. Rows 0 to 4 of the table belong to
    // the VAT codes and row 5 to the totals; column 1 is the base, 2 the rate, 3 the VAT and 4 the
    // amount with tax.
    const PieceImprimee p = ComposerPieceVente(ctx(), 12, true, entete(2.26, 0, 1), lignes, {}, {});
    EXPECT_EQ(p.cellulesTVA[5][1], "2,00");
    EXPECT_EQ(p.cellulesTVA[5][3], "0,26");
    EXPECT_EQ(p.cellulesTVA[5][4], "2,26");
    EXPECT_EQ(p.cellulesTVA[0][2], "20,00%");
    // A code without any amount keeps its row but shows only its number. That holds even for code
    // 2, which does have a line, because the price of that line is 0.
    EXPECT_EQ(p.cellulesTVA[2], (std::array<std::string, 5>{"2", "", "", "", ""}));
    EXPECT_EQ(p.cellulesTVA[3][0], "3");
    EXPECT_TRUE(p.totalHT.starts_with("2,00"));
    EXPECT_TRUE(p.totalTVA.starts_with("0,26"));
}

// The VAT row of a code equals the VAT that the invoice's entry posted on its account.
TEST_F(ImpressionPieces, LaTVAImprimeeEgaleLaTVAComptabilisee)
{
    // Many small prices on one code expose a difference between rounding each line and rounding
    // the sum. The seven lines run from 0.37 to 1.03 and total 4.90 with tax, about 0.8167 of VAT
    // at 20%; the 5.5% line is 3 x 2.17 = 6.51, about 0.3394 of VAT.
    SaisieFacture s = nouvelle("DUPONT");
    for (int i = 0; i < 7; ++i) s.lignes.push_back(DossierFactures::ligne("A" + std::to_string(i), 1, 0.37 + i * 0.11));
    s.lignes.push_back(DossierFactures::ligne("R", 3, 2.17, "5.5"));
    const FactureEnregistree r = enregistrer(s);
    Enr_PieceVente e;
    std::vector<Enr_LignePieceVente> lignes;
    // The summary is calculated from the lines read back from the files, not from the typed ones,
    // so it sees the same prices and rates as a later printout of the invoice would.
    ASSERT_FALSE(LirePieceVente(ctx(), Fic_Factures, Fic_LignesFactures, r.numero, e, lignes));
    const RecapitulatifTVA recap = CalculerRecapitulatifTVA(lignes);
    double tva20 = 0, tva55 = 0;
    for (const Enr_LigneEcriture& l : lignesEcriture(r.ecriture)) {
        // Credit minus debit gives the net VAT of the account however many lines of the entry
        // carry it. The sum is rounded before the comparison to remove the residue left by adding
        // binary fractions.
        if (l.CompteG == m_tva20) tva20 += l.Credit - l.Debit;
        if (l.CompteG == m_tva55) tva55 += l.Credit - l.Debit;
    }
    EXPECT_DOUBLE_EQ(recap.tva[0], ArrondirCentimes(tva20));
    EXPECT_DOUBLE_EQ(recap.tva[1], ArrondirCentimes(tva55));
}

// The same three lines are composed in both layouts. The header's 24.6 is their sum with tax:
// 12.00 less 10% is 10.80, twice makes 21.60, and 1.20 x 2.5 adds 3.00.
TEST_F(ImpressionPieces, LesCellulesSuiventLaDispositionHTOuTTC)
{
    const std::vector<Enr_LignePieceVente> lignes = {lignePiece("LIVRE", 12.0, 2, 20, 0, 10), lignePiece("TRANSFER", 0, 1, 0, 0),
                                                     lignePiece("VIS", 1.2, 2.5, 20, 0)};
    const PieceImprimee ht = ComposerPieceVente(ctx(), 12, true, entete(24.6, 0, 1), lignes, {"Merci", "A bientôt"}, {});
    EXPECT_EQ(ht.titre, "FACTURE ABC-12");
    EXPECT_EQ(ht.texteCodeClient, "Votre code client : C00012");
    EXPECT_EQ(ht.texteDate, "Date de ce document : 15/03/05");
    EXPECT_EQ(ht.enteteLignes[2], "PU HT");
    EXPECT_EQ(ht.enteteLignes[6], "Mt HT");
    // Before tax, the unit price is 12 / 1.2 = 10.00, the 10% discount brings it to 9.00, and two
    // of them make 18.00. The last cell is the VAT code. A whole quantity prints without decimals,
    // while 2.5 prints as "2,50".
    EXPECT_EQ(ht.lignes[0], (std::array<std::string, 8>{"LIVRE", "Article LIVRE", "10,00", "10,00", "9,00", "2", "18,00", "0"}));
    // A line at price 0 keeps its code, text and quantity, but its price, amount and VAT code
    // cells are blank. It can therefore carry a remark or a transfer without printing zeros.
    EXPECT_EQ(ht.lignes[1], (std::array<std::string, 8>{"TRANSFER", "Article TRANSFER", "", "", "", "1", "", ""}));
    EXPECT_EQ(ht.lignes[2][3], "");   // no discount: both discount cells empty
    EXPECT_EQ(ht.lignes[2][4], "");
    EXPECT_EQ(ht.lignes[2][5], "2,50");
    EXPECT_EQ(ht.notePied, "Merci\r\nA bientôt");
    EXPECT_EQ(ht.echeance, "Echéance de règlement : 15/04/05");
    // Nothing has been paid, so the text for the amount paid stays empty while the due date is
    // shown.
    EXPECT_TRUE(ht.verse.empty());

    const PieceImprimee ttc = ComposerPieceVente(ctx(), 12, true, entete(24.6, 0, 0), lignes, {}, {});
    EXPECT_EQ(ttc.enteteLignes[2], "PU TTC");
    EXPECT_EQ(ttc.lignes[0][2], "12,00");
    EXPECT_EQ(ttc.lignes[0][4], "10,80");
    EXPECT_EQ(ttc.lignes[0][6], "21,60");
    // The summary and the totals do not depend on the layout.
    EXPECT_EQ(ttc.cellulesTVA, ht.cellulesTVA);
    EXPECT_EQ(ttc.totalHT, ht.totalHT);
    EXPECT_EQ(ttc.netAPayer, ht.netAPayer);

    // Paid in full: no due date; an order never shows one.
    EXPECT_TRUE(ComposerPieceVente(ctx(), 12, true, entete(24.6, 24.6, 1), lignes, {}, {}).echeance.empty());
    // A part payment, 10 out of 24.60, is what fills the text for the amount paid.
    EXPECT_FALSE(ComposerPieceVente(ctx(), 12, true, entete(24.6, 10, 1), lignes, {}, {}).verse.empty());
    EXPECT_TRUE(ComposerPieceVente(ctx(), 12, false, entete(24.6, 0, 1), lignes, {}, {}).echeance.empty());
    // "Total TTC" is the stored total even when the table's sum differs by a cent.
    EXPECT_TRUE(ComposerPieceVente(ctx(), 12, true, entete(24.61, 0, 1), lignes, {}, {}).totalTTC.starts_with("24,61"));
}

TEST_F(ImpressionPieces, PagesEtCheminsDesPieces)
{
    EXPECT_EQ(NombrePagesPiece(1, 20), 1);
    EXPECT_EQ(NombrePagesPiece(1, 21), 2);
    EXPECT_EQ(NombrePagesPiece(5, 404), 20);
    // The suffix of the dossier becomes a folder above "Factures", which keeps the PDFs of
    // different dossiers apart even when their invoice numbers are the same.
    ctx().SuffixeDossier = "DEM";
    const auto pdf = CheminPdfPiece(ctx(), true, 12);
    EXPECT_EQ(pdf.filename(), "Facture ABC 12.pdf");
    EXPECT_EQ(pdf.parent_path().filename(), "Factures");
    EXPECT_EQ(pdf.parent_path().parent_path().filename(), "DEM");
    EXPECT_EQ(CheminPdfPiece(ctx(), false, 3).filename(), "Commande ABC 3.pdf");
}

// The two bounds may be typed in either order and come back sorted: "12" and "5" give 5 to 12. An
// empty or unreadable box gives message 200. A number outside 1 to 12 gives 205 for invoices and
// 207 for orders.
TEST_F(ImpressionPieces, PlageDeReedition)
{
    struct Cas {
        const char* premier;
        const char* second;
        bool facture;
        int message;
        // The box at fault, 1 for the first and 2 for the second. It follows the order of typing,
        // not the sorted range.
        int champ;
        int de, a;
    };
    const Cas cas[] = {
        {"12", "5", true, 0, 0, 5, 12},  {"5", "12", true, 0, 0, 5, 12}, {"12", "12", true, 0, 0, 12, 12},
        {"", "5", true, 200, 1, 0, 0},   {"5", "x", true, 200, 2, 0, 0}, {"0", "5", true, 205, 1, 0, 0},
        {"5", "13", true, 205, 2, 0, 0}, {"13", "5", false, 207, 1, 0, 0},
    };
    for (const Cas& c : cas) {
        PlageReedition p;
        const auto refus = LirePlageReedition(c.premier, c.second, 12, c.facture, p);
        SCOPED_TRACE(std::string(c.premier) + " - " + c.second);
        if (c.message == 0) {
            ASSERT_FALSE(refus);
            EXPECT_EQ(p.premier, c.de);
            EXPECT_EQ(p.dernier, c.a);
        } else {
            ASSERT_TRUE(refus);
            EXPECT_EQ(refus->message, c.message);
            EXPECT_EQ(refus->champ, c.champ);
        }
    }
}

// The number box: "007" is invoice 7; the limits are refused with their messages.
TEST_F(ImpressionPieces, NumeroDUnePieceAVoir)
{
    // LireNumeroPiece returns the message number, with 0 meaning accepted, and hands the number
    // back through n. The value of n is checked only after an accepted input.
    int n = 0;
    EXPECT_EQ(LireNumeroPiece("007", 12, true, n), 0);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(LireNumeroPiece("12345", 32767, true, n), 0);
    EXPECT_EQ(n, 12345);
    EXPECT_EQ(LireNumeroPiece("", 12, true, n), 200);
    EXPECT_EQ(LireNumeroPiece("13", 12, true, n), 205);
    EXPECT_EQ(LireNumeroPiece("0", 12, false, n), 207);
}

// An invoice of an earlier year shows the lines of its entry, read from that
// year's files while a later year is current.
TEST_F(ImpressionPieces, LEcritureDUneFactureDUnExerciceAnterieur)
{
    SaisieFacture s = nouvelle("DUPONT");
    s.lignes.push_back(DossierFactures::ligne("A", 2, 6.0));
    const FactureEnregistree r = enregistrer(s);
    // Creating year 2 makes it the current one, so the invoice's entry can no longer be found by
    // looking in the current year alone. The date 15/03/05 is what leads back to year 1.
    CreerExerciceExemple(ctx(), 2, "01/01/06", "31/12/06");
    ASSERT_EQ(ctx().NumeroExercice, 2);

    EcritureFactureVue vue;
    ASSERT_FALSE(LireEcritureFactureVue(ctx(), r.numero, "15/03/05", vue));
    ASSERT_TRUE(vue.trouvee);
    EXPECT_EQ(vue.exercice, 1);
    EXPECT_EQ(vue.etiquette, "Ecriture n° " + std::to_string(r.ecriture) + " du 15/03/05 de l'exercice 1 du 01/01/05 au 31/12/05");
    // Three lines make up the entry of this one-rate invoice, and the first is the customer's
    // account, debited with 2 x 6.00 = 12.00.
    ASSERT_EQ(vue.lignes.size(), 3u);
    EXPECT_EQ(vue.lignes[0].compteG, "411");
    EXPECT_DOUBLE_EQ(vue.lignes[0].debit, 12.0);

    // No year encloses the date: nothing, and no failure.
    ASSERT_FALSE(LireEcritureFactureVue(ctx(), r.numero, "15/03/09", vue));
    EXPECT_FALSE(vue.trouvee);
}

// Prepares settings that AppliquerConfiguration accepts as they stand. Each refusal test then
// changes a copy in one respect, so the refusal can only come from that change.
class ConfigurationVentes : public DossierFactures {
protected:
    void SetUp() override
    {
        DossierFactures::SetUp();
        ASSERT_FALSE(LireConfiguration(ctx(), m_saisie));
        // A complete setting: every account, sector and journal box filled.
        for (std::size_t i = 0; i < 5; ++i) {
            // The five codes must differ from one another, since two equal codes are refused. The
            // first five accounts go with them, one for each code.
            m_saisie.codesTVA[i] = "T" + std::to_string(i);
            m_saisie.tauxTVA[i] = "5,5";
            m_saisie.comptes[i] = "445711";
        }
        // Only the boxes still empty receive 411; accounts read from the dossier keep their
        // values.
        for (std::string& c : m_saisie.comptes)
            if (c.empty()) c = "411";
        for (std::string& c : m_saisie.secteurs) c = "PR";
        for (std::string& j : m_saisie.journaux) j = "VT";
        for (std::string& m : m_saisie.montants) m = "0";
    }
    SaisieConfiguration m_saisie;
};

// Stopped after each of its writes, or met by a failure of the disk at each
// of its calls, the save of the settings writes the commercial dossier, the
// footer note and the association settings all or none, said as it is; said
// failed, the settings in memory are those of the files.
TEST_F(ConfigurationVentes, ArreteOuEnPanneUnOKEstEntierOuAbsent)
{
    ecrireTexteBrut(CheminFichier(ctx(), Fic_NotePiedDeFacture), "Ancienne note\r\n");
    m_saisie.montants[1] = "-5";
    m_saisie.couleurFond = Rgb(1, 2, 3);
    // d and a are working copies: AppliquerConfiguration checks the input and fills them, and only
    // EnregistrerConfiguration carries them to the files and to the settings in memory.
    Enr_DossierCommercial d = ctx().DossierCommercialCourant;
    Enr_ConfigAssociation a = ctx().ConfigAssociationCourante;
    ASSERT_FALSE(AppliquerConfiguration(ctx(), m_saisie, d, a));
    const BilanEpreuve bilan = EprouverOperation(
        ctx(), {[&](Contexte& c) {
                    // An empty Resultat means success, so !r is true when the save went through.
                    // Each comparison must then hold exactly in that case: new values after a
                    // success, the former ones after a failure.
                    const Resultat r = EnregistrerConfiguration(c, d, a, "Ligne un\nLigne deux");
                    EXPECT_EQ(c.DossierCommercialCourant.CouleurFond == Rgb(1, 2, 3), !r);
                    EXPECT_EQ(c.ConfigAssociationCourante.MontantsDefaut[1] == -5.0, !r);
                    return r;
                },
                [](Contexte& c) {
                    // Reloads the dossier and opens commercial dossier 1 again, so that the
                    // settings in memory come from what the files hold.
                    ChargerDossierExemple(c);
                    c.NumeroDossierCommercial = 1;
                    ASSERT_FALSE(OuvrirDossierCommercial(c));
                },
                [](Contexte&) {}});
    EXPECT_GE(bilan.ecritures, 3);
}

// Each refusal must name the tab, the message, the kind of box and the index within that kind,
// since the window needs them to lead the user to the box. The tab depends on the index as well as
// the kind: account 4 is on tab 4, account 7 on tab 3, account 12 on tab 2 and account 17 on tab
// 5.
TEST_F(ConfigurationVentes, LesRefusDuOK)
{
    struct Cas {
        const char* nom;
        std::function<void(SaisieConfiguration&)> changer;
        int onglet, message;
        ChampConfiguration champ;
        int index;
    };
    using C = ChampConfiguration;
    // With two codes emptied, the refusal falls on the second, index 3. A rate has separate
    // messages for unreadable (200) and above 90 (75), whereas an amount gives 13 for both. In the
    // footer note a final line break counts as the start of a third line, so "a\nb\n" is refused.
    const Cas cas[] = {
        {"deux codes vides", [](auto& s) { s.codesTVA[1] = ""; s.codesTVA[3] = ""; }, 4, 76, C::CodeTVA, 3},
        {"taux illisible", [](auto& s) { s.tauxTVA[2] = "abc"; }, 4, 200, C::TauxTVA, 2},
        {"taux 90,01", [](auto& s) { s.tauxTVA[0] = "90,01"; }, 4, 75, C::TauxTVA, 0},
        {"compte TVA", [](auto& s) { s.comptes[4] = "999"; }, 4, 10, C::Compte, 4},
        {"compte de règlement", [](auto& s) { s.comptes[7] = ""; }, 3, 10, C::Compte, 7},
        {"compte clients", [](auto& s) { s.comptes[10] = "999"; }, 5, 10, C::Compte, 10},
        {"compte d'un type de don", [](auto& s) { s.comptes[12] = "999"; }, 2, 10, C::Compte, 12},
        {"compte des membres", [](auto& s) { s.comptes[17] = "999"; }, 5, 10, C::Compte, 17},
        {"secteur de règlement", [](auto& s) { s.secteurs[1] = "ZZ"; }, 3, 12, C::Secteur, 1},
        {"secteur des membres", [](auto& s) { s.secteurs[12] = ""; }, 5, 12, C::Secteur, 12},
        {"secteur d'un type", [](auto& s) { s.secteurs[8] = "ZZ"; }, 2, 12, C::Secteur, 8},
        {"journal de règlement vide", [](auto& s) { s.journaux[2] = ""; }, 3, 36, C::Journal, 2},
        {"journal des dons", [](auto& s) { s.journaux[6] = "ZZ"; }, 5, 36, C::Journal, 6},
        {"note de trois lignes", [](auto& s) { s.notePied = "a\nb\nc"; }, 0, 60, C::NotePied, 0},
        {"saut final après deux lignes", [](auto& s) { s.notePied = "a\nb\n"; }, 0, 60, C::NotePied, 0},
        {"montant trop grand", [](auto& s) { s.montants[3] = "1000000000"; }, 2, 13, C::Montant, 3},
        {"montant illisible", [](auto& s) { s.montants[0] = "x"; }, 2, 13, C::Montant, 0},
        {"compte analytique inconnu", [](auto& s) { s.analytiques[5] = "ZZZ"; }, 2, 9, C::CompteA, 5},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // A fresh copy for each case keeps one change from reaching the next.
        SaisieConfiguration s = m_saisie;
        c.changer(s);
        Enr_DossierCommercial d = ctx().DossierCommercialCourant;
        Enr_ConfigAssociation a = ctx().ConfigAssociationCourante;
        const auto refus = AppliquerConfiguration(ctx(), s, d, a);
        ASSERT_TRUE(refus);
        EXPECT_EQ(refus->onglet, c.onglet);
        EXPECT_EQ(refus->message, c.message);
        EXPECT_EQ(refus->champ, c.champ);
        EXPECT_EQ(refus->index, c.index);
    }
}

TEST_F(ConfigurationVentes, UnOKCompletEcritLesTroisFichiers)
{
    // 90 is the highest rate accepted; 90,01 is refused. A negative default amount is accepted
    // too.
    m_saisie.tauxTVA[0] = "90";
    m_saisie.montants[1] = "-5";
    m_saisie.notePied = "Ligne un\nLigne deux";
    m_saisie.typeFactures = "";
    m_saisie.typeCommandes = "";
    m_saisie.couleurFond = Rgb(1, 2, 3);
    Enr_DossierCommercial d = ctx().DossierCommercialCourant;
    Enr_ConfigAssociation a = ctx().ConfigAssociationCourante;
    ASSERT_FALSE(AppliquerConfiguration(ctx(), m_saisie, d, a));
    // The empty document types are replaced by their defaults in the input itself, which is why
    // AppliquerConfiguration needs to be able to modify it.
    EXPECT_EQ(m_saisie.typeFactures, "FACTURE ABC");
    EXPECT_EQ(m_saisie.typeCommandes, "COMMANDE ABC");
    EXPECT_DOUBLE_EQ(d.CodesTVA[0].Taux, 90.0);
    EXPECT_DOUBLE_EQ(a.MontantsDefaut[1], -5.0);
    // The checks touched only the copies.
    EXPECT_NE(ctx().DossierCommercialCourant.CouleurFond, Rgb(1, 2, 3));

    ASSERT_FALSE(EnregistrerConfiguration(ctx(), d, a, m_saisie.notePied));
    EXPECT_EQ(ctx().DossierCommercialCourant.CouleurFond, Rgb(1, 2, 3));
    // The file holds CRLF line ends and one after the last line. Reading must drop that last one,
    // as checked below, or a two-line note would come back as three lines and be refused at the
    // next OK.
    EXPECT_EQ(lireTexteBrut(CheminFichier(ctx(), Fic_NotePiedDeFacture)), "Ligne un\r\nLigne deux\r\n");
    Enr_DossierCommercial relu;
    // The records are read from the files themselves, because the settings in memory were already
    // updated and would prove nothing about the disk.
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_DossiersCommerciaux));
    ASSERT_FALSE(ctx().fichier(Fic_DossiersCommerciaux).lire(ctx().NumeroDossierCommercial, relu));
    FermerFichier(ctx(), Fic_DossiersCommerciaux);
    EXPECT_EQ(droiteSansBlancs(relu.TypeFactureDefaut), "FACTURE ABC");
    EXPECT_EQ(relu.CouleurFond, Rgb(1, 2, 3));
    Enr_ConfigAssociation ca;
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_ConfigAssociation));
    ASSERT_FALSE(ctx().fichier(Fic_ConfigAssociation).lire(1, ca));
    FermerFichier(ctx(), Fic_ConfigAssociation);
    EXPECT_DOUBLE_EQ(ca.MontantsDefaut[1], -5.0);
    // No temporary file may remain in the dossier once the save has succeeded.
    for (const auto& e : std::filesystem::directory_iterator(ctx().CheminDossier))
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();

    // Read back as the window shows it.
    SaisieConfiguration lu;
    ASSERT_FALSE(LireConfiguration(ctx(), lu));
    EXPECT_EQ(lu.notePied, "Ligne un\nLigne deux");
    EXPECT_EQ(lu.tauxTVA[0], "90,00");
}
