// The stock inventory, the repair of the sales files and the opening's check
// of their records at the limits of a commercial dossier: 32767 records in
// every sales and association file.
#include "sales/inventaire.h"
#include "sales/reparation_ventes.h"
#include "storage/contexte.h"
#include "storage/controle_ventes.h"
#include "storage/enr_article.h"
#include "storage/enr_client.h"
#include "storage/enr_don_cotisation.h"
#include "storage/enr_piece_vente.h"
#include "storage/enr_plan.h"
#include "storage/enr_reglement.h"
#include "storage/fichier_donnees.h"
#include "storage/journal_annulation.h"
#include "storage/registre.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kNombre = 32767;

// A commercial dossier "BEN" in a temporary folder, removed with the object.
class DossierVentesBench {
public:
    DossierVentesBench()
    {
        std::string modele = (fs::temp_directory_path() / "tarvo-ventes-XXXXXX").string();
        if (!::mkdtemp(modele.data())) throw std::runtime_error("mkdtemp");
        m_dossier = modele;
        m_ctx.CheminDossier = m_dossier;
        m_ctx.SuffixeDossier = "BEN";
        m_ctx.DossierCommercialCourant.Code = "BEN";
    }
    ~DossierVentesBench()
    {
        std::error_code ec;
        fs::remove_all(m_dossier, ec);
    }
    Contexte& ctx() { return m_ctx; }

    template <class T, class F> void ecrireFichier(int fichier, int nombre, F fabrique)
    {
        std::string octets;
        octets.reserve(std::size_t(nombre) * Disposition<T>::taille);
        for (int i = 1; i <= nombre; ++i) octets += ecrire(fabrique(i));
        if (ecrireFichierAtomique(CheminFichier(m_ctx, fichier), octets)) throw std::runtime_error("écriture");
    }

private:
    fs::path m_dossier;
    Contexte m_ctx;
};

Enr_Article article(int i, double stock)
{
    Enr_Article a;
    a.Code = "A" + std::to_string(i);
    a.Designation = "Article " + std::to_string(i);
    a.Stock = stock;
    return a;
}

// Every sales and association file at 32767 records; each document has 5
// lines, and 1 line in 10 of the line files is left behind by an earlier
// modification.
void ecrireDossierVentes(DossierVentesBench& d)
{
    d.ecrireFichier<Enr_Article>(Fic_Articles, kNombre, [](int i) { return article(i, 1.0); });
    d.ecrireFichier<Enr_Client>(Fic_Clients, kNombre, [](int i) {
        Enr_Client c;
        c.Code = std::to_string(i);
        return c;
    });
    for (const auto& [entetes, lignes] : {std::pair{Fic_Factures, Fic_LignesFactures},
                                          std::pair{Fic_Commandes, Fic_LignesCommandes}}) {
        // Every tenth document was modified: its five old lines lie orphaned before its new ones.
        int32_t fin = 0;
        d.ecrireFichier<Enr_PieceVente>(entetes, kNombre, [&](int i) {
            Enr_PieceVente p;
            p.Client = int16_t(i % kNombre + 1);
            p.TotalTTC = 100.0;
            p.Echeance = (entetes == Fic_Commandes && i % 3 == 0) ? "F" + std::to_string(i) : "";
            if (i % 10 == 0) fin += 5;
            p.PremiereLigne = fin + 1;
            p.DerniereLigne = fin += 5;
            return p;
        });
        d.ecrireFichier<Enr_LignePieceVente>(lignes, fin, [](int j) {
            Enr_LignePieceVente l;
            l.Article = int16_t(j % kNombre + 1);
            l.Quantite = 1.0;
            return l;
        });
    }
    for (const int f : {Fic_Recouvrements, Fic_Acomptes})
        d.ecrireFichier<Enr_Recouvrement>(f, kNombre, [](int i) {
            Enr_Recouvrement r;
            r.NumeroPiece = int16_t(i);
            r.Comptes = {3, 5, 3};
            r.Montants = {-60.0, 55.0, 5.0};
            return r;
        });
    d.ecrireFichier<Enr_MouvementStock>(Fic_MouvementsStock, kNombre, [](int i) {
        Enr_MouvementStock m;
        m.Article = int16_t(i);
        m.Quantite = 10.0;
        m.CoutUnitaire = 2.5;
        return m;
    });
    d.ecrireFichier<Enr_DonCotisation>(Fic_DonsCotisations, kNombre, [](int i) {
        Enr_DonCotisation c;
        c.Client = int16_t(i);
        c.Comptes = {8, 3};
        c.Montant = 30.0;
        c.ReglementImmediat = i % 2 ? "O" : "N";
        return c;
    });
    d.ecrireFichier<Enr_Versement>(Fic_Versements, kNombre, [](int i) {
        Enr_Versement v;
        v.DonCotisation = int16_t(i);
        v.Client = int16_t(i);
        v.Comptes = {3, 5, 0};
        v.Montants = {-10.0, 10.0, 0.0};
        return v;
    });
}

} // namespace

// 32767 articles in stock valued over 32767 entry movements; half of the
// articles hold more than their entries cover.
static void BM_Inventory(benchmark::State& state)
{
    DossierVentesBench d;
    d.ecrireFichier<Enr_Article>(Fic_Articles, kNombre, [](int i) { return article(i, i % 2 ? 4.0 : 25.0); });
    d.ecrireFichier<Enr_MouvementStock>(Fic_MouvementsStock, kNombre, [](int i) {
        Enr_MouvementStock m;
        m.Article = int16_t((i * 7) % kNombre + 1);
        m.Quantite = 10.0;
        m.CoutUnitaire = 1.0 + i % 5;
        return m;
    });
    for (auto _ : state) {
        std::vector<LigneInventaire> lignes;
        double total = 0.0;
        if (CalculerInventaire(d.ctx(), lignes, total)) throw std::runtime_error("inventaire");
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_Inventory)->Unit(benchmark::kMillisecond);

// The four repairs of the sales files as the repair command runs them, from
// the same files each time: they are written again outside the timing, and
// flushed there, so that no write-back of theirs falls in the timed part.
static void BM_RepairSalesFiles(benchmark::State& state)
{
    DossierVentesBench d;
    DefinirSynchronisationJournal(false);
    for (auto _ : state) {
        state.PauseTiming();
        ecrireDossierVentes(d);
        state.ResumeTiming();
        if (ReparerVentes(d.ctx())) throw std::runtime_error("réparation");
    }
    DefinirSynchronisationJournal(true);
}
BENCHMARK(BM_RepairSalesFiles)->Unit(benchmark::kMillisecond);

// The check that the opening of a year or of a commercial dossier makes of
// every sales and association file, against the chart at its limit of 1000
// accounts, before anything is written: each record read once, a slice at a
// time. The files are those of BM_RepairSalesFiles (eleven in all, the two line
// files at about 180000 lines each).
static void BM_CheckSalesFiles(benchmark::State& state)
{
    DossierVentesBench d;
    ecrireDossierVentes(d);
    d.ecrireFichier<Enr_CompteGeneral>(Fic_ComptesGeneraux, 1000, [](int i) {
        Enr_CompteGeneral c;
        c.Numero = 40000000 + i;
        c.Libelle = "Compte " + std::to_string(i);
        return c;
    });
    int64_t enregistrements = 0;
    for (const int f : {Fic_Clients, Fic_Articles, Fic_Factures, Fic_LignesFactures, Fic_Commandes, Fic_LignesCommandes,
                        Fic_Recouvrements, Fic_Acomptes, Fic_MouvementsStock, Fic_DonsCotisations, Fic_Versements})
        enregistrements += int64_t(fs::file_size(CheminFichier(d.ctx(), f)) / std::size_t(LongueurEnregistrement(f)));
    for (auto _ : state) {
        std::vector<Dommage> dommages;
        if (ControlerFichiersCommerciaux(d.ctx(), "BEN", dommages) || !dommages.empty())
            throw std::runtime_error("contrôle");
        benchmark::DoNotOptimize(dommages);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * enregistrements);
}
BENCHMARK(BM_CheckSalesFiles)->Unit(benchmark::kMillisecond);
