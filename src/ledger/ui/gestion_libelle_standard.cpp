/*
 * Edits the standard labels of accounting entries in a grid, by laying text boxes over the cells
 * of the selected row. The grid is the working copy: the boxes write into its cells at each
 * change, Enter and Escape end the edit, and the whole list is then sorted and sent to the core.
 * m_editionOuverte tells whether the boxes are open, m_placementEnCours has the grid's signals
 * ignored while the code itself moves rows or columns, m_lu bars editing and saving a list that
 * could not be read, and m_modifie marks changes still to be stored.
 */
#include "ledger/ui/gestion_libelle_standard.h"
#include "platform/controles_saisie.h"
#include "platform/fenetre_fille.h"
#include "platform/fermeture_par_le_programme.h"
#include "platform/taille_minimale.h"

#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "common/texte.h"
#include "ledger/libelles_standards.h"
#include "ledger/ui/saisie_ecritures.h"
#include "platform/appel_noyau.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "platform/outils_grille.h"
#include "storage/passage.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/recherche_par_touche.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kMsgFenetreLibelles = 60;     // HP2: status text of the window
constexpr int kQuestionSupprimerLibelle = 143;
const QString kCle = QStringLiteral("LibelleStd");

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& t) { return t.toStdString(); }


}  // namespace

GestionLibelleStandard::GestionLibelleStandard(Contexte& ctx, QWidget* parent)
    : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("GestionLibelleStandard"));
    setWindowTitle(QStringLiteral("Saisie des libellés standards d'écritures"));
    construire();
    // As high as the main window's client area; wide enough for a label of
    // the 45 characters a label may hold beside the six account and reference
    // columns.
    const int libelle = static_cast<int>(TwipsDePixels(m_liste->fontMetrics().horizontalAdvance(QString(45, QLatin1Char('E')))));
    // In twips: 6600 covers the columns after the label, 3 x 1100 + 3 x 1000 = 6300 in
    // AjusterColonnesLibelles(), and 300 more.
    const int largeur = 6600 + libelle + static_cast<int>(TwipsDePixels(40));
    resize(PixelsTwips(largeur), height());
    DefinirTailleFenetre(this, {largeur, 0, 0, 0, false, true});
    ChargerLibellesStandards();
    // The filter goes on after construire(), on the window and on every widget inside it, so that
    // Enter, Escape, "+" and Ctrl+K are seen wherever the focus is. A widget added later would
    // need its own call.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

GestionLibelleStandard::~GestionLibelleStandard() = default;

void GestionLibelleStandard::construire()
{
    const QIcon chercher = Feuille_PopUpMenus::charger(m_ctx).icone(QStringLiteral("Chercher"));
    auto* racine = new QVBoxLayout(this);
    m_liste = new Grille(this);
    m_liste->setObjectName(QStringLiteral("ListeLibelle"));
    m_liste->setAccessibleName(QStringLiteral("Libellés standards"));
    m_liste->setTabKeyNavigation(false);
    m_liste->DefinirEntete(QStringLiteral(
        "Libellé\tCpt.G.(1)\tRef.Ext.(1)\tCpt.G.(2)\tRef.Ext.(2)\tCpt.G.(3)\tRef.Ext.(3)"));
    m_liste->DefinirCleColonne(1, kCle);
    racine->addWidget(m_liste, 1);
    m_infoComptable = new QLabel(this);
    m_infoComptable->setObjectName(QStringLiteral("InfoComptable"));
    m_infoComptable->setAccessibleName(QStringLiteral("Compte saisi"));
    m_infoComptable->setStyleSheet(QStringLiteral("background-color: #FFEABA"));
    racine->addWidget(m_infoComptable);
    auto* boutons = new QHBoxLayout;
    const auto bouton = [&](const QString& legende, const char* nom) {
        auto* b = new QPushButton(legende, this);
        b->setObjectName(QString::fromLatin1(nom));
        b->setAutoDefault(false);
        boutons->addWidget(b);
        return b;
    };
    m_ajouter = bouton(QStringLiteral("&Ajouter (+)"), "Ajouter");
    m_modifier = bouton(QStringLiteral("&Modifier"), "Modifier");
    m_supprimer = bouton(QStringLiteral("&Supprimer"), "Supprimer");
    boutons->addStretch();
    m_quitter = bouton(QStringLiteral("Fermer"), "Quitter");
    racine->addLayout(boutons);

    const auto boite = [&](const char* nom, int longueur, const QString& accessible) {
        // Children of the grid, so their geometry is in its coordinates; they stay hidden until an
        // edit opens.
        auto* z = new QLineEdit(m_liste);
        z->setObjectName(QString::fromLatin1(nom));
        z->setMaxLength(longueur);
        z->setAccessibleName(accessible);
        z->hide();
        return z;
    };
    m_libelle = boite("Libelle", 45, QStringLiteral("Libellé"));
    m_libelle->setToolTip(QStringLiteral("Motif de l'écriture"));
    for (std::size_t i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        m_comptes[i] = boite("LeCompteG", 8, QStringLiteral("Compte général ") + n);
        m_comptes[i]->setValidator(new ValidateurMajuscules(m_comptes[i]));
        m_comptes[i]->setStyleSheet(QStringLiteral("background-color: #FFEABA"));
        m_interroComptes[i] = new QToolButton(m_liste);
        m_interroComptes[i]->setObjectName(QStringLiteral("InterroCompteG"));
        m_interroComptes[i]->setIcon(chercher);
        m_interroComptes[i]->setFocusPolicy(Qt::NoFocus);
        m_interroComptes[i]->setAccessibleName(QStringLiteral("Rechercher le compte ") + n);
        m_interroComptes[i]->hide();
        m_references[i] = boite("RefExterne", 8, QStringLiteral("Référence externe ") + n);
        m_references[i]->setValidator(new ValidateurMajuscules(m_references[i]));
        m_references[i]->setToolTip(QStringLiteral("Nom abrégé du fournisseur..."));
    }
    const std::array<QLineEdit*, 7> ordre = boites();
    for (std::size_t i = 0; i + 1 < ordre.size(); ++i) setTabOrder(ordre[i], ordre[i + 1]);

    // Every box writes into its cell as it changes.
    for (std::size_t i = 0; i < ordre.size(); ++i)
        connect(ordre[i], &QLineEdit::textChanged, this, [this, i](const QString& texte) {
            // Box i belongs to column i + 1. OuvrirEditionLibelleStandard() fills the boxes before
            // it sets m_editionOuverte, so that filling does not write back into the grid.
            const int r = m_liste->LigneSelectionnee();
            if (m_editionOuverte && r >= 1) m_liste->DefinirTexte(static_cast<int>(i) + 1, r, texte);
        });
    for (std::size_t i = 0; i < 3; ++i) {
        connect(m_comptes[i], &QLineEdit::textChanged, this,
                [this](const QString& texte) { montrerCompte(texte, false); });
        connect(m_interroComptes[i], &QToolButton::clicked, this, [this, i] {
            RechercherPourChamp(m_ctx, m_comptes[i], kToucheComptesG, kRechercheComptesDetail);
        });
    }
    connect(m_ajouter, &QPushButton::clicked, this, &GestionLibelleStandard::ajouter);
    connect(m_modifier, &QPushButton::clicked, this, &GestionLibelleStandard::OuvrirEditionLibelleStandard);
    connect(m_supprimer, &QPushButton::clicked, this, &GestionLibelleStandard::supprimer);
    connect(m_quitter, &QPushButton::clicked, this, [this] {
        // Inside an MDI frame it is the frame that must go; closing it passes through closeEvent()
        // here too.
        if (QWidget* fenetre = parentWidget(); fenetre && fenetre->inherits("QMdiSubWindow")) fenetre->close();
        else close();
    });
    connect(m_liste, &Grille::doubleClicLigne, this, [this](int) { OuvrirEditionLibelleStandard(); });
    connect(m_liste, &Grille::clicCellule, this, [this](int colonne, int) { m_colonneFocus = colonne; });
    connect(m_liste, &Grille::toucheLigne, this, [this](int touche, int) {
        if (m_editionOuverte) return;
        if (touche == Qt::Key_Space) OuvrirEditionLibelleStandard();
        else if (touche == Qt::Key_Delete) supprimer();
    });
    // Moving to another row ends the edit; moves made by the code itself run under
    // m_placementEnCours and pass by.
    connect(m_liste, &Grille::ligneSelectionneeChangee, this, [this](int) {
        if (m_editionOuverte && !m_placementEnCours) FermerEditionLibelleStandard();
    });
    // When the layout changes, the open boxes no longer match their cells, so the edit closes.
    connect(m_liste, &Grille::dispositionChangee, this, [this] {
        if (m_editionOuverte && !m_placementEnCours) FermerEditionLibelleStandard();
    });
    connect(m_liste, &Grille::boutonSouris, this, [this](Qt::MouseButton b, int, int, QPoint position) {
        if (b == Qt::RightButton && !m_editionOuverte) menu(position);
    });
}

// In column order: index i stands for grid column i + 1, so index 3 is the second account, column
// 4. The tab order, the placing and m_avant all depend on it.
std::array<QLineEdit*, 7> GestionLibelleStandard::boites() const
{
    return {m_libelle, m_comptes[0], m_references[0], m_comptes[1], m_references[1], m_comptes[2], m_references[2]};
}

void GestionLibelleStandard::AjusterColonnesLibelles()
{
    const double largeur = TwipsDePixels(m_liste->viewport()->width());
    // In twips. The label takes what the other six columns leave, but at least 1500 and at least
    // its longest text: a viewport of 12000 gives 5400, one of 7000 gives 1500, both unless the
    // content is wider.
    m_liste->DefinirLargeurColonne(1, std::max({1500, static_cast<int>(largeur - 6600), m_liste->LargeurContenuColonne(1)}));
    for (int c = 2; c <= 7; ++c) m_liste->DefinirLargeurColonne(c, c % 2 == 0 ? 1100 : 1000);
}

void GestionLibelleStandard::ChargerLibellesStandards()
{
    std::vector<Enr_LibelleStandard> libelles;
    // A failed read leaves m_lu false, which keeps the add, edit and delete buttons off and makes
    // the save return early, so the stored list is not overwritten by an incomplete one.
    m_lu = appelerNoyau(this, m_ctx, [&] { return LireLibellesStandards(m_ctx, libelles); });
    m_liste->SuspendreAffichage();
    for (const Enr_LibelleStandard& l : libelles) {
        QStringList cellules{q(droiteSansBlancs(l.Libelle))};
        for (std::size_t j = 0; j < 3; ++j) {
            cellules << q(droiteSansBlancs(l.Comptes[j])) << q(droiteSansBlancs(l.References[j]));
        }
        m_liste->AjouterLigne(cellules.join(QLatin1Char('\t')));
    }
    m_liste->ReprendreAffichage();
    if (m_liste->NombreLignes() > 0) m_liste->SelectionnerLigne(1);
    m_liste->TrierSur(kCle);
    AjusterColonnesLibelles();
    FermerEditionLibelleStandard();
}

void GestionLibelleStandard::FermerEditionLibelleStandard()
{
    m_ajouter->setEnabled(m_lu);
    m_ajouter->setDefault(true);
    m_quitter->setEnabled(true);
    const bool selection = m_lu && m_liste->LigneSelectionnee() >= 1;
    m_supprimer->setEnabled(selection);
    m_modifier->setEnabled(selection);
    if (selection) m_modifier->setDefault(true);
    // With no edit open the work stops here once the window has been set up. supprimer() comes
    // this way too: its change stays marked in m_modifie until the next edit closes or
    // closeEvent() saves.
    if (!m_editionOuverte && m_affichee) return;
    m_affichee = true;
    m_editionOuverte = false;
    m_colonneFocus = 1;
    for (QLineEdit* z : boites()) z->hide();
    for (QToolButton* b : m_interroComptes) b->hide();
    // Sorting moves the rows: keep the edited one selected.
    const int r = m_liste->LigneSelectionnee();
    const QString ligne = r >= 1 ? m_liste->TexteLigne(r) : QString();
    m_placementEnCours = true;
    m_liste->TrierSur(kCle);
    // The row is found again by its full text. Two identical rows are interchangeable, so the
    // first match will do; with no row selected the search is skipped.
    for (int i = 1; r >= 1 && i <= m_liste->NombreLignes(); ++i)
        if (m_liste->TexteLigne(i) == ligne) {
            m_liste->SelectionnerLigne(i);
            break;
        }
    m_placementEnCours = false;
    // Saved after the sort, so the stored order is that of the grid.
    EnregistrerLibellesStandards();
}

void GestionLibelleStandard::placerEditeur()
{
    const int r = m_liste->LigneSelectionnee();
    const std::array<QLineEdit*, 7> z = boites();
    for (int c = 1; c <= 7; ++c) {
        QRect rect = m_liste->RectCellule(c, r);
        if (c % 2 == 0) {
            QToolButton* loupe = m_interroComptes[std::size_t(c / 2 - 1)];
            const int cote = rect.height();
            // The magnifier is a square at the right end of the account cell and the box takes the
            // rest. For a cell at x 100, 80 wide and 20 high, right() is 179, so the button starts
            // at 160 and the box keeps 60.
            loupe->setGeometry(rect.right() - cote + 1, rect.top(), cote, cote);
            rect.setWidth(rect.width() - cote);
        }
        z[std::size_t(c - 1)]->setGeometry(rect);
    }
}

void GestionLibelleStandard::OuvrirEditionLibelleStandard()
{
    const int r = m_liste->LigneSelectionnee();
    // The boxes are laid over the row's cells, so a row scrolled out of view cannot be edited.
    if (!m_lu || r < 1 || r < m_liste->PremiereLigneVisible() || r > m_liste->DerniereLigneVisible()) return;
    for (QPushButton* b : {m_modifier, m_ajouter, m_supprimer, m_quitter}) b->setEnabled(false);
    m_placementEnCours = true;
    AjusterColonnesLibelles();
    const std::array<QLineEdit*, 7> z = boites();
    for (int c = 1; c <= 7; ++c) {
        m_avant[std::size_t(c - 1)] = m_liste->Texte(c, r);
        z[std::size_t(c - 1)]->setText(m_avant[std::size_t(c - 1)]);
    }
    placerEditeur();
    for (QLineEdit* b : z) {
        b->show();
        b->raise();
    }
    for (QToolButton* b : m_interroComptes) {
        b->show();
        b->raise();
    }
    m_placementEnCours = false;
    // Set after the boxes are filled and placed: from here on typing reaches the grid, and a
    // change of row or layout closes the edit.
    m_editionOuverte = true;
    m_libelle->setFocus();
    if (m_colonneFocus >= 2 && m_colonneFocus <= 7) z[std::size_t(m_colonneFocus - 1)]->setFocus();
    // Opening counts as a change: the list is written again when the edit closes, even after
    // Escape.
    m_modifie = true;
}

// Writes the whole list, rebuilt from the grid, not the edited row alone. After a failure
// m_modifie stays set, so the next edit closed or closeEvent() tries again.
void GestionLibelleStandard::EnregistrerLibellesStandards()
{
    if (!m_modifie || !m_lu) return;
    std::vector<Enr_LibelleStandard> libelles;
    for (int r = 1; r <= m_liste->NombreLignes(); ++r) {
        Enr_LibelleStandard l;
        l.Libelle = s(m_liste->Texte(1, r));
        for (std::size_t j = 0; j < 3; ++j) {
            l.Comptes[j] = s(m_liste->Texte(static_cast<int>(2 * j + 2), r).left(8));
            l.References[j] = s(m_liste->Texte(static_cast<int>(2 * j + 3), r).left(8));
        }
        libelles.push_back(std::move(l));
    }
    if (!appelerNoyau(this, m_ctx, [&] { return ::EnregistrerLibellesStandards(m_ctx, libelles); })) return;
    m_modifie = false;
    SaisieEcritures::RechargerLibellesOuverts();
}

void GestionLibelleStandard::ajouter()
{
    if (m_editionOuverte || !m_lu) return;
    m_avant.fill(QString());
    const int r = m_liste->AjouterLigne(QStringLiteral("\t\t\t\t\t\t"));
    m_placementEnCours = true;
    m_liste->SelectionnerLigne(r);
    // Grid rows count from 1, model rows from 0. The new row is brought into view because
    // OuvrirEditionLibelleStandard() refuses one that is not visible.
    m_liste->scrollTo(m_liste->model()->index(r - 1, 0), QAbstractItemView::PositionAtTop);
    m_placementEnCours = false;
    m_colonneFocus = 1;
    OuvrirEditionLibelleStandard();
}

void GestionLibelleStandard::supprimer()
{
    const int r = m_liste->LigneSelectionnee();
    if (r >= 1) {
        const QString libelle = q(droiteSansBlancs(s(m_liste->Texte(1, r))));
        if (DemanderOuiNonMessage(this, m_ctx, kQuestionSupprimerLibelle, libelle, {}, QMessageBox::Question, false)) {
            m_liste->SelectionnerLigne(-1);
            m_liste->SupprimerLigne(r);
            m_modifie = true;
            FermerEditionLibelleStandard();
        }
    }
    m_liste->setFocus();
}

void GestionLibelleStandard::validerEdition()
{
    const int r = m_liste->LigneSelectionnee();
    // The text is already in the grid, so accepting only has to drop a row whose label is blank;
    // clearing a label thus deletes its row.
    if (r >= 1 && droiteSansBlancs(s(m_liste->Texte(1, r))).empty()) {
        // The edit is still open here; without this flag, the change of selection would close it
        // halfway through the removal.
        m_placementEnCours = true;
        m_liste->SupprimerLigne(r);
        m_liste->SelectionnerLigne(-1);
        m_placementEnCours = false;
    }
    FermerEditionLibelleStandard();
    m_liste->setFocus();
}

void GestionLibelleStandard::annulerEdition()
{
    const int r = m_liste->LigneSelectionnee();
    m_placementEnCours = true;
    if (r >= 1) {
        // Writes back the texts kept at opening. An empty former label marks a row just added by
        // ajouter(), which is removed rather than left blank.
        for (int c = 1; c <= 7; ++c) m_liste->DefinirTexte(c, r, m_avant[std::size_t(c - 1)]);
        if (m_avant[0].isEmpty()) {
            m_liste->SupprimerLigne(r);
            m_liste->SelectionnerLigne(-1);
        }
    }
    m_placementEnCours = false;
    FermerEditionLibelleStandard();
    m_liste->setFocus();
}

void GestionLibelleStandard::menu(const QPoint& position)
{
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(m_ctx);
    QMenu* m = f.menu(QStringLiteral("Libelle_standard"));
    // Each item edits the list: none for a list that could not be read.
    if (!m || !m_lu) return;
    const bool selection = m_liste->LigneSelectionnee() >= 1;
    for (QAction* a : m->actions())
        if (a->data().toString() == QStringLiteral("<M>") || a->data().toString() == QStringLiteral("<S>"))
            a->setEnabled(selection);
    m_ctx.CommandeFeuille.clear();
    const QString balise = f.afficher(m, m_liste->viewport()->mapToGlobal(position));
    // The menu is shared, so the items switched off for want of a selection are switched on again
    // once it closes, before the choice is carried out.
    for (QAction* a : m->actions()) a->setEnabled(true);
    if (balise == QStringLiteral("<A>")) ajouter();
    else if (balise == QStringLiteral("<M>")) OuvrirEditionLibelleStandard();
    else if (balise == QStringLiteral("<S>")) supprimer();
    m_ctx.CommandeFeuille.clear();
}

// Shows the account of the text under the grid, on typing and on entering a box; `focus` tells the
// two apart for lireAuChangement(). A failed read empties the line, so the previous account does
// not stay on show.
void GestionLibelleStandard::montrerCompte(const QString& texte, bool focus)
{
    CompteGSaisi compte;
    const auto lire = [&] { return LireCompteGSaisi(m_ctx, s(texte), compte); };
    const bool lu = lireAuChangement(this, m_ctx, lire, !focus);
    m_infoComptable->setText(lu ? q(compte.texte) : QString());
}

bool GestionLibelleStandard::eventFilter(QObject* objet, QEvent* evenement)
{
    if (evenement->type() == QEvent::FocusIn) {
        // setText() on a reference passes through textChanged, so the copy lands in the grid as
        // well: with "DUP" in slot 1, entering the empty slot 2 during an edit writes "DUP" in
        // column 5.
        for (std::size_t i = 0; i < 3; ++i) {
            if (objet == m_comptes[i]) montrerCompte(m_comptes[i]->text(), true);
            // An empty reference takes the one of the slot before.
            if (i > 0 && objet == m_references[i] && m_references[i]->isVisible() && m_references[i]->text().isEmpty())
                m_references[i]->setText(m_references[i - 1]->text());
        }
        // Queued, because the mouse press that gave the focus is handled after it and would undo
        // the selection.
        if (auto* z = qobject_cast<QLineEdit*>(objet))
            QMetaObject::invokeMethod(z, &QLineEdit::selectAll, Qt::QueuedConnection);
        return false;
    }
    if (evenement->type() != QEvent::KeyPress) return false;
    auto* touche = static_cast<QKeyEvent*>(evenement);
    const int k = touche->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        if (m_editionOuverte) validerEdition();
        return true;
    }
    if (k == Qt::Key_Escape) {
        // Escape first closes the in-place editor, then acts as the cancel button.
        if (m_editionOuverte) annulerEdition();
        else m_quitter->click();
        return true;
    }
    // During an edit the remaining keys belong to the box: "+" is then a character of the label.
    if (m_editionOuverte) return false;
    if (touche->text() == QStringLiteral("+") && m_ajouter->isEnabled()) {
        ajouter();
        return true;
    }
    if (EstCtrlK(*touche)) {
        int code = k;
        ExporterListe(m_ctx, *m_liste, code, 7, QStringLiteral("Libellés standards"), true, false);
        return true;
    }
    return false;
}

void GestionLibelleStandard::changeEvent(QEvent* evenement)
{
    QWidget::changeEvent(evenement);
    if (evenement->type() == QEvent::ActivationChange)
        emit texteBarreEtat(isActiveWindow() ? TexteMessageQ(m_ctx, kMsgFenetreLibelles) : QString());
}

void GestionLibelleStandard::closeEvent(QCloseEvent* evenement)
{
    // The user closes the edit first; a close ordered by the program closes
    // it itself, as Enter does, so that the row typed is saved.
    if (m_editionOuverte && !FermetureParLeProgramme(this)) {
        evenement->ignore();
        return;
    }
    if (m_editionOuverte) validerEdition();
    // Still needed after validerEdition(): it stores a deletion made with no edit open, and tries
    // again after a save that failed.
    EnregistrerLibellesStandards();
    emit texteBarreEtat(QString());
    evenement->accept();
}
