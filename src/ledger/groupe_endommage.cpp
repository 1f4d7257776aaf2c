#include "ledger/groupe_endommage.h"

#include "storage/contexte.h"
#include "storage/description_operation.h"
#include "storage/enr_dossier.h"
#include "storage/journal_annulation.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

// The files that the next loading rebuilds from the others: every year's
// balances, under the mark that the repair sets, and the date index of the
// year loaded. An operation that only they lack is whole once they are.
bool fichierReconstruit(const Contexte& ctx, const std::string& nom)
{
    for (int n = 1; n <= kNombreExercices; ++n)
        for (const int fichier : {Fic_SoldesGeneraux, Fic_SoldesAnalytiques, Fic_IndexEcritures})
            if (CheminFichierExercice(ctx, fichier, n).filename() == nom) return true;
    return false;
}

} // namespace

Resultat ReparerGroupeEndommage(Contexte& ctx, IssueGroupeEndommage& issue)
{
    issue = IssueGroupeEndommage::Garde;
    const fs::path chemin = CheminJournalAnnulation(ctx);
    GroupeEndommage groupe;
    bool trouve = false;
    if (Resultat r = ExaminerGroupeEndommage(chemin, groupe, trouve)) return r;
    if (!trouve || !groupe.defaisable) return std::nullopt;
    if (std::all_of(groupe.endommages.begin(), groupe.endommages.end(),
                    [&](const std::string& nom) { return fichierReconstruit(ctx, nom); }))
        return std::nullopt;
    // Named from the files before they are put back: what is lost of it is
    // told by what is left. The balances go back with the rest, whole: every
    // byte below their old length that they lost is one the journal keeps.
    std::string operation;
    if (Resultat r = DecrireOperation(ctx, groupe.journal, operation)) return r;
    std::vector<std::string> rendus;
    if (Resultat r = DefaireGroupeEndommage(ctx, rendus)) return r;
    std::string fichiers;
    for (const std::string& rendu : rendus)
        fichiers += "\r\nLe fichier importé « " + rendu +
                    " » a retrouvé ce qu'il contenait avant cette importation : importez-le de nouveau.";
    ctx.AvisEnAttente.push_back(ErreurHP2(kHp2OperationDefaite, {operation, fichiers}));
    issue = IssueGroupeEndommage::Defait;
    return std::nullopt;
}
