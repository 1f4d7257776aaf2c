/*
 * Builds the dashboard and turns clicks into opened windows or keystrokes sent to the main window.
 * The constructor creates the widgets and fills the state list, which is not refilled later;
 * actualiser refills the two other lists at each activation. ajouterLigne writes a key into a
 * hidden column of their rows, and cliquerDonnees and cliquerComptes read it back to choose what
 * opens. Status 66 is raised by actualiser and lowered on deactivation and on closing. Grid widths
 * are in twips and widget sizes in pixels, hence the conversions.
 */
#include "reports/ui/l_exercice.h"

#include "common/texte.h"
#include "ledger/ui/fenetres_plan.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/fenetre_fille.h"
#include "platform/fenetres.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "platform/outils_grille.h"
#include "platform/passage_fenetres.h"
#include "platform/taille_minimale.h"
#include "platform/touches_fenetre.h"
#include "reports/indicateurs_exercice.h"
#include "reports/ui/outils_balances.h"
#include "storage/contexte.h"
#include "storage/passage.h"

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QCheckBox>
#include <QScrollBar>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

// The same colour as the heading rows painted by FormaterLigneRubrique; change both together.
const QColor kBleu(116, 178, 255);

QString q(const std::string& s) { return QString::fromStdString(s); }

Grille* nouvelleListe(QWidget* parent, const char* nom, const QString& accessible)
{
    auto* g = new Grille(parent);
    g->setObjectName(nom);
    g->setAccessibleName(accessible);
    g->DefinirRechercheAuClavier(false);
    g->DefinirQuadrillage(0);
    g->horizontalHeader()->hide();
    return g;
}

// nom is the object name of the button and also the string cliquerBouton compares, so renaming an
// entry here without changing it there leaves a button that does nothing.
struct Bouton {
    const char* nom;
    const char* image;
    const char* texte;
    int groupe;   // 0 "Compta", 1 "Gestion associative", 2 "Ventes"
};
// Inside a group the buttons appear in the order of this table. The first entry of group 0 becomes
// boutons.front(), which receives the focus after a refresh.
constexpr Bouton kBoutons[] = {
    {"Cmd_saisie_ecritures", "IconeSaisie", "Saisie des écritures", 0},
    {"Cmd_Saisie_Achats", "Icone_Achats", "Saisie des achats", 0},
    {"Cmd_consulter_comptes", "IconeGrandLivre", "Consulter les comptes", 0},
    {"Cmd_balance", "Icone_Balance", "Balance", 0},
    {"Cmd_soldes", "Icone_Soldes", "Soldes des comptes", 0},
    {"Cmd_saisie_membres", "Icone_Homme", "Membres - donateurs", 1},
    {"cmd_saisie_dons", "IconeDonsManuels", "Dons et cotisations", 1},
    {"Cmd_Repertoire", "IconeRepertoire", "Répertoire", 1},
    {"Cmd_saisie_factures", "IconeFacture", "Factures", 2},
    {"Cmd_saisie_commandes", "IconeCommande", "Commandes", 2},
};

} // namespace

LExercice::LExercice(Contexte& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName("LExercice");
    setWindowTitle(q(TitreIndicateurs(ctx)));
    setAutoFillBackground(true);
    QPalette fond = palette();
    fond.setColor(QPalette::Window, kBleu);
    setPalette(fond);
    Feuille_PopUpMenus* menus = Feuille_PopUpMenus::instance();

    TList_Etat_Exercice = nouvelleListe(this, "TList_Etat_Exercice", "Données de l'exercice");
    TList_Etat_Exercice->DefinirNombreColonnes(3);
    TList_Etat_Exercice->DefinirCleColonne(1, "Code");
    TList_Etat_Exercice->DefinirLargeurColonne(2, 1200);
    TList_Etat_Exercice->DefinirAlignementColonne(2, Qt::AlignCenter);
    TList_Etat_Exercice->MasquerColonne(3);
    ListeDonnees = nouvelleListe(this, "ListeDonnees", "Données du dossier");
    ListeDonnees->DefinirNombreColonnes(3);
    ListeDonnees->DefinirLargeurColonne(1, 700);
    ListeDonnees->DefinirAlignementColonne(1, Qt::AlignRight | Qt::AlignVCenter);
    // The hidden third column carries the key that cliquerDonnees reads.
    ListeDonnees->MasquerColonne(3);
    TList_Comptes = nouvelleListe(this, "TList_Comptes", "Indicateurs de l'exercice");
    TList_Comptes->DefinirNombreColonnes(5);
    TList_Comptes->DefinirCleColonne(1, "Code");
    TList_Comptes->DefinirLargeurColonne(1, 1000);
    TList_Comptes->DefinirLargeurColonne(3, 1400);
    // The reference text is the largest entry amount with a minus sign, so the column can be sized
    // before any row exists.
    DimensionnerColonneMontant(*TList_Comptes, 3, TexteMontantDeReference(ctx, true));
    TList_Comptes->DefinirAlignementColonne(3, Qt::AlignRight | Qt::AlignVCenter);
    // Column 4 carries the key that cliquerComptes reads.
    TList_Comptes->MasquerColonne(4);
    TList_Comptes->MasquerColonne(5);
    for (Grille* g : {TList_Etat_Exercice, ListeDonnees, TList_Comptes}) {
        // The filter is what lets Enter in a list reach this window; see eventFilter.
        g->installEventFilter(this);
        connect(g, &Grille::dispositionChangee, this, &LExercice::ajusterColonnes);
    }
    // Ctrl+K anywhere in the window copies the key figures.
    AjouterToucheFenetre(*this, EstCtrlK, [this] {
        int touche = Qt::Key_K;
        ExporterListe(m_ctx, *TList_Comptes, touche, 3, windowTitle(), true, false);
    });

    Check_demarrage = new QCheckBox("Afficher au démarrage - Toujours afficher", this);
    Check_demarrage->setObjectName("Check_demarrage");
    // The second character of OptionsDemarrage decides: "ON" unticks the box, while an empty
    // string or "O" leaves it ticked. The toggled signal is connected further down, so this call
    // does not write the option back.
    Check_demarrage->setChecked(!(ctx.OptionsDemarrage.size() >= 2 && ctx.OptionsDemarrage[1] == 'N'));
    OK = new QPushButton("&Fermer", this);
    OK->setObjectName("OK");

    Picture1 = new QWidget(this);
    Picture1->setObjectName("Picture1");
    Picture1->setAutoFillBackground(true);
    Picture1->setPalette(fond);
    auto* panneau = new QVBoxLayout(Picture1);
    // The window's own margin and spacing already part the panel from the lists.
    const QMargins marges = panneau->contentsMargins();
    panneau->setContentsMargins(0, marges.top(), 0, marges.bottom());
    const char* groupes[] = {"Compta", "Gestion associative", "Ventes"};
    for (int g = 0; g < 3; ++g) {
        auto* titre = new QLabel(groupes[g], Picture1);
        QFont gras = titre->font();
        gras.setBold(true);
        titre->setFont(gras);
        panneau->addWidget(titre);
        for (const Bouton& b : kBoutons) {
            if (b.groupe != g) continue;
            auto* bouton = new QPushButton(b.texte, Picture1);
            bouton->setObjectName(b.nom);
            bouton->setAutoDefault(false);
            if (menus) bouton->setIcon(menus->icone(b.image));
            connect(bouton, &QPushButton::clicked, this, [this, nom = QString(b.nom)] { cliquerBouton(nom); });
            panneau->addWidget(bouton);
            boutons.push_back(bouton);
        }
    }
    panneau->addStretch();

    auto* gauche = new QVBoxLayout;
    gauche->addWidget(TList_Etat_Exercice);
    gauche->addWidget(ListeDonnees, 1);
    auto* milieu = new QVBoxLayout;
    milieu->addWidget(TList_Comptes, 1);
    auto* bas = new QHBoxLayout;
    bas->addWidget(Check_demarrage);
    bas->addStretch();
    bas->addWidget(OK);
    milieu->addLayout(bas);
    auto* principal = new QHBoxLayout(this);
    principal->addLayout(gauche, 4);
    principal->addLayout(milieu, 5);
    principal->addWidget(Picture1);

    // The frame closes with the window; Escape presses the cancel button.
    DefinirBoutonAnnuler(this, OK);
    connect(OK, &QPushButton::clicked, this, &QWidget::close);
    connect(Check_demarrage, &QCheckBox::toggled, this, [this](bool coche) {
        // A shorter string is padded with 'O' so that index 1 exists: from an empty string,
        // unticking gives "OO" and then "ON".
        if (m_ctx.OptionsDemarrage.size() < 2) m_ctx.OptionsDemarrage.resize(2, 'O');
        m_ctx.OptionsDemarrage[1] = coche ? 'O' : 'N';
    });
    // Only column 2 reacts here; the count in column 1 does not.
    connect(ListeDonnees, &Grille::clicCellule, this, [this](int colonne, int ligne) {
        if (colonne == 2) cliquerDonnees(ligne);
    });
    // The signal gives the column first, cliquerComptes takes the row first.
    connect(TList_Comptes, &Grille::clicCellule, this, [this](int colonne, int ligne) { cliquerComptes(ligne, colonne); });
    remplirEtat();
    // As high as the main window's client area, centred in it.
    resize(PixelsTwips(14000), PixelsTwips(7500));
    DefinirTailleFenetre(this, {14000, 0, 0, 0, false, true});
}

void LExercice::remplirEtat()
{
    Grille& g = *TList_Etat_Exercice;
    g.Vider();
    // A year whose opening was refused is not loaded: nothing of it is shown.
    if (!ExerciceCharge(m_ctx)) return;
    const auto etat = EtatExercice(m_ctx);
    for (std::size_t i = 0; i < etat.size(); ++i) {
        g.AjouterLigne(q(etat[i].first) + '\t' + q(etat[i].second));
        // The first pair is the heading of the list. The formatting applies to the last row added,
        // so it must come before the next AjouterLigne.
        if (i == 0) FormaterLigneRubrique(g);
        g.DefinirHauteurLigne(g.DerniereLigneAjoutee(), 300);
    }
    // "Exercice du ... validé jusqu'au" and its date show whole: the list is
    // at least as wide as its texts and the value column.
    const int texte = g.LargeurContenuColonne(1);
    // 1200 is the width the constructor gives to column 2. The frame is already in pixels, so it
    // is added after the conversion.
    g.setMinimumWidth(PixelsDeTwips(texte + 1200) + 2 * g.frameWidth());
    ajusterColonnes();
}

// The comptes flag chooses the layout: code, label, amount and key for TList_Comptes, or code,
// label and key for ListeDonnees. It must match the grid passed in, otherwise the key lands in a
// column the click handlers do not read.
void LExercice::ajouterLigne(Grille& g, const LigneTableau& l, bool comptes)
{
    Feuille_PopUpMenus* menus = Feuille_PopUpMenus::instance();
    if (l.genre == LigneTableau::Genre::Titre) {
        // A heading row gets an empty first cell and no key, so following it opens nothing.
        g.AjouterLigne('\t' + q(l.libelle));
        FormaterLigneRubrique(g);
        return;
    }
    QString montant;
    // A row without an amount keeps an empty cell instead of showing zero.
    if (l.montant) montant = q(TexteMontantDevise(m_ctx, *l.montant, "###,###,##0.00"));
    if (comptes) g.AjouterLigne(q(l.code) + '\t' + q(l.libelle) + '\t' + montant + '\t' + q(l.cle));
    else g.AjouterLigne(q(l.code) + '\t' + q(l.libelle) + '\t' + q(l.cle));
    const int ligne = g.DerniereLigneAjoutee();
    g.DefinirHauteurLigne(ligne, l.hauteur);
    // The link marks matter beyond their look: cliquerComptes ignores a cell that is not a link,
    // whereas cliquerDonnees goes by the key alone.
    if (l.lienCode) FormaterLien(g, 1);
    if (l.lienLibelle) FormaterLien(g, 2);
    if (!l.image.empty() && menus)
        g.DefinirImage(comptes ? 1 : 2, ligne, menus->image(q(l.image)).scaled(16, 16, Qt::KeepAspectRatio),
                       comptes ? Qt::AlignCenter : Qt::AlignRight);
}

void LExercice::actualiser()
{
    IndiquerStatut(m_ctx, 66, true);
    // With no year loaded both lists are emptied, so figures of a year shown earlier do not stay
    // on screen.
    if (!ExerciceCharge(m_ctx)) {
        ListeDonnees->Vider();
        TList_Comptes->Vider();
        return;
    }
    ListeDonnees->SuspendreAffichage();
    ListeDonnees->Vider();
    for (const LigneTableau& l : DonneesDossier(m_ctx)) ajouterLigne(*ListeDonnees, l, false);
    ListeDonnees->ReprendreAffichage();

    std::vector<LigneTableau> lignes;
    // The result is kept and shown near the end, after the list has been filled with whatever rows
    // came back and the layout is settled.
    const Resultat r = IndicateursComptes(m_ctx, lignes);
    TList_Comptes->SuspendreAffichage();
    TList_Comptes->Vider();
    for (const LigneTableau& l : lignes) ajouterLigne(*TList_Comptes, l, true);
    TList_Comptes->ReprendreAffichage();
    DimensionnerColonneMontant(*TList_Comptes, 3, TexteMontantDeReference(m_ctx, true));
    // The labels show whole: the list is at least as wide as the longest and
    // the other columns.
    const int libelles = TList_Comptes->LargeurContenuColonne(2);
    // The label width and the other columns are added in twips and converted once; the frame and
    // the scroll bar are pixel values added afterwards.
    TList_Comptes->setMinimumWidth(PixelsDeTwips(libelles + TList_Comptes->LargeurAutresColonnes(2))
                                   + 2 * TList_Comptes->frameWidth()
                                   + TList_Comptes->verticalScrollBar()->sizeHint().width());
    // Beside the two other lists and the panel of buttons, never under them.
    AgrandirSelonContenu(this);
    ajusterColonnes();
    if (Picture1->isEnabled() && isVisible() && !boutons.empty()) boutons.front()->setFocus();
    if (r) AfficherErreur(this, m_ctx, *r);
    // The tip of the day stays alone on screen.
    if (HoteFenetres* hote = HotePrincipal())
        if (hote->fenetreOuverte("FrmAstuces")) close();
}

void LExercice::ouvrir(const QString& nom)
{
    if (HoteFenetres* hote = HotePrincipal()) hote->amenerAuPremierPlan(nom);
}

// False when the code is empty or there is no main window to receive it.
bool LExercice::envoyerTouches(const QString& code)
{
    if (code.isEmpty()) return false;
    HoteFenetres* hote = HotePrincipal();
    return hote && hote->envoyerTouches(code);
}

void LExercice::cliquerDonnees(int ligne)
{
    // Rows are numbered from 1; a smaller number, as when no row is selected, is ignored.
    if (ligne < 1) return;
    const QString cle = ListeDonnees->Texte(3, ligne);
    if (cle.isEmpty()) return;
    // A key found here names the window to bring forward. ART and RF have their own branches
    // below, and whatever remains is sent as keystrokes.
    static const QHash<QString, QString> fenetres = {
        {"ECR", "Liste_Ecritures"},   {"LCG", "ListeDesComptesG"},   {"LCA", "ListeDesComptesA"},
        {"LSC", "ListeDesSecteurs"},  {"JRN", "ListeDesJournaux"},   {"BDG", "FrmListeBudgets"},
        {"IMMO", "ListeImmobilisations"}, {"SYN", "ImpressSynthese"}, {"REP", "Frm_Repertoire"},
    };
    if (fenetres.contains(cle)) ouvrir(fenetres.value(cle));
    else if (cle == "ART") ouvrirFenetre(NomFenetre::RechercheArticle, DemandeFenetre{m_ctx, this});
    else if (cle == "RF") {
        // This window opens only while SaisieEnCours is 0.
        if (m_ctx.SaisieEnCours == 0) ouvrir("GestionRF");
    } else envoyerTouches(cle);
}

void LExercice::cliquerComptes(int ligne, int colonne)
{
    if (ligne < 1 || !TList_Comptes->EstLien(colonne, ligne)) return;
    const QString cle = TList_Comptes->Texte(4, ligne);
    if (!cle.isEmpty()) {
        bool numerique = false;
        cle.toLongLong(&numerique);
        // A key that reads as a number is an account: 411000 would go to Grand_LivreEcr, while
        // <SCL> fails the conversion and is looked up in the table.
        if (numerique) {
            // The account travels in CommandeFeuille, so it must be set before the window is
            // opened.
            m_ctx.CommandeFeuille = cle.toStdString();
            ouvrirFenetre(NomFenetre::Grand_LivreEcr, DemandeFenetre{m_ctx, this});
        } else {
            static const QHash<QString, QString> fenetres = {
                {"<SCL>", "SoldeClients"},         {"<RFM>", "RecapitulatifVentesMois"},
                {"<CNS>", "CotisationsNonSoldees"}, {"<FNS>", "FacturesNonSoldees"},
                {"<BAL_A>", "BalanceA"},
            };
            if (fenetres.contains(cle)) ouvrir(fenetres.value(cle));
        }
    }
    // The selection is dropped once a link has been handled; a row refused at the top keeps its
    // own.
    TList_Comptes->SelectionnerLigne(-1);
}

// Buttons listed in the table send the keystrokes of a main window command; the others open their
// window directly. A name found in neither does nothing.
void LExercice::cliquerBouton(const QString& nom)
{
    static const QHash<QString, QString> touches = {
        {"Cmd_saisie_ecritures", "^e"}, {"Cmd_consulter_comptes", "{F7}"}, {"Cmd_balance", "{F6}"},
        {"Cmd_soldes", "{F5}"},         {"cmd_saisie_dons", "^d"},          {"Cmd_saisie_factures", "^f"},
        {"Cmd_saisie_commandes", "^c"},
    };
    if (touches.contains(nom)) {
        envoyerTouches(touches.value(nom));
    } else if (nom == "Cmd_Saisie_Achats") {
        if (m_ctx.SaisieEnCours != 0) return;
        // The check runs when a procedure is registered under that name. The purchases window is
        // opened afterwards in both cases.
        if (const ProcedureFenetre* verifier = ProcedureDe(procedures::VerifierConfigurationAchats))
            (*verifier)(m_ctx, this, {});
        ouvrir("Frm_Achats");
    } else if (nom == "Cmd_saisie_membres") {
        if (m_ctx.SaisieEnCours == 0) ouvrir("Gestion_donateurs");
    } else if (nom == "Cmd_Repertoire") {
        ouvrir("Frm_Repertoire");
    }
}

bool LExercice::eventFilter(QObject* objet, QEvent* e)
{
    // Enter follows the link of the selected row, as a click on it would.
    if (e->type() == QEvent::KeyPress) {
        const int touche = static_cast<QKeyEvent*>(e)->key();
        if (touche == Qt::Key_Return || touche == Qt::Key_Enter) {
            if (objet == ListeDonnees) {
                cliquerDonnees(ListeDonnees->LigneSelectionnee());
                return true;
            }
            if (objet == TList_Comptes) {
                const int ligne = TList_Comptes->LigneSelectionnee();
                // Enter gives no column, so the code column is taken if it is a link and the label
                // otherwise. cliquerComptes tests the link again, so a row with neither is
                // ignored.
                cliquerComptes(ligne, TList_Comptes->EstLien(1, ligne) ? 1 : 2);
                return true;
            }
        }
    }
    return QWidget::eventFilter(objet, e);
}

void LExercice::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    ajusterColonnes();
}

void LExercice::ajusterColonnes()
{
    // Column 2 gets what the other columns leave, but at least 600: a viewport of 6000 twips with
    // 2400 taken gives 3600, and with 5700 taken it gives 600 instead of 300. A difference of one
    // pixel or less is ignored, so rounding between the units does not cause a new width.
    auto ajuster = [](Grille* g, int autres) {
        const int voulu = std::max(600, int(TwipsDePixels(g->viewport()->width())) - autres);
        if (std::abs(g->LargeurColonne(2) - voulu) > kTwipsParPixel) g->DefinirLargeurColonne(2, voulu);
    };
    // The labels take what the number and the amount leave.
    ajuster(TList_Comptes, TList_Comptes->LargeurAutresColonnes(2));
    ajuster(ListeDonnees, 1000);
    // The largest of three widths: the 600 minimum, the viewport less the 1200 of the value
    // column, and the longest text, which is therefore not cut even in a narrow list.
    const int etat = std::max({600, int(TwipsDePixels(TList_Etat_Exercice->viewport()->width())) - 1200,
                               TList_Etat_Exercice->LargeurContenuColonne(1)});
    if (std::abs(TList_Etat_Exercice->LargeurColonne(1) - etat) > kTwipsParPixel)
        TList_Etat_Exercice->DefinirLargeurColonne(1, etat);
}

void LExercice::activer(bool actif)
{
    if (actif) actualiser();
    else IndiquerStatut(m_ctx, 66, false);
}

void LExercice::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Outside the MDI area the window follows its own Qt activation; otherwise the callback given
    // to SuivreActivation in showEvent calls activer.
    if (e->type() == QEvent::ActivationChange && HorsZoneMdi(this)) activer(isActiveWindow());
}

void LExercice::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    SuivreActivation(this, [this](bool actif) { activer(actif); });
    // Outside the MDI area the lists are filled on showing, without waiting for an activation
    // event.
    if (HorsZoneMdi(this)) actualiser();
}

void LExercice::closeEvent(QCloseEvent* e)
{
    // Lowered here as well, so that closing does not depend on a deactivation coming first.
    IndiquerStatut(m_ctx, 66, false);
    QWidget::closeEvent(e);
}
