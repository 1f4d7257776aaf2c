// The identity dialog of the open accounting dossier ("Dossier comptable").
// At creation the currency, opening date, number of sectors and structure
// type are chosen and the dialog cannot be abandoned; afterwards only the
// name and address lines change.
#pragma once
#include <QDialog>

struct Contexte;
class QComboBox;
class QLineEdit;
class QPushButton;

class ModifComptabilite : public QDialog {
    Q_OBJECT
public:
    // `creation`: a new dossier, "A&bandonner" disabled.
    ModifComptabilite(Contexte& ctx, bool creation, QWidget* parent = nullptr);

    void accept() override;
    void reject() override;

    QLineEdit* CodeDossier = nullptr;
    QLineEdit* Nom = nullptr;
    QLineEdit* Adresse1 = nullptr;
    QLineEdit* Adresse2 = nullptr;
    QLineEdit* Adresse3 = nullptr;
    QLineEdit* DateOuverture = nullptr;
    QLineEdit* Secteur = nullptr;
    QComboBox* Devise = nullptr;
    QComboBox* ListeStructures = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Abandonner = nullptr;

private:
    Contexte& m_ctx;
};
