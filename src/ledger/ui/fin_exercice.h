// "Mois de fin d'exercice comptable": asks once per fiscal year for the month
// that ends it; cannot be left without a confirmed answer.
#pragma once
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

public slots:
    void valider();

protected:
    void reject() override;

private:
    Contexte& m_ctx;
    QListWidget* m_liste = nullptr;
    QPushButton* m_ok = nullptr;
};

// Shows FinExercice modal when the current year has no end date (for the year
// loading); returns when the end date is stored.
void DemanderFinExercice(Contexte& ctx, QWidget* parent);
