/*
 * Compares budget lines with booked amounts in a grid and prints what the grid holds. Activating
 * the window or pressing "Consulter" leads to consulter(), which has the comparison computed for
 * the chosen months and refills the grid; the other actions then read the grid back. The record
 * number and the account key sit in two hidden columns, so editing, deletion and link clicks need
 * no list beside the grid. The style of a row is data too: imprimer() tells headings and totals
 * from ordinary lines by font and alignment. A change of month empties the grid, which keeps rows
 * and months in agreement.
 */
#include "reports/ui/frm_liste_budgets.h"

#include "common/cp1252.h"
#include "common/texte.h"
#include "ledger/ui/fenetres_plan.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/apercu_impression.h"
#include "platform/appel_noyau.h"
#include "platform/document_impression.h"
#include "platform/fenetres.h"
#include "platform/fenetre_fille.h"
#include "platform/fenetres_apercu.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "platform/outils_grille.h"
#include "platform/passage_fenetres.h"
#include "platform/services_impression.h"
#include "platform/taille_minimale.h"
#include "platform/touches_fenetre.h"
#include "reports/budgets.h"
#include "reports/ui/frm_budget.h"
#include "storage/contexte.h"
#include "storage/enr_ecriture.h"
#include "storage/passage.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Shared by the grid and the printed table, so that the preview keeps the look of the list; a
// change here shows in both.
const QColor kJauneClair(255, 255, 219);
const QColor kOrangeClair(255, 233, 186);
const QColor kBleuTotal(169, 209, 255);
const QColor kRougeFonce(139, 0, 0);
// The two hidden columns: the record number, left empty for a row without one, and the key whose
// first letter picks the window a link opens. Their values must follow the order of the fields
// that consulter() joins with tabs.
constexpr int kColonneNumero = 8;
constexpr int kColonneCle = 9;
constexpr int kMessageStatut = 63;
// The sector column: wide enough for a two-letter code in the list's font.
constexpr int kLargeurSecteur = 450;

QString q(const std::string& s) { return QString::fromStdString(s); }

// The print symbol of the dossier's currency: the third of its three symbols.
QString symboleImpression(const Contexte& ctx)
{
    // The symbols sit at fixed byte places in code page 1252, three bytes each, so the text is
    // converted before it is cut: a euro sign is one byte there but three in UTF-8, and would
    // shift what follows. The third symbol is bytes 6 to 8; a text of six bytes or fewer has none
    // and gives an empty string instead of a substr beyond the end.
    const std::string octets = utf8VersCp1252(ctx.TableDevises[ctx.DossierCourant.Devise == 1 ? 1 : 0].Symboles);
    return octets.size() <= 6 ? QString() : q(droiteSansBlancs(cp1252VersUtf8(octets.substr(6, 3))));
}

// Red is in the low byte, then green, then blue, the reverse of the usual 0xRRGGBB: the value
// 0x0000FF gives pure red and 0xFF0000 pure blue.
QColor couleurVb(int32_t v) { return QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff); }

} // namespace

// Builds the widgets and fills the month lists, then connects the signals, so that the indexes set
// while filling do not run criteresChanges(). No comparison is made here: the first activation
// does it.
FrmListeBudgets::FrmListeBudgets(Contexte& ctx, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_document(new DocumentImpression(this))
{
    setObjectName("FrmListeBudgets");
    setWindowTitle("Budgets");
    if (auto* menus = Feuille_PopUpMenus::instance()) setWindowIcon(menus->icone("IconeBudget"));

    ListeBudgets = new Grille(this);
    ListeBudgets->setObjectName("ListeBudgets");
    ListeBudgets->setAccessibleName("Budgets");
    // Nine titles separated by tabs, the last two for the hidden columns. Their order fixes the
    // column numbers used in the whole file, and imprimer() takes title 7 again for the printed
    // table, currency symbol included.
    ListeBudgets->DefinirEntete("Réf.\tSc\tLibellé\tBudget\tRéalisé\tEcart (%)\t Ecart (" + symboleImpression(m_ctx)
                                + ")\t\tCode");
    ListeBudgets->DefinirLargeurColonne(1, 1200);
    ListeBudgets->DefinirLargeurColonne(2, kLargeurSecteur);
    ListeBudgets->DefinirLargeurColonne(3, 3600);
    // These widths are only starting values: ajusterColonnes() sets columns 3 to 7 again at each
    // resize and after each reading.
    for (int c = 4; c <= 7; ++c) {
        ListeBudgets->DefinirLargeurColonne(c, 1000);
        ListeBudgets->DefinirAlignementColonne(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    ListeBudgets->DefinirCouleurFondColonne(6, kJauneClair);
    ListeBudgets->MasquerColonne(kColonneNumero);
    ListeBudgets->MasquerColonne(kColonneCle);
    ListeBudgets->DefinirCleColonne(kColonneCle, "Code");
    ListeBudgets->setContextMenuPolicy(Qt::CustomContextMenu);
    // The layout can size the grid after the window's own resize event; the filter lets
    // ajusterColonnes() run again with the width the grid really got.
    ListeBudgets->installEventFilter(this);
    // Keys of the whole window: Ctrl+K copies the list, "+" adds a line (and is consumed).
    AjouterToucheFenetre(*this, EstCtrlK, [this] {
        int touche = Qt::Key_K;
        ExporterListe(m_ctx, *ListeBudgets, touche, 7, windowTitle(), true, false);
    });
    AjouterToucheFenetre(*this, EstTouchePlus, [this] {
        // The key obeys the button, so a closed year takes no new line from the keyboard either.
        if (Cmd_Ajouter->isEnabled()) ajouter();
    });

    VSPrinter1 = new ApercuImpression(this);
    VSPrinter1->setObjectName("VSPrinter1");
    VSPrinter1->setAccessibleName("Aperçu des budgets");
    VSPrinter1->setToolTip("Clic droit pour exporter au format PDF.");
    VSPrinter1->setContextMenuPolicy(Qt::CustomContextMenu);

    ListeDesMoisIni = new QComboBox(this);
    ListeDesMoisIni->setObjectName("ListeDesMoisIni");
    ListeDesMois = new QComboBox(this);
    ListeDesMois->setObjectName("ListeDesMois");
    auto* lIni = new QLabel("A partir &de", this);
    lIni->setBuddy(ListeDesMoisIni);
    auto* lFin = new QLabel("A la &fin du mois de", this);
    lFin->setBuddy(ListeDesMois);
    Cmd_Voir = new QPushButton("&Consulter", this);
    Cmd_Voir->setObjectName("Cmd_Voir");
    Cmd_Imprimer = new QPushButton("&Imprimer", this);
    Cmd_Imprimer->setObjectName("Cmd_Imprimer");
    Cmd_Imprimer->setToolTip("Aperçu avant impression / Impression");
    auto* gestion = new QGroupBox("Gestion budgets", this);
    Cmd_Ajouter = new QPushButton("&Ajouter (+)", gestion);
    Cmd_Ajouter->setObjectName("Cmd_Ajouter");
    Cmd_Modifier = new QPushButton("&Modifier", gestion);
    Cmd_Modifier->setObjectName("Cmd_Modifier");
    Cmd_Supprimer = new QPushButton("&Supprimer", gestion);
    Cmd_Supprimer->setObjectName("Cmd_Supprimer");
    auto* lGestion = new QVBoxLayout(gestion);
    lGestion->addWidget(Cmd_Ajouter);
    lGestion->addWidget(Cmd_Modifier);
    lGestion->addWidget(Cmd_Supprimer);
    Quitter = new QPushButton("Fermer", this);
    Quitter->setObjectName("Quitter");

    // The grid and the preview share one place in the window; montrerGrille() picks the one that
    // is seen.
    m_pile = new QStackedLayout;
    m_pile->addWidget(ListeBudgets);
    m_pile->addWidget(VSPrinter1);
    auto* droite = new QVBoxLayout;
    droite->addWidget(lIni);
    droite->addWidget(ListeDesMoisIni);
    droite->addWidget(lFin);
    droite->addWidget(ListeDesMois);
    droite->addWidget(Cmd_Voir);
    droite->addWidget(Cmd_Imprimer);
    droite->addWidget(gestion);
    droite->addStretch();
    droite->addWidget(Quitter);
    auto* principal = new QHBoxLayout(this);
    principal->addLayout(m_pile, 1);
    principal->addLayout(droite);

    // The months of the year in both lists: from the first month to the month
    // that ends with today's month, else the last.
    const int mois = NombreMoisExercice(m_ctx);
    int courant = mois;
    for (int p = 1; p <= mois; ++p) {
        const QString libelle = q(LibellePeriode(m_ctx, p));
        ListeDesMoisIni->addItem(libelle);
        ListeDesMois->addItem(libelle);
        const std::string fin = FinPeriode(m_ctx, p);
        // With a date such as 31/03/24, characters 3 to 7 are "03/24": month and year are compared
        // and the day is left out. The size tests keep substr within both texts.
        if (fin.size() >= 8 && m_ctx.DateDuJour.size() >= 8 && fin.substr(3, 5) == m_ctx.DateDuJour.substr(3, 5))
            courant = p;
    }
    // Periods count from 1 and list entries from 0: period 3 is entry 2.
    ListeDesMoisIni->setCurrentIndex(0);
    ListeDesMois->setCurrentIndex(courant - 1);
    // Modifying and deleting need a selected budget line, printing needs a list that was read;
    // adding depends on the year alone.
    Cmd_Modifier->setEnabled(false);
    Cmd_Supprimer->setEnabled(false);
    Cmd_Imprimer->setEnabled(false);
    Cmd_Ajouter->setEnabled(!exerciceClos());

    connect(ListeDesMoisIni, &QComboBox::currentIndexChanged, this, &FrmListeBudgets::criteresChanges);
    connect(ListeDesMois, &QComboBox::currentIndexChanged, this, &FrmListeBudgets::criteresChanges);
    connect(Cmd_Voir, &QPushButton::clicked, this, &FrmListeBudgets::consulter);
    connect(Cmd_Imprimer, &QPushButton::clicked, this, &FrmListeBudgets::imprimer);
    connect(Cmd_Ajouter, &QPushButton::clicked, this, &FrmListeBudgets::ajouter);
    connect(Cmd_Modifier, &QPushButton::clicked, this, &FrmListeBudgets::modifier);
    connect(Cmd_Supprimer, &QPushButton::clicked, this, &FrmListeBudgets::supprimer);
    connect(Quitter, &QPushButton::clicked, this, &QWidget::close);
    connect(ListeBudgets, &Grille::ligneSelectionneeChangee, this, &FrmListeBudgets::selectionChangee);
    // A link's click opens the consultation; a double click, the editor.
    connect(ListeBudgets, &Grille::clicLien, this, &FrmListeBudgets::clicLien);
    // The double click and the Delete key go by the state of the buttons, which selectionChangee()
    // turns off for a row without a record number and for a closed year.
    connect(ListeBudgets, &Grille::doubleClicLigne, this, [this] {
        if (Cmd_Modifier->isEnabled()) modifier();
    });
    connect(ListeBudgets, &Grille::toucheLigne, this, [this](int touche, int) {
        if (touche == Qt::Key_Delete && Cmd_Supprimer->isEnabled()) supprimer();
    });
    connect(ListeBudgets, &QWidget::customContextMenuRequested, this, &FrmListeBudgets::menuBudget);
    connect(VSPrinter1, &QWidget::customContextMenuRequested, this, &FrmListeBudgets::menuApercu);

    // As large as the main window's work area, at least 9000 x 6600 twips.
    DefinirTailleFenetre(this, {0, 0, 9000, 6600, true, true});
    DefinirBoutonAnnuler(this, Quitter);
    resize(PixelsTwips(11000), PixelsTwips(7600));
}

// Only the text "1" means closed. ouvrirEditeur() and supprimer() test it again for themselves,
// because the public actions can be called without going through a button.
bool FrmListeBudgets::exerciceClos() const { return m_ctx.ExerciceCourant.Cloture == "1"; }

void FrmListeBudgets::montrerGrille(bool grille)
{
    // The cast gives both branches a common type: the two widget classes do not convert to each
    // other.
    m_pile->setCurrentWidget(grille ? static_cast<QWidget*>(ListeBudgets) : VSPrinter1);
}

// The rows shown belong to the former months, so they are dropped together with the actions that
// work on them. Nothing is computed until consulter() runs again, so several criteria can be
// changed at the cost of one reading.
void FrmListeBudgets::criteresChanges()
{
    ListeBudgets->Vider();
    Cmd_Modifier->setEnabled(false);
    Cmd_Supprimer->setEnabled(false);
    Cmd_Imprimer->setEnabled(false);
    montrerGrille(true);
}

// Rebuilds the whole grid from a new comparison. It runs for the button, after the editor, after a
// deletion and when the window becomes active; row numbers taken before the call mean nothing
// after it.
void FrmListeBudgets::consulter()
{
    if (Cmd_Voir->isEnabled() && isVisible()) Cmd_Voir->setFocus();
    montrerGrille(true);
    Cmd_Imprimer->setEnabled(true);
    int m1 = ListeDesMoisIni->currentIndex() + 1;
    int m2 = ListeDesMois->currentIndex() + 1;
    // Months chosen the wrong way round are swapped: 9 to 4 becomes 4 to 9, and the lists are set
    // to entries 3 and 8 to show it. The blockers keep these two changes from running
    // criteresChanges(), which would turn "Imprimer" off and clear the grid once more.
    if (m2 < m1) {
        std::swap(m1, m2);
        const QSignalBlocker b1(ListeDesMoisIni), b2(ListeDesMois);
        ListeDesMoisIni->setCurrentIndex(m1 - 1);
        ListeDesMois->setCurrentIndex(m2 - 1);
    }
    std::vector<LigneComparaisonBudget> lignes;
    Grille& g = *ListeBudgets;
    // Paired with ReprendreAffichage() after the loop: a return added between the two would leave
    // the grid's display suspended.
    g.SuspendreAffichage();
    g.Vider();
    Cmd_Modifier->setEnabled(false);
    Cmd_Supprimer->setEnabled(false);
    // The rows come back through the vector, not through the result. Whatever it holds after a
    // failure is still shown below, but lu then keeps "Imprimer" off, so an incomplete list is not
    // printed.
    const bool lu = appelerNoyau(this, m_ctx, [&] { return ComparerBudgets(m_ctx, m1, m2, lignes); });
    for (const LigneComparaisonBudget& l : lignes) {
        // Worked out for each row but used only where avecMontants is set; the four amount cells
        // of the other rows stay empty.
        const EcartBudget e = CalculerEcartBudget(l.budget, l.realise);
        const bool montants = l.avecMontants;
        const QString numero = l.numero > 0 ? QString::number(l.numero) : QString();
        // One text for nine columns, so a field added or moved here shifts each column number used
        // elsewhere. A row without a record gets an empty number, which numeroSelectionne() turns
        // into 0.
        const int r = g.AjouterLigne(q(l.reference) + '\t' + q(l.secteur) + '\t' + q(l.libelle) + '\t'
                                     + (montants ? q(FormaterNombre(l.budget, "#,##0.00")) : QString()) + '\t'
                                     + (montants ? q(e.realise) : QString()) + '\t'
                                     + (montants ? q(e.pourcentage) : QString()) + '\t'
                                     + (montants ? q(e.ecart) : QString()) + '\t' + numero + '\t' + q(l.cle));
        if (l.lien) FormaterLien(g, 1);
        // The percentage and the amount of the gap are coloured together. imprimer() copies this
        // colour from the cells and does not test the alert again.
        if (montants && e.alerte) {
            g.DefinirCouleurTexte(6, r, kRougeFonce);
            g.DefinirCouleurTexte(7, r, kRougeFonce);
        }
        if (l.genre == GenreLigneBudget::Titre) {
            g.DefinirHauteurLigne(r, 450);
            g.DefinirGras(3, r, true);
            // Bold and centred in column 3 is also the mark by which imprimer() knows a heading;
            // the style can't change here without changing the test there.
            g.DefinirAlignement(3, r, Qt::AlignHCenter);
            for (int c = 1; c <= 9; ++c) g.DefinirCouleurFond(c, r, kOrangeClair);
        } else if (l.genre == GenreLigneBudget::Total) {
            g.DefinirHauteurLigne(r, 300);
            g.DefinirAlignement(3, r, Qt::AlignRight);
            // Bold reaches column 1 here, and that is what imprimer() tests for a total; a heading
            // has only its label in bold, so the two are not confused.
            for (int c = 1; c <= 9; ++c) {
                g.DefinirGras(c, r, true);
                g.DefinirCouleurFond(c, r, kBleuTotal);
            }
        } else {
            g.DefinirHauteurLigne(r, 300);
        }
    }
    g.ReprendreAffichage();
    ajusterColonnes();   // for the amounts it holds
    Cmd_Imprimer->setEnabled(lu);
    if (g.isEnabled() && isVisible()) g.setFocus();
}

// Gives 0 both when no row is selected and when the row has no record, since an empty cell
// converts to 0. Callers therefore only need to test for a number above 0.
int16_t FrmListeBudgets::numeroSelectionne() const
{
    const int l = ListeBudgets->LigneSelectionnee();
    return l >= 1 ? int16_t(ListeBudgets->Texte(kColonneNumero, l).toInt()) : 0;
}

// The row is read again through numeroSelectionne(), so the argument is not used.
void FrmListeBudgets::selectionChangee(int)
{
    const bool budget = numeroSelectionne() > 0 && !exerciceClos();
    Cmd_Modifier->setEnabled(budget);
    Cmd_Supprimer->setEnabled(budget);
}

// Only column 1 carries links. A key that starts with G or A selects one of two consultation
// windows; with any other key the click does nothing.
void FrmListeBudgets::clicLien(int colonne, int ligne)
{
    if (colonne != 1 || ligne < 1) return;
    const QString cle = ListeBudgets->Texte(kColonneCle, ligne);
    std::string_view fenetre;
    if (cle.startsWith('G')) fenetre = NomFenetre::Grand_LivreEcr;
    else if (cle.startsWith('A')) fenetre = NomFenetre::Grand_LivreAEcr;
    else return;
    // The reference travels in this shared field, so it is set before the window is opened. If the
    // opening fails it is emptied, so that a later reader does not take it for its own.
    m_ctx.CommandeFeuille = ListeBudgets->Texte(1, ligne).toStdString();
    if (!ouvrirFenetre(fenetre, DemandeFenetre{m_ctx, this})) m_ctx.CommandeFeuille.clear();
}

// Runs the editor modally, then reads the list again whatever the user answered, since the result
// of exec() is not looked at. In a closed year the editor is skipped and the list is only
// refreshed.
void FrmListeBudgets::ouvrirEditeur(int16_t numero)
{
    if (!exerciceClos()) {
        FrmBudget editeur(m_ctx, this);
        // Must come before exec(): the editor shows the record when it opens.
        editeur.setBudgetAModifier(numero);
        editeur.exec();
    }
    consulter();
}

void FrmListeBudgets::ajouter()
{
    // The "+" key and the context menu arrive here without a click, so the state of the button is
    // tested again.
    if (!Cmd_Ajouter->isEnabled()) return;
    Cmd_Imprimer->setEnabled(true);
    montrerGrille(true);
    ouvrirEditeur(0);
}

void FrmListeBudgets::modifier()
{
    const int16_t numero = numeroSelectionne();
    if (numero <= 0) return;
    ouvrirEditeur(numero);
}

void FrmListeBudgets::supprimer()
{
    const int l = ListeBudgets->LigneSelectionnee();
    const int16_t numero = numeroSelectionne();
    if (numero > 0 && !exerciceClos()) {
        // The label of the row goes into the question, to show which line is about to go. The list
        // is read again only after a deletion that succeeded; a refusal or a failure leaves the
        // rows as they are.
        if (DemanderOuiNonMessage(this, m_ctx, 121, ListeBudgets->Texte(3, l), {}, QMessageBox::Critical, false)) {
            if (appelerNoyau(this, m_ctx, [&] { return SupprimerBudget(m_ctx, numero); })) consulter();
        }
    }
    ListeBudgets->setFocus();
}

// Offers to bring in the budgets of the previous year. A check that fails and a check that says no
// both end here without a question. It must run before consulter(), so that the copied lines are
// in the list that is then read.
void FrmListeBudgets::proposerReprise()
{
    bool possible = false;
    if (!appelerNoyau(this, m_ctx, [&] { return ReprisePossible(m_ctx, possible); }) || !possible) return;
    if (!DemanderOuiNonMessage(this, m_ctx, 122)) return;
    int copies = 0;
    // A failure is shown; the list read next by the activation shows what
    // was copied before it.
    (void)appelerNoyau(this, m_ctx, [&] { return ReprendreBudgetsPrecedents(m_ctx, copies); });
}

// Works on the passage from inactive to active. Two active notices in a row read the list once,
// because m_actif still holds the first; active, inactive, active reads it twice. The status
// message is updated at each call, before that test.
void FrmListeBudgets::activation(bool actif)
{
    IndiquerStatut(m_ctx, kMessageStatut, actif);
    if (!actif || m_actif == actif) {
        m_actif = actif;
        return;
    }
    // Set before the question box can open: when the box closes, changeEvent() can report the
    // window active again, and that call then stops at the test above instead of asking a second
    // time.
    m_actif = true;
    proposerReprise();
    consulter();
}

void FrmListeBudgets::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Followed from the first showing and not from the constructor, so a window that is built but
    // not shown asks nothing and reads nothing by itself.
    SuivreActivation(this, [this](bool actif) { activation(actif); });
}

void FrmListeBudgets::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Covers a window that HorsZoneMdi() places outside the MDI area, where Qt reports activation
    // through this event. Only the gain of activation is passed on here.
    if (e->type() == QEvent::ActivationChange && HorsZoneMdi(this) && isActiveWindow()) activation(true);
}

void FrmListeBudgets::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    ajusterColonnes();
}

void FrmListeBudgets::ajusterColonnes()
{
    // Columns 4 to 7 grow with the window; the label takes what is left.
    const double largeur = TwipsDePixels(width());
    // The growth factor, with 1 as its floor: a window of 14400 twips gives 1.5 and a column 6 of
    // 1500, while one narrower than 9600 keeps 1000. Column 6 holds a percentage, so it is set
    // apart from the amount columns, which are measured on their texts.
    const double w = std::max(1.0, largeur / 9600.0);
    ListeBudgets->DefinirLargeurColonne(6, int(1000 * w));
    // A budget and what is done on it hold up to an account's balance: at
    // least the largest amount of an entry line, more for a larger text held
    // (each amount column set once, at its share or more).
    DimensionnerColonnesMontants(*ListeBudgets, {4, 5, 7}, TexteMontantDeReference(m_ctx, -kMontantMaxEcriture, false),
                                 int(1000 * w));
    // The grid's own width less its frame and vertical scroll bar (the viewport
    // is resized only after the grid's resize event).
    const double grille = TwipsDePixels(ListeBudgets->width() - 2 * ListeBudgets->frameWidth()
                                        - ListeBudgets->verticalScrollBar()->sizeHint().width());
    // Comes last because it depends on all the other widths. If the grid offers 10000 and the
    // others take 7000, the label gets 2940; it does not go below 1500, even if the columns then
    // exceed the grid.
    ListeBudgets->DefinirLargeurColonne(3, std::max(1500, int(grille - ListeBudgets->LargeurAutresColonnes(3) - 60)));
}

// Only watches the resize: the event goes on to the grid, which still has to handle it.
bool FrmListeBudgets::eventFilter(QObject* objet, QEvent* e)
{
    if (objet == ListeBudgets && e->type() == QEvent::Resize) ajusterColonnes();
    return QWidget::eventFilter(objet, e);
}

// The entries take the state of the matching buttons just before the menu is shown, so the menu
// allows what the window allows. The tag of the chosen entry comes back from afficher() and is
// dispatched here; any other tag does nothing.
void FrmListeBudgets::menuBudget(const QPoint& position)
{
    Feuille_PopUpMenus* menus = Feuille_PopUpMenus::instance();
    if (!menus) return;
    QMenu* menu = menus->menu("Mnu_Budget");
    if (!menu) return;
    // Emptied before and after the menu, so that no text from an earlier use is there while it
    // runs and none is left behind it.
    m_ctx.CommandeFeuille.clear();
    const std::pair<const char*, QPushButton*> elements[] = {
        {"Mnu_AjouterBudget", Cmd_Ajouter}, {"Mnu_ModifierBudget", Cmd_Modifier}, {"Mnu_SupprimerBudget", Cmd_Supprimer}};
    for (const auto& [nom, bouton] : elements)
        if (QAction* a = menus->element(nom)) a->setEnabled(bouton->isEnabled());
    if (QAction* defaut = menus->element("Mnu_ModifierBudget")) menu->setDefaultAction(defaut);
    // The position of this signal is relative to the viewport, not to the grid's frame; mapped
    // from the grid itself, the menu would open off by the height of the header.
    const QString tag = menus->afficher(menu, ListeBudgets->viewport()->mapToGlobal(position));
    m_ctx.CommandeFeuille.clear();
    if (tag == "<A>") ajouter();
    else if (tag == "<M>") modifier();
    else if (tag == "<S>") supprimer();
    ListeBudgets->setFocus();
}

void FrmListeBudgets::menuApercu(const QPoint& position)
{
    m_ctx.CommandeFeuille.clear();
    MenuApercu(m_ctx, this, *m_document, "Budgets", VSPrinter1->mapToGlobal(position));
    m_ctx.CommandeFeuille.clear();
}

// Prints the rows as the grid holds them, without a new comparison, so the preview agrees with the
// list. The months can be taken from the lists because changing one of them would have emptied the
// grid and stopped this method at its first test.
void FrmListeBudgets::imprimer()
{
    Grille& g = *ListeBudgets;
    if (g.NombreLignes() < 1) return;
    Cmd_Imprimer->setEnabled(false);
    g.SelectionnerLigne(-1);
    montrerGrille(false);
    const int m1 = ListeDesMoisIni->currentIndex() + 1;
    const int m2 = ListeDesMois->currentIndex() + 1;
    const QString debut = q(DebutPeriode(m_ctx, std::min(m1, m2)));
    const QString fin = q(FinPeriode(m_ctx, std::max(m1, m2)));
    // Override cursors are stacked: this one needs the restoreOverrideCursor() at the end, and a
    // return in between would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);

    // Group headings are the centred bold labels; totals the bold rows.
    std::vector<QStringList> corps;
    // One letter for each grid row: T for a heading, S for a total, L for the rest. Grid row r is
    // entry r - 1.
    std::vector<char> genres;
    for (int r = 1; r <= g.NombreLignes(); ++r) {
        const bool titre = (g.Alignement(3, r) & Qt::AlignHCenter) && g.Police(3, r).bold();
        const bool total = !titre && g.Police(1, r).bold();
        genres.push_back(titre ? 'T' : total ? 'S' : 'L');
        QStringList cellules;
        for (int c = 1; c <= 7; ++c) cellules << g.Texte(c, r);
        if (titre) cellules = QStringList{g.Texte(3, r), "", "", "", "", "", ""};   // one cell across the table
        corps.push_back(cellules);
    }
    DocumentImpression& doc = *m_document;
    const Contexte& ctx = m_ctx;
    // Connected before the document is prepared, so that no page starts without its heading. The
    // two dates are copied into the lambda; the references stay valid because the connection is
    // cut before this method returns.
    auto entete = connect(&doc, &DocumentImpression::evenementPage, &doc, [&ctx, &doc, debut, fin](int) {
        ImprimerEnTeteEtat(ctx, doc, true);
        // A new page can start in the middle of the table, so the font and the alignment are saved
        // and put back; otherwise the rows that follow would take those of the heading.
        const PoliceDocument garde = doc.Police();
        const Alignement alignement = doc.AlignementCourant();
        const QString police = q(ctx.PoliceImpression);
        doc.DefinirAlignement(Alignement::CentreHaut);
        doc.DefinirPolice(PoliceDocument{police, 14, true});
        doc.TexteDansCadre("BUDGETS", 1, 3.5, 19, 0.7);
        doc.DefinirPolice(PoliceDocument{police, 12, false});
        doc.TexteDansCadre("Exercice du " + q(ctx.ExerciceCourant.DateDebut) + " au " + q(ctx.ExerciceCourant.DateFin)
                               + " *** Période du " + debut + " au " + fin,
                           1, 4.2, 19, 0.7);
        doc.DefinirPolice(garde);
        doc.DefinirAlignement(alignement);
    });
    // The second heading line ends at 4.2 + 0.7 = 4.9, just within the 5cm given here; a longer
    // heading needs more room.
    PreparerImpression(m_ctx, doc, "5cm", 1, true);
    // The seven widths add up to 19 cm, the width of the heading's frames, so widening a column
    // means narrowing another.
    doc.CommencerTableau("^2cm|^0.8cm|<7.3cm|>2.3cm|>2.3cm|>1.7cm|>2.6cm",
                         "Réf.|S|Libellé|Budget|Réalisé|Ecart|" + g.TitreColonne(7), corps);
    const int nombre = int(corps.size());
    // Properties go from the general to the particular: whole table, column 6, title row, then
    // single rows and cells. The order counts, since headings and totals have to cover the yellow
    // of column 6.
    ProprietesCellule tableau;
    tableau.police = q(m_ctx.PoliceImpression);
    tableau.taille = 10;
    tableau.gras = false;
    tableau.couleurTexte = Qt::black;
    tableau.fond = Qt::white;
    tableau.alignement = Qt::AlignBottom;
    doc.DefinirTableau(tableau);
    ProprietesCellule jaune;
    jaune.fond = kJauneClair;
    doc.DefinirCellules(1, 6, nombre, 6, jaune);
    ProprietesCellule enteteTableau;
    enteteTableau.gras = true;
    enteteTableau.alignement = Qt::AlignHCenter | Qt::AlignBottom;
    enteteTableau.fond = couleurVb(m_ctx.DossierCommercialCourant.CouleurFond);
    enteteTableau.couleurTexte = couleurVb(m_ctx.DossierCommercialCourant.CouleurTexte);
    doc.DefinirCellules(0, 1, 0, 7, enteteTableau);
    doc.DefinirHauteurLigneTableau(0, 0.7);
    for (int r = 1; r <= g.NombreLignes(); ++r) {
        const bool titre = genres[std::size_t(r - 1)] == 'T';
        const bool total = genres[std::size_t(r - 1)] == 'S';
        if (titre) {
            doc.FusionnerLigneTableau(r);
            ProprietesCellule p;
            p.gras = true;
            p.alignement = Qt::AlignHCenter | Qt::AlignBottom;
            p.fond = kOrangeClair;
            doc.DefinirCellules(r, 1, r, 7, p);
            doc.DefinirHauteurLigneTableau(r, 0.7);
            continue;
        }
        doc.DefinirHauteurLigneTableau(r, 0.5);
        if (total) {
            ProprietesCellule p;
            p.gras = true;
            p.fond = kBleuTotal;
            doc.DefinirCellules(r, 1, r, 7, p);
            ProprietesCellule droite;
            droite.alignement = Qt::AlignRight | Qt::AlignBottom;
            doc.DefinirCellule(r, 3, droite);
        }
        // The red of an alert comes from the grid cell. A cell without a colour of its own gives
        // nothing here and keeps the black of the table.
        for (int c : {6, 7})
            if (const auto couleur = g.CouleurTexte(c, r)) {
                ProprietesCellule p;
                p.couleurTexte = *couleur;
                doc.DefinirCellule(r, c, p);
            }
    }
    doc.TerminerTableau();
    doc.TerminerDocument();
    // m_document lives as long as the window and serves each print: left connected, this heading
    // would be drawn again, with its old dates, on the next one. It is cut only after the document
    // is finished, because pages can start until then.
    disconnect(entete);
    VSPrinter1->DefinirDocument(m_document);
    QApplication::restoreOverrideCursor();
    Cmd_Voir->setFocus();
}

void enregistrerFenetresBudgets()
{
    // The window is created without a parent; the code that opens it has to place it and see to
    // its end.
    EnregistrerFenetre(QStringLiteral("FrmListeBudgets"), [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        return new FrmListeBudgets(ctx);
    });
}
