/*
 * Runs the password dialog in two stages. At first only MotPasseIni is open; once verifierSaisie
 * finds its text correct, it locks that box and opens NewMotDePasse and Protection. The locked box
 * is also the state that tells reject the user has been let in. accept checks the password again,
 * then replaces, keeps or removes it according to Protection and the new text. nouveauChange and
 * protectionChangee keep the tick box and the new text in step.
 */
#include "storage/ui/mot_de_passe_fenetre.h"

#include "storage/contexte.h"
#include "common/texte.h"
#include "storage/ui/boites_dossier.h"
#include "platform/filtre_saisie.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

MotDePasse::MotDePasse(Contexte& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle("Mot de passe");
    setObjectName("MotDePasse");
    // A clear password of an older settings file is checked through its hash
    // from now on; the settings file then stores the hash.
    ctx.MotDePasseLogiciel = NormaliserMotDePasseStocke(ctx.MotDePasseLogiciel);
    setWindowFlags(windowFlags() & ~Qt::WindowSystemMenuHint & ~Qt::WindowContextHelpButtonHint);

    NomLogiciel = new QLabel(QString::fromStdString(ctx.TitreApplication), this);
    NomLogiciel->setObjectName("NomLogiciel");
    QFont gras = NomLogiciel->font();
    gras.setBold(true);
    gras.setPointSizeF(gras.pointSizeF() * 1.4);
    NomLogiciel->setFont(gras);
    NomLogiciel->setAlignment(Qt::AlignCenter);

    const auto boite = [&](const char* nom) {
        auto* l = new QLineEdit(this);
        l->setObjectName(nom);
        l->setMaxLength(static_cast<int>(kLongueurMaxMotDePasse));
        l->setEchoMode(QLineEdit::Password);
        l->setValidator(new FiltreSaisie(MettreEnMajuscule, l));
        return l;
    };
    MotPasseIni = boite("MotPasseIni");
    NewMotDePasse = boite("NewMotDePasse");
    NewMotDePasse->setEnabled(false);
    NewMotDePasse->installEventFilter(this);
    Protection = new QCheckBox("Protection du logiciel par mot de passe", this);
    Protection->setObjectName("Protection");
    Protection->setEnabled(false);
    Protection->setChecked(MotDePasseDefini(ctx));

    OK = new QPushButton("&OK", this);
    OK->setObjectName("OK");
    OK->setDefault(true);
    Quitter = new QPushButton("&Quitter", this);
    Quitter->setObjectName("Quitter");

    auto* formulaire = new QFormLayout;
    formulaire->addRow("&Mot de passe", MotPasseIni);
    formulaire->addRow("&Nouveau mot de passe", NewMotDePasse);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(OK);
    boutons->addWidget(Quitter);
    auto* principal = new QVBoxLayout(this);
    principal->addWidget(NomLogiciel);
    principal->addLayout(formulaire);
    principal->addWidget(Protection);
    principal->addLayout(boutons);

    // Hashing costs a fraction of a second: the check waits for a pause in the typing.
    m_verification = new QTimer(this);
    m_verification->setSingleShot(true);
    m_verification->setInterval(250);
    connect(m_verification, &QTimer::timeout, this, &MotDePasse::verifierSaisie);
    // A change restarts the timer: letters typed 100 ms apart give one check, 250 ms after the
    // last. qOverload picks the start() without an interval, so the signal's text is dropped.
    connect(MotPasseIni, &QLineEdit::textChanged, m_verification, qOverload<>(&QTimer::start));
    connect(NewMotDePasse, &QLineEdit::textChanged, this, &MotDePasse::nouveauChange);
    connect(Protection, &QCheckBox::toggled, this, &MotDePasse::protectionChangee);
    connect(OK, &QPushButton::clicked, this, &MotDePasse::accept);
    connect(Quitter, &QPushButton::clicked, this, &MotDePasse::reject);
}

void MotDePasse::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Checks the box as it stands, so if the empty text is accepted the second stage opens without
    // a keystroke.
    verifierSaisie();
}

bool MotDePasse::eventFilter(QObject* objet, QEvent* e)
{
    if (objet == NewMotDePasse && e->type() == QEvent::FocusIn) {
        QTimer::singleShot(0, NewMotDePasse, &QLineEdit::selectAll);
        // This box opens only after the password was accepted, so leaving now closes the dialog
        // and no longer quits the program.
        Quitter->setText("&Fermer");
    }
    return QDialog::eventFilter(objet, e);
}

void MotDePasse::verifierSaisie()
{
    // Already accepted: a timer still running must not move the focus again.
    if (!MotPasseIni->isEnabled()) return;
    if (!VerifierMotDePasse(m_ctx, Majuscules(MotPasseIni->text().toStdString()))) return;
    MotPasseIni->setEnabled(false);
    NewMotDePasse->setEnabled(true);
    Protection->setEnabled(true);
    NewMotDePasse->setFocus();
}

// Text in the box ticks Protection. A blank box unticks it only when no password is stored,
// because with one stored a blank means keeping it.
void MotDePasse::nouveauChange(const QString& texte)
{
    if (!texte.trimmed().isEmpty()) Protection->setChecked(true);
    else if (!MotDePasseDefini(m_ctx)) Protection->setChecked(false);
}

// Acts only when the box is unticked while a password is stored. The clear() below can call
// nouveauChange with an empty text, which leaves the box unticked since a password is still
// defined; the removal itself waits for accept.
void MotDePasse::protectionChangee(bool cochee)
{
    if (cochee || !MotDePasseDefini(m_ctx)) return;
    boites::message(this, m_ctx, kMsgProtectionRetiree);
    NewMotDePasse->clear();
    NewMotDePasse->setFocus();
}

void MotDePasse::accept()
{
    // Checked again here, as Enter may come before the 250 ms pause has ended.
    if (!VerifierMotDePasse(m_ctx, MotPasseIni->text().toStdString())) {
        boites::message(this, m_ctx, kMsgMotDePasseErrone);
        if (m_essais.echec()) {
            TerminerProgramme();
            // The base version, as the override could ask whether to quit.
            QDialog::reject();
            return;
        }
        MotPasseIni->setFocus();
        return;
    }
    if (Protection->isChecked()) {
        // Ticked with a blank new text keeps the stored password, and is refused when there is
        // none to keep.
        const std::string nouveau = sansBlancs(NewMotDePasse->text().toStdString());
        if (!nouveau.empty()) {
            const QString masque = QString::fromStdString(MotDePasseMasque(nouveau));
            if (!boites::questionMessage(this, m_ctx, kHp2ConfirmerMotDePasse, QMessageBox::Question, masque)) {
                NewMotDePasse->setFocus();
                return;
            }
            DefinirMotDePasse(m_ctx, nouveau);
        } else if (!MotDePasseDefini(m_ctx)) {
            boites::message(this, m_ctx, kMsgMotDePasseVide);
            NewMotDePasse->setFocus();
            return;
        }
    } else {
        DefinirMotDePasse(m_ctx, "");
    }
    QDialog::accept();
}

void MotDePasse::reject()
{
    // Once the password is accepted, leaving closes the dialog alone; before that it means
    // quitting the program and is confirmed first.
    if (!MotPasseIni->isEnabled() || VerifierMotDePasse(m_ctx, MotPasseIni->text().toStdString())) {
        QDialog::reject();
        return;
    }
    const QString texte = "Quitter " + QString::fromStdString(m_ctx.TitreApplication);
    if (boites::question(this, m_ctx, 0, texte, QMessageBox::Question)) {
        m_finDemandee = true;
        QDialog::reject();
    }
}
