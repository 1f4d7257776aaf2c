/*
 * Lets the user pick one or more journals and a date range, then validates each chosen journal
 * separately after a question. The constructor fills the table from the context's journal order,
 * and the OK button leads to valider(), which has the period checked before it looks at the rows.
 * The code text in column 0 links a row back to its journal. The dialog stays open afterwards, so
 * another period can follow.
 */
#include "ledger/ui/validation_ecriture.h"

#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "common/texte.h"
#include "ledger/ui/curseur_attente.h"
#include "ledger/validation.h"
#include "platform/appel_noyau.h"
#include "platform/message_box.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
constexpr int kQuestionValidationJournal = 150;
constexpr int kMsgAucunJournal = 46;
// At 15 twips to a pixel, 325 twips give 21.67, rounded up to 22.
constexpr int kHauteurLigne = 22;   // 325 twips
} // namespace

ValidationEcriture::ValidationEcriture(Contexte& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx)
{
    setObjectName("ValidationEcriture");
    setWindowTitle("Validation d'écritures");

    const QString debutExercice = QString::fromStdString(ctx.ExerciceCourant.DateDebut);
    m_debut = new QLineEdit(debutExercice, this);
    m_debut->setObjectName("DateDebut");
    m_debut->setMaxLength(8);
    // Both fields start with the same date, so the range covers that single day until the user
    // changes it.
    m_fin = new QLineEdit(debutExercice, this);
    m_fin->setObjectName("DateFin");
    m_fin->setMaxLength(8);

    auto* titreJournaux = new QLabel("&Journaux", this);
    m_journaux = new QTableWidget(0, 2, this);
    m_journaux->setObjectName("ListeJournaux");
    m_journaux->setAccessibleName("Journaux");
    titreJournaux->setBuddy(m_journaux);
    m_journaux->setHorizontalHeaderLabels({"Code", "Libellé"});
    m_journaux->horizontalHeader()->setStyleSheet("QHeaderView::section { background-color: #FFE9BA; }");
    m_journaux->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_journaux->setColumnWidth(0, 40);   // 600 twips
    m_journaux->verticalHeader()->hide();
    m_journaux->verticalHeader()->setDefaultSectionSize(kHauteurLigne);
    m_journaux->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_journaux->setSelectionMode(QAbstractItemView::MultiSelection);
    m_journaux->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // OrdreJournaux is read from index 1 and gives each journal's slot in TableJournaux. A blank
    // code is skipped, so rows and k drift apart: with only the second one blank, k = 3 lands on
    // row 1.
    for (int k = 1; k <= ctx.NombreJournaux && k <= kMaxJournaux; ++k) {
        const Enr_Journal& j = ctx.TableJournaux[std::size_t(ctx.OrdreJournaux[std::size_t(k)])];
        if (droiteSansBlancs(j.Code).empty()) continue;
        const int r = m_journaux->rowCount();
        m_journaux->insertRow(r);
        // The code goes in untrimmed, unlike the label, and valider() hands this text back to
        // IndexJournal.
        m_journaux->setItem(r, 0, new QTableWidgetItem(QString::fromStdString(j.Code)));
        m_journaux->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(droiteSansBlancs(j.Libelle))));
    }

    m_ok = new QPushButton("&OK", this);
    m_ok->setObjectName("OK");
    m_ok->setDefault(true);
    m_annuler = new QPushButton("&Fermer", this);
    m_annuler->setObjectName("Annuler");
    connect(m_ok, &QPushButton::clicked, this, &ValidationEcriture::valider);
    connect(m_annuler, &QPushButton::clicked, this, &QDialog::reject);

    auto* formulaire = new QFormLayout;
    formulaire->addRow("&A partir du", m_debut);
    formulaire->addRow("Jusqu'au", m_fin);
    auto* bas = new QHBoxLayout;
    bas->addStretch();
    bas->addWidget(m_ok);
    bas->addWidget(m_annuler);
    auto* mise = new QVBoxLayout(this);
    mise->addLayout(formulaire);
    mise->addWidget(titreJournaux);
    mise->addWidget(m_journaux);
    mise->addLayout(bas);
    m_debut->setFocus();
}

void ValidationEcriture::valider()
{
    m_ok->setFocus();
    std::string debut = m_debut->text().toStdString(), fin = m_fin->text().toStdString();
    ChampValidation fautif = ChampValidation::Aucun;
    bool echangees = false;
    const Resultat controle = ControlerPeriodeValidation(m_ctx, debut, fin, fautif, echangees);
    // Written back before the result is tested, so the fields show the dates as the check left
    // them even when it refuses them.
    m_debut->setText(QString::fromStdString(debut));
    m_fin->setText(QString::fromStdString(fin));
    if (controle) {
        AfficherErreur(this, m_ctx, *controle);
        (fautif == ChampValidation::Fin ? m_fin : m_debut)->setFocus();
        return;
    }

    // Tells an empty selection from one where every question was answered No: only the first
    // brings up the message.
    bool uneLigne = false;
    for (int r = 0; r < m_journaux->rowCount(); ++r) {
        if (!m_journaux->item(r, 0)->isSelected()) continue;
        uneLigne = true;
        const int16_t journal = IndexJournal(m_ctx, m_journaux->item(r, 0)->text().toStdString());
        // Never asked without its text: one that cannot be read is said, and stops the validation as Cancel.
        QString debutQuestion;
        if (!TexteQuestionQ(this, m_ctx, kQuestionValidationJournal, debutQuestion)) return;
        const QString question =
            debutQuestion + m_journaux->item(r, 1)->text() + " du " + m_debut->text() + " au " + m_fin->text();
        auto* boite = new QMessageBox(QMessageBox::Question, QString::fromStdString(m_ctx.TitreApplication), question,
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        boite->setDefaultButton(QMessageBox::No);
        const int reponse = ExecuterBoite(boite);
        // Journals already validated stay so, and the rows not reached keep their selection.
        if (reponse == QMessageBox::Cancel || reponse == QDialog::Rejected) break;   // Rejected: the box is gone
        // No leaves the row selected and goes on to the next one.
        if (reponse != QMessageBox::Yes) continue;
        int nombre = 0;
        const bool fait = appelerNoyau(this, m_ctx, [&] {
            CurseurAttente attente;
            return ValiderEcrituresJournal(m_ctx, journal, debut, fin, nombre);
        });
        // A failure ends the whole run, with this row and the chosen ones after it still selected.
        if (!fait) return;
        // Deselected once validated, so another click on OK does not ask about this journal again.
        for (int c = 0; c < m_journaux->columnCount(); ++c) m_journaux->item(r, c)->setSelected(false);
    }
    if (!uneLigne) {
        AfficherMessage(this, m_ctx, kMsgAucunJournal);
        return;
    }
    m_debut->setFocus();
}
