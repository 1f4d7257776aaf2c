#include "platform/taille_minimale.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

void ImposerTailleMinimale(QWidget* feuille, int largeurMin, int hauteurMin)
{
    if (!feuille || feuille->isMinimized()) return;
    if (feuille->width() < PixelsTwips(largeurMin)) feuille->resize(PixelsTwips(largeurMin), feuille->height());
    if (feuille->height() < PixelsTwips(hauteurMin)) feuille->resize(feuille->width(), PixelsTwips(hauteurMin));
}

void CentrerDansZoneClient(QWidget* fenetre)
{
    auto* cadre = fenetre ? qobject_cast<QMdiSubWindow*>(fenetre->parentWidget()) : nullptr;
    if (!cadre || !cadre->mdiArea()) return;
    const QSize zone = cadre->mdiArea()->viewport()->size();
    cadre->move(std::max(0, (zone.width() - cadre->width()) / 2), std::max(0, (zone.height() - cadre->height()) / 2));
}
