// The article fields shared by the article window and the stock movement
// window: designation, price including tax, VAT code, unit weight, the four
// sales accounts with their search buttons, the analytic account and the
// information label of the account last changed.
#pragma once
#include "sales/articles.h"

#include <QWidget>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
struct Contexte;

class ChampsArticle : public QWidget {
    Q_OBJECT
public:
    // `limitePrix`: a typed price of that magnitude or more becomes 0.
    ChampsArticle(Contexte& ctx, double limitePrix, QWidget* parent = nullptr);

    void afficher(const Enr_Article& article);
    // False once an article was shown without its accounts (they could not
    // be read, said, their boxes left empty): saved, the empty boxes would
    // replace them. The defaults and an article shown whole make it true.
    [[nodiscard]] bool complet() const { return m_complet; }
    // The defaults of a new article.
    void effacer();
    // The fields into `article` (designation, price, VAT row, weight) and the typed accounts.
    void lire(Enr_Article& article, ComptesSaisis& comptes) const;
    // Focus on the field a refused save names.
    void focaliser(ChampArticle champ, int indice);
    void remplirCodesTVA();

    QLineEdit* DesignationArticle = nullptr;
    QLineEdit* PU_TTC = nullptr;
    QComboBox* CodeTVA = nullptr;
    QLineEdit* PoidsUnitaire = nullptr;
    std::array<QLineEdit*, 4> Compte{};
    std::array<QToolButton*, 4> InterroCompteG{};
    QLineEdit* LeCompteA = nullptr;
    QToolButton* InterroCompteA = nullptr;
    QLabel* InfoComptable = nullptr;

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void prixSaisi(const QString& texte);
    Contexte& m_ctx;
    double m_limitePrix;
    bool m_complet = true;
};
