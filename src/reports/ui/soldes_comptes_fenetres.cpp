/*
 * Shows the monthly debits, credits and balances of one general or analytic account in a grid.
 * Each change of the account box runs choisirCompte, which resolves the text into m_indexCompte
 * and enables OK only for a known account; afficher then reads the months and rebuilds the grid.
 * The enabled state of OK is the shared sign that a display is allowed: the options, the picker
 * and the window activation test it before calling afficher. CommandeFeuille carries the account
 * text in and out.
 */
#include "reports/ui/soldes_comptes_fenetres.h"

#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/ui/fenetres_plan.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/appel_noyau.h"
#include "platform/clic_lien.h"
#include "platform/fenetre_fille.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "platform/outils_grille.h"
#include "platform/passage_fenetres.h"
#include "platform/recherche_par_touche.h"
#include "platform/taille_minimale.h"
#include "platform/touches_fenetre.h"
#include "reports/soldes_comptes.h"
#include "reports/ui/outils_balances.h"
#include "storage/contexte.h"
#include "storage/enr_ecriture.h"
#include "storage/passage.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString montantOuVide(const Contexte& ctx, double v)
{
    return QString::fromStdString(TexteMontant(ctx, v, "###,###,##0.00", ""));
}

} // namespace

FenetreSoldesCompte::FenetreSoldesCompte(Contexte& ctx, bool analytique, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_analytique(analytique)
{
    setObjectName(analytique ? "SoldesComptesAnalyses" : "SoldesComptesGeneraux");
    setWindowTitle(analytique ? "Soldes des comptes d'analyse" : "Soldes des comptes généraux");
    Feuille_PopUpMenus* menus = Feuille_PopUpMenus::instance();
    if (menus) setWindowIcon(menus->icone("Icone_Soldes"));

    Numero = new QLineEdit(this);
    Numero->setObjectName("Numero");
    Numero->setMaxLength(analytique ? 3 : 8);
    auto* etiquette = new QLabel(analytique ? "&Ref. compte" : "&N° compte", this);
    etiquette->setBuddy(Numero);
    InterroCompte = new QPushButton(this);
    InterroCompte->setObjectName(analytique ? "InterroCompteA" : "InterroCompteG");
    InterroCompte->setAccessibleName("Rechercher un compte");
    InterroCompte->setAutoDefault(false);
    if (menus) InterroCompte->setIcon(menus->icone("Chercher"));
    else InterroCompte->setText("...");
    OK = new QPushButton("&Afficher", this);
    OK->setObjectName("OK");
    OK->setDefault(true);
    OK->setEnabled(false);
    Annuler = new QPushButton("Fermer", this);
    Annuler->setObjectName("Annuler");
    Annuler->setAutoDefault(false);
    Libelle = new QLabel(this);
    Libelle->setObjectName("Libelle");
    Libelle->setAlignment(Qt::AlignCenter);
    QFont police = Libelle->font();
    police.setPointSize(12);
    police.setBold(true);
    Libelle->setFont(police);
    Libelle->setStyleSheet("color: rgb(0, 0, 255);");
    // A QLabel has no clicked signal, so the mouse release is caught in eventFilter.
    Libelle->installEventFilter(this);
    Option_debit = new QRadioButton("Soldes débiteurs", this);
    Option_debit->setObjectName("Option_debit");
    Option_credit = new QRadioButton("Soldes créditeurs", this);
    Option_credit->setObjectName("Option_credit");

    Soldes = new Grille(this);
    Soldes->setObjectName("Soldes");
    Soldes->setAccessibleName("Soldes du compte");
    Soldes->DefinirNombreColonnes(5);
    Soldes->DefinirEntete("Mois\tCumul débit\tCumul Crédit\tSoldes / mois\tSoldes");
    const int large = analytique ? 1800 : 1700, solde = analytique ? 1900 : 1800;
    Soldes->DefinirLargeurColonne(1, analytique ? 1900 : 2000);
    Soldes->DefinirLargeurColonne(2, large);
    Soldes->DefinirLargeurColonne(3, large);
    Soldes->DefinirLargeurColonne(4, solde);
    Soldes->DefinirLargeurColonne(5, solde);
    Soldes->DefinirCouleurFondColonne(2, QColor(255, 255, 219));
    Soldes->DefinirCouleurFondColonne(3, QColor(224, 255, 255));
    for (int c = 2; c <= 5; ++c) Soldes->DefinirAlignementColonne(c, Qt::AlignRight | Qt::AlignVCenter);
    Soldes->DefinirRechercheAuClavier(false);
    // A month's movements hold up to the largest amount of an entry line; a
    // balance past it widens its column.
    m_montants = new ColonnesMontants(*this, *Soldes, {2, 3, 4, 5}, TexteMontantDeReference(ctx, -kMontantMaxEcriture, false),
                                      1, analytique ? 1900 : 2000);
    // Ctrl+K anywhere in the window, the account box included, copies the balances.
    AjouterToucheFenetre(*this, EstCtrlK, [this] {
        int touche = Qt::Key_K;
        ExporterListe(m_ctx, *Soldes, touche, 5, Libelle->text(), true, false);
    });

    auto* haut = new QHBoxLayout;
    haut->addWidget(etiquette);
    haut->addWidget(Numero);
    haut->addWidget(InterroCompte);
    haut->addStretch();
    haut->addWidget(Option_debit);
    haut->addWidget(Option_credit);
    haut->addStretch();
    haut->addWidget(OK);
    haut->addWidget(Annuler);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(haut);
    principal->addWidget(Libelle);
    principal->addWidget(Soldes, 1);

    // The box is kept in capitals: "ab1" becomes "AB1". Signals are blocked during setText, which
    // would otherwise come back here, and the cursor is put back because setText sends it to the
    // end. choisirCompte then runs once per change.
    connect(Numero, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (m_analytique || t != t.toUpper()) {
            const int position = Numero->cursorPosition();
            const QSignalBlocker bloque(Numero);
            Numero->setText(t.toUpper());
            Numero->setCursorPosition(position);
        }
        choisirCompte();
    });
    connect(InterroCompte, &QPushButton::clicked, this, &FenetreSoldesCompte::rechercher);
    connect(OK, &QPushButton::clicked, this, &FenetreSoldesCompte::afficher);
    // The frame closes with the window; Escape presses the cancel button.
    DefinirBoutonAnnuler(this, Annuler);
    connect(Annuler, &QPushButton::clicked, this, &QWidget::close);
    // toggled fires for the option released as well as for the one pressed, hence the test on
    // coche. The connections precede the setChecked below, so that first check sets the column
    // titles through choisirOption; OK is still disabled, so nothing is computed.
    for (QRadioButton* o : {Option_debit, Option_credit}) {
        connect(o, &QRadioButton::toggled, this, [this](bool coche) {
            if (coche) choisirOption();
        });
    }
    (analytique ? Option_credit : Option_debit)->setChecked(true);
    resize(PixelsTwips(analytique ? 10200 : 9900), PixelsTwips(6000));
}

// Leaves m_indexCompte, m_lien, the label and OK in agreement with the text of the box. An unknown
// account or a failed read ends with index 0, an empty label, no link and OK disabled.
void FenetreSoldesCompte::choisirCompte()
{
    m_indexCompte = 0;
    m_lien = false;
    // OK stays disabled until the last line: checking an option further down calls choisirOption,
    // which would otherwise compute balances in the middle of the typing.
    OK->setEnabled(false);
    const std::string texte = Numero->text().toStdString();
    // A chart that cannot be read is said, never taken for no account.
    std::string libelle;
    int32_t numero = 0;
    const bool lu = appelerNoyau(this, m_ctx, [&]() -> Resultat {
        if (m_analytique) {
            if (Resultat r = IndexCompteA(m_ctx, texte, m_indexCompte)) return r;
            return LibelleCompteA(m_ctx, m_indexCompte, libelle);
        }
        // A general account is first looked up by its number; a text that is not numeric, or a
        // number that finds nothing, goes on to IndexCompteGSaisi.
        if (EstNumerique(texte))
            if (Resultat r = IndexCompteG(m_ctx, int32_t(ValeurEntiere(texte)), m_indexCompte)) return r;
        if (m_indexCompte == 0)
            if (Resultat r = IndexCompteGSaisi(m_ctx, texte, m_indexCompte)) return r;
        if (Resultat r = NumeroLibelleCompteG(m_ctx, m_indexCompte, libelle)) return r;
        return NumeroCompteG(m_ctx, m_indexCompte, numero);
    });
    // The failure can come after the index was found, for instance while reading the label;
    // clearing the index keeps the window from holding half an account.
    if (!lu) m_indexCompte = 0;
    Libelle->setText(m_indexCompte ? QString::fromStdString(libelle) : QString());
    if (m_analytique) {
        m_lien = m_indexCompte != 0;
    } else if (m_indexCompte != 0) {
        // Only a number of eight digits gives a link to the ledger: 41100000 does, 411 does not.
        // The number also chooses the side, debit or credit, that is checked by default.
        m_lien = numero >= 10000000;
        (SoldesCrediteursParDefaut(numero) ? Option_credit : Option_debit)->setChecked(true);
    }
    QFont police = Libelle->font();
    police.setUnderline(m_lien);
    Libelle->setFont(police);
    Libelle->setCursor(m_lien ? Qt::PointingHandCursor : Qt::ArrowCursor);
    OK->setEnabled(m_indexCompte != 0);
}

// Redoes the grid when an account is ready, since the balance texts depend on the checked side,
// then matches the two balance titles to it.
void FenetreSoldesCompte::choisirOption()
{
    if (OK->isEnabled()) afficher();
    const bool credit = Option_credit->isChecked();
    Soldes->DefinirTitreColonne(4, credit ? "Soldes / mois créditeurs" : "Soldes / mois");
    Soldes->DefinirTitreColonne(5, credit ? "Soldes créditeurs" : "Soldes");
}

// Rebuilds the whole grid for m_indexCompte and the checked side, reading the months afresh each
// time; with index 0 it leaves everything as it was.
void FenetreSoldesCompte::afficher()
{
    if (m_indexCompte == 0) return;
    OK->setFocus();
    if (!m_analytique) {
        const std::string texte = Numero->text().toStdString();
        if (EstNumerique(texte)) {
            // The number is rewritten in its plain form, 0411 becoming 411. Unblocked, the change
            // would run choisirCompte again, which could put back the default side over the one
            // the user has just chosen.
            const QSignalBlocker bloque(Numero);
            Numero->setText(QString::number(ValeurEntiere(texte)));
        }
    }
    std::vector<LigneSoldesMois> lignes;
    const Resultat r = m_analytique ? SoldesMensuelsA(m_ctx, m_indexCompte, lignes)
                                    : SoldesMensuelsG(m_ctx, m_indexCompte, lignes);
    // The months that came back are shown even when r holds an error, which is announced once the
    // grid is complete.
    Soldes->SuspendreAffichage();
    Soldes->Vider();
    const bool debiteurs = Option_debit->isChecked();
    for (const LigneSoldesMois& l : lignes) {
        // A separator is an empty row 50 high, against 275 for a month, and takes no amounts.
        if (l.separateur) {
            Soldes->AjouterLigne("");
            Soldes->DefinirHauteurLigne(Soldes->DerniereLigneAjoutee(), 50);
            continue;
        }
        const QString cumul = l.cumul ? QString::fromStdString(TexteSolde(*l.cumul, debiteurs)) : QString();
        Soldes->AjouterLigne(QString::fromStdString(l.libelle) + '\t' + montantOuVide(m_ctx, l.debits) + '\t' +
                             montantOuVide(m_ctx, l.credits) + '\t' +
                             QString::fromStdString(TexteSolde(l.solde, debiteurs)) + '\t' + cumul);
        Soldes->DefinirHauteurLigne(Soldes->DerniereLigneAjoutee(), 275);
    }
    Soldes->ReprendreAffichage();
    m_montants->ajuster();
    Numero->setFocus();
    if (r) AfficherErreur(this, m_ctx, *r);
}

// Lends the typed text to the picker through CommandeFeuille and reads the answer in CodeChoisi.
// ModeRecherche is put back afterwards so that the next search does not inherit this filter.
void FenetreSoldesCompte::rechercher()
{
    if (!m_analytique) m_ctx.ModeRecherche = kRechercheComptesTous;
    m_ctx.CommandeFeuille = Numero->text().toStdString();
    int16_t touche = m_analytique ? kToucheComptesA : kToucheComptesG;
    RechercherParTouche(m_ctx, touche, this);
    m_ctx.ModeRecherche = kRechercheAucune;
    if (!m_ctx.CodeChoisi.empty()) {
        Numero->setText(QString::fromStdString(m_ctx.CodeChoisi));
        if (OK->isEnabled()) afficher();
    }
}

void FenetreSoldesCompte::ouvrirConsultation()
{
    if (!m_lien) return;
    GarderLeClicPourLeLien(Libelle);
    m_ctx.CommandeFeuille = Numero->text().toStdString();
    ouvrirFenetre(m_analytique ? NomFenetre::Grand_LivreAEcr : NomFenetre::Grand_LivreEcr, DemandeFenetre{m_ctx, this});
}

// A release on the label is consumed even when there is no link; ouvrirConsultation makes that
// test.
bool FenetreSoldesCompte::eventFilter(QObject* objet, QEvent* e)
{
    if (objet == Libelle && e->type() == QEvent::MouseButtonRelease) {
        ouvrirConsultation();
        return true;
    }
    return QWidget::eventFilter(objet, e);
}

// Status 56 follows the activation. On activation a pending CommandeFeuille replaces the account,
// which setText resolves at once through textChanged; the balances are redone even without one, so
// that the grid does not stay on figures read earlier.
void FenetreSoldesCompte::activer(bool actif)
{
    IndiquerStatut(m_ctx, 56, actif);
    if (!actif) return;
    const std::string commande = PrendreCommandeFeuille(m_ctx);
    if (!commande.empty()) Numero->setText(QString::fromStdString(commande));
    if (!Numero->text().isEmpty() && OK->isEnabled()) afficher();
}

void FenetreSoldesCompte::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Outside the MDI area the activation comes from this Qt event; showEvent hooks the same
    // handler through SuivreActivation.
    if (e->type() == QEvent::ActivationChange && HorsZoneMdi(this)) activer(isActiveWindow());
}

void FenetreSoldesCompte::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    SuivreActivation(this, [this](bool actif) { activer(actif); });
}

void FenetreSoldesCompte::closeEvent(QCloseEvent* e)
{
    IndiquerStatut(m_ctx, 56, false);
    QWidget::closeEvent(e);
}
