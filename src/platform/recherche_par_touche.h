// The picker dispatcher: the search button beside a field asks for a picker
// by its code (113 general accounts, 114 analytic accounts, 115 journals,
// 120 articles, 123 sectors). The pickers and their creation dialogs are
// windows registered by name (passage_fenetres.h): ListeDesComptesG_Saisie /
// SaisieComptesG, ListeDesComptesA_Saisie / SaisieComptesA,
// ListeDesJournaux_Saisie / SaisieJournaux, RechercheArticle,
// ListeDesSecteurs_Saisie / SaisieSecteurs. A picker shows modal, reads
// ModeRecherche (and CommandeFeuille for accounts) and leaves its choice in
// CodeChoisi (empty: nothing; "<N>": create a new item); a creation dialog
// opened for "<N>" leaves the new code in CodeChoisi.
#pragma once
#include <cstdint>

class QLineEdit;
class QWidget;
struct Contexte;

// Shows the picker of `touche` modal, then its creation dialog on "<N>".
// Codes outside 112-123 return at once with `touche` unchanged; otherwise
// `touche` is 0 on return, ModeRecherche is as it was and CommandeFeuille is
// empty. A picker that is not registered shows nothing. Errors of the
// pickers are ignored (an exception is caught and leaves CodeChoisi as it was).
void RechercherParTouche(Contexte& ctx, int16_t& touche, QWidget* appelant);

// The search button's side, the same in every window: gives `champ` the focus,
// sets ModeRecherche to `mode` (0, 2, 5, 32, 33), puts the field's text into
// CommandeFeuille for an account field (codes 113 and 114), calls
// RechercherParTouche, sets ModeRecherche back to 0, and when CodeChoisi is
// not empty puts it into the field and moves the focus on, so that the field's
// exit checks run as after a Tab. Returns true when a code was put in the field.
bool RechercherPourChamp(Contexte& ctx, QLineEdit* champ, int16_t touche, int16_t mode);

// Leaves `champ` as a Tab would: the focus goes to the next widget of the tab
// chain and the field's editingFinished fires when its text changed (also when
// the window is not active and Qt sends no focus event).
void QuitterChamp(QLineEdit* champ);
