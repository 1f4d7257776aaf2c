/*
 * Finds customers, members and donors by an extract of their name or address and shows their
 * details. Two windows share the search controls, the list filling and the details panel: a search
 * window with tabs for details, donations and sales, and a modal picker that leaves the chosen
 * code in the context's CodeChoisi. In the search window a search ends with no row selected; a
 * change of row or tab then reads the tab in view alone, through remplirOnglet. Requests to other
 * windows travel in the context, in CommandeFeuille and NumeroAOuvrir, which are set before
 * ouvrirFenetre. On activation a request waiting in the context is taken as a code to search.
 */
#include "parties/ui/recherche_client.h"

#include "common/dates.h"
#include "common/motif_mots.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "parties/clients.h"
#include "parties/notes_client.h"
#include "parties/ui/note_client.h"
#include "platform/adresses.h"
#include "platform/appel_noyau.h"
#include "platform/controles_saisie.h"
#include "platform/grille.h"
#include "platform/outils_grille.h"
#include "platform/passage_fenetres.h"
#include "storage/contexte.h"
#include "storage/enr_ecriture.h"
#include "storage/passage.h"
#include "storage/textes_dossier.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The kernel works in std::string, the widgets in QString: q converts as is, qt passes the text
// through droiteSansBlancs first, s goes the other way.
QString q(const std::string& s) { return QString::fromStdString(s); }
QString qt(const std::string& s) { return QString::fromStdString(droiteSansBlancs(s)); }
std::string s(const QString& t) { return t.toStdString(); }

// Yellow marks the code column, pink the code of a person off the lists, dark red an amount still
// owed.
const QColor kJaune(255, 233, 186);
const QColor kRose(255, 192, 192);
const QColor kRougeFonce(139, 0, 0);
// Links the column key set in construireControles to the sort in remplirListe; both must use the
// same key.
const QString kCleCode = QStringLiteral("Code");

// Holds the wait cursor for the length of a scope, so early returns restore it too. Qt stacks
// override cursors, so nested scopes each undo their own.
class CurseurAttente {
public:
    CurseurAttente() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CurseurAttente() { QApplication::restoreOverrideCursor(); }
};

// Builds the controls common to both windows and leaves their pointers in c; Qt's parent link
// makes fenetre their owner. The grid is set up but not laid out: the caller adds it to racine
// with the stretch it wants.
void construireControles(QWidget* fenetre, ControlesRecherche& c, const QString& legendeQuitter, QVBoxLayout* racine)
{
    auto* haut = new QHBoxLayout;
    auto* etiquette = new QLabel(QStringLiteral("&Extrait du nom / de l'adresse"), fenetre);
    etiquette->setObjectName(QStringLiteral("Etiquette1"));
    c.Extrait = ChampSaisie(fenetre, "Extrait", 32767, true);
    c.Extrait->setAccessibleName(QStringLiteral("Extrait du nom / de l'adresse"));
    etiquette->setBuddy(c.Extrait);
    c.Rechercher = new QPushButton(QStringLiteral("&Rechercher"), fenetre);
    c.Rechercher->setObjectName(QStringLiteral("Rechercher"));
    c.Quitter = BoutonSaisie(fenetre, "Quitter", legendeQuitter);
    c.Check_ClientHorsListes =
        new QCheckBox(QStringLiteral("Avec les clients, membres et donateurs supprimés des listes"), fenetre);
    c.Check_ClientHorsListes->setObjectName(QStringLiteral("Check_ClientHorsListes"));
    c.Check_ClientHorsListes->setAccessibleName(c.Check_ClientHorsListes->text());
    haut->addWidget(etiquette);
    haut->addWidget(c.Extrait, 1);
    haut->addWidget(c.Rechercher);
    haut->addWidget(c.Quitter);
    racine->addLayout(haut);
    racine->addWidget(c.Check_ClientHorsListes);
    c.ListeClients = new Grille(fenetre);
    c.ListeClients->setObjectName(QStringLiteral("ListeClients"));
    c.ListeClients->setAccessibleName(QStringLiteral("Liste des clients, membres et donateurs"));
    // Tab leaves the grid for the next control instead of walking through its cells.
    c.ListeClients->setTabKeyNavigation(false);
    c.ListeClients->DefinirEntete(QStringLiteral("Code\tType\tNom\tVille\tSolde DB"));
    c.ListeClients->DefinirCleColonne(1, kCleCode);
    // Columns 1, 2 and 5 are fixed and add up to 1100 + 1200 + 1800 = 4100 twips; largeursListe
    // counts on these widths when it sizes the other two.
    c.ListeClients->DefinirLargeurColonne(1, 1100);
    c.ListeClients->DefinirLargeurColonne(2, 1200);
    c.ListeClients->DefinirLargeurColonne(5, 1800);
    c.ListeClients->DefinirAlignementColonne(5, Qt::AlignRight);
}

// Appends the rows, so the caller empties the grid first. The sort on the code comes before the
// display resumes, so the rows are not seen in the order received. liens turns the code into a
// link, which the picker uses for its one-click choice.
void remplirListe(const Contexte& ctx, Grille& liste, const std::vector<LigneTiers>& lignes, bool liens)
{
    liste.SuspendreAffichage();
    for (const LigneTiers& l : lignes) {
        // The cells go in as one tab-separated string, in the order of the header set in
        // construireControles.
        const int r = liste.AjouterLigne(q(l.code) + '\t' + q(l.type) + '\t' + q(l.nom) + '\t' + q(l.ville) + '\t'
                                         + q(TexteMontant(ctx, l.solde, "##,###,##0.00", "O")));
        // r is the row's place before the sort below, so what depends on it has to be done inside
        // this loop.
        liste.DefinirCouleurFond(1, r, l.horsListes ? kRose : kJaune);
        if (liens) FormaterLien(liste, 1);
    }
    liste.TrierSur(kCleCode);
    liste.ReprendreAffichage();
}

// "Ville" and "Nom" share what the fixed columns leave.
void largeursListe(Grille& liste, double base, double facteurMax)
{
    // Widths are reckoned in twips. The 4400 is the 4100 of the fixed columns plus 300 spare. With
    // 12000 twips, base 9555 and a limit of 1.1, the ratio 1.26 is cut to 1.1: "Ville" gets 2970
    // and "Nom" 12000 - 4400 - 2970 = 4630. With 6000 the ratio stays at 1, "Ville" keeps 2700 and
    // "Nom" would come to -1100, so it is held at 0.
    const double largeur = TwipsDePixels(liste.viewport()->width());
    const double r = std::min(facteurMax, std::max(1.0, largeur / base));
    const int ville = static_cast<int>(2700 * r);
    liste.DefinirLargeurColonne(4, ville);
    liste.DefinirLargeurColonne(3, std::max(0, static_cast<int>(largeur) - 4400 - ville));
}

// Makes a label that holds a value. The object name matters beyond identification:
// DetailsTiers::vider empties the labels that have one, so a caption must not be made with this
// helper.
QLabel* etiquette(QWidget* parent, const char* nom)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(nom));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

// ---------------------------------------------------------------------------

DetailsTiers::DetailsTiers(QWidget* parent, bool adresseEnTroisLignes) : QWidget(parent)
{
    auto* g = new QGridLayout(this);
    int ligne = 0;
    Civilite = etiquette(this, "Civilite");
    NomClient = etiquette(this, "NomClient");
    auto* identite = new QHBoxLayout;
    identite->addWidget(Civilite);
    identite->addWidget(NomClient, 1);
    g->addLayout(identite, ligne++, 0, 1, 4);
    // One of the two address forms is built, and afficher tells which by testing Adresse for null.
    if (adresseEnTroisLignes) {
        const char* noms[] = {"Adresse1", "Adresse2", "Adresse3"};
        for (std::size_t i = 0; i < 3; ++i) g->addWidget(AdresseLignes[i] = etiquette(this, noms[i]), ligne++, 0, 1, 4);
    } else {
        Adresse = etiquette(this, "Adresse");
        g->addWidget(Adresse, ligne++, 0, 1, 4);
    }
    g->addWidget(CoordonneesCorrespondance = etiquette(this, "CoordonneesCorrespondance"), ligne++, 0, 1, 4);
    QualiteClient = etiquette(this, "QualiteClient");
    DateQualite = etiquette(this, "DateQualite");
    g->addWidget(QualiteClient, ligne, 0, 1, 2);
    g->addWidget(DateQualite, ligne++, 2, 1, 2);
    const QString legendes[] = {QStringLiteral("Téléphone"), QStringLiteral("Fax"), QStringLiteral("Portable")};
    const char* nomsTel[] = {"Telephone0", "Telephone1", "Telephone2"};
    const char* nomsAutres[] = {"AutresInfos0", "AutresInfos1", "AutresInfos2", "AutresInfos3"};
    // Phones on the left, e-mail and the other texts on the right.
    for (std::size_t i = 0; i < 4; ++i) {
        // Both columns count from the same ligne, which does not move inside the loop: three
        // phones face the first three texts, and the fourth text stands alone on the right.
        if (i < 3) {
            // The caption is given no object name, so that vider leaves it in place.
            auto* l = new QLabel(legendes[i], this);
            Telephone[i] = etiquette(this, nomsTel[i]);
            Telephone[i]->setAccessibleName(legendes[i]);
            g->addWidget(l, ligne + int(i), 0);
            g->addWidget(Telephone[i], ligne + int(i), 1);
        }
        g->addWidget(AutresInfos[i] = etiquette(this, nomsAutres[i]), ligne + int(i), 2, 1, 2);
    }
    ligne += 4;
    AutresInfos[0]->setAccessibleName(QStringLiteral("Courriel"));
    Lbl_DateDeNaissance = etiquette(this, "Lbl_DateDeNaissance");
    g->addWidget(Lbl_DateDeNaissance, ligne++, 0, 1, 4);
    // The empty row below the last label takes the spare height and keeps the others packed at the
    // top.
    g->setRowStretch(ligne, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
}

void DetailsTiers::vider()
{
    // Goes by object name rather than by member, so a label added through etiquette is emptied
    // without a change here.
    for (QLabel* l : findChildren<QLabel*>())
        if (!l->objectName().isEmpty()) l->clear();
    // The hand cursor set for an e-mail address would otherwise stay on the empty label.
    AutresInfos[0]->unsetCursor();
}

void DetailsTiers::afficher(const Contexte& ctx, const Enr_Client& c)
{
    QualiteClient->setText(qt(c.Qualite));
    QString date;
    // Each half is added only when its field is not blank; with neither date the label ends up
    // empty.
    if (!droiteSansBlancs(c.QualiteDu).empty()) date = QStringLiteral("Du ") + q(c.QualiteDu);
    if (!droiteSansBlancs(c.QualiteAu).empty()) date += QStringLiteral(" Jusqu'au ") + q(c.QualiteAu);
    DateQualite->setText(date);
    Civilite->setText(q(c.Civilite));
    NomClient->setText(q(c.Nom));
    if (Adresse) Adresse->setText(qt(c.Adresse1) + '\n' + qt(c.Adresse2) + '\n' + qt(c.Adresse3));
    else {
        AdresseLignes[0]->setText(qt(c.Adresse1));
        AdresseLignes[1]->setText(qt(c.Adresse2));
        AdresseLignes[2]->setText(qt(c.Adresse3));
    }
    CoordonneesCorrespondance->setText(qt(c.CiviliteLivraison) + ' ' + qt(c.NomLivraison) + QStringLiteral(" - ")
                                       + qt(c.Adresse1Livraison) + QStringLiteral(" - ") + qt(c.Adresse2Livraison)
                                       + QStringLiteral(" - ") + qt(c.Adresse3Livraison));
    for (int k = 0; k < 3; ++k) Telephone[std::size_t(k)]->setText(q(TelephoneClient(c, k)));
    AutresInfos[0]->setText(qt(c.Courriel));
    // Index 0 holds the e-mail, so LigneAdresse is asked for 1 to 3 and its number is also the
    // label's index.
    for (int k = 1; k <= 3; ++k) AutresInfos[std::size_t(k)]->setText(q(LigneAdresse(k, c)));
    // The birth date text is worked out against the context's DateDuJour, or against today's date
    // when that one is empty.
    Lbl_DateDeNaissance->setText(q(TexteDateNaissance(c.DateNaissance, DateCourteVersSerie(ctx.DateDuJour.empty() ? DateAujourdhui() : ctx.DateDuJour))));
}

// ---------------------------------------------------------------------------

RechercheClient::RechercheClient(Contexte& ctx, int typeRecherche, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("RechercheClient"));
    setWindowTitle(QStringLiteral("Rechercher un donateur, un membre, un client - Historiques - Dossier ")
                   + qt(ctx.DossierCommercialCourant.Code));
    setWindowIcon(Feuille_PopUpMenus::charger(ctx).icone(QStringLiteral("Icone_Homme")));
    construire();
    // The argument and the tab numbers cross over: 2 opens the donations (tab 1), 1 the sales (tab
    // 2), and other values the details. The tab change does call remplirOnglet, which returns at
    // once since no row is selected yet.
    SSTab1->setCurrentIndex(typeRecherche == 2 ? 1 : typeRecherche == 1 ? 2 : 0);
    setMinimumSize(PixelsDeTwips(9550), PixelsDeTwips(6500));
    if (parent) resize(parent->size());
    enregistrerGrilleListe(this, "RechercheClient", "ListeClients", [this] { c.ListeClients->Vider(); });
    enregistrerGrilleListe(this, "RechercheClient", "ListeArticles", [this] { ListeArticles->Vider(); });
    enregistrerGrilleListe(this, "RechercheClient", "ListeDons", [this] { ListeDons->Vider(); });
    installEventFilter(this);
    // Done after construire, when the children exist: Ctrl+K, Escape and Return are then seen
    // whichever child has the focus. A widget created later would need its own filter. Qt keeps a
    // single entry for a filter installed twice on one object, so the e-mail label is not handled
    // twice.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// The order in which the tabs are added fixes their numbers (0 details, 1 donations, 2 sales),
// which the constructor, remplirOnglet, activer and eventFilter use as plain figures. The signals
// are connected last, so the changes made while building start no reading.
void RechercheClient::construire()
{
    auto* racine = new QVBoxLayout(this);
    construireControles(this, c, QStringLiteral("Fermer"), racine);
    racine->addWidget(c.ListeClients, 1);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setAccessibleName(QStringLiteral("Historiques"));

    auto* coordonnees = new QWidget(SSTab1);
    auto* lc = new QHBoxLayout(coordonnees);
    details = new DetailsTiers(coordonnees, false);
    lc->addWidget(details, 1);
    Lbl_Notes = etiquette(coordonnees, "Lbl_Notes");
    // The same fixed-pitch family as the note editor, so that text lined up with spaces there
    // stays lined up here.
    QFont fixe(QStringLiteral("Courier New"));
    fixe.setStyleHint(QFont::Monospace);
    Lbl_Notes->setFont(fixe);
    Lbl_Notes->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    Lbl_Notes->setAccessibleName(QStringLiteral("Notes"));
    // Hidden until ongletCoordonnees finds a note to show; meanwhile the details have the full
    // width.
    Lbl_Notes->hide();
    lc->addWidget(Lbl_Notes, 1);
    SSTab1->addTab(coordonnees, QStringLiteral("Coordonnées"));

    ListeDons = new Grille(SSTab1);
    ListeDons->setObjectName(QStringLiteral("ListeDons"));
    ListeDons->setAccessibleName(QStringLiteral("Historique dons et cotisations"));
    ListeDons->setTabKeyNavigation(false);
    ListeDons->DefinirEntete(QStringLiteral("N°\tLibellé\tDate\tMontant\tA payer\tCpt A\tReçu\tDébut\tFin"));
    // Width 0 marks the "Libellé" column, which gets its width from ajusterColonnes. The arrays
    // count from 0 and the grid's columns from 1, hence k + 1 below.
    const int largeursDons[] = {800, 0, 1000, 1200, 1200, 800, 800, 1000, 1000};
    const Qt::Alignment alignDons[] = {Qt::AlignRight, Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight,
                                       Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignHCenter};
    for (int k = 0; k < 9; ++k) {
        if (largeursDons[k]) ListeDons->DefinirLargeurColonne(k + 1, largeursDons[k]);
        ListeDons->DefinirAlignementColonne(k + 1, alignDons[k]);
    }
    // A donation or a fee goes up to the largest amount an entry line holds.
    DimensionnerColonnesMontants(*ListeDons, {4, 5}, TexteMontantDeReference(m_ctx, kMontantMaxEcriture, false), 1200);
    ListeDons->DefinirCouleurFondColonne(1, kJaune);
    SSTab1->addTab(ListeDons, QStringLiteral("Historique dons et cotisations"));

    ListeArticles = new Grille(SSTab1);
    ListeArticles->setObjectName(QStringLiteral("ListeArticles"));
    ListeArticles->setAccessibleName(QStringLiteral("Historique ventes"));
    ListeArticles->setTabKeyNavigation(false);
    ListeArticles->DefinirEntete(QStringLiteral("Code\tArticle\tQuantité\tMontant\t"));
    ListeArticles->DefinirLargeurColonne(1, 1200);
    ListeArticles->DefinirLargeurColonne(3, 800);
    ListeArticles->DefinirLargeurColonne(4, 2500);
    ListeArticles->DefinirAlignementColonne(1, Qt::AlignHCenter);
    ListeArticles->DefinirAlignementColonne(3, Qt::AlignRight);
    ListeArticles->DefinirAlignementColonne(4, Qt::AlignRight);
    ListeArticles->DefinirCouleurFondColonne(1, kJaune);
    // The fifth column, with no title, holds the key of the sales document for menuVentes and
    // ouvrirPiece to read back.
    ListeArticles->MasquerColonne(5);
    SSTab1->addTab(ListeArticles, QStringLiteral("Historique ventes"));
    racine->addWidget(SSTab1, 2);

    ListeDons->DefinirQuadrillage(1);
    ListeArticles->DefinirQuadrillage(1);
    ListeDons->setStyleSheet(QStringLiteral("gridline-color: rgb(127, 127, 127)"));
    ListeArticles->setStyleSheet(QStringLiteral("gridline-color: rgb(127, 127, 127)"));
    c.ListeClients->DefinirCouleurFondColonne(1, kJaune);

    c.Rechercher->setDefault(true);
    connect(c.Rechercher, &QPushButton::clicked, this, &RechercheClient::rechercher);
    // textEdited fires when the user types and not on setText: the code that activer puts in the
    // field stays literal until it is edited by hand.
    connect(c.Extrait, &QLineEdit::textEdited, this, [this] { m_extraitLitteral = false; });
    connect(c.Quitter, &QPushButton::clicked, this, [this] {
        // Inside the MDI area the parent is the sub-window frame, which has to close along with
        // its content; elsewhere the window closes itself.
        if (auto* sous = qobject_cast<QMdiSubWindow*>(parentWidget())) sous->close();
        else close();
    });
    // A change of row and a change of tab lead to the same method, so a tab out of view is not
    // read until it is opened.
    connect(c.ListeClients, &Grille::ligneSelectionneeChangee, this, [this](int) { remplirOnglet(); });
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int) { remplirOnglet(); });
    connect(c.ListeClients, &Grille::boutonSouris, this, [this](Qt::MouseButton b, int ligne, int, QPoint p) {
        // Data rows count from 1; a click that gives a lower number opens no menu.
        if (b == Qt::RightButton && ligne >= 1) menuClients(p);
    });
    connect(ListeDons, &Grille::boutonSouris, this, [this](Qt::MouseButton b, int ligne, int, QPoint p) {
        if (b == Qt::RightButton && ligne >= 1) menuDons(p);
    });
    connect(ListeArticles, &Grille::boutonSouris, this, [this](Qt::MouseButton b, int ligne, int, QPoint p) {
        if (b == Qt::RightButton && ligne >= 1) menuVentes(p);
    });
    connect(ListeDons, &Grille::doubleClicLigne, this, [this](int l) { imprimerDon(l); });
    LiensCommeDoubleClic(*ListeDons);
    connect(ListeArticles, &Grille::doubleClicLigne, this, [this](int l) { ouvrirPiece(l); });
    LiensCommeDoubleClic(*ListeArticles);
    details->AutresInfos[0]->installEventFilter(this);
}

// An empty string means that no row is selected; remplirOnglet relies on it.
QString RechercheClient::codeSelectionne() const
{
    const int r = c.ListeClients->LigneSelectionnee();
    return r >= 1 ? c.ListeClients->Texte(1, r) : QString();
}

// Ends with no row selected and the focus in the list, the details and both histories being empty
// until a row is chosen. The extract is read as a pattern, unless activer has marked it as
// literal.
void RechercheClient::rechercher()
{
    c.Rechercher->setFocus();
    CurseurAttente attente;
    // Emptying, filling and sorting the list can change its selection; while this is true
    // remplirOnglet does nothing, which spares reading a person for a passing row. No return may
    // be added before it goes back to false, or the tabs would stop filling.
    m_remplissage = true;
    details->vider();
    Lbl_Notes->hide();
    c.ListeClients->Vider();
    ListeDons->Vider();
    ListeArticles->Vider();
    std::vector<LigneTiers> lignes;
    const std::string extrait = s(c.Extrait->text());
    // A search that cannot read the file is said and lists nothing, never
    // the records read before the failure as if they were all.
    if (!appelerNoyau(this, m_ctx, [&] {
            return RechercherTiers(m_ctx, m_extraitLitteral ? MotifLitteral(extrait) : extrait,
                                   c.Check_ClientHorsListes->isChecked(), lignes);
        }))
        lignes.clear();
    remplirListe(m_ctx, *c.ListeClients, lignes, false);
    c.ListeClients->SelectionnerLigne(-1);
    m_remplissage = false;
    c.ListeClients->setFocus();
}

void RechercheClient::remplirOnglet()
{
    if (m_remplissage) return;
    const QString code = codeSelectionne();
    // With no row selected the tab is left as it is; emptying it is the work of rechercher.
    if (code.isEmpty()) return;
    // A row whose lookup cannot be read is said; the tab then shows no one
    // rather than the row chosen before it.
    int16_t numero = 0;
    // The list gives a code and the readers want a record number, so the code is looked up first.
    // Number 0 means that no such record was found; it is handled like a failed read, though
    // without a message.
    if (!appelerNoyau(this, m_ctx, [&] { return TrouverClient(m_ctx, s(code), numero); }) || numero == 0) {
        details->vider();
        Lbl_Notes->hide();
        ListeDons->Vider();
        ListeArticles->Vider();
        return;
    }
    CurseurAttente attente;
    switch (SSTab1->currentIndex()) {
    case 0: ongletCoordonnees(numero); break;
    case 1: ongletDons(numero); break;
    case 2: ongletVentes(numero); break;
    default: break;
    }
}

// The panel is emptied before the read, so a failure leaves it blank.
void RechercheClient::ongletCoordonnees(int16_t numero)
{
    Enr_Client client;
    details->vider();
    Lbl_Notes->hide();
    if (!appelerNoyau(this, m_ctx, [&] { return LireClient(m_ctx, numero, client); })) return;
    details->afficher(m_ctx, client);
    details->AutresInfos[0]->setStyleSheet(QStringLiteral("color: #000080; text-decoration: underline"));
    if (!details->AutresInfos[0]->text().isEmpty()) {
        // The hand shows only over an address that can be clicked; the empty case below takes it
        // away from the person shown before.
        if (Feuille_PopUpMenus* f = Feuille_PopUpMenus::instance()) details->AutresInfos[0]->setCursor(f->curseurMain());
    } else {
        details->AutresInfos[0]->unsetCursor();
    }
    // Notes that cannot be read are said, never taken for none.
    std::string texte;
    bool existe = false;
    // Three things are needed to show the note: a read without failure, a file that exists and
    // some text in it. The path is built from the code in the record just read.
    if (appelerNoyau(this, m_ctx, [&] { return LireTexteDossier(CheminNoteClient(m_ctx, client.Code), texte, existe); })
        && existe && !texte.empty()) {
        Lbl_Notes->setText(q(texte));
        Lbl_Notes->show();
    }
}

// Reads the donations and their account references in full before the first row is added, so the
// grid holds the complete history or nothing.
void RechercheClient::ongletDons(int16_t numero)
{
    ListeDons->Vider();
    std::vector<LigneDon> dons;
    if (!appelerNoyau(this, m_ctx, [&] { return HistoriqueDons(m_ctx, numero, dons); })) return;
    // The analytic references shown: a chart that cannot be read is said, and nothing is listed.
    std::vector<std::string> references(dons.size());
    // A Resultat that holds a value is a failure, nullopt a success. Grouping the lookups in one
    // call stops at the first failure and reports it once, not once per row.
    if (!appelerNoyau(this, m_ctx, [&]() -> Resultat {
            for (std::size_t k = 0; k < dons.size(); ++k)
                if (Resultat r = ReferenceCompteA(m_ctx, dons[k].don.CompteA, references[k])) return r;
            return std::nullopt;
        }))
        return;
    // A period has ended once its last day is before the current date and
    // time: a fee ending today is already expired.
    const double maintenant = MaintenantSerie();
    ListeDons->SuspendreAffichage();
    for (std::size_t n = 0; n < dons.size(); ++n) {
        const LigneDon& l = dons[n];
        const Enr_DonCotisation& d = l.don;
        // What is left to pay: 100 with 60 settled gives 40, shown in column 5 and in dark red.
        // Column 5 stays empty when nothing is left, and menuDons reads that emptiness to disable
        // the payment item.
        const double reste = d.Montant - d.Regle;
        const QStringList cellules = {
            q(FormaterNombre(l.numero, "####")),
            qt(d.Libelle),
            q(d.Date),
            q(FormaterNombre(d.Montant, "#,###,##0.00")),
            reste > 0 ? q(FormaterNombre(reste, "#,###,##0.00")) : QString(),
            q(references[n]),
            d.RecuFiscal != 0 ? q(FormaterNombre(d.RecuFiscal, "##,###")) : QString(),
            d.PeriodeDebut != 0 ? q(SerieVersDateCourte(d.PeriodeDebut)) : QString(),
            d.PeriodeFin != 0 ? q(SerieVersDateCourte(d.PeriodeFin)) : QString(),
        };
        const int r = ListeDons->AjouterLigne(cellules.join('\t'));
        FormaterLien(*ListeDons, 1);
        // Dates are serial numbers with the time as a fraction: an end of 45000 is past at noon
        // that day, when the clock gives 45000.5. An end of 0 means no period and is not tested.
        if (d.PeriodeFin != 0 && d.PeriodeFin < maintenant) {
            for (int k = 1; k <= 9; ++k) ListeDons->DefinirCouleurFond(k, r, QColor(255, 224, 224));
            ListeDons->DefinirCouleurTexte(9, r, QColor(255, 0, 0));
        }
        // Columns 1 and 9 are left out, so the link keeps its look and the red of an expired end
        // date is not painted over.
        if (reste > 0)
            for (int k = 2; k <= 8; ++k) ListeDons->DefinirCouleurTexte(k, r, kRougeFonce);
    }
    ListeDons->ReprendreAffichage();
}

// Each document gives one bold heading row followed by a row per line sold. They all carry the
// document's key in hidden column 5, so a menu or a double-click works from any of them.
void RechercheClient::ongletVentes(int16_t numero)
{
    ListeArticles->Vider();
    std::vector<DocumentHistorique> documents;
    if (!appelerNoyau(this, m_ctx, [&] { return HistoriqueVentes(m_ctx, numero, documents); })) return;
    ListeArticles->SuspendreAffichage();
    for (const DocumentHistorique& d : documents) {
        // Read back as a first letter for the kind and the rest as the number: "F125" is taken as
        // an invoice, number 125.
        const QString cle = q(CleDocument(d.genre, d.numero));
        const int r = ListeArticles->AjouterLigne(
            cle + '\t' + qt(d.entete.TypePiece) + '-' + q(FormaterNombre(d.numero, "####")) + QStringLiteral(" du ")
            + q(d.entete.Date) + QStringLiteral("\t\t") + q(TexteMontant(m_ctx, d.entete.TotalTTC, "###,##0.00", "N"))
            + '\t' + cle);
        FormaterLien(*ListeArticles, 1);
        ListeArticles->DefinirHauteurLigne(r, 350);
        for (int k = 1; k <= 4; ++k) {
            QFont police = ListeArticles->Police(k, r);
            police.setBold(true);
            police.setPointSizeF(11);
            ListeArticles->DefinirPolice(k, r, police);
            // The amounts are doubles, so a remainder under one cent counts as settled: 100 with
            // 99.995 paid leaves 0.005 and keeps the normal colour.
            if (d.entete.TotalTTC - d.entete.Regle >= 0.01) ListeArticles->DefinirCouleurTexte(k, r, kRougeFonce);
        }
        for (const Enr_LignePieceVente& l : d.lignes) {
            // Whole quantities are shown without decimals: 3 equals its truncated value and uses
            // "##0", while 2.5 is truncated to 2 and uses "##0.00".
            const bool entier = l.Quantite == static_cast<double>(static_cast<int64_t>(l.Quantite));
            ListeArticles->AjouterLigne(qt(l.CodeArticle) + '\t' + qt(l.Designation) + '\t'
                                        + q(TexteMontant(m_ctx, l.Quantite, entier ? "##0" : "##0.00", "N")) + '\t'
                                        + q(TexteMontant(m_ctx, MontantLigne(l), "###,##0.00", "N")) + '\t' + cle);
        }
    }
    ListeArticles->ReprendreAffichage();
}

// Shows the shared customer menu, then acts on the tag of the item chosen. The table below pairs a
// tag with the window it opens, and serves both to disable items and to open windows.
void RechercheClient::menuClients(const QPoint& position)
{
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(m_ctx);
    QMenu* menu = f.menu(QStringLiteral("Clients"));
    if (!menu) return;
    f.PreparerMenuClient();
    // An item whose window is not in this program stays disabled.
    const std::pair<const char*, std::string_view> cibles[] = {
        {"<MD>", "Gestion_donateurs"}, {"<MC>", "Gestion_clients"},   {"<F>", NomFenetre::GestionFactures},
        {"<C>", "GestionCommandes"},   {"<D>", NomFenetre::GestionDons}, {"<R>", "ListeDesFactures"},
    };
    for (QAction* a : menu->actions()) {
        const QString balise = a->data().toString();
        if (balise == QStringLiteral("<H>")) a->setEnabled(false);
        for (const auto& [b, fenetre] : cibles)
            if (balise == QLatin1String(b) && !fenetreDisponible(fenetre)) a->setEnabled(false);
    }
    const QString balise = f.afficher(menu, c.ListeClients->viewport()->mapToGlobal(position));
    f.ReinitialiserMenusContextuels();
    // The menu belongs to Feuille_PopUpMenus and is used again, so the items disabled above are
    // given back before anything else happens.
    for (QAction* a : menu->actions()) a->setEnabled(true);
    // The chosen code is the request left for the window to open, hence its place before
    // ouvrirFenetre.
    m_ctx.CommandeFeuille = s(codeSelectionne());
    for (const auto& [b, fenetre] : cibles)
        if (balise == QLatin1String(b)) {
            // A request left behind after a failed opening would be taken up by activer as a code
            // to search.
            if (!ouvrirFenetre(fenetre, DemandeFenetre{m_ctx, this})) m_ctx.CommandeFeuille.clear();
            return;
        }
    if (balise == QStringLiteral("<N>")) {
        const QString code = codeSelectionne();
        // The notes dialog gets the code as an argument, so the request in the context is
        // withdrawn before it opens.
        m_ctx.CommandeFeuille.clear();
        MontrerNotesClient(m_ctx, this, code);
        return;
    }
    m_ctx.CommandeFeuille.clear();
}

// Offers the sales document menu for a donation row, with some items disabled to suit. The
// donation's number goes in NumeroAOuvrir and the chosen tag in CommandeFeuille.
void RechercheClient::menuDons(const QPoint& position)
{
    const int r = ListeDons->LigneSelectionnee();
    if (r < 1) return;
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(m_ctx);
    QMenu* menu = f.menu(QStringLiteral("Pieces_Vente"));
    if (!menu) return;
    f.PreparerMenuPieceVente(true);
    if (QAction* a = f.element(QStringLiteral("CompteClientPieceVente"))) {
        a->setText(QStringLiteral("Compte client"));
        a->setEnabled(false);
    }
    // Column 5 is what is left to pay: with no text there, there is no payment to record.
    if (QAction* a = f.element(QStringLiteral("RecouvrerPieceVente")); a && ListeDons->Texte(5, r).isEmpty())
        a->setEnabled(false);
    for (QAction* a : menu->actions()) {
        const QString b = a->data().toString();
        const bool dons = b == QStringLiteral("<M>") || b == QStringLiteral("<C>") || b == QStringLiteral("<D>");
        if (dons && !fenetreDisponible(NomFenetre::GestionDons)) a->setEnabled(false);
        if (b == QStringLiteral("<R>") && !fenetreDisponible(NomFenetre::GestionVersementsCotisations)) a->setEnabled(false);
        if (b == QStringLiteral("<V>") && !fenetreDisponible("ImprimerAttestation")) a->setEnabled(false);
        if (b == QStringLiteral("<S>")) a->setEnabled(false);
    }
    const QString balise = f.afficher(menu, ListeDons->viewport()->mapToGlobal(position));
    f.ReinitialiserMenusContextuels();
    // Column 1 was written from the number by ongletDons and is turned back into a number here.
    m_ctx.NumeroAOuvrir = static_cast<int32_t>(ValeurEntiere(s(ListeDons->Texte(1, r))));
    m_ctx.CommandeFeuille = s(balise);
    if (balise == QStringLiteral("<M>") || balise == QStringLiteral("<C>") || balise == QStringLiteral("<D>")) {
        ouvrirFenetre(NomFenetre::GestionDons, DemandeFenetre{m_ctx, this});
        // Leaves without clearing the context, where the request stays for the window being
        // opened.
        return;
    }
    if (balise == QStringLiteral("<R>")) {
        // The payment window gets "<A>" and not the menu's own "<R>".
        m_ctx.CommandeFeuille = "<A>";
        ouvrirFenetre(NomFenetre::GestionVersementsCotisations, DemandeFenetre{m_ctx, this});
        activer();
        return;
    }
    if (balise == QStringLiteral("<V>")) imprimerDon(r);
    // Reached after <V>, a dismissed menu or another tag: the request is cleared so that the next
    // activation does not mistake it for a code.
    m_ctx.NumeroAOuvrir = 0;
    m_ctx.CommandeFeuille.clear();
}

// Serves both the double-click and the <V> item of the menu. The number tells which donation is
// meant, and it is reset if the window does not open.
void RechercheClient::imprimerDon(int ligne)
{
    if (ligne < 1) return;
    m_ctx.NumeroAOuvrir = static_cast<int32_t>(ValeurEntiere(s(ListeDons->Texte(1, ligne))));
    m_ctx.CommandeFeuille.clear();
    if (!ouvrirFenetre("ImprimerAttestation", DemandeFenetre{m_ctx, this})) m_ctx.NumeroAOuvrir = 0;
}

// The first letter of the hidden key decides the kind, and with it the three windows used for
// viewing, managing and paying; a key that does not start with F is treated as an order.
void RechercheClient::menuVentes(const QPoint& position)
{
    const int r = ListeArticles->LigneSelectionnee();
    if (r < 1) return;
    const QString cle = ListeArticles->Texte(5, r);
    const bool facture = cle.startsWith(QLatin1Char('F'));
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(m_ctx);
    QMenu* menu = f.menu(QStringLiteral("Pieces_Vente"));
    if (!menu) return;
    f.PreparerMenuPieceVente(facture);
    if (QAction* a = f.element(QStringLiteral("CompteClientPieceVente"))) {
        a->setText(QStringLiteral("Compte client"));
        a->setEnabled(false);
    }
    const std::string_view voir = facture ? std::string_view("VoirFacture") : std::string_view("VoirCommande");
    const std::string_view gestion = facture ? NomFenetre::GestionFactures : std::string_view("GestionCommandes");
    const std::string_view paiement = facture ? NomFenetre::GestionRecouvrements : NomFenetre::GestionAcomptes;
    for (QAction* a : menu->actions()) {
        const QString b = a->data().toString();
        if (b == QStringLiteral("<V>") && !fenetreDisponible(voir)) a->setEnabled(false);
        if ((b == QStringLiteral("<M>") || b == QStringLiteral("<C>") || b == QStringLiteral("<D>")) && !fenetreDisponible(gestion))
            a->setEnabled(false);
        if (b == QStringLiteral("<R>") && !fenetreDisponible(paiement)) a->setEnabled(false);
        if (b == QStringLiteral("<S>")) a->setEnabled(false);
    }
    const QString balise = f.afficher(menu, ListeArticles->viewport()->mapToGlobal(position));
    f.ReinitialiserMenusContextuels();
    // The number follows the kind letter, so "F125" gives 125.
    m_ctx.NumeroAOuvrir = static_cast<int32_t>(ValeurEntiere(s(cle.mid(1))));
    m_ctx.CommandeFeuille = s(balise);
    if (balise == QStringLiteral("<V>")) {
        m_ctx.CommandeFeuille.clear();
        ouvrirFenetre(voir, DemandeFenetre{m_ctx, this});
    } else if (balise == QStringLiteral("<M>") || (facture && (balise == QStringLiteral("<C>") || balise == QStringLiteral("<D>")))) {
        ouvrirFenetre(gestion, DemandeFenetre{m_ctx, this});
    } else if (balise == QStringLiteral("<R>")) {
        m_ctx.CommandeFeuille = "<A>";
        ouvrirFenetre(paiement, DemandeFenetre{m_ctx, this});
        activer();
    } else {
        m_ctx.NumeroAOuvrir = 0;
        m_ctx.CommandeFeuille.clear();
    }
}

void RechercheClient::ouvrirPiece(int ligne)
{
    if (ligne < 1) return;
    const QString cle = ListeArticles->Texte(5, ligne);
    m_ctx.NumeroAOuvrir = static_cast<int32_t>(ValeurEntiere(s(cle.mid(1))));
    m_ctx.CommandeFeuille.clear();
    const std::string_view voir = cle.startsWith(QLatin1Char('F')) ? std::string_view("VoirFacture")
                                  : cle.startsWith(QLatin1Char('C')) ? std::string_view("VoirCommande")
                                                                      : std::string_view();
    // An unknown kind leaves the name empty, and the test on the left then keeps ouvrirFenetre
    // from being called at all.
    if (voir.empty() || !ouvrirFenetre(voir, DemandeFenetre{m_ctx, this})) m_ctx.NumeroAOuvrir = 0;
}

// Runs after the window is shown, when its sub-window becomes active and after a payment window
// was asked for. A request waiting in the context replaces the extract and is searched; without
// one, a search that shows no rows is run again, so a person added meanwhile can turn up.
void RechercheClient::activer()
{
    const std::string demande = PrendreCommandeFeuille(m_ctx);
    if (!demande.empty()) {
        const QString code = qt(demande);
        c.Extrait->setText(code);
        // A code is searched as it stands: "A#1" is a code, not a pattern.
        m_extraitLitteral = true;
        rechercher();
        // The first search uses the box as it stands. If it finds someone the box is cleared,
        // which starts no search since nothing is connected to it; if not, the box is ticked and
        // the search repeated with those off the lists.
        if (c.ListeClients->NombreLignes() > 0) {
            c.Check_ClientHorsListes->setChecked(false);
        } else {
            c.Check_ClientHorsListes->setChecked(true);
            rechercher();
        }
        // The extract can match several people, so the row selected is the one whose code equals
        // the request exactly.
        for (int r = 1; r <= c.ListeClients->NombreLignes(); ++r)
            if (c.ListeClients->Texte(1, r) == code) {
                c.ListeClients->SelectionnerLigne(r);
                break;
            }
        // Selecting the row has filled the tab in view. If that history is empty the other one is
        // opened, which fills it in turn; the else keeps the second test from switching straight
        // back, and the details tab is left alone.
        if (SSTab1->currentIndex() == 1 && ListeDons->NombreLignes() == 0) SSTab1->setCurrentIndex(2);
        else if (SSTab1->currentIndex() == 2 && ListeArticles->NombreLignes() == 0) SSTab1->setCurrentIndex(1);
        return;
    }
    if (!c.Extrait->text().isEmpty() && c.ListeClients->NombreLignes() == 0) rechercher();
}

// Column 2 of the sales gets what the others leave: 1200 + 800 + 2500 = 4500, plus 350 spare,
// makes 4850, so 12000 twips leave it 7150. The limit of 1e9 in the first call lets "Ville" grow
// with the window without a practical maximum.
void RechercheClient::ajusterColonnes()
{
    largeursListe(*c.ListeClients, 9585, 1e9);
    ListeArticles->DefinirLargeurColonne(2, std::max(0, static_cast<int>(TwipsDePixels(ListeArticles->viewport()->width())) - 4850));
    DonnerLeResteAuLibelle(*ListeDons, 2, 0);
}

void RechercheClient::resizeEvent(QResizeEvent* evenement)
{
    QWidget::resizeEvent(evenement);
    ajusterColonnes();
}

void RechercheClient::showEvent(QShowEvent* evenement)
{
    QWidget::showEvent(evenement);
    ajusterColonnes();
    // A window can be shown several times; the property keeps the activation signal from being
    // connected again, which would run activer more than once per activation.
    if (auto* sous = qobject_cast<QMdiSubWindow*>(parentWidget()); sous && sous->mdiArea()
                                                                     && !property("activationSuivie").toBool()) {
        setProperty("activationSuivie", true);
        connect(sous->mdiArea(), &QMdiArea::subWindowActivated, this, [this, sous](QMdiSubWindow* w) {
            if (w == sous) activer();
        });
    }
    // Put off until the event loop is back, so that a search or its messages do not run inside the
    // show event.
    QTimer::singleShot(0, this, [this] { activer(); });
}

// Sees the events of the window and of its children first; returning true keeps the event from the
// widget it was meant for.
bool RechercheClient::eventFilter(QObject* objet, QEvent* evenement)
{
    if (objet == details->AutresInfos[0] && evenement->type() == QEvent::MouseButtonRelease) {
        const QString adresse = details->AutresInfos[0]->text();
        if (!adresse.isEmpty()) OuvrirCourrielOuDire(this, m_ctx, adresse, QString());
        return true;
    }
    if (objet == c.Extrait && evenement->type() == QEvent::FocusIn) {
        // Put off because a mouse press that brings the focus goes on to place the cursor, which
        // would undo a selection made right now.
        QTimer::singleShot(0, c.Extrait, &QLineEdit::selectAll);
        c.Rechercher->setDefault(true);
    }
    if (evenement->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evenement);
        if (EstCtrlK(*k)) {
            int touche = k->key();
            // Exports the list of the tab in view, the customers standing for the details tab. The
            // sales export stops at 4 columns, which leaves out the hidden key.
            switch (SSTab1->currentIndex()) {
            case 1: ExporterListe(m_ctx, *ListeDons, touche, 9, QStringLiteral("Cotisations - dons"), true, false); break;
            case 2: ExporterListe(m_ctx, *ListeArticles, touche, 4, QStringLiteral("Pièces de ventes"), true, false); break;
            default: ExporterListe(m_ctx, *c.ListeClients, touche, 5, QStringLiteral("Liste clients"), true, false); break;
            }
            return true;
        }
        // Goes through the button so that Escape closes the sub-window frame in the same way as a
        // click.
        if (k->key() == Qt::Key_Escape) {
            c.Quitter->click();
            return true;
        }
        // Limited to the extract field: in the lists and on the buttons Return keeps its usual
        // effect.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && objet == c.Extrait) {
            rechercher();
            return true;
        }
    }
    return QWidget::eventFilter(objet, evenement);
}

// ---------------------------------------------------------------------------

RechercheClientSaisie::RechercheClientSaisie(Contexte& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("RechercheClientSaisie"));
    setWindowTitle(QStringLiteral("Rechercher un donateur, un membre, un client - Dossier ")
                   + qt(ctx.DossierCommercialCourant.Code));
    setWindowIcon(Feuille_PopUpMenus::charger(ctx).icone(QStringLiteral("Icone_Homme")));
    auto* racine = new QVBoxLayout(this);
    construireControles(this, c, QStringLiteral("&Fermer"), racine);
    racine->addWidget(c.ListeClients, 1);
    details = new DetailsTiers(this, true);
    racine->addWidget(details);
    resize(PixelsDeTwips(9555), PixelsDeTwips(7000));
    // The dialog widens when the main window is wider, by a tenth at most: 637 pixels under a main
    // window of 1000 become 700.
    if (QWidget* principale = parent ? parent->window() : nullptr; principale && principale->width() > width())
        resize(static_cast<int>(width() * std::min(1.1, double(principale->width()) / width())), height());
    c.ListeClients->DefinirCouleurFondColonne(1, kJaune);
    c.Rechercher->setDefault(true);
    connect(c.Rechercher, &QPushButton::clicked, this, &RechercheClientSaisie::rechercher);
    connect(c.Quitter, &QPushButton::clicked, this, &QDialog::reject);
    connect(c.ListeClients, &Grille::doubleClicLigne, this, [this](int) { choisir(); });
    // One click on the code is enough to choose; in the other columns it takes a double-click.
    connect(c.ListeClients, &Grille::clicCellule, this, [this](int colonne, int) {
        if (colonne == 1) choisir();
    });
    connect(c.ListeClients, &Grille::ligneSelectionneeChangee, this, [this](int r) {
        if (r < 1) return;
        // The row's person, or no one when it cannot be read (said): never
        // the row chosen before it.
        details->vider();
        const std::string code = s(c.ListeClients->Texte(1, r));
        int16_t n = 0;
        Enr_Client client;
        // Both reads share one call, so a failure is said once. An unknown code is no failure: it
        // leaves n at 0, and the panel stays empty.
        if (appelerNoyau(this, m_ctx, [&]() -> Resultat {
                if (Resultat e = TrouverClient(m_ctx, code, n)) return e;
                return n != 0 ? LireClient(m_ctx, n, client) : Resultat{};
            })
            && n != 0)
            details->afficher(m_ctx, client);
    });
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// Kept in a member as well as in the box, since showEvent sets the box again from it each time the
// dialog is shown.
void RechercheClientSaisie::setAvecClientsHorsListes(bool avec)
{
    m_avecHorsListes = avec;
    c.Check_ClientHorsListes->setChecked(avec);
}

void RechercheClientSaisie::showEvent(QShowEvent* evenement)
{
    QDialog::showEvent(evenement);
    // Cleared at each show, so that closing without a choice leaves an empty code and not the one
    // chosen the time before.
    m_ctx.CodeChoisi.clear();
    c.Check_ClientHorsListes->setChecked(m_avecHorsListes);
    largeursListe(*c.ListeClients, 9555, 1.1);
}

void RechercheClientSaisie::resizeEvent(QResizeEvent* evenement)
{
    QDialog::resizeEvent(evenement);
    largeursListe(*c.ListeClients, 9555, 1.1);
}

// Here the extract goes to the search as a pattern in every case. The fill needs no guard flag,
// because clearing the selection gives a row below 1, which the selection handler ignores.
void RechercheClientSaisie::rechercher()
{
    c.Rechercher->setFocus();
    CurseurAttente attente;
    c.ListeClients->Vider();
    std::vector<LigneTiers> lignes;
    // As the search window's: nothing listed on a failure.
    if (!appelerNoyau(this, m_ctx, [&] {
            return RechercherTiers(m_ctx, s(c.Extrait->text()), c.Check_ClientHorsListes->isChecked(), lignes);
        }))
        lignes.clear();
    remplirListe(m_ctx, *c.ListeClients, lignes, true);
    c.ListeClients->SelectionnerLigne(-1);
    c.ListeClients->setFocus();
}

// The code is stored before accept closes the dialog, as ChoisirClient reads it once exec returns.
void RechercheClientSaisie::choisir()
{
    const int r = c.ListeClients->LigneSelectionnee();
    if (r < 1) return;
    m_ctx.CodeChoisi = s(c.ListeClients->Texte(1, r));
    accept();
}

bool RechercheClientSaisie::eventFilter(QObject* objet, QEvent* evenement)
{
    // Search gives up its role as default button while the list has the focus, where Return means
    // choosing the row, and takes it back when the focus leaves.
    if (objet == c.ListeClients && (evenement->type() == QEvent::FocusIn || evenement->type() == QEvent::FocusOut))
        c.Rechercher->setDefault(evenement->type() == QEvent::FocusOut);
    if (objet == c.Extrait && evenement->type() == QEvent::FocusIn) QTimer::singleShot(0, c.Extrait, &QLineEdit::selectAll);
    if (evenement->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evenement);
        if (EstCtrlK(*k)) {
            int touche = k->key();
            ExporterListe(m_ctx, *c.ListeClients, touche, 5, QStringLiteral("*"), false, false);
            return true;
        }
        // Return chooses in the list and searches from anywhere else. It is consumed in both
        // cases, so QDialog does not press a button as well. Escape is not handled here and goes
        // to QDialog, which rejects.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (objet == c.ListeClients) choisir();
            else rechercher();
            return true;
        }
    }
    return QDialog::eventFilter(objet, evenement);
}

// The result of exec is not needed: the code is empty after a cancel, because showEvent cleared
// it, and holds the choice after an accept.
QString ChoisirClient(Contexte& ctx, QWidget* parent, bool avecHorsListes)
{
    RechercheClientSaisie picker(ctx, parent);
    picker.setAvecClientsHorsListes(avecHorsListes);
    picker.exec();
    return QString::fromStdString(ctx.CodeChoisi);
}
