/*
 * Empties the context's list of waiting notices and shows them one by one in message boxes; the
 * notice about outside files not found is put as a question instead, and only a failure while
 * acting on a Yes makes the result false.
 */
#include "storage/ui/avis_dossier.h"

#include "common/erreur.h"
#include "platform/appel_noyau.h"
#include "platform/message_box.h"
#include "storage/attentes_exterieures.h"
#include "storage/contexte.h"
#include "storage/journal_annulation.h"
#include "storage/ui/boites_dossier.h"

#include <utility>
#include <vector>

namespace {

// A notice may carry fewer words than its text takes; a missing one becomes an empty string.
QString mot(const Erreur& e, std::size_t k) { return k < e.mots.size() ? QString::fromStdString(e.mots[k]) : QString(); }

void montrer(QWidget* parent, Contexte& ctx, const Erreur& avis)
{
    if (avis.message < kDebutMessagesHP2) {
        AfficherErreur(parent, ctx, avis);
        return;
    }
    if (!avis.detail.empty()) journaliser(avis.detail.c_str());
    AfficherBoiteMessage(parent, TexteMessageQ(ctx, avis.message - kDebutMessagesHP2, mot(avis, 0), mot(avis, 1)), 48,
                         QString::fromStdString(ctx.TitreApplication));
}

} // namespace

bool MontrerAvisEnAttente(QWidget* parent, Contexte& ctx)
{
    bool fait = true;
    // The list is emptied before the first box opens, so a notice added meanwhile waits for the
    // next call.
    for (const Erreur& avis : std::exchange(ctx.AvisEnAttente, {})) {
        if (avis.message != kDebutMessagesHP2 + kHp2ExterieursIntrouvables) {
            montrer(parent, ctx, avis);
            continue;
        }
        // Declining ends no wait and is not a failure: the result stays true.
        if (!boites::questionMessage(parent, ctx, kHp2ExterieursIntrouvables, QMessageBox::Warning, mot(avis, 0)))
            continue;
        std::vector<Erreur> suite;
        const Resultat r = CesserAttentesIntrouvables(ctx, suite);
        // What was done before a failure is told first, then the failure; the remaining notices
        // still follow.
        for (const Erreur& e : suite) montrer(parent, ctx, e);
        if (r) {
            montrer(parent, ctx, *r);
            fait = false;
        }
    }
    return fait;
}
