// The save of an invoice (articles, lines, entry, customer, header) and the
// search of an invoice's entry among a full year's entries.
#include "bench/dossier_bench.h"

#include "ledger/comptes.h"
#include "sales/facture.h"
#include "sales/articles.h"
#include "sales/facture_commandes.h"
#include "storage/journal_annulation.h"
#include "sales/transfert_commandes.h"
#include "storage/registre.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

void verifier(const Resultat& r, const char* quoi)
{
    if (r) throw std::runtime_error(std::string(quoi) + " : " + std::to_string(r->message));
}

// The commercial dossier "BEN": VAT 20 % and 5.5 %, customers on 411, journal VT.
void dossierCommercial(Contexte& ctx)
{
    Enr_DossierCommercial& d = ctx.DossierCommercialCourant;
    d.Code = "BEN";
    d.CodesTVA[0] = {"20   ", 20.0, CompteBench(ctx, 44571100)};
    d.CodesTVA[1] = {"5.5  ", 5.5, CompteBench(ctx, 44571200)};
    d.CompteClients = CompteBench(ctx, 41100000);
    d.JournalVentes = 6;
    d.SecteurClients = 1;
    d.TypeClientDefaut = "CLIENT BEN";
    d.TypeFactureDefaut = "FACTURE BEN";
    for (const int f : {Fic_Articles, Fic_Clients, Fic_Factures, Fic_LignesFactures}) {
        verifier(OuvrirFichier(ctx, f), "fichiers de ventes");
        FermerFichier(ctx, f);
    }
}

// A 50-line invoice of 50 articles on two VAT codes and two sales accounts,
// for a new customer, saved on the bench dossier; each iteration starts from
// the same files. `synchroniser`: the undo journal and the data flushed to
// disk, as in the program (on a slow disk the flushes are most of the time).
// The 50 lines of the benchmark documents: articles ART1 to ART50 on two
// sales accounts and two VAT rates, a discount on every fourth.
void ajouterLignes50(SaisieFacture& s, const std::string (&ventes)[2])
{
    for (int k = 1; k <= 50; ++k) {
        LigneFacture l;
        l.cellule(kColCode) = "ART" + std::to_string(k);
        l.cellule(kColDesignation) = "Article " + std::to_string(k);
        l.cellule(kColQuantite) = TexteQuantite(1 + k % 3);
        l.cellule(kColRemise) = TexteRemise(k % 4 == 0 ? 10 : 0);
        l.cellule(kColPrix) = TextePrix(1.0 + k * 0.37);
        l.cellule(kColPoids) = "0";
        l.cellule(kColTVA) = k % 2 ? "5.5" : "20";
        l.cellule(kColCompteG) = ventes[k % 2];
        (void)RecalculerLigne(l);
        s.lignes.push_back(l);
    }
}

void facture50(benchmark::State& state, bool synchroniser)
{
    DossierBench b;
    b.creer();
    Contexte& ctx = b.ctx();
    dossierCommercial(ctx);
    const std::string ventes[2] = {"71000060", "71000130"};
    for (int k = 1; k <= 50; ++k) {
        Enr_Article a;
        a.Code = "ART" + std::to_string(k);
        a.Designation = "Article " + std::to_string(k);
        a.PrixTTC = 1.0 + k * 0.37;
        a.CodeTVA = uint8_t(k % 2);
        const int16_t compte = CompteSaisiBench(ctx, ventes[k % 2]);
        a.Comptes = {compte, compte, compte, compte};
        int16_t numero = 0;
        verifier(EcrireArticle(ctx, numero, a), "article");
    }
    b.memoriser();
    DefinirSynchronisationJournal(synchroniser);
    ReinitialiserMemoireMaximale();
    for (auto _ : state) {
        state.PauseTiming();
        b.restaurer();
        dossierCommercial(ctx);
        SaisieFacture s;
        NouvelleFacture(ctx, s, "15/06/05");
        s.codeClient = "BANC";
        s.nom = "CLIENT DU BANC";
        ajouterLignes50(s, ventes);
        state.ResumeTiming();
        FactureEnregistree r;
        if (EnregistrerFacture(ctx, s, {}, r)) throw std::runtime_error("facture refusée");
        benchmark::DoNotOptimize(r);
    }
    DefinirSynchronisationJournal(true);
    state.counters["pic_memoire_ko"] = static_cast<double>(MemoireMaximaleKo());
}

} // namespace

static void BM_InvoicePost50(benchmark::State& state) { facture50(state, true); }
BENCHMARK(BM_InvoicePost50)->Unit(benchmark::kMicrosecond);

// The same without the flushes: the cost of the save itself.
static void BM_InvoicePost50NoFsync(benchmark::State& state) { facture50(state, false); }
BENCHMARK(BM_InvoicePost50NoFsync)->Unit(benchmark::kMicrosecond);

// Modifier's search of invoice 32767's entry, the last of a year of 32767
// entries.
static void BM_InvoiceFindEntry(benchmark::State& state)
{
    DossierBench b;
    b.creer();
    std::vector<EcritureBench> ecritures = b.ecritures();
    while (ecritures.size() < 32767) {
        EcritureBench e;
        e.entete = ecritures[ecritures.size() % kEcrituresBench].entete;
        e.entete.Piece = "X" + std::to_string(ecritures.size() + 1);
        ecritures.push_back(std::move(e));
    }
    EcritureBench& derniere = ecritures.back();
    derniere.entete.Date = "15/06/05";
    derniere.entete.Piece = "F32767";
    derniere.entete.Libelle = "-BEN- FACTURE BEN-32767";
    b.remplir(ecritures);
    Contexte& ctx = b.ctx();
    dossierCommercial(ctx);
    SaisieFacture s;
    s.numero = 32767;
    s.entete.Date = "15/06/05";
    for (auto _ : state) {
        bool sansEcriture = true;
        verifier(PreparerModification(ctx, s, sansEcriture), "recherche");
        if (sansEcriture || s.numeroEcriture != 32767) throw std::runtime_error("écriture non trouvée");
    }
}
BENCHMARK(BM_InvoiceFindEntry)->Unit(benchmark::kMicrosecond);

// The transfer of a 50-line order holding deposits into an invoice: the
// invoice and its lines, the stock of 50 articles, the customer, the sales
// entry and the deposits' entry, the order's mark. The order is saved once;
// each iteration starts from the same files. The deposits were received on
// the customers' deposit account 41910000, which the chart holds (in place of
// its last generated account: the generated chart is full).
static void transfert50(benchmark::State& state, bool synchroniser)
{
    DossierBench b;
    b.creer({41910000});
    Contexte& ctx = b.ctx();
    dossierCommercial(ctx);
    for (const int f : {Fic_Commandes, Fic_LignesCommandes}) {
        verifier(OuvrirFichier(ctx, f), "fichiers de commandes");
        FermerFichier(ctx, f);
    }
    const std::string ventes[2] = {"71000060", "71000130"};
    SaisieFacture s;
    NouvelleFacture(ctx, s, "15/06/05", GenrePiece::Commande);
    s.codeClient = "BANC";
    s.nom = "CLIENT DU BANC";
    ajouterLignes50(s, ventes);
    QuestionsFacture oui{[](const std::string&) { return true; }, [](const std::string&) { return true; }};
    FactureEnregistree r;
    if (EnregistrerFacture(ctx, s, oui, r)) throw std::runtime_error("commande refusée");
    // Deposits of 100 received on the order.
    Enr_PieceVente commande;
    verifier(OuvrirFichier(ctx, Fic_Commandes), "commande");
    verifier(ctx.fichier(Fic_Commandes).lire(r.numero, commande), "commande");
    commande.Regle = 100.0;
    verifier(ctx.fichier(Fic_Commandes).ecrire(r.numero, commande), "commande");
    FermerFichier(ctx, Fic_Commandes);
    b.memoriser();
    DefinirSynchronisationJournal(synchroniser);
    ReinitialiserMemoireMaximale();
    for (auto _ : state) {
        state.PauseTiming();
        b.restaurer();
        dossierCommercial(ctx);
        state.ResumeTiming();
        CommandeTransferee t;
        verifier(TransfererCommande(ctx, r.numero, "20/06/05", "20/07/05", "", t), "transfert");
        if (t.ecritureAcomptes == 0) throw std::runtime_error("pas d'écriture d'acomptes");
        benchmark::DoNotOptimize(t);
    }
    DefinirSynchronisationJournal(true);
    state.counters["pic_memoire_ko"] = static_cast<double>(MemoireMaximaleKo());
}

static void BM_OrderTransfer50(benchmark::State& state) { transfert50(state, true); }
BENCHMARK(BM_OrderTransfer50)->Unit(benchmark::kMicrosecond);

// The same without the flushes: the cost of the transfer itself.
static void BM_OrderTransfer50NoFsync(benchmark::State& state) { transfert50(state, false); }
BENCHMARK(BM_OrderTransfer50NoFsync)->Unit(benchmark::kMicrosecond);
