// Budgets against actuals on a generated full year: a line on every general
// and analytic account, one on each synthesis code, compared over the year.
#include "bench/dossier_bench.h"

#include "ledger/comptes.h"
#include "reports/budgets.h"
#include "storage/enr_budget.h"
#include "storage/registre.h"

#include <benchmark/benchmark.h>
#include <set>
#include <stdexcept>

namespace {

void verifierBudget(const Resultat& r, const char* quoi)
{
    if (r) throw std::runtime_error(std::string(quoi) + ": " + r->detail);
}

// Every account of the chart and every analytic account in sector 1, a line on
// each synthesis code of the chart, written straight into file 22.
int ecrireBudgets(Contexte& ctx)
{
    std::string octets;
    int nombre = 0;
    auto ajouter = [&](const char* type, int16_t compte, const std::string& code) {
        Enr_Budget b;
        b.Type = type;
        b.Sens = nombre % 2 ? "C" : "D";
        b.Compte = compte;
        b.CodeSynthese = code;
        b.Secteur = 1;
        b.Libelle = "Budget " + std::to_string(nombre);
        b.Montants.fill(100.0 + nombre);
        octets += ecrire(b);
        ++nombre;
    };
    std::set<std::string> codes;
    for (int16_t i = 1; i <= ctx.NombreComptesG; ++i) {
        const Enr_CompteGeneral c = LireCompteG(ctx, i);
        if (c.Numero == 0) continue;
        ajouter("G", i, "   ");
        codes.insert(c.CodeLiasseDebit);
        codes.insert(c.CodeLiasseCredit);
    }
    for (int16_t i = 1; i <= ctx.NombreComptesA; ++i) ajouter("A", i, "   ");
    for (const std::string& code : codes) ajouter("S", 0, code);
    verifierBudget(OuvrirFichier(ctx, Fic_Budgets), "budgets");
    verifierBudget(ctx.fichier(Fic_Budgets).ecrireBloc(1, octets), "budgets");
    FermerFichier(ctx, Fic_Budgets);
    return nombre;
}

} // namespace

static void BM_BudgetCompare(benchmark::State& state)
{
    DossierBench d;
    d.creer();
    d.remplir(d.ecritures());
    const int lignes = ecrireBudgets(d.ctx());
    d.ctx().SecteurCourant = 0;
    ReinitialiserMemoireMaximale();
    std::vector<LigneComparaisonBudget> resultat;
    for (auto _ : state) {
        verifierBudget(ComparerBudgets(d.ctx(), 1, 12, resultat), "comparaison");
        benchmark::DoNotOptimize(resultat.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * lignes);
    state.counters["lignes"] = double(lignes);
    state.counters["pic_memoire_ko"] = static_cast<double>(MemoireMaximaleKo());
}
BENCHMARK(BM_BudgetCompare)->Unit(benchmark::kMillisecond);
