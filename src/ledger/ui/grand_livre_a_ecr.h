// "Consultation des comptes d'analyse": the lines of one analytic account
// with a running balance, grouped by default under their general accounts.
// Read-only: a double click opens the entry.
#pragma once
#include "ledger/consultation_compte.h"

#include <QWidget>

#include <vector>

struct Contexte;
struct Enr_Ecriture;
struct Enr_LigneEcriture;
class Grille;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class Grand_LivreAEcr : public QWidget {
    Q_OBJECT
public:
    // ctx is kept by reference and still used in the destructor, so it must outlive the window.
    explicit Grand_LivreAEcr(Contexte& ctx, QWidget* parent = nullptr);
    ~Grand_LivreAEcr() override;

    void rechercher();
    void activer();
    // Refers to the live rows: rechercher, enlever and a change of account alter them, so keep no
    // iterator or index across those calls.
    const std::vector<RangConsultation>& rangs() const { return m_rangs; }

    // The widgets are null until construire has run; Qt's parent and child ownership deletes them
    // with the window.
    QLineEdit* Reference = nullptr;
    QPushButton* InterroCompteA = nullptr;
    QComboBox* ListeDesMois = nullptr;
    QCheckBox* Check_RepartitionParCompte = nullptr;
    QGroupBox* CadreCompte = nullptr;
    QLabel* Solde = nullptr;
    QLabel* SoldeLettrage = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Enlever = nullptr;
    QPushButton* Imprimer = nullptr;
    QPushButton* Quitter = nullptr;
    Grille* ListeEcritures = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void construire();
    void choisirCompte();
    void vider();
    void largeurs();
    void ouvrirEcriture(int ligne);
    void clicLien(int colonne, int ligne);
    void menuLigne(int ligne, QPoint position);
    void enlever();
    void imprimer();
    // False covers both a row without a record and a read error already shown, so callers simply
    // return.
    [[nodiscard]] bool lireLigne(int ligne, Enr_Ecriture& e, Enr_LigneEcriture& l);

    Contexte& m_ctx;
    // Index found by choisirCompte from the text of Reference; 0 means no account, and rechercher
    // then does nothing.
    int16_t m_compte = 0;
    std::vector<RangConsultation> m_rangs;
};
