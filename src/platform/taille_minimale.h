// Sizes of the windows given in twips (15 twips a pixel at 96 dpi), and the
// minimum size that resize handlers impose.
#pragma once

class QWidget;

[[nodiscard]] constexpr int PixelsTwips(int twips) { return (twips + 7) / 15; }

// A window narrower than largeurMin twips gets that width; then one lower
// than hauteurMin twips gets that height. Does nothing while minimised.
void ImposerTailleMinimale(QWidget* feuille, int largeurMin, int hauteurMin);

// Centres a child window of the main window (its frame) in the client area.
void CentrerDansZoneClient(QWidget* fenetre);
