// Sales summaries at the data limits: 8192 invoices holding 32767 lines of
// 2000 articles spread over 300 analytic groups, summed into the ordered
// rows of the summary, and the same lines written as the text export.
#include "bench/dossier_bench.h"

#include "receivables/recapitulatif_ventes.h"
#include "storage/enr_article.h"
#include "storage/enr_piece_vente.h"
#include "storage/registre.h"

#include <benchmark/benchmark.h>

#include <random>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

// kLignes is the largest value a signed 16-bit number holds. Article and group numbers are cast to
// int16_t below, so kArticles and the ranges drawn have to stay under that same limit.
constexpr int kArticles = 2000;
constexpr int kFactures = 8192;
constexpr int kLignes = 32767;

// A Resultat that tests true carries an error; its message number goes into the exception, so a
// refused call stops the run instead of being timed as if it had worked.
void verifier(const Resultat& r)
{
    if (r) throw std::runtime_error("bench: " + std::to_string(r->message));
}

// The records are encoded back to back and written as one block starting at record 1, so element i
// of the vector becomes record i + 1. The file is opened again after the write so that content it
// refuses throws during the set-up, not inside a timed loop.
template <Enregistrement T>
void ecrireTout(Contexte& ctx, int numero, const std::vector<T>& enregistrements)
{
    verifier(OuvrirFichier(ctx, numero));
    std::string octets;
    for (const T& e : enregistrements) octets += ecrire(e);
    verifier(ctx.fichier(numero).ecrireBloc(1, octets));
    verifier(OuvrirFichier(ctx, numero));
    FermerFichier(ctx, numero);
}

// The generated dossier with its commercial files filled.
class VentesBench {
public:
    VentesBench()
    {
        m_dossier.creer();
        m_dossier.charger();
        Contexte& c = m_dossier.ctx();
        c.DossierCommercialCourant.Code = "BEN";
        c.DossierDocuments = m_dossier.dossier().parent_path() / "Documents";
        // The fixed seed and plain modulo draws give the same lines on each run. Adding, removing
        // or reordering a draw changes all the data after it, and figures can then no longer be
        // compared with earlier ones.
        std::mt19937 alea(20261214);
        std::vector<Enr_Article> articles(kArticles);
        for (int i = 0; i < kArticles; ++i) {
            articles[std::size_t(i)].Code = "A" + std::to_string(100000 + i);
            articles[std::size_t(i)].Designation = "Article de vente n° " + std::to_string(i + 1);
            articles[std::size_t(i)].CompteA = static_cast<int16_t>(i % 301);   // 0: no group
        }
        ecrireTout(c, Fic_Articles, articles);
        std::vector<Enr_LignePieceVente> lignes(kLignes);
        for (int i = 0; i < kLignes; ++i) {
            Enr_LignePieceVente& l = lignes[std::size_t(i)];
            // Draws 0 to 2000; 0 is below the first article record, so a few lines refer to no
            // article.
            l.Article = static_cast<int16_t>(alea() % (kArticles + 1));
            l.CodeArticle = "A" + std::to_string(100000 + l.Article);
            l.Designation = "Article de vente";
            l.PrixTTC = double(alea() % 100000) / 100.0;
            // The cast to int comes before the subtraction because alea() is unsigned: a draw of 0
            // gives -4 here, but would wrap to a huge number without it. Quantities run from -4 to
            // 16, so some lines count negatively.
            l.Quantite = double(int(alea() % 21) - 4);
            l.Remise = double(alea() % 3) * 5.0;
            l.TauxTVA = 20.0;
            l.CompteG = static_cast<int16_t>(1 + alea() % 50);
            l.CompteA = static_cast<int16_t>(alea() % 301);
            l.PoidsUnitaire = 125.0;
        }
        ecrireTout(c, Fic_LignesFactures, lignes);
        std::vector<Enr_PieceVente> factures(kFactures);
        for (int i = 0; i < kFactures; ++i) {
            Enr_PieceVente& e = factures[std::size_t(i)];
            e.PremiereLigne = int32_t(int64_t(i) * kLignes / kFactures) + 1;
            e.DerniereLigne = int32_t(int64_t(i + 1) * kLignes / kFactures);
            e.TypePiece = "Facture";
            e.CodeClient = "C" + std::to_string(i % 500);
            e.Nom = "Client de la facture";
            e.Adresse3 = "75001 PARIS";
            e.Date = "15/06/05";
            e.Echeance = "15/07/05";
            e.TotalTTC = 1234.56;
        }
        ecrireTout(c, Fic_Factures, factures);
    }
    Contexte& ctx() { return m_dossier.ctx(); }

private:
    DossierBench m_dossier;
};

} // namespace

static void BM_SalesSummary(benchmark::State& state)
{
    VentesBench ventes;
    std::size_t lignes = 0;
    for (auto _ : state) {
        Recapitulatif r;
        verifier(RecapitulatifPieces(ventes.ctx(), SourceVentes::Factures, {1, kFactures}, r));
        lignes = r.lignes.size();
        benchmark::DoNotOptimize(r);
    }
    state.counters["rows"] = double(lignes);
    // The items are invoice lines, not summary rows, so the rate reads as lines summed per second.
    state.SetItemsProcessed(int64_t(state.iterations()) * kLignes);
}
BENCHMARK(BM_SalesSummary)->Unit(benchmark::kMillisecond);

static void BM_InvoiceLinesExport(benchmark::State& state)
{
    VentesBench ventes;
    std::uintmax_t octets = 0;
    for (auto _ : state) {
        fs::path chemin;
        verifier(ExporterPieces(ventes.ctx(), SourceVentes::Factures, {1, kFactures}, chemin));
        // Measuring and deleting the export stay outside the figure. The size has to be read
        // before the removal, and the removal keeps exports from piling up between iterations.
        state.PauseTiming();
        octets = fs::file_size(chemin);
        fs::remove(chemin);
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(octets);
    state.SetItemsProcessed(int64_t(state.iterations()) * kLignes);
}
BENCHMARK(BM_InvoiceLinesExport)->Unit(benchmark::kMillisecond);
