/*
 * Asks for the month that closes the fiscal year and stores the date worked out from it.
 * DemanderFinExercice() runs the dialog; valider() turns the chosen row into a date, has the user
 * confirm it, stores it and only then accepts. A refusal leads back to the list, while a question
 * text that cannot be read ends the dialog with m_echec set, which the caller receives.
 */
#include "ledger/ui/fin_exercice.h"

#include "storage/contexte.h"
#include "ledger/exercices.h"
#include "platform/appel_noyau.h"
#include "platform/message_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kQuestionFinExercice = 149;
} // namespace

FinExercice::FinExercice(Contexte& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx)
{
    setObjectName("FinExercice");
    setWindowTitle("Mois de fin d'exercice comptable");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* titre = new QLabel("&Mois de fin d'exercice", this);
    m_liste = new QListWidget(this);
    m_liste->setObjectName("ListeFinExercice");
    m_liste->setAccessibleName("Mois de fin d'exercice");
    titre->setBuddy(m_liste);
    const std::vector<std::string> mois = MoisFinExercice(ctx);
    // Row i must stay month i: valider() hands DateFinExercice() the row number, not the text.
    for (const std::string& m : mois) m_liste->addItem(QString::fromStdString(m));
    m_liste->setCurrentRow(int(MoisFinExerciceParDefaut(mois)));
    connect(m_liste, &QListWidget::itemDoubleClicked, this, [this] { valider(); });

    m_ok = new QPushButton("&OK", this);
    m_ok->setObjectName("OK");
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &FinExercice::valider);

    auto* bas = new QHBoxLayout;
    bas->addStretch();
    bas->addWidget(m_ok);
    auto* mise = new QVBoxLayout(this);
    mise->addWidget(titre);
    mise->addWidget(m_liste);
    mise->addLayout(bas);
    m_liste->setFocus();
}

void FinExercice::valider()
{
    const int ligne = m_liste->currentRow();
    if (ligne < 0) return;
    const std::string fin = DateFinExercice(m_ctx, std::size_t(ligne));
    // A question that cannot be asked must not hold the user in a dialog
    // that has no other way out: it ends on that failure, said by the caller.
    QString question;
    if (Resultat r = LireTexteQuestionQ(m_ctx, kQuestionFinExercice, question, QString::fromStdString(fin))) {
        m_echec = std::move(r);
        // done() is called directly because reject() below is empty and would leave the dialog
        // open.
        done(QDialog::Rejected);
        return;
    }
    if (!DemanderOuiNon(this, m_ctx, question, QMessageBox::Question,
                        FinExerciceOuiParDefaut(fin))) {
        m_liste->setFocus();
        return;
    }
    bool suivantCree = false;
    if (!appelerNoyau(this, m_ctx, [&] { return EnregistrerFinExercice(m_ctx, fin, suivantCree); })) return;
    if (!suivantCree) AfficherMessage(this, m_ctx, kMsgDernierExercice);
    accept();
}

// QDialog sends Escape and a close request here, so the empty body keeps both from ending the
// dialog.
void FinExercice::reject() {}

Resultat DemanderFinExercice(Contexte& ctx, QWidget* parent)
{
    FinExercice dialogue(ctx, parent);
    dialogue.exec();
    return dialogue.echec();
}
