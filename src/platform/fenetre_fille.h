// How a child window of the main window stands in the multiple-document area:
// its frame takes the size the window asks for (in twips, or the area's width
// or height), never less than its minimum nor than what its controls need;
// the frame closes with the window, whatever closes it (its own "Fermer" or
// "Annuler", a procedure); Escape anywhere in the window presses its cancel
// button; the window follows its activation from the moment it shows.
#pragma once
#include <functional>

class QAbstractButton;
class QMdiArea;
class QMdiSubWindow;
class QSize;
class QWidget;

// Sizes in twips (15 a pixel); 0 leaves the size to the window's controls.
struct TailleFenetre {
    int largeur = 0;
    int hauteur = 0;
    int largeurMin = 0;           // the resize minimum (ImposerTailleMinimale)
    int hauteurMin = 0;
    bool largeurZone = false;     // as wide as the main window's client area
    bool hauteurZone = false;     // as high as the main window's client area
};
// Called by the window while it is made, before it is shown.
void DefinirTailleFenetre(QWidget* fenetre, const TailleFenetre& taille);
[[nodiscard]] TailleFenetre TailleDeFenetre(const QWidget* fenetre);

// The window's cancel button: Escape in the window clicks it (when enabled).
void DefinirBoutonAnnuler(QWidget* fenetre, QAbstractButton* bouton);
[[nodiscard]] QAbstractButton* BoutonAnnuler(const QWidget* fenetre);

// Puts the window into the area inside a frame that is deleted with it,
// shows it at its size, centred (maximised, keeping that size for when it is
// restored, when the area opens it so beside a maximised window), and brings
// it in front of the others as the active child, with the keyboard. Every
// child window comes in this way, whoever opens it (a menu, another window,
// a print), and stays in front while the command that opened it goes on:
// the opener taking the keyboard back into one of its fields, or a box
// giving it back as it closes, does not put the opener over it. It stays so
// until the user presses a key or a mouse button in the main window; the
// rest of the click that brought it in (a link acts on its press), the second
// press of a double click included, does not count as a new press.
QMdiSubWindow* InstallerFenetreFille(QMdiArea* zone, QWidget* fenetre);

// Brings a frame already in the area forward, in sight, as
// InstallerFenetreFille brings a new one: restored when it was minimised,
// moved back inside the visible part of the area as far as its size allows,
// in front of the others as the active child, with the keyboard.
void AmenerCadreEnVue(QMdiSubWindow* cadre);

// A window that `ouvrante` opened over itself (a print preview) has been
// closed: the keyboard goes back to `ouvrante`, once the area has brought it
// back in front, into one of its controls: the control it last had, else
// `controle` (the one that held the keyboard when it opened the other), else
// its first control that takes it. The area itself gives the keyboard to the
// control the window had when it was left, and to none when that control has
// been disabled since (the button that asked for the preview). Nothing when
// the user has gone on to another window meanwhile; outside an area,
// `ouvrante` is activated again.
void RendreLeClavierApresFermeture(QWidget* ouvrante, QWidget* controle);

// "En cascade": the frames shown in the area one title bar apart, from the
// top left, in their order, the active one last: it stays in front, active,
// with the keyboard. Each keeps its size as far as the area leaves it room
// (a maximised one comes back to its own size, never smaller than it opens
// at), and never goes below its minimum. A new round starts at the top left
// when the next step would push a window past the area.
void DisposerEnCascade(QMdiArea* zone);

// The size of the content of `fenetre` in its frame that its twips, the area
// and its controls give (what InstallerFenetreFille applies).
[[nodiscard]] QSize TailleContenuFenetre(QMdiSubWindow* cadre);

// For a window whose controls need more room once filled (a list of longer
// texts): its frame grows to what the window now needs (the area scrolls to
// a frame larger than it) and moves left or up only as much as it must to
// stay in view; it never shrinks. Outside a frame the window itself grows.
void AgrandirSelonContenu(QWidget* fenetre);

// Follows the activation of a window in its frame of the multiple-document
// area: `action(true)` each time the frame becomes the active child,
// `action(false)` when it stops being it. The first activation is never
// missed: a frame already active when the window links (its first show
// inside the frame comes after the area has activated it) runs `action(true)`
// at once, and InstallerFenetreFille activates a window that the area left
// inactive. Nothing for a window shown outside a frame; one link a window.
void SuivreActivationDansCadre(QWidget& fenetre, std::function<void(bool actif)> action);

// The same, wherever the window stands: outside a frame (tests, standalone)
// its own activation by the window system, and `action(true)` when it is
// first shown. Call once, while the window is made; the window needs no
// other activation handling.
void SuivreActivationFenetre(QWidget& fenetre, std::function<void(bool actif)> action);
// Ends the following, in the destructor of a window whose action calls its
// own members: the window's part is gone before its base class closes it.
void ArreterSuiviActivation(QWidget& fenetre);
