/*
 * Dialog that enters or edits one budget line: an account, a sector, a side, a label and twelve
 * monthly amounts with their yearly total. Most of the work hangs on textChanged, so setting a box
 * from code also runs its handler, and the order in which boxes are filled matters. Entering an
 * amount or label box runs Verification, which checks the account and sector and loads a line
 * already on file for them. m_numero holds the number of the line being edited, 0 for a new one,
 * and m_enCours stops the handlers from re-entering themselves. valider checks once more,
 * reconciles months and year, then saves.
 */
#include "reports/ui/frm_budget.h"

#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/appel_noyau.h"
#include "platform/controles_saisie.h"
#include "platform/message_box.h"
#include "platform/recherche_par_touche.h"
#include "reports/budgets.h"
#include "storage/contexte.h"
#include "storage/passage.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The kind chosen last, preselected at the next opening while the program runs.
int g_dernierType = 0;

const QColor kOrangeClair(255, 233, 186);
const char* const kAucuneLigneSynthese = "Ne correspond à aucune ligne de synthèse";

QString q(const std::string& s) { return QString::fromStdString(s); }

// The amounts of the budget are grouped by thousands ("1 234,56").
QString formate(double v) { return TexteMontantSaisi(v, "#,##0.00"); }

// A QLabel leaves its background to the parent unless autoFillBackground is set, so the palette
// colour alone would not show.
void colorer(QLabel* label)
{
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, kOrangeClair);
    label->setPalette(p);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
}

} // namespace

FrmBudget::FrmBudget(Contexte& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName("FrmBudget");
    setWindowTitle("Budget");
    if (auto* menus = Feuille_PopUpMenus::instance()) setWindowIcon(menus->icone("IconeBudget"));

    auto* cadreType = new QGroupBox("Type de compte", this);
    // The group gives each kind its id (0 general, 1 analytic, 2 synthesis), the same numbers
    // changerType and g_dernierType use. The two side buttons need no ids: sharing a parent is
    // enough to make them exclusive.
    auto* groupeType = new QButtonGroup(this);
    auto* lType = new QHBoxLayout(cadreType);
    const char* types[] = {"Général", "Analytique", "Synthèse"};
    for (int k = 0; k < 3; ++k) {
        OptionTypeCompte[std::size_t(k)] = new QRadioButton(types[k], cadreType);
        OptionTypeCompte[std::size_t(k)]->setObjectName(QString("OptionTypeCompte%1").arg(k));
        groupeType->addButton(OptionTypeCompte[std::size_t(k)], k);
        lType->addWidget(OptionTypeCompte[std::size_t(k)]);
    }
    auto* cadreSens = new QGroupBox("Sens du compte", this);
    auto* lSens = new QHBoxLayout(cadreSens);
    const char* sens[] = {"Débit", "Crédit"};
    for (int k = 0; k < 2; ++k) {
        OptionSensCompte[std::size_t(k)] = new QRadioButton(sens[k], cadreSens);
        OptionSensCompte[std::size_t(k)]->setObjectName(QString("OptionSensCompte%1").arg(k));
        lSens->addWidget(OptionSensCompte[std::size_t(k)]);
    }

    auto chercher = [this](const char* nom, const QString& aide) {
        auto* b = BoutonSaisie(this, nom, QString());
        if (auto* menus = Feuille_PopUpMenus::instance()) b->setIcon(menus->icone("Chercher"));
        else b->setText("...");
        b->setAccessibleName(aide);
        b->setToolTip(aide);
        // Reached by Tab only: a click on the search button does not take the focus from the box
        // being filled.
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    ReferenceCompte = ChampSaisie(this, "ReferenceCompte", 8, true);
    InterroCompte = chercher("InterroCompte", "Rechercher le compte");
    NomCompte = new QLabel(this);
    NomCompte->setObjectName("NomCompte");
    colorer(NomCompte);
    LeSecteur = ChampSaisie(this, "LeSecteur", 2, true);
    InterroSecteur = chercher("InterroSecteur", "Rechercher le secteur");
    NomSecteur = new QLabel(this);
    NomSecteur->setObjectName("NomSecteur");
    colorer(NomSecteur);
    BudgetExercice = ChampSaisie(this, "BudgetExercice", 16, false);
    BudgetExercice->setAlignment(Qt::AlignRight);
    Cmd_Repartir = BoutonSaisie(this, "Cmd_Repartir", "Répartir uniformément");
    Libelle = ChampSaisie(this, "Libelle", 50, false);

    auto* grille = new QGridLayout;
    // The buddy makes the letter after "&" in the label move the focus to its box.
    auto etiquette = [this](const QString& texte, QWidget* pour) {
        auto* l = new QLabel(texte, this);
        l->setBuddy(pour);
        return l;
    };
    grille->addWidget(etiquette("Co&mpte", ReferenceCompte), 0, 0);
    grille->addWidget(ReferenceCompte, 0, 1);
    grille->addWidget(InterroCompte, 0, 2);
    grille->addWidget(NomCompte, 0, 3, 1, 3);
    grille->addWidget(etiquette("S&ecteur", LeSecteur), 1, 0);
    grille->addWidget(LeSecteur, 1, 1);
    grille->addWidget(InterroSecteur, 1, 2);
    grille->addWidget(NomSecteur, 1, 3, 1, 3);
    grille->addWidget(etiquette("&Budget de l'exercice", BudgetExercice), 2, 0);
    grille->addWidget(BudgetExercice, 2, 1, 1, 2);
    grille->addWidget(Cmd_Repartir, 2, 3);
    grille->addWidget(etiquette("&Libellé", Libelle), 3, 0);
    grille->addWidget(Libelle, 3, 1, 1, 5);

    auto* mois = new QGridLayout;
    for (int k = 0; k < 12; ++k) {
        const std::size_t i = std::size_t(k);
        Text_BudgetMois[i] = ChampSaisie(this, qPrintable(QString("Text_BudgetMois%1").arg(k)), 16, false);
        Text_BudgetMois[i]->setAlignment(Qt::AlignRight);
        // Periods count from 1 while the boxes count from 0, hence k + 1.
        Lbl_NomMois[i] = etiquette(q(LibellePeriode(m_ctx, k + 1)), Text_BudgetMois[i]);
        Lbl_NomMois[i]->setObjectName(QString("Lbl_NomMois%1").arg(k));
        Text_BudgetMois[i]->setAccessibleName(Lbl_NomMois[i]->text());
        // Two blocks of six rows, each a label column and a box column: k = 7 goes to row 1, label
        // in column 2 and box in column 3.
        mois->addWidget(Lbl_NomMois[i], k % 6, (k / 6) * 2);
        mois->addWidget(Text_BudgetMois[i], k % 6, (k / 6) * 2 + 1);
    }
    Cmd_SoldeExercicePrecedent =
        BoutonSaisie(this, "Cmd_SoldeExercicePrecedent", "Reprendre le réalisé de l'exercice précédent");
    CmdValider = new QPushButton("&Valider", this);
    CmdValider->setObjectName("CmdValider");
    CmdValider->setDefault(true);
    CmdAbandonner = new QPushButton("Abandonner", this);
    CmdAbandonner->setObjectName("CmdAbandonner");

    auto* haut = new QHBoxLayout;
    haut->addWidget(cadreType);
    haut->addWidget(cadreSens);
    auto* bas = new QHBoxLayout;
    bas->addWidget(Cmd_SoldeExercicePrecedent);
    bas->addStretch();
    bas->addWidget(CmdValider);
    bas->addWidget(CmdAbandonner);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(haut);
    principal->addLayout(grille);
    principal->addLayout(mois);
    principal->addLayout(bas);

    // Amount boxes: "*" converts from the other currency, other keys are
    // filtered, and leaving a box groups its amount by thousands.
    for (QLineEdit* zone : Text_BudgetMois) zone->installEventFilter(this);
    BudgetExercice->installEventFilter(this);
    Libelle->installEventFilter(this);
    for (QLineEdit* zone : Text_BudgetMois) {
        ActiverConversionDevise(m_ctx, zone);
        PreparerChampMontant(zone, "#,##0.00");
    }
    ActiverConversionDevise(m_ctx, BudgetExercice);
    PreparerChampMontant(BudgetExercice, "#,##0.00");

    // A change of kind toggles two buttons, the one released and the one pressed; only the pressed
    // one counts.
    connect(groupeType, &QButtonGroup::idToggled, this, [this](int id, bool coche) {
        if (coche) changerType(id);
    });
    connect(ReferenceCompte, &QLineEdit::textChanged, this, &FrmBudget::changerReference);
    connect(LeSecteur, &QLineEdit::textChanged, this, &FrmBudget::changerSecteur);
    // The flag tells a month from the yearly box: a month recomputes the year, but the year never
    // rewrites the months, so the two cannot chase each other.
    connect(BudgetExercice, &QLineEdit::textChanged, this, [this] { changerMontant(BudgetExercice, false); });
    for (QLineEdit* zone : Text_BudgetMois)
        connect(zone, &QLineEdit::textChanged, this, [this, zone] { changerMontant(zone, true); });
    connect(InterroCompte, &QPushButton::clicked, this, [this] {
        // The kind is read at the click, not at the connection. Synthesis never gets here, since
        // changerType disables the button for it.
        const int16_t touche = typeChoisi() == 'A' ? kToucheComptesA : kToucheComptesG;
        RechercherPourChamp(m_ctx, ReferenceCompte, touche, touche == kToucheComptesG ? kRechercheComptesTous : 0);
    });
    connect(InterroSecteur, &QPushButton::clicked, this,
            [this] { RechercherPourChamp(m_ctx, LeSecteur, kToucheSecteurs, 0); });
    connect(Cmd_Repartir, &QPushButton::clicked, this, &FrmBudget::repartir);
    connect(Cmd_SoldeExercicePrecedent, &QPushButton::clicked, this, &FrmBudget::reprendreRealise);
    connect(CmdValider, &QPushButton::clicked, this, &FrmBudget::valider);
    connect(CmdAbandonner, &QPushButton::clicked, this, &QDialog::reject);

    // Loading: the yearly amount, the kind chosen last, "Débit", the months of the year.
    BudgetExercice->setText(formate(0.0));
    // The connections are already in place, so these settings run the handlers as if the user had
    // made them.
    OptionTypeCompte[std::size_t(g_dernierType)]->setChecked(true);
    changerType(g_dernierType);
    OptionSensCompte[0]->setChecked(true);
    m_mois = NombreMoisExercice(m_ctx);
    for (int k = 0; k < 12; ++k) {
        Text_BudgetMois[std::size_t(k)]->setText(formate(0.0));
        // Months beyond the length of the year stay at zero and closed: with m_mois = 9, boxes 0
        // to 8 are open and 9 to 11 are not.
        Text_BudgetMois[std::size_t(k)]->setEnabled(k < m_mois);
    }
    // The first year has no earlier one to take amounts from.
    Cmd_SoldeExercicePrecedent->setEnabled(m_ctx.NumeroExercice > 1);
}

// To be called before the dialog is first shown: the number is read only then, and a positive one
// loads the line.
void FrmBudget::setBudgetAModifier(int16_t numero) { m_numero = numero; }

void FrmBudget::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A dialog hidden and shown again gets this event again; reloading the line then would wipe
    // out what has been typed.
    if (m_affiche) return;
    m_affiche = true;
    if (m_numero > 0) {
        Enr_Budget b;
        if (!appelerNoyau(this, m_ctx, [&] { return LireBudget(m_ctx, m_numero, b); })) {
            fermerAuxModifications();
            return;
        }
        if (!afficherBudget(b)) {
            fermerAuxModifications();
            return;
        }
        // Locked only after the boxes are filled, since changerReference copies the account's
        // label only while the account box is enabled.
        verrouiller();
    }
}

// A line that could not be read is not one to edit: "Valider" would write
// what is typed over it. "Abandonner" alone is left.
void FrmBudget::fermerAuxModifications()
{
    // Kept besides the disabled boxes so that valider refuses as well, however it is reached.
    m_illisible = true;
    for (QWidget* w : findChildren<QWidget*>())
        if ((qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w)) && w != CmdAbandonner)
            w->setEnabled(false);
    CmdAbandonner->setDefault(true);
    CmdAbandonner->setFocus();
}

// The general kind is also the answer while no button is checked.
char FrmBudget::typeChoisi() const
{
    if (OptionTypeCompte[1]->isChecked()) return 'A';
    if (OptionTypeCompte[2]->isChecked()) return 'S';
    return 'G';
}

void FrmBudget::changerType(int type)
{
    // Emptied before the limit changes: an eight-character account would otherwise be cut to its
    // first three characters and looked up as a reference of the new kind.
    ReferenceCompte->clear();
    m_budget.Type = type == 1 ? "A" : type == 2 ? "S" : "G";
    ReferenceCompte->setMaxLength(type == 0 ? 8 : 3);
    // Synthesis lines have no search, and a locked account must not get its button back through a
    // change of kind.
    InterroCompte->setEnabled(type != 2 && ReferenceCompte->isEnabled());
}

// Once the line has its number, the kind, account and sector that identify it can no longer
// change; side, label and amounts stay open.
void FrmBudget::verrouiller()
{
    for (QRadioButton* o : OptionTypeCompte) o->setEnabled(false);
    ReferenceCompte->setEnabled(false);
    LeSecteur->setEnabled(false);
    InterroCompte->setEnabled(false);
    InterroSecteur->setEnabled(false);
}

// The line into the boxes. Its account is saved again from its box: one that
// cannot be read is said, and nothing is shown (false).
bool FrmBudget::afficherBudget(const Enr_Budget& b)
{
    const std::string type = droiteSansBlancs(b.Type);
    const int k = type == "G" ? 0 : type == "A" ? 1 : type == "S" ? 2 : -1;
    if (k < 0) return true;
    QString reference;
    // The reference is found before any box is touched, so a failed lookup leaves the dialog as it
    // was. An empty Resultat means success, a filled one carries the error out of the lambda.
    const bool lu = appelerNoyau(this, m_ctx, [&]() -> Resultat {
        if (k == 0) {
            int32_t numero = 0;
            if (Resultat r = NumeroCompteG(m_ctx, b.Compte, numero)) return r;
            reference = QString::number(numero);
        } else if (k == 1) {
            std::string code;
            if (Resultat r = ReferenceCompteA(m_ctx, b.Compte, code)) return r;
            reference = q(droiteSansBlancs(code));
        } else {
            reference = q(droiteSansBlancs(b.CodeSynthese));
        }
        return std::nullopt;
    });
    if (!lu) return false;
    // The order counts. Checking the kind can clear the account through changerType, and setting
    // the account runs changerReference, which proposes a sector, side and label. The line's own
    // values come afterwards so that they win over those proposals.
    OptionTypeCompte[std::size_t(k)]->setChecked(true);
    ReferenceCompte->setText(reference);
    // The range is tested before indexing the table; a sector outside it leaves the one
    // changerReference proposed.
    if (b.Secteur >= 0 && b.Secteur <= kMaxSecteurs)
        LeSecteur->setText(q(droiteSansBlancs(m_ctx.TableSecteurs[std::size_t(b.Secteur)].Code)));
    // Any side other than "D" shows as credit.
    OptionSensCompte[droiteSansBlancs(b.Sens) == "D" ? 0 : 1]->setChecked(true);
    Libelle->setText(q(droiteSansBlancs(b.Libelle)));
    for (std::size_t m = 0; m < 12; ++m) Text_BudgetMois[m]->setText(formate(b.Montants[m]));
    return true;
}

void FrmBudget::changerReference()
{
    // The previous account may have imposed its sector and closed the box; a new line opens it
    // again before the new account is looked up. A line with a number keeps it closed.
    if (m_numero == 0) {
        LeSecteur->setEnabled(true);
        InterroSecteur->setEnabled(true);
    }
    NomCompte->clear();
    Libelle->clear();
    // A sector already typed is kept. An empty one takes the current sector, or sector 1 when none
    // is current.
    if (LeSecteur->text().trimmed().isEmpty()) {
        const int s = m_ctx.SecteurCourant > 0 ? m_ctx.SecteurCourant : 1;
        LeSecteur->setText(q(droiteSansBlancs(m_ctx.TableSecteurs[std::size_t(s)].Code)));
    }
    const char type = typeChoisi();
    LibelleReference l;
    if (!appelerNoyau(this, m_ctx, [&] { return LibelleDeReference(m_ctx, type, ReferenceCompte->text().toStdString(), l); }))
        return;
    // Only synthesis says that nothing matches; for the two other kinds the name simply stays
    // empty, as it does while an account is half typed.
    if (type == 'S' && !ReferenceCompte->text().trimmed().isEmpty() && !l.trouve) {
        NomCompte->setText(kAucuneLigneSynthese);
        return;
    }
    if (!l.trouve) return;
    NomCompte->setText(q(l.libelle));
    // A general account tied to one sector overrides what was typed and closes the sector box
    // until the account changes.
    if (type == 'G' && l.secteurImpose > 0 && l.secteurImpose <= kMaxSecteurs) {
        LeSecteur->setText(q(droiteSansBlancs(m_ctx.TableSecteurs[std::size_t(l.secteurImpose)].Code)));
        LeSecteur->setEnabled(false);
        InterroSecteur->setEnabled(false);
    }
    // A zero side means the account suggests none, and the button already checked stays.
    if (l.sens) OptionSensCompte[l.sens == 'C' ? 1 : 0]->setChecked(true);
    // The account's name is only a proposal for the label; on a locked line the label belongs to
    // the user.
    if (ReferenceCompte->isEnabled()) Libelle->setText(q(l.libelle));
}

void FrmBudget::changerSecteur()
{
    // Runs at each keystroke; an index that is not positive means no such sector, and the name is
    // emptied.
    const int16_t s = IndexSecteur(m_ctx, LeSecteur->text().trimmed().toStdString());
    NomSecteur->setText(s > 0 ? q(droiteSansBlancs(m_ctx.TableSecteurs[std::size_t(s)].Libelle)) : QString());
}

// Runs at each change of an amount box. Unreadable text or an amount beyond the limit, in either
// sign, falls back to zero, selected so that the next key replaces it.
void FrmBudget::changerMontant(QLineEdit* zone, bool mois)
{
    if (m_enCours) return;
    const double limite = mois ? kMontantMaxBudgetMois : kMontantMaxBudgetAnnee;
    if (!MontantSaisiLisible(zone->text()) || std::fabs(ValeurMontantSaisi(zone->text())) > limite) {
        // setText below calls this method again; the flag makes that inner call return at once.
        m_enCours = true;
        zone->setText(formate(0.0));
        m_enCours = false;
        if (zone->isEnabled()) zone->selectAll();
    }
    // Done after the correction, so the year adds up the zero and not the refused amount.
    if (mois) recalculerAnnuel();
}

std::array<double, 12> FrmBudget::montantsSaisis() const
{
    std::array<double, 12> m{};
    for (std::size_t k = 0; k < 12; ++k) m[k] = ValeurMontantSaisi(Text_BudgetMois[k]->text());
    return m;
}

void FrmBudget::recalculerAnnuel()
{
    double somme = 0.0;
    for (double v : montantsSaisis()) somme += v;
    // Adding doubles leaves tiny remainders (0.1 + 0.2 is not exactly 0.3); rounding to the cent
    // removes them before display.
    BudgetExercice->setText(formate(ArrondirCentimes(somme)));
}

void FrmBudget::repartir()
{
    // All shares are computed before the first is written, because each month written recomputes
    // the year: starting from empty months, a first share of 100,00 already brings the yearly box
    // down to 100,00.
    const std::array<double, 12> m = RepartirUniformement(ValeurMontantSaisi(BudgetExercice->text()), m_mois);
    for (int k = 0; k < m_mois; ++k) Text_BudgetMois[std::size_t(k)]->setText(formate(m[std::size_t(k)]));
    // A box whose text does not change sends no signal, so the year is brought back in line with
    // the months here in any case.
    recalculerAnnuel();
}

// Run before amounts are entered, taken over or saved. It passes m_budget to the check, puts the
// focus on the box at fault if there is one, and returns false when the caller must stop.
bool FrmBudget::Verification()
{
    ReferenceCompte->setText(ReferenceCompte->text().trimmed());
    m_budget.Type = std::string(1, typeChoisi());
    ChampBudget champ = ChampBudget::Aucun;
    if (const Resultat r = VerifierBudget(m_ctx, ReferenceCompte->text().toStdString(),
                                          LeSecteur->text().toStdString(), m_budget, champ)) {
        QLineEdit* zone = champ == ChampBudget::Secteur ? LeSecteur : ReferenceCompte;
        if (zone->isEnabled()) zone->setFocus();
        AfficherErreur(this, m_ctx, *r);
        return false;
    }
    // The search for an existing line is for new ones only: repeated on a numbered line, it would
    // reload the file over the typed amounts.
    if (m_numero > 0) return true;
    int16_t existant = 0;
    if (!appelerNoyau(this, m_ctx, [&] { return BudgetExistant(m_ctx, m_budget, existant); })) return false;
    if (existant > 0) {
        Enr_Budget b;
        // The line already on file takes the boxes: one that cannot be read or
        // shown is said, and nothing is saved over it.
        if (!appelerNoyau(this, m_ctx, [&] { return LireBudget(m_ctx, existant, b); }) || !afficherBudget(b))
            return false;
        // Taking the number turns the entry into an edit of the line on file, so saving passes
        // that number instead of 0.
        m_numero = existant;
        verrouiller();
    }
    return true;
}

bool FrmBudget::eventFilter(QObject* objet, QEvent* e)
{
    auto* zone = qobject_cast<QLineEdit*>(objet);
    if (zone && e->type() == QEvent::FocusIn && !m_enCours) {
        const auto raison = static_cast<QFocusEvent*>(e)->reason();
        // Closing a context menu or coming back from a message box or another program is not a new
        // entry into the box, and must not repeat the check and its message.
        if (raison != Qt::PopupFocusReason && raison != Qt::ActiveWindowFocusReason) {
            // Message boxes and focus moves during the check can send further FocusIn events; the
            // flag keeps them from starting it again.
            m_enCours = true;
            const bool bon = Verification();
            m_enCours = false;
            // Queued so that the selection comes after the click that gave the focus, which would
            // otherwise place the cursor and undo it.
            if (bon) QMetaObject::invokeMethod(zone, &QLineEdit::selectAll, Qt::QueuedConnection);
            // The box does not see the event when the check fails.
            if (!bon) return true;
        }
    }
    return QDialog::eventFilter(objet, e);
}

void FrmBudget::reprendreRealise()
{
    if (!Verification()) return;
    // Verification sets the kind but not the side, so it is taken from the buttons before the
    // lookup.
    m_budget.Sens = OptionSensCompte[0]->isChecked() ? "D" : "C";
    std::array<double, 12> m{};
    if (!appelerNoyau(this, m_ctx, [&] { return RealiseExercicePrecedent(m_ctx, m_budget, m_mois, m); })) return;
    // Only the open months are replaced; the amounts read are written after the call has
    // succeeded, so a failure leaves the boxes alone.
    for (int k = 0; k < m_mois; ++k) Text_BudgetMois[std::size_t(k)]->setText(formate(m[std::size_t(k)]));
    recalculerAnnuel();
}

void FrmBudget::valider()
{
    if (m_illisible) return;
    // Enter presses the default button without moving the focus; moving it here makes the box
    // being typed in lose it and go through its usual formatting.
    CmdValider->setFocus();
    if (!Verification()) return;
    std::array<double, 12> m = montantsSaisis();
    double somme = 0.0;
    for (double v : m) somme += v;
    const double annuel = ValeurMontantSaisi(BudgetExercice->text());
    // The totals differ only when the year was typed after the months. A gap of up to 1.00 passes
    // silently: months of 1199.50 against 1200.00 ask nothing, 1000.00 against 1200.00 asks about
    // 200.00.
    if (std::fabs(ArrondirCentimes(somme - annuel)) > 1.0) {
        // A question that cannot be asked saves nothing: its failure is said.
        QString question;
        if (!TexteQuestionQ(this, m_ctx, 145, question,
                            q(TexteMontantDevise(m_ctx, std::fabs(somme - annuel), "#,##0.00"))))
            return;
        // A "no" keeps the months as typed; the year then has no effect on what is saved.
        if (DemanderOuiNon(this, m_ctx, question, QMessageBox::Warning)) m = AjusterAuBudgetAnnuel(m, annuel, m_mois);
    }
    m_budget.Montants = m;
    m_budget.Libelle = Libelle->text().toStdString();
    m_budget.Type = std::string(1, typeChoisi());
    m_budget.Sens = OptionSensCompte[0]->isChecked() ? "D" : "C";
    g_dernierType = m_budget.Type == "A" ? 1 : m_budget.Type == "S" ? 2 : 0;
    // A copy goes to the save, so m_numero changes only once the line is written, and a failure
    // leaves the dialog open with its entries.
    int16_t numero = m_numero;
    if (!appelerNoyau(this, m_ctx, [&] { return EnregistrerBudget(m_ctx, m_budget, numero); })) return;
    m_numero = numero;
    accept();
}
