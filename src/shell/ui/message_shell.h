// Catalogue messages shown by the shell's windows.
#pragma once

class QWidget;
struct Contexte;

// Shows catalogue message `numero` over `parent`.
void MontrerMessage(QWidget* parent, Contexte& ctx, int numero);
// Message 87 when the lock is refused: the program ends right after it. Read
// without writing into the program folder, from this program's own catalogue
// when the folder has none (MessageDeFin). On a session without a screen (the
// offscreen platform) nobody could answer a box, so the message goes to the
// standard error output instead.
void MontrerMessageFin(QWidget* parent, Contexte& ctx, int numero);
