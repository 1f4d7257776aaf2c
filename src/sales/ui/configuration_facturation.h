// The modal window ConfigurationFacturation: the settings of the open
// commercial dossier and of its association on six tabs. It edits copies of
// the two records; only a complete OK writes them and puts them in place, so
// Annuler, Escape and the close box leave everything as it was.
#pragma once
#include "sales/configuration_facturation.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
struct Contexte;

class ConfigurationFacturation : public QDialog {
    Q_OBJECT
public:
    explicit ConfigurationFacturation(Contexte& ctx, QWidget* parent = nullptr);
    ~ConfigurationFacturation() override;

    QTabWidget* SSTab1;
    QPushButton* OK;
    QPushButton* Annuler;
    QLabel* InfoComptable;
    // Tab 0.
    QLineEdit *Nom, *Adresse1, *Adresse2, *Adresse3, *RC, *NumTVA, *SIRET, *APE, *Telephone, *Fax, *Commentaire;
    QLineEdit *Courriel, *SiteInternet;
    QCheckBox* ImprimEntete;
    QPlainTextEdit* NotePiedDeFacture;
    // Tab 1.
    QLineEdit* NomComplet;
    std::array<QLineEdit*, 6> ObjetSocial{};
    std::array<QCheckBox*, 6> ObjetEnGras{};
    QLineEdit* Text_NomQualiteSignataire;
    QPushButton* Cmd_Texte_recus_fiscaux;
    // Tab 2.
    std::array<QLineEdit*, 6> Libelle{}, LeMontant{}, LeCompteA{};
    std::array<QCheckBox*, 6> Check_ReglementImmediat{}, RF{};
    QPushButton* Cmd_texte_attestations;
    // Accounts, sectors, journals (numbered as the settings name them).
    std::array<QLineEdit*, 18> Compte{};
    std::array<QLineEdit*, 13> LeSecteur{};
    std::array<QLineEdit*, 7> LeJournal{};
    std::array<QToolButton*, 18> InterroCompteG{};
    std::array<QToolButton*, 13> InterroSecteur{};
    std::array<QToolButton*, 7> InterroJournal{};
    // Tab 3.
    std::array<QLineEdit*, 5> LibelleReglt{};
    std::array<QComboBox*, 5> ModeRglt{};
    // Tab 4.
    std::array<QLineEdit*, 5> CodeTVA{}, TauxTVA{};
    // Tab 5.
    QLineEdit *LeTypeClient, *LeTypeFactures, *LeTypeCommandes;
    QPushButton *CouleurDeFond, *CouleurEcriture;
    QLabel* ExempleCouleur;
    QCheckBox* Check_ExportPDF;

    void valider();
    // The colour buttons' result (the colour dialog is not opened by tests).
    void definirCouleurs(int32_t fond, int32_t texte);
    [[nodiscard]] int32_t couleurFond() const { return m_saisie.couleurFond; }
    // False when the settings could not be read (the failure was shown): the
    // window must not be shown, its defaults would be saved over them.
    [[nodiscard]] bool configurationLue() const { return m_lue; }

private:
    void afficher();
    void lire();
    void montrerCouleurs();
    void compteSaisi(int n);
    void editerTexte(bool recus);
    QLineEdit* champRefuse(const RefusConfiguration& refus) const;

    Contexte& m_ctx;
    SaisieConfiguration m_saisie;
    bool m_lue = false;
};

// Shows the window modal over `parent`; returns its result.
int AfficherConfigurationFacturation(Contexte& ctx, QWidget* parent);
