// RemiseCheques: the child window that lists the cheques received and not yet
// remitted, lets the user choose them and complete each drawer's name and
// bank, prints the remittance list and then posts the remittance entry.
#pragma once
#include "platform/code_non_lu.h"
#include "tools/remise_cheques.h"
#include "tools/ui/bordereau_remise.h"

#include <QWidget>

#include <array>

class Grille;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
struct Contexte;

class RemiseCheques : public QWidget {
    Q_OBJECT
public:
    explicit RemiseCheques(Contexte& ctx, QWidget* parent = nullptr);
    ~RemiseCheques() override;

    QLineEdit* LaDate = nullptr;
    QLineEdit* LeJournal = nullptr;
    QLineEdit* Piece = nullptr;
    QLineEdit* Libelle = nullptr;
    std::array<QLineEdit*, 2> LeCompteG{};
    std::array<QLineEdit*, 2> LeSecteur{};
    std::array<QToolButton*, 2> InterroCompteG{};
    std::array<QToolButton*, 2> InterroSecteur{};
    QToolButton* InterroJournal = nullptr;
    QLineEdit* Nom = nullptr;
    QLineEdit* Adresse1 = nullptr;
    QLineEdit* Adresse2 = nullptr;
    QLineEdit* Adresse3 = nullptr;
    QLineEdit* ReferenceCompte = nullptr;
    QCheckBox* EcrituresExerciceAnterieur = nullptr;
    QLabel* InfoComptable = nullptr;
    QLabel* NombreTotalDeCheques = nullptr;
    QLabel* NombreDeChequesSurRemise = nullptr;
    QLabel* LeSolde = nullptr;
    QPushButton* Cmd_Trier_piece = nullptr;
    QPushButton* Cmd_Trier1 = nullptr;
    QPushButton* Cmd_ToutSelectionner = nullptr;
    QPushButton* Cmd_RienSelectionner = nullptr;
    QPushButton* Imprimer = nullptr;
    QPushButton* Valider = nullptr;
    QPushButton* Quitter = nullptr;
    Grille* ListeEcritures = nullptr;
    QLineEdit* NomClient = nullptr;
    QComboBox* BanqueClient = nullptr;

    void ChargerListeCheques();
    // A click on a cheque's row outside the drawer's columns: selects or unselects it.
    void basculerCheque(int ligne);
    void OuvrirEditionCheque(bool surBanque);
    void FermerEditionCheque(bool annuler = false);
    [[nodiscard]] bool editionOuverte() const;
    // "Imprimer": remembers every drawer's bank, then prints the list.
    void imprimer();
    // The list as it would print: the selected rows in grid order.
    [[nodiscard]] BordereauRemise bordereau() const;
    void genererEcriture();

protected:
    void showEvent(QShowEvent* evenement) override;
    void closeEvent(QCloseEvent* evenement) override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void construire();
    // The rules of account box i as it changes; `silencieux` (as the box takes
    // the focus) only notes a chart that cannot be read.
    void changerCompteG(int i, bool silencieux = false);
    void changerSecteur(int i);
    void changerJournal();
    void proposerPiece();
    void afficherTotaux();
    void selectionnerTout(bool tout);
    void trier(const QString& cle);
    // The amount column for the rows (when `montant`), the two names the rest.
    void DimensionnerColonnesCheques(bool montant = true);
    void MemoriserBanqueTire(int ligne);
    [[nodiscard]] bool DateRemiseValide();
    [[nodiscard]] ChequeRemise chequeDeLigne(int ligne) const;
    void activer(bool actif);
    void enregistrerBanques();

    Contexte& m_ctx;
    ListeCheques m_liste;
    std::array<int16_t, 2> m_compte{};
    std::array<int16_t, 2> m_secteur{};
    bool m_recharger = true;
    bool m_construit = false;
    bool m_suitCadre = false;
    bool m_dimensionnement = false;
    // The bank account whose chart, or whose bank record, could not be read:
    // the posting, which writes the particulars shown into the record, reads
    // it again instead, until that lookup gives its answer for that text.
    // The box taking the focus again, which looks the account up without its
    // bank, does not end it.
    CodeNonLu m_banqueNonLue;
    bool m_banquesEnregistrees = false;   // the column widths being set
    int m_ligneEdition = -1;
    std::array<QString, 2> m_textesSauves;
    double m_total = 0.0;
    int m_nombre = 0;
};
