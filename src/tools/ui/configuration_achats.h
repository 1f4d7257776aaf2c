// The purchase settings window: the supplier and VAT accounts, the purchase
// journal and the five payment modes of the quick purchase entry and of the
// supplier payments. Until it has been validated once it cannot be left
// without validating; settings that could not be read are never validated
// over, and leave the window free to be left.
#pragma once
#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
struct Contexte;

class ConfigurationAchats : public QDialog {
public:
    explicit ConfigurationAchats(Contexte& ctx, QWidget* parent = nullptr);

    std::array<QLineEdit*, 7> Compte{};
    std::array<QLineEdit*, 7> LeSecteur{};
    std::array<QLineEdit*, 6> LeJournal{};
    std::array<QLineEdit*, 5> LibelleReglt{};
    std::array<QToolButton*, 7> InterroCompte{};
    std::array<QToolButton*, 7> InterroSecteur{};
    std::array<QToolButton*, 6> InterroJournal{};
    QCheckBox* Check_TVA = nullptr;
    QLabel* InfoComptable = nullptr;
    QPushButton* Valider = nullptr;
    QPushButton* Abandonner = nullptr;

    // False when the settings could not be read (said): nothing can be
    // validated, and the procedures do not show the window.
    [[nodiscard]] bool lue() const { return m_lue; }

    void reject() override;

protected:
    void showEvent(QShowEvent* evenement) override;
    void closeEvent(QCloseEvent* evenement) override;

private:
    void construire();
    void charger();
    // The rules of account box i as it changes; `silencieux` (as the box takes
    // the focus) only notes a chart that cannot be read.
    void compteChange(int i, bool silencieux = false);
    void valider();

    Contexte& m_ctx;
    bool m_premiereActivation = true;
    bool m_configure = false;
    bool m_lue = false;
};

// Shows the settings window when the settings were never validated.
int VerifierConfigurationAchats(Contexte& ctx, QWidget* parent);
