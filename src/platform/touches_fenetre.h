// Keys of a whole window: the window sees them before the control that has
// the focus, whichever it is, as the editing and list windows do ("+" starts
// a new record, Ctrl+K copies the list) even where a text box or a combo box
// would otherwise take the key for itself.
#pragma once
#include <functional>

class QKeyEvent;
class QWidget;

// From now on, a key pressed anywhere in `fenetre` (its own dialogs apart)
// that `prendre` accepts runs `agir` and goes no further. `prendre` is asked
// at each key, so that it can follow the window's state (a disabled button).
void AjouterToucheFenetre(QWidget& fenetre, std::function<bool(const QKeyEvent&)> prendre,
                          std::function<void()> agir);

// The window that `controle` belongs to: the child window in its frame of the
// multiple-document area, or the top-level window.
[[nodiscard]] QWidget* FenetreDuControle(QWidget* controle);

// "+" typed, from the main keyboard or the keypad, without Ctrl or Alt.
[[nodiscard]] bool EstTouchePlus(const QKeyEvent& touche);
