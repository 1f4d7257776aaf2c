/*
 * Shows journals, sectors and analytic accounts in grids, from which the user opens a journal or
 * an account, sets the current sector, previews the analytic chart or picks a code for another
 * window. LignesCodes reads one kind of code into rows, preparer gives a grid the matching columns
 * and RemplirGrilleCodes joins the two; column 1 holds the code, and the windows read it back from
 * there. Answers travel through the context: CommandeFeuille takes a code to the window shown
 * next, CodeChoisi takes a picker's answer to its caller, so each is set before the step that
 * hands over control.
 */
#include "ledger/ui/liste_codes.h"

#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "common/texte.h"
#include "ledger/comptes_analytiques.h"
#include "ledger/secteurs.h"
#include "ledger/ui/fenetres_plan.h"
#include "platform/fenetre_fille.h"
#include "platform/apercu_impression.h"
#include "platform/appel_noyau.h"
#include "platform/document_impression.h"
#include "platform/fenetres_apercu.h"
#include "platform/grille.h"
#include "platform/outils_grille.h"
#include "platform/services_impression.h"
#include "storage/passage.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/fenetres.h"
#include "platform/passage_fenetres.h"
#include "platform/taille_minimale.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

const QColor kFondEntete(0xFF, 0xE9, 0xBA);   // &H00BAE9FF

// Gives the grid the columns of one kind of code: three for journals, two for the others. The rows
// added later must have as many cells.
void preparer(Grille& g, GenreCodes genre)
{
    if (genre == GenreCodes::Journaux) {
        g.DefinirNombreColonnes(3);
        g.DefinirEntete("Code\tLibellé\tPièce");
        g.DefinirLargeurColonne(1, 600);
        g.DefinirLargeurColonne(2, 3500);
        g.DefinirLargeurColonne(3, 800);
        g.DefinirAlignementColonne(3, Qt::AlignRight);
    } else {
        g.DefinirNombreColonnes(2);
        g.DefinirEntete("Code\tLibellé");
        g.DefinirLargeurColonne(1, genre == GenreCodes::ComptesA ? 900 : 600);
        g.DefinirLargeurColonne(2, 4000);
        if (genre == GenreCodes::ComptesA) g.DefinirCouleurFondColonne(1, QColor(255, 233, 186));
        g.DefinirCleColonne(1, "Code");
    }
    g.DefinirHauteurLignesParDefaut(300);
    // The label takes what the other columns leave, so that "Pièce" never
    // slips under the scroll bar or past the edge.
    if (genre != GenreCodes::ComptesA) {
        // What the label must leave free, in twips: the other columns plus 300 to spare. Journals
        // need 600 + 800 + 300 = 1700, sectors 600 + 300 = 900.
        const int reste = genre == GenreCodes::Journaux ? 1700 : 900;
        QObject::connect(&g, &Grille::dispositionChangee, &g, [&g, reste] {
            const int voulu = std::max(600, int(TwipsDePixels(g.viewport()->width())) - reste);
            // Setting a width may change the layout again. Ignoring a difference of one pixel or
            // less keeps rounding between twips and pixels from making this handler answer itself
            // endlessly. With 6000 twips of viewport a journal label gets 4300.
            if (std::abs(g.LargeurColonne(2) - voulu) > kTwipsParPixel) g.DefinirLargeurColonne(2, voulu);
        });
    }
    g.setAccessibleName(genre == GenreCodes::Journaux ? "Journaux"
                        : genre == GenreCodes::Secteurs ? "Secteurs"
                                                        : "Comptes d'analyse");
}

QPushButton* bouton(QWidget* parent, const char* nom, const QString& texte)
{
    auto* b = new QPushButton(texte, parent);
    b->setObjectName(nom);
    // In a dialog, push buttons are auto-default and Enter would press one of them; here Enter has
    // to stay free for the chosen row.
    b->setAutoDefault(false);
    return b;
}

// Finds the first row whose code is exactly `code`, counting from 1, or gives -1. The caller
// decides what -1 means: the sector window falls back to its first row, the picker hands it on as
// the selection.
int ligneDeCode(const Grille& g, const std::string& code)
{
    for (int l = 1; l <= g.NombreLignes(); ++l)
        if (g.Texte(1, l).toStdString() == code) return l;
    return -1;
}

} // namespace

Resultat LignesCodes(const Contexte& ctx, GenreCodes genre, std::vector<LigneCode>& lignes)
{
    lignes.clear();
    if (genre == GenreCodes::Journaux) {
        for (int k = 1; k <= ctx.NombreJournaux; ++k) {
            // The order table turns rank k into a position in the journal table, so journals come
            // out in that order and need no sorting here.
            const Enr_Journal& j = ctx.TableJournaux[std::size_t(ctx.OrdreJournaux[std::size_t(k)])];
            // A blank code marks an entry with nothing to choose, so it takes no row.
            if (sansBlancs(j.Code).empty()) continue;
            // A last piece number of 0 is shown as an empty cell. The code goes through
            // droiteSansBlancs, as do the codes looked up with ligneDeCode, so that the exact
            // comparison there can match.
            lignes.push_back({droiteSansBlancs(j.Code), droiteSansBlancs(j.Libelle),
                              j.DernierePiece == 0 ? std::string() : std::to_string(j.DernierePiece)});
        }
    } else if (genre == GenreCodes::Secteurs) {
        for (int k = 1; k <= ctx.NombreSecteurs; ++k) {
            const Enr_Journal& s = ctx.TableSecteurs[std::size_t(ctx.OrdreSecteurs[std::size_t(k)])];
            if (sansBlancs(s.Code).empty()) continue;
            lignes.push_back({droiteSansBlancs(s.Code), droiteSansBlancs(s.Libelle), {}});
        }
    } else {
        for (int16_t i = 1; i <= ctx.NombreComptesA; ++i) {
            std::string reference, libelle;
            // A failure here leaves the rows read so far in `lignes`; callers clear them before
            // showing anything.
            if (Resultat r = ReferenceCompteA(ctx, i, reference)) return r;
            if (Resultat r = LibelleCompteA(ctx, i, libelle)) return r;
            if (!droiteSansBlancs(reference).empty()) lignes.push_back({droiteSansBlancs(reference), libelle, {}});
        }
        // Analytic accounts are read by number, then put in order of their code. The comparison is
        // on characters, so "10" comes before "9", and accounts with equal codes keep their number
        // order.
        std::stable_sort(lignes.begin(), lignes.end(),
                         [](const LigneCode& a, const LigneCode& b) { return a.code < b.code; });
    }
    return std::nullopt;
}

void RemplirGrilleCodes(QWidget* fenetre, Contexte& ctx, Grille& g, GenreCodes genre, bool lien)
{
    // An analytic chart that cannot be read is said, and nothing is listed.
    std::vector<LigneCode> lignes;
    // The read can fail after some rows were added, hence the clear: a partial list would look
    // like a complete one.
    if (!appelerNoyau(fenetre, ctx, [&] { return LignesCodes(ctx, genre, lignes); })) lignes.clear();
    g.SuspendreAffichage();
    g.Vider();
    for (const LigneCode& l : lignes) {
        // The third cell exists for journals alone, as the other grids have two columns.
        g.AjouterLigne(q(l.code) + '\t' + q(l.libelle) + (genre == GenreCodes::Journaux ? '\t' + q(l.piece) : QString()));
        // FormaterLien is given the column but not the row, so it is called right after its own
        // row is added.
        if (lien) FormaterLien(g, 1);
    }
    g.ReprendreAffichage();
}

// ---------------------------------------------------------------- journal list

ListeDesJournaux::ListeDesJournaux(Contexte& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName("ListeDesJournaux");
    setWindowTitle("Liste des journaux");
    ListeJournaux = new Grille(this);
    ListeJournaux->setObjectName("ListeJournaux");
    preparer(*ListeJournaux, GenreCodes::Journaux);
    // The filter lets the window see Ctrl+K before the grid does.
    ListeJournaux->installEventFilter(this);
    Sortie = bouton(this, "Sortie", "Fermer");
    auto* droite = new QVBoxLayout;
    droite->addStretch();
    droite->addWidget(Sortie);
    auto* principal = new QHBoxLayout(this);
    principal->addWidget(ListeJournaux, 1);
    principal->addLayout(droite);
    connect(Sortie, &QPushButton::clicked, this, &QWidget::close);
    connect(ListeJournaux, &Grille::doubleClicLigne, this, [this](int ligne) {
        // Rows count from 1; anything lower is not a journal.
        if (ligne < 1) return;
        // Set before the entry window comes to the front, so that the code is already there when
        // that window is activated.
        m_ctx.CommandeFeuille = ListeJournaux->Texte(1, ligne).toStdString();
        if (HoteFenetres* p = HotePrincipal()) p->amenerAuPremierPlan("Liste_Ecritures");
    });
    // Link clicks and Enter are routed to the double click, so opening a journal is written once,
    // in the handler above.
    LiensCommeDoubleClic(*ListeJournaux);
    EntreeCommeDoubleClic(*this, *ListeJournaux);
    resize(PixelsTwips(6480), PixelsTwips(4400));
    DefinirBoutonAnnuler(this, Sortie);
    remplir();
}

void ListeDesJournaux::remplir() { RemplirGrilleCodes(this, m_ctx, *ListeJournaux, GenreCodes::Journaux, true); }

// Reads the journals again at each activation, since their last piece numbers may have moved while
// another window was in use. Losing the activation only withdraws the status hint.
void ListeDesJournaux::activation(bool actif)
{
    IndiquerStatut(m_ctx, 56, actif);
    if (actif) remplir();
}

void ListeDesJournaux::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Gain and loss are both passed on, because the status hint has to be taken down as well as
    // put up.
    if (e->type() == QEvent::ActivationChange && HorsZoneMdi(this)) activation(isActiveWindow());
}

void ListeDesJournaux::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Covers the window inside the document area, where activation belongs to the sub-window;
    // changeEvent covers it outside.
    SuivreActivation(this, [this](bool actif) { activation(actif); });
}

bool ListeDesJournaux::eventFilter(QObject* objet, QEvent* e)
{
    if (objet == ListeJournaux && e->type() == QEvent::KeyPress && EstCtrlK(*static_cast<QKeyEvent*>(e))) {
        int touche = Qt::Key_K;
        ExporterListe(m_ctx, *ListeJournaux, touche, 3, windowTitle(), true, false);
        // Returning true stops the key here, so the grid does not also act on it.
        return true;
    }
    return QWidget::eventFilter(objet, e);
}

// ---------------------------------------------------------------- current sector

ListeDesSecteurs::ListeDesSecteurs(Contexte& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName("ListeDesSecteurs");
    setWindowTitle("Choix du secteur courant");
    auto* titre = new QLabel("Secteur courant", this);
    NomSecteur = new QLabel(this);
    NomSecteur->setObjectName("NomSecteur");
    NomSecteur->setStyleSheet("background: rgb(173, 216, 230);");   // &H00E6D8AD
    ListeSecteurs = new Grille(this);
    ListeSecteurs->setObjectName("ListeSecteurs");
    preparer(*ListeSecteurs, GenreCodes::Secteurs);
    ListeSecteurs->installEventFilter(this);
    OK = bouton(this, "OK", "&OK");
    OK->setDefault(true);
    Sortie = bouton(this, "Sortie", "Fermer");
    auto* gauche = new QVBoxLayout;
    gauche->addWidget(titre);
    gauche->addWidget(NomSecteur);
    gauche->addWidget(ListeSecteurs, 1);
    auto* droite = new QVBoxLayout;
    droite->addWidget(OK);
    droite->addStretch();
    droite->addWidget(Sortie);
    auto* principal = new QHBoxLayout(this);
    principal->addLayout(gauche, 1);
    principal->addLayout(droite);

    // This row has no code and must stay first: it is the fallback selection below. The sectors
    // are added by hand after it because RemplirGrilleCodes would empty the grid.
    ListeSecteurs->AjouterLigne("\tTous secteurs");
    std::vector<LigneCode> secteurs;
    if (!appelerNoyau(this, ctx, [&] { return LignesCodes(ctx, GenreCodes::Secteurs, secteurs); })) secteurs.clear();
    for (const LigneCode& l : secteurs) ListeSecteurs->AjouterLigne(q(l.code) + '\t' + q(l.libelle));
    int courante = 1;
    // The range is tested before SecteurCourant indexes the table. A value outside it, such as 0,
    // keeps row 1, and a sector missing from the list gives -1, which max raises to 1 as well.
    if (ctx.SecteurCourant >= 1 && ctx.SecteurCourant <= kMaxSecteurs)
        courante = std::max(1, ligneDeCode(*ListeSecteurs,
                                           droiteSansBlancs(ctx.TableSecteurs[std::size_t(ctx.SecteurCourant)].Code)));
    ListeSecteurs->SelectionnerLigne(courante);
    // The label is set by hand this once, as the selection handler is connected only afterwards.
    NomSecteur->setText(ListeSecteurs->Texte(2, courante));
    connect(ListeSecteurs, &Grille::ligneSelectionneeChangee, this,
            [this](int l) { NomSecteur->setText(l >= 1 ? ListeSecteurs->Texte(2, l) : QString()); });
    connect(ListeSecteurs, &Grille::doubleClicLigne, this, [this](int) {
        // The double click obeys the same condition as the button; otherwise it would be a way
        // round the disabled OK.
        if (OK->isEnabled()) choisir();
    });
    connect(OK, &QPushButton::clicked, this, &ListeDesSecteurs::choisir);
    connect(Sortie, &QPushButton::clicked, this, &QWidget::close);
    resize(PixelsTwips(6000), PixelsTwips(4000));
    DefinirBoutonAnnuler(this, Sortie);
    etatOK();
}

// Enables OK from a fresh count of the open sub-windows, leaving out this one and "LExercice".
// With only those two open the count is 0 and OK is enabled; a journal list beside them makes it 1
// and disables it. Without a main window the count stays 0.
void ListeDesSecteurs::etatOK()
{
    // The current sector changes only while no other window than the dashboard is open.
    int autres = 0;
    if (HoteFenetres* p = HotePrincipal())
        for (QMdiSubWindow* f : p->zoneDocuments()->subWindowList())
            if (f->widget() && f->widget() != this && f->widget()->objectName() != "LExercice") ++autres;
    OK->setEnabled(autres == 0);
}

void ListeDesSecteurs::choisir()
{
    const int l = ListeSecteurs->LigneSelectionnee();
    // With no row selected, or OK disabled, the window stays open and the sector unchanged.
    if (l < 1 || !OK->isEnabled()) return;
    ChoisirSecteurCourant(m_ctx, ListeSecteurs->Texte(1, l).toStdString());
    // The title is refreshed after the change, so that it is drawn from the new sector.
    if (HoteFenetres* p = HotePrincipal()) p->AfficherTitreFenetrePrincipale();
    close();
}

void ListeDesSecteurs::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && HorsZoneMdi(this) && isActiveWindow()) etatOK();
}

void ListeDesSecteurs::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    SuivreActivation(this, [this](bool actif) {
        if (actif) etatOK();
    });
}

bool ListeDesSecteurs::eventFilter(QObject* objet, QEvent* e)
{
    // The count is taken again when the grid gets the focus, since windows may have been opened or
    // closed since the last one. The event is not consumed and still reaches the grid.
    if (objet == ListeSecteurs && e->type() == QEvent::FocusIn) etatOK();
    if (objet == ListeSecteurs && e->type() == QEvent::KeyPress && EstCtrlK(*static_cast<QKeyEvent*>(e))) {
        int touche = Qt::Key_K;
        ExporterListe(m_ctx, *ListeSecteurs, touche, 2, "Liste secteurs", true, false);
        return true;
    }
    return QWidget::eventFilter(objet, e);
}

// ---------------------------------------------------------------- analytic list

ListeDesComptesA::ListeDesComptesA(Contexte& ctx, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_document(new DocumentImpression(this))
{
    setObjectName("ListeDesComptesA");
    setWindowTitle("Liste des comptes d'analyse");
    ListeComptes = new Grille(this);
    ListeComptes->setObjectName("ListeComptes");
    preparer(*ListeComptes, GenreCodes::ComptesA);
    ListeComptes->installEventFilter(this);
    VSPrinter1 = new ApercuImpression(this);
    VSPrinter1->setObjectName("VSPrinter1");
    VSPrinter1->setAccessibleName("Aperçu du plan comptable d'analyse");
    VSPrinter1->setToolTip("Clic droit pour exporter au format PDF.");
    VSPrinter1->DefinirDocument(m_document);
    VSPrinter1->setContextMenuPolicy(Qt::CustomContextMenu);
    // List and preview share the same place in the layout and are shown one at a time; imprimer
    // swaps them.
    VSPrinter1->hide();
    Imprimer = bouton(this, "Imprimer", "Imprimer");
    Imprimer->setDefault(true);
    Imprimer->setToolTip("Aperçu avant impression / Impression");
    Sortie = bouton(this, "Sortie", "Fermer");
    auto* droite = new QVBoxLayout;
    droite->addStretch();
    droite->addWidget(Imprimer);
    droite->addWidget(Sortie);
    auto* principal = new QHBoxLayout(this);
    principal->addWidget(ListeComptes, 1);
    principal->addWidget(VSPrinter1, 1);
    principal->addLayout(droite);
    RemplirGrilleCodes(this, ctx, *ListeComptes, GenreCodes::ComptesA, true);
    connect(Imprimer, &QPushButton::clicked, this, &ListeDesComptesA::imprimer);
    connect(Sortie, &QPushButton::clicked, this, &QWidget::close);
    connect(ListeComptes, &Grille::doubleClicLigne, this, [this](int l) {
        if (l < 1) return;
        // The opened window gets its account through CommandeFeuille, so the code is stored before
        // the call.
        m_ctx.CommandeFeuille = ListeComptes->Texte(1, l).toStdString();
        ouvrirFenetre(NomFenetre::Grand_LivreAEcr, DemandeFenetre{m_ctx, this});
    });
    LiensCommeDoubleClic(*ListeComptes);
    connect(ListeComptes, &Grille::boutonSouris, this, [this](Qt::MouseButton b, int l, int, QPoint p) {
        if (b == Qt::RightButton) menuLigne(l, p);
    });
    connect(VSPrinter1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        m_ctx.CommandeFeuille.clear();
        MenuApercu(m_ctx, this, *m_document, "Plan comptable analytique", VSPrinter1->mapToGlobal(p));
        m_ctx.CommandeFeuille.clear();
    });
    resize(PixelsTwips(8600), PixelsTwips(6000));
    DefinirBoutonAnnuler(this, Sortie);
}

// Right-click menu of one account. The menu sheet is shared, so the two entries are renamed for
// this account and reset once the menu has closed; the tag returned then decides which window
// opens.
void ListeDesComptesA::menuLigne(int ligne, QPoint position)
{
    if (ligne < 1) return;
    Feuille_PopUpMenus& menus = Feuille_PopUpMenus::charger(m_ctx);
    m_ctx.CommandeFeuille.clear();
    const QString libelle = ListeComptes->Texte(2, ligne);
    if (QAction* a = menus.element("Consulter_Compte")) a->setText("Consulter le compte « " + libelle + " »");
    if (QAction* a = menus.element("Soldes_Compte")) a->setText("Solde du compte « " + libelle + " »");
    const QString balise = menus.afficher(menus.menu("Les_Comptes"), ListeComptes->mapToGlobal(position));
    menus.ReinitialiserMenusContextuels();
    // Stored only now, since the field was emptied before the menu was shown. If neither entry was
    // chosen, the last branch empties it again, so no code is left for a later window to take.
    m_ctx.CommandeFeuille = ListeComptes->Texte(1, ligne).toStdString();
    if (balise == "<C>") ouvrirFenetre(NomFenetre::Grand_LivreAEcr, DemandeFenetre{m_ctx, this});
    else if (balise == "<S>") ouvrirFenetre(NomFenetre::SoldesComptesAnalyses, DemandeFenetre{m_ctx, this});
    else m_ctx.CommandeFeuille.clear();
}

// Switches between list and preview. From the list, it lays out the document again from the rows
// in the grid and shows it; from the preview, it only brings the list back. The visibility of the
// preview is the only state, and the button's text follows it.
void ListeDesComptesA::imprimer()
{
    // With no account listed there is nothing to print, and the list stays shown.
    if (ListeComptes->NombreLignes() == 0) return;
    if (VSPrinter1->isVisible()) {
        Imprimer->setText("Imprimer");
        Imprimer->setToolTip("Aperçu avant impression / Impression");
        VSPrinter1->hide();
        ListeComptes->show();
        ListeComptes->setFocus();
        return;
    }
    Imprimer->setText("Consulter");
    Imprimer->setToolTip({});
    ListeComptes->hide();
    VSPrinter1->show();
    std::vector<QStringList> corps;
    // The rows come from the grid, not from a new read, so the print has the accounts and order
    // seen on screen.
    for (int l = 1; l <= ListeComptes->NombreLignes(); ++l)
        corps.push_back({ListeComptes->Texte(1, l), ListeComptes->Texte(2, l)});
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Contexte& ctx = m_ctx;
    // Connected before the document is started, so that page 1 carries the title too, and
    // disconnected once it is finished, since the next preview uses the same document.
    auto entete = connect(m_document, &DocumentImpression::evenementPage, this, [this, &ctx](int) {
        ImprimerEnTeteEtat(ctx, *m_document, false);
        const PoliceDocument garde = m_document->Police();
        const Alignement alignement = m_document->AlignementCourant();
        m_document->DefinirPolice(PoliceDocument{QString::fromStdString(ctx.PoliceImpression), 14, true});
        m_document->DefinirAlignement(Alignement::CentreHaut);
        m_document->TexteDansCadre("PLAN COMPTABLE D'ANALYSE", 1, 3.5, 19, 0.7);
        // The page event can fall between two rows of the table, which must go on with the font
        // and alignment it had.
        m_document->DefinirPolice(garde);
        m_document->DefinirAlignement(alignement);
    });
    PreparerImpression(m_ctx, *m_document, "5cm", 2, true);
    // Counted before `corps` is moved into the table, after which its size can no longer be relied
    // on.
    const int n = int(corps.size());
    m_document->CommencerTableau("^1.2cm|<6.5cm", "Code|Libellé", std::move(corps));
    ProprietesCellule tableau;
    tableau.gras = false;
    tableau.couleurTexte = Qt::black;
    tableau.fond = Qt::white;
    tableau.police = QString::fromStdString(m_ctx.PoliceImpression);
    tableau.taille = 10;
    m_document->DefinirTableau(tableau);
    const int32_t fond = m_ctx.DossierCommercialCourant.CouleurFond;
    const int32_t texte = m_ctx.DossierCommercialCourant.CouleurTexte;
    ProprietesCellule e;
    e.gras = true;
    e.alignement = Qt::AlignHCenter;
    // Colours are stored with red in the lowest byte: 0x00BAE9FF gives 255, 233, 186.
    e.fond = QColor(fond & 0xff, (fond >> 8) & 0xff, (fond >> 16) & 0xff);
    e.couleurTexte = QColor(texte & 0xff, (texte >> 8) & 0xff, (texte >> 16) & 0xff);
    m_document->DefinirCellules(0, 1, 0, 2, e);
    // Row 0 is the header and keeps its own height; the accounts are rows 1 to n.
    for (int r = 1; r <= n; ++r) m_document->DefinirHauteurLigneTableau(r, 0.5);
    m_document->TerminerTableau();
    m_document->TerminerDocument();
    disconnect(entete);
    VSPrinter1->DefinirDocument(m_document);
    QApplication::restoreOverrideCursor();
}

bool ListeDesComptesA::eventFilter(QObject* objet, QEvent* e)
{
    if (objet == ListeComptes && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (EstCtrlK(*k)) {
            int touche = Qt::Key_K;
            ExporterListe(m_ctx, *ListeComptes, touche, 2, windowTitle(), true, false);
            return true;
        }
    }
    return QWidget::eventFilter(objet, e);
}

// ---------------------------------------------------------------- pickers

SelecteurCodes::SelecteurCodes(Contexte& ctx, GenreCodes genre, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_genre(genre)
{
    // Both arrays are indexed by the value of `genre`, so they must follow the order of
    // GenreCodes; a new kind needs an entry in each.
    const char* noms[3] = {"ListeDesJournaux_Saisie", "ListeDesSecteurs_Saisie", "ListeDesComptesA_Saisie"};
    const char* titres[3] = {"Liste des journaux", "Choix du secteur", "Liste des comptes d'analyse"};
    setObjectName(noms[int(genre)]);
    setWindowTitle(titres[int(genre)]);
    auto* gauche = new QVBoxLayout;
    // For the other kinds NomSecteur stays null, which is tested before the selection handler is
    // connected.
    if (genre == GenreCodes::Secteurs) {
        gauche->addWidget(new QLabel("Secteur courant", this));
        NomSecteur = new QLabel(this);
        NomSecteur->setObjectName("NomSecteur");
        NomSecteur->setStyleSheet("background: rgb(173, 216, 230);");
        gauche->addWidget(NomSecteur);
    }
    Liste = new Grille(this);
    Liste->setObjectName(genre == GenreCodes::Journaux ? "ListeJournaux"
                         : genre == GenreCodes::Secteurs ? "ListeSecteurs"
                                                         : "ListeComptes");
    preparer(*Liste, genre);
    Liste->installEventFilter(this);
    gauche->addWidget(Liste, 1);
    Ajouter = bouton(this, "Ajouter", "&Créer");
    Sortie = bouton(this, "Sortie", "Fermer");
    auto* droite = new QVBoxLayout;
    droite->addStretch();
    droite->addWidget(Ajouter);
    droite->addWidget(Sortie);
    auto* principal = new QHBoxLayout(this);
    principal->addLayout(gauche, 1);
    principal->addLayout(droite);

    // Emptied at the start, so that after a cancelled dialog the caller finds no code rather than
    // the one picked last time.
    m_ctx.CodeChoisi.clear();
    RemplirGrilleCodes(this, ctx, *Liste, genre, true);
    // The caller's code, if it gave one, selects the row to start from. Without a match
    // ligneDeCode gives -1, and choisir does nothing until a row is selected.
    const std::string demande = droiteSansBlancs(PrendreCommandeFeuille(m_ctx));
    Liste->SelectionnerLigne(ligneDeCode(*Liste, demande));
    // Each kind has its own limit on creation. For journals and analytic accounts the comparison
    // is strict, so the button is already off when the count equals the maximum.
    if (genre == GenreCodes::Journaux) Ajouter->setEnabled(ctx.NombreJournaux < kMaxJournaux);
    else if (genre == GenreCodes::Secteurs) Ajouter->setEnabled(PeutCreerSecteur(ctx));
    else Ajouter->setEnabled(ctx.NombreComptesA < kMaxComptesACreation);
    if (NomSecteur)
        connect(Liste, &Grille::ligneSelectionneeChangee, this,
                [this](int l) { NomSecteur->setText(l >= 1 ? Liste->Texte(2, l) : QString()); });
    connect(Liste, &Grille::doubleClicLigne, this, [this](int) { choisir(); });
    LiensCommeDoubleClic(*Liste);
    connect(Ajouter, &QPushButton::clicked, this, [this] {
        // Creation is also an accepted dialog: CodeChoisi then holds a marker instead of a code,
        // and the caller has to test for it before using the value.
        m_ctx.CodeChoisi = std::string(kCodeChoisiCreation);
        accept();
    });
    connect(Sortie, &QPushButton::clicked, this, &QDialog::reject);
    resize(PixelsTwips(6480), PixelsTwips(4400));
}

// Stores the selected code and then accepts, so that it is in the context when the caller resumes.
// Without a selected row the dialog stays open.
void SelecteurCodes::choisir()
{
    const int l = Liste->LigneSelectionnee();
    if (l < 1) return;
    m_ctx.CodeChoisi = Liste->Texte(1, l).toStdString();
    accept();
}

bool SelecteurCodes::eventFilter(QObject* objet, QEvent* e)
{
    if (objet == Liste && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (EstCtrlK(*k)) {
            int touche = Qt::Key_K;
            // Journals export their piece column too, hence three columns against two.
            ExporterListe(m_ctx, *Liste, touche, m_genre == GenreCodes::Journaux ? 3 : 2, "*", false, false);
            return true;
        }
        // Return and the keypad's Enter are distinct keys in Qt. Both choose the row and stop
        // here, so the dialog does not handle them a second time.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            choisir();
            return true;
        }
    }
    return QDialog::eventFilter(objet, e);
}
