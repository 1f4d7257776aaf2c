// Window tests: GoogleTest with one QApplication, offscreen, in French.
// All the window tests share this one process: after each test, the
// program's own global tables (the windows and procedures registered with
// the main window, the hand-over openers and list grids, the dossier
// dialog's hooks and run settings, the printer and print system of the
// documents) are emptied, so that every test starts as the program does,
// with nothing registered. A window whose modal box closes gets its
// activation back, as a window manager gives it (see ActivationRendue).
#include "platform/document_impression.h"
#include "platform/fenetres.h"
#include "platform/passage_fenetres.h"
#include "platform/systeme_impression.h"
#include "shell/ui/application.h"
#include "storage/ui/boites_dossier.h"
#include "storage/ui/choix_suffixe.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QPointer>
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

// On a desktop, the window manager gives the activation back to the window
// under a modal box once the box closes: the window's focus widget gets its
// focus again, and the user's next move (a Tab, a click elsewhere) takes it
// away, running the box's exit handling. The offscreen platform activates a
// window as it shows, never the one under it as it hides: without this, no
// focus event reached a window again once one of its boxes had closed, and
// a test passed that fails on a desktop. The window active as a modal box
// shows is remembered, and activated again as the box hides, at once (the
// user acts after the window manager has answered).
class ActivationRendue : public QObject {
protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override
    {
        if (evenement->type() != QEvent::Show && evenement->type() != QEvent::Hide) return false;
        auto* boite = qobject_cast<QWidget*>(objet);
        if (!boite || !boite->isWindow() || boite->windowType() == Qt::Popup || boite->windowType() == Qt::ToolTip)
            return false;
        const auto* dialogue = qobject_cast<QDialog*>(boite);
        if (boite->windowModality() == Qt::NonModal && !(dialogue && dialogue->isModal())) return false;
        if (evenement->type() == QEvent::Show) {
            QWidget* active = QApplication::activeWindow();
            if (active != boite) m_dessous.insert(boite, active);
            return false;
        }
        const QPointer<QWidget> dessous = m_dessous.take(boite);
        if (dessous && dessous->isVisible()) {
            dessous->activateWindow();               // the platform's own record of it
            QApplication::setActiveWindow(dessous);  // its widgets told now
        }
        return false;
    }

private:
    QHash<QObject*, QPointer<QWidget>> m_dessous;
};

}   // namespace

int main(int argc, char* argv[])
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    configurerFrancais(app);
    ActivationRendue activation;
    app.installEventFilter(&activation);
    ::testing::UnitTest::GetInstance()->listeners().Append(new RemiseAZero);
    return RUN_ALL_TESTS();
}
