/*
 * Shows the fixed assets in a grid, recomputes the depreciation of the selected rows and prints
 * what the grid holds. ListerImmobilisations supplies the rows and remplirListe writes them as
 * tab-separated lines. From then on the grid is the source for the other actions: ouvrirLigne and
 * recalculer read the record number in hidden column 10, and imprimer copies columns 1 to 9. The
 * grid and the print preview take turns in the same window through m_bascule, so filling,
 * selecting and recomputing first bring the list back. activer fills only an empty grid, which is
 * why emptying it is enough to get fresh data at the next activation.
 */
#include "tools/ui/liste_immobilisations.h"

#include "common/texte.h"
#include "ledger/dotations.h"
#include "ledger/ui/curseur_attente.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/apercu_impression.h"
#include "platform/appel_noyau.h"
#include "platform/controles_saisie.h"
#include "platform/document_impression.h"
#include "platform/fenetre_fille.h"
#include "platform/fenetres.h"
#include "platform/fenetres_apercu.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "platform/outils_grille.h"
#include "platform/passage_fenetres.h"
#include "platform/services_impression.h"
#include "platform/taille_minimale.h"
#include "storage/contexte.h"
#include "storage/enr_ecriture.h"
#include "storage/passage.h"
#include "tools/liste_immobilisations.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

constexpr int kHp2IndicationListe = 56;
const QColor kFond(255, 233, 186);
const QColor kFondTotal(116, 178, 255);

// Unpacks a colour stored with red in the low byte, then green, then blue. For example 0xBAE9FF
// gives red 0xFF = 255, green 0xE9 = 233 and blue 0xBA = 186, the same colour as kFond. Bits above
// the third byte are masked away.
QColor couleurDe(int32_t rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

} // namespace

ListeImmobilisations::ListeImmobilisations(Contexte& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("ListeImmobilisations"));
    setWindowTitle(QStringLiteral("Liste des immobilisations"));
    setWindowIcon(Feuille_PopUpMenus::charger(ctx).icone(QStringLiteral("Icone_Immo")));
    // Created before the preview, which receives it further down. Its parent is this window, so Qt
    // deletes it and m_document stays a plain pointer.
    m_document = new DocumentImpression(this);

    auto* racine = new QVBoxLayout(this);
    auto* haut = new QHBoxLayout;
    AvecImmosCedees = new QCheckBox(QStringLiteral("Liste de toutes les immobilisations enregistrées"), this);
    AvecImmosCedees->setObjectName(QStringLiteral("AvecImmosCedees"));
    ToutSelectionner = BoutonSaisie(this, "ToutSelectionner", QStringLiteral("Tout &sélectionner"));
    ToutEnlever = BoutonSaisie(this, "ToutEnlever", QStringLiteral("Tout &désélectionner"));
    RecalculerLesDotations =
        BoutonSaisie(this, "RecalculerLesDotations", QStringLiteral("&Recalculer les dotations"));
    Imprimer = BoutonSaisie(this, "Imprimer", QStringLiteral("Imprimer"));
    Imprimer->setToolTip(QStringLiteral("Aperçu avant impression / Impression"));
    Imprimer->setDefault(true);
    Quitter = BoutonSaisie(this, "Quitter", QStringLiteral("&Fermer"));
    haut->addWidget(AvecImmosCedees);
    haut->addStretch();
    for (QPushButton* b : {ToutSelectionner, ToutEnlever, RecalculerLesDotations, Imprimer, Quitter})
        haut->addWidget(b);
    racine->addLayout(haut);

    ListeImmos = new Grille(this);
    ListeImmos->setObjectName(QStringLiteral("ListeImmos"));
    ListeImmos->setAccessibleName(QStringLiteral("Liste des immobilisations"));
    // A hidden tenth column keeps each row's asset record (0 on total rows).
    ListeImmos->DefinirNombreColonnes(10);
    // The final tab gives the tenth, hidden column an empty title. The order of the titles must
    // match the fields joined in remplirListe and the headings printed by imprimer.
    ListeImmos->DefinirEntete(QStringLiteral("Code\tDescription\tDate service\tValeur amortissable\tDurée amt.\t"
                                             "Cumul amt.antérieurs\tDotation exercice\tValeur nette\tCompte\t"));
    ListeImmos->MasquerColonne(10);
    ListeImmos->DefinirCouleurFondColonne(1, kFond);
    for (const int c : {4, 5, 6, 7, 8}) ListeImmos->DefinirAlignementColonne(c, Qt::AlignRight | Qt::AlignVCenter);
    for (const int c : {3, 9}) ListeImmos->DefinirAlignementColonne(c, Qt::AlignCenter);
    ListeImmos->DefinirHauteurLignesParDefaut(300);
    ListeImmos->DefinirSelectionMultiple(true);
    ListeImmos->DefinirRechercheAuClavier(true);
    ListeImmos->setMouseTracking(true);
    racine->addWidget(ListeImmos, 1);
    VSPrinter1 = new ApercuImpression(this);
    VSPrinter1->setObjectName(QStringLiteral("VSPrinter1"));
    VSPrinter1->setAccessibleName(QStringLiteral("Aperçu de la liste des immobilisations"));
    VSPrinter1->DefinirDocument(m_document);
    VSPrinter1->hide();
    racine->addWidget(VSPrinter1, 1);
    connect(m_document, &DocumentImpression::nouvellePage, this, &ListeImmobilisations::dessinerEntete);

    // clicked is emitted for the user's clicks and not for setChecked, so code that sets the box
    // does not reload the list.
    connect(AvecImmosCedees, &QCheckBox::clicked, this, &ListeImmobilisations::remplirListe);
    // Rows count from 1 to NombreLignes, and subtotal and total rows are selected along with the
    // assets. The display is suspended so that the grid is not redrawn for each row.
    connect(ToutSelectionner, &QPushButton::clicked, this, [this] {
        afficherListe();
        ListeImmos->SuspendreAffichage();
        for (int l = 1; l <= ListeImmos->NombreLignes(); ++l) ListeImmos->DefinirSelection(l, true);
        ListeImmos->ReprendreAffichage();
    });
    connect(ToutEnlever, &QPushButton::clicked, this, [this] {
        afficherListe();
        ListeImmos->SuspendreAffichage();
        for (int l = 1; l <= ListeImmos->NombreLignes(); ++l) ListeImmos->DefinirSelection(l, false);
        ListeImmos->ReprendreAffichage();
    });
    connect(RecalculerLesDotations, &QPushButton::clicked, this, &ListeImmobilisations::recalculer);
    connect(Imprimer, &QPushButton::clicked, this, &ListeImmobilisations::imprimer);
    // Inside an MDI area the frame has to be closed, not just its content. The frame then closes
    // this widget, so closeEvent runs on both paths.
    connect(Quitter, &QPushButton::clicked, this, [this] {
        if (auto* cadre = qobject_cast<QMdiSubWindow*>(parentWidget())) cadre->close();
        else close();
    });
    connect(ListeImmos, &Grille::doubleClicLigne, this, &ListeImmobilisations::ouvrirLigne);
    LiensCommeDoubleClic(*ListeImmos);
    // Takes references to the grid, the preview and the print button, so it can only be built once
    // all three exist.
    m_bascule = std::make_unique<BasculeListeApercu>(m_ctx, *this, *ListeImmos, *VSPrinter1, *Imprimer,
                                                     QStringLiteral("Consulter"),
                                                     [] { return QStringLiteral("Liste des immobilisations"); });
    new ComportementListe(m_ctx, *ListeImmos, {9, [this] { return windowTitle(); }, [this] { ajusterColonnes(); }, {}});
    DefinirTailleFenetre(this, TailleFenetre{0, 0, 9400, 4300, true, true});
    DefinirBoutonAnnuler(this, Quitter);
}

// Defaulted here and not in the header, where BasculeListeApercu is only forward-declared:
// unique_ptr needs the complete type to delete it.
ListeImmobilisations::~ListeImmobilisations() = default;

void ListeImmobilisations::ajusterColonnes()
{
    // Minimum widths in twips, where entry c - 1 belongs to column c. The 0 stands for the
    // description, which the loop skips.
    const int largeurs[] = {1200, 0, 900, 1200, 600, 1200, 1200, 1200, 1000};
    // A column is never narrower than its title and a date ("15/03/2024"): the
    // description takes what is left.
    const QFontMetrics titres(ListeImmos->horizontalHeader()->font());
    const QFontMetrics cellules(ListeImmos->font());
    for (int c = 1; c <= 9; ++c) {
        if (c == 2) continue;
        int utile = titres.horizontalAdvance(ListeImmos->TitreColonne(c));
        if (c == 3) utile = std::max(utile, cellules.horizontalAdvance(QStringLiteral("00/00/0000")));
        // The text is measured in pixels and the widths are in twips. At 15 twips a pixel, a date
        // title of 70 pixels needs (70 + 12) * 15 = 1230 twips, which replaces the minimum of 900.
        ListeImmos->DefinirLargeurColonne(c, std::max(largeurs[c - 1], int(TwipsDePixels(utile + 12))));
    }
    // The values of an asset go up to the largest amount an entry line holds;
    // the description takes what the others leave.
    DimensionnerColonnesMontants(*ListeImmos, {4, 6, 7, 8}, TexteMontantDeReference(m_ctx, kMontantMaxEcriture, false));
    // Must stay last, because it shares out what remains once the other columns have their final
    // width.
    DonnerLeResteAuLibelle(*ListeImmos, 2, 1500);
}

void ListeImmobilisations::viderListe() { ListeImmos->Vider(); }

// Empties the grid before reading, so a failed read leaves no rows and activer tries again at the
// next activation. It is also the last step of recalculer, and it reads the check box each time it
// runs.
void ListeImmobilisations::remplirListe()
{
    afficherListe();
    CurseurAttente attente;
    std::vector<LigneListeImmo> lignes;
    ListeImmos->Vider();
    if (!appelerNoyau(this, m_ctx, [&] { return ListerImmobilisations(m_ctx, AvecImmosCedees->isChecked(), lignes); }))
        return;
    const auto montant = [&](double v) { return q(TexteMontantDevise(m_ctx, v, "#,##0.00")); };
    ListeImmos->SuspendreAffichage();
    for (const LigneListeImmo& l : lignes) {
        const bool immo = l.genre == LigneListeImmo::Genre::Immobilisation;
        // One tab separates each column from the next, up to the record number in column 10. The
        // duration and the account make sense for one asset only, so they stay blank on subtotal
        // and total rows, but their tabs remain to keep the later fields in place.
        const QString texte = q(l.code) + '\t' + q(l.libelle) + '\t' + q(l.miseEnService) + '\t' + montant(l.valeur)
                              + '\t' + (immo ? q(FormaterNombre(l.duree, "####")) : QString()) + '\t'
                              + montant(l.anterieur) + '\t' + montant(l.exercice) + '\t' + montant(l.nette) + '\t'
                              + (immo ? q(l.compte) : QString()) + '\t' + QString::number(l.numero);
        const int n = ListeImmos->AjouterLigne(texte);
        if (immo) {
            FormaterLien(*ListeImmos, 1);
            continue;
        }
        // Only subtotal and total rows get here. The choice of colour matters beyond the screen:
        // imprimer compares a cell's background with kFond to decide whether to print it.
        const QColor fond = l.genre == LigneListeImmo::Genre::Total ? kFondTotal : kFond;
        for (int c = 1; c <= 9; ++c) {
            ListeImmos->DefinirCouleurFond(c, n, fond);
            ListeImmos->DefinirGras(c, n, true);
        }
    }
    ListeImmos->ReprendreAffichage();
    ajusterColonnes();
}

void ListeImmobilisations::afficherListe()
{
    m_bascule->afficherListe();
}

void ListeImmobilisations::ouvrirLigne(int ligne)
{
    // Subtotal and total rows keep no asset.
    if (ligne < 1 || ListeImmos->Texte(10, ligne).toInt() <= 0) return;
    // The asset code is left in the shared context before the asset window is brought forward.
    // While an entry is in progress anywhere (SaisieEnCours not 0), the window is not brought
    // forward.
    m_ctx.CommandeFeuille = ListeImmos->Texte(1, ligne).toStdString();
    if (m_ctx.SaisieEnCours != 0) return;
    if (HoteFenetres* h = HotePrincipal()) h->amenerAuPremierPlan(QStringLiteral("GestionImmo"));
}

// Collects the record numbers before anything else, since remplirListe empties the grid they come
// from. The entry lists are cleared only when the recalculation succeeds, while the list itself is
// read again in every case, even with nothing selected.
void ListeImmobilisations::recalculer()
{
    afficherListe();
    std::vector<int16_t> numeros;
    for (const int l : ListeImmos->LignesSelectionnees())
        numeros.push_back(int16_t(ListeImmos->Texte(10, l).toInt()));
    if (!numeros.empty()) {
        CurseurAttente attente;
        if (appelerNoyau(this, m_ctx, [&] { return RecalculerDotationsImmo(m_ctx, numeros); })) ViderListesEcritures();
    }
    remplirListe();
}

// Runs on each nouvellePage signal of the document. It sets its own font, colour and alignment
// because the page may start in the middle of the table, and ends by going back to a plain
// 10-point font so that the bold of the title does not carry over.
void ListeImmobilisations::dessinerEntete(int page)
{
    DocumentImpression& d = *m_document;
    const QString police = q(droiteSansBlancs(m_ctx.PoliceImpression));
    d.DefinirPolice(PoliceDocument{police, 9, true, false, false});
    d.DefinirCouleurTexte(Qt::black);
    d.DefinirAlignement(Alignement::GaucheHaut);
    QString titre = q(m_ctx.TitreApplication) + QStringLiteral(" - Dotations aux amortissements - ");
    if (AvecImmosCedees->isChecked())
        titre += QStringLiteral("Avec les immobilisations non utilisées pendant l'exercice - ");
    d.TexteDansCadre(titre + QStringLiteral("Page : ") + QString::number(page), 1, 1, 27, 0.6);
    d.DefinirPolice(PoliceDocument{police, 10, false, false, false});
}

void ListeImmobilisations::imprimer()
{
    // When the switch to the preview answers false, the document is left as it was.
    if (!m_bascule->afficherApercu()) return;
    CurseurAttente attente;
    const int n = ListeImmos->NombreLignes();
    std::vector<QStringList> corps;
    for (int l = 1; l <= n; ++l) {
        QStringList cellules;
        for (int c = 1; c <= 9; ++c) cellules << ListeImmos->Texte(c, l);
        corps.push_back(cellules);
    }
    DocumentImpression& d = *m_document;
    PreparerImpression(m_ctx, d, QStringLiteral("1.6cm"), 1, false);
    // The nine widths add up to 25.6 cm and follow grid columns 1 to 9. A column added to the grid
    // needs a width, a heading and a wider loop bound here.
    d.CommencerTableau(QStringLiteral("^2.6cm|^7.5cm|^2cm|^2.5cm|^1.3cm|^2.5cm|^2.5cm|^2.5cm|^2.2cm"),
                       QStringLiteral("Code|Description|Date service|Valeur amortissable|Durée amt.|"
                                      "Cumul amt.antérieurs|Dotation exercice|Valeur nette|Compte"),
                       std::move(corps));
    ProprietesCellule tout;
    tout.police = q(droiteSansBlancs(m_ctx.PoliceImpression));
    tout.taille = 8;
    tout.gras = false;
    tout.couleurTexte = Qt::black;
    tout.fond = Qt::white;
    d.DefinirTableau(tout);
    ProprietesCellule entete;
    entete.gras = true;
    entete.fond = couleurDe(m_ctx.DossierCommercialCourant.CouleurFond);
    entete.couleurTexte = couleurDe(m_ctx.DossierCommercialCourant.CouleurTexte);
    // Row 0 is the heading row. The document takes the row first and the column second, while the
    // grid's Texte, Police and CouleurFond take the column first.
    d.DefinirCellules(0, 1, 0, 9, entete);
    for (int l = 1; l <= n; ++l) {
        d.DefinirHauteurLigneTableau(l, 0.5);
        for (int c = 1; c <= 9; ++c) {
            ProprietesCellule cellule;
            // Set once the cell differs from the table-wide properties, so that only those cells
            // are given properties of their own.
            bool propre = false;
            if (ListeImmos->Police(c, l).bold()) {
                cellule.gras = true;
                propre = true;
            }
            const std::optional<QColor> fond = ListeImmos->CouleurFond(c, l);
            // Subtotals keep their background, but a total row keeps its own only at the very end.
            // With 12 rows, a total on row 7 prints bold without the blue, and the one on row 12
            // prints bold on blue.
            if (fond && (l == n || *fond == kFond)) {
                cellule.fond = *fond;
                propre = true;
            }
            if (propre) d.DefinirCellule(l, c, cellule);
        }
    }
    d.TerminerTableau();
    d.TerminerDocument();
    VSPrinter1->Rafraichir();
}

// Runs after the window is shown and when its frame becomes active. Rows already present are kept,
// so coming back to the window does not cost a new read.
void ListeImmobilisations::activer()
{
    afficherListe();
    if (ListeImmos->NombreLignes() == 0) remplirListe();
    if (HoteFenetres* h = HotePrincipal()) h->ecrireIndication(TexteMessageQ(m_ctx, kHp2IndicationListe));
}

void ListeImmobilisations::showEvent(QShowEvent* evenement)
{
    QWidget::showEvent(evenement);
    ajusterColonnes();
    SuivreActivationCadre(*this, [this] { activer(); });
    // The zero delay lets the show event finish before the list is read. With this as the context
    // object, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this] { activer(); });
}

void ListeImmobilisations::closeEvent(QCloseEvent* evenement)
{
    if (HoteFenetres* h = HotePrincipal()) h->ecrireIndication(QString());
    evenement->accept();
}

