// The tax-receipt windows: GestionRF creates, modifies, prints and deletes
// the receipt of one donor; Recus_fiscaux lists every donor of a period and
// generates and prints their receipts at once, one a page.
#pragma once
#include "association/recus_fiscaux.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class Grille;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
struct Contexte;

// Asks whether the signature picture is to be printed for `signataire` and,
// on Yes, has the user choose it; the picture is then the one kept by the
// pop-up window. Returns the answer (false when no file was chosen); nothing
// when the picture chosen cannot be read, said naming it: the receipts are
// then not printed without it.
[[nodiscard]] std::optional<bool> DemanderSignatureRecus(Contexte& ctx, QWidget* parent, const QString& signataire);

class GestionRF : public QWidget {
    Q_OBJECT
public:
    explicit GestionRF(Contexte& ctx, QWidget* parent = nullptr);
    ~GestionRF() override;

    QLineEdit* NumeroRF = nullptr;
    QPushButton* AjouterRF = nullptr;
    QPushButton* Modifier = nullptr;
    QPushButton* Supprimer = nullptr;
    QPushButton* Quitter = nullptr;
    QGroupBox* Donateur = nullptr;
    QComboBox* CodeClient = nullptr;
    QToolButton* InterroClient = nullptr;
    QLineEdit* Civilite = nullptr;
    QLineEdit* NomClient = nullptr;
    QLineEdit* Adresse1 = nullptr;
    QLineEdit* Adresse2 = nullptr;
    QLineEdit* Adresse3 = nullptr;
    QLineEdit* DteVersementDebut = nullptr;
    QLineEdit* DteVersementFin = nullptr;
    QLineEdit* DateRF = nullptr;
    QLineEdit* Text_NomQualiteSignataire = nullptr;
    Grille* Historique = nullptr;
    QPushButton* Calculer = nullptr;
    QPushButton* Valider = nullptr;
    QPushButton* Abandonner = nullptr;
    QLabel* LeMontant = nullptr;

    void ajouter();
    void modifier();
    void supprimer();
    void calculer();
    void valider();
    void abandonner();
    void basculer(int ligne);
    [[nodiscard]] bool enSaisie() const { return m_enSaisie; }
    // False when the donors could not be linked again as the window opened
    // (said then): its receipts would rest on links not checked, and it is
    // not shown.
    [[nodiscard]] bool pret() const { return m_pret; }

protected:
    void closeEvent(QCloseEvent* evenement) override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;
    void resizeEvent(QResizeEvent* evenement) override;

private:
    void ajusterColonneLibelle();
    void construire();
    void QuitterModeSaisie();
    void EntrerModeSaisie();
    // Shows receipt m_numero; false (said) when it cannot be read.
    [[nodiscard]] bool AfficherRecuFiscal();
    void CalculerTotalRecu();
    void changerDonateur();
    // The donor of the code typed looked up into m_recu.Client, and its
    // identity into the boxes; a lookup or a record that cannot be read is
    // said and remembered (m_donateurIllisible).
    void lireDonateur();
    void viderListe();
    void afficherLigne(int ligne);

    Contexte& m_ctx;
    bool m_enSaisie = false;
    int16_t m_numero = 0;
    std::string m_dateProchain;
    bool m_signatureADemander = false;
    bool m_avecSignature = false;
    Enr_RecuFiscal m_recu;
    bool m_donateurIllisible = false;   // the donor could not be read: nothing is computed for it
    bool m_pret = false;
    std::vector<ElementRecu> m_elements;
};

class Recus_fiscaux : public QWidget {
    Q_OBJECT
public:
    explicit Recus_fiscaux(Contexte& ctx, QWidget* parent = nullptr);
    ~Recus_fiscaux() override;

    QLineEdit* DteVersementDebut = nullptr;
    QLineEdit* DteVersementFin = nullptr;
    QLineEdit* DateRF = nullptr;
    QLineEdit* Text_NomQualiteSignataire = nullptr;
    QLabel* Label_info = nullptr;
    QGroupBox* Frame1 = nullptr;
    QPushButton* Calculer = nullptr;
    QPushButton* Cmd_ToutSelectionner = nullptr;
    QPushButton* Cmd_ToutDeselectionner = nullptr;
    QPushButton* Valider = nullptr;
    QPushButton* Abandonner = nullptr;
    Grille* TList1 = nullptr;

    void calculer();
    void valider();
    void CompterSelection();
    // As GestionRF::pret.
    [[nodiscard]] bool pret() const { return m_pret; }

protected:
    bool event(QEvent* evenement) override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;
    void resizeEvent(QResizeEvent* evenement) override;

private:
    void ajusterColonneNom();
    void construire();
    void viderListe();

    Contexte& m_ctx;
    bool m_pret = false;
    bool m_enSaisie = false;
    bool m_signatureADemander = true;
    bool m_avecSignature = false;
    PeriodeRecu m_periode;
    std::vector<LigneSerieRecus> m_lignes;
};

// Registers GestionRF, Recus_fiscaux and the attestation printer.
void enregistrerFenetresRecusFiscaux();
