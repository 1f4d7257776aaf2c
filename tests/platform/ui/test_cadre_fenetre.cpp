// A child window's frame in the document area goes with its window whatever
// ends first, and neither is touched as a type it no longer is while it is
// destroyed. The sanitizer build runs this file on its own
// (tarvo_cadres_tests), where such a touch stops the test.
#include "platform/fenetre_fille.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// The window tests' application, or one of this file's own when it runs alone.
// That one is never destroyed: destroyed among the process's static objects,
// it would outlive parts of Qt it needs.
void application()
{
    if (qApp) return;
    static int argc = 1;
    static char nom[] = "tarvo_cadres_tests";
    static char* argv[] = {nom, nullptr};
    new QApplication(argc, argv);
}

void traiterSuppressions()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

TEST(CadreFenetre, LeCadreEtSaFenetrePartentEnsembleSansSeToucherDetruits)
{
    application();
    QMdiArea zone;
    zone.resize(800, 600);
    zone.show();

    // The frame destroyed first takes its window, which may not call back into it.
    QPointer<QWidget> fenetre = new QWidget;
    QPointer<QMdiSubWindow> cadre = InstallerFenetreFille(&zone, fenetre);
    ASSERT_TRUE(cadre);
    delete cadre.data();
    traiterSuppressions();
    EXPECT_FALSE(fenetre);

    // A window deleted by its own code takes its frame along.
    fenetre = new QWidget;
    cadre = InstallerFenetreFille(&zone, fenetre);
    delete fenetre.data();
    traiterSuppressions();
    EXPECT_FALSE(cadre);

    // A window that closes itself closes its frame; the area's own close too.
    fenetre = new QWidget;
    fenetre->setAttribute(Qt::WA_DeleteOnClose);
    cadre = InstallerFenetreFille(&zone, fenetre);
    fenetre->close();
    traiterSuppressions();
    EXPECT_FALSE(cadre);
    EXPECT_FALSE(fenetre);
    fenetre = new QWidget;
    cadre = InstallerFenetreFille(&zone, fenetre);
    zone.closeAllSubWindows();
    traiterSuppressions();
    EXPECT_FALSE(cadre);
    EXPECT_TRUE(zone.subWindowList().isEmpty());
}
