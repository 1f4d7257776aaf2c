/*
 * Edits the reference lists in place: Combo1 picks a list, the grid shows its items, and the
 * Libelle field laid over the selected row writes into it as the user types. The grid is the
 * working copy: EnregistrerListe rewrites the whole file from it when m_listeModifiee is set. An
 * edit begins in ModifierLigne and ends in TerminerModification, which also saves; changing list
 * or closing saves as well. m_placement mutes the grid's signals while the code itself moves rows,
 * and the event filter routes the keys according to m_edition.
 */
#include "parties/ui/gestion_listes.h"

#include "common/texte.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "parties/listes_reference.h"
#include "platform/appel_noyau.h"
#include "platform/fermeture_par_le_programme.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "platform/outils_grille.h"
#include "storage/contexte.h"
#include "storage/passage.h"

#include <QAction>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kQuestionSupprimerElement = 144;
QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& t) { return t.toStdString(); }

} // namespace

GestionListes::GestionListes(Contexte& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("GestionListes"));
    setWindowTitle(QStringLiteral("Gestion des listes"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Held for the whole life of the window: the destructor gives it back, not closeEvent.
    DebuterSaisie(m_ctx, kSaisieDocument);

    auto* racine = new QVBoxLayout(this);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setAccessibleName(QStringLiteral("Liste à modifier"));
    for (const ListeReference& l : ListesReference()) Combo1->addItem(QString::fromUtf8(l.nom));
    racine->addWidget(Combo1);
    ListeLibelle = new Grille(this);
    ListeLibelle->setObjectName(QStringLiteral("ListeLibelle"));
    ListeLibelle->setAccessibleName(QStringLiteral("Libellés de la liste"));
    ListeLibelle->setTabKeyNavigation(false);
    ListeLibelle->DefinirEntete(QStringLiteral("Libelle"));
    racine->addWidget(ListeLibelle, 1);
    Libelle = new QLineEdit(ListeLibelle);
    Libelle->setObjectName(QStringLiteral("Libelle"));
    Libelle->setAccessibleName(QStringLiteral("Libellé"));
    Libelle->hide();
    auto* boutons1 = new QHBoxLayout;
    auto* boutons2 = new QHBoxLayout;
    const auto bouton = [&](QHBoxLayout* ligne, const QString& legende, const char* nom) {
        auto* b = new QPushButton(legende, this);
        b->setObjectName(QString::fromLatin1(nom));
        b->setAutoDefault(false);
        ligne->addWidget(b);
        return b;
    };
    Modifier = bouton(boutons1, QStringLiteral("&Modifier"), "Modifier");
    Ajouter = bouton(boutons1, QStringLiteral("&Ajouter (+)"), "Ajouter");
    Supprimer = bouton(boutons2, QStringLiteral("&Supprimer"), "Supprimer");
    Quitter = bouton(boutons2, QStringLiteral("&Valider et fermer"), "Quitter");
    racine->addLayout(boutons1);
    racine->addLayout(boutons2);
    // 3630 x 5520 twips, wider when the names of the lists ask for it; the
    // grid's column is then set from the grid's laid-out width.
    setFixedSize(QSize(PixelsDeTwips(3630), PixelsDeTwips(5520)).expandedTo(sizeHint()));
    racine->activate();

    connect(Combo1, &QComboBox::currentIndexChanged, this, &GestionListes::choisirListe);
    connect(Modifier, &QPushButton::clicked, this, &GestionListes::ModifierLigne);
    connect(Ajouter, &QPushButton::clicked, this, &GestionListes::AjouterLigne);
    connect(Supprimer, &QPushButton::clicked, this, &GestionListes::SupprimerLigne);
    connect(Quitter, &QPushButton::clicked, this, [this] {
        if (auto* sous = qobject_cast<QMdiSubWindow*>(parentWidget())) sous->close();
        else close();
    });
    // Each keystroke goes into the grid, the one place the saving reads. Outside an edit, a change
    // of the field's text must not reach the selected row.
    connect(Libelle, &QLineEdit::textChanged, this, [this](const QString& t) {
        const int r = ListeLibelle->LigneSelectionnee();
        if (m_edition && r >= 1) ListeLibelle->DefinirTexte(1, r, t);
    });
    connect(ListeLibelle, &Grille::doubleClicLigne, this, [this](int) { ModifierLigne(); });
    connect(ListeLibelle, &Grille::toucheLigne, this, [this](int touche, int) {
        if (m_edition) return;
        if (touche == Qt::Key_Space) ModifierLigne();
        else if (touche == Qt::Key_Delete) SupprimerLigne();
    });
    // Choosing another row ends the edit and saves; without an edit it just brings the buttons up
    // to date.
    connect(ListeLibelle, &Grille::ligneSelectionneeChangee, this, [this](int) {
        if (!m_placement) TerminerModification();
    });
    // When the layout changes, the field no longer lies over its cell, so the edit is ended.
    connect(ListeLibelle, &Grille::dispositionChangee, this, [this] {
        if (!m_placement && m_edition) TerminerModification();
    });
    connect(ListeLibelle, &Grille::boutonSouris, this, [this](Qt::MouseButton b, int, int, QPoint p) {
        if (b == Qt::RightButton && !m_edition) menu(p);
    });
    connect(ListeLibelle, &Grille::frappe, this, &GestionListes::frappe);
    ListeLibelle->DefinirRechercheAuClavier(false);
    installEventFilter(this);
    // The children are looked up now, so this has to come after all of them are created; a widget
    // added later would not have its keys filtered.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    // Combo1 took its first entry before the signal was connected, so the first list has to be
    // loaded by hand.
    choisirListe(0);
}

GestionListes::~GestionListes() { TerminerSaisie(m_ctx, kSaisieDocument); }

// The open edit and the pending changes are saved while m_rang still names the former list; after
// the assignment they would be written into the new list's file.
void GestionListes::choisirListe(int rang)
{
    TerminerModification();
    EnregistrerListe();
    if (rang < 0 || rang >= static_cast<int>(ListesReference().size())) return;
    m_rang = rang;
    const ListeReference& l = ListesReference()[std::size_t(rang)];
    Libelle->setMaxLength(l.longueurMax);
    m_majuscules = l.majuscules;
    ChargerListe();
}

void GestionListes::ChargerListe()
{
    std::vector<std::string> elements;
    // A list that could not be read is shown empty and cannot be edited: saved,
    // the empty grid would replace the file's items.
    m_listeIllisible =
        !appelerNoyau(this, m_ctx, [&] { return LireListe(m_ctx, ListesReference()[std::size_t(m_rang)].fichier, elements); });
    // Emptying and filling the grid may move the selection, which must not be taken for a choice
    // by the user.
    m_placement = true;
    ListeLibelle->Vider();
    ListeLibelle->SuspendreAffichage();
    for (const std::string& e : elements) ListeLibelle->AjouterLigne(q(e));
    ListeLibelle->ReprendreAffichage();
    ajusterColonne();
    m_placement = false;
    // Cleared before TerminerModification, which may save: the items just read are not to be
    // written back.
    m_listeModifiee = false;
    TerminerModification();
}

void GestionListes::ajusterColonne()
{
    // The grid's width less 350 twips, more when an item asks for it (the
    // grid then scrolls rather than cut it).
    const int largeur = std::max(300, static_cast<int>(TwipsDePixels(ListeLibelle->width())) - 350);
    ListeLibelle->DefinirLargeurColonne(1, std::max(largeur, ListeLibelle->LargeurContenuColonne(1)));
}

// Writes every row of the grid, in order, in place of the list's items. If the writing fails,
// m_listeModifiee stays set and the next call tries again.
void GestionListes::EnregistrerListe()
{
    if (!m_listeModifiee || m_rang < 0 || m_listeIllisible) return;
    std::vector<std::string> elements;
    for (int r = 1; r <= ListeLibelle->NombreLignes(); ++r) elements.push_back(s(ListeLibelle->Texte(1, r)));
    if (appelerNoyau(this, m_ctx, [&] { return EcrireListe(m_ctx, ListesReference()[std::size_t(m_rang)].fichier, elements); }))
        m_listeModifiee = false;
}

// Sets the buttons at each call, then ends the edit if there is one. Callers use it without an
// edit just to refresh the buttons; it then returns before the saving, except while m_premiereFin
// is still set.
void GestionListes::TerminerModification()
{
    Ajouter->setEnabled(!m_listeIllisible);
    Quitter->setEnabled(true);
    const bool selection = ListeLibelle->LigneSelectionnee() >= 1 && !m_listeIllisible;
    Supprimer->setEnabled(selection);
    Modifier->setEnabled(selection);
    Modifier->setDefault(selection);
    if (!m_edition && !m_premiereFin) return;
    m_premiereFin = false;
    m_edition = false;
    Libelle->hide();
    ListeLibelle->viewport()->update();
    EnregistrerListe();
}

void GestionListes::ModifierLigne()
{
    const int r = ListeLibelle->LigneSelectionnee();
    // A row out of view is refused, as the field has to be laid over its cell.
    if (m_edition || m_listeIllisible || r < 1 || r < ListeLibelle->PremiereLigneVisible() || r > ListeLibelle->DerniereLigneVisible()) return;
    for (QPushButton* b : {Modifier, Ajouter, Supprimer, Quitter}) b->setEnabled(false);
    // Done before m_edition is set: a layout signal raised by the new width would otherwise end
    // the edit at once.
    ajusterColonne();
    m_libelleInitial = ListeLibelle->Texte(1, r);
    m_edition = true;
    Libelle->setText(m_libelleInitial);
    Libelle->setGeometry(ListeLibelle->RectCellule(1, r));
    Libelle->show();
    Libelle->raise();
    Libelle->setFocus();
    Libelle->selectAll();
    // Set at the start, whatever the user types: an edit left with Escape also rewrites the file,
    // with the former text.
    m_listeModifiee = true;
}

void GestionListes::AjouterLigne()
{
    if (m_edition || m_listeIllisible) return;
    m_placement = true;
    const int r = ListeLibelle->AjouterLigne(QString());
    ListeLibelle->SelectionnerLigne(r);
    // The new row must be in view, or ModifierLigne would refuse it.
    ListeLibelle->scrollTo(ListeLibelle->model()->index(r - 1, 0), QAbstractItemView::PositionAtTop);
    m_placement = false;
    ModifierLigne();
    // An empty initial text marks the row as new: Escape then removes it instead of restoring it.
    m_libelleInitial.clear();
}

void GestionListes::SupprimerLigne()
{
    const int r = ListeLibelle->LigneSelectionnee();
    if (!m_edition && !m_listeIllisible && r >= 1) {
        const QString texte = q(droiteSansBlancs(s(ListeLibelle->Texte(1, r))));
        if (DemanderOuiNonMessage(this, m_ctx, kQuestionSupprimerElement, texte, {}, QMessageBox::Question, false)) {
            m_placement = true;
            ListeLibelle->SupprimerLigne(r);
            ListeLibelle->SelectionnerLigne(-1);
            m_placement = false;
            // TerminerModification returns before the saving here, as no edit is open; the
            // deletion is written at the end of the next edit, at a change of list or at closing.
            m_listeModifiee = true;
            TerminerModification();
        }
    }
    ListeLibelle->setFocus();
}

void GestionListes::frappe(QChar caractere)
{
    if (m_edition || ListeLibelle->NombreLignes() == 0) return;
    const QString cherche = QString(caractere).toUpper();
    const int n = ListeLibelle->NombreLignes();
    const int depart = std::max(0, ListeLibelle->LigneSelectionnee());
    for (int k = 1; k <= n; ++k) {
        // Goes round the list from the row after the selected one. With 5 rows and row 3 selected
        // it tries 4, 5, 1, 2 and stops at 3; with no selection depart is 0 and it tries 1 to 5.
        const int r = (depart + k - 1) % n + 1;
        if (r == depart) break;
        if (ListeLibelle->Texte(1, r).left(1).toUpper() == cherche) {
            ListeLibelle->SelectionnerLigne(r);
            return;
        }
    }
}

void GestionListes::menu(const QPoint& position)
{
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(m_ctx);
    QMenu* m = f.menu(QStringLiteral("Libelle_standard"));
    if (!m) return;
    const bool selection = ListeLibelle->LigneSelectionnee() >= 1;
    for (QAction* a : m->actions()) {
        const QString balise = a->data().toString();
        if (balise == QStringLiteral("<M>") || balise == QStringLiteral("<S>")) a->setEnabled(selection);
        if (balise == QStringLiteral("<A>")) a->setEnabled(!m_listeIllisible);
    }
    m_ctx.CommandeFeuille.clear();
    const QString balise = f.afficher(m, ListeLibelle->viewport()->mapToGlobal(position));
    // The menu belongs to Feuille_PopUpMenus and may serve again, so the actions disabled above
    // are all enabled once it has closed.
    for (QAction* a : m->actions()) a->setEnabled(true);
    // The choice is already in balise; no command is left behind for another window to take.
    m_ctx.CommandeFeuille.clear();
    if (balise == QStringLiteral("<M>")) ModifierLigne();
    else if (balise == QStringLiteral("<A>")) AjouterLigne();
    else if (balise == QStringLiteral("<S>")) SupprimerLigne();
}

bool GestionListes::eventFilter(QObject* objet, QEvent* evenement)
{
    if (evenement->type() != QEvent::KeyPress) return QWidget::eventFilter(objet, evenement);
    auto* k = static_cast<QKeyEvent*>(evenement);
    const int touche = k->key();
    if (m_edition) {
        if (touche == Qt::Key_Return || touche == Qt::Key_Enter) {
            const int r = ListeLibelle->LigneSelectionnee();
            m_placement = true;
            // An item left blank is removed rather than saved. m_placement keeps the removal from
            // ending the edit through the selection signal before the row is dealt with.
            if (r >= 1 && droiteSansBlancs(s(ListeLibelle->Texte(1, r))).empty()) {
                ListeLibelle->SupprimerLigne(r);
                ListeLibelle->SelectionnerLigne(-1);
            }
            m_placement = false;
            TerminerModification();
            ListeLibelle->setFocus();
            return true;
        }
        if (touche == Qt::Key_Escape) {
            const int r = ListeLibelle->LigneSelectionnee();
            m_placement = true;
            if (r >= 1) {
                // The typed text is already in the grid, so cancelling means writing the former
                // text back.
                ListeLibelle->DefinirTexte(1, r, m_libelleInitial);
                if (m_libelleInitial.isEmpty()) {
                    ListeLibelle->SupprimerLigne(r);
                    ListeLibelle->SelectionnerLigne(-1);
                }
            }
            m_placement = false;
            TerminerModification();
            ListeLibelle->setFocus();
            return true;
        }
        // In a list of capitals the key is sent again with its text raised: "é" goes back as "É".
        // The second event comes through this filter too, but its text is already in capitals, so
        // it goes on to the field and does not loop.
        if (objet == Libelle && m_majuscules && !k->text().isEmpty() && k->text() != k->text().toUpper()) {
            QKeyEvent majuscule(QEvent::KeyPress, touche, k->modifiers(), k->text().toUpper());
            QCoreApplication::sendEvent(Libelle, &majuscule);
            return true;
        }
        // The other keys belong to the field during an edit: Delete erases a character there, not
        // the row.
        return false;
    }
    // Plus counts on the numeric keypad alone; the one of the main keyboard remains an ordinary
    // character.
    if ((touche == Qt::Key_Insert || (touche == Qt::Key_Plus && k->modifiers().testFlag(Qt::KeypadModifier)))
        && Ajouter->isEnabled()) {
        AjouterLigne();
        return true;
    }
    if (touche == Qt::Key_Delete) {
        SupprimerLigne();
        return true;
    }
    if (EstCtrlK(*k)) {
        int code = touche;
        ExporterListe(m_ctx, *ListeLibelle, code, 1, Combo1->currentText(), true, false);
        return true;
    }
    if (touche == Qt::Key_Escape) {
        Quitter->click();
        return true;
    }
    return QWidget::eventFilter(objet, evenement);
}

void GestionListes::closeEvent(QCloseEvent* evenement)
{
    // The user ends the edit first; a close ordered by the program ends it itself.
    if (m_edition && !FermetureParLeProgramme(this)) {
        evenement->ignore();
        return;
    }
    TerminerModification();
    // Needed besides the line above, which does not save when no edit is open, for example after a
    // deletion.
    EnregistrerListe();
    evenement->accept();
}
