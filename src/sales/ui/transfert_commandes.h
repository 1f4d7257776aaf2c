// TransfertCommandes: the list of the open orders of the commercial dossier,
// from which the selected orders become invoices (one question each), an
// order is viewed, modified, deleted or paid a deposit on, and its customer's
// history or statement opened. TransfertCommandes_Saisie: the modal picker
// of an open order, which returns its number in CodeChoisi.
#pragma once
#include "sales/transfert_commandes.h"

#include <QDialog>
#include <QString>
#include <QWidget>

#include <functional>

class Grille;
class QComboBox;
class QFrame;
class QLineEdit;
class QPoint;
class QPushButton;
struct Contexte;

// The grid of both windows: six columns, the "Code" column on light yellow,
// link cells in "N°" (and "Code" when `lienCode`), rows sorted by code.
void PreparerGrilleCommandes(Grille& grille, bool codeCentre);
void RemplirGrilleCommandes(const Contexte& ctx, Grille& grille, const std::vector<CommandeOuverte>& commandes,
                            bool lienCode);
void DimensionnerGrilleCommandes(Grille& grille);

class TransfertCommandes : public QWidget {
    Q_OBJECT
public:
    explicit TransfertCommandes(Contexte& ctx, QWidget* parent = nullptr);
    ~TransfertCommandes() override;

    // Yes/No questions (HP2 number, its text) go through here, so a test can
    // answer them; by default they open the program's boxes.
    std::function<bool(int numero, const QString& texte, bool ouiParDefaut)> questionner;

    Grille* ListeCommandes = nullptr;
    QComboBox* LeTypePiece = nullptr;
    QLineEdit *DateFacturation = nullptr, *EcheanceReglement = nullptr;
    QPushButton *Transferer = nullptr, *Quitter = nullptr;
    QFrame* Ligne1 = nullptr;

    void activer();
    void RemplirListeCommandes();
    void clicTransferer();
    // The Delete key on row `ligne`.
    void supprimerCommande(int ligne);

protected:
    void showEvent(QShowEvent* evenement) override;
    void resizeEvent(QResizeEvent* evenement) override;
    void closeEvent(QCloseEvent* evenement) override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void menuLigne(const QPoint& position);
    void voirCommande(int ligne);
    void clicLien(int colonne, int ligne);
    [[nodiscard]] bool question(int numero, const QString& texte, bool ouiParDefaut);

    Contexte& m_ctx;
};

class TransfertCommandes_Saisie : public QDialog {
    Q_OBJECT
public:
    explicit TransfertCommandes_Saisie(Contexte& ctx, QWidget* parent = nullptr);

    Grille* ListeCommandes = nullptr;

    // Fills the list and puts the current row on the order CommandeFeuille names.
    void activer();
    // The current row's number into CodeChoisi, and the picker closes.
    void choisir();

protected:
    void showEvent(QShowEvent* evenement) override;
    void resizeEvent(QResizeEvent* evenement) override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    Contexte& m_ctx;
};

void enregistrerFenetresCommandes();
