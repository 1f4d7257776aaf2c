// GestionFactures: the invoice window, and the order window GestionCommandes
// (the same window on the order files, without due date, credit note or
// duplication, and without entry or stock). One invoice at a time: the number and
// its commands at the top, the customer code and the totals, a tab of the
// customer's data and a tab of the invoice's data with its line grid and the
// line editors laid over the current row, Valider and Abandonner below. The
// window reads its controls into an invoice, hands it to the core and shows
// what the core says; it writes no file itself.
#pragma once
#include "platform/code_non_lu.h"
#include "sales/facture.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class Grille;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPoint;
class QPushButton;
class QTabWidget;
class QToolButton;
struct Contexte;

class GestionFactures : public QWidget {
    Q_OBJECT
public:
    explicit GestionFactures(Contexte& ctx, QWidget* parent = nullptr, GenrePiece genre = GenrePiece::Facture);
    ~GestionFactures() override;

    // Yes/No questions (HP2 number, its text) and messages go through here,
    // so a test can answer them; by default they open the program's boxes.
    std::function<bool(int numero, const QString& texte, bool ouiParDefaut)> questionner;

    [[nodiscard]] bool enSaisie() const { return m_enSaisie; }
    [[nodiscard]] GenrePiece genre() const { return m_genre; }
    // Reads the hand-over values (NumeroAOuvrir, CommandeFeuille) as an activation does.
    void activer();

    // Controls, by their names.
    QLineEdit* NumeroFacture = nullptr;
    QPushButton *AjouterFacture = nullptr, *Modifier = nullptr, *Dupliquer = nullptr, *Contrepasser = nullptr,
                *Quitter = nullptr;
    QComboBox* CodeClient = nullptr;
    QToolButton* InterroClient = nullptr;
    QLabel *Label_historique = nullptr, *TotalFacture = nullptr, *Regle = nullptr;
    QTabWidget* Onglet = nullptr;
    QComboBox *LeTypeClient = nullptr, *CategorieClient = nullptr, *Qualite = nullptr;
    QLineEdit *CodePays = nullptr, *TVAIntracommunautaire = nullptr;
    std::array<QLineEdit*, 3> Telephone{};
    std::array<QLineEdit*, 4> Autres{};
    QLineEdit *CompteGClient = nullptr, *LeSecteur = nullptr, *LeJournal = nullptr;
    QToolButton *InterroCompteGClient = nullptr, *InterroSecteur = nullptr, *InterroJournal = nullptr;
    std::array<QLabel*, 2> InfoComptable{};
    QTabWidget* OngletCoordonnees = nullptr;
    QLineEdit *Civilite = nullptr, *NomClient = nullptr, *Adresse1 = nullptr, *Adresse2 = nullptr, *Adresse3 = nullptr;
    QLineEdit *CiviliteLivraison = nullptr, *NomClientLivraison = nullptr, *Adresse1Livraison = nullptr,
              *Adresse2Livraison = nullptr, *Adresse3Livraison = nullptr;
    QCheckBox* SousTVA = nullptr;
    QLineEdit *DateIni = nullptr, *DateFin = nullptr;
    QToolButton* Cmd_Notes = nullptr;
    QLabel* SoldeAvantFacture = nullptr;
    QComboBox *LeTypePiece = nullptr, *ModeReglement = nullptr;
    QLineEdit *DateFacturation = nullptr, *EcheanceReglement = nullptr;
    Grille* ListeLignes = nullptr;
    QPushButton *AjouterLigne = nullptr, *Inserer = nullptr, *Supprimer = nullptr;
    QLabel* MasseFacture = nullptr;
    QPushButton *Valider = nullptr, *Abandonner = nullptr;
    // The line editors.
    QComboBox* CodeArticle = nullptr;
    QToolButton* InterroArticle = nullptr;
    QLineEdit *DesignationArticle = nullptr, *Quantite = nullptr, *Reduction = nullptr, *PU_TTC = nullptr,
              *Le_TTC = nullptr, *PoidsUnitaire = nullptr, *CompteGLigne = nullptr, *LeCompteA = nullptr;
    QComboBox* CodeTVA = nullptr;
    QToolButton *InterroCompteGLigne = nullptr, *InterroCompteA = nullptr;

    // Commands, as their buttons run them.
    void clicAjouterFacture();
    void clicModifier();
    void clicDupliquer();
    void clicContrepasser();
    void clicValider();
    void clicAbandonner();
    void clicAjouterLigne();
    void clicInserer();
    void clicSupprimer();
    // Opens the line editor on the current row, focus on `colonne`.
    void EditerLigne(int colonne);
    void MasquerEditeursLigne();

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;
    void changeEvent(QEvent* evenement) override;
    void showEvent(QShowEvent* evenement) override;
    void closeEvent(QCloseEvent* evenement) override;
    void resizeEvent(QResizeEvent* evenement) override;

private:
    void construire();
    void adapterACommande();
    // After a save: while document `numero` is not wholly paid, asks
    // question `message` and opens `fenetre` (payments of an invoice,
    // deposits of an order), then shows the amount paid as it now stands.
    void proposerReglement(int16_t numero, std::string_view fenetre, int message);
    QWidget* construireOngletClient();
    QWidget* construireOngletFacture();
    void construireEditeurs();
    void RemplirListesPiece();
    void ReinitialiserFenetre();
    void PasserEnSaisie();
    void AfficherSaisie(const SaisieFacture& s);
    void afficherEntete(const SaisieFacture& s);
    [[nodiscard]] SaisieFacture LireSaisie() const;
    [[nodiscard]] bool afficherClient(const Enr_Client& c);
    void changerCodeClient();
    void quitterCodeClient();
    void etoileClient();
    [[nodiscard]] bool chercherClientEtoile(const std::string& code);
    void etoileArticle();
    void changerCompteClient(bool silencieux = false);
    void chargerLigneDansEditeurs();
    void ecrireCellule(int colonne, const QString& texte);
    void editeurNumerique(QLineEdit* editeur, int colonne);
    void CalculerMontantLigne();
    void CalculerTotalPiece();
    void changerCodeArticle();
    void quitterCodeArticle();
    [[nodiscard]] bool lireArticleDuCode(const std::string& code, int16_t& numero);
    [[nodiscard]] bool afficherArticle();
    [[nodiscard]] bool chercherArticleEtoile(const std::string& code);
    // The failed lookup of the article of row `ligne`, kept in a hidden cell
    // of the row with its code.
    [[nodiscard]] CodeNonLu ligneNonLue(int ligne) const;
    void garderLigneNonLue(int ligne, const CodeNonLu& nonLue);
    // The lookup `recherche` of the code of row `ligne` failed (`lue` false)
    // or gave its answer.
    void noterLigne(int ligne, const QString& code, CodeNonLu::Recherche recherche, bool lue);
    [[nodiscard]] bool relireLigneNonLue();
    void nouvelleLigne(int ligne);
    void commencerCopie(const SaisieFacture& f);
    void DimensionnerColonnesLignes();
    void placerEditeurs();
    void apresEnregistrement(const SaisieFacture& f, const FactureEnregistree& r, bool nouvelle);
    void menuLignes(const QPoint& position);
    [[nodiscard]] bool commencerCommande(SaisieFacture& s);
    void ajouterALaListe(QComboBox* combo);
    [[nodiscard]] bool chercherClient(const std::string& code, int16_t& numero);
    [[nodiscard]] bool lireClient(int16_t numero);
    void desactiver();
    [[nodiscard]] bool question(int numero, const QString& texte, bool ouiParDefaut);
    [[nodiscard]] std::vector<LigneFacture> lignesGrille() const;

    Contexte& m_ctx;
    GenrePiece m_genre = GenrePiece::Facture;
    SaisieFacture m_saisie;
    bool m_enSaisie = false;
    bool m_calculSuspendu = false;
    bool m_chargementLigne = false;
    bool m_suitSousFenetre = false;
    int m_colonneAEditer = 1;
    int16_t m_indexARetrier = 0;
    // The customer of the code could not be looked up, read or shown, as the
    // code was typed or left or by its star lookup: the save, which writes
    // the customer boxes into its record, looks it up again instead.
    CodeNonLu m_clientNonLu;
    std::string m_dateProposee;
    LigneFacture m_modele;
    Enr_Article m_article;
    std::vector<QWidget*> m_editeurs;
};
