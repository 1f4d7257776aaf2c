// The list windows of the articles: RechercheArticle (search and picker,
// modal), ListeMvtStock (the movements of one article) and Inventaire (the
// stock valued first in, first out, with its printout).
#pragma once
#include <QDialog>
#include <QWidget>

#include <string>

class ApercuImpression;
class DocumentImpression;
class Grille;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QToolButton;
struct Contexte;

class RechercheArticle : public QDialog {
    Q_OBJECT
public:
    RechercheArticle(Contexte& ctx, bool avecArticlesNonVendus, QWidget* parent = nullptr);
    void rechercher();
    // The row's code goes to CodeChoisi and the window closes, for a picker only.
    void choisir(int ligne);

    QLineEdit* Extrait = nullptr;
    QCheckBox* Check_EnVente = nullptr;
    QPushButton* Rechercher = nullptr;
    QPushButton* Quitter = nullptr;
    Grille* ListeArticles = nullptr;

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    [[nodiscard]] bool selecteur() const;
    Contexte& m_ctx;
};

class ListeMvtStock : public QWidget {
    Q_OBJECT
public:
    explicit ListeMvtStock(Contexte& ctx, QWidget* parent = nullptr);
    ~ListeMvtStock() override;
    void activer();
    void lister();

    QComboBox* CodeArticle = nullptr;
    QToolButton* InterroArticle = nullptr;
    QPushButton* Lister = nullptr;
    QPushButton* Quitter = nullptr;
    QLabel* NomArticle = nullptr;
    Grille* ListeMouvements = nullptr;

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;
    void showEvent(QShowEvent* evenement) override;

private:
    [[nodiscard]] std::string codeSaisi() const;
    void codeChange();
    void ouvrirMouvement(int ligne);
    Contexte& m_ctx;
};

class Inventaire : public QWidget {
    Q_OBJECT
public:
    explicit Inventaire(Contexte& ctx, QWidget* parent = nullptr);
    void remplir();
    // "Imprimer" / "Consulter": the printout in the window, or back to the list.
    void imprimer();
    [[nodiscard]] DocumentImpression* document() const { return m_document; }

    Grille* ListeArticles = nullptr;
    QLabel* ValeurDuStock = nullptr;
    ApercuImpression* VSPrinter1 = nullptr;
    QPushButton* Imprimer = nullptr;
    QPushButton* Quitter = nullptr;

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void ouvrirListe(int ligne);
    void composer();
    Contexte& m_ctx;
    DocumentImpression* m_document;
    QStackedLayout* m_pile = nullptr;
};
