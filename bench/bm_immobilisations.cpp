// Fixed assets and text exports: the depreciation of 1000 assets recomputed
// and posted in a full year, and the customer export of a full file.
#include "bench/dossier_bench.h"
#include "ledger/dossier_commercial.h"
#include "ledger/dotations.h"
#include "storage/contexte.h"
#include "storage/enr_client.h"
#include "storage/enr_immobilisation.h"
#include "storage/fichier_donnees.h"
#include "storage/journal_annulation.h"
#include "storage/registre.h"
#include "tools/exportations.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

constexpr int kImmobilisations = 1000;
constexpr int kClients = 32767;

void exiger(const Resultat& r, const char* quoi)
{
    if (r) throw std::runtime_error(std::string(quoi) + " : " + std::to_string(r->message) + " " + r->detail);
}

} // namespace

// A year of 16383 entries, 1000 of them the assets' own entries posted with
// last year's figure; each iteration recomputes every asset (the year's
// default, written to its record) and rewrites its entry, from the same files.
static void BM_AssetRecompute(benchmark::State& state)
{
    DossierBench d;
    d.creer();
    d.remplir(d.ecritures(kEcrituresBench - kImmobilisations));
    Contexte& ctx = d.ctx();
    std::string octets;
    for (int n = 1; n <= kImmobilisations; ++n) {
        Enr_Immobilisation immo;
        immo.CodeImmo = "IM" + std::to_string(n);
        immo.Libelle = "Immobilisation " + std::to_string(n);
        immo.MiseEnService = ctx.ExerciceCourant.DateDebut;
        immo.Valeur = 1200.0 + n;
        immo.DureeMois = 60;
        immo.DateCession = "        ";
        immo.Journal = 1;
        immo.Comptes = {1, 2};
        immo.Secteurs = {1, 1};
        immo.Dotations[std::size_t(ctx.NumeroExercice)] = 100.0;
        octets += ecrire(immo);
    }
    exiger(ecrireFichierAtomique(CheminFichier(ctx, Fic_Immobilisations), octets), "immobilisations");
    ctx.ExerciceCourant.Ouverture = "1";
    exiger(PasserEcrituresDotation(ctx), "ecritures");
    d.memoriser();
    std::vector<int16_t> numeros;
    for (int n = 1; n <= kImmobilisations; ++n) numeros.push_back(int16_t(n));
    DefinirSynchronisationJournal(false);
    for (auto _ : state) {
        state.PauseTiming();
        d.restaurer();
        d.charger();
        ctx.ExerciceCourant.Ouverture = "1";
        state.ResumeTiming();
        exiger(RecalculerDotationsImmo(ctx, numeros), "recalcul");
    }
    DefinirSynchronisationJournal(true);
    state.SetItemsProcessed(int64_t(state.iterations()) * kImmobilisations);
}
BENCHMARK(BM_AssetRecompute)->Unit(benchmark::kMillisecond)->Iterations(5);

// The customer export of a full file of 32767 customers, each iteration a
// new numbered file that is then removed.
static void BM_ExportCustomers(benchmark::State& state)
{
    DossierBench d;
    d.creer();
    Contexte& ctx = d.ctx();
    ctx.NumeroDossierCommercial = 1;
    exiger(OuvrirDossierCommercial(ctx), "dossier commercial");
    ctx.DossierDocuments = d.dossier() / "Documents";
    std::string octets;
    for (int n = 1; n <= kClients; ++n) {
        Enr_Client c;
        c.Code = "C" + std::to_string(n);
        c.Nom = "CLIENT " + std::to_string(n);
        c.Adresse1 = std::to_string(n) + " rue de la Gare";
        c.Adresse3 = "75001 PARIS";
        c.TypeClient = "CLIENT BEN";
        c.Telephones = "0102030405";
        c.Courriel = "client" + std::to_string(n) + "@exemple.fr";
        c.Autres = "un\tdeux\ttrois";
        c.Solde = n * 1.25;
        octets += ecrire(c);
    }
    exiger(ecrireFichierAtomique(CheminFichier(ctx, Fic_Clients), octets), "clients");
    int64_t taille = 0;
    for (auto _ : state) {
        std::filesystem::path chemin;
        exiger(Exporter(ctx, TypeExportation::Clients, chemin), "export");
        state.PauseTiming();
        taille += int64_t(std::filesystem::file_size(chemin));
        std::filesystem::remove(chemin);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(taille);
    state.SetItemsProcessed(int64_t(state.iterations()) * kClients);
}
BENCHMARK(BM_ExportCustomers)->Unit(benchmark::kMillisecond);
