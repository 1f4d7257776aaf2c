// BalanceA, "Balance des comptes d'analyse": the trial balance of the
// analytic accounts over a range of months, with its last row
// "Résultat analytique", recomputed at every activation, and its printout.
#pragma once
#include <QWidget>

class ApercuImpression;
class DocumentImpression;
class Grille;
class QComboBox;
class QPushButton;
struct Contexte;

class BalanceA : public QWidget {
    Q_OBJECT
public:
    explicit BalanceA(Contexte& ctx, QWidget* parent = nullptr);

    void consulter();
    void imprimer();
    [[nodiscard]] DocumentImpression& document() { return *m_document; }

    Grille* ListeComptes = nullptr;
    ApercuImpression* VSPrinter1 = nullptr;
    QComboBox* ListeDesMoisIni = nullptr;
    QComboBox* ListeDesMoisFin = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Imprimer = nullptr;
    QPushButton* Quitter = nullptr;

protected:
    bool eventFilter(QObject* objet, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void activer(bool actif);
    void ouvrirCompte(int ligne);
    void menuLigne(int ligne, QPoint position);
    void ajusterColonnes();
    Contexte& m_ctx;
    DocumentImpression* m_document;
    int m_periodeDebut = 1;
    int m_periodeFin = 12;
};
