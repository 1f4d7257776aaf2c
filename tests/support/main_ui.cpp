// Window tests: GoogleTest with one QApplication, offscreen, in French.
#include "shell/ui/application.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    configurerFrancais(app);
    return RUN_ALL_TESTS();
}
