// "Mois de fin d'exercice comptable": asks once per fiscal year for the month
// that ends it; cannot be left without a confirmed answer, unless the
// question cannot be asked (its catalogue cannot be read): the dialog then
// ends on that failure, and the year is not loaded.
#pragma once
#include "common/erreur.h"

#include <QDialog>

class QListWidget;
class QPushButton;
struct Contexte;

class FinExercice : public QDialog {
    Q_OBJECT
public:
    explicit FinExercice(Contexte& ctx, QWidget* parent = nullptr);

    QListWidget* ListeFinExercice() const { return m_liste; }
    QPushButton* OK() const { return m_ok; }
    // The failure that ended the dialog without an answer, if any.
    [[nodiscard]] const Resultat& echec() const { return m_echec; }

public slots:
    void valider();

protected:
    void reject() override;

private:
    Contexte& m_ctx;
    QListWidget* m_liste = nullptr;
    QPushButton* m_ok = nullptr;
    Resultat m_echec;
};

// Shows FinExercice modal when the current year has no end date (for the year
// loading); returns when the end date is stored, or with the failure that kept
// the question from being asked (the loading stops on it).
[[nodiscard]] Resultat DemanderFinExercice(Contexte& ctx, QWidget* parent);
