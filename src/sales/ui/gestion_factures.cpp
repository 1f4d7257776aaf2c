/*
 * Runs the window that shows, enters and changes one sales document, an invoice or an order
 * according to the genre given at construction. It alternates between browsing, where a number is
 * typed and a command chosen, and entry, which PasserEnSaisie opens and ReinitialiserFenetre
 * closes. The boxes and the line grid hold what the user sees, while m_saisie carries what no box
 * shows; LireSaisie joins the two for the save. Lines are edited through one set of floating
 * editors laid over the selected grid row, whose change signals write its cells. A customer or
 * article lookup that could not be read is kept with its code, and clicValider repeats it before
 * it saves.
 */
#include "sales/ui/gestion_factures.h"
#include "sales/ui/impression_pieces.h"

#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/index_ecritures.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "parties/clients.h"
#include "parties/listes_reference.h"
#include "parties/notes_client.h"
#include "parties/ui/note_client.h"
#include "parties/ui/recherche_client.h"
#include "platform/appel_noyau.h"
#include "platform/clic_lien.h"
#include "platform/controles_saisie.h"
#include "platform/fenetre_fille.h"
#include "platform/fenetres.h"
#include "platform/filtre_saisie.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "platform/passage_fenetres.h"
#include "platform/recherche_par_touche.h"
#include "sales/articles.h"
#include "sales/facture_commandes.h"
#include "sales/facture_recherche.h"
#include "sales/piece_vente.h"
#include "sales/transfert_commandes.h"
#include "storage/contexte.h"
#include "storage/passage.h"
#include "storage/registre.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <filesystem>

namespace {

// Both directions go through UTF-8, which QString::fromStdString and toStdString use, so accented
// letters survive the trip from the program's strings to a box and back.
QString q(const std::string& t) { return QString::fromStdString(t); }
std::string s(const QString& t) { return t.toStdString(); }

// One colour in two forms: a style sheet for the information labels, a QColor for the code column
// of the grid. A change to one needs the same change to the other.
const QString kFondInfo = QStringLiteral("background-color: rgb(255, 233, 186)");
const QColor kCouleurCode(255, 233, 186);
constexpr int kMinLargeur = 9990, kMinHauteur = 6120;
constexpr int kMinLargeurCommande = 9630;
// Least column widths in twips, in the order of the grid's columns. The grid counts columns from
// 1, so column c is entry c - 1. They add up to 9000; DimensionnerColonnesLignes goes no lower and
// EditerLigne widens a column found below its entry.
constexpr int kMinColonnes[kNombreColonnesFacture] = {1500, 1500, 700, 700, 900, 900, 600, 600, 900, 700};
// A hidden column of the line grid, past the invoice's own: the failed lookup
// of a row's article (its code left, or its star lookup) with the code it was
// made for, so that Valider makes it again before anything is saved. It moves
// with its row as rows are inserted or removed, and never reaches the invoice
// (lignesGrille reads the invoice's columns only).
constexpr int kColNonLue = kNombreColonnesFacture + 1;
using Recherche = CodeNonLu::Recherche;

// An editable list whose typed text stays out of the list: with NoInsert, Enter adds no item, and
// a mistyped code does not become a choice. Items come in through explicit addItem calls, as in
// ajouterALaListe. The validator belongs to the combo box and goes with it.
QComboBox* combo(QWidget* parent, const char* nom, int longueur, bool majuscules)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(nom));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->lineEdit()->setMaxLength(longueur);
    if (majuscules) c->lineEdit()->setValidator(new ValidateurMajuscules(c));
    return c;
}

// The button shows just an ellipsis, so the tooltip also serves as its accessible name; without it
// a screen reader would have nothing useful to say.
QToolButton* loupe(QWidget* parent, const char* nom, const QString& bulle)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(nom));
    b->setText(QStringLiteral("…"));
    b->setToolTip(bulle);
    b->setAccessibleName(bulle);
    return b;
}

// Ties a caption to its field: as a buddy, the label passes the focus to the field when its &
// letter is used. The ampersand is a shortcut mark and is removed from the accessible names, so
// "&Qualité" is read as "Qualité". A null field gives a plain caption.
QLabel* etiquette(QWidget* parent, const QString& texte, QWidget* champ)
{
    auto* l = new QLabel(texte, parent);
    l->setAccessibleName(QString(texte).remove(QLatin1Char('&')));
    if (champ) {
        l->setBuddy(champ);
        // A field that already has an accessible name keeps it. Callers that want a more precise
        // name than the caption therefore set it before this call, as the address pages do, or
        // replace it afterwards.
        if (champ->accessibleName().isEmpty()) champ->setAccessibleName(QString(texte).remove(QLatin1Char('&')).trimmed());
    }
    return l;
}

std::string texteCombo(const QComboBox* c) { return s(c->currentText()); }

} // namespace

// The order of the steps matters: construire makes the widgets, adapterACommande renames some of
// them, RemplirListesPiece fills the lists, and ReinitialiserFenetre then brings boxes and buttons
// to browse mode. m_saisie.genre is set first, but the reset replaces m_saisie with an empty one,
// so the lasting record of the genre is m_genre, which LireSaisie copies back.
GestionFactures::GestionFactures(Contexte& ctx, QWidget* parent, GenrePiece genre)
    : QWidget(parent), m_ctx(ctx), m_genre(genre)
{
    const bool commande = genre == GenrePiece::Commande;
    setObjectName(commande ? QStringLiteral("GestionCommandes") : QStringLiteral("GestionFactures"));
    setWindowTitle((commande ? QStringLiteral("Gestion des commandes - Dossier ") : QStringLiteral("Gestion des factures - Dossier "))
                   + q(ctx.DossierCommercialCourant.Code));
    // The date offered on new documents is the context's own when it has one, today's otherwise.
    // It is a member because saves move it: apresEnregistrement replaces it with the date of the
    // document just saved.
    m_dateProposee = ctx.DateDuJour.empty() ? DateAujourdhui() : ctx.DateDuJour;
    // The model of a new row is worked out once here; nouvelleLigne copies its cells into each row
    // it creates.
    m_modele = ModeleNouvelleLigne(ctx);
    m_saisie.genre = genre;
    construire();
    if (commande) adapterACommande();
    RemplirListesPiece();
    TailleFenetre taille;
    taille.largeurZone = true;
    taille.hauteurZone = true;
    taille.largeurMin = commande ? kMinLargeurCommande : kMinLargeur;
    taille.hauteurMin = kMinHauteur;
    DefinirTailleFenetre(this, taille);
    DefinirBoutonAnnuler(this, Quitter);
    // An entry is declared open just before the reset, because ReinitialiserFenetre ends the entry
    // that m_enSaisie announces. The pair leaves the window in browse mode with the start and the
    // end balanced.
    DebuterSaisie(m_ctx, kSaisieDocument);
    m_enSaisie = true;
    ReinitialiserFenetre();
    installEventFilter(this);
    // The filter is put on the children that exist now, so this must stay after construire: it
    // reaches the text boxes inside the combo boxes, the line editors and the grid's viewport. A
    // widget created later would escape the key and focus rules of eventFilter.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

GestionFactures::~GestionFactures()
{
    // A window destroyed in the middle of an entry, with its parent for instance, has not gone
    // through ReinitialiserFenetre, so the entry is ended here. The flag keeps it from being ended
    // twice.
    if (m_enSaisie) TerminerSaisie(m_ctx, kSaisieDocument);
}

// ---- construction ----

void GestionFactures::construire()
{
    auto* racine = new QVBoxLayout(this);
    auto* haut = new QHBoxLayout;
    NumeroFacture = ChampSaisie(this, "NumeroFacture", 5, false);
    // Digits or nothing may stand in the box. Whether the number names a document is decided
    // later, by NumeroFactureSaisi, when a command reads it.
    NumeroFacture->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), NumeroFacture));
    haut->addWidget(etiquette(this, QStringLiteral("N°"), NumeroFacture));
    haut->addWidget(NumeroFacture);
    AjouterFacture = BoutonSaisie(this, "AjouterFacture", QStringLiteral("&Ajouter (+)"));
    Modifier = BoutonSaisie(this, "Modifier", QStringLiteral("&Modifier"));
    Dupliquer = BoutonSaisie(this, "Dupliquer", QStringLiteral("Dupliquer"));
    Contrepasser = BoutonSaisie(this, "Contrepasser", QStringLiteral("&Contre-passer"));
    Quitter = BoutonSaisie(this, "Quitter", QStringLiteral("Fermer"));
    for (QPushButton* b : {AjouterFacture, Modifier, Dupliquer, Contrepasser}) haut->addWidget(b);
    haut->addStretch();
    haut->addWidget(Quitter);
    racine->addLayout(haut);

    auto* ligneClient = new QHBoxLayout;
    CodeClient = combo(this, "CodeClient", 6, true);
    InterroClient = loupe(this, "InterroClient", QStringLiteral("Rechercher un client"));
    ligneClient->addWidget(etiquette(this, QStringLiteral("Code client"), CodeClient));
    ligneClient->addWidget(CodeClient);
    ligneClient->addWidget(InterroClient);
    Label_historique = new QLabel(QStringLiteral("<a href=\"#\">Historique</a>"), this);
    Label_historique->setObjectName(QStringLiteral("Label_historique"));
    Label_historique->setAccessibleName(QStringLiteral("Historique"));
    Label_historique->setFocusPolicy(Qt::TabFocus);
    ligneClient->addWidget(Label_historique);
    ligneClient->addStretch();
    TotalFacture = new QLabel(this);
    TotalFacture->setObjectName(QStringLiteral("TotalFacture"));
    Regle = new QLabel(this);
    Regle->setObjectName(QStringLiteral("Regle"));
    ligneClient->addWidget(etiquette(this, QStringLiteral("Total facture"), nullptr));
    ligneClient->addWidget(TotalFacture);
    ligneClient->addSpacing(20);
    ligneClient->addWidget(etiquette(this, QStringLiteral("Réglés :"), nullptr));
    ligneClient->addWidget(Regle);
    TotalFacture->setAccessibleName(QStringLiteral("Total facture"));
    TotalFacture->setMinimumWidth(PixelsDeTwips(1500));
    Regle->setMinimumWidth(PixelsDeTwips(1500));
    Regle->setAccessibleName(QStringLiteral("Réglés"));
    racine->addLayout(ligneClient);

    Onglet = new QTabWidget(this);
    Onglet->setObjectName(QStringLiteral("Onglet"));
    Onglet->setAccessibleName(QStringLiteral("Client et facture"));
    // The customer's fields scroll when the window is made small.
    auto* defilement = new QScrollArea(Onglet);
    defilement->setWidgetResizable(true);
    defilement->setFrameShape(QFrame::NoFrame);
    defilement->setWidget(construireOngletClient());
    Onglet->addTab(defilement, QStringLiteral("&Client"));
    Onglet->addTab(construireOngletFacture(), QStringLiteral("&Facture"));
    racine->addWidget(Onglet, 1);

    auto* bas = new QHBoxLayout;
    Valider = BoutonSaisie(this, "Valider", QStringLiteral("&Valider"));
    Abandonner = BoutonSaisie(this, "Abandonner", QStringLiteral("A&bandonner"));
    bas->addStretch();
    bas->addWidget(Valider);
    bas->addWidget(Abandonner);
    racine->addLayout(bas);
    // The line editors are children of ListeLignes, so they can be made only once the invoice tab
    // has created the grid.
    construireEditeurs();

    connect(AjouterFacture, &QPushButton::clicked, this, &GestionFactures::clicAjouterFacture);
    connect(Modifier, &QPushButton::clicked, this, &GestionFactures::clicModifier);
    connect(Dupliquer, &QPushButton::clicked, this, &GestionFactures::clicDupliquer);
    connect(Contrepasser, &QPushButton::clicked, this, &GestionFactures::clicContrepasser);
    connect(Valider, &QPushButton::clicked, this, &GestionFactures::clicValider);
    connect(Abandonner, &QPushButton::clicked, this, &GestionFactures::clicAbandonner);
    // Inside an MDI area it is the frame that must be closed, or an empty frame would stay behind.
    // The frame asks this widget first, so closeEvent can still refuse in entry mode.
    connect(Quitter, &QPushButton::clicked, this, [this] {
        if (auto* sous = qobject_cast<QMdiSubWindow*>(parentWidget())) sous->close();
        else close();
    });
    // Enter follows the number box: with a number typed it modifies that document, with the box
    // empty it starts a new one.
    connect(NumeroFacture, &QLineEdit::textChanged, this, [this](const QString& t) {
        Modifier->setDefault(!t.isEmpty());
        AjouterFacture->setDefault(t.isEmpty());
    });
    // Two signals for two depths of work: each change of the text just looks up the record number,
    // while a choice in the list counts as leaving the code and loads the customer into the boxes.
    connect(CodeClient, &QComboBox::editTextChanged, this, [this] { changerCodeClient(); });
    connect(CodeClient, &QComboBox::activated, this, [this] { quitterCodeClient(); });
    // The code box takes the focus first, so that focusNextChild moves on from it once a customer
    // is chosen. setEditText does the lookup through changerCodeClient, then quitterCodeClient
    // fills the boxes. An empty answer means nothing was chosen and leaves the code as it was.
    connect(InterroClient, &QToolButton::clicked, this, [this] {
        CodeClient->setFocus();
        const QString code = ChoisirClient(m_ctx, this, false);
        if (code.isEmpty()) return;
        CodeClient->setEditText(code);
        quitterCodeClient();
        focusNextChild();
    });
    // The customer code is put in CommandeFeuille before the other window is brought forward, so
    // that it is already there when that window becomes active. This window takes its own
    // hand-overs the same way, in activer.
    connect(Label_historique, &QLabel::linkActivated, this, [this] {
        GarderLeClicPourLeLien(Label_historique);
        m_ctx.CommandeFeuille = s(CodeClient->currentText());
        if (HotePrincipal())
            HotePrincipal()->amenerAuPremierPlan(QStringLiteral("RechercheClient"), {{QStringLiteral("TypeRecherche"), 1}});
    });
}

QWidget* GestionFactures::construireOngletClient()
{
    auto* page = new QWidget(this);
    auto* g = new QGridLayout(page);
    // r is the grid row being filled. It is advanced with r++ in the call that places the last
    // widget of a row, so a widget inserted into a row must come before that call.
    int r = 0;
    LeTypeClient = combo(page, "LeTypeClient", 15, true);
    g->addWidget(etiquette(page, QStringLiteral("Type"), LeTypeClient), r, 0);
    g->addWidget(LeTypeClient, r, 1);
    CategorieClient = new QComboBox(page);
    CategorieClient->setObjectName(QStringLiteral("CategorieClient"));
    CategorieClient->addItems({QStringLiteral("France"), QStringLiteral("C.E.E. taxable"), QStringLiteral("C.E.E. exonéré"),
                               QStringLiteral("Hors C.E.E")});
    g->addWidget(etiquette(page, QStringLiteral("Catégorie"), CategorieClient), r, 2);
    g->addWidget(CategorieClient, r++, 3);
    CodePays = ChampSaisie(page, "CodePays", 3, true);
    g->addWidget(etiquette(page, QStringLiteral("Code Pays"), CodePays), r, 0);
    g->addWidget(CodePays, r, 1);
    TVAIntracommunautaire = ChampSaisie(page, "TVAIntracommunautaire", 20, true);
    g->addWidget(etiquette(page, QStringLiteral("N° TVA intracom."), TVAIntracommunautaire), r, 2);
    g->addWidget(TVAIntracommunautaire, r++, 3);
    const char* nomsTel[] = {"Telephone0", "Telephone1", "Telephone2"};
    const QString legendes[] = {QStringLiteral("Téléphone"), QStringLiteral("Fax"), QStringLiteral("Portable")};
    // Two numbers to a row, caption and box side by side. i = 0 takes columns 0 and 1, i = 1 takes
    // columns 2 and 3 and ends the row, i = 2 starts again at columns 0 and 1 of the next row and
    // ends it too, so that what follows does not land on top.
    for (std::size_t i = 0; i < 3; ++i) {
        Telephone[i] = ChampSaisie(page, nomsTel[i], 18, false);
        g->addWidget(etiquette(page, legendes[i], Telephone[i]), r, int(i % 2) * 2);
        g->addWidget(Telephone[i], r, int(i % 2) * 2 + 1);
        if (i % 2 == 1 || i == 2) ++r;
    }
    const char* nomsAutres[] = {"Autres0", "Autres1", "Autres2", "Autres3"};
    // The first box is the e-mail, with a greater length; the three others hold the free fields.
    // That shifts the indexes by one: autres[k] of the document is shown in Autres[k + 1], both in
    // afficherEntete and in LireSaisie.
    for (std::size_t i = 0; i < 4; ++i) {
        Autres[i] = ChampSaisie(page, nomsAutres[i], i == 0 ? 45 : 24, false);
        g->addWidget(etiquette(page, i == 0 ? QStringLiteral("E-Mail") : QStringLiteral("Autres"), Autres[i]), r, 0);
        if (i > 0) Autres[i]->setAccessibleName(QStringLiteral("Autres ") + QString::number(i));
        g->addWidget(Autres[i], r++, 1, 1, 3);
    }
    CompteGClient = ChampSaisie(page, "CompteGClient", 8, true);
    InterroCompteGClient = loupe(page, "InterroCompteGClient", QStringLiteral("Rechercher un compte"));
    LeSecteur = ChampSaisie(page, "LeSecteur", 2, true);
    InterroSecteur = loupe(page, "InterroSecteur", QStringLiteral("Rechercher un secteur"));
    LeJournal = ChampSaisie(page, "LeJournal", 2, true);
    InterroJournal = loupe(page, "InterroJournal", QStringLiteral("Rechercher un journal"));
    auto* comptable = new QHBoxLayout;
    comptable->addWidget(etiquette(page, QStringLiteral("Compte"), CompteGClient));
    comptable->addWidget(CompteGClient);
    comptable->addWidget(InterroCompteGClient);
    comptable->addWidget(etiquette(page, QStringLiteral("Sect."), LeSecteur));
    comptable->addWidget(LeSecteur);
    comptable->addWidget(InterroSecteur);
    comptable->addWidget(etiquette(page, QStringLiteral("Journ."), LeJournal));
    comptable->addWidget(LeJournal);
    comptable->addWidget(InterroJournal);
    g->addLayout(comptable, r++, 0, 1, 4);
    // One label serves three boxes: account, sector and journal each write their wording here when
    // they change, so it shows the one that changed last.
    InfoComptable[0] = new QLabel(page);
    InfoComptable[0]->setObjectName(QStringLiteral("InfoComptable0"));
    InfoComptable[0]->setStyleSheet(kFondInfo);
    InfoComptable[0]->setAccessibleName(QStringLiteral("Information comptable"));
    g->addWidget(InfoComptable[0], r++, 0, 1, 4);

    OngletCoordonnees = new QTabWidget(page);
    OngletCoordonnees->setObjectName(QStringLiteral("OngletCoordonnees"));
    OngletCoordonnees->setAccessibleName(QStringLiteral("Coordonnées"));
    // Both address pages are built from one recipe, the flag choosing the object names and the
    // suffix. The accessible names are set before etiquette, which keeps them: the first address
    // line of the second page becomes "Adresse1 (correspondance)". The order of the five boxes in
    // the array must agree with the assignments after the two calls and with the copy made when
    // the second page is opened.
    const auto bloc = [&](bool livraison) {
        auto* w = new QWidget(OngletCoordonnees);
        auto* f = new QGridLayout(w);
        const QString suffixe = livraison ? QStringLiteral(" (correspondance)") : QString();
        std::array<QLineEdit*, 5> z = {ChampSaisie(w, livraison ? "CiviliteLivraison" : "Civilite", 4, true),
                                       ChampSaisie(w, livraison ? "NomClientLivraison" : "NomClient", 35, true),
                                       ChampSaisie(w, livraison ? "Adresse1Livraison" : "Adresse1", 40, false),
                                       ChampSaisie(w, livraison ? "Adresse2Livraison" : "Adresse2", 40, false),
                                       ChampSaisie(w, livraison ? "Adresse3Livraison" : "Adresse3", 40, true)};
        const QString textes[] = {QStringLiteral("Civilité"), QStringLiteral("Nom"), QStringLiteral("Adresse "),
                                  QStringLiteral("Adresse "), QStringLiteral("Adresse ")};
        for (int i = 0; i < 5; ++i) {
            z[std::size_t(i)]->setAccessibleName(textes[i].trimmed() + (i >= 2 ? QString::number(i - 1) : QString()) + suffixe);
            f->addWidget(etiquette(w, textes[i], z[std::size_t(i)]), i, 0);
            f->addWidget(z[std::size_t(i)], i, 1);
        }
        return std::pair{w, z};
    };
    auto [facturation, zf] = bloc(false);
    auto [correspondance, zl] = bloc(true);
    Civilite = zf[0], NomClient = zf[1], Adresse1 = zf[2], Adresse2 = zf[3], Adresse3 = zf[4];
    CiviliteLivraison = zl[0], NomClientLivraison = zl[1], Adresse1Livraison = zl[2], Adresse2Livraison = zl[3],
    Adresse3Livraison = zl[4];
    OngletCoordonnees->addTab(facturation, QStringLiteral("&1 - Facturation"));
    OngletCoordonnees->addTab(correspondance, QStringLiteral("&2 - Correspondance"));
    g->addWidget(OngletCoordonnees, r++, 0, 1, 4);

    SousTVA = new QCheckBox(QStringLiteral("Assujetti à la TVA"), page);
    SousTVA->setObjectName(QStringLiteral("SousTVA"));
    SousTVA->setAccessibleName(SousTVA->text());
    g->addWidget(SousTVA, r, 0, 1, 2);
    Cmd_Notes = new QToolButton(page);
    Cmd_Notes->setObjectName(QStringLiteral("Cmd_Notes"));
    Cmd_Notes->setText(QStringLiteral("Notes"));
    Cmd_Notes->setToolTip(QStringLiteral("Ajouter, modifier des notes sur le membre ou donateur"));
    Cmd_Notes->setAccessibleName(Cmd_Notes->toolTip());
    g->addWidget(Cmd_Notes, r++, 3);
    Qualite = combo(page, "Qualite", 20, true);
    DateIni = ChampSaisie(page, "DateIni", 10, false);
    DateFin = ChampSaisie(page, "DateFin", 10, false);
    auto* qualite = new QHBoxLayout;
    qualite->addWidget(etiquette(page, QStringLiteral("&Qualité"), Qualite));
    qualite->addWidget(Qualite, 1);
    qualite->addWidget(etiquette(page, QStringLiteral("&Du"), DateIni));
    qualite->addWidget(DateIni);
    qualite->addWidget(etiquette(page, QStringLiteral("&Au"), DateFin));
    qualite->addWidget(DateFin);
    g->addLayout(qualite, r++, 0, 1, 4);
    DateIni->setAccessibleName(QStringLiteral("Qualité du"));
    DateFin->setAccessibleName(QStringLiteral("Qualité au"));
    SoldeAvantFacture = new QLabel(page);
    SoldeAvantFacture->setObjectName(QStringLiteral("SoldeAvantFacture"));
    SoldeAvantFacture->setAccessibleName(QStringLiteral("Solde client sans cette facture"));
    g->addWidget(etiquette(page, QStringLiteral("Solde client sans cette facture"), nullptr), r, 0, 1, 2);
    g->addWidget(SoldeAvantFacture, r++, 2, 1, 2);
    g->setRowStretch(r, 1);

    connect(CompteGClient, &QLineEdit::textChanged, this, [this] { changerCompteClient(); });
    // The typed sector is turned into its index in the header as it changes. Index 0 stands for no
    // such sector, and the label is then emptied rather than filled from entry 0 of the table.
    connect(LeSecteur, &QLineEdit::textChanged, this, [this] {
        m_saisie.entete.Secteur = IndexSecteur(m_ctx, s(LeSecteur->text()));
        const int16_t k = m_saisie.entete.Secteur;
        InfoComptable[0]->setText(k ? q(droiteSansBlancs(m_ctx.TableSecteurs[std::size_t(k)].Libelle)) : QString());
    });
    // Same rule as for the sector: the header keeps the journal's index, and 0 empties the label.
    connect(LeJournal, &QLineEdit::textChanged, this, [this] {
        m_saisie.entete.Journal = IndexJournal(m_ctx, s(LeJournal->text()));
        const int16_t k = m_saisie.entete.Journal;
        InfoComptable[0]->setText(k ? q(droiteSansBlancs(m_ctx.TableJournaux[std::size_t(k)].Libelle)) : QString());
    });
    connect(InterroCompteGClient, &QToolButton::clicked, this, [this] { RechercherPourChamp(m_ctx, CompteGClient, 113, 5); });
    connect(InterroSecteur, &QToolButton::clicked, this, [this] { RechercherPourChamp(m_ctx, LeSecteur, 123, 0); });
    connect(InterroJournal, &QToolButton::clicked, this, [this] { RechercherPourChamp(m_ctx, LeJournal, 115, 0); });
    // Opening the second page during an entry copies the billing address into it, but only when
    // its five boxes are blank. A single filled box, even just the title, stops the copy, so an
    // address already typed is not overwritten. While browsing, looking at the page changes
    // nothing.
    connect(OngletCoordonnees, &QTabWidget::currentChanged, this, [this](int i) {
        if (i != 1 || !m_enSaisie) return;
        const std::array<QLineEdit*, 5> l = {CiviliteLivraison, NomClientLivraison, Adresse1Livraison, Adresse2Livraison,
                                             Adresse3Livraison};
        const std::array<QLineEdit*, 5> f = {Civilite, NomClient, Adresse1, Adresse2, Adresse3};
        for (QLineEdit* z : l)
            if (!z->text().trimmed().isEmpty()) return;
        for (std::size_t k = 0; k < 5; ++k) l[k]->setText(f[k]->text());
    });
    connect(Cmd_Notes, &QToolButton::clicked, this, [this] {
        const std::string code = s(CodeClient->currentText());
        // A code whose lookup cannot be read is not taken for a new customer's.
        int16_t n = 0;
        if (!appelerNoyau(this, m_ctx, [&] { return TrouverClient(m_ctx, code, n); })) return;
        // A customer with no record yet has no code to file notes under, so kCodeNoteNouveau takes
        // its place. clicAjouterFacture calls SupprimerNoteNouveau before each new document, so
        // that notes meant for an earlier one are not carried over.
        MontrerNotesClient(m_ctx, this, n ? q(code) : q(std::string(kCodeNoteNouveau)));
    });
    return page;
}

// The order window: its own names and captions, no due date, no credit
// note, no duplication.
void GestionFactures::adapterACommande()
{
    // The object names change but the members do not: in the rest of the class NumeroFacture,
    // DateFacturation and the others stand for the order's boxes as well.
    NumeroFacture->setObjectName(QStringLiteral("NumeroCommande"));
    AjouterFacture->setObjectName(QStringLiteral("AjouterCommande"));
    DateFacturation->setObjectName(QStringLiteral("DateCommande"));
    TotalFacture->setObjectName(QStringLiteral("TotalCommande"));
    MasseFacture->setObjectName(QStringLiteral("MasseCommande"));
    SoldeAvantFacture->setObjectName(QStringLiteral("SoldeAvantCommande"));
    const std::pair<const char*, const char*> textes[] = {
        {"Date facturation", "Date"},
        {"Mode règlt", "Règlement"},
        {"Type facture", "Type commande"},
        {"Total facture", "Total commande"},
        {"Solde client sans cette facture", "Solde client sans les acomptes sur cette commande"},
    };
    // The captions are not kept in members, so they are found again by their text, and the one of
    // the due date by its buddy. A caption changed where it is built must be changed in this table
    // too, otherwise the order window keeps the invoice wording.
    for (QLabel* l : findChildren<QLabel*>()) {
        if (l->buddy() == EcheanceReglement) l->hide();
        for (const auto& [avant, apres] : textes)
            if (l->text() == QString::fromUtf8(avant)) {
                l->setText(QString::fromUtf8(apres));
                l->setAccessibleName(QString::fromUtf8(apres));
                if (l->text() == QStringLiteral("Total commande")) l->setObjectName(QStringLiteral("Etiq_TotalCommande"));
            }
    }
    DateFacturation->setAccessibleName(QStringLiteral("Date"));
    ModeReglement->setAccessibleName(QStringLiteral("Règlement"));
    LeTypePiece->setAccessibleName(QStringLiteral("Type commande"));
    TotalFacture->setAccessibleName(QStringLiteral("Total commande"));
    SoldeAvantFacture->setAccessibleName(QStringLiteral("Solde client sans les acomptes sur cette commande"));
    EcheanceReglement->hide();
    Dupliquer->hide();
    Contrepasser->hide();
    Onglet->setTabText(1, QStringLiteral("Comman&de"));
    Onglet->setAccessibleName(QStringLiteral("Client et commande"));
    ListeLignes->setAccessibleName(QStringLiteral("Lignes de la commande"));
}

// Builds the document's own boxes, the line grid and the row commands, and connects the grid's
// signals to them. The grid is the working copy of the lines: the editors write into it and
// lignesGrille reads it back.
QWidget* GestionFactures::construireOngletFacture()
{
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    auto* h = new QHBoxLayout;
    LeTypePiece = combo(page, "LeTypePiece", 22, true);
    DateFacturation = ChampSaisie(page, "DateFacturation", 10, false);
    EcheanceReglement = ChampSaisie(page, "EcheanceReglement", 10, false);
    ModeReglement = combo(page, "ModeReglement", 12, false);
    h->addWidget(etiquette(page, QStringLiteral("Type facture"), LeTypePiece));
    h->addWidget(LeTypePiece, 2);
    h->addWidget(etiquette(page, QStringLiteral("Date facturation"), DateFacturation));
    h->addWidget(DateFacturation);
    h->addWidget(etiquette(page, QStringLiteral("Echeance"), EcheanceReglement));
    h->addWidget(EcheanceReglement);
    h->addWidget(etiquette(page, QStringLiteral("Mode règlt"), ModeReglement));
    h->addWidget(ModeReglement, 1);
    v->addLayout(h);

    ListeLignes = new Grille(page);
    ListeLignes->setObjectName(QStringLiteral("ListeLignes"));
    ListeLignes->setAccessibleName(QStringLiteral("Lignes de la facture"));
    // The keys typed in the grid are commands here, minus to insert and full stop to delete, so
    // the grid's own keyboard search is turned off. With Tab navigation off, Tab leaves the grid
    // instead of walking through its cells.
    ListeLignes->DefinirRechercheAuClavier(false);
    ListeLignes->setTabKeyNavigation(false);
    ListeLignes->DefinirEntete(QStringLiteral("Code art.\tLibellé\tQuantité\tRéduc.\tPU TTC\tTTC\tg\tTVA\tCompte G\tCompte A"));
    // The heading names the ten columns of the invoice; the grid is then given an eleventh, masked
    // at once, where each row carries its failed lookup.
    ListeLignes->DefinirNombreColonnes(kColNonLue);
    ListeLignes->MasquerColonne(kColNonLue);
    ListeLignes->DefinirCouleurFondColonne(kColCode, kCouleurCode);
    for (int c : {kColQuantite, kColRemise, kColPrix, kColMontant, kColPoids}) ListeLignes->DefinirAlignementColonne(c, Qt::AlignRight);
    v->addWidget(ListeLignes, 1);

    auto* b = new QHBoxLayout;
    AjouterLigne = BoutonSaisie(page, "AjouterLigne", QStringLiteral("Ajouter (+)"));
    Inserer = BoutonSaisie(page, "Inserer", QStringLiteral("Insérer"));
    Supprimer = BoutonSaisie(page, "Supprimer", QStringLiteral("&Supprimer"));
    InfoComptable[1] = new QLabel(page);
    InfoComptable[1]->setObjectName(QStringLiteral("InfoComptable1"));
    InfoComptable[1]->setStyleSheet(kFondInfo);
    InfoComptable[1]->setAccessibleName(QStringLiteral("Information comptable de la ligne"));
    MasseFacture = new QLabel(page);
    MasseFacture->setObjectName(QStringLiteral("MasseFacture"));
    MasseFacture->setAccessibleName(QStringLiteral("Poids (g)"));
    for (QPushButton* p : {AjouterLigne, Inserer, Supprimer}) b->addWidget(p);
    b->addWidget(InfoComptable[1], 1);
    b->addWidget(etiquette(page, QStringLiteral("Poids (g) :"), nullptr));
    b->addWidget(MasseFacture);
    v->addLayout(b);

    connect(AjouterLigne, &QPushButton::clicked, this, &GestionFactures::clicAjouterLigne);
    connect(Inserer, &QPushButton::clicked, this, &GestionFactures::clicInserer);
    connect(Supprimer, &QPushButton::clicked, this, &GestionFactures::clicSupprimer);
    connect(LeTypePiece, &QComboBox::editTextChanged, this, [] {});
    // A selected row is copied into the hidden editors straight away, so they are ready when
    // EditerLigne shows them. A number below 1 means no row.
    connect(ListeLignes, &Grille::ligneSelectionneeChangee, this, [this](int r) {
        if (r >= 1) chargerLigneDansEditeurs();
    });
    // The column last clicked is remembered, and a double click, the space bar or the menu opens
    // the editor of that column. MasquerEditeursLigne puts it back to the first one.
    connect(ListeLignes, &Grille::clicCellule, this, [this](int c, int) { m_colonneAEditer = c; });
    connect(ListeLignes, &Grille::doubleClicLigne, this, [this](int) { EditerLigne(m_colonneAEditer); });
    connect(ListeLignes, &Grille::toucheLigne, this, [this](int touche, int) {
        if (touche == Qt::Key_Space) EditerLigne(m_colonneAEditer);
        else if (touche == Qt::Key_Insert) clicInserer();
        else if (touche == Qt::Key_Delete) clicSupprimer();
    });
    connect(ListeLignes, &Grille::frappe, this, [this](QChar c) {
        if (c == QLatin1Char('-')) clicInserer();
        else if (c == QLatin1Char('.')) clicSupprimer();
    });
    // The editors are placed once, over cells measured at that moment. When the layout of the grid
    // changes they would float over the wrong cells, so they are hidden.
    connect(ListeLignes, &Grille::dispositionChangee, this, [this] { MasquerEditeursLigne(); });
    connect(ListeLignes, &Grille::boutonSouris, this, [this](Qt::MouseButton b, int, int, QPoint p) {
        if (b == Qt::RightButton) menuLignes(p);
    });
    return page;
}

void GestionFactures::construireEditeurs()
{
    // There is one set of editors for the whole grid, not one per row. As children of the grid
    // they use its coordinates, and placerEditeurs moves them over the selected row.
    QWidget* p = ListeLignes;
    CodeArticle = combo(p, "CodeArticle", 8, true);
    CodeArticle->setAccessibleName(QStringLiteral("Code art."));
    InterroArticle = loupe(p, "InterroArticle", QStringLiteral("Rechercher un article"));
    DesignationArticle = ChampSaisie(p, "DesignationArticle", 40, false);
    DesignationArticle->setAccessibleName(QStringLiteral("Libellé"));
    Quantite = ChampSaisie(p, "Quantite", 12, false);
    Quantite->setAccessibleName(QStringLiteral("Quantité"));
    Reduction = ChampSaisie(p, "Reduction", 8, false);
    Reduction->setAccessibleName(QStringLiteral("Réduc."));
    PU_TTC = ChampSaisie(p, "PU_TTC", 12, false);
    PU_TTC->setAccessibleName(QStringLiteral("PU TTC"));
    PreparerChampMontant(PU_TTC, "#####0.00");
    Le_TTC = ChampSaisie(p, "Le_TTC", 12, false);
    // The line amount is worked out from quantity, discount and price, so its box is read-only and
    // the focus skips it.
    Le_TTC->setReadOnly(true);
    Le_TTC->setFocusPolicy(Qt::NoFocus);
    Le_TTC->setAccessibleName(QStringLiteral("TTC"));
    PoidsUnitaire = ChampSaisie(p, "PoidsUnitaire", 6, false);
    PoidsUnitaire->setAccessibleName(QStringLiteral("g"));
    // Whole grams, as the cell shows them; quantity and discount take amount characters.
    PoidsUnitaire->setValidator(new FiltreSaisie(FiltrerChiffres, PoidsUnitaire));
    for (QLineEdit* z : {Quantite, Reduction}) z->setValidator(new FiltreSaisie(FiltrerMontant, z));
    CodeTVA = new QComboBox(p);
    CodeTVA->setObjectName(QStringLiteral("CodeTVA"));
    CodeTVA->setAccessibleName(QStringLiteral("TVA"));
    for (const std::string& t : TextesCodesTVA(m_ctx)) CodeTVA->addItem(q(t));
    CompteGLigne = ChampSaisie(p, "CompteGLigne", 8, true);
    CompteGLigne->setAccessibleName(QStringLiteral("Compte G"));
    InterroCompteGLigne = loupe(p, "InterroCompteGLigne", QStringLiteral("Rechercher un compte général"));
    LeCompteA = ChampSaisie(p, "LeCompteA", 3, true);
    LeCompteA->setAccessibleName(QStringLiteral("Compte A"));
    InterroCompteA = loupe(p, "InterroCompteA", QStringLiteral("Rechercher un compte analytique"));
    // The list that EditerLigne shows and MasquerEditeursLigne hides. An editor left out of it
    // would be placed over the row but not shown, or stay visible when the others go.
    m_editeurs = {CodeArticle, InterroArticle, DesignationArticle, Quantite, Reduction, PU_TTC, Le_TTC,
                  PoidsUnitaire, CodeTVA, CompteGLigne, InterroCompteGLigne, LeCompteA, InterroCompteA};
    for (QWidget* w : m_editeurs) w->hide();

    connect(CodeArticle, &QComboBox::editTextChanged, this, [this] { changerCodeArticle(); });
    connect(CodeArticle, &QComboBox::activated, this, [this] { quitterCodeArticle(); });
    // From here on, a change in an editor goes to the matching cell of the selected row at once;
    // there is no separate step to confirm a row. While a row is being loaded, m_chargementLigne
    // stops these writes.
    connect(DesignationArticle, &QLineEdit::textChanged, this, [this](const QString& t) { ecrireCellule(kColDesignation, t); });
    connect(Quantite, &QLineEdit::textChanged, this, [this] { editeurNumerique(Quantite, kColQuantite); });
    connect(Reduction, &QLineEdit::textChanged, this, [this] { editeurNumerique(Reduction, kColRemise); });
    connect(PU_TTC, &QLineEdit::textChanged, this, [this] { editeurNumerique(PU_TTC, kColPrix); });
    connect(PoidsUnitaire, &QLineEdit::textChanged, this, [this] { editeurNumerique(PoidsUnitaire, kColPoids); });
    connect(CodeTVA, &QComboBox::currentTextChanged, this, [this](const QString& t) { ecrireCellule(kColTVA, t); });
    // The label is a help to the user and the cell is the data: a lookup that fails empties the
    // label, but the cell still takes the text as typed.
    connect(CompteGLigne, &QLineEdit::textChanged, this, [this](const QString& t) {
        CompteGSaisi lu;
        InfoComptable[1]->setText(lireAuChangement(this, m_ctx, [&] { return LireCompteGSaisi(m_ctx, s(t), lu); })
                                      ? q(lu.texte)
                                      : QString());
        ecrireCellule(kColCompteG, t);
    });
    connect(LeCompteA, &QLineEdit::textChanged, this, [this](const QString& t) {
        CompteASaisi lu;
        InfoComptable[1]->setText(lireAuChangement(this, m_ctx, [&] { return LireCompteASaisi(m_ctx, s(t), lu); })
                                      ? q(lu.libelle)
                                      : QString());
        ecrireCellule(kColCompteA, t);
    });
    connect(InterroArticle, &QToolButton::clicked, this, [this] {
        // A choice made in the search window counts as leaving the code, so the article's price,
        // wording and accounts are loaded without waiting for the focus to move.
        if (RechercherPourChamp(m_ctx, CodeArticle->lineEdit(), 120, 32)) quitterCodeArticle();
    });
    connect(InterroCompteGLigne, &QToolButton::clicked, this, [this] { RechercherPourChamp(m_ctx, CompteGLigne, 113, 5); });
    connect(InterroCompteA, &QToolButton::clicked, this, [this] { RechercherPourChamp(m_ctx, LeCompteA, 114, 0); });
}

void GestionFactures::RemplirListesPiece()
{
    // A list that cannot be read is said and offers nothing: the codes can
    // still be typed.
    std::vector<std::string> codes;
    if (!appelerNoyau(this, m_ctx, [&] { return CodesClients(m_ctx, false, codes); })) codes.clear();
    {
        // Signals are blocked while the list is rebuilt: clearing an editable combo box or adding
        // its first item changes its text, and changerCodeClient would run a lookup for a code
        // that nobody typed.
        const QSignalBlocker bloque(CodeClient);
        CodeClient->clear();
        for (const std::string& c : codes) CodeClient->addItem(q(c));
    }
    if (!appelerNoyau(this, m_ctx, [&] { return RemplirCodesArticles(m_ctx, false, codes); })) codes.clear();
    {
        // Same precaution as for the customers: the first code added becomes the text of the box,
        // and changerCodeArticle would look it up and could write it into the current row.
        const QSignalBlocker bloque(CodeArticle);
        CodeArticle->clear();
        for (const std::string& c : codes) CodeArticle->addItem(q(c));
    }
    ModeReglement->clear();
    for (const Enr_ModeReglement& m : m_ctx.DossierCommercialCourant.ModesReglement) ModeReglement->addItem(q(droiteSansBlancs(m.Libelle)));
    // Fills a combo box from a list file, leaving out the blank elements and the trailing blanks.
    // closeEvent writes these boxes back to the same files, so the choice of file by genre has to
    // be the same in both places.
    const auto liste = [&](QComboBox* c, int fichier) {
        std::vector<std::string> elements;
        if (!appelerNoyau(this, m_ctx, [&] { return LireListe(m_ctx, fichier, elements); })) elements.clear();
        for (const std::string& e : elements)
            if (!droiteSansBlancs(e).empty()) c->addItem(q(droiteSansBlancs(e)));
    };
    liste(LeTypeClient, Fic_TypesClients);
    liste(LeTypePiece, m_genre == GenrePiece::Commande ? Fic_TypesCommandes : Fic_TypesFactures);
    liste(Qualite, Fic_Qualites);
}

// ---- modes ----

void GestionFactures::ReinitialiserFenetre()
{
    // Goes back to browse mode with empty boxes. The failed customer lookup is forgotten first,
    // for it belonged to the document being left; those of the rows go with the rows.
    // NumeroFacture is not emptied here: callers that want it blank clear it themselves.
    m_clientNonLu.oublier();
    // An empty document empties the boxes and m_saisie together, so no record number or account
    // index of the previous document is left for the next save.
    AfficherSaisie(SaisieFacture{});
    ListeLignes->Vider();
    MasquerEditeursLigne();
    Inserer->setEnabled(false);
    Supprimer->setEnabled(false);
    // The information labels are cleared after the boxes, because emptying the boxes sends change
    // signals that write into these same labels.
    InfoComptable[0]->clear();
    InfoComptable[1]->clear();
    for (QLabel* l : {MasseFacture, TotalFacture, Regle, SoldeAvantFacture}) l->clear();
    // Disables the content of both tabs. Onglet itself and its tab bar stay enabled, so that while
    // browsing the user can still turn from one tab to the other to look at a document.
    for (QWidget* w : Onglet->findChildren<QWidget*>())
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QTabBar*>(w) && w != Onglet->widget(0) && w != Onglet->widget(1))
            w->setEnabled(false);
    Onglet->setCurrentIndex(0);
    OngletCoordonnees->setCurrentIndex(0);
    for (QWidget* w : std::initializer_list<QWidget*>{CodeClient, InterroClient, Valider, Abandonner, AjouterLigne})
        w->setEnabled(false);
    // The fiscal year counts as open while its validation date differs from its last day. Once the
    // two are equal, nothing that creates an invoice is offered, neither adding, crediting nor
    // duplicating; Modifier remains.
    const bool ouvert = m_ctx.ExerciceCourant.DateFin != m_ctx.ExerciceCourant.DateValidation;
    NumeroFacture->setEnabled(true);
    Modifier->setEnabled(true);
    Quitter->setEnabled(true);
    for (QPushButton* b : {AjouterFacture, Contrepasser, Dupliquer}) b->setEnabled(ouvert);
    // Orders are added whatever the state of the fiscal year.
    if (m_genre == GenrePiece::Commande) AjouterFacture->setEnabled(true);
    Valider->setDefault(false);
    // The entry is ended last, and once: the flag goes down with it, so a second reset in browse
    // mode does not end an entry that this window did not start.
    if (m_enSaisie) {
        TerminerSaisie(m_ctx, kSaisieDocument);
        m_enSaisie = false;
    }
}

void GestionFactures::PasserEnSaisie()
{
    // Opens the entry for the document already in m_saisie and in the grid. Callers must have put
    // both in place before, since the tests below read the document's number and the count of rows
    // to decide what may be changed.
    DebuterSaisie(m_ctx, kSaisieDocument);
    m_enSaisie = true;
    // A new document is numbered one past those stored. With 41 documents, number 42 is a new one
    // and 17 an existing one. clicSupprimer and clicValider make the same test, so the three must
    // stay alike.
    const bool nouvelle = m_saisie.numero == NombrePieces(m_ctx, m_genre) + 1;
    const bool sansLigne = ListeLignes->NombreLignes() == 0;
    // Everything in the tabs is enabled first, then the exceptions are taken back. In the other
    // order this loop would open the locked boxes again.
    for (QWidget* w : Onglet->findChildren<QWidget*>()) w->setEnabled(true);
    // Account and sector can be typed on a new document only; on an existing one they stay as they
    // were saved.
    for (QWidget* w : std::initializer_list<QWidget*>{CompteGClient, LeSecteur, InterroCompteGClient, InterroSecteur})
        w->setEnabled(nouvelle);
    // The category is locked as soon as there is a line, because article prices are taken for the
    // category chosen (afficherArticle): changed later, it would no longer agree with the prices
    // already in the grid.
    CategorieClient->setEnabled(sansLigne);
    CodeClient->setEnabled(sansLigne && nouvelle);
    InterroClient->setEnabled(sansLigne && nouvelle);
    Inserer->setEnabled(false);
    Supprimer->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{Valider, Abandonner, AjouterLigne}) w->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{NumeroFacture, Modifier, AjouterFacture, Contrepasser, Dupliquer, Quitter})
        w->setEnabled(false);
    Valider->setDefault(true);
    // A disabled box cannot take the focus, so on an existing document or a copy with lines it
    // goes to the customer type. Focus on the code also disables Valider until the code is left.
    if (CodeClient->isEnabled()) CodeClient->setFocus();
    else LeTypeClient->setFocus();
}

// ---- controls <-> invoice ----

void GestionFactures::AfficherSaisie(const SaisieFacture& f)
{
    // The header goes first, since afficherEntete replaces the whole of m_saisie; then the grid is
    // rebuilt with its display suspended. A row goes in as its cells joined by tabs, in column
    // order. The hidden column receives nothing, so a loaded row starts without a failed lookup.
    afficherEntete(f);
    ListeLignes->SuspendreAffichage();
    ListeLignes->Vider();
    for (const LigneFacture& l : f.lignes) {
        QStringList cellules;
        for (const std::string& c : l.cellules) cellules << q(c);
        ListeLignes->AjouterLigne(cellules.join(QLatin1Char('\t')));
    }
    ListeLignes->ReprendreAffichage();
}

// Every box but the line grid.
void GestionFactures::afficherEntete(const SaisieFacture& f)
{
    m_saisie = f;
    // The code is put in place without its signal: changerCodeClient would look it up again, bring
    // the first tab forward and overwrite the customer number that f already carries.
    const QSignalBlocker bloqueCode(CodeClient);
    CodeClient->setEditText(q(f.codeClient));
    LeTypeClient->setEditText(q(f.typeClient));
    CategorieClient->setCurrentIndex(f.categorie);
    CodePays->setText(q(f.codePays));
    TVAIntracommunautaire->setText(q(f.numeroTVA));
    for (std::size_t k = 0; k < 3; ++k) Telephone[k]->setText(q(f.telephones[k]));
    Autres[0]->setText(q(f.courriel));
    for (std::size_t k = 0; k < 3; ++k) Autres[k + 1]->setText(q(f.autres[k]));
    CompteGClient->setText(q(f.compteGClient));
    LeSecteur->setText(q(f.secteur));
    LeJournal->setText(q(f.journal));
    Civilite->setText(q(f.civilite));
    NomClient->setText(q(f.nom));
    Adresse1->setText(q(f.adresse1));
    Adresse2->setText(q(f.adresse2));
    Adresse3->setText(q(f.adresse3));
    CiviliteLivraison->setText(q(f.civiliteLivraison));
    NomClientLivraison->setText(q(f.nomLivraison));
    Adresse1Livraison->setText(q(f.adresse1Livraison));
    Adresse2Livraison->setText(q(f.adresse2Livraison));
    Adresse3Livraison->setText(q(f.adresse3Livraison));
    SousTVA->setChecked(f.sousTVA);
    Qualite->setEditText(q(f.qualite));
    DateIni->setText(q(f.dateIni));
    DateFin->setText(q(f.dateFin));
    LeTypePiece->setEditText(q(f.typePiece));
    DateFacturation->setText(q(f.dateFacturation));
    EcheanceReglement->setText(q(f.echeance));
    ModeReglement->setEditText(q(f.modeReglement));
    // The header is set a second time on purpose. Filling the account, sector and journal boxes
    // has run their change handlers, which put into m_saisie.entete the indexes they looked up.
    // The document's own indexes must win, or merely showing an old document could change them.
    m_saisie.entete = f.entete;
}

std::vector<LigneFacture> GestionFactures::lignesGrille() const
{
    // The cells are the current lines. The lines held in m_saisie date from the last display, and
    // LireSaisie replaces them with these. Rows and columns are counted from 1, and the loop stops
    // before the hidden column.
    std::vector<LigneFacture> lignes;
    for (int r = 1; r <= ListeLignes->NombreLignes(); ++r) {
        LigneFacture l;
        for (int c = 1; c <= kNombreColonnesFacture; ++c) l.cellule(c) = s(ListeLignes->Texte(c, r));
        lignes.push_back(l);
    }
    return lignes;
}

SaisieFacture GestionFactures::LireSaisie() const
{
    // Starts from m_saisie so that what has no box is carried to the save: the document's number,
    // the accounting entry it belongs to, and the header with its customer number, indexes and
    // total. The boxes are then read over it. Anything computed outside the boxes must therefore
    // be put in m_saisie beforehand, as CalculerTotalPiece does for the total.
    SaisieFacture f = m_saisie;
    f.genre = m_genre;
    f.codeClient = s(CodeClient->currentText());
    f.typeClient = texteCombo(LeTypeClient);
    f.categorie = CategorieClient->currentIndex();
    f.codePays = s(CodePays->text());
    f.numeroTVA = s(TVAIntracommunautaire->text());
    for (std::size_t k = 0; k < 3; ++k) f.telephones[k] = s(Telephone[k]->text());
    f.courriel = s(Autres[0]->text());
    for (std::size_t k = 0; k < 3; ++k) f.autres[k] = s(Autres[k + 1]->text());
    f.compteGClient = s(CompteGClient->text());
    f.secteur = s(LeSecteur->text());
    f.journal = s(LeJournal->text());
    f.civilite = s(Civilite->text());
    f.nom = s(NomClient->text());
    f.adresse1 = s(Adresse1->text());
    f.adresse2 = s(Adresse2->text());
    f.adresse3 = s(Adresse3->text());
    f.civiliteLivraison = s(CiviliteLivraison->text());
    f.nomLivraison = s(NomClientLivraison->text());
    f.adresse1Livraison = s(Adresse1Livraison->text());
    f.adresse2Livraison = s(Adresse2Livraison->text());
    f.adresse3Livraison = s(Adresse3Livraison->text());
    f.sousTVA = SousTVA->isChecked();
    f.qualite = texteCombo(Qualite);
    f.dateIni = s(DateIni->text());
    f.dateFin = s(DateFin->text());
    f.typePiece = texteCombo(LeTypePiece);
    f.dateFacturation = s(DateFacturation->text());
    // An order keeps in its due-date field the date proposed for new orders.
    f.echeance = m_genre == GenrePiece::Commande ? m_dateProposee : s(EcheanceReglement->text());
    f.modeReglement = texteCombo(ModeReglement);
    f.lignes = lignesGrille();
    return f;
}

// The customer's fields into the boxes. Its account goes into a box saved
// with the invoice: a chart that cannot be read is said and nothing is shown
// (false), the boxes keep what they held. The line grid is left as it is.
bool GestionFactures::afficherClient(const Enr_Client& c)
{
    // The customer is laid over a copy of the current entry, so the fields that do not come from
    // the customer keep what was typed. If the account cannot be read the copy is dropped, and
    // neither boxes nor m_saisie have changed.
    SaisieFacture f = LireSaisie();
    if (!lireParNoyau(this, m_ctx, [&] {
            AfficherClientFacture(m_ctx, f, c);
            return Resultat{};
        }))
        return false;
    // The customer number stays the one the caller has put in m_saisie, whatever filling f has
    // done to it. This is what lets a customer taken from another dossier be shown while the
    // number remains 0.
    f.entete.Client = m_saisie.entete.Client;
    afficherEntete(f);
    // The leading :: is needed: inside the class, the label of the same name hides the free
    // function that works out the balance.
    SoldeAvantFacture->setText(q(TexteMontantDevise(m_ctx, ::SoldeAvantFacture(f), "#,###,##0.00")));
    return true;
}

// ---- customer ----

void GestionFactures::changerCodeClient()
{
    // The code is held in capitals and at most six characters. When the text has to be corrected,
    // setEditText brings this handler back with the corrected text, and the present call stops:
    // "abc" returns as "ABC" and is looked up once.
    const QString code = CodeClient->currentText().toUpper().left(6);
    if (code != CodeClient->currentText()) {
        CodeClient->setEditText(code);
        return;
    }
    Onglet->setCurrentIndex(0);
    // Another code: a failure kept for the one before ends. A lookup that
    // cannot be read is said and kept: the save looks the code up again
    // before anything is written.
    m_clientNonLu.suivre(code);
    int16_t n = 0;
    if (!appelerNoyau(this, m_ctx, [&] { return TrouverClient(m_ctx, s(code), n); }))
        m_clientNonLu.noter(code, Recherche::Code);
    m_saisie.entete.Client = n;
    // Number 0 means that no customer has this code: there is no history to open, so the link is
    // disabled and loses its hand cursor.
    const bool connu = n != 0;
    Label_historique->setEnabled(connu);
    Label_historique->setCursor(connu ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Leaving the customer code: the customer of a known code is shown. A code
// that no customer of this dossier has is a new customer's, unless its star
// lookup failed: leaving the code does not answer that one, which Valider
// makes again.
void GestionFactures::quitterCodeClient()
{
    // Valider was disabled when the code took the focus and is given back here, in entry mode
    // only. The balance is cleared first because it belonged to the customer shown before;
    // afficherClient writes the new one.
    Valider->setEnabled(m_enSaisie);
    SoldeAvantFacture->clear();
    const QString code = CodeClient->currentText();
    int16_t n = 0;
    if (!chercherClient(s(code), n)) {
        m_clientNonLu.noter(code, Recherche::Code);
        return;
    }
    m_saisie.entete.Client = n;
    // With no customer of that code the boxes are left alone, so the details already typed for a
    // new customer are not wiped out each time the focus passes through the code.
    if (n == 0) m_clientNonLu.lever(code, Recherche::Code);
    // Shown, the customer is what the star lookup would have shown too.
    else if (lireClient(n)) m_clientNonLu.lever(code, Recherche::Etoile);
    else m_clientNonLu.noter(code, Recherche::Code);
}

// The customer of a code, looked up: a lookup that cannot be read is said
// (false), for the code may name a customer that the boxes do not show.
bool GestionFactures::chercherClient(const std::string& code, int16_t& numero)
{
    return appelerNoyau(this, m_ctx, [&] { return TrouverClient(m_ctx, code, numero); });
}

// The customer of record `numero` into the boxes: one whose record, or whose
// account, cannot be read is said, and nothing of it is shown (false).
bool GestionFactures::lireClient(int16_t numero)
{
    Enr_Client c;
    // The && stops at a failed read, so afficherClient does not receive a record that was not
    // read.
    return appelerNoyau(this, m_ctx, [&] { return LireClient(m_ctx, numero, c); }) && afficherClient(c);
}

void GestionFactures::etoileClient()
{
    // A blank code has nothing to search for, and no failure is recorded for it.
    const QString code = CodeClient->currentText();
    if (droiteSansBlancs(s(code)).empty()) return;
    // True also covers a code found nowhere: the search was carried through, so the failure kept
    // for it is lifted. Only a failed read leaves it to be made again.
    if (chercherClientEtoile(s(code))) m_clientNonLu.lever(code, Recherche::Etoile);
    else m_clientNonLu.noter(code, Recherche::Etoile);
}

// The star lookup of a customer code: its customer in this dossier, else the
// first customer of that code in another commercial dossier, shown for a new
// customer of this one. False when a read failed on the way: said, and the
// boxes keep what they held.
bool GestionFactures::chercherClientEtoile(const std::string& code)
{
    int16_t n = 0;
    if (!chercherClient(code, n)) return false;
    m_saisie.entete.Client = n;
    if (n != 0) return lireClient(n);
    Enr_Client c;
    bool trouve = false;
    if (!appelerNoyau(this, m_ctx, [&] { return ChercherClientAutresDossiers(m_ctx, code, c, trouve); })) return false;
    if (!trouve) return true;
    // The balance in the other dossier says nothing about this one, so it is set to zero before
    // afficherClient works out and shows the customer's figures.
    c.Solde = 0.0;
    if (!afficherClient(c)) return false;
    // The customer was found elsewhere and has no record here: number 0 keeps it a new customer
    // for the save. The balance that afficherClient has just written is cleared again, for a new
    // customer has none.
    m_saisie.entete.Client = 0;
    SoldeAvantFacture->clear();
    return true;
}

void GestionFactures::changerCompteClient(bool silencieux)
{
    // A chart that cannot be read is said (only noted as the box takes the
    // focus): no account is kept, and the save looks the box up again.
    CompteGSaisi lu;
    // The silent form comes from the focus handler, where the text has not changed and the call
    // serves to bring the account's wording back into the shared label.
    const auto lire = [&] { return LireCompteGSaisi(m_ctx, s(CompteGClient->text()), lu); };
    // After a failure lu is replaced by an empty one, so that the index kept in the header and the
    // label agree, whatever the read had begun to fill in.
    if (!lireAuChangement(this, m_ctx, lire, !silencieux)) lu = CompteGSaisi{};
    m_saisie.entete.CompteG = lu.index;
    InfoComptable[0]->setText(q(lu.texte));
}

// ---- lines ----

void GestionFactures::ecrireCellule(int colonne, const QString& texte)
{
    // Writes into the selected row, or does nothing when there is none. Writes are refused while a
    // row is being loaded: the editors may then hold something else than the cell. A VAT code
    // missing from the list, for example, shows as the first of the list, and would be replaced by
    // it in the row just because it was selected.
    const int r = ListeLignes->LigneSelectionnee();
    if (r < 1 || m_chargementLigne) return;
    ListeLignes->DefinirTexte(colonne, r, texte);
}

void GestionFactures::chargerLigneDansEditeurs()
{
    // Copies the selected row into the editors. From the moment m_chargementLigne is raised until
    // it is lowered, the change signals neither write cells nor compute amounts, and the article
    // is not looked up, so selecting a row does not alter it. A return added in between would have
    // to lower the flag.
    const int r = ListeLignes->LigneSelectionnee();
    if (r < 1) return;
    MasquerEditeursLigne();
    m_chargementLigne = true;
    CodeArticle->setEditText(ListeLignes->Texte(kColCode, r));
    DesignationArticle->setText(ListeLignes->Texte(kColDesignation, r));
    Quantite->setText(ListeLignes->Texte(kColQuantite, r));
    // The cell shows the discount with a percent sign, the editor without: "10%" gives "10". A
    // cell without the sign is taken whole.
    Reduction->setText(ListeLignes->Texte(kColRemise, r).chopped(ListeLignes->Texte(kColRemise, r).endsWith(QLatin1Char('%')) ? 1 : 0));
    PU_TTC->setText(ListeLignes->Texte(kColPrix, r));
    PoidsUnitaire->setText(ListeLignes->Texte(kColPoids, r));
    // findText gives -1 for a code that is not in the list, and the first entry is then shown; the
    // cell keeps its own text because the loading flag is up.
    CodeTVA->setCurrentIndex(std::max(0, CodeTVA->findText(ListeLignes->Texte(kColTVA, r))));
    {
        // The line's accounts are looked up as their boxes fill: a chart that cannot be read is said once.
        VeilleLectures veille(m_ctx);
        CompteGLigne->setText(ListeLignes->Texte(kColCompteG, r));
        LeCompteA->setText(ListeLignes->Texte(kColCompteA, r));
        if (Resultat e = veille.echec()) AfficherErreur(this, m_ctx, *e);
    }
    m_chargementLigne = false;
    // The amount is the one the cell holds, not a new calculation, so looking at an old line
    // cannot change its figure.
    Le_TTC->setText(ListeLignes->Texte(kColMontant, r));
    Supprimer->setEnabled(true);
    Inserer->setEnabled(true);
}

void GestionFactures::editeurNumerique(QLineEdit* editeur, int colonne)
{
    // Common handler of the four numeric editors: the text is turned into a value, the value into
    // the cell's wording, and the amount is computed again. The editor keeps what was typed while
    // the cell shows the formatted value. The last branch takes the weight, the remaining column.
    if (m_chargementLigne) return;
    const std::string texte = s(editeur->text());
    ValeurEditeur v;
    QString cellule;
    if (colonne == kColQuantite) {
        v = QuantiteEditee(texte);
        cellule = q(TexteQuantite(v.valeur));
    } else if (colonne == kColRemise) {
        v = RemiseEditee(texte);
        cellule = q(TexteRemise(v.valeur));
    } else if (colonne == kColPrix) {
        v = PrixEdite(texte);
        cellule = q(TextePrix(v.valeur));
    } else {
        v = PoidsEdite(texte);
        cellule = q(TextePoids(v.valeur));
    }
    // The minus sign alone, or a sign being typed, waits for the digits.
    if (v.remiseAZero && (texte == "-" || texte == "+" || texte.empty())) v.remiseAZero = texte.empty();
    if (v.remiseAZero) {
        // The 0 is put in with signals blocked, because the value has already been worked out and
        // the cell is written just below; otherwise this handler would call itself.
        const QSignalBlocker bloque(editeur);
        editeur->setText(QStringLiteral("0"));
        editeur->selectAll();
    }
    ecrireCellule(colonne, cellule);
    // The weight plays no part in the line amount but takes this path as well, since it is
    // CalculerTotalPiece, at the end of the calculation, that refreshes the total weight.
    CalculerMontantLigne();
}

void GestionFactures::CalculerMontantLigne()
{
    // Computes from the three editors, not from the cells, so they must hold the selected row.
    // Nothing is computed while a row is being loaded, nor again from inside the correction made
    // below.
    if (m_calculSuspendu || m_chargementLigne) return;
    const int r = ListeLignes->LigneSelectionnee();
    if (r < 1) return;
    const MontantLigneCalcule m = ::CalculerMontantLigne(QuantiteEditee(s(Quantite->text())).valeur,
                                                  RemiseEditee(s(Reduction->text())).valeur,
                                                  PrixEdite(s(PU_TTC->text())).valeur);
    if (m.tropGrand) {
        AfficherMessage(this, m_ctx, kMsgMontantLigneTropGrand);
        // Setting the quantity to 0 goes through editeurNumerique, which writes the cell and calls
        // this method again. The flag lets the cell be written but stops the nested calculation,
        // so the rest runs once.
        m_calculSuspendu = true;
        Quantite->setText(QStringLiteral("0"));
        m_calculSuspendu = false;
        Quantite->selectAll();
    }
    Le_TTC->setText(q(TexteMontantLigne(m.montant)));
    ecrireCellule(kColMontant, Le_TTC->text());
    CalculerTotalPiece();
}

void GestionFactures::CalculerTotalPiece()
{
    // The total is taken afresh from the whole grid, not adjusted by differences, so it must be
    // called after any change or removal of a line. It is stored in m_saisie as well as shown,
    // because that is where LireSaisie finds the total to save.
    const std::vector<LigneFacture> lignes = lignesGrille();
    m_saisie.entete.TotalTTC = ::CalculerTotalPiece(lignes);
    TotalFacture->setText(q(TexteMontantDevise(m_ctx, m_saisie.entete.TotalTTC, "#,###,##0.00")));
    MasseFacture->setText(q(FormaterNombre(::MasseFacture(lignes), "###,##0")));
}

void GestionFactures::changerCodeArticle()
{
    // Same correction as for the customer code, here in capitals and at most eight characters: the
    // corrected text brings the handler back, and this call stops before any lookup.
    const QString code = CodeArticle->currentText().toUpper().left(8);
    if (code != CodeArticle->currentText()) {
        CodeArticle->setEditText(code);
        return;
    }
    // Tab stops at the wording by default, since a code that no article has needs one to be typed.
    // For a known article, the click-only policy set below lets Tab pass over it to the quantity.
    DesignationArticle->setFocusPolicy(Qt::StrongFocus);
    if (!m_chargementLigne) {
        // Another code on the row: a failure kept for the one before ends.
        if (const int r = ListeLignes->LigneSelectionnee(); r >= 1) {
            CodeNonLu nonLue = ligneNonLue(r);
            nonLue.suivre(code);
            garderLigneNonLue(r, nonLue);
        }
        int16_t n = 0;
        // The article is read into m_article while the code is being typed, but nothing of it goes
        // into the editors yet: that waits until the code is left, in quitterCodeArticle.
        if (lireArticleDuCode(s(code), n) && n) DesignationArticle->setFocusPolicy(Qt::ClickFocus);
    }
    ecrireCellule(kColCode, code);
}

// Leaving the article code: a known code shows its article. A code that no
// article has yet may be saved too, since the save asks whether to create
// the article (131); an empty code leaves Valider disabled. A code whose
// article could not be looked up, read or shown marks its row, which Valider
// reads again before it saves anything: the boxes hold none of the article,
// and saved they would write it over, or make it, without what was not read.
// Nor does a code that no article of this dossier has answer its star
// lookup that failed: the row stays marked for that one.
void GestionFactures::quitterCodeArticle()
{
    // Row and code are taken at the start, and the outcome is noted for them at the end. The code
    // box disabled Valider when it took the focus; this is where it comes back.
    const int r = ListeLignes->LigneSelectionnee();
    const QString code = CodeArticle->currentText();
    Valider->setEnabled(m_enSaisie && !droiteSansBlancs(s(code)).empty());
    int16_t n = 0;
    if (!lireArticleDuCode(s(code), n)) noterLigne(r, code, Recherche::Code, false);
    else if (n == 0) noterLigne(r, code, Recherche::Code, true);
    // Shown, the article is what the star lookup would have shown too.
    else if (afficherArticle()) noterLigne(r, code, Recherche::Etoile, true);
    else noterLigne(r, code, Recherche::Code, false);
}

CodeNonLu GestionFactures::ligneNonLue(int ligne) const
{
    // The mark is kept as text in a grid cell, so depuisTexte and enTexte must undo each other. A
    // row just created or loaded has an empty cell there.
    return CodeNonLu::depuisTexte(ListeLignes->Texte(kColNonLue, ligne));
}

void GestionFactures::garderLigneNonLue(int ligne, const CodeNonLu& nonLue)
{
    if (ligne >= 1 && ligne <= ListeLignes->NombreLignes()) ListeLignes->DefinirTexte(kColNonLue, ligne, nonLue.enTexte());
}

void GestionFactures::noterLigne(int ligne, const QString& code, Recherche recherche, bool lue)
{
    // With `lue` true the failure of this kind of lookup is lifted for the code, otherwise it is
    // recorded. The mark is read, changed and put back whole, so what it holds about the other
    // kind of lookup is left to CodeNonLu to keep or drop.
    if (ligne < 1) return;
    CodeNonLu nonLue = ligneNonLue(ligne);
    if (lue) nonLue.lever(code, recherche);
    else nonLue.noter(code, recherche);
    garderLigneNonLue(ligne, nonLue);
}

// The first row whose article could not be read is looked for again as it
// was (its code, or the star lookup) and shown, or its failure said again:
// true when there was one, and nothing is saved on this Valider. A failure
// kept for a code that the row no longer holds is dropped.
bool GestionFactures::relireLigneNonLue()
{
    // Stops at the first row to be read again: if several rows are marked, each click on Valider
    // deals with one, and the save happens on a click that finds none left.
    for (int r = 1; r <= ListeLignes->NombreLignes(); ++r) {
        const std::optional<Recherche> recherche = ligneNonLue(r).aRefaire(ListeLignes->Texte(kColCode, r));
        if (!recherche) {
            garderLigneNonLue(r, CodeNonLu{});
            continue;
        }
        Onglet->setCurrentIndex(1);
        // Selecting a row that is already the selected one may send no signal, so the editors are
        // loaded explicitly. The lookup below reads the code from its editor, not from the cell.
        ListeLignes->SelectionnerLigne(r);
        chargerLigneDansEditeurs();
        if (*recherche == Recherche::Etoile) etoileArticle();
        else quitterCodeArticle();
        return true;
    }
    return false;
}

// The article of a code into m_article, `numero` 0 when no article has it;
// a lookup or a record that cannot be read is said (false), never taken for
// an article to create.
bool GestionFactures::lireArticleDuCode(const std::string& code, int16_t& numero)
{
    numero = 0;
    return appelerNoyau(this, m_ctx, [&]() -> Resultat {
        // The first error ends the sequence, and an empty Resultat means success. When no article
        // has the code, m_article is not read and still holds the one before, so callers must test
        // the number before they show it.
        if (Resultat r = TrouverArticle(m_ctx, code, numero)) return r;
        return numero ? LireArticle(m_ctx, numero, m_article) : Resultat{};
    });
}

// The line editors take the article read into m_article, priced for the
// customer's category. Its accounts go into boxes saved with the line: a
// chart that cannot be read is said, and nothing is shown (false).
bool GestionFactures::afficherArticle()
{
    ArticleLigne a;
    if (!lireParNoyau(this, m_ctx, [&] {
            a = AfficherArticleLigne(m_ctx, m_article, CategorieClient->currentIndex());
            return Resultat{};
        }))
        return false;
    // Filling the editors is enough: their signals write the cells of the row and compute the
    // amount again. It starts only after AfficherArticleLigne has succeeded, so a failure does not
    // leave half an article in the row.
    PU_TTC->setText(q(a.prix));
    DesignationArticle->setText(q(a.designation));
    CodeTVA->setCurrentIndex(a.codeTVA);
    CompteGLigne->setText(q(a.compteG));
    PoidsUnitaire->setText(q(a.poids));
    LeCompteA->setText(q(a.compteA));
    return true;
}

// The star lookup of the current row's code: as a code left, an article that
// could not be looked up, read or shown marks the row, here for this lookup.
void GestionFactures::etoileArticle()
{
    const int r = ListeLignes->LigneSelectionnee();
    const QString code = CodeArticle->currentText();
    if (droiteSansBlancs(s(code)).empty()) return;
    noterLigne(r, code, Recherche::Etoile, chercherArticleEtoile(s(code)));
}

// The article of the code in this dossier, else the first article of that
// code in another commercial dossier, into the line editors; false when a
// read failed on the way (said).
bool GestionFactures::chercherArticleEtoile(const std::string& code)
{
    // This dossier is searched first, and an article found here ends the search, so one of the
    // same code elsewhere cannot take its place.
    int16_t n = 0;
    if (!lireArticleDuCode(code, n)) return false;
    if (n) return afficherArticle();
    bool trouve = false;
    // An article found nowhere counts as success: the question was answered, and the editors are
    // left as they were. False is kept for a read that failed or an article that could not be
    // shown.
    return appelerNoyau(this, m_ctx, [&] { return ChercherArticleAutresDossiers(m_ctx, code, m_article, trouve); }) &&
           (!trouve || afficherArticle());
}

void GestionFactures::DimensionnerColonnesLignes()
{
    // The nine columns other than the wording add up to 7500 and grow by the factor b, which does
    // not go below 1; the wording takes the rest, less 350. For an invoice 9615 wide, b is 1 and
    // the wording gets 9615 - 7500 - 350 = 1765. At 19230, b is 2 and it gets 3880. At 8000 it
    // would get 150 and is raised to its least width of 1500, so the columns exceed the view.
    const double w = TwipsDePixels(ListeLignes->viewport()->width());
    const double b = std::max(1.0, w / (m_genre == GenrePiece::Commande ? 9645.0 : 9615.0));
    const double largeurs[kNombreColonnesFacture] = {1500 * b, w - 7500 * b - 350, 700 * b, 700 * b, 900 * b,
                                                      900 * b,  600 * b,           600 * b, 900 * b, 700 * b};
    for (int c = 1; c <= kNombreColonnesFacture; ++c)
        ListeLignes->DefinirLargeurColonne(c, std::max(int(largeurs[c - 1]), kMinColonnes[c - 1]));
}

void GestionFactures::placerEditeurs()
{
    const int r = ListeLignes->LigneSelectionnee();
    if (r < 1) return;
    // Puts an editor over its cell. When it has a search button, a square as high as the row is
    // cut from the right end: in a cell 100 wide and 20 high starting at 0, the button covers 80
    // to 99 and the editor keeps the first 80.
    const auto placer = [&](QWidget* w, int colonne, QToolButton* bouton) {
        QRect rect = ListeLignes->RectCellule(colonne, r);
        if (bouton) {
            const int cote = rect.height();
            bouton->setGeometry(rect.right() - cote + 1, rect.top(), cote, cote);
            rect.setWidth(rect.width() - cote);
        }
        w->setGeometry(rect);
    };
    placer(CodeArticle, kColCode, InterroArticle);
    placer(DesignationArticle, kColDesignation, nullptr);
    placer(Quantite, kColQuantite, nullptr);
    placer(Reduction, kColRemise, nullptr);
    placer(PU_TTC, kColPrix, nullptr);
    placer(Le_TTC, kColMontant, nullptr);
    placer(PoidsUnitaire, kColPoids, nullptr);
    placer(CodeTVA, kColTVA, nullptr);
    placer(CompteGLigne, kColCompteG, InterroCompteGLigne);
    placer(LeCompteA, kColCompteA, InterroCompteA);
}

void GestionFactures::EditerLigne(int colonne)
{
    const int r = ListeLignes->LigneSelectionnee();
    if (r < 1 || !m_enSaisie) return;
    // The grid's methods count rows from 1, its model from 0. The row is scrolled into view first,
    // because the position of its cells is measured afterwards.
    ListeLignes->scrollTo(ListeLignes->model()->index(r - 1, 0));
    // Columns made too narrow to type in are widened again. If the first nine then no longer fit
    // in the grid, the widths are shared out afresh. Both steps come before placerEditeurs, which
    // measures the cells.
    for (int c = 1; c <= kNombreColonnesFacture; ++c)
        if (ListeLignes->LargeurColonne(c) < kMinColonnes[c - 1]) ListeLignes->DefinirLargeurColonne(c, kMinColonnes[c - 1]);
    int somme = 300;
    for (int c = 1; c <= 9; ++c) somme += ListeLignes->LargeurColonne(c);
    if (somme > TwipsDePixels(ListeLignes->width())) DimensionnerColonnesLignes();
    placerEditeurs();
    for (QWidget* w : m_editeurs) {
        // The reset to browse mode disables the editors with the rest of the tab, so they are
        // enabled as they are shown. raise keeps them above the cells they cover.
        w->setEnabled(true);
        w->show();
        w->raise();
    }
    // A column without an editor that takes the focus, such as the computed amount, leads to the
    // article code.
    QWidget* cible = colonne == kColDesignation ? static_cast<QWidget*>(DesignationArticle)
                     : colonne == kColQuantite  ? Quantite
                     : colonne == kColRemise    ? Reduction
                     : colonne == kColPrix      ? PU_TTC
                     : colonne == kColPoids     ? PoidsUnitaire
                     : colonne == kColTVA       ? static_cast<QWidget*>(CodeTVA)
                     : colonne == kColCompteG   ? CompteGLigne
                     : colonne == kColCompteA   ? LeCompteA
                                                : static_cast<QWidget*>(CodeArticle);
    cible->setFocus();
    // While a row is being edited, Enter closes the editors (eventFilter) and must not press a
    // default button, which would save the document or add a line.
    Valider->setDefault(false);
    AjouterLigne->setDefault(false);
}

void GestionFactures::MasquerEditeursLigne()
{
    // Hiding stores nothing: the cells were written as the editors changed. The remembered column
    // goes back to the first one, so a caller that wants another must set it afterwards.
    m_colonneAEditer = 1;
    for (QWidget* w : m_editeurs) w->hide();
}

void GestionFactures::clicAjouterLigne()
{
    // The button takes the focus before the test, so that the box being edited is left and its
    // focus-out work is done first, the lookup of a customer code included. This matters when the
    // command comes from the + key and not from a click.
    AjouterLigne->setFocus();
    if (droiteSansBlancs(s(CodeClient->currentText())).empty()) {
        AfficherMessage(this, m_ctx, kMsgClientAvantLignes);
        if (CodeClient->isEnabled()) CodeClient->setFocus();
        return;
    }
    nouvelleLigne(ListeLignes->NombreLignes() + 1);
}

// A row of the new-line model at `ligne` (the end, or before the current
// row), edited from its article code; a line locks the customer.
void GestionFactures::nouvelleLigne(int ligne)
{
    QStringList cellules;
    for (const std::string& c : m_modele.cellules) cellules << q(c);
    // The row's number is taken from the grid's answer and used from there on. In the middle of
    // the grid the new row takes the place of the current one, which moves down with its hidden
    // mark.
    const int r = ListeLignes->InsererLigne(ligne, cellules.join(QLatin1Char('\t')));
    // From the first line on, customer and category no longer change; clicSupprimer opens them
    // again when the last line goes.
    for (QWidget* w : std::initializer_list<QWidget*>{CategorieClient, CodeClient, InterroClient}) w->setEnabled(false);
    ListeLignes->SelectionnerLigne(r);
    chargerLigneDansEditeurs();
    m_colonneAEditer = 1;
    EditerLigne(1);
}

void GestionFactures::clicInserer()
{
    if (!m_enSaisie) return;
    const int courante = ListeLignes->LigneSelectionnee();
    // Without a selected row there is no place to insert before, and nothing happens; adding at
    // the end is the other command.
    if (courante >= 1) nouvelleLigne(courante);
}

void GestionFactures::clicSupprimer()
{
    const int r = ListeLignes->LigneSelectionnee();
    if (r < 1 || !m_enSaisie) return;
    // The editors are hidden before the row goes, since they lie over it and their signals write
    // into the selected row.
    MasquerEditeursLigne();
    ListeLignes->SupprimerLigne(r);
    const int n = ListeLignes->NombreLignes();
    if (n > 0) {
        // The selection stays at the same place, or moves to the new last row: deleting row 3 of 5
        // selects the row that has become 3, deleting row 5 of 5 selects row 4.
        ListeLignes->SelectionnerLigne(std::min(r, n));
        ListeLignes->setFocus();
        CalculerTotalPiece();
        return;
    }
    Inserer->setEnabled(false);
    Supprimer->setEnabled(false);
    CategorieClient->setEnabled(true);
    // With no line left the category is free again, but the customer of an existing document stays
    // locked, as in PasserEnSaisie.
    const bool nouvelle = m_saisie.numero == NombrePieces(m_ctx, m_genre) + 1;
    CodeClient->setEnabled(nouvelle);
    InterroClient->setEnabled(nouvelle);
    // The total is still computed, so that m_saisie does not keep the amount of the deleted line;
    // its label is then emptied, since a document without lines shows no total.
    CalculerTotalPiece();
    TotalFacture->clear();
}

// The shared "Saisie lignes" menu, without its account items.
void GestionFactures::menuLignes(const QPoint& position)
{
    if (!m_enSaisie) return;
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(m_ctx);
    QMenu* menu = f.menu(QStringLiteral("Saisie_Lignes"));
    if (!menu) return;
    const int r = ListeLignes->LigneSelectionnee();
    // Commands that act on a row need one selected; adding a line is left as it is, and the menu's
    // other items are hidden. The menu is shared with other windows, so
    // ReinitialiserMenusContextuels must follow before anything else uses it.
    for (QAction* a : menu->actions()) {
        const QString nom = a->objectName();
        const bool ligne = nom == QStringLiteral("Modifier_Ligne") || nom == QStringLiteral("Inserer_Ligne")
                           || nom == QStringLiteral("Supprimer_Ligne");
        if (ligne) a->setEnabled(r >= 1);
        else if (nom != QStringLiteral("Ajouter_Ligne")) a->setVisible(false);
    }
    // CommandeFeuille is emptied before and after the menu, because activer would take something
    // left there for a request from another window. The choice itself is read from the value
    // returned by the menu.
    m_ctx.CommandeFeuille.clear();
    const std::string balise = s(f.afficher(menu, ListeLignes->viewport()->mapToGlobal(position)));
    m_ctx.CommandeFeuille.clear();
    f.ReinitialiserMenusContextuels();
    if (balise == "<M>") EditerLigne(m_colonneAEditer);
    else if (balise == "<I>") clicInserer();
    else if (balise == "<S>") clicSupprimer();
    else if (balise == "<A>") clicAjouterLigne();
}

// ---- commands ----

void GestionFactures::clicAjouterFacture()
{
    AjouterFacture->setFocus();
    // Refused while an entry is under way anywhere in the program, not just here: SaisieEnCours is
    // part of the shared context.
    if (m_ctx.SaisieEnCours != 0) {
        AfficherMessage(this, m_ctx, kMsgFactureSaisieEnCours);
        NumeroFacture->setFocus();
        return;
    }
    // As in the constructor, the entry is opened so that the reset can close it. If the
    // preparation below fails, the window is therefore already back in browse mode, with empty
    // boxes.
    DebuterSaisie(m_ctx, kSaisieDocument);
    m_enSaisie = true;
    ReinitialiserFenetre();
    SupprimerNoteNouveau(m_ctx);
    // Its default accounts go into boxes saved with it: when the chart cannot
    // be read, the failure is said and no document is started.
    SaisieFacture f;
    if (!lireParNoyau(this, m_ctx, [&] {
            NouvelleFacture(m_ctx, f, m_dateProposee, m_genre);
            return Resultat{};
        })) {
        NumeroFacture->setFocus();
        return;
    }
    // The document must be shown before PasserEnSaisie, which decides from m_saisie.numero and the
    // count of rows what may be typed. The payment mode comes last and starts at the first of the
    // list.
    AfficherSaisie(f);
    NumeroFacture->setText(QString::number(f.numero));
    PasserEnSaisie();
    ModeReglement->setCurrentIndex(0);
}

bool GestionFactures::commencerCommande(SaisieFacture& f)
{
    // Common first step of Modifier, Dupliquer and Contrepasser, for invoices as for orders: the
    // typed number is checked, the document loaded into f and shown. On false the failure has been
    // said and the focus is back on the number, so callers simply return.
    std::string texte = s(NumeroFacture->text());
    int16_t numero = 0;
    const Resultat r = NumeroFactureSaisi(m_ctx, texte, numero, m_genre);
    // The number is put back into the box before the result is tested, so that the text as the
    // check leaves it is seen beside the error message.
    NumeroFacture->setText(q(texte));
    if (r) {
        AfficherErreur(this, m_ctx, *r);
        NumeroFacture->setFocus();
        return false;
    }
    if (!appelerNoyau(this, m_ctx, [&] { return ChargerFacture(m_ctx, numero, f, m_genre); })) {
        NumeroFacture->setFocus();
        return false;
    }
    // A transferred or deleted order is neither shown nor modified.
    if (m_genre == GenrePiece::Commande)
        if (const Resultat fermee = VerifierCommandeOuverte(numero, f.entete)) {
            AfficherErreur(this, m_ctx, *fermee);
            NumeroFacture->setFocus();
            return false;
        }
    AfficherSaisie(f);   // its customer was read with it (ChargerFacture)
    // The balance, total, paid amount and weight are labels that AfficherSaisie does not fill, so
    // they are written here from the loaded document.
    SoldeAvantFacture->setText(q(TexteMontantDevise(m_ctx, ::SoldeAvantFacture(f), "#,###,##0.00")));
    TotalFacture->setText(q(TexteMontantDevise(m_ctx, f.entete.TotalTTC, "#,###,##0.00")));
    Regle->setText(q(TexteMontantDevise(m_ctx, f.entete.Regle, "#,###,##0.00")));
    MasseFacture->setText(q(FormaterNombre(::MasseFacture(f.lignes), "###,##0")));
    return true;
}

void GestionFactures::clicModifier()
{
    Modifier->setFocus();
    SaisieFacture f;
    // The document is shown even if it then turns out that it cannot be changed: past this point a
    // refusal leaves it on view in browse mode.
    if (!commencerCommande(f)) return;
    if (m_genre == GenrePiece::Commande) {   // an order has no entry to test
        PasserEnSaisie();
        return;
    }
    bool sansEcriture = false;
    const Resultat r = PreparerModification(m_ctx, f, sansEcriture);
    if (r) {
        AfficherErreur(this, m_ctx, *r);
        NumeroFacture->setFocus();
        return;
    }
    // This is not an error and no message is shown here: the document stays on view without an
    // entry being opened.
    if (sansEcriture) {
        NumeroFacture->setFocus();
        return;
    }
    // The document was shown, and so copied into m_saisie, before PreparerModification completed
    // f. Its accounting entry is therefore carried over by hand; without it, the save would work
    // from an entry number that was not filled in.
    m_saisie.numeroEcriture = f.numeroEcriture;
    m_saisie.ecriture = f.ecriture;
    PasserEnSaisie();
}

void GestionFactures::clicDupliquer()
{
    SaisieFacture f;
    if (!commencerCommande(f)) return;
    PreparerDuplication(m_ctx, f);
    // The boxes keep what commencerCommande has just shown; only m_saisie takes the prepared copy.
    // It must do so before commencerCopie, because PasserEnSaisie recognises a new document by the
    // number in m_saisie.
    m_saisie = f;
    commencerCopie(f);
}

// A duplicate or a credit note: a new invoice, nothing paid yet, shown
// against the customer's present balance.
void GestionFactures::commencerCopie(const SaisieFacture& f)
{
    NumeroFacture->setText(QString::number(f.numero));
    // The copy has the number of a new document but may already have lines: the account and sector
    // can then be changed, while the customer and the category stay locked.
    PasserEnSaisie();
    ModeReglement->setCurrentIndex(0);
    Regle->clear();
    SoldeAvantFacture->setText(q(TexteMontantDevise(m_ctx, f.client.Solde, "#,###,##0.00")));
}

void GestionFactures::clicContrepasser()
{
    SaisieFacture f;
    if (!commencerCommande(f)) return;
    PreparerContrepassation(m_ctx, f);
    // Unlike a duplicate, the prepared document is shown again, grid included, and the total is
    // recomputed from the grid, so that the label and m_saisie both follow the lines of the credit
    // note and not those of the original.
    AfficherSaisie(f);
    CalculerTotalPiece();
    commencerCopie(f);
}

void GestionFactures::clicAbandonner()
{
    // Nothing was written during the entry, so emptying the boxes is enough to abandon it. The
    // number stays typed, and Modifier can open the same document again.
    ReinitialiserFenetre();
    NumeroFacture->setFocus();
}

bool GestionFactures::question(int numero, const QString& texte, bool ouiParDefaut)
{
    // When questionner is set it answers in place of the message box and receives the same
    // arguments. The window's own yes or no questions pass through here, and so do those of
    // printing, so one replacement covers them.
    if (questionner) return questionner(numero, texte, ouiParDefaut);
    return DemanderOuiNon(this, m_ctx, texte, numero == kHp2FactureArticleInconnu ? QMessageBox::Critical : QMessageBox::Question,
                          ouiParDefaut);
}

void GestionFactures::clicValider()
{
    // Moving the focus makes the box being edited finish its focus-out work before the boxes are
    // read. Without it, a save started with the Enter key could miss the last lookup.
    Valider->setFocus();
    // A customer lookup that failed is made again (shown on its tab, or its
    // failure said again), then each row's: nothing is saved on this click.
    if (const std::optional<Recherche> recherche = m_clientNonLu.aRefaire(CodeClient->currentText())) {
        Onglet->setCurrentIndex(0);
        if (*recherche == Recherche::Etoile) etoileClient();
        else quitterCodeClient();
        return;
    }
    if (relireLigneNonLue()) return;
    MasquerEditeursLigne();
    if (m_genre == GenrePiece::Commande) ViderListesCommandes();
    SaisieFacture f = LireSaisie();
    // Worked out before the save, which adds to the count: with 41 documents, number 42 is new
    // now, but compared after the save it would no longer be.
    const bool nouvelle = f.numero == NombrePieces(m_ctx, m_genre) + 1;
    QuestionsFacture questions;
    // EnregistrerFacture gets its questions as functions and needs no window of its own. If the
    // wording of the question cannot be read, the && answers no: no article is created without the
    // user having been asked.
    questions.creerArticle = [this](const std::string& code) {
        QString texte;
        return TexteQuestionQ(this, m_ctx, kHp2FactureArticleInconnu, texte, q(code)) &&
               question(kHp2FactureArticleInconnu, texte, false);
    };
    questions.changerArticle = [this](const std::string& texte) { return question(0, q(texte), false); };
    FactureEnregistree r;
    std::optional<RefusFacture> refus;
    // An exception becomes a refusal with an internal error message, so it takes the same way as
    // the others: the reason is logged, the user is told, and the window stays in entry mode with
    // the document on screen.
    try {
        refus = EnregistrerFacture(m_ctx, f, questions, r);
    } catch (const std::exception& ex) {
        journaliser(ex.what());
        refus = RefusFacture{{Erreur{kMsgErreurInterne, {}, {}}}};
    }
    // The save may have rewritten these fields of f. They go back into the boxes before the
    // refusal is examined, so the user corrects the text that was actually judged.
    DateIni->setText(q(f.dateIni));
    DateFin->setText(q(f.dateFin));
    DateFacturation->setText(q(f.dateFacturation));
    EcheanceReglement->setText(q(f.echeance));
    LeTypeClient->setEditText(q(f.typeClient));
    LeTypePiece->setEditText(q(f.typePiece));
    if (refus) {
        for (const Erreur& e : refus->messages) AfficherErreur(this, m_ctx, e);
        // The tab is turned before the focus is given, as a box on a hidden page could not take
        // it. A negative value leaves the tab as it is.
        if (refus->onglet >= 0) Onglet->setCurrentIndex(refus->onglet);
        QWidget* cible = nullptr;
        switch (refus->champ) {
        case ChampFacture::DateIni: cible = DateIni; break;
        case ChampFacture::DateFin: cible = DateFin; break;
        case ChampFacture::DateFacturation: cible = DateFacturation; break;
        case ChampFacture::Echeance: cible = EcheanceReglement; break;
        case ChampFacture::CodeClient: cible = CodeClient; break;
        case ChampFacture::CompteGClient: cible = CompteGClient; break;
        case ChampFacture::Secteur: cible = LeSecteur; break;
        case ChampFacture::Journal: cible = LeJournal; break;
        case ChampFacture::Ligne:
            // A refused line opens its own editor, which takes the focus, so no target is left for
            // the test below. The column is set after the selection, because loading the row puts
            // it back to the first one.
            ListeLignes->SelectionnerLigne(refus->ligne);
            m_colonneAEditer = refus->colonne;
            EditerLigne(refus->colonne);
            break;
        case ChampFacture::Aucun: break;
        }
        if (cible) cible->setFocus();
        return;
    }
    apresEnregistrement(f, r, nouvelle);
}

void GestionFactures::proposerReglement(int16_t numero, std::string_view fenetre, int message)
{
    Enr_PieceVente entete;
    std::vector<Enr_LignePieceVente> lignes;
    const int fichierEntetes = FichierEntetes(m_genre);
    const int fichierLignes = FichierLignes(m_genre);
    // The document just saved, read back for what is left to pay: a failure
    // is shown, and no payment is offered on figures that were not read.
    if (!appelerNoyau(this, m_ctx, [&] {
            return LirePieceVente(m_ctx, fichierEntetes, fichierLignes, numero, entete, lignes);
        }))
        return;
    QString texte;
    // The tests run from left to right and stop at the first that settles the matter, so the
    // question is read and asked only if needed. 120.00 due and 120.00 paid differ by less than a
    // cent and end here; with 100.00 paid, 20.00 is left and the payment is offered. The tolerance
    // absorbs the rounding of floating-point amounts.
    if (std::fabs(entete.TotalTTC - entete.Regle) < 0.01 || !fenetreDisponible(fenetre)
        || !TexteQuestionQ(this, m_ctx, message, texte, QString::number(numero)) || !question(message, texte, false))
        return;
    // The document number and the tag are the hand-over to the payment window, put in the shared
    // context before it opens.
    m_ctx.NumeroAOuvrir = numero;
    m_ctx.CommandeFeuille = "<A>";
    // This window is still in its own entry, and a window that tests SaisieEnCours, as
    // clicAjouterFacture does, would refuse to start. The value is set aside during the payment
    // and put back afterwards, so that ReinitialiserFenetre ends an entry the context still knows
    // of.
    const int32_t saisie = m_ctx.SaisieEnCours;
    m_ctx.SaisieEnCours = 0;
    // The payment window says its own failures; an unexpected one ends here,
    // shown, and the document stays saved: the paid amount is read below
    // either way.
    (void)appelerNoyau(this, m_ctx, [&]() -> Resultat {
        ouvrirFenetre(fenetre, DemandeFenetre{m_ctx, this});
        return std::nullopt;
    });
    m_ctx.SaisieEnCours = saisie;
    // The paid amount as the payment window left it; when it cannot be read
    // the label is emptied rather than left at the amount before.
    if (appelerNoyau(this, m_ctx, [&] {
            return LirePieceVente(m_ctx, fichierEntetes, fichierLignes, numero, entete, lignes);
        }))
        Regle->setText(q(TexteMontantDevise(m_ctx, entete.Regle, "#,###,##0.00")));
    else
        Regle->clear();
}

// After a save: the offers of a payment (invoice) or a deposit (order), then
// of printed copies or a PDF, the typed list items kept, and browse mode. A
// new order without lines was not saved (104): only its new customer was,
// and nothing is offered.
void GestionFactures::apresEnregistrement(const SaisieFacture& f, const FactureEnregistree& r, bool nouvelle)
{
    const bool commande = m_genre == GenrePiece::Commande;
    // The code list of the window offers the customer just created.
    if (r.nouveauClient) CodeClient->addItem(q(droiteSansBlancs(f.codeClient)));
    if (r.commandeSansLigne) {
        AfficherMessage(this, m_ctx, kMsgCommandeSansLigne);
        // The typed customer type and quality are kept in their lists, but not the order type,
        // since no order was saved. The number is emptied too: it names no stored document.
        for (QComboBox* c : {LeTypeClient, Qualite}) ajouterALaListe(c);
        ReinitialiserFenetre();
        NumeroFacture->clear();
        NumeroFacture->setFocus();
        return;
    }
    if (commande) {
        // Besides being offered on the next order, this date is written into the orders saved
        // afterwards, where LireSaisie puts it in the due-date field.
        if (nouvelle) m_dateProposee = r.date;   // the next new order is proposed the same date
    } else {
        // The sorting of the entry index is only noted here; desactiver does it when the window is
        // left.
        if (r.indexATrier) m_indexARetrier = 1;
        // The date is carried to the next invoice only when this save gave the invoice its first
        // entry. Correcting an old invoice that already had one leaves the proposed date alone.
        if (r.ecriture > 0 && m_saisie.numeroEcriture == 0) m_dateProposee = r.date;
        if (r.attente >= 1.0)
            AfficherBoiteMessage(this,
                                 TexteMessageQ(m_ctx, kHp2FactureAttente,
                                               q(TexteMontantDevise(m_ctx, r.attente, "###,###,##0.00"))),
                                 48, QStringLiteral("ATTENTION !"));
        ViderListesEcritures();
        ViderListesClients();
    }
    if (commande) proposerReglement(r.numero, NomFenetre::GestionAcomptes, 133);
    else proposerReglement(r.numero, NomFenetre::GestionRecouvrements, 136);
    OffrirImpressionPiece(m_ctx, this, r.numero, !commande,
                          [this](int numero, const QString& texte, bool defaut) { return question(numero, texte, defaut); });
    // The lists take the typed items before the reset, which empties the boxes they are read from.
    for (QComboBox* c : {LeTypeClient, LeTypePiece, Qualite}) ajouterALaListe(c);
    ReinitialiserFenetre();
    // The number of the saved document stays in the box, which also makes Modifier the default
    // button: Enter opens the document again.
    NumeroFacture->setText(QString::number(r.numero));
    NumeroFacture->setFocus();
}

void GestionFactures::ajouterALaListe(QComboBox* c)
{
    // Keeps a typed value among the choices of its combo box. One already there is selected
    // instead of being added twice, and a blank one is ignored. The addition stays in the window
    // until closeEvent writes the lists to their files.
    const QString texte = QString::fromStdString(droiteSansBlancs(s(c->currentText())));
    if (texte.isEmpty()) return;
    const int i = c->findText(texte);
    if (i >= 0) c->setCurrentIndex(i);
    else c->addItem(texte);
}

// ---- hand-over, activation, keys, closing ----

void GestionFactures::activer()
{
    // Takes what another window has left in the context. A number in NumeroAOuvrir names a
    // document, with a tag in CommandeFeuille for the command to run on it. Without a number, a
    // text that does not begin with < is a customer code for which a new document is started.
    if (m_ctx.NumeroAOuvrir != 0) {
        // In entry mode the number box is disabled and the request is dropped, not kept for later:
        // the current document is not disturbed, and the number is cleared below in either case.
        if (NumeroFacture->isEnabled()) {
            NumeroFacture->setText(QString::number(m_ctx.NumeroAOuvrir));
            // The request is copied and cleared before the command is clicked. A message shown by
            // that command takes the activation away and gives it back, which runs this method
            // again; with the number still there, the command would be started twice.
            const std::string balise = m_ctx.CommandeFeuille;
            m_ctx.NumeroAOuvrir = 0;
            m_ctx.CommandeFeuille.clear();
            // For orders the tag makes no difference, as duplicating and crediting are not offered
            // there. An invoice number without a known tag is just typed in the box.
            QPushButton* b = m_genre == GenrePiece::Commande ? Modifier
                             : balise == "<M>"               ? Modifier
                             : balise == "<C>"               ? Contrepasser
                             : balise == "<D>"               ? Dupliquer
                                                             : nullptr;
            if (b && b->isEnabled()) b->click();
        }
        m_ctx.NumeroAOuvrir = 0;
    } else if (!m_ctx.CommandeFeuille.empty() && m_ctx.CommandeFeuille[0] != '<') {
        const QString code = q(m_ctx.CommandeFeuille);
        m_ctx.CommandeFeuille.clear();
        if (AjouterFacture->isEnabled()) {
            AjouterFacture->click();
            // The click may have failed to start a document, when an entry is open elsewhere or
            // the accounts cannot be read. The code is passed on only if an entry has really
            // begun; it is then treated as typed and left.
            if (m_enSaisie) {
                CodeClient->setEditText(code);
                quitterCodeClient();
                CompteGClient->setFocus();
            }
        }
    }
    // Whatever remains, a tag without a number for example, is dropped, so that it is not taken
    // for a request at a later activation.
    m_ctx.CommandeFeuille.clear();
}

void GestionFactures::desactiver()
{
    // Invoice saves only raise m_indexARetrier; the sorting waits for this moment, so saves made
    // in a row ask for one sort and not one apiece.
    if (m_genre == GenrePiece::Commande) return;   // orders have no entries to index
    // A failure is said; the index is still due (m_indexARetrier kept), and
    // the next deactivation sorts it again.
    (void)appelerNoyau(this, m_ctx, [&] { return IndexerEcritures(m_ctx, m_indexARetrier, kModeRetrier); });
}

void GestionFactures::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // This event serves when the window stands alone. Inside an MDI frame, activation is followed
    // through the frame's own signal (showEvent), and answering both would handle one change
    // twice.
    if (e->type() == QEvent::ActivationChange && !m_suitSousFenetre) {
        if (isActiveWindow()) activer();
        else desactiver();
    }
}

void GestionFactures::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The widths are shared out when the window is shown, since the grid's viewport has its real
    // width only then.
    DimensionnerColonnesLignes();
    auto* cadre = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!cadre || m_suitSousFenetre) return;
    // The window may be shown several times; the flag makes the connection once, so that an
    // activation does not run activer as many times as the window has been shown.
    m_suitSousFenetre = true;
    connect(cadre, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates avant, Qt::WindowStates apres) {
        // The signal also reports other changes, such as minimising. Comparing the active flag
        // before and after lets through only a real gain or loss of activity.
        const bool etait = avant.testFlag(Qt::WindowActive), est = apres.testFlag(Qt::WindowActive);
        if (est && !etait) activer();
        else if (etait && !est) desactiver();
    });
    // If the frame was already active when the connection was made, no signal will announce it.
    // Without this call, a request waiting in the context would be left until the next activation.
    if (cadre->isActiveWindow() && cadre->windowState().testFlag(Qt::WindowActive)) activer();
}

void GestionFactures::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The cells move and change width, so the editors are hidden before the columns are shared out
    // again.
    MasquerEditeursLigne();
    DimensionnerColonnesLignes();
}

void GestionFactures::closeEvent(QCloseEvent* e)
{
    // In edit mode only Abandonner or Valider leave the invoice.
    if (!Quitter->isEnabled()) {
        e->ignore();
        return;
    }
    // Hands the whole content of a combo box to AjouterElementsListe: what was read at the start
    // as well as what ajouterALaListe has added since.
    const auto ecrire = [&](QComboBox* c, int fichier) {
        std::vector<std::string> elements;
        for (int i = 0; i < c->count(); ++i) elements.push_back(s(c->itemText(i)));
        // A list that cannot be written is said, and keeps in its file what
        // it held: the window closes all the same.
        (void)appelerNoyau(this, m_ctx, [&] { return AjouterElementsListe(m_ctx, fichier, elements); });
    };
    ecrire(LeTypeClient, Fic_TypesClients);
    ecrire(LeTypePiece, m_genre == GenrePiece::Commande ? Fic_TypesCommandes : Fic_TypesFactures);
    ecrire(Qualite, Fic_Qualites);
    // The work due on leaving is done explicitly here, so that a pending sort of the index does
    // not depend on a deactivation event arriving before the window goes.
    desactiver();
    e->accept();
}

bool GestionFactures::eventFilter(QObject* objet, QEvent* e)
{
    // A combo box takes the focus itself; its text box gets the keys.
    const auto de = [objet](const QComboBox* c) { return objet == c || objet == c->lineEdit(); };
    // The viewport can change size without the window doing so, when a scroll bar appears for
    // instance, so it is watched on its own. Returning false lets the grid handle the event as
    // well.
    if (e->type() == QEvent::Resize && objet == ListeLignes->viewport()) {
        MasquerEditeursLigne();
        DimensionnerColonnesLignes();
        return false;
    }
    // Accepting the override tells Qt that Escape is wanted as an ordinary key. Otherwise it could
    // be taken as a shortcut and would not reach the handling below.
    if (e->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape && m_enSaisie) {
        e->accept();   // the key comes back as a key press, handled below
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The + key adds whatever the mode allows: a line when lines can be added, a document when
        // browsing. It is taken before the focused box sees it. The line comes first, and if
        // neither button is enabled the key goes on its way.
        if (k->text() == QStringLiteral("+")) {
            if (AjouterLigne->isEnabled()) {
                Onglet->setCurrentIndex(1);
                clicAjouterLigne();
                return true;
            }
            if (AjouterFacture->isEnabled()) {
                clicAjouterFacture();
                return true;
            }
        }
        // The editors are shown and hidden together, so the article code stands for the whole set.
        const bool editeurVisible = CodeArticle->isVisible();
        if (editeurVisible && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape)) {
            // The code is left as by a TAB: once the editor is hidden its
            // focus loss no longer counts, and Valider, made the default
            // button here, would stay disabled.
            if (de(CodeArticle)) quitterCodeArticle();
            MasquerEditeursLigne();
            Valider->setDefault(true);
            ListeLignes->setFocus();
            return true;
        }
        // In edit mode Escape abandons the invoice (Quitter, the cancel
        // button of browse mode, is disabled then).
        if (k->key() == Qt::Key_Escape && m_enSaisie && Abandonner->isEnabled()) {
            Abandonner->click();
            return true;
        }
        // The star is a command only in the two code boxes, where it starts the wider search; in
        // the other boxes it is an ordinary character.
        if (k->text() == QStringLiteral("*")) {
            if (de(CodeClient)) {
                etoileClient();
                return true;
            }
            if (de(CodeArticle)) {
                etoileArticle();
                return true;
            }
        }
    } else if (e->type() == QEvent::FocusIn) {
        // A code being typed is not settled yet, so the document cannot be saved while its box has
        // the focus. quitterCodeClient and quitterCodeArticle give the button back.
        if (de(CodeClient) || de(CodeArticle)) Valider->setEnabled(false);
        if (objet == NumeroFacture) Valider->setEnabled(false);
        // The customer type is where the focus goes when the code is locked, so no leaving of the
        // code would enable Valider. It is enabled and made the default here.
        if (de(LeTypeClient) && m_enSaisie) {
            Valider->setEnabled(true);
            Valider->setDefault(true);
        }
        if (objet == DateFacturation || objet == EcheanceReglement || de(ModeReglement) || de(LeTypePiece))
            MasquerEditeursLigne();
        // Account, sector and journal share one label, so coming back to the account writes its
        // wording there again. It is done silently, as a message box in the middle of a focus
        // change would take the focus away.
        if (objet == CompteGClient) changerCompteClient(true);
        // An empty quality date is filled on arrival with the limit of the current fiscal year,
        // its first day for DateIni and its last for DateFin. A date already typed is left alone,
        // and nothing is filled while browsing.
        if ((objet == DateIni || objet == DateFin) && static_cast<QLineEdit*>(objet)->text().trimmed().isEmpty() && m_enSaisie)
            static_cast<QLineEdit*>(objet)->setText(q(objet == DateIni ? m_ctx.ExerciceCourant.DateDebut : m_ctx.ExerciceCourant.DateFin));
    } else if (e->type() == QEvent::FocusOut) {
        // The customer is looked up on leaving only in entry mode, and the article only while its
        // editor is visible: hiding the editor also takes its focus away, and the row may by then
        // be another one or gone.
        if (de(CodeClient) && m_enSaisie) quitterCodeClient();
        if (de(CodeArticle) && CodeArticle->isVisible()) quitterCodeArticle();
    }
    return QWidget::eventFilter(objet, e);
}
