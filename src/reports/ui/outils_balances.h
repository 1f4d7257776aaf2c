// Pieces shared by the balance and dashboard windows: closing a child window
// with its frame, the heading of a printed balance page, the table colours of
// the commercial dossier, the type-ahead of the balance grids, the
// section-heading style of the dashboard lists and the reference amount text.
#pragma once
#include "reports/balance_generale.h"

#include <QColor>
#include <QString>

class DocumentImpression;
class Grille;
class QWidget;
struct Contexte;

// The report frame (with the sector), then the title in 14 pt bold at 3.5 cm
// and the period and account lines at 4.1 cm and 4.7 cm.
void ImprimerEnTeteBalance(const Contexte& ctx, DocumentImpression& document, const EnTeteBalance& entete);
// A colour stored as the old RGB long (red in the low byte).
[[nodiscard]] QColor CouleurRgb(int32_t valeur);
// The first row after the selection (wrapping) whose cell in `colonne` begins
// with `c` (compared in capitals); -1 when none.
[[nodiscard]] int LigneCommencantPar(const Grille& grille, int colonne, QChar c);
// Every visible column of the last added row bold, left-aligned, on light
// blue, the row 300 twips high.
void FormaterLigneRubrique(Grille& grille);
// "0,00"-like amount texts of the program.
[[nodiscard]] QString TexteMontantQ(double montant);
// The amount text that the amount columns of the balances and the dashboard
// are sized for when they open: the largest amount an entry line holds,
// negative, followed by the currency symbol when `devise`. A balance that
// adds up past it widens its column once it is shown.
[[nodiscard]] QString TexteMontantDeReference(const Contexte& ctx, bool devise);
