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

template <class Appel>
bool appelerNoyau(QWidget* fenetre, Contexte& ctx, Appel&& appel)
{
    try {
        if (const std::optional<Erreur> erreur = appel()) {
            AfficherErreur(fenetre, ctx, *erreur);
            return false;
        }
        return true;
    } catch (const std::exception& ex) {
        journaliser(ex.what());
        AfficherErreur(fenetre, ctx, Erreur{kMsgErreurInterne, {}, {}});
        return false;
    }
}
