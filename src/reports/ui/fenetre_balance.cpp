/*
 * Provides the common part of the balance windows: an account grid, a print preview, two month
 * boxes and a side panel, with titles, sizes and the windows to open taken from m_genre. A window
 * built on it fills the month boxes with remplirMois, lays itself out with disposer and names its
 * amount columns with definirColonnesMontants. A double click or the row menu puts the text of
 * column 1 into the shared CommandeFeuille before opening another window, so that field must be
 * set first and cleared when no window is opened.
 */
#include "reports/ui/fenetre_balance.h"

#include "ledger/ui/fenetres_plan.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/apercu_impression.h"
#include "platform/document_impression.h"
#include "platform/fenetre_fille.h"
#include "platform/fenetres_apercu.h"
#include "platform/grille.h"
#include "platform/outils_grille.h"
#include "platform/passage_fenetres.h"
#include "platform/taille_minimale.h"
#include "platform/touches_fenetre.h"
#include "reports/ui/outils_balances.h"
#include "storage/contexte.h"
#include "storage/enr_ecriture.h"
#include "storage/passage.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

FenetreBalance::FenetreBalance(Contexte& ctx, Genre genre, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_document(new DocumentImpression(this)), m_genre(std::move(genre))
{
    setObjectName(m_genre.nom);
    setWindowTitle(m_genre.titre);
    // The pop-up sheet may not be loaded yet; the window then simply has no icons.
    const Feuille_PopUpMenus* menus = Feuille_PopUpMenus::instance();
    if (menus) setWindowIcon(menus->icone("Icone_Balance"));

    ListeComptes = new Grille(this);
    ListeComptes->setObjectName("ListeComptes");
    ListeComptes->setAccessibleName(m_genre.titre);
    ListeComptes->DefinirRechercheAuClavier(false);

    VSPrinter1 = new ApercuImpression(this);
    VSPrinter1->setObjectName("VSPrinter1");
    VSPrinter1->setAccessibleName(m_genre.titreApercu);
    VSPrinter1->setToolTip("Clic droit pour exporter au format PDF.");
    VSPrinter1->DefinirDocument(m_document);
    // The preview shares the place of the grid in the layout, and a hidden widget takes no room
    // there.
    VSPrinter1->hide();

    ListeDesMoisIni = new QComboBox(this);
    ListeDesMoisIni->setObjectName("ListeDesMoisIni");
    ListeDesMoisFin = new QComboBox(this);
    ListeDesMoisFin->setObjectName("ListeDesMoisFin");
    // Another month makes the listed balances out of date, so the grid is emptied. activated is
    // emitted for a user's choice only, so remplirMois can set the indexes without emptying
    // anything.
    for (QComboBox* c : {ListeDesMoisIni, ListeDesMoisFin})
        connect(c, &QComboBox::activated, this, [this] { ListeComptes->Vider(); });

    Quitter = new QPushButton("Fermer", this);
    Quitter->setObjectName("Quitter");
    if (menus) Quitter->setIcon(menus->icone("IconeSortie"));
    // The frame closes with the window; Escape presses the cancel button.
    DefinirBoutonAnnuler(this, Quitter);
    connect(Quitter, &QPushButton::clicked, this, &QWidget::close);

    connect(ListeComptes, &Grille::doubleClicLigne, this, &FenetreBalance::ouvrirCompte);
    // Applied after doubleClicLigne is connected, so that opening an account has the same result
    // by either route.
    LiensCommeDoubleClic(*ListeComptes);
    connect(ListeComptes, &Grille::boutonSouris, this, [this](Qt::MouseButton b, int ligne, int, QPoint p) {
        if (b == Qt::RightButton) menuLigne(ligne, p);
    });
    connect(ListeComptes, &Grille::dispositionChangee, this, &FenetreBalance::ajusterColonnes);
    connect(VSPrinter1, &ApercuImpression::clicDroit, this, [this](QPoint p) {
        MenuApercu(m_ctx, this, *m_document, m_genre.titrePdf, p);
        m_ctx.CommandeFeuille.clear();
    });

    // Ctrl+K anywhere in the window copies the balance; Enter on the grid opens the account.
    AjouterToucheFenetre(*this, EstCtrlK, [this] {
        int touche = Qt::Key_K;
        // A balance without an export title of its own is exported under the window's title.
        const QString titre = m_genre.titreExport.isEmpty() ? windowTitle() : m_genre.titreExport;
        ExporterListe(m_ctx, *ListeComptes, touche, 4, titre, true, false);
    });
    EntreeCommeDoubleClic(*this, *ListeComptes);
    // The callback holds this, which is why the destructor stops the tracking before the object
    // goes.
    SuivreActivationFenetre(*this, [this](bool actif) { activer(actif); });
    resize(PixelsTwips(m_genre.largeurMin), PixelsTwips(6500));
}

FenetreBalance::~FenetreBalance() { ArreterSuiviActivation(*this); }

// Adds the periods from premiere to derniere, both included, to the two boxes, then selects the
// whole range. Entry i stands for period premiere + i: for 3 to 6, index 2 is period 5. Nothing is
// cleared first, so a second call would append to the entries.
void FenetreBalance::remplirMois(int premiere, int derniere)
{
    for (int p = premiere; p <= derniere; ++p) {
        const QString libelle = QString::fromStdString(LibellePeriode(m_ctx, p));
        ListeDesMoisIni->addItem(libelle);
        ListeDesMoisFin->addItem(libelle);
    }
    ListeDesMoisIni->setCurrentIndex(0);
    ListeDesMoisFin->setCurrentIndex(ListeDesMoisFin->count() - 1);
}

// Builds the window's layout and is meant to be called once, as a widget takes a single top-level
// layout. The widgets passed in become children of the panel; image may be null, and each
// criterion gets a label that is its buddy.
void FenetreBalance::disposer(QWidget* image, const std::vector<std::pair<QString, QWidget*>>& criteres,
                              QPushButton* consulter, QPushButton* imprimer)
{
    auto* Frame1 = new QFrame(this);
    Frame1->setObjectName("Frame1");
    auto* cadre = new QVBoxLayout(Frame1);
    if (image) {
        image->setParent(Frame1);
        cadre->addWidget(image);
    }
    for (const auto& [texte, pour] : criteres) {
        auto* l = new QLabel(texte, Frame1);
        l->setBuddy(pour);
        cadre->addWidget(l);
        cadre->addWidget(pour);
    }
    cadre->addSpacing(10);
    cadre->addWidget(consulter);
    cadre->addWidget(imprimer);
    // The stretch pushes the close button to the bottom of the panel.
    cadre->addStretch();
    auto* PictureBas = new QWidget(Frame1);
    PictureBas->setObjectName("PictureBas");
    auto* bas = new QVBoxLayout(PictureBas);
    bas->setContentsMargins(0, 0, 0, 0);
    bas->addWidget(Quitter);
    cadre->addWidget(PictureBas);

    auto* principal = new QHBoxLayout(this);
    principal->addWidget(ListeComptes, 1);
    principal->addWidget(VSPrinter1, 1);
    principal->addWidget(Frame1);
}

void FenetreBalance::ouvrirCompte(int ligne)
{
    // Row numbers below 1 are not accounts, and consultable can refuse others, such as rows that
    // have no account to open.
    if (ligne < 1 || !consultable(ligne)) return;
    m_ctx.CommandeFeuille = ListeComptes->Texte(1, ligne).toStdString();
    ouvrirFenetre(m_genre.consultation, DemandeFenetre{m_ctx, this});
}

// Shows the account menu for a row and opens the window that matches the tag. The menu is shared,
// so its captions are set for this account before it is shown and reset once it closes.
void FenetreBalance::menuLigne(int ligne, QPoint position)
{
    if (ligne < 1 || !avecMenu(ligne)) return;
    ListeComptes->SelectionnerLigne(ligne);
    Feuille_PopUpMenus& menus = Feuille_PopUpMenus::charger(m_ctx);
    m_ctx.CommandeFeuille.clear();
    const QString libelle = ListeComptes->Texte(2, ligne);
    if (QAction* a = menus.element("Consulter_Compte")) {
        a->setEnabled(consultable(ligne));
        a->setText("Consulter le compte « " + libelle + " »");
    }
    if (QAction* a = menus.element("Soldes_Compte")) a->setText("Solde du compte « " + libelle + " »");
    const QString balise = menus.afficher(menus.menu("Les_Comptes"), ListeComptes->mapToGlobal(position));
    menus.ReinitialiserMenusContextuels();
    // Set only after the menu has closed, since the field is cleared before it is shown. If
    // neither tag was chosen it is cleared again, so no later command finds this account.
    m_ctx.CommandeFeuille = ListeComptes->Texte(1, ligne).toStdString();
    if (balise == "<C>") ouvrirFenetre(m_genre.consultation, DemandeFenetre{m_ctx, this});
    else if (balise == "<S>") ouvrirFenetre(m_genre.soldes, DemandeFenetre{m_ctx, this});
    else m_ctx.CommandeFeuille.clear();
}

void FenetreBalance::definirColonnesMontants(std::initializer_list<int> colonnes)
{
    // The columns are remembered because montrerLibellesEntiers sizes them again.
    m_colonnesMontants = colonnes;
    dimensionnerMontants();
}

void FenetreBalance::dimensionnerMontants()
{
    // The width is taken from the largest entry amount with its minus sign, not from the rows, so
    // it stays the same whatever the grid contains.
    const QString reference = TexteMontantDeReference(m_ctx, -kMontantMaxEcriture, false);
    for (const int colonne : m_colonnesMontants) DimensionnerColonneMontant(*ListeComptes, colonne, reference);
}

// The amount columns are sized first, then room is asked for the widest label of column 2, and
// last the label column takes what remains; the later steps depend on the widths set before them.
void FenetreBalance::montrerLibellesEntiers()
{
    dimensionnerMontants();
    ExigerLargeurColonnes(this, *ListeComptes, 2, ListeComptes->LargeurContenuColonne(2));
    ajusterColonnes();
}

// Also runs at each change of the grid's layout, so the label column keeps filling the space left
// by the others.
void FenetreBalance::ajusterColonnes() { DonnerLeResteAuLibelle(*ListeComptes, 2, 600); }

void FenetreBalance::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    ImposerTailleMinimale(this, m_genre.largeurMin, m_genre.hauteurMin);
}

void FenetreBalance::closeEvent(QCloseEvent* e)
{
    IndiquerStatut(m_ctx, 56, false);
    QWidget::closeEvent(e);
}
