// The chart windows' entry points: their registration with the main window's
// table and the hand-over registry (pickers 113, 123, 114, 115 and their
// creation dialogs), and the opening of the chart printing window.
#pragma once
#include <QString>

#include <functional>

class QWidget;
struct Contexte;

// Registers the child windows ListeDesComptesG, Liste_Ecritures,
// ImprimerPlanComptableG, ListeDesJournaux, ListeDesSecteurs, ListeDesComptesA;
// the editors SaisieComptesG, SaisieJournaux, SaisieSecteurs, SaisieComptesA
// as procedures and as creation dialogs; and the pickers of the codes 113,
// 114, 115 and 123 for RechercherParTouche.
void enregistrerFenetresPlanComptable();
// Brings ImprimerPlanComptableG forward with the range [ini, fin]; without a
// main window (tests, standalone) it is shown as a top-level window.
QWidget* OuvrirImpressionPlanComptable(Contexte& ctx, QWidget* appelant, const QString& ini, const QString& fin);
// Panel 2 of the main window's status bar: HP2 message `message` while a list
// window is active, empty otherwise (nothing without a main window).
void IndiquerStatut(Contexte& ctx, int message, bool actif);
// Activation of a list window inside the main window's MDI area, where a
// child is activated by its area (its top-level activation does not change):
// `action(true)` runs when the window becomes the active one, the first time
// as it opens, `action(false)` when it stops being it (SuivreActivationDansCadre).
// Call from showEvent; only the first call links. Outside the area the
// window follows its own ActivationChange (HorsZoneMdi).
void SuivreActivation(QWidget* fenetre, std::function<void(bool actif)> action);
// Whether ActivationChange events are the ones to follow (not inside an MDI area).
[[nodiscard]] bool HorsZoneMdi(const QWidget* fenetre);
