#include "platform/recherche_par_touche.h"

#include "storage/contexte.h"
#include "storage/passage.h"
#include "platform/passage_fenetres.h"

#include <QLineEdit>
#include <exception>

namespace {

// The pickers' and creation dialogs' errors are ignored: the caller then
// finds CodeChoisi as the picker left it.
void ouvrirSansErreur(std::string_view nom, const DemandeFenetre& demande)
{
    try {
        ouvrirFenetre(nom, demande);
    } catch (const std::exception&) {
    }
}

}   // namespace

void RechercherParTouche(Contexte& ctx, int16_t& touche, QWidget* appelant)
{
    if (!ToucheDeSelecteur(touche)) return;
    const int16_t modeGarde = ctx.ModeRecherche;
    // No earlier choice may pass for this picker's (a picker not registered shows nothing).
    ctx.CodeChoisi.clear();
    if (const auto selecteur = SelecteurDeTouche(touche, ctx.ModeRecherche)) {
        const DemandeFenetre demande{ctx, appelant, selecteur->avecArticlesNonVendus};
        ouvrirSansErreur(selecteur->selecteur, demande);
        if (!selecteur->creation.empty() && ctx.CodeChoisi == kCodeChoisiCreation)
            ouvrirSansErreur(selecteur->creation, demande);
    }
    touche = 0;
    ctx.ModeRecherche = modeGarde;
    ctx.CommandeFeuille.clear();
}

void QuitterChamp(QLineEdit* champ)
{
    if (!champ) return;
    QWidget* suivant = champ->nextInFocusChain();
    while (suivant && suivant != champ
           && (!(suivant->focusPolicy() & Qt::TabFocus) || !suivant->isEnabled() || !suivant->isVisibleTo(champ->window())
               || suivant->window() != champ->window()))
        suivant = suivant->nextInFocusChain();
    const bool avaitFocus = champ->hasFocus();
    if (suivant && suivant != champ) suivant->setFocus(Qt::TabFocusReason);
    // Qt runs the field's exit checks (editingFinished) on a real focus loss
    // only; when the window is not active no focus event comes, so run them here.
    if (!avaitFocus || champ->hasFocus()) emit champ->editingFinished();
}

bool RechercherPourChamp(Contexte& ctx, QLineEdit* champ, int16_t touche, int16_t mode)
{
    if (!champ) return false;
    champ->setFocus(Qt::OtherFocusReason);
    ctx.ModeRecherche = mode;
    if (touche == kToucheComptesG || touche == kToucheComptesA) ctx.CommandeFeuille = champ->text().toStdString();
    int16_t code = touche;
    RechercherParTouche(ctx, code, champ->window());
    ctx.ModeRecherche = kRechercheAucune;
    if (ctx.CodeChoisi.empty()) return false;
    champ->setText(QString::fromStdString(ctx.CodeChoisi));
    QuitterChamp(champ);
    return true;
}
