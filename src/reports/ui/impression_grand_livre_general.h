// "Grand Livre Général": the general ledger of a range of detail accounts over
// two dates of the current year, with or without the counterpart accounts,
// previewed, printed or saved as PDF.
#pragma once
#include "reports/ui/cadre_impression_livres.h"

class QCheckBox;
class QComboBox;

class ImpressionGrandLivreGeneral : public CadreImpressionLivres {
    Q_OBJECT
public:
    explicit ImpressionGrandLivreGeneral(Contexte& ctx, QWidget* parent = nullptr);

    void RemplirComptesGrandLivre();
    // Both limits set to one account (the account consultation's hand-over).
    void definirComptes(const QString& ini, const QString& fin);
    // "Aperçu": false when a check refused the criteria.
    [[nodiscard]] bool valider();

    QComboBox* CompteIni = nullptr;
    QComboBox* CompteFin = nullptr;
    QCheckBox* AvecCtreParties = nullptr;

private:
    void enTetePage();
    std::string m_compteIni;   // completed limits of the last print
    std::string m_compteFin;
    QString m_titreCompte;
    bool m_dansTableau = false;
};
