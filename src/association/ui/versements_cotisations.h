// GestionVersementsCotisations: the modal window that records a later
// payment of a deferred donation or fee, or reopens one; and
// CotisationsNonSoldees_Saisie, the picker of the fees not settled.
#pragma once
#include "association/versements.h"

#include <QDialog>

#include <array>
#include <string>

// Two Qt dialogs over the payment functions of association/versements.h. The larger one pairs
// entry boxes for the fee, date, mode, journal and accounting lines with the private state of the
// edit under way; its entry number, validation flag and previously settled amount start at the
// same values as the fields of SaisieVersement, which the save takes. The smaller one shows fees
// in a grid.
class Grille;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
struct Contexte;

class GestionVersementsCotisations : public QDialog {
    Q_OBJECT
public:
    explicit GestionVersementsCotisations(Contexte& ctx, QWidget* parent = nullptr);
    ~GestionVersementsCotisations() override;

    QLineEdit* NumeroRecouvrement = nullptr;
    QPushButton* Ajouter = nullptr;
    QPushButton* Modifier = nullptr;
    QPushButton* Quitter = nullptr;
    QLineEdit* NumeroCotisation = nullptr;
    QToolButton* InterroCotisation = nullptr;
    QLineEdit* DateRecouvrement = nullptr;
    QComboBox* ModeRglt = nullptr;
    QComboBox* TypeRglt = nullptr;
    QLineEdit* LeJournal = nullptr;
    // The save works on three lines: member's account, bank or cash, difference. LeMontant alone
    // has a fourth box, so a loop sized on it must not index the accounts or sectors.
    std::array<QLineEdit*, 3> LeCompteG{};
    std::array<QLineEdit*, 3> LeSecteur{};
    std::array<QLineEdit*, 4> LeMontant{};
    QLineEdit* LeCompteA = nullptr;
    QToolButton* InterroJournal = nullptr;
    std::array<QToolButton*, 3> InterroCompteG{};
    std::array<QToolButton*, 3> InterroSecteur{};
    QToolButton* InterroCompteA = nullptr;
    QLabel* NomClient = nullptr;
    QLabel* InfoComptable = nullptr;
    QPushButton* Valider = nullptr;
    QPushButton* Abandonner = nullptr;

    void ajouter();
    void modifier();
    void valider();
    void abandonner();

protected:
    void showEvent(QShowEvent* evenement) override;
    void closeEvent(QCloseEvent* evenement) override;
    // Escape reaches a QDialog through reject() and not through closeEvent(), so a rule about
    // leaving the window has to hold in both.
    void reject() override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void construire();
    void etatRepos();
    void activerLignes(bool actives);
    void chargerCotisation();
    void choisirMode();
    void calculerEcart();
    void changerCompte(int i);
    // Puts record `compte`'s number into account box i.
    void proposerCompte(int i, int16_t compte);
    void terminer();

    // Held by reference: the context must outlive the window.
    Contexte& m_ctx;
    bool m_enSaisie = false;
    bool m_premiereActivation = true;
    int16_t m_indexAFaire = 0;
    int16_t m_numero = 0;
    // 0 means no ledger entry yet; EnregistrerVersement then marks the entry as not validated.
    int32_t m_ecriture = 0;
    std::string m_valide = "0";
    double m_ancienRegle = 0.0;
    Enr_Versement m_versement;
    std::string m_dateProposee;
};

class CotisationsNonSoldees_Saisie : public QDialog {
    Q_OBJECT
public:
    explicit CotisationsNonSoldees_Saisie(Contexte& ctx, QWidget* parent = nullptr);
    Grille* ListeCotisations = nullptr;

protected:
    void showEvent(QShowEvent* evenement) override;
    void keyPressEvent(QKeyEvent* evenement) override;

private:
    void choisir(int ligne);
    Contexte& m_ctx;
};
