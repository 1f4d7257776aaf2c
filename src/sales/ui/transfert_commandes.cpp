/*
 * Shows the open orders in a grid, in two windows: TransfertCommandes turns the selected ones into
 * invoices and can also show, change or delete an order, while TransfertCommandes_Saisie is a
 * modal picker that leaves the chosen number in CodeChoisi. Both prepare, fill and size their grid
 * with the same three functions. Data for other windows travels through the context, NumeroAOuvrir
 * for an order and CommandeFeuille for a text, and is taken back when the window does not open. In
 * both, activer reads the orders when the grid is empty, so emptying a grid is how a fresh reading
 * is asked for.
 */
#include "sales/ui/transfert_commandes.h"

#include "common/texte.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "parties/listes_reference.h"
#include "platform/appel_noyau.h"
#include "platform/fenetre_fille.h"
#include "platform/fenetres.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "platform/outils_grille.h"
#include "platform/passage_fenetres.h"
#include "platform/taille_minimale.h"
#include "sales/facture.h"
#include "sales/facture_commandes.h"
#include "sales/piece_vente.h"
#include "sales/ui/gestion_factures.h"
#include "storage/contexte.h"
#include "storage/passage.h"
#include "storage/registre.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Columns count from 1. Their order is repeated in the heading, in the cells of
// RemplirGrilleCommandes and in the widths of DimensionnerGrilleCommandes, and all have to change
// together.
constexpr int kColTypePiece = 1, kColNumeroCommande = 2, kColCodeClient = 3, kColNomClient = 4, kColVilleClient = 5, kColSoldeDB = 6;
constexpr int kNombreColonnes = 6;
// In twips, of which an inch holds 1440: at 96 pixels an inch, 9450 makes 630 pixels.
constexpr int kMinLargeur = 9450, kMinHauteur = 4300;
constexpr int kHp2IndicationListe = 57;
const QColor kJauneCode(255, 233, 186);

QString q(const std::string& t) { return QString::fromStdString(t); }
std::string s(const QString& t) { return t.toStdString(); }

QLabel* etiquette(QWidget* parent, const QString& texte, QWidget* champ)
{
    auto* l = new QLabel(texte, parent);
    l->setAccessibleName(QString(texte).remove(QLatin1Char('&')));
    l->setBuddy(champ);
    champ->setAccessibleName(QString(texte).remove(QLatin1Char('&')));
    return l;
}

QLineEdit* champDate(QWidget* parent, const char* nom)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nom));
    e->setMaxLength(10);
    e->setFixedWidth(PixelsDeTwips(1200));
    return e;
}

// The typed type: its first 22 characters in capitals.
void limiterType(QComboBox* c)
{
    const QString t = c->currentText();
    const QString u = t.left(22).toUpper();
    // The text is rewritten when it differs and not at each key, because setEditText sends the
    // cursor to the end of the field.
    if (u != t) {
        // setEditText would otherwise raise editTextChanged and call this function again.
        const QSignalBlocker bloque(c);
        c->setEditText(u);
    }
}

} // namespace

// Sets up the columns once, before the first filling. The links and rows come later, from
// RemplirGrilleCommandes.
void PreparerGrilleCommandes(Grille& g, bool codeCentre)
{
    g.DefinirEntete(QStringLiteral("Type\tN°\tCode\tNom\tVille\tSolde DB"));
    // Names the column "Code", the key by which RemplirGrilleCommandes sorts.
    g.DefinirCleColonne(kColCodeClient, QStringLiteral("Code"));
    g.DefinirCouleurFondColonne(kColCodeClient, kJauneCode);
    if (codeCentre) g.DefinirAlignementColonne(kColCodeClient, Qt::AlignHCenter);
    g.DefinirAlignementColonne(kColNumeroCommande, Qt::AlignRight);
    g.DefinirAlignementColonne(kColSoldeDB, Qt::AlignRight);
    g.DefinirHauteurLignesParDefaut(300);
    g.DefinirRechercheAuClavier(false);
}

// Replaces the rows of the grid by the orders given. lienCode also makes the customer code a link,
// which the list wants and the picker does not.
void RemplirGrilleCommandes(const Contexte& ctx, Grille& g, const std::vector<CommandeOuverte>& commandes, bool lienCode)
{
    // Display is held back until the rows are added and sorted, so the grid is not redrawn for
    // each one.
    g.SuspendreAffichage();
    g.Vider();
    for (const CommandeOuverte& c : commandes) {
        const QStringList cellules{q(c.type), QString::number(c.numero), q(c.code), q(c.nom), q(c.ville),
                                   q(FormaterNombre(c.solde, "#,###,##0.00"))};
        g.AjouterLigne(cellules.join(QLatin1Char('\t')));
        FormaterLien(g, kColNumeroCommande);
        if (lienCode) FormaterLien(g, kColCodeClient);
    }
    // After the sort, a row number no longer matches the position in commandes. The callers
    // therefore read the order number back from the cell of the row.
    g.TrierSur(QStringLiteral("Code"));
    g.ReprendreAffichage();
    (void)ctx;
}

// Shares the width of the grid among the columns, and is called again whenever that width may have
// changed.
void DimensionnerGrilleCommandes(Grille& g)
{
    // In twips. Type and Nom grow with the factor b, which does not go below 1, and Ville takes
    // what is left. At w = 9585, b is 1 and Ville gets 9585 - 3800 - 4500 = 1285; at 19170, b is 2
    // and Ville gets 6370. The columns then add up to w - 300. In a narrow grid Ville stops at
    // 300.
    const double w = TwipsDePixels(g.viewport()->width());
    const double b = std::max(1.0, w / 9585.0);
    const double largeurs[kNombreColonnes] = {1500 * b, 700, 1000, 3000 * b, w - 3800 - 4500 * b, 1800};
    for (int c = 1; c <= kNombreColonnes; ++c) g.DefinirLargeurColonne(c, int(std::max(300.0, largeurs[c - 1])));
}

// ---- the order list ----

TransfertCommandes::TransfertCommandes(Contexte& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TransfertCommandes"));
    setWindowTitle(QStringLiteral("Liste des commandes - Transfert en factures - Dossier ")
                   + q(ctx.DossierCommercialCourant.Code));
    LeTypePiece = new QComboBox(this);
    LeTypePiece->setObjectName(QStringLiteral("LeTypePiece"));
    LeTypePiece->setEditable(true);
    LeTypePiece->setInsertPolicy(QComboBox::NoInsert);
    LeTypePiece->setMinimumWidth(PixelsDeTwips(2600));
    DateFacturation = champDate(this, "DateFacturation");
    EcheanceReglement = champDate(this, "EcheanceReglement");
    Transferer = new QPushButton(QStringLiteral("&Transférer en facture"), this);
    Transferer->setObjectName(QStringLiteral("Transferer"));
    Quitter = new QPushButton(QStringLiteral("&Fermer"), this);
    Quitter->setObjectName(QStringLiteral("Quitter"));
    Ligne1 = new QFrame(this);
    Ligne1->setObjectName(QStringLiteral("Ligne1"));
    Ligne1->setFrameShape(QFrame::HLine);
    Ligne1->setFrameShadow(QFrame::Sunken);
    ListeCommandes = new Grille(this);
    ListeCommandes->setObjectName(QStringLiteral("ListeCommandes"));
    ListeCommandes->setAccessibleName(QStringLiteral("Liste des commandes"));
    ListeCommandes->DefinirSelectionMultiple(true);
    ListeCommandes->setContextMenuPolicy(Qt::CustomContextMenu);
    // Without tracking, mouse moves arrive only while a button is held down, and the cursor could
    // not change over a link.
    ListeCommandes->setMouseTracking(true);
    PreparerGrilleCommandes(*ListeCommandes, true);

    auto* racine = new QVBoxLayout(this);
    auto* haut = new QHBoxLayout;
    haut->addWidget(etiquette(this, QStringLiteral("Type facture"), LeTypePiece));
    haut->addWidget(LeTypePiece);
    haut->addWidget(etiquette(this, QStringLiteral("&Date facturation"), DateFacturation));
    haut->addWidget(DateFacturation);
    haut->addWidget(etiquette(this, QStringLiteral("&Echeance"), EcheanceReglement));
    haut->addWidget(EcheanceReglement);
    haut->addWidget(Transferer);
    haut->addStretch();
    haut->addWidget(Quitter);
    racine->addLayout(haut);
    racine->addWidget(Ligne1);
    racine->addWidget(ListeCommandes, 1);

    const QString aujourdhui = q(m_ctx.DateDuJour);
    DateFacturation->setText(aujourdhui);
    EcheanceReglement->setText(aujourdhui);
    // A list that cannot be read is said and offers nothing; a type can still be typed.
    std::vector<std::string> types;
    if (!appelerNoyau(this, m_ctx, [&] { return LireListe(m_ctx, Fic_TypesFactures, types); })) types.clear();
    for (const std::string& t : types)
        if (!droiteSansBlancs(t).empty()) LeTypePiece->addItem(q(droiteSansBlancs(t)));
    // Set after the filling, because the first item added to an empty combo box becomes its text.
    LeTypePiece->setEditText(q(droiteSansBlancs(m_ctx.DossierCommercialCourant.TypeFactureDefaut)));

    connect(Transferer, &QPushButton::clicked, this, &TransfertCommandes::clicTransferer);
    // Inside the MDI area it is the frame that has to close; it closes this widget in turn, so
    // closeEvent still runs.
    connect(Quitter, &QPushButton::clicked, this, [this] {
        if (auto* sous = qobject_cast<QMdiSubWindow*>(parentWidget())) sous->close();
        else close();
    });
    connect(LeTypePiece, &QComboBox::editTextChanged, this, [this] { limiterType(LeTypePiece); });
    connect(ListeCommandes, &Grille::doubleClicLigne, this, &TransfertCommandes::voirCommande);
    connect(ListeCommandes, &Grille::clicLien, this, &TransfertCommandes::clicLien);
    connect(ListeCommandes, &QWidget::customContextMenuRequested, this, &TransfertCommandes::menuLigne);
    connect(ListeCommandes, &Grille::toucheLigne, this, [this](int touche, int ligne) {
        if (touche == Qt::Key_Delete) supprimerCommande(ligne);
    });
    // Lets code outside this window empty the grid. The next activer finds no rows and reads the
    // orders again.
    enregistrerGrilleListe(this, "TransfertCommandes", "ListeCommandes", [this] { ListeCommandes->Vider(); });
    // The grid and its viewport are both watched: keys reach the grid, mouse moves reach the
    // viewport.
    for (QWidget* w : {static_cast<QWidget*>(ListeCommandes), static_cast<QWidget*>(DateFacturation),
                       static_cast<QWidget*>(EcheanceReglement), static_cast<QWidget*>(ListeCommandes->viewport())})
        w->installEventFilter(this);
    if (LeTypePiece->lineEdit()) LeTypePiece->lineEdit()->installEventFilter(this);

    TailleFenetre taille;
    taille.largeurZone = true;
    taille.hauteurZone = true;
    taille.largeurMin = kMinLargeur;
    taille.hauteurMin = kMinHauteur;
    DefinirTailleFenetre(this, taille);
    DefinirBoutonAnnuler(this, Quitter);
}

TransfertCommandes::~TransfertCommandes()
{
    // Removes the hint that activer wrote in the main window.
    if (HoteFenetres* h = HotePrincipal()) h->ecrireIndication({});
}

// Asks a yes or no question. When questionner is set it answers in place of the box, and numero
// tells it which question is asked. A deletion gets the critical icon.
bool TransfertCommandes::question(int numero, const QString& texte, bool ouiParDefaut)
{
    if (questionner) return questionner(numero, texte, ouiParDefaut);
    return DemanderOuiNon(this, m_ctx, texte,
                          numero == kHp2QuestionSuppressionCommande ? QMessageBox::Critical : QMessageBox::Question,
                          ouiParDefaut);
}

// Runs at each showing and each activation, since other windows may have begun or ended a keying,
// or emptied the grid, in the meantime.
void TransfertCommandes::activer()
{
    Transferer->setEnabled(m_ctx.SaisieEnCours == 0);
    if (ListeCommandes->NombreLignes() == 0) RemplirListeCommandes();
    if (HoteFenetres* h = HotePrincipal()) h->ecrireIndication(TexteMessageQ(m_ctx, kHp2IndicationListe));
}

void TransfertCommandes::RemplirListeCommandes()
{
    std::vector<CommandeOuverte> commandes;
    // A failed reading returns before the grid is touched, so the rows shown stay.
    if (!appelerNoyau(this, m_ctx, [&] { return ListerCommandesOuvertes(m_ctx, commandes); })) return;
    RemplirGrilleCommandes(m_ctx, *ListeCommandes, commandes, true);
    DimensionnerGrilleCommandes(*ListeCommandes);
}

// Checks the two dates once, then asks about and transfers the selected orders one by one. The
// dates and the type hold for the whole series.
void TransfertCommandes::clicTransferer()
{
    Transferer->setFocus();
    // Tested again although the button is greyed in that state: activer sets it, and a keying may
    // have begun since.
    if (m_ctx.SaisieEnCours != 0) {
        AfficherMessage(this, m_ctx, kMsgFactureSaisieEnCours);
        return;
    }
    std::string date = s(DateFacturation->text()), echeance = s(EcheanceReglement->text());
    const std::optional<RefusTransfert> refus = VerifierDatesTransfert(m_ctx, date, echeance);
    if (refus) {
        // When the due date is the one refused, the invoicing date is written back to its box all
        // the same, in the form the check left it.
        if (refus->champ == 2) DateFacturation->setText(q(date));
        for (const Erreur& e : refus->messages) AfficherErreur(this, m_ctx, e);
        (refus->champ == 1 ? DateFacturation : EcheanceReglement)->setFocus();
        return;
    }
    DateFacturation->setText(q(date));
    EcheanceReglement->setText(q(echeance));
    const std::string type = droiteSansBlancs(s(LeTypePiece->currentText()));
    // The grid is not refilled before the loop ends, so the row numbers of the selection stay good
    // while orders are being transferred.
    for (const int ligne : ListeCommandes->LignesSelectionnees()) {
        const int16_t n = int16_t(ListeCommandes->Texte(kColNumeroCommande, ligne).toInt());
        if (n < 1) continue;
        // A question that cannot be asked stops the transfers there, its failure said.
        QString texte;
        if (!TexteQuestionQ(this, m_ctx, kHp2QuestionTransfertCommande, texte, QString::number(n))) break;
        // A no passes on to the next order, whereas a failure ends the series. Nothing here takes
        // back the orders already transferred.
        if (!question(kHp2QuestionTransfertCommande, texte, true)) continue;
        CommandeTransferee r;
        if (!appelerNoyau(this, m_ctx, [&] { return TransfererCommande(m_ctx, n, date, echeance, type, r); })) break;
        // An amount left waiting is reported from one unit up: 0.40 passes in silence, 1.00 is
        // shown.
        if (r.attente >= 1.0)
            AfficherBoiteMessage(this,
                                 TexteMessageQ(m_ctx, kHp2FactureAttente, q(TexteMontantDevise(m_ctx, r.attente, "###,###,##0.00"))),
                                 48, QStringLiteral("Facture %1 : ATTENTION !").arg(r.facture));
    }
    // A new type typed for the transfer joins the list, saved when the window closes.
    if (!type.empty() && LeTypePiece->findText(q(type)) < 0) LeTypePiece->addItem(q(type));
    ViderListesEcritures();
    ViderListesClients();
    // Done even after a series that was stopped, as some orders may have gone through. The filling
    // is called directly because activer would leave a grid that still has rows alone.
    RemplirListeCommandes();
    ListeCommandes->setFocus();
}

// Deletes the order of a row after a question whose default answer is no. It serves the Delete key
// and the context menu, and tests the conditions itself because the key does not pass through the
// greyed menu entry.
void TransfertCommandes::supprimerCommande(int ligne)
{
    if (ligne < 1 || m_ctx.SaisieEnCours != 0) return;
    const int16_t n = int16_t(ListeCommandes->Texte(kColNumeroCommande, ligne).toInt());
    Enr_PieceVente e;
    std::vector<Enr_LignePieceVente> lignes;
    // The order is read from its file, since the grid has no column for the deposits tested next.
    if (!appelerNoyau(this, m_ctx, [&] { return LirePieceVente(m_ctx, Fic_Commandes, Fic_LignesCommandes, n, e, lignes); }))
        return;
    if (e.Regle != 0.0) return;   // an order holding deposits stays, without a word
    QString texte;
    if (!TexteQuestionQ(this, m_ctx, kHp2QuestionSuppressionCommande, texte, QString::number(n)) ||
        !question(kHp2QuestionSuppressionCommande, texte, false))
        return;
    bool supprimee = false;
    if (!appelerNoyau(this, m_ctx, [&] { return SupprimerCommande(m_ctx, n, supprimee); })) return;
    // The row goes only if the order was really deleted; the others stay in place without a new
    // reading.
    if (supprimee) ListeCommandes->SupprimerLigne(ligne);
}

void TransfertCommandes::voirCommande(int ligne)
{
    // Rows count from 1, so a lower number is no order.
    if (ligne < 1) return;
    m_ctx.NumeroAOuvrir = ListeCommandes->Texte(kColNumeroCommande, ligne).toInt();
    if (!ouvrirFenetre("VoirCommande", DemandeFenetre{m_ctx, this})) m_ctx.NumeroAOuvrir = 0;
}

// Each link acts on its own: the order number shows the order (as a double
// click does), the customer code opens the customer's history.
void TransfertCommandes::clicLien(int colonne, int ligne)
{
    if (ligne < 1) return;
    if (colonne == kColNumeroCommande) {
        voirCommande(ligne);
    } else if (colonne == kColCodeClient) {
        // The customer code has to be in place before the window comes forward to read it.
        m_ctx.CommandeFeuille = s(ListeCommandes->Texte(kColCodeClient, ligne));
        if (HoteFenetres* h = HotePrincipal())
            h->amenerAuPremierPlan(QStringLiteral("RechercheClient"), {{QStringLiteral("TypeRecherche"), 2}});
    }
}

// Shows the menu of the order under the pointer, whatever rows are selected, then acts on the tag
// of the entry chosen. The order is read first, as its deposits decide whether it may be deleted.
void TransfertCommandes::menuLigne(const QPoint& position)
{
    const int ligne = ListeCommandes->LigneSousPoint(position);
    if (ligne < 1) return;
    const int16_t n = int16_t(ListeCommandes->Texte(kColNumeroCommande, ligne).toInt());
    Enr_PieceVente e;
    std::vector<Enr_LignePieceVente> lignes;
    if (!appelerNoyau(this, m_ctx, [&] { return LirePieceVente(m_ctx, Fic_Commandes, Fic_LignesCommandes, n, e, lignes); }))
        return;
    m_ctx.NumeroAOuvrir = n;
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(m_ctx);
    QMenu* menu = f.menu(QStringLiteral("Pieces_Vente"));
    if (!menu) return;
    f.PreparerMenuPieceVente(false);
    // The same two conditions under which supprimerCommande gives up in silence, made visible here
    // as a greyed entry.
    if (QAction* a = f.element(QStringLiteral("SupprimerPieceVente"))) a->setEnabled(m_ctx.SaisieEnCours == 0 && e.Regle == 0.0);
    if (QAction* a = f.element(QStringLiteral("CompteClientPieceVente")))
        a->setText(QStringLiteral("Compte de « ") + ListeCommandes->Texte(kColNomClient, ligne) + QStringLiteral(" »"));
    if (QAction* a = f.element(QStringLiteral("VoirPieceVente"))) menu->setDefaultAction(a);
    const QString balise = f.afficher(menu, ListeCommandes->viewport()->mapToGlobal(position));
    // The entries changed above belong to the menu sheet and not to this window, so they are put
    // back once the menu has closed.
    f.ReinitialiserMenusContextuels();
    // Emptied before a window is opened, so that it does not take an old text for a command meant
    // for it.
    m_ctx.CommandeFeuille.clear();
    if (balise == QStringLiteral("<V>")) {
        if (!ouvrirFenetre("VoirCommande", DemandeFenetre{m_ctx, this})) m_ctx.NumeroAOuvrir = 0;
        return;
    }
    if (balise == QStringLiteral("<M>")) {
        if (!ouvrirFenetre("GestionCommandes", DemandeFenetre{m_ctx, this})) m_ctx.NumeroAOuvrir = 0;
        return;
    }
    if (balise == QStringLiteral("<R>")) {
        m_ctx.CommandeFeuille = "<A>";
        if (!ouvrirFenetre(NomFenetre::GestionAcomptes, DemandeFenetre{m_ctx, this})) {
            m_ctx.NumeroAOuvrir = 0;
            m_ctx.CommandeFeuille.clear();
        }
        // Brings the button and the hint up to date after the deposits window, and reads the
        // orders again if the grid was emptied.
        activer();
        return;
    }
    // The remaining entries do not use the number: deletion goes by the row, the invoice list by
    // the customer code. A menu closed without a choice ends here too, leaving no order to open.
    m_ctx.NumeroAOuvrir = 0;
    if (balise == QStringLiteral("<S>")) supprimerCommande(ligne);
    else if (balise == QStringLiteral("<B>")) {
        m_ctx.CommandeFeuille = s(ListeCommandes->Texte(kColCodeClient, ligne));
        if (!ouvrirFenetre("ListeDesFactures", DemandeFenetre{m_ctx, this})) m_ctx.CommandeFeuille.clear();
    }
}

void TransfertCommandes::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    DimensionnerGrilleCommandes(*ListeCommandes);
    // The MDI frame exists by the time of the first showing. The property keeps later showings
    // from connecting the signal again.
    if (auto* sous = qobject_cast<QMdiSubWindow*>(parentWidget()); sous && sous->mdiArea() && !property("suivie").toBool()) {
        setProperty("suivie", true);
        connect(sous->mdiArea(), &QMdiArea::subWindowActivated, this, [this, sous](QMdiSubWindow* w) {
            // The hint belongs to the active window. w is null when no window is active, and the
            // hint is then removed as well.
            if (w == sous) activer();
            else if (HoteFenetres* h = HotePrincipal()) h->ecrireIndication({});
        });
    }
    activer();
}

void TransfertCommandes::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    DimensionnerGrilleCommandes(*ListeCommandes);
}

void TransfertCommandes::closeEvent(QCloseEvent* e)
{
    std::vector<std::string> types;
    // The items of the list are saved, not the text in the field: a type that was typed but never
    // used for a transfer is not among them.
    for (int i = 0; i < LeTypePiece->count(); ++i) types.push_back(s(LeTypePiece->itemText(i)));
    // Written as the window closes: a list refused is said, and its file keeps what it held.
    (void)appelerNoyau(this, m_ctx, [&] { return AjouterElementsListe(m_ctx, Fic_TypesFactures, types); });
    e->accept();
}

bool TransfertCommandes::eventFilter(QObject* objet, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && objet == ListeCommandes) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (EstCtrlK(*k)) {
            int touche = k->key();
            ExporterListe(m_ctx, *ListeCommandes, touche, kNombreColonnes, QStringLiteral("Liste commandes"), true, false);
            return true;
        }
    } else if (e->type() == QEvent::KeyPress && LeTypePiece->lineEdit() && objet == LeTypePiece->lineEdit()) {
        auto* k = static_cast<QKeyEvent*>(e);
        // With 22 characters in place a further one is refused, unless it replaces a selection.
        // Left to limiterType, a letter typed in the middle would push the last one out.
        if (!k->text().isEmpty() && k->text().at(0).isPrint() && LeTypePiece->currentText().size() >= 22
            && !LeTypePiece->lineEdit()->hasSelectedText())
            return true;
    } else if (e->type() == QEvent::FocusIn && (objet == DateFacturation || objet == EcheanceReglement)) {
        auto* champ = static_cast<QLineEdit*>(objet);
        // Queued, so that the click that gave the focus does not undo the selection by placing the
        // cursor.
        QMetaObject::invokeMethod(champ, &QLineEdit::selectAll, Qt::QueuedConnection);
    } else if (e->type() == QEvent::MouseMove && objet == ListeCommandes->viewport()) {
        const auto* m = static_cast<QMouseEvent*>(e);
        AfficherCurseurLien(*ListeCommandes, TwipsDePixels(m->position().x()), TwipsDePixels(m->position().y()));
    }
    return QWidget::eventFilter(objet, e);
}

// ---- the order picker ----

TransfertCommandes_Saisie::TransfertCommandes_Saisie(Contexte& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TransfertCommandes_Saisie"));
    setWindowTitle(QStringLiteral("Liste des commandes - Dossier ") + q(ctx.DossierCommercialCourant.Code));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ListeCommandes = new Grille(this);
    ListeCommandes->setObjectName(QStringLiteral("ListeCommandes"));
    ListeCommandes->setAccessibleName(QStringLiteral("Liste des commandes"));
    ListeCommandes->setMouseTracking(true);
    PreparerGrilleCommandes(*ListeCommandes, false);
    auto* racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    racine->addWidget(ListeCommandes);
    connect(ListeCommandes, &Grille::doubleClicLigne, this, [this](int) { choisir(); });
    LiensCommeDoubleClic(*ListeCommandes);
    ListeCommandes->installEventFilter(this);
    ListeCommandes->viewport()->installEventFilter(this);
    // Takes the size of the caller's window, or the minimum where that is larger or there is no
    // caller.
    QWidget* principale = parent ? parent->window() : nullptr;
    const QSize zone = principale ? principale->size() : QSize(PixelsDeTwips(kMinLargeur), PixelsDeTwips(kMinHauteur));
    resize(std::max(zone.width(), PixelsDeTwips(kMinLargeur)), std::max(zone.height(), PixelsDeTwips(kMinHauteur)));
    ImposerTailleMinimale(this, kMinLargeur, kMinHauteur);
    // An empty CodeChoisi means that nothing was chosen, which is what the caller finds if the
    // dialog is closed without a choice.
    m_ctx.CodeChoisi.clear();
}

// Gets the picker ready at each showing: no choice yet, the orders read if the grid is empty, and
// the row of the number found in CommandeFeuille selected. After a failed reading the grid stays
// empty and no row is selected.
void TransfertCommandes_Saisie::activer()
{
    m_ctx.CodeChoisi.clear();
    if (ListeCommandes->NombreLignes() == 0) {
        std::vector<CommandeOuverte> commandes;
        if (appelerNoyau(this, m_ctx, [&] { return ListerCommandesOuvertes(m_ctx, commandes); }))
            RemplirGrilleCommandes(m_ctx, *ListeCommandes, commandes, false);
    }
    // The number as typed, compared as text: "0012" finds nothing.
    const QString voulu = q(m_ctx.CommandeFeuille);
    for (int l = 1; l <= ListeCommandes->NombreLignes(); ++l)
        if (!voulu.isEmpty() && ListeCommandes->Texte(kColNumeroCommande, l) == voulu) {
            ListeCommandes->SelectionnerLigne(l);
            break;
        }
    DimensionnerGrilleCommandes(*ListeCommandes);
}

void TransfertCommandes_Saisie::choisir()
{
    const int l = ListeCommandes->LigneSelectionnee();
    // With no row selected the dialog stays open.
    if (l < 1) return;
    m_ctx.CodeChoisi = s(ListeCommandes->Texte(kColNumeroCommande, l));
    accept();
}

void TransfertCommandes_Saisie::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Centred over the caller's window. Without a parent the position is left to the system.
    if (parentWidget()) {
        const QRect r = parentWidget()->window()->geometry();
        move(r.center() - rect().center());
    }
    activer();
}

void TransfertCommandes_Saisie::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    DimensionnerGrilleCommandes(*ListeCommandes);
}

bool TransfertCommandes_Saisie::eventFilter(QObject* objet, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && objet == ListeCommandes) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Return in the grid picks the order as a double click does, and the key goes no further.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            choisir();
            return true;
        }
        if (EstCtrlK(*k)) {
            int touche = k->key();
            ExporterListe(m_ctx, *ListeCommandes, touche, kNombreColonnes, QStringLiteral("*"), false, false);
            return true;
        }
    } else if (e->type() == QEvent::MouseMove && objet == ListeCommandes->viewport()) {
        const auto* m = static_cast<QMouseEvent*>(e);
        AfficherCurseurLien(*ListeCommandes, TwipsDePixels(m->position().x()), TwipsDePixels(m->position().y()));
    }
    return QDialog::eventFilter(objet, e);
}

// ---- registration ----

void enregistrerFenetresCommandes()
{
    EnregistrerFenetre(QStringLiteral("GestionCommandes"), [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        // Orders share the invoice window, which the last argument switches to orders.
        return new GestionFactures(ctx, nullptr, GenrePiece::Commande);
    });
    EnregistrerFenetre(QStringLiteral("TransfertCommandes"),
                       [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* { return new TransfertCommandes(ctx); });
    // The picker is modal and lives on the stack: exec returns once it is closed, so the caller
    // can read CodeChoisi as soon as the opening call comes back.
    enregistrerFenetre("TransfertCommandes_Saisie", [](const DemandeFenetre& d) {
        TransfertCommandes_Saisie f(d.ctx, d.appelant);
        f.exec();
    });
}
