// The general account list (child window, one class at a time, to the
// consultations and the chart printing) and the general account picker
// (the dossier's chart or the reference chart, keyword search, creation
// from a reference row, "<N>" for the creation window).
#pragma once
#include "common/erreur.h"

#include <QDialog>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

struct Contexte;
struct Enr_CompteGeneral;
class Grille;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The columns of the account grids; `avecNumero` adds the hidden whole number (column 8, the sort key).
void PreparerGrilleComptes(Grille& grille, bool avecNumero);
// Column 2 ("Libellé") takes the grid's width less the other columns (4050 twips).
void AjusterColonneLibelle(Grille& grille);
// The class option buttons "1" to "9" in a column; `choisir` gets the class.
class ChoixClasse : public QWidget {
    Q_OBJECT
public:
    explicit ChoixClasse(QWidget* parent);
    void definir(int classe);   // checks the button without signal
    QRadioButton* LaClasse[9] = {};
signals:
    void classeChoisie(int classe);
};

class ListeDesComptesG : public QWidget {
    Q_OBJECT
public:
    explicit ListeDesComptesG(Contexte& ctx, QWidget* parent = nullptr);
    void afficherClasse(int classe);
    [[nodiscard]] int classe() const { return m_classe; }

    Grille* ListeComptes = nullptr;
    ChoixClasse* Classes = nullptr;
    QPushButton* Imprimer = nullptr;
    QPushButton* Sortie = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objet, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void consulter(int ligne);
    void menuContextuel(int ligne, QPoint position);
    void imprimer();
    Contexte& m_ctx;
    int m_classe = 0;
};

class ListeDesComptesG_Saisie : public QDialog {
    Q_OBJECT
public:
    explicit ListeDesComptesG_Saisie(Contexte& ctx, QWidget* parent = nullptr);

    Grille* ListeComptes = nullptr;
    ChoixClasse* Classes = nullptr;
    QRadioButton* OptionPlanComptable[2] = {};
    QLineEdit* Text_Recherche = nullptr;
    QPushButton* Cmd_recherche = nullptr;
    QPushButton* Ajouter = nullptr;
    QPushButton* Sortie = nullptr;

    void remplir();                // the class in the view chosen
    void rechercherMotCle();
    void choisir();                // the current row
    [[nodiscard]] int classe() const { return m_classe; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    // The rows of `comptes`; those of `presents`, the dossier's numbers, shown apart (reference rows).
    void ajouterLignes(const std::vector<Enr_CompteGeneral>& comptes, const std::set<int32_t>* presents);
    // The reference rows that `lire` gives, shown apart when the dossier holds them; false, nothing
    // listed, when the reference chart or the chart cannot be read (said).
    void lireReference(const std::function<Resultat(std::vector<Enr_CompteGeneral>&)>& lire);
    void changerClasse(int classe);
    Contexte& m_ctx;
    int m_classe = 0;
    int16_t m_aSelectionner = 0;
    bool m_vueReference = false;
};
