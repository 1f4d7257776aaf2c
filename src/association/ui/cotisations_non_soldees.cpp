/*
 * Shows the donations and fees with something left to pay, and lays out reminder letters for the
 * selected rows in a preview that takes turns with the grid. Showing or activating the window
 * leads to activer, which fills the grid when it is empty. Column 2 holds the donation's number,
 * and the row actions and letters read it back from there, so sorting the rows does no harm. Other
 * windows get the chosen donation through NumeroAOuvrir and CommandeFeuille of the context, which
 * must be cleared when no window is left to take them.
 */
#include "association/ui/cotisations_non_soldees.h"

#include "association/cotisations_non_soldees.h"
#include "association/dons.h"
#include "common/cp1252.h"
#include "common/dates.h"
#include "common/texte.h"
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
#include "storage/contexte.h"
#include "storage/enr_ecriture.h"
#include "storage/enr_don_cotisation.h"
#include "storage/fichier_donnees.h"
#include "storage/passage.h"
#include "storage/registre.h"
#include "storage/ui/frm_texte.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
// Drops the trailing blanks of a record's text, so that joined texts do not show gaps.
QString qt(const std::string& s) { return QString::fromStdString(droiteSansBlancs(s)); }

constexpr int kHp2IndicationListe = 57;
constexpr int kMsgAucuneLigne = 69;
const QColor kFond(255, 233, 186);

// Red is in the lowest byte, blue in the third: 0xBAE9FF gives 255, 233, 186, the same colour as
// kFond.
QColor couleurDe(int32_t rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

} // namespace

CotisationsNonSoldees::CotisationsNonSoldees(Contexte& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("CotisationsNonSoldees"));
    setWindowTitle(QStringLiteral("Cotisations et dons non soldés - Dossier ") + q(ctx.DossierCommercialCourant.Code));
    setWindowIcon(Feuille_PopUpMenus::charger(ctx).icone(QStringLiteral("IconeExclamation")));
    // The window is the parent of the document, so Qt deletes the two together.
    m_document = new DocumentImpression(this);

    auto* racine = new QVBoxLayout(this);
    auto* haut = new QHBoxLayout;
    ToutSelectionner = BoutonSaisie(this, "ToutSelectionner", QStringLiteral("Tout &sélectionner"));
    ToutEnlever = BoutonSaisie(this, "ToutEnlever", QStringLiteral("Tout &désélectionner"));
    Cmd_TexteRelance = BoutonSaisie(this, "Cmd_TexteRelance", QStringLiteral("&Texte lettres de relance"));
    ImprimerRelances = BoutonSaisie(this, "ImprimerRelances", QStringLiteral("&Imprimer lettres de relance"));
    ImprimerRelances->setToolTip(QStringLiteral("Aperçu avant impression / Impression"));
    ImprimerRelances->setDefault(true);
    Quitter = BoutonSaisie(this, "Quitter", QStringLiteral("Fermer"));
    for (QPushButton* b : {ToutSelectionner, ToutEnlever, Cmd_TexteRelance, ImprimerRelances}) haut->addWidget(b);
    haut->addStretch();
    haut->addWidget(Quitter);
    racine->addLayout(haut);
    TotalDus = new QLabel(this);
    TotalDus->setObjectName(QStringLiteral("TotalDus"));
    TotalDus->setAlignment(Qt::AlignCenter);
    TotalDus->setStyleSheet(QStringLiteral("background-color: rgb(255, 233, 186); font-weight: bold"));
    TotalDus->setMinimumHeight(PixelsDeTwips(300));
    racine->addWidget(TotalDus);

    ListeCotisations = new Grille(this);
    ListeCotisations->setObjectName(QStringLiteral("ListeCotisations"));
    ListeCotisations->setAccessibleName(QStringLiteral("Cotisations et dons non soldés"));
    // Eight columns, so seven tabs in the heading and in each line construireListe adds. The
    // fourth heading is left blank, above the civility.
    ListeCotisations->DefinirNombreColonnes(8);
    ListeCotisations->DefinirEntete(QStringLiteral("Libellé\tN°\tCode\t\tNom\tVille\tReste\tJours"));
    ListeCotisations->DefinirCouleurFondColonne(3, kFond);
    ListeCotisations->DefinirAlignementColonne(7, Qt::AlignRight | Qt::AlignVCenter);
    ListeCotisations->DefinirAlignementColonne(8, Qt::AlignRight | Qt::AlignVCenter);
    ListeCotisations->DefinirHauteurLignesParDefaut(350);
    // This key is the one construireListe sorts on.
    ListeCotisations->DefinirCleColonne(3, QStringLiteral("Code"));
    ListeCotisations->DefinirSelectionMultiple(true);
    ListeCotisations->DefinirRechercheAuClavier(true);
    ListeCotisations->setMouseTracking(true);
    racine->addWidget(ListeCotisations, 1);
    VSPrinter1 = new ApercuImpression(this);
    VSPrinter1->setObjectName(QStringLiteral("VSPrinter1"));
    VSPrinter1->setToolTip(QStringLiteral("Clic droit pour exporter au format PDF."));
    VSPrinter1->setAccessibleName(QStringLiteral("Lettres de relance"));
    VSPrinter1->DefinirDocument(m_document);
    // The hidden state counts: imprimerRelances reads the letters' text only while the preview is
    // not visible.
    VSPrinter1->hide();
    racine->addWidget(VSPrinter1, 1);

    // A default text that cannot be made is said; the print reads the text
    // itself and says it again when it cannot.
    (void)appelerNoyau(this, m_ctx, [&] { return PreparerTexteRelanceCotisations(m_ctx); });
    // The function handed over empties the grid. As construireListe fills only an empty grid, the
    // next activation then reads the records again.
    enregistrerGrilleListe(this, "CotisationsNonSoldees", "ListeCotisations", [this] { ListeCotisations->Vider(); });

    // The grid is brought back into view first, so the selection is not changed behind the
    // preview. Rows are numbered from 1.
    connect(ToutSelectionner, &QPushButton::clicked, this, [this] {
        AfficherLaListe();
        for (int l = 1; l <= ListeCotisations->NombreLignes(); ++l) ListeCotisations->DefinirSelection(l, true);
    });
    connect(ToutEnlever, &QPushButton::clicked, this, [this] {
        AfficherLaListe();
        for (int l = 1; l <= ListeCotisations->NombreLignes(); ++l) ListeCotisations->DefinirSelection(l, false);
    });
    connect(Cmd_TexteRelance, &QPushButton::clicked, this, [this] {
        AfficherLaListe();
        // The editor works on the file imprimerRelances reads, so a corrected text goes into the
        // letters at the next print started from the list.
        Frm_Texte editeur(m_ctx, this);
        editeur.setNomFichier(CheminTexteRelanceCotisations(m_ctx));
        editeur.setWindowTitle(QStringLiteral("Texte des lettres de relance - Dossier ")
                               + q(m_ctx.DossierCommercialCourant.Code));
        editeur.exec();
    });
    connect(ImprimerRelances, &QPushButton::clicked, this, &CotisationsNonSoldees::imprimerRelances);
    connect(Quitter, &QPushButton::clicked, this, [this] {
        // Inside an MDI area it is the frame that has to be closed; standing alone, the window
        // closes itself.
        if (auto* cadre = qobject_cast<QMdiSubWindow*>(parentWidget())) cadre->close();
        else close();
    });
    connect(ListeCotisations, &Grille::doubleClicLigne, this, [this](int l) {
        if (l < 1) return;
        m_ctx.NumeroAOuvrir = ListeCotisations->Texte(2, l).toInt();
        // The window is looked up by its registered name; when none is registered under it, the
        // double click opens nothing.
        if (const ProcedureFenetre* p = ProcedureDe(QStringLiteral("ImprimerAttestation")))
            (*p)(m_ctx, this, ProprietesFenetre{{QStringLiteral("Numero"), m_ctx.NumeroAOuvrir}});
    });
    connect(ListeCotisations, &Grille::clicCellule, this, [this](int c, int l) {
        // The number is shown as a link, and a click on it is passed on as a double click on its
        // row.
        if (c == 2 && l >= 1) emit ListeCotisations->doubleClicLigne(l);
    });
    connect(ListeCotisations, &Grille::boutonSouris, this, [this](Qt::MouseButton b, int l, int, QPoint p) {
        if (b == Qt::RightButton && l >= 1) menuLigne(l, p);
    });
    m_bascule = std::make_unique<BasculeListeApercu>(
        m_ctx, *this, *ListeCotisations, *VSPrinter1, *ImprimerRelances, QStringLiteral("Voir cotisations non soldées"),
        [this] { return QStringLiteral("Association\\Lettres de relance ") + q(m_ctx.DossierCommercialCourant.Code); });
    new ComportementListe(m_ctx, *ListeCotisations, {8, [this] { return windowTitle(); }, [this] { ajusterColonnes(); }, {}});
    DefinirTailleFenetre(this, TailleFenetre{0, 0, 0, 0, true, true});
    DefinirBoutonAnnuler(this, Quitter);
}

// The registered function holds a pointer to this window, so it has to be withdrawn before the
// window is gone.
CotisationsNonSoldees::~CotisationsNonSoldees() { retirerGrillesListe(this); }

void CotisationsNonSoldees::ajusterColonnes()
{
    const double largeur = TwipsDePixels(ListeCotisations->viewport()->width());
    // The label and the name grow with the window, never below their base width. A viewport of
    // 18870 twips gives a factor of 2, hence 2200 and 4600; one of 5000 twips keeps 1100 and 2300.
    const double f = std::max(1.0, largeur / 9435.0);
    ListeCotisations->DefinirLargeurColonne(1, int(1100 * f));
    ListeCotisations->DefinirLargeurColonne(2, 600);
    ListeCotisations->DefinirLargeurColonne(3, 900);
    ListeCotisations->DefinirLargeurColonne(4, 600);
    ListeCotisations->DefinirLargeurColonne(5, int(2300 * f));
    ListeCotisations->DefinirLargeurColonne(8, 600);
    // What is left of a fee or a donation goes up to the largest amount an
    // entry line holds; the town takes the rest.
    DimensionnerColonneMontant(*ListeCotisations, 7, TexteMontantDeReference(m_ctx, kMontantMaxEcriture, false), 1500);
    DonnerLeResteAuLibelle(*ListeCotisations, 6, 600);
}

void CotisationsNonSoldees::construireListe()
{
    // Activation comes back often; rows already there are kept, and reading again needs an emptied
    // grid.
    if (ListeCotisations->NombreLignes() > 0) return;
    std::vector<CotisationNonSoldee> lignes;
    double total = 0.0;
    // After a failed read the grid stays empty, so the next activation tries again.
    if (!appelerNoyau(this, m_ctx, [&] { return ListerCotisationsNonSoldees(m_ctx, MaintenantSerie(), lignes, total); }))
        return;
    ListeCotisations->SuspendreAffichage();
    for (const CotisationNonSoldee& c : lignes) {
        // The order of the fields is that of the headings set in the constructor. Days are rounded
        // to whole ones, 12.6 being shown as 13.
        const QString ligne = q(c.libelle) + '\t' + QString::number(c.numero) + '\t' + q(c.code) + '\t'
                              + q(c.civilite) + '\t' + q(c.nom) + '\t' + q(c.ville) + '\t'
                              + q(TexteMontantDevise(m_ctx, c.reste, "##,###,##0.00")) + '\t'
                              + q(FormaterNombre(std::round(c.jours), "####0"));
        ListeCotisations->DefinirLien(2, ListeCotisations->AjouterLigne(ligne));
    }
    ListeCotisations->TrierSur(QStringLiteral("Code"));
    ListeCotisations->ReprendreAffichage();
    TotalDus->setText(QStringLiteral("Solde global cotisations et dons : ")
                      + q(TexteMontantDevise(m_ctx, total, "##,###,##0.00")));
    // The new rows may bring a scroll bar that narrows the viewport, on which the widths are
    // worked out.
    ajusterColonnes();
}

void CotisationsNonSoldees::AfficherLaListe()
{
    m_bascule->afficherListe();
}

void CotisationsNonSoldees::imprimerRelances()
{
    const std::vector<int> choisies = ListeCotisations->LignesSelectionnees();
    if (choisies.empty()) {
        AfficherMessage(this, m_ctx, kMsgAucuneLigne);
        return;
    }
    // The letters' text is read before the preview is shown: one that cannot
    // be read is said, naming its file, the list kept in view, and no letter
    // is laid out without it.
    std::string lu;
    if (!VSPrinter1->isVisible()
        && !lireParNoyau(this, m_ctx, [&] { return LireTexteRelanceCotisations(m_ctx, lu); }))
        return;
    if (!m_bascule->afficherApercu()) return;
    const QString corps = q(lu);
    PreparerImpression(m_ctx, *m_document, QStringLiteral("9cm"), 1, true);
    m_document->CommencerDocument();
    // Counts the letters laid out, not the rows selected: a row may give no letter, and pages are
    // begun from this count.
    int nombre = 0;
    for (const int l : choisies) imprimerLettre(ListeCotisations->Texte(2, l).toInt(), corps, nombre);
    m_document->TerminerDocument();
    VSPrinter1->Rafraichir();
}

void CotisationsNonSoldees::imprimerLettre(int numero, const QString& corps, int& nombre)
{
    Enr_DonCotisation d;
    // The record is read again, as the row may be older than the last payment. A record that
    // cannot be read is said and its letter left out; the others go on.
    if (!appelerNoyau(this, m_ctx, [&] { return LireDon(m_ctx, static_cast<int16_t>(numero), d); })) return;
    const double jours = MaintenantSerie() - d.Echeance;
    const double reste = ArrondirCentimes(d.Montant - d.Regle);
    // Tested before any page is begun, so a donation no longer due for a reminder leaves no blank
    // sheet.
    if (!RelanceCotisationDue(jours, reste)) return;
    if (nombre > 0) m_document->NouvellePage();
    ImprimerPapierEnTete(m_ctx, *m_document, true);
    const QString police = q(m_ctx.PoliceImpression);
    // Sets font, colour and alignment for each block, so that none inherits those of the block
    // before. The four numbers are left, top, width and height.
    const auto texte = [&](const QString& t, double g, double h, double l, double ht, double taille, bool gras,
                           const QColor& couleur, Alignement a) {
        m_document->DefinirPolice(PoliceDocument{police, taille, gras, false, false});
        m_document->DefinirCouleurTexte(couleur);
        m_document->DefinirAlignement(a);
        m_document->TexteDansCadre(t, g, h, l, ht);
    };
    // The addressee.
    const QString civilite = qt(d.Civilite);
    // The blank goes in only after a civility, so a donor without one has the name flush left.
    texte((civilite.isEmpty() ? QString() : civilite + ' ') + qt(d.Nom), 10, 5.2, 10, 0.6, 12, true, Qt::black,
          Alignement::GaucheHaut);
    texte(qt(d.Adresse1) + "\r\n" + qt(d.Adresse2) + "\r\n" + qt(d.Adresse3), 10, 5.8, 8, 2, 12, false, Qt::black,
          Alignement::GaucheHaut);
    // The reference block.
    const Enr_DossierCommercial& dc = m_ctx.DossierCommercialCourant;
    m_document->DefinirRemplissage(couleurDe(dc.CouleurFond));
    // Two opposite corners. The two lines of text below, at 1 and 1.6 and each 0.6 high, fill its
    // height from 1 to 2.2. The fill is then taken off so that it serves this rectangle alone.
    m_document->Rectangle(11.5, 1, 19.7, 2.2);
    m_document->DefinirRemplissage(std::nullopt);
    const QColor couleur = couleurDe(dc.CouleurTexte);
    texte(QStringLiteral("Date : ") + q(m_ctx.DateDuJour), 11.6, 1, 8, 0.6, 12, false, couleur, Alignement::CentreHaut);
    texte(QStringLiteral("Votre code ") + qt(d.TypeClient).toLower() + QStringLiteral(" : ") + qt(d.CodeClient), 11.6,
          1.6, 8, 0.6, 12, false, couleur, Alignement::CentreHaut);
    texte(QStringLiteral("Objet : ") + qt(d.Libelle) + '-' + QString::number(numero), 1, 9, 12, 0.7, 14, false,
          Qt::black, Alignement::GaucheHaut);
    const QColor rouge(139, 0, 0);
    texte(QStringLiteral("Échéance de règlement dépassée de ") + QString::number(std::lround(jours))
              + QStringLiteral(" jours"),
          1, 9.7, 12, 0.7, 14, true, rouge, Alignement::GaucheHaut);
    // The value 1 selects entry 1 of the currency table, the euro; any other value selects entry
    // 0.
    const std::size_t devise = m_ctx.DossierCourant.Devise == 1 ? 1 : 0;
    const auto symbole = [&](std::size_t k) {
        // Characters 7 to 9 of the symbols: the print symbol.
        const std::u32string sy = versCodePoints(ajusterTexte(m_ctx.TableDevises[k].Symboles, 9));
        // The symbols were first brought to 9 characters, since substr throws when its start lies
        // past the end. Counting code points keeps an accented letter or a currency sign as one
        // character.
        return qt(versUtf8(sy.substr(6, 3)));
    };
    texte(QStringLiteral("Montant restant à régler : ") + q(FormaterNombre(reste, "#,###,##0.00")) + ' '
              + symbole(devise),
          1, 10.4, 12, 0.7, 14, true, rouge, Alignement::GaucheHaut);
    const Enr_Devise& euro = m_ctx.TableDevises[1];
    // The amount in the other currency needs a rate other than 0, as it may be the divisor. With
    // 6.55957, 655.96 F left gives 100.00 euros, and 100.00 euros gives 655.96 F; the symbol is
    // that of the other entry, 1 - devise.
    if (euro.Correspondance == "O" && euro.Taux != 0.0) {
        const double contre = devise == 0 ? reste / euro.Taux : reste * euro.Taux;
        texte(QStringLiteral("Montant à régler (pour 1 euro = ") + q(FormaterNombre(euro.Taux, "0.00000"))
                  + QStringLiteral(" F) : ") + q(FormaterNombre(contre, "##,###,##0.00")) + ' ' + symbole(1 - devise),
              1, 11.1, 12, 0.5, 10, false, Qt::black, Alignement::GaucheHaut);
    }
    if (!corps.isEmpty()) {
        m_document->DefinirPolice(PoliceDocument{police, 12, false, false, false});
        m_document->DefinirCouleurTexte(Qt::black);
        m_document->DefinirAlignement(Alignement::GaucheHaut);
        // The text starts below the last fixed block, which ends at 11.6.
        m_document->DefinirPositionY(13);
        m_document->Paragraphe(corps);
    }
    ++nombre;
}

void CotisationsNonSoldees::menuLigne(int ligne, QPoint position)
{
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(m_ctx);
    m_ctx.CommandeFeuille.clear();
    QAction* compte = f.element(QStringLiteral("CompteClientPieceVente"));
    // The item's caption is changed for this one display and put back after it, since the menu
    // sheet is not owned by this window.
    const QString legende = compte ? compte->text() : QString();
    if (compte) {
        compte->setText(QStringLiteral("Compte client"));
        compte->setEnabled(false);
    }
    // While an edit is under way the three commands that would start another are greyed.
    if (m_ctx.SaisieEnCours != 0)
        for (const char* nom : {"ModifierPieceVente", "ContrepasserPieceVente", "DupliquerPieceVente"})
            if (QAction* a = f.element(QString::fromLatin1(nom))) a->setEnabled(false);
    const QString balise = f.afficher(f.menu(QStringLiteral("Pieces_Vente")), position);
    f.ReinitialiserMenusContextuels();
    if (compte) compte->setText(legende);
    m_ctx.NumeroAOuvrir = ListeCotisations->Texte(2, ligne).toInt();
    const std::string b = balise.toStdString();
    if (b == BaliseCommande::Voir) {
        if (const ProcedureFenetre* p = ProcedureDe(QStringLiteral("ImprimerAttestation")))
            (*p)(m_ctx, this, ProprietesFenetre{{QStringLiteral("Numero"), m_ctx.NumeroAOuvrir}});
    } else if (b == BaliseCommande::Modifier || b == BaliseCommande::C || b == BaliseCommande::D) {
        // The number is left set and the return skips the clearing below: GestionDons takes it
        // when it is activated, and clears it itself.
        ouvrirFenetre(NomFenetre::GestionDons, DemandeFenetre{m_ctx, this});
        return;
    } else if (b == BaliseCommande::R) {
        m_ctx.CommandeFeuille = std::string(BaliseCommande::Ajouter);
        ouvrirFenetre(NomFenetre::GestionVersementsCotisations, DemandeFenetre{m_ctx, this});
        // The list is read again here if the grid was emptied in the meantime.
        activer();
        return;
    }
    // Reached after a view or no choice: a number left behind would be opened by the next window
    // that looks for one.
    m_ctx.NumeroAOuvrir = 0;
    m_ctx.CommandeFeuille.clear();
}

void CotisationsNonSoldees::activer()
{
    if (HoteFenetres* h = HotePrincipal()) h->ecrireIndication(TexteMessageQ(m_ctx, kHp2IndicationListe));
    construireListe();
}

void CotisationsNonSoldees::showEvent(QShowEvent* evenement)
{
    QWidget::showEvent(evenement);
    ajusterColonnes();
    SuivreActivationCadre(*this, [this] { activer(); });
    // Put off until the event loop runs again, so the window is shown before the records are read
    // or an error is said.
    QTimer::singleShot(0, this, [this] { activer(); });
}

void CotisationsNonSoldees::changeEvent(QEvent* evenement)
{
    QWidget::changeEvent(evenement);
    // Serves the window standing alone; inside a frame, activation is followed through the frame
    // from showEvent.
    if (evenement->type() == QEvent::ActivationChange && !qobject_cast<QMdiSubWindow*>(parentWidget()) && isActiveWindow()) activer();
}

void CotisationsNonSoldees::closeEvent(QCloseEvent* evenement)
{
    if (HoteFenetres* h = HotePrincipal()) h->ecrireIndication(QString());
    evenement->accept();
}

