// Tax receipts in series over full files: 32767 customers, 32767 donations
// (gifts paid at once and deferred fees) and the later payments of the fees.
// Calculate lists every donor of the year; then 5000 receipts are generated,
// laid out one a page and written to PDF, as the series window does.
#include "bench/application_bench.h"
#include "association/recus_fiscaux.h"
#include "association/ui/impression_recus.h"
#include "bench/dossier_bench.h"
#include "common/texte.h"
#include "ledger/dossier_commercial.h"
#include "parties/clients.h"
#include "platform/document_impression.h"
#include "platform/services_impression.h"
#include "storage/contexte.h"
#include "storage/enr_don_cotisation.h"
#include "storage/enr_reglement.h"
#include "storage/fichier_donnees.h"
#include "storage/journal_annulation.h"
#include "storage/registre.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// Customer and donation numbers are cast to int16_t below, so neither count can go higher.
constexpr int kClients = 32767;
constexpr int kDons = 32767;
constexpr int kFraction = 4;   // one donation in four is a deferred fee, paid later
constexpr int kRecus = 5000;

// Throws when the result carries an error, naming the step that failed with its message number and
// detail, so that a broken set-up never yields a figure.
void exiger(const Resultat& r, const char* quoi)
{
    if (r) throw std::runtime_error(std::string(quoi) + " : " + std::to_string(r->message) + " " + r->detail);
}

// The longest code, D32767, has six characters, exactly the width of an entry in the code index
// built below.
std::string code(int n) { return "D" + std::to_string(n); }

// The generated dossier, its commercial dossier open, with full customer,
// donation and payment files for 2024.
void preparer(DossierBench& d)
{
    d.creer();
    Contexte& ctx = d.ctx();
    ctx.NumeroDossierCommercial = 1;
    // The commercial dossier is opened before any path is asked for, since the same context is
    // then used to locate the files.
    exiger(OuvrirDossierCommercial(ctx), "dossier commercial");
    std::string clients, index, dons, versements;
    for (int n = 1; n <= kClients; ++n) {
        Enr_Client c;
        c.Code = code(n);
        c.Civilite = n % 2 ? "M." : "MME";
        c.Nom = "DONATEUR " + std::to_string(n);
        c.Adresse1 = std::to_string(n) + " RUE DES DONS";
        c.Adresse3 = "75001 PARIS";
        c.TypeClient = "DONATEUR BEN";
        // Comes after the address fields are set, because it works on the record as it stands at
        // this point.
        CopierAdresseDansSeconde(c);
        c.CompteG = 1;
        c.Secteur = 1;
        clients += ecrire(c);
        // One six-character entry per customer, in the same order as the records, so that entry n
        // belongs to customer n.
        index += ajusterTexte(c.Code, 6);
    }
    int paiements = 0;
    for (int n = 1; n <= kDons; ++n) {
        // The modulo keeps the number between 1 and kClients, and the step of 7 spreads
        // neighbouring donations over distant customers: donation 1 goes to customer 8, donation 2
        // to customer 15.
        const int client = 1 + (n * 7) % kClients;
        Enr_DonCotisation don;
        don.Client = int16_t(client);
        don.CodeClient = code(client);
        don.Nom = "DONATEUR " + std::to_string(client);
        // Days stop at 28 so that the date exists in every month. For n = 27 this gives 28/04/24.
        don.Date = FormaterNombre(1 + n % 28, "00") + "/" + FormaterNombre(1 + n % 12, "00") + "/24";
        don.TypeReglement = n % 3 == 0 ? "E" : "C";
        don.Montant = 20.0 + n % 50;
        const bool differe = n % kFraction == 0;
        don.ReglementImmediat = differe ? "N" : "O";
        don.Libelle = differe ? "Cotisation" : "Don manuel";
        dons += ecrire(don);
        if (differe) {
            Enr_Versement v;
            v.Date = 45300.0 + n % 300;   // in 2024
            // Donations are appended in order from 1, so n is also the record number of the
            // donation this payment settles.
            v.DonCotisation = int16_t(n);
            v.Client = int16_t(client);
            v.TypeReglement = "C";
            // The payment covers the whole fee, and the amounts add up to zero.
            v.Montants = {-don.Montant, don.Montant, 0.0};
            versements += ecrire(v);
            ++paiements;
        }
    }
    // Whole files are written straight to their paths, which avoids one write per record. The
    // receipts file is written empty, so no donor starts with a receipt.
    exiger(ecrireFichierAtomique(CheminFichier(ctx, Fic_Clients), clients), "clients");
    exiger(ecrireFichierAtomique(CheminFichier(ctx, Fic_CodesClients), index), "index");
    exiger(ecrireFichierAtomique(CheminFichier(ctx, Fic_DonsCotisations), dons), "dons");
    exiger(ecrireFichierAtomique(CheminFichier(ctx, Fic_Versements), versements), "versements");
    exiger(ecrireFichierAtomique(CheminFichier(ctx, Fic_RecusFiscaux), {}), "reçus");
    // Opening each file once makes unacceptable content fail here rather than in the timed part.
    for (int f : {Fic_Clients, Fic_DonsCotisations, Fic_Versements, Fic_RecusFiscaux}) {
        exiger(OuvrirFichier(ctx, f), "ouverture");
        FermerFichier(ctx, f);
    }
}

// The call wants somewhere to report the field at fault; it is not read here, as an error already
// throws.
PeriodeRecu annee2024()
{
    PeriodeRecu p;
    ChampRecu champ;
    exiger(LirePeriodeRecu("01/01/24", "31/12/24", p, champ), "période");
    return p;
}

} // namespace

// Calculate of the series window: every donor of 2024 with the total of his
// free gifts (the donation, payment, customer and receipt files read whole).
static void BM_ReceiptSeries_Calculate(benchmark::State& state)
{
    DossierBench d;
    preparer(d);
    Contexte& ctx = d.ctx();
    const PeriodeRecu p = annee2024();
    std::vector<LigneSerieRecus> lignes;
    for (auto _ : state) {
        exiger(ListerSerieRecus(ctx, p, "LE PRESIDENT", lignes), "liste");
        benchmark::DoNotOptimize(lignes.data());
    }
    state.counters["donateurs"] = double(lignes.size());
}
BENCHMARK(BM_ReceiptSeries_Calculate)->Unit(benchmark::kMillisecond);

// 5000 donors selected: their receipts generated (one pass over the donation
// and payment files), laid out one a page and written to PDF.
static void BM_ReceiptSeries(benchmark::State& state)
{
    // Qt needs an application object before it can handle fonts and painting, so this comes before
    // any page is laid out.
    application();
    DossierBench d;
    preparer(d);
    // The state is saved once the files are complete, and each iteration starts by restoring it.
    // Otherwise the second iteration would find the receipts generated by the first and would not
    // do the same work.
    d.memoriser();
    // Turned off for the loop and back on after it, because the setting is not tied to this
    // dossier and would carry over to benchmarks run later in the process.
    DefinirSynchronisationJournal(false);
    const PeriodeRecu p = annee2024();
    QTemporaryDir sortie;
    double calcul = 0, generation = 0, pdf = 0;
    int pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d.restaurer();
        // Taken again after each restore, so no reference to the context is kept across it.
        Contexte& ctx = d.ctx();
        for (int f : {Fic_Clients, Fic_DonsCotisations, Fic_Versements, Fic_RecusFiscaux}) {
            exiger(OuvrirFichier(ctx, f), "ouverture");
            FermerFichier(ctx, f);
        }
        state.ResumeTiming();
        // The library times the iteration as a whole; these clock readings split it into listing
        // (t0 to t1), generation and layout (t1 to t2) and PDF writing (t2 to t3).
        auto t0 = std::chrono::steady_clock::now();
        std::vector<LigneSerieRecus> lignes;
        exiger(ListerSerieRecus(ctx, p, "LE PRESIDENT", lignes), "liste");
        auto t1 = std::chrono::steady_clock::now();
        // The minimum only ever shortens the list; a plain resize to kRecus would add blank rows
        // whenever there are fewer donors.
        lignes.resize(std::min<std::size_t>(lignes.size(), kRecus));
        GenerationSerieRecus g;
        exiger(GenererSerieRecus(ctx, p, "15/01/25", "LE PRESIDENT", lignes, g), "génération");
        std::map<int16_t, std::string> details;
        exiger(DetailsRecus(ctx, g.aImprimer, details), "détails");
        // Runs parallel to g.aImprimer: recus[i] is the record of receipt number g.aImprimer[i],
        // and the layout loop below relies on that.
        std::vector<Enr_RecuFiscal> recus(g.aImprimer.size());
        {
            exiger(OuvrirFichier(ctx, Fic_RecusFiscaux), "reçus");
            for (std::size_t i = 0; i < g.aImprimer.size(); ++i)
                exiger(ctx.fichier(Fic_RecusFiscaux).lire(g.aImprimer[i], recus[i]), "reçu");
            FermerFichier(ctx, Fic_RecusFiscaux);
        }
        DocumentImpression document;
        PreparerImpression(ctx, document, "1cm", 1, true);
        document.CommencerDocument();
        FormulaireRecu formulaire;
        exiger(LireFormulaireRecu(ctx, formulaire), "textes");
        for (std::size_t i = 0; i < g.aImprimer.size(); ++i) {
            // The break comes before each receipt except the first, which avoids a blank page at
            // either end.
            if (i > 0) document.NouvellePage();
            // The [] on the map yields an empty text for a receipt that has no entry, instead of
            // failing.
            ImprimerRecuFiscal(ctx, document, g.aImprimer[i], recus[i], details[g.aImprimer[i]], formulaire);
        }
        document.TerminerDocument();
        auto t2 = std::chrono::steady_clock::now();
        if (!document.EcrirePdf(sortie.filePath("recus.pdf"), "Reçus fiscaux"))
            throw std::runtime_error("pdf");
        auto t3 = std::chrono::steady_clock::now();
        pages = document.NombrePages();
        calcul += std::chrono::duration<double>(t1 - t0).count();
        generation += std::chrono::duration<double>(t2 - t1).count();
        pdf += std::chrono::duration<double>(t3 - t2).count();
    }
    DefinirSynchronisationJournal(true);
    const double n = double(state.iterations());
    // The sums cover all the iterations, so each is divided by their number. This one is shown in
    // milliseconds, the next two in seconds.
    state.counters["ms_calculer"] = calcul * 1e3 / n;
    state.counters["s_generer_mettre_en_page"] = generation / n;
    state.counters["s_pdf"] = pdf / n;
    state.counters["pages"] = pages;
}
// The count is fixed because every iteration restores the whole dossier first, a cost that the
// paused timer hides from the library when it picks a count itself.
BENCHMARK(BM_ReceiptSeries)->Unit(benchmark::kMillisecond)->Iterations(2);
