// The one way the program closes a child window (a change of dossier or year,
// the exit, "Tout fermer", the commands that work alone): not as the user
// does. A window that refuses the user's close while an edit is open does not
// refuse this one: it first closes its edit as Enter would (saved), then
// closes. A window still open afterwards is a fault its caller must not pass
// over: it stops rather than go on beside it.
#pragma once

class QWidget;

// Closes `fenetre` with its frame in the document area, as the program, and
// lets the area take the frame away. True once the window is closed (or was
// none), false when it stayed open.
[[nodiscard]] bool FermerParLeProgramme(QWidget* fenetre);

// For a window's closeEvent: whether the close under way is ordered by the
// program (FermerParLeProgramme) rather than asked by the user.
[[nodiscard]] bool FermetureParLeProgramme(const QWidget* fenetre);
