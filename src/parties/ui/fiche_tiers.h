// Gestion_clients and Gestion_donateurs: the record windows of customers and
// of members and donors, one class on the same file. The customer window has
// the two address tabs, the category and the VAT data; the member window the
// main address alone and the birth date. Browse mode shows the record whose
// code is typed; edit mode (new or modified record) holds 100 in SaisieEnCours.
#pragma once
#include "parties/clients.h"

#include <QWidget>

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
struct Contexte;

class FicheTiers : public QWidget {
    Q_OBJECT
public:
    FicheTiers(Contexte& ctx, FenetreTiers genre, QWidget* parent = nullptr);
    ~FicheTiers() override;

    // Takes a code left in CommandeFeuille: shows it and starts modifying it.
    void activer();
    [[nodiscard]] bool enSaisie() const { return m_enSaisie; }

    QComboBox* CodeClient = nullptr;
    QToolButton* InterroClient = nullptr;
    QPushButton* Cmd_Modifier = nullptr;
    QPushButton* Cmd_Ajouter = nullptr;
    QPushButton* Cmd_Quitter = nullptr;
    QLineEdit* CodeNouveauClient = nullptr;
    QTabWidget* OngletCoordonnees = nullptr;   // customer window only
    QLineEdit* Civilite = nullptr;
    QLineEdit* NomClient = nullptr;
    QLineEdit* Adresse1 = nullptr;
    QLineEdit* Adresse2 = nullptr;
    QLineEdit* Adresse3 = nullptr;
    QLineEdit* CiviliteLivraison = nullptr;
    QLineEdit* NomClientLivraison = nullptr;
    QLineEdit* Adresse1Livraison = nullptr;
    QLineEdit* Adresse2Livraison = nullptr;
    QLineEdit* Adresse3Livraison = nullptr;
    QComboBox* CategorieClient = nullptr;
    QLineEdit* CodePays = nullptr;
    QLineEdit* TVAIntracommunautaire = nullptr;
    QCheckBox* SousTVA = nullptr;
    QLineEdit* Txt_DateDeNaissance = nullptr;  // member window only
    QComboBox* LeTypeClient = nullptr;
    QComboBox* Qualite = nullptr;
    QLineEdit* DateIni = nullptr;
    QLineEdit* DateFin = nullptr;
    std::array<QLineEdit*, 3> Telephone{};
    std::array<QLineEdit*, 4> Autres{};
    QCheckBox* Check_HorsListe = nullptr;
    QToolButton* Cmd_Notes = nullptr;
    QPushButton* Cmd_Valider = nullptr;
    QPushButton* Cmd_Abandonner = nullptr;

    void ajouter();
    void modifier();
    void valider();
    void abandonner();

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;
    void closeEvent(QCloseEvent* evenement) override;
    void showEvent(QShowEvent* evenement) override;

private:
    void construire();
    QWidget* construireAdresse(bool seconde);
    void RemplirListesFiche();
    void afficherCode();
    void AfficherFiche(const Enr_Client& c);
    void EffacerFiche();
    void ReinitialiserFenetre();
    void PasserEnSaisie();
    void appliquerMode();
    void chercher();
    void notes();
    void ajouterALaListe(QComboBox* combo, const QString& texte, std::vector<std::string>& ajoutes);
    [[nodiscard]] std::vector<QWidget*> champs() const;
    [[nodiscard]] bool client() const { return m_genre == FenetreTiers::Clients; }

    Contexte& m_ctx;
    FenetreTiers m_genre;
    int16_t m_numeroFiche = 0;
    bool m_enSaisie = false;
    std::vector<std::string> m_typesAjoutes;
    std::vector<std::string> m_qualitesAjoutees;
};
