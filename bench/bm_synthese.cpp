// A balance sheet computed on a full generated year: every code of the chart
// in one pass over the chart and both balance files, then the 60 rows of the
// document with their subtotals, zero-line rules and tidying (no grid).
#include "bench/dossier_bench.h"

#include "reports/calcul_synthese.h"
#include "reports/definitions_synthese.h"
#include "storage/registre.h"

#include <benchmark/benchmark.h>
#include <stdexcept>
#include <string>

namespace {

void verifier(const Resultat& r, const char* quoi)
{
    if (r) throw std::runtime_error(std::string(quoi) + ": " + r->detail);
}

// Each account gets the code "C" and the first two digits of its number as
// both its codes, about 60 codes over the chart.
void coderComptes(Contexte& ctx)
{
    FichierDonnees& plan = ctx.fichier(Fic_ComptesGeneraux);
    for (int16_t i = 1; i <= ctx.NombreComptesG; ++i) {
        Enr_CompteGeneral c;
        verifier(plan.lire(i, c), "compte");
        const std::string code = "C" + std::to_string(c.Numero).substr(0, 2);
        c.CodeLiasseDebit = code;
        c.CodeLiasseCredit = code;
        verifier(plan.ecrire(i, c), "compte");
    }
}

// 60 lines: a title, then 5 sections of 10 codes and a subtotal, then 4 more codes.
std::vector<Enr_LigneSynthese> lignesBilan()
{
    std::vector<Enr_LigneSynthese> lignes;
    auto ajouter = [&](std::string libelle, std::string code) {
        Enr_LigneSynthese l;
        l.Libelle = std::move(libelle);
        l.Code1 = std::move(code);
        lignes.push_back(l);
    };
    ajouter("BILAN", "   ");
    int code = 10;
    for (int s = 0; s < 5; ++s) {
        for (int k = 0; k < 10; ++k, ++code) ajouter("Comptes " + std::to_string(code), "C" + std::to_string(code));
        ajouter("Sous-total", "$$$");
    }
    for (; lignes.size() < 60; ++code) ajouter("Comptes " + std::to_string(code), "C" + std::to_string(code));
    return lignes;
}

} // namespace

static void BM_SynthesisCompute(benchmark::State& state)
{
    DossierBench d;
    d.creer();
    d.remplir(d.ecritures());
    Contexte& ctx = d.ctx();
    coderComptes(ctx);
    Enr_DocumentSynthese document;
    document.Nom = "Bilan";
    verifier(EnregistrerDocumentSynthese(ctx, 1, document, lignesBilan()), "document");
    // The previous year's balances: a copy of this year's.
    std::string octets;
    const FichierDonnees& soldes = ctx.fichier(Fic_SoldesGeneraux);
    int64_t nombre = 0;
    verifier(soldes.nombre(nombre), "soldes");
    verifier(soldes.lireBloc(1, nombre, octets), "soldes");
    FichierDonnees& precedent = ctx.fichier(Fic_SoldesGenerauxPrecedents);
    verifier(precedent.ouvrir(CheminFichierExercice(ctx, Fic_SoldesGeneraux, 0), 8), "fichier 18");
    verifier(precedent.ecrireBloc(1, octets), "fichier 18");

    std::size_t rangees = 0;
    for (auto _ : state) {
        std::vector<Enr_LigneSynthese> lignes;
        verifier(LireLignesSynthese(ctx, 1, lignes), "lignes");
        TableMontantsLiasse montants;
        verifier(TableMontantsLiasse::Calculer(ctx, 0, 12, 0, montants), "montants");
        const std::vector<RangeeSynthese> r = CalculerSynthese(ctx, document, lignes, montants, OptionsSynthese{});
        rangees = r.size();
        benchmark::DoNotOptimize(r.data());
    }
    precedent.fermer();
    state.counters["rangees"] = static_cast<double>(rangees);
}
BENCHMARK(BM_SynthesisCompute)->Unit(benchmark::kMillisecond);
