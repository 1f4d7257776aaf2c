// Window tests: answering the modal windows that a window opens on its own.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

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
