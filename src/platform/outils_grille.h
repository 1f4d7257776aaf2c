// Shared helpers of the list grids: the account row, link cells and the hand
// pointer, the column under the mouse, the Ctrl+K list export (clipboard text
// and printable table) and the file copy with its progress bar.
#pragma once
#include "platform/grille.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <initializer_list>
#include <vector>

struct Contexte;
struct Enr_CompteGeneral;
class ApercuImpression;
class QEvent;
class QPushButton;
class QKeyEvent;
class QProgressBar;
class QWidget;

// Adds the account's row when `ajouter`; in every case styles the last added
// row from the number's digit count (colour and picture of cell 1, font, height).
void AjouterLigneCompte(const Contexte& ctx, Grille& liste, const Enr_CompteGeneral& compte, bool ajouter);
// Sizes an amount column to show `montantDeReference` whole in the grid's
// font and in every font its amounts take (the larger account rows above),
// and whatever wider text the column holds now: the column stands ready for
// any amount up to the reference, and grows for a balance past it. Called
// when the grid is made and again each time it is filled. A column is never
// made narrower than `minimum` twips (the share a window gives it). The grid
// keeps what it measured until its rows or fonts change: sizing again for a
// new width walks no row and measures no text.
void DimensionnerColonneMontant(Grille& liste, int colonne, const QString& montantDeReference, int minimum = 0);
void DimensionnerColonnesMontants(Grille& liste, std::initializer_list<int> colonnes, const QString& montantDeReference,
                                  int minimum = 0);
// The text an amount column is sized for: `montant`, the widest amount the
// column shows in use (negative where it shows negative amounts), in the
// program's amount format, followed by the dossier's currency symbol when
// `devise`.
[[nodiscard]] QString TexteMontantDeReference(const Contexte& ctx, double montant, bool devise);
// The label column `colonne` takes what the other shown columns leave of the
// grid's width, never less than `minimum` twips: the label gives way first
// (and elides), never an amount.
void DonnerLeResteAuLibelle(Grille& liste, int colonne, int minimum);
// The grid asks for the width of its shown columns, the label column
// `colonne` counted at `minimum` twips, and `fenetre` grows for it in its
// frame as far as it must (AgrandirSelonContenu): a window too narrow for
// its amounts at its default size widens rather than cut them.
void ExigerLargeurColonnes(QWidget* fenetre, Grille& liste, int colonne, int minimum);
// The amount columns of a list grid kept whole in a window that has no other
// rule for its widths: sized for the reference amount as the grid is made,
// and again for the widest text they hold each time `ajuster` is called
// (after each filling); the label column takes what the others leave
// whenever the grid is resized, down to `libelleMin` twips, below which the
// window grows (ExigerLargeurColonnes). Owned by the grid.
class ColonnesMontants : public QObject {
public:
    ColonnesMontants(QWidget& fenetre, Grille& liste, std::initializer_list<int> montants, QString reference, int libelle,
                     int libelleMin);
    void ajuster();

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    QWidget& m_fenetre;
    Grille& m_liste;
    std::vector<int> m_montants;
    QString m_reference;
    int m_libelle;
    int m_libelleMin;
};
// Cell `colonne` of the last added row as a link: underlined, navy, hand pointer.
void FormaterLien(Grille& liste, int colonne);
// The common meaning of links: a click on any link cell of the grid does what
// a double click on its row does. Connected once, when the window is made.
void LiensCommeDoubleClic(Grille& liste);
// Enter (or the keypad's Enter) on the selected row of the grid, while it has
// the keyboard, does what a double click on that row does: the lists whose
// status bar says "Double clic ou Entrée" keep their word. The key is taken
// before the window's default button could see it.
void EntreeCommeDoubleClic(QWidget& fenetre, Grille& liste);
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

// What every list window gives its grid, in one event filter owned by the
// grid: Ctrl+K anywhere in the grid's window copies its first `colonnes`
// columns under the window's title (clipboard and preview), the pointer
// turns to a hand over link cells, `ajuster` fits the columns whenever the
// grid is resized, and `survol` (when given) follows the mouse over the
// grid's cells.
class ComportementListe : public QObject {
public:
    struct Reglages {
        int colonnes = 0;
        std::function<QString()> titre;
        std::function<void()> ajuster;
        std::function<void(QPoint)> survol;   // viewport coordinates
    };
    ComportementListe(Contexte& ctx, Grille& liste, Reglages reglages);
    // Exports the list when `evenement` is Ctrl+K pressed, for a window that
    // also offers the key from its other controls; true when it did.
    bool exporterSurCtrlK(QEvent& evenement);

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    Contexte& m_ctx;
    Grille& m_liste;
    Reglages m_reglages;
};

// Keeps a child window in step with its frame in the multiple-document area
// (SuivreActivationDansCadre): `activer` each time the frame becomes the
// active child, the first time included, the main window's hint cleared when
// it stops being active. Nothing for a window shown without a frame.
void SuivreActivationCadre(QWidget& fenetre, std::function<void()> activer);

// A list window's grid and its print preview sharing one place, and the
// button that goes from one to the other: its caption and tip (as made, for
// the grid) change to `legendeApercu` and no tip while the preview shows.
// The preview's right-click menu exports or prints `document` under `titre`.
class BasculeListeApercu {
public:
    BasculeListeApercu(Contexte& ctx, QWidget& fenetre, Grille& liste, ApercuImpression& apercu, QPushButton& bouton,
                       QString legendeApercu, std::function<QString()> titre);
    // The grid shown, the button back to its own caption.
    void afficherListe();
    // The preview shown in place of the grid, to be filled by the caller;
    // false when the preview was already shown: the grid is shown back instead.
    [[nodiscard]] bool afficherApercu();

private:
    Grille& m_liste;
    ApercuImpression& m_apercu;
    QPushButton& m_bouton;
    QString m_legendeListe, m_bulleListe, m_legendeApercu;
};
