/*
 * Runs a modal window that edits accounting rows in a twelve-column grid and posts them as
 * entries. A file is loaded into the grid, selecting a row copies its cells into the boxes below,
 * and each edit in a box goes back to its cell. m_affichage is raised while code fills the boxes,
 * so that filling is not taken for typing. Saving and posting both read the rows from the grid and
 * refuse to run unless m_lu says the file was read. m_lignesFichier keeps the rows as last loaded
 * or saved, and leaving a file compares the grid with it when a save fails.
 */
#include "tools/ui/importation.h"

#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptabilisation.h"
#include "ledger/comptes.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/appel_noyau.h"
#include "platform/controles_saisie.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "platform/recherche_par_touche.h"
#include "storage/contexte.h"
#include "storage/passage.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

using namespace champ_import;

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& t) { return t.toStdString(); }

const QColor kBlanc(255, 255, 255);
const QColor kBleu(116, 178, 255);
const QString kTitreFeuille = QStringLiteral("Importation d'écritures (Saisie au km)");

// The text of a nil amount, used both to fill amount cells and to recognise one, so the two uses
// must share this one format.
QString zero() { return q(FormaterNombre(0.0, "0.00")); }

// The amount as the sheet writes it; a text that is not a number stays as typed.
QString formaterMontant(const QString& texte)
{
    if (!EstNumerique(s(texte))) return texte;
    return q(FormaterNombre(LireMontant(s(texte)), "########0.00"));
}

// The test compares text, not value: an empty box and the exact text of zero() count as nil, while
// a bare "0" does not. afficherLigne formats both amounts before it relies on this.
bool estZero(const QString& texte) { return texte.isEmpty() || texte == zero(); }

} // namespace

// The paths are set before ChargerFeuilleSaisie reads m_fichierCourant, and construire comes
// before it because loading fills the grid and the boxes. The context is kept by reference and
// must outlive the window.
Importation::Importation(Contexte& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("Importation"));
    setWindowTitle(kTitreFeuille);
    setModal(true);
    m_dateMemorisee = q(ctx.DateDuJour);
    m_fichierTravail = CheminFeuilleSaisie(ctx);
    m_fichierCourant = m_fichierTravail;
    construire();
    ChargerFeuilleSaisie();
}

// The order is a contract: box i edits grid column i + 1 and element i of a LigneImport, and a
// refused posting names its box by the same index. Moving one entry here without moving the column
// shifts data between fields.
std::array<QLineEdit*, kChampsLigneImport> Importation::champs() const
{
    return {Numero, LaDate, LeJournal, Piece, LeCompteG, Libelle, RefExterne, Debit, Credit, Lettre, LeCompteA, LeSecteur};
}

void Importation::construire()
{
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(m_ctx);
    auto* racine = new QVBoxLayout(this);

    ListeLignes = new Grille(this);
    ListeLignes->setObjectName(QStringLiteral("ListeLignes"));
    ListeLignes->setAccessibleName(QStringLiteral("Lignes d'écritures"));
    ListeLignes->DefinirNombreColonnes(12);
    ListeLignes->DefinirEntete(QStringLiteral(
        "N°\tDate\tJournal\tPièce\tCompte G\tLibellé\tRef. Ext.\tDébit\tCrédit\tL\tCA\tSc"));
    ListeLignes->DefinirHauteurLigne(0, 300);
    ListeLignes->DefinirAlignementColonne(8, Qt::AlignRight | Qt::AlignVCenter);
    ListeLignes->DefinirAlignementColonne(9, Qt::AlignRight | Qt::AlignVCenter);
    ListeLignes->DefinirRechercheAuClavier(false);
    ListeLignes->setMinimumHeight(PixelsDeTwips(3000));
    racine->addWidget(ListeLignes, 1);

    auto* g = new QGridLayout;
    const QIcon chercher = f.icone(QStringLiteral("Chercher"));
    const auto bouton = [&](const char* nom, const QString& aide) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nom));
        b->setIcon(chercher);
        b->setToolTip(aide);
        b->setAccessibleName(aide);
        return b;
    };
    const auto nomChamp = [&](const char* nom) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(nom));
        l->setStyleSheet(QStringLiteral("background-color: rgb(255, 233, 186)"));
        l->setMinimumWidth(PixelsDeTwips(2500));
        return l;
    };
    // Puts the label in the given column and the box in the next one, so each call takes two grid
    // columns. The accessible name is the label without its mnemonic ampersand.
    const auto champ = [&](const char* nom, const QString& libelle, int longueur, bool majuscules, int ligne,
                           int colonne) {
        QLineEdit* e = ChampSaisie(this, nom, longueur, majuscules);
        auto* l = new QLabel(libelle, this);
        l->setBuddy(e);
        e->setAccessibleName(QString(libelle).remove(QLatin1Char('&')));
        g->addWidget(l, ligne, colonne);
        g->addWidget(e, ligne, colonne + 1);
        return e;
    };
    Numero = champ("Numero", QStringLiteral("&N°"), 4, false, 0, 0);
    Numero->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), Numero));
    LaDate = champ("LaDate", QStringLiteral("&Date"), 8, false, 0, 2);
    LaDate->setAlignment(Qt::AlignCenter);
    LeJournal = champ("LeJournal", QStringLiteral("&Journal"), 2, true, 0, 4);
    InterroJournal = bouton("InterroJournal", QStringLiteral("Rechercher un journal"));
    g->addWidget(InterroJournal, 0, 6);
    NomJournal = nomChamp("NomJournal");
    g->addWidget(NomJournal, 0, 7, 1, 3);
    Piece = champ("Piece", QStringLiteral("&Pièce"), 6, true, 1, 0);
    Libelle = champ("Libelle", QStringLiteral("&Libellé"), 45, false, 1, 2);
    g->addWidget(Libelle, 1, 3, 1, 7);
    LeCompteG = champ("LeCompteG", QStringLiteral("Cpte &général"), 8, true, 2, 0);
    InterroCompteG = bouton("InterroCompteG", QStringLiteral("Rechercher un compte"));
    g->addWidget(InterroCompteG, 2, 2);
    NomCompteG = nomChamp("NomCompteG");
    g->addWidget(NomCompteG, 2, 3, 1, 3);
    RefExterne = champ("RefExterne", QStringLiteral("&Réf.Ext."), 8, true, 2, 6);
    Debit = champ("Debit", QStringLiteral("Débit"), 12, false, 3, 0);
    Credit = champ("Credit", QStringLiteral("&Crédit"), 12, false, 3, 2);
    for (QLineEdit* e : {Debit, Credit}) {
        e->setAlignment(Qt::AlignRight);
        // The pattern accepts grouping spaces and either decimal sign, as in "1 234,5". It also
        // matches an empty box or a lone minus, so a box that passes it does not always hold a
        // number.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9 ]*[.,]?[0-9]*")), e));
    }
    Lettre = champ("Lettre", QStringLiteral("Lettre"), 3, true, 3, 4);
    Lettre->setAlignment(Qt::AlignCenter);
    LeCompteA = champ("LeCompteA", QStringLiteral("Cpt.An."), 3, true, 4, 0);
    LeCompteA->setAlignment(Qt::AlignCenter);
    InterroCompteA = bouton("InterroCompteA", QStringLiteral("Rechercher un compte d'analyse"));
    g->addWidget(InterroCompteA, 4, 2);
    NomCompteA = nomChamp("NomCompteA");
    g->addWidget(NomCompteA, 4, 3, 1, 3);
    LeSecteur = champ("LeSecteur", QStringLiteral("Secteur"), 2, true, 4, 6);
    LeSecteur->setAlignment(Qt::AlignCenter);
    InterroSecteur = bouton("InterroSecteur", QStringLiteral("Rechercher un secteur"));
    g->addWidget(InterroSecteur, 4, 8);
    NomSecteur = nomChamp("NomSecteur");
    g->addWidget(NomSecteur, 4, 9);
    racine->addLayout(g);

    auto* boutons = new QHBoxLayout;
    Importer = BoutonSaisie(this, "Importer", QStringLiteral("<< &Importer"));
    Colorier = BoutonSaisie(this, "Colorier", QStringLiteral("Colorier"));
    AjouterLigne = BoutonSaisie(this, "AjouterLigne", QStringLiteral("&Ajouter (+)"));
    Inserer = BoutonSaisie(this, "Inserer", QStringLiteral("Insérer"));
    Supprimer = BoutonSaisie(this, "Supprimer", QStringLiteral("&Supprimer"));
    Monter = BoutonSaisie(this, "Monter", QStringLiteral("&Monter"));
    Descendre = BoutonSaisie(this, "Descendre", QStringLiteral("Descendre"));
    Inclure = BoutonSaisie(this, "Inclure", QStringLiteral("Inclure>>"));
    Quitter = BoutonSaisie(this, "Quitter", QStringLiteral("&Fermer"));
    for (QPushButton* b : {Importer, Colorier, AjouterLigne, Inserer, Supprimer, Monter, Descendre}) boutons->addWidget(b);
    boutons->addStretch();
    boutons->addWidget(Inclure);
    boutons->addWidget(Quitter);
    racine->addLayout(boutons);
    resize(PixelsDeTwips(11800), PixelsDeTwips(7600));

    // The grid's column widths: the label takes what the others leave.
    // Setting the widths raises the grid's layout signal again: once is enough.
    auto enCours = std::make_shared<bool>(false);
    const auto largeurs = [this, enCours] {
        if (*enCours) return;
        *enCours = true;
        // The other eleven columns take 7400 twips, and 7750 leaves 350 to spare. A viewport of
        // 10750 gives the label 3000; below 8950 the label stays at 1200 and the columns no longer
        // fit the width.
        const int largeur = int(TwipsDePixels(ListeLignes->viewport()->width()));
        const int l[] = {400, 800, 300, 500, 600, std::max(1200, largeur - 7750), 1000, 1200, 1200, 400, 450, 550};
        for (int c = 0; c < 12; ++c) ListeLignes->DefinirLargeurColonne(c + 1, l[c]);
        *enCours = false;
    };
    connect(ListeLignes, &Grille::dispositionChangee, this, largeurs);
    largeurs();

    // Selection drives the boxes: the row methods below change the grid, then select a row, and
    // rely on this signal to refill the boxes.
    connect(ListeLignes, &Grille::ligneSelectionneeChangee, this, &Importation::afficherLigne);
    connect(ListeLignes, &Grille::frappe, this, [this](QChar c) {
        if (c == QLatin1Char('+')) ajouter();
    });
    connect(ListeLignes, &Grille::toucheLigne, this, [this](int touche, int ligne) {
        if (ligne < 1) return;
        if (touche == Qt::Key_Insert) inserer();
        else if (touche == Qt::Key_Delete) supprimer();
    });
    for (QLineEdit* e : champs()) {
        // textChanged also fires on setText, so values set by code (a proposed piece number, an
        // imposed sector) reach the grid as typed ones do, unless m_affichage is raised.
        connect(e, &QLineEdit::textChanged, this, [this, e] { ecrireCellule(e); });
        e->installEventFilter(this);
    }
    connect(LaDate, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Only a valid date entered by the user is remembered, not one shown by moving to another
        // row. It dates the first row added to an empty grid, for instance after a posting; later
        // rows copy the date of the row above.
        if (!m_affichage && LireDate(s(t))) m_dateMemorisee = t;
    });
    connect(LeJournal, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Index 0 means that no journal has this code, and the name is then blanked. The sector
        // box below follows the same convention.
        const int16_t j = IndexJournal(m_ctx, s(t));
        NomJournal->setText(j ? q(droiteSansBlancs(m_ctx.TableJournaux[std::size_t(j)].Libelle)) : QString());
    });
    connect(LeCompteA, &QLineEdit::textChanged, this, [this](const QString& t) {
        CompteASaisi lu;
        NomCompteA->setText(lireAuChangement(this, m_ctx, [&] { return LireCompteASaisi(m_ctx, s(t), lu); })
                                ? q(lu.libelle)
                                : QString());
    });
    connect(LeSecteur, &QLineEdit::textChanged, this, [this](const QString& t) {
        const int16_t sc = IndexSecteur(m_ctx, s(t));
        NomSecteur->setText(sc ? q(droiteSansBlancs(m_ctx.TableSecteurs[std::size_t(sc)].Libelle)) : QString());
    });
    connect(LeCompteG, &QLineEdit::textChanged, this, [this] { changerCompteG(); });
    // textEdited fires on typing but not on setText, so clearing the opposite amount does not come
    // back here and clear the one being typed.
    connect(Debit, &QLineEdit::textEdited, this, [this] { changerMontant(Debit, Credit); });
    connect(Credit, &QLineEdit::textEdited, this, [this] { changerMontant(Credit, Debit); });
    for (QLineEdit* e : {Debit, Credit})
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            // The box is formatted only once editing ends, since rewriting it at each key would
            // disturb the typing; the cell already shows the formatted amount meanwhile. The
            // setText passes through textChanged and so updates the cell too.
            const QString f = formaterMontant(e->text());
            if (f != e->text()) e->setText(f);
        });

    connect(InterroJournal, &QToolButton::clicked, this, [this] {
        RechercherPourChamp(m_ctx, LeJournal, kToucheJournaux, kRechercheAucune);
        LeJournal->setFocus();
    });
    connect(InterroCompteG, &QToolButton::clicked, this,
            [this] { RechercherPourChamp(m_ctx, LeCompteG, kToucheComptesG, kRechercheComptesDetail); });
    connect(InterroCompteA, &QToolButton::clicked, this,
            [this] { RechercherPourChamp(m_ctx, LeCompteA, kToucheComptesA, kRechercheAucune); });
    connect(InterroSecteur, &QToolButton::clicked, this,
            [this] { RechercherPourChamp(m_ctx, LeSecteur, kToucheSecteurs, kRechercheAucune); });

    connect(Importer, &QPushButton::clicked, this, &Importation::choisirFichier);
    connect(Colorier, &QPushButton::clicked, this, &Importation::colorier);
    connect(AjouterLigne, &QPushButton::clicked, this, &Importation::ajouter);
    connect(Inserer, &QPushButton::clicked, this, &Importation::inserer);
    connect(Supprimer, &QPushButton::clicked, this, &Importation::supprimer);
    connect(Monter, &QPushButton::clicked, this, [this] { deplacer(-1); });
    connect(Descendre, &QPushButton::clicked, this, [this] { deplacer(1); });
    connect(Inclure, &QPushButton::clicked, this, &Importation::inclure);
    connect(Quitter, &QPushButton::clicked, this, &QDialog::close);
}

// ---- file ----

std::vector<LigneImport> Importation::lignesGrille() const
{
    std::vector<LigneImport> lignes;
    lignes.reserve(std::size_t(ListeLignes->NombreLignes()));
    for (int l = 1; l <= ListeLignes->NombreLignes(); ++l) {
        LigneImport ligne;
        for (int c = 0; c < int(kChampsLigneImport); ++c) ligne[std::size_t(c)] = s(ListeLignes->Texte(c + 1, l));
        lignes.push_back(std::move(ligne));
    }
    return lignes;
}

// Each row is handed to the grid as one tab-separated text, so a cell must not itself contain a
// tab or the cells after it would shift.
void Importation::remplirGrille(const std::vector<LigneImport>& lignes)
{
    ListeLignes->SuspendreAffichage();
    ListeLignes->Vider();
    for (const LigneImport& l : lignes) {
        QStringList cellules;
        for (const std::string& c : l) cellules << q(c);
        ListeLignes->AjouterLigne(cellules.join(QLatin1Char('\t')));
    }
    ListeLignes->ReprendreAffichage();
}

// Replaces the grid, the unloaded lines and m_lu together, since a later save combines them. The
// last row is selected, or none when the grid is empty, which leaves the boxes cleared and
// disabled.
void Importation::ChargerFeuilleSaisie()
{
    FichierImport fichier;
    m_lu = appelerNoyau(this, m_ctx, [&] { return ::ChargerFeuilleSaisie(m_ctx, m_fichierCourant, fichier); });
    m_nonChargees = std::move(fichier.nonChargees);
    remplirGrille(fichier.lignes);
    permettreLignes();
    ViderZonesLigne();
    // Must come before the snapshot: selecting the row runs changerMontant, which rewrites an
    // amount cell. Taken earlier, the snapshot could differ from a grid the user has not touched.
    selectionner(ListeLignes->NombreLignes() > 0 ? ListeLignes->NombreLignes() : -1);
    m_lignesFichier = lignesGrille();   // as shown: the selected row's amounts formatted
    // The user learns which lines the grid does not show (they stay in the
    // file); at loading the notice waits until the window shows.
    if (const std::optional<Erreur> avis = AvisLignesNonChargees(m_nonChargees)) {
        if (isVisible()) AfficherErreur(this, m_ctx, *avis);
        else QTimer::singleShot(0, this, [this, e = *avis] { AfficherErreur(this, m_ctx, e); });
    }
}

// A file that could not be read leaves the grid empty: a row typed there
// could only be posted or saved over the file's own rows, which nobody has
// seen. Choosing a file again reads it again.
void Importation::permettreLignes()
{
    AjouterLigne->setEnabled(m_lu);
    Inclure->setEnabled(m_lu);
}

// The snapshot moves forward only after a successful write. On failure it keeps the old rows, so
// grilleModifiee still reports the user's changes and the callers can hold on to them.
bool Importation::EnregistrerFeuilleSaisie()
{
    if (!m_lu) return false;
    const std::vector<LigneImport> lignes = lignesGrille();
    if (!appelerNoyau(this, m_ctx, [&] { return ::EnregistrerFeuilleSaisie(m_fichierCourant, lignes, m_nonChargees); }))
        return false;
    m_lignesFichier = lignes;
    return true;
}

bool Importation::grilleModifiee() const
{
    return lignesGrille() != m_lignesFichier;
}

// In sheet mode the grid is saved; in import mode the user says whether it
// goes back into its file. A question whose text cannot be read is not an
// answer: its failure is said and the changed rows stay in the grid.
bool Importation::demanderEnregistrement()
{
    // True means that the caller may drop the grid. That covers a successful save, a "no" from the
    // user, and a failed save or question when no row has changed.
    if (!m_lu) return true;   // nothing of the file is in the grid
    if (!m_modeFeuille) {
        QString question;
        if (!TexteQuestionQ(this, m_ctx, 154, question, q(m_fichierCourant.string()))) return !grilleModifiee();
        if (!DemanderOuiNon(this, m_ctx, question, QMessageBox::Question, false)) return true;
    }
    return EnregistrerFeuilleSaisie() || !grilleModifiee();
}

// The rows the user changed could not be saved (said just before): the
// window closes only when the user says so.
bool Importation::fermerSansEnregistrer()
{
    return DemanderSortieSansEnregistrer(
        this, m_ctx,
        QStringLiteral("Les modifications de la grille ne sont pas enregistrées dans le fichier %1.")
            .arg(q(m_fichierCourant.string())),
        QStringLiteral("Fermer la fenêtre"));
}

// Leaves the current file first, and stops there if changed rows would be lost. Whatever the
// dialog's result, a file is then loaded again from disk.
void Importation::choisirFichier()
{
    if (!demanderEnregistrement()) return;
    QFileDialog dialogue(this, QStringLiteral("Choisissez le fichier d'écritures à importer"));
    dialogue.setObjectName(QStringLiteral("CommonDialog1"));
    dialogue.setOption(QFileDialog::DontUseNativeDialog);
    dialogue.setAcceptMode(QFileDialog::AcceptOpen);
    dialogue.setFileMode(QFileDialog::AnyFile);
    dialogue.setDefaultSuffix(QStringLiteral("txt"));
    dialogue.setNameFilter(QStringLiteral("Fichier texte (*.txt)"));
    const QString dossier = q(DossierSpecial(m_ctx, kCsidlDocuments)) + QStringLiteral("/Ru dorirur");
    if (QDir(dossier).exists()) dialogue.setDirectory(dossier);
    // The default choice is the sheet, so cancelling the dialog, or naming a file in a folder that
    // does not exist, returns to the sheet even when an import file was open.
    std::filesystem::path choisi = m_fichierTravail;
    if (dialogue.exec() == QDialog::Accepted && !dialogue.selectedFiles().isEmpty()) {
        const QString nom = dialogue.selectedFiles().first();
        if (QFileInfo(nom).absoluteDir().exists()) choisi = std::filesystem::path(s(nom));
    }
    m_fichierCourant = choisi;
    // The mode follows from the path alone: picking the sheet's own file in the dialog gives sheet
    // mode, with its saving without a question.
    m_modeFeuille = m_fichierCourant == m_fichierTravail;
    setWindowTitle(m_modeFeuille ? kTitreFeuille
                                 : QStringLiteral("Importation d'écritures [") + q(m_fichierCourant.string())
                                       + QStringLiteral("]"));
    ChargerFeuilleSaisie();
    ListeLignes->setFocus();
}

// ---- the fields under the grid ----

void Importation::ViderZonesLigne()
{
    m_affichage = true;
    for (QLineEdit* e : champs()) e->clear();
    for (QLabel* l : {NomJournal, NomCompteG, NomCompteA, NomSecteur}) l->clear();
    m_affichage = false;
    // Disabling comes after clearing, because clearing the account box runs changerCompteG, which
    // can enable the sector box again while the account box is still enabled.
    ActiverZonesLigne(false);
    AjouterLigne->setDefault(true);
    Inclure->setDefault(false);
}

void Importation::ActiverZonesLigne(bool actives)
{
    for (QLineEdit* e : champs()) e->setEnabled(actives);
    for (QToolButton* b : {InterroJournal, InterroCompteG, InterroCompteA, InterroSecteur}) b->setEnabled(actives);
    for (QPushButton* b : {Supprimer, Inserer, Monter, Descendre}) b->setEnabled(actives);
}

void Importation::selectionner(int ligne)
{
    ListeLignes->SelectionnerLigne(ligne);
    if (ligne < 1) ViderZonesLigne();
}

// Runs on each change of selection. The amounts are settled after m_affichage is lowered, so that
// the formatted amount and the nil one opposite are written into the row as well as shown.
void Importation::afficherLigne(int ligne)
{
    if (ligne < 1 || ligne > ListeLignes->NombreLignes()) {
        ViderZonesLigne();
        return;
    }
    // The boxes are enabled before they are filled: changerCompteG stops early on a disabled
    // account box, and the lock it may put on the sector would be undone by enabling afterwards.
    ActiverZonesLigne();
    m_affichage = true;
    const auto zones = champs();
    {
        // The row's accounts are looked up as their boxes fill: a chart that cannot be read is said once.
        VeilleLectures veille(m_ctx);
        for (int c = 0; c < int(kChampsLigneImport); ++c) {
            QString texte = ListeLignes->Texte(c + 1, ligne);
            if (c == int(kDebit) || c == int(kCredit)) texte = formaterMontant(texte);
            // The boxes fill in column order. The account, filled fifth, may put its own sector in
            // the last box, but the row's own sector cell is written over it at the end, so
            // showing a row does not alter its sector.
            zones[std::size_t(c)]->setText(texte);
        }
        if (Resultat r = veille.echec()) AfficherErreur(this, m_ctx, *r);
    }
    m_affichage = false;
    // A row with both amounts keeps its debit.
    if (!estZero(Debit->text())) changerMontant(Debit, Credit);
    else if (!estZero(Credit->text())) changerMontant(Credit, Debit);
}

void Importation::ecrireCellule(QLineEdit* champ)
{
    // Without this guard, filling the boxes from a row would write back values that the account
    // rules put there in passing.
    if (m_affichage) return;
    const int ligne = ListeLignes->LigneSelectionnee();
    if (ligne < 1) return;
    const auto zones = champs();
    for (int c = 0; c < int(kChampsLigneImport); ++c) {
        if (zones[std::size_t(c)] != champ) continue;
        const bool montant = c == int(kDebit) || c == int(kCredit);
        // Amounts are stored formatted while the box keeps the raw typing, so the cell and the box
        // may differ until editingFinished.
        ListeLignes->DefinirTexte(c + 1, ligne, montant ? formaterMontant(champ->text()) : champ->text());
    }
}

// Starts by undoing what the previous account imposed, then applies the new one: which amount the
// Tab key skips, and whether the sector is fixed. An unknown account imposes nothing and leaves
// the sector editable.
void Importation::changerCompteG(bool silencieux)
{
    Debit->setFocusPolicy(Qt::StrongFocus);
    Credit->setFocusPolicy(Qt::StrongFocus);
    // A chart that cannot be read is said: the row then imposes nothing, and its inclusion looks it up again.
    CompteGSaisi lu;
    const auto lire = [&] { return LireCompteGSaisi(m_ctx, s(LeCompteG->text().left(8)), lu); };
    if (!lireAuChangement(this, m_ctx, lire, !silencieux)) lu = CompteGSaisi{};
    NomCompteG->setText(q(lu.texte));
    // With no row selected the boxes are disabled; going on would enable the sector box alone.
    if (!LeCompteG->isEnabled()) return;
    LeSecteur->setEnabled(true);
    InterroSecteur->setEnabled(true);
    if (lu.index == 0) return;
    const Enr_CompteGeneral& compte = lu.compte;
    // ClickFocus takes the box out of the Tab order but still lets the mouse reach it: 0 leads the
    // keyboard to the debit, 1 to the credit, and other values keep both.
    if (compte.Prepositionnement == 0) Credit->setFocusPolicy(Qt::ClickFocus);
    else if (compte.Prepositionnement == 1) Debit->setFocusPolicy(Qt::ClickFocus);
    if (compte.Secteur != 0) {
        LeSecteur->setText(q(droiteSansBlancs(m_ctx.TableSecteurs[std::size_t(compte.Secteur)].Code)));
        LeSecteur->setEnabled(false);
        InterroSecteur->setEnabled(false);
    }
    // An account without a sector of its own takes the current sector, but only into an empty box,
    // so a sector already entered is kept.
    if (LeSecteur->text().isEmpty() && m_ctx.SecteurCourant > 0)
        LeSecteur->setText(q(droiteSansBlancs(m_ctx.TableSecteurs[std::size_t(m_ctx.SecteurCourant)].Code)));
}

// Keeps a row to one amount: with 50.00 in credit, typing 100 in debit resets the credit to nil.
// The cell of `champ` is written here as well, because a call from afficherLigne changes no text
// in that box and ecrireCellule would not run.
void Importation::changerMontant(QLineEdit* champ, QLineEdit* autre)
{
    if (!estZero(champ->text()) && autre->text() != zero()) autre->setText(zero());
    const int ligne = ListeLignes->LigneSelectionnee();
    if (ligne >= 1) {
        const int colonne = champ == Debit ? int(kDebit) + 1 : int(kCredit) + 1;
        ListeLignes->DefinirTexte(colonne, ligne, formaterMontant(champ->text()));
    }
    ChoisirBoutonParDefaut();
}

// Chooses what Enter does in sheet mode. With a debit of 100 and a credit of 60 it adds a row; a
// further credit of 40 balances the sheet and makes it post. With no more than one row it adds,
// and when no balance can be computed neither button is the default.
void Importation::ChoisirBoutonParDefaut()
{
    if (!m_modeFeuille) return;
    if (ListeLignes->NombreLignes() <= 1) {
        Inclure->setDefault(false);
        AjouterLigne->setDefault(true);
        return;
    }
    Inclure->setDefault(false);
    AjouterLigne->setDefault(false);
    const std::optional<double> solde = SoldeLignesImport(lignesGrille());
    if (!solde) return;
    (SoldeImportNul(*solde) ? Inclure : AjouterLigne)->setDefault(true);
}

// ---- rows ----

void Importation::RecopierLignePrecedente()
{
    const int ligne = ListeLignes->LigneSelectionnee();
    if (ligne <= 1) return;
    // The number, date, journal, piece, account and external reference are copied, even over
    // values already set. The label, amounts, letter, analysis account and sector stay as they
    // are.
    for (int c : {1, 2, 3, 4, 5, 7}) ListeLignes->DefinirTexte(c, ligne, ListeLignes->Texte(c, ligne - 1));
    // Passing through -1 makes the selection change even though the row is the same, so that
    // afficherLigne refills the boxes with the copied cells. The other row methods use the same
    // detour.
    ListeLignes->SelectionnerLigne(-1);
    ListeLignes->SelectionnerLigne(ligne);
}

void Importation::ajouter()
{
    if (!AjouterLigne->isEnabled()) return;
    const QString journal = q(droiteSansBlancs(m_ctx.TableJournaux[1].Code));
    // The tabs place the values: the date falls in column 2, the journal in 3 and the nil amounts
    // in 8 and 9. The date and journal given here survive only in row 1, since
    // RecopierLignePrecedente replaces them in later rows.
    const int ligne = ListeLignes->AjouterLigne(QStringLiteral("\t") + m_dateMemorisee + '\t' + journal
                                               + QStringLiteral("\t\t\t\t\t") + zero() + '\t' + zero()
                                               + QStringLiteral("\t\t\t"));
    ListeLignes->SelectionnerLigne(ligne);
    RecopierLignePrecedente();
    (ligne == 1 ? Numero : LeCompteG)->setFocus();
}

void Importation::inserer()
{
    const int ligne = ListeLignes->LigneSelectionnee();
    if (ligne < 1) return;
    const QString journal = q(droiteSansBlancs(m_ctx.TableJournaux[1].Code));
    const QString secteur = q(droiteSansBlancs(m_ctx.TableSecteurs[1].Code));
    // The new row takes the selected row's position and pushes that row down, so `ligne` now
    // designates the new one. Its sector is not among the copied columns and therefore stays;
    // today's date stays only when inserting at row 1.
    ListeLignes->InsererLigne(ligne, QStringLiteral("\t") + q(m_ctx.DateDuJour) + '\t' + journal
                                         + QStringLiteral("\t\t\t\t\t") + zero() + '\t' + zero()
                                         + QStringLiteral("\t\t\t") + secteur);
    ListeLignes->SelectionnerLigne(-1);
    ListeLignes->SelectionnerLigne(ligne);
    RecopierLignePrecedente();
    (Numero->text().isEmpty() ? Numero : LeCompteG)->setFocus();
}

void Importation::supprimer()
{
    const int ligne = ListeLignes->LigneSelectionnee();
    if (ligne < 1) return;
    ListeLignes->SupprimerLigne(ligne);
    const int n = ListeLignes->NombreLignes();
    if (n == 0) {
        selectionner(-1);
        AjouterLigne->setFocus();
        return;
    }
    ListeLignes->SelectionnerLigne(-1);
    // The row that moved up into the gap is selected, or the new last one: deleting row 2 of 5
    // selects row 2, deleting row 5 selects row 4.
    ListeLignes->SelectionnerLigne(std::min(ligne, n));
    ListeLignes->setFocus();
    ChoisirBoutonParDefaut();
}

void Importation::deplacer(int sens)
{
    const int ligne = ListeLignes->LigneSelectionnee();
    const int cible = ligne + sens;
    if (ligne < 1 || cible < 1 || cible > ListeLignes->NombreLignes()) return;
    const QString texte = ListeLignes->TexteLigne(ligne);
    ListeLignes->SupprimerLigne(ligne);
    // The target needs no correction for the removal: moving row 3 down removes it, the old row 4
    // becomes row 3, and inserting at 4 lands just after it.
    ListeLignes->InsererLigne(cible, texte);
    ListeLignes->SelectionnerLigne(-1);
    ListeLignes->SelectionnerLigne(cible);
}

// ---- colouring and posting ----

void Importation::colorier()
{
    ListeLignes->SuspendreAffichage();
    QColor couleur = kBlanc;
    double solde = 0.0;
    int suite = 0;
    const int n = ListeLignes->NombreLignes();
    for (int l = 1; l <= n; ++l) {
        for (const auto& [colonne, champ] : {std::pair{int(kDebit) + 1, Debit}, std::pair{int(kCredit) + 1, Credit}}) {
            const QString texte = ListeLignes->Texte(colonne, l);
            if (!EstNumerique(s(texte))) {
                ListeLignes->ReprendreAffichage();
                ListeLignes->SelectionnerLigne(l);
                champ->setFocus();
                return;
            }
            solde += (colonne == int(kDebit) + 1 ? 1 : -1) * LireMontant(s(texte));
        }
        for (int c = 1; c <= 12; ++c) ListeLignes->DefinirCouleurFond(c, l, couleur);
        // `suite` counts the earlier rows of the open group, so this stops at its sixteenth row,
        // even if that row would balance it. The group then began fifteen rows higher: stopping at
        // row 16 selects row 1.
        if (suite > 14) {
            ListeLignes->ReprendreAffichage();
            ListeLignes->SelectionnerLigne(l - 15);
            AfficherMessage(this, m_ctx, kMsgGroupeTropLong);
            return;
        }
        if (SoldeImportNul(solde)) {
            suite = 0;
            couleur = couleur == kBlanc ? kBleu : kBlanc;
            solde = 0.0;
        } else {
            ++suite;
        }
    }
    ListeLignes->ReprendreAffichage();
    ((SoldeImportNul(solde) && n > 1) ? Inclure : AjouterLigne)->setFocus();
}

// Posts the whole grid or reports a refusal. The work is done on a copy of the rows, so a call
// that fails as a whole leaves the grid as it was.
void Importation::inclure()
{
    if (!m_lu) return;   // the file's rows are not in the grid: posting would take them out of it
    // An empty grid still goes on to the posting call when SaisieEnCours is not zero.
    if (ListeLignes->NombreLignes() == 0 && m_ctx.SaisieEnCours == 0) return;
    ListeLignes->SelectionnerLigne(ListeLignes->NombreLignes());
    std::vector<LigneImport> lignes = lignesGrille();
    std::optional<RefusImport> refus;
    int passees = 0;
    const SourceImport source{m_fichierCourant, m_nonChargees};
    if (!appelerNoyau(this, m_ctx, [&]() -> Resultat {
            // A refusal travels in `refus`, not in the returned result, so that the code below can
            // tell a rejected row from a failed call.
            refus = InclureLignesImport(m_ctx, lignes, &passees, &source);
            return std::nullopt;
        }))
        return;
    if (refus) {
        // The rows checked keep their rewritten dates and codes.
        const std::vector<LigneImport> avant = lignesGrille();
        m_affichage = true;
        for (std::size_t i = 0; i < lignes.size() && i < avant.size(); ++i)
            for (std::size_t c = 0; c < kChampsLigneImport; ++c)
                if (lignes[i][c] != avant[i][c]) ListeLignes->DefinirTexte(int(c) + 1, int(i) + 1, q(lignes[i][c]));
        m_affichage = false;
        // The refused row is counted from 0 and the grid from 1; a negative row points at none.
        // Reselecting it brings its rewritten cells into the boxes.
        if (refus->ligne >= 0) {
            ListeLignes->SelectionnerLigne(-1);
            ListeLignes->SelectionnerLigne(refus->ligne + 1);
        }
        for (const Erreur& e : refus->messages) AfficherErreur(this, m_ctx, e);
        // The focus is given after the messages, so that the user returns from them straight to
        // the box at fault.
        if (refus->ligne >= 0 && refus->champ >= 0) champs()[std::size_t(refus->champ)]->setFocus();
        return;
    }
    // Posted: the rows left the grid's file with the entries, whatever the
    // mode; the lines that were not loaded stay in it.
    remplirGrille({});
    // The snapshot is emptied with the grid, otherwise the posted rows would count as a change
    // made by the user.
    m_lignesFichier.clear();
    ViderZonesLigne();
    ListeLignes->SelectionnerLigne(-1);
    AfficherErreur(this, m_ctx, Erreur{kMsgEcrituresPassees, {std::to_string(passees)}, {}});
    AjouterLigne->setFocus();
}

// ---- window events ----

void Importation::showEvent(QShowEvent* evenement)
{
    QDialog::showEvent(evenement);
    if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
    if (m_premiereActivation) {
        m_premiereActivation = false;
        // The file choice is deferred until the event loop runs again, so that the window is on
        // screen before the dialog opens over it. It happens on the first showing only.
        QTimer::singleShot(0, this, &Importation::choisirFichier);
    }
}

// Whatever closes the window ("&Fermer", its close box, Escape), the grid
// goes back into the sheet, or into the import file when the user says so.
// Changed rows that could not be saved keep the window open, unless the user
// chooses to leave them.
void Importation::done(int resultat)
{
    // Once leaving is accepted the flag stays up, so that a further call neither saves nor asks
    // again. It is lowered when the user stays, so that the next attempt starts over.
    if (!m_ferme) {
        m_ferme = true;
        if (!demanderEnregistrement() && !fermerSansEnregistrer()) {
            m_ferme = false;
            return;
        }
    }
    QDialog::done(resultat);
}

void Importation::keyPressEvent(QKeyEvent* evenement)
{
    if (evenement->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(evenement);
}

// Watches the twelve boxes. The keys handled here return true and never reach the box; focus
// events are acted on and then passed along.
bool Importation::eventFilter(QObject* objet, QEvent* evenement)
{
    auto* champ = qobject_cast<QLineEdit*>(objet);
    if (champ && evenement->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evenement);
        // Comparing the text rather than the key code catches both the main and the keypad "+".
        // While adding is enabled, the character therefore cannot be typed into a field such as
        // the label.
        if (k->text() == QStringLiteral("+") && AjouterLigne->isEnabled()) {
            ajouter();
            return true;
        }
        if (k->text() == QStringLiteral("*") && (champ == Debit || champ == Credit)) {
            ConvertirMontantDevise(m_ctx, champ, "#0.00");
            // Called by hand, because a box changed by code does not emit textEdited and the
            // opposite amount would not be cleared.
            changerMontant(champ, champ == Debit ? Credit : Debit);
            return true;
        }
    }
    if (champ && evenement->type() == QEvent::FocusIn) {
        // Selecting is put off until the event is over, since the mouse click that gave the focus
        // would otherwise place the cursor and drop the selection.
        QTimer::singleShot(0, champ, [champ] { champ->selectAll(); });
        // Applies the account's rules again on entry. Unlike when the row was displayed,
        // m_affichage is down, so a sector the account imposes now reaches the cell.
        if (champ == LeCompteG) changerCompteG(true);
        if (champ == Piece && droiteSansBlancs(s(Piece->text())).empty()) {
            const int16_t j = IndexJournal(m_ctx, s(LeJournal->text()));
            // The proposal depends on the row's journal and fills only a blank piece; with an
            // unknown journal the box stays empty.
            if (j != 0) Piece->setText(q(PieceProposee(m_ctx, j)));
        }
    }
    return QDialog::eventFilter(objet, evenement);
}
