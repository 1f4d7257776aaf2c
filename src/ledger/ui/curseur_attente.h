// The hourglass pointer for the length of a scope.
#pragma once
#include <QApplication>
#include <QCursor>

class CurseurAttente {
public:
    CurseurAttente() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~CurseurAttente() { QApplication::restoreOverrideCursor(); }
    CurseurAttente(const CurseurAttente&) = delete;
    CurseurAttente& operator=(const CurseurAttente&) = delete;
};
