// The entry import and the cheque remittance list on full years: a file of
// 16383 two-line entries read, checked and posted into an empty year, and the
// list of 16383 cheques waiting to be remitted with its next lettering code.
#include "bench/dossier_bench.h"

#include "common/texte.h"
#include "ledger/comptes.h"
#include "storage/fichier_donnees.h"
#include "tools/importation_ecritures.h"
#include "tools/remise_cheques.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

void verifier(const Resultat& r, const char* quoi)
{
    if (r) throw std::runtime_error(std::string(quoi) + ": " + r->detail);
}

// The generated entries as rows of an entry file, two a group.
std::vector<LigneImport> lignesImport(DossierBench& d)
{
    Contexte& c = d.ctx();
    std::vector<LigneImport> lignes;
    for (const EcritureBench& e : d.ecritures()) {
        for (const Enr_LigneEcriture& l : e.lignes) {
            LigneImport r;
            r[champ_import::kDate] = e.entete.Date;
            r[champ_import::kJournal] = c.TableJournaux[std::size_t(e.entete.Journal)].Code;
            r[champ_import::kPiece] = e.entete.Piece;
            // The class accounts of the chart take a detail account's place.
            const int32_t numero = NumeroCompteG(c, l.CompteG);
            r[champ_import::kCompteG] = std::to_string(numero < 10000000 ? 12000000 : numero);
            r[champ_import::kLibelle] = droiteSansBlancs(l.Libelle);
            r[champ_import::kDebit] = FormaterNombre(l.Debit, "########0.00");
            r[champ_import::kCredit] = FormaterNombre(l.Credit, "########0.00");
            r[champ_import::kCompteA] = droiteSansBlancs(ReferenceCompteA(c, l.CompteA));
            r[champ_import::kSecteur] = droiteSansBlancs(c.TableSecteurs[std::size_t(l.Secteur)].Code);
            lignes.push_back(std::move(r));
        }
    }
    return lignes;
}

} // namespace

// 32766 rows (16383 groups of two) read from their file, checked and posted
// into the empty year 1 of the bench dossier.
static void BM_ImportEntries(benchmark::State& state)
{
    DossierBench d;
    d.creer();
    const std::filesystem::path fichier = d.dossier() / "import.txt";
    verifier(EnregistrerFeuilleSaisie(fichier, lignesImport(d), {}), "fichier");
    d.memoriser();
    for (auto _ : state) {
        state.PauseTiming();
        d.restaurer();
        state.ResumeTiming();
        FichierImport lu;
        verifier(ChargerFeuilleSaisie(d.ctx(), fichier, lu), "lecture");
        if (lu.lignes.size() != 2u * kEcrituresBench) throw std::runtime_error("lignes lues");
        if (InclureLignesImport(d.ctx(), lu.lignes)) throw std::runtime_error("import refusé");
        if (d.ctx().NombreEcritures != kEcrituresBench) throw std::runtime_error("écritures");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * kEcrituresBench);
}
BENCHMARK(BM_ImportEntries)->Unit(benchmark::kMillisecond);

// A year whose 16383 entries each debit the cheque account in sector 1,
// unlettered: the whole list and the next lettering code.
static void BM_RemittanceList(benchmark::State& state)
{
    DossierBench d;
    d.creer();
    const int16_t cheques = CompteBench(d.ctx(), 51120000);
    std::vector<EcritureBench> ecritures = d.ecritures();
    for (EcritureBench& e : ecritures) {
        for (Enr_LigneEcriture& l : e.lignes) {
            l.Secteur = 1;
            l.Lettrage = "   ";
        }
        e.lignes[0].CompteG = cheques;
        if (e.lignes[1].CompteG == cheques) e.lignes[1].CompteG = 1;
    }
    d.remplir(ecritures);
    for (auto _ : state) {
        ListeCheques liste;
        verifier(ChargerListeCheques(d.ctx(), cheques, 1, false, liste), "liste");
        if (liste.cheques.size() != std::size_t(kEcrituresBench) || liste.codeLettrage.empty())
            throw std::runtime_error("liste");
        benchmark::DoNotOptimize(liste.total);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kEcrituresBench);
}
BENCHMARK(BM_RemittanceList)->Unit(benchmark::kMillisecond);
