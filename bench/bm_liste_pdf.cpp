// Laying out and writing to PDF the Ctrl+K export of a 32767-row list (a
// full year of entry lines), as the print preview and the PDF export do.
#include "bench/application_bench.h"
#include "storage/contexte.h"
#include "platform/document_impression.h"
#include "platform/grille.h"
#include "platform/outils_grille.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

// A list like the entry search's: date, journal, piece, account, label, debit, credit.
void remplir(Grille& liste, int lignes)
{
    // Seven titles separated by tabs. Columns count from 1, hence the c - 1 when the widths are
    // read below.
    liste.DefinirEntete("Date\tJl\tPièce\tCompte\tLibellé\tDébit\tCrédit");
    const int largeurs[] = {900, 450, 900, 1200, 3600, 1400, 1400};
    for (int c = 1; c <= 7; ++c)
        liste.DefinirLargeurColonne(c, largeurs[c - 1]);
    // Holds back the display while the rows are added; it must be paired with ReprendreAffichage
    // after the loop.
    liste.SuspendreAffichage();
    // A small generator on 32 unsigned bits, whose overflow simply wraps, gives the same amounts
    // on every run.
    std::uint32_t graine = 12345;
    for (int i = 1; i <= lignes; ++i) {
        graine = graine * 1103515245u + 12345u;
        const int montant = static_cast<int>(graine % 1000000);
        // The amount is in cents. Adding 100 before keeping the last two digits preserves the
        // leading zero: 123405 gives 1234, then 105 cut to 05, so "1234,05 €".
        const QString somme = QString::number(montant / 100) + "," + QString::number(100 + montant % 100).right(2) + " €";
        const bool debit = i % 2 == 1;
        // Rows go in pairs sharing a piece number: rows 1 and 2 both give VT1, the odd one a debit
        // on 41100000, the even one a credit on 70600000. The two amounts of a pair differ, as the
        // generator advances on each row.
        liste.AjouterLigne(QString("%1/%2/05\tVT\tVT%3\t%4\tEcriture %5 du journal des ventes\t%6\t%7")
                               .arg(1 + i % 28, 2, 10, QChar('0'))
                               .arg(1 + i % 12, 2, 10, QChar('0'))
                               .arg((i + 1) / 2)
                               .arg(debit ? 41100000 : 70600000)
                               .arg((i + 1) / 2)
                               .arg(debit ? somme : QString())
                               .arg(debit ? QString() : somme));
        // Multiples of 50 are even, so the coloured debit cell is always an empty one.
        if (i % 50 == 0)
            liste.DefinirCouleurFond(6, i, QColor(255, 255, 219));
    }
    liste.ReprendreAffichage();
}

void BM_ListExportPdf(benchmark::State& etat)
{
    // Qt needs its application object before any widget, so this comes before the grid is built.
    application();
    Contexte ctx;
    ctx.TableDevises[1].Symboles = "€  €  EUR";
    ctx.DossierCourant.Devise = 1;
    Grille liste;
    const int lignes = 32767;
    remplir(liste, lignes);
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath("liste.pdf");
    int pages = 0;
    for (auto _ : etat) {
        // A new document for each pass, so that pages do not pile up from one to the next.
        DocumentImpression document;
        ImprimerListe(ctx, liste, document, 7, "Ecritures", true);
        if (!document.EcrirePdf(chemin, "Ecritures")) {
            etat.SkipWithError("PDF not written");
            break;
        }
        pages = document.NombrePages();
    }
    etat.SetItemsProcessed(etat.iterations() * lignes);
    // Each pass overwrites the same file, so the size of the last one stands for them all.
    etat.SetBytesProcessed(etat.iterations() * QFileInfo(chemin).size());
    etat.counters["pages"] = pages;
}

}   // namespace

BENCHMARK(BM_ListExportPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
