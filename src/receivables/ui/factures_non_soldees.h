// The unpaid invoices: the child window FacturesNonSoldees (list, total,
// reminder letters in a preview in the same place) and the modal picker
// FacturesNonSoldees_Saisie of the payment window. Both show the same rows.
#pragma once
#include "platform/document_impression.h"
#include "receivables/impayes.h"

#include <QDialog>
#include <QWidget>

class ApercuImpression;
class Grille;
class QLabel;
class QPushButton;
class QStackedLayout;
struct Contexte;

// The eight columns of the list (header, widths, colours, sort column and links).
void PreparerGrilleImpayes(const Contexte& ctx, Grille& grille);
// Column widths from the grid's width (factor = width / 9435, at least 1),
// the amount left at least as wide as an invoice's largest, the town the rest.
void AjusterColonnesImpayes(const Contexte& ctx, Grille& grille);
// Fills the grid from the list (already in code order).
void RemplirGrilleImpayes(const Contexte& ctx, Grille& grille, const ListeImpayes& liste);

class FacturesNonSoldees : public QWidget {
    Q_OBJECT
public:
    explicit FacturesNonSoldees(Contexte& ctx, QWidget* parent = nullptr);
    ~FacturesNonSoldees() override;

    Grille* ListeFactures;
    ApercuImpression* VSPrinter1;
    QPushButton* ToutSelectionner;
    QPushButton* ToutEnlever;
    QPushButton* Cmd_TexteRelance;
    QPushButton* ImprimerRelances;
    QPushButton* Quitter;
    QLabel* TotalDus;

    void activer();
    void imprimerRelances();
    // Appends the letter of one invoice; `compte` grows when one was printed.
    void ImprimerLettreRelance(int16_t numero, int& compte, const QString& texte);
    void AfficherLaListe();
    [[nodiscard]] const DocumentImpression& document() const { return m_document; }
    [[nodiscard]] bool apercuVisible() const;

protected:
    void showEvent(QShowEvent* evenement) override;
    void resizeEvent(QResizeEvent* evenement) override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void construireListe();
    void ouvrirLigne(int ligne);
    void menuLigne(const QPoint& position);
    void menuApercu(const QPoint& position);
    void editerTexte();

    Contexte& m_ctx;
    DocumentImpression m_document;
    QStackedLayout* m_pile = nullptr;
};

class FacturesNonSoldees_Saisie : public QDialog {
    Q_OBJECT
public:
    explicit FacturesNonSoldees_Saisie(Contexte& ctx, QWidget* parent = nullptr);
    Grille* ListeFactures;
    void activer();

protected:
    void showEvent(QShowEvent* evenement) override;
    void resizeEvent(QResizeEvent* evenement) override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void choisir(int ligne);
    Contexte& m_ctx;
    bool m_active = false;
};

void enregistrerFenetresImpayes();
