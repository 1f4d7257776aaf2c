/*
 * Works in twips on a window and its QMdiSubWindow frame: one function enlarges the window to a
 * minimum, the other centres its frame.
 */
#include "platform/taille_minimale.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

void ImposerTailleMinimale(QWidget* feuille, int largeurMin, int hauteurMin)
{
    if (!feuille || feuille->isMinimized()) return;
    // A child window grows through its frame: growing the window alone would
    // push its controls past the frame's visible edge.
    auto* cadre = qobject_cast<QMdiSubWindow*>(feuille->parentWidget());
    if (cadre && (cadre->isMinimized() || cadre->isMaximized())) return;
    QWidget* cible = cadre ? static_cast<QWidget*>(cadre) : feuille;
    // What the frame adds around the window: 308 against 300 pixels gives 8, added back below so
    // that the window itself reaches the minimum.
    const QSize marges = cadre ? cadre->size() - feuille->size() : QSize(0, 0);
    if (feuille->width() < PixelsTwips(largeurMin))
        cible->resize(PixelsTwips(largeurMin) + marges.width(), cible->height());
    // Keeps the width that the step above may just have set.
    if (feuille->height() < PixelsTwips(hauteurMin))
        cible->resize(cible->width(), PixelsTwips(hauteurMin) + marges.height());
}

void CentrerDansZoneClient(QWidget* fenetre)
{
    auto* cadre = fenetre ? qobject_cast<QMdiSubWindow*>(fenetre->parentWidget()) : nullptr;
    if (!cadre || !cadre->mdiArea()) return;
    const QSize zone = cadre->mdiArea()->viewport()->size();
    // A frame larger than the area stays at 0.
    cadre->move(std::max(0, (zone.width() - cadre->width()) / 2), std::max(0, (zone.height() - cadre->height()) / 2));
}
