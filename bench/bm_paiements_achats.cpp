// The supplier payments window's list: one supplier's open lines over a
// full year (a quarter of the entries on its account, some lettered) and the
// next lettering code of its account.
#include "bench/dossier_bench.h"

#include "tools/paiements_achats.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

static void BM_SupplierLines(benchmark::State& state)
{
    constexpr int16_t kCompteFournisseur = 40;
    DossierBench d;
    d.creer();
    std::vector<EcritureBench> ecritures = d.ecritures();
    for (std::size_t i = 0; i < ecritures.size(); i += 4) {
        Enr_LigneEcriture& l = ecritures[i].lignes[0];
        l.CompteG = kCompteFournisseur;
        l.Secteur = 1;
        l.Reference = "FOURNI01";
        if (i % 12 == 0) l.Lettrage = "AB ";
    }
    d.remplir(ecritures);
    Enr_Fournisseur f;
    f.Code = "FOURNI01";
    f.Comptes[0] = kCompteFournisseur;
    f.Secteurs[0] = 1;
    LignesFournisseur liste;
    for (auto _ : state) {
        if (Resultat r = ChargerLignesFournisseur(d.ctx(), f, false, liste)) throw std::runtime_error(r->detail);
        benchmark::DoNotOptimize(liste.lignes.data());
    }
    state.counters["lignes"] = static_cast<double>(liste.lignes.size());
}
BENCHMARK(BM_SupplierLines)->Unit(benchmark::kMillisecond);
