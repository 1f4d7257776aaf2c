// Window tests: GoogleTest with one QApplication, offscreen, in French.
// All the window tests share this one process: after each test, the
// program's own global tables (the windows and procedures registered with
// the main window, the hand-over openers and list grids, the dossier
// dialog's hooks and run settings, the printer and print system of the
// documents) are emptied, so that every test starts as the program does,
// with nothing registered.
#include "platform/document_impression.h"
#include "platform/fenetres.h"
#include "platform/passage_fenetres.h"
#include "platform/systeme_impression.h"
#include "shell/ui/application.h"
#include "storage/ui/boites_dossier.h"
#include "storage/ui/choix_suffixe.h"

#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

class RemiseAZero : public ::testing::EmptyTestEventListener {
    // Runs once the test's fixture is gone (its windows closed and deleted).
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A test that quits the program (QCoreApplication::exit outside the
        // application's loop) leaves every later event loop refusing to run:
        // modal boxes would return at once. Running the application's loop
        // for one turn clears that request.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        OublierFenetresEnregistrees();
        OublierFenetresPassage();
        OublierAccrochesDossier();
        ChoixSuffixe::reglages = {};
        DefinirImprimanteDocuments({});
        DefinirSystemeImpression(nullptr);
    }
};

}   // namespace

int main(int argc, char* argv[])
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    configurerFrancais(app);
    ::testing::UnitTest::GetInstance()->listeners().Append(new RemiseAZero);
    return RUN_ALL_TESTS();
}
