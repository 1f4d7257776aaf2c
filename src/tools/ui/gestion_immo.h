// GestionImmo: the child window of the fixed-asset register. It creates and
// modifies assets, proposes the carried-in and yearly depreciation, shows the
// depreciation schedule and prints it; saving writes the asset and posts its
// depreciation entry of the current year.
#pragma once
#include "common/erreur.h"
#include "storage/enr_immobilisation.h"

#include <QWidget>

#include <array>
#include <string>

class ColonnesMontants;
class Grille;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
struct ChampImmo;
struct Contexte;
struct SaisieImmo;

class GestionImmo : public QWidget {
    Q_OBJECT
public:
    explicit GestionImmo(Contexte& ctx, QWidget* parent = nullptr);
    ~GestionImmo() override;

    QComboBox* CodeImmo = nullptr;
    QPushButton* Modifier = nullptr;
    QPushButton* Ajouter = nullptr;
    QPushButton* Quitter = nullptr;
    QPushButton* Valider = nullptr;
    QPushButton* Abandonner = nullptr;
    QTabWidget* SSTab = nullptr;
    // Tab "Général".
    QComboBox* NouveauCodeImmo = nullptr;
    QLineEdit* Libelle = nullptr;
    QLineEdit* DateMiseEnService = nullptr;
    QLineEdit* CoutAchat = nullptr;
    QLineEdit* DureeAmt = nullptr;
    QComboBox* EtatImmo = nullptr;
    QLineEdit* DateCession = nullptr;
    // Tab "Dotations".
    QLineEdit* ReportDotation = nullptr;
    QPushButton* ReportParDefaut = nullptr;
    QLineEdit* CumulExAnterieur = nullptr;
    QLineEdit* LeJournal = nullptr;
    std::array<QLineEdit*, 2> LeCompteG{};
    std::array<QLineEdit*, 2> LeSecteur{};
    QLineEdit* LeCompteA = nullptr;
    QLineEdit* DotationExercice = nullptr;
    QPushButton* DotationParDefaut = nullptr;
    QToolButton* InterroJournal = nullptr;
    std::array<QToolButton*, 2> InterroCompteG{};
    std::array<QToolButton*, 2> InterroSecteur{};
    QToolButton* InterroCompteA = nullptr;
    QLabel* InfoComptable = nullptr;
    // Tab "Tableau".
    Grille* Tableau = nullptr;
    QPushButton* Imprimer = nullptr;

    void ajouter();
    void modifier();
    void valider();
    void abandonner();
    void imprimer();
    [[nodiscard]] bool enSaisie() const { return m_enSaisie; }
    [[nodiscard]] int numeroCourant() const { return m_numero; }

protected:
    void showEvent(QShowEvent* evenement) override;
    void closeEvent(QCloseEvent* evenement) override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    ColonnesMontants* m_montantsTableau = nullptr;
    void construire();
    void remplirCodes();
    void viderSaisie();
    void ouvrirSaisie();
    void afficherImmo();
    [[nodiscard]] SaisieImmo saisie() const;
    void reafficher(const SaisieImmo& s);
    bool verifier();
    void refuser(const ChampImmo& fautif, const Erreur& refus);
    void reportParDefaut();
    void dotationParDefaut();
    void remplirTableau();
    void changerOnglet(int onglet);
    void changerEtat();
    // The rules of an account box as it changes; `silencieux` (as the box
    // takes the focus) only notes a chart that cannot be read.
    void changerCompte(int i, bool silencieux = false);
    void changerCompteA(bool silencieux = false);
    void activer();

    Contexte& m_ctx;
    int16_t m_numero = 0;
    Enr_Immobilisation m_immo;
    std::string m_dateServiceParDefaut;
    bool m_bloquee = false;
    bool m_enSaisie = false;
    bool m_suitCadre = false;
    bool m_changementOnglet = false;
};
