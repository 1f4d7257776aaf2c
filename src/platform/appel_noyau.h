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
[[nodiscard]] bool appelerNoyau(QWidget* fenetre, Contexte& ctx, Appel&& appel)
{
    try {
        const VeilleLectures veille(ctx, VeilleLectures::Genre::Muette);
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
[[nodiscard]] bool lireParNoyau(QWidget* fenetre, Contexte& ctx, Appel&& appel)
{
    return appelerNoyau(fenetre, ctx, [&]() -> Resultat {
        const VeilleLectures veille(ctx);
        if (Resultat r = appel()) return r;
        return veille.echec();   // only what the call noted: appelerNoyau watches it apart
    });
}

// The call's result; an unexpected exception is logged and becomes the
// generic failure, since none may unwind through Qt's event loop.
template <class Appel>
[[nodiscard]] Resultat appelSansException(Appel&& appel)
{
    try {
        return appel();
    } catch (const std::exception& ex) {
        journaliser(ex.what());
        return Erreur{kMsgErreurInterne, {}, {}};
    }
}

// For the lookup of a box's change handler, as the user types or as a load
// fills the box: a failure is said at once, the file named, and the handler
// gets false, to show and keep nothing of the answer. When the change comes
// from a load whose watch says what it noted (VeilleLectures::Genre::Dite,
// lireParNoyau), the failure is noted for that load to say once instead of a
// box for each box filled. Noted either way, so that a group of writes under
// way refuses.
// Without `dire`, for a lookup that only refreshes what a window shows of a
// box it read already (as the box takes the focus, as its editor closes): the
// failure is noted, never said in a box, which would give the focus back as
// it closes and come again; the change of the box's text said it.
template <class Appel>
[[nodiscard]] bool lireAuChangement(QWidget* fenetre, Contexte& ctx, Appel&& appel, bool dire = true)
{
    const Resultat r = appelSansException(appel);
    if (!r) return true;
    const bool recueilli = ctx.VeillesDites > 0;
    NoterEchecLecture(ctx, *r);
    if (dire && !recueilli) AfficherErreur(fenetre, ctx, *r);
    return false;
}
