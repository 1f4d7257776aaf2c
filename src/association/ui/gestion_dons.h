// GestionDons: the child window in which donations and fees are added,
// modified, duplicated and reversed, one at a time with their donor.
#pragma once
#include "association/dons.h"
#include "platform/code_non_lu.h"
#include "storage/enr_client.h"
#include "storage/enr_don_cotisation.h"

#include <QWidget>

#include <array>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
struct Contexte;

class GestionDons : public QWidget {
    Q_OBJECT
public:
    explicit GestionDons(Contexte& ctx, QWidget* parent = nullptr);
    ~GestionDons() override;

    // Controls, named as the users' documentation names them.
    QLineEdit* NumeroDon = nullptr;
    QComboBox* CodeClient = nullptr;
    QComboBox* LeTypeClient = nullptr;
    QLineEdit* Civilite = nullptr;
    QLineEdit* NomClient = nullptr;
    QLineEdit* Adresse1 = nullptr;
    QLineEdit* Adresse2 = nullptr;
    QLineEdit* Adresse3 = nullptr;
    std::array<QLineEdit*, 3> Telephone{};
    std::array<QLineEdit*, 4> Autres{};
    QComboBox* Qualite = nullptr;
    QLineEdit* DateIni = nullptr;
    QLineEdit* DateFin = nullptr;
    QLineEdit* Txt_DateDeNaissance = nullptr;
    QLineEdit* DateDon = nullptr;
    QComboBox* Libelle = nullptr;
    QLineEdit* Cotis_DateDebut = nullptr;
    QLineEdit* Cotis_DateFin = nullptr;
    QLineEdit* LeMontant = nullptr;
    QComboBox* ModeRglt = nullptr;
    QComboBox* TypeRglt = nullptr;
    QCheckBox* Check_ReglementImmediat = nullptr;
    QLineEdit* Echeance = nullptr;
    QLineEdit* LeJournal = nullptr;
    std::array<QLineEdit*, 2> LeCompteG{};
    std::array<QLineEdit*, 2> LeSecteur{};
    QLineEdit* LeCompteA = nullptr;
    QCheckBox* CocheRF = nullptr;
    QLineEdit* NumeroRF = nullptr;
    QLabel* InfoComptable = nullptr;
    QLabel* Historique = nullptr;
    QPushButton* Dupliquer = nullptr;
    QPushButton* Cmd_Modifier = nullptr;
    QPushButton* Cmd_Ajouter = nullptr;
    QPushButton* Fermer = nullptr;
    QPushButton* Cmd_ContrePasser = nullptr;
    QPushButton* Valider = nullptr;
    QPushButton* Abandonner = nullptr;
    QCheckBox* ImprimerAttestation = nullptr;
    QToolButton* InterroClient = nullptr;
    QToolButton* Cmd_Notes = nullptr;
    QToolButton* InterroJournal = nullptr;
    std::array<QToolButton*, 2> InterroCompteG{};
    std::array<QToolButton*, 2> InterroSecteur{};
    QToolButton* InterroCompteA = nullptr;
    QGroupBox* CadreHaut = nullptr;
    QGroupBox* CadreBas = nullptr;

    [[nodiscard]] bool enSaisie() const { return m_enSaisie; }

protected:
    void closeEvent(QCloseEvent* evenement) override;
    void changeEvent(QEvent* evenement) override;
    void showEvent(QShowEvent* evenement) override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void construire();
    // The customer types, qualities and donation labels offered, each with
    // its file, whether that file was read whole, and the items added since.
    struct ListeProposee {
        QComboBox* combo = nullptr;
        int fichier = 0;
        bool lue = false;
        std::vector<std::string> ajoutes;
    };
    void RemplirListes();
    void ajouterALaListe(ListeProposee& liste, const QString& texte);
    void EnregistrerListes();
    void PasserEnConsultation();
    void PasserEnSaisie();
    [[nodiscard]] bool ChargerDon(int16_t numero);
    void AfficherClient(const Enr_Client& c);
    [[nodiscard]] bool lireNumero(int16_t& numero);
    [[nodiscard]] bool compterDons();
    [[nodiscard]] bool chargerDonSaisi(int16_t& numero);
    // The number of a new donation, from the file counted again; a count that
    // cannot be taken is said, and the window goes back to consultation (false).
    [[nodiscard]] bool preparerNouveau();

    void ajouter();
    void modifier();
    void dupliquer();
    void contrepasser();
    void valider();
    void abandonner();

    void appliquerLibelle();
    void changerModeReglement();
    void cliquerReglementImmediat();
    // The rules of account box i as it changes; `silencieux` (as the box takes
    // the focus, or before a lookup that says it) only notes a chart that
    // cannot be read.
    void changerCompte(int i, bool silencieux = false);
    // Puts record `compte`'s number into account box i.
    void proposerCompte(int i, int16_t compte);
    void changerSecteur(int i);
    void changerJournal();
    void changerCompteA();
    void changerCode();
    // The donor of the code looked up into m_client and m_donateur, and
    // shown (none for a code that no record has). A lookup or a record that
    // cannot be read is said and kept with the code (m_donateurNonLu).
    void lireDonateur(const std::string& code);
    // The "*" lookup of the code: its donor here, else in another commercial
    // dossier, shown; a failure is said and kept with the code.
    void chercherEtoile();
    void activer();
    void desactiver();
    void refuser(int message, QWidget* focus);

    Contexte& m_ctx;
    bool m_enSaisie = false;
    bool m_charge = false;
    bool m_suitCadre = false;
    bool m_libelleChange = false;
    int16_t m_indexAFaire = 0;
    int16_t m_numero = 0;
    int32_t m_ecriture = 0;
    std::string m_valide = "0";
    Enr_DonCotisation m_don;
    Enr_Client m_client;
    int16_t m_donateur = 0;             // the record of m_client, 0 for a new donor
    // The code's donor could not be read, by the code's lookup or by its star
    // lookup: nothing is saved over it, nor made a new donor without it,
    // until that lookup gives its answer or the code changes.
    CodeNonLu m_donateurNonLu;
    double m_ancienDiffere = 0.0;
    bool m_etaitImmediat = true;
    std::string m_dateProposee;
    std::string m_echeanceProposee;
    std::array<ListeProposee, 3> m_listes;
};
