/*
 * Runs the year-end commands and the dialog that closes the fiscal year. Each Lancer function
 * gives up while an entry is in progress, then either calls the core directly or shows a modal
 * window. For the closing, LancerClotureExercice updates the depreciation entries, shows a warning
 * and checks the accounts before the dialog appears. In the dialog, every change of an answer or
 * of the typed word goes through evaluer, which alone decides whether OK is enabled; cloturer then
 * asks a last time and has the core do the closing.
 */
#include "ledger/ui/cloture_exercice.h"

#include "storage/contexte.h"
#include "common/texte.h"
#include "ledger/a_nouveaux.h"
#include "ledger/cloture.h"
#include "ledger/dotations.h"
#include "ledger/ui/curseur_attente.h"
#include "ledger/ui/validation_ecriture.h"
#include "ledger/ui/validation_exercice.h"
#include "platform/appel_noyau.h"
#include "platform/message_box.h"
#include "storage/catalogues.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kAvertissementCloture = 110;
constexpr int kQuestionCloture = 147;
constexpr int kMsgClotureFaite = 29;
constexpr int kMsgValidationExercice = 51;
constexpr int kMsgValidationEcritures = 52;
const char* const kTitre = "CLOTURE DE L'EXERCICE";
// The order matters: evaluer expects Oui, Non, Oui for these three, by index.
const char* const kQuestions[3] = {
    "Avez-vous sauvegardé votre dossier juste avant cette opération ?",
    "Devez vous saisir d'autres écritures dans cet exercice ?",
    "Avez-vous vérifié les dotations aux amortissements des immobilisations ?",
};
} // namespace

ClotureExercice::ClotureExercice(Contexte& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx)
{
    setObjectName("ClotureExercice");
    setWindowTitle(kTitre);

    auto* etiquette = new QLabel(kTitre, this);
    etiquette->setObjectName("Etiquette1");
    QFont gras = etiquette->font();
    gras.setBold(true);
    gras.setPointSizeF(gras.pointSizeF() * 1.3);
    etiquette->setFont(gras);
    etiquette->setAlignment(Qt::AlignCenter);

    auto* mise = new QVBoxLayout(this);
    mise->addWidget(etiquette);
    for (int i = 0; i < 3; ++i) {
        auto* condition = new QGroupBox(kQuestions[i], this);
        condition->setObjectName(QString("Condition(%1)").arg(i));
        // One group for each question, so that choosing an answer clears only the other answer to
        // the same question. Neither button starts checked: each question has to be answered by
        // hand.
        auto* groupe = new QButtonGroup(condition);
        m_oui[std::size_t(i)] = new QRadioButton("Oui", condition);
        m_non[std::size_t(i)] = new QRadioButton("Non", condition);
        m_oui[std::size_t(i)]->setObjectName(QString("Option1Oui(%1)").arg(i));
        m_non[std::size_t(i)]->setObjectName(QString("Option1Non(%1)").arg(i));
        m_oui[std::size_t(i)]->setAccessibleName(QString(kQuestions[i]) + " Oui");
        m_non[std::size_t(i)]->setAccessibleName(QString(kQuestions[i]) + " Non");
        groupe->addButton(m_oui[std::size_t(i)]);
        groupe->addButton(m_non[std::size_t(i)]);
        auto* ligne = new QHBoxLayout(condition);
        ligne->addWidget(m_oui[std::size_t(i)]);
        ligne->addWidget(m_non[std::size_t(i)]);
        ligne->addStretch();
        // Changing an answer toggles both buttons and so runs evaluer twice, which does no harm as
        // it only reads the current state.
        connect(m_oui[std::size_t(i)], &QRadioButton::toggled, this, &ClotureExercice::evaluer);
        connect(m_non[std::size_t(i)], &QRadioButton::toggled, this, &ClotureExercice::evaluer);
        mise->addWidget(condition);
    }

    auto* invite = new QLabel("&Pour réaliser la clôture, tapez OUI", this);
    m_reponse = new QLineEdit(this);
    m_reponse->setObjectName("LaReponse");
    // Just long enough for OUI or NON. A full field takes no more letters, hence the selection of
    // its text on focus in eventFilter.
    m_reponse->setMaxLength(3);
    invite->setBuddy(m_reponse);
    m_reponse->installEventFilter(this);
    // Typed letters become capitals, as they are typed.
    connect(m_reponse, &QLineEdit::textEdited, this, [this](const QString& texte) {
        const QString majuscules = QString::fromStdString(Majuscules(texte.toStdString()));
        if (majuscules != texte) {
            // setText sends the cursor to the end, so its place is put back. It emits textChanged
            // but not textEdited, so this handler does not call itself.
            const int position = m_reponse->cursorPosition();
            m_reponse->setText(majuscules);
            m_reponse->setCursorPosition(position);
        }
    });
    connect(m_reponse, &QLineEdit::textChanged, this, &ClotureExercice::evaluer);
    auto* reponse = new QHBoxLayout;
    reponse->addWidget(invite);
    reponse->addWidget(m_reponse);
    mise->addLayout(reponse);

    m_ok = new QPushButton("&OK", this);
    m_ok->setObjectName("OK");
    m_quitter = new QPushButton("A&bandonner", this);
    m_quitter->setObjectName("Quitter");
    m_quitter->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &ClotureExercice::cloturer);
    connect(m_quitter, &QPushButton::clicked, this, &QDialog::reject);
    auto* bas = new QHBoxLayout;
    bas->addStretch();
    bas->addWidget(m_ok);
    bas->addWidget(m_quitter);
    mise->addLayout(bas);

    // Must follow the creation of both buttons: the change of text runs evaluer, which uses them.
    m_reponse->setText("NON");
    evaluer();
}

// Selects the whole answer when the field gets the focus, so that typing replaces NON. The zero
// timer waits until the current event is over, because a mouse click sets the cursor after the
// focus arrives and would undo the selection. The event itself still goes on to the base class.
bool ClotureExercice::eventFilter(QObject* objet, QEvent* evenement)
{
    if (objet == m_reponse && evenement->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_reponse, &QLineEdit::selectAll);
    return QDialog::eventFilter(objet, evenement);
}

// OK needs all four conditions together: OUI typed, a backup made, no entries left to type (hence
// m_non for index 1) and the depreciation checked. Until then Enter falls on the button that
// abandons.
void ClotureExercice::evaluer()
{
    const bool pret = m_reponse->text() == "OUI" && m_oui[0]->isChecked() && m_non[1]->isChecked() &&
                      m_oui[2]->isChecked();
    m_ok->setEnabled(pret);
    if (pret) m_ok->setDefault(true);
    else m_quitter->setDefault(true);
}

bool ClotureExercice::verifierComptes()
{
    return appelerNoyau(this, m_ctx, [&] { return VerifierComptesCloture(m_ctx); });
}

void ClotureExercice::cloturer()
{
    // This is a public slot and can be called without the button, so the conditions are enforced
    // here too.
    if (!m_ok->isEnabled()) return;
    // Never asked without its text: a catalogue that cannot be read is said, and the year stays open.
    if (!DemanderOuiNonMessage(this, m_ctx, kQuestionCloture, {}, {}, QMessageBox::Critical, false)) {
        // Putting NON back disables OK through textChanged: after a refusal the user has to type
        // OUI again.
        m_reponse->setText("NON");
        m_reponse->setFocus();
        return;
    }
    // The whole closing is one group of writes, its result shown once it is
    // made: a stop while the result is on the screen, or a refusal of the
    // closing entries, leaves the year as it was, no entry validated.
    double resultat = 0.0;
    // The wait pointer lasts only as long as the inner call, so it is gone before the result box
    // opens.
    const bool fait = appelerNoyau(this, m_ctx, [&] {
        CurseurAttente attente;
        return CloturerExercice(m_ctx, resultat);
    });
    // The dialog stays open with its answers as they were.
    if (!fait) return;
    const std::string texte = "Résultat de l'exercice : " + FormaterNombre(resultat, "###,###,##0.00") + " " +
                              m_ctx.SymboleDevise();
    AfficherBoiteMessage(this, QString::fromStdString(texte), kIconeInformation, QString());
    AfficherMessage(this, m_ctx, kMsgClotureFaite);
    accept();
}

void LancerEcrituresOuverture(Contexte& ctx, QWidget* parent)
{
    if (ctx.SaisieEnCours != 0) return;
    int ecritures = 0;
    const bool fait = appelerNoyau(parent, ctx, [&] {
        CurseurAttente attente;
        return PasserEcrituresOuverture(ctx, ecritures);
    });
    // Zero entries means "nothing to carry forward" only after a success; a refusal must not be
    // followed by this message.
    if (fait && ecritures == 0) AfficherMessage(parent, ctx, kMsgAucunSoldeAReporter);
}

void LancerValidationExercice(Contexte& ctx, QWidget* parent)
{
    if (ctx.SaisieEnCours != 0) return;
    AfficherMessage(parent, ctx, kMsgValidationExercice);
    ValidationExercice dialogue(ctx, parent);
    dialogue.exec();
}

void LancerValidationEcriture(Contexte& ctx, QWidget* parent)
{
    if (ctx.SaisieEnCours != 0) return;
    AfficherMessage(parent, ctx, kMsgValidationEcritures);
    ValidationEcriture dialogue(ctx, parent);
    dialogue.exec();
}

// The order is fixed: depreciation entries, warning, account check, then the dialog. A failure in
// the first or third step ends the command without the dialog being shown. Nothing here takes back
// the depreciation entries if the user then abandons the closing.
void LancerClotureExercice(Contexte& ctx, QWidget* parent)
{
    if (ctx.SaisieEnCours != 0) return;
    ClotureExercice dialogue(ctx, parent);
    {
        // On load: every asset's depreciation entry brought up to date.
        CurseurAttente attente;
        // Reported over `parent`, as the dialog is built but not yet visible.
        if (!appelerNoyau(parent, ctx, [&] { return PasserEcrituresDotation(ctx); })) return;
    }
    // Placed after the inner block, whose end restores the normal pointer before this box waits
    // for the user.
    AfficherBoiteMessage(parent, TexteMessageQ(ctx, kAvertissementCloture), kIconeErreur, kTitre);
    if (!dialogue.verifierComptes()) return;
    dialogue.exec();
}
