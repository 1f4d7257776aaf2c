/*
 * Searches entry lines by journal and date, by piece or label extract, by external reference and
 * account, or by amount, and shows the result in one grid shared by the four tabs. A search turns
 * the fields of the current tab into a criterion, calls the matching ledger function, then either
 * reports the error and focuses the field it names, or fills the grid. Hidden column 13 holds each
 * row's line number, which double click, entry link and context menu read back to reload the
 * records. Opening another window goes through a command left in the shared context, and this
 * window reads the same slot when activated to show a journal.
 */
#include "ledger/ui/liste_ecritures.h"

#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "common/dates.h"
#include "common/texte.h"
#include "ledger/ui/fenetres_plan.h"
#include "platform/appel_noyau.h"
#include "platform/fenetre_fille.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "platform/outils_grille.h"
#include "storage/passage.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/passage_fenetres.h"
#include "platform/recherche_par_touche.h"
#include "platform/taille_minimale.h"
#include "platform/touches_fenetre.h"
#include "storage/enr_ecriture.h"
#include "storage/registre.h"
#include "platform/controles_saisie.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& t) { return t.toStdString(); }

const QColor kFondNumero(0xFF, 0xE9, 0xBA);   // &H00BAE9FF
const QColor kFondDebit(0xFF, 0xFF, 0xDB);    // &H00DBFFFF
const QColor kFondCredit(0xE0, 0xFF, 0xFF);   // &H00FFFFE0

// Uppercases what the user types and returns the same field, so it can wrap a construction.
// textEdited is not emitted by setText, so the correction does not call itself, but text set by
// the program is left as it is. setText sends the cursor to the end, hence the position saved and
// put back.
QLineEdit* majuscules(QLineEdit* e)
{
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (t != t.toUpper()) {
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        }
    });
    return e;
}

// Zero gives an empty cell, so the unused side of a debit or credit line stays blank. The balance
// does not go through here, because a zero balance has to be shown.
QString montant(const Contexte& ctx, double v)
{
    return v == 0.0 ? QString() : q(TexteMontant(ctx, v, "###,###,##0.00", "N"));
}

// The combo index is the enum value, so the order of the items in the amount tab must follow
// Condition. An index of -1, no item selected, becomes 0.
Condition conditionDe(int index) { return static_cast<Condition>(std::clamp(index, 0, 4)); }

} // namespace

Liste_Ecritures::Liste_Ecritures(Contexte& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName("Liste_Ecritures");
    setWindowTitle("Liste / recherche des écritures");
    construireOnglets();
    ListeEcritures = new Grille(this);
    ListeEcritures->setObjectName("ListeEcritures");
    ListeEcritures->setAccessibleName("Ecritures trouvées");
    // Columns 12 to 14 start hidden: 12 is the balance, shown only for a search that computes it,
    // 13 the line number that the row actions need, and 14 is left empty.
    ListeEcritures->DefinirNombreColonnes(14);
    ListeEcritures->DefinirEntete("N°\tDate\tSc\tPièce\tCpt. G\tCA\tLibellé\tRef. Ext.\tL\tDébit\tCrédit\tSolde\t\t");
    ListeEcritures->MasquerColonne(12);
    ListeEcritures->MasquerColonne(13);
    ListeEcritures->MasquerColonne(14);
    for (int c : {1, 5, 6}) ListeEcritures->DefinirCouleurFondColonne(c, kFondNumero);
    ListeEcritures->DefinirCouleurFondColonne(10, kFondDebit);
    ListeEcritures->DefinirCouleurFondColonne(11, kFondCredit);
    for (int c : {10, 11, 12}) ListeEcritures->DefinirAlignementColonne(c, Qt::AlignRight);
    ListeEcritures->DefinirRechercheAuClavier(false);
    // Ctrl+K anywhere in the window copies the list (12 columns with the balance of tab 2).
    AjouterToucheFenetre(*this, EstCtrlK, [this] {
        int touche = Qt::Key_K;
        ExporterListe(m_ctx, *ListeEcritures, touche, SSTab1->currentIndex() == 2 ? 12 : 11, "Ecritures", true,
                      false);
    });

    OK = new QPushButton("&OK", this);
    OK->setObjectName("OK");
    OK->setDefault(true);
    Quitter = new QPushButton("Fermer", this);
    Quitter->setObjectName("Quitter");
    auto* boutons = new QVBoxLayout;
    boutons->addWidget(OK);
    boutons->addWidget(Quitter);
    boutons->addStretch();
    auto* haut = new QHBoxLayout;
    haut->addWidget(SSTab1, 1);
    haut->addLayout(boutons);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(haut);
    principal->addWidget(ListeEcritures, 1);

    connect(OK, &QPushButton::clicked, this, &Liste_Ecritures::rechercher);
    connect(Quitter, &QPushButton::clicked, this, &Liste_Ecritures::close);
    // Connected only once the tabs and the grid exist: adding the first tab already emits
    // currentChanged, and ongletChange uses the grid.
    connect(SSTab1, &QTabWidget::currentChanged, this, &Liste_Ecritures::ongletChange);
    connect(ListeEcritures, &Grille::doubleClicLigne, this, &Liste_Ecritures::ouvrirLigne);
    connect(ListeEcritures, &Grille::clicLien, this, &Liste_Ecritures::clicLien);
    connect(ListeEcritures, &Grille::boutonSouris, this, [this](Qt::MouseButton b, int ligne, int, QPoint p) {
        if (b == Qt::RightButton) menuLigne(ligne, p);
    });
    // The callback captures this, so the registration must not outlive the window; the destructor
    // withdraws it.
    enregistrerGrilleListe(this, "Liste_Ecritures", "ListeEcritures", [this] { ListeEcritures->Vider(); });
    // The main window's client area; never below 10665 x 4500 twips.
    DefinirTailleFenetre(this, {0, 0, 10665, 4500, true, true});
    DefinirBoutonAnnuler(this, Quitter);
    largeurs();
}

// Turns off the status that activation sets under the same number, then withdraws the grid
// registered by the constructor.
Liste_Ecritures::~Liste_Ecritures()
{
    IndiquerStatut(m_ctx, 57, false);
    retirerGrillesListe(this);
}

void Liste_Ecritures::construireOnglets()
{
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName("SSTab1");

    // Tab 0: a journal from a date.
    auto* o0 = new QWidget;
    DateDebut = new QComboBox(o0);
    DateDebut->setObjectName("DateDebut");
    DateDebut->setEditable(true);
    // The months of the year, from its stored dates: none when either is not a date.
    const Enr_Exercice& exercice = m_ctx.ExerciceCourant;
    const int mois = EstDateValide(exercice.DateDebut) && EstDateValide(exercice.DateFin)
                         ? PeriodeDeDate(exercice.DateFin, exercice.DateDebut)
                         : 0;
    // The period of the closing date is the number of the last one, so 12 offers the starts of
    // periods 1 to 12. With 0 the list is empty, but the field is editable and a date can still be
    // typed.
    for (int p = 1; p <= mois; ++p) DateDebut->addItem(q(DebutPeriode(m_ctx, p)));
    DateDebut->setCurrentText(q(m_ctx.ExerciceCourant.DateDebut));
    LeJournal = majuscules(new QLineEdit(o0));
    LeJournal->setObjectName("LeJournal");
    LeJournal->setMaxLength(2);
    InterroJournal = new QPushButton("...", o0);
    InterroJournal->setObjectName("InterroJournal");
    InterroJournal->setAccessibleName("Rechercher un journal");
    NomJournal = new QLabel(o0);
    NomJournal->setObjectName("NomJournal");
    NomJournal->setStyleSheet("background: rgb(255, 233, 186);");
    auto* g0 = new QGridLayout(o0);
    auto* l0 = new QLabel("&A partir du", o0);
    l0->setBuddy(DateDebut);
    auto* l1 = new QLabel("&Journal", o0);
    l1->setBuddy(LeJournal);
    g0->addWidget(l0, 0, 0);
    g0->addWidget(DateDebut, 0, 1);
    g0->addWidget(l1, 1, 0);
    g0->addWidget(LeJournal, 1, 1);
    g0->addWidget(InterroJournal, 1, 2);
    g0->addWidget(NomJournal, 1, 3);
    g0->setColumnStretch(3, 1);
    SSTab1->addTab(o0, "Ecritures d'un journal");

    // Tab 1: piece or label extract.
    auto* o1 = new QWidget;
    auto* g1 = new QGridLayout(o1);
    const char* options[2] = {"N° de &pièce interne", "&Libellé (extrait)"};
    for (int i = 0; i < 2; ++i) {
        Option1[i] = new QRadioButton(options[i], o1);
        Option1[i]->setObjectName(QString("Option1_%1").arg(i));
        Extrait[i] = majuscules(new QLineEdit(o1));
        Extrait[i]->setObjectName(QString("Extrait_%1").arg(i));
        Extrait[i]->setAccessibleName(i == 0 ? "Extrait de la pièce interne" : "Extrait du libellé");
        g1->addWidget(Option1[i], i, 0);
        g1->addWidget(Extrait[i], i, 1);
        // The two extracts exclude each other: typing in one selects its option and clears the
        // other, 1 - i turning 0 into 1 and 1 into 0. Emptying a field changes neither the option
        // nor the other field. The rows go in both cases, as they no longer match the criterion.
        connect(Extrait[i], &QLineEdit::textEdited, this, [this, i](const QString& t) {
            ListeEcritures->Vider();
            if (!t.isEmpty()) {
                Option1[i]->setChecked(true);
                Extrait[1 - i]->clear();
            }
        });
        // clicked and not toggled: the setChecked done while typing must not run this and move the
        // focus.
        connect(Option1[i], &QRadioButton::clicked, this, [this, i] {
            Extrait[1 - i]->clear();
            Extrait[i]->setFocus();
        });
    }
    Option1[1]->setChecked(true);
    SSTab1->addTab(o1, "Recherche sur libellés / pièce interne");

    // Tab 2: external reference and account.
    auto* o2 = new QWidget;
    auto* g2 = new QGridLayout(o2);
    Piece = majuscules(new QLineEdit(o2));
    Piece->setObjectName("Piece");
    Check_Extrait = new QCheckBox("&Extrait de la référence", o2);
    Check_Extrait->setObjectName("Check_Extrait");
    LeCompteG = majuscules(new QLineEdit(o2));
    LeCompteG->setObjectName("LeCompteG");
    LeCompteG->setMaxLength(8);
    InterroCompteG = new QPushButton("...", o2);
    InterroCompteG->setObjectName("InterroCompteG");
    InterroCompteG->setAccessibleName("Rechercher un compte général");
    NomCompteG = new QLabel(o2);
    NomCompteG->setObjectName("NomCompteG");
    NomCompteG->setStyleSheet("background: rgb(255, 233, 186);");
    auto* l2 = new QLabel("&Reférence extérieure", o2);
    l2->setBuddy(Piece);
    auto* l3 = new QLabel("&Compte général", o2);
    l3->setBuddy(LeCompteG);
    g2->addWidget(l2, 0, 0);
    g2->addWidget(Piece, 0, 1);
    g2->addWidget(Check_Extrait, 0, 2, 1, 2);
    g2->addWidget(l3, 1, 0);
    g2->addWidget(LeCompteG, 1, 1);
    g2->addWidget(InterroCompteG, 1, 2);
    g2->addWidget(NomCompteG, 1, 3);
    g2->setColumnStretch(3, 1);
    SSTab1->addTab(o2, "Recherche / pièce externe");

    // Tab 3: amounts.
    auto* o3 = new QWidget;
    auto* g3 = new QGridLayout(o3);
    const QStringList conditions{"(Aucune)", "Environ égal à", "Egal à", "Supérieur à", "Inférieur à"};
    Condition1 = new QComboBox(o3);
    Condition1->setObjectName("Condition1");
    Condition1->setAccessibleName("Première condition");
    Condition1->addItems(conditions);
    // The first condition starts on "Egal à" and the second stays on item 0, "(Aucune)", so a new
    // window searches on one amount.
    Condition1->setCurrentIndex(2);
    Condition2 = new QComboBox(o3);
    Condition2->setObjectName("Condition2");
    Condition2->setAccessibleName("Seconde condition");
    Condition2->addItems(conditions);
    MontantMini = new QLineEdit(TexteMontantSaisi(0.0), o3);
    MontantMini->setObjectName("MontantMini");
    MontantMini->setAccessibleName("Premier montant");
    MontantMaxi = new QLineEdit(TexteMontantSaisi(0.0), o3);
    MontantMaxi->setObjectName("MontantMaxi");
    MontantMaxi->setAccessibleName("Second montant");
    // Amount characters only, and "*" converts from the other currency.
    for (QLineEdit* montant : {MontantMini, MontantMaxi}) {
        PreparerChampMontant(montant);
        ActiverConversionDevise(m_ctx, montant);
    }
    // Et and Ou exclude each other because they share the parent o3; a radio button added to this
    // tab would join their group.
    Et = new QRadioButton("Et", o3);
    Et->setObjectName("Et");
    Ou = new QRadioButton("Ou", o3);
    Ou->setObjectName("Ou");
    Et->setChecked(true);
    g3->addWidget(Condition1, 0, 0);
    g3->addWidget(MontantMini, 0, 1);
    g3->addWidget(Et, 1, 0);
    g3->addWidget(Ou, 1, 1);
    g3->addWidget(Condition2, 2, 0);
    g3->addWidget(MontantMaxi, 2, 1);
    SSTab1->addTab(o3, "Recherche / montant");
    // Shared by both combos, so a change in either checks both conditions. A condition set to none
    // loses its amount, and losing the second also restores "Et", so that no "Ou" is left with
    // nothing to combine.
    auto aucune = [this] {
        if (Condition1->currentIndex() == 0) MontantMini->setText(TexteMontantSaisi(0.0));
        if (Condition2->currentIndex() == 0) {
            MontantMaxi->setText(TexteMontantSaisi(0.0));
            Et->setChecked(true);
        }
    };
    connect(Condition1, &QComboBox::currentIndexChanged, this, aucune);
    connect(Condition2, &QComboBox::currentIndexChanged, this, aucune);

    // textChanged also fires for text set by the program, so the name follows when activer fills
    // in the journal. Index 0 means no such journal and clears the name.
    connect(LeJournal, &QLineEdit::textChanged, this, [this](const QString& t) {
        const int16_t j = IndexJournal(m_ctx, s(t));
        NomJournal->setText(j ? q(droiteSansBlancs(m_ctx.TableJournaux[std::size_t(j)].Libelle)) : QString());
    });
    // The name is emptied when the read does not succeed, so that of the previous account never
    // stays beside a new number.
    connect(LeCompteG, &QLineEdit::textChanged, this, [this](const QString& t) {
        CompteGSaisi compte;
        NomCompteG->setText(lireAuChangement(this, m_ctx, [&] { return LireCompteGSaisi(m_ctx, s(t), compte); })
                                ? q(compte.texte)
                                : QString());
    });
    connect(InterroJournal, &QPushButton::clicked, this,
            [this] { RechercherPourChamp(m_ctx, LeJournal, kToucheJournaux, kRechercheAucune); });
    connect(InterroCompteG, &QPushButton::clicked, this,
            [this] { RechercherPourChamp(m_ctx, LeCompteG, kToucheComptesG, kRechercheComptesDetail); });
}

// Gives the widget for the field a failed search names. Aucun falls through to the grid, so the
// result is not null once the window is built and can take the focus untested. With no default
// case, a compiler that checks enum switches can report a value added to ChampRecherche.
QWidget* Liste_Ecritures::champ(ChampRecherche c)
{
    switch (c) {
    case ChampRecherche::DateDebut: return DateDebut;
    case ChampRecherche::Journal: return LeJournal;
    case ChampRecherche::Extrait0: return Extrait[0];
    case ChampRecherche::Extrait1: return Extrait[1];
    case ChampRecherche::Piece: return Piece;
    case ChampRecherche::CompteG: return LeCompteG;
    case ChampRecherche::MontantMini: return MontantMini;
    case ChampRecherche::MontantMaxi: return MontantMaxi;
    case ChampRecherche::Aucun: break;
    }
    return ListeEcritures;
}

void Liste_Ecritures::rechercher()
{
    // Leaving the edited field first lets whatever is tied to its loss of focus run before the
    // texts are read. On success the focus stays in the list, ready for the keyboard.
    ListeEcritures->setFocus();
    std::vector<LigneRecherche> lignes;
    // Empty means success; otherwise it holds both the error and the field at fault.
    std::optional<EchecRecherche> echec;
    bool avecSolde = false;
    switch (SSTab1->currentIndex()) {
    case 0: {
        CritereJournal c{s(DateDebut->currentText()), s(LeJournal->text())};
        echec = RechercherJournal(m_ctx, c, lignes);
        // The search can rewrite the date in the criterion, and the field takes that form even
        // when another field is refused. When the date itself is refused, the user's text stays in
        // place to be corrected.
        if (!echec || echec->champ != ChampRecherche::DateDebut) DateDebut->setCurrentText(q(c.dateDebut));
        break;
    }
    case 1: {
        CritereExtrait c{Option1[0]->isChecked() ? 0 : 1, s(Extrait[0]->text()), s(Extrait[1]->text())};
        echec = RechercherExtrait(m_ctx, c, lignes);
        break;
    }
    case 2: {
        CritereReference c{s(Piece->text()), Check_Extrait->isChecked(), s(LeCompteG->text())};
        // Only this search receives avecSolde; for the others it stays false and the balance
        // column is hidden.
        echec = RechercherReference(m_ctx, c, lignes, avecSolde);
        break;
    }
    default: {
        CritereMontant c{conditionDe(Condition1->currentIndex()), s(MontantMini->text()), Et->isChecked(),
                         conditionDe(Condition2->currentIndex()), s(MontantMaxi->text())};
        echec = RechercherMontant(m_ctx, c, lignes);
        // The amounts are put back as the search left them, but only on success, so a refused text
        // can still be corrected.
        if (!echec) {
            MontantMini->setText(q(c.montantMini));
            MontantMaxi->setText(q(c.montantMaxi));
        }
        break;
    }
    }
    // afficher is not reached on a failure, so the grid keeps its rows. The focus moves after the
    // message, to the field to correct.
    if (echec) {
        AfficherErreur(this, m_ctx, echec->erreur);
        champ(echec->champ)->setFocus();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    afficher(lignes, avecSolde);
    QApplication::restoreOverrideCursor();
    // When no amount matches, the focus returns to the first amount for another try; the other
    // tabs leave it in the empty list.
    if (SSTab1->currentIndex() == 3 && lignes.empty()) MontantMini->setFocus();
}

void Liste_Ecritures::afficher(const std::vector<LigneRecherche>& lignes, bool avecSolde)
{
    ListeEcritures->MasquerColonne(12, !avecSolde);
    ListeEcritures->SuspendreAffichage();
    ListeEcritures->Vider();
    for (const LigneRecherche& l : lignes) {
        const QStringList cellules{
            l.debutGroupe ? QString::number(l.ecriture) : QString(),
            q(l.date),
            q(l.secteur),
            q(l.piece),
            q(NumeroCompteCourt(l.compteG)),
            q(l.compteA),
            q(l.libelle),
            q(l.reference),
            q(l.lettrage),
            montant(m_ctx, l.debit),
            montant(m_ctx, l.credit),
            avecSolde ? q(TexteMontant(m_ctx, l.solde, "###,###,##0.00", "N")) : QString(),
            QString::number(l.ligne),
            QString()};
        const int r = ListeEcritures->AjouterLigne(cellules.join('\t'));
        // A validated line is dark red, and its entry number is not made a link. The padlock is
        // added only if the menu window that owns the image exists; the colour does not depend on
        // it.
        if (l.valide) {
            if (auto* menus = Feuille_PopUpMenus::instance())
                ListeEcritures->DefinirImage(1, r, menus->image("Picture_cadenas"));
            for (int c = 1; c <= 12; ++c) ListeEcritures->DefinirCouleurTexte(c, r, QColor(139, 0, 0));
        } else if (!cellules[0].isEmpty()) {
            FormaterLien(*ListeEcritures, 1);
        }
        // Account links are set on validated rows too, and after the red, so that the link format
        // is the last one applied to these cells.
        FormaterLien(*ListeEcritures, 5);
        if (!l.compteA.empty()) FormaterLien(*ListeEcritures, 6);
    }
    ListeEcritures->ReprendreAffichage();
    largeurs();   // for the amounts it holds
}

// Shares the grid's width among the columns. It runs again after a fill, a resize or a tab change,
// since the amounts, the width and the balance column all count. The label must come last, because
// it gets what the others leave.
void Liste_Ecritures::largeurs()
{
    const double largeur = TwipsDePixels(ListeEcritures->viewport()->width());
    // Scale against the minimum window width, never under 1. A viewport of 21330 twips gives 2, so
    // column 6 gets 800 and column 8 gets 2000; one of 8000 keeps 400 and 1000.
    const double e = std::max(1.0, largeur / 10665.0);
    // The fixed columns keep at least the room of their widest text in the
    // screen's font, which can be larger than the one they were sized for.
    const int fixes[] = {750, 600, 325, 750, 900};
    const char* modeles[] = {"00000", "00/00", "WW", "WWWWWW", "00000000"};
    const QFontMetrics mesure(ListeEcritures->font());
    // The larger of the two widths wins, with 10 pixels of margin around the sample text. At 15
    // twips to the pixel, a "00000" of 50 pixels needs 900 twips and replaces the 750.
    for (int c = 1; c <= 5; ++c)
        ListeEcritures->DefinirLargeurColonne(
            c, std::max(fixes[c - 1], int(TwipsDePixels(mesure.horizontalAdvance(modeles[c - 1]) + 10))));
    ListeEcritures->DefinirLargeurColonne(6, int(400 * e));
    ListeEcritures->DefinirLargeurColonne(8, int(1000 * e));
    ListeEcritures->DefinirLargeurColonne(9, int(450 * e));
    // A line holds up to the largest amount of an entry line; a running
    // balance past it widens its column.
    DimensionnerColonnesMontants(*ListeEcritures, {10, 11, 12},
                                 TexteMontantDeReference(m_ctx, -kMontantMaxEcriture, false), int(1300 * e));
    // The label takes what the other shown columns leave.
    DonnerLeResteAuLibelle(*ListeEcritures, 7, 600);
}

void Liste_Ecritures::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Comes before largeurs, which measures the viewport and should see the size finally kept.
    ImposerTailleMinimale(this, 10665, 4500);
    largeurs();
}

// The grid serves all the tabs, so rows found by one must not stay under the criteria of another.
// The balance column goes with them until a search asks for it.
void Liste_Ecritures::ongletChange(int)
{
    ListeEcritures->Vider();
    ListeEcritures->MasquerColonne(12, true);
    largeurs();
    premierChamp()->setFocus();
}

QWidget* Liste_Ecritures::premierChamp() const
{
    switch (SSTab1->currentIndex()) {
    // On the extract tab the label field is chosen if it holds text, otherwise the piece field,
    // even when the label option is checked.
    case 1: return Extrait[1]->text().isEmpty() ? Extrait[0] : Extrait[1];
    case 2: return Piece;
    case 3: return MontantMini;
    default: return DateDebut;
    }
}

// Runs each time the window becomes active. A pending command is handled first; then an empty list
// is searched again from the criteria still in the fields.
void Liste_Ecritures::activer()
{
    // The command is a journal code, searched from the start of the year whatever tab was open.
    // The tab must be set before rechercher, which works from the current one; if it changes,
    // ongletChange empties the grid first.
    if (!m_ctx.CommandeFeuille.empty()) {
        DateDebut->setCurrentText(q(m_ctx.ExerciceCourant.DateDebut));
        LeJournal->setText(q(PrendreCommandeFeuille(m_ctx)));
        SSTab1->setCurrentIndex(0);
        rechercher();
    }
    // Taken after the journal search, so its rows count. A list that still has rows is left alone,
    // and the user returning from another window finds it as it was.
    const bool vide = ListeEcritures->NombreLignes() == 0;
    premierChamp()->setFocus();
    switch (SSTab1->currentIndex()) {
    case 1: {
        const int option = Option1[0]->isChecked() ? 0 : 1;
        // An extract made only of blanks does not start a search by itself.
        if (vide && !Extrait[option]->text().trimmed().isEmpty()) rechercher();
        break;
    }
    case 2:
        if (vide && (!Piece->text().isEmpty() || !LeCompteG->text().isEmpty())) rechercher();
        break;
    case 3:
        if (vide && !MontantMini->text().isEmpty()) rechercher();
        break;
    default: break;
    }
}

void Liste_Ecritures::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Handles activation only when the window lies outside the MDI area; the callback set in
    // showEvent performs the same two steps.
    if (e->type() != QEvent::ActivationChange || !HorsZoneMdi(this)) return;
    IndiquerStatut(m_ctx, 57, isActiveWindow());
    if (isActiveWindow()) activer();
}

void Liste_Ecritures::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    SuivreActivation(this, [this](bool actif) {
        IndiquerStatut(m_ctx, 57, actif);
        if (actif) activer();
    });
}

void Liste_Ecritures::ouvrirLigne(int ligne)
{
    // Nothing opens while an entry is being keyed, nor from a click outside the rows, which count
    // from 1.
    if (SaisieEnCoursActive(m_ctx) || ligne < 1) return;
    // toInt gives 0 for an empty or unreadable cell, so 0 stands for no line.
    const int32_t l = ListeEcritures->Texte(13, ligne).toInt();
    if (l == 0) return;
    Enr_LigneEcriture lg;
    if (!appelerNoyau(this, m_ctx, [&] { return m_ctx.fichier(Fic_LignesEcritures).lire(l, lg); })) return;
    // The command and the entry number are set only after the line was read, so a failed read
    // leaves no command waiting, and before the opening, since the entry window gets them through
    // the context.
    m_ctx.CommandeFeuille = std::string(BaliseCommande::Modifier);
    m_ctx.NumeroAOuvrir = lg.Ecriture;
    ouvrirFenetre(NomFenetre::SaisieEcritures, DemandeFenetre{m_ctx, this});
}

// The line of a row and its entry, as a link or the menu acts on them: a read
// that fails is said, the file named, and nothing is done.
bool Liste_Ecritures::lireLigneEtEcriture(int32_t l, Enr_LigneEcriture& lg, Enr_Ecriture& e)
{
    return appelerNoyau(this, m_ctx, [&]() -> Resultat {
        // A Resultat that tests true is an error. The entry number comes from the line, so the
        // line is read first, and its failure returns before the entry is looked up.
        if (Resultat r = m_ctx.fichier(Fic_LignesEcritures).lire(l, lg)) return r;
        return m_ctx.fichier(Fic_Ecritures).lire(lg.Ecriture, e);
    });
}

void Liste_Ecritures::clicLien(int colonne, int ligne)
{
    if (ligne < 1) return;
    if (colonne == 1) {
        const int32_t l = ListeEcritures->Texte(13, ligne).toInt();
        Enr_LigneEcriture lg;
        Enr_Ecriture e;
        // Both records are needed to follow the link; on a failure the command below is not set.
        if (l == 0 || !lireLigneEtEcriture(l, lg, e)) return;
        m_ctx.CommandeFeuille = std::string(BaliseCommande::Modifier);
        // Whether a window opened or not, nothing more is shown here: a failure is said by it.
        (void)ExecuterLienEcriture(m_ctx, e, lg, this);
    } else if (colonne == 5) {
        // The command is the account as displayed, in the short form that afficher put in the
        // cell.
        m_ctx.CommandeFeuille = s(ListeEcritures->Texte(5, ligne));
        ouvrirFenetre(NomFenetre::Grand_LivreEcr, DemandeFenetre{m_ctx, this});
    } else if (colonne == 6) {
        m_ctx.CommandeFeuille = s(ListeEcritures->Texte(6, ligne));
        ouvrirFenetre(NomFenetre::Grand_LivreAEcr, DemandeFenetre{m_ctx, this});
    }
}

void Liste_Ecritures::menuLigne(int ligne, QPoint position)
{
    if (ligne < 1) return;
    const int32_t l = ListeEcritures->Texte(13, ligne).toInt();
    if (l == 0) return;
    Enr_LigneEcriture lg;
    Enr_Ecriture e;
    if (!lireLigneEtEcriture(l, lg, e)) return;
    Feuille_PopUpMenus& menus = Feuille_PopUpMenus::charger(m_ctx);
    // The menu is adapted to this entry and line before it is shown; a false result ends here with
    // no menu.
    if (!menus.PreparerMenuEcriture(this, e, lg)) return;
    const QString balise =
        menus.afficher(menus.menu("Saisie_Des_Ecritures"), ListeEcritures->mapToGlobal(position));
    // Undoes the preparation before anything is executed, and also when the menu was closed
    // without a choice, which gives an empty tag.
    menus.ReinitialiserMenusContextuels();
    // Whether a window opened or not, nothing more is shown here: a failure is said by it.
    if (!balise.isEmpty()) (void)ExecuterMenuEcriture(m_ctx, e, lg, this);
}

