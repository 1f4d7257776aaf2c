// The windows that look whether a file or a dossier is there before they act
// (the restore's question before a dossier is replaced, the backup and the
// duplication of the dossier typed, the search of the reference chart): a
// status that the system cannot give is said, naming the file with the
// system's reason, and nothing is done. Never an exception through the
// window, never a missing dossier replaced without the question.
#include "ledger/ui/enregistrement_dossier.h"
#include "ledger/ui/liste_comptes_g.h"
#include "ledger/ui/sauvegarde_dossier.h"
#include "ledger/plan_reference.h"
#include "platform/frm_message.h"
#include "storage/registre.h"
#include "storage/ui/boites_dossier.h"
#include "support/dossier_exemple.h"
#include "support/instantane_dossier.h"
#include "support/panne_lecture.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Answers what the windows open while it lives: the file dialog with
// `fichier`, a question with Yes; every other dialog is closed, its title
// noted, and every message box noted and closed.
class Reponses {
public:
    explicit Reponses(const fs::path& fichier)
    {
        const QString chemin = QString::fromStdString(fichier.string());
        QObject::connect(&m_minuterie, &QTimer::timeout, [this, chemin] {
            QWidget* m = QApplication::activeModalWidget();
            if (auto* d = qobject_cast<QFileDialog*>(m)) {
                dialogues << d->windowTitle();
                d->selectFile(chemin);
                if (auto* nom = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) nom->setText(chemin);
                static_cast<QDialog*>(d)->accept();
            } else if (auto* question = qobject_cast<QMessageBox*>(m)) {
                dialogues << question->text();
                question->button(QMessageBox::Yes)->click();
            } else if (auto* boite = qobject_cast<FrmMessage*>(m)) {
                messages << boite->message();
                boite->reject();
            } else if (auto* d = qobject_cast<QDialog*>(m)) {
                dialogues << d->windowTitle();
                d->reject();
            }
        });
        m_minuterie.start(20);
    }
    QStringList messages;
    QStringList dialogues;   // what opened beside the messages

private:
    QTimer m_minuterie;
};

// The test program forgets the windows and hooks registered after each test.
class EtatsIllisiblesFenetres : public DossierExemple {
protected:
    void SetUp() override
    {
        DossierExemple::SetUp();
        enregistrerFenetresDossier();
    }
};

} // namespace

TEST_F(EtatsIllisiblesFenetres, UnEtatIllisibleEstDitEtRienNEstFait)
{
    using namespace exemple;
    const fs::path dossier = ctx().CheminDossier;
    const fs::path texteReference = CheminTextePlanReference(ctx());
    ecrireTexteBrut(texteReference, "512 BANQUE\r\n");
    const fs::path zip = m_home / "S-TVB.EXE sauvegarde.zip";
    ecrireTexteBrut(zip, "PK");
    ListeDesComptesG_Saisie liste(ctx());
    // The picker turns to the reference chart while the dossier's chart is
    // open, as the user's typing does: its accounts mark the rows it holds.
    liste.Text_Recherche->setText("BANQUE");
    struct Cas {
        const char* nom;
        fs::path chemin;   // the folder or file whose status cannot be read
        int dialogues;     // what opens before: the restore's choice of a backup
        std::function<void()> agir;
    };
    const Cas cas[] = {
        {"restauration", dossier, 1,
         [&] {
             QWidget parent;
             EXPECT_FALSE(RestaurerDossierUI(&parent, ctx(), "EXE", nullptr, {}));
         }},
        {"sauvegarde", dossier, 0, [&] { Accroches.sauvegarder(nullptr, ctx()); }},
        {"duplication", dossier, 0, [&] { Accroches.dupliquer(nullptr, ctx()); }},
        {"recherche dans le plan de référence", texteReference, 0,
         [&] {
             liste.Text_Recherche->setText("BANQUE");
             liste.rechercherMotCle();
         }},
    };
    FermerFichiers(ctx());
    const InstantaneDossier avant = PrendreInstantane(dossier);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Reponses reponses(zip);
        {
            const PanneLecture panne(EchouerSur(AppelLecture::Etat, c.chemin.filename().string(), EIO, 1, true));
            try {
                c.agir();
            } catch (const std::exception& e) {
                ADD_FAILURE() << "exception: " << e.what();
            }
        }
        QApplication::processEvents();
        EXPECT_EQ(reponses.messages.size(), 1) << reponses.messages.join(" | ").toStdString();
        const QString texte = reponses.messages.value(0);
        EXPECT_TRUE(texte.contains(QString::fromStdString(c.chemin.filename().string()))) << texte.toStdString();
        EXPECT_TRUE(texte.contains(QString::fromUtf8(std::strerror(EIO)))) << texte.toStdString();
        // Nothing asked past the backup chosen for the restore, nothing written.
        EXPECT_EQ(reponses.dialogues.size(), c.dialogues) << reponses.dialogues.join(" | ").toStdString();
        EXPECT_EQ(FichiersDifferents(PrendreInstantane(dossier), avant), std::vector<std::string>{});
    }
}
