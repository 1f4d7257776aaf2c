// The entry window "Saisie des écritures comptables": a header (date, journal,
// piece, label) and the lines of an entry in a grid with an editor laid over
// the selected row; idle and edit states; opening, deleting, reversing and
// duplicating an existing entry. The checks and the writes are the core's.
#pragma once
#include "ledger/libelles_standards.h"
#include "storage/enr_ecriture.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class Grille;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
struct Contexte;
struct RefusSaisie;

class SaisieEcritures : public QWidget {
    Q_OBJECT
public:
    explicit SaisieEcritures(Contexte& ctx, QWidget* parent = nullptr);
    ~SaisieEcritures() override;

    // The window is brought forward: an entry named by another window
    // (NumeroAOuvrir and its tag in CommandeFeuille) is opened, duplicated,
    // reversed or deleted; CommandeFeuille is emptied.
    void activer();
    // The window is left: the date index is sorted when entries were added
    // or their dates changed.
    void desactiver();
    // Reloads the label list from file 54, keeping the combo's text.
    void RemplirLibellesStandards();
    // The same for every open entry window, after the labels were saved.
    static void RechargerLibellesOuverts();
    [[nodiscard]] bool enSaisie() const { return m_enSaisie; }

signals:
    // Text of the main window's status panel 2 (empty when the edit ends).
    void texteBarreEtat(const QString& texte);

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;
    void closeEvent(QCloseEvent* evenement) override;
    void resizeEvent(QResizeEvent* evenement) override;
    void changeEvent(QEvent* evenement) override;
    void showEvent(QShowEvent* evenement) override;

private:
    // Building.
    void construire();
    void construireEditeur();
    void connecter();
    void installerFiltres();

    // States and header (saisie_ecritures.cpp).
    void DebuterSaisieEcriture();
    void TerminerSaisieEcriture();
    void viderChamps();
    void CalculerTotauxEcriture();
    void EffacerTotauxEcriture();
    void AjusterColonnesEcriture();
    void definirBoutonDefaut(QPushButton* bouton);
    void definirBoutonAnnuler(QPushButton* bouton);
    void boutonDefautRepos();
    void nouvelleEcriture();
    void valider();
    void abandonner();
    void montrerRefus(const RefusSaisie& refus);
    void journalChange(const QString& texte);
    void libelleChange(const QString& texte);
    void marquerLignesDuLibelle();

    // Existing entries.
    [[nodiscard]] bool debutCommande(int32_t& numero);
    // False, said, when the entry or the chart that names its accounts cannot be read.
    [[nodiscard]] bool afficherEcriture(int32_t numero);
    void clicModifier();
    void clicSupprimer();
    void clicContrepasser();
    void clicDupliquer();

    // Lines (saisie_ecritures_lignes.cpp).
    void OuvrirEditionLigneEcriture();
    void FermerEditionLigneEcriture();
    void ViderEditionLigneEcriture();
    void ActiverEditionLigneEcriture();
    void fermerEditeurParTouche();
    void placerEditeur();
    void ligneSelectionnee(int ligne);
    void editerLigne();
    void ajouterLigne();
    void insererLigne();
    void supprimerLigne();
    void menuLignes(const QPoint& position);
    // The rules of the line's account as its box changes (`focus`: as the box
    // takes the focus, a chart that cannot be read then only noted).
    void compteGChange(bool focus = false);
    void compteAChange();
    void secteurChange();
    void montantChange(bool debit);
    void ecrireCellule(int colonne, const QString& texte);
    void chercherCompteG();
    void chercherCompteA();
    void chercherSecteur();
    [[nodiscard]] QString texteLigneVide(bool avecSecteur) const;
    [[nodiscard]] QString codeSecteur(int16_t secteur) const;

    Contexte& m_ctx;

    // Top row.
    QLineEdit* m_numero = nullptr;
    QToolButton* m_interroEcriture = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_ajouter = nullptr;
    QPushButton* m_dupliquer = nullptr;
    QPushButton* m_contrepasser = nullptr;
    QPushButton* m_supprimerEcriture = nullptr;
    QPushButton* m_quitter = nullptr;
    // Header.
    QLineEdit* m_date = nullptr;
    QLineEdit* m_journal = nullptr;
    QToolButton* m_interroJournal = nullptr;
    QLabel* m_nomJournal = nullptr;
    QLineEdit* m_piece = nullptr;
    QComboBox* m_libelle = nullptr;
    // Lines, buttons, totals.
    Grille* m_lignes = nullptr;
    QPushButton* m_supprimer = nullptr;
    QPushButton* m_inserer = nullptr;
    QPushButton* m_ajouterLigne = nullptr;
    QLabel* m_soldeDB = nullptr;
    QLabel* m_soldeCR = nullptr;
    QLabel* m_soldeEcrDB = nullptr;
    QLabel* m_soldeEcrCR = nullptr;
    QLabel* m_infoComptable = nullptr;
    QLabel* m_nomCompteA = nullptr;
    QLabel* m_numMouvement = nullptr;
    QPushButton* m_valider = nullptr;
    QPushButton* m_abandonner = nullptr;
    // The line editor, laid over the selected row.
    QLineEdit* m_compteG = nullptr;
    QToolButton* m_interroCompteG = nullptr;
    QLineEdit* m_libelleLigne = nullptr;
    QLineEdit* m_refExterne = nullptr;
    QLineEdit* m_debit = nullptr;
    QLineEdit* m_credit = nullptr;
    QLineEdit* m_lettre = nullptr;
    QLineEdit* m_compteA = nullptr;
    QToolButton* m_interroCompteA = nullptr;
    QLineEdit* m_secteur = nullptr;
    QToolButton* m_interroSecteur = nullptr;

    QPointer<QPushButton> m_boutonDefaut;
    QPointer<QPushButton> m_boutonAnnuler;

    // The entry under edit and what the save needs.
    int32_t m_numeroEcriture = 0;
    Enr_Ecriture m_entete;
    Enr_LigneEcriture m_ligne;
    QString m_dateProposee;
    int16_t m_indexAFaire = 0;
    bool m_enSaisie = false;
    bool m_saisieComptee = false;
    // Rows whose label follows the entry label while the combo is edited.
    std::vector<bool> m_suitLibelle;
    std::vector<Enr_LibelleStandard> m_libellesStandards;
    int m_colonneFocus = 1;
    bool m_editeurOuvert = false;
    bool m_placementEnCours = false;
    bool m_chargementLigne = false;
    bool m_suitSousFenetre = false;
};
