// FrmBudget: the modal editor of one budget line ("Budget"). The caller sets
// the line to modify (0 for a new one) and shows it modal; "&Valider" writes
// the line into file 22, "Abandonner" writes nothing. A line that cannot be
// read is said and leaves "Abandonner" alone.
#pragma once
#include "storage/enr_budget.h"

#include <QDialog>

#include <array>

struct Contexte;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class FrmBudget : public QDialog {
    Q_OBJECT
public:
    explicit FrmBudget(Contexte& ctx, QWidget* parent = nullptr);

    // 0: a new line; n > 0: record n of file 22 (shown when the window opens).
    void setBudgetAModifier(int16_t numero);
    [[nodiscard]] int16_t budgetAModifier() const { return m_numero; }
    // Checks the reference and the sector, completes the line, and turns a new
    // line into the existing one of the same sector, kind and account.
    [[nodiscard]] bool Verification();

    std::array<QRadioButton*, 3> OptionTypeCompte{};
    std::array<QRadioButton*, 2> OptionSensCompte{};
    QLineEdit* ReferenceCompte = nullptr;
    QPushButton* InterroCompte = nullptr;
    QLabel* NomCompte = nullptr;
    QLineEdit* LeSecteur = nullptr;
    QPushButton* InterroSecteur = nullptr;
    QLabel* NomSecteur = nullptr;
    QLineEdit* BudgetExercice = nullptr;
    QPushButton* Cmd_Repartir = nullptr;
    QLineEdit* Libelle = nullptr;
    std::array<QLabel*, 12> Lbl_NomMois{};
    std::array<QLineEdit*, 12> Text_BudgetMois{};
    QPushButton* Cmd_SoldeExercicePrecedent = nullptr;
    QPushButton* CmdValider = nullptr;
    QPushButton* CmdAbandonner = nullptr;

protected:
    bool eventFilter(QObject* objet, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void changerType(int type);
    void changerReference();
    void changerSecteur();
    void changerMontant(QLineEdit* zone, bool mois);
    void recalculerAnnuel();
    void repartir();
    void reprendreRealise();
    void valider();
    [[nodiscard]] bool afficherBudget(const Enr_Budget& b);
    void verrouiller();
    void fermerAuxModifications();
    [[nodiscard]] char typeChoisi() const;
    [[nodiscard]] std::array<double, 12> montantsSaisis() const;

    Contexte& m_ctx;
    Enr_Budget m_budget;
    int16_t m_numero = 0;
    int m_mois = 12;
    bool m_affiche = false;
    // The line to modify could not be read: nothing of the form is written.
    bool m_illisible = false;
    bool m_enCours = false;
};
