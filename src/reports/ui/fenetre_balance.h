// What the two trial balance windows share: the grid of accounts and the
// print preview in one place, the panel on the right with the month lists,
// the window's own criteria, its two buttons and "Fermer"; Ctrl+K anywhere in
// the window and Enter on the grid; the row pop-up towards the consultation
// and the monthly balances of an account; the activation and its hint.
#pragma once
#include <QString>
#include <QWidget>

#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

class ApercuImpression;
class DocumentImpression;
class Grille;
class QComboBox;
class QPushButton;
struct Contexte;

class FenetreBalance : public QWidget {
    Q_OBJECT
public:
    [[nodiscard]] DocumentImpression& document() { return *m_document; }

    Grille* ListeComptes = nullptr;
    ApercuImpression* VSPrinter1 = nullptr;
    QComboBox* ListeDesMoisIni = nullptr;
    QComboBox* ListeDesMoisFin = nullptr;
    QPushButton* Quitter = nullptr;

protected:
    // What tells the two windows apart in what they share.
    struct Genre {
        const char* nom;
        QString titre;
        QString titreApercu;       // the preview's accessible name
        QString titrePdf;          // default name of the PDF export
        QString titreExport;       // Ctrl+K title; the caption when empty
        std::string_view consultation;   // window of "<C>" and of a double click
        std::string_view soldes;         // window of "<S>"
        int largeurMin;            // twips
        int hauteurMin;
    };
    FenetreBalance(Contexte& ctx, Genre genre, QWidget* parent);
    ~FenetreBalance() override;

    // Both month lists hold the periods premiere to derniere.
    void remplirMois(int premiere, int derniere);
    // The grid's columns of amounts, sized for the reference amount now and
    // for the widest they hold each time the grid is filled.
    void definirColonnesMontants(std::initializer_list<int> colonnes);
    // Once the grid is filled: its amounts and labels show whole, the window
    // growing for them as far as it must.
    void montrerLibellesEntiers();
    // The panel: the picture (may be null), the labelled criteria in order,
    // a space, the two buttons, and "Fermer" at the foot; the grid and the
    // preview take the rest of the window.
    void disposer(QWidget* image, const std::vector<std::pair<QString, QWidget*>>& criteres, QPushButton* consulter,
                  QPushButton* imprimer);

    // Each time the window becomes the active one (the first as it opens),
    // and when it stops being it.
    virtual void activer(bool actif) = 0;
    // A row that leads to its account (a double click, Enter, "<C>").
    [[nodiscard]] virtual bool consultable(int ligne) const = 0;
    // A row that offers the pop-up.
    [[nodiscard]] virtual bool avecMenu(int ligne) const = 0;

    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    Contexte& m_ctx;
    DocumentImpression* m_document;

private:
    void ouvrirCompte(int ligne);
    void menuLigne(int ligne, QPoint position);
    void ajusterColonnes();
    void dimensionnerMontants();
    Genre m_genre;
    std::vector<int> m_colonnesMontants;
};
