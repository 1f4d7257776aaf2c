// Importation: the modal window of the continuous entry sheet and of the
// import of entry files. The grid holds the rows of the current file (the
// dossier's sheet, or a text file chosen by the user); the fields under it
// edit the selected row; "Inclure>>" posts the rows as entries.
#pragma once
#include "tools/importation_ecritures.h"

#include <QDialog>

#include <array>
#include <filesystem>

class Grille;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
struct Contexte;

class Importation : public QDialog {
    Q_OBJECT
public:
    explicit Importation(Contexte& ctx, QWidget* parent = nullptr);

    Grille* ListeLignes = nullptr;
    QLineEdit* Numero = nullptr;
    QLineEdit* LaDate = nullptr;
    QLineEdit* LeJournal = nullptr;
    QLineEdit* Piece = nullptr;
    QLineEdit* Libelle = nullptr;
    QLineEdit* LeCompteG = nullptr;
    QLineEdit* RefExterne = nullptr;
    QLineEdit* Debit = nullptr;
    QLineEdit* Credit = nullptr;
    QLineEdit* Lettre = nullptr;
    QLineEdit* LeCompteA = nullptr;
    QLineEdit* LeSecteur = nullptr;
    QLabel* NomJournal = nullptr;
    QLabel* NomCompteG = nullptr;
    QLabel* NomCompteA = nullptr;
    QLabel* NomSecteur = nullptr;
    QToolButton* InterroJournal = nullptr;
    QToolButton* InterroCompteG = nullptr;
    QToolButton* InterroCompteA = nullptr;
    QToolButton* InterroSecteur = nullptr;
    QPushButton* Importer = nullptr;
    QPushButton* Colorier = nullptr;
    QPushButton* AjouterLigne = nullptr;
    QPushButton* Inserer = nullptr;
    QPushButton* Supprimer = nullptr;
    QPushButton* Monter = nullptr;
    QPushButton* Descendre = nullptr;
    QPushButton* Inclure = nullptr;
    QPushButton* Quitter = nullptr;

    [[nodiscard]] const std::filesystem::path& fichierCourant() const { return m_fichierCourant; }
    [[nodiscard]] bool modeFeuille() const { return m_modeFeuille; }
    [[nodiscard]] const std::vector<LigneNonChargee>& lignesNonChargees() const { return m_nonChargees; }

    void ChargerFeuilleSaisie();
    // Writes the grid back into the current file; false, nothing written,
    // when it failed (said) or when the file could not be read.
    [[nodiscard]] bool EnregistrerFeuilleSaisie();
    // False while the current file could not be read (failed read, or an
    // import of it not yet finished): the grid shows nothing of it, takes no
    // row, and is never written back into it.
    [[nodiscard]] bool fichierLu() const { return m_lu; }
    // "<< &Importer": saves or offers to save the grid, then asks for a file.
    void choisirFichier();
    void colorier();
    void inclure();

protected:
    void showEvent(QShowEvent* evenement) override;
    void done(int resultat) override;
    void keyPressEvent(QKeyEvent* evenement) override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void construire();
    void ViderZonesLigne();
    void ActiverZonesLigne(bool actives = true);
    void RecopierLignePrecedente();
    void ChoisirBoutonParDefaut();
    void afficherLigne(int ligne);
    void ecrireCellule(QLineEdit* champ);
    // The rules of the row's account as its box changes; `silencieux` (as the
    // box takes the focus) only notes a chart that cannot be read.
    void changerCompteG(bool silencieux = false);
    void changerMontant(QLineEdit* champ, QLineEdit* autre);
    void ajouter();
    void inserer();
    void supprimer();
    void deplacer(int sens);
    void selectionner(int ligne);
    // The grid goes back into its file before it is left (saved in sheet
    // mode, asked in import mode); false when rows the user changed could not
    // be saved (the save failed, or its question could not be asked): the
    // grid keeps them.
    [[nodiscard]] bool demanderEnregistrement();
    [[nodiscard]] bool fermerSansEnregistrer();
    [[nodiscard]] bool grilleModifiee() const;
    void permettreLignes();
    [[nodiscard]] std::vector<LigneImport> lignesGrille() const;
    void remplirGrille(const std::vector<LigneImport>& lignes);
    [[nodiscard]] std::array<QLineEdit*, kChampsLigneImport> champs() const;

    Contexte& m_ctx;
    std::filesystem::path m_fichierTravail;
    std::filesystem::path m_fichierCourant;
    // The lines of the current file that the grid does not show: they go
    // back into the file at each save.
    std::vector<LigneNonChargee> m_nonChargees;
    // The rows as the file holds them (loaded, or last written).
    std::vector<LigneImport> m_lignesFichier;
    bool m_lu = false;
    bool m_modeFeuille = true;
    bool m_premiereActivation = true;
    bool m_affichage = false;   // fields being filled from the selected row
    bool m_ferme = false;
    QString m_dateMemorisee;
};
