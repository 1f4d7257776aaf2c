// The lists and pickers of journals, sectors and analytic accounts: a grid
// of codes and labels (and the last piece number of journals). The list
// windows lead to the entries of a journal, set the current sector, or open
// the consultations of an analytic account; the pickers return a code in
// CodeChoisi, or "<N>" from "Créer".
#pragma once
#include "common/erreur.h"

#include <QDialog>
#include <QWidget>

#include <string>
#include <vector>

struct Contexte;
class DocumentImpression;
class ApercuImpression;
class Grille;
class QLabel;
class QPushButton;

struct LigneCode {
    std::string code;
    std::string libelle;
    std::string piece;
};
enum class GenreCodes { Journaux, Secteurs, ComptesA };
// The rows of the kind, in code order, free slots skipped; an analytic chart
// that cannot be read is the failure.
[[nodiscard]] Resultat LignesCodes(const Contexte& ctx, GenreCodes genre, std::vector<LigneCode>& lignes);

// The grid of one kind, filled; `lien` draws the code cells as links. A chart
// that cannot be read is said over `fenetre`, and the grid left empty.
void RemplirGrilleCodes(QWidget* fenetre, Contexte& ctx, Grille& grille, GenreCodes genre, bool lien);

class ListeDesJournaux : public QWidget {
    Q_OBJECT
public:
    explicit ListeDesJournaux(Contexte& ctx, QWidget* parent = nullptr);
    void remplir();
    Grille* ListeJournaux = nullptr;
    QPushButton* Sortie = nullptr;

protected:
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    void activation(bool actif);
    Contexte& m_ctx;
};

class ListeDesSecteurs : public QWidget {
    Q_OBJECT
public:
    explicit ListeDesSecteurs(Contexte& ctx, QWidget* parent = nullptr);
    void choisir();
    QLabel* NomSecteur = nullptr;
    Grille* ListeSecteurs = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Sortie = nullptr;

protected:
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    void etatOK();
    Contexte& m_ctx;
};

class ListeDesComptesA : public QWidget {
    Q_OBJECT
public:
    explicit ListeDesComptesA(Contexte& ctx, QWidget* parent = nullptr);
    void imprimer();   // switches between the list and the printed analytic chart
    Grille* ListeComptes = nullptr;
    ApercuImpression* VSPrinter1 = nullptr;
    QPushButton* Imprimer = nullptr;
    QPushButton* Sortie = nullptr;
    [[nodiscard]] DocumentImpression* document() const { return m_document; }

protected:
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    void menuLigne(int ligne, QPoint position);
    Contexte& m_ctx;
    DocumentImpression* m_document;
};

// The three pickers.
class SelecteurCodes : public QDialog {
    Q_OBJECT
public:
    SelecteurCodes(Contexte& ctx, GenreCodes genre, QWidget* parent = nullptr);
    void choisir();
    QLabel* NomSecteur = nullptr;   // sectors only
    Grille* Liste = nullptr;
    QPushButton* Ajouter = nullptr;
    QPushButton* Sortie = nullptr;

protected:
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    Contexte& m_ctx;
    GenreCodes m_genre;
};
