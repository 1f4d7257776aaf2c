// CotisationsNonSoldees: the child window that lists the donations and fees
// not settled, with the total still owed, and prints reminder letters for
// the selected rows.
#pragma once
#include <QWidget>

#include <memory>

class ApercuImpression;
class BasculeListeApercu;
class DocumentImpression;
class Grille;
class QLabel;
class QPushButton;
struct Contexte;

class CotisationsNonSoldees : public QWidget {
    Q_OBJECT
public:
    explicit CotisationsNonSoldees(Contexte& ctx, QWidget* parent = nullptr);
    ~CotisationsNonSoldees() override;

    QPushButton* ToutSelectionner = nullptr;
    QPushButton* ToutEnlever = nullptr;
    QPushButton* Cmd_TexteRelance = nullptr;
    QPushButton* ImprimerRelances = nullptr;
    QPushButton* Quitter = nullptr;
    QLabel* TotalDus = nullptr;
    Grille* ListeCotisations = nullptr;
    ApercuImpression* VSPrinter1 = nullptr;
    [[nodiscard]] DocumentImpression& document() { return *m_document; }

    // Builds the list when the grid is empty.
    void construireListe();
    // Prints the letters of the selected rows into the preview.
    void imprimerRelances();

protected:
    void showEvent(QShowEvent* evenement) override;
    void changeEvent(QEvent* evenement) override;
    void closeEvent(QCloseEvent* evenement) override;

private:
    void AfficherLaListe();
    void activer();
    void ajusterColonnes();
    void menuLigne(int ligne, QPoint position);
    void imprimerLettre(int numero, const QString& corps, int& nombre);

    Contexte& m_ctx;
    std::unique_ptr<BasculeListeApercu> m_bascule;
    DocumentImpression* m_document = nullptr;
};
