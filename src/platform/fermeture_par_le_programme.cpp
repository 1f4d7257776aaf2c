#include "platform/fermeture_par_le_programme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace {
const char* const kParLeProgramme = "tarvoFermetureParLeProgramme";
}

bool FermerParLeProgramme(QWidget* fenetre)
{
    if (!fenetre) return true;
    const QPointer<QWidget> garde(fenetre);
    const QPointer<QMdiSubWindow> cadre(qobject_cast<QMdiSubWindow*>(fenetre->parentWidget()));
    fenetre->setProperty(kParLeProgramme, true);
    // The frame asks its window, which decides; a closed frame deletes itself.
    const bool fermee = cadre ? cadre->close() : fenetre->close();
    if (garde) garde->setProperty(kParLeProgramme, QVariant());
    if (!fermee) return false;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A frame closed but still in the area is taken out of it, so that no
    // command finds it again.
    if (cadre) {
        if (QMdiArea* zone = cadre->mdiArea()) zone->removeSubWindow(cadre);
        delete cadre.data();
    }
    return true;
}

bool FermetureParLeProgramme(const QWidget* fenetre)
{
    return fenetre && fenetre->property(kParLeProgramme).toBool();
}
