/*
 * Runs the two windows that issue donation receipts: one handles a single numbered receipt (add,
 * modify, delete), the other generates a series for the donors selected in a list. Both go the
 * same way: a period is read, the matching gifts or donors are listed, and validating records the
 * receipts, reads them back and draws them into the shared print preview. The rows shown are kept
 * beside the grid, row l being element l - 1, so a change of criteria empties both together. An
 * entry declared on the context is held while a receipt is edited, or for the whole life of the
 * series window.
 */
#include "association/ui/recus_fiscaux.h"

#include "association/dons.h"
#include "association/ui/impression_recus.h"
#include "association/ui/liens_donateurs.h"
#include "common/dates.h"
#include "common/texte.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "parties/clients.h"
#include "parties/ui/recherche_client.h"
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
#include "storage/catalogues.h"
#include "storage/contexte.h"
#include "storage/enr_ecriture.h"
#include "storage/passage.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QItemSelectionModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
// For the fields of records: droiteSansBlancs takes the trailing blanks off, which q() would carry
// into the boxes and window titles.
QString qt(const std::string& s) { return QString::fromStdString(droiteSansBlancs(s)); }
std::string s(const QString& t) { return t.toStdString(); }

// Backgrounds of the amount cell in GestionRF::calculer, for the payment kinds 'C' and 'E'; a row
// of another kind keeps the grid's own background.
const QColor kCheque(224, 255, 255);
const QColor kEspeces(255, 233, 186);

// Inside the MDI area the window is the content of a QMdiSubWindow, and it is that frame which has
// to close, or an empty frame could stay behind. The frame asks its content first, so
// GestionRF::closeEvent can still refuse.
void fermerCadre(QWidget* fenetre)
{
    if (auto* cadre = qobject_cast<QMdiSubWindow*>(fenetre->parentWidget())) cadre->close();
    else fenetre->close();
}

// Puts the label at (ligne, colonne) and its field in the next column, over `etendue` columns, so
// a pair takes at least two columns of the grid. The label's text also names the field for
// accessibility, without the '&' of a mnemonic and without outer blanks: "Adresse " gives
// "Adresse".
QLabel* etiquette(QWidget* parent, QGridLayout* g, const QString& texte, QWidget* champ, int ligne, int colonne,
                  int etendue = 1)
{
    auto* l = new QLabel(texte, parent);
    l->setBuddy(champ);
    champ->setAccessibleName(QString(texte).remove(QLatin1Char('&')).trimmed());
    g->addWidget(l, ligne, colonne);
    g->addWidget(champ, ligne, colonne + 1, 1, etendue);
    return l;
}

// A date box, wide enough for "dd/mm/yy" in its own font with its frame
// and inner margins, and not much wider.
QLineEdit* champDate(QWidget* parent, const char* nom)
{
    QLineEdit* c = ChampSaisie(parent, nom, 8, false);
    c->setAlignment(Qt::AlignCenter);
    QStyleOptionFrame option;
    option.initFrom(c);
    option.lineWidth = c->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, c);
    const QMargins marges = c->textMargins();
    const int texte = c->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00")) + marges.left()
                      + marges.right() + 2 * 2 + c->fontMetrics().averageCharWidth();
    // sizeFromContents adds to the text's width what the current style draws around it, so the box
    // follows the theme and the font. The result is the minimum; the maximum below leaves two
    // average characters more, which keeps the layout from stretching a date box.
    const int largeur =
        c->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(texte, c->fontMetrics().height()), c).width();
    c->setMinimumWidth(largeur);
    c->setMaximumWidth(largeur + c->fontMetrics().averageCharWidth() * 2);
    return c;
}

// Every text box selects its whole text when it gets the focus.
void selectionnerAuFocus(QObject* objet, QEvent* evenement)
{
    if (evenement->type() != QEvent::FocusIn) return;
    // Queued, to run once the event in hand is finished: a click that brings the focus goes on to
    // place the cursor, which would undo a selection made here at once. Other widgets are passed
    // over by the cast, so the filter can be set on all the children.
    if (auto* l = qobject_cast<QLineEdit*>(objet)) QMetaObject::invokeMethod(l, &QLineEdit::selectAll, Qt::QueuedConnection);
}

// Draws a document into the one shared preview window and shows it under `titre`. `dessiner` is
// called between CommencerDocument and TerminerDocument, so it draws on a page already open and
// must neither start nor end the document. It has run by the time this returns, which is why the
// callers' lambdas may capture their locals by reference.
void imprimerSurApercu(Contexte& ctx, const QString& titre, const std::function<void(DocumentImpression&)>& dessiner)
{
    PrintPreviewMDI& apercu = PrintPreviewMDI::Instance(ctx);
    DocumentImpression& document = apercu.NouveauDocument();
    PreparerImpression(ctx, document, QStringLiteral("1cm"), 1, true);
    document.CommencerDocument();
    dessiner(document);
    document.TerminerDocument();
    apercu.Afficher(titre);
}

} // namespace

// Three answers. False: print without a signature, because the question was refused or no file was
// chosen. True: the picture was loaded under the name Picture_signature_recus. Empty: a file was
// chosen but could not be loaded; the error has already been shown here, and the caller must stop
// instead of printing unsigned.
std::optional<bool> DemanderSignatureRecus(Contexte& ctx, QWidget* parent, const QString& signataire)
{
    if (!DemanderOuiNonMessage(parent, ctx, kHp2SignatureRecu, signataire)) return false;
    QFileDialog dialogue(parent, QStringLiteral("Fichier avec la signature de ") + signataire,
                         QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialogue.setFileMode(QFileDialog::ExistingFile);
    dialogue.setDefaultSuffix(QStringLiteral("jpg"));
    dialogue.setNameFilter(QStringLiteral("Fichier jpg (*.jpg)"));
    if (dialogue.exec() != QDialog::Accepted || dialogue.selectedFiles().isEmpty()) return false;
    const QString chemin = dialogue.selectedFiles().constFirst();
    if (Feuille_PopUpMenus::charger(ctx).chargerImage(QStringLiteral("Picture_signature_recus"), chemin)) return true;
    // The signature asked for and chosen is never left out in silence.
    const std::filesystem::path fichier(chemin.toStdString());
    // The user's message gets the bare file name; the last text of the Erreur, its detail, carries
    // the full path.
    AfficherErreur(parent, ctx,
                   Erreur{kMsgErreurFichier, {fichier.filename().string(), "image illisible"},
                          "signature des reçus : " + fichier.string() + " : image illisible"});
    return std::nullopt;
}

// =================================================================== GestionRF

GestionRF::GestionRF(Contexte& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("GestionRF"));
    setWindowTitle(QStringLiteral("Gestion des reçus fiscaux - Dossier ") + q(ctx.DossierCommercialCourant.Code));
    setWindowIcon(Feuille_PopUpMenus::charger(ctx).icone(QStringLiteral("IconeFacture")));
    construire();
    // The relinking comes before the donor codes are loaded and may show its own boxes. A failure
    // does not stop the constructor: it is kept in m_pret, which the registration tests before
    // handing the window over.
    m_pret = VerifierEtSignalerLiensDonateurs(this, m_ctx);
    m_dateProchain = ctx.DateDuJour;
    Text_NomQualiteSignataire->setText(qt(ctx.ConfigAssociationCourante.Signataire));
    std::vector<std::string> codes;
    if (appelerNoyau(this, m_ctx, [&] { return CodesClients(m_ctx, false, codes); }))
        for (const std::string& c : codes) CodeClient->addItem(q(c));
    // The first item added to an empty editable combo box becomes its current text and so runs
    // changerDonateur. Emptying the box takes that donor away again before the window is shown.
    CodeClient->setEditText(QString());
    QuitterModeSaisie();
    // Set once construire has made the children, since findChildren sees only those that exist.
    // The list includes inner ones such as the line edit of CodeClient, so the '+' and export keys
    // are caught wherever the focus is.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    installEventFilter(this);
    DefinirTailleFenetre(this, TailleFenetre{10500, 0, 0, 0, false, false});
    DefinirBoutonAnnuler(this, Quitter);
}

GestionRF::~GestionRF()
{
    // A window destroyed in the middle of a receipt still ends the entry it declared.
    // QuitterModeSaisie resets the flag, so an entry is not ended twice.
    if (m_enSaisie) TerminerSaisie(m_ctx, kSaisieDocument);
}

void GestionRF::construire()
{
    auto* racine = new QVBoxLayout(this);
    auto* haut = new QHBoxLayout;
    NumeroRF = ChampSaisie(this, "NumeroRF", 5, false);
    // The validator only shapes the typing. Whether the number exists is checked by modifier and
    // supprimer against NombreRecusFiscaux.
    NumeroRF->setValidator(new QIntValidator(0, 99999, NumeroRF));
    NumeroRF->setMaximumWidth(80);
    NumeroRF->setAccessibleName(QStringLiteral("N°"));
    auto* lNum = new QLabel(QStringLiteral("N°"), this);
    lNum->setBuddy(NumeroRF);
    AjouterRF = BoutonSaisie(this, "AjouterRF", QStringLiteral("&Ajouter (+)"));
    Modifier = BoutonSaisie(this, "Modifier", QStringLiteral("&Modifier"));
    Supprimer = BoutonSaisie(this, "Supprimer", QStringLiteral("&Supprimer"));
    Quitter = BoutonSaisie(this, "Quitter", QStringLiteral("&Fermer"));
    haut->addWidget(lNum);
    haut->addWidget(NumeroRF);
    haut->addStretch();
    for (QPushButton* b : {AjouterRF, Modifier, Supprimer, Quitter}) haut->addWidget(b);
    racine->addLayout(haut);

    Donateur = new QGroupBox(QStringLiteral("Donateur"), this);
    Donateur->setObjectName(QStringLiteral("Donateur"));
    auto* g = new QGridLayout(Donateur);
    CodeClient = new QComboBox(this);
    CodeClient->setObjectName(QStringLiteral("CodeClient"));
    CodeClient->setEditable(true);
    // A typed code is looked up but is not added to the list of donors.
    CodeClient->setInsertPolicy(QComboBox::NoInsert);
    CodeClient->lineEdit()->setMaxLength(6);
    CodeClient->lineEdit()->setValidator(new ValidateurMajuscules(CodeClient));
    etiquette(this, g, QStringLiteral("Code"), CodeClient, 0, 0);
    InterroClient = new QToolButton(this);
    InterroClient->setObjectName(QStringLiteral("InterroClient"));
    InterroClient->setIcon(Feuille_PopUpMenus::charger(m_ctx).icone(QStringLiteral("Chercher")));
    InterroClient->setToolTip(QStringLiteral("Rechercher un donateur"));
    InterroClient->setAccessibleName(InterroClient->toolTip());
    g->addWidget(InterroClient, 0, 2, Qt::AlignLeft);
    Civilite = ChampSaisie(this, "Civilite", 4, true);
    Civilite->setMaximumWidth(60);
    etiquette(this, g, QStringLiteral("Civilité"), Civilite, 0, 3);
    NomClient = ChampSaisie(this, "NomClient", 35, true);
    etiquette(this, g, QStringLiteral("Nom"), NomClient, 1, 0, 5);
    Adresse1 = ChampSaisie(this, "Adresse1", 40, false);
    Adresse2 = ChampSaisie(this, "Adresse2", 40, false);
    Adresse3 = ChampSaisie(this, "Adresse3", 40, true);
    etiquette(this, g, QStringLiteral("Adresse "), Adresse1, 2, 0, 5);
    g->addWidget(Adresse2, 3, 1, 1, 5);
    g->addWidget(Adresse3, 4, 1, 1, 5);
    Adresse2->setAccessibleName(QStringLiteral("Adresse ligne 2"));
    Adresse3->setAccessibleName(QStringLiteral("Adresse ligne 3"));
    racine->addWidget(Donateur);

    auto* p = new QGridLayout;
    DteVersementDebut = champDate(this, "DteVersementDebut");
    DteVersementFin = champDate(this, "DteVersementFin");
    DateRF = champDate(this, "DateRF");
    Text_NomQualiteSignataire = ChampSaisie(this, "Text_NomQualiteSignataire", 48, false);
    etiquette(this, p, QStringLiteral("Versement du"), DteVersementDebut, 0, 0);
    etiquette(this, p, QStringLiteral("au"), DteVersementFin, 0, 2);
    etiquette(this, p, QStringLiteral("Date d'établissement du reçu"), DateRF, 0, 4);
    etiquette(this, p, QStringLiteral("Nom et qualité du signataire du reçu"), Text_NomQualiteSignataire, 1, 0, 5);
    racine->addLayout(p);

    Historique = new Grille(this);
    Historique->setObjectName(QStringLiteral("Historique"));
    Historique->setAccessibleName(QStringLiteral("Dons et versements"));
    Historique->DefinirEntete(QStringLiteral("N°\tDate\tLibellé\tMontant\t\t"));
    Historique->DefinirNombreColonnes(6);
    Historique->DefinirLargeurColonne(1, 850);
    // The date column is 800 twips, or what "dd/mm/yy" needs in the grid's
    // font with the cell's margins when that is more.
    Historique->DefinirLargeurColonne(
        2, std::max(800, int(TwipsDePixels(Historique->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00")) + 12))));
    // A starting width of 10500 - 3150 - 400 = 6950 twips; ajusterColonneLibelle replaces it as
    // soon as the grid has a real size.
    Historique->DefinirLargeurColonne(3, 10500 - 3150 - 400);
    // A donation or a payment goes up to the largest amount an entry line
    // holds.
    DimensionnerColonneMontant(*Historique, 4, TexteMontantDeReference(m_ctx, kMontantMaxEcriture, false), 1200);
    Historique->DefinirAlignementColonne(4, Qt::AlignRight);
    // Columns 5 and 6 are filled but not shown: the mark as "x", and the letter of the payment
    // kind. They are the last two fields of the row text built in calculer.
    Historique->MasquerColonne(5);
    Historique->MasquerColonne(6);
    Historique->DefinirHauteurLignesParDefaut(285);
    Historique->setMinimumHeight(180);
    racine->addWidget(Historique, 1);

    auto* bas = new QHBoxLayout;
    Calculer = BoutonSaisie(this, "Calculer", QStringLiteral("&Calculer"));
    Valider = BoutonSaisie(this, "Valider", QStringLiteral("Imprimer et &valider"));
    Valider->setToolTip(QStringLiteral("Aperçu avant impression / Impression"));
    Abandonner = BoutonSaisie(this, "Abandonner", QStringLiteral("A&bandonner"));
    LeMontant = new QLabel(this);
    LeMontant->setObjectName(QStringLiteral("LeMontant"));
    LeMontant->setAccessibleName(QStringLiteral("Montant"));
    LeMontant->setStyleSheet(QStringLiteral("background-color: rgb(255, 233, 186); padding: 2px"));
    LeMontant->setMinimumWidth(180);
    for (QPushButton* b : {Calculer, Valider, Abandonner}) bas->addWidget(b);
    bas->addStretch();
    bas->addWidget(LeMontant);
    racine->addLayout(bas);

    connect(AjouterRF, &QPushButton::clicked, this, &GestionRF::ajouter);
    connect(Modifier, &QPushButton::clicked, this, &GestionRF::modifier);
    connect(Supprimer, &QPushButton::clicked, this, &GestionRF::supprimer);
    connect(Quitter, &QPushButton::clicked, this, [this] { fermerCadre(this); });
    connect(Calculer, &QPushButton::clicked, this, &GestionRF::calculer);
    connect(Valider, &QPushButton::clicked, this, &GestionRF::valider);
    connect(Abandonner, &QPushButton::clicked, this, &GestionRF::abandonner);
    // Runs on any change of the code, typed, picked in the list or set by the program.
    // AfficherRecuFiscal, QuitterModeSaisie and the search button rely on it to get the donor
    // looked up or dropped.
    connect(CodeClient, &QComboBox::editTextChanged, this, [this] { changerDonateur(); });
    connect(InterroClient, &QToolButton::clicked, this, [this] {
        // The focus goes to the code box before the search, so that focusNextChild afterwards
        // leaves from there and lands on the field that follows the code. With no donor chosen,
        // the code in the box stays as it was.
        CodeClient->setFocus();
        const QString code = ChoisirClient(m_ctx, this, false);
        if (code.isEmpty()) return;
        CodeClient->setEditText(code);
        focusNextChild();
    });
    // Gifts listed for one period must not be recorded under another: any edit of either date
    // drops the list, and the total, back to zero, disables Valider until Calculer is run again.
    const auto periodeChangee = [this] {
        viderListe();
        CalculerTotalRecu();
        Calculer->setDefault(true);
    };
    connect(DteVersementDebut, &QLineEdit::textChanged, this, periodeChangee);
    connect(DteVersementFin, &QLineEdit::textChanged, this, periodeChangee);
    // The answer about the signature holds for one signatory. Any change of the text, also by
    // AfficherRecuFiscal showing a receipt signed by someone else, makes valider ask again.
    connect(Text_NomQualiteSignataire, &QLineEdit::textChanged, this, [this] { m_signatureADemander = true; });
    // Outside an entry, Enter is led to what the number box allows: adding when it is empty,
    // modifying when it holds a number. During an entry the default button is left to Calculer and
    // Valider, so a change made by the program is ignored.
    connect(NumeroRF, &QLineEdit::textChanged, this, [this] {
        if (m_enSaisie) return;
        Valider->setEnabled(false);
        (NumeroRF->text().isEmpty() ? AjouterRF : Modifier)->setDefault(true);
    });
    connect(Historique, &Grille::doubleClicLigne, this, &GestionRF::basculer);
    connect(Historique, &Grille::toucheLigne, this, [this](int touche, int ligne) {
        if (touche == Qt::Key_Space) basculer(ligne);
    });
}

// Brings the window back to choosing a number. It can be called with no entry open, as the
// constructor and ajouter do: the entry is ended only if m_enSaisie says that this window began
// one. The period and the signatory are not cleared, so they are offered again for the next
// receipt.
void GestionRF::QuitterModeSaisie()
{
    for (QLineEdit* c : {Civilite, NomClient, Adresse1, Adresse2, Adresse3, DateRF}) c->clear();
    CodeClient->setEditText(QString());
    for (QWidget* w : std::initializer_list<QWidget*>{CodeClient, InterroClient, Civilite, NomClient, Adresse1,
                                                      Adresse2, Adresse3, DateRF, DteVersementDebut, DteVersementFin,
                                                      Text_NomQualiteSignataire, Calculer, Valider, Abandonner,
                                                      Historique})
        w->setEnabled(false);
    viderListe();
    // Must come after the code box is emptied: that change runs changerDonateur, whose
    // CalculerTotalRecu writes a zero amount into this label.
    LeMontant->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{NumeroRF, Modifier, AjouterRF, Supprimer, Quitter})
        w->setEnabled(true);
    DefinirBoutonAnnuler(this, Quitter);
    if (m_enSaisie) {
        TerminerSaisie(m_ctx, kSaisieDocument);
        m_enSaisie = false;
    }
}

// m_numero must be set before the call, as it decides which boxes open. With 12 receipts recorded,
// number 12 or the new number 13 may change donor and period; for number 11 those boxes stay
// closed, while identity, date, signatory and ticks can still be edited. Quitter is disabled here,
// which also makes closeEvent refuse to close.
void GestionRF::EntrerModeSaisie()
{
    if (!m_enSaisie) {
        DebuterSaisie(m_ctx, kSaisieDocument);
        m_enSaisie = true;
    }
    // Only a new receipt or the last one may change its donor and period.
    const bool dernier = m_numero >= m_ctx.NombreRecusFiscaux;
    for (QWidget* w : std::initializer_list<QWidget*>{CodeClient, InterroClient, DteVersementDebut, DteVersementFin})
        w->setEnabled(dernier);
    for (QWidget* w : std::initializer_list<QWidget*>{Civilite, NomClient, Adresse1, Adresse2, Adresse3, DateRF,
                                                      Text_NomQualiteSignataire, Calculer, Historique, Abandonner})
        w->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{NumeroRF, AjouterRF, Modifier, Supprimer, Quitter})
        w->setEnabled(false);
    Calculer->setDefault(true);
    DefinirBoutonAnnuler(this, Abandonner);
    if (CodeClient->isEnabled()) CodeClient->setFocus();
}

// The grid and m_elements are emptied together, since afficherLigne and basculer find the element
// of a row by its position. It does not touch the total: callers that need it run
// CalculerTotalRecu.
void GestionRF::viderListe()
{
    Historique->Vider();
    m_elements.clear();
}

// Opens an entry for a receipt that is not yet recorded. The two refusals come before anything is
// changed: an entry already open, here or elsewhere in the program, and a file already holding
// kMaxRecusFiscaux receipts.
void GestionRF::ajouter()
{
    if (m_ctx.SaisieEnCours != 0) {
        AfficherMessage(this, m_ctx, kMsgRecuSaisieEnCours);
        NumeroRF->setFocus();
        return;
    }
    if (m_ctx.NombreRecusFiscaux >= kMaxRecusFiscaux) {
        AfficherErreur(this, m_ctx,
                       Erreur{kMsgFichierPlein, {"RFISC_56." + m_ctx.DossierCommercialCourant.Code,
                                                 std::to_string(kMaxRecusFiscaux)}, {}});
        return;
    }
    QuitterModeSaisie();
    const PeriodeRecu defaut = PeriodeRecuParDefaut(m_ctx.DateDuJour);
    // The default period fills only empty boxes: dates typed for the previous receipt are kept,
    // which suits a run of receipts over the same period.
    if (DteVersementDebut->text().isEmpty()) DteVersementDebut->setText(q(defaut.du));
    if (DteVersementFin->text().isEmpty()) DteVersementFin->setText(q(defaut.au));
    DateRF->setText(q(m_dateProchain));
    // The number is provisional, one above the count: with 12 receipts it is 13. Nothing is
    // reserved in the file, and valider recognises a new receipt by this same comparison. It is
    // set before EntrerModeSaisie, which needs it to open the donor and period boxes.
    m_numero = int16_t(m_ctx.NombreRecusFiscaux + 1);
    m_recu = Enr_RecuFiscal{};
    NumeroRF->setText(QString::number(m_numero));
    EntrerModeSaisie();
    // EntrerModeSaisie leaves Valider alone. It stays off until calculer has listed gifts with an
    // amount.
    Valider->setEnabled(false);
}

void GestionRF::modifier()
{
    if (m_ctx.SaisieEnCours != 0) {
        AfficherMessage(this, m_ctx, kMsgRecuSaisieEnCours);
        NumeroRF->setFocus();
        return;
    }
    bool ok = false;
    // An empty box fails the conversion as well and gets the same message as text that is not a
    // number.
    const int n = NumeroRF->text().trimmed().toInt(&ok);
    if (!ok) {
        AfficherMessage(this, m_ctx, kMsgNumeroNonNumerique);
        NumeroRF->setFocus();
        return;
    }
    NumeroRF->setText(QString::number(n));
    // Tested on the int before it is narrowed: the box accepts up to 99999, which an int16_t
    // cannot hold. Zero, which the validator lets through, is refused here too.
    if (n < 1 || n > m_ctx.NombreRecusFiscaux) {
        AfficherMessage(this, m_ctx, kMsgNumeroRecuHorsFichier);
        NumeroRF->setFocus();
        return;
    }
    m_numero = int16_t(n);
    EntrerModeSaisie();
    // A receipt that could not be read is not taken up: validated, the boxes
    // left empty would be written over it. "Imprimer et valider" is offered
    // only once the receipt's gifts add up to something: validating a receipt
    // whose listing failed would empty it.
    if (!AfficherRecuFiscal()) {
        QuitterModeSaisie();
        NumeroRF->setFocus();
    }
}

// Fills the boxes from receipt m_numero, then lists its gifts. False means the receipt itself
// could not be read and no box was changed; a calculer that stops early still gives true, with
// Valider left disabled. The callers have already entered the entry mode.
bool GestionRF::AfficherRecuFiscal()
{
    Enr_RecuFiscal r;
    if (!appelerNoyau(this, m_ctx, [&] { return LireRecu(m_ctx, m_numero, r); })) return false;
    const bool actif = CodeClient->isEnabled();
    CodeClient->setEnabled(true);
    // The code goes first: its change runs lireDonateur, which fills the identity boxes from the
    // donor's present record. The lines below then put back the name and address as the receipt
    // holds them. In the opposite order the receipt's own identity would be lost.
    CodeClient->setEditText(qt(r.CodeClient));
    CodeClient->setEnabled(actif);
    Civilite->setText(qt(r.Civilite));
    NomClient->setText(qt(r.Nom));
    Adresse1->setText(qt(r.Adresse1));
    Adresse2->setText(qt(r.Adresse2));
    Adresse3->setText(qt(r.Adresse3));
    DteVersementDebut->setText(q(r.VersementDu));
    DteVersementFin->setText(q(r.VersementAu));
    DateRF->setText(q(r.DateRecu));
    Text_NomQualiteSignataire->setText(qt(r.Signataire));
    // Written after the dates, whose changes set this label to zero. calculer replaces it with the
    // total of the gifts listed; when it cannot list them, the recorded amount stays in view.
    LeMontant->setText(QStringLiteral("Montant : ") + q(TexteMontantDevise(m_ctx, r.Montant, "#,###,##0.00")));
    calculer();
    return true;
}

// Setting the corrected text raises the signal again, so the work is left to that second call:
// "dup01" becomes "DUP01", and the lookup runs once, on the latter. The correction is needed
// because a text set by the program does not pass through the validator.
void GestionRF::changerDonateur()
{
    const QString texte = CodeClient->currentText().left(6).toUpper();
    if (texte != CodeClient->currentText()) {
        CodeClient->setEditText(texte);
        return;
    }
    lireDonateur();
    viderListe();
    CalculerTotalRecu();
    Calculer->setDefault(true);
}

// Leaves one of three states: m_recu.Client above 0 for a donor found, 0 for a code that nobody
// has, and 0 with m_donateurIllisible when the lookup failed. The last two must stay apart, since
// calculer looks up again after a failure instead of calling the donor unknown. The identity boxes
// are rewritten only for a donor found.
void GestionRF::lireDonateur()
{
    m_donateurIllisible = false;
    m_recu.Client = 0;
    const std::string code = s(CodeClient->currentText());
    int16_t numero = 0;
    Enr_Client c;
    if (!appelerNoyau(this, m_ctx, [&]() -> Resultat {
            // A Resultat tests true when it holds an error, so the first failure leaves the lambda
            // and is shown by appelerNoyau. An empty Resultat is success, here for a code without
            // a record to read.
            if (Resultat r = TrouverClient(m_ctx, code, numero)) return r;
            return numero > 0 ? LireClient(m_ctx, numero, c) : Resultat{};
        })) {
        m_donateurIllisible = true;
        return;
    }
    m_recu.Client = numero;
    if (numero <= 0) return;
    Civilite->setText(qt(c.Civilite));
    NomClient->setText(qt(c.Nom));
    Adresse1->setText(qt(c.Adresse1));
    Adresse2->setText(qt(c.Adresse2));
    Adresse3->setText(qt(c.Adresse3));
}

void GestionRF::calculer()
{
    // The identity boxes go into the donor's record with the receipt: they
    // must be the donor's before anything can be validated. A donor whose
    // lookup could not be read is looked up again before being called unknown.
    if (m_donateurIllisible) lireDonateur();
    if (m_donateurIllisible) {
        CodeClient->setFocus();
        return;
    }
    if (m_recu.Client == 0) {
        AfficherMessage(this, m_ctx, kMsgDonateurInconnu);
        CodeClient->setFocus();
        return;
    }
    PeriodeRecu p;
    ChampRecu champ = ChampRecu::Aucun;
    // `champ` tells which date is at fault, so that the focus goes to it; Aucun leaves the focus
    // where it is.
    if (const Resultat r = LirePeriodeRecu(s(DteVersementDebut->text()), s(DteVersementFin->text()), p, champ)) {
        AfficherErreur(this, m_ctx, *r);
        if (champ != ChampRecu::Aucun) (champ == ChampRecu::Debut ? DteVersementDebut : DteVersementFin)->setFocus();
        return;
    }
    {
        // Writing the dates back as LirePeriodeRecu gives them is not a change of period. Without
        // the blockers it would run periodeChangee and empty the list, even when the listing below
        // then fails.
        const QSignalBlocker b1(DteVersementDebut), b2(DteVersementFin);
        DteVersementDebut->setText(q(p.du));
        DteVersementFin->setText(q(p.au));
    }
    const auto date = LireDate(s(DateRF->text()));
    if (!date) {
        AfficherMessage(this, m_ctx, kMsgDateRecuIncorrecte);
        DateRF->setFocus();
        return;
    }
    DateRF->setText(q(*date));
    // Listed into a local first, so a failed read leaves the rows and ticks on screen as they
    // were.
    std::vector<ElementRecu> elements;
    if (!appelerNoyau(this, m_ctx, [&] { return ListerElementsRecu(m_ctx, m_recu.Client, p, m_numero, elements); }))
        return;
    Historique->SuspendreAffichage();
    viderListe();
    // Moved in before the rows are added, because afficherLigne reads m_elements for the row just
    // made. AjouterLigne returns the row's number counted from 1, which matches element l - 1 as
    // long as both are filled in the same order.
    m_elements = std::move(elements);
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        const ElementRecu& e = m_elements[i];
        const int l = Historique->AjouterLigne(QString(QChar(e.genre)) + QString::number(e.numero) + QLatin1Char('\t')
                                               + q(e.date) + QLatin1Char('\t') + q(e.libelle) + QLatin1Char('\t')
                                               + q(TexteMontant(m_ctx, e.montant, "0.00", "O")) + QLatin1Char('\t')
                                               + (e.marque ? QStringLiteral("x") : QString()) + QLatin1Char('\t')
                                               + QChar(e.typeReglement));
        if (e.typeReglement == 'C') Historique->DefinirCouleurFond(4, l, kCheque);
        if (e.typeReglement == 'E') Historique->DefinirCouleurFond(4, l, kEspeces);
        afficherLigne(l);
    }
    Historique->ReprendreAffichage();
    CalculerTotalRecu();
}

// The tick of row `ligne`: its donation counts for receipts, or, once the
// user has changed the row, its mark.
void GestionRF::afficherLigne(int ligne)
{
    const ElementRecu& e = m_elements[std::size_t(ligne - 1)];
    // A row whose mark and base both start true shows ticked. One toggle makes the mark differ
    // from its initial value, so the mark is shown: unticked. A second toggle makes them equal
    // again, and the base decides once more.
    const bool coche = e.marque != e.marqueInitiale ? e.marque : e.base;
    Historique->DefinirImage(1, ligne,
                             Feuille_PopUpMenus::charger(m_ctx).image(coche ? QStringLiteral("ImageChecked")
                                                                            : QStringLiteral("ImageUnchecked")));
    Historique->DefinirTexte(5, ligne, e.marque ? QStringLiteral("x") : QString());
}

void GestionRF::basculer(int ligne)
{
    // Rows count from 1, so 0 or a row past the end is a click or key outside the gifts. The grid
    // is disabled outside an entry, which keeps a shown list from being altered. The toggle
    // changes m_elements only; the file is written by valider.
    if (ligne < 1 || ligne > int(m_elements.size()) || !Historique->isEnabled()) return;
    ElementRecu& e = m_elements[std::size_t(ligne - 1)];
    e.marque = !e.marque;
    afficherLigne(ligne);
    CalculerTotalRecu();
}

// Decides whether the receipt can be validated. Valider is switched off first and comes back only
// during an entry and from one cent up, so an empty list, or a residue such as 0.000001 left by
// adding doubles, does not make a receipt.
void GestionRF::CalculerTotalRecu()
{
    Valider->setEnabled(false);
    const double total = TotalElementsRecu(m_elements);
    LeMontant->setText(QStringLiteral("Montant : ") + q(TexteMontantDevise(m_ctx, total, "#,###,##0.00")));
    if (total >= 0.01 && m_enSaisie) {
        Valider->setEnabled(true);
        Valider->setDefault(true);
    } else {
        Calculer->setDefault(true);
    }
}

// The order matters: date and fixed texts are checked, the receipt is recorded, the entry is
// closed, and only then come the signature and the preview. A failure up to the recording keeps
// the entry open with its boxes; one after it leaves a recorded receipt that is not printed and
// can be taken up again by its number.
void GestionRF::valider()
{
    const auto date = LireDate(s(DateRF->text()));
    if (!date) {
        AfficherMessage(this, m_ctx, kMsgDateRecuIncorrecte);
        DateRF->setFocus();
        return;
    }
    DateRF->setText(q(*date));
    // The receipt's texts are read before it is numbered and recorded: one
    // that cannot be read is said, naming its file, and nothing is recorded,
    // the entry kept to be validated again.
    FormulaireRecu formulaire;
    if (!lireParNoyau(this, m_ctx, [&] { return LireFormulaireRecu(m_ctx, formulaire); })) return;
    // Everything is copied out of the boxes before QuitterModeSaisie, which clears the identity,
    // the code, the date and the list.
    SaisieRecu saisie;
    saisie.numero = m_numero;
    Enr_RecuFiscal& r = saisie.recu;
    r.Client = m_recu.Client;
    r.CodeClient = s(CodeClient->currentText());
    r.Civilite = s(Civilite->text());
    r.Nom = s(NomClient->text());
    r.Adresse1 = s(Adresse1->text());
    r.Adresse2 = s(Adresse2->text());
    r.Adresse3 = s(Adresse3->text());
    r.VersementDu = s(DteVersementDebut->text());
    r.VersementAu = s(DteVersementFin->text());
    r.DateRecu = *date;
    r.Signataire = s(Text_NomQualiteSignataire->text());
    saisie.elements = m_elements;
    // Taken before recording, while the count is still the one that ajouter added 1 to.
    const bool nouveau = m_numero == m_ctx.NombreRecusFiscaux + 1;
    if (!appelerNoyau(this, m_ctx, [&] { return EnregistrerRecu(m_ctx, saisie); })) return;
    if (nouveau) {
        // With the number box empty, the focus given to it below makes Ajouter the default button,
        // ready for the next receipt. The date just used is the one ajouter will then propose.
        NumeroRF->clear();
        m_dateProchain = *date;
    }
    const QString signataire = Text_NomQualiteSignataire->text().trimmed();
    QuitterModeSaisie();
    NumeroRF->setFocus();
    // The identity boxes have gone into the donor's record, so client lists built earlier may no
    // longer match it.
    ViderListesClients();

    // No signatory, no signature, and no question. Otherwise the answer is kept in m_avecSignature
    // for the following receipts until the signatory's text changes. When the picture cannot be
    // loaded, m_signatureADemander stays true, so the question comes back the next time.
    if (signataire.isEmpty()) {
        m_avecSignature = false;
    } else if (m_signatureADemander) {
        // A signature chosen that cannot be read is said, and the receipt,
        // recorded, is not printed without it: it is printed again once a
        // signature is chosen that reads (Modifier, then Valider).
        const std::optional<bool> signature = DemanderSignatureRecus(m_ctx, this, signataire);
        if (!signature) return;
        m_avecSignature = *signature;
        m_signatureADemander = false;
    }
    const int16_t numero = m_numero;
    // The receipt saved is read again to be printed: a read that fails is
    // said, never printed as an empty receipt.
    Enr_RecuFiscal recu;
    std::map<int16_t, std::string> details;
    if (!lireParNoyau(this, m_ctx, [&]() -> Resultat {
            if (Resultat r = LireRecu(m_ctx, numero, recu)) return r;
            return DetailsRecus(m_ctx, {numero}, details);
        }))
        return;
    // LireFormulaireRecu leaves the picture null. It is fetched only now, after
    // DemanderSignatureRecus may have loaded a new one.
    if (m_avecSignature) formulaire.signature = SignatureRecus();
    imprimerSurApercu(m_ctx,
                      QStringLiteral("Association\\Reçu fiscal ") + qt(m_ctx.DossierCommercialCourant.Code)
                          + QLatin1Char('-') + q(FormaterNombre(numero, "0000")),
                      [&](DocumentImpression& d) {
                          ImprimerRecuFiscal(m_ctx, d, numero, recu, details[numero], formulaire);
                      });
}

// Nothing has been written before valider, so leaving the entry mode is enough to drop a new
// receipt or the changes to an old one.
void GestionRF::abandonner()
{
    QuitterModeSaisie();
    NumeroRF->setFocus();
}

// Only the last receipt can be deleted, which leaves no gap in the numbers. With 12 recorded,
// asking for 11 shows the message and puts 12 back in the box, while 12 goes on to the question.
// With none recorded, a 0 simply empties the box.
void GestionRF::supprimer()
{
    if (m_ctx.SaisieEnCours != 0) {
        AfficherMessage(this, m_ctx, kMsgRecuSaisieEnCours);
        NumeroRF->setFocus();
        return;
    }
    const auto afficherDernier = [this] {
        NumeroRF->setText(m_ctx.NombreRecusFiscaux > 0 ? QString::number(m_ctx.NombreRecusFiscaux) : QString());
    };
    bool ok = false;
    const int n = NumeroRF->text().trimmed().toInt(&ok);
    if (!ok) {
        AfficherMessage(this, m_ctx, kMsgNumeroNonNumerique);
        if (m_ctx.NombreRecusFiscaux > 0) afficherDernier();
        NumeroRF->setFocus();
        return;
    }
    NumeroRF->setText(QString::number(n));
    if (n != m_ctx.NombreRecusFiscaux) {
        AfficherMessage(this, m_ctx, kMsgRecuPasLeDernier);
        afficherDernier();
    } else if (n == 0) {
        NumeroRF->clear();
    } else {
        m_numero = int16_t(n);
        // Opened for the time of the question, so that the receipt is displayed and no other entry
        // starts meanwhile. It is closed before the deletion, which works from m_numero, a member
        // that QuitterModeSaisie does not reset.
        EntrerModeSaisie();
        // The deletion is asked of the receipt shown: one that could not be read is not asked about.
        const bool oui = AfficherRecuFiscal()
                         && DemanderOuiNonMessage(this, m_ctx, kHp2ConfirmerSuppressionRecu, {}, {},
                                                  QMessageBox::Question, false);
        QuitterModeSaisie();
        // Refused, the deletion is said; the last receipt is shown as the file holds it either way.
        if (oui && appelerNoyau(this, m_ctx, [&] { return SupprimerDernierRecu(m_ctx, m_numero); }))
            ViderListesClients();
        afficherDernier();
    }
    NumeroRF->setFocus();
}

void GestionRF::closeEvent(QCloseEvent* evenement)
{
    // Quitter is disabled exactly while a receipt is being edited, so its state serves as the
    // test. The user has to go through Valider or Abandonner first, also when closing by the
    // frame.
    if (!Quitter->isEnabled()) {
        evenement->ignore();
        return;
    }
    evenement->accept();
}

bool GestionRF::eventFilter(QObject* objet, QEvent* evenement)
{
    selectionnerAuFocus(objet, evenement);
    if (objet == Historique && evenement->type() == QEvent::Resize) ajusterColonneLibelle();
    if (objet == NumeroRF && evenement->type() == QEvent::FocusIn) {
        Valider->setEnabled(false);
        (NumeroRF->text().isEmpty() ? AjouterRF : Modifier)->setDefault(true);
    }
    if (evenement->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evenement);
        // '+' adds a receipt from any field, and returning true keeps the character out of the
        // box. During an entry AjouterRF is disabled, so a '+' is typed as usual.
        if (k->text() == QStringLiteral("+") && AjouterRF->isEnabled()) {
            ajouter();
            return true;
        }
        if (EstCtrlK(*k)) {
            int touche = k->key();
            ExporterListe(m_ctx, *Historique, touche, 5, QStringLiteral("Liste dons"), true, true);
            return true;
        }
    }
    return QWidget::eventFilter(objet, evenement);
}

// The label column takes the width the others leave, once the grid has its
// own size (the window's size comes first, the layout places the grid after).
void GestionRF::resizeEvent(QResizeEvent* evenement)
{
    QWidget::resizeEvent(evenement);
    ajusterColonneLibelle();
}

void GestionRF::ajusterColonneLibelle()
{
    // The frame and the scroll bar take 300 twips.
    const int autres = Historique->LargeurAutresColonnes(3) + 300;
    // The label takes what is left, but at least 1000 twips. A grid of 10000 twips whose other
    // columns take 3150 leaves 10000 - 3450 = 6550; one of 4000 would leave 550 and gets 1000, so
    // the columns are then wider than the grid.
    Historique->DefinirLargeurColonne(3, std::max(1000, int(TwipsDePixels(Historique->width())) - autres));
}

// =================================================================== Recus_fiscaux

Recus_fiscaux::Recus_fiscaux(Contexte& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("Recus_fiscaux"));
    setWindowTitle(QStringLiteral("Edition des reçus fiscaux - Dossier ") + q(ctx.DossierCommercialCourant.Code));
    setWindowIcon(Feuille_PopUpMenus::charger(ctx).icone(QStringLiteral("IconeFacture")));
    // Here the entry is declared for as long as the window lives, where GestionRF declares it for
    // one receipt at a time. The destructor ends it, also when the registration deletes a window
    // that is not ready.
    DebuterSaisie(m_ctx, kSaisieDocument);
    m_enSaisie = true;
    construire();
    m_pret = VerifierEtSignalerLiensDonateurs(this, m_ctx);
    const PeriodeRecu defaut = PeriodeRecuParDefaut(ctx.DateDuJour);
    DteVersementDebut->setText(q(defaut.du));
    DteVersementFin->setText(q(defaut.au));
    DateRF->setText(q(ctx.DateDuJour));
    Text_NomQualiteSignataire->setText(qt(ctx.ConfigAssociationCourante.Signataire));
    // Set by hand because a signatory empty in the settings changes no text, and textChanged is
    // then not raised.
    m_signatureADemander = true;
    viderListe();
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    DefinirTailleFenetre(this, TailleFenetre{9000, 0, 0, 0, false, true});
    DefinirBoutonAnnuler(this, Abandonner);
}

Recus_fiscaux::~Recus_fiscaux()
{
    if (m_enSaisie) TerminerSaisie(m_ctx, kSaisieDocument);
}

void Recus_fiscaux::construire()
{
    auto* racine = new QVBoxLayout(this);
    auto* cadre = new QGroupBox(this);
    auto* g = new QGridLayout(cadre);
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Picture1"));
    image->setPixmap(Feuille_PopUpMenus::charger(m_ctx).image(QStringLiteral("IconeFacture")));
    image->setAccessibleName(QStringLiteral("Reçus fiscaux"));
    DteVersementDebut = champDate(this, "DteVersementDebut");
    DteVersementFin = champDate(this, "DteVersementFin");
    DateRF = champDate(this, "DateRF");
    Text_NomQualiteSignataire = ChampSaisie(this, "Text_NomQualiteSignataire", 48, false);
    g->addWidget(image, 0, 0, 2, 1);
    etiquette(this, g, QStringLiteral("Versement du"), DteVersementDebut, 0, 1);
    etiquette(this, g, QStringLiteral("au"), DteVersementFin, 0, 3);
    etiquette(this, g, QStringLiteral("Date d'établissement des reçus"), DateRF, 0, 5);
    etiquette(this, g, QStringLiteral("Nom et qualité du signataire du reçu"), Text_NomQualiteSignataire, 1, 1, 6);
    racine->addWidget(cadre);

    Label_info = new QLabel(TexteMessageQ(m_ctx, kHp2InfoRecusSerie), this);
    Label_info->setObjectName(QStringLiteral("Label_info"));
    Label_info->setAlignment(Qt::AlignCenter);
    Label_info->setWordWrap(true);
    Label_info->setStyleSheet(QStringLiteral("color: white; background-color: rgb(116, 178, 255); padding: 3px"));
    Label_info->setAccessibleName(Label_info->text());
    racine->addWidget(Label_info);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; color: palette(highlight); }"));
    auto* boutons = new QHBoxLayout(Frame1);
    Calculer = BoutonSaisie(this, "Calculer", QStringLiteral("&Calculer"));
    Cmd_ToutSelectionner = BoutonSaisie(this, "Cmd_ToutSelectionner", QStringLiteral("&Tout sélectionner"));
    Cmd_ToutDeselectionner = BoutonSaisie(this, "Cmd_ToutDeselectionner", QStringLiteral("Tout &désélectionner"));
    Valider = BoutonSaisie(this, "Valider", QStringLiteral("&Générer / Imprimer"));
    Valider->setToolTip(QStringLiteral("Aperçu avant impression / Impression"));
    Abandonner = BoutonSaisie(this, "Abandonner", QStringLiteral("Fermer"));
    for (QPushButton* b : {Calculer, Cmd_ToutSelectionner, Cmd_ToutDeselectionner, Valider, Abandonner})
        boutons->addWidget(b);
    racine->addWidget(Frame1);

    TList1 = new Grille(this);
    TList1->setObjectName(QStringLiteral("TList1"));
    TList1->setAccessibleName(QStringLiteral("Donateurs et reçus"));
    TList1->DefinirEntete(QStringLiteral("Code\tNOM\tMontant\tN° reçu"));
    TList1->DefinirLargeurColonne(1, 1100);
    // A starting width of 9000 - 3650 - 400 = 4950 twips, until ajusterColonneNom fits it to the
    // grid.
    TList1->DefinirLargeurColonne(2, 9000 - 3650 - 400);
    TList1->DefinirLargeurColonne(4, 800);
    // A donor's total goes up to the largest amount an entry line holds.
    DimensionnerColonneMontant(*TList1, 3, TexteMontantDeReference(m_ctx, kMontantMaxEcriture, false), 1400);
    TList1->DefinirAlignementColonne(3, Qt::AlignRight);
    TList1->DefinirCouleurFondColonne(3, QColor(255, 255, 219));
    TList1->DefinirCleColonne(1, QStringLiteral("Code"));
    // The selection is the user's choice here: valider generates receipts for the selected rows
    // alone.
    TList1->DefinirSelectionMultiple(true);
    TList1->setMinimumHeight(240);
    racine->addWidget(TList1, 1);

    connect(Calculer, &QPushButton::clicked, this, [this] {
        // Before calculer, which may move the focus to a wrong date; done afterwards, it would
        // take the focus away from that box.
        Calculer->setFocus();
        calculer();
    });
    connect(Valider, &QPushButton::clicked, this, &Recus_fiscaux::valider);
    connect(Abandonner, &QPushButton::clicked, this, [this] { fermerCadre(this); });
    connect(Cmd_ToutSelectionner, &QPushButton::clicked, this, [this] {
        // Display is suspended while the rows are changed one by one, and the count is then made
        // once more on the final selection.
        TList1->SuspendreAffichage();
        for (int l = 1; l <= TList1->NombreLignes(); ++l) TList1->DefinirSelection(l, true);
        TList1->ReprendreAffichage();
        CompterSelection();
    });
    connect(Cmd_ToutDeselectionner, &QPushButton::clicked, this, [this] {
        TList1->SuspendreAffichage();
        for (int l = 1; l <= TList1->NombreLignes(); ++l) TList1->DefinirSelection(l, false);
        TList1->ReprendreAffichage();
        CompterSelection();
    });
    connect(TList1, &Grille::ligneSelectionneeChangee, this, [this] { CompterSelection(); });
    if (TList1->selectionModel())
        connect(TList1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { CompterSelection(); });
    connect(TList1, &Grille::clicCellule, this, [this](int colonne, int ligne) {
        // The code column acts as a link, and only on the row that is selected. The code is placed
        // in CommandeFeuille before the client search is brought to the front, as that is how it
        // is handed over.
        if (colonne != 1 || ligne < 1 || ligne != TList1->LigneSelectionnee()) return;
        m_ctx.CommandeFeuille = s(TList1->Texte(1, ligne));
        if (HoteFenetres* h = HotePrincipal())
            h->amenerAuPremierPlan(QStringLiteral("RechercheClient"), {{QStringLiteral("TypeRecherche"), 1}});
    });
    // Rows belong to the period they were listed for, so a change of either date empties them. The
    // signatory does the same, because calculer passes it to the listing. DateRF is not connected:
    // it is read only by valider, and the rows do not depend on it.
    const auto critereChange = [this] { viderListe(); };
    connect(DteVersementDebut, &QLineEdit::textChanged, this, critereChange);
    connect(DteVersementFin, &QLineEdit::textChanged, this, critereChange);
    connect(Text_NomQualiteSignataire, &QLineEdit::textChanged, this, [this] {
        viderListe();
        m_signatureADemander = true;
    });
}

// Empties the grid and m_lignes together, as valider pairs them by position, and leaves Calculer
// as the only way on: with no rows the selection counts 0 and Valider stays off.
void Recus_fiscaux::viderListe()
{
    TList1->Vider();
    m_lignes.clear();
    Valider->setEnabled(false);
    Calculer->setDefault(true);
    CompterSelection();
}

// Reads the selection from the grid each time instead of keeping a counter, so it can be called
// from several signals for the same change without harm to the count.
void Recus_fiscaux::CompterSelection()
{
    const int n = int(TList1->LignesSelectionnees().size());
    Frame1->setTitle(n == 0   ? QStringLiteral("Commencez par sélectionner des membres...")
                     : n == 1 ? QStringLiteral("1 membre sélectionné")
                              : QString::number(n) + QStringLiteral(" membres sélectionnés"));
    Valider->setEnabled(n > 0);
}

void Recus_fiscaux::calculer()
{
    PeriodeRecu p;
    ChampRecu champ = ChampRecu::Aucun;
    if (const Resultat r = LirePeriodeRecu(s(DteVersementDebut->text()), s(DteVersementFin->text()), p, champ)) {
        AfficherErreur(this, m_ctx, *r);
        if (champ != ChampRecu::Aucun) (champ == ChampRecu::Debut ? DteVersementDebut : DteVersementFin)->setFocus();
        return;
    }
    {
        // Same precaution as in GestionRF::calculer: the rewritten dates must not run viderListe.
        const QSignalBlocker b1(DteVersementDebut), b2(DteVersementFin);
        DteVersementDebut->setText(q(p.du));
        DteVersementFin->setText(q(p.au));
    }
    std::vector<LigneSerieRecus> lignes;
    const std::string signataire = s(Text_NomQualiteSignataire->text());
    if (!appelerNoyau(this, m_ctx, [&] { return ListerSerieRecus(m_ctx, p, signataire, lignes); })) return;
    // Kept only once the listing has succeeded, so m_periode describes the rows on screen. valider
    // generates with it and does not read the date boxes again.
    m_periode = p;
    TList1->SuspendreAffichage();
    TList1->Vider();
    m_lignes = std::move(lignes);
    QFont gras = TList1->font();
    gras.setBold(true);
    for (const LigneSerieRecus& l : m_lignes) {
        // A row whose `recu` is 0 has no receipt number and leaves the last column empty.
        const int ligne = TList1->AjouterLigne(q(l.code) + QLatin1Char('\t') + q(l.nom) + QLatin1Char('\t')
                                               + q(TexteMontant(m_ctx, l.montant, "0.00", "O")) + QLatin1Char('\t')
                                               + (l.recu ? QString::number(l.recu) : QString()));
        TList1->DefinirPolice(1, ligne, gras);
        TList1->DefinirCouleurFond(1, ligne, QColor(255, 233, 186));
        FormaterLien(*TList1, 1);
    }
    TList1->ReprendreAffichage();
    // Leaves the new list without a selected row, so that no donor gets a receipt unless chosen;
    // CompterSelection then disables Valider.
    TList1->SelectionnerLigne(-1);
    CompterSelection();
}

// Unlike the single receipt, the signature is settled before anything is numbered, so an
// unreadable picture stops the whole series with nothing recorded. After the generation the order
// is: read back, preview, refreshed list, then the warnings.
void Recus_fiscaux::valider()
{
    const auto date = LireDate(s(DateRF->text()));
    if (!date) {
        AfficherMessage(this, m_ctx, kMsgDateRecuIncorrecte);
        DateRF->setFocus();
        return;
    }
    DateRF->setText(q(*date));
    // The receipts' texts are read before any is numbered: one that cannot be
    // read is said, naming its file, and nothing is generated nor printed.
    FormulaireRecu formulaire;
    if (!lireParNoyau(this, m_ctx, [&] { return LireFormulaireRecu(m_ctx, formulaire); })) return;
    const QString signataire = Text_NomQualiteSignataire->text().trimmed();
    if (signataire.isEmpty()) {
        m_avecSignature = false;
    } else if (m_signatureADemander) {
        // A signature chosen that cannot be read is said, and no receipt is
        // numbered nor printed without it.
        const std::optional<bool> signature = DemanderSignatureRecus(m_ctx, this, signataire);
        if (!signature) return;
        m_avecSignature = *signature;
        m_signatureADemander = false;
    }
    if (m_avecSignature) formulaire.signature = SignatureRecus();
    std::vector<LigneSerieRecus> choisies;
    // Row l of the grid is m_lignes[l - 1]; the size test keeps the index inside the vector. The
    // chosen lines are copied, since calculer replaces m_lignes further down.
    for (int l = 1; l <= TList1->NombreLignes(); ++l)
        if (TList1->EstSelectionnee(l) && std::size_t(l) <= m_lignes.size()) choisies.push_back(m_lignes[std::size_t(l - 1)]);
    GenerationSerieRecus g;
    const Resultat r = GenererSerieRecus(m_ctx, m_periode, *date, s(Text_NomQualiteSignataire->text()), choisies, g);
    if (r) {
        AfficherErreur(this, m_ctx, *r);
        return;
    }
    ViderListesClients();
    // Every receipt to print, read with its detail in one pass over the files.
    std::map<int16_t, Enr_RecuFiscal> recus;
    std::map<int16_t, std::string> details;
    // The result is kept and does not end the method: the receipts are generated by now, so even
    // if they cannot be read back for printing, the list must be refreshed and the warnings given.
    const bool lus = appelerNoyau(this, m_ctx, [&]() -> Resultat {
        for (const int16_t n : g.aImprimer)
            if (Resultat e = LireRecu(m_ctx, n, recus[n])) return e;
        return DetailsRecus(m_ctx, g.aImprimer, details);
    });
    if (lus && !g.aImprimer.empty()) {
        imprimerSurApercu(m_ctx, QStringLiteral("Association\\Reçus fiscaux ") + qt(m_ctx.DossierCommercialCourant.Code),
                          [&](DocumentImpression& d) {
                              // The document starts on an open page, so a new one is asked for
                              // before each receipt but the first: three receipts make two calls
                              // and three pages.
                              bool premier = true;
                              for (const int16_t n : g.aImprimer) {
                                  if (!premier) d.NouvellePage();
                                  premier = false;
                                  ImprimerRecuFiscal(m_ctx, d, n, recus[n], details[n], formulaire);
                              }
                          });
    }
    // Lists the same period again to bring the receipt numbers up to date. The selection is
    // dropped with the old rows, so Valider is off until donors are chosen anew.
    calculer();
    if (!g.codesIgnores.empty()) {
        std::string codes;
        // Joins the codes with commas and no leading one: two codes A and B give "A, B" in a
        // single message.
        for (const std::string& c : g.codesIgnores) codes += (codes.empty() ? "" : ", ") + c;
        // An Erreur takes the full message number, hence kDebutMessagesHP2 added to the constant;
        // TexteMessageQ and DemanderOuiNonMessage are given the kHp2 constant alone.
        AfficherErreur(this, m_ctx, Erreur{kDebutMessagesHP2 + kHp2CodesSerieIgnores, {codes}, {}});
    }
    // Can come together with printed receipts: those in aImprimer have been previewed above, and
    // this box says why the series went no further.
    if (g.fichierPlein)
        AfficherErreur(this, m_ctx,
                       Erreur{kMsgFichierPlein, {"RFISC_56." + m_ctx.DossierCommercialCourant.Code,
                                                 std::to_string(kMaxRecusFiscaux)}, {}});
    // The list and the boxes came after the preview, so it is put in front again. Inside the MDI
    // area it is the surrounding frame that has to be raised. InstanceExistante is used so that no
    // empty preview is created just for this.
    if (PrintPreviewMDI* apercu = PrintPreviewMDI::InstanceExistante(); apercu && !g.aImprimer.empty())
        (apercu->parentWidget() ? apercu->parentWidget() : apercu)->raise();
}

// The name column takes the width the others leave, once the grid has its
// own size.
void Recus_fiscaux::resizeEvent(QResizeEvent* evenement)
{
    QWidget::resizeEvent(evenement);
    ajusterColonneNom();
}

void Recus_fiscaux::ajusterColonneNom()
{
    // The frame and the scroll bar take 350 twips.
    TList1->DefinirLargeurColonne(2, std::max(1000, int(TwipsDePixels(TList1->width())) - TList1->LargeurAutresColonnes(2) - 350));
}

bool Recus_fiscaux::event(QEvent* evenement)
{
    // The button and the title are brought back in line with the grid when the user returns to the
    // window, for instance from the preview or the client search.
    if (evenement->type() == QEvent::WindowActivate) CompterSelection();
    return QWidget::event(evenement);
}

bool Recus_fiscaux::eventFilter(QObject* objet, QEvent* evenement)
{
    selectionnerAuFocus(objet, evenement);
    if (objet == TList1 && evenement->type() == QEvent::Resize) ajusterColonneNom();
    // Mouse events of a scrolling view reach its viewport, so both objects are watched. The
    // position is in pixels and is converted to twips, the unit the grid's measures are given in,
    // to show the link cursor over a code.
    if (objet == TList1 || objet == TList1->viewport()) {
        if (evenement->type() == QEvent::MouseMove) {
            const QPoint p = static_cast<QMouseEvent*>(evenement)->position().toPoint();
            AfficherCurseurLien(*TList1, TwipsDePixels(p.x()), TwipsDePixels(p.y()));
        }
    }
    if (evenement->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evenement);
        if (EstCtrlK(*k)) {
            int touche = k->key();
            ExporterListe(m_ctx, *TList1, touche, 4,
                          QStringLiteral("Liste reçus fiscaux du ") + DteVersementDebut->text() + QStringLiteral(" au ")
                              + DteVersementFin->text(),
                          true, true);
            return true;
        }
    }
    return QWidget::eventFilter(objet, evenement);
}

// =================================================================== registration

void enregistrerFenetresRecusFiscaux()
{
    // A window whose donors could not be linked again has said so, and is not shown.
    EnregistrerFenetre(QStringLiteral("GestionRF"), [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        auto* f = new GestionRF(ctx);
        if (f->pret()) return f;
        // The destructor also ends an entry that the window may have open. The null pointer tells
        // the caller that there is nothing to show.
        delete f;
        return nullptr;
    });
    EnregistrerFenetre(QStringLiteral("Recus_fiscaux"), [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        auto* f = new Recus_fiscaux(ctx);
        if (f->pret()) return f;
        // Needed for more than memory here: this window declared its entry in the constructor, and
        // the destructor is what ends it.
        delete f;
        return nullptr;
    });
    // The attestation of a donation, by number: the "Numero" property, else NumeroAOuvrir.
    EnregistrerProcedure(QStringLiteral("ImprimerAttestation"),
                         [](Contexte& ctx, QWidget* parent, const ProprietesFenetre& p) {
                             // Without a "Numero" property, the number left in NumeroAOuvrir is
                             // taken.
                             int16_t numero = int16_t(p.value(QStringLiteral("Numero"), ctx.NumeroAOuvrir).toInt());
                             if (const Resultat r = ImprimerAttestation(ctx, numero)) AfficherErreur(parent, ctx, *r);
                             // ImprimerAttestation sets the number to 0 once the attestation is
                             // laid out; writing it back keeps a later call without the property
                             // from showing the same one again.
                             ctx.NumeroAOuvrir = numero;
                             return 0;
                         });
}
