// The benchmark program has no QApplication of its own: the first case that
// needs one makes it, offscreen, and keeps it to the end of the process (Qt's
// own statics must not outlive it).
#pragma once
#include <QApplication>

#include <cstdlib>

inline void application()
{
    if (QApplication::instance()) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char nom[] = "tarvo_bench";
    static char* argv[] = {nom, nullptr};
    new QApplication(argc, argv);
}
