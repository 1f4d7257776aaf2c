#include "reports/ui/balance_a.h"

#include "ledger/ui/fenetres_plan.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/fenetre_fille.h"
#include "platform/apercu_impression.h"
#include "platform/document_impression.h"
#include "platform/fenetres_apercu.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "platform/outils_grille.h"
#include "platform/passage_fenetres.h"
#include "platform/services_impression.h"
#include "platform/taille_minimale.h"
#include "reports/balance_analytique.h"
#include "reports/soldes_secteur.h"
#include "reports/ui/outils_balances.h"
#include "storage/contexte.h"
#include "storage/passage.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const QColor kBleu(116, 178, 255);

QString q(const std::string& s) { return QString::fromStdString(s); }

} // namespace

BalanceA::BalanceA(Contexte& ctx, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_document(new DocumentImpression(this))
{
    setObjectName("BalanceA");
    setWindowTitle("Balance des comptes d'analyse");
    if (auto* menus = Feuille_PopUpMenus::instance()) setWindowIcon(menus->icone("Icone_Balance"));

    ListeComptes = new Grille(this);
    ListeComptes->setObjectName("ListeComptes");
    ListeComptes->setAccessibleName("Balance des comptes d'analyse");
    ListeComptes->DefinirNombreColonnes(6);
    ListeComptes->DefinirEntete("Code\tLibellé\tSolde DB\tSolde CR\t\t");
    ListeComptes->DefinirLargeurColonne(1, 600);
    ListeComptes->DefinirLargeurColonne(3, 1350);
    ListeComptes->DefinirLargeurColonne(4, 1350);
    ListeComptes->DefinirCouleurFondColonne(1, QColor(255, 233, 186));
    ListeComptes->DefinirCouleurFondColonne(3, QColor(255, 255, 219));
    ListeComptes->DefinirCouleurFondColonne(4, QColor(224, 255, 255));
    ListeComptes->DefinirAlignementColonne(3, Qt::AlignRight | Qt::AlignVCenter);
    ListeComptes->DefinirAlignementColonne(4, Qt::AlignRight | Qt::AlignVCenter);
    ListeComptes->MasquerColonne(5);
    ListeComptes->MasquerColonne(6);
    ListeComptes->DefinirCleColonne(1, "Code");
    ListeComptes->DefinirRechercheAuClavier(false);
    ListeComptes->installEventFilter(this);

    VSPrinter1 = new ApercuImpression(this);
    VSPrinter1->setObjectName("VSPrinter1");
    VSPrinter1->setAccessibleName("Aperçu de la balance analytique");
    VSPrinter1->setToolTip("Clic droit pour exporter au format PDF.");
    VSPrinter1->DefinirDocument(m_document);
    VSPrinter1->hide();

    ListeDesMoisIni = new QComboBox(this);
    ListeDesMoisIni->setObjectName("ListeDesMoisIni");
    ListeDesMoisFin = new QComboBox(this);
    ListeDesMoisFin->setObjectName("ListeDesMoisFin");
    const int n = NombrePeriodes(ctx);
    for (int p = 1; p <= n; ++p) {
        ListeDesMoisIni->addItem(q(LibellePeriode(ctx, p)));
        ListeDesMoisFin->addItem(q(LibellePeriode(ctx, p)));
    }
    ListeDesMoisIni->setCurrentIndex(0);
    ListeDesMoisFin->setCurrentIndex(n - 1);
    // The balance runs to the current month when it lies in the year.
    const int courant = PeriodeDuMoisCourant(ctx);
    if (courant >= 1 && courant <= n) ListeDesMoisFin->setCurrentIndex(courant - 1);

    OK = new QPushButton("Consulter", this);
    OK->setObjectName("OK");
    OK->setDefault(true);
    Imprimer = new QPushButton("&Imprimer", this);
    Imprimer->setObjectName("Imprimer");
    Imprimer->setToolTip("Aperçu avant impression / Impression");
    Quitter = new QPushButton("Fermer", this);
    Quitter->setObjectName("Quitter");
    if (auto* menus = Feuille_PopUpMenus::instance()) Quitter->setIcon(menus->icone("IconeSortie"));

    auto* Frame1 = new QFrame(this);
    Frame1->setObjectName("Frame1");
    auto* cadre = new QVBoxLayout(Frame1);
    auto* Picture1 = new QLabel(Frame1);
    Picture1->setObjectName("Picture1");
    if (auto* menus = Feuille_PopUpMenus::instance()) Picture1->setPixmap(menus->image("Icone_Balance"));
    cadre->addWidget(Picture1);
    auto etiquette = [&](const char* texte, QWidget* pour) {
        auto* l = new QLabel(texte, Frame1);
        l->setBuddy(pour);
        cadre->addWidget(l);
        cadre->addWidget(pour);
    };
    etiquette("A &partir de", ListeDesMoisIni);
    etiquette("A la &fin du mois de", ListeDesMoisFin);
    cadre->addSpacing(10);
    cadre->addWidget(OK);
    cadre->addWidget(Imprimer);
    cadre->addStretch();
    auto* PictureBas = new QWidget(Frame1);
    PictureBas->setObjectName("PictureBas");
    auto* bas = new QVBoxLayout(PictureBas);
    bas->setContentsMargins(0, 0, 0, 0);
    bas->addWidget(Quitter);
    cadre->addWidget(PictureBas);

    auto* principal = new QHBoxLayout(this);
    principal->addWidget(ListeComptes, 1);
    principal->addWidget(VSPrinter1, 1);
    principal->addWidget(Frame1);

    for (QComboBox* c : {ListeDesMoisIni, ListeDesMoisFin})
        connect(c, &QComboBox::activated, this, [this] { ListeComptes->Vider(); });
    connect(OK, &QPushButton::clicked, this, &BalanceA::consulter);
    connect(Imprimer, &QPushButton::clicked, this, &BalanceA::imprimer);
    // The frame closes with the window; Escape presses the cancel button.
    DefinirBoutonAnnuler(this, Quitter);
    connect(Quitter, &QPushButton::clicked, this, &QWidget::close);
    connect(ListeComptes, &Grille::doubleClicLigne, this, &BalanceA::ouvrirCompte);
    LiensCommeDoubleClic(*ListeComptes);
    connect(ListeComptes, &Grille::boutonSouris, this, [this](Qt::MouseButton b, int ligne, int, QPoint p) {
        if (b == Qt::RightButton) menuLigne(ligne, p);
    });
    connect(ListeComptes, &Grille::frappe, this, [this](QChar c) {
        const int l = LigneCommencantPar(*ListeComptes, 1, c);
        if (l > 0) ListeComptes->SelectionnerLigne(l);
    });
    connect(ListeComptes, &Grille::dispositionChangee, this, &BalanceA::ajusterColonnes);
    connect(VSPrinter1, &ApercuImpression::clicDroit, this, [this](QPoint p) {
        MenuApercu(m_ctx, this, *m_document, "Balance analytique", p);
        m_ctx.CommandeFeuille.clear();
    });
    connect(m_document, &DocumentImpression::evenementPage, this, [this](int) {
        ImprimerEnTeteBalance(m_ctx, *m_document, EnTeteBalanceA(m_ctx, m_periodeDebut, m_periodeFin));
    });
    resize(PixelsTwips(8000), PixelsTwips(6500));
}

void BalanceA::consulter()
{
    if (OK->isEnabled() && OK->isVisible()) OK->setFocus();
    VSPrinter1->hide();
    ListeComptes->show();
    int i1 = ListeDesMoisIni->currentIndex(), i2 = ListeDesMoisFin->currentIndex();
    if (i2 < i1) {
        std::swap(i1, i2);
        ListeDesMoisIni->setCurrentIndex(i1);
        ListeDesMoisFin->setCurrentIndex(i2);
    }
    m_periodeDebut = i1 + 1;
    m_periodeFin = i2 + 1;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ListeComptes->SuspendreAffichage();
    ListeComptes->Vider();
    BalanceAnalytique balance;
    const Resultat r = CalculerBalanceA(m_ctx, m_periodeDebut, m_periodeFin, balance);
    if (!r) {
        for (const LigneBalanceA& l : balance.lignes) {
            const double net = l.debits - l.credits;
            ListeComptes->AjouterLigne(q(l.reference) + '\t' + q(l.libelle) + '\t' +
                                       (net > 0 ? TexteMontantQ(net) : QString()) + '\t' +
                                       (net > 0 ? QString() : TexteMontantQ(-net)) + '\t' +
                                       TexteMontantQ(l.debits) + '\t' + TexteMontantQ(l.credits));
            FormaterLien(*ListeComptes, 1);
        }
        const double res = balance.resultat;
        ListeComptes->AjouterLigne(QString("\tRésultat analytique\t") + (res < 0 ? TexteMontantQ(-res) : QString()) +
                                   '\t' + (res >= 0 ? TexteMontantQ(res) : QString()) + "\t\t");
        const int l = ListeComptes->DerniereLigneAjoutee();
        for (int c = 1; c <= 4; ++c) {
            ListeComptes->DefinirCouleurFond(c, l, kBleu);
            ListeComptes->DefinirGras(c, l, true);
        }
    }
    ListeComptes->ReprendreAffichage();
    QApplication::restoreOverrideCursor();
    if (ListeComptes->isEnabled()) ListeComptes->setFocus();
    IndiquerStatut(m_ctx, 56, true);
    if (r) AfficherErreur(this, m_ctx, *r);
}

void BalanceA::imprimer()
{
    if (ListeComptes->NombreLignes() == 0) consulter();
    ListeComptes->hide();
    VSPrinter1->show();
    const int n = ListeComptes->NombreLignes();
    std::vector<QStringList> corps;
    auto vide = [](const QString& t) { return t == TexteMontantQ(0.0) ? QString() : t; };
    for (int l = 1; l <= n; ++l)
        corps.push_back({ListeComptes->Texte(1, l), ListeComptes->Texte(2, l), vide(ListeComptes->Texte(5, l)),
                         vide(ListeComptes->Texte(6, l)), ListeComptes->Texte(3, l), ListeComptes->Texte(4, l)});
    PreparerImpression(m_ctx, *m_document, "5.5cm", 1, true);
    m_document->CommencerTableau("^1.5cm|^7.5cm|^2.5cm|^2.5cm|^2.5cm|^2.5cm",
                                 "Code|Comptes|Cumul débits|Cumul crédits|Solde débit|Solde Crédit", std::move(corps));
    ProprietesCellule tout;
    tout.police = QString::fromStdString(m_ctx.PoliceImpression);
    tout.taille = 10;
    m_document->DefinirTableau(tout);
    ProprietesCellule entete;
    entete.gras = true;
    entete.fond = CouleurRgb(m_ctx.DossierCommercialCourant.CouleurFond);
    entete.couleurTexte = CouleurRgb(m_ctx.DossierCommercialCourant.CouleurTexte);
    m_document->DefinirCellules(0, 1, 0, 6, entete);
    ProprietesCellule gauche;
    gauche.alignement = Qt::AlignLeft | Qt::AlignVCenter;
    m_document->DefinirCellules(1, 2, n, 2, gauche);
    ProprietesCellule droite;
    droite.alignement = Qt::AlignRight | Qt::AlignVCenter;
    m_document->DefinirCellules(1, 3, n, 6, droite);
    for (int l = 1; l < n; ++l) m_document->DefinirHauteurLigneTableau(l, 0.5);
    if (n > 0) {
        ProprietesCellule resultat;
        resultat.fond = kBleu;
        resultat.gras = true;
        m_document->DefinirCellules(n, 1, n, 6, resultat);
        m_document->DefinirHauteurLigneTableau(n, 0.7);
    }
    m_document->TerminerTableau();
    m_document->TerminerDocument();
    VSPrinter1->DefinirDocument(m_document);
}

void BalanceA::ouvrirCompte(int ligne)
{
    if (ligne < 1) return;
    // The result row hands an empty reference: the consultation keeps what it showed.
    m_ctx.CommandeFeuille = ListeComptes->Texte(1, ligne).toStdString();
    ouvrirFenetre(NomFenetre::Grand_LivreAEcr, DemandeFenetre{m_ctx, this});
}

void BalanceA::menuLigne(int ligne, QPoint position)
{
    if (ligne < 1 || ligne == ListeComptes->NombreLignes()) return;   // nothing on the result row
    ListeComptes->SelectionnerLigne(ligne);
    Feuille_PopUpMenus& menus = Feuille_PopUpMenus::charger(m_ctx);
    m_ctx.CommandeFeuille.clear();
    const QString libelle = ListeComptes->Texte(2, ligne);
    if (QAction* a = menus.element("Consulter_Compte")) a->setText("Consulter le compte « " + libelle + " »");
    if (QAction* a = menus.element("Soldes_Compte")) a->setText("Solde du compte « " + libelle + " »");
    const QString balise = menus.afficher(menus.menu("Les_Comptes"), ListeComptes->mapToGlobal(position));
    menus.ReinitialiserMenusContextuels();
    m_ctx.CommandeFeuille = ListeComptes->Texte(1, ligne).toStdString();
    if (balise == "<C>") ouvrirFenetre(NomFenetre::Grand_LivreAEcr, DemandeFenetre{m_ctx, this});
    else if (balise == "<S>") ouvrirFenetre(NomFenetre::SoldesComptesAnalyses, DemandeFenetre{m_ctx, this});
    else m_ctx.CommandeFeuille.clear();
}

void BalanceA::ajusterColonnes()
{
    const int voulu = std::max(600, int(TwipsDePixels(ListeComptes->viewport()->width())) - 3300);
    if (std::abs(ListeComptes->LargeurColonne(2) - voulu) > kTwipsParPixel) ListeComptes->DefinirLargeurColonne(2, voulu);
}

bool BalanceA::eventFilter(QObject* objet, QEvent* e)
{
    if (objet == ListeComptes && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (EstCtrlK(*k)) {
            int touche = k->key();
            ExporterListe(m_ctx, *ListeComptes, touche, 4, "Balance analytique", true, false);
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            ouvrirCompte(ListeComptes->LigneSelectionnee());
            return true;
        }
    }
    return QWidget::eventFilter(objet, e);
}

void BalanceA::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    ImposerTailleMinimale(this, 8000, 4300);
}

void BalanceA::activer(bool actif)
{
    IndiquerStatut(m_ctx, 56, actif);
    if (actif) consulter();
}

void BalanceA::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && HorsZoneMdi(this)) activer(isActiveWindow());
}

void BalanceA::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    SuivreActivation(this, [this](bool actif) { activer(actif); });
    if (HorsZoneMdi(this) && ListeComptes->NombreLignes() == 0) consulter();
}

void BalanceA::closeEvent(QCloseEvent* e)
{
    IndiquerStatut(m_ctx, 56, false);
    QWidget::closeEvent(e);
}
