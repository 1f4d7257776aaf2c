// BalanceG, "Balance des comptes généraux": the trial balance of the general
// accounts of the current year and sector over a range of accounts and of
// periods, shown in a grid ("Consulter") or laid out as a printed table with
// its totals ("Imprimer") in the same place.
#pragma once
#include "reports/balance_generale.h"

#include <QWidget>

class ApercuImpression;
class DocumentImpression;
class Grille;
class QComboBox;
class QPushButton;
struct Contexte;

class BalanceG : public QWidget {
    Q_OBJECT
public:
    explicit BalanceG(Contexte& ctx, QWidget* parent = nullptr);

    // "Consulter" and "Imprimer"; false when the criteria were refused.
    bool consulter();
    bool imprimer();
    [[nodiscard]] DocumentImpression& document() { return *m_document; }
    [[nodiscard]] const CriteresBalance& criteres() const { return m_criteres; }

    Grille* ListeComptes = nullptr;
    ApercuImpression* VSPrinter1 = nullptr;
    QComboBox* CompteIni = nullptr;
    QComboBox* CompteFin = nullptr;
    QComboBox* ListeDesMoisIni = nullptr;
    QComboBox* ListeDesMoisFin = nullptr;
    QPushButton* Cmd_Voir = nullptr;
    QPushButton* Cmd_Imprimer = nullptr;
    QPushButton* Quitter = nullptr;

protected:
    bool eventFilter(QObject* objet, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool verifierCriteres();
    void activer(bool actif);
    void ouvrirCompte(int ligne);
    void menuLigne(int ligne, QPoint position);
    void frappe(QChar c);
    void ajusterColonnes();
    Contexte& m_ctx;
    DocumentImpression* m_document;
    CriteresBalance m_criteres;
    bool m_criteresRefuses = false;
};
