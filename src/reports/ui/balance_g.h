// BalanceG, "Balance des comptes généraux": the trial balance of the general
// accounts of the current year and sector over a range of accounts and of
// periods, shown in a grid ("Consulter") or laid out as a printed table with
// its totals ("Imprimer") in the same place.
#pragma once
#include "reports/balance_generale.h"
#include "reports/ui/fenetre_balance.h"

class BalanceG : public FenetreBalance {
    Q_OBJECT
public:
    explicit BalanceG(Contexte& ctx, QWidget* parent = nullptr);

    // "Consulter" and "Imprimer"; false when the criteria were refused.
    bool consulter();
    bool imprimer();
    [[nodiscard]] const CriteresBalance& criteres() const { return m_criteres; }

    QComboBox* CompteIni = nullptr;
    QComboBox* CompteFin = nullptr;
    QPushButton* Cmd_Voir = nullptr;
    QPushButton* Cmd_Imprimer = nullptr;

protected:
    void activer(bool actif) override;
    // Class and total accounts (bold) lead nowhere.
    [[nodiscard]] bool consultable(int ligne) const override;
    [[nodiscard]] bool avecMenu(int) const override { return true; }

private:
    bool verifierCriteres();
    void frappe(QChar c);
    CriteresBalance m_criteres;
    bool m_criteresRefuses = false;
};
