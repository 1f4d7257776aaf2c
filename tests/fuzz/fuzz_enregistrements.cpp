// Fuzz target of the record checks and of the loaders behind them. The
// first byte of an input picks a file of a small sound dossier, the rest
// replaces that file; the dossier is then checked as an opening checks it
// (its records, the years' dates, the remembered year, the balances, the
// sales and association files, the fixed assets and budgets) and, when the
// check finds it sound, loaded as a year is loaded (the account order and
// the date index read, checked and rebuilt when damaged), its synthesis
// documents read, its commercial dossier opened and read by the dashboard, the lists of what is owed, the
// stock valuation and the repair of the sales files. A crash, a sanitizer
// report, a huge allocation or a loop is a finding; a refusal is the
// expected answer to damage.
#include "dossier_graine.h"

#include "association/cotisations_non_soldees.h"
#include "common/dates.h"
#include "ledger/comptes.h"
#include "ledger/controle_exercice.h"
#include "ledger/controle_soldes.h"
#include "ledger/dossier_commercial.h"
#include "ledger/exercice.h"
#include "ledger/exercices.h"
#include "ledger/index_ecritures.h"
#include "receivables/impayes.h"
#include "receivables/solde_clients.h"
#include "reports/definitions_synthese.h"
#include "reports/indicateurs_exercice.h"
#include "sales/inventaire.h"
#include "sales/reparation_ventes.h"
#include "storage/controle_dossier.h"
#include "storage/dossier.h"
#include "storage/registre.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

Contexte* g_ctx = nullptr;
std::vector<std::string> g_sains;   // each file's sound bytes, to put back

std::string lireFichier(const fs::path& chemin)
{
    std::ifstream f(chemin, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
void ecrireFichier(const fs::path& chemin, const uint8_t* octets, std::size_t n)
{
    std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(octets), static_cast<std::streamsize>(n));
}

// What reads the sales and association files once their commercial dossier
// is open: every record summed, listed, valued or followed by its links.
void lireVentes(Contexte& ctx)
{
    (void)DonneesDossier(ctx);
    double total = 0.0;
    (void)SoldeClients(ctx, total);
    ListeImpayes impayes;
    (void)ListerFacturesNonSoldees(ctx, "01/06/05", impayes);
    SoldesClients soldes;
    (void)CalculerSoldesClients(ctx, soldes);
    std::vector<CotisationNonSoldee> cotisations;
    (void)ListerCotisationsNonSoldees(ctx, JourMoisAnVersSerie(1, 6, 2005), cotisations, total);
    std::vector<LigneInventaire> inventaire;
    (void)CalculerInventaire(ctx, inventaire, total);
    (void)ReparerVentes(ctx);
}

// The synthesis documents as their window and the dashboard read them.
void lireSyntheses(Contexte& ctx)
{
    std::vector<std::string> noms;
    if (NomsDocumentsSynthese(ctx, noms)) return;
    for (int n = 1; n <= int(noms.size()); ++n) {
        std::vector<Enr_LigneSynthese> lignes;
        (void)LireLignesSynthese(ctx, n, lignes);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char modele[] = "/tmp/tarvo-fuzz-XXXXXX";
    if (::mkdtemp(modele) == nullptr) std::abort();
    g_ctx = new Contexte;
    CreerDossierGraine(*g_ctx, modele);
    for (std::size_t k = 0; k < kFichiersGraines.size(); ++k) g_sains.push_back(lireFichier(CheminGraine(*g_ctx, k)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, std::size_t taille)
{
    if (taille == 0) return 0;
    Contexte& ctx = *g_ctx;
    const std::size_t k = donnees[0] % kFichiersGraines.size();
    const fs::path chemin = CheminGraine(ctx, k);
    ecrireFichier(chemin, donnees + 1, taille - 1);

    std::vector<Dommage> dommages;
    const Resultat r = ControlerExerciceTout(ctx, 1, PorteeControle::Complete, dommages);
    // Sound by the check and of this version (an older one goes to the
    // conversion, as the program sends it): the loaders must take it whole.
    int16_t version = 0;
    if (!r && dommages.empty() && VerifierVersion(ctx, version) == EtatVersion::AJour) {
        ctx.NumeroExercice = 1;
        ListeExercices liste;
        bool ok = !ListerExercices(ctx, liste) && liste.selection < liste.lignes.size();
        std::vector<Dommage> soldes;
        ok = ok && !ControlerSoldesExercice(ctx, 1, soldes) && soldes.empty();
        ctx.AvisEnAttente.clear();
        for (const int n : {Fic_ComptesGeneraux, Fic_ComptesAnalytiques, Fic_Journaux, Fic_Secteurs})
            ok = ok && !OuvrirFichier(ctx, n);
        int16_t faire = 1;
        ok = ok && !ChargerJournaux(ctx, faire);
        faire = 1;
        ok = ok && !ChargerSecteurs(ctx, faire);
        ok = ok && !ChargerOrdreComptesG(ctx);
        ok = ok && !ChargerExercice(ctx, [](Contexte&) -> Resultat { return std::nullopt; });
        ctx.NumeroDossierCommercial = 1;
        if (ok) lireSyntheses(ctx);
        if (ok && !OuvrirDossierCommercial(ctx)) lireVentes(ctx);
        ctx.AvisEnAttente.clear();
        FermerFichiers(ctx);
    }
    // Back to the sound dossier: only the files the loading may have made or grown go.
    for (std::size_t j = 0; j < kFichiersGraines.size(); ++j) {
        const std::string& s = g_sains[j];
        ecrireFichier(CheminGraine(ctx, j), reinterpret_cast<const uint8_t*>(s.data()), s.size());
    }
    for (const fs::directory_entry& e : fs::directory_iterator(ctx.CheminDossier)) {
        bool graine = false;
        for (std::size_t j = 0; j < kFichiersGraines.size(); ++j) graine = graine || e.path() == CheminGraine(ctx, j);
        if (!graine) fs::remove_all(e.path());
    }
    return 0;
}
