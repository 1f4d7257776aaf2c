// The general account editor "Saisie des comptes généraux": opens an account
// by number or search code, creates, renumbers (while not in use) and deletes
// accounts. The rules of numbers, codes and slots are in ledger/comptes_generaux.h.
#pragma once
#include "storage/enr_plan.h"

#include <QDialog>

struct Contexte;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class SaisieComptesG : public QDialog {
    Q_OBJECT
public:
    explicit SaisieComptesG(Contexte& ctx, QWidget* parent = nullptr);
    ~SaisieComptesG() override;

    QLineEdit* Numero = nullptr;
    QPushButton* InterroCompteG = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Ajouter = nullptr;
    QPushButton* Quitter = nullptr;
    QLineEdit* NouveauNumero = nullptr;
    QCheckBox* Totalisateur = nullptr;
    QPushButton* Importer = nullptr;
    QLineEdit* Libelle = nullptr;
    QLineEdit* CodeLiasseDB = nullptr;
    QLineEdit* CodeLiasseCR = nullptr;
    QPushButton* CodeDefaut = nullptr;
    QLineEdit* Code_Appel = nullptr;
    QLineEdit* LeSecteur = nullptr;
    QPushButton* InterroSecteur = nullptr;
    QLabel* NomSecteur = nullptr;
    QGroupBox* Prepositionnement = nullptr;
    QRadioButton* Option1[3] = {};
    QPushButton* CmdSupprimer = nullptr;
    QPushButton* Valider = nullptr;
    QPushButton* Abandonner = nullptr;

    // Public for the import window and the tests.
    void ouvrirCompte();                 // "Modifier"
    void ajouterCompte();                // "Ajouter (+)"
    void valider();
    void abandonner();
    void supprimer();
    void appliquerCodesDefaut();
    void numeroChange(bool tape);         // the field rules of NouveauNumero
    void quitterNouveauNumero();
    [[nodiscard]] int16_t enregistrementEnCours() const { return m_enregistrement; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void debuterModification();
    void terminerModification();
    void totalisateurClique(bool coche);
    void secteurChange(const QString& texte);
    void interrogerCompte();
    void interrogerSecteur();
    void importer();
    void fermerSiCreation(bool avecCode);

    Contexte& m_ctx;
    Enr_CompteGeneral m_compte;
    int16_t m_enregistrement = 0;
    bool m_activee = false;
    bool m_enEdition = false;
    bool m_remplissage = false;   // opening or import: keep the side they set
};
