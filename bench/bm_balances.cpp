// The trial balance and the dashboard on a full generated year: 1000
// accounts, 10 sector blocks, 300 analytic accounts and, for the dashboard,
// a customer file of 32767 records.
#include "bench/dossier_bench.h"

#include "reports/balance_generale.h"
#include "reports/indicateurs_exercice.h"
#include "reports/soldes_secteur.h"
#include "storage/registre.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <stdexcept>

namespace {

DossierBench& anneeRemplie()
{
    static DossierBench* d = [] {
        auto* b = new DossierBench(4242);
        b->creer();
        b->remplir(b->ecritures());
        b->ctx().SecteurCourant = 3;
        b->ctx().DateDuJour = "15/03/05";
        return b;
    }();
    return *d;
}

void ecrireClients(Contexte& ctx, int nombre)
{
    ctx.DossierCommercialCourant.Code = "BEN";
    if (OuvrirFichier(ctx, Fic_Clients)) throw std::runtime_error("clients");
    std::string octets(std::size_t(nombre) * 620, ' ');
    for (int i = 0; i < nombre; ++i) {
        const double solde = (i % 7) * 1.25;
        std::memcpy(octets.data() + std::size_t(i) * 620 + 193, &solde, 8);
    }
    if (ctx.fichier(Fic_Clients).ecrireBloc(1, octets)) throw std::runtime_error("clients");
    FermerFichier(ctx, Fic_Clients);
}

} // namespace

// The screen rows and the printed table (rows and "TOTAUX", not the page
// layout) of the whole chart, from period 0 and from period 1.
static void BM_TrialBalance(benchmark::State& state)
{
    Contexte& ctx = anneeRemplie().ctx();
    for (auto _ : state) {
        PlanSoldes plan;
        if (LirePlanSoldes(ctx, plan)) throw std::runtime_error("soldes");
        for (int debut : {0, 1}) {
            CriteresBalance c{"1", "9", debut, 12};
            if (VerifierCriteresBalance(c)) throw std::runtime_error("criteres");
            benchmark::DoNotOptimize(CalculerBalanceG(plan, c));
            benchmark::DoNotOptimize(CalculerImpressionBalanceG(ctx, plan, c));
        }
    }
}
BENCHMARK(BM_TrialBalance)->Unit(benchmark::kMillisecond);

// The two lists that each activation of the dashboard rebuilds.
static void BM_Dashboard(benchmark::State& state)
{
    Contexte& ctx = anneeRemplie().ctx();
    ecrireClients(ctx, 32767);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DonneesDossier(ctx));
        std::vector<LigneTableau> lignes;
        if (IndicateursComptes(ctx, lignes)) throw std::runtime_error("indicateurs");
        benchmark::DoNotOptimize(lignes);
    }
}
BENCHMARK(BM_Dashboard)->Unit(benchmark::kMillisecond);
