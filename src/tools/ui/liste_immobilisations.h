// ListeImmobilisations: the child window that lists the fixed assets of the
// current year grouped by asset account with subtotals and totals; it
// recomputes the depreciation of the selected assets, opens one in the asset
// window and prints the list.
#pragma once
#include <QWidget>

#include <memory>

class ApercuImpression;
class BasculeListeApercu;
class DocumentImpression;
class Grille;
class QCheckBox;
class QPushButton;
struct Contexte;

class ListeImmobilisations : public QWidget {
    Q_OBJECT
public:
    explicit ListeImmobilisations(Contexte& ctx, QWidget* parent = nullptr);
    ~ListeImmobilisations() override;

    QCheckBox* AvecImmosCedees = nullptr;
    QPushButton* ToutSelectionner = nullptr;
    QPushButton* ToutEnlever = nullptr;
    QPushButton* RecalculerLesDotations = nullptr;
    QPushButton* Imprimer = nullptr;
    QPushButton* Quitter = nullptr;
    Grille* ListeImmos = nullptr;
    ApercuImpression* VSPrinter1 = nullptr;
    [[nodiscard]] DocumentImpression& document() { return *m_document; }

    // Builds the list (RemplirListeImmos).
    void remplirListe();
    // Empties the grid: the list is built again on its next activation.
    void viderListe();
    void recalculer();
    void imprimer();

protected:
    void showEvent(QShowEvent* evenement) override;
    void closeEvent(QCloseEvent* evenement) override;

private:
    void afficherListe();
    void activer();
    void ajusterColonnes();
    void ouvrirLigne(int ligne);
    void dessinerEntete(int page);

    Contexte& m_ctx;
    std::unique_ptr<BasculeListeApercu> m_bascule;
    DocumentImpression* m_document = nullptr;
};
