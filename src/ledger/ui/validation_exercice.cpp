/*
 * Asks for one date and validates the year up to it. valider() goes through the check, a
 * confirmation and the validation itself in that order, and each can stop it with the dialog still
 * open; only a full success shows the closing message and accepts. The date used from the
 * confirmation on is the one the check returns, not the raw text of the field.
 */
#include "ledger/ui/validation_exercice.h"

#include "storage/contexte.h"
#include "ledger/ui/curseur_attente.h"
#include "ledger/validation.h"
#include "platform/appel_noyau.h"
#include "platform/message_box.h"
#include "storage/catalogues.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kQuestionValidation = 128;
constexpr int kValidationFaite = 151;
} // namespace

ValidationExercice::ValidationExercice(Contexte& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx)
{
    setObjectName("ValidationExercice");
    setWindowTitle("Validation partielle d'exercice");

    m_date = new QLineEdit(QString::fromStdString(ctx.DateDuJour), this);
    m_date->setObjectName("DateValidation");
    m_date->setMaxLength(8);
    m_date->setAlignment(Qt::AlignCenter);
    m_date->setAccessibleName("Date de validation");

    m_ok = new QPushButton("&OK", this);
    m_ok->setObjectName("OK");
    m_ok->setDefault(true);
    m_quitter = new QPushButton("A&bandonner", this);
    m_quitter->setObjectName("Quitter");
    connect(m_ok, &QPushButton::clicked, this, &ValidationExercice::valider);
    connect(m_quitter, &QPushButton::clicked, this, &QDialog::reject);

    auto* formulaire = new QFormLayout;
    formulaire->addRow("&Valider jusqu'au", m_date);
    auto* bas = new QHBoxLayout;
    bas->addStretch();
    bas->addWidget(m_ok);
    bas->addWidget(m_quitter);
    auto* mise = new QVBoxLayout(this);
    mise->addLayout(formulaire);
    mise->addLayout(bas);
    m_date->setFocus();
    m_date->selectAll();
}

void ValidationExercice::valider()
{
    m_ok->setFocus();
    std::string date;
    const Resultat controle = ControlerDateValidation(m_ctx, m_date->text().toStdString(), date);
    // An empty result leaves the user's text in the field; otherwise the field takes the date as
    // the check gives it, even when the check also reports an error.
    if (!date.empty()) m_date->setText(QString::fromStdString(date));
    if (controle) {
        AfficherErreur(this, m_ctx, *controle);
        m_date->setFocus();
        m_date->selectAll();
        return;
    }
    if (!DemanderOuiNonMessage(this, m_ctx, kQuestionValidation, QString::fromStdString(date), {},
                               QMessageBox::Question, false))
        return;
    // The cursor guard lives inside the lambda, so it ends with the validation, before the message
    // box below opens.
    const bool fait = appelerNoyau(this, m_ctx, [&] {
        CurseurAttente attente;
        return ValiderExerciceJusquAu(m_ctx, date);
    });
    if (!fait) return;
    AfficherBoiteMessage(this, TexteMessageQ(m_ctx, kValidationFaite, QString::fromStdString(date)),
                         kIconeInformation, QString());
    // Reached only after the validation succeeded, so a caller of exec() can take Accepted as
    // done.
    accept();
}
