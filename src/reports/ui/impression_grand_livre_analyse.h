// "Grand livre d'analyse": the analytic ledger of the accounts selected in
// the list over two dates of the current year, previewed, printed or saved
// as PDF. An analytic reference handed over in CommandeFeuille selects that
// account alone.
#pragma once
#include "reports/ui/cadre_impression_livres.h"

class QTableWidget;

class ImpressionGrandLivreAnalyse : public CadreImpressionLivres {
    Q_OBJECT
public:
    explicit ImpressionGrandLivreAnalyse(Contexte& ctx, QWidget* parent = nullptr);

    // The hand-over of CommandeFeuille, run on every activation.
    void activer();
    // "Aperçu": false when a check refused the criteria.
    [[nodiscard]] bool valider();

    QTableWidget* ListeComptes = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void remplir();
    void enTetePage();
    QString m_titreCompte;
    bool m_dansTableau = false;
};
