// The editors that open an account typed by the user, met by a chart that
// cannot be read: the failure is said, naming the file with the system's
// reason, never "unknown account", and no account is opened for editing.
#include "ledger/ui/feuille_popup_menus.h"
#include "ledger/ui/imprimer_plan_comptable.h"
#include "ledger/ui/liste_ecritures.h"
#include "ledger/ui/saisie_codes.h"
#include "ledger/ui/saisie_comptes_g.h"
#include "platform/frm_message.h"
#include "storage/passage.h"
#include "storage/registre.h"
#include "support/dossier_exemple.h"
#include "support/instantane_dossier.h"
#include "support/modales.h"
#include "support/panne_lecture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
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

// What the windows show, ask or open on a chart that they look an account
// up in as it changes, as they fill a list or as a menu acts: the read's
// failure, said once and naming the file, never a silent "no account" that
// shows nothing, asks about an account named "" or opens a window on none.
TEST_F(PlanIllisibleFenetres, UnCompteChercheSurUnPlanIllisibleEstDitUneFois)
{
    using namespace exemple;
    const std::string plan = CheminFichier(ctx(), Fic_ComptesGeneraux).filename().string();
    Liste_Ecritures liste(ctx());
    SaisieComptesG generaux(ctx());
    generaux.Numero->setText("512");
    generaux.ouvrirCompte();
    ASSERT_NE(generaux.enregistrementEnCours(), 0);
    std::unique_ptr<ImprimerPlanComptableG> impression;
    Enr_Ecriture ecriture;
    ecriture.Piece = "OD1   ";
    Enr_LigneEcriture ligne;
    ligne.Ecriture = 1;
    ligne.CompteG = kBanque;
    struct Cas {
        const char* nom;
        std::function<void()> agir;
        std::function<bool()> rienDUnCompte;   // nothing shown, kept or opened of an account
    };
    const Cas cas[] = {
        {"compte tapé dans une recherche", [&] { liste.LeCompteG->setText("512"); },
         [&] { return liste.NomCompteG->text().isEmpty(); }},
        {"suppression d'un compte", [&] { generaux.supprimer(); },
         [&] { return generaux.enregistrementEnCours() != 0; }},
        {"bornes d'une impression", [&] { impression = std::make_unique<ImprimerPlanComptableG>(ctx()); },
         [&] { return impression->findChild<QComboBox*>("CompteIni")->count() == 0; }},
        {"menu d'une écriture",
         [&] {
             ctx().CommandeFeuille = "<CCG>";
             EXPECT_FALSE(ExecuterMenuEcriture(ctx(), ecriture, ligne, &liste));
         },
         [&] { return ctx().CommandeFeuille.empty() && ctx().NumeroAOuvrir == 0; }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const InstantaneDossier avant = PrendreInstantane(ctx().CheminDossier);
        const QStringList textes = BoitesSousPanneLecture(plan, c.agir, true);
        QApplication::processEvents();
        EXPECT_TRUE(UnSeulAvisNommant(textes, plan));
        EXPECT_TRUE(textes.value(0).contains(QString::fromUtf8(std::strerror(EIO)))) << textes.value(0).toStdString();
        EXPECT_TRUE(c.rienDUnCompte());
        EXPECT_EQ(FichiersDifferents(avant, PrendreInstantane(ctx().CheminDossier)), std::vector<std::string>{});
    }
}

} // namespace
