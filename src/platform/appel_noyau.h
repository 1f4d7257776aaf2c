// Where a window meets a core failure. The call returns a Resultat; a failure
// is shown through the catalogue. No exception may unwind through Qt's event
// loop, so unexpected ones end here too, logged, as the generic message.
#pragma once
#include "storage/contexte.h"
#include "common/erreur.h"
#include "platform/message_box.h"

#include <exception>
#include <optional>

class QWidget;

// Writes an unexpected failure to the program's log (standard error).
void journaliser(const char* texte);

// A refusal given after a lookup took a read that failed for "nothing" (a
// chart that could not be read said "unknown account") is said as that
// read's failure, the first noted during the call: it is what is true.
template <class Appel>
bool appelerNoyau(QWidget* fenetre, Contexte& ctx, Appel&& appel)
{
    try {
        const VeilleLectures veille(ctx);
        if (const std::optional<Erreur> erreur = appel()) {
            AfficherRefusNoyau(fenetre, ctx, *erreur);
            return false;
        }
        return true;
    } catch (const std::exception& ex) {
        journaliser(ex.what());
        AfficherErreur(fenetre, ctx, Erreur{kMsgErreurInterne, {}, {}});
        return false;
    }
}

// For a call that only reads (a form filled from the files, a list, a
// report): a lookup that took a read that failed for "nothing" on the way
// fails it too, said as that read's failure, so that nothing is shown or
// saved again on its answer. Never for a call that writes: its group of
// writes already refuses on such a read.
template <class Appel>
bool lireParNoyau(QWidget* fenetre, Contexte& ctx, Appel&& appel)
{
    return appelerNoyau(fenetre, ctx, [&]() -> Resultat {
        if (Resultat r = appel()) return r;
        return ctx.EchecLecture;   // only what the call noted: appelerNoyau watches it apart
    });
}
