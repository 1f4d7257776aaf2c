/*
 * Builds three list windows that share one pattern: a core call fills plain values, the values
 * become tab-separated grid rows, and an event filter on the grid handles Ctrl+K (export) and
 * Enter (same as a double click). The windows talk through the shared Contexte and not to each
 * other. RechercheArticle leaves the chosen code in CodeChoisi. An inventory row writes its code
 * to CommandeFeuille before bringing ListeMvtStock forward, which takes it in activer and lists
 * that article, and a movement row passes its number on to MouvementsStock in the same way. A core
 * call that fails leaves its list empty, never partly filled.
 */
#include "sales/ui/listes_articles.h"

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
#include "platform/outils_grille.h"
#include "platform/recherche_par_touche.h"
#include "platform/services_impression.h"
#include "sales/articles.h"
#include "sales/inventaire.h"
#include "sales/mouvements_stock.h"
#include "storage/catalogues.h"
#include "storage/contexte.h"
#include "storage/passage.h"
#include "storage/registre.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
// Unlike q, this passes the text through droiteSansBlancs first, which suits fields read from the
// records.
QString qt(const std::string& s) { return QString::fromStdString(droiteSansBlancs(s)); }
std::string s(const QString& t) { return t.toStdString(); }
// The same colour is held twice: as a QColor for grid cells and, just below, as a style sheet for
// labels. Change both together.
const QColor kFondInfo(255, 233, 186);
const QString kStyleInfo = QStringLiteral("background-color: rgb(255, 233, 186)");
// Number of the catalogue message that ListeMvtStock::activer writes as its hint.
constexpr int kHp2AideListe = 56;

// Red sits in the low byte and blue in the third, the reverse of the usual RRGGBB order: 255 gives
// pure red, and 16711680 (0xFF0000) gives pure blue.
QColor couleurVb(int32_t v) { return QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff); }
QString quantite(double v) { return q(FormaterNombre(v, "###,##0.00")); }

// Only builds the button; the caller has to connect its click. The accessible name is copied from
// the tooltip, so the tooltip must be set first.
QToolButton* boutonRecherche(Contexte& ctx, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("InterroArticle"));
    b->setIcon(Feuille_PopUpMenus::charger(ctx).icone(QStringLiteral("Chercher")));
    b->setToolTip(QStringLiteral("Rechercher un article (F9)"));
    b->setAccessibleName(b->toolTip());
    return b;
}

} // namespace

// ---- RechercheArticle ----

RechercheArticle::RechercheArticle(Contexte& ctx, bool avecArticlesNonVendus, QWidget* parent)
    : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("RechercheArticle"));
    setWindowTitle(QStringLiteral("Recherche d'un article - Dossier ") + qt(ctx.DossierCommercialCourant.Code));
    auto* racine = new QVBoxLayout(this);
    auto* haut = new QHBoxLayout;
    auto* lExtrait = new QLabel(QStringLiteral("&Extrait du libellé de l'article"), this);
    Extrait = ChampSaisie(this, "Extrait", 40, true);
    Extrait->setAccessibleName(QStringLiteral("Extrait du libellé de l'article"));
    lExtrait->setBuddy(Extrait);
    Check_EnVente = new QCheckBox(QStringLiteral("Seulement les articles en &vente"), this);
    Check_EnVente->setObjectName(QStringLiteral("Check_EnVente"));
    // text() returns a copy, so removing the mnemonic mark here leaves the label of the check box
    // as it is.
    Check_EnVente->setAccessibleName(Check_EnVente->text().remove(QLatin1Char('&')));
    Rechercher = new QPushButton(QStringLiteral("&Rechercher"), this);
    Rechercher->setObjectName(QStringLiteral("Rechercher"));
    Quitter = new QPushButton(QStringLiteral("&Fermer"), this);
    Quitter->setObjectName(QStringLiteral("Quitter"));
    for (QWidget* w : std::initializer_list<QWidget*>{lExtrait, Extrait, Check_EnVente, Rechercher, Quitter})
        haut->addWidget(w);
    racine->addLayout(haut);
    ListeArticles = new Grille(this);
    ListeArticles->setObjectName(QStringLiteral("ListeArticles"));
    ListeArticles->setAccessibleName(QStringLiteral("Articles"));
    ListeArticles->DefinirEntete(QStringLiteral("Code\tLibellé\tStock\tHT\tTTC\tTVA"));
    const int largeurs[] = {1100, 4000, 1000, 1250, 1250, 1000};
    // Grid columns count from 1 and the array from 0, hence c - 1. A column added to the heading
    // needs a width here and a higher loop bound.
    for (int c = 1; c <= 6; ++c) ListeArticles->DefinirLargeurColonne(c, largeurs[c - 1]);
    for (int c = 3; c <= 5; ++c) ListeArticles->DefinirAlignementColonne(c, Qt::AlignRight | Qt::AlignVCenter);
    ListeArticles->DefinirCouleurFondColonne(1, kFondInfo);
    // Gives column 1 the key that TrierSur uses at the end of rechercher.
    ListeArticles->DefinirCleColonne(1, QStringLiteral("Code"));
    racine->addWidget(ListeArticles);
    Rechercher->setDefault(true);
    // The parameter and the box are opposites: false ticks the box, and unsold articles are then
    // left out.
    Check_EnVente->setChecked(!avecArticlesNonVendus);
    // Emptied at opening, so that a window closed without a choice does not leave the code of an
    // earlier search for the caller to read.
    ctx.CodeChoisi.clear();
    connect(Rechercher, &QPushButton::clicked, this, &RechercheArticle::rechercher);
    connect(Quitter, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListeArticles, &Grille::doubleClicLigne, this, &RechercheArticle::choisir);
    LiensCommeDoubleClic(*ListeArticles);
    // In a picker, once a row is selected, Enter is meant for that row and no longer for a new
    // search. The button becomes the default again when Extrait regains the focus, in eventFilter.
    connect(ListeArticles, &Grille::ligneSelectionneeChangee, this, [this](int l) {
        if (l >= 1 && selecteur()) Rechercher->setDefault(false);
    });
    ListeArticles->installEventFilter(this);
    Extrait->installEventFilter(this);
    resize(PixelsDeTwips(10600), PixelsDeTwips(7000));
}

// The mode is read from the context at each call and is not stored, so it must be set before the
// window is used and stay unchanged while it is open. In any other mode the window only shows
// articles: no links, and choisir does nothing.
bool RechercheArticle::selecteur() const
{
    return m_ctx.ModeRecherche == kRechercheArticlesEnVente || m_ctx.ModeRecherche == kRechercheArticlesTous;
}

// Reads the records one by one from 1 to NombreArticles, drops those that fail the sale flag or
// the text filter, and adds a row for each of the others. The file opened here is closed on both
// ways out of the loop.
void RechercheArticle::rechercher()
{
    Grille& g = *ListeArticles;
    g.Vider();
    // An articles file that cannot be read is named, and the list stays empty
    // rather than show part of the file.
    if (!appelerNoyau(this, m_ctx, [&] { return OuvrirFichier(m_ctx, Fic_Articles); })) return;
    // From here on, each exit must close the file, resume the display and restore the cursor.
    // Override cursors stack up in Qt, so one missed restore would leave the wait cursor on the
    // whole application.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    g.SuspendreAffichage();
    const std::string extrait = droiteSansBlancs(s(Extrait->text()));
    const int n = m_ctx.NombreArticles;
    for (int16_t i = 1; i <= n; ++i) {
        Enr_Article a;
        // A Resultat that tests true carries an error. Everything is put back before the message
        // is shown, so that the user does not answer it under a wait cursor with a frozen grid.
        if (const Resultat r = LireArticle(m_ctx, i, a)) {
            FermerFichier(m_ctx, Fic_Articles);
            g.Vider();
            g.ReprendreAffichage();
            QApplication::restoreOverrideCursor();
            AfficherErreur(this, m_ctx, *r);
            return;
        }
        // Only an "N" marks an article as not sold; a blank or any other value counts as on sale.
        if (droiteSansBlancs(a.EnVente) == "N" && Check_EnVente->isChecked()) continue;
        // Code and label are joined into one text, so the words typed can match either of them.
        if (!TexteContientMots(ajusterTexte(a.Code, 8) + "\t" + a.Designation, extrait)) continue;
        // A CodeTVA above 4 uses entry 4, which keeps the index between 0 and 4: a stored 7 reads
        // the rate of entry 4.
        const auto& tva = m_ctx.DossierCommercialCourant.CodesTVA[std::min<std::size_t>(a.CodeTVA, 4)];
        // The record holds the price with tax, and the price without it is worked back from the
        // percentage: 120.00 at a rate of 20 gives 120 / 1.20 = 100.00.
        const double ht = a.PrixTTC / (1.0 + tva.Taux / 100.0);
        // The tabs must give the same six cells, in the same order, as the heading set in the
        // constructor. A stock of zero or below is shown as an empty cell.
        const int r = g.AjouterLigne(qt(a.Code) + "\t" + qt(a.Designation) + "\t"
                                     + (a.Stock > 0 ? quantite(a.Stock) : QString()) + "\t"
                                     + q(TexteMontantDevise(m_ctx, ht, "###,##0.00")) + "\t"
                                     + q(TexteMontantDevise(m_ctx, a.PrixTTC, "###,##0.00")) + "\t" + q(tva.Code));
        // The link is set while r still names this row, before the sort below can move it.
        if (selecteur()) g.DefinirLien(1, r);
    }
    FermerFichier(m_ctx, Fic_Articles);
    g.TrierSur(QStringLiteral("Code"));
    g.ReprendreAffichage();
    QApplication::restoreOverrideCursor();
    g.setFocus();
}

// A line below 1 means no article row and is ignored. The code is stored before accept(), so it is
// already there when the caller's exec() returns.
void RechercheArticle::choisir(int ligne)
{
    if (ligne < 1 || !selecteur()) return;
    m_ctx.CodeChoisi = s(ListeArticles->Texte(1, ligne));
    accept();
}

// Returning true stops the key here. Otherwise Enter would go on to the dialog, which could press
// its default button and start a new search instead of choosing the row.
bool RechercheArticle::eventFilter(QObject* objet, QEvent* evenement)
{
    if (objet == ListeArticles && evenement->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evenement);
        if (EstCtrlK(*k)) {
            int touche = Qt::Key_K;
            ExporterListe(m_ctx, *ListeArticles, touche, 6, QStringLiteral("*"), false, false);
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            choisir(ListeArticles->LigneSelectionnee());
            return true;
        }
    } else if (objet == Extrait && evenement->type() == QEvent::FocusIn) {
        Rechercher->setDefault(true);
        // Delayed until the current event is done: when a mouse click gives the focus, the press
        // that follows would place the cursor and undo a selection made at once.
        QTimer::singleShot(0, Extrait, &QLineEdit::selectAll);
    }
    return QDialog::eventFilter(objet, evenement);
}

// ---- ListeMvtStock ----

ListeMvtStock::ListeMvtStock(Contexte& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("ListeMvtStock"));
    setWindowTitle(QStringLiteral("Liste des mouvements de stock - Dossier ") + qt(ctx.DossierCommercialCourant.Code));
    setWindowIcon(Feuille_PopUpMenus::charger(ctx).icone(QStringLiteral("IconeMvtStock")));
    auto* racine = new QVBoxLayout(this);
    auto* haut = new QHBoxLayout;
    auto* lCode = new QLabel(QStringLiteral("&Code article"), this);
    CodeArticle = new QComboBox(this);
    CodeArticle->setObjectName(QStringLiteral("CodeArticle"));
    CodeArticle->setEditable(true);
    // Text typed by the user is not added to the drop-down, which holds only the codes read below.
    CodeArticle->setInsertPolicy(QComboBox::NoInsert);
    CodeArticle->lineEdit()->setMaxLength(8);
    CodeArticle->lineEdit()->setValidator(new ValidateurMajuscules(CodeArticle));
    CodeArticle->setAccessibleName(QStringLiteral("Code article"));
    lCode->setBuddy(CodeArticle);
    InterroArticle = boutonRecherche(ctx, this);
    Lister = new QPushButton(QStringLiteral("&Lister"), this);
    Lister->setObjectName(QStringLiteral("Lister"));
    Lister->setDefault(true);
    Quitter = new QPushButton(QStringLiteral("Fermer"), this);
    Quitter->setObjectName(QStringLiteral("Quitter"));
    for (QWidget* w : std::initializer_list<QWidget*>{lCode, CodeArticle, InterroArticle}) haut->addWidget(w);
    haut->addStretch();
    haut->addWidget(Lister);
    haut->addWidget(Quitter);
    racine->addLayout(haut);
    NomArticle = new QLabel(this);
    NomArticle->setObjectName(QStringLiteral("NomArticle"));
    NomArticle->setStyleSheet(kStyleInfo);
    racine->addWidget(NomArticle);
    ListeMouvements = new Grille(this);
    ListeMouvements->setObjectName(QStringLiteral("ListeMouvements"));
    ListeMouvements->setAccessibleName(QStringLiteral("Mouvements de stock"));
    ListeMouvements->DefinirEntete(QStringLiteral("Mvt\tDate\tLibellé\tQuantité\tCoût U."));
    const int largeurs[] = {650, 850, 3300, 1000, 1800};
    for (int c = 1; c <= 5; ++c) ListeMouvements->DefinirLargeurColonne(c, largeurs[c - 1]);
    ListeMouvements->DefinirAlignementColonne(2, Qt::AlignCenter);
    for (int c = 4; c <= 5; ++c) ListeMouvements->DefinirAlignementColonne(c, Qt::AlignRight | Qt::AlignVCenter);
    racine->addWidget(ListeMouvements, 1);

    // A list that cannot be read is said and offers nothing, never the part
    // read before the failure: the codes can still be typed.
    std::vector<std::string> codes;
    if (!appelerNoyau(this, m_ctx, [&] { return RemplirCodesArticles(m_ctx, false, codes); })) codes.clear();
    // Plain string order, not numeric: "10" comes before "2".
    std::sort(codes.begin(), codes.end());
    for (const std::string& c : codes) CodeArticle->addItem(q(c));
    // Adding items to an empty combo box selects the first one, so the edit text is cleared to
    // open without an article. This comes before the connect below, so that filling the box does
    // not trigger codeChange.
    CodeArticle->setEditText(QString());
    connect(CodeArticle, &QComboBox::editTextChanged, this, [this] { codeChange(); });
    connect(Lister, &QPushButton::clicked, this, &ListeMvtStock::lister);
    connect(Quitter, &QPushButton::clicked, this, &QWidget::close);
    // When the search brings back a code, the movements are listed at once, without a click on
    // Lister.
    connect(InterroArticle, &QToolButton::clicked, this, [this] {
        if (RechercherPourChamp(m_ctx, CodeArticle->lineEdit(), kToucheArticles, kRechercheArticlesEnVente)) lister();
    });
    connect(ListeMouvements, &Grille::doubleClicLigne, this, &ListeMvtStock::ouvrirMouvement);
    LiensCommeDoubleClic(*ListeMouvements);
    ListeMouvements->installEventFilter(this);
    DefinirTailleFenetre(this, {7900, 0, 7900, 3300, false, true});
    DefinirBoutonAnnuler(this, Quitter);
}

ListeMvtStock::~ListeMvtStock()
{
    // Clears the hint written by activer. The host can be null, so it is tested first.
    if (HoteFenetres* h = HotePrincipal()) h->ecrireIndication(QString());
}

// Cuts to the same eight characters as the edit field. codeChange and lister both read the code
// through here, so they look up the same key.
std::string ListeMvtStock::codeSaisi() const { return s(CodeArticle->currentText().left(8)); }

// Runs at each change of the code, typed or set by activer. It clears the name and the movements
// first of all or last of all, but in every case, so rows of one article never stay under the code
// of another.
void ListeMvtStock::codeChange()
{
    NomArticle->clear();
    int16_t numero = 0;
    Enr_Article a;
    // Number 0 with no error means that the code is unknown, which is normal while it is being
    // typed: nothing is read, no message appears and the name stays blank.
    if (appelerNoyau(this, m_ctx, [&]() -> Resultat {
            if (Resultat r = TrouverArticle(m_ctx, codeSaisi(), numero)) return r;
            return numero != 0 ? LireArticle(m_ctx, numero, a) : Resultat{};
        })
        && numero != 0)
        NomArticle->setText(qt(a.Designation));
    ListeMouvements->Vider();
}

// Starts from an empty list and fills it only if both the lookup and the reading succeed. A number
// left at 0 is not tested here but passed on to ListerMouvementsArticle, whose Resultat is
// reported like any other. Inside this class ListeMouvements names the grid, so the result type
// has to be written with a leading "::".
void ListeMvtStock::lister()
{
    ListeMouvements->Vider();
    // The code is looked up again: a lookup that cannot be read is said as
    // such, never as an article missing.
    ::ListeMouvements mouvements;
    if (!appelerNoyau(this, m_ctx, [&]() -> Resultat {
            int16_t numero = 0;
            if (Resultat r = TrouverArticle(m_ctx, codeSaisi(), numero)) return r;
            return ListerMouvementsArticle(m_ctx, numero, mouvements);
        })) {
        CodeArticle->setFocus();
        return;
    }
    Grille& g = *ListeMouvements;
    g.SuspendreAffichage();
    for (const LigneMouvement& l : mouvements.lignes) {
        // The movement number goes in column 1, where ouvrirMouvement reads it back.
        const int r = g.AjouterLigne(QString::number(l.numero) + "\t" + qt(l.mouvement.Date) + "\t"
                                     + qt(l.mouvement.Libelle) + "\t" + quantite(l.mouvement.Quantite) + "\t"
                                     + q(TexteMontantDevise(m_ctx, l.mouvement.CoutUnitaire, "###,##0.00")));
        g.DefinirLien(1, r);
    }
    for (const auto& [libelle, valeur] : {std::pair{QStringLiteral("Ventes -->"), mouvements.ventes},
                                          std::pair{QStringLiteral("Stock calculé -->"), mouvements.stock}}) {
        // The two leading tabs leave the number and date cells empty. The empty first cell is what
        // tells ouvrirMouvement that this is a total and not a movement.
        const int r = g.AjouterLigne(QStringLiteral("\t\t") + libelle + "\t" + quantite(valeur) + "\t");
        for (int c = 1; c <= 5; ++c) g.DefinirCouleurFond(c, r, kFondInfo);
    }
    g.ReprendreAffichage();
    CodeArticle->setFocus();
}

void ListeMvtStock::ouvrirMouvement(int ligne)
{
    if (ligne < 1 || ListeMouvements->Texte(1, ligne).isEmpty()) return;
    // Written before the window is brought forward, so that the request is already waiting when
    // that window becomes active.
    m_ctx.CommandeFeuille = s(ListeMouvements->Texte(1, ligne));
    if (HoteFenetres* h = HotePrincipal()) h->amenerAuPremierPlan(QStringLiteral("MouvementsStock"));
}

// Runs after the window is shown and each time it becomes active. Without a waiting request, the
// code and the rows on screen stay as they are and only the hint is written again.
void ListeMvtStock::activer()
{
    const std::string demande = PrendreCommandeFeuille(m_ctx);
    if (!demande.empty()) {
        // Setting the text triggers codeChange, which empties the grid, so lister must come after
        // it.
        CodeArticle->setEditText(q(demande));
        lister();
    }
    if (HoteFenetres* h = HotePrincipal()) h->ecrireIndication(q(TexteMessage(m_ctx, kHp2AideListe, "", "")));
}

void ListeMvtStock::showEvent(QShowEvent* evenement)
{
    QWidget::showEvent(evenement);
    // Its hint leaves the status bar when another window becomes active.
    SuivreActivationCadre(*this, [this] { activer(); });
    // Put off until the show event is finished, because activer can list an article and so put up
    // an error message.
    QTimer::singleShot(0, this, [this] { activer(); });
}

bool ListeMvtStock::eventFilter(QObject* objet, QEvent* evenement)
{
    if (objet == ListeMouvements && evenement->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evenement);
        if (EstCtrlK(*k)) {
            int touche = Qt::Key_K;
            ExporterListe(m_ctx, *ListeMouvements, touche, 5, windowTitle(), true, false);
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            ouvrirMouvement(ListeMouvements->LigneSelectionnee());
            return true;
        }
    }
    return QWidget::eventFilter(objet, evenement);
}

// ---- Inventaire ----

Inventaire::Inventaire(Contexte& ctx, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_document(new DocumentImpression(this))
{
    setObjectName(QStringLiteral("Inventaire"));
    setWindowTitle(QStringLiteral("Inventaire - Dossier ") + qt(ctx.DossierCommercialCourant.Code));
    setWindowIcon(Feuille_PopUpMenus::charger(ctx).icone(QStringLiteral("IconeEtatDuStock")));
    auto* racine = new QVBoxLayout(this);
    auto* haut = new QHBoxLayout;
    ValeurDuStock = new QLabel(this);
    ValeurDuStock->setObjectName(QStringLiteral("ValeurDuStock"));
    ValeurDuStock->setStyleSheet(kStyleInfo);
    Imprimer = new QPushButton(QStringLiteral("Imprimer"), this);
    Imprimer->setObjectName(QStringLiteral("Imprimer"));
    Imprimer->setToolTip(QStringLiteral("Aperçu avant impression / Impression"));
    Quitter = new QPushButton(QStringLiteral("Fermer"), this);
    Quitter->setObjectName(QStringLiteral("Quitter"));
    haut->addWidget(ValeurDuStock, 1);
    haut->addWidget(Imprimer);
    haut->addWidget(Quitter);
    racine->addLayout(haut);
    ListeArticles = new Grille(this);
    ListeArticles->setObjectName(QStringLiteral("ListeArticles"));
    ListeArticles->setAccessibleName(QStringLiteral("Inventaire"));
    ListeArticles->DefinirEntete(QStringLiteral("Code\tLibellé\tStock\tValeur\tValeur Unitaire"));
    const int largeurs[] = {1100, 3450, 1000, 1800, 1800};
    for (int c = 1; c <= 5; ++c) ListeArticles->DefinirLargeurColonne(c, largeurs[c - 1]);
    for (int c = 3; c <= 5; ++c) ListeArticles->DefinirAlignementColonne(c, Qt::AlignRight | Qt::AlignVCenter);
    ListeArticles->DefinirCouleurFondColonne(1, kFondInfo);
    ListeArticles->DefinirCleColonne(1, QStringLiteral("Code"));
    VSPrinter1 = new ApercuImpression(this);
    VSPrinter1->setObjectName(QStringLiteral("VSPrinter1"));
    VSPrinter1->setAccessibleName(QStringLiteral("Aperçu de l'inventaire"));
    VSPrinter1->setToolTip(QStringLiteral("Clic droit pour exporter au format PDF."));
    // The first widget added to a stacked layout is the one shown, so the window opens on the list
    // and not on the preview.
    m_pile = new QStackedLayout;
    m_pile->addWidget(ListeArticles);
    m_pile->addWidget(VSPrinter1);
    racine->addLayout(m_pile, 1);
    connect(Imprimer, &QPushButton::clicked, this, &Inventaire::imprimer);
    connect(Quitter, &QPushButton::clicked, this, &QWidget::close);
    connect(ListeArticles, &Grille::doubleClicLigne, this, &Inventaire::ouvrirListe);
    LiensCommeDoubleClic(*ListeArticles);
    connect(VSPrinter1, &ApercuImpression::clicDroit, this, [this](QPoint p) {
        // CommandeFeuille also carries requests between windows. It is emptied before and after
        // the menu, so that nothing left in it is taken as an article code by
        // ListeMvtStock::activer.
        m_ctx.CommandeFeuille.clear();
        MenuApercu(m_ctx, this, *m_document, QStringLiteral("Inventaire ") + qt(m_ctx.DossierCommercialCourant.Code), p);
        m_ctx.CommandeFeuille.clear();
    });
    ListeArticles->installEventFilter(this);
    DefinirTailleFenetre(this, {9450, 0, 9450, 3300, false, true});
    DefinirBoutonAnnuler(this, Quitter);
    // Comes last because it needs the grid and the value label. Nothing else in this class calls
    // it, so the figures stay those of the opening until a caller runs remplir again.
    remplir();
}

void Inventaire::remplir()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Grille& g = *ListeArticles;
    g.Vider();
    g.SuspendreAffichage();
    std::vector<LigneInventaire> lignes;
    double total = 0.0;
    // An inventory that cannot be worked out is said: no article is listed,
    // and no stock value is given.
    const bool calcule = appelerNoyau(this, m_ctx, [&] { return CalculerInventaire(m_ctx, lignes, total); });
    // A failed calculation may have filled some lines already; they are dropped so that no partial
    // inventory is shown.
    if (!calcule) lignes.clear();
    for (const LigneInventaire& l : lignes) {
        // The last column is an average, whatever each lot cost: 12 in stock worth 150.00 gives
        // 12.50. The division needs a stock other than zero on each line.
        const int r = g.AjouterLigne(q(l.code) + "\t" + q(l.designation) + "\t" + quantite(l.stock) + "\t"
                                     + q(TexteMontantDevise(m_ctx, l.valeur, "###,##0.00")) + "\t"
                                     + q(TexteMontantDevise(m_ctx, l.valeur / l.stock, "###,##0.00")));
        g.DefinirLien(1, r);
    }
    g.TrierSur(QStringLiteral("Code"));
    g.ReprendreAffichage();
    // composer prints this same text under the table, so a failed calculation leaves the total out
    // on paper as well.
    ValeurDuStock->setText(calcule ? QStringLiteral("Valeur du stock : ") + q(TexteMontantDevise(m_ctx, total, "###,###,##0.00"))
                                   : QString());
    QApplication::restoreOverrideCursor();
}

void Inventaire::ouvrirListe(int ligne)
{
    if (ligne < 1) return;
    m_ctx.CommandeFeuille = s(ListeArticles->Texte(1, ligne));
    if (HoteFenetres* h = HotePrincipal()) h->amenerAuPremierPlan(QStringLiteral("ListeMvtStock"));
}

// Prints what the grid holds instead of calculating again, so the paper has the same order,
// figures and formats as the screen. The unit value, column 5, is not printed.
void Inventaire::composer()
{
    const Grille& g = *ListeArticles;
    std::vector<QStringList> corps;
    for (int r = 1; r <= g.NombreLignes(); ++r) corps.push_back({g.Texte(1, r), g.Texte(2, r), g.Texte(3, r), g.Texte(4, r)});
    DocumentImpression& doc = *m_document;
    const Contexte& ctx = m_ctx;
    // Connected before the document is prepared, so that the page heading is in place from the
    // first page on. The page event can come in the middle of the table, so the handler saves the
    // font and alignment and puts them back when done.
    auto entete = connect(&doc, &DocumentImpression::evenementPage, &doc, [&ctx, &doc](int page) {
        const PoliceDocument garde = doc.Police();
        const Alignement alignement = doc.AlignementCourant();
        const QString police = q(ctx.PoliceImpression);
        ImprimerPapierEnTete(ctx, doc, false);
        doc.DefinirAlignement(Alignement::GaucheHaut);
        doc.DefinirPolice(PoliceDocument{police, 14, true});
        doc.TexteDansCadre(QStringLiteral("INVENTAIRE AU ") + q(ctx.DateDuJour), 1, 3.5, 19, 0.7);
        doc.DefinirPolice(PoliceDocument{police, 10, false});
        doc.TexteDansCadre(QStringLiteral("Date d'impression : ") + q(ctx.DateDuJour) + QStringLiteral("\nDossier : ")
                               + qt(ctx.DossierCommercialCourant.Code) + QStringLiteral("\nPage : ")
                               + QString::number(page),
                           13, 1, 7, 1.5);
        doc.DefinirPolice(garde);
        doc.DefinirAlignement(alignement);
    });
    PreparerImpression(m_ctx, doc, QStringLiteral("4.8cm"), 1, true);
    // Format, headings and rows must all have four columns. The widths add up to 2.3 + 10.7 + 3 +
    // 3 = 19 cm.
    doc.CommencerTableau(QStringLiteral("<2.3cm|<10.7cm|>3cm|>3cm"), QStringLiteral("Code|Libellé|Quantité|Valeur"), corps);
    ProprietesCellule tableau;
    tableau.police = q(m_ctx.PoliceImpression);
    tableau.taille = 10;
    tableau.gras = false;
    tableau.couleurTexte = Qt::black;
    tableau.fond = Qt::white;
    doc.DefinirTableau(tableau);
    ProprietesCellule enteteTableau;
    enteteTableau.gras = true;
    enteteTableau.alignement = Qt::AlignHCenter | Qt::AlignBottom;
    enteteTableau.fond = couleurVb(m_ctx.DossierCommercialCourant.CouleurFond);
    enteteTableau.couleurTexte = couleurVb(m_ctx.DossierCommercialCourant.CouleurTexte);
    // Row 0 is the heading row, here from column 1 to column 4. Its colours come after the
    // settings for the whole table, which would otherwise cover them.
    doc.DefinirCellules(0, 1, 0, 4, enteteTableau);
    // Body rows start at 1, as row 0 is the heading. With an empty list the loop does nothing.
    for (int r = 1; r <= int(corps.size()); ++r) doc.DefinirHauteurLigneTableau(r, 0.5);
    doc.TerminerTableau();
    doc.DefinirPositionY(doc.PositionY() + 0.3);
    doc.DefinirPolice(PoliceDocument{q(m_ctx.PoliceImpression), 12, true});
    doc.Paragraphe(ValeurDuStock->text());
    doc.TerminerDocument();
    // The document outlives this call. If the handler stayed connected, the next printout would
    // draw its page headings twice.
    disconnect(entete);
}

// The button's own text is the only record of which view is showing: it names what the next click
// will do. Changing this label means changing it in the constructor, in the test and in the else
// branch together.
void Inventaire::imprimer()
{
    if (Imprimer->text() == QStringLiteral("Imprimer")) {
        Imprimer->setText(QStringLiteral("Consulter"));
        Imprimer->setToolTip(QString());
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The printout is composed again at each switch to the preview, and is complete before the
        // preview receives it.
        composer();
        VSPrinter1->DefinirDocument(m_document);
        QApplication::restoreOverrideCursor();
        m_pile->setCurrentWidget(VSPrinter1);
    } else {
        Imprimer->setText(QStringLiteral("Imprimer"));
        Imprimer->setToolTip(QStringLiteral("Aperçu avant impression / Impression"));
        m_pile->setCurrentWidget(ListeArticles);
        // The key filter sits on the grid, so it needs the focus back for Enter and Ctrl+K to
        // work.
        ListeArticles->setFocus();
    }
}

bool Inventaire::eventFilter(QObject* objet, QEvent* evenement)
{
    if (objet == ListeArticles && evenement->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evenement);
        if (EstCtrlK(*k)) {
            int touche = Qt::Key_K;
            ExporterListe(m_ctx, *ListeArticles, touche, 5, windowTitle(), true, false);
            return true;
        }
        // Enter opens the movements of the selected article. With no row selected, the test in
        // ouvrirListe ignores a line below 1, but the key is still consumed.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            ouvrirListe(ListeArticles->LigneSelectionnee());
            return true;
        }
    }
    return QWidget::eventFilter(objet, evenement);
}
