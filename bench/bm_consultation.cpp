// The account consultation on full years: the list of the busiest account
// with every earlier year read, and the automatic lettering of a long account.
#include "bench/dossier_bench.h"

#include "common/dates.h"
#include "ledger/comptes.h"
#include "ledger/consultation_compte.h"
#include "ledger/exercice.h"
#include "ledger/lettrage_compte.h"
#include "ledger/soldes.h"
#include "ledger/soldes_exercice.h"
#include "storage/registre.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

void verifier(const Resultat& r, const char* quoi)
{
    if (r) throw std::runtime_error(std::string(quoi) + ": " + r->detail);
}

void ecrireFichier(const fs::path& chemin, const std::string& octets)
{
    std::ofstream(chemin, std::ios::binary | std::ios::trunc) << octets;
}

// Years 1 to `annees` with the generated entries each, the last one loaded
// with its balances. The last year is the generated 2005; the earlier ones,
// copies of its files, follow each other in the months before it, so that
// the list of years is one that the program writes.
void remplirAnnees(DossierBench& d, int annees)
{
    d.creer();
    d.remplir(d.ecritures());
    Contexte& c = d.ctx();
    FermerFichiers(c);
    std::string exercices;
    for (int n = 1; n <= kNombreExercices; ++n) {
        const int mois = 13 - (annees - n);   // the month before 2005 of an earlier year
        const std::string m = (mois < 10 ? "0" : "") + std::to_string(mois);
        exercices += ecrire(n == annees  ? Enr_Exercice{"01/01/05", "31/12/05", kDateVide, "1", "0"}
                            : n < annees ? Enr_Exercice{"01/" + m + "/04", FinPeriode("01/" + m + "/04", 1), kDateVide, "1", "0"}
                                         : Enr_Exercice{});
    }
    ecrireFichier(d.dossier() / "S-TVB_EX.BEN", exercices);
    for (int n = 2; n <= annees; ++n)
        for (int f : {Fic_Ecritures, Fic_LignesEcritures, Fic_IndexEcritures})
            fs::copy_file(CheminFichierExercice(c, f, 1), CheminFichierExercice(c, f, n), fs::copy_options::overwrite_existing);
    d.charger();
    c.NumeroExercice = int16_t(annees);
    verifier(ChargerExercice(c), "exercice");
    verifier(ReconstruireSoldes(c), "soldes");
}

} // namespace

// Year 3 of three full years, the class 1-5 account with the most lines,
// earlier years listed with the lettered lines hidden, codes counted.
static void BM_AccountConsultation(benchmark::State& state)
{
    DossierBench d;
    remplirAnnees(d, 3);
    Contexte& c = d.ctx();
    std::map<int16_t, int> parCompte;
    for (const EcritureBench& e : d.ecritures())
        for (const Enr_LigneEcriture& l : e.lignes) ++parCompte[l.CompteG];
    int16_t compte = 0;
    int plus = 0;
    for (const auto& [i, n] : parCompte)
        if (std::to_string(NumeroCompteG(c, i))[0] < '6' && n > plus) {
            compte = i;
            plus = n;
        }
    CriteresConsultation criteres;
    criteres.compte = compte;
    criteres.anterieurs = true;
    criteres.sansLettrees = true;
    auto compteurs = std::make_unique<CompteursLettrage>();
    Consultation res;
    ReinitialiserMemoireMaximale();
    for (auto _ : state) {
        verifier(ConstruireConsultation(c, criteres, res, *compteurs), "consultation");
        benchmark::DoNotOptimize(res.rangs.data());
    }
    state.counters["lignes_compte"] = static_cast<double>(plus * 3);
    state.counters["rangs"] = static_cast<double>(res.rangs.size());
    state.counters["pic_memoire_ko"] = static_cast<double>(MemoireMaximaleKo());
}
BENCHMARK(BM_AccountConsultation)->Unit(benchmark::kMillisecond);

// "<L>" on an account of 5000 unlettered lines making 2500 balanced pairs
// (same sector and reference), every code written with its balances.
static void BM_AutoLettering(benchmark::State& state)
{
    DossierBench d;
    d.creer();
    const int16_t clients = CompteBench(d.ctx(), 41100000);
    const int16_t banque = CompteBench(d.ctx(), 51200000);
    std::vector<EcritureBench> ecritures;
    for (int k = 0; k < 5000; ++k) {
        EcritureBench e;
        e.entete.Date = "15/03/05";
        e.entete.Periode = 3;
        e.entete.Journal = 1;
        e.entete.Piece = "P" + std::to_string(k + 1);
        e.entete.Libelle = "Paire " + std::to_string(k / 2);
        const double montant = 10.0 + (k / 2) % 997;
        for (int cote = 0; cote < 2; ++cote) {
            Enr_LigneEcriture l;
            l.CompteG = cote == 0 ? clients : banque;
            l.CompteA = static_cast<int16_t>(1 + k % 50);
            const bool debit = (k % 2 == 0) == (cote == 0);
            l.Debit = debit ? montant : 0.0;
            l.Credit = debit ? 0.0 : montant;
            l.Periode = 3;
            l.Secteur = static_cast<int16_t>(1 + (k / 2) % kSecteursBench);
            l.Reference = "F" + std::to_string(k / 2);
            l.Libelle = e.entete.Libelle;
            e.lignes.push_back(l);
        }
        ecritures.push_back(std::move(e));
    }
    d.remplir(ecritures);
    d.memoriser();
    CriteresConsultation criteres;
    criteres.compte = clients;
    criteres.sansLettrees = false;
    auto etat = std::make_unique<EtatLettrage>();
    std::size_t lettrees = 0;
    ReinitialiserMemoireMaximale();
    for (auto _ : state) {
        state.PauseTiming();
        d.restaurer();
        Consultation res;
        etat->lettre.clear();
        verifier(ConstruireConsultation(d.ctx(), criteres, res, etat->compteurs), "consultation");
        etat->lettre = res.lettre;
        std::vector<std::size_t> changes;
        state.ResumeTiming();
        verifier(LettrageAutomatique(d.ctx(), *etat, res.rangs, CommandeLettrage::Lettrage, changes), "lettrage");
        lettrees = changes.size();
    }
    if (lettrees != 5000) throw std::runtime_error("lettrage incomplet");
    state.SetItemsProcessed(int64_t(state.iterations()) * 5000);
    state.counters["pic_memoire_ko"] = static_cast<double>(MemoireMaximaleKo());
}
BENCHMARK(BM_AutoLettering)->Unit(benchmark::kMillisecond);
