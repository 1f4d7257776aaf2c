// Laying out and writing to PDF a 400-line invoice (20 pages), as the
// invoice validation's PDF offer and the reprint dialog do.
#include "bench/application_bench.h"
#include "platform/document_impression.h"
#include "sales/impression_pieces.h"
#include "sales/ui/impression_pieces.h"
#include "storage/contexte.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

// Times the whole path of an invoice: composing it from the record and its lines, laying out the
// pages, then writing the PDF.
void BM_InvoicePdf20Pages(benchmark::State& etat)
{
    // The Qt application has to exist before anything is laid out.
    application();
    Contexte ctx;
    ctx.DossierCommercialCourant.Code = "BEN";
    ctx.DossierCommercialCourant.Nom = "BENCH SARL";
    ctx.TableDevises[1].Symboles = "€  €  €  ";
    ctx.DossierCourant.Devise = 1;
    std::vector<Enr_LignePieceVente> lignes(400);
    double total = 0;
    for (std::size_t i = 0; i < lignes.size(); ++i) {
        Enr_LignePieceVente& l = lignes[i];
        l.CodeArticle = "ART" + std::to_string(i);
        l.Designation = "Article numéro " + std::to_string(i) + " du catalogue";
        // Prices run from 1.50 to 37.50 and quantities from 1 to 5, in cycles that need no random
        // generator.
        l.PrixTTC = 1.5 + double(i % 37);
        l.Quantite = double(1 + i % 5);
        l.Remise = i % 7 == 0 ? 10.0 : 0.0;
        // Rate and code change together on the same test: every third line has 5.5 with code 1,
        // the others 20 with code 0.
        l.TauxTVA = i % 3 == 0 ? 5.5 : 20.0;
        l.CodeTVA = i % 3 == 0 ? 1 : 0;
        total += l.PrixTTC * (1 - l.Remise / 100) * l.Quantite;
    }
    Enr_PieceVente e;
    e.CodeClient = "C00012";
    e.Nom = "DURAND";
    e.Adresse3 = "75001 PARIS";
    e.TypeClient = "CLIENT";
    e.TypePiece = "FACTURE BEN";
    e.Date = "15/03/05";
    e.Echeance = "15/04/05";
    // Line numbers count from 1 with both ends included, so 1 to 400 must match the size of the
    // vector.
    e.PremiereLigne = 1;
    e.DerniereLigne = 400;
    // The header carries the sum of the lines built above, so a change to their prices follows
    // through here.
    e.TotalTTC = total;
    e.AssujettiTVA = 1;
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("Facture BEN 1.pdf"));
    qint64 octets = 0;
    int pages = 0;
    for (auto _ : etat) {
        const PieceImprimee piece = ComposerPieceVente(ctx, 1, true, e, lignes, {"Merci de votre confiance"}, {});
        // Created inside the loop so that the page count is that of a single invoice.
        DocumentImpression document;
        MettreEnPagePieceVente(ctx, document, piece);
        if (!document.EcrirePdf(chemin, QStringLiteral("Facture BEN 1"))) etat.SkipWithError("PDF non écrit");
        pages = document.NombrePages();
        octets = QFileInfo(chemin).size();
    }
    etat.counters["pages"] = pages;
    etat.counters["octets"] = double(octets);
}
BENCHMARK(BM_InvoicePdf20Pages)->Unit(benchmark::kMillisecond);

} // namespace
