// What the two account consultation windows share: the layout of their grid,
// the rows of the core shown in it with their colours and link cells, the
// window's size, and the capital-letter fields.
#pragma once
#include "ledger/consultation_compte.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

struct Contexte;
class Grille;
class QLineEdit;
class QWidget;

// Months of the loaded fiscal year (the periods offered in "A partir de").
[[nodiscard]] int NombrePeriodesExercice(const Contexte& ctx);
// A field typed in capitals, its whole text selected when it takes the focus.
QLineEdit* MajusculesConsultation(QLineEdit* champ);
// The 15 columns: headers, the fixed widths of columns 1 to 5 and 8, the
// amount colours, column 12 the sort key "CleTri", columns 12 to 15 hidden.
void PreparerGrilleConsultation(Grille& grille, const QString& titre5, const QString& titre11,
                                const std::array<int, 5>& largeurs);
// The widths that follow the window's width: the fixed columns 1 to 5 and 8
// at least as wide as their text, the reference 1000 twips times the width
// factor, the amounts as much (`montant` twips) and at least as wide as the
// largest amount of an entry line and the texts they hold, the label the rest.
void LargeursConsultation(const Contexte& ctx, Grille& grille, const std::array<int, 5>& fixes, int montant);
// Fills the grid with the rows (emptied first), drawing suspended.
void RemplirGrilleConsultation(const Contexte& ctx, Grille& grille, const std::vector<RangConsultation>& rangs);
// The size of the main window's client area (at least the minimum, in
// twips), centred there; Escape closes the window with its frame.
void TaillerFenetreConsultation(QWidget* fenetre, int largeurMin, int hauteurMin);
// Closes the window and its frame in the main window.
void FermerFenetreConsultation(QWidget* fenetre);
// What both consultations do as windows: HP2 hint 57 while active and
// `activer` at each activation, the first as they open; Ctrl+K anywhere in
// the window copies the first 11 columns of `grille` under `titre`.
void SuivreConsultation(Contexte& ctx, QWidget& fenetre, Grille& grille, std::function<QString()> titre,
                        std::function<void()> activer);
