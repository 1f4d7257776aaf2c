/*
 * Grows a window to minimum sizes given in twips, each dimension separately, and leaves null or
 * minimised windows alone.
 */
#include "shell/ui/taille_minimale.h"

#include <QWidget>

void ImposerTailleMinimale(QWidget* feuille, int largeurMin, int hauteurMin)
{
    if (!feuille || feuille->isMinimized()) return;
    if (feuille->width() < PixelsTwips(largeurMin)) feuille->resize(PixelsTwips(largeurMin), feuille->height());
    if (feuille->height() < PixelsTwips(hauteurMin)) feuille->resize(feuille->width(), PixelsTwips(hauteurMin));
}
