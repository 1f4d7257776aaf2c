/*
 * Lists the unpaid invoices in a grid, for a child window that also prints reminder letters and
 * for a modal dialog that returns one chosen invoice number. Both fill the grid through the same
 * free functions and load it from their activer(), run when they are shown. The child window
 * stacks the grid and a print preview in one place, and the letters are drawn into m_document,
 * which the preview displays. The shared context carries values between windows: NumeroAOuvrir and
 * CommandeFeuille on the way in, CodeChoisi on the way out of the dialog.
 */
#include "receivables/ui/factures_non_soldees.h"

#include "common/texte.h"
#include "ledger/ui/curseur_attente.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/apercu_impression.h"
#include "platform/appel_noyau.h"
#include "platform/fenetre_fille.h"
#include "platform/fenetres.h"
#include "platform/fenetres_apercu.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "platform/outils_grille.h"
#include "platform/passage_fenetres.h"
#include "platform/services_impression.h"
#include "sales/facture_lignes.h"
#include "storage/catalogues.h"
#include "storage/contexte.h"
#include "storage/passage.h"
#include "storage/ui/frm_texte.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString qt(const std::string& s) { return QString::fromStdString(s); }
const QColor kJaune(255, 233, 186);
constexpr int kMsgAucuneLigne = 69;
constexpr int kHp2IndicationListe = 57;

// The lowest byte is red, then green, then blue: 255 gives pure red and 65280, which is 255
// shifted by 8 bits, pure green.
QColor couleurVB(int32_t v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

} // namespace

void PreparerGrilleImpayes(const Contexte& ctx, Grille& g)
{
    // Columns count from 1 and the two empty titles are columns 1 and 4. So the invoice number is
    // column 2, the customer code 3, the name 5, the town 6, the amount left 7 and the days 8; the
    // rest of the code reads cells by these numbers.
    g.DefinirEntete(QStringLiteral("\tN° fct\tCode\t\tNom\tVille\tReste\tJours"));
    g.DefinirHauteurLignesParDefaut(350);
    g.DefinirCouleurFondColonne(3, kJaune);
    g.DefinirCleColonne(3, QStringLiteral("Code"));
    g.DefinirAlignementColonne(7, Qt::AlignRight | Qt::AlignVCenter);
    g.DefinirAlignementColonne(8, Qt::AlignRight | Qt::AlignVCenter);
    g.setMouseTracking(true);
    AjusterColonnesImpayes(ctx, g);
}

void AjusterColonnesImpayes(const Contexte& ctx, Grille& g)
{
    const double largeur = TwipsDePixels(g.viewport()->width());
    // Columns 1 and 5 grow with the grid but never shrink: at 18870 twips the factor is 2 and they
    // get 2200 and 4600, while under 9435 it stays 1 and they keep 1100 and 2300.
    const double f = std::max(1.0, largeur / 9435.0);
    g.DefinirLargeurColonne(1, static_cast<int>(1100 * f));
    g.DefinirLargeurColonne(2, 600);
    g.DefinirLargeurColonne(3, 900);
    g.DefinirLargeurColonne(4, 600);
    g.DefinirLargeurColonne(5, static_cast<int>(2300 * f));
    g.DefinirLargeurColonne(8, 600);
    // An invoice's total stays below the limit of a piece.
    DimensionnerColonneMontant(g, 7, TexteMontantDeReference(ctx, -(kLimiteMontant - 0.01), false), 1500);
    // Comes last because the town takes what the other columns leave, so their widths must already
    // be set.
    DonnerLeResteAuLibelle(g, 6, 300);
}

void RemplirGrilleImpayes(const Contexte& ctx, Grille& g, const ListeImpayes& liste)
{
    // Display is suspended while the rows are replaced, so it must be resumed at the end; the loop
    // has no early exit that would skip that call.
    g.SuspendreAffichage();
    g.Vider();
    for (const LigneImpayee& l : liste.lignes) {
        QStringList cellules;
        for (const std::string& c : CellulesImpayee(ctx, l)) cellules << qt(c);
        g.AjouterLigne(cellules.join(QLatin1Char('\t')));
        FormaterLien(g, 2);
    }
    g.ReprendreAffichage();
}

// ---------------------------------------------------------------------------

FacturesNonSoldees::FacturesNonSoldees(Contexte& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("FacturesNonSoldees"));
    setWindowTitle(QStringLiteral("Factures non soldées - Dossier ") + qt(droiteSansBlancs(m_ctx.DossierCommercialCourant.Code)));
    setWindowIcon(Feuille_PopUpMenus::charger(m_ctx).icone(QStringLiteral("IconeExclamation")));
    ToutSelectionner = new QPushButton(QStringLiteral("Tout &sélectionner"), this);
    ToutSelectionner->setObjectName(QStringLiteral("ToutSelectionner"));
    ToutEnlever = new QPushButton(QStringLiteral("Tout &désélectionner"), this);
    ToutEnlever->setObjectName(QStringLiteral("ToutEnlever"));
    Cmd_TexteRelance = new QPushButton(QStringLiteral("&Texte lettres de relance"), this);
    Cmd_TexteRelance->setObjectName(QStringLiteral("Cmd_TexteRelance"));
    ImprimerRelances = new QPushButton(QStringLiteral("&Imprimer lettres de relance"), this);
    ImprimerRelances->setObjectName(QStringLiteral("ImprimerRelances"));
    ImprimerRelances->setDefault(true);
    Quitter = new QPushButton(QStringLiteral("Fermer"), this);
    Quitter->setObjectName(QStringLiteral("Quitter"));
    TotalDus = new QLabel(this);
    TotalDus->setObjectName(QStringLiteral("TotalDus"));
    TotalDus->setAlignment(Qt::AlignCenter);
    TotalDus->setStyleSheet(QStringLiteral("background-color: rgb(255, 233, 186); font-weight: bold;"));
    TotalDus->setAccessibleName(QStringLiteral("Solde global factures"));
    ListeFactures = new Grille(this);
    ListeFactures->setObjectName(QStringLiteral("ListeFactures"));
    ListeFactures->setAccessibleName(QStringLiteral("Factures non soldées"));
    ListeFactures->DefinirSelectionMultiple(true);
    ListeFactures->setContextMenuPolicy(Qt::CustomContextMenu);
    // Key presses on the grid pass through this window's eventFilter first, which is how Ctrl+K is
    // caught while the grid has the focus.
    ListeFactures->installEventFilter(this);
    PreparerGrilleImpayes(m_ctx, *ListeFactures);
    VSPrinter1 = new ApercuImpression(this);
    VSPrinter1->setObjectName(QStringLiteral("VSPrinter1"));
    VSPrinter1->setAccessibleName(QStringLiteral("Lettres de relance"));
    VSPrinter1->setToolTip(QStringLiteral("Clic droit pour exporter au format PDF."));
    VSPrinter1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The preview is given the address of the member document, so letters are drawn into that same
    // object and shown by Rafraichir(); replacing the object would need a new call here.
    VSPrinter1->DefinirDocument(&m_document);
    AfficherLaListe();

    auto* racine = new QVBoxLayout(this);
    auto* haut = new QHBoxLayout;
    for (QPushButton* b : {ToutSelectionner, ToutEnlever, Cmd_TexteRelance, ImprimerRelances}) haut->addWidget(b);
    haut->addWidget(TotalDus, 1);
    haut->addWidget(Quitter);
    racine->addLayout(haut);
    m_pile = new QStackedLayout;
    m_pile->addWidget(ListeFactures);
    m_pile->addWidget(VSPrinter1);
    racine->addLayout(m_pile, 1);

    connect(ToutSelectionner, &QPushButton::clicked, this, [this] {
        AfficherLaListe();
        for (int l = 1; l <= ListeFactures->NombreLignes(); ++l) ListeFactures->DefinirSelection(l, true);
    });
    connect(ToutEnlever, &QPushButton::clicked, this, [this] {
        AfficherLaListe();
        // Row numbers start at 1, so -1 stands for no row and leaves nothing selected.
        ListeFactures->SelectionnerLigne(-1);
    });
    connect(Cmd_TexteRelance, &QPushButton::clicked, this, &FacturesNonSoldees::editerTexte);
    connect(ImprimerRelances, &QPushButton::clicked, this, &FacturesNonSoldees::imprimerRelances);
    connect(Quitter, &QPushButton::clicked, this, &QWidget::close);
    connect(ListeFactures, &Grille::doubleClicLigne, this, &FacturesNonSoldees::ouvrirLigne);
    LiensCommeDoubleClic(*ListeFactures);
    connect(ListeFactures, &QWidget::customContextMenuRequested, this, &FacturesNonSoldees::menuLigne);
    connect(VSPrinter1, &QWidget::customContextMenuRequested, this, &FacturesNonSoldees::menuApercu);
    // The callback only empties the grid. The invoices are read again at the next activer(), which
    // rebuilds the list when it finds no rows.
    enregistrerGrilleListe(this, "FacturesNonSoldees", "ListeFactures", [this] { ListeFactures->Vider(); });

    DefinirTailleFenetre(this, {0, 0, 9435, 4000, true, true});
    DefinirBoutonAnnuler(this, Quitter);
    // A default text that cannot be made is said; the print reads the text
    // itself and says it again when it cannot.
    (void)appelerNoyau(this, m_ctx, [&] { return PreparerTexteRelances(m_ctx); });
}

// Takes away the hint that activer() wrote in the main window, which would otherwise outlive this
// window. The host is tested because there may be none.
FacturesNonSoldees::~FacturesNonSoldees()
{
    if (HoteFenetres* h = HotePrincipal()) h->ecrireIndication({});
}

bool FacturesNonSoldees::apercuVisible() const { return m_pile->currentWidget() == VSPrinter1; }

// Also gives the print button back its printing label and tooltip, since imprimerRelances() turns
// it into a way back to the list. Whatever switches to the grid should go through here, or the
// label and the visible page would disagree.
void FacturesNonSoldees::AfficherLaListe()
{
    ImprimerRelances->setText(QStringLiteral("&Imprimer lettres de relance"));
    ImprimerRelances->setToolTip(QStringLiteral("Aperçu avant impression / Impression"));
    // The constructor calls this before the stack is built, when m_pile is still null; only the
    // button is set then, and the grid, added first, becomes the visible page.
    if (m_pile) m_pile->setCurrentWidget(ListeFactures);
}

void FacturesNonSoldees::showEvent(QShowEvent* evenement)
{
    QWidget::showEvent(evenement);
    // A window can be shown several times. The "suivie" property records that the signal is
    // connected, so that each activation does not run the handler once per past showing. Without
    // an MDI parent nothing is connected and the property stays unset, so a later showing can
    // still do it.
    if (auto* sous = qobject_cast<QMdiSubWindow*>(parentWidget()); sous && sous->mdiArea() && !property("suivie").toBool()) {
        setProperty("suivie", true);
        connect(sous->mdiArea(), &QMdiArea::subWindowActivated, this, [this, sous](QMdiSubWindow* w) {
            // Activating another subwindow clears the hint, and so does a null one, which Qt sends
            // when no subwindow is active any more.
            if (w == sous) activer();
            else if (HoteFenetres* h = HotePrincipal()) h->ecrireIndication({});
        });
    }
    // Deferred to the event loop, so that the show event is finished before the invoices are read
    // or an error message opens. With this object as context, the call is dropped if the window is
    // destroyed first.
    QTimer::singleShot(0, this, &FacturesNonSoldees::activer);
}

void FacturesNonSoldees::resizeEvent(QResizeEvent* evenement)
{
    QWidget::resizeEvent(evenement);
    AjusterColonnesImpayes(m_ctx, *ListeFactures);
}

// Runs at each activation, so the hint is written again every time but the files are read only
// while the grid is empty. Rows already shown, and the user's selection in them, survive a switch
// to another window and back.
void FacturesNonSoldees::activer()
{
    if (HoteFenetres* h = HotePrincipal()) h->ecrireIndication(TexteMessageQ(m_ctx, kHp2IndicationListe));
    if (ListeFactures->NombreLignes() == 0) construireListe();
}

void FacturesNonSoldees::construireListe()
{
    CurseurAttente attente;
    ListeImpayes liste;
    // On failure the grid and the total keep what they had. The grid being still empty when called
    // from activer(), the next activation tries again.
    if (!appelerNoyau(this, m_ctx, [&] { return ListerFacturesNonSoldees(m_ctx, m_ctx.DateDuJour, liste); })) return;
    RemplirGrilleImpayes(m_ctx, *ListeFactures, liste);
    TotalDus->setText(QStringLiteral("Solde global factures : ") + qt(TexteMontantDevise(m_ctx, liste.total, "##,###,##0.00")));
}

void FacturesNonSoldees::ouvrirLigne(int ligne)
{
    // Rows count from 1, so a smaller number is not an invoice.
    if (ligne < 1) return;
    m_ctx.NumeroAOuvrir = static_cast<int32_t>(ListeFactures->Texte(2, ligne).toInt());
    // The number travels in the context, not in the request. It is set back to 0 when the window
    // does not open, so that it is not left for another window to find.
    if (!ouvrirFenetre("VoirFacture", DemandeFenetre{m_ctx, this})) m_ctx.NumeroAOuvrir = 0;
}

// Shows the shared sales document menu for the row under the mouse and acts on the tag of the
// chosen entry. The row comes from the position, not from the selection, so a right click on an
// unselected row works on that row.
void FacturesNonSoldees::menuLigne(const QPoint& position)
{
    const int ligne = ListeFactures->LigneSousPoint(position);
    if (ligne < 1) return;
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(m_ctx);
    QMenu* menu = f.menu(QStringLiteral("Pieces_Vente"));
    if (!menu) return;
    f.PreparerMenuPieceVente(true);
    if (QAction* a = f.element(QStringLiteral("CompteClientPieceVente")))
        a->setText(QStringLiteral("Compte de « ") + ListeFactures->Texte(5, ligne) + QStringLiteral(" »"));
    if (QAction* a = f.element(QStringLiteral("VoirPieceVente"))) menu->setDefaultAction(a);
    const QString balise = f.afficher(menu, ListeFactures->viewport()->mapToGlobal(position));
    // The menus are shared and were altered for this row, so they are reset as soon as the choice
    // is known, before a branch opens another window.
    f.ReinitialiserMenusContextuels();
    // Set before the tags are tested, because the branches that open a window rely on it; those
    // that do not need it put it back to 0.
    m_ctx.NumeroAOuvrir = static_cast<int32_t>(ListeFactures->Texte(2, ligne).toInt());
    if (balise == QStringLiteral("<V>")) {
        m_ctx.CommandeFeuille.clear();
        if (!ouvrirFenetre("VoirFacture", DemandeFenetre{m_ctx, this})) m_ctx.NumeroAOuvrir = 0;
    } else if (balise == QStringLiteral("<M>") || balise == QStringLiteral("<C>") || balise == QStringLiteral("<D>")) {
        if (!ouvrirFenetre(NomFenetre::GestionFactures, DemandeFenetre{m_ctx, this})) m_ctx.NumeroAOuvrir = 0;
    } else if (balise == QStringLiteral("<B>")) {
        // This entry passes the customer code from column 3, not the invoice number, and so clears
        // NumeroAOuvrir before bringing the other list forward.
        m_ctx.CommandeFeuille = ListeFactures->Texte(3, ligne).toStdString();
        m_ctx.NumeroAOuvrir = 0;
        if (HoteFenetres* h = HotePrincipal()) h->amenerAuPremierPlan(QStringLiteral("ListeDesFactures"));
    } else if (balise == QStringLiteral("<R>")) {
        m_ctx.CommandeFeuille = "<A>";
        ouvrirFenetre(NomFenetre::GestionRecouvrements, DemandeFenetre{m_ctx, this});
        // Writes the hint again after the payment window was asked for, and reloads the list if
        // its grid has been emptied meanwhile.
        activer();
    } else {
        m_ctx.NumeroAOuvrir = 0;
        m_ctx.CommandeFeuille.clear();
    }
}

void FacturesNonSoldees::menuApercu(const QPoint& position)
{
    // Cleared before and after, so that the preview menu neither starts from a command left by
    // another window nor leaves one behind.
    m_ctx.CommandeFeuille.clear();
    MenuApercu(m_ctx, this, m_document,
               QStringLiteral("Factures\\Lettres de relance ") + qt(droiteSansBlancs(m_ctx.DossierCommercialCourant.Code)),
               VSPrinter1->mapToGlobal(position));
    m_ctx.CommandeFeuille.clear();
}

void FacturesNonSoldees::editerTexte()
{
    AfficherLaListe();
    Frm_Texte editeur(m_ctx, this);
    editeur.setWindowTitle(QStringLiteral("Texte des lettres de relance - Dossier ")
                           + qt(droiteSansBlancs(m_ctx.DossierCommercialCourant.Code)));
    editeur.setNomFichier(CheminTexteRelances(m_ctx));
    editeur.exec();
}

// One button works both ways: from the list it builds the letters of the selected rows and shows
// the preview, from the preview it returns to the list. The selection is tested first, so with no
// row selected the message appears in both cases.
void FacturesNonSoldees::imprimerRelances()
{
    if (ListeFactures->LignesSelectionnees().empty()) {
        AfficherMessage(this, m_ctx, kMsgAucuneLigne);
        return;
    }
    if (apercuVisible()) {
        AfficherLaListe();
        return;
    }
    std::string texte;
    // Read before the button and the page change, so a text that cannot be read leaves the list in
    // place.
    if (!appelerNoyau(this, m_ctx, [&] { return LireTexteRelances(m_ctx, texte); })) return;
    const QString paragraphe = qt(texte).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ImprimerRelances->setText(QStringLiteral("Voir factures non soldées"));
    ImprimerRelances->setToolTip({});
    m_pile->setCurrentWidget(VSPrinter1);
    PreparerImpression(m_ctx, m_document, QStringLiteral("9cm"), 1, true);
    // Counts the letters printed, not the rows gone through; ImprimerLettreRelance() uses it to
    // decide on page breaks.
    int compte = 0;
    for (const int ligne : ListeFactures->LignesSelectionnees())
        ImprimerLettreRelance(static_cast<int16_t>(ListeFactures->Texte(2, ligne).toInt()), compte, paragraphe);
    m_document.TerminerDocument();
    VSPrinter1->Rafraichir();
}

// Draws one letter in m_document, which must have been prepared by PreparerImpression() and is
// closed by the caller after the last letter. An invoice that cannot be read, or for which no
// letter is made, returns before anything is drawn and leaves the count alone.
void FacturesNonSoldees::ImprimerLettreRelance(int16_t numero, int& compte, const QString& texte)
{
    Enr_PieceVente facture;
    if (!appelerNoyau(this, m_ctx, [&] { return LireFacture(m_ctx, numero, facture); })) return;
    const std::optional<LettreRelance> lettre = PreparerLettreRelance(m_ctx, facture, numero);
    if (!lettre) return;
    CurseurAttente attente;
    // The break comes before a letter, not after it, so there is no blank page at either end. With
    // three invoices of which the second has no letter, the count goes 0, 1, 1, 2: the first is on
    // page 1 and the third on page 2.
    if (compte > 0) m_document.NouvellePage();
    DocumentImpression& d = m_document;
    const QString police = qt(m_ctx.PoliceImpression);
    // Sets font, colour and alignment on every call, so that no line depends on what the one
    // before it left in the document.
    const auto ecrire = [&](const QString& texte, double gauche, double haut, double largeur, double hauteur, double taille,
                            bool gras, const QColor& couleur, Alignement alignement) {
        d.DefinirPolice(PoliceDocument{police, taille, gras, false, false});
        d.DefinirCouleurTexte(couleur);
        d.DefinirAlignement(alignement);
        d.TexteDansCadre(texte, gauche, haut, largeur, hauteur);
    };
    ImprimerPapierEnTete(m_ctx, d, true);
    ImprimerAdressePiece(m_ctx, d, facture);
    const Enr_DossierCommercial& dc = m_ctx.DossierCommercialCourant;
    d.DefinirRemplissage(couleurVB(dc.CouleurFond));
    // The box spans 1 to 2.2 in height, exactly the two lines of 0.6 written in it, and is
    // slightly wider than their 8 units. The fill is removed straight after so that it does not
    // carry over to later shapes.
    d.Rectangle(11.5, 1, 19.7, 2.2);
    d.DefinirRemplissage(std::nullopt);
    ecrire(qt(lettre->date), 11.6, 1, 8, 0.6, 12, false, couleurVB(dc.CouleurTexte), Alignement::CentreHaut);
    ecrire(qt(lettre->votreCode), 11.6, 1.6, 8, 0.6, 12, false, couleurVB(dc.CouleurTexte), Alignement::CentreHaut);
    ecrire(qt(lettre->objet), 1, 9, 12, 0.7, 14, false, Qt::black, Alignement::GaucheHaut);
    ecrire(qt(lettre->retard), 1, 9.7, 12, 0.7, 14, true, QColor(139, 0, 0), Alignement::GaucheHaut);
    ecrire(qt(lettre->montant), 1, 10.4, 12, 0.7, 14, true, QColor(139, 0, 0), Alignement::GaucheHaut);
    if (!lettre->contreValeur.empty())
        ecrire(qt(lettre->contreValeur), 1, 11.1, 12, 0.5, 10, false, Qt::black, Alignement::GaucheHaut);
    // The last framed line may have left size 10 or bold dark red, depending on whether there was
    // a counter-value, so the style of the body is set in full.
    d.DefinirPolice(PoliceDocument{police, 12, false, false, false});
    d.DefinirCouleurTexte(Qt::black);
    d.DefinirAlignement(Alignement::GaucheHaut);
    // A fixed start below the optional line, which ends at 11.6: the body begins at the same
    // height in every letter, with or without a counter-value.
    d.DefinirPositionY(13);
    d.Paragraphe(texte);
    ++compte;
}

bool FacturesNonSoldees::eventFilter(QObject* objet, QEvent* evenement)
{
    // Returning true consumes Ctrl+K, so the grid does not handle it as well; other keys go on to
    // the default handling.
    if (objet == ListeFactures && evenement->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evenement);
        if (EstCtrlK(*k)) {
            int touche = Qt::Key_K;
            ExporterListe(m_ctx, *ListeFactures, touche, 8, windowTitle(), true, false);
            return true;
        }
    }
    return QWidget::eventFilter(objet, evenement);
}

// ---------------------------------------------------------------------------

FacturesNonSoldees_Saisie::FacturesNonSoldees_Saisie(Contexte& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("FacturesNonSoldees_Saisie"));
    setWindowTitle(QStringLiteral("Factures non soldées - Dossier ") + qt(droiteSansBlancs(m_ctx.DossierCommercialCourant.Code)));
    ListeFactures = new Grille(this);
    ListeFactures->setObjectName(QStringLiteral("ListeFactures"));
    ListeFactures->setAccessibleName(QStringLiteral("Factures non soldées"));
    ListeFactures->installEventFilter(this);
    PreparerGrilleImpayes(m_ctx, *ListeFactures);
    auto* racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    racine->addWidget(ListeFactures);
    connect(ListeFactures, &Grille::doubleClicLigne, this, &FacturesNonSoldees_Saisie::choisir);
    LiensCommeDoubleClic(*ListeFactures);
    // Takes the size of the main window's document area, or 9435 by 5000 twips when there is no
    // host or no such area.
    QWidget* zone = HotePrincipal() ? HotePrincipal()->zoneDocuments() : nullptr;
    resize(zone ? zone->size() : QSize(PixelsDeTwips(9435), PixelsDeTwips(5000)));
}

void FacturesNonSoldees_Saisie::showEvent(QShowEvent* evenement)
{
    QDialog::showEvent(evenement);
    // The list is loaded at the first showing only; the flag keeps later show events from clearing
    // CodeChoisi again through activer().
    if (!m_active) {
        m_active = true;
        activer();
    }
}

void FacturesNonSoldees_Saisie::resizeEvent(QResizeEvent* evenement)
{
    QDialog::resizeEvent(evenement);
    AjusterColonnesImpayes(m_ctx, *ListeFactures);
}

void FacturesNonSoldees_Saisie::activer()
{
    // Emptied before anything else, so that a dialog closed without a choice, or whose list could
    // not be read, leaves an empty CodeChoisi.
    m_ctx.CodeChoisi.clear();
    if (ListeFactures->NombreLignes() > 0) return;
    CurseurAttente attente;
    ListeImpayes liste;
    if (!appelerNoyau(this, m_ctx, [&] { return ListerFacturesNonSoldees(m_ctx, m_ctx.DateDuJour, liste); })) return;
    RemplirGrilleImpayes(m_ctx, *ListeFactures, liste);
    // The caller may name an invoice in CommandeFeuille to have it selected on opening. The
    // comparison is on text, so "12" finds the cell "12" but not "012"; without a match no row is
    // selected here.
    const QString choisi = qt(m_ctx.CommandeFeuille);
    for (int l = 1; l <= ListeFactures->NombreLignes(); ++l)
        if (ListeFactures->Texte(2, l) == choisi) {
            ListeFactures->SelectionnerLigne(l);
            break;
        }
}

void FacturesNonSoldees_Saisie::choisir(int ligne)
{
    if (ligne < 1) return;
    // Stored before accept(), which ends exec(), so the number is in place when the caller goes
    // on. A row below 1 keeps the dialog open.
    m_ctx.CodeChoisi = ListeFactures->Texte(2, ligne).toStdString();
    accept();
}

bool FacturesNonSoldees_Saisie::eventFilter(QObject* objet, QEvent* evenement)
{
    if (objet == ListeFactures && evenement->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evenement);
        if (EstCtrlK(*k)) {
            int touche = Qt::Key_K;
            ExporterListe(m_ctx, *ListeFactures, touche, 8, windowTitle(), false, false);
            return true;
        }
        // Enter chooses the selected row as a double click would, and is consumed here so that it
        // does not also reach the grid.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            choisir(ListeFactures->LigneSelectionnee());
            return true;
        }
    }
    return QDialog::eventFilter(objet, evenement);
}

// Makes both windows reachable by name. The list is registered as a factory whose new widget is
// handed to the window code, the picker as a procedure that runs the dialog on the stack and
// returns its exec() result; the number itself comes back through CodeChoisi.
void enregistrerFenetresImpayes()
{
    EnregistrerFenetre(QStringLiteral("FacturesNonSoldees"),
                       [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* { return new FacturesNonSoldees(ctx); });
    EnregistrerProcedure(QStringLiteral("FacturesNonSoldees_Saisie"), [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        FacturesNonSoldees_Saisie d(ctx, parent);
        return d.exec();
    });
}
