// The child window ListeDesFactures: the account statement of one customer,
// member or donor, its print with letterhead and address, and the way from
// each row to the document behind it.
#pragma once
#include "platform/document_impression.h"
#include "receivables/releve_compte.h"

#include <QWidget>

class ApercuImpression;
class Grille;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;
struct Contexte;

class ListeDesFactures : public QWidget {
    Q_OBJECT
public:
    explicit ListeDesFactures(Contexte& ctx, QWidget* parent = nullptr);
    ~ListeDesFactures() override;

    QComboBox* CodeClient;
    QToolButton* InterroClient;
    QComboBox* DateDebut;
    QLabel* NomClient;
    QPushButton* OK;
    QPushButton* Imprimer;
    QPushButton* Quitter;
    Grille* ListePieces;
    ApercuImpression* VSPrinter1;

    void activer();
    void consulter();
    void imprimer();
    [[nodiscard]] const DocumentImpression& document() const { return m_document; }
    [[nodiscard]] QString titrePdf() const { return m_titrePdf; }

protected:
    void showEvent(QShowEvent* evenement) override;
    void resizeEvent(QResizeEvent* evenement) override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void ajusterColonnes();
    // The customer of the code typed into m_client (0 when none has it) and
    // its name shown; false when the lookup or the record cannot be read (said).
    [[nodiscard]] bool chercherClient();
    void codeChange();
    void ouvrirLigne(int ligne);
    void menuLigne(const QPoint& position);
    void entetePage(int page);

    Contexte& m_ctx;
    DocumentImpression m_document;
    QStackedLayout* m_pile = nullptr;
    Releve m_releve;
    int16_t m_client = 0;
    QString m_titrePdf;
};

void enregistrerFenetreReleve();
