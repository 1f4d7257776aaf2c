/*
 * Checks the repairs that rebuild sales figures from the records behind them: stocks, paid
 * amounts, customer balances and the line files of invoices and orders. The tests plant raw
 * records, often inconsistent ones, run one repair or the whole command, then read the records
 * back. A document header owns an inclusive range of line numbers, and a range whose end precedes
 * its start is an empty document. Compaction copies the lines still in use to work files, so
 * several tests also check that these are gone and that a stop or a failure loses no document.
 */
#include "support/dossier_tiers.h"
#include "support/instantane_dossier.h"
#include "support/numeros_codes.h"
#include "support/panne_lecture.h"

#include "common/texte.h"
#include "ledger/reparation.h"
#include "parties/clients.h"
#include "sales/articles.h"
#include "sales/reparation_ventes.h"
#include "sales/services_articles.h"
#include "storage/enr_don_cotisation.h"
#include "storage/enr_piece_vente.h"
#include "storage/enr_reglement.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Thrown from the interruption point to leave the compaction in the middle of a step. Having its
// own type matters: EXPECT_THROW would fail on another runtime_error, so an unrelated error cannot
// pass for the planned stop.
struct Interruption : std::runtime_error {
    Interruption() : std::runtime_error("interruption") {}
};

class ReparationVentes : public DossierTiers {
protected:
    void SetUp() override
    {
        DossierTiers::SetUp();
        EnregistrerServicesArticles();
    }
    void TearDown() override
    {
        // The interruption point is set outside the fixture and would outlive it. Clearing it here
        // covers a test that ends early, which would otherwise leave the next one stopping in its
        // compaction.
        DefinirPointInterruption({});
        DossierTiers::TearDown();
    }
    // Writes a record at a chosen number directly in the file, without the checks and updates of a
    // normal save. This is what lets the tests plant orphan lines, wrong ranges and stale totals.
    // The file is closed again so that the repair opens it by itself.
    template <class T> void ecrireA(int fichier, int64_t n, const T& enr)
    {
        ASSERT_FALSE(OuvrirFichier(ctx(), fichier));
        ASSERT_FALSE(ctx().fichier(fichier).ecrire(n, enr));
        FermerFichier(ctx(), fichier);
    }
    template <class T> T lireDe(int fichier, int64_t n)
    {
        // The record is value-initialised so that a failed read still returns defined contents.
        // EXPECT is used rather than ASSERT because a fatal assertion needs a function that
        // returns void.
        T enr{};
        EXPECT_FALSE(OuvrirFichier(ctx(), fichier));
        EXPECT_FALSE(ctx().fichier(fichier).lire(n, enr));
        FermerFichier(ctx(), fichier);
        return enr;
    }
    // Both line numbers are included in the range, so 1 and 0 describe a document without lines.
    // For an order, echeance may hold "F" and the number of the invoice it became.
    static Enr_PieceVente piece(int16_t client, int32_t premiere, int32_t derniere, double total = 0.0,
                                const std::string& echeance = "")
    {
        Enr_PieceVente p;
        p.Client = client;
        p.PremiereLigne = premiere;
        p.DerniereLigne = derniere;
        p.TotalTTC = total;
        p.Echeance = echeance;
        return p;
    }
    static Enr_LignePieceVente ligne(int16_t article, double quantite, const std::string& designation = "")
    {
        Enr_LignePieceVente l;
        l.Article = article;
        l.Quantite = quantite;
        l.Designation = designation;
        return l;
    }
    // Serves for payments of invoices and for deposits on orders alike: piece is an invoice number
    // in the one file and an order number in the other. Account and amount go by position, three
    // pairs per record.
    static Enr_Recouvrement paiement(int16_t piece, std::array<int16_t, 3> comptes, std::array<double, 3> montants)
    {
        Enr_Recouvrement r;
        r.NumeroPiece = piece;
        r.Comptes = comptes;
        r.Montants = montants;
        return r;
    }
    // The designations of each invoice's lines, document by document.
    std::vector<std::vector<std::string>> lignesDesFactures()
    {
        std::vector<std::vector<std::string>> v;
        EXPECT_FALSE(OuvrirFichier(ctx(), Fic_Factures));
        // The count is taken while the invoice file is open, then the headers are read one by one
        // through lireDe, which opens and closes the file itself.
        const int n = ctx().NombreFactures;
        FermerFichier(ctx(), Fic_Factures);
        for (int i = 1; i <= n; ++i) {
            const auto p = lireDe<Enr_PieceVente>(Fic_Factures, i);
            std::vector<std::string> d;
            for (int32_t j = p.PremiereLigne; j <= p.DerniereLigne; ++j)
                d.push_back(droiteSansBlancs(lireDe<Enr_LignePieceVente>(Fic_LignesFactures, j).Designation));
            v.push_back(d);
        }
        return v;
    }
    // Invoice 1 modified: its old lines 1-2 left behind, its new ones at the
    // end; invoice 2 on line 3; invoice 3 empty; invoice 4 on line 5 and, by
    // default, past the file's end. The repair command refuses invoices that
    // name no customer or lines past the file: it is given `client` and 5.
    void facturesModifiees(int16_t client = 0, int32_t finQuatre = 9)
    {
        for (const auto& [n, d] : std::vector<std::pair<int, std::string>>{
                 {1, "vieux 1"}, {2, "vieux 2"}, {3, "deux a"}, {4, "un a"}, {5, "un b"}})
            ecrireA(Fic_LignesFactures, n, ligne(0, 1.0, d));
        ecrireA(Fic_Factures, 1, piece(client, 4, 5));
        ecrireA(Fic_Factures, 2, piece(client, 3, 3));
        ecrireA(Fic_Factures, 3, piece(client, 6, 5));
        ecrireA(Fic_Factures, 4, piece(client, 5, finQuatre));
    }
};

} // namespace

TEST_F(ReparationVentes, LeStockEstRefaitDesMouvementsEtDesLignesDeFactures)
{
    Enr_Article a;
    a.Code = "VIS";
    // A deliberately wrong stock: the repair has to replace it, not add to it.
    a.Stock = 77.0;
    int16_t vis = 0;
    ASSERT_FALSE(EcrireArticle(ctx(), vis, a));
    Enr_MouvementStock m;
    m.Article = vis;
    m.Quantite = 5.0;
    ecrireA(Fic_MouvementsStock, 1, m);
    m.Article = 999;   // an article that is not there counts nowhere
    ecrireA(Fic_MouvementsStock, 2, m);
    ecrireA(Fic_LignesFactures, 1, ligne(vis, 40.0));   // orphan
    ecrireA(Fic_LignesFactures, 2, ligne(vis, 3.0));
    // An article number below zero, like 999 above, matches no article and must be passed over.
    ecrireA(Fic_LignesFactures, 3, ligne(-7, 3.0));
    ecrireA(Fic_Factures, 1, piece(0, 2, 3));
    ecrireA(Fic_Factures, 2, piece(0, 2, 900));          // range past the file's end
    ecrireA(Fic_LignesCommandes, 1, ligne(vis, 100.0));   // orders never count
    ecrireA(Fic_Commandes, 1, piece(0, 1, 1));
    ASSERT_FALSE(RecalculerStocks(ctx()));
    EXPECT_EQ(lireDe<Enr_Article>(Fic_Articles, vis).Stock, -1.0);   // 5 - 3 - 3
    // One article still takes 90 bytes, so the unknown numbers 999 and -7 did not make the file
    // grow.
    EXPECT_EQ(fs::file_size(CheminFichier(ctx(), Fic_Articles)), 90u);
}

// Paid amounts and balances are rebuilt from payments alone. Payments for a missing invoice and
// invoices of a missing customer are left out, and no customer is created for them.
TEST_F(ReparationVentes, LesReglementsEtLesSoldesSontRecalcules)
{
    const int16_t membre = ajouterClient("MEM");
    const int16_t client = ajouterClient("CLI");
    Enr_DonCotisation fee;
    fee.Client = membre;
    // This fee goes to the cash account, so the repair marks it as paid at once, 50 out of 50, and
    // keeps it off the member's balance. The next fee goes to the customers' account and is owed
    // until payments arrive.
    fee.Comptes = {exemple::kPrestations, exemple::kCaisse};
    fee.Montant = 50.0;
    fee.ReglementImmediat = "N";
    ecrireA(Fic_DonsCotisations, 1, fee);
    fee.Comptes = {exemple::kPrestations, exemple::kClients};
    fee.Montant = 30.0;
    ecrireA(Fic_DonsCotisations, 2, fee);
    Enr_Versement v;
    v.DonCotisation = 2;
    v.Client = membre;
    v.Comptes = {exemple::kClients, exemple::kBanque, exemple::kClients};
    v.Montants = {-20.0, 25.0, -5.0};   // the difference slot is on the member's account too
    ecrireA(Fic_Versements, 1, v);

    ecrireA(Fic_Factures, 1, piece(client, 1, 0, 120.0));
    ecrireA(Fic_Factures, 2, piece(999, 1, 0, 60.0));     // a customer that is not there
    ecrireA(Fic_Recouvrements, 1, paiement(1, {exemple::kClients, exemple::kBanque, 0}, {-100.0, 100.0, 0.0}));
    ecrireA(Fic_Recouvrements, 2, paiement(77, {exemple::kClients, exemple::kBanque, 0}, {-9.0, 9.0, 0.0}));
    // "F1" links this order to invoice 1, so its deposit of 20 also counts as paid there. "F0"
    // names no existing invoice: the deposit of 15 stays on the order but still lowers the
    // customer's balance. The totals of the orders themselves never enter the balance.
    ecrireA(Fic_Commandes, 1, piece(client, 1, 0, 20.0, "F1"));
    ecrireA(Fic_Commandes, 2, piece(client, 1, 0, 15.0, "F0"));
    ecrireA(Fic_Acomptes, 1, paiement(1, {exemple::kClients, exemple::kBanque, 0}, {-20.0, 20.0, 0.0}));
    ecrireA(Fic_Acomptes, 2, paiement(2, {exemple::kClients, exemple::kBanque, 0}, {-15.0, 15.0, 0.0}));
    ASSERT_FALSE(RecalculerReglements(ctx()));

    const auto f1 = lireDe<Enr_DonCotisation>(Fic_DonsCotisations, 1);
    EXPECT_EQ(f1.ReglementImmediat, "O");
    EXPECT_EQ(f1.Regle, 50.0);
    EXPECT_EQ(lireDe<Enr_DonCotisation>(Fic_DonsCotisations, 2).Regle, 25.0);
    EXPECT_EQ(lireDe<Enr_Client>(Fic_Clients, membre).Solde, 5.0);      // 30 - 20 - 5
    EXPECT_EQ(lireDe<Enr_PieceVente>(Fic_Factures, 1).Regle, 120.0);    // 100 + the order's 20
    EXPECT_EQ(lireDe<Enr_PieceVente>(Fic_Commandes, 1).Regle, 20.0);
    EXPECT_EQ(lireDe<Enr_PieceVente>(Fic_Commandes, 2).Regle, 15.0);
    EXPECT_EQ(lireDe<Enr_Client>(Fic_Clients, client).Solde, -15.0);   // 120 - 100 - 20 - 15
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Clients));
    EXPECT_EQ(ctx().NombreClients, 2);
    FermerFichier(ctx(), Fic_Clients);
}

// A fee credited to a cash account is paid at once: a chart that cannot be
// read is said, naming it, and the payments are not recalculated without it
// (the fee would be put on its member's balance and written there).
TEST_F(ReparationVentes, UnPlanIllisibleNeRecalculePasLesReglements)
{
    const int16_t membre = ajouterClient("MEM");
    Enr_DonCotisation fee;
    fee.Client = membre;
    fee.Comptes = {exemple::kPrestations, exemple::kCaisse};
    fee.Montant = 50.0;
    fee.ReglementImmediat = "N";
    ecrireA(Fic_DonsCotisations, 1, fee);
    const std::string plan = CheminFichier(ctx(), Fic_ComptesGeneraux).filename().string();
    // Taken before the reading fault is set, so that it shows the dossier exactly as the
    // recalculation will find it.
    const InstantaneDossier avant = PrendreInstantane(ctx().CheminDossier);
    Resultat r;
    {
        // The fault lasts only for this block. The second snapshot below must be able to read the
        // chart again.
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, plan, EIO, 1, true));
        r = RecalculerReglements(ctx());
    }
    ASSERT_TRUE(r) << "recalculés";
    EXPECT_EQ(r->mots.empty() ? std::string() : r->mots.front(), plan);
    // An empty list of differences proves that the refusal came before anything was written, not
    // halfway through.
    EXPECT_EQ(FichiersDifferents(avant, PrendreInstantane(ctx().CheminDossier)), std::vector<std::string>{});
}

TEST_F(ReparationVentes, LaCompactionGardeLesLignesDeChaqueDocumentDansLOrdre)
{
    facturesModifiees();
    ASSERT_FALSE(CompacterLignesFactures(ctx()));
    const std::vector<std::vector<std::string>> attendu = {{"un a", "un b"}, {"deux a"}, {}, {"un b"}};
    EXPECT_EQ(lignesDesFactures(), attendu);
    EXPECT_EQ(ctx().NombreLignesFactures, 4);
    const auto vide = lireDe<Enr_PieceVente>(Fic_Factures, 3);
    EXPECT_EQ(vide.PremiereLigne, 4);
    EXPECT_EQ(vide.DerniereLigne, 3);
    EXPECT_FALSE(fs::exists(ctx().CheminDossier / "LGFCT-55.$$$"));
    // Orders the same way, on their own files.
    ecrireA(Fic_LignesCommandes, 1, ligne(0, 1.0, "orpheline"));
    ecrireA(Fic_LignesCommandes, 2, ligne(0, 1.0, "gardee"));
    ecrireA(Fic_Commandes, 1, piece(0, 2, 2));
    ASSERT_FALSE(CompacterLignesCommandes(ctx()));
    EXPECT_EQ(ctx().NombreLignesCommandes, 1);
    EXPECT_EQ(droiteSansBlancs(lireDe<Enr_LignePieceVente>(Fic_LignesCommandes, 1).Designation), "gardee");
    EXPECT_EQ(lireDe<Enr_PieceVente>(Fic_Commandes, 1).PremiereLigne, 1);
}

// Stops the compaction at each of five points in turn. The full repair must then reach the same
// result, whether it finishes the interrupted work or starts it over.
TEST_F(ReparationVentes, UneCompactionInterrompueLaisseChaqueDocumentEntier)
{
    const std::vector<std::vector<std::string>> attendu = {{"un a", "un b"}, {"deux a"}, {}, {"un b"}};
    const int16_t client = ajouterClient("C1");
    for (int etape = 1; etape <= 5; ++etape) {
        SCOPED_TRACE(etape);
        // Writes the unpacked state again for each step, since the repair of the previous round
        // left the files compacted.
        facturesModifiees(client, 5);
        DefinirPointInterruption([etape](int n) {
            if (n == etape) throw Interruption();
        });
        EXPECT_THROW((void)CompacterLignesFactures(ctx()), Interruption);
        DefinirPointInterruption({});
        // The exception may have left files open; they are closed so that the repair starts like a
        // new session.
        FermerFichiers(ctx());
        // Whatever the step, the next repair finds every document whole.
        SuiteCommande suite;
        ASSERT_FALSE(ReparerFichiers(ctx(), suite));
        EXPECT_EQ(lignesDesFactures(), attendu);
        EXPECT_FALSE(fs::exists(ctx().CheminDossier / "C203-FCT.$$$"));
        EXPECT_FALSE(fs::exists(ctx().CheminDossier / "LGFCT-55.$$$"));
    }
}

TEST_F(ReparationVentes, LaCommandeDeReparationEnchaineLesReparationsDesVentes)
{
    Enr_Article a;
    a.Code = "VIS";
    int16_t vis = 0;
    ASSERT_FALSE(EcrireArticle(ctx(), vis, a));
    // Empties the index of article codes. Finding "VIS" again below shows that the command rebuilt
    // it from the articles, with a single entry of 8 bytes.
    ASSERT_FALSE(ecrireFichierAtomique(CheminFichier(ctx(), Fic_CodesArticles), ""));
    Enr_MouvementStock m;
    m.Article = vis;
    m.Quantite = 5.0;
    ecrireA(Fic_MouvementsStock, 1, m);
    ecrireA(Fic_LignesFactures, 1, ligne(vis, 3.0));
    ecrireA(Fic_Factures, 1, piece(ajouterClient("C1"), 1, 1, 10.0));
    SuiteCommande suite;
    ASSERT_FALSE(ReparerFichiers(ctx(), suite));
    EXPECT_TRUE(suite.echecs.empty());
    EXPECT_EQ(lireDe<Enr_Article>(Fic_Articles, vis).Stock, 2.0);
    EXPECT_EQ(NumeroArticleLu(ctx(), "VIS"), vis);
    EXPECT_EQ(fs::file_size(CheminFichier(ctx(), Fic_CodesArticles)), 8u);
}

// Invoices whose lines need no move: the line file stays as it is (same
// file), and only the ranges that were off are set right.
TEST_F(ReparationVentes, DesLignesDejaEnOrdreNeSontPasReecrites)
{
    for (const auto& [n, d] : std::vector<std::pair<int, std::string>>{{1, "un a"}, {2, "un b"}, {3, "deux a"}})
        ecrireA(Fic_LignesFactures, n, ligne(0, 1.0, d));
    ecrireA(Fic_Factures, 1, piece(0, 1, 2));
    ecrireA(Fic_Factures, 2, piece(0, 9, 4));   // empty, off the file
    ecrireA(Fic_Factures, 3, piece(0, 3, 7));   // past the file's end
    // Compaction through a work file would put a new file, with another inode, in place of the old
    // one. An unchanged inode shows that the line file was not replaced.
    const auto inode = [&] {
        struct stat s{};
        EXPECT_EQ(::stat(CheminFichier(ctx(), Fic_LignesFactures).c_str(), &s), 0);
        return s.st_ino;
    };
    const auto avant = inode();
    ASSERT_FALSE(CompacterLignesFactures(ctx()));
    EXPECT_EQ(inode(), avant);
    const std::vector<std::vector<std::string>> attendu = {{"un a", "un b"}, {}, {"deux a"}};
    EXPECT_EQ(lignesDesFactures(), attendu);
    const auto vide = lireDe<Enr_PieceVente>(Fic_Factures, 2);
    // Two lines come before the empty invoice, so its range 9 to 4 becomes 3 to 2. Invoice 3 keeps
    // its start, and its end is brought back from 7 to 3, the last line of the file.
    EXPECT_EQ(vide.PremiereLigne, 3);
    EXPECT_EQ(vide.DerniereLigne, 2);
    EXPECT_EQ(lireDe<Enr_PieceVente>(Fic_Factures, 3).DerniereLigne, 3);
    EXPECT_EQ(ctx().NombreLignesFactures, 3);
}

// The command runs the sales repairs as one: the paid amounts reach the
// headers that the compaction rewrites, and the stock counts the lines of
// the ranges as they were.
TEST_F(ReparationVentes, LaReparationEnUnPassageGardeLesReglementsDesEntetesCompactes)
{
    Enr_Article a;
    a.Code = "VIS";
    int16_t vis = 0;
    ASSERT_FALSE(EcrireArticle(ctx(), vis, a));
    const int16_t client = ajouterClient("C1");
    facturesModifiees(client, 5);
    // Overwrites the line of invoice 2 with the same text but a real article, so the expected
    // designations hold and the stock has something to count.
    ecrireA(Fic_LignesFactures, 3, ligne(vis, 3.0, "deux a"));
    ecrireA(Fic_LignesFactures, 1, ligne(vis, 40.0, "vieux 1"));   // orphan: never counted
    ecrireA(Fic_Recouvrements, 1, paiement(2, {exemple::kClients, exemple::kBanque, 0}, {-12.5, 12.5, 0.0}));
    ecrireA(Fic_LignesCommandes, 1, ligne(0, 1.0, "orpheline"));
    ecrireA(Fic_LignesCommandes, 2, ligne(0, 1.0, "gardee"));
    ecrireA(Fic_Commandes, 1, piece(client, 2, 2, 20.0, "F2"));
    ecrireA(Fic_Acomptes, 1, paiement(1, {exemple::kClients, exemple::kBanque, 0}, {-7.5, 7.5, 0.0}));
    SuiteCommande suite;
    ASSERT_FALSE(ReparerFichiers(ctx(), suite));
    EXPECT_TRUE(suite.echecs.empty());
    const std::vector<std::vector<std::string>> attendu = {{"un a", "un b"}, {"deux a"}, {}, {"un b"}};
    EXPECT_EQ(lignesDesFactures(), attendu);
    // The deposit reaches invoice 2 through the "F2" of the order. Had compaction written headers
    // loaded before the recalculation, this amount would be lost.
    EXPECT_EQ(lireDe<Enr_PieceVente>(Fic_Factures, 2).Regle, 20.0);   // 12.5 + the order's 7.5
    const auto commande = lireDe<Enr_PieceVente>(Fic_Commandes, 1);
    EXPECT_EQ(commande.Regle, 7.5);
    EXPECT_EQ(commande.PremiereLigne, 1);
    EXPECT_EQ(ctx().NombreLignesCommandes, 1);
    // The article starts at 0 and only the 3 sold on invoice 2 are taken off; the orphan line of
    // 40 leaves no trace.
    EXPECT_EQ(lireDe<Enr_Article>(Fic_Articles, vis).Stock, -3.0);
}

// A compaction that cannot write its work files leaves the old files in
// place; what the other repairs changed in the headers is still written.
TEST_F(ReparationVentes, UneCompactionImpossibleLaisseLesAnciensFichiersEtLesAutresReparations)
{
    facturesModifiees();
    ecrireA(Fic_Recouvrements, 1, paiement(2, {exemple::kClients, exemple::kBanque, 0}, {-12.5, 12.5, 0.0}));
    const fs::path bloque = ctx().CheminDossier / "LGFCT-55.$$$";
    // A directory takes the name of the work file, and its content keeps it from being deleted
    // like a plain file or an empty directory, so the work file cannot be created.
    fs::create_directories(bloque / "occupe");
    const auto avant = lignesDesFactures();
    // A filled Resultat means failure. The repair reports it, yet still writes the paid amount of
    // invoice 2, and it removes its other work file.
    EXPECT_TRUE(ReparerVentes(ctx()));
    EXPECT_EQ(lignesDesFactures(), avant);
    EXPECT_EQ(lireDe<Enr_PieceVente>(Fic_Factures, 2).Regle, 12.5);
    EXPECT_FALSE(fs::exists(ctx().CheminDossier / "C203-FCT.$$$"));
    fs::remove_all(bloque);
    // With the obstacle gone, a second run completes the compaction. The amount paid is still 12.5
    // and not 25, because it is recalculated from the payments and not added to the stored value.
    ASSERT_FALSE(ReparerVentes(ctx()));
    const std::vector<std::vector<std::string>> attendu = {{"un a", "un b"}, {"deux a"}, {}, {"un b"}};
    EXPECT_EQ(lignesDesFactures(), attendu);
    EXPECT_EQ(lireDe<Enr_PieceVente>(Fic_Factures, 2).Regle, 12.5);
}
