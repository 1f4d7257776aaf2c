/*
 * Computes the analytic trial balance into a grid and turns the rows of that grid into a printed
 * table. Consulter reads the months from the two lists, fills the grid and appends the result row
 * last. Imprimer takes its cells from the grid, hidden columns included, and calls consulter only
 * when the grid is empty. Both rely on m_periodeDebut and m_periodeFin, which consulter sets and
 * the page header reads, so a printout names the period its rows were computed for.
 */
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
    : FenetreBalance(ctx,
                     {"BalanceA", "Balance des comptes d'analyse", "Aperçu de la balance analytique",
                      "Balance analytique", "Balance analytique", NomFenetre::Grand_LivreAEcr,
                      NomFenetre::SoldesComptesAnalyses, 8000, 4300},
                     parent)
{
    ListeComptes->DefinirNombreColonnes(6);
    ListeComptes->DefinirEntete("Code\tLibellé\tSolde DB\tSolde CR\t\t");
    ListeComptes->DefinirLargeurColonne(1, 600);
    ListeComptes->DefinirLargeurColonne(3, 1350);
    ListeComptes->DefinirLargeurColonne(4, 1350);
    definirColonnesMontants({3, 4});
    ListeComptes->DefinirCouleurFondColonne(1, QColor(255, 233, 186));
    ListeComptes->DefinirCouleurFondColonne(3, QColor(255, 255, 219));
    ListeComptes->DefinirCouleurFondColonne(4, QColor(224, 255, 255));
    ListeComptes->DefinirAlignementColonne(3, Qt::AlignRight | Qt::AlignVCenter);
    ListeComptes->DefinirAlignementColonne(4, Qt::AlignRight | Qt::AlignVCenter);
    // Columns 5 and 6 carry the cumulated debits and credits of each account: hidden on screen,
    // they are there for imprimer to read back.
    ListeComptes->MasquerColonne(5);
    ListeComptes->MasquerColonne(6);
    ListeComptes->DefinirCleColonne(1, "Code");

    const int n = NombrePeriodes(ctx);
    remplirMois(1, n);
    // The balance runs to the current month when it lies in the year.
    const int courant = PeriodeDuMoisCourant(ctx);
    // The list starts at period 1, so its index is one less: period 5 selects index 4. With 0 (no
    // period found) the selection is left as it is.
    if (courant >= 1 && courant <= n) ListeDesMoisFin->setCurrentIndex(courant - 1);

    OK = new QPushButton("Consulter", this);
    OK->setObjectName("OK");
    OK->setDefault(true);
    Imprimer = new QPushButton("&Imprimer", this);
    Imprimer->setObjectName("Imprimer");
    Imprimer->setToolTip("Aperçu avant impression / Impression");
    auto* Picture1 = new QLabel(this);
    Picture1->setObjectName("Picture1");
    if (auto* menus = Feuille_PopUpMenus::instance()) Picture1->setPixmap(menus->image("Icone_Balance"));
    disposer(Picture1, {{"A &partir de", ListeDesMoisIni}, {"A la &fin du mois de", ListeDesMoisFin}}, OK, Imprimer);

    connect(OK, &QPushButton::clicked, this, &BalanceA::consulter);
    connect(Imprimer, &QPushButton::clicked, this, &BalanceA::imprimer);
    connect(ListeComptes, &Grille::frappe, this, [this](QChar c) {
        const int l = LigneCommencantPar(*ListeComptes, 1, c);
        if (l > 0) ListeComptes->SelectionnerLigne(l);
    });
    // The header is built from the stored period, not from the month lists, which may have been
    // changed since the rows were computed.
    connect(m_document, &DocumentImpression::evenementPage, this, [this](int) {
        ImprimerEnTeteBalance(m_ctx, *m_document, EnTeteBalanceA(m_ctx, m_periodeDebut, m_periodeFin));
    });
}

void BalanceA::consulter()
{
    if (OK->isEnabled() && OK->isVisible()) OK->setFocus();
    VSPrinter1->hide();
    ListeComptes->show();
    int i1 = ListeDesMoisIni->currentIndex(), i2 = ListeDesMoisFin->currentIndex();
    // A reversed range is put in order and shown so, not refused: indexes 7 and 2 become 2 and 7,
    // that is periods 3 to 8.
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
    // A Resultat that tests true holds an error, so this branch is the success. On failure the
    // grid stays empty, without a result row.
    if (!r) {
        for (const LigneBalanceA& l : balance.lignes) {
            // The net goes to one column only: debits 500 and credits 800 give -300, shown as 300
            // under Solde CR. A net of exactly zero also falls in the credit column.
            const double net = l.debits - l.credits;
            ListeComptes->AjouterLigne(q(l.reference) + '\t' + q(l.libelle) + '\t' +
                                       (net > 0 ? TexteMontantQ(net) : QString()) + '\t' +
                                       (net > 0 ? QString() : TexteMontantQ(-net)) + '\t' +
                                       TexteMontantQ(l.debits) + '\t' + TexteMontantQ(l.credits));
            FormaterLien(*ListeComptes, 1);
        }
        const double res = balance.resultat;
        // The sides are the reverse of the account rows: a result of -250 is written as 250 in the
        // debit column, and one of zero or more in the credit column. The two hidden cells stay
        // empty.
        ListeComptes->AjouterLigne(QString("\tRésultat analytique\t") + (res < 0 ? TexteMontantQ(-res) : QString()) +
                                   '\t' + (res >= 0 ? TexteMontantQ(res) : QString()) + "\t\t");
        const int l = ListeComptes->DerniereLigneAjoutee();
        for (int c = 1; c <= 4; ++c) {
            ListeComptes->DefinirCouleurFond(c, l, kBleu);
            ListeComptes->DefinirGras(c, l, true);
        }
    }
    ListeComptes->ReprendreAffichage();
    montrerLibellesEntiers();
    QApplication::restoreOverrideCursor();
    if (ListeComptes->isEnabled()) ListeComptes->setFocus();
    IndiquerStatut(m_ctx, 56, true);
    // The error waits until drawing and the cursor are restored, so the message does not open
    // under the wait cursor.
    if (r) AfficherErreur(this, m_ctx, *r);
}

void BalanceA::imprimer()
{
    // This must come before the two lines below, because consulter hides the preview and shows the
    // grid again.
    if (ListeComptes->NombreLignes() == 0) consulter();
    ListeComptes->hide();
    VSPrinter1->show();
    const int n = ListeComptes->NombreLignes();
    std::vector<QStringList> corps;
    // The hidden cumulated cells hold a formatted amount even for zero. Comparing with the text of
    // 0.0 prints those as blanks.
    auto vide = [](const QString& t) { return t == TexteMontantQ(0.0) ? QString() : t; };
    // The printed order differs from the grid's: the cumulated amounts (5 and 6) come before the
    // balances (3 and 4), as in the headings below.
    for (int l = 1; l <= n; ++l)
        corps.push_back({ListeComptes->Texte(1, l), ListeComptes->Texte(2, l), vide(ListeComptes->Texte(5, l)),
                         vide(ListeComptes->Texte(6, l)), ListeComptes->Texte(3, l), ListeComptes->Texte(4, l)});
    PreparerImpression(m_ctx, *m_document, "5.5cm", 1, true);
    m_document->CommencerTableau("^1.5cm|^7.5cm|^2.5cm|^2.5cm|^2.5cm|^2.5cm",
                                 "Code|Comptes|Cumul débits|Cumul crédits|Solde débit|Solde Crédit", std::move(corps));
    ProprietesCellule tout;
    tout.police = QString::fromStdString(m_ctx.PoliceImpression);
    tout.taille = 10;
    // Styles go from the whole table to its parts: row 0 is the header and rows 1 to n are the
    // grid's rows.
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
    // Row n is the result, set apart by its colour and height. With an empty grid n is 0, which is
    // the header's row, hence the test.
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

// The result is appended last, so its row number equals the row count: with 12 rows, row 12 gets
// no menu.
bool BalanceA::avecMenu(int ligne) const { return ligne != ListeComptes->NombreLignes(); }

void BalanceA::activer(bool actif)
{
    IndiquerStatut(m_ctx, 56, actif);
    if (actif) consulter();
}
