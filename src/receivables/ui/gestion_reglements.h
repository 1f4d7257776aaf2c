// The modal payment windows: GestionRecouvrements (payments of invoices) and
// GestionAcomptes (deposits on orders). One class for both; the core decides
// what is loaded, refused and written.
#pragma once
#include "receivables/recouvrements.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
struct Contexte;

class GestionReglements : public QDialog {
    Q_OBJECT
public:
    GestionReglements(Contexte& ctx, GenreReglement genre, QWidget* parent = nullptr);
    ~GestionReglements() override;

    [[nodiscard]] EtatReglement etat() const { return m_etat; }

    // Controls (names of the forms; NumeroRecouvrement is NumeroAcompte for
    // deposits, NumeroFacture NumeroCommande, DateRecouvrement DateAcompte).
    QLineEdit* NumeroRecouvrement;
    QPushButton* Ajouter;
    QPushButton* Modifier;
    QPushButton* Quitter;
    QLineEdit* NumeroFacture;
    QToolButton* InterroFacture;
    QLineEdit* DateRecouvrement;
    QComboBox* ModeRglt;
    QLineEdit* LeJournal;
    QToolButton* InterroJournal;
    std::array<QLineEdit*, 3> LeCompteG{};
    std::array<QToolButton*, 3> InterroCompteG{};
    std::array<QLineEdit*, 3> LeSecteur{};
    std::array<QToolButton*, 3> InterroSecteur{};
    std::array<QLineEdit*, 4> LeMontant{};
    QLineEdit* LeCompteA;
    QToolButton* InterroCompteA;
    QLabel* NomClient;
    QLabel* InfoComptable;
    QPushButton* Valider;
    QPushButton* Abandonner;

    // The hand-over of CommandeFeuille / NumeroAOuvrir (run when the window is activated).
    void activer();
    void ajouter();
    void modifier();
    void valider();
    void abandonner();
    void chargerDocument();

protected:
    void showEvent(QShowEvent* evenement) override;
    void changeEvent(QEvent* evenement) override;
    void closeEvent(QCloseEvent* evenement) override;
    void done(int resultat) override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void construire();
    void passerAuRepos();
    void entrerEdition(EtatReglement etat);
    void activerLignes(bool actives);
    void viderLignes();
    void choisirMode(int index);
    void recalculerEcart();
    void compteChange(int i);
    void montantChange(int i);
    void montrerReglement(const ReglementOuvert& o);
    void afficherDocument(const DocumentARegler& d, double du);
    void chercherDocument();
    void focaliser(ChampReglement champ);
    void terminer();

    Contexte& m_ctx;
    GenreReglement m_genre;
    EtatReglement m_etat = EtatReglement::Repos;
    ReglementEnCours m_enCours;
    std::string m_dateDefaut;
    std::string m_compteRegle;   // the text of LeCompteG(0) as loaded
    int16_t m_indexATrier = 0;
    bool m_premiereActivation = true;
    bool m_enSaisie = false;
    bool m_ferme = false;
};

// Registers both windows (modal procedures opened by the menus and the hand-over).
void enregistrerFenetresReglements();
