// FrmListeBudgets ("Budgets"): the budget lines of the current year and sector
// compared with the amounts booked over a range of months, grouped by kind and
// side; adds, modifies and deletes lines through FrmBudget, prints the list,
// and opens the consultation of an account from its link.
#pragma once
#include <QWidget>

struct Contexte;
class ApercuImpression;
class DocumentImpression;
class Grille;
class QComboBox;
class QPushButton;
class QStackedLayout;

class FrmListeBudgets : public QWidget {
    Q_OBJECT
public:
    explicit FrmListeBudgets(Contexte& ctx, QWidget* parent = nullptr);

    // "Consulter": the comparison for the chosen months, in the grid.
    void consulter();
    void ajouter();
    void modifier();
    void supprimer();
    // "Imprimer": the list laid out in the preview (nothing for an empty list).
    void imprimer();
    [[nodiscard]] DocumentImpression* document() const { return m_document; }

    Grille* ListeBudgets = nullptr;
    ApercuImpression* VSPrinter1 = nullptr;
    QComboBox* ListeDesMoisIni = nullptr;
    QComboBox* ListeDesMois = nullptr;
    QPushButton* Cmd_Voir = nullptr;
    QPushButton* Cmd_Imprimer = nullptr;
    QPushButton* Cmd_Ajouter = nullptr;
    QPushButton* Cmd_Modifier = nullptr;
    QPushButton* Cmd_Supprimer = nullptr;
    QPushButton* Quitter = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    void activation(bool actif);
    void ajusterColonnes();
    void proposerReprise();
    void criteresChanges();
    void selectionChangee(int ligne);
    void clicLien(int colonne, int ligne);
    void menuBudget(const QPoint& position);
    void menuApercu(const QPoint& position);
    void montrerGrille(bool grille);
    void ouvrirEditeur(int16_t numero);
    [[nodiscard]] bool exerciceClos() const;
    [[nodiscard]] int16_t numeroSelectionne() const;

    Contexte& m_ctx;
    DocumentImpression* m_document;
    QStackedLayout* m_pile = nullptr;
    bool m_actif = false;
};

// Registers FrmListeBudgets with the main window's table of windows.
void enregistrerFenetresBudgets();
