/*
 * Shows one sales document, an invoice or an order, in a preview window chosen by its number. A
 * number typed in the field, or left in NumeroAOuvrir by another window, goes to voir, which
 * checks it, reads the record, has the document printed to a file and loads that file into
 * m_document, which the preview displays. For an invoice, lignesEcriture then fills a second tab
 * with the accounting entry. The displayed number and customer code are kept in members, and the
 * links, the right-click menu and commandeApercu work from them rather than from the number field.
 * CommandeFeuille in the shared context carries a code to the window being opened. The last
 * function registers these windows under the names by which they are opened.
 */
#include "sales/ui/voir_pieces.h"

#include "common/texte.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/apercu_impression.h"
#include "platform/clic_lien.h"
#include "platform/fenetre_fille.h"
#include "platform/fenetres.h"
#include "platform/fenetres_apercu.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "platform/outils_grille.h"
#include "platform/passage_fenetres.h"
#include "platform/services_impression.h"
#include "sales/impression_pieces.h"
#include "sales/piece_vente.h"
#include "sales/ui/configuration_facturation.h"
#include "sales/ui/impression_pieces.h"
#include "sales/ui/reedition_pieces.h"
#include "sales/voir_pieces.h"
#include "storage/catalogues.h"
#include "storage/contexte.h"
#include "storage/registre.h"
#include "storage/ui/boites_dossier.h"
#include "platform/filtre_saisie.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
QString qt(const std::string& s) { return QString::fromStdString(droiteSansBlancs(s)); }

// A zero amount gives an empty cell, so a line with a debit of 120 and a credit of 0 shows text in
// the debit column alone.
QString montant(double v) { return v == 0.0 ? QString() : q(FormaterNombre(v, "###,###,##0.00")); }

// Sets a link label's text, enabled state and cursor together. The hand cursor comes from the
// Feuille_PopUpMenus instance; without an instance, or when the link is inactive, the plain arrow
// is used.
void lienActif(QLabel* l, bool actif, const QString& texte)
{
    l->setText(texte);
    l->setEnabled(actif);
    l->setCursor(actif && Feuille_PopUpMenus::instance() ? Feuille_PopUpMenus::instance()->curseurMain()
                                                         : QCursor(Qt::ArrowCursor));
}

} // namespace

// One class serves both kinds of document: `facture` selects the titles, object names and size
// here, and through m_facture the files and messages used later.
VoirPiece::VoirPiece(Contexte& ctx, bool facture, QWidget* parent) : QWidget(parent), m_ctx(ctx), m_facture(facture)
{
    // Loaded before anything else because lienActif takes the hand cursor from this instance.
    Feuille_PopUpMenus::charger(ctx);
    setObjectName(facture ? QStringLiteral("VoirFacture") : QStringLiteral("VoirCommande"));
    setWindowTitle((facture ? QStringLiteral("Voir une facture - Dossier ") : QStringLiteral("Voir une commande - Dossier "))
                   + q(ctx.DossierCommercialCourant.Code));

    auto* FrameHaut = new QWidget(this);
    FrameHaut->setObjectName(QStringLiteral("FrameHaut"));
    auto* Etiquette1 = new QLabel(QStringLiteral("N°"), FrameHaut);
    Etiquette1->setObjectName(QStringLiteral("Etiquette1"));
    Numero = new QLineEdit(FrameHaut);
    Numero->setObjectName(facture ? QStringLiteral("NumeroFacture") : QStringLiteral("NumeroCommande"));
    // Five digits: the files hold up to 32767 documents.
    Numero->setMaxLength(5);
    // The validator has the field as its parent, so Qt deletes it along with the field.
    Numero->setValidator(new FiltreSaisie(FiltrerChiffres, Numero));
    Numero->setAccessibleName(QStringLiteral("N°"));
    QFont f = Numero->font();
    f.setPointSizeF(9.75);
    Numero->setFont(f);
    // Measured after setFont, since the metrics follow the font in force. Six zeros leave room for
    // one digit more than the five allowed.
    Numero->setFixedWidth(Numero->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    Numero->installEventFilter(this);
    Etiquette1->setBuddy(Numero);
    Voir = new QPushButton(QStringLiteral("&Voir"), FrameHaut);
    Voir->setObjectName(QStringLiteral("Voir"));
    Voir->setDefault(true);
    Voir->setAutoDefault(true);
    const QString styleLien = QStringLiteral("QLabel { color: rgb(0, 0, 128); text-decoration: underline; }");
    Label_historique = new QLabel(QStringLiteral("Historique client"), FrameHaut);
    Label_historique->setObjectName(QStringLiteral("Label_historique"));
    Label_compte_client = new QLabel(QStringLiteral("Compte client"), FrameHaut);
    Label_compte_client->setObjectName(QStringLiteral("Label_compte_client"));
    for (QLabel* l : {Label_historique, Label_compte_client}) {
        l->setStyleSheet(styleLien);
        l->setEnabled(false);
        l->setFocusPolicy(Qt::StrongFocus);   // reached with Tab, opened with Enter or Space
        l->installEventFilter(this);
    }
    Quitter = new QPushButton(QStringLiteral("Fermer"), FrameHaut);
    Quitter->setObjectName(QStringLiteral("Quitter"));
    auto* haut = new QHBoxLayout(FrameHaut);
    haut->addWidget(Etiquette1);
    haut->addWidget(Numero);
    haut->addWidget(Voir);
    haut->addSpacing(12);
    haut->addWidget(Label_historique);
    haut->addSpacing(12);
    haut->addWidget(Label_compte_client);
    haut->addStretch();
    haut->addWidget(Quitter);

    VSPrinter1 = new ApercuImpression(this);
    VSPrinter1->setObjectName(QStringLiteral("VSPrinter1"));
    VSPrinter1->setAccessibleName(facture ? QStringLiteral("Facture") : QStringLiteral("Commande"));
    VSPrinter1->setToolTip(QStringLiteral("Clic droit pour exporter au format PDF."));
    // The preview is given the address of the member, not a document of its own: voir loads new
    // content into m_document and then calls Rafraichir to have it drawn.
    VSPrinter1->DefinirDocument(&m_document);

    auto* racine = new QVBoxLayout(this);
    racine->addWidget(FrameHaut);
    // The tabs, the entry label and the entry grid are created in this branch alone, so code that
    // touches them must run for invoices only, as the m_facture test in voir ensures. An order has
    // the preview directly in the window.
    if (facture) {
        SSTab1 = new QTabWidget(this);
        SSTab1->setObjectName(QStringLiteral("SSTab1"));
        SSTab1->addTab(VSPrinter1, QStringLiteral("&Facture"));
        auto* onglet = new QWidget(SSTab1);
        Etiquette_ecriture = new QLabel(onglet);
        Etiquette_ecriture->setObjectName(QStringLiteral("Etiquette_ecriture"));
        Etiquette_ecriture->setStyleSheet(QStringLiteral("background-color: rgb(255, 233, 186);"));
        TList_LigneEcriture = new Grille(onglet);
        TList_LigneEcriture->setObjectName(QStringLiteral("TList_LigneEcriture"));
        TList_LigneEcriture->setAccessibleName(QStringLiteral("Lignes de l'écriture comptable"));
        TList_LigneEcriture->DefinirEntete(QStringLiteral("Sc\tCpt G\tCpt A\tLibellé\tRef. ext.\tMouvement Db\tMouvement Cr"));
        const int largeurs[7] = {400, 1000, 600, 2500, 1500, 1600, 1600};
        // Grid columns count from 1 and the array from 0: column 1 takes largeurs[0], 400, and
        // column 7 takes largeurs[6], 1600.
        for (int c = 1; c <= 7; ++c) TList_LigneEcriture->DefinirLargeurColonne(c, largeurs[c - 1]);
        TList_LigneEcriture->DefinirAlignementColonne(1, Qt::AlignCenter);
        TList_LigneEcriture->DefinirAlignementColonne(3, Qt::AlignCenter);
        TList_LigneEcriture->DefinirAlignementColonne(6, Qt::AlignRight | Qt::AlignVCenter);
        TList_LigneEcriture->DefinirAlignementColonne(7, Qt::AlignRight | Qt::AlignVCenter);
        TList_LigneEcriture->setMouseTracking(true);
        auto* l = new QVBoxLayout(onglet);
        l->addWidget(Etiquette_ecriture);
        l->addWidget(TList_LigneEcriture, 1);
        SSTab1->addTab(onglet, QStringLiteral("&Ecriture comptable"));
        racine->addWidget(SSTab1, 1);
        connect(TList_LigneEcriture, &Grille::clicCellule, this, &VoirPiece::clicCompte);
    } else {
        racine->addWidget(VSPrinter1, 1);
    }

    connect(Voir, &QPushButton::clicked, this, &VoirPiece::voir);
    connect(Quitter, &QPushButton::clicked, this, &QWidget::close);
    // textEdited fires for the user's typing but not for setText, so the links are not switched
    // off when voir or activer writes the number into the field.
    connect(Numero, &QLineEdit::textEdited, this, &VoirPiece::numeroChange);
    connect(VSPrinter1, &ApercuImpression::clicDroit, this, [this](QPoint p) {
        // Zero stands for no document displayed, in which case there is nothing to offer a menu
        // on.
        if (m_numeroAffiche == 0) return;
        m_ctx.CommandeFeuille.clear();
        MenuApercu(m_ctx, this, m_document, q(TitrePdfPiece(m_ctx, m_facture, m_numeroAffiche)), p);
        m_ctx.CommandeFeuille.clear();
    });

    if (facture) DefinirTailleFenetre(this, {0, 0, 9870, 8100, true, true});
    else DefinirTailleFenetre(this, {0, 0, 9615, 7530, true, true});
    DefinirBoutonAnnuler(this, Quitter);
}

void VoirPiece::showEvent(QShowEvent* evenement)
{
    QWidget::showEvent(evenement);
    // The "suivie" property marks that the connection has been made. Without it, each further show
    // of the window would add another connection and activer would run several times per
    // activation.
    if (auto* sous = qobject_cast<QMdiSubWindow*>(parentWidget()); sous && sous->mdiArea() && !property("suivie").toBool()) {
        setProperty("suivie", true);
        connect(sous->mdiArea(), &QMdiArea::subWindowActivated, this, [this, sous](QMdiSubWindow* w) {
            if (w == sous) activer();
        });
    }
    // Deferred to the event loop, so that activer, which may print a document and open message
    // boxes, runs once the show event has been handled.
    QTimer::singleShot(0, this, &VoirPiece::activer);
}

void VoirPiece::activer()
{
    // A number left by another window is opened as if it had been typed. It is reset before voir
    // is called, because activer can run twice for one opening, from the timer and from the
    // subwindow's activation; the second run then finds 0 and opens nothing.
    if (m_ctx.NumeroAOuvrir != 0) {
        Numero->setText(QString::number(m_ctx.NumeroAOuvrir));
        m_ctx.NumeroAOuvrir = 0;
        m_ctx.CommandeFeuille.clear();
        voir();
    }
    m_ctx.CommandeFeuille.clear();
}

bool VoirPiece::eventFilter(QObject* objet, QEvent* evenement)
{
    if (objet == Numero && evenement->type() == QEvent::FocusIn) {
        // Selecting is put off because, when the focus comes from a mouse click, the press is
        // handled after FocusIn and would place the cursor, undoing the selection.
        QTimer::singleShot(0, Numero, &QLineEdit::selectAll);
    } else if (objet == Numero && evenement->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evenement);
        // F1 without Shift shows the message for this kind of document, and returning true keeps
        // the key from going further.
        if (k->key() == Qt::Key_F1 && !(k->modifiers() & Qt::ShiftModifier)) {
            AfficherMessage(this, m_ctx, m_facture ? 205 : 207);
            return true;
        }
    } else if ((objet == Label_historique || objet == Label_compte_client) && static_cast<QWidget*>(objet)->isEnabled()) {
        const bool clic = evenement->type() == QEvent::MouseButtonRelease
                          && static_cast<QMouseEvent*>(evenement)->button() == Qt::LeftButton;
        const bool touche = evenement->type() == QEvent::KeyPress
                            && (static_cast<QKeyEvent*>(evenement)->key() == Qt::Key_Return
                                || static_cast<QKeyEvent*>(evenement)->key() == Qt::Key_Space);
        if (clic || touche) {
            if (clic) GarderLeClicPourLeLien(static_cast<QWidget*>(objet));
            ouvrirLien(objet == Label_historique);
            return true;
        }
    }
    return QWidget::eventFilter(objet, evenement);
}

// Once the number is edited it may no longer match the displayed document, so both links lose the
// customer's name and are disabled until voir succeeds. The preview and m_numeroAffiche stay as
// they are, so export and print still apply to the document on screen.
void VoirPiece::numeroChange()
{
    lienActif(Label_historique, false, QStringLiteral("Historique client"));
    lienActif(Label_compte_client, false, QStringLiteral("Compte client"));
}

void VoirPiece::voir()
{
    // Taking the focus away from the number field lets the setFocus at each exit below raise a new
    // FocusIn, on which eventFilter selects the whole number, ready to be typed over.
    Voir->setFocus();
    const int dernier = m_facture ? m_ctx.NombreFactures : m_ctx.NombreCommandes;
    int n = 0;
    const int refus = LireNumeroPiece(Numero->text().toStdString(), dernier, m_facture, n);
    // Except on refusal 200, which leaves the text as typed, the field is rewritten from the
    // number read: if "007" is read as 7, it becomes "7".
    if (refus == 0 || refus != 200) Numero->setText(QString::number(n));
    if (refus != 0) {
        AfficherMessage(this, m_ctx, refus);
        Numero->setFocus();
        return;
    }
    const int entetes = m_facture ? Fic_Factures : Fic_Commandes;
    const int lignes = m_facture ? Fic_LignesFactures : Fic_LignesCommandes;
    Enr_PieceVente entete;
    std::vector<Enr_LignePieceVente> lus;
    // A Resultat that tests true holds an error; an empty one means success.
    if (Resultat r = LirePieceVente(m_ctx, entetes, lignes, static_cast<int16_t>(n), entete, lus)) {
        AfficherErreur(this, m_ctx, *r);
        Numero->setFocus();
        return;
    }
    // An order whose Echeance begins with 'F' is not displayed; a message is shown instead and the
    // previous document stays in the preview. With '0' as second character, message 152 takes the
    // order number alone; otherwise message 153 also takes what follows the 'F', so "F123" gives
    // "123".
    if (!m_facture && !entete.Echeance.empty() && entete.Echeance[0] == 'F') {
        const std::string tape = Numero->text().toStdString();
        const QString texte = entete.Echeance.size() > 1 && entete.Echeance[1] == '0'
                                  ? TexteMessageQ(m_ctx, 152, q(tape))
                                  : TexteMessageQ(m_ctx, 153, q(tape), q(entete.Echeance.substr(1)));
        AfficherBoiteMessage(this, texte, 48, {});
        Numero->setFocus();
        return;
    }
    const SortiePieceVente sortie = ImprimerPieceVente(m_ctx, this, n, entetes, lignes, false, true);
    if (sortie.erreur) {
        AfficherErreur(this, m_ctx, *sortie.erreur);
    } else if (!sortie.fichier.isEmpty() && m_document.Charger(sortie.fichier)) {
        // The file is only a carrier between the printing and the preview, so it is deleted once
        // loaded. The number and customer code change here and not earlier, so that a failed
        // display leaves them matching the document still shown.
        QFile::remove(sortie.fichier);
        m_numeroAffiche = n;
        m_codeClient = droiteSansBlancs(entete.CodeClient);
        const QString nom = qt(entete.Nom);
        lienActif(Label_historique, true, QStringLiteral("Historique « ") + nom + QStringLiteral(" »"));
        lienActif(Label_compte_client, true, QStringLiteral("Compte de « ") + nom + QStringLiteral(" »"));
        VSPrinter1->Rafraichir();
    } else if (!sortie.vide) {
        QFile::remove(sortie.fichier);
        AfficherErreur(this, m_ctx, ErreurHP2(kHp2ApercuAbsent, {std::to_string(n)}));
    }
    if (m_facture) lignesEcriture(n, entete.Date);
    Numero->setFocus();
}

// The label and grid are emptied before the read, so if the entry is missing or unreadable the tab
// is blank instead of showing the previous invoice's lines.
void VoirPiece::lignesEcriture(int numero, const std::string& date)
{
    Etiquette_ecriture->clear();
    TList_LigneEcriture->SuspendreAffichage();
    TList_LigneEcriture->Vider();
    EcritureFactureVue vue;
    const Resultat r = LireEcritureFactureVue(m_ctx, numero, date, vue);
    if (!r && vue.trouvee) {
        Etiquette_ecriture->setText(q(vue.etiquette));
        for (const LigneEcritureVue& l : vue.lignes) {
            // One tab-separated text per row, in the order of the seven headings set in the
            // constructor. The row number returned is needed to mark the link cells.
            const int ligne = TList_LigneEcriture->AjouterLigne(
                q(l.secteur) + '\t' + q(l.compteG) + '\t' + q(l.compteA) + '\t' + q(l.libelle) + '\t' + q(l.reference)
                + '\t' + montant(l.debit) + '\t' + montant(l.credit));
            TList_LigneEcriture->DefinirLien(2, ligne);
            // An empty account cell gets no link, and clicCompte ignores cells that are not links.
            if (!l.compteA.empty()) TList_LigneEcriture->DefinirLien(3, ligne);
        }
    }
    // Reached on success and on failure alike, because the grid must be resumed after
    // SuspendreAffichage. The error is therefore shown afterwards and not through an early return.
    TList_LigneEcriture->ReprendreAffichage();
    if (r) AfficherErreur(this, m_ctx, *r);
}

void VoirPiece::clicCompte(int colonne, int ligne)
{
    if ((colonne != 2 && colonne != 3) || !TList_LigneEcriture->EstLien(colonne, ligne)) return;
    // The account code is put in CommandeFeuille before the window is requested. If the window
    // does not open, it is cleared so that the code is not left for another window to pick up.
    m_ctx.CommandeFeuille = TList_LigneEcriture->Texte(colonne, ligne).toStdString();
    if (!ouvrirFenetre(colonne == 2 ? "Grand_LivreEcr" : "Grand_LivreAEcr", DemandeFenetre{m_ctx, this}))
        m_ctx.CommandeFeuille.clear();
}

void VoirPiece::ouvrirLien(bool historique)
{
    // The customer is the one of the displayed document, as stored by voir. The code is withdrawn
    // when there is no host or the host returns no window.
    m_ctx.CommandeFeuille = m_codeClient;
    HoteFenetres* hote = HotePrincipal();
    QWidget* w = nullptr;
    if (hote)
        w = historique ? hote->amenerAuPremierPlan(QStringLiteral("RechercheClient"), {{QStringLiteral("TypeRecherche"), 2}})
                       : hote->amenerAuPremierPlan(QStringLiteral("ListeDesFactures"));
    if (!w) m_ctx.CommandeFeuille.clear();
}

// Runs a preview command given as a tag: "<P>" exports the displayed document to PDF and "<I>"
// prints it. Other tags, or a call with no document displayed, do nothing.
void VoirPiece::commandeApercu(const QString& balise)
{
    if (m_numeroAffiche == 0) return;
    if (balise == QStringLiteral("<P>")) ExporterPDF(m_ctx, this, m_document, q(TitrePdfPiece(m_ctx, m_facture, m_numeroAffiche)));
    else if (balise == QStringLiteral("<I>")) ImprimerDocument(m_ctx, this, m_document, true);
}

// Must run before these windows are requested by name. The two viewers are created on the heap and
// handed to the caller without a parent, whereas the reprint dialogs live on the stack, since exec
// returns only once they are closed.
void enregistrerFenetresImpressionVentes()
{
    EnregistrerFenetre(QStringLiteral("VoirFacture"), [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        return new VoirPiece(ctx, true);
    });
    EnregistrerFenetre(QStringLiteral("VoirCommande"), [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        return new VoirPiece(ctx, false);
    });
    EnregistrerProcedure(QStringLiteral("ReeditionFactures"), [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        ReeditionPieces d(ctx, true, parent);
        return d.exec();
    });
    EnregistrerProcedure(QStringLiteral("ReeditionCommandes"), [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        ReeditionPieces d(ctx, false, parent);
        return d.exec();
    });
    EnregistrerProcedure(QStringLiteral("ConfigurationFacturation"), [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        return AfficherConfigurationFacturation(ctx, parent);
    });
    // The window's result only tells whether it was accepted; its failures
    // are shown by the window itself.
    Accroches.configurationFacturation = [](QWidget* parent, Contexte& ctx) {
        AfficherConfigurationFacturation(ctx, parent);
    };
}
