// BalanceA, "Balance des comptes d'analyse": the trial balance of the
// analytic accounts over a range of months, with its last row
// "Résultat analytique", recomputed at every activation, and its printout.
#pragma once
#include "reports/ui/fenetre_balance.h"

class BalanceA : public FenetreBalance {
    Q_OBJECT
public:
    explicit BalanceA(Contexte& ctx, QWidget* parent = nullptr);

    void consulter();
    void imprimer();

    QPushButton* OK = nullptr;
    QPushButton* Imprimer = nullptr;

protected:
    void activer(bool actif) override;
    // Every row, the result too: it hands an empty reference, and the
    // consultation keeps what it showed.
    [[nodiscard]] bool consultable(int) const override { return true; }
    // No pop-up on the result row.
    [[nodiscard]] bool avecMenu(int ligne) const override;

private:
    int m_periodeDebut = 1;
    int m_periodeFin = 12;
};
