// Maintenance of a dossier: the compaction of the line file of the loaded
// year (OptimiserFichierEcritures), and the two commands of the first menu,
// "&Réparation des fichiers" and "Optimisation du &fichier des écritures".
// The repairs of the sales and association files belong to their own
// subsystems, which register them here; the command runs those registered.
#pragma once
#include "common/erreur.h"
#include "storage/controle_enregistrements.h"

#include <functional>
#include <string>
#include <vector>

struct Contexte;

// Rewrites the line file of the loaded year with the lines of each entry in
// entry order (debit lines before credit lines), dropping blank lines. Every
// line that holds something is written once, so the balances stay those of
// the lines: one that no entry's range holds is kept after the entries'
// lines, and a range outside the line file or two ranges sharing a line are
// refused as damage (message 640) before anything is written. The index,
// headers and lines are rewritten as one journaled group of writes: an
// interruption leaves the year as it was once it is loaded again.
[[nodiscard]] Resultat OptimiserFichierEcritures(Contexte& ctx);
// Completes a switch of work files left half-done by an optimisation of year
// ctx.NumeroExercice, or removes the work files of one that had not reached
// it. After completing a switch, files 5 and 6 are open on the new files.
[[nodiscard]] Resultat TerminerOptimisationInterrompue(Contexte& ctx);

// Repairs of later subsystems, called by the repair command in this order
// when registered (customers and articles, sales, association).
struct ReparationsAnnexes {
    std::function<Resultat(Contexte&)> ReindexerArticles;
    std::function<Resultat(Contexte&)> ReindexerClients;
    std::function<Resultat(Contexte&)> RecalculerReglements;
    std::function<Resultat(Contexte&)> RecalculerStocks;
    std::function<Resultat(Contexte&)> CompacterLignesFactures;
    std::function<Resultat(Contexte&)> CompacterLignesCommandes;
    // The four sales repairs above in one run over their files; when set, it
    // runs in their place.
    std::function<Resultat(Contexte&)> ReparerVentes;
    std::function<Resultat(Contexte&)> VerifierLiensDonateurs;
};
// The process-wide registration, filled at start-up by the subsystems that exist.
[[nodiscard]] ReparationsAnnexes& ReparationsEnregistrees();

// What a maintenance command did: nothing while an entry is being keyed in;
// otherwise whether the window must then bring the dashboard forward.
struct SuiteCommande {
    bool executee = false;
    bool tableauDeBord = false;
    std::vector<Erreur> echecs;   // every registered repair that failed, in order
    // The repair's report: the damaged records it could not rebuild and left as they are.
    std::vector<Dommage> dommages;
};
// "&Réparation des fichiers": writes left half-done by a crash rolled back
// (the undo journal; an operation made whose files lost part of it kept or
// undone whole, ReparerGroupeEndommage), the list of imported files' renames waiting made again
// when damaged and those whose file is not found asked about
// (RemplacementsExterieursALaReparation: a list that cannot be read stops
// it, left as it is); every file of the dossier and of year NumeroExercice
// checked, then the account order, date index and balances rebuilt from the
// files they come from when those are sound, then the registered repairs.
// An entry whose empty range left the line file gets back the one run of
// lines that carry its number, or an empty range within the file when no
// line carries it; lines that carry it otherwise are named, and left.
// Damage in the identity, the fiscal years or the charts (one of them
// holding a number or code twice, say: which record is right is not known)
// stops it before any write. An account order found damaged is rebuilt and
// said in ctx.AvisEnAttente. What it cannot rebuild goes to suite.dommages;
// the year need not be loaded. The window closes its
// child windows before calling it (and does nothing while SaisieEnCours).
// A registered repair that fails does not stop the next ones: each failure
// goes into suite.echecs, and the first one is returned.
// What the repair asks the user on its way, when the window gives it a way to.
struct QuestionsReparation {
    // An interrupted import whose files show its roll-back under way, and
    // whose outside file is not found (its path, the system's reason): true
    // to finish that roll-back without it, the imported rows then in neither
    // the dossier nor the file. Not asked, or No: the repair stops there, the
    // dossier left as it is.
    std::function<bool(const std::string& fichier, const std::string& raison)> defaireSansFichier;
};
[[nodiscard]] Resultat ReparerFichiers(Contexte& ctx, SuiteCommande& suite, const QuestionsReparation& questions = {});
// "Optimisation du &fichier des écritures".
[[nodiscard]] Resultat OptimiserEcritures(Contexte& ctx, SuiteCommande& suite);

// Test builds: called after each data write of a journaled group of writes
// (a posting, a batch, the optimisation) with its number from 1; throwing
// from it stops the writes there, as a crash would. Empty in the program.
void DefinirPointInterruption(std::function<void(int etape)> point);
