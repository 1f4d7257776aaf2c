/*
 * Shows one customer's account statement in a grid, prints it, and opens the documents behind its
 * rows. A code typed, picked or handed over in the context goes through chercherClient(), which
 * sets m_client; consulter() then has the core build m_releve and fills the grid from it.
 * imprimer() lays the grid's text out in m_document, whose page signal calls entetePage() for the
 * headings. Printing needs a successful consulter() first, since the headings and the closing
 * sentence read m_releve. NumeroAOuvrir and CommandeFeuille in the context carry requests between
 * this window and the others.
 */
#include "receivables/ui/liste_des_factures.h"

#include "common/dates.h"
#include "common/texte.h"
#include "ledger/ui/curseur_attente.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "parties/clients.h"
#include "parties/ui/recherche_client.h"
#include "platform/apercu_impression.h"
#include "platform/appel_noyau.h"
#include "platform/controles_saisie.h"
#include "platform/fenetre_fille.h"
#include "platform/fenetres.h"
#include "platform/fenetres_apercu.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "platform/outils_grille.h"
#include "platform/passage_fenetres.h"
#include "platform/services_impression.h"
#include "receivables/impayes.h"
#include "storage/contexte.h"
#include "storage/enr_ecriture.h"
#include "storage/passage.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString qt(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& t) { return t.toStdString(); }
// Fills the bold rows of the grid other than the cumulative totals, and the closing rows on paper.
const QColor kJaune(255, 233, 186);
const QColor kBleu(116, 178, 255);
constexpr int kMsgDateInvalide = 35;
constexpr int kMsgCodeInconnu = 83;

// The stored colour keeps red in the low byte and blue in the third, the reverse of Qt's RGB
// integers, so it must be taken apart. 0x00FF8000 gives red 0, green 128, blue 255.
QColor couleurVB(int32_t v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

} // namespace

ListeDesFactures::ListeDesFactures(Contexte& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("ListeDesFactures"));
    setWindowTitle(QStringLiteral("Relevés de comptes - Dossier ") + qt(droiteSansBlancs(m_ctx.DossierCommercialCourant.Code)));
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(m_ctx);
    CodeClient = new QComboBox(this);
    CodeClient->setObjectName(QStringLiteral("CodeClient"));
    CodeClient->setEditable(true);
    // Without NoInsert, Enter would add the typed text to the list as if it were a known code.
    CodeClient->setInsertPolicy(QComboBox::NoInsert);
    CodeClient->lineEdit()->setMaxLength(6);
    // The combo box has the focus and hands the keys straight to its text
    // box: the capitals come from the text box's validator, as in the other
    // code fields.
    CodeClient->lineEdit()->setValidator(new ValidateurMajuscules(CodeClient));
    CodeClient->setAccessibleName(QStringLiteral("Code"));
    // The filter sits on the combo box and on its text box, since the loss of focus may be
    // delivered to either; eventFilter() tests for both.
    CodeClient->installEventFilter(this);
    CodeClient->lineEdit()->installEventFilter(this);
    InterroClient = new QToolButton(this);
    InterroClient->setObjectName(QStringLiteral("InterroClient"));
    InterroClient->setIcon(f.icone(QStringLiteral("Chercher")));
    InterroClient->setToolTip(QStringLiteral("Rechercher un client, un membre ou un donateur"));
    InterroClient->setAccessibleName(InterroClient->toolTip());
    DateDebut = new QComboBox(this);
    DateDebut->setObjectName(QStringLiteral("DateDebut"));
    DateDebut->setEditable(true);
    DateDebut->setInsertPolicy(QComboBox::NoInsert);
    DateDebut->setAccessibleName(QStringLiteral("A partir du"));
    for (const std::string& d : DatesDebutReleve(m_ctx)) DateDebut->addItem(qt(d));
    DateDebut->setCurrentIndex(0);
    auto* lCode = new QLabel(QStringLiteral("&Code"), this);
    lCode->setBuddy(CodeClient);
    auto* lDate = new QLabel(QStringLiteral("&A partir du"), this);
    lDate->setBuddy(DateDebut);
    NomClient = new QLabel(this);
    NomClient->setObjectName(QStringLiteral("NomClient"));
    NomClient->setStyleSheet(QStringLiteral("background-color: rgb(255, 233, 186);"));
    NomClient->setAccessibleName(QStringLiteral("Nom"));
    auto* cadre = new QGroupBox(this);
    OK = new QPushButton(QStringLiteral("Consulter"), cadre);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setDefault(true);
    Imprimer = new QPushButton(QStringLiteral("Imprimer"), cadre);
    Imprimer->setObjectName(QStringLiteral("Imprimer"));
    Imprimer->setToolTip(QStringLiteral("Aperçu avant impression / Impression du relevé de compte"));
    Imprimer->setEnabled(false);
    Quitter = new QPushButton(QStringLiteral("Fermer"), cadre);
    Quitter->setObjectName(QStringLiteral("Quitter"));
    auto* lCadre = new QHBoxLayout(cadre);
    for (QPushButton* b : {OK, Imprimer, Quitter}) lCadre->addWidget(b);

    ListePieces = new Grille(this);
    ListePieces->setObjectName(QStringLiteral("ListePieces"));
    ListePieces->setAccessibleName(QStringLiteral("Relevé de compte"));
    // The trailing tab opens a seventh column without a title. It is hidden below and holds the
    // ValeurDate key; printing reads columns 1 to 6.
    ListePieces->DefinirEntete(QStringLiteral("Date\tPièce\tLibellé\tDébit\tCrédit\tEchéance\t"));
    ListePieces->DefinirNombreColonnes(7);
    ListePieces->DefinirHauteurLignesParDefaut(300);
    ListePieces->DefinirCleColonne(7, QStringLiteral("ValeurDate"));
    ListePieces->MasquerColonne(7);
    ListePieces->DefinirAlignementColonne(1, Qt::AlignCenter);
    ListePieces->DefinirAlignementColonne(4, Qt::AlignRight | Qt::AlignVCenter);
    ListePieces->DefinirAlignementColonne(5, Qt::AlignRight | Qt::AlignVCenter);
    ListePieces->DefinirAlignementColonne(6, Qt::AlignCenter);
    ListePieces->setContextMenuPolicy(Qt::CustomContextMenu);
    ListePieces->setMouseTracking(true);
    ListePieces->installEventFilter(this);
    VSPrinter1 = new ApercuImpression(this);
    VSPrinter1->setObjectName(QStringLiteral("VSPrinter1"));
    VSPrinter1->setAccessibleName(QStringLiteral("Aperçu du relevé"));
    VSPrinter1->setToolTip(QStringLiteral("Clic droit pour exporter au format PDF."));
    VSPrinter1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The preview is bound once to the member document; imprimer() rebuilds that same document and
    // then just refreshes the preview.
    VSPrinter1->DefinirDocument(&m_document);

    auto* racine = new QVBoxLayout(this);
    auto* haut = new QHBoxLayout;
    haut->addWidget(lCode);
    haut->addWidget(CodeClient);
    haut->addWidget(InterroClient);
    haut->addWidget(lDate);
    haut->addWidget(DateDebut);
    haut->addStretch();
    haut->addWidget(cadre);
    racine->addLayout(haut);
    racine->addWidget(NomClient);
    // Grid and preview share one place, one visible at a time: consulter() brings the grid
    // forward, imprimer() the preview.
    m_pile = new QStackedLayout;
    m_pile->addWidget(ListePieces);
    m_pile->addWidget(VSPrinter1);
    racine->addLayout(m_pile, 1);

    // A list of codes that cannot be read is said; the code can still be typed.
    std::vector<std::string> codes;
    if (appelerNoyau(this, m_ctx, [&] { return CodesClients(m_ctx, false, codes); }))
        for (const std::string& c : codes) CodeClient->addItem(qt(droiteSansBlancs(c)));
    // Adding the first item to an empty combo box selects it, so the selection and the text are
    // undone. This comes before the connections below, so codeChange() does not run for it.
    CodeClient->setCurrentIndex(-1);
    CodeClient->setEditText({});

    connect(CodeClient, &QComboBox::editTextChanged, this, &ListeDesFactures::codeChange);
    // A code chosen, picked or left is looked up; a failure is said by the
    // lookup, and nothing of it shown.
    connect(CodeClient, qOverload<int>(&QComboBox::activated), this, [this] { (void)chercherClient(); });
    // A new start date leaves the rows on screen but bars printing until the next consulter(),
    // because entetePage() prints the date from this field.
    connect(DateDebut, &QComboBox::editTextChanged, this, [this] { Imprimer->setEnabled(false); });
    // An empty code means that nothing was chosen, and the window stays as it was. Otherwise the
    // text is set first, as codeChange() resets m_client, and the lookup then fills it again.
    connect(InterroClient, &QToolButton::clicked, this, [this] {
        CodeClient->setFocus();
        const QString code = ChoisirClient(m_ctx, this, false);
        if (!code.isEmpty()) {
            CodeClient->setEditText(code);
            (void)chercherClient();
        }
    });
    connect(OK, &QPushButton::clicked, this, &ListeDesFactures::consulter);
    connect(Imprimer, &QPushButton::clicked, this, &ListeDesFactures::imprimer);
    connect(Quitter, &QPushButton::clicked, this, &QWidget::close);
    connect(ListePieces, &Grille::doubleClicLigne, this, &ListeDesFactures::ouvrirLigne);
    LiensCommeDoubleClic(*ListePieces);
    connect(ListePieces, &QWidget::customContextMenuRequested, this, &ListeDesFactures::menuLigne);
    // activer() takes a text left in CommandeFeuille for a customer code. Clearing it on both
    // sides of the menu keeps the menu's own commands from starting a consultation.
    connect(VSPrinter1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        m_ctx.CommandeFeuille.clear();
        MenuApercu(m_ctx, this, m_document, m_titrePdf, VSPrinter1->mapToGlobal(p));
        m_ctx.CommandeFeuille.clear();
    });
    // Emitted while imprimer() builds the document, so what entetePage() reads must be in place
    // before the printing starts.
    connect(&m_document, &DocumentImpression::nouvellePage, this, &ListeDesFactures::entetePage);
    enregistrerGrilleListe(this, "ListeDesFactures", "ListePieces", [this] { ListePieces->Vider(); });

    DefinirTailleFenetre(this, {0, 0, 9570, 3300, true, true});
    DefinirBoutonAnnuler(this, Quitter);
}

ListeDesFactures::~ListeDesFactures() = default;

void ListeDesFactures::showEvent(QShowEvent* evenement)
{
    QWidget::showEvent(evenement);
    // A window can be shown several times; the property "suivie" makes sure that the activation
    // signal is connected once, or activer() would run several times per activation.
    if (auto* sous = qobject_cast<QMdiSubWindow*>(parentWidget()); sous && sous->mdiArea() && !property("suivie").toBool()) {
        setProperty("suivie", true);
        // The area emits this signal for whichever child becomes active, and with null when none
        // is, hence the comparison with this window's own frame.
        connect(sous->mdiArea(), &QMdiArea::subWindowActivated, this, [this, sous](QMdiSubWindow* w) {
            if (w == sous) activer();
        });
    }
    // Deferred to the event loop, so that the show event is finished before activer() possibly
    // builds a statement or opens a message box.
    QTimer::singleShot(0, this, &ListeDesFactures::activer);
}

void ListeDesFactures::resizeEvent(QResizeEvent* evenement)
{
    QWidget::resizeEvent(evenement);
    ajusterColonnes();
}

// Runs at each resize and after each filling. The label column comes last, because its width is
// what the other columns leave.
void ListeDesFactures::ajusterColonnes()
{
    ListePieces->DefinirLargeurColonne(1, 1000);
    ListePieces->DefinirLargeurColonne(2, 800);
    ListePieces->DefinirLargeurColonne(6, 1200);
    // The customer's entry lines: up to the largest amount of an entry line,
    // more for a larger text held; the label takes the rest.
    DimensionnerColonnesMontants(*ListePieces, {4, 5}, TexteMontantDeReference(m_ctx, -kMontantMaxEcriture, false), 1800);
    DonnerLeResteAuLibelle(*ListePieces, 3, 1000);
}

// Takes a pending request out of the context. A text found there is a customer code and replaces
// the one shown; without it, a statement is built just when the grid is empty and a code is
// present, so coming back to a filled window does not rebuild it.
void ListeDesFactures::activer()
{
    const std::string demande = PrendreCommandeFeuille(m_ctx);
    if (!demande.empty()) {
        CodeClient->setEditText(qt(demande).left(6));
        // Both fields are set before consulter(), which reads them. Their change signals empty the
        // grid and switch Imprimer off; a successful consultation switches it on again.
        DateDebut->setEditText(qt(PremierJanvierPrecedent(m_ctx.DateDuJour)));
        consulter();
    } else if (ListePieces->NombreLignes() == 0 && !CodeClient->currentText().isEmpty()) {
        consulter();
    }
}

// Drops what belonged to the former code: name, rows, right to print and m_client. The statement
// on screen therefore cannot stay under another code.
void ListeDesFactures::codeChange()
{
    // Cutting the text sets it again, which would emit editTextChanged and call this method from
    // within itself. "ABCDEFG" becomes "ABCDEF".
    QSignalBlocker bloque(CodeClient);
    if (CodeClient->currentText().size() > 6) CodeClient->setEditText(CodeClient->currentText().left(6));
    NomClient->clear();
    ListePieces->Vider();
    Imprimer->setEnabled(false);
    m_client = 0;
}

bool ListeDesFactures::chercherClient()
{
    // Reset before the lookup, so a failure leaves 0 and not the previous customer.
    m_client = 0;
    const std::string code = s(CodeClient->currentText());
    int16_t numero = 0;
    Enr_Client c;
    // A customer that cannot be looked up or read is said, and no name is
    // left shown for its code.
    if (!appelerNoyau(this, m_ctx, [&]() -> Resultat {
            // A Resultat that tests true carries an error and ends the call. The record is read
            // just for a number other than 0, the value that stands for an unknown code.
            if (Resultat r = TrouverClient(m_ctx, code, numero)) return r;
            return numero != 0 ? LireClient(m_ctx, numero, c) : Resultat{};
        })) {
        NomClient->clear();
        return false;
    }
    m_client = numero;
    // An unknown code is no failure here: the caller gets true with m_client at 0. consulter()
    // turns that into a message, while leaving the field with a half-typed code stays silent.
    if (m_client == 0) return true;
    NomClient->setText(qt(droiteSansBlancs(c.Civilite) + " " + droiteSansBlancs(c.Nom) + " - " + droiteSansBlancs(c.Adresse3)));
    return true;
}

// Checks the customer, then the date, then builds the statement. An unknown code or an unreadable
// date returns early with a message, before m_releve is touched.
void ListeDesFactures::consulter()
{
    m_pile->setCurrentWidget(ListePieces);
    if (!chercherClient()) return;
    if (m_client == 0) {
        AfficherMessage(this, m_ctx, kMsgCodeInconnu);
        return;
    }
    const std::optional<std::string> date = LireDate(s(DateDebut->currentText()));
    if (!date) {
        AfficherMessage(this, m_ctx, kMsgDateInvalide);
        DateDebut->setFocus();
        return;
    }
    {
        // The date is written back as LireDate() returned it. Blocking the signal keeps this from
        // counting as an edit by the user.
        QSignalBlocker bloque(DateDebut);
        DateDebut->setEditText(qt(*date));
    }
    CurseurAttente attente;
    if (!appelerNoyau(this, m_ctx, [&] { return ConstruireReleve(m_ctx, m_client, CleDate(*date), m_releve); })) return;
    Grille& g = *ListePieces;
    // Held until ReprendreAffichage() below. No return may be put between the two, or the grid
    // would stay suspended.
    g.SuspendreAffichage();
    g.Vider();
    for (const LigneReleve& l : m_releve.lignes) {
        QStringList cellules;
        for (const std::string& c : CellulesReleve(l)) cellules << qt(c);
        // The cells travel as one tab-separated string in column order, so a tab inside a text
        // would push the following cells one column to the right.
        const int r = g.AjouterLigne(cellules.join(QLatin1Char('\t')));
        // Movements get the link look on the document reference in column 2, the cell
        // ouvrirLigne() reads. The opening balance stays plain, and the remaining kinds are
        // totals, shown bold on a coloured ground.
        if (l.genre == LigneReleve::Genre::Mouvement) {
            FormaterLien(g, 2);
        } else if (l.genre != LigneReleve::Genre::SoldeAnterieur) {
            for (int c = 1; c <= 6; ++c) {
                g.DefinirGras(c, r, true);
                g.DefinirCouleurFond(c, r, l.genre == LigneReleve::Genre::Cumuls ? kBleu : kJaune);
            }
        }
    }
    g.ReprendreAffichage();
    ajusterColonnes();   // for the amounts it holds, in the bold of the totals
    // With dossier AB and customer DUPONT the title reads "Factures\Relevé de Compte AB - DUPONT
    // du " followed by today's date. It is set here, so it names the statement consulted last.
    m_titrePdf = QStringLiteral("Factures\\Relevé de Compte ") + qt(droiteSansBlancs(m_ctx.DossierCommercialCourant.Code))
                 + QStringLiteral(" - ") + CodeClient->currentText() + QStringLiteral(" du ") + qt(m_ctx.DateDuJour);
    // The one place that enables printing; by now m_releve and the grid hold the same statement.
    Imprimer->setEnabled(true);
    CodeClient->setFocus();
}

// The reference in column 2 is one letter and a number: "F123" gives the letter F and 123. The
// letter chooses the window, the number goes over in the context. Heading rows and rows without a
// reference do nothing.
void ListeDesFactures::ouvrirLigne(int ligne)
{
    if (ligne < 1) return;
    const QString piece = ListePieces->Texte(2, ligne);
    if (piece.isEmpty()) return;
    const QChar lettre = piece.at(0);
    const int32_t numero = piece.mid(1).toInt();
    // Payment rows are ignored while SaisieEnCoursActive() holds; invoices (F) and donations (D)
    // can still be opened.
    if ((lettre == QLatin1Char('R') || lettre == QLatin1Char('A') || lettre == QLatin1Char('V')) && SaisieEnCoursActive(m_ctx))
        return;
    // Must be set before ouvrirFenetre(), since the payment windows pick the request up on
    // activation. The F and D branches clear the command again and hand over the number alone.
    m_ctx.NumeroAOuvrir = numero;
    m_ctx.CommandeFeuille = "<M>";
    if (lettre == QLatin1Char('F')) {
        m_ctx.CommandeFeuille.clear();
        // A window that did not open has not used the number; resetting it keeps the request from
        // reaching the next window.
        if (!ouvrirFenetre("VoirFacture", DemandeFenetre{m_ctx, this})) m_ctx.NumeroAOuvrir = 0;
    } else if (lettre == QLatin1Char('D')) {
        m_ctx.CommandeFeuille.clear();
        if (!ouvrirFenetre("ImprimerAttestation", DemandeFenetre{m_ctx, this})) m_ctx.NumeroAOuvrir = 0;
    } else {
        const std::string_view fenetre = lettre == QLatin1Char('R')   ? NomFenetre::GestionRecouvrements
                                         : lettre == QLatin1Char('A') ? NomFenetre::GestionAcomptes
                                                                      : NomFenetre::GestionVersementsCotisations;
        // On failure the command must go before activer() below, which would otherwise look up
        // "<M>" as a customer code.
        if (!ouvrirFenetre(fenetre, DemandeFenetre{m_ctx, this})) {
            m_ctx.NumeroAOuvrir = 0;
            m_ctx.CommandeFeuille.clear();
        }
        activer();
    }
}

// Offers the sales document menu on invoice (F) and donation (D) rows; elsewhere the click is
// ignored. The choice comes back as a tag that selects the window to open.
void ListeDesFactures::menuLigne(const QPoint& position)
{
    const int ligne = ListePieces->LigneSousPoint(position);
    if (ligne < 1) return;
    const QString piece = ListePieces->Texte(2, ligne);
    const bool facture = piece.startsWith(QLatin1Char('F'));
    if (!facture && !piece.startsWith(QLatin1Char('D'))) return;
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(m_ctx);
    QMenu* menu = f.menu(QStringLiteral("Pieces_Vente"));
    if (!menu) return;
    // The menu is shared with other windows: it is adapted here and put back by
    // ReinitialiserMenusContextuels() after use. The account entry is greyed because this window
    // already shows that account.
    f.PreparerMenuPieceVente(true);
    if (QAction* a = f.element(QStringLiteral("CompteClientPieceVente"))) {
        a->setText(QStringLiteral("Compte client"));
        a->setEnabled(false);
    }
    if (QAction* a = f.element(QStringLiteral("VoirPieceVente"))) menu->setDefaultAction(a);
    const QString balise = f.afficher(menu, ListePieces->viewport()->mapToGlobal(position));
    f.ReinitialiserMenusContextuels();
    // Set for whichever tag came back, and reset in the last branch when no window needs it any
    // more, including a menu closed without a choice.
    m_ctx.NumeroAOuvrir = piece.mid(1).toInt();
    const bool modifier = balise == QStringLiteral("<M>") || balise == QStringLiteral("<C>") || balise == QStringLiteral("<D>");
    if (facture && balise == QStringLiteral("<V>")) {
        m_ctx.CommandeFeuille.clear();
        if (!ouvrirFenetre("VoirFacture", DemandeFenetre{m_ctx, this})) m_ctx.NumeroAOuvrir = 0;
    } else if (modifier) {
        if (!ouvrirFenetre(facture ? NomFenetre::GestionFactures : NomFenetre::GestionDons, DemandeFenetre{m_ctx, this}))
            m_ctx.NumeroAOuvrir = 0;
    } else if (balise == QStringLiteral("<R>")) {
        // "<A>" goes with the number of the invoice or donation to be paid, whereas ouvrirLigne()
        // sends "<M>" with the number of the payment itself.
        m_ctx.CommandeFeuille = "<A>";
        ouvrirFenetre(facture ? NomFenetre::GestionRecouvrements : NomFenetre::GestionVersementsCotisations,
                      DemandeFenetre{m_ctx, this});
        activer();
    } else {
        // A donation's view is its attestation. The number is reset after the call, not before, as
        // the attestation window is given it through the context.
        if (!facture && balise == QStringLiteral("<V>")) ouvrirFenetre("ImprimerAttestation", DemandeFenetre{m_ctx, this});
        m_ctx.NumeroAOuvrir = 0;
        m_ctx.CommandeFeuille.clear();
    }
}

// Draws the letterhead, the customer's address, the title and the block at the top right of a
// page. The customer comes from m_releve, the start date from the field.
void ListeDesFactures::entetePage(int page)
{
    DocumentImpression& d = m_document;
    const QString police = qt(m_ctx.PoliceImpression);
    ImprimerPapierEnTete(m_ctx, d, true);
    ImprimerAdresseClient(m_ctx, d, m_releve.fiche);
    d.DefinirPolice(PoliceDocument{police, 14, true, false, false});
    d.DefinirCouleurTexte(QColor(0, 0, 128));
    d.DefinirAlignement(Alignement::CentreHaut);
    d.TexteDansCadre(QStringLiteral("RELEVÉ DE COMPTE (Du ") + DateDebut->currentText() + QStringLiteral(" au ")
                         + qt(m_ctx.DateDuJour) + QStringLiteral(")"),
                     1, 8.1, 19, 0.7);
    d.DefinirPolice(PoliceDocument{police, 10, false, false, false});
    d.DefinirCouleurTexte(Qt::black);
    d.DefinirAlignement(Alignement::DroiteHaut);
    // The customer's type is put into the sentence in small letters: type CLIENT with code DUPONT
    // gives "Votre code client : DUPONT".
    d.TexteDansCadre(QStringLiteral("Date d'impression : ") + qt(m_ctx.DateDuJour) + QStringLiteral("\nVotre code ")
                         + qt(Minuscules(droiteSansBlancs(m_releve.fiche.TypeClient))) + QStringLiteral(" : ")
                         + qt(droiteSansBlancs(m_releve.fiche.Code)) + QStringLiteral("\nPage : ") + QString::number(page),
                     13, 1, 7, 1.5);
    // The heading changed font and alignment; the body that follows on the page must not inherit
    // them.
    AppliquerPoliceParDefaut(m_ctx, d);
}

// Copies the visible text of the grid, so paper and screen show the same amounts. Being public,
// the method tests the button itself: disabled means no statement matches the fields.
void ListeDesFactures::imprimer()
{
    if (!Imprimer->isEnabled()) return;
    m_pile->setCurrentWidget(VSPrinter1);
    CurseurAttente attente;
    std::vector<QStringList> corps;
    for (int l = 1; l <= ListePieces->NombreLignes(); ++l) {
        QStringList ligne;
        for (int c = 1; c <= 6; ++c) ligne << ListePieces->Texte(c, l);
        corps.push_back(ligne);
    }
    // Counted now, because the rows are moved into the table just below and corps can no longer be
    // asked.
    const int lignes = static_cast<int>(corps.size());
    DocumentImpression& d = m_document;
    PreparerImpression(m_ctx, d, QStringLiteral("9cm"), 1, true);
    const QString police = qt(m_ctx.PoliceImpression);
    // The six widths add up to 19 cm (1.9 + 1.3 + 7.8 + 3 + 3 + 2), the width of the title's frame
    // in entetePage().
    d.CommencerTableau(QStringLiteral("^1.9cm|<1.3cm|<7.8cm|>3cm|>3cm|^2cm"),
                       QStringLiteral("Date|Pièce|Libellé|Débit|Crédit|Echéance"), std::move(corps));
    ProprietesCellule tout;
    tout.police = police;
    tout.taille = 10;
    tout.gras = false;
    tout.couleurTexte = Qt::black;
    tout.fond = Qt::white;
    // The general look comes first; the due dates, the header row 0 and the closing rows are then
    // laid over it, so the order of these calls matters.
    d.DefinirTableau(tout);
    for (int l = 1; l <= lignes; ++l) d.DefinirHauteurLigneTableau(l, 0.5);
    ProprietesCellule rouge;
    rouge.gras = true;
    rouge.couleurTexte = QColor(255, 0, 0);
    if (lignes > 0) d.DefinirCellules(1, 6, lignes, 6, rouge);
    ProprietesCellule entete;
    entete.gras = true;
    entete.alignement = Qt::AlignCenter;
    entete.fond = couleurVB(m_ctx.DossierCommercialCourant.CouleurFond);
    entete.couleurTexte = couleurVB(m_ctx.DossierCommercialCourant.CouleurTexte);
    d.DefinirCellules(0, 1, 0, 6, entete);
    ProprietesCellule cloture;
    cloture.gras = true;
    cloture.fond = kJaune;
    // Marks the first and the last two rows. Five rows give 1, 4 and 5; a single row gives 1, 0
    // and 1, and the test drops the 0; with no rows nothing passes.
    for (const int l : {1, lignes - 1, lignes})
        if (l >= 1 && l <= lignes) d.DefinirCellules(l, 1, l, 6, cloture);
    d.TerminerTableau();

    // "Votre solde est débiteur de ...": the side in bold, on one line.
    const TexteSoldeReleve t = TexteSoldeFinal(m_ctx, m_releve.fiche.Solde);
    double x = d.MargeGauche();
    // Read after TerminerTableau(), when the position is that below the table.
    const double y = d.PositionY() + 0.3;
    d.DefinirCouleurTexte(Qt::black);
    d.DefinirAlignement(Alignement::GaucheHaut);
    // Prints one piece of the sentence and moves x to its end, so the pieces must be called in
    // reading order. Empty pieces take no room.
    const auto morceau = [&](const std::string& texte, bool gras) {
        if (texte.empty()) return;
        QFont f(PoliceSubstituee(police));
        f.setPointSizeF(13);
        f.setBold(gras);
        // Pixels to centimetres at 96 per inch: 192 pixels are 5.08 cm. The frame is 0.2 cm wider
        // than the text against wrapping, but x advances by the text alone, so no gap appears
        // between pieces.
        const double largeur = QFontMetricsF(f).horizontalAdvance(qt(texte)) / 96.0 * 2.54;
        d.DefinirPolice(PoliceDocument{police, 13, gras, false, false});
        d.TexteDansCadre(qt(texte), x, y, largeur + 0.2, 0.6);
        x += largeur;
    };
    morceau(t.debut, false);
    morceau(t.sens, true);
    morceau(t.fin, false);
    if (!t.contreValeur.empty()) {
        d.DefinirPolice(PoliceDocument{police, 10, false, false, false});
        d.TexteDansCadre(qt(t.contreValeur), d.MargeGauche(), y + 0.8, 19, 0.5);
    }
    d.TerminerDocument();
    VSPrinter1->Rafraichir();
}

bool ListeDesFactures::eventFilter(QObject* objet, QEvent* evenement)
{
    if (evenement->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evenement);
        // Returning true keeps the key from the grid. Ctrl+K in the code field is not handled
        // here.
        if (objet == ListePieces && EstCtrlK(*k)) {
            int touche = Qt::Key_K;
            ExporterListe(m_ctx, *ListePieces, touche, 6, QStringLiteral("Compte de ") + NomClient->text(), true, false);
            return true;
        }
    }
    // The result can be dropped, since a failure has already been reported. The event goes on to
    // the base class, as the field still has to process its loss of focus.
    if (evenement->type() == QEvent::FocusOut && (objet == CodeClient || objet == CodeClient->lineEdit()))
        (void)chercherClient();   // as a code chosen
    return QWidget::eventFilter(objet, evenement);
}

void enregistrerFenetreReleve()
{
    // The window is created without a parent under the name by which it is opened.
    EnregistrerFenetre(QStringLiteral("ListeDesFactures"), [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        return new ListeDesFactures(ctx);
    });
}
