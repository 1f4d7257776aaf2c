/*
 * Computes a summary document for a chosen month and shows it in a grid, in a print preview or as
 * an exported file. consulter() is the centre: it reads the lines and the amounts, keeps the
 * computed rows in m_rangees and fills the grid from them; imprimer() calls it first, then lays
 * out the same rows. m_numero and m_enr describe the chosen document, and a number of 0 means that
 * there is none and stops the other actions. A double click on a row opens a small grid over the
 * list with the accounts behind it, and from there a ledger window.
 */
#include "reports/ui/impress_synthese.h"

#include "common/texte.h"
#include "ledger/ui/fenetres_plan.h"
#include "platform/apercu_impression.h"
#include "platform/document_impression.h"
#include "platform/fenetres_apercu.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "platform/outils_grille.h"
#include "platform/passage_fenetres.h"
#include "platform/services_impression.h"
#include "platform/taille_minimale.h"
#include "platform/touches_fenetre.h"
#include "reports/definitions_synthese.h"
#include "storage/contexte.h"
#include "storage/enr_ecriture.h"
#include "storage/passage.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Subtotals are orange and totals blue, in the grid as in print.
const QColor kOrange(255, 233, 186);
const QColor kBleu(116, 178, 255);
constexpr int kMessageStatut = 58;

QString q(const std::string& s) { return QString::fromStdString(s); }

// The low byte is red and the third one blue: 0xFF0000 gives blue, not red.
QColor couleurVb(int32_t v) { return QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff); }

// The size a line is drawn with; a stored size below 8 is drawn as 8.
int tailleLigne(const Enr_LigneSynthese& l) { return std::max<int>(l.Taille, 8); }

} // namespace

ImpressSynthese::ImpressSynthese(Contexte& ctx, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_document(new DocumentImpression(this))
{
    setObjectName("ImpressSynthese");
    setWindowTitle("Documents de synthèse");
    // Closing destroys the window with its document and grids, so a caller must not keep a plain
    // pointer to it beyond that.
    setAttribute(Qt::WA_DeleteOnClose);

    ChoixDocument = new QListWidget(this);
    ChoixDocument->setObjectName("ChoixDocument");
    ChoixDocument->setAccessibleName("Document");
    auto* lDocument = new QLabel("&Document", this);
    lDocument->setBuddy(ChoixDocument);
    ListeDesMois = new QComboBox(this);
    ListeDesMois->setObjectName("ListeDesMois");
    auto* lMois = new QLabel("A la fin du mois de", this);
    lMois->setBuddy(ListeDesMois);
    ListeDesMois->setAccessibleName(lMois->text());
    Centimes = new QCheckBox("Au centime près", this);
    Centimes->setObjectName("Centimes");
    Centimes->setChecked(true);
    Check_AvecLignesSoldesNuls = new QCheckBox("Avec les lignes de soldes nuls", this);
    Check_AvecLignesSoldesNuls->setObjectName("Check_AvecLignesSoldesNuls");
    auto bouton = [this](const char* nom, const QString& texte) {
        auto* b = new QPushButton(texte, this);
        b->setObjectName(nom);
        return b;
    };
    Voir = bouton("Voir", "Consulter");
    OK = bouton("OK", "Imprimer");
    OK->setToolTip("Aperçu avant impression / Impression");
    Exporter = bouton("Exporter", "&Exporter");
    Annuler = bouton("Annuler", "&Fermer");
    Voir->setEnabled(false);
    OK->setEnabled(false);

    ListeLignes = new Grille(this);
    ListeLignes->setObjectName("ListeLignes");
    ListeLignes->setAccessibleName("Lignes du document");
    ListeLignes->DefinirNombreColonnes(4);
    ListeLignes->DefinirEntete("\t\t\t");
    ListeLignes->DefinirLargeurColonne(2, 2000);
    ListeLignes->DefinirLargeurColonne(3, 2000);
    ListeLignes->DefinirAlignementColonne(2, Qt::AlignRight);
    ListeLignes->DefinirAlignementColonne(3, Qt::AlignRight);
    // Holds the number of the document line behind the row, empty when there is none;
    // detailLigne() reads it to find the line again.
    ListeLignes->MasquerColonne(4);
    ListeLignes->DefinirRechercheAuClavier(false);
    // A child of the list and in no layout: it floats over the rows, is placed in the list's
    // coordinates by placerDetail() and disappears when the list is hidden for the preview.
    DetailLigne = new Grille(ListeLignes);
    DetailLigne->setObjectName("DetailLigne");
    DetailLigne->setAccessibleName("Détail de la ligne");
    DetailLigne->DefinirNombreColonnes(2);
    DetailLigne->DefinirAlignementColonne(2, Qt::AlignRight);
    DetailLigne->hide();
    VSPrinter1 = new ApercuImpression(this);
    VSPrinter1->setObjectName("VSPrinter1");
    VSPrinter1->setAccessibleName("Aperçu du document de synthèse");
    VSPrinter1->setToolTip("Clic droit pour exporter au format PDF.");
    VSPrinter1->DefinirDocument(m_document);
    VSPrinter1->hide();

    auto* criteres = new QGridLayout;
    criteres->addWidget(lDocument, 0, 0);
    criteres->addWidget(ChoixDocument, 1, 0, 3, 1);
    criteres->addWidget(lMois, 0, 1);
    criteres->addWidget(ListeDesMois, 1, 1);
    criteres->addWidget(Centimes, 2, 1);
    criteres->addWidget(Check_AvecLignesSoldesNuls, 3, 1);
    criteres->setColumnStretch(0, 1);
    auto* boutons = new QGridLayout;
    boutons->addWidget(Voir, 0, 0);
    boutons->addWidget(OK, 0, 1);
    boutons->addWidget(Exporter, 1, 0);
    boutons->addWidget(Annuler, 1, 1);
    auto* haut = new QHBoxLayout;
    haut->addLayout(criteres, 1);
    haut->addLayout(boutons);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(haut);
    principal->addWidget(ListeLignes, 1);
    principal->addWidget(VSPrinter1, 1);
    ChoixDocument->setMaximumHeight(PixelsTwips(1100));

    // The months of the year, the last one chosen.
    const int debut = static_cast<int>(ValeurEntiere(m_ctx.ExerciceCourant.DateDebut.substr(3, 2)));
    const int fin = static_cast<int>(ValeurEntiere(m_ctx.ExerciceCourant.DateFin.substr(3, 2)));
    // The modulo carries a year over December: July to June gives (6 - 7 + 12) % 12 + 1 = 12, and
    // January to March gives 3. Months from 1 to 12 always give a count from 1 to 12.
    const int mois = (fin - debut + 12) % 12 + 1;
    for (int p = 1; p <= mois; ++p) ListeDesMois->addItem(q(LibellePeriode(m_ctx, p)));
    ListeDesMois->setCurrentIndex(ListeDesMois->count() - 1);

    connect(ChoixDocument, &QListWidget::currentRowChanged, this, &ImpressSynthese::choisirDocument);
    connect(ChoixDocument, &QListWidget::itemDoubleClicked, this, &ImpressSynthese::consulter);
    // Another month or another rounding makes the rows out of date; they are cleared, not computed
    // again, until the user asks for it.
    connect(ListeDesMois, &QComboBox::currentIndexChanged, this, &ImpressSynthese::viderResultat);
    connect(Centimes, &QCheckBox::toggled, this, &ImpressSynthese::viderResultat);
    connect(Voir, &QPushButton::clicked, this, &ImpressSynthese::consulter);
    connect(OK, &QPushButton::clicked, this, &ImpressSynthese::imprimer);
    connect(Exporter, &QPushButton::clicked, this, &ImpressSynthese::exporter);
    connect(Annuler, &QPushButton::clicked, this, &QWidget::close);
    connect(ListeLignes, &Grille::doubleClicLigne, this, &ImpressSynthese::detailLigne);
    // The detail is placed against one row. It is hidden as soon as the selection or the layout
    // changes, or it would stand beside a row it does not describe.
    connect(ListeLignes, &Grille::ligneSelectionneeChangee, DetailLigne, &QWidget::hide);
    connect(ListeLignes, &Grille::dispositionChangee, this, [this] {
        DetailLigne->hide();
        ajusterColonnes(false);   // scrolled or resized: the rows are the same
    });
    connect(DetailLigne, &Grille::doubleClicLigne, this, &ImpressSynthese::ouvrirCompteDetail);
    LiensCommeDoubleClic(*DetailLigne);
    connect(VSPrinter1, &ApercuImpression::clicDroit, this, [this](QPoint position) {
        m_ctx.CommandeFeuille.clear();
        MenuApercu(m_ctx, this, *m_document, "Document de synthèse n° " + QString::number(m_numero), position);
        m_ctx.CommandeFeuille.clear();
    });
    ListeDesMois->view()->installEventFilter(this);
    // Ctrl+K anywhere in the window copies the document's lines.
    AjouterToucheFenetre(*this, EstCtrlK, [this] {
        int touche = Qt::Key_K;
        ExporterListe(m_ctx, *ListeLignes, touche, 3, q(droiteSansBlancs(m_enr.Nom)), true, false);
    });

    resize(PixelsTwips(9450), PixelsTwips(7200));
    // Comes after the connections on purpose: selecting a row has to reach choisirDocument(),
    // which loads the document and enables the buttons.
    remplirChoixDocuments();
}

ImpressSynthese::~ImpressSynthese() = default;

// Entry 0 is period 1. A list without a selection has index -1 and gives 0, which is no period.
int ImpressSynthese::periode() const { return ListeDesMois->currentIndex() + 1; }

void ImpressSynthese::remplirChoixDocuments()
{
    std::vector<std::string> noms;
    // A Resultat that tests true carries an error, and an empty one means success; the same
    // reading holds in the whole file. After an error, the names obtained are listed all the same.
    if (Resultat r = NomsDocumentsSynthese(m_ctx, noms)) AfficherErreur(this, m_ctx, *r);
    ChoixDocument->clear();
    for (const std::string& nom : noms) ChoixDocument->addItem(q(nom));
    // Chooses the last document. For an empty list this is row -1, which selects nothing and
    // leaves "Consulter" and "Imprimer" off.
    ChoixDocument->setCurrentRow(ChoixDocument->count() - 1);
}

// The document number is the row plus one, so the list has to stay in the order of the documents.
// A record that can't be read counts as no choice: m_numero goes back to 0, the value tested by
// consulter(), exporter() and detailLigne().
void ImpressSynthese::choisirDocument()
{
    // Done before m_enr is replaced: rows of the former document must not stay beside the record
    // of the new one, from which the titles and the sign of the detail are taken.
    viderResultat();
    m_numero = ChoixDocument->currentRow() + 1;
    bool choisi = m_numero > 0;
    if (choisi) {
        if (Resultat r = LireDocumentSynthese(m_ctx, m_numero, m_enr)) {
            AfficherErreur(this, m_ctx, *r);
            choisi = false;
        }
    }
    if (!choisi) m_numero = 0;
    Voir->setEnabled(choisi);
    OK->setEnabled(choisi);
    Voir->setDefault(choisi);
}

// The grid and m_rangees are emptied together, so that they always tell the same thing; an empty
// m_rangees is what imprimer() takes as nothing to print.
void ImpressSynthese::viderResultat()
{
    ListeLignes->Vider();
    DetailLigne->hide();
    m_rangees.clear();
}

// Reads the lines and then the amounts, and computes only when both are there. After a failure it
// leaves no rows at all, not the former ones, so imprimer(), which relies on this call, stops too.
void ImpressSynthese::consulter()
{
    if (m_numero <= 0) return;
    VSPrinter1->hide();
    ListeLignes->show();
    DetailLigne->hide();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<Enr_LigneSynthese> lignes;
    TableMontantsLiasse montants;
    Resultat r = LireLignesSynthese(m_ctx, m_numero, lignes);
    // Runs only if the lines were read, so r keeps the first error, the one that is shown.
    if (!r) r = MontantsSynthese(m_ctx, periode(), montants);
    // Restored before any message, so that an error box does not open under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (r) {
        viderResultat();
        AfficherErreur(this, m_ctx, *r);
        return;
    }
    // The options are read at this moment: a box ticked later counts from the next consultation.
    m_rangees = CalculerSynthese(m_ctx, m_enr, lignes, montants,
                                 OptionsSynthese{periode(), Centimes->isChecked(),
                                                 Check_AvecLignesSoldesNuls->isChecked()});
    remplirGrille(m_rangees);
}

void ImpressSynthese::remplirGrille(const std::vector<RangeeSynthese>& rangees)
{
    Grille& g = *ListeLignes;
    g.SuspendreAffichage();
    g.Vider();
    g.DefinirTitreColonne(1, q(droiteSansBlancs(m_enr.Nom)));
    g.DefinirTitreColonne(2, q(TitreExercice(m_ctx, false)));
    g.DefinirTitreColonne(3, q(TitreExercice(m_ctx, true)));
    for (const RangeeSynthese& r : rangees) {
        // A row with no line behind it gets an empty number, and a double click on it then opens
        // nothing.
        const int n = g.AjouterLigne(q(r.libelle) + '\t' + q(r.montant) + '\t' + q(r.montantPrecedent) + '\t' +
                                     (r.numeroLigne > 0 ? QString::number(r.numeroLigne) : QString()));
        // A total has a fixed style and leaves the loop turn here, before r.ligne is used for the
        // style of the other rows.
        if (r.genre == RangeeSynthese::Genre::Total) {
            for (int c = 1; c <= 3; ++c) {
                g.DefinirGras(c, n, true);
                g.DefinirTaillePolice(c, n, 13);
                g.DefinirCouleurFond(c, n, kBleu);
            }
            g.DefinirHauteurLigne(n, 340);
            continue;
        }
        const int taille = tailleLigne(r.ligne);
        const bool sousTotal = r.genre == RangeeSynthese::Genre::SousTotal;
        for (int c = 1; c <= 3; ++c) {
            // One size smaller than the stored one, while the printed label keeps the full size: a
            // line stored with 10 is drawn here with 9, and one stored with 5 is raised to 8 and
            // drawn with 7.
            g.DefinirTaillePolice(c, n, taille - 1);
            g.DefinirCouleurFond(c, n, sousTotal ? kOrange : QColor(Qt::white));
            g.DefinirGras(c, n, r.ligne.Gras == "1");
        }
        g.DefinirSouligne(1, n, r.ligne.Souligne == "1");
        g.DefinirItalique(1, n, r.ligne.Italique == "1");
        // The height follows the stored size, not the reduced one: size 8 gives 8 * 12 + 172 = 268
        // twips, and size 14 gives 340, the height of a total.
        g.DefinirHauteurLigne(n, taille * 12 + 172);
    }
    g.ReprendreAffichage();
    ajusterColonnes();
    g.SelectionnerLigne(g.NombreLignes());
    g.setFocus();
}

// montants is false when only the layout has changed: the widths of the amounts depend on their
// texts, so they need no new measure. The amount columns are set before the label, whose share is
// what they leave.
void ImpressSynthese::ajusterColonnes(bool montants)
{
    // A line adds up balances: at least the largest amount of an entry line,
    // in each font its rows take, more for a larger text held; the labels
    // take the rest.
    if (montants)
        DimensionnerColonnesMontants(*ListeLignes, {2, 3}, TexteMontantDeReference(m_ctx, -kMontantMaxEcriture, false),
                                     2000);
    ExigerLargeurColonnes(this, *ListeLignes, 1, 1500);
    DonnerLeResteAuLibelle(*ListeLignes, 1, 1500);
}

// Always computes again, so the preview follows the month and the boxes as they stand, even if
// nothing was consulted before. consulter() brings the grid back in front; it gives way to the
// preview only once there are rows, so an empty result leaves the grid in view.
void ImpressSynthese::imprimer()
{
    consulter();
    if (m_rangees.empty()) return;
    DetailLigne->hide();
    ListeLignes->hide();
    VSPrinter1->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    construireImpression();
    VSPrinter1->DefinirDocument(m_document);
    QApplication::restoreOverrideCursor();
}

// Lays m_rangees out in the document, and so expects consulter() to have filled it. The order is
// fixed: page heading connected, document prepared, table opened, cells styled, table and document
// closed.
void ImpressSynthese::construireImpression()
{
    DocumentImpression& d = *m_document;
    const QString titrePage = q(TitrePageSynthese(m_ctx, periode()));
    // Draws the title on each new page. It can run in the middle of the table, hence the font
    // saved before the title and put back after it, with bold turned off.
    auto entete = connect(&d, &DocumentImpression::evenementPage, this, [this, &d, titrePage](int) {
        ImprimerEnTeteEtat(m_ctx, d, true);
        const PoliceDocument garde = d.Police();
        d.DefinirPolice(PoliceDocument{q(m_ctx.PoliceImpression), 10, true});
        d.DefinirAlignement(Alignement::GaucheHaut);
        d.TexteDansCadre(titrePage, 1, 4, 19, 0.6);
        d.DefinirPolice(garde);
        d.DefinirGras(false);
    });
    // The title's frame ends at 4 + 0.6 = 4.6, the height given here; a taller title needs a
    // larger value.
    PreparerImpression(m_ctx, d, "4.6cm", 1, true);
    const bool actif = EstDocumentActif(m_enr);
    // t.origine leads from each printed line back to the computed row it came from, which the
    // styling loop below needs, so m_rangees must not change before that loop ends.
    const TableauSynthese t = TableauImpressionSynthese(m_enr, m_rangees, TitreExercice(m_ctx, false),
                                                        TitreExercice(m_ctx, true), Centimes->isChecked());
    std::vector<QStringList> corps;
    for (const auto& cellules : t.corps) {
        QStringList l;
        for (const std::string& c : cellules) l << q(c);
        corps.push_back(l);
    }
    QStringList entetes;
    // The titles are joined with '|' to form the table's header, so a '|' inside a title would
    // start a column of its own; it is replaced by '/'.
    for (const std::string& c : t.entete) entetes << q(c).replace('|', '/');
    const int colonnes = int(t.entete.size());
    d.CommencerTableau(q(t.format), entetes.join('|'), std::move(corps));
    // The defaults of the whole table come first, then the title row, then each row, then single
    // cells: each step only sets what differs from the wider one.
    ProprietesCellule tableau;
    tableau.gras = false;
    tableau.couleurTexte = Qt::black;
    tableau.fond = Qt::white;
    tableau.police = q(m_ctx.PoliceImpression);
    tableau.taille = 10;
    d.DefinirTableau(tableau);
    ProprietesCellule tete;
    tete.gras = true;
    tete.alignement = Qt::AlignHCenter;
    tete.fond = couleurVb(m_ctx.DossierCommercialCourant.CouleurFond);
    tete.couleurTexte = couleurVb(m_ctx.DossierCommercialCourant.CouleurTexte);
    d.DefinirCellules(0, 1, 0, colonnes, tete);
    for (std::size_t i = 0; i < t.origine.size(); ++i) {
        // Row 0 of the table is the title row, so entry 0 is printed on row 1.
        const int n = int(i) + 1;
        const RangeeSynthese& r = *t.origine[i];
        // For the label of a total: set after its row, it takes size 16 and the right side while
        // the rest of the row keeps 14, or 9 when actif holds.
        ProprietesCellule droite;
        droite.alignement = Qt::AlignRight;
        droite.taille = 16;
        if (r.genre == RangeeSynthese::Genre::Total) {
            ProprietesCellule total;
            total.gras = true;
            total.fond = kBleu;
            total.taille = actif ? 9 : 14;
            d.DefinirCellules(n, 1, n, colonnes, total);
            d.DefinirCellule(n, 1, droite);
            continue;
        }
        ProprietesCellule ligne;
        // When actif holds, the figures all take size 10 whatever the line stores; the label set
        // just after still follows the stored size.
        ligne.taille = actif ? 10 : tailleLigne(r.ligne);
        ligne.gras = r.ligne.Gras == "1";
        ligne.italique = r.ligne.Italique == "1";
        if (r.genre == RangeeSynthese::Genre::SousTotal) ligne.fond = kOrange;
        d.DefinirCellules(n, 1, n, colonnes, ligne);
        ProprietesCellule libelle;
        libelle.souligne = r.ligne.Souligne == "1";
        libelle.taille = tailleLigne(r.ligne);
        if (r.genre == RangeeSynthese::Genre::SousTotal) libelle.alignement = Qt::AlignRight;
        d.DefinirCellule(n, 1, libelle);
        ProprietesCellule code;
        code.taille = 9;
        d.DefinirCellule(n, 2, code);
        // Column 4 is treated as a code only when actif holds, the same case in which
        // detailLigne() looks up a second code.
        if (actif) d.DefinirCellule(n, 4, code);
    }
    d.TerminerTableau();
    d.TerminerDocument();
    // The document is used again by the next print, which connects its own title; without this
    // line the old title would be drawn as well.
    disconnect(entete);
}

// Works from the document number and the month, not from the grid: nothing has to be consulted
// first, and the two check boxes play no part.
void ImpressSynthese::exporter()
{
    if (m_numero <= 0) return;
    std::filesystem::path chemin;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Resultat r = ExporterSynthese(m_ctx, m_numero, periode(), chemin);
    QApplication::restoreOverrideCursor();
    if (r) {
        AfficherErreur(this, m_ctx, *r);
        return;
    }
    m_dernierExport = QString::fromStdString(chemin.string());
    AfficherBoiteMessage(this, "Le fichier « " + m_dernierExport + " » vient d'être créé.", 64, QString());
}

// Lists the accounts that make up a row. The grid keeps only the number of the line, so the lines
// are read again; numbers start at 1, so number 3 is lignes[2]. A row without a number, or a
// number beyond the last line, opens nothing.
void ImpressSynthese::detailLigne(int ligne)
{
    if (ligne < 1 || m_numero <= 0) return;
    DetailLigne->hide();
    const int numero = ListeLignes->Texte(4, ligne).toInt();
    if (numero <= 0) return;
    std::vector<Enr_LigneSynthese> lignes;
    if (Resultat r = LireLignesSynthese(m_ctx, m_numero, lignes)) {
        AfficherErreur(this, m_ctx, *r);
        return;
    }
    if (numero > int(lignes.size())) return;
    const Enr_LigneSynthese& l = lignes[std::size_t(numero - 1)];
    Grille& g = *DetailLigne;
    g.DefinirEntete(q(droiteSansBlancs(l.Libelle)) + '\t');
    g.SuspendreAffichage();
    g.Vider();
    // Turns the balances to the sense of the document: with a sign of -1, a balance of -250 is
    // shown as 250.
    const double signe = SigneDocument(m_enr);
    std::vector<std::string> codes{l.Code1};
    if (EstDocumentActif(m_enr)) codes.push_back(l.Code2);
    for (const std::string& code : codes) {
        std::vector<DetailCompteSynthese> comptes;
        if (Resultat r = DetailCodeSynthese(m_ctx, code, periode(), m_ctx.SecteurCourant, comptes)) {
            // The display was suspended above and has to be resumed on this way out too; the
            // detail stays hidden, so a partial list is not seen.
            g.ReprendreAffichage();
            AfficherErreur(this, m_ctx, *r);
            return;
        }
        for (const DetailCompteSynthese& c : comptes) {
            g.AjouterLigne(q(c.numeroLibelle) + '\t' +
                           q(TexteMontant(m_ctx, ArrondirCentimes(c.solde * signe), "###,###,##0.00", "")));
            FormaterLien(g, 1);
        }
    }
    g.ReprendreAffichage();
    // No account behind the line: the detail was hidden at the start and stays so.
    if (g.NombreLignes() == 0) return;
    placerDetail(ligne);
}

// Computes in twips and converts to pixels only for setGeometry(). The amount column is sized
// first, because the label column takes the width that is left, less 350.
void ImpressSynthese::placerDetail(int ligne)
{
    Grille& g = *DetailLigne;
    const QRect cellule = ListeLignes->RectCellule(1, ligne);
    const int largeur = std::max(2700, ListeLignes->LargeurColonne(1));
    DimensionnerColonneMontant(g, 2, TexteMontantDeReference(m_ctx, -kMontantMaxEcriture, false), 1000);
    g.DefinirLargeurColonne(1, largeur - g.LargeurColonne(2) - 350);
    const int hauteurGrille = int(TwipsDePixels(ListeLignes->height()));
    int hauteur = 600;
    // The rows plus one for the header. The height climbs from 600 in steps of 300 until this fits
    // or the list is nearly filled, then takes one more step: 5 accounts need 1860, so in a list
    // taller than 2600 it stops at 2100 and ends at 2400.
    const int besoin = 300 * (g.NombreLignes() + 1) + 60;
    while (hauteur < besoin && hauteur < hauteurGrille - 800) hauteur += 300;
    hauteur += 300;
    int haut = int(TwipsDePixels(cellule.top()));
    // The detail starts at the top of the chosen row. If it would pass the bottom of the list, it
    // moves up to end 350 above it, but not beyond the top edge.
    if (haut + hauteur > hauteurGrille) haut = std::max(0, hauteurGrille - 350 - hauteur);
    g.setGeometry(0, PixelsDeTwips(haut), PixelsDeTwips(largeur), PixelsDeTwips(hauteur));
    g.show();
    g.raise();
    g.SelectionnerLigne(1);
    g.setFocus();
}

void ImpressSynthese::ouvrirCompteDetail(int ligne)
{
    if (ligne < 1) return;
    const QString texte = DetailLigne->Texte(1, ligne);
    // The account number is what stands before the first hyphen of the cell. Without a hyphen
    // indexOf() gives -1, and left(-1) returns the whole text.
    m_ctx.CommandeFeuille = texte.left(texte.indexOf('-')).toStdString();
    // The opened window finds the account in CommandeFeuille; when it can't be opened the field is
    // emptied, so the number does not wait there for another window.
    if (!ouvrirFenetre(NomFenetre::Grand_LivreEcr, DemandeFenetre{m_ctx, this})) m_ctx.CommandeFeuille.clear();
}

// Escape closes the innermost thing first: with the detail open it only hides it and gives the
// focus back to the list; pressed again, it closes the window.
void ImpressSynthese::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && DetailLigne->isVisible()) {
        DetailLigne->hide();
        ListeLignes->setFocus();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool ImpressSynthese::eventFilter(QObject* objet, QEvent* e)
{
    if (objet == ListeDesMois->view() && e->type() == QEvent::MouseButtonDblClick) consulter();
    return QWidget::eventFilter(objet, e);
}

// The widths are fitted to the new size, and the detail is hidden because its place was worked out
// for the old one.
void ImpressSynthese::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    ImposerTailleMinimale(this, 9450, 4300);
    ajusterColonnes();
    DetailLigne->hide();
}

void ImpressSynthese::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    SuivreActivation(this, [this](bool actif) { IndiquerStatut(m_ctx, kMessageStatut, actif); });
}

void ImpressSynthese::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // For a window outside the MDI area the status message follows Qt's own activation event, both
    // gained and lost; the follower set in showEvent() uses the same message.
    if (e->type() == QEvent::ActivationChange && HorsZoneMdi(this))
        IndiquerStatut(m_ctx, kMessageStatut, isActiveWindow());
}

// Withdraws the status message, then releases what MontantsSynthese() may hold for the
// consultations. It runs at each closing, even if nothing was consulted.
void ImpressSynthese::closeEvent(QCloseEvent* e)
{
    IndiquerStatut(m_ctx, kMessageStatut, false);
    FermerMontantsSynthese(m_ctx);
    QWidget::closeEvent(e);
}
