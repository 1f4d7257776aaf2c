// The supplier payments window: a supplier's open lines, the ones the payment
// settles selected, then one payment entry and one lettering code.
#pragma once
#include "storage/enr_achats.h"
#include "tools/paiements_achats.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Grille;
struct Contexte;

class GestionPaiementsAchats : public QDialog {
public:
    explicit GestionPaiementsAchats(Contexte& ctx, QWidget* parent = nullptr);

    QComboBox* CodeFournisseur = nullptr;
    QLabel* NomFournisseur = nullptr;
    QLineEdit* DatePaiement = nullptr;
    QComboBox* ModeReglement = nullptr;
    QLabel* InfoReglement = nullptr;
    QLineEdit* RefExterne = nullptr;
    QLineEdit* Piece = nullptr;
    QCheckBox* FacturesExerciceAnterieur = nullptr;
    Grille* TList1 = nullptr;
    QLabel* Lbl_MontantTotal = nullptr;
    QPushButton* Valider = nullptr;
    QPushButton* Abandonner = nullptr;

    [[nodiscard]] const LignesFournisseur& lignes() const { return m_liste; }
    // False when the window could not read its settings or lists (the
    // failure was shown while it was made): it is not to be shown.
    [[nodiscard]] bool pret() const { return m_pret; }

protected:
    void showEvent(QShowEvent* evenement) override;

private:
    void construire();
    [[nodiscard]] bool ViderSaisiePaiement();
    void ChargerFournisseur();
    void viderFournisseur();
    void ChargerLignesFournisseur();
    void CalculerTotalPaiement();
    void afficherMode();
    void valider();

    Contexte& m_ctx;
    Enr_ConfigAchats m_config;
    Enr_Fournisseur m_fournisseur;
    int16_t m_numero = 0;
    std::string m_datePaiementParDefaut;
    LignesFournisseur m_liste;
    bool m_pourUnFournisseur = false;
    bool m_premiereActivation = true;
    bool m_remplissage = false;
    bool m_pret = false;
    // The supplier of the code could not be read: nothing is listed, and a
    // save reads it again rather than write the payment mode shown over it.
    bool m_fournisseurIllisible = false;
};
