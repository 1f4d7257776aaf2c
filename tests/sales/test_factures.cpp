/*
 * Tests invoices, from the arithmetic of one grid line up to the files a save changes. A
 * SaisieFacture is filled with text cells, then EnregistrerFacture turns it into a header, lines,
 * a ledger entry, a customer balance and stock movements. Credit notes and modifications take the
 * same path after ChargerFacture, with PreparerContrepassation or PreparerModification called
 * between loading and saving. Refusals are checked by comparing the dossier's files before and
 * after. Amounts include tax unless the customer's category is 2 or 3.
 */
#include "sales/facture.h"
#include "sales/facture_commandes.h"
#include "sales/facture_lignes.h"
#include "sales/piece_vente.h"

#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptabilisation.h"
#include "ledger/comptes.h"
#include "sales/articles.h"
#include "sales/facture_recherche.h"
#include "ledger/soldes.h"
#include "ledger/soldes_exercice.h"
#include "parties/clients.h"
#include "parties/notes_client.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"
#include "ledger/dossier_commercial.h"
#include "support/dossier_factures.h"
#include "support/numeros_codes.h"
#include "support/plan_lu.h"
#include "support/epreuve_operation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

// One expected line of a ledger entry. The account is given by its index in the chart, not by its
// number.
struct LigneAttendue {
    int16_t compteG;
    double debit;
    double credit;
};

// Every file of the dossier folder, by name, with its bytes.
std::map<std::string, std::string> photo(const fs::path& dossier)
{
    std::map<std::string, std::string> r;
    // Only regular files directly in the folder are taken; subfolders are not entered.
    for (const auto& e : fs::directory_iterator(dossier))
        if (e.is_regular_file()) r[e.path().filename().string()] = lireTexteBrut(e.path());
    return r;
}

} // namespace

// ---- the line editors and totals ----

TEST(LignesFacture, LesEditeursRamenentAZeroCeQuIlsRefusent)
{
    // Each editor returns the value read and a flag telling whether the text was refused and
    // replaced by 0. Quantities and prices accept negatives, as credit notes need; discounts and
    // weights do not. Quantity 999,99 passes and 1000 is refused; a price of 1000000 is refused.
    struct Cas { ValeurEditeur (*editeur)(std::string_view); const char* texte; double valeur; bool zero; };
    const Cas cas[] = {
        {RemiseEditee, "150", 0, true},   {RemiseEditee, "-1", 0, true},    {RemiseEditee, "12,5", 12.5, false},
        {QuantiteEditee, "1000", 0, true}, {QuantiteEditee, "-2", -2, false}, {QuantiteEditee, "999,99", 999.99, false},
        {QuantiteEditee, "abc", 0, true}, {PrixEdite, "1000000", 0, true},  {PrixEdite, "-999999", -999999, false},
        {PoidsEdite, "-5", 0, true},      {PoidsEdite, "250", 250, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.texte);
        const ValeurEditeur v = c.editeur(c.texte);
        EXPECT_EQ(v.valeur, c.valeur);
        EXPECT_EQ(v.remiseAZero, c.zero);
    }
}

// The arguments are quantity, discount in percent and price. 3 x 400000 = 1200000 passes the
// limit, so the line is recalculated with a quantity of 0 and the call returns false. In the
// ordinary case 2 x 10 less 10 % gives 18.
TEST(LignesFacture, UnMontantDUnMillionRemetLaQuantiteAZero)
{
    EXPECT_TRUE(CalculerMontantLigne(3, 0, 400000).tropGrand);
    LigneFacture l;
    l.cellule(kColQuantite) = "3";
    l.cellule(kColRemise) = "0%";
    l.cellule(kColPrix) = "400000";
    EXPECT_FALSE(RecalculerLigne(l));
    EXPECT_EQ(l.cellule(kColQuantite), "0,00");
    EXPECT_EQ(l.cellule(kColMontant), "0,00");
    EXPECT_EQ(CalculerMontantLigne(2, 10, 10).montant, 18.0);
}

// The total is the sum of the amounts as the grid shows them.
TEST(LignesFacture, LeTotalEstLaSommeDesMontantsArrondis)
{
    // 3.33 x 0.10 = 0.333 shows as 0,33, so three lines make 0.99, whereas adding the unrounded
    // amounts would give 0.999 and print as 1,00.
    std::vector<LigneFacture> lignes(3);
    for (LigneFacture& l : lignes) {
        l.cellule(kColQuantite) = "3,33";
        l.cellule(kColRemise) = "0%";
        l.cellule(kColPrix) = "0,10";
        l.cellule(kColPoids) = "10";
        RecalculerLigne(l);
        EXPECT_EQ(l.cellule(kColMontant), "0,33");
    }
    // A weight that cannot be read counts as 0, so the mass is that of the first two lines: 2 x
    // 3.33 x 10 = 66.6.
    lignes[2].cellule(kColPoids) = "x";
    EXPECT_DOUBLE_EQ(CalculerTotalPiece(lignes), 0.99);
    EXPECT_DOUBLE_EQ(MasseFacture(lignes), 66.6);
}

TEST(LignesFacture, LAllocationReutiliseOuAjouteEnFin)
{
    // The range returned is empty in each case, its last line being the first minus 1. Only the
    // count tells how many lines were reserved: when 4 lines do not fit in 11 to 12, the range
    // starts at 21 and the count goes from 20 to 24.
    struct Cas { int32_t premiere, derniere, n, compte; PlageLignes attendue; int32_t compteApres; };
    const Cas cas[] = {
        {11, 14, 2, 20, {11, 10}, 20},   // shorter: same start
        {11, 14, 4, 20, {11, 10}, 20},   // same length
        {11, 12, 4, 20, {21, 20}, 24},   // longer: new range at the end
        {21, 20, 3, 20, {21, 20}, 23},   // new document
        {21, 20, 0, 20, {21, 20}, 20},   // no line: empty range
    };
    for (const Cas& c : cas) {
        // The count is both read and updated by the call, so each case works on its own copy.
        int32_t compte = c.compte;
        const PlageLignes p = AllouerLignesPiece(c.premiere, c.derniere, c.n, compte);
        EXPECT_EQ(p.premiere, c.attendue.premiere);
        EXPECT_EQ(p.derniere, c.attendue.derniere);
        EXPECT_EQ(compte, c.compteApres);
    }
}

class Factures : public DossierFactures {
protected:
    // Lines are compared in order, so the customer, VAT, sales and rounding sequence is part of
    // what is checked. The size is asserted first because the loop indexes both lists.
    void verifierEcriture(int32_t n, const std::vector<LigneAttendue>& attendues)
    {
        const std::vector<Enr_LigneEcriture> lignes = lignesEcriture(n);
        ASSERT_EQ(lignes.size(), attendues.size());
        for (std::size_t k = 0; k < lignes.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(lignes[k].CompteG, attendues[k].compteG);
            EXPECT_DOUBLE_EQ(lignes[k].Debit, attendues[k].debit);
            EXPECT_DOUBLE_EQ(lignes[k].Credit, attendues[k].credit);
            // Each line must point back to the entry that owns it.
            EXPECT_EQ(lignes[k].Ecriture, n);
        }
    }
    // Loads the header together with its lines, so a header whose line range cannot be read fails
    // here too.
    Enr_PieceVente entete(int16_t n)
    {
        Enr_PieceVente e;
        std::vector<Enr_LignePieceVente> l;
        EXPECT_FALSE(LirePieceVente(ctx(), Fic_Factures, Fic_LignesFactures, n, e, l));
        return e;
    }
    Enr_Client client(int16_t n)
    {
        Enr_Client c;
        EXPECT_FALSE(LireClient(ctx(), n, c));
        return c;
    }
};

// 10.00 including 5.5 % VAT: 10 / 1.055 = 9.4787, rounded to 9.48, and the tax of 0.5213 is
// rounded to 0.52. The two add up to 10.00, so no rounding line appears.
TEST_F(Factures, UneLigneA5Virgule5PasseClientVenteEtTVA)
{
    ajouterArticle("LIVRE", 10.0, 1, 5.0);
    SaisieFacture s = nouvelle("DUPONT");
    s.lignes = {ligne("LIVRE", 1, 10.0, "5.5")};
    // Notes typed before the customer exists follow it.
    ecrireTexteBrut(CheminNoteClient(ctx(), "New"), "notes\r\n");
    const FactureEnregistree r = enregistrer(s);

    EXPECT_EQ(r.numero, 1);
    EXPECT_TRUE(r.nouveauClient);
    EXPECT_TRUE(r.indexATrier);
    verifierEcriture(r.ecriture, {{exemple::kClients, 10.0, 0}, {m_tva55, 0, 0.52}, {m_707, 0, 9.48}});
    Enr_Ecriture e;
    ASSERT_FALSE(ctx().fichier(Fic_Ecritures).lire(r.ecriture, e));
    // The piece number is "F" and the invoice number, padded with blanks to six characters.
    EXPECT_EQ(e.Piece, "F1    ");
    EXPECT_EQ(droiteSansBlancs(e.Libelle), "-ABC- FACTURE ABC-1");
    EXPECT_EQ(e.Journal, exemple::kVT);
    EXPECT_EQ(e.Periode, 3);

    const Enr_PieceVente h = entete(1);
    EXPECT_DOUBLE_EQ(h.TotalTTC, 10.0);
    EXPECT_EQ(h.Client, r.client);
    EXPECT_EQ(droiteSansBlancs(h.TypeClient), "CLIENT ABC");
    const Enr_Client c = client(r.client);
    EXPECT_EQ(c.Code, "DUPONT");
    EXPECT_DOUBLE_EQ(c.Solde, 10.0);
    EXPECT_EQ(NumeroClientLu(ctx(), "DUPONT"), r.client);
    EXPECT_TRUE(fs::exists(CheminNoteClient(ctx(), "DUPONT")));
    EXPECT_DOUBLE_EQ(article(1).Stock, 4.0);
}

// Each cell is rounded once; the customer's cell holds the total and the
// difference goes to 7588.
TEST_F(Factures, DeuxLignesSurDeuxComptesLaissentUnCentimeSur7588)
{
    // Each line of 1.00 gives 0.8333 before tax, rounded to 0.83 on its own sales account. The VAT
    // of both, 0.3333, goes to one account as 0.33. The credits reach 1.99 against a debit of
    // 2.00, hence 0.01 on 7588.
    SaisieFacture s = nouvelle("DUPONT");
    s.lignes = {ligne("A", 1, 1.0, "20", "707"), ligne("B", 1, 1.0, "20", "7071")};
    const FactureEnregistree r = enregistrer(s);
    verifierEcriture(r.ecriture, {{exemple::kClients, 2.0, 0},
                                  {m_tva20, 0, 0.33},
                                  {m_707, 0, 0.83},
                                  {m_7071, 0, 0.83},
                                  {m_7588, 0, 0.01}});
    // Two new codes: two articles on the suspense account but for the category used.
    EXPECT_EQ(ctx().NombreArticles, 2);
    // B is created with 7071 in category 0, the one used by this invoice; category 3 receives the
    // suspense account 47180000.
    EXPECT_EQ(article(2).Comptes[0], m_7071);
    EXPECT_EQ(article(2).Comptes[3], IndexCompteGLu(ctx(), 47180000));
}

// 12.25 × 0.50 is 6.125: the sale and the customer round alike, on an
// invoice and on its credit note, so neither needs a rounding line.
TEST_F(Factures, UnDemiCentimeSArrondiPareilAuDebitEtAuCredit)
{
    SaisieFacture s = nouvelle("DUPONT");
    s.lignes = {ligne("A", 0.5, 12.25, "EXO")};
    const FactureEnregistree r = enregistrer(s);
    EXPECT_DOUBLE_EQ(r.total, 6.13);
    verifierEcriture(r.ecriture, {{exemple::kClients, 6.13, 0}, {m_707, 0, 6.13}});

    // The negated amount of -6.125 must round to -6.13, away from zero like the invoice. Rounding
    // to -6.12 would leave a cent between the two documents.
    SaisieFacture avoir;
    ASSERT_FALSE(ChargerFacture(ctx(), 1, avoir));
    PreparerContrepassation(ctx(), avoir);
    const FactureEnregistree ra = enregistrer(avoir);
    verifierEcriture(ra.ecriture, {{exemple::kClients, 0, 6.13}, {m_707, 6.13, 0}});
}

// A credit note is a new invoice with negated quantities, not a change to the first one. The stock
// goes 10, 8, then back to 10, and the customer's balance returns to 0.
TEST_F(Factures, LAvoirNieLesQuantitesSousLeNumeroSuivantEtRendLeStock)
{
    const int16_t art = ajouterArticle("STYLO", 10.0, 0, 10.0);
    SaisieFacture s = nouvelle("DUPONT");
    s.lignes = {ligne("STYLO", 2, 10.0)};
    const FactureEnregistree r = enregistrer(s);
    EXPECT_DOUBLE_EQ(article(art).Stock, 8.0);

    SaisieFacture avoir;
    ASSERT_FALSE(ChargerFacture(ctx(), 1, avoir));
    PreparerContrepassation(ctx(), avoir);
    // The number is already the next free one before the save, so invoice 1 is not overwritten.
    EXPECT_EQ(avoir.numero, 2);
    EXPECT_EQ(avoir.lignes[0].cellule(kColQuantite), "-2,00");
    EXPECT_EQ(avoir.lignes[0].cellule(kColMontant), "-20,00");
    const FactureEnregistree ra = enregistrer(avoir);

    EXPECT_EQ(ra.numero, 2);
    EXPECT_NE(ra.ecriture, r.ecriture);
    EXPECT_DOUBLE_EQ(entete(2).TotalTTC, -20.0);
    EXPECT_DOUBLE_EQ(entete(1).TotalTTC, 20.0);
    EXPECT_DOUBLE_EQ(article(art).Stock, 10.0);
    EXPECT_DOUBLE_EQ(client(r.client).Solde, 0.0);
    // Debit and credit change sides instead of carrying negative amounts: 20 / 1.2 = 16.67 of
    // sales and 3.33 of VAT are now debited.
    verifierEcriture(ra.ecriture, {{exemple::kClients, 0, 20.0}, {m_tva20, 3.33, 0}, {m_707, 16.67, 0}});
}

// A modified invoice keeps its number, entry and piece; its lines stay in
// their range when they fit and move to the end when they do not; the
// balances it leaves are those a rebuild gives.
TEST_F(Factures, LaModificationGardeOuDeplaceSaPlageEtSonEcriture)
{
    const int16_t art = ajouterArticle("A", 1.0, 0, 0.0);
    SaisieFacture s = nouvelle("DUPONT");
    s.lignes = {ligne("A", 1, 1.0), ligne("A", 1, 2.0), ligne("A", 1, 3.0), ligne("A", 1, 4.0)};
    const FactureEnregistree r = enregistrer(s);
    SaisieFacture autre = nouvelle("MARTIN");
    autre.lignes = {ligne("A", 1, 5.0)};
    (void)enregistrer(autre);

    // The order of the calls matters: the invoice is loaded, tied to its existing entry by
    // PreparerModification, and only then given new lines and saved. sansEcriture starts as true
    // so that the call has to clear it.
    const auto modifier = [&](std::vector<LigneFacture> lignes) {
        SaisieFacture m;
        EXPECT_FALSE(ChargerFacture(ctx(), 1, m));
        bool sansEcriture = true;
        EXPECT_FALSE(PreparerModification(ctx(), m, sansEcriture));
        EXPECT_FALSE(sansEcriture);
        EXPECT_EQ(m.numeroEcriture, r.ecriture);
        m.lignes = std::move(lignes);
        return enregistrer(m);
    };
    const FactureEnregistree r2 = modifier({ligne("A", 1, 4.0), ligne("A", 1, 6.0)});
    EXPECT_EQ(r2.ecriture, r.ecriture);
    // Two lines fit in the old range 1 to 4, so the invoice keeps its start and ends at 2.
    EXPECT_EQ(entete(1).PremiereLigne, 1);
    EXPECT_EQ(entete(1).DerniereLigne, 2);
    EXPECT_DOUBLE_EQ(client(r.client).Solde, 10.0);   // same total, same balance
    // The old lines go back to stock before the new ones leave it: -4 for the first save and -1
    // for MARTIN make -5, then + 4 - 2 gives -3.
    EXPECT_DOUBLE_EQ(article(art).Stock, -3.0);

    (void)modifier({ligne("A", 1, 1.0), ligne("A", 1, 1.0), ligne("A", 2, 1.0), ligne("A", 1, 1.0)});
    EXPECT_EQ(entete(1).PremiereLigne, 6);
    EXPECT_EQ(entete(1).DerniereLigne, 9);
    EXPECT_EQ(ctx().NombreLignesFactures, 9);
    EXPECT_DOUBLE_EQ(client(r.client).Solde, 5.0);
    // From -3, the 2 pieces of the previous version come back and the 5 new ones go out: -3 + 2 -
    // 5 = -6.
    EXPECT_DOUBLE_EQ(article(art).Stock, -6.0);
    // Two invoices and two modifications leave two entries, since a modification rewrites the
    // entry it already has.
    EXPECT_EQ(ctx().NombreEcritures, 2);
    Enr_Ecriture e;
    ASSERT_FALSE(ctx().fichier(Fic_Ecritures).lire(r.ecriture, e));
    EXPECT_EQ(e.Piece, "F1    ");

    // Reads the whole balance file as doubles, before and after the rebuild, so that the
    // comparison covers each slot and not just the accounts used here.
    const auto soldes = [&] {
        std::string o;
        const FichierDonnees& f = ctx().fichier(Fic_SoldesGeneraux);
        EXPECT_FALSE(f.lireBloc(1, NombreEnregistrementsDe(f), o));
        std::vector<double> v(o.size() / 8);
        std::memcpy(v.data(), o.data(), v.size() * 8);
        return v;
    };
    std::vector<double> avant = soldes();
    ASSERT_FALSE(ReconstruireSoldes(ctx()));
    std::vector<double> apres = soldes();
    avant.resize(std::max(avant.size(), apres.size()));   // slots past the end read as 0
    apres.resize(avant.size());
    for (std::size_t k = 0; k < avant.size(); ++k) EXPECT_NEAR(apres[k], avant[k], 1e-9) << "slot " << k;
}

TEST_F(Factures, UneEcritureLettreeOuValideeEmpecheLaModification)
{
    SaisieFacture s = nouvelle("DUPONT");
    s.lignes = {ligne("A", 1, 10.0)};
    const FactureEnregistree r = enregistrer(s);
    const std::vector<Enr_LigneEcriture> lignes = lignesEcriture(r.ecriture);
    Enr_Ecriture e;
    ASSERT_FALSE(ctx().fichier(Fic_Ecritures).lire(r.ecriture, e));

    // The matching letters are put on the first line of the entry, the customer's. The refusal
    // must name the account and the letters, without their trailing blank.
    Enr_LigneEcriture lettree = lignes[0];
    lettree.Lettrage = "AB ";
    ASSERT_FALSE(ctx().fichier(Fic_LignesEcritures).ecrire(e.PremiereLigne, lettree));
    SaisieFacture m;
    ASSERT_FALSE(ChargerFacture(ctx(), 1, m));
    bool sansEcriture = false;
    Resultat refus = PreparerModification(ctx(), m, sansEcriture);
    ASSERT_TRUE(refus);
    EXPECT_EQ(refus->message, kDebutMessagesHP2 + kHp2FactureLettree);
    EXPECT_EQ(refus->mots, (std::vector<std::string>{"411-Clients", "AB"}));

    // The line is put back first, so that the next refusal can come only from the validated entry.
    ASSERT_FALSE(ctx().fichier(Fic_LignesEcritures).ecrire(e.PremiereLigne, lignes[0]));
    e.Valide = "1";
    ASSERT_FALSE(ctx().fichier(Fic_Ecritures).ecrire(r.ecriture, e));
    refus = PreparerModification(ctx(), m, sansEcriture);
    ASSERT_TRUE(refus);
    EXPECT_EQ(refus->message, kMsgFactureNonModifiable);

    ctx().CleValidation = CleDate("15/03/05");
    refus = PreparerModification(ctx(), m, sansEcriture);
    ASSERT_TRUE(refus);
    EXPECT_EQ(refus->message, kMsgFactureNonModifiable);
}

// Unlike an order, an invoice without lines is saved, with a number and an empty range. With one
// invoice, 0 and 2 are out of range and give 205, "x" is no number and gives 200, and "01" is
// accepted as 1.
TEST_F(Factures, LeNumeroSaisiEstControle)
{
    SaisieFacture s = nouvelle("DUPONT");
    (void)enregistrer(s);   // no line: total 0, empty range
    EXPECT_EQ(entete(1).DerniereLigne, entete(1).PremiereLigne - 1);
    struct Cas { std::string texte; int message; };
    for (const Cas& c : {Cas{"x", 200}, Cas{"0", 205}, Cas{"2", 205}, Cas{"01", 0}}) {
        std::string t = c.texte;
        int16_t n = 0;
        const Resultat r = NumeroFactureSaisi(ctx(), t, n);
        EXPECT_EQ(r ? r->message : 0, c.message) << c.texte;
    }
    // While SaisieEnCours is set, even a valid number is refused.
    ctx().SaisieEnCours = 100;
    std::string t = "1";
    int16_t n = 0;
    EXPECT_EQ(NumeroFactureSaisi(ctx(), t, n)->message, 118);
}

// An invoice that creates its customer, met by a failure of the disk or
// killed anywhere: the notes typed for the new customer are never lost, and
// never left under "New" beside the customer made.
TEST_F(Factures, UneFactureQuiCreeSonClientGardeSesNotes)
{
    ajouterArticle("A", 10.0);
    ecrireTexteBrut(CheminNoteClient(ctx(), kCodeNoteNouveau), "Livrer le matin\r\n");
    SaisieFacture s = nouvelle("NOUV");
    s.lignes = {ligne("A", 2, 10.0)};
    const BilanEpreuve bilan = EprouverNotesNouvelles(
        ctx(), {[&](Contexte& c) -> Resultat {
                    // The save may alter the entry it receives, and the operation can be run
                    // several times, so each run starts from a copy.
                    SaisieFacture copie = s;
                    QuestionsFacture oui{[](const std::string&) { return true; }, [](const std::string&) { return true; }};
                    FactureEnregistree r;
                    const std::optional<RefusFacture> refus = EnregistrerFacture(c, copie, oui, r);
                    if (!refus) return std::nullopt;
                    return refus->messages.at(0);
                },
                [](Contexte& c) {
                    ChargerDossierExemple(c);
                    // The example dossier alone is not enough to save an invoice: its commercial
                    // dossier must be opened again after each reload.
                    c.NumeroDossierCommercial = 1;
                    ASSERT_FALSE(OuvrirDossierCommercial(c));
                },
                [](Contexte& c) { return NumeroClientLu(c, "NOUV") != 0; }, "NOUV"});
    // Guards against a trial that stops early and would prove nothing: more than five writes must
    // have been seen.
    EXPECT_GT(bilan.ecritures, 5);
}

// Every refusal comes before the first write: the dossier's files are left
// as they were, byte for byte.
TEST_F(Factures, LesRefusNeChangentAucunFichier)
{
    ajouterArticle("A", 10.0);
    SaisieFacture base = nouvelle("DUPONT");
    base.lignes = {ligne("A", 1, 10.0)};
    // Each case spoils one thing, in the entry or in the context, and gives the message expected
    // and the field to which the window should return.
    struct Cas {
        const char* nom;
        std::function<void(SaisieFacture&, Contexte&)> changer;
        int message;
        ChampFacture champ;
    };
    // A lambda cannot capture a member by value under its name, so the account index goes through
    // a local variable.
    const int16_t m7588 = m_7588;
    // Limits are met just past their edge. Two lines of 999 x 999 = 998001 each stay under a
    // million, but their total does not. With 32767 invoices, the next number no longer fits in 16
    // bits and wraps to -32768.
    const Cas cas[] = {
        {"date du", [](SaisieFacture& s, Contexte&) { s.dateIni = "32/01/05"; }, 35, ChampFacture::DateIni},
        {"date au", [](SaisieFacture& s, Contexte&) { s.dateFin = "x"; }, 35, ChampFacture::DateFin},
        {"date", [](SaisieFacture& s, Contexte&) { s.dateFacturation = "31/02/05"; }, 35, ChampFacture::DateFacturation},
        {"hors exercice", [](SaisieFacture& s, Contexte&) { s.dateFacturation = "01/01/06"; }, 202, ChampFacture::DateFacturation},
        {"validée", [](SaisieFacture&, Contexte& c) { c.CleValidation = CleDate("15/03/05"); }, 202, ChampFacture::DateFacturation},
        {"échéance", [](SaisieFacture& s, Contexte&) { s.echeance = ""; }, 35, ChampFacture::Echeance},
        {"client", [](SaisieFacture& s, Contexte&) { s.codeClient = " "; }, 67, ChampFacture::CodeClient},
        {"compte", [](SaisieFacture& s, Contexte&) { s.compteGClient = "999"; }, 10, ChampFacture::CompteGClient},
        {"secteur", [](SaisieFacture& s, Contexte&) { s.secteur = "ZZ"; }, 12, ChampFacture::Secteur},
        {"journal", [](SaisieFacture& s, Contexte&) { s.journal = ""; }, 36, ChampFacture::Journal},
        {"compte ligne", [](SaisieFacture& s, Contexte&) { s.lignes[0].cellule(kColCompteG) = "999"; }, 10, ChampFacture::Ligne},
        {"analytique", [](SaisieFacture& s, Contexte&) { s.lignes[0].cellule(kColCompteA) = "ZZZ"; }, 9, ChampFacture::Ligne},
        {"code article", [](SaisieFacture& s, Contexte&) { s.lignes[0].cellule(kColCode) = ""; }, 68, ChampFacture::Ligne},
        {"total", [](SaisieFacture& s, Contexte&) { s.lignes.assign(2, ligne("A", 999, 999.0)); }, 72, ChampFacture::Aucun},
        {"TVA sans compte",
         [](SaisieFacture&, Contexte& c) { c.DossierCommercialCourant.CodesTVA[0].CompteG = 0; },
         kDebutMessagesHP2 + kHp2FactureTvaSansCompte, ChampFacture::Aucun},
        {"écart sans compte",
         [m7588](SaisieFacture& s, Contexte& c) {
             // These two lines leave 0.01 for account 7588, as in the rounding test above.
             // Blanking that account's record makes the difference impossible to post.
             s.lignes = {ligne("A", 1, 1.0), ligne("A", 1, 1.0, "20", "7071")};
             Enr_CompteGeneral vide;
             ASSERT_FALSE(c.fichier(Fic_ComptesGeneraux).ecrire(m7588, vide));
         },
         kDebutMessagesHP2 + kHp2FactureEcartSansCompte, ChampFacture::Aucun},
        {"plus de 32767 factures", [](SaisieFacture& s, Contexte& c) { c.NombreFactures = 32767; s.numero = -32768; },
         kMsgFichierPlein, ChampFacture::Aucun},
        {"exercice plein", [](SaisieFacture&, Contexte& c) { c.NombreEcritures = 32767; }, kMsgCapaciteExercice,
         ChampFacture::Aucun},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The files are photographed before the case changes anything, and the counts, validation
        // key, commercial dossier and 7588 record are kept aside so that one case does not affect
        // the next.
        const auto avant = photo(ctx().CheminDossier);
        const int16_t ecritures = ctx().NombreEcritures, factures = ctx().NombreFactures;
        const int32_t validation = ctx().CleValidation;
        const Enr_DossierCommercial dossier = ctx().DossierCommercialCourant;
        std::string compte7588;
        ASSERT_FALSE(ctx().fichier(Fic_ComptesGeneraux).lireOctets(m_7588, compte7588));

        SaisieFacture s = base;
        c.changer(s, ctx());
        FactureEnregistree res;
        const std::optional<RefusFacture> r = EnregistrerFacture(ctx(), s, {}, res);
        ASSERT_TRUE(r);
        ASSERT_FALSE(r->messages.empty());
        EXPECT_EQ(r->messages.front().message, c.message);
        EXPECT_EQ(r->champ, c.champ);

        // The 7588 record is restored before the second photograph: the case itself changed it,
        // and only writes made by the save should show.
        ASSERT_FALSE(ctx().fichier(Fic_ComptesGeneraux).ecrireOctets(m_7588, compte7588));
        ctx().NombreEcritures = ecritures;
        ctx().NombreFactures = factures;
        ctx().CleValidation = validation;
        ctx().DossierCommercialCourant = dossier;
        const auto apres = photo(ctx().CheminDossier);
        // A file that has disappeared makes the lookup throw, so a deletion fails the test as well
        // as a changed byte.
        for (const auto& [nom, octets] : avant) EXPECT_EQ(apres.at(nom), octets) << nom;
    }
}

// The article question: No keeps the line but not the article change; an
// unknown code answered No stops with the line editor on it.
TEST_F(Factures, LesQuestionsSurLesArticles)
{
    const int16_t art = ajouterArticle("A", 10.0);
    SaisieFacture s = nouvelle("DUPONT");
    s.lignes = {ligne("A", 1, 12.0), ligne("NOUVEAU", 1, 3.0)};
    FactureEnregistree res;
    std::string question;
    QuestionsFacture non{[](const std::string&) { return false; }, {}};
    std::optional<RefusFacture> r = EnregistrerFacture(ctx(), s, non, res);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->messages.empty());
    EXPECT_EQ(r->ligne, 2);
    EXPECT_EQ(r->colonne, kColCode);

    // The first answer accepts creating NOUVEAU and the second refuses the change to A, keeping
    // the question's text. The invoice is saved at 12.00 while the article stays at 10.00, but the
    // stock still drops by 1.
    QuestionsFacture q{[](const std::string&) { return true; }, [&](const std::string& t) {
                           question = t;
                           return false;
                       }};
    ASSERT_FALSE(EnregistrerFacture(ctx(), s, q, res));
    EXPECT_NE(question.find("> Le PRIX UNITAIRE TTC : 12,00"), std::string::npos) << question;
    EXPECT_NE(question.find("« A » ONT CHANGE"), std::string::npos);
    EXPECT_DOUBLE_EQ(article(art).PrixTTC, 10.0);
    EXPECT_DOUBLE_EQ(article(art).Stock, -1.0);
    EXPECT_EQ(NumeroArticleLu(ctx(), "NOUVEAU"), 2);
}

// Categories 2 and 3 are keyed before tax: no VAT line, and the article
// keeps a price including tax.
TEST_F(Factures, HorsCEELesPrixSontHorsTaxe)
{
    // The article is kept at 12.00 with 20 % VAT, so category 3 shows 12 / 1.2 = 10.00 and
    // category 0 shows 12.00. A price keyed at 11.00 before tax is stored back as 11 x 1.2 =
    // 13.20.
    const int16_t art = ajouterArticle("A", 12.0);
    EXPECT_EQ(AfficherArticleLigne(ctx(), article(art), 3).prix, "10,00");
    EXPECT_EQ(AfficherArticleLigne(ctx(), article(art), 3).compteG, "7071");
    EXPECT_EQ(AfficherArticleLigne(ctx(), article(art), 0).prix, "12,00");
    SaisieFacture s = nouvelle("EXPORT");
    s.categorie = 3;
    s.lignes = {ligne("A", 1, 11.0, "20", "7071")};
    const FactureEnregistree r = enregistrer(s);
    verifierEcriture(r.ecriture, {{exemple::kClients, 11.0, 0}, {m_7071, 0, 11.0}});
    EXPECT_DOUBLE_EQ(article(art).PrixTTC, 13.2);
}

// The "*" key of a code field: another commercial dossier whose index names a
// record past the end of its file is a dossier to mend, said naming the file,
// never a code that no dossier has (the window would offer a new customer).
TEST_F(Factures, LEtoileDitUnIndexQuiSortDeSonFichier)
{
    // Builds a second commercial dossier by hand. Its customer file holds one record, while its
    // index lists two codes of six characters each, so PERDU points to a record 2 that does not
    // exist.
    Enr_Client dur;
    dur.Code = "DUR";
    dur.Nom = "DURAND";
    ASSERT_FALSE(ecrireFichierAtomique(ctx().CheminDossier / "CLIEN_55.XYZ", ecrire(dur)));
    ASSERT_FALSE(ecrireFichierAtomique(ctx().CheminDossier / "C983_CCL.XYZ", "DUR   PERDU "));
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_DossiersCommerciaux));
    Enr_DossierCommercial dc = ctx().DossierCommercialCourant;
    dc.Code = "XYZ";
    // The search looks through the commercial dossiers on file, so XYZ must be recorded there to
    // be visited.
    ASSERT_FALSE(ctx().fichier(Fic_DossiersCommerciaux).ecrire(2, dc));

    Enr_Client trouve;
    bool ok = false;
    ASSERT_FALSE(ChercherClientAutresDossiers(ctx(), "DUR", trouve, ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(droiteSansBlancs(trouve.Nom), "DURAND");
    // ok is still true from the search for DUR, so this also checks that a failed search sets it
    // back to false.
    const Resultat r = ChercherClientAutresDossiers(ctx(), "PERDU", trouve, ok);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mots.at(0), "CLIEN_55.XYZ");
    EXPECT_FALSE(ok);
}
