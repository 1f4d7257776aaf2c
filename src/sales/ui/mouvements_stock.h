// MouvementsStock: keys in and modifies the stock movements of the open
// commercial dossier, and saves the article of each movement with it (a
// code that no article has creates the article). Edit mode holds 100 in
// SaisieEnCours; a movement number left in CommandeFeuille is opened for
// modification when the window is activated.
#pragma once
#include "platform/code_non_lu.h"
#include "storage/enr_article.h"

#include <QWidget>

#include <optional>

#include <cstdint>

class ChampsArticle;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
struct Contexte;

class MouvementsStock : public QWidget {
    Q_OBJECT
public:
    explicit MouvementsStock(Contexte& ctx, QWidget* parent = nullptr);
    ~MouvementsStock() override;

    void activer();
    void ajouter();
    void modifier();
    void valider();
    void abandonner();
    // Leaving the code field: the article of that code, when there is one, is shown.
    void codeQuitte();
    [[nodiscard]] bool enSaisie() const { return m_enSaisie; }

    QLineEdit* Numero = nullptr;
    QPushButton* Ajouter = nullptr;
    QPushButton* Modifier = nullptr;
    QPushButton* Quitter = nullptr;
    QComboBox* CodeArticle = nullptr;
    QToolButton* InterroArticle = nullptr;
    ChampsArticle* Champs = nullptr;
    QRadioButton* OptionEntree = nullptr;
    QRadioButton* OptionSortie = nullptr;
    QLineEdit* Quantite = nullptr;
    QLineEdit* DateMvt = nullptr;
    QLineEdit* LibelleMvt = nullptr;
    QLineEdit* CoutUnitaire = nullptr;
    QLabel* EnStock = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Valider = nullptr;
    QPushButton* Abandonner = nullptr;

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;
    void closeEvent(QCloseEvent* evenement) override;
    void showEvent(QShowEvent* evenement) override;

private:
    void remplirCodes();
    void etoile();
    void quantiteChangee();
    void AfficherNouveauStock();
    void ReinitialiserFenetre();
    void PasserEnSaisie();
    void appliquerMode();

    Contexte& m_ctx;
    int16_t m_numero = 0;
    bool m_nouveau = false;
    bool m_enSaisie = false;
    Enr_Article m_article;          // the article of the movement as read (its stock)
    // The article of the code typed for a new movement could not be read
    // (or shown whole): saved, the boxes would replace what it holds.
    bool m_articleIllisible = false;
    std::optional<QString> m_codeLu;   // the code whose article the fields show, looked up
    // The code whose "*" lookup failed, or whose article it found was not
    // shown whole: while the code stays, Valider looks for it again instead
    // of saving boxes that hold none, or part, of it.
    CodeNonLu m_etoileNonLue;
    double m_quantiteInitiale = 0.0;
    double m_quantite = 0.0;
};
