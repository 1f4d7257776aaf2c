/*
 * Drives the window where one accounting entry is created, changed, deleted, reversed or
 * duplicated. It moves between two states: idle, where a number and a command are chosen, and
 * editing, where the header and lines are open; DebuterSaisieEcriture and TerminerSaisieEcriture
 * make the switch and keep the shared edit count in step. The existing-entry commands pass through
 * debutCommande, which loads the entry into m_entete and the grid before it is acted on. Saving
 * collects the widgets into a SaisieEcriture, has it checked, then passes it to the ledger. Index
 * sorting is deferred until the window is deactivated or closed.
 */
#include "ledger/ui/saisie_ecritures.h"
#include "platform/controles_saisie.h"

#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "common/dates.h"
#include "ledger/index_ecritures.h"
#include "common/texte.h"
#include "ledger/comptabilisation.h"
#include "ledger/ecriture_modif.h"
#include "ledger/saisie_ecriture.h"
#include "platform/appel_noyau.h"
#include "platform/fermeture_par_le_programme.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "storage/passage.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/passage_fenetres.h"
#include "platform/recherche_par_touche.h"

#include <QApplication>
#include <QCloseEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kMsgSaisieEcriture = 61;   // HP2: status text while an entry is keyed
// The hexadecimal values beside these colours hold blue, green, red from high to low, the reverse
// of QColor's argument order: BA EA FF there becomes QColor(FF, EA, BA) here. The journal name's
// style sheet repeats the first colour as #FFEABA, so change both together.
const QColor kFondCompte(0xFF, 0xEA, 0xBA);    // &H00BAEAFF
const QColor kFondDebit(0xFF, 0xFF, 0xDB);     // &H00DBFFFF
const QColor kFondCredit(0xE0, 0xFF, 0xFF);    // &H00FFFFE0

// These two conversions carry text between the widgets and the ledger code; Qt reads and writes
// std::string as UTF-8 in both directions, so accented labels survive the round trip.
QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& t) { return t.toStdString(); }


QLabel* etiquette(const QString& texte, QWidget* buddy, QWidget* parent)
{
    // The buddy makes the mnemonic of a caption such as "&Journal" move the focus to its field,
    // which a plain label cannot do by itself.
    auto* l = new QLabel(texte, parent);
    l->setBuddy(buddy);
    return l;
}

QPushButton* bouton(const QString& legende, const char* nom, QWidget* parent)
{
    auto* b = new QPushButton(legende, parent);
    b->setObjectName(QString::fromLatin1(nom));
    // Keeps Qt from choosing a default button by itself: Enter is directed by definirBoutonDefaut
    // and the event filter.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* zone(const char* nom, int longueur, QWidget* parent)
{
    auto* z = new QLineEdit(parent);
    z->setObjectName(QString::fromLatin1(nom));
    z->setMaxLength(longueur);
    return z;
}

QLabel* valeur(const char* nom, QWidget* parent, const QString& accessible)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(nom));
    // Screen readers say the shown amount (a label's name is its text); the role goes to the description.
    l->setAccessibleDescription(accessible);
    l->setMinimumWidth(90);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

}  // namespace

SaisieEcritures::SaisieEcritures(Contexte& ctx, QWidget* parent)
    : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("SaisieEcritures"));
    setWindowTitle(QStringLiteral("Saisie des écritures comptables"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The first new entry proposes the working date of the context, or today's date when that is
    // empty. After a new entry is saved, valider replaces it with that entry's date, so a run of
    // entries for one day needs the date typed once.
    m_dateProposee = q(m_ctx.DateDuJour.empty() ? DateAujourdhui() : m_ctx.DateDuJour);
    // The order matters: the signals and filters attach to widgets that must already exist, and
    // installerFiltres covers just the children present when it runs. TerminerSaisieEcriture comes
    // later because it writes to these widgets and relies on their handlers.
    construire();
    construireEditeur();
    connecter();
    installerFiltres();
    setMinimumSize(PixelsDeTwips(9500), PixelsDeTwips(5800));
    if (parent) resize(parent->size());
    AjusterColonnesEcriture();
    // Idle state without touching SaisieEnCours.
    TerminerSaisieEcriture();
    RemplirLibellesStandards();
}

SaisieEcritures::~SaisieEcritures()
{
    // Gives back the edit count if the window is destroyed in the middle of an edit; otherwise the
    // context would go on counting an edit that no window holds.
    if (m_saisieComptee) TerminerSaisie(m_ctx, kSaisieDocument);
}

void SaisieEcritures::construire()
{
    const QIcon chercher = Feuille_PopUpMenus::charger(m_ctx).icone(QStringLiteral("Chercher"));
    auto* racine = new QVBoxLayout(this);

    // Number of the entry and the commands on it.
    auto* haut = new QHBoxLayout;
    m_numero = zone("Numero", 5, this);
    // The pattern accepts digits and also an empty box. Empty is a meaningful state here:
    // boutonDefautRepos then makes Enter start a new entry.
    m_numero->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_numero));
    m_numero->setToolTip(QStringLiteral("Numéro informatique de l'écriture"));
    m_numero->setMaximumWidth(70);
    m_interroEcriture = new QToolButton(this);
    m_interroEcriture->setObjectName(QStringLiteral("InterroEcriture"));
    m_interroEcriture->setIcon(chercher);
    m_interroEcriture->setFocusPolicy(Qt::NoFocus);
    m_interroEcriture->setAccessibleName(QStringLiteral("Rechercher une écriture"));
    m_ok = bouton(QStringLiteral("&Modifier"), "OK", this);
    m_ajouter = bouton(QStringLiteral("&Ajouter (+)"), "Ajouter", this);
    m_dupliquer = bouton(QStringLiteral("&Dupliquer"), "Dupliquer", this);
    m_contrepasser = bouton(QStringLiteral("&Contre-passer"), "Contrepasser", this);
    m_supprimerEcriture = bouton(QStringLiteral("S&upprimer"), "SupprimerEcriture", this);
    m_quitter = bouton(QStringLiteral("Fermer"), "Quitter", this);
    haut->addWidget(etiquette(QStringLiteral("N°"), m_numero, this));
    haut->addWidget(m_numero);
    haut->addWidget(m_interroEcriture);
    for (QPushButton* b : {m_ok, m_ajouter, m_dupliquer, m_contrepasser, m_supprimerEcriture}) haut->addWidget(b);
    haut->addStretch();
    haut->addWidget(m_quitter);
    racine->addLayout(haut);

    // Header of the entry.
    auto* cadre = new QGroupBox(this);
    auto* entete = new QHBoxLayout(cadre);
    m_date = zone("LaDate", 8, cadre);
    m_date->setAlignment(Qt::AlignCenter);
    m_date->setMaximumWidth(80);
    m_journal = zone("LeJournal", 2, cadre);
    m_journal->setValidator(new ValidateurMajuscules(m_journal));
    m_journal->setMaximumWidth(40);
    m_interroJournal = new QToolButton(cadre);
    m_interroJournal->setObjectName(QStringLiteral("InterroJournal"));
    m_interroJournal->setIcon(chercher);
    m_interroJournal->setFocusPolicy(Qt::NoFocus);
    m_interroJournal->setAccessibleName(QStringLiteral("Rechercher un journal"));
    m_nomJournal = new QLabel(cadre);
    m_nomJournal->setObjectName(QStringLiteral("NomJournal"));
    m_nomJournal->setAccessibleDescription(QStringLiteral("Nom du journal"));
    m_nomJournal->setAutoFillBackground(true);
    m_nomJournal->setStyleSheet(QStringLiteral("background-color: #FFEABA"));
    m_nomJournal->setMinimumWidth(120);
    m_piece = zone("Piece", 6, cadre);
    m_piece->setValidator(new ValidateurMajuscules(m_piece));
    m_piece->setToolTip(QStringLiteral("N° de pièce comptable"));
    m_piece->setMaximumWidth(70);
    m_libelle = new QComboBox(cadre);
    m_libelle->setObjectName(QStringLiteral("Libelle"));
    m_libelle->setEditable(true);
    // Without NoInsert, pressing Enter in the combo could add the typed label to the list, which
    // is meant to hold the standard labels loaded by RemplirLibellesStandards.
    m_libelle->setInsertPolicy(QComboBox::NoInsert);
    m_libelle->lineEdit()->setMaxLength(45);
    m_libelle->setToolTip(QStringLiteral("Motif de l'écriture"));
    m_libelle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    entete->addWidget(etiquette(QStringLiteral("Date"), m_date, cadre));
    entete->addWidget(m_date);
    entete->addWidget(etiquette(QStringLiteral("&Journal"), m_journal, cadre));
    entete->addWidget(m_journal);
    entete->addWidget(m_interroJournal);
    entete->addWidget(m_nomJournal);
    entete->addWidget(etiquette(QStringLiteral("Pièce"), m_piece, cadre));
    entete->addWidget(m_piece);
    entete->addWidget(etiquette(QStringLiteral("&Libellé"), m_libelle, cadre));
    entete->addWidget(m_libelle, 1);
    racine->addWidget(cadre);

    // The lines.
    m_lignes = new Grille(this);
    m_lignes->setObjectName(QStringLiteral("ListeLignes"));
    m_lignes->setAccessibleName(QStringLiteral("Lignes de l'écriture"));
    m_lignes->setToolTip(TexteMessageQ(m_ctx, kMsgSaisieEcriture));
    m_lignes->DefinirRechercheAuClavier(false);
    // Tab moves between the editor boxes laid over the grid, not between cells.
    m_lignes->setTabKeyNavigation(false);
    // This heading fixes the one-based column numbers used throughout: 2 is the label, 4 the
    // debit, 5 the credit. valider reads the cells and afficherEcriture writes them in this same
    // order, so a column moved here must be moved in both, and in the totals, colours and widths
    // too.
    m_lignes->DefinirEntete(QStringLiteral("Compte G\tLibellé\tRef. Ext.\tDébit\tCrédit\tL\tCpt Anal.\tSc"));
    m_lignes->DefinirCouleurFondColonne(1, kFondCompte);
    m_lignes->DefinirCouleurFondColonne(4, kFondDebit);
    m_lignes->DefinirCouleurFondColonne(5, kFondCredit);
    m_lignes->DefinirAlignementColonne(4, Qt::AlignRight);
    m_lignes->DefinirAlignementColonne(5, Qt::AlignRight);
    for (int c : {6, 7, 8}) m_lignes->DefinirAlignementColonne(c, Qt::AlignHCenter);
    racine->addWidget(m_lignes, 1);

    // Line buttons, totals, account information, save.
    auto* bas = new QGridLayout;
    m_supprimer = bouton(QStringLiteral("&Supprimer"), "Supprimer", this);
    m_inserer = bouton(QStringLiteral("&Insérer"), "Inserer", this);
    m_ajouterLigne = bouton(QStringLiteral("Ajouter (+)"), "AjouterLigne", this);
    m_ajouterLigne->setAccessibleName(QStringLiteral("Ajouter une ligne"));
    auto* boutonsLignes = new QHBoxLayout;
    for (QPushButton* b : {m_supprimer, m_inserer, m_ajouterLigne}) boutonsLignes->addWidget(b);
    bas->addLayout(boutonsLignes, 0, 0);
    m_soldeDB = valeur("SoldeDB", this, QStringLiteral("Total des débits"));
    m_soldeCR = valeur("SoldeCR", this, QStringLiteral("Total des crédits"));
    m_soldeEcrDB = valeur("SoldeEcrDB", this, QStringLiteral("Solde débiteur"));
    m_soldeEcrCR = valeur("SoldeEcrCR", this, QStringLiteral("Solde créditeur"));
    auto* totaux = new QGridLayout;
    totaux->addWidget(new QLabel(QStringLiteral("Soldes :"), this), 0, 0);
    totaux->addWidget(m_soldeDB, 0, 1);
    totaux->addWidget(m_soldeCR, 0, 2);
    totaux->addWidget(m_soldeEcrDB, 1, 1);
    totaux->addWidget(m_soldeEcrCR, 1, 2);
    bas->addLayout(totaux, 0, 2, 2, 1);
    m_infoComptable = new QLabel(this);
    m_infoComptable->setObjectName(QStringLiteral("InfoComptable"));
    m_infoComptable->setAccessibleDescription(QStringLiteral("Compte de la ligne"));
    m_nomCompteA = new QLabel(this);
    m_nomCompteA->setObjectName(QStringLiteral("NomCompteA"));
    m_nomCompteA->setAccessibleDescription(QStringLiteral("Compte analytique de la ligne"));
    auto* infos = new QHBoxLayout;
    infos->addWidget(m_infoComptable, 1);
    infos->addWidget(m_nomCompteA, 1);
    bas->addLayout(infos, 1, 0);
    bas->setColumnStretch(1, 1);
    m_valider = bouton(QStringLiteral("Valider l'écriture"), "Valider", this);
    m_abandonner = bouton(QStringLiteral("A&bandonner"), "Abandonner", this);
    auto* validation = new QHBoxLayout;
    validation->addStretch();
    validation->addWidget(m_valider);
    validation->addWidget(m_abandonner);
    bas->addLayout(validation, 2, 2);
    m_numMouvement = new QLabel(this);
    m_numMouvement->setObjectName(QStringLiteral("NumMouvement"));
    m_numMouvement->setAccessibleDescription(QStringLiteral("Numéro du mouvement"));
    bas->addWidget(m_numMouvement, 2, 0);
    racine->addLayout(bas);

    setTabOrder(m_date, m_journal);
    setTabOrder(m_journal, m_piece);
    setTabOrder(m_piece, m_libelle);
}

void SaisieEcritures::connecter()
{
    // While an entry is being edited, the default button depends on the balance of its lines, so a
    // change of the number box must not replace it.
    connect(m_numero, &QLineEdit::textChanged, this, [this] { if (!m_enSaisie) boutonDefautRepos(); });
    connect(m_interroEcriture, &QToolButton::clicked, this, [this] {
        m_ctx.CommandeFeuille.clear();
        ouvrirFenetre("Liste_Ecritures", DemandeFenetre{m_ctx, this});
    });
    connect(m_ok, &QPushButton::clicked, this, &SaisieEcritures::clicModifier);
    connect(m_ajouter, &QPushButton::clicked, this, &SaisieEcritures::nouvelleEcriture);
    connect(m_dupliquer, &QPushButton::clicked, this, &SaisieEcritures::clicDupliquer);
    connect(m_contrepasser, &QPushButton::clicked, this, &SaisieEcritures::clicContrepasser);
    connect(m_supprimerEcriture, &QPushButton::clicked, this, &SaisieEcritures::clicSupprimer);
    connect(m_quitter, &QPushButton::clicked, this, [this] {
        // Inside the document area the frame has to be closed, since closing just this widget
        // would leave an empty frame behind. A window of its own is closed directly.
        if (QWidget* fenetre = parentWidget(); fenetre && fenetre->inherits("QMdiSubWindow")) fenetre->close();
        else close();
    });
    connect(m_valider, &QPushButton::clicked, this, &SaisieEcritures::valider);
    connect(m_abandonner, &QPushButton::clicked, this, &SaisieEcritures::abandonner);
    connect(m_journal, &QLineEdit::textChanged, this, &SaisieEcritures::journalChange);
    connect(m_interroJournal, &QToolButton::clicked, this, [this] {
        RechercherPourChamp(m_ctx, m_journal, kToucheJournaux, kRechercheAucune);
    });
    connect(m_libelle, &QComboBox::editTextChanged, this, &SaisieEcritures::libelleChange);
    connect(m_supprimer, &QPushButton::clicked, this, &SaisieEcritures::supprimerLigne);
    connect(m_inserer, &QPushButton::clicked, this, &SaisieEcritures::insererLigne);
    connect(m_ajouterLigne, &QPushButton::clicked, this, &SaisieEcritures::ajouterLigne);
    connect(m_lignes, &Grille::ligneSelectionneeChangee, this, &SaisieEcritures::ligneSelectionnee);
    connect(m_lignes, &Grille::doubleClicLigne, this, [this](int) { editerLigne(); });
    // Remembers the clicked column in m_colonneFocus, the same field montrerRefus sets before it
    // opens the line editor on a refused cell.
    connect(m_lignes, &Grille::clicCellule, this, [this](int colonne, int) { m_colonneFocus = colonne; });
    connect(m_lignes, &Grille::toucheLigne, this, [this](int touche, int) {
        if (touche == Qt::Key_Space) editerLigne();
        else if (touche == Qt::Key_Insert) insererLigne();
        else if (touche == Qt::Key_Delete) supprimerLigne();
    });
    connect(m_lignes, &Grille::boutonSouris, this, [this](Qt::MouseButton b, int, int, QPoint position) {
        if (b == Qt::RightButton) menuLignes(position);
        if (Feuille_PopUpMenus* f = Feuille_PopUpMenus::instance()) f->ReinitialiserMenusContextuels();
    });
    // The editor boxes lie over the grid's cells, so once columns or rows move they would no
    // longer match the line beneath. They are closed then, except while m_placementEnCours is set.
    connect(m_lignes, &Grille::dispositionChangee, this, [this] {
        if (!m_placementEnCours) FermerEditionLigneEcriture();
    });
}

void SaisieEcritures::installerFiltres()
{
    // Key presses go to the focused child, so the filter has to sit on the children as well as on
    // the window. A widget created after this call needs its own installEventFilter to share the
    // handling of +, Enter and Escape.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// ---- states ----

void SaisieEcritures::viderChamps()
{
    // Clearing the journal and the label fires journalChange and libelleChange when their text
    // changes, and these write into m_entete. The header therefore does not survive this call
    // unchanged: whoever needs its journal or label must read them first.
    for (QLineEdit* z : {m_date, m_journal, m_piece}) z->clear();
    m_libelle->setEditText(QString());
    m_nomJournal->clear();
    EffacerTotauxEcriture();
    m_lignes->Vider();
    m_lignes->SelectionnerLigne(-1);
    m_suitLibelle.clear();
    ViderEditionLigneEcriture();
}

void SaisieEcritures::TerminerSaisieEcriture()
{
    // Returns the window to idle from whatever state it was in. The constructor, a save, an
    // abandon and a close during an edit all come through here. The number box keeps its text, so
    // the entry just edited can be reopened unless the caller clears it.
    m_enSaisie = false;
    viderChamps();
    m_numero->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{m_date, m_journal, m_interroJournal, m_piece, m_libelle,
                                                      m_lignes, m_ajouterLigne, m_valider, m_abandonner})
        w->setEnabled(false);
    m_interroEcriture->setEnabled(true);
    m_ok->setEnabled(true);
    // A year validated up to its end takes no new or changed entries.
    const bool ouvert = m_ctx.ExerciceCourant.DateFin != m_ctx.ExerciceCourant.DateValidation;
    // "Modifier" stays enabled even in a fully validated year: debutCommande displays the entry
    // before checking whether it may be changed, so entries can still be looked at by number.
    for (QPushButton* b : {m_ajouter, m_dupliquer, m_contrepasser, m_supprimerEcriture}) b->setEnabled(ouvert);
    m_quitter->setEnabled(true);
    definirBoutonAnnuler(m_quitter);
    boutonDefautRepos();
    // The flag ties one TerminerSaisie to one DebuterSaisie. Calling this method while idle, as
    // the constructor does, therefore leaves the shared count alone.
    if (m_saisieComptee) {
        TerminerSaisie(m_ctx, kSaisieDocument);
        m_saisieComptee = false;
    }
    emit texteBarreEtat(QString());
}

void SaisieEcritures::DebuterSaisieEcriture()
{
    // A window counts as one edit however often this is called before the edit ends. The fields,
    // the grid and m_entete must be filled beforehand, because the totals computed below decide
    // which button Enter will press.
    if (!m_saisieComptee) {
        DebuterSaisie(m_ctx, kSaisieDocument);
        m_saisieComptee = true;
    }
    m_enSaisie = true;
    for (QWidget* w : std::initializer_list<QWidget*>{m_numero, m_interroEcriture, m_ok, m_dupliquer, m_contrepasser,
                                                      m_supprimerEcriture, m_ajouter, m_quitter})
        w->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{m_date, m_journal, m_interroJournal, m_piece, m_libelle,
                                                      m_lignes, m_ajouterLigne, m_abandonner, m_valider})
        w->setEnabled(true);
    // Escape now abandons the entry instead of closing the window; TerminerSaisieEcriture gives it
    // back to "Fermer".
    definirBoutonAnnuler(m_abandonner);
    CalculerTotauxEcriture();
    m_date->setFocus();
    emit texteBarreEtat(TexteMessageQ(m_ctx, kMsgSaisieEcriture));
}

void SaisieEcritures::definirBoutonDefaut(QPushButton* b)
{
    // This is a plain widget, not a QDialog, so Qt does not route Enter to the default button.
    // setDefault gives the button its look, and eventFilter does the clicking through
    // m_boutonDefaut; the two must name the same button.
    if (m_boutonDefaut) m_boutonDefaut->setDefault(false);
    m_boutonDefaut = b;
    if (b) b->setDefault(true);
}

void SaisieEcritures::definirBoutonAnnuler(QPushButton* b)
{
    m_boutonAnnuler = b;
}

// In the idle state Enter opens the entry named in the number box, or starts a new one.
void SaisieEcritures::boutonDefautRepos()
{
    definirBoutonDefaut(m_numero->text().isEmpty() ? m_ajouter : m_ok);
}

void SaisieEcritures::EffacerTotauxEcriture()
{
    for (QLabel* l : {m_soldeDB, m_soldeCR, m_soldeEcrDB, m_soldeEcrCR}) l->clear();
}

void SaisieEcritures::CalculerTotauxEcriture()
{
    // The default is removed first, so that an early return on a non-numeric amount leaves Enter
    // with no button to press: an entry whose totals are unknown can be neither saved nor extended
    // by that key.
    definirBoutonDefaut(nullptr);
    double debits = 0.0;
    double credits = 0.0;
    for (int r = 1; r <= m_lignes->NombreLignes(); ++r) {
        const std::string d = s(m_lignes->Texte(4, r));
        const std::string c = s(m_lignes->Texte(5, r));
        // One unreadable debit or credit blanks all four totals rather than showing a sum that
        // silently leaves out a line.
        if (!EstNumerique(d) || !EstNumerique(c)) {
            EffacerTotauxEcriture();
            return;
        }
        debits += LireMontant(d);
        credits += LireMontant(c);
    }
    const char* format = "###,###,##0.00";
    m_soldeDB->setText(q(FormaterNombre(debits, format)));
    m_soldeCR->setText(q(FormaterNombre(credits, format)));
    const QString zero = q(FormaterNombre(0.0, "0.00"));
    // The difference is shown on the heavier side and zero on the other: debits of 150 against
    // credits of 100 give 50 in the debit balance. Equal totals take the second branch and show
    // zero on both sides.
    if (debits > credits) {
        m_soldeEcrDB->setText(q(FormaterNombre(debits - credits, format)));
        m_soldeEcrCR->setText(zero);
    } else {
        m_soldeEcrCR->setText(q(FormaterNombre(credits - debits, format)));
        m_soldeEcrDB->setText(zero);
    }
    // Enter adds a line while the entry is unbalanced and saves it once it balances.
    if (std::fabs(debits - credits) >= 0.001 || m_lignes->NombreLignes() == 0) definirBoutonDefaut(m_ajouterLigne);
    else definirBoutonDefaut(m_valider);
}

void SaisieEcritures::AjusterColonnesEcriture()
{
    // Widths are in twips. The seven fixed columns add up to 7035 (1260 + 3 × 1215 + 450 + 900 +
    // 780) and the label takes the rest less 300: at 9495 wide it gets 2160, at 18990 the factor
    // is 2 and it gets 4620. Below 9495 the factor stays 1 and the label alone shrinks, down to
    // 600.
    const double largeur = TwipsDePixels(m_lignes->viewport()->width());
    const double f = std::max(1.0, largeur / 9495.0);
    m_lignes->DefinirLargeurColonne(1, static_cast<int>(1260 * f));
    m_lignes->DefinirLargeurColonne(2, std::max(600, static_cast<int>(largeur - 7035 * f - 300)));
    for (int c : {3, 4, 5}) m_lignes->DefinirLargeurColonne(c, static_cast<int>(1215 * f));
    m_lignes->DefinirLargeurColonne(6, static_cast<int>(450 * f));
    m_lignes->DefinirLargeurColonne(7, static_cast<int>(900 * f));
    m_lignes->DefinirLargeurColonne(8, static_cast<int>(780 * f));
}

void SaisieEcritures::resizeEvent(QResizeEvent* evenement)
{
    QWidget::resizeEvent(evenement);
    // m_lignes is null until construire has created the grid, so a resize arriving earlier has
    // nothing to adjust.
    if (!m_lignes) return;
    FermerEditionLigneEcriture();
    AjusterColonnesEcriture();
}

// ---- a new entry and its save ----

void SaisieEcritures::nouvelleEcriture()
{
    m_ajouter->setFocus();
    // SaisieEnCours lives in the shared context, so an edit held elsewhere blocks a new entry here
    // too. The test comes before viderChamps so that a refusal leaves the displayed entry in
    // place.
    if (m_ctx.SaisieEnCours != 0) {
        AfficherMessage(this, m_ctx, kMsgSaisieEnCours);
        m_numero->setFocus();
        return;
    }
    viderChamps();
    m_date->setText(m_dateProposee);
    m_journal->setText(q(droiteSansBlancs(m_ctx.TableJournaux[1].Code)));
    // The number is provisional until the save: with 120 entries on file the new one is shown as
    // 121. valider recognises a new entry by this same relation to NombreEcritures.
    m_numeroEcriture = m_ctx.NombreEcritures + 1;
    m_numero->setText(QString::number(m_numeroEcriture));
    m_entete = Enr_Ecriture{};
    PoserPlageSansLignes(m_entete, m_ctx.NombreLignesEcritures);
    DebuterSaisieEcriture();
}

void SaisieEcritures::valider()
{
    m_valider->setFocus();
    ViderListesEcritures();
    // A readable date is rewritten in the form LireDate returns, so the field shows what will be
    // checked. An unreadable one is left as typed and goes to VerifierSaisieEcriture with the
    // rest.
    if (const std::optional<std::string> date = LireDate(s(m_date->text()))) m_date->setText(q(*date));

    SaisieEcriture saisie;
    saisie.date = s(m_date->text());
    saisie.journal = s(m_journal->text());
    saisie.piece = s(m_piece->text());
    saisie.libelle = s(m_libelle->currentText());
    for (int r = 1; r <= m_lignes->NombreLignes(); ++r) {
        LigneSaisie l;
        // The pointers follow the grid's column order, so column c fills cellules[c - 1]: column 1
        // goes to compteG and column 8 to secteur. Reordering this list would put values in the
        // wrong fields without any compile error.
        std::string* cellules[] = {&l.compteG, &l.libelle, &l.reference, &l.debit, &l.credit, &l.lettrage,
                                   &l.compteA, &l.secteur};
        for (int c = 1; c <= 8; ++c) *cellules[c - 1] = s(m_lignes->Texte(c, r));
        saisie.lignes.push_back(std::move(l));
    }

    EcritureAPasser ecriture;
    ecriture.numero = m_numeroEcriture;
    ecriture.entete = m_entete;
    // On a refusal the method returns with the edit still open: fields, lines and the edit count
    // stay as they are, and the user corrects and saves again. The same holds when PasserEcriture
    // fails below.
    if (const std::optional<RefusSaisie> refus = VerifierSaisieEcriture(m_ctx, saisie, ecriture)) {
        montrerRefus(*refus);
        return;
    }
    // Evaluated before the save because it compares with the count as it stood when the entry was
    // numbered; once an entry has been added, the comparison would no longer mean the same thing.
    const bool nouvelle = m_numeroEcriture == m_ctx.NombreEcritures + 1;
    EcriturePassee passee;
    if (!appelerNoyau(this, m_ctx, [&] { return PasserEcriture(m_ctx, ecriture, TriIndex::Differe, &passee); }))
        return;
    // The sort is put off to desactiver, which runs when the window loses activation or closes, so
    // several entries can be keyed in a row without sorting after each one.
    if (passee.indexATrier) m_indexAFaire = 1;
    // After a new entry the number box is emptied before TerminerSaisieEcriture picks the idle
    // default button, so Enter starts the next entry. After a change the number remains and Enter
    // reopens that entry.
    if (nouvelle) {
        m_numero->clear();
        m_dateProposee = q(ecriture.entete.Date);
    }
    TerminerSaisieEcriture();
    (nouvelle ? static_cast<QWidget*>(m_ajouter) : static_cast<QWidget*>(m_numero))->setFocus();
}

void SaisieEcritures::montrerRefus(const RefusSaisie& refus)
{
    if (refus.champ == ChampRefuse::Ligne) {
        m_lignes->SelectionnerLigne(refus.ligne + 1);
    }
    for (const Erreur& e : refus.messages) AfficherErreur(this, m_ctx, e);
    switch (refus.champ) {
    case ChampRefuse::Date: m_date->setFocus(); break;
    case ChampRefuse::Journal: m_journal->setFocus(); break;
    case ChampRefuse::Piece: m_piece->setFocus(); break;
    case ChampRefuse::Equilibre: m_valider->setFocus(); break;
    // Selecting the line or opening its editor would look its accounts up
    // again, each refused and said: the one failure is said once.
    case ChampRefuse::Aucun: m_valider->setFocus(); break;
    case ChampRefuse::Ligne:
        // The column must be set before the editor is activated and opened, so that it can open on
        // the refused cell.
        m_colonneFocus = refus.colonne;
        ActiverEditionLigneEcriture();
        OuvrirEditionLigneEcriture();
        break;
    }
}

void SaisieEcritures::abandonner()
{
    TerminerSaisieEcriture();
    m_numero->setFocus();
}

// ---- header fields ----

void SaisieEcritures::journalChange(const QString& texte)
{
    // Runs at each change of the code, typed or set by the program. Index 0 stands for a code with
    // no matching journal: the name is left blank and the journal table is not read.
    m_entete.Journal = IndexJournal(m_ctx, s(texte));
    m_nomJournal->setText(m_entete.Journal == 0
                              ? QString()
                              : q(droiteSansBlancs(m_ctx.TableJournaux[std::size_t(m_entete.Journal)].Libelle)));
}

void SaisieEcritures::libelleChange(const QString& texte)
{
    // The header follows every change of the label, but the lines are rewritten just while the
    // combo has the focus. Text set with the focus elsewhere, as when an entry is loaded, must not
    // overwrite the lines' own labels. The second bound in the loop skips rows added since the
    // marks were taken.
    const QString coupe = texte.left(45);
    m_entete.Libelle = s(coupe);
    if (!m_libelle->hasFocus()) return;
    // The lines that carried the entry label keep following it.
    for (int r = 1; r <= m_lignes->NombreLignes() && r <= static_cast<int>(m_suitLibelle.size()); ++r)
        if (m_suitLibelle[std::size_t(r - 1)]) m_lignes->DefinirTexte(2, r, coupe);
}

void SaisieEcritures::marquerLignesDuLibelle()
{
    const std::string libelle = droiteSansBlancs(s(m_libelle->currentText()));
    m_suitLibelle.assign(std::size_t(m_lignes->NombreLignes()), false);
    for (int r = 1; r <= m_lignes->NombreLignes(); ++r)
        m_suitLibelle[std::size_t(r - 1)] = droiteSansBlancs(s(m_lignes->Texte(2, r))) == libelle;
}

void SaisieEcritures::RemplirLibellesStandards()
{
    // A file that cannot be read is said, never taken for "no standard
    // label": the window still opens, with no label to choose from.
    if (!appelerNoyau(this, m_ctx, [&] { return LireLibellesStandards(m_ctx, m_libellesStandards); }))
        m_libellesStandards.clear();
    const QString texte = m_libelle->currentText();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The signals are blocked because clearing and refilling the combo changes its text for a
    // moment; libelleChange would copy that into the header and perhaps the lines. This matters
    // when the list is reloaded while an entry is open.
    const QSignalBlocker bloqueur(m_libelle);
    m_libelle->clear();
    for (std::size_t i = 0; i < m_libellesStandards.size(); ++i)
        m_libelle->addItem(q(droiteSansBlancs(m_libellesStandards[i].Libelle)), static_cast<int>(i + 1));
    // Qt selects the first item added to an empty combo, which would show it as the entry's label.
    // Removing the selection and restoring the saved text keeps what was there before.
    m_libelle->setCurrentIndex(-1);
    m_libelle->setEditText(texte);
    QApplication::restoreOverrideCursor();
}

void SaisieEcritures::RechargerLibellesOuverts()
{
    // Refreshes every instance of this window in the application, hidden ones included, so that a
    // changed standard label list shows without reopening them.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* fenetre = qobject_cast<SaisieEcritures*>(w)) fenetre->RemplirLibellesStandards();
}

// ---- existing entries ----

bool SaisieEcritures::debutCommande(int32_t& numero)
{
    int32_t n = 0;
    // The checks run in a fixed order: a valid number, a readable entry, then permission to change
    // it, tested on the header that afficherEcriture has just loaded. A refusal at the last step
    // leaves the entry on screen for reading. The caller's number is written on success alone.
    if (const Resultat r = ControlerNumeroEcriture(m_ctx, s(m_numero->text()), n)) {
        AfficherErreur(this, m_ctx, *r);
        m_numero->setFocus();
        return false;
    }
    m_numero->setText(QString::number(n));
    if (!afficherEcriture(n)) {
        m_numero->setFocus();
        return false;
    }
    if (const Resultat r = ControlerEcritureModifiable(m_ctx, m_entete)) {
        AfficherErreur(this, m_ctx, *r);
        m_numero->setFocus();
        return false;
    }
    numero = n;
    return true;
}

bool SaisieEcritures::afficherEcriture(int32_t numero)
{
    EcritureLue ecriture;
    // The lines' accounts are read before anything is shown: the grid is saved again as it is filled.
    std::vector<std::pair<int32_t, std::string>> comptes;
    const bool lue = appelerNoyau(this, m_ctx, [&]() -> Resultat {
        if (Resultat r = ChargerEcriture(m_ctx, numero, ecriture)) return r;
        for (const Enr_LigneEcriture& l : ecriture.lignes) {
            // An element is added for every line before its accounts are looked up, so comptes[k]
            // always belongs to ecriture.lignes[k]. A line without an analytic account, CompteA 0,
            // keeps an empty second part. Any failed lookup ends the load with the window still
            // showing what it did before.
            auto& [general, analytique] = comptes.emplace_back();
            if (Resultat r = NumeroCompteG(m_ctx, l.CompteG, general)) return r;
            if (l.CompteA != 0)
                if (Resultat r = ReferenceCompteA(m_ctx, l.CompteA, analytique)) return r;
        }
        return std::nullopt;
    });
    if (!lue) return false;
    m_numeroEcriture = numero;
    m_entete = ecriture.entete;
    m_date->setText(q(ecriture.entete.Date));
    const int16_t j = ecriture.entete.Journal;
    // A journal index outside 1 to kMaxJournaux shows an empty code instead of reading beyond the
    // table.
    m_journal->setText(j >= 1 && j <= kMaxJournaux ? q(droiteSansBlancs(m_ctx.TableJournaux[std::size_t(j)].Code))
                                                   : QString());
    m_piece->setText(q(droiteSansBlancs(ecriture.entete.Piece)));
    m_libelle->setEditText(q(droiteSansBlancs(ecriture.entete.Libelle)));
    // Setting the combo text just above can run libelleChange, which stores the trimmed, cut label
    // in m_entete. This puts back the label exactly as it was read.
    m_entete.Libelle = ecriture.entete.Libelle;
    m_lignes->SuspendreAffichage();
    m_lignes->Vider();
    for (std::size_t k = 0; k < ecriture.lignes.size(); ++k) {
        const Enr_LigneEcriture& l = ecriture.lignes[k];
        const QStringList cellules{
            q(NumeroCompteCourt(comptes[k].first)),
            q(droiteSansBlancs(l.Libelle)),
            q(droiteSansBlancs(l.Reference)),
            q(FormaterNombre(l.Debit, "########0.00")),
            q(FormaterNombre(l.Credit, "########0.00")),
            q(droiteSansBlancs(l.Lettrage)),
            l.CompteA == 0 ? QString() : q(droiteSansBlancs(comptes[k].second)),
            codeSecteur(l.Secteur),
        };
        m_lignes->AjouterLigne(cellules.join(QLatin1Char('\t')));
    }
    m_lignes->ReprendreAffichage();
    m_lignes->SelectionnerLigne(-1);
    m_numMouvement->clear();
    m_suitLibelle.assign(ecriture.lignes.size(), false);
    CalculerTotauxEcriture();
    // CalculerTotauxEcriture has chosen a button for editing, but the window is still idle at this
    // point, so the idle choice is restored. If an edit follows, the totals are computed again and
    // pick the right one.
    boutonDefautRepos();
    return true;
}

void SaisieEcritures::clicModifier()
{
    m_ok->setFocus();
    int32_t numero = 0;
    if (!debutCommande(numero)) return;
    if (EstEcritureValidee(m_entete)) {
        m_numero->setFocus();
        return;
    }
    DebuterSaisieEcriture();
    CalculerTotauxEcriture();
}

void SaisieEcritures::clicSupprimer()
{
    m_supprimerEcriture->setFocus();
    int32_t numero = 0;
    if (!debutCommande(numero)) return;
    if (EstEcritureValidee(m_entete)) {
        m_numero->setFocus();
        return;
    }
    // Answering no deletes nothing but still goes on to clear the display and the number, as after
    // a deletion.
    if (DemanderOuiNonMessage(this, m_ctx, kQuestionSupprimer, {}, {}, QMessageBox::Question, false)) {
        ViderListesEcritures();
        // A deletion refused is said, and the entry stays shown as the file still holds it.
        if (!appelerNoyau(this, m_ctx, [&] { return SupprimerEcriture(m_ctx, numero); })) {
            m_numero->setFocus();
            return;
        }
    }
    viderChamps();
    m_numero->clear();
    m_numero->setFocus();
}

void SaisieEcritures::clicContrepasser()
{
    m_contrepasser->setFocus();
    int32_t numero = 0;
    // Unlike changing and deleting, this command has no test with EstEcritureValidee here: it adds
    // a new entry and leaves the decision on the old one to debutCommande and
    // ContrepasserEcriture.
    if (!debutCommande(numero)) return;
    if (!DemanderOuiNonMessage(this, m_ctx, kQuestionContrepasser, {}, {}, QMessageBox::Question, false)) {
        m_numero->setFocus();
        return;
    }
    ViderListesEcritures();
    EcriturePassee passee;
    if (!appelerNoyau(this, m_ctx, [&] { return ContrepasserEcriture(m_ctx, numero, TriIndex::Differe, passee); }))
        return;
    m_indexAFaire = 1;
    // The number of the entry just created replaces the original's, and clicModifier then loads it
    // through the usual checks and opens it for editing.
    m_numero->setText(QString::number(passee.numero));
    clicModifier();
}

void SaisieEcritures::clicDupliquer()
{
    m_dupliquer->setFocus();
    int32_t numero = 0;
    if (!debutCommande(numero)) return;
    if (!DemanderOuiNonMessage(this, m_ctx, kQuestionDupliquer, {}, {}, QMessageBox::Question, false)) {
        m_numero->setFocus();
        return;
    }
    ViderListesEcritures();
    EcriturePassee passee;
    if (!appelerNoyau(this, m_ctx, [&] { return DupliquerEcriture(m_ctx, numero, TriIndex::Differe, passee); }))
        return;
    m_indexAFaire = 1;
    // As with a reversal, the copy is already on file when it opens here: abandoning the edit that
    // follows drops the changes, not the copy.
    m_numero->setText(QString::number(passee.numero));
    clicModifier();
}

// ---- activation, keys, closing ----

void SaisieEcritures::activer()
{
    // Another window hands over an entry by number, with a tag in CommandeFeuille naming the
    // command; a tag that matches none of the three means "Modifier". Both are reset before the
    // click, because the command may show a message box, and the window would be activated again
    // when it closes.
    if (m_ctx.NumeroAOuvrir != 0) {
        m_numero->setText(QString::number(m_ctx.NumeroAOuvrir));
        m_ctx.NumeroAOuvrir = 0;
        const std::string balise = m_ctx.CommandeFeuille;
        m_ctx.CommandeFeuille.clear();
        QPushButton* b = balise == BaliseCommande::Dupliquer            ? m_dupliquer
                         : balise == BaliseCommande::Contrepasser       ? m_contrepasser
                         : balise == BaliseCommande::SupprimerEcriture ? m_supprimerEcriture
                                                                        : m_ok;
        if (b->isEnabled()) b->click();
    }
    m_ctx.CommandeFeuille.clear();
}

void SaisieEcritures::desactiver()
{
    // A failure is said; the index is still due (m_indexAFaire kept), and the
    // next deactivation sorts it again.
    (void)appelerNoyau(this, m_ctx, [&] { return IndexerEcritures(m_ctx, m_indexAFaire, kModeRetrier); });
}

void SaisieEcritures::changeEvent(QEvent* evenement)
{
    QWidget::changeEvent(evenement);
    // Serves a window standing on its own. Once showEvent has connected to the document frame,
    // that signal does this work, and m_suitSousFenetre keeps one activation from being handled
    // twice.
    if (evenement->type() == QEvent::ActivationChange && !m_suitSousFenetre) {
        if (isActiveWindow()) activer();
        else desactiver();
    }
}

void SaisieEcritures::showEvent(QShowEvent* evenement)
{
    QWidget::showEvent(evenement);
    // In the main window's document area the frame, not this widget, is
    // activated: follow its state to open handed-over entries and sort the index.
    auto* cadre = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!cadre || m_suitSousFenetre) return;
    m_suitSousFenetre = true;
    connect(cadre, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates avant, Qt::WindowStates apres) {
        const bool etait = avant.testFlag(Qt::WindowActive);
        const bool est = apres.testFlag(Qt::WindowActive);
        if (est && !etait) activer();
        else if (etait && !est) desactiver();
    });
    // The frame may already be active when the connection is made, so no change would be signalled
    // for this first activation; it is handled here.
    if (cadre->isActiveWindow() && cadre->windowState().testFlag(Qt::WindowActive)) activer();
}

void SaisieEcritures::closeEvent(QCloseEvent* evenement)
{
    // During an edit only the program may close the window (an edit holds
    // SaisieEnCours, which keeps the commands that close every window from
    // running meanwhile).
    if (m_enSaisie && !FermetureParLeProgramme(this)) {
        evenement->ignore();
        return;
    }
    // Closing does not destroy the widget, so the edit is ended here to release the shared count
    // and leave the window idle for its next showing. desactiver is then called directly rather
    // than relying on a deactivation event to sort the index.
    if (m_enSaisie) TerminerSaisieEcriture();
    desactiver();
    evenement->accept();
}

bool SaisieEcritures::eventFilter(QObject* objet, QEvent* evenement)
{
    // The viewport can change width without the window being resized, for instance when a scroll
    // bar appears, and resizeEvent would miss that.
    if (evenement->type() == QEvent::Resize && objet == m_lignes->viewport()) {
        FermerEditionLigneEcriture();
        AjusterColonnesEcriture();
        return false;
    }
    if (evenement->type() == QEvent::FocusIn) {
        if (objet == m_date || objet == m_journal || objet == m_piece || objet == m_libelle ||
            objet == m_libelle->lineEdit()) {
            FermerEditionLigneEcriture();
            // A number is proposed just for a blank piece field and a known journal, so one
            // already typed or loaded is kept.
            if (objet == m_piece && sansBlancs(s(m_piece->text())).empty() && m_entete.Journal != 0)
                m_piece->setText(q(PieceProposee(m_ctx, m_entete.Journal)));
            if (objet == m_libelle || objet == m_libelle->lineEdit()) marquerLignesDuLibelle();
            // The selection is queued because this filter runs before the field handles its own
            // focus and mouse events; a click would otherwise place the cursor and undo it.
            if (objet == m_date || objet == m_journal || objet == m_piece)
                QMetaObject::invokeMethod(static_cast<QLineEdit*>(objet), &QLineEdit::selectAll, Qt::QueuedConnection);
        } else if (objet == m_numero && !m_enSaisie) {
            boutonDefautRepos();
        } else if (auto* z = qobject_cast<QLineEdit*>(objet); z && z->parentWidget() == m_lignes) {
            // Every line box selects its text on entry; the account and sector rules run again.
            if (z == m_compteG) compteGChange(true);
            if (z == m_secteur) secteurChange();
            QMetaObject::invokeMethod(z, &QLineEdit::selectAll, Qt::QueuedConnection);
        }
        return false;
    }
    if (evenement->type() != QEvent::KeyPress) return false;
    auto* touche = static_cast<QKeyEvent*>(evenement);
    // While lines can be added, + adds one; in the idle state it starts a new entry. The key is
    // consumed in both cases, so the character does not reach the field that has the focus.
    if (touche->text() == QStringLiteral("+") && touche->modifiers().testFlag(Qt::ControlModifier) == false) {
        if (m_ajouterLigne->isEnabled()) {
            ajouterLigne();
            return true;
        }
        if (m_ajouter->isEnabled() && !m_enSaisie) {
            nouvelleEcriture();
            return true;
        }
        return false;
    }
    if ((objet == m_debit || objet == m_credit) && touche->text() == QStringLiteral("*")) {
        ConvertirMontantDevise(m_ctx, static_cast<QLineEdit*>(objet), "#0.00");
        return true;
    }
    const int k = touche->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) {
        // An open line editor takes Enter and Escape first, so Escape there does not abandon the
        // whole entry. An open drop-down list keeps them as well, to accept or dismiss its choice.
        if (m_editeurOuvert) {
            fermerEditeurParTouche();
            return true;
        }
        if (qobject_cast<QComboBox*>(objet) && static_cast<QComboBox*>(objet)->view()->isVisible()) return false;
        // Enter presses the current default button even when another button has the focus. The key
        // is consumed although no button may be available, as with unreadable amounts, so nothing
        // else reacts to it.
        QPushButton* b = k == Qt::Key_Escape ? m_boutonAnnuler.data() : m_boutonDefaut.data();
        if (b && b->isEnabled()) b->click();
        return true;
    }
    return false;
}
