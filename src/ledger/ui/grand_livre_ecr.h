// "Consultation des comptes généraux - Lettrage - Rapprochement bancaire":
// the lines of one general account with a running balance, where lines are
// lettered by hand (double click, space bar) or automatically ("&Auto"), bank
// reconciliation being the same lettering on a bank account.
#pragma once
#include "ledger/consultation_compte.h"
#include "ledger/lettrage_compte.h"

#include <QWidget>

#include <memory>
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

class Grand_LivreEcr : public QWidget {
    Q_OBJECT
public:
    explicit Grand_LivreEcr(Contexte& ctx, QWidget* parent = nullptr);
    ~Grand_LivreEcr() override;

    // "OK": builds the list.
    void rechercher();
    // The lettering toggle of grid row `ligne` (from 1).
    void basculer(int ligne);
    // The automatic lettering: the "Lettrage auto" menu, then its command.
    void lettrageAutomatique();
    // Activation: an account handed over, or an emptied list searched again.
    void activer();
    // The rows behind the grid, in grid order.
    const std::vector<RangConsultation>& rangs() const { return m_rangs; }

    QLineEdit* Numero = nullptr;
    QPushButton* InterroCompteG = nullptr;
    QComboBox* ListeDesMois = nullptr;
    QCheckBox* Check_RepartitionParCompte = nullptr;
    QGroupBox* CadreCompte = nullptr;
    QLineEdit* Lettre = nullptr;
    QLabel* Solde = nullptr;
    QLabel* SoldeLettrage = nullptr;
    QCheckBox* SEL = nullptr;
    QCheckBox* EcrituresExerciceAnterieur = nullptr;
    QPushButton* LettrageAutomatique = nullptr;
    QPushButton* Enlever = nullptr;
    QPushButton* OK = nullptr;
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
    void afficherSoldeLettrage();
    void afficherRang(int ligne);
    void largeurs();
    void repartitionChangee(bool coche);
    void anterieursChange(bool coche);
    void enlever();
    void imprimer();
    void clicLien(int colonne, int ligne);
    void menuLigne(int ligne, QPoint position);
    [[nodiscard]] bool lireLigne(int ligne, Enr_Ecriture& e, Enr_LigneEcriture& l);

    Contexte& m_ctx;
    int16_t m_compte = 0;
    double m_soldeDuCompte = 0.0;
    std::unique_ptr<EtatLettrage> m_etat;
    std::vector<RangConsultation> m_rangs;
};
