/*
 * Asks for a three-character code and copies the current dossier under it, either as it is or with
 * its amounts converted to euros. The constructor first reads the dossier's identity again, and
 * m_identiteLue records whether that worked. suffixeModifie uses this flag, the code and the
 * currency to decide which copy is offered, and dupliquer runs the chosen one while the progress
 * bar follows. A successful copy accepts the dialog; a failed one leaves it open for another try.
 */
#include "ledger/ui/duplication_dossier.h"

#include "storage/contexte.h"
#include "common/texte.h"
#include "platform/appel_noyau.h"
#include "storage/duplication.h"
#include "storage/registre.h"
#include "ledger/soldes_dossier.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

DuplicationDossier::DuplicationDossier(Contexte& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName("DuplicationDossier");
    setWindowTitle("Duplication (en euro)");
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // The name shown is read again from the dossier's identity file. Until
    // then the context holds the last dossier that the list read: one that
    // cannot be read shows no name and offers no copy (the duplication would
    // refuse it); its failure is said once the window shows, which then closes.
    Resultat lecture = OuvrirFichier(m_ctx, Fic_IdentiteDossier);
    // A Resultat holds an error, so an empty one is a success: record 1 is read only if the file
    // opened, and it overwrites DossierCourant in the shared context.
    if (!lecture) lecture = m_ctx.fichier(Fic_IdentiteDossier).lire(1, m_ctx.DossierCourant);
    // Done whatever the reading gave, so that the file is not left open while the dialog is shown.
    FermerFichier(m_ctx, Fic_IdentiteDossier);
    if (lecture) {
        // Delayed until the event loop runs: a reject made in the constructor would come before
        // exec, which would show the window all the same. The error is copied because `lecture` is
        // gone by then.
        QTimer::singleShot(0, this, [this, erreur = *lecture] {
            AfficherErreur(this, m_ctx, erreur);
            reject();
        });
    }

    m_nomDossier = new QLabel(lecture ? QString() : QString::fromStdString(droiteSansBlancs(m_ctx.DossierCourant.Nom)), this);
    m_nomDossier->setObjectName("NomDossier");
    m_nomDossier->setAlignment(Qt::AlignCenter);
    m_nomDossier->setAutoFillBackground(true);
    m_nomDossier->setStyleSheet("background-color: rgb(255, 233, 186); padding: 4px;");

    auto* etiquette = new QLabel("&Code-dossier de la duplication", this);
    m_suffixe = new QLineEdit(this);
    m_suffixe->setObjectName("SuffixeEuro");
    m_suffixe->setMaxLength(3);
    // Only A-Z and digits get in, typed or pasted; letters are turned to capitals first.
    m_suffixe->setValidator(new QRegularExpressionValidator(QRegularExpression("[A-Za-z0-9]{0,3}"), m_suffixe));
    etiquette->setBuddy(m_suffixe);

    m_pb1 = new QProgressBar(this);
    m_pb1->setObjectName("PB1");
    // The bar takes the core's progress unchanged, so it has to be given as 0 to 100; QProgressBar
    // ignores values outside its range.
    m_pb1->setRange(0, 100);
    m_pb1->setValue(0);
    m_pb1->setAccessibleName("Progression");

    m_dupliquer = new QPushButton("&Dupliquer", this);
    m_dupliquer->setObjectName("Dupliquer");
    m_dupliquerEuro = new QPushButton("Dupliquer en &euro", this);
    m_dupliquerEuro->setObjectName("DupliquerEuro");
    m_abandonner = new QPushButton("&Abandonner", this);
    m_abandonner->setObjectName("Abandonner");

    auto* boutons = new QHBoxLayout;
    boutons->addWidget(m_dupliquer);
    boutons->addWidget(m_dupliquerEuro);
    boutons->addWidget(m_abandonner);
    auto* l = new QVBoxLayout(this);
    l->addWidget(m_nomDossier);
    l->addWidget(etiquette);
    l->addWidget(m_suffixe);
    l->addWidget(m_pb1);
    l->addLayout(boutons);
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));

    // The validator lets small letters in so that they can be converted here: "ab1" becomes "AB1".
    // setText does not emit textEdited, so there is no loop, but it moves the cursor, which is put
    // back.
    connect(m_suffixe, &QLineEdit::textEdited, this, [this](const QString& t) {
        const QString m = t.toUpper();
        if (m != t) {
            const int pos = m_suffixe->cursorPosition();
            m_suffixe->setText(m);
            m_suffixe->setCursorPosition(pos);
        }
    });
    // Set before suffixeModifie first runs, as that method reads it.
    m_identiteLue = !lecture;
    m_suffixe->setEnabled(m_identiteLue);
    connect(m_suffixe, &QLineEdit::textChanged, this, &DuplicationDossier::suffixeModifie);
    // Both buttons share one path and differ only in the divisor: 1.0 for the plain copy,
    // kTauxEuro for the conversion.
    connect(m_dupliquer, &QPushButton::clicked, this, [this] { dupliquer(1.0); });
    connect(m_dupliquerEuro, &QPushButton::clicked, this, [this] { dupliquer(kTauxEuro); });
    connect(m_abandonner, &QPushButton::clicked, this, &QDialog::reject);
    suffixeModifie();
}

// Conversion is offered only when Devise is 0, taken here as francs. With the code "AB1" and
// Devise 0 both buttons work and Enter converts; with another currency only the plain copy is
// enabled, and Enter starts it. With fewer than three characters both are disabled.
void DuplicationDossier::suffixeModifie()
{
    const bool complet = m_suffixe->text().trimmed().size() == 3 && m_identiteLue;
    m_dupliquer->setEnabled(complet);
    const bool enFrancs = m_ctx.DossierCourant.Devise == 0;
    m_dupliquerEuro->setEnabled(complet && enFrancs);
    m_dupliquer->setDefault(!(complet && enFrancs));
    m_dupliquerEuro->setDefault(complet && enFrancs);
}

void DuplicationDossier::dupliquer(double diviseur)
{
    const std::string nouveau = m_suffixe->text().toStdString();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = appelerNoyau(this, m_ctx, [&] {
        // The balance calculation is handed over as a function, so the storage code gets it from
        // the ledger side through this call.
        return DupliquerDossier(m_ctx, nouveau, diviseur, RecalculerSoldesExercice, [this](int p) {
            m_pb1->setValue(p);
            // Lets the bar repaint during the copy while holding back clicks and keys, so that a
            // second copy or an abandon cannot start in the middle of this one.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    });
    QApplication::restoreOverrideCursor();
    // Reset on failure too, so that a new attempt starts from an empty bar.
    m_pb1->setValue(0);
    if (ok) accept();
    else m_suffixe->setFocus();
}
