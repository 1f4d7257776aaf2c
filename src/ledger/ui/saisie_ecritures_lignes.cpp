// The lines of SaisieEcritures: the grid's rows, the editor boxes laid over
// the selected row, the defaults of a new line and the rows' pop-up menu.
#include "ledger/ui/saisie_ecritures.h"
#include "platform/appel_noyau.h"
#include "platform/controles_saisie.h"

#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "common/texte.h"
#include "platform/grille.h"
#include "storage/passage.h"
#include "ledger/passage_menus.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/passage_fenetres.h"
#include "platform/recherche_par_touche.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace {

// The two helpers convert at the border between Qt widgets and the core, whose parsing and
// formatting functions work on std::string.
QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& t) { return t.toStdString(); }


// Digits, ",", "-" and "."; the point becomes the decimal comma.
class ValidateurMontant : public QValidator {
public:
    using QValidator::QValidator;
    // Works on characters only: it rewrites the text in place, so "12.5" becomes "12,5", and never
    // answers Intermediate. The place and number of commas and minus signs are not checked here;
    // EstNumerique decides later whether the text is an amount. An empty box is accepted.
    State validate(QString& texte, int&) const override
    {
        texte.replace(QLatin1Char('.'), QLatin1Char(','));
        for (const QChar c : texte)
            if (!c.isDigit() && c != QLatin1Char(',') && c != QLatin1Char('-')) return Invalid;
        return Acceptable;
    }
};

// Zero is recognised by comparing a box or total text with this exact string, so amounts put into
// the boxes have to carry the same format.
QString zeroMontant() { return q(FormaterNombre(0.0, "0.00")); }
// Text that EstNumerique refuses is returned unchanged, so a half-typed amount reaches the grid
// cell as it stands.
QString formatCellule(const QString& texte)
{
    const std::string t = s(texte);
    return EstNumerique(t) ? q(FormaterNombre(LireMontant(t), "########0.00")) : texte;
}

}  // namespace

// Needs m_lignes to exist: the boxes and buttons are its children, which lets them lie over its
// cells and leaves their deletion to Qt. They start hidden and appear only through
// OuvrirEditionLigneEcriture.
void SaisieEcritures::construireEditeur()
{
    const QIcon chercher = Feuille_PopUpMenus::charger(m_ctx).icone(QStringLiteral("Chercher"));
    const auto boite = [&](const char* nom, int longueur, const QString& accessible) {
        auto* z = new QLineEdit(m_lignes);
        z->setObjectName(QString::fromLatin1(nom));
        z->setMaxLength(longueur);
        z->setAccessibleName(accessible);
        z->hide();
        return z;
    };
    const auto loupe = [&](const char* nom, const QString& accessible) {
        auto* b = new QToolButton(m_lignes);
        b->setObjectName(QString::fromLatin1(nom));
        b->setIcon(chercher);
        // A click on the button leaves the keyboard focus where it was, and Tab passes over it.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAccessibleName(accessible);
        b->hide();
        return b;
    };
    m_compteG = boite("LeCompteG", 8, QStringLiteral("Compte général"));
    m_interroCompteG = loupe("InterroCompteG", QStringLiteral("Rechercher un compte général"));
    m_libelleLigne = boite("LibelleLigne", 45, QStringLiteral("Libellé de la ligne"));
    m_refExterne = boite("RefExterne", 8, QStringLiteral("Référence externe"));
    m_refExterne->setToolTip(QStringLiteral("Nom du fournisseur, n° de chèque..."));
    m_debit = boite("Debit", 12, QStringLiteral("Débit"));
    m_credit = boite("Credit", 12, QStringLiteral("Crédit"));
    m_lettre = boite("Lettre", 3, QStringLiteral("Code de lettrage"));
    m_compteA = boite("LeCompteA", 3, QStringLiteral("Compte analytique"));
    m_interroCompteA = loupe("InterroCompteA", QStringLiteral("Rechercher un compte analytique"));
    m_secteur = boite("LeSecteur", 2, QStringLiteral("Secteur"));
    m_interroSecteur = loupe("InterroSecteur", QStringLiteral("Rechercher un secteur"));
    for (QLineEdit* z : {m_compteG, m_refExterne, m_lettre, m_compteA, m_secteur})
        z->setValidator(new ValidateurMajuscules(z));
    for (QLineEdit* z : {m_debit, m_credit}) {
        z->setValidator(new ValidateurMontant(z));
        z->setAlignment(Qt::AlignRight);
    }
    for (QLineEdit* z : {m_lettre, m_compteA, m_secteur}) z->setAlignment(Qt::AlignCenter);
    QWidget* ordre[] = {m_compteG, m_libelleLigne, m_refExterne, m_debit, m_credit, m_lettre, m_compteA, m_secteur};
    // Chains neighbouring boxes, seven links for eight boxes, so Tab follows the grid's columns
    // from the account to the sector.
    for (std::size_t i = 0; i + 1 < std::size(ordre); ++i) setTabOrder(ordre[i], ordre[i + 1]);

    // textChanged also fires for setText, so a row being loaded or an account taken from a
    // standard label goes through the same rules as typing. The cell is written before the rules
    // run, because these may go on to change other boxes and their cells.
    connect(m_compteG, &QLineEdit::textChanged, this, [this](const QString& t) {
        ecrireCellule(1, t);
        compteGChange();
    });
    connect(m_libelleLigne, &QLineEdit::textChanged, this, [this](const QString& t) { ecrireCellule(2, t); });
    connect(m_refExterne, &QLineEdit::textChanged, this, [this](const QString& t) { ecrireCellule(3, t); });
    connect(m_debit, &QLineEdit::textChanged, this, [this] { montantChange(true); });
    connect(m_credit, &QLineEdit::textChanged, this, [this] { montantChange(false); });
    connect(m_lettre, &QLineEdit::textChanged, this, [this](const QString& t) { ecrireCellule(6, t); });
    connect(m_compteA, &QLineEdit::textChanged, this, [this](const QString& t) {
        ecrireCellule(7, t);
        compteAChange();
    });
    connect(m_secteur, &QLineEdit::textChanged, this, [this](const QString& t) {
        ecrireCellule(8, t);
        secteurChange();
    });
    connect(m_interroCompteG, &QToolButton::clicked, this, &SaisieEcritures::chercherCompteG);
    connect(m_interroCompteA, &QToolButton::clicked, this, &SaisieEcritures::chercherCompteA);
    connect(m_interroSecteur, &QToolButton::clicked, this, &SaisieEcritures::chercherSecteur);
}

// Accepts 0 to kMaxSecteurs, both included. An index outside that range gives an empty text
// instead of reading beyond TableSecteurs.
QString SaisieEcritures::codeSecteur(int16_t secteur) const
{
    // Index 0, "all sectors", holds the code of sector 1: with no current
    // sector chosen, new lines go to the first sector.
    if (secteur < 0 || secteur > kMaxSecteurs) return QString();
    return q(droiteSansBlancs(m_ctx.TableSecteurs[std::size_t(secteur)].Code));
}

// Builds the eight cells of a blank row, separated by tabs: the fourth and fifth, debit and
// credit, hold zero, and the eighth holds the current sector's code or nothing. The number of tabs
// has to match the column numbers used by ecrireCellule.
QString SaisieEcritures::texteLigneVide(bool avecSecteur) const
{
    const QString zero = zeroMontant();
    return QStringLiteral("\t\t\t%1\t%1\t\t\t%2").arg(zero, avecSecteur ? codeSecteur(m_ctx.SecteurCourant) : QString());
}

void SaisieEcritures::ecrireCellule(int colonne, const QString& texte)
{
    const int r = m_lignes->LigneSelectionnee();
    // While m_chargementLigne is set the boxes are being filled from the row or emptied, and
    // writing back would damage the selected row's cells.
    if (r < 1 || m_chargementLigne) return;
    m_lignes->DefinirTexte(colonne, r, texte);
}

// ---- the editor ----

void SaisieEcritures::ActiverEditionLigneEcriture()
{
    // The sector box and its button are left out: compteGChange decides whether they are enabled,
    // since an account may impose its sector.
    for (QWidget* w : std::initializer_list<QWidget*>{m_compteG, m_interroCompteG, m_libelleLigne, m_refExterne,
                                                      m_debit, m_credit, m_lettre, m_compteA, m_interroCompteA})
        w->setEnabled(true);
}

void SaisieEcritures::placerEditeur()
{
    const int r = m_lignes->LigneSelectionnee();
    if (r < 1) return;
    const auto placer = [&](QWidget* w, int colonne, QToolButton* loupe) {
        // A column with a search button shares its cell. For a cell at x 100, 80 wide and 20 high,
        // right() is 179, so the button starts at 160 and the box keeps the 60 pixels from 100 to
        // 159.
        QRect rect = m_lignes->RectCellule(colonne, r);
        if (loupe) {
            const int cote = rect.height();
            loupe->setGeometry(rect.right() - cote + 1, rect.top(), cote, cote);
            rect.setWidth(rect.width() - cote);
        }
        w->setGeometry(rect);
    };
    placer(m_compteG, 1, m_interroCompteG);
    placer(m_libelleLigne, 2, nullptr);
    placer(m_refExterne, 3, nullptr);
    placer(m_debit, 4, nullptr);
    placer(m_credit, 5, nullptr);
    placer(m_lettre, 6, nullptr);
    placer(m_compteA, 7, m_interroCompteA);
    placer(m_secteur, 8, m_interroSecteur);
}

void SaisieEcritures::OuvrirEditionLigneEcriture()
{
    const int r = m_lignes->LigneSelectionnee();
    if (r < 1) return;
    m_placementEnCours = true;
    // The row has to be in view before the boxes are placed on its cells. Grid rows count from 1
    // and model rows from 0, hence r - 1.
    if (r < m_lignes->PremiereLigneVisible() || r > m_lignes->DerniereLigneVisible())
        m_lignes->scrollTo(m_lignes->model()->index(r - 1, 0), QAbstractItemView::PositionAtTop);
    const int minimums[] = {1000, 1500, 1000, 1000, 1000, 450, 800, 800};
    // Widths are in twips. With each column at its minimum the sum is 7550, plus 300 makes 7850; a
    // viewport narrower than the total has its columns readjusted before the boxes are placed.
    int total = 300;
    for (int c = 1; c <= 8; ++c) {
        if (m_lignes->LargeurColonne(c) < minimums[c - 1]) m_lignes->DefinirLargeurColonne(c, minimums[c - 1]);
        total += m_lignes->LargeurColonne(c);
    }
    if (total > TwipsDePixels(m_lignes->viewport()->width())) AjusterColonnesEcriture();
    placerEditeur();
    for (QWidget* w : std::initializer_list<QWidget*>{m_compteG, m_interroCompteG, m_libelleLigne, m_refExterne,
                                                      m_debit, m_credit, m_lettre, m_compteA, m_interroCompteA,
                                                      m_secteur, m_interroSecteur}) {
        w->show();
        w->raise();
    }
    m_placementEnCours = false;
    m_editeurOuvert = true;
    // The account box takes the focus first and keeps it when m_colonneFocus is 1 or names a
    // sector box that is disabled.
    m_compteG->setFocus();
    QLineEdit* cible[] = {m_compteG, m_libelleLigne, m_refExterne, m_debit, m_credit, m_lettre, m_compteA, m_secteur};
    if (m_colonneFocus >= 2 && m_colonneFocus <= 8) {
        // The array counts from 0 and the columns from 1.
        QLineEdit* z = cible[m_colonneFocus - 1];
        if (z != m_secteur || m_secteur->isEnabled()) z->setFocus();
    }
    // Enter and Esc now close the editor instead of pressing the buttons.
    definirBoutonDefaut(nullptr);
    definirBoutonAnnuler(nullptr);
}

void SaisieEcritures::FermerEditionLigneEcriture()
{
    // The boxes are null until construireEditeur has run; closing the editor before that does
    // nothing.
    if (!m_compteG) return;
    for (QWidget* w : std::initializer_list<QWidget*>{m_compteG, m_interroCompteG, m_libelleLigne, m_refExterne,
                                                      m_debit, m_credit, m_lettre, m_compteA, m_interroCompteA,
                                                      m_secteur, m_interroSecteur})
        w->hide();
    // The next opening starts at the account again unless a caller sets another column in between.
    m_colonneFocus = 1;
    // The information label is shared: secteurChange may have left a sector's name in it. On
    // closing, it goes back to the text of the line's account, or to nothing when the chart cannot
    // be read.
    std::string info;
    const auto lire = [&] { return NumeroLibelleCompteG(m_ctx, m_ligne.CompteG, info); };
    if (!lireAuChangement(this, m_ctx, lire, false)) info.clear();
    m_infoComptable->setText(q(info));
    m_editeurOuvert = false;
}

// Closing by key also has to undo what opening did: the cancel button, removed so that Esc could
// close the editor, is given back, and the focus returns to the grid because the box that held it
// is now hidden.
void SaisieEcritures::fermerEditeurParTouche()
{
    FermerEditionLigneEcriture();
    CalculerTotauxEcriture();
    definirBoutonAnnuler(m_abandonner);
    m_lignes->setFocus();
}

void SaisieEcritures::ViderEditionLigneEcriture()
{
    if (!m_compteG) return;
    // The flag keeps the clearing of the boxes from emptying the selected row's cells through
    // ecrireCellule.
    m_chargementLigne = true;
    for (QLineEdit* z : {m_compteG, m_libelleLigne, m_refExterne, m_debit, m_credit, m_lettre, m_compteA, m_secteur})
        z->clear();
    m_chargementLigne = false;
    m_numMouvement->clear();
    m_supprimer->setEnabled(false);
    m_inserer->setEnabled(false);
    FermerEditionLigneEcriture();
    // montantChange leaves m_ligne alone during loading, so the old amounts would survive without
    // this reset. It comes after FermerEditionLigneEcriture, which reads m_ligne.CompteG and
    // writes the information label; that label is therefore cleared last.
    m_ligne = Enr_LigneEcriture{};
    m_infoComptable->clear();
    m_nomCompteA->clear();
}

// Closes the editor, then fills its hidden boxes from the row, so that editerLigne only has to
// show them. With no row, only the movement number is cleared.
void SaisieEcritures::ligneSelectionnee(int ligne)
{
    if (ligne < 1) {
        m_numMouvement->clear();
        return;
    }
    FermerEditionLigneEcriture();
    // Row 1 is the entry's first line: with PremiereLigne at 120, row 3 shows 122.
    m_numMouvement->setText(QStringLiteral("Mouvement N° %1/%2")
                                .arg(q(FormaterNombre(m_entete.PremiereLigne + ligne - 1, "####0")),
                                     q(FormaterNombre(m_ctx.NombreLignesEcritures, "####0"))));
    // Loading a row never changes its amounts: no balancing proposal here. Its
    // accounts are looked up as its boxes fill: a chart that cannot be read is
    // said once, after.
    VeilleLectures veille(m_ctx);
    m_chargementLigne = true;
    m_compteG->setText(m_lignes->Texte(1, ligne));
    m_libelleLigne->setText(m_lignes->Texte(2, ligne));
    m_refExterne->setText(m_lignes->Texte(3, ligne));
    m_debit->setText(formatCellule(m_lignes->Texte(4, ligne)));
    m_credit->setText(formatCellule(m_lignes->Texte(5, ligne)));
    m_lettre->setText(m_lignes->Texte(6, ligne));
    m_compteA->setText(m_lignes->Texte(7, ligne));
    // Filling the account box may already have put an imposed sector here, without reaching the
    // cell. Putting the row's own code back lets the later compteGChange see a difference: with
    // "01" in the row and "02" imposed, the box goes back to "01", then to "02" with the flag
    // lowered, and column 8 is written.
    m_secteur->setText(m_lignes->Texte(8, ligne));
    m_chargementLigne = false;
    // The account rules run on the loaded row (an imposed sector reaches its cell).
    compteGChange();
    if (Resultat r = veille.echec()) AfficherErreur(this, m_ctx, *r);
    m_supprimer->setEnabled(m_enSaisie);
    m_inserer->setEnabled(m_enSaisie);
}

void SaisieEcritures::editerLigne()
{
    const int r = m_lignes->LigneSelectionnee();
    if (!m_enSaisie || r < 1) return;
    // Enabling comes before opening, because a disabled box cannot take the focus that opening
    // gives it.
    ActiverEditionLigneEcriture();
    OuvrirEditionLigneEcriture();
}

// ---- box changes ----

void SaisieEcritures::compteGChange(bool focus)
{
    // The account typed before may have restricted one of the two amount boxes, so both are
    // restored before the new account's rule is applied.
    m_debit->setFocusPolicy(Qt::StrongFocus);
    m_credit->setFocusPolicy(Qt::StrongFocus);
    // A chart that cannot be read is said: the line then holds no account, and
    // the entry's validation looks its text up again.
    CompteGSaisi lu;
    const auto lire = [&] { return LireCompteGSaisi(m_ctx, s(m_compteG->text().left(8)), lu); };
    if (!lireAuChangement(this, m_ctx, lire, !focus)) lu = CompteGSaisi{};
    m_ligne.CompteG = lu.index;
    m_infoComptable->setText(q(lu.texte));
    // Unlocked before the early return below; otherwise, replacing an account that imposes its
    // sector by an unknown one would leave the sector locked.
    m_secteur->setEnabled(true);
    m_interroSecteur->setEnabled(true);
    if (m_ligne.CompteG == 0) return;
    const Enr_CompteGeneral& compte = lu.compte;
    const QString zero = zeroMontant();
    if (compte.Prepositionnement == 0) {
        // ClickFocus takes the credit box out of the Tab order while a mouse click still reaches
        // it. ajouterLigne reads these policies back to choose the amount box to enter.
        m_credit->setFocusPolicy(Qt::ClickFocus);
    } else if (compte.Prepositionnement == 1) {
        m_debit->setFocusPolicy(Qt::ClickFocus);
    } else if (!m_chargementLigne && m_debit->text() == zero && m_credit->text() == zero &&
               (m_soldeEcrDB->text() == zero || m_soldeEcrCR->text() == zero)) {
        // The balancing proposal: the new line settles the entry.
        const QString versDebit = m_soldeEcrCR->text();
        // Both totals are read before either box is set, because setText runs montantChange, which
        // recalculates the totals. With 100 in the entry's debit balance and zero in its credit
        // balance, the debit box stays at zero and the credit box receives 100. The proposal is
        // made only when both amounts are zero, so it never replaces one already entered.
        const QString versCredit = m_soldeEcrDB->text();
        m_debit->setText(versDebit);
        m_credit->setText(versCredit);
    }
    // An imposed sector replaces whatever the box held and locks it. The setText also updates
    // m_ligne.Secteur through secteurChange when the code differs.
    if (compte.Secteur != 0) {
        m_secteur->setText(codeSecteur(compte.Secteur));
        m_secteur->setEnabled(false);
        m_interroSecteur->setEnabled(false);
    } else if (m_secteur->text().isEmpty() && m_secteur->isVisible()) {
        // Proposed only while the box is visible, that is with the editor open: merely selecting a
        // row whose sector is blank does not fill it.
        m_secteur->setText(codeSecteur(m_ctx.SecteurCourant));
    }
}

// When the account cannot be read, the empty record resets both the line's analytic account and
// the displayed name, so nothing remains from the previous text.
void SaisieEcritures::compteAChange()
{
    CompteASaisi lu;
    if (!lireAuChangement(this, m_ctx, [&] { return LireCompteASaisi(m_ctx, s(m_compteA->text()), lu); }))
        lu = CompteASaisi{};
    m_ligne.CompteA = lu.index;
    m_nomCompteA->setText(q(lu.libelle));
}

void SaisieEcritures::secteurChange()
{
    m_ligne.Secteur = IndexSecteur(m_ctx, s(m_secteur->text()));
    // The sector's name takes the shared label only while its own box has the focus. A sector set
    // by compteGChange thus leaves the account text in place. Index 0 shows nothing.
    if (m_secteur->hasFocus())
        m_infoComptable->setText(m_ligne.Secteur == 0 ? QString() : q(droiteSansBlancs(m_ctx.TableSecteurs[std::size_t(m_ligne.Secteur)].Libelle)));
}

void SaisieEcritures::montantChange(bool debit)
{
    QLineEdit* zone = debit ? m_debit : m_credit;
    QLineEdit* autre = debit ? m_credit : m_debit;
    // The cell receives the formatted amount while the box keeps the text as typed, so the cursor
    // is not disturbed.
    ecrireCellule(debit ? 4 : 5, formatCellule(zone->text()));
    // During loading the amounts are taken as they are: the other side is not zeroed and the
    // totals are not recalculated.
    if (m_chargementLigne) return;
    // Zeroing the other box calls this method again for that side. With 30 in credit and 50 typed
    // in debit, the inner call writes zero to column 5 and m_ligne.Credit, then stops there
    // because its own text is zero; the outer call goes on to store the 50.
    const QString zero = zeroMontant();
    // A line carries an amount on one side only.
    if (!zone->text().isEmpty() && zone->text() != zero && autre->text() != zero) autre->setText(zero);
    const std::string texte = s(zone->text());
    if (EstNumerique(texte)) (debit ? m_ligne.Debit : m_ligne.Credit) = LireMontant(texte);
    CalculerTotauxEcriture();
    // Cleared again after the totals, so that Enter keeps closing the editor while it is open.
    if (m_editeurOuvert) definirBoutonDefaut(nullptr);
}

// ---- pickers ----

void SaisieEcritures::chercherCompteG()
{
    // Nothing is done with a choice here: text set in the box runs the same textChanged handlers
    // as typing. The same holds for the two other pickers.
    RechercherPourChamp(m_ctx, m_compteG, kToucheComptesG, kRechercheComptesDetail);
}

void SaisieEcritures::chercherCompteA()
{
    RechercherPourChamp(m_ctx, m_compteA, kToucheComptesA, kRechercheAucune);
}

void SaisieEcritures::chercherSecteur()
{
    RechercherPourChamp(m_ctx, m_secteur, kToucheSecteurs, kRechercheAucune);
}

// ---- adding, inserting, deleting rows ----

void SaisieEcritures::ajouterLigne()
{
    if (!m_enSaisie) return;
    FermerEditionLigneEcriture();
    // The sector is left blank on purpose: compteGChange proposes the current one once an account
    // without its own sector is entered in the open editor.
    const int r = m_lignes->AjouterLigne(texteLigneVide(false));
    // One flag per row, all lowered: after a row is added, no line follows the entry label any
    // more.
    m_suitLibelle.assign(std::size_t(m_lignes->NombreLignes()), false);
    m_lignes->SelectionnerLigne(r);
    m_colonneFocus = 1;
    ActiverEditionLigneEcriture();
    OuvrirEditionLigneEcriture();

    // A standard label chosen from the list gives the first three lines their accounts and references.
    const int choix = m_libelle->currentIndex();
    // The item counts only if the combo still shows its exact text. A label chosen and then
    // altered gives 0, hence no standard accounts; valid record numbers start at 1.
    const int enregistrement = choix >= 0 && m_libelle->itemText(choix) == m_libelle->currentText()
                                   ? m_libelle->itemData(choix).toInt()
                                   : 0;
    if (enregistrement >= 1 && enregistrement <= static_cast<int>(m_libellesStandards.size()) && r <= 3) {
        const Enr_LibelleStandard& modele = m_libellesStandards[std::size_t(enregistrement - 1)];
        // The editor is already open, so this runs compteGChange at once and m_ligne.CompteG is up
        // to date for the test below. An account that is not found leaves the focus in the account
        // box.
        m_compteG->setText(q(droiteSansBlancs(modele.Comptes[std::size_t(r - 1)])));
        const std::string reference = droiteSansBlancs(modele.References[std::size_t(r - 1)]);
        if (!reference.empty()) m_refExterne->setText(q(reference));
        if (m_ligne.CompteG != 0) {
            // With no reference the cursor waits here; with one it moves on to an amount.
            m_refExterne->setFocus();
            if (!m_refExterne->text().isEmpty()) {
                const QString zero = zeroMontant();
                // A box whose policy is no longer StrongFocus was set aside by the account, so the
                // other one is taken. When both are open, an entry with a debit balance and no
                // credit balance leads to the credit box, and the remaining cases to the debit
                // box.
                if (m_debit->focusPolicy() != Qt::StrongFocus) m_credit->setFocus();
                else if (m_credit->focusPolicy() != Qt::StrongFocus) m_debit->setFocus();
                else if (m_soldeEcrCR->text() == zero && m_soldeEcrDB->text() != zero) m_credit->setFocus();
                else m_debit->setFocus();
            }
        }
    }
    // Comes after the standard label, whose reference therefore takes precedence over the one
    // copied from the row above.
    if (r > 1 && m_refExterne->text().isEmpty()) m_refExterne->setText(m_lignes->Texte(3, r - 1));
    // The first row takes the entry label, cut to the 45 characters the box accepts; later rows
    // repeat the label above them.
    if (m_libelleLigne->text().isEmpty())
        m_libelleLigne->setText(r == 1 ? m_libelle->currentText().left(45) : m_lignes->Texte(2, r - 1));
}

void SaisieEcritures::insererLigne()
{
    const int selection = m_lignes->LigneSelectionnee();
    if (!m_enSaisie || selection < 1) return;
    FermerEditionLigneEcriture();
    // Unlike an appended row, an inserted one carries the current sector from the start.
    QString texte = texteLigneVide(true);
    if (selection > 1) {
        QStringList cellules = texte.split(QLatin1Char('\t'));
        // Index 2 of the list is column 3, the external reference, copied from the row above. Row
        // 1 has none above it and keeps a blank reference.
        cellules[2] = m_lignes->Texte(3, selection - 1);
        texte = cellules.join(QLatin1Char('\t'));
    }
    const int r = m_lignes->InsererLigne(selection, texte);
    m_suitLibelle.assign(std::size_t(m_lignes->NombreLignes()), false);
    m_lignes->SelectionnerLigne(r);
    // Loads the boxes and the movement number from the new row before the editor is shown over it.
    ligneSelectionnee(r);
    m_colonneFocus = 1;
    ActiverEditionLigneEcriture();
    OuvrirEditionLigneEcriture();
}

void SaisieEcritures::supprimerLigne()
{
    const int r = m_lignes->LigneSelectionnee();
    if (!m_enSaisie || r < 1) return;
    FermerEditionLigneEcriture();
    m_lignes->SupprimerLigne(r);
    // Removing only this row's flag keeps the others aligned with their rows, so they go on
    // following the label. The test covers a flag list shorter than the grid.
    if (r - 1 < static_cast<int>(m_suitLibelle.size())) m_suitLibelle.erase(m_suitLibelle.begin() + (r - 1));
    const int reste = m_lignes->NombreLignes();
    if (reste == 0) {
        // The selection is dropped before the boxes are emptied, as no row is left for them to
        // describe.
        m_lignes->SelectionnerLigne(-1);
        ViderEditionLigneEcriture();
        m_ajouterLigne->setFocus();
    } else {
        // The row that moved up is selected: deleting row 3 of 5 selects the new row 3, deleting
        // row 5 of 5 selects row 4.
        m_lignes->SelectionnerLigne(std::min(r, reste));
        ligneSelectionnee(std::min(r, reste));
        m_lignes->setFocus();
    }
    CalculerTotauxEcriture();
}

// ---- the pop-up menu of a row ----

void SaisieEcritures::menuLignes(const QPoint& position)
{
    // Prepares the shared menu for the selected row, shows it, then acts on the tag it returns.
    // Each entry is tested for null before use.
    if (!m_enSaisie) return;
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(m_ctx);
    QMenu* menu = f.menu(QStringLiteral("Saisie_Lignes"));
    if (!menu) return;
    const int r = m_lignes->LigneSelectionnee();
    const auto element = [&](const char* nom) { return f.element(QString::fromLatin1(nom)); };
    for (const char* nom : {"Modifier_Ligne", "Inserer_Ligne", "Supprimer_Ligne"})
        if (QAction* a = element(nom)) a->setEnabled(r >= 1);
    const QString info = m_infoComptable->text();
    const QString compteA = m_nomCompteA->text();
    const auto legende = [](const QString& debut, const QString& valeur) {
        return valeur.isEmpty() ? debut : debut + QStringLiteral(" « ") + valeur + QStringLiteral(" »");
    };
    if (QAction* a = element("Consulter_Le_Compte")) {
        // The information label serves as the test for a known account: without a text there is
        // nothing to consult.
        a->setEnabled(r >= 1 && !info.isEmpty());
        a->setText(legende(QStringLiteral("Consulter le compte"), r >= 1 ? info : QString()));
    }
    if (QAction* a = element("Solde_Du_Compte")) {
        a->setEnabled(r >= 1 && !info.isEmpty());
        a->setText(legende(QStringLiteral("Solde du compte"), r >= 1 ? info : QString()));
    }
    const bool analytique = r >= 1 && !compteA.isEmpty();
    // The separator is hidden along with the two analytic entries, so a line without an analytic
    // account shows no empty section.
    for (const char* nom : {"Barre2", "Consulter_Le_CompteA", "Solde_Du_CompteA"})
        if (QAction* a = element(nom)) {
            a->setVisible(analytique);
            a->setEnabled(analytique);
        }
    if (analytique) {
        if (QAction* a = element("Consulter_Le_CompteA")) a->setText(legende(QStringLiteral("Consulter le compte"), compteA));
        if (QAction* a = element("Solde_Du_CompteA")) a->setText(legende(QStringLiteral("Solde du compte"), compteA));
    }
    // Emptied before and after the menu, so that no earlier command remains when one of the
    // actions below runs. The returned tag is kept in its own string and survives the second
    // clearing.
    m_ctx.CommandeFeuille.clear();
    const std::string balise = s(f.afficher(menu, m_lignes->viewport()->mapToGlobal(position)));
    m_ctx.CommandeFeuille.clear();
    const auto ouvrirCompte = [&](int colonne, std::string_view fenetre) {
        // The account passes to the other window through CommandeFeuille, so it has to be set
        // before the window is opened. It is read from the grid cell: column 1 for the general
        // account, column 7 for the analytic one.
        m_ctx.CommandeFeuille = s(m_lignes->Texte(colonne, r));
        ouvrirFenetre(fenetre, DemandeFenetre{m_ctx, this});
    };
    // A tag that matches none of these branches does nothing.
    if (balise == BaliseCommande::Modifier) editerLigne();
    else if (balise == BaliseCommande::Inserer) insererLigne();
    else if (balise == BaliseCommande::Ajouter) ajouterLigne();
    else if (balise == BaliseCommande::Supprimer) supprimerLigne();
    else if (balise == BaliseCommande::C) ouvrirCompte(1, NomFenetre::Grand_LivreEcr);
    else if (balise == BaliseCommande::D) ouvrirCompte(1, NomFenetre::SoldesComptesGeneraux);
    else if (balise == BaliseCommande::B) ouvrirCompte(7, NomFenetre::Grand_LivreAEcr);
    else if (balise == BaliseCommande::SoldeCompteA) ouvrirCompte(7, NomFenetre::SoldesComptesAnalyses);
}
