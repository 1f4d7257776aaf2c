// The program folder of an earlier build, met at start-up: its catalogues
// become this program's, so that the notices added since are read in words.
#include "ledger/ui/choix_exercice.h"
#include "platform/frm_message.h"
#include "storage/contexte.h"
#include "storage/dossier.h"
#include "storage/programme.h"
#include "storage/registre.h"
#include "support/dossier_exemple.h"
#include "support/ouverture_dialogue.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

namespace fs = std::filesystem;

class DonneesInstallees : public DossierTemporaire {};

// The earlier build's "Messages.HP2" lacks the notice of a rebuilt balance
// file. After the start-up's installation, opening a year whose balance file
// is gone says in words that it was rebuilt, never an empty box or none.
TEST_F(DonneesInstallees, UnCatalogueAncienLaissePlaceAuCatalogueDuProgramme)
{
    preparerDossier(ctx(), "FEN");
    CreerDossierExemple(ctx());
    // This program's catalogue less the line of 1150, as the earlier build installed it.
    std::string ancien = lireTexteBrut(DossierDonneesInstallees() / "Messages.HP2");
    const std::size_t ligne = ancien.find("\r\n1150=");
    ASSERT_NE(ligne, std::string::npos);
    ancien.erase(ligne, ancien.find("\r\n", ligne + 2) - ligne);
    ecrireTexteBrut(m_programme / "Messages.HP2", ancien);

    ASSERT_NO_FATAL_FAILURE(OuvrirUneFoisEtFermer(ctx()));
    ASSERT_NO_FATAL_FAILURE(ChargerDossierExemple(ctx()));
    using namespace exemple;
    AjouterEcritureExemple(ctx(), "15/03/05", kBQ, "BQ0001", "Cotisation",
                           {LigneExemple(kBanque, 120.0, 0.0), LigneExemple(kPrestations, 0.0, 120.0)});
    const fs::path soldes = CheminFichier(ctx(), Fic_SoldesGeneraux);
    FermerFichiers(ctx());
    ASSERT_TRUE(fs::remove(soldes));

    installerDonnees();   // what the start-up does before the first window

    QStringList vus;
    QTimer minuterie;
    QObject::connect(&minuterie, &QTimer::timeout, [&] {
        if (auto* boite = qobject_cast<FrmMessage*>(QApplication::activeModalWidget())) {
            vus << boite->message();
            QTest::keyClick(boite, Qt::Key_Escape);
        }
    });
    minuterie.start(20);
    ChoixExercice fenetre(ctx());
    fenetre.show();
    QApplication::processEvents();
    QTest::mouseClick(fenetre.OK(), Qt::LeftButton);
    minuterie.stop();
    ASSERT_EQ(vus.size(), 1);
    EXPECT_TRUE(vus.front().contains(QString::fromStdString(soldes.filename().string()))) << vus.front().toStdString();
    EXPECT_TRUE(vus.front().contains("recalculé à partir des écritures")) << vus.front().toStdString();
    EXPECT_EQ(fenetre.result(), QDialog::Accepted);
}
