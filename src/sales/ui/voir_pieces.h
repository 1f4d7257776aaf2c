// The child windows VoirFacture and VoirCommande: one invoice or order shown
// as it prints, from a typed number or one handed over by another window;
// the invoice's ledger entry on a second tab; print and PDF from the
// preview's right-click menu; links to the customer's history and account.
#pragma once
#include "platform/document_impression.h"

#include <QWidget>

class ApercuImpression;
class Grille;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
struct Contexte;

class VoirPiece : public QWidget {
    Q_OBJECT
public:
    VoirPiece(Contexte& ctx, bool facture, QWidget* parent = nullptr);

    QLineEdit* Numero;               // NumeroFacture / NumeroCommande
    QPushButton* Voir;
    QLabel* Label_historique;
    QLabel* Label_compte_client;
    QPushButton* Quitter;
    ApercuImpression* VSPrinter1;
    QTabWidget* SSTab1 = nullptr;    // invoices only
    QLabel* Etiquette_ecriture = nullptr;
    Grille* TList_LigneEcriture = nullptr;

    void activer();
    void voir();
    [[nodiscard]] int numeroAffiche() const { return m_numeroAffiche; }
    [[nodiscard]] const DocumentImpression& document() const { return m_document; }
    // The right-click menu's commands on the shown document ("<P>", "<I>").
    void commandeApercu(const QString& balise);

protected:
    void showEvent(QShowEvent* evenement) override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void numeroChange();
    void ouvrirLien(bool historique);
    void lignesEcriture(int numero, const std::string& date);
    void clicCompte(int colonne, int ligne);

    Contexte& m_ctx;
    bool m_facture;
    DocumentImpression m_document;
    int m_numeroAffiche = 0;
    std::string m_codeClient;
};

void enregistrerFenetresImpressionVentes();
