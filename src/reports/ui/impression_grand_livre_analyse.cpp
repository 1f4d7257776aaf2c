/*
 * Prints the general ledger of the analytic accounts selected in a list, between two dates.
 * valider() turns the selected rows into account indexes, reads the year, computes the accounts
 * and only then opens the document. Page titles come back through the signals of m_document, which
 * use m_dansTableau and m_titreCompte, the two members also handed to ImprimerComptesGrandLivre.
 * Another window can preselect an account by leaving its code in CommandeFeuille, which activer()
 * picks up when this window is shown or activated.
 */
#include "reports/ui/impression_grand_livre_analyse.h"

#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/lecture_annee.h"
#include "ledger/ui/curseur_attente.h"
#include "ledger/ui/fenetres_plan.h"
#include "ledger/ui/liste_codes.h"
#include "platform/appel_noyau.h"
#include "platform/document_impression.h"
#include "platform/message_box.h"
#include "platform/services_impression.h"
#include "platform/taille_minimale.h"
#include "reports/grand_livre.h"
#include "reports/ui/tableau_grand_livre.h"
#include "storage/contexte.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

inline constexpr int kMsgAucunCompte = 47;
QString q(const std::string& s) { return QString::fromStdString(s); }

} // namespace

ImpressionGrandLivreAnalyse::ImpressionGrandLivreAnalyse(Contexte& ctx, QWidget* parent)
    : CadreImpressionLivres(ctx, "ImpressionGrandLivreAnalyse", "Grand livre d'analyse", "IconeGrandLivre",
                            "Grand Livre d'analyse", parent)
{
    ListeComptes = new QTableWidget(0, 2, this);
    ListeComptes->setObjectName("ListeComptes");
    ListeComptes->setHorizontalHeaderLabels({"Code", "Libellé"});
    ListeComptes->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListeComptes->setSelectionMode(QAbstractItemView::MultiSelection);
    ListeComptes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListeComptes->verticalHeader()->hide();
    ListeComptes->horizontalHeader()->setFixedHeight(PixelsTwips(300));
    ListeComptes->horizontalHeader()->setStretchLastSection(true);
    ListeComptes->setColumnWidth(0, PixelsTwips(600));
    ListeComptes->setAccessibleName("Comptes analytiques");
    panneau()->addWidget(ListeComptes, 1);
    panneau()->addSpacing(PixelsTwips(800) - 40);

    connect(OK, &QPushButton::clicked, this, &ImpressionGrandLivreAnalyse::valider);
    // In MultiSelection mode the double click toggles the row and may leave it unselected. It is
    // selected again, without clearing the others, so that it is part of the printout.
    connect(ListeComptes, &QTableWidget::cellDoubleClicked, this, [this](int ligne, int) {
        ListeComptes->selectionModel()->select(ListeComptes->model()->index(ligne, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        (void)valider();   // as OK: what it could not do, it has said
    });
    connect(m_document, &DocumentImpression::evenementPage, this, [this](int) { enTetePage(); });
    // A page begun in the middle of an account repeats that account's title; elsewhere the page
    // title from enTetePage is enough.
    connect(m_document, &DocumentImpression::nouvellePage, this, [this](int) {
        if (m_dansTableau) ImprimerTitreCompte(m_ctx, *m_document, m_titreCompte);
    });
    remplir();
}

void ImpressionGrandLivreAnalyse::remplir()
{
    // The accounts offered for the printout: an analytic chart that cannot be read is said, and none is offered.
    std::vector<LigneCode> comptes;
    // On failure the vector is emptied, so that a partly filled chart is not offered as if it were
    // complete.
    if (!appelerNoyau(this, m_ctx, [&] { return LignesCodes(m_ctx, GenreCodes::ComptesA, comptes); })) comptes.clear();
    ListeComptes->setRowCount(0);
    for (const LigneCode& compte : comptes) {
        const int r = ListeComptes->rowCount();
        ListeComptes->insertRow(r);
        auto* c = new QTableWidgetItem(q(compte.code));
        c->setBackground(QColor(255, 233, 186));
        ListeComptes->setItem(r, 0, c);
        ListeComptes->setItem(r, 1, new QTableWidgetItem(q(compte.libelle)));
        ListeComptes->setRowHeight(r, PixelsTwips(325));
    }
}

// Consumes the code waiting in CommandeFeuille and selects its row in place of the previous
// selection. With no code waiting, the user's selection is untouched. A code absent from the list
// leaves nothing selected.
void ImpressionGrandLivreAnalyse::activer()
{
    if (m_ctx.CommandeFeuille.empty()) return;
    const QString code = q(m_ctx.CommandeFeuille);
    ListeComptes->clearSelection();
    for (int r = 0; r < ListeComptes->rowCount(); ++r) {
        if (ListeComptes->item(r, 0)->text() != code) continue;
        // NoUpdate moves the current cell without touching the selection; the next call does the
        // selecting, by whole row.
        ListeComptes->setCurrentCell(r, 0, QItemSelectionModel::NoUpdate);
        ListeComptes->selectionModel()->select(ListeComptes->model()->index(r, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Cleared even when no row matched; otherwise each later activation would undo what the user
    // has selected since.
    m_ctx.CommandeFeuille.clear();
}

// activer() is also called directly, for a code already waiting when the window appears. A second
// call for the same display does nothing, since the first has emptied the command.
void ImpressionGrandLivreAnalyse::showEvent(QShowEvent* e)
{
    CadreImpressionLivres::showEvent(e);
    SuivreActivation(this, [this](bool actif) {
        if (actif) activer();
    });
    activer();
}

void ImpressionGrandLivreAnalyse::changeEvent(QEvent* e)
{
    CadreImpressionLivres::changeEvent(e);
    // ActivationChange is sent on losing activation as well as on gaining it, hence the
    // isActiveWindow test.
    if (e->type() == QEvent::ActivationChange && HorsZoneMdi(this) && isActiveWindow()) activer();
}

// Each step can stop the command with false, and the document is prepared after the last of them,
// so a refusal or a failed reading leaves no half-printed ledger.
bool ImpressionGrandLivreAnalyse::valider()
{
    OK->setFocus();
    if (!verifierDates(false, true)) return false;
    std::vector<int> lignes;
    for (const QModelIndex& i : ListeComptes->selectionModel()->selectedRows()) lignes.push_back(i.row());
    if (lignes.empty()) {
        AfficherMessage(this, m_ctx, kMsgAucunCompte);
        return false;
    }
    // Accounts are passed on in list order, whatever the order in which they were clicked.
    std::sort(lignes.begin(), lignes.end());
    CriteresGrandLivre criteres;
    criteres.dateDebut = dateDebut();
    criteres.dateFin = dateFin();
    const bool lus = appelerNoyau(this, m_ctx, [&]() -> Resultat {
        for (int l : lignes) {
            int16_t i = 0;
            // A filled Resultat is an error: the first code that cannot be resolved ends the loop,
            // and valider() then drops the indexes gathered so far.
            if (Resultat r = IndexCompteA(m_ctx, ListeComptes->item(l, 0)->text().toStdString(), i)) return r;
            criteres.comptesAnalytiques.push_back(i);
        }
        return std::nullopt;
    });
    if (!lus) return false;
    LectureAnnee annee;
    if (!appelerNoyau(this, m_ctx, [&] { return annee.lire(m_ctx); })) return false;
    {
        // The wait cursor covers both the calculation and the printing, and ends with this block,
        // before the focus returns to the start date.
        CurseurAttente attente;
        std::vector<CompteGrandLivre> comptes;
        if (!lireParNoyau(this, m_ctx, [&] {
                comptes = CalculerGrandLivreAnalyse(m_ctx, annee, criteres);
                return Resultat{};
            }))
            return false;
        PreparerImpression(m_ctx, *m_document, "5.2cm", 1, true);
        ImprimerComptesGrandLivre(m_ctx, *m_document, comptes, GenreGrandLivre::Analytique, m_dansTableau,
                                  m_titreCompte);
        m_document->TerminerDocument();
    }
    DateDebut->setFocus();
    return true;
}

// Called for each page. The title depends on the dates and not on the account, whose own title is
// printed separately; the status shown is worked out from the end date.
void ImpressionGrandLivreAnalyse::enTetePage()
{
    ImprimerEnTeteEtat(m_ctx, *m_document, true);
    const QString periode = "Exercice du " + q(m_ctx.ExerciceCourant.DateDebut) + " au "
                            + q(m_ctx.ExerciceCourant.DateFin) + " *** Mouvements du " + q(dateDebut()) + " au "
                            + q(dateFin());
    imprimerTitre("GRAND LIVRE D'ANALYSE " + q(StatutGrandLivre(m_ctx, dateFin())), periode, 12, true, 4.5, 0.6);
}
