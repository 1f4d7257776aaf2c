/*
 * Lists the fiscal years of the current dossier in a modal dialog and opens the one picked. The
 * constructor builds the widgets and fills the table once; the button and a double-click both lead
 * to ouvrirExercice, which prepares the year, asks the user about the two refusals that a Yes can
 * lift, and tries again. m_refus joins the two halves: a failed listing or preparation sets it,
 * and only then does reject let the dialog go. When the parent is a HoteFenetres, its hint is
 * written at the start and cleared on either way out.
 */
#include "ledger/ui/choix_exercice.h"

#include "storage/contexte.h"
#include "common/texte.h"
#include "ledger/controle_soldes.h"
#include "ledger/exercices.h"
#include "ledger/preparation_exercice.h"
#include "ledger/ui/curseur_attente.h"
#include "ledger/ui/fin_exercice.h"
#include "platform/appel_noyau.h"
#include "platform/message_box.h"
#include "platform/fenetres.h"
#include "storage/ui/avis_dossier.h"
#include "storage/ui/boites_dossier.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

namespace {
// 15 twips make a pixel at 96 dpi: 1500 / 15 = 100, 1700 / 15 = 113 once rounded down, 300 / 15 =
// 20.
constexpr int kLargeurDebut = 100;   // 1500 twips
constexpr int kLargeurFin = 113;     // 1700 twips
constexpr int kHauteurLigne = 20;    // 300 twips
constexpr int kIndicationChoixExercice = 59;
} // namespace

ChoixExercice::ChoixExercice(Contexte& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx)
{
    setObjectName("ChoixExercice");
    setWindowTitle("Choix de l'exercice");
    // No close box: a fiscal year is always chosen.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    m_nomDossier = new QLabel(QString::fromStdString(droiteSansBlancs(ctx.DossierCourant.Nom)), this);
    m_nomDossier->setObjectName("NomDossier");
    m_nomDossier->setAutoFillBackground(true);
    m_nomDossier->setStyleSheet("background-color: #FFE9BA; padding: 4px;");
    m_nomDossier->setAccessibleName("Dossier");

    auto* titreListe = new QLabel("&Exercices", this);
    m_liste = new QTableWidget(0, 3, this);
    m_liste->setObjectName("ListeExercices");
    m_liste->setAccessibleName("Exercices");
    titreListe->setBuddy(m_liste);
    m_liste->setHorizontalHeaderLabels({"Exercice", "Début", "Fin"});
    m_liste->horizontalHeader()->setStyleSheet("QHeaderView::section { background-color: #FFE9BA; }");
    m_liste->verticalHeader()->hide();
    m_liste->verticalHeader()->setDefaultSectionSize(kHauteurLigne);
    m_liste->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_liste->setSelectionMode(QAbstractItemView::SingleSelection);
    m_liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Only the two date columns have a set width; the first column stretches over whatever is
    // left.
    m_liste->setColumnWidth(1, kLargeurDebut);
    m_liste->setColumnWidth(2, kLargeurFin);
    m_liste->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_liste->setMinimumWidth(360);
    connect(m_liste, &QTableWidget::cellDoubleClicked, this, [this] { ouvrirExercice(); });

    m_recalcul = new QCheckBox("&Re-calculer les soldes des comptes", this);
    m_recalcul->setObjectName("Check_calcul_soldes_comptes");
    m_recalcul->setChecked(false);

    m_ok = new QPushButton("&Ouvrir", this);
    m_ok->setObjectName("OK");
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &ChoixExercice::ouvrirExercice);

    auto* bas = new QHBoxLayout;
    bas->addWidget(m_recalcul);
    bas->addStretch();
    bas->addWidget(m_ok);
    auto* mise = new QVBoxLayout(this);
    mise->addWidget(m_nomDossier);
    mise->addWidget(titreListe);
    mise->addWidget(m_liste);
    mise->addLayout(bas);

    // Comes after the widgets are built, since it fills m_liste and may already raise m_refus.
    remplirListe();
    m_liste->setFocus();
    // The cast gives null for a parent that is not a HoteFenetres, or for no parent, and the hint
    // is then skipped.
    if (auto* principale = dynamic_cast<HoteFenetres*>(parent))
        principale->ecrireIndication(TexteMessageQ(ctx, kIndicationChoixExercice));
}

// Nothing is asked of the user at the opening: the dialog goes on whatever is said.
void ChoixExercice::afficherAvis() { (void)MontrerAvisEnAttente(this, m_ctx); }

// On failure the table keeps its zero rows, so ouvrirExercice finds no current row and returns at
// once; m_refus is then what lets the user out. The notices are shown before the result is tested,
// so that they appear in both cases.
void ChoixExercice::remplirListe()
{
    ::ListeExercices liste;
    const bool listeLue = appelerNoyau(this, m_ctx, [&] { return ::ListerExercices(m_ctx, liste); });
    afficherAvis();
    if (!listeLue) {
        m_refus = true;
        return;
    }
    // The rows must exist first: setItem does not add any.
    m_liste->setRowCount(int(liste.lignes.size()));
    for (int r = 0; r < int(liste.lignes.size()); ++r) {
        const LigneExercice& l = liste.lignes[std::size_t(r)];
        m_liste->setItem(r, 0, new QTableWidgetItem(QString::number(l.numero)));
        m_liste->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(l.debut)));
        m_liste->setItem(r, 2, new QTableWidgetItem(QString::fromStdString(l.fin)));
    }
    // The selection is used as a row index counted from 0. selectRow also makes that row the
    // current one, which ouvrirExercice reads.
    if (!liste.lignes.empty()) m_liste->selectRow(int(liste.selection));
}

// Ends in one of two ways: the year is prepared and the dialog accepted, or the year is forgotten
// and the dialog stays open for another choice, with Esc now allowed.
void ChoixExercice::ouvrirExercice()
{
    const int ligne = m_liste->currentRow();
    if (ligne < 0) return;
    // The number comes from the row's position, not from its cell: row 0 gives year 1, row 2 gives
    // year 3. The list must therefore stay in order of number, without gaps or sorting.
    const auto numero = static_cast<int16_t>(ligne + 1);
    bool recalculer = m_recalcul->isChecked();
    bool creerFichiers = false;
    // The end month of a year without one is asked by its own dialog over this one.
    DefinirDemandeFinExercice([this](Contexte& ctx) { return DemanderFinExercice(ctx, this); });
    // What the core refuses before writing anything until the user agrees:
    // damaged balances (rebuilt from the lines), a year whose every file is
    // gone (made again, empty). Each Yes is passed on to the next attempt.
    std::optional<Erreur> question;
    // One attempt. A refusal that the user may lift is put in `question` and hidden behind an
    // empty result, so that appelerNoyau does not treat it as a failure; true therefore means
    // "prepared" only while `question` is empty. The wait pointer ends with the inner lambda,
    // before the question is asked.
    const auto preparer = [&] {
        return appelerNoyau(this, m_ctx, [&]() -> Resultat {
            const CurseurAttente attente;
            const Resultat r = OuvrirExerciceChoisi(m_ctx, numero, recalculer, creerFichiers);
            // Each refusal becomes a question only while its flag is off. If it returns after a
            // Yes, it counts as an ordinary failure, which keeps the loop below finite.
            const bool soldes = r && r->message == kDebutMessagesHP2 + kHp2SoldesEndommages && !recalculer;
            const bool fichiers = r && r->message == kDebutMessagesHP2 + kHp2FichiersExerciceDisparus && !creerFichiers;
            if (soldes || fichiers) {
                question = *r;
                return Resultat{};
            }
            return r;
        });
    };
    bool prepare = preparer();
    // At most two questions and three attempts. With damaged balances and missing files, for
    // example: the first Yes sets recalculer, the second attempt stops on the files, the second
    // Yes sets creerFichiers, and the third attempt has nothing left to ask.
    while (prepare && question) {
        // Emptied as it is taken, so that the loop's test sees only what the next attempt puts
        // there.
        const Erreur e = *std::exchange(question, std::nullopt);
        const int numeroHp2 = e.message - kDebutMessagesHP2;
        const auto mot = [&](std::size_t k) { return k < e.mots.size() ? QString::fromStdString(e.mots[k]) : QString(); };
        prepare = boites::questionMessage(this, m_ctx, numeroHp2, QMessageBox::Warning, mot(0), mot(1));
        if (!prepare) break;
        if (numeroHp2 == kHp2SoldesEndommages) {
            recalculer = true;
            // The box stays ticked if the preparation still fails, so the next try also rebuilds
            // the balances.
            m_recalcul->setChecked(true);
        } else {
            creerFichiers = true;
        }
        prepare = preparer();
    }
    // The callback holds `this`, so it is removed on success and refusal alike before the dialog
    // can go away.
    DefinirDemandeFinExercice({});
    afficherAvis();
    if (!prepare) {
        // Nothing of a year refused stays loaded, nor of the year before it.
        OublierExercice(m_ctx);
        m_refus = true;
        return;
    }
    if (auto* principale = dynamic_cast<HoteFenetres*>(parentWidget())) principale->ecrireIndication(QString());
    accept();
}

// Returning without the base call is what keeps the dialog open on Esc. Once raised, m_refus is
// not lowered again, even if another year is then selected.
void ChoixExercice::reject()
{
    if (!m_refus) return;
    // Its hint goes with it, as when a year is opened.
    if (auto* principale = dynamic_cast<HoteFenetres*>(parentWidget())) principale->ecrireIndication(QString());
    QDialog::reject();
}
