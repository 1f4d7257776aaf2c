// "Validation partielle d'exercice": moves the year's validation date forward.
#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;
struct Contexte;

class ValidationExercice : public QDialog {
    Q_OBJECT
public:
    explicit ValidationExercice(Contexte& ctx, QWidget* parent = nullptr);

    QLineEdit* DateValidation() const { return m_date; }
    QPushButton* OK() const { return m_ok; }
    QPushButton* Quitter() const { return m_quitter; }

public slots:
    // Connected to OK, the default button, so Enter runs it too.
    void valider();

private:
    // Held by reference: the context must outlive the dialog.
    Contexte& m_ctx;
    // The widgets are children of the dialog, which deletes them.
    QLineEdit* m_date = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_quitter = nullptr;
};
