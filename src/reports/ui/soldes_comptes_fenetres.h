// SoldesComptesGeneraux and SoldesComptesAnalyses: the monthly movements and
// balances of one general account (class and total accounts included) or of
// one analytic account, as debit or credit balances. The account comes typed,
// from the picker, or handed over in CommandeFeuille.
#pragma once
#include <QWidget>

#include <cstdint>

class ColonnesMontants;
class Grille;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct Contexte;

class FenetreSoldesCompte : public QWidget {
    Q_OBJECT
public:
    FenetreSoldesCompte(Contexte& ctx, bool analytique, QWidget* parent);

    void afficher();   // the Click of OK
    [[nodiscard]] int16_t indexCompte() const { return m_indexCompte; }

    QLineEdit* Numero = nullptr;
    QPushButton* InterroCompte = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Annuler = nullptr;
    QLabel* Libelle = nullptr;
    QRadioButton* Option_debit = nullptr;
    QRadioButton* Option_credit = nullptr;
    Grille* Soldes = nullptr;

protected:
    bool eventFilter(QObject* objet, QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void choisirCompte();
    void choisirOption();
    void rechercher();
    void activer(bool actif);
    void ouvrirConsultation();
    Contexte& m_ctx;
    bool m_analytique;
    int16_t m_indexCompte = 0;
    bool m_lien = false;
    ColonnesMontants* m_montants = nullptr;
};

class SoldesComptesGeneraux : public FenetreSoldesCompte {
    Q_OBJECT
public:
    explicit SoldesComptesGeneraux(Contexte& ctx, QWidget* parent = nullptr) : FenetreSoldesCompte(ctx, false, parent) {}
};

class SoldesComptesAnalyses : public FenetreSoldesCompte {
    Q_OBJECT
public:
    explicit SoldesComptesAnalyses(Contexte& ctx, QWidget* parent = nullptr) : FenetreSoldesCompte(ctx, true, parent) {}
};
