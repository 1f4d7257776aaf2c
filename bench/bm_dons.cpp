// Donations and fees: a year of deferred fees saved one by one (entry,
// member's balance, fee record), and the list of what is still owed over a
// full fee file.
#include "association/cotisations_non_soldees.h"
#include "association/dons.h"
#include "bench/dossier_bench.h"
#include "ledger/dossier_commercial.h"
#include "ledger/index_ecritures.h"
#include "parties/clients.h"
#include "storage/contexte.h"
#include "storage/enr_don_cotisation.h"
#include "storage/fichier_donnees.h"
#include "storage/journal_annulation.h"
#include "storage/registre.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace {

constexpr int kMembres = 1000;
constexpr int kCotisations = 16000;

void exiger(const Resultat& r, const char* quoi)
{
    if (r) throw std::runtime_error(std::string(quoi) + " : " + std::to_string(r->message) + " " + r->detail);
}

// The generated dossier with its commercial dossier open and 1000 members.
void preparerAssociation(DossierBench& d)
{
    d.creer();
    Contexte& ctx = d.ctx();
    ctx.NumeroDossierCommercial = 1;
    exiger(OuvrirDossierCommercial(ctx), "dossier commercial");
    std::string clients, index;
    for (int n = 1; n <= kMembres; ++n) {
        Enr_Client c;
        c.Code = "M" + std::to_string(n);
        c.Nom = "MEMBRE " + std::to_string(n);
        c.Adresse3 = "75001 PARIS";
        c.TypeClient = "MEMBRE BEN";
        CopierAdresseDansSeconde(c);
        c.CompteG = 1;
        c.Secteur = 1;
        clients += ecrire(c);
        index += ajusterTexte(c.Code, 6);
    }
    exiger(ecrireFichierAtomique(CheminFichier(ctx, Fic_Clients), clients), "clients");
    exiger(ecrireFichierAtomique(CheminFichier(ctx, Fic_CodesClients), index), "index");
    exiger(OuvrirFichier(ctx, Fic_Clients), "clients");
    FermerFichier(ctx, Fic_Clients);
}

} // namespace

// 16000 deferred fees of 1000 members saved one after the other as the
// donation window saves them (journal of each save written, not flushed),
// then the date index sorted once as the window does when it is left.
static void BM_DonationSave(benchmark::State& state)
{
    DossierBench d;
    preparerAssociation(d);
    d.memoriser();
    DefinirSynchronisationJournal(false);
    double secondes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d.restaurer();
        d.charger();
        Contexte& ctx = d.ctx();
        ctx.NumeroDossierCommercial = 1;
        exiger(OuvrirDossierCommercial(ctx), "dossier commercial");
        exiger(OuvrirFichier(ctx, Fic_DonsCotisations), "dons");
        FermerFichier(ctx, Fic_DonsCotisations);
        state.ResumeTiming();
        const auto debut = std::chrono::steady_clock::now();
        for (int k = 0; k < kCotisations; ++k) {
            SaisieDon s;
            s.numero = static_cast<int16_t>(ctx.NombreCotisations + 1);
            const int membre = 1 + k % kMembres;
            Enr_DonCotisation& don = s.don;
            don.CodeClient = "M" + std::to_string(membre);
            don.Client = static_cast<int16_t>(membre);
            don.Nom = "MEMBRE " + std::to_string(membre);
            don.Date = "15/03/" + ctx.ExerciceCourant.DateDebut.substr(6, 2);
            don.Libelle = "Cotisation";
            don.Montant = 10.0 + k % 7;
            don.Comptes = {2, 1};
            don.Secteurs = {1, 1};
            don.Journal = 1;
            don.ReglementImmediat = "N";
            s.client.Nom = don.Nom;
            DonEnregistre fait;
            exiger(EnregistrerDon(ctx, s, fait), "don");
        }
        int16_t faire = 1;
        exiger(IndexerEcritures(ctx, faire, kModeRetrier), "index");
        secondes += std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    }
    DefinirSynchronisationJournal(true);
    state.SetItemsProcessed(int64_t(state.iterations()) * kCotisations);
    state.counters["us_par_don"] = secondes * 1e6 / double(state.iterations() * kCotisations);
}
BENCHMARK(BM_DonationSave)->Unit(benchmark::kMillisecond)->Iterations(3);

// The rows and total of the unpaid list over a full file of 32767 records,
// one in three still owing.
static void BM_UnpaidFees(benchmark::State& state)
{
    DossierBench d;
    preparerAssociation(d);
    Contexte& ctx = d.ctx();
    std::string octets;
    for (int n = 1; n <= kMaxDons; ++n) {
        Enr_DonCotisation don;
        don.CodeClient = "M" + std::to_string(1 + n % kMembres);
        don.Nom = "MEMBRE";
        don.Libelle = "Cotisation";
        don.Montant = 25.0;
        don.Regle = n % 3 ? 25.0 : 5.0;
        don.Echeance = 45000.0 + n % 300;
        octets += ecrire(don);
    }
    exiger(ecrireFichierAtomique(CheminFichier(ctx, Fic_DonsCotisations), octets), "dons");
    std::vector<CotisationNonSoldee> lignes;
    double total = 0.0;
    for (auto _ : state) {
        exiger(ListerCotisationsNonSoldees(ctx, 46000.5, lignes, total), "liste");
        benchmark::DoNotOptimize(lignes.data());
    }
    state.counters["lignes"] = double(lignes.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * kMaxDons);
}
BENCHMARK(BM_UnpaidFees)->Unit(benchmark::kMillisecond);
