/*
 * Summarises sales per article for a range of invoices, a range of orders or a span of months,
 * with one class whose m_genre decides which controls exist and which core function is asked.
 * calculer() checks the range, fills the grid through remplirGrille() and enables the buttons that
 * depend on the result. imprimer() rebuilds the document from the grid, and the document's page
 * signal calls dessinerEntete(). exporter() writes the documents of m_plage, the range accepted by
 * the last calculation, so it has to follow calculer(). The registration at the end also covers
 * the customer balances window.
 */
#include "receivables/ui/recapitulatif_fenetres.h"

#include "common/cp1252.h"
#include "common/texte.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "ledger/ui/fenetres_plan.h"
#include "platform/apercu_impression.h"
#include "platform/document_impression.h"
#include "platform/fenetre_fille.h"
#include "platform/fenetres.h"
#include "platform/fenetres_apercu.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "platform/outils_grille.h"
#include "platform/services_impression.h"
#include "platform/taille_minimale.h"
#include "receivables/ui/solde_clients_fenetre.h"
#include "reports/budgets.h"
#include "reports/ui/outils_balances.h"
#include "storage/contexte.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Ground of the code column and of the subtotal rows; imprimer() compares cells with this exact
// colour to decide what is tinted on paper.
const QColor kJaune(255, 233, 186);
const QColor kBleuTotal(116, 178, 255);

QString q(const std::string& s) { return QString::fromStdString(s); }

// The commercial dossier's code as stored: 3 characters.
QString codeDossier(const Contexte& ctx) { return q(ajusterTexte(ctx.DossierCommercialCourant.Code, 3)); }

// Shows the wait cursor for the length of a scope. Qt stacks override cursors, so each one set
// must be restored exactly once; copying is forbidden because a copy would restore a second time.
class CurseurAttente {
public:
    CurseurAttente() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CurseurAttente() { QApplication::restoreOverrideCursor(); }
    CurseurAttente(const CurseurAttente&) = delete;
    CurseurAttente& operator=(const CurseurAttente&) = delete;
};

} // namespace

// The pointers depend on the kind: month lists for Mois, number fields for the two others,
// Exporter for invoices, LeFichierExport for orders. Shared code must test them before use, as the
// layout below does.
RecapitulatifVentes::RecapitulatifVentes(Contexte& ctx, Genre genre, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_genre(genre), m_document(new DocumentImpression(this))
{
    const bool factures = genre == Genre::Factures;
    const bool mois = genre == Genre::Mois;
    setObjectName(factures ? "RecapitulatifFactures" : mois ? "RecapitulatifVentesMois" : "RecapitulatifCommandes");
    setWindowTitle((factures ? QStringLiteral("Récapitulatif de factures - Dossier ")
                    : mois   ? QStringLiteral("Récapitulatif des ventes - Dossier ")
                             : QStringLiteral("Récapitulatif de commandes - Dossier "))
                   + codeDossier(ctx));
    // Without a menu form there is no icon to take, and the window goes without one.
    if (auto* menus = Feuille_PopUpMenus::instance()) setWindowIcon(menus->icone("IconeRecapitulatifMois"));

    Etiquette1 = new QLabel(this);
    Etiquette1->setObjectName("Etiquette1");
    Etiquette2 = new QLabel(this);
    Etiquette2->setObjectName("Etiquette2");
    QWidget* champ1 = nullptr;
    QWidget* champ2 = nullptr;
    if (mois) {
        Etiquette1->setText("&A partir du mois");
        Etiquette2->setText("&Jusqu'au mois");
        PremierMois = new QComboBox(this);
        PremierMois->setObjectName("PremierMois");
        DernierMois = new QComboBox(this);
        DernierMois->setObjectName("DernierMois");
        // Periods count from 1 and list items from 0, so period p is item p - 1; calculer() adds
        // the 1 back.
        for (int p = 1; p <= NombreMoisExercice(ctx); ++p) {
            PremierMois->addItem(q(LibellePeriode(ctx, p)));
            DernierMois->addItem(q(LibellePeriode(ctx, p)));
        }
        champ1 = PremierMois;
        champ2 = DernierMois;
    } else {
        const QString piece = factures ? QStringLiteral("la facture") : QStringLiteral("la commande");
        Etiquette1->setText("&A partir de " + piece + " N°");
        Etiquette2->setText("&Jusqu'à " + piece + " N°");
        Premier = new QLineEdit(this);
        Premier->setObjectName(factures ? "PFacture" : "PCommande");
        Dernier = new QLineEdit(this);
        Dernier->setObjectName(factures ? "DFacture" : "DCommande");
        for (QLineEdit* e : {Premier, Dernier}) {
            e->setMaxLength(5);
            // Up to five digits, so at most 99999. An empty field passes as well, and the range
            // itself is checked later by VerifierPlagePieces().
            e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,5}"), e));
            e->setFixedWidth(PixelsTwips(900));
            e->installEventFilter(this);
        }
        champ1 = Premier;
        champ2 = Dernier;
    }
    Etiquette1->setBuddy(champ1);
    Etiquette2->setBuddy(champ2);

    Calculer = new QPushButton("&Calculer", this);
    Calculer->setObjectName("Calculer");
    Calculer->setDefault(true);
    Imprimer = new QPushButton("Imprimer", this);
    Imprimer->setObjectName("Imprimer");
    Imprimer->setToolTip("Aperçu avant impression / Impression");
    if (factures) {
        Exporter = new QPushButton("&Exporter", this);
        Exporter->setObjectName("Exporter");
    }
    Quitter = new QPushButton("Fermer", this);
    Quitter->setObjectName("Quitter");
    if (auto* menus = Feuille_PopUpMenus::instance()) Quitter->setIcon(menus->icone("IconeSortie"));

    LeTotal = new QLabel(this);
    LeTotal->setObjectName("LeTotal");
    LeTotal->setAutoFillBackground(true);
    QPalette palette = LeTotal->palette();
    palette.setColor(QPalette::Window, kJaune);
    LeTotal->setPalette(palette);
    LeTotal->setMinimumWidth(PixelsTwips(4000));
    if (genre == Genre::Commandes) {
        LeFichierExport = new QLabel(this);
        LeFichierExport->setObjectName("LeFichierExport");
        LeFichierExport->setAlignment(Qt::AlignCenter);
        LeFichierExport->setStyleSheet("color: rgb(0, 0, 192);");
    }

    construireGrille();
    VSPrinter1 = new ApercuImpression(this);
    VSPrinter1->setObjectName("VSPrinter1");
    VSPrinter1->setAccessibleName("Aperçu du récapitulatif");
    VSPrinter1->setToolTip("Clic droit pour exporter au format PDF.");
    VSPrinter1->DefinirDocument(m_document);
    // Grid and preview stand one above the other in the layout; one of them stays hidden, and
    // calculer() and imprimer() swap them.
    VSPrinter1->hide();

    auto* haut = new QHBoxLayout;
    haut->addWidget(Etiquette1);
    haut->addWidget(champ1);
    haut->addSpacing(8);
    haut->addWidget(Etiquette2);
    haut->addWidget(champ2);
    haut->addSpacing(8);
    haut->addWidget(Calculer);
    haut->addWidget(Imprimer);
    if (Exporter) haut->addWidget(Exporter);
    haut->addStretch();
    haut->addWidget(Quitter);
    auto* milieu = new QHBoxLayout;
    milieu->addWidget(LeTotal);
    if (LeFichierExport) milieu->addWidget(LeFichierExport, 1);
    else milieu->addStretch();
    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 6, 0, 0);
    haut->setContentsMargins(6, 0, 6, 0);
    milieu->setContentsMargins(6, 0, 6, 0);
    principal->addLayout(haut);
    principal->addLayout(milieu);
    principal->addWidget(ListeArticles, 1);
    principal->addWidget(VSPrinter1, 1);

    if (mois) {
        for (QComboBox* c : {PremierMois, DernierMois}) {
            // This signal also covers changes made by code, such as the swap in calculer();
            // activated below covers the user picking the item already selected, which changes no
            // index.
            connect(c, &QComboBox::currentIndexChanged, this, [this] { Imprimer->setEnabled(false); });
            connect(c, &QComboBox::activated, this, [this] { Imprimer->setEnabled(false); });
        }
        PremierMois->setCurrentIndex(0);
        // The whole fiscal year is the starting point and remains when MoisDuJour() gives no
        // month.
        DernierMois->setCurrentIndex(DernierMois->count() - 1);
        // Today's month when it lies in the fiscal year, else the whole year.
        if (const int p = MoisDuJour(ctx); p > 0) {
            // A third month of the year (p = 3) selects item 2 in both lists, a span of one month.
            PremierMois->setCurrentIndex(p - 1);
            DernierMois->setCurrentIndex(p - 1);
        }
    } else {
        for (QLineEdit* e : {Premier, Dernier}) {
            connect(e, &QLineEdit::textChanged, this, &RecapitulatifVentes::invalider);
            connect(e, &QLineEdit::returnPressed, this, &RecapitulatifVentes::calculer);
        }
        // Proposes the full range, from 1 up to the dossier's count of invoices or orders.
        Premier->setText("1");
        Dernier->setText(QString::number(factures ? ctx.NombreFactures : ctx.NombreCommandes));
    }
    // Called explicitly, since setting a list to the index it already has emits no signal; the
    // window must start with nothing to print or export.
    invalider();

    connect(Calculer, &QPushButton::clicked, this, &RecapitulatifVentes::calculer);
    connect(Imprimer, &QPushButton::clicked, this, &RecapitulatifVentes::imprimer);
    if (Exporter) connect(Exporter, &QPushButton::clicked, this, &RecapitulatifVentes::exporter);
    connect(Quitter, &QPushButton::clicked, this, &QWidget::close);
    DefinirBoutonAnnuler(this, Quitter);
    // The title is worked out at the moment of the click and names the kind of summary.
    connect(VSPrinter1, &ApercuImpression::clicDroit, this,
            [this](QPoint p) { MenuApercu(m_ctx, this, *m_document, titreApercu(), p); });
    connect(m_document, &DocumentImpression::evenementPage, this, &RecapitulatifVentes::dessinerEntete);

    // As high as the main window's client area; the grid takes what is left.
    DefinirTailleFenetre(this, {10200, 0, 9450, 3300, false, true});
    resize(PixelsTwips(10200), PixelsTwips(6000));
}

// Five columns are seen. The hidden sixth holds the row's key, the seventh and eighth the
// unrounded HT and TTC amounts that remplirGrille() writes next to the formatted ones.
void RecapitulatifVentes::construireGrille()
{
    ListeArticles = new Grille(this);
    ListeArticles->setObjectName("ListeArticles");
    ListeArticles->setAccessibleName("Récapitulatif des ventes par article");
    ListeArticles->DefinirNombreColonnes(8);
    ListeArticles->DefinirEntete("Code\tLibellé\tQuantité\tHT\tTTC\t\t\t");
    const int largeurs[] = {1200, 3300, 1000, 1700, 1700};
    // Grid columns count from 1, the array from 0.
    for (int c = 1; c <= 5; ++c) ListeArticles->DefinirLargeurColonne(c, largeurs[c - 1]);
    ListeArticles->DefinirAlignementColonne(1, Qt::AlignCenter);
    ListeArticles->DefinirCouleurFondColonne(1, kJaune);
    for (int c = 3; c <= 5; ++c) ListeArticles->DefinirAlignementColonne(c, Qt::AlignRight | Qt::AlignVCenter);
    for (int c = 6; c <= 8; ++c) ListeArticles->MasquerColonne(c);
    ListeArticles->DefinirCleColonne(6, "Cle");
    ListeArticles->DefinirRechercheAuClavier(false);
    ListeArticles->installEventFilter(this);
    connect(ListeArticles, &Grille::dispositionChangee, this, [this] {
        // The label column takes the width that the four others leave.
        const int voulu = std::max(1200, int(TwipsDePixels(ListeArticles->viewport()->width())) - 5600);
        // Setting the width can itself change the layout and bring this slot back; ignoring
        // differences of up to one pixel ends that loop. 5600 is 1200 + 1000 + 1700 + 1700: a view
        // of 9400 twips leaves 3800 for the label, one of 6000 leaves 400, raised to 1200.
        if (std::abs(ListeArticles->LargeurColonne(2) - voulu) > kTwipsParPixel)
            ListeArticles->DefinirLargeurColonne(2, voulu);
    });
}

// Called when a number field changes: the grid then no longer matches the fields, and m_plage
// still holds the former range. A new calculation enables the buttons again.
void RecapitulatifVentes::invalider()
{
    Imprimer->setEnabled(false);
    if (Exporter) Exporter->setEnabled(false);
}

// Returns true once the grid holds the new summary, and false when the range is refused or the
// core fails; in both cases the user has been told.
bool RecapitulatifVentes::calculer()
{
    if (Calculer->isEnabled()) Calculer->setFocus();
    VSPrinter1->hide();
    ListeArticles->show();
    Recapitulatif recapitulatif;
    Resultat r;
    if (m_genre == Genre::Mois) {
        if (DernierMois->currentIndex() < PremierMois->currentIndex()) {
            // Months given backwards are exchanged, not refused: items 5 and 2 become 2 and 5, and
            // the lists show it. The first index is kept aside, as the next line overwrites it.
            const int premier = PremierMois->currentIndex();
            PremierMois->setCurrentIndex(DernierMois->currentIndex());
            DernierMois->setCurrentIndex(premier);
        }
        const CurseurAttente attente;
        r = RecapitulatifFacturesDatees(m_ctx, DebutPeriode(m_ctx, PremierMois->currentIndex() + 1),
                                        FinPeriode(m_ctx, DernierMois->currentIndex() + 1), recapitulatif);
    } else {
        const SourceVentes source = m_genre == Genre::Factures ? SourceVentes::Factures : SourceVentes::Commandes;
        PlagePieces plage;
        // A value here is a refusal: its message is shown, and surDernier tells which of the two
        // fields gets the focus.
        if (const auto refus = VerifierPlagePieces(m_ctx, source, Premier->text().toStdString(),
                                                   Dernier->text().toStdString(), plage)) {
            AfficherMessage(this, m_ctx, refus->message);
            (refus->surDernier ? Dernier : Premier)->setFocus();
            return false;
        }
        // Stored after the check, so a refused entry leaves the last accepted range in place for
        // exporter() and the page heading.
        m_plage = plage;
        const CurseurAttente attente;
        r = RecapitulatifPieces(m_ctx, source, m_plage, recapitulatif);
    }
    // The wait cursor ended with the block above, so the error box appears with the normal one.
    if (r) {
        AfficherErreur(this, m_ctx, *r);
        return false;
    }
    // Must come before the buttons are enabled, because imprimer() takes its rows from the grid.
    remplirGrille(recapitulatif);
    // The order lines of the range are exported at every calculation; the
    // summary stands even when the file could not be written.
    if (m_genre == Genre::Commandes) exporter();
    Imprimer->setEnabled(true);
    if (Exporter) Exporter->setEnabled(true);
    if (Premier) Premier->setFocus();
    else if (PremierMois->isEnabled()) PremierMois->setFocus();
    return true;
}

// Replaces the rows and the total text. Article rows keep the plain look of their columns, while
// subtotals and the total are bold on their own colour.
void RecapitulatifVentes::remplirGrille(const Recapitulatif& recapitulatif)
{
    ListeArticles->SuspendreAffichage();
    ListeArticles->Vider();
    for (const LigneRecapitulatif& l : recapitulatif.lignes) {
        const bool article = l.genre == GenreLigneRecapitulatif::Article;
        QStringList cellules{q(l.code), q(l.libelle), q(l.quantite), q(l.ht), q(l.ttc), q(l.cle)};
        // Seventeen significant digits bring a double back exactly: 0.1 is written
        // 0.10000000000000001. Subtotal and total rows leave both cells empty, so adding up these
        // columns does not count an amount twice.
        cellules << (article ? QString::number(l.montantHT, 'g', 17) : QString())
                 << (article ? QString::number(l.montantTTC, 'g', 17) : QString());
        const int ligne = ListeArticles->AjouterLigne(cellules.join('\t'));
        if (article) {
            ListeArticles->DefinirHauteurLigne(ligne, m_genre == Genre::Commandes ? 300 : 325);
            // No cell colours for articles: an own colour would hide the yellow of the code
            // column.
            continue;
        }
        ListeArticles->DefinirHauteurLigne(ligne, 300);
        const QColor fond = l.genre == GenreLigneRecapitulatif::Total ? kBleuTotal : kJaune;
        for (int c = 1; c <= 5; ++c) {
            ListeArticles->DefinirGras(c, ligne, true);
            ListeArticles->DefinirCouleurFond(c, ligne, fond);
        }
    }
    ListeArticles->ReprendreAffichage();
    LeTotal->setText(q(recapitulatif.texteTotal));
}

// Rebuilds the document from the five visible columns, so the paper repeats the texts of the last
// calculation. The hidden key and raw amounts are left out.
void RecapitulatifVentes::imprimer()
{
    ListeArticles->hide();
    VSPrinter1->show();
    const CurseurAttente attente;
    // Taken from the grid, not from corps, which is moved into the table before n is needed again
    // for heights and colours.
    const int n = ListeArticles->NombreLignes();
    std::vector<QStringList> corps;
    corps.reserve(std::size_t(n));
    for (int l = 1; l <= n; ++l) {
        QStringList cellules;
        for (int c = 1; c <= 5; ++c) cellules << ListeArticles->Texte(c, l);
        corps.push_back(cellules);
    }
    PreparerImpression(m_ctx, *m_document, "4.8cm", 1, true);
    // The widths add up to 19 cm (2.3 + 8.7 + 2 + 3 + 3), equal to the frame of the titles in
    // dessinerEntete().
    m_document->CommencerTableau("<2.3cm|<8.7cm|>2cm|>3cm|>3cm", "Code|Libellé|Qté|H.T.|TTC", std::move(corps));
    ProprietesCellule tout;
    tout.gras = false;
    tout.couleurTexte = Qt::black;
    tout.fond = Qt::white;
    tout.police = q(m_ctx.PoliceImpression);
    tout.taille = 10;
    // Sets the base for the whole table; the header and the single cells are defined afterwards
    // and override it.
    m_document->DefinirTableau(tout);
    m_document->DefinirBordureTableau(2);
    // Starts at 0 to include the header row.
    for (int l = 0; l <= n; ++l) m_document->DefinirHauteurLigneTableau(l, 0.5);
    ProprietesCellule entete;
    entete.gras = true;
    entete.alignement = Qt::AlignCenter;
    entete.fond = CouleurRgb(m_ctx.DossierCommercialCourant.CouleurFond);
    entete.couleurTexte = CouleurRgb(m_ctx.DossierCommercialCourant.CouleurTexte);
    m_document->DefinirCellules(0, 1, 0, 5, entete);
    // Bold where the grid is bold; the grid's colour on the total row and on
    // the light yellow cells (the code column and the subtotals).
    for (int l = 1; l <= n; ++l)
        for (int c = 1; c <= 5; ++c) {
            ProprietesCellule cellule;
            if (ListeArticles->Police(c, l).bold()) cellule.gras = true;
            // A cell without its own colour takes that of its column: yellow for the code, white
            // elsewhere.
            const QColor fond = ListeArticles->CouleurFond(c, l).value_or(c == 1 ? kJaune : QColor(Qt::white));
            if (l == n || fond == kJaune) cellule.fond = fond;
            // Cells with neither bold nor tint are skipped and keep the base look. On an article
            // row, column 1 gets its yellow and columns 2 to 5 normally get nothing; the last row
            // has its colour set in all five.
            if (cellule.gras || cellule.fond) m_document->DefinirCellule(l, c, cellule);
        }
    m_document->TerminerTableau();
    m_document->TerminerDocument();
    VSPrinter1->DefinirDocument(m_document);
}

// Runs for the pages of the document while imprimer() builds it. It starts from the font in force
// and puts it back at the end, so the table goes on unchanged below the heading.
void RecapitulatifVentes::dessinerEntete(int page)
{
    DocumentImpression& d = *m_document;
    ImprimerPapierEnTete(m_ctx, d, false);
    const PoliceDocument avant = d.Police();
    PoliceDocument titre = avant;
    titre.taille = 14;
    titre.gras = true;
    d.DefinirPolice(titre);
    d.DefinirAlignement(Alignement::CentreHaut);
    d.TexteDansCadre("RÉCAPITULATIF DES VENTES", 1, 3.5, 19, 0.7);
    QString plage;
    if (m_genre == Genre::Mois) {
        plage = PremierMois->currentText();
        // Two different months are joined by a dash; a single month is named once.
        if (DernierMois->currentText() != plage) plage += " - " + DernierMois->currentText();
    } else {
        // Uses m_plage and not the text of the fields, so the heading names the range that was
        // calculated.
        plage = q(TitrePlagePieces(m_genre == Genre::Factures ? SourceVentes::Factures : SourceVentes::Commandes,
                                   m_plage));
    }
    d.TexteDansCadre(plage, 1, 4.1, 19, 0.7);
    PoliceDocument infos = avant;
    infos.taille = 10;
    infos.gras = false;
    d.DefinirPolice(infos);
    d.DefinirAlignement(Alignement::DroiteHaut);
    d.TexteDansCadre("Date d'impression : " + q(m_ctx.DateDuJour) + "\r\nDossier : " + codeDossier(m_ctx)
                         + "\r\nPage : " + QString::number(page),
                     13, 1, 7, 1.5);
    d.DefinirPolice(avant);
    d.DefinirAlignement(Alignement::GaucheHaut);
}

// Reached from the Exporter button for invoices and from calculer() for orders; the monthly window
// has neither way in. The file path is kept in m_dernierExport.
bool RecapitulatifVentes::exporter()
{
    const SourceVentes source = m_genre == Genre::Factures ? SourceVentes::Factures : SourceVentes::Commandes;
    // Cleared first, so that after a failure the label does not still announce the previous file.
    if (LeFichierExport) LeFichierExport->clear();
    Resultat r;
    {
        // The inner block ends the wait cursor before a message box can open.
        const CurseurAttente attente;
        r = ExporterPieces(m_ctx, source, m_plage, m_dernierExport);
    }
    if (r) {
        AfficherErreur(this, m_ctx, *r);
        return false;
    }
    const QString chemin = q(m_dernierExport.string());
    if (LeFichierExport) {
        LeFichierExport->setText("Le fichier " + chemin + " vient d'être créé.");
    } else {
        // Invoices have no label for the file, so the path is given in a message box; the focus
        // then returns to the first field.
        AfficherBoiteMessage(this, "Le fichier « " + chemin + " » vient d'être créé.", 64, QString());
        if (Premier) Premier->setFocus();
    }
    return true;
}

QString RecapitulatifVentes::titreApercu() const
{
    switch (m_genre) {
    case Genre::Factures: return "Factures\\Récapitulatif " + codeDossier(m_ctx);
    case Genre::Commandes: return "Commandes\\Récapitulatif " + codeDossier(m_ctx);
    // Leaves the switch for the return below, which thus also serves as the function's final
    // return.
    case Genre::Mois: break;
    }
    return "Factures\\Récapitulatif de mois à mois " + codeDossier(m_ctx);
}

bool RecapitulatifVentes::eventFilter(QObject* objet, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The filter is installed on the grid and on the number fields, so Ctrl+K exports the grid
        // from each of them; returning true keeps the key from the control.
        if (EstCtrlK(*k)) {
            int touche = k->key();
            ExporterListe(m_ctx, *ListeArticles, touche, 5, windowTitle(), true, true);
            return true;
        }
    }
    if (e->type() == QEvent::FocusIn && (objet == Premier || objet == Dernier)) {
        auto* champ = static_cast<QLineEdit*>(objet);
        // A mouse click first gives the focus and then places the cursor, which would undo a
        // selection made at once. Queued, the selection comes after the click has been handled.
        QMetaObject::invokeMethod(champ, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(objet, e);
}

// The monthly summary is recomputed whenever the window becomes the active one.
void RecapitulatifVentes::activer(bool actif)
{
    // Losing the activation does nothing. Invoices and orders wait for Calculer or Enter, as their
    // range is typed.
    if (actif && m_genre == Genre::Mois) calculer();
}

void RecapitulatifVentes::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Serves the case where HorsZoneMdi() holds and the window receives its own activation
    // changes; SuivreActivation() in showEvent() supplies the other route to activer().
    if (e->type() == QEvent::ActivationChange && HorsZoneMdi(this)) activer(isActiveWindow());
}

void RecapitulatifVentes::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    SuivreActivation(this, [this](bool actif) { activer(actif); });
    // Gives the monthly window its first content when it is shown; once the grid has rows, showing
    // it again does not compute from here.
    if (m_genre == Genre::Mois && HorsZoneMdi(this) && ListeArticles->NombreLignes() == 0) calculer();
}

namespace {

// Binds a name to the creation of one window type. The type must be constructible from the context
// alone and convert to QWidget*; the new window is returned without a parent.
template <class Fenetre>
void enregistrer(const char* nom)
{
    EnregistrerFenetre(nom, [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* { return new Fenetre(ctx); });
}

} // namespace

// Must run before one of these windows is asked for by name. The three summary names are the same
// as the object names set in the constructor, so a change has to be made in both places.
void enregistrerFenetresRecapitulatifs()
{
    enregistrer<RecapitulatifFactures>("RecapitulatifFactures");
    enregistrer<RecapitulatifCommandes>("RecapitulatifCommandes");
    enregistrer<RecapitulatifVentesMois>("RecapitulatifVentesMois");
    enregistrer<SoldeClients>("SoldeClients");
}
