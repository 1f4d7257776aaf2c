/*
 * Exercises customer orders from entry to closure: saving, reloading, deleting and turning them
 * into invoices. An order is typed in the same SaisieFacture as an invoice, with
 * GenrePiece::Commande telling the two apart. The tests save an order, then read its header and
 * the customer, article and ledger data back to see what moved and what did not. A transfer is
 * followed through to the invoice, its ledger entries and the closed order, whose Echeance then
 * holds "F" and the invoice number instead of a date. A Resultat is true when it carries a
 * refusal, so EXPECT_FALSE means success.
 */
#include "sales/facture.h"
#include "sales/articles.h"
#include "sales/facture_commandes.h"
#include "sales/facture_lignes.h"
#include "sales/piece_vente.h"
#include "sales/transfert_commandes.h"

#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/soldes.h"
#include "ledger/soldes_exercice.h"
#include "parties/clients.h"
#include "parties/notes_client.h"
#include "storage/registre.h"
#include "support/dossier_factures.h"
#include "support/numeros_codes.h"
#include "support/plan_lu.h"
#include "support/panne_lecture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>

namespace {

// The helpers open a file, use one record and close it again, so a test can call them between two
// operations without holding files open itself.
class Commandes : public DossierFactures {
protected:
    SaisieFacture commande(const std::string& code)
    {
        SaisieFacture s;
        NouvelleFacture(ctx(), s, "15/03/05", GenrePiece::Commande);
        s.codeClient = code;
        s.nom = "DUPONT";
        s.adresse3 = "75000 PARIS";
        return s;
    }
    // Returns a value, so it can only use EXPECT: the ASSERT macros of GoogleTest need a function
    // returning void. After a failed read the test goes on with whatever the record holds.
    Enr_PieceVente entete(int fichier, int16_t n)
    {
        Enr_PieceVente e;
        EXPECT_FALSE(OuvrirFichier(ctx(), fichier));
        EXPECT_FALSE(ctx().fichier(fichier).lire(n, e));
        FermerFichier(ctx(), fichier);
        return e;
    }
    // An ASSERT that fails here leaves this helper only; the calling test still runs on.
    void ecrireEntete(int fichier, int16_t n, const Enr_PieceVente& e)
    {
        ASSERT_FALSE(OuvrirFichier(ctx(), fichier));
        ASSERT_FALSE(ctx().fichier(fichier).ecrire(n, e));
        FermerFichier(ctx(), fichier);
    }
    Enr_Client client(int16_t n)
    {
        Enr_Client c;
        EXPECT_FALSE(LireClient(ctx(), n, c));
        return c;
    }
    void changerSolde(int16_t n, double solde)
    {
        // The whole customer record is read and written back with one field changed, so the other
        // fields keep what the save gave them.
        Enr_Client c = client(n);
        c.Solde = solde;
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Clients));
        ASSERT_FALSE(ctx().fichier(Fic_Clients).ecrire(n, c));
        FermerFichier(ctx(), Fic_Clients);
    }
    // Deposits recorded on order n as the deposit window leaves them: the
    // order's paid amount up, the customer's balance down.
    void acompte(int16_t n, double montant)
    {
        // The customer is found through the order's header. With a balance of 130 and a deposit of
        // 30, the order ends with Regle 30 and the customer with 100. No ledger entry is made
        // here.
        Enr_PieceVente e = entete(Fic_Commandes, n);
        e.Regle += montant;
        ecrireEntete(Fic_Commandes, n, e);
        changerSolde(e.Client, client(e.Client).Solde - montant);
    }
    // Reads the raw bytes by path, so two calls compare a file's whole content and not only the
    // records a test knows about.
    std::string octets(int fichier) { return lireTexteBrut(CheminFichier(ctx(), fichier)); }
    // Reads the general balances as one block, from record 1 to the last, and copies the bytes
    // into doubles of 8 bytes each. The copy avoids reading doubles from a string buffer that may
    // not be aligned for them.
    std::vector<double> soldes()
    {
        std::string o;
        const FichierDonnees& f = ctx().fichier(Fic_SoldesGeneraux);
        EXPECT_FALSE(f.lireBloc(1, NombreEnregistrementsDe(f), o));
        std::vector<double> v(o.size() / 8);
        std::memcpy(v.data(), o.data(), v.size() * 8);
        return v;
    }
    // Checks that the balances kept up to date by the operations equal those recomputed from the
    // entries. The two lists are padded with zeros to the same length, so a slot present on one
    // side only must be 0. The 1e-9 tolerance absorbs sums made in a different order.
    void soldesEgauxAUneReconstruction()
    {
        std::vector<double> avant = soldes();
        const Resultat r = ReconstruireSoldes(ctx());
        ASSERT_FALSE(r) << r->message << " " << (r->mots.empty() ? "" : r->mots[0]) << " "
                        << (r->mots.size() > 1 ? r->mots[1] : "");
        std::vector<double> apres = soldes();
        avant.resize(std::max(avant.size(), apres.size()));
        apres.resize(avant.size());
        for (std::size_t k = 0; k < avant.size(); ++k) EXPECT_NEAR(apres[k], avant[k], 1e-9) << "slot " << k;
    }
    // A saved order of `n` lines of article A (1 x 12.34, VAT 20 %).
    int16_t commandeDe(int n, const std::string& code = "DUPONT")
    {
        SaisieFacture s = commande(code);
        for (int k = 0; k < n; ++k) s.lignes.push_back(ligne("A", 1, 12.34));
        return enregistrer(s).numero;
    }
};

} // namespace

// An order creates its customer and its articles but moves no amount and no stock. The first order
// exists only to create the customer, whose balance is then set to 100 so that a change would
// show; the snapshot is taken after it.
TEST_F(Commandes, LEnregistrementNeToucheNiEcrituresNiSoldesNiStock)
{
    const int16_t a = ajouterArticle("A", 10.0, 0, 7.0);
    SaisieFacture base = commande("DUPONT");
    base.lignes = {ligne("A", 1, 10.0)};
    const int16_t cli = enregistrer(base).client;
    changerSolde(cli, 100.0);
    std::map<int, std::string> avant;
    for (const int f : {Fic_Ecritures, Fic_LignesEcritures, Fic_SoldesGeneraux, Fic_SoldesAnalytiques, Fic_IndexEcritures})
        avant[f] = octets(f);

    SaisieFacture s = commande("DUPONT");
    // With the type left empty, the saved header must read "COMMANDE ABC".
    s.typePiece = "";
    s.dateFacturation = "01/01/09";   // outside the fiscal year: an order takes any date
    s.lignes = {ligne("A", 3, 10.0), ligne("NEUF", 2, 5.0)};
    const FactureEnregistree r = enregistrer(s);
    EXPECT_EQ(r.numero, 2);
    EXPECT_EQ(r.ecriture, 0);
    for (const auto& [f, o] : avant) EXPECT_EQ(octets(f), o) << "file " << f;
    EXPECT_EQ(ctx().NombreFactures, 0);
    // Three pieces of A are ordered, yet the stock stays at 7. NEUF was unknown: saving the order
    // creates the article, with a stock of 0.
    EXPECT_DOUBLE_EQ(article(a).Stock, 7.0);
    EXPECT_DOUBLE_EQ(article(NumeroArticleLu(ctx(), "NEUF")).Stock, 0.0);
    EXPECT_DOUBLE_EQ(client(cli).Solde, 100.0);
    const Enr_PieceVente e = entete(Fic_Commandes, 2);
    EXPECT_EQ(droiteSansBlancs(e.TypePiece), "COMMANDE ABC");
    // 3 x 10.00 + 2 x 5.00 = 40.00.
    EXPECT_DOUBLE_EQ(e.TotalTTC, 40.0);
    EXPECT_EQ(e.Date, "01/01/09");
    EXPECT_FALSE(CommandeFermee(e));
    // Both ends of the line range are included, hence the + 1. The file then holds 3 lines: one
    // from the first order and two from this one.
    EXPECT_EQ(e.DerniereLigne - e.PremiereLigne + 1, 2);
    EXPECT_EQ(ctx().NombreLignesCommandes, 3);
}

// A new order without lines is not saved, but the new customer typed in it
// is created, with the notes kept for it.
TEST_F(Commandes, UneNouvelleCommandeSansLigneCreeSeulementSonClient)
{
    // The notes are stored under the code reserved for a customer not yet created; the save must
    // bring them under NOUVO.
    ecrireTexteBrut(CheminNoteClient(ctx(), kCodeNoteNouveau), "Rappeler lundi\r\n");
    SaisieFacture s = commande("NOUVO");
    QuestionsFacture oui{[](const std::string&) { return true; }, [](const std::string&) { return true; }};
    FactureEnregistree r;
    const std::optional<RefusFacture> refus = EnregistrerFacture(ctx(), s, oui, r);
    ASSERT_FALSE(refus);
    EXPECT_TRUE(r.commandeSansLigne);
    // Number 0 stands for no order saved; the absence of lines is told by commandeSansLigne and
    // not by a refusal.
    EXPECT_EQ(r.numero, 0);
    EXPECT_TRUE(r.nouveauClient);
    EXPECT_EQ(ctx().NombreCommandes, 0);
    EXPECT_EQ(ctx().NombreLignesCommandes, 0);
    ASSERT_EQ(NumeroClientLu(ctx(), "NOUVO"), 1);
    EXPECT_EQ(ctx().NombreClients, 1);
    EXPECT_DOUBLE_EQ(client(1).Solde, 0.0);
    EXPECT_EQ(lireTexteBrut(CheminNoteClient(ctx(), "NOUVO")), "Rappeler lundi\r\n");
    // The count is checked again once the file has been opened, not only as the save left it in
    // memory.
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Commandes));
    EXPECT_EQ(ctx().NombreCommandes, 0);
    FermerFichier(ctx(), Fic_Commandes);
}

// A deposit has already lowered the customer's balance, so reloading the order adds its own
// deposits back: 100 + 30 = 130. A new order for the same customer has no deposits and shows the
// plain 100.
TEST_F(Commandes, LeSoldeAfficheAjouteLesAcomptesDeLaCommande)
{
    ajouterArticle("A", 10.0);
    const int16_t n = commandeDe(1);
    const int16_t c = entete(Fic_Commandes, n).Client;
    changerSolde(c, 130.0);
    acompte(n, 30.0);   // balance 100, deposits 30
    SaisieFacture s;
    ASSERT_FALSE(ChargerFacture(ctx(), n, s, GenrePiece::Commande));
    EXPECT_DOUBLE_EQ(SoldeAvantFacture(s), 130.0);
    // Only the first six characters are compared, which leaves out what follows the amount.
    EXPECT_EQ(TexteMontantDevise(ctx(), SoldeAvantFacture(s), "#,###,##0.00").substr(0, 6), "130,00");
    SaisieFacture nouvelle = commande("DUPONT");
    AfficherClientFacture(ctx(), nouvelle, client(c));
    EXPECT_DOUBLE_EQ(SoldeAvantFacture(nouvelle), 100.0);
}

TEST_F(Commandes, LeNumeroSaisiEtLesCommandesFermees)
{
    // The count is set in memory alone, which is enough to test the upper bound without saving
    // twelve orders. "0012" is accepted and rewritten as "12"; 13 and 0 fall outside 1 to 12; "1a"
    // is no number. A refused text stays as typed.
    ctx().NombreCommandes = 12;
    struct Cas { const char* texte; int message; const char* devient; };
    const Cas cas[] = {{"0012", 0, "12"}, {"13", 207, "13"}, {"0", 207, "0"}, {"1a", 200, "1a"}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.texte);
        std::string t = c.texte;
        int16_t n = 0;
        const Resultat r = NumeroFactureSaisi(ctx(), t, n, GenrePiece::Commande);
        EXPECT_EQ(r ? r->message : 0, c.message);
        EXPECT_EQ(t, c.devient);
        if (r && r->message == 207) {
            EXPECT_EQ(r->mots, std::vector<std::string>{"12"});
        }
    }
    // Echeance also carries the order's state. "F7" means transferred to invoice 7, and the
    // message names order 3 and invoice 7; "F0" means closed without an invoice and gives another
    // message; a date means the order is open.
    Enr_PieceVente e;
    e.Echeance = "F7";
    const Resultat transferee = VerifierCommandeOuverte(3, e);
    ASSERT_TRUE(transferee);
    EXPECT_EQ(transferee->message, kDebutMessagesHP2 + 153);
    EXPECT_EQ(transferee->mots, (std::vector<std::string>{"3", "7"}));
    e.Echeance = "F0";
    EXPECT_EQ(VerifierCommandeOuverte(3, e)->message, kDebutMessagesHP2 + 152);
    e.Echeance = "15/03/05";
    EXPECT_FALSE(VerifierCommandeOuverte(3, e));
}

// Twenty lines of 12.34 make 246.80, with 30.00 already paid. The transfer must produce the
// invoice, a sales entry and a second entry that takes the deposit back, then close the order.
TEST_F(Commandes, LeTransfertDUneCommandeAvecAcomptes)
{
    const int16_t a = ajouterArticle("A", 12.34, 0, 50.0);
    const int16_t n = commandeDe(20);
    const Enr_PieceVente cmd = entete(Fic_Commandes, n);
    const int16_t c = cmd.Client;
    acompte(n, 30.0);
    // Read after the deposit, so it is already 30 lower. The transfer must add the full total and
    // not deduct the deposit a second time.
    const double soldeAvant = client(c).Solde;
    ASSERT_EQ(IndexCompteGLu(ctx(), 41910000), 0);   // the deposit account is created on the way
    const int32_t ecrituresAvant = ctx().NombreEcritures;

    CommandeTransferee r;
    ASSERT_FALSE(TransfererCommande(ctx(), n, "20/03/05", "20/04/05", "", r));
    EXPECT_EQ(r.facture, 1);
    EXPECT_EQ(ctx().NombreFactures, 1);
    EXPECT_EQ(ctx().NombreEcritures, ecrituresAvant + 2);

    Enr_PieceVente f;
    std::vector<Enr_LignePieceVente> lignes;
    ASSERT_FALSE(LirePieceVente(ctx(), Fic_Factures, Fic_LignesFactures, 1, f, lignes));
    // Twenty order lines plus one reference line, placed first, that names the order's type,
    // number and date.
    ASSERT_EQ(lignes.size(), 21u);
    EXPECT_EQ(droiteSansBlancs(lignes[0].CodeArticle), "TRANSFER");
    EXPECT_EQ(droiteSansBlancs(lignes[0].Designation), "Ref : " + droiteSansBlancs(cmd.TypePiece) + "-1 du 15/03/05");
    EXPECT_EQ(droiteSansBlancs(f.TypePiece), "FACTURE ABC");
    EXPECT_EQ(f.Date, "20/03/05");
    EXPECT_DOUBLE_EQ(f.TotalTTC, cmd.TotalTTC);
    EXPECT_DOUBLE_EQ(f.Regle, 30.0);
    EXPECT_DOUBLE_EQ(article(a).Stock, 30.0);
    EXPECT_DOUBLE_EQ(client(c).Solde, ArrondirCentimes(soldeAvant + cmd.TotalTTC));

    // The closed order keeps its header but gives up its lines: the range 1 to 0 is empty, since 0
    // - 1 + 1 = 0.
    const Enr_PieceVente fermee = entete(Fic_Commandes, n);
    EXPECT_EQ(droiteSansBlancs(fermee.Echeance), "F1");
    EXPECT_EQ(fermee.PremiereLigne, 1);
    EXPECT_EQ(fermee.DerniereLigne, 0);
    std::vector<CommandeOuverte> ouvertes;
    ASSERT_FALSE(ListerCommandesOuvertes(ctx(), ouvertes));
    EXPECT_TRUE(ouvertes.empty());

    // The sales entry: 411 debited by the total, the VAT and sales credited.
    double debit411 = 0;
    for (const Enr_LigneEcriture& l : lignesEcriture(r.ecriture))
        if (l.CompteG == exemple::kClients) debit411 += l.Debit - l.Credit;
    EXPECT_NEAR(debit411, cmd.TotalTTC, 1e-9);
    // Debiting 4191 and crediting 411 by 30.00 leaves 411 with 246.80 - 30.00 = 216.80 for this
    // sale, the balance the customer record ends with.
    const std::vector<Enr_LigneEcriture> t = lignesEcriture(r.ecritureAcomptes);
    Enr_Ecriture et;
    ASSERT_FALSE(ctx().fichier(Fic_Ecritures).lire(r.ecritureAcomptes, et));
    EXPECT_EQ(droiteSansBlancs(et.Piece), "T1");
    EXPECT_EQ(droiteSansBlancs(et.Libelle), "-ABC- Recouvrement F1");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].CompteG, IndexCompteGLu(ctx(), 41910000));
    EXPECT_DOUBLE_EQ(t[0].Debit, 30.0);
    EXPECT_EQ(t[1].CompteG, exemple::kClients);
    EXPECT_DOUBLE_EQ(t[1].Credit, 30.0);
    soldesEgauxAUneReconstruction();
}

// Invoice 1 is saved first so that the transfers must continue the invoice numbering and not reuse
// the orders' numbers: orders 1 and 2 become invoices 2 and 3.
TEST_F(Commandes, DeuxCommandesDonnentDesFacturesConsecutives)
{
    ajouterArticle("A", 12.34);
    SaisieFacture facture = nouvelle("MARTIN");
    facture.lignes = {ligne("A", 1, 12.34)};
    (void)enregistrer(facture);   // invoice 1 exists already
    const int16_t n1 = commandeDe(2), n2 = commandeDe(3, "MARTIN");
    const int ventes[] = {Fic_Factures, Fic_LignesFactures, Fic_Commandes, Fic_LignesCommandes,
                          Fic_Articles, Fic_CodesArticles,  Fic_Clients};
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Clients));   // held open by the caller
    std::map<int, bool> ouverts;
    // The state of each file is noted before the transfers, with the customers' file already open,
    // so both the open and the closed case are covered.
    for (const int f : ventes) ouverts[f] = ctx().fichier(f).estOuvert();
    CommandeTransferee r1, r2;
    ASSERT_FALSE(TransfererCommande(ctx(), n1, "20/03/05", "20/04/05", "FACTURE SPECIALE", r1));
    ASSERT_FALSE(TransfererCommande(ctx(), n2, "20/03/05", "20/04/05", "", r2));
    // The sales files are left open or closed as they were, and the counts
    // kept in memory are those the files give.
    const int32_t factures = ctx().NombreFactures, lignes = ctx().NombreLignesFactures;
    const int32_t articles = ctx().NombreArticles, clients = ctx().NombreClients, commandes = ctx().NombreCommandes;
    for (const int f : ventes) {
        EXPECT_EQ(ctx().fichier(f).estOuvert(), ouverts[f]) << "file " << f;
        // Each file is opened again before the counts are compared with those noted above, then
        // closed if it was closed at the start.
        ASSERT_FALSE(OuvrirFichier(ctx(), f));
        if (!ouverts[f]) FermerFichier(ctx(), f);
    }
    EXPECT_EQ(ctx().NombreFactures, factures);
    EXPECT_EQ(ctx().NombreLignesFactures, lignes);
    // One line for the first invoice, then 2 + 1 and 3 + 1 for the transfers, each adding its
    // reference line.
    EXPECT_EQ(lignes, 1 + 3 + 4);
    EXPECT_EQ(ctx().NombreArticles, articles);
    EXPECT_EQ(ctx().NombreClients, clients);
    EXPECT_EQ(ctx().NombreCommandes, commandes);
    FermerFichier(ctx(), Fic_Clients);
    EXPECT_EQ(r1.facture, 2);
    EXPECT_EQ(r2.facture, 3);
    EXPECT_EQ(r1.ecritureAcomptes, 0);   // no deposits: one entry
    EXPECT_EQ(ctx().NombreEcritures, 3);
    EXPECT_EQ(droiteSansBlancs(entete(Fic_Commandes, n1).Echeance), "F2");
    EXPECT_EQ(droiteSansBlancs(entete(Fic_Commandes, n2).Echeance), "F3");
    EXPECT_EQ(droiteSansBlancs(entete(Fic_Factures, 2).TypePiece), "FACTURE SPECIALE");
    // A transferred order opens nowhere and transfers no second time.
    CommandeTransferee encore;
    const Resultat refus = TransfererCommande(ctx(), n1, "20/03/05", "20/04/05", "", encore);
    ASSERT_TRUE(refus);
    EXPECT_EQ(refus->message, kDebutMessagesHP2 + kHp2CommandeMarqueeTransferee);
    EXPECT_EQ(ctx().NombreFactures, 3);
    soldesEgauxAUneReconstruction();
}

// A VAT code without its account, or the articles' codes that cannot be
// read (the reference line names the transfer article by them), are found
// before anything is written: the order stays open with its lines, and no
// file changes.
TEST_F(Commandes, UnRefusDuTransfertLaisseTousLesFichiers)
{
    ajouterArticle("A", 10.0, 0, 5.0);
    const int16_t n = commandeDe(2);
    acompte(n, 5.0);
    std::map<int, std::string> avant;
    // The chart of accounts is in the list because the order has a deposit: its transfer would
    // need account 4191, which must not be created when the transfer is refused.
    const int fichiers[] = {Fic_ComptesGeneraux, Fic_Ecritures,    Fic_LignesEcritures, Fic_SoldesGeneraux,
                            Fic_IndexEcritures,  Fic_Factures,     Fic_LignesFactures,  Fic_Commandes,
                            Fic_Articles,        Fic_Clients};
    for (const int f : fichiers) avant[f] = octets(f);
    const std::string codes = CheminFichier(ctx(), Fic_CodesArticles).filename().string();
    for (const bool tvaSansCompte : {true, false}) {
        SCOPED_TRACE(tvaSansCompte ? "TVA sans compte" : "codes illisibles");
        const Enr_CodeTVA tva = ctx().DossierCommercialCourant.CodesTVA[0];
        if (tvaSansCompte) ctx().DossierCommercialCourant.CodesTVA[0].CompteG = 0;
        CommandeTransferee r;
        Resultat refus;
        {
            // The read failure lasts only for this block, so the files can be read again for the
            // comparison. The rule returning 0 lets each read through, which lets both passes
            // share one const object.
            const PanneLecture panne(tvaSansCompte ? RegleLecture([](const AppelDisque&) { return 0; })
                                                   : EchouerSur(AppelLecture::Lecture, codes, EIO, 1, true));
            refus = TransfererCommande(ctx(), n, "20/03/05", "20/04/05", "", r);
        }
        // Restored before the assertions, since a failing ASSERT leaves the test at once and the
        // second pass needs the VAT code complete.
        ctx().DossierCommercialCourant.CodesTVA[0] = tva;
        ASSERT_TRUE(refus);
        if (tvaSansCompte) EXPECT_EQ(refus->message, kDebutMessagesHP2 + kHp2FactureTvaSansCompte);
        else EXPECT_EQ(refus->mots.at(0), codes);
        for (const int f : fichiers) EXPECT_EQ(octets(f), avant[f]) << "file " << f;
        EXPECT_EQ(ctx().NombreFactures, 0);
        EXPECT_EQ(r.facture, 0);
    }
}

// An order with a deposit is spared without an error: the call succeeds and supprimee stays false.
// A deleted order keeps its record, marked "F0", so the other order keeps its number. What remains
// due on it is 12.34 - 3.00 = 9.34.
TEST_F(Commandes, LaSuppressionEpargneUneCommandeAvecAcomptes)
{
    ajouterArticle("A", 10.0);
    const int16_t libre = commandeDe(1), payee = commandeDe(1);
    acompte(payee, 3.0);
    bool supprimee = false;
    ASSERT_FALSE(SupprimerCommande(ctx(), payee, supprimee));
    EXPECT_FALSE(supprimee);
    ASSERT_FALSE(SupprimerCommande(ctx(), libre, supprimee));
    EXPECT_TRUE(supprimee);
    EXPECT_EQ(droiteSansBlancs(entete(Fic_Commandes, libre).Echeance), "F0");
    std::vector<CommandeOuverte> ouvertes;
    ASSERT_FALSE(ListerCommandesOuvertes(ctx(), ouvertes));
    ASSERT_EQ(ouvertes.size(), 1u);
    EXPECT_EQ(ouvertes[0].numero, payee);
    EXPECT_EQ(ouvertes[0].code, "DUPONT");
    EXPECT_DOUBLE_EQ(ouvertes[0].solde, 9.34);
}

// Field 1 is the transfer date and field 2 the due date. A date that exists but lies outside the
// fiscal year gives two messages, 202 then 37, where a date that cannot be read gives 35 alone.
TEST_F(Commandes, LesDatesDuTransfert)
{
    struct Cas { const char* date; const char* echeance; std::vector<int> messages; int champ; };
    const Cas cas[] = {
        {"32/03/05", "01/04/05", {35}, 1}, {"01/01/06", "01/04/05", {202, 37}, 1},
        {"20/03/05", "x", {35}, 2},        {"20/3/2005", "1/4/5", {}, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.date);
        // The dates are copied because the check rewrites them in place: "20/3/2005" and "1/4/5"
        // come back as "20/03/05" and "01/04/05".
        std::string d = c.date, e = c.echeance;
        const std::optional<RefusTransfert> r = VerifierDatesTransfert(ctx(), d, e);
        std::vector<int> messages;
        if (r) {
            for (const Erreur& m : r->messages) messages.push_back(m.message);
        }
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(r ? r->champ : 0, c.champ);
        if (!r) {
            EXPECT_EQ(d + " " + e, "20/03/05 01/04/05");
        }
    }
}
