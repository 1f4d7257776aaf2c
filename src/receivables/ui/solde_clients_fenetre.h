// SoldeClients, "Solde des comptes des usagers": the customers, members and
// donors whose balance is not zero, with the overall balance. A row leads to
// the customer's account statement (double click, link, Enter) and, by its
// pop-up menu, to the record, a new document, the history and the notes.
#pragma once
#include <QWidget>

class Grille;
class QLabel;
class QPushButton;
struct Contexte;

class SoldeClients : public QWidget {
    Q_OBJECT
public:
    explicit SoldeClients(Contexte& ctx, QWidget* parent = nullptr);

    // Builds the list again from the customer file.
    void construireListe();
    // The pop-up menu of the current row at `position` (grid coordinates).
    void menuClient(const QPoint& position);

    Grille* ListeClients = nullptr;
    QLabel* TotalDus = nullptr;
    QPushButton* Sortie = nullptr;

protected:
    bool eventFilter(QObject* objet, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void activer(bool actif);
    void ouvrirReleve(int ligne);
    // The widths that follow the window's: the town takes the rest.
    void ajusterColonnes();
    // The balance column for the rows it holds, then the others.
    void dimensionnerSoldes();
    Contexte& m_ctx;
};
