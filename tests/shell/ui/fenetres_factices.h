// Windows that stand in, in the window tests, for those of the other
// subsystems: each records how often it was made or run and with what values.
#pragma once
#include "platform/fenetres.h"

#include <QMap>
#include <QStringList>
#include <QVariantMap>
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

struct JournalFactices {
    QMap<QString, int> ouvertures;            // child windows made, by name
    QMap<QString, int> executions;            // procedures run, by name
    QMap<QString, QVariantMap> proprietes;    // last values handed over, by name
    QStringList ordre;                        // names in the order they were made or run
};


inline JournalFactices& journalFactices()
{
    static JournalFactices j;
    return j;
}

inline void enregistrerFenetresFactices(const QStringList& fenetres)
{
    for (const QString& nom : fenetres)
        EnregistrerFenetre(nom, [nom](Contexte&, const ProprietesFenetre& p) -> QWidget* {
            journalFactices().ouvertures[nom] += 1;
            journalFactices().proprietes[nom] = p;
            journalFactices().ordre << nom;
            auto* w = new QWidget;
            w->setWindowTitle(nom);
            auto* saisie = new QLineEdit(w);
            saisie->setObjectName(QStringLiteral("saisie"));
            saisie->setText(QStringLiteral("texte"));
            (new QVBoxLayout(w))->addWidget(saisie);
            w->resize(200, 80);
            return w;
        });
}

inline void enregistrerProceduresFactices(const QStringList& procedures, int resultat = 1)
{
    for (const QString& nom : procedures)
        EnregistrerProcedure(nom, [nom, resultat](Contexte&, QWidget*, const ProprietesFenetre& p) {
            journalFactices().executions[nom] += 1;
            journalFactices().proprietes[nom] = p;
            journalFactices().ordre << nom;
            return resultat;
        });
}

// The timers of repondreAuxBoites still waiting for their box.
inline QList<QPointer<QTimer>>& minuteriesBoites()
{
    static QList<QPointer<QTimer>> liste;
    return liste;
}

// Stops the answers that no box has taken: they never reach the next test.
inline void arreterReponsesAuxBoites()
{
    for (const QPointer<QTimer>& m : minuteriesBoites()) delete m.data();
    minuteriesBoites().clear();
}

inline void retirerFactices(const QStringList& fenetres, const QStringList& procedures)
{
    arreterReponsesAuxBoites();
    for (const QString& nom : fenetres) RetirerFenetre(nom);
    for (const QString& nom : procedures) RetirerProcedure(nom);
    journalFactices() = JournalFactices{};
}

inline void repondreAuxBoites(int bouton)
{
    auto* minuterie = new QTimer(qApp);
    minuteriesBoites() << minuterie;
    QObject::connect(minuterie, &QTimer::timeout, minuterie, [minuterie, bouton] {
        QWidget* modale = QApplication::activeModalWidget();
        if (auto* boite = qobject_cast<QMessageBox*>(modale)) {
            if (QAbstractButton* b = boite->button(static_cast<QMessageBox::StandardButton>(bouton))) b->click();
            else boite->done(0);
            minuterie->deleteLater();
        } else if (auto* dialogue = qobject_cast<QDialog*>(modale)) {
            // The catalogue's message box: closed as its OK button does.
            dialogue->done(QDialog::Accepted);
            minuterie->deleteLater();
        }
    });
    minuterie->start(20);
}