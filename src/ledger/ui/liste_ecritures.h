// "Liste / recherche des écritures": the lines of the current fiscal year
// that match the criteria of the shown tab; the door from a line to its entry,
// to its document, and to the consultation of its accounts.
#pragma once
#include "ledger/recherche_ecritures.h"

#include <QWidget>

struct Contexte;
struct Enr_Ecriture;
struct Enr_LigneEcriture;
class Grille;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

class Liste_Ecritures : public QWidget {
    Q_OBJECT
public:
    explicit Liste_Ecritures(Contexte& ctx, QWidget* parent = nullptr);
    ~Liste_Ecritures() override;
    // "OK": the search of the shown tab.
    void rechercher();
    // Activation: a journal code handed over runs tab 0 at once; the others search again when empty.
    void activer();

    QTabWidget* SSTab1 = nullptr;
    QComboBox* DateDebut = nullptr;
    QLineEdit* LeJournal = nullptr;
    QPushButton* InterroJournal = nullptr;
    QLabel* NomJournal = nullptr;
    QRadioButton* Option1[2] = {};
    QLineEdit* Extrait[2] = {};
    QLineEdit* Piece = nullptr;
    QCheckBox* Check_Extrait = nullptr;
    QLineEdit* LeCompteG = nullptr;
    QPushButton* InterroCompteG = nullptr;
    QLabel* NomCompteG = nullptr;
    QComboBox* Condition1 = nullptr;
    QLineEdit* MontantMini = nullptr;
    QRadioButton* Et = nullptr;
    QRadioButton* Ou = nullptr;
    QComboBox* Condition2 = nullptr;
    QLineEdit* MontantMaxi = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Quitter = nullptr;
    Grille* ListeEcritures = nullptr;

protected:
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void construireOnglets();
    // The first field of the shown tab (the filled extract on tab 1).
    [[nodiscard]] QWidget* premierChamp() const;
    void afficher(const std::vector<LigneRecherche>& lignes, bool avecSolde);
    void largeurs();
    void ongletChange(int onglet);
    void ouvrirLigne(int ligne);
    [[nodiscard]] bool lireLigneEtEcriture(int32_t l, Enr_LigneEcriture& lg, Enr_Ecriture& e);
    void clicLien(int colonne, int ligne);
    void menuLigne(int ligne, QPoint position);
    QWidget* champ(ChampRecherche c);
    Contexte& m_ctx;
};
