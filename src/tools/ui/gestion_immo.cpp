/*
 * Lets the user add, change, schedule and print fixed assets in a window with three tabs. The
 * window is either idle, with only the code box and its buttons usable, or in an edit, which
 * ouvrirSaisie opens and viderSaisie ends; m_enSaisie records which one holds. During an edit the
 * boxes are the input: saisie copies their texts, verifier turns them into the record m_immo, and
 * default amounts, table and print-out are worked out from that record. Saving hands the raw texts
 * to the storage call and then goes back to idle. The context's SaisieEnCours is shared with other
 * windows, so an edit starts only when it is 0.
 */
#include "tools/ui/gestion_immo.h"

#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/dotations.h"
#include "ledger/ui/curseur_attente.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/appel_noyau.h"
#include "platform/controles_saisie.h"
#include "platform/document_impression.h"
#include "platform/fenetre_fille.h"
#include "platform/fenetres.h"
#include "platform/fenetres_apercu.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "platform/outils_grille.h"
#include "platform/passage_fenetres.h"
#include "platform/recherche_par_touche.h"
#include "platform/services_impression.h"
#include "storage/catalogues.h"
#include "storage/contexte.h"
#include "storage/enr_ecriture.h"
#include "storage/enr_plan.h"
#include "storage/passage.h"
#include "tools/immobilisations.h"
#include "tools/ui/liste_immobilisations.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// For texts that must keep their trailing blanks or have none; qt below passes the text through
// droiteSansBlancs first and serves for record and table fields.
QString q(const std::string& s) { return QString::fromStdString(s); }
QString qt(const std::string& s) { return QString::fromStdString(droiteSansBlancs(s)); }
std::string s(const QString& t) { return t.toStdString(); }

const QString kFondInfo = QStringLiteral("background-color: rgb(255, 233, 186)");
constexpr int kMsgAutreSaisieEnCours = 23;
constexpr int kMsgCodeInconnu = 31;
constexpr int kHp2LigneLettree = 51;
constexpr int kHp2AideCompteDotation = 69;
constexpr int kHp2AideCompteAmortissement = 70;
// This text and kHp2CompteDotations are not shown to the user: viderSaisie takes the first
// tab-separated field of each as a default account.
constexpr int kHp2CompteAttente = 71;
constexpr int kHp2CompteDotations = 89;
constexpr int kHp2CompteInhabituel = 114;

// Red is in the low byte, then green, then blue: 0xC080FF gives red 255, green 128, blue 192. The
// order is the reverse of the usual RRGGBB, so the value can't be passed to QColor as it stands.
QColor couleurDe(int32_t rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

// An editable list of codes, at most 8 characters. NoInsert keeps a typed code from joining the
// list when Enter is pressed; remplirCodes alone fills it.
QComboBox* comboCode(QWidget* parent, const char* nom)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(nom));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->lineEdit()->setMaxLength(8);
    c->lineEdit()->setValidator(new ValidateurMajuscules(c));
    return c;
}

// The slot of the current year in an asset's Dotations, held within 0 to 99 whatever the context
// contains. Slot 0 holds the carried-over amount, so the loops over past years start at 1.
std::size_t exercice(const Contexte& ctx) { return std::size_t(std::clamp<int>(ctx.NumeroExercice, 0, 99)); }

} // namespace

// The order matters: viderSaisie reads m_dateServiceParDefaut and writes to the boxes, so the date
// and construire come first.
GestionImmo::GestionImmo(Contexte& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("GestionImmo"));
    setWindowTitle(QStringLiteral("Gestion des immobilisations"));
    setWindowIcon(Feuille_PopUpMenus::charger(ctx).icone(QStringLiteral("Icone_Immo")));
    m_dateServiceParDefaut = ctx.DateDuJour;
    construire();
    remplirCodes();
    // The idle state takes back what an edit holds; at load nothing is held.
    viderSaisie();
    installEventFilter(this);
    // The filter goes on each child as well because a line edit would consume "+" itself, and a
    // focus event is not passed up to the parent. Only children that exist now are covered: a
    // widget created later needs its own call.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    DefinirTailleFenetre(this, TailleFenetre{9600, 7200});
    DefinirBoutonAnnuler(this, Quitter);
}

// Covers a window destroyed in the middle of an edit, for instance with its parent, where
// closeEvent has no say. Without it the context would go on reporting an edit in progress.
GestionImmo::~GestionImmo()
{
    if (m_enSaisie) TerminerSaisie(m_ctx, kSaisieDocument);
}

// Creates the widgets first and connects their signals last, so that filling lists and adding tabs
// here runs none of the handlers.
void GestionImmo::construire()
{
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(m_ctx);
    const QIcon chercher = f.icone(QStringLiteral("Chercher"));
    // The button is created on the window, then moves to the group box when it is added to that
    // box's grid, since a Qt layout reparents what it receives.
    const auto bouton = [&](const QString& nom, const QString& aide) {
        auto* b = new QToolButton(this);
        b->setObjectName(nom);
        b->setIcon(chercher);
        b->setToolTip(aide);
        b->setAccessibleName(aide);
        return b;
    };
    // Puts the label in the given column and its field in the next one. The buddy link is what
    // makes the "&" letter of the label move the focus to the field. The accessible name is the
    // same text without "&", and a field that already has a name keeps it.
    const auto etiquette = [&](QGridLayout* g, const QString& texte, QWidget* champ, int ligne, int colonne) {
        auto* l = new QLabel(texte, this);
        l->setBuddy(champ);
        l->setAccessibleName(QString(texte).remove(QLatin1Char('&')));
        if (champ->accessibleName().isEmpty()) champ->setAccessibleName(QString(texte).remove(QLatin1Char('&')).trimmed());
        g->addWidget(l, ligne, colonne);
        g->addWidget(champ, ligne, colonne + 1);
    };
    const auto ligneMontant = [&](const char* nom) {
        QLineEdit* z = ChampSaisie(this, nom, 16, false);
        z->setAlignment(Qt::AlignRight);
        ActiverConversionDevise(m_ctx, z, "#0.00");
        return z;
    };

    auto* racine = new QVBoxLayout(this);
    auto* haut = new QHBoxLayout;
    CodeImmo = comboCode(this, "CodeImmo");
    auto* lCode = new QLabel(QStringLiteral("Code"), this);
    lCode->setBuddy(CodeImmo);
    CodeImmo->setAccessibleName(QStringLiteral("Code"));
    Modifier = BoutonSaisie(this, "Modifier", QStringLiteral("&Modifier"));
    Ajouter = BoutonSaisie(this, "Ajouter", QStringLiteral("&Ajouter (+)"));
    Quitter = BoutonSaisie(this, "Quitter", QStringLiteral("Fermer"));
    haut->addWidget(lCode);
    haut->addWidget(CodeImmo, 1);
    for (QPushButton* b : {Modifier, Ajouter, Quitter}) haut->addWidget(b);
    racine->addLayout(haut);

    SSTab = new QTabWidget(this);
    SSTab->setObjectName(QStringLiteral("SSTab"));
    SSTab->setAccessibleName(QStringLiteral("Immobilisation"));
    racine->addWidget(SSTab, 1);

    // Tab 0: the asset.
    auto* general = new QWidget(SSTab);
    auto* g0 = new QGridLayout(general);
    NouveauCodeImmo = comboCode(general, "NouveauCodeImmo");
    Libelle = ChampSaisie(general, "Libelle", 40, false);
    DateMiseEnService = ChampSaisie(general, "DateMiseEnService", 10, false);
    CoutAchat = ligneMontant("CoutAchat");
    CoutAchat->setParent(general);
    DureeAmt = ChampSaisie(general, "DureeAmt", 4, false);
    DureeAmt->setValidator(new QIntValidator(0, 9999, DureeAmt));
    DureeAmt->setToolTip(QStringLiteral("Saisissez 0 pour une immobilisation non amortissable."));
    EtatImmo = new QComboBox(general);
    EtatImmo->setObjectName(QStringLiteral("EtatImmo"));
    // The position in this list is the value stored in the record's Etat, so the order can't
    // change without changing the meaning of saved assets. Position 0 is treated apart throughout:
    // it is the state without a disposal date.
    EtatImmo->addItems({QStringLiteral("En service"), QStringLiteral("Cedée"), QStringLiteral("Au rebut"),
                        QStringLiteral("Volée"), QStringLiteral("Autre")});
    DateCession = ChampSaisie(general, "DateCession", 10, false);
    int l = 0;
    etiquette(g0, QStringLiteral("&Nouveau code"), NouveauCodeImmo, l++, 0);
    etiquette(g0, QStringLiteral("Description"), Libelle, l++, 0);
    etiquette(g0, QStringLiteral("Date de mise en &service"), DateMiseEnService, l++, 0);
    etiquette(g0, QStringLiteral("Valeur amortissable"), CoutAchat, l++, 0);
    etiquette(g0, QStringLiteral("Durée en mois de l'amortissement "), DureeAmt, l++, 0);
    etiquette(g0, QStringLiteral("&Etat"), EtatImmo, l++, 0);
    etiquette(g0, QStringLiteral("Date de cession"), DateCession, l++, 0);
    // Seven rows were added, so l is 7 here: the empty row after the last one takes the spare
    // height and keeps the fields together at the top.
    g0->setRowStretch(l, 1);
    g0->setColumnStretch(1, 1);
    SSTab->addTab(general, QStringLiteral("&Général"));

    // Tab 1: the depreciation and its entry.
    auto* dotations = new QWidget(SSTab);
    auto* g1 = new QGridLayout(dotations);
    ReportDotation = ligneMontant("ReportDotation");
    ReportDotation->setParent(dotations);
    ReportParDefaut = BoutonSaisie(dotations, "ReportParDefaut", QStringLiteral("Par défaut"));
    ReportParDefaut->setAccessibleName(QStringLiteral("Report par défaut"));
    CumulExAnterieur = ChampSaisie(dotations, "CumulExAnterieur", 20, false);
    // Read-only because it is a sum computed by afficherImmo from the past years; saisie does not
    // collect it.
    CumulExAnterieur->setReadOnly(true);
    CumulExAnterieur->setAlignment(Qt::AlignRight);
    etiquette(g1, QStringLiteral("&Report dotations"), ReportDotation, 0, 0);
    g1->addWidget(ReportParDefaut, 0, 2);
    etiquette(g1, QStringLiteral("Cumul dotations des exercices antérieurs"), CumulExAnterieur, 1, 0);

    auto* cadre = new QGroupBox(QStringLiteral("Ecriture comptable"), dotations);
    cadre->setObjectName(QStringLiteral("CadreEcriture"));
    auto* g2 = new QGridLayout(cadre);
    const auto champCode = [&](const char* nom, int longueur) {
        QLineEdit* z = ChampSaisie(cadre, nom, longueur, true);
        // The width is that of the longest code written in W, with a minimum of three: a
        // 2-character journal gets room for 3, an 8-character account room for 8, plus 12 pixels
        // for the frame.
        z->setMinimumWidth(z->fontMetrics().horizontalAdvance(QString(std::max(longueur, 3), QLatin1Char('W'))) + 12);
        return z;
    };
    LeJournal = champCode("LeJournal", 2);
    InterroJournal = bouton(QStringLiteral("InterroJournal"), QStringLiteral("Rechercher un journal"));
    etiquette(g2, QStringLiteral("&Journal"), LeJournal, 0, 0);
    g2->addWidget(InterroJournal, 0, 2);
    // Index 0 is the depreciation expense account and index 1 the accumulated depreciation
    // account. The same index is used for the sector boxes and for Comptes and Secteurs in the
    // record, so the two must stay in this order.
    for (int i = 0; i < 2; ++i) {
        const auto k = std::size_t(i);
        LeCompteG[k] = champCode(i == 0 ? "LeCompteG0" : "LeCompteG1", 8);
        LeCompteG[k]->setToolTip(TexteMessageQ(m_ctx, i == 0 ? kHp2AideCompteDotation : kHp2AideCompteAmortissement));
        InterroCompteG[k] = bouton(QStringLiteral("InterroCompteG%1").arg(i), QStringLiteral("Rechercher un compte"));
        LeSecteur[k] = champCode(i == 0 ? "LeSecteur0" : "LeSecteur1", 2);
        InterroSecteur[k] = bouton(QStringLiteral("InterroSecteur%1").arg(i), QStringLiteral("Rechercher un secteur"));
        LeSecteur[k]->setAccessibleName(i == 0 ? QStringLiteral("Secteur du compte de dotations")
                                               : QStringLiteral("Secteur du compte d'amortissements"));
        const int ligne = 1 + i;
        etiquette(g2, i == 0 ? QStringLiteral("Compte de dotations") : QStringLiteral("Compte d'amortissements"),
                  LeCompteG[k], ligne, 0);
        g2->addWidget(InterroCompteG[k], ligne, 2);
        auto* ls = new QLabel(QStringLiteral("Secteur"), cadre);
        ls->setBuddy(LeSecteur[k]);
        g2->addWidget(ls, ligne, 3);
        g2->addWidget(LeSecteur[k], ligne, 4);
        g2->addWidget(InterroSecteur[k], ligne, 5);
    }
    LeCompteA = champCode("LeCompteA", 3);
    InterroCompteA = bouton(QStringLiteral("InterroCompteA"), QStringLiteral("Rechercher un compte d'analyse"));
    etiquette(g2, QStringLiteral("Cpt. Anal."), LeCompteA, 3, 0);
    g2->addWidget(InterroCompteA, 3, 2);
    DotationExercice = ligneMontant("DotationExercice");
    DotationExercice->setParent(cadre);
    // Done here because DotationExercice, the last of the three amount boxes, has only just been
    // created.
    for (QLineEdit* z : {CoutAchat, ReportDotation, DotationExercice})
        z->setMinimumWidth(z->fontMetrics().horizontalAdvance(QStringLiteral("999 999 999,99")) + 16);
    DotationParDefaut = BoutonSaisie(cadre, "DotationParDefaut", QStringLiteral("Par défaut"));
    DotationParDefaut->setAccessibleName(QStringLiteral("Dotation par défaut"));
    etiquette(g2, QStringLiteral("Dotation de l'exercice"), DotationExercice, 4, 0);
    g2->addWidget(DotationParDefaut, 4, 2);
    InfoComptable = new QLabel(cadre);
    InfoComptable->setObjectName(QStringLiteral("InfoComptable"));
    InfoComptable->setStyleSheet(kFondInfo);
    InfoComptable->setAccessibleName(QStringLiteral("Information comptable"));
    InfoComptable->setMinimumHeight(20);
    g2->addWidget(InfoComptable, 5, 0, 1, 6);
    g2->setColumnStretch(1, 1);
    g1->addWidget(cadre, 2, 0, 1, 3);
    g1->setRowStretch(3, 1);
    g1->setColumnStretch(1, 1);
    SSTab->addTab(dotations, QStringLiteral("&Dotations"));

    // Tab 2: the schedule.
    auto* tableau = new QWidget(SSTab);
    auto* v2 = new QVBoxLayout(tableau);
    Tableau = new Grille(tableau);
    Tableau->setObjectName(QStringLiteral("Tableau"));
    Tableau->setAccessibleName(QStringLiteral("Tableau d'amortissement"));
    Tableau->DefinirNombreColonnes(4);
    Tableau->DefinirEntete(QStringLiteral("Exercice\tCumul dot.\tDot. exercice\tReste"));
    // Grid columns count from 1, and row 0 is the header, as the calls below and the loops in
    // imprimer rely on.
    for (int c = 2; c <= 4; ++c) Tableau->DefinirAlignementColonne(c, Qt::AlignRight | Qt::AlignVCenter);
    Tableau->DefinirAlignementColonne(1, Qt::AlignCenter);
    Tableau->DefinirHauteurLignesParDefaut(275);
    Tableau->DefinirHauteurLigne(0, 300);
    // The values of an asset go up to the largest amount an entry line holds;
    // the year takes what the others leave.
    m_montantsTableau = new ColonnesMontants(*this, *Tableau, {2, 3, 4},
                                             TexteMontantDeReference(m_ctx, kMontantMaxEcriture, false), 1, 900);
    v2->addWidget(Tableau, 1);
    Imprimer = BoutonSaisie(tableau, "Imprimer", QStringLiteral("Imprimer"));
    Imprimer->setToolTip(QStringLiteral("Aperçu avant impression / Impression"));
    auto* bas = new QHBoxLayout;
    bas->addStretch();
    bas->addWidget(Imprimer);
    v2->addLayout(bas);
    SSTab->addTab(tableau, QStringLiteral("&Tableau"));

    auto* basFenetre = new QHBoxLayout;
    Valider = BoutonSaisie(this, "Valider", QStringLiteral("&Valider"));
    Abandonner = BoutonSaisie(this, "Abandonner", QStringLiteral("A&bandonner"));
    basFenetre->addStretch();
    basFenetre->addWidget(Valider);
    basFenetre->addWidget(Abandonner);
    racine->addLayout(basFenetre);

    connect(Modifier, &QPushButton::clicked, this, &GestionImmo::modifier);
    connect(Ajouter, &QPushButton::clicked, this, &GestionImmo::ajouter);
    connect(Valider, &QPushButton::clicked, this, &GestionImmo::valider);
    connect(Abandonner, &QPushButton::clicked, this, &GestionImmo::abandonner);
    connect(Imprimer, &QPushButton::clicked, this, &GestionImmo::imprimer);
    // Inside an MDI frame it is the frame that must close, or an empty one would stay behind. The
    // frame then asks this widget to close, so closeEvent can still refuse.
    connect(Quitter, &QPushButton::clicked, this, [this] {
        if (auto* cadreMdi = qobject_cast<QMdiSubWindow*>(parentWidget())) cadreMdi->close();
        else close();
    });
    connect(ReportParDefaut, &QPushButton::clicked, this, &GestionImmo::reportParDefaut);
    connect(DotationParDefaut, &QPushButton::clicked, this, &GestionImmo::dotationParDefaut);
    // Makes Enter follow the code box: with a code typed it opens that asset, with the box empty
    // it starts a new one.
    connect(CodeImmo, &QComboBox::editTextChanged, this, [this](const QString& t) {
        Modifier->setDefault(!t.isEmpty());
        Ajouter->setDefault(t.isEmpty());
    });
    connect(SSTab, &QTabWidget::currentChanged, this, &GestionImmo::changerOnglet);
    // The activated signal comes only from a choice by the user, so the setCurrentIndex calls of
    // viderSaisie and afficherImmo do not run changerEtat and leave the disposal date to those
    // methods.
    connect(EtatImmo, &QComboBox::activated, this, [this] { changerEtat(); });
    connect(LeJournal, &QLineEdit::textChanged, this, [this] {
        const int16_t n = IndexJournal(m_ctx, s(LeJournal->text()));
        // An unknown code gives an index outside 1 to kMaxJournaux, and the line is then blanked
        // instead of reading the table with it.
        InfoComptable->setText(n > 0 && n <= kMaxJournaux ? qt(m_ctx.TableJournaux[std::size_t(n)].Libelle) : QString());
    });
    for (int i = 0; i < 2; ++i) {
        const auto k = std::size_t(i);
        connect(LeCompteG[k], &QLineEdit::textChanged, this, [this, i] { changerCompte(i); });
        connect(LeSecteur[k], &QLineEdit::textChanged, this, [this, k] {
            // The same range test as for the journal: the sector's label is shown only for an
            // index from 1 to kMaxSecteurs.
            const int16_t n = IndexSecteur(m_ctx, s(LeSecteur[k]->text()));
            InfoComptable->setText(n > 0 && n <= kMaxSecteurs ? qt(m_ctx.TableSecteurs[std::size_t(n)].Libelle)
                                                              : QString());
        });
        connect(InterroCompteG[k], &QToolButton::clicked, this,
                [this, k] { RechercherPourChamp(m_ctx, LeCompteG[k], kToucheComptesG, kRechercheComptesDetail); });
        connect(InterroSecteur[k], &QToolButton::clicked, this,
                [this, k] { RechercherPourChamp(m_ctx, LeSecteur[k], kToucheSecteurs, kRechercheAucune); });
    }
    connect(LeCompteA, &QLineEdit::textChanged, this, [this] { changerCompteA(); });
    connect(InterroJournal, &QToolButton::clicked, this,
            [this] { RechercherPourChamp(m_ctx, LeJournal, kToucheJournaux, kRechercheAucune); });
    connect(InterroCompteA, &QToolButton::clicked, this,
            [this] { RechercherPourChamp(m_ctx, LeCompteA, kToucheComptesA, kRechercheAucune); });
}

void GestionImmo::remplirCodes()
{
    // A list that cannot be read is said and offers nothing; a code can still be typed.
    std::vector<std::string> codes;
    if (!appelerNoyau(this, m_ctx, [&] { return CodesImmobilisations(m_ctx, codes); })) codes.clear();
    // Clearing an editable combo box also wipes its text, and the first item added becomes the
    // current one, so the typed code is saved here and put back at the end. NouveauCodeImmo is not
    // restored: viderSaisie or afficherImmo writes it before an edit opens.
    const QString code = CodeImmo->currentText();
    CodeImmo->clear();
    NouveauCodeImmo->clear();
    for (const std::string& c : codes) {
        CodeImmo->addItem(q(c));
        NouveauCodeImmo->addItem(q(c));
    }
    CodeImmo->setEditText(code);
}

// Brings the window to idle: default values in the boxes, everything disabled but the code box and
// its buttons, and the edit ended if this window holds one. It runs at load, before an add, after
// a save and on giving up, so it must work whether or not an edit is open.
void GestionImmo::viderSaisie()
{
    // Disabling the current tab makes Qt select another one. The flag stops changerOnglet from
    // checking boxes that are about to be reset, which could show a refusal while the user is
    // leaving.
    m_changementOnglet = true;
    for (int t = 0; t < 3; ++t) SSTab->setTabEnabled(t, false);
    SSTab->setCurrentIndex(0);
    m_changementOnglet = false;
    NouveauCodeImmo->setEditText(QString());
    Libelle->clear();
    // The start-up date at first, then the service date of the last asset added, so that a series
    // bought together needs it typed once.
    DateMiseEnService->setText(q(m_dateServiceParDefaut));
    for (QLineEdit* z : {CoutAchat, ReportDotation, CumulExAnterieur, DotationExercice})
        z->setText(q(FormaterNombre(0, "0.00")));
    DureeAmt->setText(QStringLiteral("60"));
    EtatImmo->setCurrentIndex(0);
    DateCession->clear();
    LeJournal->setText(qt(m_ctx.TableJournaux[1].Code));
    LeCompteG[1]->setText(q(ChampTexte(TexteMessage(m_ctx, kHp2CompteAttente, "", ""), 1, "\t")));
    LeCompteG[0]->setText(q(ChampTexte(TexteMessage(m_ctx, kHp2CompteDotations, "", ""), 1, "\t")));
    // Set after the two accounts, since a change of account may itself write a sector.
    // ouvrirSaisie applies the accounts' sectors again once the boxes are enabled.
    for (QLineEdit* z : LeSecteur) z->setText(qt(m_ctx.TableSecteurs[1].Code));
    LeCompteA->clear();
    // Comes after the boxes above, because their textChanged handlers write into this line.
    InfoComptable->clear();
    Tableau->Vider();
    for (QWidget* w : std::initializer_list<QWidget*>{
             NouveauCodeImmo, Libelle, DateMiseEnService, CoutAchat, DureeAmt, EtatImmo, DateCession, ReportDotation,
             ReportParDefaut, CumulExAnterieur, LeJournal, LeCompteG[0], LeCompteG[1], LeSecteur[0], LeSecteur[1],
             LeCompteA, DotationExercice, DotationParDefaut, InterroJournal, InterroCompteG[0], InterroCompteG[1],
             InterroSecteur[0], InterroSecteur[1], InterroCompteA, Tableau, Imprimer, Valider, Abandonner})
        w->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{CodeImmo, Modifier, Ajouter, Quitter}) w->setEnabled(true);
    Valider->setDefault(false);
    // The test matters as much as the call: ending the edit unconditionally would release one that
    // another window has open.
    if (m_enSaisie) {
        TerminerSaisie(m_ctx, kSaisieDocument);
        m_enSaisie = false;
    }
}

// Also reached from the "+" key through eventFilter, hence the test on the button: during an edit
// it is disabled and nothing happens.
void GestionImmo::ajouter()
{
    if (!Ajouter->isEnabled()) return;
    if (m_ctx.SaisieEnCours != 0) {
        AfficherMessage(this, m_ctx, kMsgAutreSaisieEnCours);
        CodeImmo->setFocus();
        return;
    }
    // Puts back the default values, since the boxes may still show something else, such as an
    // asset whose opening stopped half way in modifier.
    viderSaisie();
    CodeImmo->setEditText(QString());
    std::vector<std::string> codes;
    // A failure here leaves the window idle: no number has been taken and the edit is not open
    // yet.
    if (!appelerNoyau(this, m_ctx, [&] { return CodesImmobilisations(m_ctx, codes); })) return;
    // One past the count is what marks an asset as new everywhere else. With 12 assets the new one
    // is 13, and 13 > 12 is the test in ouvrirSaisie, changerOnglet and valider; an existing asset
    // has a number from 1 to 12.
    m_numero = int16_t(m_ctx.NombreImmobilisations + 1);
    m_immo = Enr_Immobilisation{};
    m_bloquee = false;
    ouvrirSaisie();
    NouveauCodeImmo->setFocus();
}

// Finds the asset, reads it, shows it, then reads the state of its entry, and only then opens the
// edit. Each read that fails, save the one for a notice's account name, returns before
// ouvrirSaisie, so the window stays idle and the shared context is not held.
void GestionImmo::modifier()
{
    if (!Modifier->isEnabled()) return;
    // An edit open elsewhere is refused here as it is on Add.
    if (m_ctx.SaisieEnCours != 0) {
        AfficherMessage(this, m_ctx, kMsgAutreSaisieEnCours);
        CodeImmo->setFocus();
        return;
    }
    int16_t numero = 0;
    if (!appelerNoyau(this, m_ctx, [&] { return NumeroImmobilisation(m_ctx, s(CodeImmo->currentText()), numero); }))
        return;
    // Zero means that no asset has this code, which is not a read failure and so has its own
    // message.
    if (numero == 0) {
        AfficherMessage(this, m_ctx, kMsgCodeInconnu);
        CodeImmo->setFocus();
        return;
    }
    if (!appelerNoyau(this, m_ctx, [&] { return LireImmobilisation(m_ctx, numero, m_immo); })) return;
    m_numero = numero;
    // The boxes are saved again as they are filled: a chart that could not be read stops here.
    if (!lireParNoyau(this, m_ctx, [&] {
            afficherImmo();
            return Resultat{};
        })) {
        CodeImmo->setFocus();
        return;
    }
    EtatEcritureImmo etat;
    if (!appelerNoyau(this, m_ctx, [&] { return LireEtatEcritureImmo(m_ctx, numero, etat); })) return;
    // Kept for ouvrirSaisie, which leaves most boxes closed when it is set.
    m_bloquee = etat.bloquee;
    // One notice for each reconciled line. They inform without refusing: the edit opens after the
    // last one.
    for (const EtatEcritureImmo::LigneLettree& l : etat.lettrees) {
        // The notice names the line's account: one that cannot be read is said instead.
        std::string compte;
        if (appelerNoyau(this, m_ctx, [&] { return NumeroLibelleCompteG(m_ctx, l.compte, compte); }))
            AfficherBoiteMessage(this, TexteMessageQ(m_ctx, kHp2LigneLettree, q(compte), q(l.lettrage)), 16, QString());
        CodeImmo->setFocus();
    }
    ouvrirSaisie();
}

// Copies m_immo into the boxes while they are still disabled. Writing an account runs
// changerCompte, which then stops before touching the sector, so the record's own sectors are what
// appears.
void GestionImmo::afficherImmo()
{
    const Enr_Immobilisation& i = m_immo;
    const std::size_t k = exercice(m_ctx);
    NouveauCodeImmo->setEditText(qt(i.CodeImmo));
    Libelle->setText(qt(i.Libelle));
    DateMiseEnService->setText(q(i.MiseEnService));
    CoutAchat->setText(q(FormaterNombre(i.Valeur, "#0.00")));
    DureeAmt->setText(q(FormaterNombre(i.DureeMois, "###0")));
    // Held to the five positions of the list, so a stored value outside it still shows a state.
    EtatImmo->setCurrentIndex(std::clamp<int>(i.Etat, 0, 4));
    DateCession->setText(qt(i.DateCession));
    DateCession->setEnabled(false);
    ReportDotation->setText(q(FormaterNombre(i.Dotations[0], "#0.00")));
    double cumul = 0.0;
    // Adds the years before the current one, leaving out both slot 0, shown in its own box, and
    // the current year. With k = 3, and 100 and 150 in slots 1 and 2, the box shows 250.
    for (std::size_t n = 1; n < k; ++n) cumul += i.Dotations[n];
    CumulExAnterieur->setText(q(FormaterNombre(ArrondirCentimes(cumul), "###,##0.00")));
    // A journal number outside the table leaves the box empty; the sectors below are treated
    // alike.
    LeJournal->setText(i.Journal > 0 && i.Journal <= kMaxJournaux ? qt(m_ctx.TableJournaux[std::size_t(i.Journal)].Code)
                                                                   : QString());
    for (std::size_t c = 0; c < 2; ++c) {
        LeCompteG[c]->setText(q(NumeroCompteCourt(NumeroCompteG(m_ctx, i.Comptes[c]))));
        const int16_t sct = i.Secteurs[c];
        LeSecteur[c]->setText(sct > 0 && sct <= kMaxSecteurs ? qt(m_ctx.TableSecteurs[std::size_t(sct)].Code) : QString());
    }
    LeCompteA->setText(qt(ReferenceCompteA(m_ctx, i.CompteA)));
    DotationExercice->setText(q(FormaterNombre(i.Dotations[k], "#0.00")));
}

// Takes the hold on the shared context and enables the boxes that this asset may change. It
// expects the idle state, where all of them are disabled, because what is not allowed is mostly
// just left as it was.
void GestionImmo::ouvrirSaisie()
{
    if (!m_enSaisie) {
        DebuterSaisie(m_ctx, kSaisieDocument);
        m_enSaisie = true;
    }
    // The validated period reaches the end of the year, so no entry of the year may move. With
    // m_bloquee set, only the description can be typed, plus the code of a new asset.
    if (m_ctx.CleValidation == m_ctx.CleFinExercice) m_bloquee = true;
    for (int t = 0; t < 3; ++t) SSTab->setTabEnabled(t, true);
    const bool nouvelle = m_numero > m_ctx.NombreImmobilisations;
    // The code is typed once, at creation; an existing asset keeps the one it was saved with.
    NouveauCodeImmo->setEnabled(nouvelle);
    Libelle->setEnabled(true);
    const std::size_t k = exercice(m_ctx);
    // Absolute values are added so that opposite amounts can't cancel: +100 in one year and -100
    // in the next give 200, not 0. The total is therefore exactly 0.0 only if each past year is
    // zero, which makes the equality test below sound.
    double historique = 0.0;
    if (!nouvelle)
        for (std::size_t n = 1; n < k; ++n) historique += std::fabs(m_immo.Dotations[n]);
    if (!m_bloquee) {
        // Service date, value, duration and carried-over amount are the basis of past
        // depreciation, so they open only when no earlier year has any.
        if (historique == 0.0)
            for (QWidget* w : std::initializer_list<QWidget*>{DateMiseEnService, CoutAchat, DureeAmt, ReportDotation,
                                                               ReportParDefaut})
                w->setEnabled(true);
        EtatImmo->setEnabled(true);
        // An asset that has left service keeps its state and date if that date is already
        // validated or lies outside the year. For a calendar year validated to 31 March, a
        // disposal on 15 March or in the year before is frozen, while one on 20 June can still be
        // changed. State 0 never freezes.
        const int32_t cle = CleDate(s(DateCession->text()));
        if (EtatImmo->currentIndex() != 0
            && (cle <= m_ctx.CleValidation || cle < m_ctx.CleDebutExercice || cle > m_ctx.CleFinExercice)) {
            EtatImmo->setEnabled(false);
            DateCession->setEnabled(false);
        } else {
            DateCession->setEnabled(EtatImmo->currentIndex() != 0);
        }
        for (QWidget* w : std::initializer_list<QWidget*>{LeJournal, LeCompteG[0], LeCompteG[1], LeSecteur[0],
                                                           LeSecteur[1], LeCompteA, InterroJournal, InterroCompteG[0],
                                                           InterroCompteG[1], InterroSecteur[0], InterroSecteur[1],
                                                           InterroCompteA})
            w->setEnabled(true);
        {
            // The sectors that the accounts impose: a chart that cannot be read is said once.
            VeilleLectures veille(m_ctx);
            // Must follow the loop that enables the boxes: changerCompte does nothing to the
            // sector while the account box is disabled. It closes again a sector box that the loop
            // has just opened if the account imposes its sector.
            changerCompte(0);
            changerCompte(1);
            if (Resultat r = veille.echec()) AfficherErreur(this, m_ctx, *r);
        }
        // The year's amount can be typed or computed only when Ouverture is "1"; otherwise the
        // recorded amount stays on display.
        if (m_ctx.ExerciceCourant.Ouverture == "1") {
            DotationExercice->setEnabled(true);
            DotationParDefaut->setEnabled(true);
        }
    }
    for (QWidget* w : std::initializer_list<QWidget*>{Tableau, Imprimer, Valider, Abandonner}) w->setEnabled(true);
    // Closing Quitter does more than grey a button: closeEvent reads its state to refuse closing
    // the window during an edit.
    for (QWidget* w : std::initializer_list<QWidget*>{CodeImmo, Modifier, Ajouter, Quitter}) w->setEnabled(false);
    Valider->setDefault(true);
}

// Takes the texts as typed, without converting them: dates, amounts and codes are judged by the
// check or the save that receives the result. dateCessionModifiable passes on whether the date box
// is open, which the text alone can't tell.
SaisieImmo GestionImmo::saisie() const
{
    SaisieImmo x;
    x.code = s(NouveauCodeImmo->currentText().trimmed());
    x.libelle = s(Libelle->text());
    x.miseEnService = s(DateMiseEnService->text());
    x.valeur = s(CoutAchat->text());
    x.duree = s(DureeAmt->text());
    x.etat = EtatImmo->currentIndex();
    x.dateCession = s(DateCession->text());
    x.dateCessionModifiable = DateCession->isEnabled();
    x.report = s(ReportDotation->text());
    x.dotationExercice = s(DotationExercice->text());
    x.journal = s(LeJournal->text());
    for (std::size_t i = 0; i < 2; ++i) {
        x.comptes[i] = s(LeCompteG[i]->text());
        x.secteurs[i] = s(LeSecteur[i]->text());
    }
    x.compteA = s(LeCompteA->text());
    return x;
}

// Writes back the dates, duration and amounts of x after it has been through the check or the
// save. State 0 empties the disposal date, whatever x holds for it.
void GestionImmo::reafficher(const SaisieImmo& x)
{
    DateMiseEnService->setText(q(x.miseEnService));
    CoutAchat->setText(q(x.valeur));
    DureeAmt->setText(q(x.duree));
    if (x.etat == 0) DateCession->clear();
    else DateCession->setText(q(x.dateCession));
    ReportDotation->setText(q(x.report));
    DotationExercice->setText(q(x.dotationExercice));
}

// Shows the tab of the rejected field, then the message, then puts the focus in the field, so that
// the user reads the message with the field in view. A negative tab number leaves the current tab
// in place.
void GestionImmo::refuser(const ChampImmo& fautif, const Erreur& refus)
{
    using Z = ChampImmo::Zone;
    if (fautif.onglet >= 0) {
        // Without the flag, the change of tab would call changerOnglet, which checks the same
        // boxes and would report the same refusal again.
        m_changementOnglet = true;
        SSTab->setCurrentIndex(fautif.onglet);
        m_changementOnglet = false;
    }
    AfficherErreur(this, m_ctx, refus);
    // There are two account and sector boxes, so the index is held to 0 or 1 before it is used on
    // the arrays.
    const std::size_t i = std::size_t(std::clamp(fautif.indice, 0, 1));
    QWidget* champ = nullptr;
    switch (fautif.zone) {
    case Z::MiseEnService: champ = DateMiseEnService; break;
    case Z::Valeur: champ = CoutAchat; break;
    case Z::Duree: champ = DureeAmt; break;
    case Z::DateCession: champ = DateCession; break;
    case Z::Report: champ = ReportDotation; break;
    case Z::DotationExercice: champ = DotationExercice; break;
    case Z::Code: champ = NouveauCodeImmo; break;
    case Z::Journal: champ = LeJournal; break;
    case Z::Compte: champ = LeCompteG[i]; break;
    case Z::Secteur: champ = LeSecteur[i]; break;
    case Z::CompteA: champ = LeCompteA; break;
    }
    // A disabled box can't take the focus, which happens when the rejected value belongs to a part
    // closed by ouvrirSaisie; the focus then stays where it is.
    if (champ && champ->isEnabled()) champ->setFocus();
}

// Brings m_immo up to date with the boxes. The check works on a copy, so a refusal leaves m_immo
// as it was; on true, the record and the boxes agree and the callers can compute from m_immo.
bool GestionImmo::verifier()
{
    SaisieImmo x = saisie();
    ChampImmo fautif;
    Enr_Immobilisation r = m_immo;
    const Resultat e = VerifierSaisieImmo(m_ctx, x, r, &fautif);
    if (e) {
        refuser(fautif, *e);
        return false;
    }
    m_immo = r;
    reafficher(x);
    return true;
}

void GestionImmo::reportParDefaut()
{
    if (!verifier()) return;
    // The "::" is required: inside the class, ReportParDefaut alone is the button, not the
    // function that computes the amount.
    m_immo.Dotations[0] = ::ReportParDefaut(m_ctx, m_immo);
    ReportDotation->setText(q(FormaterNombre(m_immo.Dotations[0], "#0.00")));
    // The year's amount is computed again with the new carried-over one. The box has to be written
    // first, because dotationParDefaut starts by checking the boxes and rebuilds m_immo from them.
    if (m_ctx.ExerciceCourant.Ouverture == "1") dotationParDefaut();
}

void GestionImmo::dotationParDefaut()
{
    if (!verifier()) return;
    const std::size_t k = exercice(m_ctx);
    // Checked just above, m_immo holds what the boxes show. The result goes into both the record
    // and the box, so that the next check reads the same amount back.
    m_immo.Dotations[k] = DotationExerciceParDefaut(m_ctx, m_immo);
    DotationExercice->setText(q(FormaterNombre(m_immo.Dotations[k], "#0.00")));
}

void GestionImmo::remplirTableau()
{
    // Emptied before the check, so that a refusal leaves an empty table and not the schedule of
    // earlier values.
    Tableau->Vider();
    if (!verifier()) return;
    const auto montant = [&](double v) { return q(TexteMontantDevise(m_ctx, v, "#,##0.00")); };
    Tableau->SuspendreAffichage();
    for (const LigneTableauAmortissement& l : TableauAmortissement(m_immo)) {
        // The carried-over line belongs to no year: its first column is blank and the word REPORT
        // stands in the total column, followed by the amount and what remains.
        if (l.report)
            Tableau->AjouterLigne(QStringLiteral("\tREPORT\t") + montant(l.dotation) + '\t' + montant(l.reste));
        else
            Tableau->AjouterLigne(q(FormaterNombre(l.exercice, "##")) + '\t' + montant(l.cumul) + '\t'
                                  + montant(l.dotation) + '\t' + montant(l.reste));
    }
    Tableau->ReprendreAffichage();
    m_montantsTableau->ajuster();
}

// Tab 0 needs nothing; the other two show computed values and so check the boxes first. The flag
// marks changes of tab made by the code itself.
void GestionImmo::changerOnglet(int onglet)
{
    if (m_changementOnglet || !m_enSaisie) return;
    if (onglet == 1) {
        // The default amount below is computed from m_immo, so the boxes must be accepted first.
        // It is offered for a new asset while the box still reads the zero text, so an amount
        // already typed is not replaced.
        if (!verifier()) return;
        // A new asset gets its default depreciation when tab 1 is first shown.
        if (DotationParDefaut->isEnabled() && DotationExercice->text() == q(FormaterNombre(0, "0.00"))
            && m_numero > m_ctx.NombreImmobilisations)
            dotationParDefaut();
    } else if (onglet == 2) {
        remplirTableau();
    }
}

// Keeps the date in step with the state picked by the user: back in service clears and closes it,
// any other state opens it and leaves the typing to the user.
void GestionImmo::changerEtat()
{
    if (EtatImmo->currentIndex() == 0) {
        DateCession->clear();
        DateCession->setEnabled(false);
    } else {
        DateCession->setEnabled(true);
    }
}

// Shows what is known of account box i and applies its sector. It runs on each change of the text
// and again when the box takes the focus, then with silencieux set, so that merely entering the
// box raises no message.
void GestionImmo::changerCompte(int i, bool silencieux)
{
    const auto k = std::size_t(i);
    // A chart that cannot be read is said: the box then imposes nothing, and the save looks it up again.
    CompteGSaisi lu;
    const auto lire = [&] { return LireCompteGSaisi(m_ctx, s(LeCompteG[k]->text()), lu); };
    // After a failed read the result is reset, so its index can't impose a sector left over from a
    // partial read.
    if (!lireAuChangement(this, m_ctx, lire, !silencieux)) lu = CompteGSaisi{};
    InfoComptable->setText(q(lu.texte));
    // The information line is updated even for a closed box, but the sector is left alone: this is
    // what lets afficherImmo and viderSaisie write accounts freely.
    if (!LeCompteG[k]->isEnabled()) return;
    // Opened first and closed again below if needed, so that going from an account that imposes a
    // sector to one that doesn't gives the box back to the user.
    LeSecteur[k]->setEnabled(true);
    InterroSecteur[k]->setEnabled(true);
    if (lu.index > 0) {
        const Enr_CompteGeneral& compte = lu.compte;
        if (compte.Secteur > 0 && compte.Secteur <= kMaxSecteurs) {
            LeSecteur[k]->setText(qt(m_ctx.TableSecteurs[std::size_t(compte.Secteur)].Code));
            LeSecteur[k]->setEnabled(false);
            InterroSecteur[k]->setEnabled(false);
        }
    }
}

// Unlike the general accounts, the analytic account imposes nothing on other boxes: only the
// information line changes, and it is blanked when the read fails.
void GestionImmo::changerCompteA(bool silencieux)
{
    CompteASaisi lu;
    const auto lire = [&] { return LireCompteASaisi(m_ctx, s(LeCompteA->text()), lu); };
    const bool lue = lireAuChangement(this, m_ctx, lire, !silencieux);
    InfoComptable->setText(lue ? qt(lu.libelle) : QString());
}

// Sends the raw texts to EnregistrerImmobilisation without calling verifier. A failure keeps the
// edit open with its boxes, so the user can correct and try again; only a success returns to idle.
void GestionImmo::valider()
{
    if (!Valider->isEnabled()) return;
    SaisieImmo x = saisie();
    ChampImmo fautif;
    bool avertir = false;
    Enr_Immobilisation r = m_immo;
    // Read before the save, since the comparison would no longer hold once the count includes this
    // asset.
    const bool nouvelle = m_numero > m_ctx.NombreImmobilisations;
    Resultat e;
    // An exception is logged and turned into an ordinary internal error, so it follows the same
    // path as other failures and does not leave the slot.
    try {
        e = EnregistrerImmobilisation(m_ctx, m_numero, x, r, avertir, &fautif);
    } catch (const std::exception& ex) {
        journaliser(ex.what());
        e = Erreur{kMsgErreurInterne, {}, {}};
        fautif.onglet = -1;
    }
    if (e) {
        reafficher(x);
        // An internal or file error is not the fault of a field, so it is shown without moving to
        // a tab or a box.
        if (e->message == kMsgErreurInterne || e->message == kMsgErreurFichier) AfficherErreur(this, m_ctx, *e);
        else refuser(fautif, *e);
        return;
    }
    if (avertir) AfficherBoiteMessage(this, TexteMessageQ(m_ctx, kHp2CompteInhabituel), 16, QString());
    m_immo = r;
    // Must come before viderSaisie, which puts this date in the box for the next asset.
    if (nouvelle) m_dateServiceParDefaut = r.MiseEnService;
    ViderListesEcritures();
    // The list of assets may be open in another window; it is emptied so that it does not keep
    // showing values from before the save.
    if (HoteFenetres* h = HotePrincipal())
        if (auto* liste = qobject_cast<ListeImmobilisations*>(h->fenetreOuverte(QStringLiteral("ListeImmobilisations"))))
            liste->viderListe();
    viderSaisie();
    // Reads the codes again so that a new asset can be picked at once; the text in the code box
    // survives the reload.
    remplirCodes();
    CodeImmo->setFocus();
}

// Leaves m_immo as it is: the next add or change replaces it before the edit opens.
void GestionImmo::abandonner()
{
    if (!Abandonner->isEnabled()) return;
    viderSaisie();
    CodeImmo->setFocus();
}

// Prints the schedule through the preview. The heading comes from m_immo and the rows from the
// grid, so both are refreshed from the boxes first, and a refused value stops before a document is
// created.
void GestionImmo::imprimer()
{
    if (!verifier()) return;
    remplirTableau();
    CurseurAttente attente;
    PrintPreviewMDI& apercu = PrintPreviewMDI::Instance(m_ctx);
    DocumentImpression& d = apercu.NouveauDocument();
    PreparerImpression(m_ctx, d, QStringLiteral("1cm"), 1, true);
    const QString police = qt(m_ctx.PoliceImpression);
    d.DefinirCouleurTexte(Qt::black);
    d.DefinirAlignement(Alignement::GaucheHaut);
    d.DefinirPolice(PoliceDocument{police, 9, true, false, false});
    d.TexteDansCadre(qt(m_ctx.DossierCourant.Nom) + QStringLiteral(" - Dotations aux amortissements : ")
                         + NouveauCodeImmo->currentText().trimmed() + QStringLiteral(" - ") + Libelle->text().trimmed(),
                     1, 1, 19, 0.6);
    d.DefinirPolice(PoliceDocument{police, 9, false, false, false});
    d.TexteDansCadre(QStringLiteral("Coût d'achat : ") + q(TexteMontantDevise(m_ctx, m_immo.Valeur, "#,##0.00"))
                         + QStringLiteral(" - Amortissement sur ") + q(FormaterNombre(m_immo.DureeMois, "####"))
                         + QStringLiteral(" mois") + QStringLiteral(" - Mise en service le ") + q(m_immo.MiseEnService)
                         + QStringLiteral(" - Pièce comptable I") + QString::number(m_numero),
                     1, 1.6, 19, 0.6);
    d.DefinirPositionY(2.5);
    std::vector<QStringList> corps;
    // Copies the texts already formatted in the grid, so paper and screen show the same figures.
    // Rows start at 1 because the header is passed separately below.
    for (int l = 1; l <= Tableau->NombreLignes(); ++l) {
        QStringList ligne;
        for (int c = 1; c <= 4; ++c) ligne << Tableau->Texte(c, l);
        corps.push_back(ligne);
    }
    // Counted before std::move hands the rows over, after which corps can no longer be relied on
    // for its size.
    const int lignes = int(corps.size());
    d.CommencerTableau(QStringLiteral("^2.5cm|^2.5cm|^2.5cm|^2.5cm"),
                       QStringLiteral("Exercice|Cumul dot.|Dot. exercice|Reste"), std::move(corps));
    ProprietesCellule tout;
    tout.police = police;
    tout.taille = 10;
    tout.gras = false;
    tout.couleurTexte = Qt::black;
    tout.fond = Qt::white;
    // The whole table gets its plain style first; the header style set next on row 0, columns 1 to
    // 4, has to come after it to remain visible.
    d.DefinirTableau(tout);
    for (int l = 1; l <= lignes; ++l) d.DefinirHauteurLigneTableau(l, 0.6);
    ProprietesCellule entete;
    entete.gras = true;
    entete.fond = couleurDe(m_ctx.DossierCommercialCourant.CouleurFond);
    entete.couleurTexte = couleurDe(m_ctx.DossierCommercialCourant.CouleurTexte);
    d.DefinirCellules(0, 1, 0, 4, entete);
    d.TerminerTableau();
    d.TerminerDocument();
    apercu.Afficher(QStringLiteral("Dotations aux amortissements"));
}

// Opens the asset whose code another window left in CommandeFeuille. It runs when the window is
// shown and each time its frame becomes active.
void GestionImmo::activer()
{
    const std::string commande = droiteSansBlancs(m_ctx.CommandeFeuille);
    if (Modifier->isEnabled() && !commande.empty()) {
        // Cleared before modifier, which may show messages: a new activation during one of them
        // would otherwise start the same command again.
        m_ctx.CommandeFeuille.clear();
        CodeImmo->setEditText(q(commande));
        modifier();
        // If the asset could not be opened, m_enSaisie is false and the window stays on its first
        // tab. Otherwise the change of tab runs the check in changerOnglet.
        if (m_enSaisie) SSTab->setCurrentIndex(1);
    }
    m_ctx.NumeroAOuvrir = 0;
    // Cleared even when an edit kept the command from being carried out, so that it does not open
    // an asset later without warning.
    m_ctx.CommandeFeuille.clear();
}

void GestionImmo::showEvent(QShowEvent* evenement)
{
    QWidget::showEvent(evenement);
    auto* cadre = qobject_cast<QMdiSubWindow*>(parentWidget());
    // A window can be shown many times; the flag keeps the connection to one, as each extra one
    // would call activer again. The parent is an MDI frame only once the window has been placed in
    // one.
    if (cadre && !m_suitCadre) {
        m_suitCadre = true;
        connect(cadre, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates avant, Qt::WindowStates apres) {
                    // Only the passage from inactive to active counts; resizing or maximising an
                    // active frame also changes its state.
                    if (apres.testFlag(Qt::WindowActive) && !avant.testFlag(Qt::WindowActive)) activer();
                });
    }
    // Delayed until control returns to the event loop, so that the window is displayed before
    // activer opens an asset or shows a message. If the frame's activation has already handled the
    // command, this call finds it empty.
    QTimer::singleShot(0, this, [this] { activer(); });
}

// Quitter is disabled for the whole of an edit, so the window can be closed only after the edit
// has been saved or given up.
void GestionImmo::closeEvent(QCloseEvent* evenement)
{
    if (!Quitter->isEnabled()) {
        evenement->ignore();
        return;
    }
    evenement->accept();
}

// Sees the events of the window and its children before they do: Escape and "+" work wherever the
// focus is, and a box that takes the focus updates the information line. Returning true stops the
// event there.
bool GestionImmo::eventFilter(QObject* objet, QEvent* evenement)
{
    // Qt asks with this event whether the key is wanted before trying shortcuts. Accepting it
    // makes Escape arrive as a normal key press, handled below, instead of firing a shortcut.
    if (evenement->type() == QEvent::ShortcutOverride && m_enSaisie
        && static_cast<QKeyEvent*>(evenement)->key() == Qt::Key_Escape) {
        // While editing, Escape gives the edit up ("A&bandonner" is then the cancel button).
        evenement->accept();
        return true;
    }
    if (evenement->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evenement);
        if (k->key() == Qt::Key_Escape && m_enSaisie) {
            abandonner();
            return true;
        }
        // Outside an edit "+" starts a new asset, even with the cursor in the code box. During an
        // edit Ajouter is disabled, so the character reaches the field.
        if (k->text() == QStringLiteral("+") && Ajouter->isEnabled()) {
            ajouter();
            return true;
        }
        if (objet == Tableau && EstCtrlK(*k)) {
            int touche = k->key();
            ExporterListe(m_ctx, *Tableau, touche, 4, QStringLiteral("Amortissements"), true, false);
            return true;
        }
    } else if (evenement->type() == QEvent::FocusIn) {
        if (auto* z = qobject_cast<QLineEdit*>(objet)) {
            // Delayed because a mouse click places the cursor after the focus arrives and would
            // undo the selection. Passing z as the context drops the call if the box is destroyed
            // in between.
            QTimer::singleShot(0, z, &QLineEdit::selectAll);
            // Signals a change with the text unchanged, to run the handler that shows the label:
            // the information line is shared and may still describe the previous box. The account
            // boxes call their methods directly in order to pass silencieux.
            if (z == LeJournal) emit LeJournal->textChanged(LeJournal->text());
            else if (z == LeSecteur[0] || z == LeSecteur[1]) emit z->textChanged(z->text());
            else if (z == LeCompteA) changerCompteA(true);
            else if (z == LeCompteG[0]) changerCompte(0, true);
            else if (z == LeCompteG[1]) changerCompte(1, true);
        }
    }
    return QWidget::eventFilter(objet, evenement);
}
