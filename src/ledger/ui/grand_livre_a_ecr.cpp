/*
 * Shows the lines of one analytic account, from a chosen period on, and opens the entries behind
 * them. A change in Reference runs choisirCompte, which resolves the text into m_compte and
 * enables OK; rechercher then builds the rows, moves them into m_rangs and fills the grid from
 * them. Grid row n, counted from 1, stands for m_rangs[n - 1], so code that removes rows has to
 * change both. The clicks and the menu read the records again through lireLigne. Windows hand each
 * other the account to show through m_ctx.CommandeFeuille, which activer picks up.
 */
#include "ledger/ui/grand_livre_a_ecr.h"

#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/ui/fenetres_plan.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "ledger/ui/grille_consultation.h"
#include "platform/appel_noyau.h"
#include "platform/fenetres.h"
#include "platform/grille.h"
#include "platform/outils_grille.h"
#include "platform/passage_fenetres.h"
#include "platform/recherche_par_touche.h"
#include "platform/taille_minimale.h"
#include "storage/contexte.h"
#include "storage/passage.h"
#include "storage/registre.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& t) { return t.toStdString(); }

} // namespace

Grand_LivreAEcr::Grand_LivreAEcr(Contexte& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName("Grand_LivreAEcr");
    setWindowTitle("Consultation des comptes d'analyse");
    if (auto* menus = Feuille_PopUpMenus::instance()) setWindowIcon(menus->icone("IconeGrandLivre"));
    construire();
    for (int p = 1; p <= NombrePeriodesExercice(m_ctx); ++p) ListeDesMois->addItem(q(LibellePeriode(m_ctx, p)));
    ListeDesMois->setCurrentIndex(0);
    for (QPushButton* b : {OK, Imprimer, Enlever}) b->setEnabled(false);
    // Ticked after construire has connected the box, so its toggled handler runs here and disables
    // the month list on the first period. Ticked before the connection, it would leave the list
    // enabled.
    Check_RepartitionParCompte->setChecked(true);
    enregistrerGrilleListe(this, "Grand_LivreAEcr", "ListeEcritures", [this] { vider(); });
    TaillerFenetreConsultation(this, 9800, 4300);
    largeurs();
}

Grand_LivreAEcr::~Grand_LivreAEcr()
{
    IndiquerStatut(m_ctx, 57, false);
    // Pairs with the registration in the constructor, whose callback captures this and must not be
    // called once the window is gone.
    retirerGrillesListe(this);
}

void Grand_LivreAEcr::construire()
{
    Reference = MajusculesConsultation(new QLineEdit(this));
    Reference->setObjectName("Reference");
    Reference->setMaxLength(3);
    InterroCompteA = new QPushButton(this);
    InterroCompteA->setObjectName("InterroCompteA");
    InterroCompteA->setAccessibleName("Rechercher un compte analytique");
    if (auto* menus = Feuille_PopUpMenus::instance()) InterroCompteA->setIcon(menus->icone("Chercher"));
    else InterroCompteA->setText("...");
    ListeDesMois = new QComboBox(this);
    ListeDesMois->setObjectName("ListeDesMois");
    Check_RepartitionParCompte = new QCheckBox("Répartir par comptes généraux", this);
    Check_RepartitionParCompte->setObjectName("Check_RepartitionParCompte");
    Solde = new QLabel(this);
    Solde->setObjectName("Solde");
    SoldeLettrage = new QLabel(this);
    SoldeLettrage->setObjectName("SoldeLettrage");
    OK = new QPushButton("&OK", this);
    OK->setObjectName("OK");
    Enlever = new QPushButton("&Enlever écr. lettrées", this);
    Enlever->setObjectName("Enlever");
    Imprimer = new QPushButton("Imprimer", this);
    Imprimer->setObjectName("Imprimer");
    Quitter = new QPushButton("Fermer", this);
    Quitter->setObjectName("Quitter");
    ListeEcritures = new Grille(this);
    ListeEcritures->setObjectName("ListeEcritures");
    ListeEcritures->setAccessibleName("Lignes du compte analytique");
    PreparerGrilleConsultation(*ListeEcritures, "Cpt. G", "Cumul DB", {750, 600, 300, 750, 850});
    // CadreCompte is still null here: the title callback reads the member when it is called, so it
    // must not run before the frame below is created.
    SuivreConsultation(m_ctx, *this, *ListeEcritures, [this] { return CadreCompte->title(); }, [this] { activer(); });

    CadreCompte = new QGroupBox(this);
    CadreCompte->setObjectName("CadreCompte");
    // The boxes were created as children of the window; adding them to this layout moves them
    // under CadreCompte.
    auto* g = new QGridLayout(CadreCompte);
    auto* lRef = new QLabel("&Ref. compte", CadreCompte);
    lRef->setBuddy(Reference);
    auto* lMois = new QLabel("&A partir de", CadreCompte);
    lMois->setBuddy(ListeDesMois);
    g->addWidget(lRef, 0, 0);
    g->addWidget(Reference, 0, 1);
    g->addWidget(InterroCompteA, 0, 2);
    g->addWidget(lMois, 0, 3);
    g->addWidget(ListeDesMois, 0, 4);
    g->addWidget(Check_RepartitionParCompte, 0, 5);
    g->addWidget(Solde, 1, 0, 1, 3);
    g->addWidget(SoldeLettrage, 1, 3, 1, 3);
    g->setColumnStretch(5, 1);
    auto* Cadre3 = new QGridLayout;
    Cadre3->addWidget(OK, 0, 0);
    Cadre3->addWidget(Imprimer, 0, 1);
    Cadre3->addWidget(Enlever, 1, 0);
    Cadre3->addWidget(Quitter, 1, 1);
    auto* haut = new QHBoxLayout;
    haut->addWidget(CadreCompte, 1);
    haut->addLayout(Cadre3);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(haut);
    principal->addWidget(ListeEcritures, 1);

    connect(Reference, &QLineEdit::textChanged, this, &Grand_LivreAEcr::choisirCompte);
    // The rows differ between the two modes, so the list is emptied rather than left showing the
    // other one. Grouping starts from the first period: the index is put back to 0 because
    // rechercher reads it even while the month list is disabled.
    connect(Check_RepartitionParCompte, &QCheckBox::toggled, this, [this](bool coche) {
        vider();
        if (coche) ListeDesMois->setCurrentIndex(0);
        ListeDesMois->setEnabled(!coche);
    });
    connect(OK, &QPushButton::clicked, this, &Grand_LivreAEcr::rechercher);
    connect(Quitter, &QPushButton::clicked, this, [this] { FermerFenetreConsultation(this); });
    connect(Enlever, &QPushButton::clicked, this, &Grand_LivreAEcr::enlever);
    connect(Imprimer, &QPushButton::clicked, this, &Grand_LivreAEcr::imprimer);
    // With the month list enabled the focus moves on, so that a month can still be chosen. With
    // grouping ticked the month is fixed, and the search runs at once.
    connect(InterroCompteA, &QPushButton::clicked, this, [this] {
        Reference->setFocus();
        if (!RechercherPourChamp(m_ctx, Reference, kToucheComptesA, kRechercheAucune)) return;
        if (ListeDesMois->isEnabled()) focusNextChild();
        else rechercher();
    });
    connect(ListeEcritures, &Grille::doubleClicLigne, this, &Grand_LivreAEcr::ouvrirEcriture);
    connect(ListeEcritures, &Grille::toucheLigne, this, [this](int touche, int ligne) {
        if (touche == Qt::Key_Space) ouvrirEcriture(ligne);
    });
    connect(ListeEcritures, &Grille::clicLien, this, &Grand_LivreAEcr::clicLien);
    connect(ListeEcritures, &Grille::boutonSouris, this, [this](Qt::MouseButton b, int ligne, int, QPoint p) {
        if (b == Qt::RightButton) menuLigne(ligne, p);
    });
}

// Empties the grid and m_rangs together: a row number is turned into an index of m_rangs, and rows
// left in only one of them would lead to the wrong entry or to none.
void Grand_LivreAEcr::vider()
{
    ListeEcritures->Vider();
    m_rangs.clear();
}

// Runs at each change of the text, so whatever belonged to the former account goes first: buttons,
// title, balances and rows. The buttons stay off while the text gives no account, and Enlever
// waits for a successful rechercher.
void Grand_LivreAEcr::choisirCompte()
{
    for (QPushButton* b : {OK, Imprimer, Enlever}) b->setEnabled(false);
    CadreCompte->setTitle({});
    Solde->clear();
    SoldeLettrage->clear();
    vider();
    m_compte = 0;
    std::string libelle;
    const bool lu = appelerNoyau(this, m_ctx, [&]() -> Resultat {
        // A Resultat that tests true carries an error, so a failed index lookup ends the lambda
        // before the label is asked for.
        if (Resultat r = IndexCompteA(m_ctx, s(Reference->text()), m_compte)) return r;
        return LibelleCompteA(m_ctx, m_compte, libelle);
    });
    // The label can fail after the index was found; m_compte then goes back to 0, so that no
    // search starts on a half-resolved account.
    if (!lu) m_compte = 0;
    CadreCompte->setTitle(q(libelle));
    if (m_compte == 0) return;
    OK->setEnabled(true);
    OK->setDefault(true);
    Imprimer->setEnabled(true);
}

// Builds the rows aside in res and moves them into m_rangs only on success. After a failure the
// list stays empty, since vider has already run, and the balances are left as they were.
void Grand_LivreAEcr::rechercher()
{
    if (m_compte == 0) return;
    OK->setFocus();
    ConsultationAnalytique res;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    vider();
    const bool ok = appelerNoyau(this, m_ctx, [&] {
        // The combo box counts from 0 and the periods from 1: its third item, index 2, asks for
        // period 3.
        return ConstruireConsultationAnalytique(m_ctx, m_compte, ListeDesMois->currentIndex() + 1,
                                                Check_RepartitionParCompte->isChecked(), res);
    });
    // Restored before the result is tested, so that the early return does not leave the wait
    // cursor on.
    QApplication::restoreOverrideCursor();
    if (!ok) return;
    m_rangs = std::move(res.rangs);
    RemplirGrilleConsultation(m_ctx, *ListeEcritures, m_rangs);
    largeurs();   // for the amounts it holds
    Solde->setText(q("Solde au " + m_ctx.ExerciceCourant.DateFin + " : "
                     + TexteMontantDevise(m_ctx, res.solde, kFormatMontant)));
    SoldeLettrage->setText(q("Solde lettrage : " + TexteMontantDevise(m_ctx, res.soldeLettre, kFormatMontant)));
    Enlever->setEnabled(true);
    ListeEcritures->setFocus();
}

// Reads the line first, because l.Ecriture gives the record of its entry. Use e and l only when
// true comes back: a row outside 1 to the size of m_rangs, or one whose ligne is 0, leaves them
// unread.
bool Grand_LivreAEcr::lireLigne(int ligne, Enr_Ecriture& e, Enr_LigneEcriture& l)
{
    if (ligne < 1 || std::size_t(ligne) > m_rangs.size()) return false;
    const int32_t record = m_rangs[std::size_t(ligne - 1)].ligne;
    if (record == 0) return false;
    // A read that fails is said, the file named: only a row without a line
    // of this year is passed over without a word.
    return appelerNoyau(this, m_ctx, [&]() -> Resultat {
        if (Resultat lu = m_ctx.fichier(Fic_LignesEcritures).lire(record, l)) return lu;
        return m_ctx.fichier(Fic_Ecritures).lire(l.Ecriture, e);
    });
}

void Grand_LivreAEcr::ouvrirEcriture(int ligne)
{
    Enr_Ecriture e;
    Enr_LigneEcriture l;
    if (!lireLigne(ligne, e, l)) return;
    // Set only once both records are read. A command left behind by a failed read would be taken
    // by activer for an account reference.
    m_ctx.CommandeFeuille = std::string(BaliseCommande::Modifier);
    // Whether a window opened or not, nothing more is shown here: a failure is said by it.
    (void)ExecuterMenuEcriture(m_ctx, e, l, this);
}

void Grand_LivreAEcr::clicLien(int colonne, int ligne)
{
    if (ligne < 1) return;
    if (colonne == 1) {
        ouvrirEcriture(ligne);
    } else if (colonne == 5) {
        // The text of column 5 must be in CommandeFeuille before the window opens: the activer of
        // Grand_LivreEcr puts it in its Numero box and searches.
        m_ctx.CommandeFeuille = s(ListeEcritures->Texte(5, ligne));
        ouvrirFenetre(NomFenetre::Grand_LivreEcr, DemandeFenetre{m_ctx, this});
    }
}

void Grand_LivreAEcr::menuLigne(int ligne, QPoint position)
{
    Enr_Ecriture e;
    Enr_LigneEcriture l;
    if (!lireLigne(ligne, e, l)) return;
    Feuille_PopUpMenus& menus = Feuille_PopUpMenus::charger(m_ctx);
    if (!menus.PreparerMenuEcriture(this, e, l)) return;
    // This window already shows the analytic account, so the menu item leading to it is hidden.
    if (QAction* a = menus.element("ConsulterCompteA_Ecriture")) a->setVisible(false);
    const QString balise = menus.afficher(menus.menu("Saisie_Des_Ecritures"), ListeEcritures->mapToGlobal(position));
    // The menus are shared with other windows, so the hidden item is restored whether or not a
    // choice was made, and before the command runs.
    menus.ReinitialiserMenusContextuels();
    // Whether a window opened or not, nothing more is shown here: a failure is said by it.
    if (!balise.isEmpty()) (void)ExecuterMenuEcriture(m_ctx, e, l, this);
}

// Takes the rows with a text in column 8 off the display; no file is written. The loop goes from
// the last row to the first because a removal shifts the rows after it: going up, removing row 2
// would bring row 3 into its place, and the loop would pass on to 3 without testing it.
void Grand_LivreAEcr::enlever()
{
    ListeEcritures->SuspendreAffichage();
    for (int ligne = int(m_rangs.size()); ligne >= 1; --ligne)
        if (!m_rangs[std::size_t(ligne - 1)].colonne(8).empty()) {
            ListeEcritures->SupprimerLigne(ligne);
            m_rangs.erase(m_rangs.begin() + (ligne - 1));
        }
    ListeEcritures->ReprendreAffichage();
}

void Grand_LivreAEcr::imprimer()
{
    m_ctx.CommandeFeuille.clear();
    Feuille_PopUpMenus& menus = Feuille_PopUpMenus::charger(m_ctx);
    const QString balise = menus.afficher(menus.menu("Impression_Compte"), QCursor::pos());
    m_ctx.CommandeFeuille.clear();
    if (balise == "<G>") {
        Reference->setFocus();
        // Set after the clearing above, and left for the printing window to find as it comes to
        // the front.
        m_ctx.CommandeFeuille = droiteSansBlancs(s(Reference->text()));
        if (HoteFenetres* hote = HotePrincipal())
            hote->amenerAuPremierPlan("ImpressionGrandLivreAnalyse",
                                      {{"DateDebut", q(DebutPeriode(m_ctx, ListeDesMois->currentIndex() + 1))}});
    } else if (balise == "<E>" && OK->isEnabled()) {
        // The export works from the grid, and a change of month does not empty it, so the search
        // is run again to match the boxes. Rows taken off by enlever are rebuilt too.
        rechercher();
        int touche = Qt::Key_K;
        ExporterListe(m_ctx, *ListeEcritures, touche, 11, CadreCompte->title(), true, false);
    }
}

// A waiting command is an account reference: putting it in Reference runs choisirCompte through
// textChanged, so OK tells right away whether there is something to search. Without a command only
// an empty list is refilled, for instance after the registered callback has emptied it; a filled
// one keeps its rows.
void Grand_LivreAEcr::activer()
{
    if (!m_ctx.CommandeFeuille.empty()) {
        Reference->setText(q(PrendreCommandeFeuille(m_ctx)));
        if (OK->isEnabled()) rechercher();
    } else if (m_rangs.empty() && OK->isEnabled()) {
        choisirCompte();
        rechercher();
    }
}

void Grand_LivreAEcr::largeurs()
{
    // These widths repeat the ones given to PreparerGrilleConsultation in construire; change both
    // together.
    LargeursConsultation(m_ctx, *ListeEcritures, {750, 600, 300, 750, 850}, 1200);
}

void Grand_LivreAEcr::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The same size as in the constructor; the columns are fitted after it is imposed.
    ImposerTailleMinimale(this, 9800, 4300);
    largeurs();
}

void Grand_LivreAEcr::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    largeurs();
}
