// Two list windows with amount columns at the data limits, shown offscreen:
// the customer balances of 32767 customers and the entries list of a year of
// 32766 entry lines (every journal from the year's first day). For each, the
// filling (the list built again and shown), a resize of the window (between
// two widths) and one page of scrolling, each with the painting it causes.
#include "bench/application_bench.h"
#include "bench/dossier_bench.h"
#include "ledger/ui/liste_ecritures.h"
#include "parties/clients.h"
#include "platform/grille.h"
#include "receivables/ui/solde_clients_fenetre.h"
#include "storage/contexte.h"
#include "storage/enr_client.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QTabWidget>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

// A commercial dossier holding only its customer file: 32767 customers,
// members and donors, each with a balance of its own (none zero), from a
// fixed seed.
class SoldesBench {
public:
    SoldesBench()
    {
        std::string modele = (fs::temp_directory_path() / "tarvo-soldes-XXXXXX").string();
        if (!::mkdtemp(modele.data())) throw std::runtime_error("mkdtemp");
        m_dossier = modele;
        m_ctx.CheminDossier = m_dossier;
        m_ctx.SuffixeDossier = "BEN";
        m_ctx.DossierCommercialCourant.Code = "BEN";
        m_ctx.TableDevises[1].Symboles = "€  €  EUR";
        m_ctx.DossierCourant.Devise = 1;
        static const char* noms[] = {"DUPONT", "DURAND", "MARTIN", "BERNARD", "PETIT", "ROBERT", "RICHARD"};
        static const char* villes[] = {"PARIS", "LYON", "NANTES", "LILLE", "RENNES", "BREST", "NICE", "TOURS"};
        std::mt19937 alea(20261214);
        std::string fichier;
        for (int n = 1; n <= kMaxClients; ++n) {
            Enr_Client c;
            c.Code = "C" + std::to_string(n);
            c.Civilite = n % 2 ? "M." : "Mme";
            c.Nom = std::string(noms[alea() % 7]) + " " + std::to_string(n);
            c.Adresse3 = std::to_string(10000 + alea() % 85000) + " " + villes[alea() % 8];
            c.TypeClient = n % 3 ? "MEMBRE BEN" : "CLIENT BEN";
            // From a few cents to a few million, owed or in credit.
            const double ordre[] = {1.0, 100.0, 10000.0, 1000000.0};
            c.Solde = (1 + alea() % 99999) / 100.0 * ordre[alea() % 4] * (alea() % 3 ? 1 : -1);
            c.HorsListes = "N";
            fichier += ecrire(c);
        }
        if (ecrireFichierAtomique(CheminFichier(m_ctx, Fic_Clients), fichier)) throw std::runtime_error("écriture");
        m_ctx.NombreClients = kMaxClients;
    }
    ~SoldesBench()
    {
        std::error_code ec;
        fs::remove_all(m_dossier, ec);
    }
    Contexte& ctx() { return m_ctx; }

private:
    fs::path m_dossier;
    Contexte m_ctx;
};

// The generated dossier with its year full of entries.
struct EcrituresBench {
    DossierBench dossier;
    EcrituresBench()
    {
        dossier.creer();
        dossier.remplir(dossier.ecritures());
    }
};

// The customer balances window, shown and filled.
struct FenetreSoldes {
    SoldesBench donnees;
    SoldeClients fenetre{donnees.ctx()};
    FenetreSoldes()
    {
        fenetre.resize(1000, 600);
        fenetre.show();
        QApplication::processEvents();
        if (fenetre.ListeClients->NombreLignes() != kMaxClients) throw std::runtime_error("soldes");
    }
};

// The entries list window, shown and filled with every line of the year.
struct FenetreEcritures {
    EcrituresBench donnees;
    Liste_Ecritures fenetre{donnees.dossier.ctx()};
    FenetreEcritures()
    {
        fenetre.resize(1000, 600);
        fenetre.show();
        QApplication::processEvents();
        remplir();
    }
    void remplir()
    {
        fenetre.SSTab1->setCurrentIndex(0);
        fenetre.DateDebut->setCurrentText(QStringLiteral("01/01/05"));
        fenetre.rechercher();
        QApplication::processEvents();
        if (fenetre.ListeEcritures->NombreLignes() != 2 * kEcrituresBench) throw std::runtime_error("écritures");
    }
};

// One resize: between 1000 and 1100 pixels wide, so that every iteration
// changes the widths.
void redimensionner(QWidget& fenetre, int iteration)
{
    fenetre.resize(iteration % 2 ? 1000 : 1100, 600);
    QApplication::processEvents();
}

// One page down, back to the top at the end of the list.
void defiler(Grille& liste)
{
    QScrollBar* barre = liste.verticalScrollBar();
    if (barre->value() >= barre->maximum()) barre->setValue(0);
    else barre->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QApplication::processEvents();
}

void BM_CustomerBalancesFill(benchmark::State& etat)
{
    application();
    FenetreSoldes f;
    // Once before the timing: a filling replaces the rows of the previous
    // one, and the first replacement grows the heap that the next ones
    // reuse, whatever ran before in the process.
    f.fenetre.construireListe();
    QApplication::processEvents();
    for (auto _ : etat) {
        f.fenetre.construireListe();
        QApplication::processEvents();
    }
    etat.SetItemsProcessed(etat.iterations() * f.fenetre.ListeClients->NombreLignes());
}

void BM_CustomerBalancesResize(benchmark::State& etat)
{
    application();
    FenetreSoldes f;
    int i = 0;
    for (auto _ : etat) redimensionner(f.fenetre, i++);
}

void BM_CustomerBalancesScroll(benchmark::State& etat)
{
    application();
    FenetreSoldes f;
    for (auto _ : etat) defiler(*f.fenetre.ListeClients);
}

void BM_EntriesListFill(benchmark::State& etat)
{
    application();
    FenetreEcritures f;
    f.remplir();   // as for the balances: the heap of a replacement grown first
    for (auto _ : etat) f.remplir();
    etat.SetItemsProcessed(etat.iterations() * f.fenetre.ListeEcritures->NombreLignes());
}

void BM_EntriesListResize(benchmark::State& etat)
{
    application();
    FenetreEcritures f;
    int i = 0;
    for (auto _ : etat) redimensionner(f.fenetre, i++);
}

void BM_EntriesListScroll(benchmark::State& etat)
{
    application();
    FenetreEcritures f;
    for (auto _ : etat) defiler(*f.fenetre.ListeEcritures);
}

}   // namespace

BENCHMARK(BM_CustomerBalancesFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomerBalancesResize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomerBalancesScroll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntriesListFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntriesListResize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntriesListScroll)->Unit(benchmark::kMillisecond);
