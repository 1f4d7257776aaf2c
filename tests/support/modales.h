// Window tests: answering the modal windows that a window opens on its own.
// As each closes, the window under it gets its activation back (main_ui.cpp),
// as on a desktop: the focus returns to the box that had it, and the test's
// next move of the focus runs that box's exit handling as a user's would.
#pragma once

#include "platform/frm_message.h"
#include "support/panne_lecture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>

// Runs `action` on each modal window that opens until it returns true (tried
// every 20 ms from the event loop, so that a window running its own modal
// loop is answered from inside it).
inline void quandModale(std::function<bool(QWidget*)> action)
{
    auto essai = std::make_shared<std::function<void()>>();
    *essai = [action, essai] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || !action(m)) QTimer::singleShot(20, *essai);
    };
    QTimer::singleShot(20, *essai);
}

// Answers the file dialog with `fichier` (empty: cancels it).
inline void repondreFichier(const QString& fichier)
{
    quandModale([fichier](QWidget* m) {
        auto* d = qobject_cast<QFileDialog*>(m);
        if (!d) return false;
        if (fichier.isEmpty()) {
            d->reject();
        } else {
            // The name typed whole, as a user may: selecting it would need the
            // dialog to have listed its folder first.
            d->selectFile(fichier);
            if (auto* nom = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) nom->setText(fichier);
            static_cast<QDialog*>(d)->accept();
            if (d->isVisible()) return false;
        }
        return true;
    });
}

// Chooses the item of tag `balise` in the pop-up menu about to open, as a user
// would with the keyboard; a menu without that item is closed and the test fails.
inline void choisirDansMenu(const QString& balise)
{
    QTimer::singleShot(0, [balise] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions())
            if (a->data().toString() == balise) {
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        menu->close();
        ADD_FAILURE() << balise.toStdString();
    });
}

// Closes the program's message boxes as they open and keeps their texts
// (the message of a catalogue box, the title of any other dialog).
class FermeBoites {
public:
    FermeBoites()
    {
        QObject::connect(&m_minuterie, &QTimer::timeout, [this] {
            auto* boite = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!boite) return;
            auto* message = qobject_cast<FrmMessage*>(boite);
            textes << (message ? message->message() : boite->windowTitle());
            boite->reject();
        });
        m_minuterie.start(20);
    }
    QStringList textes;

private:
    QTimer m_minuterie;
};

// The texts of the message boxes shown (and closed) while `action` runs with
// one read of the file whose path ends with `fin` refused (EIO), or every read
// of it from that one on with `toutes`.
inline QStringList BoitesSousPanneLecture(const std::string& fin, const std::function<void()>& action,
                                          bool toutes = false)
{
    FermeBoites boites;
    {
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, fin, EIO, 1, toutes));
        action();
    }
    return boites.textes;
}

// One box was shown, and it names file `nom`: a read failure said as such.
inline ::testing::AssertionResult UnSeulAvisNommant(const QStringList& textes, const std::string& nom)
{
    if (textes.size() != 1)
        return ::testing::AssertionFailure() << textes.size() << " boîtes : " << textes.join(" | ").toStdString();
    if (!textes[0].contains(QString::fromStdString(nom)))
        return ::testing::AssertionFailure() << "« " << nom << " » absent de : " << textes[0].toStdString();
    return ::testing::AssertionSuccess();
}
