// Shared helpers of the list grids: the account row, link cells and the hand
// pointer, the column under the mouse, the Ctrl+K list export (clipboard text
// and printable table) and the file copy with its progress bar.
#pragma once
#include "platform/grille.h"

#include <QString>

struct Contexte;
struct Enr_CompteGeneral;
class QKeyEvent;
class QProgressBar;
class QWidget;

// Adds the account's row when `ajouter`; in every case styles the last added
// row from the number's digit count (colour and picture of cell 1, font, height).
void AjouterLigneCompte(const Contexte& ctx, Grille& liste, const Enr_CompteGeneral& compte, bool ajouter);
// Cell `colonne` of the last added row as a link: underlined, navy, hand pointer, click = double click.
void FormaterLien(Grille& liste, int colonne);
// The column whose span contains X (twips from the grid's left edge, its
// horizontal scrolling included); every column counts, the last one too; 0 when none.
[[nodiscard]] int ColonneSousSouris(const Grille& liste, double xTwips);
// Hand pointer over an underlined cell, the default pointer elsewhere.
void AfficherCurseurLien(Grille& liste, double xTwips, double yTwips);

// Ctrl alone with K: the list-copy key of every list window.
[[nodiscard]] bool EstCtrlK(const QKeyEvent& evenement);
// Copies the first `colonnes` columns of the grid to the clipboard and, when
// `apercu`, lays them out as a table in PrintPreviewMDI and shows it.
// `touche` is set to 0 (the key goes no further).
void ExporterListe(Contexte& ctx, Grille& liste, int& touche, int colonnes, const QString& titre, bool apercu,
                   bool option);
// The clipboard text alone (what ExporterListe puts on the clipboard).
[[nodiscard]] QString TexteListe(const Contexte& ctx, const Grille& liste, int colonnes);
// Lays the list out on `document` as ExporterListe does for the preview.
class DocumentImpression;
void ImprimerListe(const Contexte& ctx, const Grille& liste, DocumentImpression& document, int colonnes,
                   const QString& titre, bool option);

// Copies `source` to `dest` showing the progress in `barre` (may be null).
// 0 when the copy ended normally, otherwise the system error number, after a
// critical box with HP2 message 157. A missing source is a failure (ENOENT).
int CopierFichier(const Contexte& ctx, QWidget* parent, const QString& source, const QString& dest, QProgressBar* barre);
