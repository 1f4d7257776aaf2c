// "Choix de l'exercice": the modal dialog that picks the fiscal year to work
// in, records the choice and prepares the year's files. It cannot be
// cancelled while the dossier is sound: a year is always chosen and prepared.
// Once the dossier has refused a year, Esc leaves it with no year loaded.
#pragma once
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
struct Contexte;

class ChoixExercice : public QDialog {
    Q_OBJECT
public:
    explicit ChoixExercice(Contexte& ctx, QWidget* parent = nullptr);

    QTableWidget* ListeExercices() const { return m_liste; }
    QCheckBox* Check_calcul_soldes_comptes() const { return m_recalcul; }
    QPushButton* OK() const { return m_ok; }

public slots:
    void ouvrirExercice();

protected:
    // Esc and the close box do nothing while the dossier is sound; once the
    // dossier has refused to list or prepare a year, they close the dialog.
    void reject() override;

private:
    void remplirListe();
    // Shows what the core mended on its way (AvisEnAttente), then clears it.
    void afficherAvis();

    Contexte& m_ctx;
    QLabel* m_nomDossier = nullptr;
    QTableWidget* m_liste = nullptr;
    QCheckBox* m_recalcul = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_refus = false;
};
