/*
 * Shows a grid of customer balances with their total, and opens other windows from a chosen row.
 * The rows come from CalculerSoldesClients and are loaded when the window becomes active with an
 * empty grid, so emptying the grid is enough to have them calculated again. Double click, link and
 * Enter all end in ouvrirReleve, while a right click selects the row and opens the pop-up menu. In
 * both paths the customer code from column 2 goes into the shared m_ctx.CommandeFeuille before the
 * target window is opened, and is cleared again if that window does not open. Column widths are
 * set in two stages: the balance column from its contents, then the others from the space left.
 */
#include "receivables/ui/solde_clients_fenetre.h"

#include "common/cp1252.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "ledger/ui/fenetres_plan.h"
#include "parties/ui/note_client.h"
#include "platform/fenetre_fille.h"
#include "platform/fenetres.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "platform/outils_grille.h"
#include "platform/passage_fenetres.h"
#include "receivables/solde_clients.h"
#include "reports/ui/outils_balances.h"
#include "storage/contexte.h"
#include "storage/enr_ecriture.h"
#include "storage/passage.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace {

const QColor kJaune(255, 233, 186);
constexpr int kStatut = 57;
QString q(const std::string& s) { return QString::fromStdString(s); }

} // namespace

SoldeClients::SoldeClients(Contexte& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName("SoldeClients");
    setWindowTitle("Solde des comptes des usagers - Dossier "
                   + q(ajusterTexte(ctx.DossierCommercialCourant.Code, 3)));

    ListeClients = new Grille(this);
    ListeClients->setObjectName("ListeClients");
    ListeClients->setAccessibleName("Soldes des comptes des usagers");
    ListeClients->DefinirNombreColonnes(6);
    // The two tabs in a row leave the third column, which holds the title (civilite), without a
    // heading; the rows must still supply six fields in this order.
    ListeClients->DefinirEntete("Type\tCode\t\tNom\tVille\tSolde");
    ListeClients->DefinirCleColonne(2, "Code");
    ListeClients->DefinirCouleurFondColonne(2, kJaune);
    ListeClients->DefinirAlignementColonne(6, Qt::AlignRight | Qt::AlignVCenter);
    ListeClients->DefinirHauteurLignesParDefaut(300);
    ListeClients->DefinirRechercheAuClavier(false);
    // The filter lets this window handle Ctrl+K and Enter before the grid receives them.
    ListeClients->installEventFilter(this);

    TotalDus = new QLabel(this);
    TotalDus->setObjectName("TotalDus");
    TotalDus->setAutoFillBackground(true);
    QPalette palette = TotalDus->palette();
    palette.setColor(QPalette::Window, kJaune);
    TotalDus->setPalette(palette);
    Sortie = new QPushButton("Fermer", this);
    Sortie->setObjectName("Sortie");
    Sortie->setDefault(true);
    if (auto* menus = Feuille_PopUpMenus::instance()) Sortie->setIcon(menus->icone("IconeSortie"));

    connect(Sortie, &QPushButton::clicked, this, &QWidget::close);
    DefinirBoutonAnnuler(this, Sortie);
    connect(ListeClients, &Grille::doubleClicLigne, this, &SoldeClients::ouvrirReleve);
    LiensCommeDoubleClic(*ListeClients);
    connect(ListeClients, &Grille::boutonSouris, this, [this](Qt::MouseButton b, int ligne, int, QPoint p) {
        if (b != Qt::RightButton || ligne < 1) return;
        ListeClients->SelectionnerLigne(ligne);
        menuClient(p);
    });
    // A typed character is looked up in the code column; when no row matches, the selection stays
    // where it is.
    connect(ListeClients, &Grille::frappe, this, [this](QChar c) {
        if (const int l = LigneCommencantPar(*ListeClients, 2, c); l > 0) ListeClients->SelectionnerLigne(l);
    });
    connect(ListeClients, &Grille::dispositionChangee, this, &SoldeClients::ajusterColonnes);
    // The callback only empties the grid: activer sees zero rows at the next activation and
    // rebuilds the list.
    enregistrerGrilleListe(this, "SoldeClients", "ListeClients", [this] { ListeClients->Vider(); });

    DefinirTailleFenetre(this, {0, 0, 9450, 3300, true, true});
    resize(PixelsDeTwips(11000), PixelsDeTwips(6000));
    dimensionnerSoldes();
}

void SoldeClients::construireListe()
{
    SoldesClients soldes;
    Resultat r;
    {
        // The wait cursor is restored before the result is tested, so an error message never
        // appears under it.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        r = CalculerSoldesClients(m_ctx, soldes);
        QApplication::restoreOverrideCursor();
    }
    if (r) {
        AfficherErreur(this, m_ctx, *r);
        // Returning before Vider keeps the previous rows and total on screen when the calculation
        // fails.
        return;
    }
    // Display is suspended while the rows are replaced; there is no return between this call and
    // ReprendreAffichage, which must follow it.
    ListeClients->SuspendreAffichage();
    ListeClients->Vider();
    for (const LigneSoldeClient& l : soldes.lignes) {
        ListeClients->AjouterLigne(q(l.type) + '\t' + q(l.code) + '\t' + q(l.civilite) + '\t' + q(l.nom) + '\t'
                                   + q(l.ville) + '\t' + q(l.solde));
        FormaterLien(*ListeClients, 2);
    }
    ListeClients->ReprendreAffichage();
    dimensionnerSoldes();   // for the balances it holds
    TotalDus->setText(q(soldes.texteTotal));
}

void SoldeClients::ouvrirReleve(int ligne)
{
    // Grid rows count from 1, so a lower number means that no row is concerned.
    if (ligne < 1) return;
    // The code travels to ListeDesFactures through the context, not as an argument. Clearing it on
    // failure keeps a later window from picking up a leftover code.
    m_ctx.CommandeFeuille = ListeClients->Texte(2, ligne).toStdString();
    if (!ouvrirFenetre("ListeDesFactures", DemandeFenetre{m_ctx, this})) m_ctx.CommandeFeuille.clear();
}

void SoldeClients::menuClient(const QPoint& position)
{
    const int ligne = ListeClients->LigneSelectionnee();
    if (ligne < 1) return;
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(m_ctx);
    QMenu* menu = f.menu(QStringLiteral("Clients"));
    if (!menu) return;
    f.PreparerMenuClient();
    // An item whose window is not in this program stays disabled.
    const std::pair<const char*, std::string_view> cibles[] = {
        {"<MD>", "Gestion_donateurs"}, {"<MC>", "Gestion_clients"},      {"<F>", NomFenetre::GestionFactures},
        {"<C>", "GestionCommandes"},   {"<D>", NomFenetre::GestionDons}, {"<R>", "ListeDesFactures"},
    };
    for (QAction* a : menu->actions()) {
        const QString balise = a->data().toString();
        if (balise == QStringLiteral("<R>")) menu->setDefaultAction(a);
        if (balise == QStringLiteral("<H>") && !FenetreEnregistree("RechercheClient")) a->setEnabled(false);
        for (const auto& [b, fenetre] : cibles)
            if (balise == QLatin1String(b) && !fenetreDisponible(fenetre)) a->setEnabled(false);
    }
    const QString balise = f.afficher(menu, ListeClients->viewport()->mapToGlobal(position));
    // The default action set above is removed as well once the menu has closed, since the menu
    // belongs to Feuille_PopUpMenus and not to this window.
    f.ReinitialiserMenusContextuels();
    menu->setDefaultAction(nullptr);
    const QString code = ListeClients->Texte(2, ligne);
    m_ctx.CommandeFeuille = code.toStdString();
    for (const auto& [b, fenetre] : cibles)
        if (balise == QLatin1String(b)) {
            if (!ouvrirFenetre(fenetre, DemandeFenetre{m_ctx, this})) m_ctx.CommandeFeuille.clear();
            return;
        }
    // The history item is handled apart from the table because it brings the window forward
    // through the main host with a TypeRecherche property. CommandeFeuille keeps the customer code
    // on this path.
    if (balise == QStringLiteral("<H>")) {
        if (HoteFenetres* hote = HotePrincipal())
            hote->amenerAuPremierPlan("RechercheClient", {{QStringLiteral("TypeRecherche"), 1}});
        return;
    }
    // Reached for the notes, for any other tag and when nothing was chosen. The notes receive the
    // code as an argument, so the shared command can be cleared first.
    m_ctx.CommandeFeuille.clear();
    if (balise == QStringLiteral("<N>")) MontrerNotesClient(m_ctx, this, code);
}

void SoldeClients::ajusterColonnes()
{
    const int largeur = int(TwipsDePixels(ListeClients->viewport()->width()));
    // Columns 1 and 4 grow with the grid above 9600 twips and never shrink below their base
    // widths. At 12000 twips f is 1.25, giving 1250 and 4125; at 8000 it stays 1, giving 1000 and
    // 3300.
    const double f = std::max(1.0, largeur / 9600.0);
    const int voulues[] = {int(1000 * f), 900, 600, int(3300 * f)};
    // The grid's dispositionChangee signal also leads here, so a width already within one pixel of
    // the target is left alone instead of being set again.
    for (int c = 1; c <= 4; ++c)
        if (std::abs(ListeClients->LargeurColonne(c) - voulues[c - 1]) > kTwipsParPixel)
            ListeClients->DefinirLargeurColonne(c, voulues[c - 1]);
    // The town takes the rest.
    DonnerLeResteAuLibelle(*ListeClients, 5, 600);
}

void SoldeClients::dimensionnerSoldes()
{
    // A balance adds up entry lines: at least the largest of them, more for a
    // larger text held. Its width depends on the rows only: sized as the list
    // is filled, never as it scrolls or the window is resized.
    DimensionnerColonneMontant(*ListeClients, 6, TexteMontantDeReference(m_ctx, -kMontantMaxEcriture, false), 1800);
    ajusterColonnes();
}

bool SoldeClients::eventFilter(QObject* objet, QEvent* e)
{
    if (objet == ListeClients && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (EstCtrlK(*k)) {
            int touche = k->key();
            ExporterListe(m_ctx, *ListeClients, touche, 6, windowTitle(), true, false);
            return true;
        }
        // Returning true consumes the key, so Enter opens the statement of the selected row and
        // goes no further.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            ouvrirReleve(ListeClients->LigneSelectionnee());
            return true;
        }
    }
    return QWidget::eventFilter(objet, e);
}

void SoldeClients::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The grid takes the width and the height less 660 twips; the button and
    // the total sit in that strip.
    const int bas = PixelsDeTwips(660);
    ListeClients->setGeometry(0, 0, width(), std::max(0, height() - bas));
    const QSize taille = Sortie->sizeHint();
    // The button starts 450 twips above the bottom edge, which is 210 below the grid. The total
    // starts at 120 twips and ends 120 short of the button; its width is held at zero when the
    // window is too narrow.
    Sortie->setGeometry(width() - PixelsDeTwips(120) - taille.width(), height() - PixelsDeTwips(450), taille.width(),
                        taille.height());
    TotalDus->setGeometry(PixelsDeTwips(120), Sortie->y(), std::max(0, Sortie->x() - PixelsDeTwips(240)),
                          taille.height());
    ajusterColonnes();
}

// Rows already present are kept on reactivation, so going to another window and back does not
// recalculate. A list that came out empty is calculated again each time.
void SoldeClients::activer(bool actif)
{
    IndiquerStatut(m_ctx, kStatut, actif);
    if (actif && ListeClients->NombreLignes() == 0) construireListe();
}

void SoldeClients::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Outside the MDI area, activation is taken from the window itself; SuivreActivation, set up
    // in showEvent, reports to the same activer.
    if (e->type() == QEvent::ActivationChange && HorsZoneMdi(this)) activer(isActiveWindow());
}

void SoldeClients::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    SuivreActivation(this, [this](bool actif) { activer(actif); });
    // Outside the MDI area the list is filled as soon as the window is shown; the row test keeps a
    // following activation from filling it twice.
    if (HorsZoneMdi(this) && ListeClients->NombreLignes() == 0) construireListe();
}

void SoldeClients::hideEvent(QHideEvent* e)
{
    // Hiding clears the status even if no deactivation was reported first.
    IndiquerStatut(m_ctx, kStatut, false);
    QWidget::hideEvent(e);
}
