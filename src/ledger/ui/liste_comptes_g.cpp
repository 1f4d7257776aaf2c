/*
 * Shows the general accounts of one class at a time, in a browsing window and in a picker dialog
 * that share grid layout, class radio buttons and letter search. Both read the whole chart, walk
 * it through the context's order table and keep the accounts whose number begins with the class
 * digit. The window hands an account to other windows through CommandeFeuille. The picker leaves
 * its answer in CodeChoisi and can also list the reference chart, from which a chosen account is
 * created in the dossier before the dialog is accepted. Class changes made by code are silent, so
 * each one fills the grid once.
 */
#include "ledger/ui/liste_comptes_g.h"

#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "common/durabilite.h"
#include "common/texte.h"
#include "ledger/plan_reference.h"
#include "ledger/ui/fenetres_plan.h"
#include "platform/fenetre_fille.h"
#include "platform/appel_noyau.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "platform/outils_grille.h"
#include "storage/passage.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/passage_fenetres.h"
#include "platform/taille_minimale.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace {


const QColor kRougeFonce(139, 0, 0);


// A letter typed on the list: the next row whose label begins with it, wrapping.
void allerALettre(Grille& g, QChar c)
{
    // Rows count from 1. With n = 5 and row 3 selected, the rows tried are 4, 5, 1, 2, then 3
    // itself; with no selection the search starts at row 1.
    const int n = g.NombreLignes();
    if (n == 0) return;
    const QString lettre = QString(c).toUpper();
    const int depart = std::max(g.LigneSelectionnee(), 0);
    for (int k = 1; k <= n; ++k) {
        const int l = (depart + k - 1) % n + 1;
        if (g.Texte(2, l).toUpper().startsWith(lettre)) {
            g.SelectionnerLigne(l);
            return;
        }
    }
}

} // namespace

// The picker asks for the two extra columns: hidden column 8 carries the whole account number that
// choisir reads back, since column 1 may show a shorter one. Both windows rely on columns 1 to 7
// having the same meaning.
void PreparerGrilleComptes(Grille& g, bool avecNumero)
{
    g.DefinirNombreColonnes(avecNumero ? 9 : 7);
    g.DefinirEntete(avecNumero ? "N°\tLibellé\tDébit\tCrédit\tCode appel\tSc\tDC\tNumero Compte\t"
                               : "N°\tLibellé\tDébit\tCrédit\tCode appel\tSc\tDC");
    const int largeurs[7] = {950, 4000, 550, 550, 1000, 300, 300};
    for (int c = 1; c <= 7; ++c) g.DefinirLargeurColonne(c, largeurs[c - 1]);
    if (avecNumero) {
        g.MasquerColonne(8);
        g.MasquerColonne(9);
        g.DefinirCleColonne(8, "Numero");
    }
    // The grid's own keyboard search is off because the windows use typed keys themselves: letters
    // go to allerALettre, digits 1 to 9 change the class.
    g.DefinirRechercheAuClavier(false);
    g.setAccessibleName("Comptes généraux");
}

ChoixClasse::ChoixClasse(QWidget* parent) : QWidget(parent)
{
    auto* boite = new QGroupBox("Classe", this);
    auto* l = new QVBoxLayout(boite);
    for (int i = 0; i < 9; ++i) {
        LaClasse[i] = new QRadioButton(QString::number(i + 1), boite);
        LaClasse[i]->setObjectName(QString("LaClasse_%1").arg(i));
        LaClasse[i]->setAccessibleName(QString("Classe %1").arg(i + 1));
        l->addWidget(LaClasse[i]);
        // A change of class toggles two buttons, the one released and the one pressed; only the
        // pressed one is reported, so listeners hear a single class, numbered from 1.
        connect(LaClasse[i], &QRadioButton::toggled, this, [this, i](bool coche) {
            if (coche) emit classeChoisie(i + 1);
        });
    }
    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->addWidget(boite);
}

// Shows a class without announcing it: the blocker silences this widget's classeChoisie, not the
// buttons, so callers that fill their own grid are not called back. Class 3 checks LaClasse[2]; a
// class outside 1 to 9 changes nothing.
void ChoixClasse::definir(int classe)
{
    if (classe < 1 || classe > 9) return;
    const QSignalBlocker bloque(this);
    LaClasse[classe - 1]->setChecked(true);
}

// ---------------------------------------------------------------- list

ListeDesComptesG::ListeDesComptesG(Contexte& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName("ListeDesComptesG");
    setWindowTitle("Liste des comptes généraux");
    ListeComptes = new Grille(this);
    ListeComptes->setObjectName("ListeComptes");
    PreparerGrilleComptes(*ListeComptes, false);
    // Key presses go to the focused grid first; the filter lets the window take Ctrl+K and the
    // class digits before the grid does.
    ListeComptes->installEventFilter(this);
    Classes = new ChoixClasse(this);
    Imprimer = new QPushButton("&Imprimer", this);
    Imprimer->setObjectName("Imprimer");
    Imprimer->setToolTip("Aperçu avant impression / Impression");
    Sortie = new QPushButton("Fermer", this);
    Sortie->setObjectName("Sortie");

    auto* cadre = new QVBoxLayout;
    cadre->addWidget(Classes);
    cadre->addStretch();
    cadre->addWidget(Imprimer);
    cadre->addWidget(Sortie);
    auto* principal = new QHBoxLayout(this);
    principal->addWidget(ListeComptes, 1);
    principal->addLayout(cadre);

    connect(Classes, &ChoixClasse::classeChoisie, this, &ListeDesComptesG::afficherClasse);
    connect(ListeComptes, &Grille::dispositionChangee, this, [this] { AjusterColonneLibelle(*ListeComptes); });
    connect(ListeComptes, &Grille::doubleClicLigne, this, &ListeDesComptesG::consulter);
    LiensCommeDoubleClic(*ListeComptes);
    EntreeCommeDoubleClic(*this, *ListeComptes);
    connect(ListeComptes, &Grille::boutonSouris, this, [this](Qt::MouseButton b, int ligne, int, QPoint p) {
        if (b == Qt::RightButton) menuContextuel(ligne, p);
    });
    connect(ListeComptes, &Grille::frappe, this, [this](QChar c) {
        if (c.isLetter()) allerALettre(*ListeComptes, c);
    });
    connect(Imprimer, &QPushButton::clicked, this, &ListeDesComptesG::imprimer);
    connect(Sortie, &QPushButton::clicked, this, &ListeDesComptesG::close);
    // As high as the main window's client area; never below 8000 x 5500 twips.
    DefinirTailleFenetre(this, {9000, 0, 8000, 5500, false, true});
    DefinirBoutonAnnuler(this, Sortie);
    // Comes last because it uses the grid and the class buttons, and gives the window its first
    // content.
    afficherClasse(1);
}

// Reached from the radio buttons, the digit keys and the constructor. The class is remembered for
// printing and for the export title, and the buttons are set silently so that the call does not
// come back here.
void ListeDesComptesG::afficherClasse(int classe)
{
    m_classe = classe;
    Classes->definir(classe);
    ListeComptes->SuspendreAffichage();
    ListeComptes->Vider();
    // A chart that cannot be read is said, never listed without its accounts.
    std::vector<Enr_CompteGeneral> plan;
    // On failure the plan is emptied, so the bounds test below rejects every index and the grid
    // stays blank.
    if (!appelerNoyau(this, m_ctx, [&] { return LirePlanComptable(m_ctx, plan); })) plan.clear();
    const char chiffre = static_cast<char>('0' + classe);
    for (int k = 1; k <= m_ctx.NombreComptesG; ++k) {
        // The order table is read from index 1 and holds record numbers that also start at 1,
        // hence plan[i - 1]. Entries below 1 or beyond the records read are skipped.
        const int16_t i = m_ctx.OrdreComptesG[std::size_t(k)];
        if (i < 1 || std::size_t(i) > plan.size()) continue;
        const Enr_CompteGeneral& c = plan[std::size_t(i - 1)];
        // The class is the first decimal digit whatever the length: 41 and 41100000 both belong to
        // class 4, so total accounts are listed with their details.
        if (c.Numero <= 0 || std::to_string(c.Numero)[0] != chiffre) continue;
        AjouterLigneCompte(m_ctx, *ListeComptes, c, true);
        // 10000000 is the smallest eight-digit number: only detail accounts get a link, and
        // consulter and the context menu use that link to tell them from totals.
        if (c.Numero >= 10000000) FormaterLien(*ListeComptes, 1);
    }
    ListeComptes->ReprendreAffichage();
}

void ListeDesComptesG::consulter(int ligne)
{
    if (ligne < 1 || !ListeComptes->EstLien(1, ligne)) return;   // class and total rows do nothing
    // The opened window receives the account through CommandeFeuille, so it must be set before the
    // call.
    m_ctx.CommandeFeuille = ListeComptes->Texte(1, ligne).toStdString();
    ouvrirFenetre(NomFenetre::Grand_LivreEcr, DemandeFenetre{m_ctx, this});
}

void ListeDesComptesG::menuContextuel(int ligne, QPoint position)
{
    if (ligne < 1) return;
    Feuille_PopUpMenus& menus = Feuille_PopUpMenus::charger(m_ctx);
    m_ctx.CommandeFeuille.clear();
    QAction* consulter = menus.element("Consulter_Compte");
    QAction* soldes = menus.element("Soldes_Compte");
    const QString libelle = ListeComptes->Texte(2, ligne);
    if (consulter) {
        // A total row cannot be consulted, but its balance entry stays available.
        consulter->setEnabled(ListeComptes->EstLien(1, ligne));
        consulter->setText("Consulter le compte « " + libelle + " »");
    }
    if (soldes) soldes->setText("Solde du compte « " + libelle + " »");
    const QString balise = menus.afficher(menus.menu("Les_Comptes"), ListeComptes->mapToGlobal(position));
    menus.ReinitialiserMenusContextuels();
    // Set only once the menu has returned its tag, and cleared again when neither entry was
    // chosen, so that no later window picks up an account nobody asked for.
    m_ctx.CommandeFeuille = ListeComptes->Texte(1, ligne).toStdString();
    if (balise == "<C>") ouvrirFenetre(NomFenetre::Grand_LivreEcr, DemandeFenetre{m_ctx, this});
    else if (balise == "<S>") ouvrirFenetre(NomFenetre::SoldesComptesGeneraux, DemandeFenetre{m_ctx, this});
    else m_ctx.CommandeFeuille.clear();
}

void ListeDesComptesG::imprimer()
{
    // Bounds the print to the displayed class: class 4 gives 40000000 to 49999999.
    const QString c = QString::number(m_classe);
    OuvrirImpressionPlanComptable(m_ctx, this, c + "0000000", c + "9999999");
}

void ListeDesComptesG::keyPressEvent(QKeyEvent* e)
{
    // Handles digits typed while the focus is outside the grid; those typed in the grid are
    // consumed by the event filter.
    if (e->key() >= Qt::Key_1 && e->key() <= Qt::Key_9 && e->modifiers() == Qt::NoModifier) {
        afficherClasse(e->key() - Qt::Key_0);
        return;
    }
    QWidget::keyPressEvent(e);
}

bool ListeDesComptesG::eventFilter(QObject* objet, QEvent* e)
{
    if (objet == ListeComptes && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (EstCtrlK(*k)) {
            int touche = k->key();
            ExporterListe(m_ctx, *ListeComptes, touche, 7, "Plan comptable - Classe " + QString::number(m_classe),
                          true, false);
            // Returning true stops the key here, so the grid does not act on it as well.
            return true;
        }
        if (k->key() >= Qt::Key_1 && k->key() <= Qt::Key_9 && k->modifiers() == Qt::NoModifier) {
            afficherClasse(k->key() - Qt::Key_0);
            return true;
        }
    }
    return QWidget::eventFilter(objet, e);
}

void ListeDesComptesG::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    ImposerTailleMinimale(this, 8000, 5500);
}

void ListeDesComptesG::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Only a window for which HorsZoneMdi holds reports its activation here; showEvent installs
    // the callback that reports it otherwise.
    if (e->type() == QEvent::ActivationChange && HorsZoneMdi(this)) IndiquerStatut(m_ctx, 56, isActiveWindow());
}

void ListeDesComptesG::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    SuivreActivation(this, [this](bool actif) { IndiquerStatut(m_ctx, 56, actif); });
}

void ListeDesComptesG::closeEvent(QCloseEvent* e)
{
    // Turned off explicitly, so the indication does not depend on a deactivation arriving while
    // the window closes.
    IndiquerStatut(m_ctx, 56, false);
    QWidget::closeEvent(e);
}

// Gives the label column what the others leave. The six other visible columns take 3650 twips and
// 400 are kept spare: a viewport of 8050 gives 4000, and one below 4650 gives the floor of 600.
// Differences of a pixel or less are ignored, so rounding between twips and pixels does not keep
// resetting the width.
void AjusterColonneLibelle(Grille& grille)
{
    const int voulu = std::max(600, int(TwipsDePixels(grille.viewport()->width())) - 4050);
    if (std::abs(grille.LargeurColonne(2) - voulu) > kTwipsParPixel) grille.DefinirLargeurColonne(2, voulu);
}

// ---------------------------------------------------------------- picker

ListeDesComptesG_Saisie::ListeDesComptesG_Saisie(Contexte& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName("ListeDesComptesG_Saisie");
    setWindowTitle("Liste des comptes généraux");
    // Emptied at once, so that a dialog closed without a choice leaves no code from an earlier
    // one.
    m_ctx.CodeChoisi.clear();

    OptionPlanComptable[0] = new QRadioButton("&Mon plan de comptes", this);
    OptionPlanComptable[0]->setObjectName("OptionPlanComptable_0");
    OptionPlanComptable[1] = new QRadioButton("Le Plan Comptable &Général", this);
    OptionPlanComptable[1]->setObjectName("OptionPlanComptable_1");
    OptionPlanComptable[0]->setChecked(true);
    Text_Recherche = new QLineEdit(this);
    Text_Recherche->setObjectName("Text_Recherche");
    auto* etiquette = new QLabel("&Extrait du libellé du compte - Mot clé", this);
    etiquette->setBuddy(Text_Recherche);
    Cmd_recherche = new QPushButton("&Rechercher dans le PCG", this);
    Cmd_recherche->setObjectName("Cmd_recherche");
    // Buttons in a QDialog are auto-default, and Enter would press one; here Enter must search
    // from the text field or choose from the grid.
    Cmd_recherche->setAutoDefault(false);
    ListeComptes = new Grille(this);
    ListeComptes->setObjectName("ListeComptes");
    PreparerGrilleComptes(*ListeComptes, true);
    ListeComptes->installEventFilter(this);
    Classes = new ChoixClasse(this);
    Ajouter = new QPushButton("&Créer", this);
    Ajouter->setObjectName("Ajouter");
    Ajouter->setAutoDefault(false);
    Sortie = new QPushButton("Fermer", this);
    Sortie->setObjectName("Sortie");
    Sortie->setAutoDefault(false);

    auto* haut = new QHBoxLayout;
    haut->addWidget(OptionPlanComptable[0]);
    haut->addWidget(OptionPlanComptable[1]);
    haut->addStretch();
    auto* recherche = new QHBoxLayout;
    recherche->addWidget(etiquette);
    recherche->addWidget(Text_Recherche, 1);
    recherche->addWidget(Cmd_recherche);
    auto* gauche = new QVBoxLayout;
    gauche->addLayout(haut);
    gauche->addLayout(recherche);
    gauche->addWidget(ListeComptes, 1);
    auto* cadre = new QVBoxLayout;
    cadre->addWidget(Classes);
    cadre->addStretch();
    cadre->addWidget(Ajouter);
    cadre->addWidget(Sortie);
    auto* principal = new QHBoxLayout(this);
    principal->addLayout(gauche, 1);
    principal->addLayout(cadre);

    connect(Classes, &ChoixClasse::classeChoisie, this, &ListeDesComptesG_Saisie::changerClasse);
    connect(ListeComptes, &Grille::dispositionChangee, this, [this] { AjusterColonneLibelle(*ListeComptes); });
    for (QRadioButton* o : OptionPlanComptable)
        connect(o, &QRadioButton::clicked, this, [this] {
            // Listens to clicked, not toggled, so setChecked calls in the code do not refill the
            // grid. Clicking the option already checked does refill it, which replaces keyword
            // results with the class list.
            m_vueReference = OptionPlanComptable[1]->isChecked();
            remplir();
        });
    connect(Text_Recherche, &QLineEdit::textChanged, this, [this] {
        // Only the first character typed switches to the reference chart; later ones find the view
        // already set and do not reload it.
        if (!m_vueReference) {
            OptionPlanComptable[1]->setChecked(true);
            m_vueReference = true;
            remplir();
        }
    });
    connect(Cmd_recherche, &QPushButton::clicked, this, &ListeDesComptesG_Saisie::rechercherMotCle);
    connect(ListeComptes, &Grille::doubleClicLigne, this, [this](int) { choisir(); });
    LiensCommeDoubleClic(*ListeComptes);
    connect(ListeComptes, &Grille::frappe, this, [this](QChar c) {
        if (c.isLetter()) allerALettre(*ListeComptes, c);
    });
    connect(Ajouter, &QPushButton::clicked, this, [this] {
        // Accepts with a reserved value instead of an account, which the caller must test for
        // before using CodeChoisi as a number.
        m_ctx.CodeChoisi = std::string(kCodeChoisiCreation);
        accept();
    });
    connect(Sortie, &QPushButton::clicked, this, &ListeDesComptesG_Saisie::reject);
    resize(PixelsTwips(9500), PixelsTwips(7000));

    // Pre-selection from the caller's field.
    const std::string t = sansBlancs(PrendreCommandeFeuille(m_ctx));
    m_classe = 1;
    // The caller's text is used only if it can name a class. The search for the record and its
    // reading form one kernel call, so a failure of either ends the same way, with nothing
    // selected.
    if (!t.empty() && t[0] >= '1' && t[0] <= '9') {
        // A chart that cannot be read is said: nothing is preselected, and the typed class is shown.
        Enr_CompteGeneral compte;
        if (!lireParNoyau(this, m_ctx, [&]() -> Resultat {
                if (Resultat r = CompteGPreselectionne(m_ctx, t, m_aSelectionner)) return r;
                return LireCompteG(m_ctx, m_aSelectionner, compte);
            }))
            m_aSelectionner = 0;
        // A matched account decides the class; otherwise the typed text does, so "411" without a
        // match still opens class 4. The test above guarantees a first digit from 1 to 9.
        const std::string numero = m_aSelectionner ? std::to_string(compte.Numero) : t;
        m_classe = numero[0] - '0';
        ListeComptes->setFocus();
    } else {
        Text_Recherche->setFocus();
    }
    // Silent, hence the explicit remplir, which needs m_classe and m_aSelectionner already set.
    Classes->definir(m_classe);
    remplir();
    // No creation is offered once the chart holds kMaxComptesG accounts.
    Ajouter->setEnabled(m_ctx.NombreComptesG < kMaxComptesG);
}

// Appends to the grid without clearing it. A null `presents` means the rows come from the
// dossier's own chart, where marking the accounts already held would say nothing.
void ListeDesComptesG_Saisie::ajouterLignes(const std::vector<Enr_CompteGeneral>& comptes,
                                            const std::set<int32_t>* presents)
{
    for (const Enr_CompteGeneral& c : comptes) {
        AjouterLigneCompte(m_ctx, *ListeComptes, c, true);
        const int ligne = ListeComptes->DerniereLigneAjoutee();
        // Links follow what choisir accepts: every row when all accounts may be chosen, otherwise
        // the eight-digit ones.
        if (c.Numero >= 10000000 || m_ctx.ModeRecherche == kRechercheComptesTous) FormaterLien(*ListeComptes, 1);
        if (presents && presents->contains(c.Numero)) ListeComptes->DefinirCouleurTexte(1, ligne, kRougeFonce);
    }
}

void ListeDesComptesG_Saisie::lireReference(const std::function<Resultat(std::vector<Enr_CompteGeneral>&)>& lire)
{
    // The rows that the dossier holds are shown apart: a reference chart or a
    // chart that cannot be read is said, and nothing is listed.
    std::vector<Enr_CompteGeneral> reference;
    std::set<int32_t> presents;
    // The second read is attempted only if the first succeeded, so one failure is reported once.
    // The caller must have emptied the grid, since returning here leaves it as it is.
    if (!lireParNoyau(this, m_ctx, [&] { return lire(reference); }) ||
        !lireParNoyau(this, m_ctx, [&] { return NumerosDuPlan(m_ctx, presents); }))
        return;
    ajouterLignes(reference, &presents);
}

void ListeDesComptesG_Saisie::remplir()
{
    // Override cursors stack in Qt: each one set must be restored, so an early return must not be
    // added between here and the end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ListeComptes->SuspendreAffichage();
    ListeComptes->Vider();
    int courante = -1;
    if (m_vueReference) {
        lireReference([&](std::vector<Enr_CompteGeneral>& comptes) {
            return ComptesReferenceClasse(m_ctx, m_classe, comptes);
        });
    } else {
        std::vector<Enr_CompteGeneral> plan;
        if (!appelerNoyau(this, m_ctx, [&] { return LirePlanComptable(m_ctx, plan); })) plan.clear();
        const char chiffre = static_cast<char>('0' + m_classe);
        for (int k = 1; k <= m_ctx.NombreComptesG; ++k) {
            const int16_t i = m_ctx.OrdreComptesG[std::size_t(k)];
            if (i < 1 || std::size_t(i) > plan.size()) continue;
            const Enr_CompteGeneral& c = plan[std::size_t(i - 1)];
            if (c.Numero <= 0 || std::to_string(c.Numero)[0] != chiffre) continue;
            // Added one at a time so that DerniereLigneAjoutee gives the row of this very account.
            // m_aSelectionner is a record number, compared with i and not with the account number;
            // it is kept, so returning to its class selects it again.
            ajouterLignes({c}, nullptr);
            if (i == m_aSelectionner) courante = ListeComptes->DerniereLigneAjoutee();
        }
    }
    ListeComptes->ReprendreAffichage();
    if (courante > 0) ListeComptes->SelectionnerLigne(courante);
    QApplication::restoreOverrideCursor();
}

void ListeDesComptesG_Saisie::changerClasse(int classe)
{
    // Choosing the class already current does not reload the charts.
    if (classe == m_classe) return;
    m_classe = classe;
    Classes->definir(classe);
    remplir();
}

void ListeDesComptesG_Saisie::rechercherMotCle()
{
    const std::string mot = droiteSansBlancs(Text_Recherche->text().toStdString());
    if (mot.empty()) return;
    // Without its text the reference chart is not searched; a text whose
    // status cannot be read is said.
    bool present = false;
    if (!appelerNoyau(this, m_ctx, [&] { return LirePresence(CheminTextePlanReference(m_ctx), present, true); }) ||
        !present)
        return;
    {
        const QSignalBlocker bloque(Text_Recherche);
        OptionPlanComptable[1]->setChecked(true);
    }
    m_vueReference = true;
    ListeComptes->SuspendreAffichage();
    ListeComptes->Vider();
    // The keyword search receives no class, so its results are not limited to the one shown by the
    // radio buttons.
    lireReference([&](std::vector<Enr_CompteGeneral>& comptes) { return ComptesReferenceMotCle(m_ctx, mot, comptes); });
    ListeComptes->ReprendreAffichage();
    // With the focus on the list, the next Enter chooses a row instead of repeating the search.
    ListeComptes->setFocus();
}

// Sets CodeChoisi first, then makes sure the account exists in the dossier, creating it from the
// reference row if the user agrees. Each exit after that point either accepts or clears
// CodeChoisi, so a dialog left open and then closed returns nothing.
void ListeDesComptesG_Saisie::choisir()
{
    const int ligne = ListeComptes->LigneSelectionnee();
    if (ligne < 1) return;
    const QString complet = ListeComptes->Texte(8, ligne);
    // Fewer than eight digits marks a total account: "411" is one, "41100000" is not. In detail
    // mode a total row is ignored and the dialog stays open.
    const bool gras = complet.size() < 8;
    if (m_ctx.ModeRecherche == kRechercheComptesTous) m_ctx.CodeChoisi = complet.toStdString();
    else if (m_ctx.ModeRecherche == kRechercheComptesDetail && !gras)
        m_ctx.CodeChoisi = ListeComptes->Texte(1, ligne).toStdString();
    else return;
    // The row is looked up by its whole number: the short number of a detail
    // row could name a total account, or nothing.
    const int32_t numero = complet.toInt();
    int16_t present = 0;
    if (!appelerNoyau(this, m_ctx, [&] { return CompteGChoisi(m_ctx, numero, present); })) {
        m_ctx.CodeChoisi.clear();
        return;
    }
    if (present != 0) {
        accept();
        return;
    }
    // Only an account missing from the dossier gets here; refusing its creation returns to the
    // list.
    if (!DemanderOuiNonMessage(this, m_ctx, 125, complet + " - " + ListeComptes->Texte(2, ligne), {},
                               QMessageBox::Question, false)) {
        m_ctx.CodeChoisi.clear();
        return;
    }
    // The new account is rebuilt from the cells of the row, so these column numbers must match
    // PreparerGrilleComptes. Column 7 gives 0 for "D", 1 for "C" and 2 for anything else.
    Enr_CompteGeneral c;
    c.Numero = numero;
    c.Libelle = ListeComptes->Texte(2, ligne).toStdString();
    c.CodeLiasseDebit = ListeComptes->Texte(3, ligne).toStdString();
    c.CodeLiasseCredit = ListeComptes->Texte(4, ligne).toStdString();
    const QString sens = ListeComptes->Texte(7, ligne);
    c.Prepositionnement = sens == "D" ? 0 : sens == "C" ? 1 : 2;
    int16_t enregistrement = 0;
    if (!appelerNoyau(this, m_ctx, [&] { return CreerCompteDepuisReference(m_ctx, c, enregistrement); })) {
        m_ctx.CodeChoisi.clear();   // a full chart: the message said so, nothing chosen
        return;
    }
    accept();
}

void ListeDesComptesG_Saisie::keyPressEvent(QKeyEvent* e)
{
    // The search field keeps the digits typed in it, as a line edit consumes printable keys, so a
    // keyword may contain digits without changing the class.
    if (e->key() >= Qt::Key_1 && e->key() <= Qt::Key_9 && e->modifiers() == Qt::NoModifier) {
        changerClasse(e->key() - Qt::Key_0);
        return;
    }
    // Must be caught before QDialog, which handles Enter itself by pressing a default button.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && Text_Recherche->hasFocus()) {
        rechercherMotCle();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool ListeDesComptesG_Saisie::eventFilter(QObject* objet, QEvent* e)
{
    if (objet == ListeComptes && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (EstCtrlK(*k)) {
            int touche = k->key();
            ExporterListe(m_ctx, *ListeComptes, touche, 7, "*", false, false);
            return true;
        }
        if (k->key() >= Qt::Key_1 && k->key() <= Qt::Key_9 && k->modifiers() == Qt::NoModifier) {
            changerClasse(k->key() - Qt::Key_0);
            return true;
        }
        // Enter on the grid chooses the selected row, as a double click does, and is consumed so
        // that the dialog does not handle it too.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            choisir();
            return true;
        }
    }
    return QDialog::eventFilter(objet, e);
}
