// Gestion_articles: creates and modifies the articles of the open commercial
// dossier. Browse mode shows the article whose code is typed; edit mode (new
// or existing article) holds 100 in SaisieEnCours. No delete: an article no
// longer sold is taken off sale. Stocks are not edited here.
#pragma once
#include <QWidget>

#include <cstdint>

class ChampsArticle;
class QCheckBox;
class QComboBox;
class QPushButton;
class QLineEdit;
class QToolButton;
struct Contexte;

class GestionArticles : public QWidget {
    Q_OBJECT
public:
    explicit GestionArticles(Contexte& ctx, QWidget* parent = nullptr);
    ~GestionArticles() override;

    void ajouter();
    void modifier();
    void valider();
    void abandonner();
    [[nodiscard]] bool enSaisie() const { return m_enSaisie; }

    QComboBox* CodeArticle = nullptr;
    QToolButton* InterroArticle = nullptr;
    QPushButton* Cmd_Ajouter = nullptr;
    QPushButton* Cmd_Modifier = nullptr;
    QPushButton* Cmd_Quitter = nullptr;
    QLineEdit* CodeNouveauArticle = nullptr;
    ChampsArticle* Champs = nullptr;
    QCheckBox* Check_EnVente = nullptr;
    QPushButton* Cmd_Valider = nullptr;
    QPushButton* Cmd_Abandonner = nullptr;

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;
    void closeEvent(QCloseEvent* evenement) override;

private:
    void remplirCodes();
    void codeChange();
    void chercher();
    void ReinitialiserFenetre();
    void PasserEnSaisie();
    void appliquerMode();

    Contexte& m_ctx;
    int16_t m_numero = 0;
    bool m_enSaisie = false;
};
