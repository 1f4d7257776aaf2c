/*
 * Builds the main window from static tables and runs its commands. Each table row becomes a
 * QAction tied to its row; menu clicks and shortcuts go to executer, while toolbar buttons and
 * side-bar codes trigger the same actions or open a window by name. Windows and dialogs are looked
 * up in registries, and an entry whose target is not registered is greyed out. Two values of the
 * context rule the commands: whether a year is loaded, and SaisieEnCours, which holds back the
 * closing of child windows while not zero. After construction, demarrer loads dossier and year;
 * m_terminee makes the ending run once.
 */
#include "shell/ui/les_menus.h"

#include "storage/contexte.h"
#include "common/texte.h"
#include "storage/catalogues.h"
#include "shell/demarrage.h"
#include "platform/adresses.h"
#include "shell/ui/barre_laterale.h"
#include "shell/ui/icones.h"
#include "shell/ui/message_shell.h"
#include "platform/fenetre_fille.h"
#include "platform/fermeture_par_le_programme.h"
#include "platform/fenetres_apercu.h"
#include "platform/message_box.h"
#include "platform/passage_fenetres.h"
#include "platform/taille_minimale.h"
#include "storage/registre.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QScreen>
#include <QHash>
#include <QSet>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>
#include <cstdio>
#include <utility>

namespace {
// Set by the constructor and cleared by the destructor. It does not own the window, and it is null
// before the one and after the other.
LesMenus* g_fenetrePrincipale = nullptr;

// A status-bar panel that reads from its left edge: a text longer than the
// panel loses its end, behind an ellipsis, never its beginning.
class PanneauStatut : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The text is cut afresh at each paint, for the width of that moment. text() keeps the
        // whole line, so texteStatut() and indication() return it uncut and a wider window shows
        // more of it.
        QPainter peintre(this);
        const QRect zone = contentsRect().adjusted(margin(), 0, -margin(), 0);
        const QString texte = fontMetrics().elidedText(text(), Qt::ElideRight, zone.width());
        style()->drawItemText(&peintre, zone, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), texte,
                              foregroundRole());
    }
};
}

LesMenus* FenetrePrincipale() { return g_fenetrePrincipale; }

namespace {
// Marks an ending made without a main window; the window keeps its own mark, m_terminee, and
// ApplicationTerminee joins the two.
bool g_applicationTerminee = false;
}

bool ApplicationTerminee()
{
    return g_applicationTerminee || (g_fenetrePrincipale && g_fenetrePrincipale->estTerminee());
}

// Ends the program for this context. If the main window works on the same context, it does the
// ending, with its own guard and itself as parent of the messages. Otherwise the steps are made
// here: the notes procedure if one is registered, then TerminerApplication, with its error on
// stderr and a failed roll-back shown to the user.
void QuitterApplication(Contexte& ctx)
{
    if (LesMenus* principale = FenetrePrincipale(); principale && &principale->contexte() == &ctx) {
        principale->QuitterApplication();
        return;
    }
    if (g_applicationTerminee) return;
    g_applicationTerminee = true;
    if (const ProcedureFenetre* notes = ProcedureDe(procedures::RegrouperNotes)) (*notes)(ctx, nullptr, {});
    Resultat annulation;
    if (Resultat r = TerminerApplication(ctx, &annulation)) std::fprintf(stderr, "%s\n", r->detail.c_str());
    // A roll-back that the exit could not make either: the user must know
    // what the next start may find.
    if (annulation) AfficherErreur(nullptr, ctx, *annulation);
    // This only asks the event loop to return; the code after the call, here and in the callers,
    // still runs.
    QCoreApplication::exit(0);
}

// What a menu entry does (the kinds of the menu tables).
enum class LesMenus::Genre {
    Avant,           // brings the window forward
    AvantBloque,     // the same, nothing while SaisieEnCours is not zero
    Modal,           // modal dialog, always available
    Exclusif,        // gated; children closed; modal; dashboard step
    ExclusifIgnore,  // the same, errors of the dialog ignored
    ExclusifMenus,   // the same, ending with ActualiserMenusExercice
    Special,         // its own code, by its name
    SousMenu,        // opens the next `sous` rows
    Separateur,
};

// One row of a menu table. nom is the object name of the action and the key by which the rest of
// the code finds it; fenetre is the name looked up in the registries. sous counts the rows right
// after a SousMenu row that belong to it, separators included: Validation has 4, namely
// Validation_Ecritures, Validation_Exercice, a separator and La_Cloture. Adding a row inside a
// submenu therefore means raising its count.
struct LesMenus::Entree {
    const char* nom;
    const char* libelle;
    const char* touche;
    Genre genre;
    const char* fenetre;
    int sous = 0;
};

#define SEP {"", "", "", LesMenus::Genre::Separateur, "", 0}

// clang-format off
static const LesMenus::Entree kInitialisation[] = {
    {"Changement_Dossier", "&Gérer les dossiers comptables", "", LesMenus::Genre::Special, "ChoixSuffixe"},
    SEP,
    {"Comptabilite", "&Dossier comptable courant", "", LesMenus::Genre::Special, "ModifComptabilite"},
    {"Choix_Exercice", "&Choisir l'exercice courant", "", LesMenus::Genre::Special, "ChoixExercice"},
    {"ChoixDossierFacturation", "Choisir le dossier des dons, cotisations et &factures", "", LesMenus::Genre::ExclusifIgnore, "ChoixDossierFct"},
    SEP,
    {"Exercice", "Indicateurs de l'exercice courant", "F9", LesMenus::Genre::Avant, "LExercice"},
    SEP,
    {"configuration_dossier_0", "Configuration", "", LesMenus::Genre::Exclusif, "ConfigurationFacturation"},
    {"Configuration_EURO", "Configuration de l'&EURO", "", LesMenus::Genre::Modal, "Euros"},
    {"Configuration_Impression", "Configuration de l'&impression", "", LesMenus::Genre::Modal, "FontDialog"},
    SEP,
    {"Fichiers_Indexation", "&Réparation des fichiers", "", LesMenus::Genre::Special, "ReparationFichiers"},
    SEP,
    {"Quitter", "&Quitter", "", LesMenus::Genre::Special, ""},
};

// The two account submenus hold three rows each, the separator being one of them; Saisie_Journaux
// is thus back at the level of the menu.
static const LesMenus::Entree kFichiers[] = {
    {"CompteGeneraux", "Comptes &généraux", "", LesMenus::Genre::SousMenu, "", 3},
    {"Saisie_ComptesG", "&Saisie des comptes", "Shift+F2", LesMenus::Genre::Modal, "SaisieComptesG"},
    SEP,
    {"ListerComptesG", "&Lister / Imprimer", "F2", LesMenus::Genre::Avant, "ListeDesComptesG"},
    {"Comptes_d_analyses", "Comptes d'&analyse", "", LesMenus::Genre::SousMenu, "", 3},
    {"Saisie_ComptesA", "&Saisie des comptes", "Shift+F3", LesMenus::Genre::Modal, "SaisieComptesA"},
    SEP,
    {"ListerComptesAnalyses", "&Lister / Imprimer", "F3", LesMenus::Genre::Avant, "ListeDesComptesA"},
    {"Saisie_Journaux", "Saisie des &journaux", "Shift+F4", LesMenus::Genre::Modal, "SaisieJournaux"},
    {"Lister_Journaux", "&Lister les journaux", "F4", LesMenus::Genre::Avant, "ListeDesJournaux"},
    SEP,
    {"Saisie_Secteurs", "&Saisie des secteurs", "Shift+F12", LesMenus::Genre::Modal, "SaisieSecteurs"},
    {"ChoixSecteurCourant", "Secteur &courant / lister", "F12", LesMenus::Genre::Avant, "ListeDesSecteurs"},
    SEP,
    {"Documents_Synthese", "&Documents de synthèse : Bilan - Compte de résultat", "Shift+F11", LesMenus::Genre::Avant, "DocSynthese"},
    SEP,
    {"Libelle_Standard", "Libellés standards d'écritures", "Ctrl+S", LesMenus::Genre::Avant, "GestionLibelleStandard"},
};

// AvantBloque rows do nothing while an entry is being edited. The plain Avant rows, such as
// Lister_Ecritures, still open then.
static const LesMenus::Entree kEcritures[] = {
    {"Saisie_des_ecritures", "&Saisie standard", "Ctrl+E", LesMenus::Genre::AvantBloque, "SaisieEcritures"},
    SEP,
    {"Mnu_Achats_Saisie", "Saisie rapide des factures d'achat", "", LesMenus::Genre::Special, "Frm_Achats"},
    {"Mnu_Achats_Reglements", "Paiements des achats", "Ctrl+P", LesMenus::Genre::Special, "GestionPaiementsAchats"},
    SEP,
    {"Remise_Cheques", "&Bordereaux de remises de chèques", "Ctrl+B", LesMenus::Genre::AvantBloque, "RemiseCheques"},
    {"Importation_Ecritures", "Importation", "", LesMenus::Genre::ExclusifIgnore, "Importation"},
    SEP,
    {"Lister_Ecritures", "&Liste - Recherche des écritures comptables", "F8", LesMenus::Genre::Avant, "Liste_Ecritures"},
    {"ImpressionDuJournal", "&Impression - Exportation des journaux", "", LesMenus::Genre::Avant, "ImpressionDesJournaux"},
    SEP,
    {"Validation", "&Validation", "", LesMenus::Genre::SousMenu, "", 4},
    {"Validation_Ecritures", "&Ecritures", "", LesMenus::Genre::Exclusif, "ValidationEcriture"},
    {"Validation_Exercice", "E&xercice (partiellement)", "", LesMenus::Genre::ExclusifMenus, "ValidationExercice"},
    SEP,
    {"La_Cloture", "&Clôture de l'exercice", "", LesMenus::Genre::ExclusifMenus, "ClotureExercice"},
    {"Ouverture_Exercice", "&Ecritures d'ouverture", "", LesMenus::Genre::Special, "EcrituresOuverture"},
    SEP,
    {"ReEcritureFichierEcr", "Optimisation du &fichier des écritures", "", LesMenus::Genre::Special, "OptimiserFichierEcritures"},
    {"Mnu_Achats_Configuration", "Configuration de la saisie rapide des achats...", "", LesMenus::Genre::Exclusif, "ConfigurationAchats"},
};

// Mnu_Journaux_comptables opens the same window as Lister_Ecritures in kEcritures. F8 stands on
// that one alone: Qt treats a shortcut held by two active actions as ambiguous, and
// actionDeTouches returns the first match.
static const LesMenus::Entree kComptes[] = {
    {"Mnu_Journaux_comptables", "Journaux comptables", "", LesMenus::Genre::Avant, "Liste_Ecritures"},
    SEP,
    {"GrandLivre_Cpt_Gnraux", "&Consultation - Lettrage - Rapprochement bancaire", "F7", LesMenus::Genre::Avant, "Grand_LivreEcr"},
    {"SoldesDesComptesGeneraux", "&Soldes", "F5", LesMenus::Genre::Avant, "SoldesComptesGeneraux"},
    {"BalanceG_Ecr", "&Balance", "F6", LesMenus::Genre::Avant, "BalanceG"},
    {"ImpressionDuGrandLivreGeneral", "&Grand Livre : Impression", "", LesMenus::Genre::Avant, "ImpressionGrandLivreGeneral"},
    {"DocumentsDeSyntheses", "Bilan - Compte de résultat", "F11", LesMenus::Genre::Avant, "ImpressSynthese"},
    SEP,
    {"GrandLibre_Cpt_Analyses", "Analytique : Consultation - Lettrage", "Shift+F7", LesMenus::Genre::Avant, "Grand_LivreAEcr"},
    {"SoldesDesComptesAnalyses", "Soldes analytiques", "Shift+F5", LesMenus::Genre::Avant, "SoldesComptesAnalyses"},
    {"LaBalanceAnalyse", "Balance analytique", "Shift+F6", LesMenus::Genre::Avant, "BalanceA"},
    {"ImpressionDuGrandLivreAnalyse", "Grand Livre analytique : Impression", "", LesMenus::Genre::Avant, "ImpressionGrandLivreAnalyse"},
    SEP,
    {"MnuBudgets", "Budgets", "Ctrl+F12", LesMenus::Genre::Avant, "FrmListeBudgets"},
};

// Mnu_Historique_Dons and Rechercher_Client in kVentes open one and the same search window; they
// are Special because each asks for its own TypeRecherche.
static const LesMenus::Entree kAssociation[] = {
    {"Mnu_Cotisations", "&Dons et cotisations", "", LesMenus::Genre::SousMenu, "", 4},
    {"Gestion_DonsManuels", "&Créer, modifier...", "Ctrl+D", LesMenus::Genre::AvantBloque, "GestionDons"},
    {"Mnu_Reglements_cotisations", "Régler", "", LesMenus::Genre::ExclusifIgnore, "GestionVersementsCotisations"},
    SEP,
    {"Mnu_Cotisations_non_soldees", "Cotisations et dons non soldés - Relances", "", LesMenus::Genre::Avant, "CotisationsNonSoldees"},
    {"Mnu_Membres", "&Membres et donateurs", "", LesMenus::Genre::SousMenu, "", 7},
    {"Mnu_Gerer_Donateurs", "&Créer, modifier", "", LesMenus::Genre::AvantBloque, "Gestion_donateurs"},
    {"Mnu_Repertoire", "Répertoire - Etiquettes", "", LesMenus::Genre::Avant, "Frm_Repertoire"},
    {"Mnu_Historique_Dons", "Rechercher - &Historique", "Ctrl+H", LesMenus::Genre::Special, "RechercheClient"},
    {"Mnu_importer_membres", "&Importer", "", LesMenus::Genre::AvantBloque, "Frm_Import_Tiers"},
    SEP,
    {"Mnu_Releves_Comptes", "&Relevés de comptes", "Ctrl+F7", LesMenus::Genre::Avant, "ListeDesFactures"},
    {"Mnu_Soldes_Comptes_Membres", "&Solde des comptes des membres", "Ctrl+F5", LesMenus::Genre::Avant, "SoldeClients"},
    {"RFiscaux0", "Reçus &fiscaux", "", LesMenus::Genre::SousMenu, "", 2},
    {"RFiscaux2", "Editer en série, rechercher", "", LesMenus::Genre::AvantBloque, "Recus_fiscaux"},
    {"RFiscaux", "Générer, modifier, supprimer", "", LesMenus::Genre::AvantBloque, "GestionRF"},
    SEP,
    {"configuration_dossier_1", "&Configuration", "", LesMenus::Genre::Exclusif, "ConfigurationFacturation"},
};

// configuration_dossier_2 opens the same dialog as configuration_dossier_0 and
// configuration_dossier_1. AfficherTitreFenetrePrincipale writes one caption on all three, so the
// text given here lasts only until its first call.
static const LesMenus::Entree kVentes[] = {
    {"Mnu_Factures", "&Factures", "", LesMenus::Genre::SousMenu, "", 9},
    {"Gestion_Factures", "&Créer, modifier...", "Ctrl+F", LesMenus::Genre::AvantBloque, "GestionFactures"},
    {"Gestion_Des_Recouvrements", "&Recouvrer", "Ctrl+R", LesMenus::Genre::ExclusifIgnore, "GestionRecouvrements"},
    SEP,
    {"Reedition_Factures", "Rééditer un ensemble de factures", "", LesMenus::Genre::Modal, "ReeditionFactures"},
    {"Voir_Facture", "&Voir - Imprimer", "Shift+F8", LesMenus::Genre::Avant, "VoirFacture"},
    SEP,
    {"Recapitulatif_Factures", "Récapitulatif d'une facture à une autre", "", LesMenus::Genre::Avant, "RecapitulatifFactures"},
    {"Recapitulatif_ventes_mois", "Récapitulatif de factures par mois", "", LesMenus::Genre::Avant, "RecapitulatifVentesMois"},
    SEP,
    {"Factures_non_soldees", "&Factures non soldées - Relances", "Ctrl+Shift+F5", LesMenus::Genre::Avant, "FacturesNonSoldees"},
    {"Mnu_Commandes", "&Commandes", "", LesMenus::Genre::SousMenu, "", 7},
    {"Gestion_Commandes", "&Créer, modifier", "Ctrl+C", LesMenus::Genre::AvantBloque, "GestionCommandes"},
    {"Ecritures_Acomptes", "&Acomptes", "Ctrl+A", LesMenus::Genre::ExclusifIgnore, "GestionAcomptes"},
    {"Transfert_Commandes", "Liste des commandes - &Transfert en factures", "Ctrl+T", LesMenus::Genre::AvantBloque, "TransfertCommandes"},
    SEP,
    {"Reedition_Commandes", "&Rééditer un ensemble de commandes", "", LesMenus::Genre::Modal, "ReeditionCommandes"},
    {"Voir_Commande", "&Voir - Imprimer", "Ctrl+F8", LesMenus::Genre::Avant, "VoirCommande"},
    SEP,
    {"Recapitulatif_commandes", "Récapitulatif", "", LesMenus::Genre::Avant, "RecapitulatifCommandes"},
    SEP,
    {"Mnu_Clients", "Clients", "", LesMenus::Genre::SousMenu, "", 6},
    {"Mnu_Clients_Gerer", "&Créer, modifier", "", LesMenus::Genre::AvantBloque, "Gestion_clients"},
    {"Rechercher_Client", "Rechercher - &Historique", "Ctrl+Shift+F7", LesMenus::Genre::Special, "RechercheClient"},
    {"Mn_importer_clients", "&Importer", "", LesMenus::Genre::AvantBloque, "Frm_Import_Tiers"},
    SEP,
    {"Liste_Factures", "&Relevés de comptes clients", "", LesMenus::Genre::Avant, "ListeDesFactures"},
    {"Solde_Comptes_Clients", "&Solde des comptes clients", "", LesMenus::Genre::Avant, "SoldeClients"},
    {"Mnu_Articles", "&Articles", "", LesMenus::Genre::SousMenu, "", 6},
    {"Mnu_Articles_Gerer", "&Créer, modifier", "", LesMenus::Genre::AvantBloque, "Gestion_articles"},
    {"Rechercher_Article", "&Rechercher", "Ctrl+F9", LesMenus::Genre::Special, "RechercheArticle"},
    SEP,
    {"Mouvements_Stocks", "&Mouvements de stock", "", LesMenus::Genre::AvantBloque, "MouvementsStock"},
    {"Liste_Mvts_Stock", "&Liste des mouvements de stock", "", LesMenus::Genre::Avant, "ListeMvtStock"},
    {"L_Inventaire", "&Inventaire", "Ctrl+I", LesMenus::Genre::Avant, "Inventaire"},
    SEP,
    {"configuration_dossier_2", "Configuration", "", LesMenus::Genre::Exclusif, "ConfigurationFacturation"},
};

static const LesMenus::Entree kImmobilisations[] = {
    {"Gestion_des_immobilisations", "&Créer, modifier...", "", LesMenus::Genre::AvantBloque, "GestionImmo"},
    {"Liste_des_immobilisations", "&Lister", "Ctrl+L", LesMenus::Genre::Avant, "ListeImmobilisations"},
};

static const LesMenus::Entree kDivers[] = {
    {"L_exportation", "&Exportations au format TXT", "", LesMenus::Genre::Exclusif, "Exportation"},
    {"Gerer_Listes", "&Gérer les listes", "", LesMenus::Genre::AvantBloque, "GestionListes"},
};

static const LesMenus::Entree kFenetres[] = {
    {"Cascade", "En &cascade", "", LesMenus::Genre::Special, ""},
    {"ToutFermer", "&Tout fermer", "", LesMenus::Genre::Special, ""},
};

// The Avant rows of this table open the windows that enregistrerFenetresShell registers; without
// that call they stay greyed out.
static const LesMenus::Entree kAide[] = {
    {"Aide_Tarvo", "&Aide", "Ctrl+F1", LesMenus::Genre::Special, ""},
    {"Mnu_Complements_Internet", "Aide et compléments sur Internet", "", LesMenus::Genre::Special, ""},
    {"Astuces_Du_Jour", "Astuce du &jour", "", LesMenus::Genre::Avant, "FrmAstuces"},
    SEP,
    {"A_Propos", "A propos", "", LesMenus::Genre::Avant, "Copyrights"},
};
// clang-format on
#undef SEP

struct MenuHaut {
    const char* nom;
    const char* libelle;
    const LesMenus::Entree* entrees;
    int nombre;
};

// Takes the number of rows from the array type, so that a row added to a table is counted without
// touching kMenus.
template <std::size_t N>
constexpr MenuHaut menuHaut(const char* nom, const char* libelle, const LesMenus::Entree (&e)[N])
{
    return MenuHaut{nom, libelle, e, static_cast<int>(N)};
}

// The order here is the order of the menu bar, from left to right. The names become the keys of
// menu().
static const MenuHaut kMenus[] = {
    menuHaut("Initialisation", "Dossiers et &options", kInitialisation),
    menuHaut("Fichiers", "Données comptables", kFichiers),
    menuHaut("LesEcritures", "&Ecritures", kEcritures),
    menuHaut("Mnu_Comptes", "&Comptes", kComptes),
    menuHaut("Mnu_Cotisations_Dons", "&Gestion associative", kAssociation),
    menuHaut("Ventes", "&Ventes", kVentes),
    menuHaut("Dotations_aux_amortissements", "I&mmobilisations", kImmobilisations),
    menuHaut("Divers", "Divers", kDivers),
    menuHaut("Fenetres", "Fe&nêtres", kFenetres),
    menuHaut("Appel_Aide", "?", kAide),
};

// The four entries that ActualiserMenusExercice sets.
static const char* const kEntreesExercice[4] = {"Validation_Exercice", "Validation_Ecritures", "Ouverture_Exercice",
                                                 "La_Cloture"};

// The entries that need no loaded year: the dossier and the choice of year
// (with the backup), the dossier's identity, the program-wide settings, the
// repair that a refused opening sends the user to, the window and help
// entries, and leaving. Every other entry reaches a window of the year or
// of its commercial dossier.
static bool sansExercice(const char* nom)
{
    // The list names the exceptions: a new entry that is not added here is refused while no year
    // is loaded, in estDisponible and in executer alike.
    static const QSet<QString> noms = {
        QStringLiteral("Changement_Dossier"), QStringLiteral("Comptabilite"), QStringLiteral("Choix_Exercice"),
        QStringLiteral("Configuration_EURO"), QStringLiteral("Configuration_Impression"),
        QStringLiteral("Fichiers_Indexation"), QStringLiteral("Quitter"), QStringLiteral("Cascade"),
        QStringLiteral("ToutFermer"), QStringLiteral("Aide_Tarvo"), QStringLiteral("Mnu_Complements_Internet"),
        QStringLiteral("Astuces_Du_Jour"), QStringLiteral("A_Propos"),
    };
    return noms.contains(QString::fromUtf8(nom));
}

// The order of the steps counts. The toolbar, the side bar and the area are made first, then the
// menus; the captions and appliquerDisponibilite follow, because they use actions, buttons and
// side bar without testing for null. The size comes last, since tailleParDefaut asks each bar for
// its own.
LesMenus::LesMenus(Contexte& ctx, QWidget* parent) : QMainWindow(parent), m_ctx(ctx)
{
    g_fenetrePrincipale = this;
    DefinirHotePrincipal(this);
    setObjectName(QStringLiteral("LesMenus"));
    const QString titre = QString::fromStdString(m_ctx.TitreApplication);

    auto* centre = new QWidget(this);
    auto* colonne = new QVBoxLayout(centre);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->setSpacing(0);
    construireBarreOutils();
    colonne->addWidget(m_barreOutils);
    auto* ligne = new QHBoxLayout;
    ligne->setContentsMargins(0, 0, 0, 0);
    ligne->setSpacing(0);
    m_barreLaterale = new BarreLaterale(centre);
    m_barreLaterale->setObjectName(QStringLiteral("Picture2"));
    connect(m_barreLaterale, &BarreLaterale::ligneChoisie, this, &LesMenus::executerCodeBarre);
    connect(m_barreLaterale, &BarreLaterale::barreIconesBasculee, this, [this] {
        // isVisible() is read again after the change, so the caption of the side-bar button
        // follows the real state of the toolbar.
        m_barreOutils->setVisible(!m_barreOutils->isVisible());
        m_barreLaterale->definirBarreIconesVisible(m_barreOutils->isVisible());
    });
    ligne->addWidget(m_barreLaterale);
    m_zone = new QMdiArea(centre);
    m_zone->setObjectName(QStringLiteral("ZoneDocuments"));
    m_zone->setBackground(QColor(0, 60, 145));
    // A child window that closes gives the hand back to the one the user came
    // from, not to the first one opened (the dashboard, mostly).
    m_zone->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    // A child window larger than the area (a small screen) is scrolled to,
    // never left with controls out of reach.
    m_zone->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_zone->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // In a scroll area the mouse events go to the viewport, so the right click on the background
    // is watched for there.
    m_zone->viewport()->installEventFilter(this);
    ligne->addWidget(m_zone, 1);
    colonne->addLayout(ligne, 1);
    setCentralWidget(centre);

    construireMenus();
    construireStatut();

    // Captions built from the application title.
    action(QStringLiteral("A_Propos"))->setText(QStringLiteral("A propos de ") + titre);
    action(QStringLiteral("Quitter"))->setText(QStringLiteral("&Quitter ") + titre);
    m_boutons.value(QStringLiteral("LaSortie"))->setToolTip(QStringLiteral("Quitter ") + titre);
    m_boutons.value(QStringLiteral("LaSortie"))->setAccessibleName(QStringLiteral("Quitter ") + titre);
    setWindowTitle(titre);

    appliquerDisponibilite();
    InstallerAfficheurMessages(this, m_ctx);
    // Print previews open as child windows of the document area.
    PrintPreviewMDI::DefinirZoneMdi(m_zone);
    // On the application, the filter sees the events of every widget, and so can take the menu
    // shortcuts before a field does. It also means that eventFilter runs for each event and must
    // stay quick.
    qApp->installEventFilter(this);
    resize(tailleParDefaut());
    setMinimumSize(200, 150);
}

// Each global is cleared only if it still points to this window, so another one that has taken its
// place keeps it. The child windows are destroyed after this body, by the base class; those that
// call FenetrePrincipale() then, as the tips window does, must find null.
LesMenus::~LesMenus()
{
    qApp->removeEventFilter(this);
    if (g_fenetrePrincipale == this) g_fenetrePrincipale = nullptr;
    if (HotePrincipal() == this) DefinirHotePrincipal(nullptr);
}

// Only the menus of the bar go into m_menus. A submenu is reached through action(), by the name of
// its row, which gives the action that opens it.
void LesMenus::construireMenus()
{
    for (const MenuHaut& m : kMenus) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(m.libelle));
        menu->setObjectName(QString::fromUtf8(m.nom));
        construireMenu(menu, m.entrees, m.nombre);
        m_menus.insert(menu->objectName(), menu);
    }
}

// Builds one level and calls itself for each submenu. At Validation, the call takes the 4 rows
// that follow; i then moves on by 4, and the loop's own step brings it to Ouverture_Exercice.
void LesMenus::construireMenu(QMenu* menu, const Entree* entrees, int nombre)
{
    for (int i = 0; i < nombre; ++i) {
        const Entree& e = entrees[i];
        if (e.genre == Genre::Separateur) {
            menu->addSeparator();
            continue;
        }
        if (e.genre == Genre::SousMenu) {
            QMenu* sous = menu->addMenu(QString::fromUtf8(e.libelle));
            sous->setObjectName(QString::fromUtf8(e.nom));
            // Kept in m_actions but not in m_entrees: appliquerDisponibilite does not grey a
            // submenu, and fenetreDeLEntree gives an empty name for it.
            m_actions.insert(sous->objectName(), sous->menuAction());
            construireMenu(sous, entrees + i + 1, e.sous);
            i += e.sous;
            continue;
        }
        QAction* a = menu->addAction(QString::fromUtf8(e.libelle));
        a->setObjectName(QString::fromUtf8(e.nom));
        if (*e.touche) a->setShortcut(QKeySequence(QString::fromUtf8(e.touche)));
        // The shortcuts act in the main window and in its child windows.
        a->setShortcutContext(Qt::WindowShortcut);
        // Attached to the window as well as to the menu, so that the shortcut belongs to the
        // window and not to the menu alone.
        addAction(a);
        m_actions.insert(a->objectName(), a);
        // The map and the slot below keep the address of the row, not a copy. This holds because
        // the tables are static; a row built in a local variable would be gone by the first click.
        m_entrees.insert(a, &e);
        connect(a, &QAction::triggered, this, [this, &e] { executer(e); });
    }
}

void LesMenus::construireBarreOutils()
{
    m_barreOutils = new QWidget(this);
    m_barreOutils->setObjectName(QStringLiteral("Picture1"));
    m_barreOutils->setAutoFillBackground(true);
    QPalette p = m_barreOutils->palette();
    p.setColor(QPalette::Window, QColor(116, 178, 255));
    m_barreOutils->setPalette(p);
    m_barreOutils->installEventFilter(this);
    auto* rangee = new QHBoxLayout(m_barreOutils);
    rangee->setContentsMargins(4, 2, 4, 2);
    rangee->setSpacing(2);
    struct Bouton {
        const char* nom;
        const char* image;
        const char* bulle;
    };
    // A button's name ties three places together: this table, cliquerBouton, which gives it its
    // command, and appliquerDisponibilite, which enables it. A new button needs all three; image
    // must be a name that IconePartagee holds.
    static const Bouton boutons[] = {
        {"LaSaisieStandart", "IconeSaisie", "Saisie standard des écritures"},
        {"Dons_Manuels", "IconeDonsManuels", "Dons et cotisations"},
        {"LesFactures", "IconeFacture", "Factures"},
        {"Cmd_saisie_commandes", "IconeCommande", "Commandes"},
        {"Cmd_saisie_membres", "Icone_Homme2", "Donateurs et membres"},
        {"Bouton_Repertoire", "IconeRepertoire", "Répertoire - Etiquettes"},
        {"LesJournaux", "Icone_Journal", "Liste - Recherche des écritures comptables"},
        {"LeGrandLivre", "IconeGrandLivre", "Consultation - Lettrage - Rapprochement bancaire"},
        {"LesSoldes", "Icone_Soldes", "Soldes des comptes"},
        {"LesBalances", "Icone_Balance", "Balance"},
        {"LesSyntheses", "IconeSynthese", "Bilan - Compte de résultat"},
        {"LeChoixDossier", "IconeChgDossierComptable", "Gérer les dossiers comptables"},
        {"LeChoixExercice", "IconeChgExercice", "Choisir l'exercice courant"},
        {"ChgtDossierFct", "IconeChgDossierFct", "Choisir le dossier des dons, cotisations et factures"},
        {"Sauvegarder", "IconeSauvegarde", "Sauvegarder un dossier"},
        {"LaSortie", "IconeQuitter", "Quitter"},
    };
    for (const Bouton& b : boutons) {
        auto* bouton = new QToolButton(m_barreOutils);
        const QString nom = QString::fromUtf8(b.nom);
        bouton->setObjectName(nom);
        bouton->setIcon(IconePartagee(QString::fromUtf8(b.image)));
        bouton->setIconSize(QSize(24, 24));
        bouton->setAutoRaise(true);
        bouton->setToolTip(QString::fromUtf8(b.bulle));
        bouton->setAccessibleName(QString::fromUtf8(b.bulle));
        bouton->setFocusPolicy(Qt::TabFocus);
        m_boutons.insert(nom, bouton);
        // LaSortie is placed by hand near the right edge of the strip.
        if (nom != QLatin1String("LaSortie")) rangee->addWidget(bouton);
        // nom is captured by copy, as the loop variable is gone when the click comes.
        connect(bouton, &QToolButton::clicked, this, [this, nom] { cliquerBouton(nom); });
    }
    rangee->addStretch(1);
    // Keeps the right end of the row free for LaSortie, which placerBoutonSortie puts 600 twips
    // from the edge.
    rangee->addSpacing(PixelsTwips(600));
}

// Most buttons send the key code of a menu entry, so a click passes the same tests as the
// shortcut: LesFactures sends "^f", which is Ctrl+F and triggers Gestion_Factures. Others trigger
// an action by name. A name found in neither group does nothing.
void LesMenus::cliquerBouton(const QString& nom)
{
    static const QHash<QString, QString> touches = {
        {QStringLiteral("LaSaisieStandart"), QStringLiteral("^e")}, {QStringLiteral("Dons_Manuels"), QStringLiteral("^d")},
        {QStringLiteral("LesFactures"), QStringLiteral("^f")},      {QStringLiteral("Cmd_saisie_commandes"), QStringLiteral("^c")},
        {QStringLiteral("LesJournaux"), QStringLiteral("{F8}")},    {QStringLiteral("LeGrandLivre"), QStringLiteral("{F7}")},
        {QStringLiteral("LesSoldes"), QStringLiteral("{F5}")},      {QStringLiteral("LesBalances"), QStringLiteral("{F6}")},
        {QStringLiteral("LesSyntheses"), QStringLiteral("{F11}")},  {QStringLiteral("Sauvegarder"), QStringLiteral("%og%s")},
        {QStringLiteral("LaSortie"), QStringLiteral("%{F4}")},
    };
    if (auto it = touches.constFind(nom); it != touches.constEnd()) {
        envoyerTouches(it.value());
    } else if (nom == QLatin1String("Cmd_saisie_membres")) {
        // No action stands between this button and the window, so the two conditions that executer
        // applies to an AvantBloque entry are tested here; Bouton_Repertoire below needs only the
        // loaded year, as an Avant entry does.
        if (m_ctx.SaisieEnCours == 0 && ExerciceCharge(m_ctx)) amenerAuPremierPlan(QStringLiteral("Gestion_donateurs"));
    } else if (nom == QLatin1String("Bouton_Repertoire")) {
        if (ExerciceCharge(m_ctx)) amenerAuPremierPlan(QStringLiteral("Frm_Repertoire"));
    } else if (nom == QLatin1String("LeChoixDossier")) {
        action(QStringLiteral("Changement_Dossier"))->trigger();
    } else if (nom == QLatin1String("LeChoixExercice")) {
        action(QStringLiteral("Choix_Exercice"))->trigger();
    } else if (nom == QLatin1String("ChgtDossierFct")) {
        action(QStringLiteral("ChoixDossierFacturation"))->trigger();
    }
}

void LesMenus::construireStatut()
{
    QStatusBar* barre = statusBar();
    barre->setObjectName(QStringLiteral("StatusBar1"));
    m_panneau1 = new PanneauStatut(barre);
    m_panneau1->setObjectName(QStringLiteral("Panneau1"));
    // demarrer writes this message again once InitialiserApplication has run.
    m_panneau1->setText(QString::fromStdString(TexteMessage(m_ctx, 55, "", "")));
    m_panneau2 = new PanneauStatut(barre);
    m_panneau2->setObjectName(QStringLiteral("Panneau2"));
    m_panneau2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_panneau2->setContentsMargins(12, 0, 0, 0);
    // Panel 1 is as wide as its line; the hints of panel 2 take all the rest
    // of the bar. Neither grows under the other: a text too long for its
    // panel is cut at its end.
    m_panneau1->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    m_panneau2->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    for (QLabel* panneau : {m_panneau1, m_panneau2}) panneau->setMinimumWidth(0);
    barre->addWidget(m_panneau1);
    barre->addWidget(m_panneau2, 1);
}

// Gives null for an unknown name. Many callers in this class use the result at once with a name
// written in the code, so renaming a table row means changing those names too.
QAction* LesMenus::action(const QString& nom) const { return m_actions.value(nom, nullptr); }

QString LesMenus::fenetreDeLEntree(const QString& nom) const
{
    const Entree* e = m_entrees.value(action(nom), nullptr);
    return e ? QString::fromUtf8(e->fenetre) : QString();
}
QToolButton* LesMenus::boutonOutil(const QString& nom) const { return m_boutons.value(nom, nullptr); }
QMenu* LesMenus::menu(const QString& nom) const { return m_menus.value(nom, nullptr); }
void LesMenus::ecrireIndication(const QString& texte) { m_panneau2->setText(texte); }
QString LesMenus::indication() const { return m_panneau2->text(); }
QString LesMenus::texteStatut() const { return m_panneau1->text(); }

// Answers from the loaded year and the registries alone. SaisieEnCours is left out on purpose of
// the greying: it is tested when the command runs. The switch mirrors executer, Avant kinds
// needing a registered window and dialog kinds a registered procedure.
bool LesMenus::estDisponible(const Entree& e) const
{
    if (!sansExercice(e.nom) && !ExerciceCharge(m_ctx)) return false;
    const QString fenetre = QString::fromUtf8(e.fenetre);
    switch (e.genre) {
    case Genre::Avant:
    case Genre::AvantBloque:
        return FenetreEnregistree(fenetre);
    case Genre::Modal:
    case Genre::Exclusif:
    case Genre::ExclusifIgnore:
    case Genre::ExclusifMenus:
        return ProcedureEnregistree(fenetre);
    case Genre::Special:
        break;
    case Genre::SousMenu:
    case Genre::Separateur:
        return true;
    }
    const QString nom = QString::fromUtf8(e.nom);
    if (fenetre.isEmpty()) return true;   // Quitter, Cascade, ToutFermer, the help entries
    // These three Special entries end in amenerAuPremierPlan, so their target is a window; the
    // other Special entries that name a target run a procedure. A new Special entry that opens a
    // window must be added here.
    if (nom == QLatin1String("Mnu_Achats_Saisie") || nom == QLatin1String("Mnu_Historique_Dons")
        || nom == QLatin1String("Rechercher_Client"))
        return FenetreEnregistree(fenetre);
    return ProcedureEnregistree(fenetre);
}

// Brings entries, buttons and side bar into line with the context. The entries come first, because
// the buttons and rows copy the state of the actions they run; setting them earlier would copy the
// old state.
void LesMenus::appliquerDisponibilite()
{
    for (auto it = m_entrees.constBegin(); it != m_entrees.constEnd(); ++it) it.key()->setEnabled(estDisponible(*it.value()));
    // Second pass over the four year entries, already set by the loop above: each also needs its
    // own flag. Index i links kEntreesExercice with m_etatExercice, so both must keep the same
    // order.
    for (int i = 0; i < 4; ++i) {
        QAction* a = action(QString::fromLatin1(kEntreesExercice[i]));
        a->setEnabled(m_etatExercice[i] && estDisponible(*m_entrees.value(a)));
    }
    // A toolbar button or side-bar row is available when what it runs is.
    auto disponibleTouches = [this](const QString& code) {
        QAction* a = actionDeTouches(code);
        return a && a->isEnabled();
    };
    // Pairs each button with the action whose state it takes. Sauvegarder follows
    // Changement_Dossier because the backup is reached through the change of dossier. LaSortie is
    // absent and stays enabled; the two buttons without an action are set below.
    const std::pair<const char*, const char*> parAction[] = {
        {"LaSaisieStandart", "Saisie_des_ecritures"}, {"Dons_Manuels", "Gestion_DonsManuels"},
        {"LesFactures", "Gestion_Factures"},          {"Cmd_saisie_commandes", "Gestion_Commandes"},
        {"LesJournaux", "Lister_Ecritures"},          {"LeGrandLivre", "GrandLivre_Cpt_Gnraux"},
        {"LesSoldes", "SoldesDesComptesGeneraux"},    {"LesBalances", "BalanceG_Ecr"},
        {"LesSyntheses", "DocumentsDeSyntheses"},     {"LeChoixDossier", "Changement_Dossier"},
        {"LeChoixExercice", "Choix_Exercice"},        {"ChgtDossierFct", "ChoixDossierFacturation"},
        {"Sauvegarder", "Changement_Dossier"},
    };
    for (const auto& [bouton, nomAction] : parAction)
        m_boutons.value(QString::fromLatin1(bouton))->setEnabled(action(QString::fromLatin1(nomAction))->isEnabled());
    const bool charge = ExerciceCharge(m_ctx);
    m_boutons.value(QStringLiteral("Cmd_saisie_membres"))
        ->setEnabled(charge && FenetreEnregistree(QStringLiteral("Gestion_donateurs")));
    m_boutons.value(QStringLiteral("Bouton_Repertoire"))
        ->setEnabled(charge && FenetreEnregistree(QStringLiteral("Frm_Repertoire")));
    // The tests follow the order of executerCodeBarre: window codes, the three named codes, then
    // key codes. charge is a copy, so the answers hold for the year loaded at this call; after
    // another load the function has to be called again.
    m_barreLaterale->actualiserDisponibilite([this, charge, disponibleTouches](const QString& code) {
        const QString fenetre = FenetreDeCode(code);
        if (!fenetre.isEmpty()) return charge && FenetreEnregistree(fenetre);
        if (code == QLatin1String("HA")) return action(QStringLiteral("Mnu_Achats_Saisie"))->isEnabled();
        if (code == QLatin1String("PHA")) return action(QStringLiteral("Mnu_Achats_Reglements"))->isEnabled();
        if (code == QLatin1String("RCD")) return action(QStringLiteral("Mnu_Reglements_cotisations"))->isEnabled();
        return disponibleTouches(code);
    });
}

void LesMenus::actualiserDisponibilite() { appliquerDisponibilite(); }

// Returns an empty string for a code that does not stand for a window. executerCodeBarre and
// appliquerDisponibilite rely on that to go on to the other kinds of code.
QString LesMenus::FenetreDeCode(const QString& code)
{
    static const QHash<QString, QString> fenetres = {
        {QStringLiteral("GDM"), QStringLiteral("Gestion_donateurs")},
        {QStringLiteral("GDC"), QStringLiteral("Gestion_clients")},
        {QStringLiteral("ART"), QStringLiteral("Gestion_articles")},
        {QStringLiteral("GMS"), QStringLiteral("MouvementsStock")},
        {QStringLiteral("IMM"), QStringLiteral("GestionImmo")},
        {QStringLiteral("CNS"), QStringLiteral("CotisationsNonSoldees")},
        {QStringLiteral("IJ"), QStringLiteral("ImpressionDesJournaux")},
        {QStringLiteral("IGLG"), QStringLiteral("ImpressionGrandLivreGeneral")},
        {QStringLiteral("IGLA"), QStringLiteral("ImpressionGrandLivreAnalyse")},
        {QStringLiteral("IBG"), QStringLiteral("BalanceG")},
        {QStringLiteral("RVM"), QStringLiteral("RecapitulatifVentesMois")},
    };
    return fenetres.value(code);
}

void LesMenus::executerCodeBarre(const QString& code)
{
    static const QStringList bloques = {QStringLiteral("GDM"), QStringLiteral("GDC"), QStringLiteral("ART"),
                                        QStringLiteral("IMM"), QStringLiteral("CNS"), QStringLiteral("GMS")};
    const QString fenetre = FenetreDeCode(code);
    if (!fenetre.isEmpty()) {
        // Only the codes of this list wait for the end of an edit. With SaisieEnCours at 1, "GDM"
        // does nothing, while "IBG" still opens BalanceG.
        if (bloques.contains(code) && m_ctx.SaisieEnCours != 0) return;
        if (!ExerciceCharge(m_ctx)) return;
        amenerAuPremierPlan(fenetre);
    } else if (code == QLatin1String("HA")) {
        action(QStringLiteral("Mnu_Achats_Saisie"))->trigger();
    } else if (code == QLatin1String("PHA")) {
        action(QStringLiteral("Mnu_Achats_Reglements"))->trigger();
    } else if (code == QLatin1String("RCD")) {
        action(QStringLiteral("Mnu_Reglements_cotisations"))->trigger();
    } else {
        // What is left is taken as a key code; one that matches no shortcut is ignored without a
        // message.
        envoyerTouches(code);
    }
}

// Turns a key code into a shortcut, or an empty sequence when it cannot. "^e" gives Ctrl+E, and
// "+{F2}" gives Shift+F2. A code with several keys in a row is not handled: "%og%s" leaves "og%s"
// after the first sign, neither in braces nor one letter long, so envoyerTouches deals with it
// beforehand.
QKeySequence LesMenus::SequenceDeTouches(const QString& code)
{
    // "^" Ctrl, "+" Shift, "%" Alt, then one letter or a named key in braces.
    Qt::KeyboardModifiers modificateurs;
    int i = 0;
    for (; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('^')) modificateurs |= Qt::ControlModifier;
        else if (c == QLatin1Char('+')) modificateurs |= Qt::ShiftModifier;
        else if (c == QLatin1Char('%')) modificateurs |= Qt::AltModifier;
        else break;
    }
    const QString reste = code.mid(i);
    QString touche;
    // "{F8}" has 4 characters, so mid(1, 2) leaves "F8".
    if (reste.startsWith(QLatin1Char('{')) && reste.endsWith(QLatin1Char('}'))) touche = reste.mid(1, reste.size() - 2);
    else if (reste.size() == 1) touche = reste.toUpper();
    else return {};
    const QKeySequence base(touche);
    if (base.isEmpty()) return {};
    // Only the key is taken from base; the modifiers are those read from the signs.
    return QKeySequence(QKeyCombination(modificateurs, base[0].key()));
}

QAction* LesMenus::actionDeTouches(const QString& code) const
{
    const QKeySequence sequence = SequenceDeTouches(code);
    // Needed because an entry without a shortcut holds an empty sequence: comparing with an empty
    // one would return one of those entries.
    if (sequence.isEmpty()) return nullptr;
    for (QAction* a : m_actions)
        if (a->shortcut() == sequence) return a;
    return nullptr;
}

// Returns true when the code is known, even if the command behind it was greyed out or refused;
// false means that no entry carries these keys.
bool LesMenus::envoyerTouches(const QString& code)
{
    if (code == QLatin1String("%og%s")) {
        // "Dossiers et options", "Gérer les dossiers comptables", then the
        // dialog's "Sauvegarder" button: the change of dossier asking the
        // dossier dialog to start on its backup.
        if (!action(QStringLiteral("Changement_Dossier"))->isEnabled()) return true;
        // Called directly because triggering the entry would pass false. That skips the action's
        // own enabled test, hence the line above.
        changerDeDossier(true);
        return true;
    }
    if (code == QLatin1String("%{F4}")) {
        // Passes through closeEvent, with its question and its test of SaisieEnCours, like the
        // window's own close button.
        close();
        return true;
    }
    QAction* a = actionDeTouches(code);
    if (!a) return false;
    a->trigger();   // a disabled entry does nothing; gated entries test SaisieEnCours
    return true;
}

// Runs a registered dialog with this window as parent. True means accepted and nothing else: an
// unregistered name, a cancelled dialog and an exception all give false, so callers that need to
// tell them apart must test beforehand. erreursIgnorees hides the message box only; the text of a
// standard exception still goes to stderr.
bool LesMenus::ouvrirModal(const QString& nom, const ProprietesFenetre& proprietes, bool erreursIgnorees)
{
    const ProcedureFenetre* procedure = ProcedureDe(nom);
    if (!procedure) return false;
    try {
        return (*procedure)(m_ctx, this, proprietes) == QDialog::Accepted;
    } catch (const std::exception& ex) {
        // No exception may unwind through the event loop.
        std::fprintf(stderr, "%s : %s\n", qPrintable(nom), ex.what());
        if (!erreursIgnorees) MontrerMessage(this, m_ctx, kMsgErreurInterne);
    } catch (...) {
        if (!erreursIgnorees) MontrerMessage(this, m_ctx, kMsgErreurInterne);
    }
    return false;
}

// Follows the commands that close the child windows, to bring the dashboard back. It needs both a
// loaded year and the user's option; otherwise the area stays empty.
void LesMenus::etapeTableauDeBord()
{
    if (ExerciceCharge(m_ctx) && TableauDeBordAuChargement(m_ctx)) amenerAuPremierPlan(QStringLiteral("LExercice"));
}

// Runs one menu row. The generic kinds are settled in the switch; the Special ones fall through to
// the chain below, which goes by nom. A new Special row needs a branch there, or it does nothing.
void LesMenus::executer(const Entree& e)
{
    const QString nom = QString::fromUtf8(e.nom);
    const QString fenetre = QString::fromUtf8(e.fenetre);
    // Disabled without a loaded year; refused as well, whatever sends it.
    if (!sansExercice(e.nom) && !ExerciceCharge(m_ctx)) return;
    switch (e.genre) {
    case Genre::Avant:
        amenerAuPremierPlan(fenetre);
        return;
    case Genre::AvantBloque:
        if (m_ctx.SaisieEnCours == 0) amenerAuPremierPlan(fenetre);
        return;
    case Genre::Modal:
        ouvrirModal(fenetre);
        return;
    case Genre::Exclusif:
    case Genre::ExclusifIgnore:
    case Genre::ExclusifMenus:
        // The children are closed before the dialog opens, and if one stays open, or an edit is
        // under way, the dialog does not open at all.
        if (!FermerFenetresFilles()) return;
        ouvrirModal(fenetre, {}, e.genre == Genre::ExclusifIgnore);
        // ActualiserMenusExercice can bring the dashboard forward itself, so the separate step is
        // made only for the other two kinds.
        if (e.genre == Genre::ExclusifMenus) ActualiserMenusExercice();
        else etapeTableauDeBord();
        return;
    case Genre::SousMenu:
    case Genre::Separateur:
        return;
    case Genre::Special:
        break;
    }
    if (nom == QLatin1String("Changement_Dossier")) {
        changerDeDossier(false);
    } else if (nom == QLatin1String("Choix_Exercice")) {
        changerDExercice();
    } else if (nom == QLatin1String("Comptabilite")) {
        ouvrirModal(fenetre);
        // Done whatever the dialog returned; a cancelled one just writes the same caption again.
        AfficherTitreFenetrePrincipale();
    } else if (nom == QLatin1String("Fichiers_Indexation") || nom == QLatin1String("ReEcritureFichierEcr")) {
        if (!FermerFenetresFilles()) return;
        ouvrirModal(fenetre);
        etapeTableauDeBord();
    } else if (nom == QLatin1String("Ouverture_Exercice")) {
        if (!FermerFenetresFilles()) return;   // no list keeps rows from before the entries
        ouvrirModal(fenetre);
        ActualiserMenusExercice();
    } else if (nom == QLatin1String("Quitter")) {
        // The edit is tested here and again in closeEvent, which also covers the closings that do
        // not pass through this entry.
        if (m_ctx.SaisieEnCours == 0) close();
    } else if (nom == QLatin1String("Mnu_Achats_Saisie")) {
        if (m_ctx.SaisieEnCours != 0) return;
        ouvrirModal(procedures::VerifierConfigurationAchats);
        amenerAuPremierPlan(fenetre);
    } else if (nom == QLatin1String("Mnu_Achats_Reglements")) {
        // Tested before the configuration check, so that no dialog appears during an edit.
        // FermerFenetresFilles would refuse too, but only after that dialog.
        if (m_ctx.SaisieEnCours != 0) return;
        ouvrirModal(procedures::VerifierConfigurationAchats);
        if (!FermerFenetresFilles()) return;
        ouvrirModal(fenetre, {}, true);
        etapeTableauDeBord();
    } else if (nom == QLatin1String("Mnu_Historique_Dons")) {
        rechercheClient(2);
    } else if (nom == QLatin1String("Rechercher_Client")) {
        rechercheClient(1);
    } else if (nom == QLatin1String("Rechercher_Article")) {
        ouvrirModal(fenetre, {{QStringLiteral("AvecArticlesNonVendus"), false}});
    } else if (nom == QLatin1String("Cascade")) {
        DisposerEnCascade(m_zone);
    } else if (nom == QLatin1String("ToutFermer")) {
        // Nothing is closed while an edit is under way, and the dashboard
        // comes forward all the same; a window that stayed open is said.
        if (m_ctx.SaisieEnCours == 0 && !FermerFenetresFilles()) return;
        etapeTableauDeBord();
    } else if (nom == QLatin1String("Aide_Tarvo")) {
        // Silence would leave the user waiting for a help that does not come.
        const std::filesystem::path aide = FichierAide(m_ctx);
        if (!OuvrirFichierAide(aide)) AfficherErreur(this, m_ctx, ErreurHP2(kHp2AideNonAffichee, {aide.string()}));
    } else if (nom == QLatin1String("Mnu_Complements_Internet")) {
        OuvrirAdresseWebOuDire(this, m_ctx, QString::fromStdString(TexteMessage(m_ctx, 20, "", "")));
    }
}

// Opens the client search on the asked type. If the window was open and refuses to close,
// amenerAuPremierPlan finds it again and hands it the type, provided its name has a registered way
// of taking values.
void LesMenus::rechercheClient(int typeRecherche)
{
    const QString nom = QStringLiteral("RechercheClient");
    // The search window reads its tab only when it loads: close it first.
    if (QWidget* ouverte = fenetreOuverte(nom)) fermerFenetre(ouverte);
    amenerAuPremierPlan(nom, {{QStringLiteral("TypeRecherche"), typeRecherche}});
}

// Looks for a child window by the object name that amenerFenetre gave it. The first pass takes one
// that is not hidden, the second accepts a hidden one. The attribute is read instead of
// isVisible(), which is also false for every child while the main window is not shown.
QMdiSubWindow* LesMenus::sousFenetre(const QString& nom) const
{
    for (QMdiSubWindow* s : m_zone->subWindowList())
        if (s->widget() && s->widget()->objectName() == nom && !s->testAttribute(Qt::WA_WState_Hidden)) return s;
    for (QMdiSubWindow* s : m_zone->subWindowList())
        if (s->widget() && s->widget()->objectName() == nom) return s;
    return nullptr;
}

QWidget* LesMenus::fenetreOuverte(const QString& nom) const
{
    QMdiSubWindow* s = sousFenetre(nom);
    return s ? s->widget() : nullptr;
}

// The passage is opened before the window is looked for or built, and given the result afterwards,
// null included when nothing could be opened. Opening a window through amenerFenetre alone would
// skip this hand-over.
QWidget* LesMenus::amenerAuPremierPlan(const QString& nom, const ProprietesFenetre& proprietes)
{
    // What the sender has just left in the context is for this window alone.
    PassageVersFenetre passage(m_ctx);
    QWidget* fenetre = amenerFenetre(nom, proprietes);
    passage.remettre(fenetre);
    return fenetre;
}

// Keeps one window per name: an open one is brought into view, otherwise the registered factory
// builds it. Null comes back when the name is not registered, the factory returns null or it
// throws; the last case alone shows a message.
QWidget* LesMenus::amenerFenetre(const QString& nom, const ProprietesFenetre& proprietes)
{
    if (QMdiSubWindow* s = sousFenetre(nom)) {
        // An open window takes the values handed over now, as a new one would.
        if (const ApplicationProprietes* appliquer = ApplicationDe(nom); appliquer && !proprietes.isEmpty())
            (*appliquer)(s->widget(), proprietes);
        AmenerCadreEnVue(s);
        return s->widget();
    }
    const FabriqueFenetre* fabrique = FabriqueDe(nom);
    if (!fabrique) return nullptr;
    QWidget* fenetre = nullptr;
    try {
        fenetre = (*fabrique)(m_ctx, proprietes);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "%s : %s\n", qPrintable(nom), ex.what());
        MontrerMessage(this, m_ctx, kMsgErreurInterne);
        return nullptr;
    }
    if (!fenetre) return nullptr;
    // This is the name sousFenetre searches for. Without it, the next request would build a second
    // window.
    fenetre->setObjectName(nom);
    // A closed window is destroyed, so the next request builds it afresh from the context.
    fenetre->setAttribute(Qt::WA_DeleteOnClose);
    InstallerFenetreFille(m_zone, fenetre);
    return fenetre;
}

bool LesMenus::fermerFenetre(QWidget* fenetre) { return FermerParLeProgramme(fenetre); }

// Closes the child windows one by one and returns true only when none is left. During an edit it
// returns false at once, without a message. A caller must stop on false, as some children are then
// still open and may show the dossier or year about to change.
bool LesMenus::FermerFenetresFilles()
{
    if (m_ctx.SaisieEnCours != 0) return false;
    // The active child first, again and again. A window that stays open ends
    // the loop: the command stops there, before it changes anything, rather
    // than go on beside a window of the dossier or year it leaves.
    for (;;) {
        // The active window can be null while children exist; the last of the list is then taken,
        // so that the loop still moves on.
        QMdiSubWindow* s = m_zone->activeSubWindow();
        if (!s) {
            const QList<QMdiSubWindow*> liste = m_zone->subWindowList();
            if (liste.isEmpty()) return true;
            s = liste.last();
        }
        QWidget* fenetre = s->widget();
        // Read before the closing, since the window may be gone afterwards.
        const QString titre = fenetre ? fenetre->windowTitle() : s->windowTitle();
        if (FermerParLeProgramme(fenetre ? fenetre : s)) continue;
        AmenerCadreEnVue(s);
        AfficherErreur(this, m_ctx, ErreurHP2(kHp2FenetreResteeOuverte, {titre.toStdString()}));
        return false;
    }
}

void LesMenus::QuitterApplication()
{
    if (m_terminee) return;
    // Set before anything else: the dialogs below run event loops of their own, and a second call
    // or a close event arriving meanwhile must find the ending under way.
    m_terminee = true;
    ouvrirModal(procedures::RegrouperNotes, {}, true);
    // Settings that could not be written are said before the program ends:
    // the next start would otherwise find the old ones without a word.
    Resultat annulation;
    if (Resultat r = TerminerApplication(m_ctx, &annulation)) AfficherErreur(this, m_ctx, *r);
    // A roll-back that the exit could not make either: the user must know
    // what the next start may find.
    if (annulation) AfficherErreur(this, m_ctx, *annulation);
    // demarrer sets 1 instead when the start is refused.
    m_codeSortie = 0;
    QCoreApplication::exit(0);
}

// To be called after each load or refusal of a year. It stores the four flags, so that a later
// actualiserDisponibilite can apply them without working them out again, then greys the entries,
// writes the caption and opens the dashboard if the state asks for it.
void LesMenus::ActualiserMenusExercice()
{
    const EtatMenusExercice etat = EtatMenusDeLExercice(m_ctx);
    // The indexes are those of kEntreesExercice: 0 is Validation_Exercice, 1 Validation_Ecritures,
    // 2 Ouverture_Exercice and 3 La_Cloture.
    m_etatExercice[0] = etat.validationExercice;
    m_etatExercice[1] = etat.validationEcritures;
    m_etatExercice[2] = etat.ouvertureExercice;
    m_etatExercice[3] = etat.cloture;
    appliquerDisponibilite();
    // Whenever a dossier or year has just been loaded, or refused, the
    // caption names them, or says that no year is open.
    if (!m_ctx.SuffixeDossier.empty()) AfficherTitreFenetrePrincipale();
    if (etat.tableauDeBord) amenerAuPremierPlan(QStringLiteral("LExercice"));
}

void LesMenus::AfficherTitreFenetrePrincipale()
{
    const TitresFenetrePrincipale titres = TitresDeLaFenetrePrincipale(m_ctx);
    setWindowTitle(QString::fromStdString(titres.fenetre));
    const QString configuration = QString::fromStdString(titres.configuration);
    for (const char* nom : {"configuration_dossier_0", "configuration_dossier_1", "configuration_dossier_2"})
        action(QString::fromLatin1(nom))->setText(configuration);
}

// Leaves the current dossier and opens another. The children close first, while their dossier is
// still open; if one refuses, nothing has changed. An error in closing the dossier is shown but
// does not stop the change.
void LesMenus::changerDeDossier(bool sauvegarder)
{
    if (!FermerFenetresFilles()) return;
    if (Resultat r = FermerDossier(m_ctx)) AfficherErreur(this, m_ctx, *r);
    ProprietesFenetre proprietes;
    if (sauvegarder) proprietes.insert(QStringLiteral("Sauvegarder"), true);
    // The dialog is left only by opening a dossier or by its "Quitter",
    // which the user has confirmed: the program then ends, as at the start.
    const bool ouvert = ouvrirModal(procedures::ChoixSuffixe, proprietes);
    // The program may have been ended while the dialog was open; nothing more may then be loaded.
    if (m_terminee) return;
    if (!ouvert) {
        QuitterApplication();
        return;
    }
    setWindowTitle(QString::fromStdString(droiteSansBlancs(m_ctx.DossierCourant.Nom)));
    choisirExercice();
    ActualiserMenusExercice();
}

void LesMenus::changerDExercice()
{
    if (!FermerFenetresFilles()) return;
    // The files are closed before the choice, and the dossier stays the same. From here the old
    // year is left, even if no new one is chosen.
    FermerFichiers(m_ctx);
    choisirExercice();
    ActualiserMenusExercice();
}

void LesMenus::choisirExercice()
{
    // Without a registered dialog the context is left as it is, and a year already loaded is not
    // forgotten.
    if (!ProcedureEnregistree(procedures::ChoixExercice)) return;
    // A year refused (damaged files, the dialog left by Esc) leaves none
    // loaded: nothing of the year before it, nor of its commercial dossier,
    // stays for a window to show or a file name to take.
    if (!ouvrirModal(procedures::ChoixExercice) || !ExerciceCharge(m_ctx)) OublierExercice(m_ctx);
}

// Starts the program once the window is built: it shows the window, initialises the context, then
// asks for the dossier and the year. False means the program must end, with m_codeSortie as its
// code. The window is shown first so that the messages and dialogs have a visible parent.
bool LesMenus::demarrer()
{
    m_chargee = false;
    // Centred at its size; maximised on a screen too small for it.
    const QRect ecran = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    // The real frame is not known before the window is shown, so an estimated height is added to
    // that of the contents.
    if (width() > ecran.width() || height() + kHauteurCadreEstimee > ecran.height()) {
        showMaximized();
    } else {
        // The centre of a 1280 by 800 screen is (639, 399), so a window 1000 wide starts at 139.
        move(ecran.center() - QPoint(width() / 2, (height() + kHauteurCadreEstimee) / 2));
        show();
    }
    if (Resultat r = InitialiserApplication(m_ctx)) {
        // The lock refused: the message read without writing anything. Any
        // other end (settings that cannot be read) is said with its words.
        if (r->message == kMsgProgrammeDejaLance) MontrerMessageFin(this, m_ctx, r->message);
        else AfficherErreur(this, m_ctx, *r);
        // With the program marked as ended, closeEvent accepts without asking anything.
        m_terminee = true;
        m_codeSortie = 1;
        return false;
    }
    // What the start-up found on its way (a damaged settings file set aside,
    // a file that could not be written), said before anything is asked.
    for (const Erreur& avis : std::exchange(m_ctx.AvisEnAttente, {})) AfficherErreur(this, m_ctx, avis);
    m_panneau1->setText(QString::fromStdString(TexteMessage(m_ctx, 55, "", "")));
    if (m_ctx.SuffixeDossier.empty()) MontrerMessage(this, m_ctx, kMsgAucunDossier);
    if (ProcedureEnregistree(procedures::ChoixSuffixe)) {
        const bool ouvert = ouvrirModal(procedures::ChoixSuffixe);
        if (m_terminee) return false;
        // Refusing to choose a dossier ends the program, as in changerDeDossier.
        if (!ouvert) {
            QuitterApplication();
            return false;
        }
    }
    choisirExercice();
    if (m_terminee) return false;
    ActualiserMenusExercice();
    m_barreLaterale->definirBarreIconesVisible(m_barreOutils->isVisible());
    m_chargee = true;
    // The window was often activated while the dialogs above ran, and premiereActivation returned
    // because m_chargee was false. No new activation may come, so the call is made again here.
    if (isActiveWindow()) premiereActivation();
    return true;
}

// Shows the tips once per run, when the window has been both loaded and activated, in whichever
// order. m_activee is set even when the option is off, so a box ticked later takes effect at the
// next start.
void LesMenus::premiereActivation()
{
    if (m_activee || !m_chargee) return;
    m_activee = true;
    if (AstuceAuDemarrage(m_ctx)) amenerAuPremierPlan(QStringLiteral("FrmAstuces"));
}

// Each test here can keep the program running: an edit under way, a "no" to the question, a child
// window that stays open. Only after all three is the event accepted and the program ended. Once
// m_terminee is set the close passes straight through, without a second question.
void LesMenus::closeEvent(QCloseEvent* event)
{
    if (m_terminee) {
        event->accept();
        return;
    }
    if (m_ctx.SaisieEnCours != 0) {
        event->ignore();
        return;
    }
    const QString titre = QString::fromStdString(m_ctx.TitreApplication);
    if (!DemanderOuiNon(this, m_ctx, QStringLiteral("Quitter ") + titre, QMessageBox::Question, false)) {
        event->ignore();
        return;
    }
    // The windows close as the program closes them, their edits saved; one
    // that stays open keeps the program running.
    if (!FermerFenetresFilles()) {
        event->ignore();
        return;
    }
    event->accept();
    QuitterApplication();
}

void LesMenus::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    ImposerTailleMinimale(this, kLargeurMinimale, kHauteurMinimale);
    placerBoutonSortie();
    // The limit is held in twips, so the width is converted at 15 to the pixel.
    const int largeurTwips = width() * 15;
    if (largeurTwips < kLargeurBarreLaterale) {
        m_barreLaterale->hide();
    } else {
        // A seventh of the window, but at least 1800 twips. Taken as 120 pixels, a width of 1050
        // gives 150, and a width of 700 gives 120 instead of 100.
        m_barreLaterale->setFixedWidth(std::max(width() / 7, PixelsTwips(1800)));
        m_barreLaterale->show();
    }
}

QSize LesMenus::tailleParDefaut() const
{
    // The area is what is left of the window once the menus, the toolbar, the
    // status bar and the side bar (a seventh of the width) have their share.
    const int cadreZone = 2 * m_zone->frameWidth();
    const QSize zone = QSize(PixelsTwips(kLargeurZoneParDefaut), PixelsTwips(kHauteurZoneParDefaut));
    const int largeurSansBarre = zone.width() + cadreZone;
    // The side bar takes a seventh, so the area has six sevenths: an area of 900 pixels needs 900
    // * 7 / 6 + 1 = 1051, of which 150 go to the bar and 901 remain. The second value covers the
    // bar's least width: for 600, the first gives 701, the second 720, and the larger is kept.
    const int largeur = std::max(largeurSansBarre * 7 / 6 + 1, largeurSansBarre + PixelsTwips(1800));
    const int hauteur = zone.height() + cadreZone + menuBar()->sizeHint().height()
                        + m_barreOutils->sizeHint().height() + statusBar()->sizeHint().height();
    return {std::max(largeur, PixelsTwips(kLargeurBarreLaterale)), std::max(hauteur, PixelsTwips(kHauteurMinimale))};
}

void LesMenus::placerBoutonSortie()
{
    QToolButton* sortie = m_boutons.value(QStringLiteral("LaSortie"));
    // The toolbar can be resized before the button exists.
    if (!sortie) return;
    sortie->adjustSize();
    const int y = std::max(0, (m_barreOutils->height() - sortie->height()) / 2);
    // right() is the last pixel inside the rectangle, hence the 1. The position depends on the
    // width of the strip, so it is worked out again each time the strip or the window changes
    // size.
    sortie->move(m_barreOutils->contentsRect().right() + 1 - PixelsTwips(600), y);
}

void LesMenus::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The same event comes when the window loses activation, so isActiveWindow() sorts the two.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) premiereActivation();
}

// Serves the toolbar strip, the background of the area and, through the application, the keys of
// each widget. Returning true stops the event there; whatever is not recognised goes on to the
// base class.
bool LesMenus::eventFilter(QObject* objet, QEvent* event)
{
    if (objet == m_barreOutils && event->type() == QEvent::Resize) placerBoutonSortie();
    // The strip is compared first: it is filtered from construireBarreOutils on, before m_zone is
    // made, and the short circuit keeps m_zone from being read for it.
    if ((objet == m_barreOutils || objet == m_zone->viewport()) && event->type() == QEvent::MouseButtonPress) {
        auto* souris = static_cast<QMouseEvent*>(event);
        // Only a press on the empty background or strip itself: a press in a
        // child window (a preview) or on a button that nothing took comes up
        // here too, and belongs to that window.
        const auto* fond = static_cast<QWidget*>(objet);
        if (souris->button() == Qt::RightButton && !fond->childAt(souris->position().toPoint())) {
            menu(QStringLiteral("LesEcritures"))->popup(souris->globalPosition().toPoint());
            return true;
        }
    }
    // The menu shortcuts act in every child window, even where a line edit
    // would take the key for itself (Ctrl+C, Ctrl+A...). Modal dialogs and
    // other top-level windows keep their keys.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(objet);
        // A child window of the area has the main window as its window(), a dialog has itself.
        // This is what leaves the dialogs their keys.
        if (widget && widget->window() == this) {
            auto* touche = static_cast<QKeyEvent*>(event);
            const QKeySequence sequence(touche->keyCombination());
            for (QAction* a : m_actions) {
                if (a->shortcut().isEmpty() || a->shortcut() != sequence) continue;
                if (event->type() == QEvent::ShortcutOverride) {
                    // Taken as a key press, which runs the entry below.
                    event->accept();
                    return true;
                }
                // A greyed entry still takes its key: trigger() then does nothing, and the key
                // does not reach the field.
                a->trigger();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(objet, event);
}
