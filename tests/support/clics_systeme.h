// Window tests: the user's clicks as the window system delivers them, not
// events given to one control. Each press goes to the top-level window under
// the pointer at that moment (a modal box or a window that the click has
// opened, when it lies there), each release to the window that had its
// press, with the times of a real gesture, so that Qt itself makes the double
// click of a second press and hands it to whatever is then under the pointer.
#pragma once
#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// The top-level window under a point of the screen, as the window system
// finds it: a pop-up menu, then a modal box over the others, then the active
// window, then any other shown window that holds the point.
inline QWindow* FenetreSousLePointeur(QPoint global)
{
    const auto tient = [global](QWidget* w) {
        return w && w->isVisible() && w->windowHandle() && w->frameGeometry().contains(global);
    };
    for (QWidget* w : {QApplication::activePopupWidget(), QApplication::activeModalWidget(), QApplication::activeWindow()})
        if (tient(w)) return w->windowHandle();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isWindow() && tient(w)) return w->windowHandle();
    return nullptr;
}

// One step of a gesture: a press or a release of the left button, `instant`
// milliseconds after the gesture began, `decalage` pixels away from its point.
struct PasSouris {
    bool pression;
    int instant;
    QPoint decalage = {};
};

// A click and a double click as a user makes them: the second press 80 ms
// after the first, well inside the double-click interval.
inline const std::vector<PasSouris> kClicSimple = {{true, 0}, {false, 30}};
inline const std::vector<PasSouris> kDoubleClic = {{true, 0}, {false, 30}, {true, 80}, {false, 110}};

// Plays `geste` at the point `global` of the screen. Each step runs from the
// event loop at its time, so that a modal box that a press opens receives
// the next steps from its own loop, as it would from the user; returns when
// the last step has been handled (a box still open is the caller's to close).
inline void JouerGeste(QPoint global, const std::vector<PasSouris>& geste)
{
    struct Etat {
        std::size_t suivant = 0;
        QPointer<QWindow> fenetrePressee;
        bool fini = false;
        std::function<void()> jouer;
    };
    auto etat = std::make_shared<Etat>();
    // The times of the window system: after every event that Qt Test has made
    // so far, and the Qt Test events that follow come after these.
    const int debut = QTest::lastMouseTimestamp + 1000;
    QTest::lastMouseTimestamp = debut + geste.back().instant + 1000;
    etat->jouer = [etat, global, geste, debut] {
        const PasSouris pas = geste[etat->suivant++];
        // The next step is on its way before this one is delivered: a press
        // that opens a modal box returns only once the box is closed.
        if (etat->suivant < geste.size())
            QTimer::singleShot(geste[etat->suivant].instant - pas.instant, etat->jouer);
        const QPoint point = global + pas.decalage;
        QWindow* fenetre = pas.pression || !etat->fenetrePressee ? FenetreSousLePointeur(point) : etat->fenetrePressee.data();
        if (pas.pression) etat->fenetrePressee = fenetre;
        if (fenetre)
            qt_handleMouseEvent(fenetre, fenetre->mapFromGlobal(point), point,
                                pas.pression ? Qt::LeftButton : Qt::NoButton, Qt::LeftButton,
                                pas.pression ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, Qt::NoModifier,
                                debut + pas.instant);
        if (etat->suivant == geste.size()) etat->fini = true;
    };
    QTimer::singleShot(0, etat->jouer);
    const QDeadlineTimer limite(10000);
    while (!etat->fini && !limite.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(etat->fini) << "le geste ne s'est pas terminé";
    // What the last step has put off to the event loop.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    etat->jouer = nullptr;
}

// The point of the screen at the centre of a rectangle of `widget`.
inline QPoint PointEcran(const QWidget* widget, const QRect& rect) { return widget->mapToGlobal(rect.center()); }
