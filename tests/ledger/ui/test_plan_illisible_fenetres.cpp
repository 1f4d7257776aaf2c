// The editors that open an account typed by the user, met by a chart that
// cannot be read: the failure is said, naming the file with the system's
// reason, never "unknown account", and no account is opened for editing.
#include "ledger/ui/saisie_codes.h"
#include "ledger/ui/saisie_comptes_g.h"
#include "platform/frm_message.h"
#include "storage/registre.h"
#include "support/dossier_exemple.h"
#include "support/panne_lecture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

// Notes and closes every message box that opens while it lives.
class Messages {
public:
    Messages()
    {
        QObject::connect(&m_minuterie, &QTimer::timeout, [this] {
            if (auto* boite = qobject_cast<FrmMessage*>(QApplication::activeModalWidget())) {
                textes << boite->message();
                boite->reject();
            }
        });
        m_minuterie.start(20);
    }
    QStringList textes;

private:
    QTimer m_minuterie;
};

using PlanIllisibleFenetres = DossierExemple;

TEST_F(PlanIllisibleFenetres, UnCompteSaisiSurUnPlanIllisibleEstUneLectureEnEchec)
{
    SaisieComptesG generaux(ctx());
    SaisieComptesA analytiques(ctx());
    struct Cas {
        const char* fenetre;
        int fichier;
        std::function<void()> ouvrir;
        std::function<bool()> enEdition;
    };
    const Cas cas[] = {
        {"comptes généraux", Fic_ComptesGeneraux,
         [&] {
             generaux.Numero->setText("512");
             generaux.ouvrirCompte();
         },
         [&] { return generaux.enregistrementEnCours() != 0; }},
        {"comptes d'analyse", Fic_ComptesAnalytiques,
         [&] {
             analytiques.Reference->setText("ANI");
             analytiques.ouvrir();
         },
         [&] { return analytiques.enregistrementEnCours() != 0; }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.fenetre);
        const std::string fichier = CheminFichier(ctx(), c.fichier).filename().string();
        Messages messages;
        {
            const PanneLecture panne(EchouerSur(AppelLecture::Lecture, fichier, EIO, 1, true));
            c.ouvrir();
        }
        QApplication::processEvents();
        ASSERT_EQ(messages.textes.size(), 1) << messages.textes.join(" | ").toStdString();
        const QString texte = messages.textes.front();
        EXPECT_TRUE(texte.contains(QString::fromStdString(fichier))) << texte.toStdString();
        EXPECT_TRUE(texte.contains(QString::fromUtf8(std::strerror(EIO)))) << texte.toStdString();
        EXPECT_FALSE(c.enEdition());
    }
}

} // namespace
