/*
 * Asks for a text file, maps its columns to the import's fields, previews the records and appends
 * the selected ones. ChoisirFichier keeps the path, reads the header and proposes a mapping in
 * m_correspondance; ChargerListeImport reads the file again and builds m_apercu through that
 * mapping; Importer hands m_apercu and the selected rows to ImporterTiers. Opening the column list
 * disables the preview's buttons until the preview is rebuilt, so records are not imported under a
 * mapping they were not built with. Grid rows and columns count from 1, the vectors and the Qt
 * model from 0, hence the many "- 1".
 */
#include "parties/ui/frm_import_tiers.h"

#include "ledger/comptes.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "parties/clients.h"
#include "platform/appel_noyau.h"
#include "platform/fenetre_fille.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "storage/contexte.h"
#include "storage/registre.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>

namespace {

constexpr int kMsgChoixFichierImport = 161;
const QColor kFondCode(255, 233, 186);
const QColor kQuadrillage(127, 127, 127);

// The length goes along with the pointer, so the view need not end in a zero byte.
QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The hourglass pointer while the file is read or written.
struct Sablier {
    // Qt stacks the override pointers: each one set here needs its own restore, which the
    // destructor gives on every way out of the block, early returns included.
    Sablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Sablier() { QApplication::restoreOverrideCursor(); }
    // A copy would restore twice for one pointer set.
    Sablier(const Sablier&) = delete;
    Sablier& operator=(const Sablier&) = delete;
};

// A cancelled dialog gives an empty string, which ChoisirFichier takes as keeping the file it
// already has.
QString choixParDialogue(QWidget* parent, const QString& dossier)
{
    QFileDialog dialogue(parent, QStringLiteral("Choisissez le fichier à importer"), dossier);
    dialogue.setObjectName(QStringLiteral("CommonDialog1"));
    dialogue.setAcceptMode(QFileDialog::AcceptOpen);
    dialogue.setFileMode(QFileDialog::ExistingFile);
    dialogue.setDefaultSuffix(QStringLiteral("txt"));
    dialogue.setNameFilters({QStringLiteral("Fichier texte (*.txt)"), QStringLiteral("Fichier texte (*.csv)")});
    if (dialogue.exec() != QDialog::Accepted || dialogue.selectedFiles().isEmpty()) return {};
    return dialogue.selectedFiles().constFirst();
}

// One function object shared by the windows of this class, built at the first call; the reference
// returned lets DefinirChoixFichier replace it in place.
Frm_Import_Tiers::ChoixFichier& choixFichier()
{
    static Frm_Import_Tiers::ChoixFichier choix = choixParDialogue;
    return choix;
}

// The width is in twips; a column that is not centred keeps the grid's default alignment.
struct ColonneApercu {
    const char* titre;
    int largeur;
    bool centree;
};
// Same order as the cells of a LigneApercu: ChargerListeImport joins those cells from first to
// last, so an entry moved here alone would put values under the wrong title.
const ColonneApercu kColonnes[kColonnesApercu] = {
    {"Code", 1200, true},          {"", 600, false},          {"NOM (prénom)", 2300, false},
    {"Adresse (l1)", 2300, false}, {"Adresse (l2)", 2300, false}, {"Code postal et ville", 1500, false},
    {"Téléphone", 1500, false},    {"Fax", 1500, false},      {"Portable", 1500, false},
    {"E-mail", 1500, false},       {"Type", 1500, false},     {"Qualité", 1500, false},
    {"du", 1500, true},            {"au", 1500, true},        {"Date naiss", 1500, true},
    {"Autre (1)", 1500, false},    {"Autre (2)", 1500, false}, {"Autre (3)", 1500, false},
};

// The header takes the window's palette colour as it is at the call; the colour is written into
// the style sheet as text and does not follow a later palette change.
void styleGrille(Grille* g, const QWidget* fenetre)
{
    g->setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; background: white; }"
                                    "QHeaderView::section { background: %2; }")
                         .arg(kQuadrillage.name(), fenetre->palette().color(QPalette::Window).name()));
}

} // namespace

void Frm_Import_Tiers::DefinirChoixFichier(ChoixFichier choix)
{
    // An empty function brings the file dialog back, so what is stored can be called.
    choixFichier() = choix ? std::move(choix) : ChoixFichier(choixParDialogue);
}

QString Frm_Import_Tiers::texteNonDefini() { return QStringLiteral("< Non défini : double-cliquez ici >"); }

QString Frm_Import_Tiers::titre(bool lu1252)
{
    const QString t = QStringLiteral("Importer un fichier de membres, donateurs ou clients");
    // A file with one byte that is not UTF-8 is read whole as code page 1252:
    // the user sees it here, should its accents come out wrong.
    return lu1252 ? t + QStringLiteral(" (fichier lu en Windows-1252, il n'est pas en UTF-8)") : t;
}

Frm_Import_Tiers::Frm_Import_Tiers(Contexte& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("Frm_Import_Tiers"));
    setWindowTitle(titre(false));
    setWindowIcon(Feuille_PopUpMenus::charger(ctx).icone(QStringLiteral("IconeMvtStock")));

    const auto bouton = [this](const QString& legende, const char* nom) {
        auto* b = new QPushButton(legende, this);
        b->setObjectName(QString::fromLatin1(nom));
        b->setAutoDefault(false);
        return b;
    };
    Cmd_ChoixFichierImport = bouton(QStringLiteral("Choisir le fichier d'import"), "Cmd_ChoixFichierImport");
    Cmd_ToutSelectionner = bouton(QStringLiteral("Tout &sélectionner"), "Cmd_ToutSelectionner");
    Cmd_ToutEnlever = bouton(QStringLiteral("Tout &désélectionner"), "Cmd_ToutEnlever");
    Cmd_Importer = bouton(QStringLiteral("Importer"), "Cmd_Importer");
    Cmd_Fermer = bouton(QStringLiteral("Fermer"), "Cmd_Fermer");
    Cmd_MAJ_Liste = bouton(QStringLiteral("Mettre à jour la liste des membres (ou clients) à importer"), "Cmd_MAJ_Liste");
    Cmd_MAJ_Liste->setDefault(true);

    TList_champs = new Grille(this);
    TList_champs->setObjectName(QStringLiteral("TList_champs"));
    TList_champs->setAccessibleName(QStringLiteral("Champs importés"));
    TList_champs->setTabKeyNavigation(false);
    TList_champs->DefinirRechercheAuClavier(false);
    TList_champs->DefinirNombreColonnes(3);
    TList_champs->DefinirEntete(q(m_ctx.TitreApplication) + QStringLiteral("\tChamps importés\t"));
    TList_champs->DefinirLargeurColonne(1, 1500);
    // The hidden third column holds the number of the file's column, 0 when undefined;
    // AfficherChoixColonne reads it to preselect the entry of Combo1.
    TList_champs->MasquerColonne(3);
    styleGrille(TList_champs, this);
    // A child of the viewport, so that setGeometry can take the cell's rectangle as it is.
    Combo1 = new QComboBox(TList_champs->viewport());
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setAccessibleName(QStringLiteral("Colonne du fichier"));
    Combo1->hide();
    // Rows are as high as the drop-down list, which then covers its cell without overlapping the
    // next row.
    TList_champs->DefinirHauteurLignesParDefaut(static_cast<int>(TwipsDePixels(Combo1->sizeHint().height())));
    // Row k stands for entry k - 1 of m_correspondance, so the order of ChampsImport() fixes both.
    for (const ChampImport& c : ChampsImport())
        TList_champs->AjouterLigne(QString::fromUtf8(c.nom) + "\t" + texteNonDefini() + "\t0");

    TList1 = new Grille(this);
    TList1->setObjectName(QStringLiteral("TList1"));
    TList1->setAccessibleName(QStringLiteral("Membres ou clients à importer"));
    TList1->setTabKeyNavigation(false);
    TList1->DefinirSelectionMultiple(true);
    TList1->DefinirNombreColonnes(kColonnesApercu);
    QString entete;
    for (int c = 0; c < kColonnesApercu; ++c) entete += (c ? "\t" : "") + QString::fromUtf8(kColonnes[c].titre);
    TList1->DefinirEntete(entete);
    for (int c = 1; c <= kColonnesApercu; ++c) {
        TList1->DefinirLargeurColonne(c, kColonnes[c - 1].largeur);
        if (kColonnes[c - 1].centree) TList1->DefinirAlignementColonne(c, Qt::AlignHCenter);
    }
    TList1->DefinirCouleurFondColonne(1, kFondCode);
    TList1->DefinirCleColonne(1, QStringLiteral("Code"));
    styleGrille(TList1, this);

    auto* haut = new QHBoxLayout;
    for (QPushButton* b : {Cmd_ChoixFichierImport, Cmd_ToutSelectionner, Cmd_ToutEnlever, Cmd_Importer}) haut->addWidget(b);
    haut->addStretch(1);
    haut->addWidget(Cmd_Fermer);
    auto* droite = new QVBoxLayout;
    droite->addWidget(Cmd_MAJ_Liste);
    droite->addWidget(TList1, 1);
    auto* bas = new QHBoxLayout;
    // Needs the field rows and Combo1 in place, since it measures both.
    ajusterLargeurChamps();
    bas->addWidget(TList_champs);
    bas->addLayout(droite, 1);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(haut);
    principal->addLayout(bas, 1);

    connect(Cmd_ChoixFichierImport, &QPushButton::clicked, this, &Frm_Import_Tiers::ChoisirFichier);
    connect(Cmd_MAJ_Liste, &QPushButton::clicked, this, [this] {
        MasquerChoixColonne();
        ChargerListeImport();
    });
    connect(Cmd_ToutSelectionner, &QPushButton::clicked, this, &Frm_Import_Tiers::ToutSelectionner);
    connect(Cmd_ToutEnlever, &QPushButton::clicked, this, &Frm_Import_Tiers::ToutEnlever);
    connect(Cmd_Importer, &QPushButton::clicked, this, &Frm_Import_Tiers::Importer);
    connect(Cmd_Fermer, &QPushButton::clicked, this, &QWidget::close);
    connect(TList_champs, &Grille::doubleClicLigne, this, [this](int) { AfficherChoixColonne(); });
    connect(TList_champs, &Grille::toucheLigne, this, [this](int touche, int) {
        if (touche == Qt::Key_Space) AfficherChoixColonne();
    });
    // Moving to another row would leave the list over the wrong cell, so it is hidden. m_placement
    // mutes this and the next signal while AfficherChoixColonne itself widens the column and
    // places the list.
    connect(TList_champs, &Grille::ligneSelectionneeChangee, this, [this](int) {
        if (!m_placement) MasquerChoixColonne();
    });
    connect(TList_champs, &Grille::dispositionChangee, this, [this] {
        if (!m_placement) MasquerChoixColonne();
    });
    connect(TList1, &Grille::ligneSelectionneeChangee, this, [this](int) { MasquerChoixColonne(); });
    // Qt sends activated for a choice by the user, not for setCurrentIndex: preselecting an entry
    // does not touch the mapping.
    connect(Combo1, &QComboBox::activated, this, &Frm_Import_Tiers::choisirColonne);

    // Without a preview there is nothing to select or import; Cmd_MAJ_Liste waits until
    // ChoisirFichier has read a file.
    boutonsApercu(false);
    Cmd_MAJ_Liste->setEnabled(false);
    // The main window's client area; never below 10500 x 5800 twips.
    DefinirTailleFenetre(this, {0, 0, 10500, 5800, true, true});
    DefinirBoutonAnnuler(this, Cmd_Fermer);
}

void Frm_Import_Tiers::resizeEvent(QResizeEvent* evenement)
{
    QWidget::resizeEvent(evenement);
    ajusterLargeurChamps();
}

void Frm_Import_Tiers::ajusterLargeurChamps()
{
    // The field names, "< Non défini : double-cliquez ici >" and the names of
    // the file's columns show whole: the mapping grid grows past its 4515
    // twips when they ask for it, and the column names take the rest.
    constexpr int kAutour = 350;   // twips of the borders and the scroll bar
    const int champs = std::max(1500, TList_champs->LargeurContenuColonne(1));
    TList_champs->DefinirLargeurColonne(1, champs);
    int noms = std::max(1500, TList_champs->LargeurContenuColonne(2));
    const QFontMetrics mesure(TList_champs->font());
    // The column names not chosen yet are not in the grid, so they are measured apart from its
    // contents, with 12 pixels of margin.
    for (int i = 0; i < Combo1->count(); ++i)
        noms = std::max(noms, static_cast<int>(TwipsDePixels(mesure.horizontalAdvance(Combo1->itemText(i)) + 12)));
    // With both columns at 1500, the sum 3350 is under 4515: the grid takes 4515 and the second
    // column 4515 - 1500 - 350 = 2665. With 2000 and 3000 the grid grows to 5350 and the second
    // column keeps 3000.
    const int largeur = std::max(4515, champs + noms + kAutour);
    TList_champs->setFixedWidth(PixelsDeTwips(largeur));
    TList_champs->DefinirLargeurColonne(2, std::max(noms, largeur - champs - kAutour));
}

// The three buttons that act on the preview's rows go together: off when the file changes or the
// column list opens, on after a successful reading.
void Frm_Import_Tiers::boutonsApercu(bool actifs)
{
    for (QPushButton* b : {Cmd_ToutEnlever, Cmd_ToutSelectionner, Cmd_Importer}) b->setEnabled(actifs);
}

void Frm_Import_Tiers::showEvent(QShowEvent* evenement)
{
    QWidget::showEvent(evenement);
    if (!m_premiereActivation) return;
    m_premiereActivation = false;
    // The file is asked for once the window stands in its frame; later, each
    // time the user comes back to it from another window while the preview is
    // still empty (not when our own dialog or message gives it back the focus).
    demanderActivation();
    // Outside an MDI area cadre is null and nothing is connected: the file is then asked for at
    // the first showing alone.
    auto* cadre = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (QMdiArea* zone = cadre ? cadre->mdiArea() : nullptr) {
        connect(zone, &QMdiArea::subWindowActivated, this, [this, cadre](QMdiSubWindow* active) {
            // A null window means that no subwindow is active. While activation() runs, its own
            // dialogs move the focus about, and those changes must not count as a return of the
            // user.
            if (!active || m_activationEnCours) return;
            if (active != cadre) {
                m_autreFenetreActivee = true;
            } else if (m_autreFenetreActivee) {
                m_autreFenetreActivee = false;
                demanderActivation();
            }
        });
    }
}

// Several requests before the event loop turns give one activation. The zero timer lets the show
// or activation event finish before a modal dialog opens.
void Frm_Import_Tiers::demanderActivation()
{
    if (m_activationDemandee) return;
    m_activationDemandee = true;
    QTimer::singleShot(0, this, &Frm_Import_Tiers::activation);
}

// m_activationEnCours stays set while the dialogs run their own event loops, so that an activation
// arriving meanwhile does not open a second file dialog over the first. A preview with rows is
// left as it is.
void Frm_Import_Tiers::activation()
{
    m_activationDemandee = false;
    if (m_activationEnCours || TList1->NombreLignes() > 0) return;
    m_activationEnCours = true;
    ChoisirFichier();
    // Shown after the dialog whether or not a file was chosen.
    AfficherMessage(this, m_ctx, kMsgChoixFichierImport);
    m_autreFenetreActivee = false;
    m_activationEnCours = false;
    // The keyboard comes back to the window once the dialogs are gone.
    if (!isAncestorOf(QApplication::focusWidget())) {
        window()->activateWindow();
        QApplication::setActiveWindow(window());
        Cmd_ChoixFichierImport->setFocus();
    }
}

void Frm_Import_Tiers::reinitialiserCorrespondance()
{
    m_correspondance.fill(0);
    afficherCorrespondance();
}

// Writes the mapping into columns 2 and 3 of the grid. Entries count the file's columns from 1:
// with five columns, 3 shows m_colonnes[2], while 0 or 7 shows the undefined text and 0 in the
// hidden column; m_correspondance itself is not corrected.
void Frm_Import_Tiers::afficherCorrespondance()
{
    for (int k = 1; k <= kChampsImport; ++k) {
        const int colonne = m_correspondance[std::size_t(k - 1)];
        const bool connue = colonne >= 1 && colonne <= static_cast<int>(m_colonnes.size());
        TList_champs->DefinirTexte(2, k, connue ? q(m_colonnes[std::size_t(colonne - 1)]) : texteNonDefini());
        TList_champs->DefinirTexte(3, k, QString::number(connue ? colonne : 0));
    }
}

// Takes a file and proposes a mapping for it. When the dialog is cancelled or the path is not a
// file, m_chemin stays, and a file already chosen is read and matched again, which replaces the
// corrections made by hand.
void Frm_Import_Tiers::ChoisirFichier()
{
    MasquerChoixColonne();
    const QString precedent = m_chemin;
    const QString choisi = choixFichier()(this, q(DossierSpecial(m_ctx, kCsidlDocuments)));
    if (!choisi.isEmpty() && QFileInfo(choisi).isFile()) m_chemin = choisi;
    // What came from the former file is emptied before the new one is read, so a failed reading
    // does not leave old records to import.
    if (m_chemin != precedent) {
        TList1->Vider();
        m_apercu.clear();
        boutonsApercu(false);
        m_colonnes.clear();
        reinitialiserCorrespondance();
    }
    if (m_chemin.isEmpty()) return;
    TableImport table;
    if (!appelerNoyau(this, m_ctx, [&] { return LireFichierImport(std::filesystem::path(m_chemin.toStdString()), table); }))
        return;
    m_colonnes = ColonnesEntete(table);
    Combo1->clear();
    // Entry 0 is "undefined" and entry n the file's column n, so the index of Combo1 is itself the
    // value kept in m_correspondance. Two columns of the same name stay distinct, being told apart
    // by number.
    Combo1->addItem(texteNonDefini());
    for (const std::string& c : m_colonnes) Combo1->addItem(q(c));
    AssocierColonnes(m_colonnes, m_correspondance);
    afficherCorrespondance();
    ajusterLargeurChamps();
    Cmd_MAJ_Liste->setEnabled(true);
    ChargerListeImport();
}

// Rebuilds the preview from the file on disk with the present mapping. The table is not kept
// between calls, so changes saved in the file meanwhile show up; the columns are not matched
// again, which is left to ChoisirFichier.
void Frm_Import_Tiers::ChargerListeImport()
{
    TList1->Vider();
    m_apercu.clear();
    if (m_chemin.isEmpty()) return;
    TableImport table;
    const bool lu = appelerNoyau(this, m_ctx, [&] {
        const Sablier sablier;
        // A Resultat that tests true is an error: it is passed on, appelerNoyau gives false and
        // m_apercu stays empty. The default Resultat at the end means success.
        if (Resultat r = LireFichierImport(std::filesystem::path(m_chemin.toStdString()), table)) return r;
        m_apercu = ConstruireApercu(table, m_correspondance);
        return Resultat{};
    });
    // After a failed reading the caption goes back to the plain one.
    setWindowTitle(titre(lu && table.lu1252));
    const Sablier sablier;
    TList1->SuspendreAffichage();
    for (std::size_t i = 0; i < m_apercu.size(); ++i) {
        const LigneApercu l = m_apercu[i];
        QString texte;
        // The grid takes a row as one text with tabs between the cells.
        for (std::size_t c = 0; c < l.size(); ++c) {
            if (c) texte += '\t';
            texte += q(l[c]);
        }
        TList1->AjouterLigne(texte);
    }
    for (int r = 1; r <= TList1->NombreLignes(); ++r) TList1->DefinirGras(1, r, true);
    TList1->ReprendreAffichage();
    // No row is selected at the start: the user picks what to import, or takes all with
    // ToutSelectionner.
    TList1->SelectionnerLigne(-1);
    boutonsApercu(lu);
    if (lu) signalerLignesEcartees(table);
}

void Frm_Import_Tiers::signalerLignesEcartees(const TableImport& table)
{
    if (table.nombreRefusees > 0) {
        QString numeros;
        for (const uint32_t n : table.lignesRefusees) numeros += (numeros.isEmpty() ? "" : ", ") + QString::number(n);
        // The list of numbers may stop before the count does: 4 and 9 listed out of 5 refused
        // lines give "4, 9...".
        if (table.nombreRefusees > table.lignesRefusees.size()) numeros += QStringLiteral("...");
        AfficherBoiteMessage(this, TexteMessageQ(m_ctx, kHp2ImportLignesRefusees, QFileInfo(m_chemin).fileName(), numeros),
                             48, QString());
    }
    if (table.lignesOmises > 0)
        AfficherBoiteMessage(this,
                             TexteMessageQ(m_ctx, kHp2ImportLignesOmises, QString::number(kMaxLignesApercuImport),
                                           QString::number(table.lignesOmises)),
                             48, QString());
}

void Frm_Import_Tiers::AfficherChoixColonne()
{
    const int r = TList_champs->LigneSelectionnee();
    // Nothing opens before a file has filled Combo1, without a selected row, or when that row is
    // scrolled out of view and has no cell to lay the list over.
    if (Combo1->count() < 1 || r < 1 || r < TList_champs->PremiereLigneVisible() || r > TList_champs->DerniereLigneVisible())
        return;
    m_placement = true;
    if (TList_champs->LargeurColonne(2) < 1500) TList_champs->DefinirLargeurColonne(2, 1500);
    const QRect cellule = TList_champs->RectCellule(2, r);
    Combo1->setGeometry(cellule.left(), cellule.top(), cellule.width(), Combo1->sizeHint().height());
    // The hidden number is the index in Combo1; the clamp keeps it within the entries present.
    Combo1->setCurrentIndex(std::clamp(TList_champs->Texte(3, r).toInt(), 0, Combo1->count() - 1));
    Combo1->show();
    Combo1->raise();
    Combo1->setFocus();
    // The mapping may now change under the preview. The buttons stay off even if nothing is
    // chosen, until ChargerListeImport succeeds.
    boutonsApercu(false);
    m_placement = false;
}

void Frm_Import_Tiers::MasquerChoixColonne()
{
    if (!Combo1->isVisible()) return;
    // Read before hide(), which takes the focus away. The grid gets the keyboard back if the list
    // had it; a focus already elsewhere is not pulled back.
    const bool focus = Combo1->hasFocus();
    Combo1->hide();
    if (focus) TList_champs->setFocus();
}

// Entry 0 undoes the mapping of the selected field. The other fields are not looked at, so one
// column may serve several of them. The preview keeps its old contents until it is rebuilt, and
// the list stays open for another choice.
void Frm_Import_Tiers::choisirColonne(int item)
{
    const int r = TList_champs->LigneSelectionnee();
    if (r < 1 || r > kChampsImport || item < 0) return;
    m_correspondance[std::size_t(r - 1)] = item;
    afficherCorrespondance();
}

void Frm_Import_Tiers::ToutSelectionner()
{
    const int n = TList1->NombreLignes();
    if (n == 0) return;
    QAbstractItemModel* m = TList1->model();
    // One selection change for every row (the grid's suspension would reset
    // the rows, and the selection with them).
    TList1->selectionModel()->select(QItemSelection(m->index(0, 0), m->index(n - 1, m->columnCount() - 1)),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void Frm_Import_Tiers::ToutEnlever()
{
    TList1->clearSelection();
}

// Rows of TList1 and entries of m_apercu run in step, so a row number is enough to name a record.
// ImporterTiers gets the selection as flags and changes them to say which rows remain to be
// imported.
void Frm_Import_Tiers::Importer()
{
    MasquerChoixColonne();
    const int n = TList1->NombreLignes();
    std::vector<bool> selection(m_apercu.size(), false);
    QItemSelectionModel* modele = TList1->selectionModel();
    for (int r = 1; r <= n && r <= static_cast<int>(m_apercu.size()); ++r)
        selection[std::size_t(r - 1)] = modele->isRowSelected(r - 1, QModelIndex());
    BilanImport bilan;
    const bool fait = appelerNoyau(this, m_ctx, [&] {
        const Sablier sablier;
        return ImporterTiers(m_ctx, m_apercu, selection, bilan);
    });
    // The selection follows the rows written (taken out) and the others (kept).
    QItemSelection garde;
    for (int r = 1; r <= n && r <= static_cast<int>(selection.size()); ++r) {
        if (!selection[std::size_t(r - 1)]) continue;
        // Neighbouring rows are joined into one range. With flags 0 1 1 0 1, r = 2 runs to fin = 3
        // and selects model rows 1 to 2; the loop goes on at 4, and r = 5 gives row 4 alone.
        int fin = r;
        while (fin < n && selection[std::size_t(fin)]) ++fin;
        garde.select(TList1->model()->index(r - 1, 0), TList1->model()->index(fin - 1, TList1->model()->columnCount() - 1));
        r = fin;
    }
    // Done before the test of fait, so that after a failed import the grid also shows what
    // remains.
    modele->select(garde, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!fait) return;
    if (!bilan.nomsRefuses.empty())
        AfficherBoiteMessage(this, TexteMessageQ(m_ctx, kHp2CodesDejaPresents, q(bilan.nomsRefuses)), 64, QString());
    // A full customer file does not end the report: the number of records written before that
    // still follows.
    if (bilan.plein)
        AfficherErreur(this, m_ctx,
                       ErreurHP2(kHp2ImportFichierPlein, {CheminFichier(m_ctx, Fic_Clients).filename().string(),
                                                         std::to_string(kMaxClients)}));
    AfficherBoiteMessage(this, TexteMessageQ(m_ctx, kHp2FichesImportees, QString::number(bilan.importes)), 64, QString());
}
