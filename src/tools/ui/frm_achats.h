// The quick entry of purchase invoices: a supplier, up to four expense lines
// and their balancing line on the supplier or on a payment mode, posted at
// once in the purchase journal; the supplier's accounts and labels are kept
// for its next invoice.
#pragma once
#include "storage/enr_achats.h"

#include <QWidget>

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
struct Contexte;
struct SaisieAchat;

class Frm_Achats : public QWidget {
public:
    explicit Frm_Achats(Contexte& ctx, QWidget* parent = nullptr);

    QComboBox* CodeFournisseur = nullptr;
    QCheckBox* Check_SupprimerFournisseur = nullptr;
    QLineEdit* NomFournisseur = nullptr;
    QLineEdit* LaDate = nullptr;
    QLineEdit* Piece = nullptr;
    QLineEdit* Libelle = nullptr;
    std::array<QLineEdit*, 4> LeCompteG{};
    std::array<QLineEdit*, 4> Debit{};
    std::array<QLineEdit*, 4> LeCompteA{};
    std::array<QLineEdit*, 4> LeSecteur{};
    std::array<QLineEdit*, 4> LibelleLigne{};
    std::array<QToolButton*, 4> InterroCompteG{};
    std::array<QToolButton*, 4> InterroCompteA{};
    std::array<QToolButton*, 4> InterroSecteur{};
    QLabel* Lbl_MontantTTCFacture = nullptr;
    QLabel* Lbl_InfoTVA = nullptr;
    QLabel* InfoComptable = nullptr;
    QCheckBox* Check_ReglementImmediat = nullptr;
    QComboBox* ModeReglement = nullptr;
    QLineEdit* RefExterne = nullptr;
    QPushButton* Valider = nullptr;
    QPushButton* Abandonner = nullptr;

    // The sum of the four amounts, each tidied first.
    double TotalFactureAchat();
    // Shows the current supplier's remembered values.
    void AfficherFournisseur();
    // Prepares the window for the next invoice; false when its settings or
    // its lists could not be read (the failure was shown).
    [[nodiscard]] bool ViderSaisieAchat();
    // False when the window could not read what it shows (the failure was
    // shown while it was made): it is not to be shown.
    [[nodiscard]] bool pret() const { return m_pret; }

protected:
    bool event(QEvent* evenement) override;

private:
    void construire();
    void fournisseurChange();
    void supprimerFournisseur(bool coche);
    void reglementImmediat();
    void afficherMode();
    // The rules of line i's account as its box changes; `silencieux` (as the
    // box takes the focus) only notes a chart that cannot be read.
    void compteChange(int i, bool silencieux = false);
    // Account record `compte` in the information line.
    void montrerCompte(int16_t compte);
    void objetChange();
    void montantChange();
    void valider();
    [[nodiscard]] SaisieAchat saisie() const;

    Contexte& m_ctx;
    Enr_ConfigAchats m_config;
    Enr_Fournisseur m_fournisseur;
    int16_t m_numero = 0;
    std::string m_dateDefaut;
    std::array<bool, 4> m_libelleSuitObjet{};
    bool m_totalEnCours = false;
    bool m_pret = false;
    // The current supplier could not be shown whole (the lookup of its code,
    // its record or an account of its lines could not be read): a save would
    // write the boxes over what it holds, so it reads the supplier again instead.
    bool m_fournisseurIllisible = false;
};
