// "CLOTURE DE L'EXERCICE": closes the current fiscal year for good, once the
// user has answered the three questions and typed "OUI".
#pragma once
#include <QDialog>
#include <array>

class QLineEdit;
class QPushButton;
class QRadioButton;
struct Contexte;

class ClotureExercice : public QDialog {
    Q_OBJECT
public:
    // `preparer` false skips the depreciation refresh and the warning on load
    // (the tests drive the confirmations alone).
    explicit ClotureExercice(Contexte& ctx, QWidget* parent = nullptr, bool preparer = true);

    QRadioButton* Option1Oui(int i) const { return m_oui.at(std::size_t(i)); }
    QRadioButton* Option1Non(int i) const { return m_non.at(std::size_t(i)); }
    QLineEdit* LaReponse() const { return m_reponse; }
    QPushButton* OK() const { return m_ok; }
    QPushButton* Quitter() const { return m_quitter; }

    // Activation check: false (after message 54) when the window must close.
    bool verifierComptes();

public slots:
    void cloturer();

private:
    void evaluer();

    Contexte& m_ctx;
    std::array<QRadioButton*, 3> m_oui{};
    std::array<QRadioButton*, 3> m_non{};
    QLineEdit* m_reponse = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_quitter = nullptr;
};

// The menu entry "&Ecritures d'ouverture": posts the opening entries and shows
// the catalogue message of a refusal.
void LancerEcrituresOuverture(Contexte& ctx, QWidget* parent);
// The menu entries of the validations and the closing, shown modal.
void LancerValidationExercice(Contexte& ctx, QWidget* parent);
void LancerValidationEcriture(Contexte& ctx, QWidget* parent);
void LancerClotureExercice(Contexte& ctx, QWidget* parent);
