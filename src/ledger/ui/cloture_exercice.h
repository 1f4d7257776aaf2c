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
    explicit ClotureExercice(Contexte& ctx, QWidget* parent = nullptr);

    QRadioButton* Option1Oui(int i) const { return m_oui.at(std::size_t(i)); }
    QRadioButton* Option1Non(int i) const { return m_non.at(std::size_t(i)); }
    QLineEdit* LaReponse() const { return m_reponse; }
    QPushButton* OK() const { return m_ok; }
    QPushButton* Quitter() const { return m_quitter; }

    // Activation check: false (after message 54) when the window must close.
    [[nodiscard]] bool verifierComptes();

public slots:
    void cloturer();

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void evaluer();

    Contexte& m_ctx;
    std::array<QRadioButton*, 3> m_oui{};
    std::array<QRadioButton*, 3> m_non{};
    QLineEdit* m_reponse = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_quitter = nullptr;
};

// The menu entries of the year-end work, for the main window (which closes
// its child windows first and refreshes its fiscal-year menus afterwards).
// Each does nothing while SaisieEnCours is not 0.
// "&Ecritures d'ouverture": posts the opening entries (a refusal is shown).
void LancerEcrituresOuverture(Contexte& ctx, QWidget* parent);
// "E&xercice (partiellement)", "&Ecritures" and "&Clôture de l'exercice",
// shown modal with what their windows do on load.
void LancerValidationExercice(Contexte& ctx, QWidget* parent);
void LancerValidationEcriture(Contexte& ctx, QWidget* parent);
void LancerClotureExercice(Contexte& ctx, QWidget* parent);
