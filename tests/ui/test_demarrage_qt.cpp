#include "chemins_construction.h"
#include "platform/fenetres.h"
#include "platform/frm_message.h"
#include "shell/demarrage.h"
#include "shell/ui/les_menus.h"
#include "storage/contexte.h"
#include "storage/parametres.h"
#include "support/dossier_temporaire.h"
#include "support/instantane_dossier.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

// The program speaks French everywhere, Qt's standard buttons included.
TEST(ApplicationQt, LesBoutonsStandardsSontEnFrancais)
{
    QDialogButtonBox boite(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    EXPECT_EQ(boite.button(QDialogButtonBox::Yes)->text().remove('&'), "Oui");
    EXPECT_EQ(boite.button(QDialogButtonBox::No)->text().remove('&'), "Non");
    EXPECT_EQ(boite.button(QDialogButtonBox::Cancel)->text().remove('&'), "Annuler");
}

namespace {

class DemarrageQt : public DossierTemporaire {
protected:
    void TearDown() override
    {
        RetirerProcedure(procedures::ChoixSuffixe);
        RetirerProcedure(procedures::RegrouperNotes);
        // The start-up makes the program folder current: never leave it
        // there once the folder is gone.
        std::error_code ec;
        fs::current_path(m_repertoireInitial.empty() ? fs::temp_directory_path() : m_repertoireInitial, ec);
        DossierTemporaire::TearDown();
    }
    // The program itself started on the test's program folder; its error output.
    QString lancerProgramme(int& code)
    {
        QProcess programme;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TARVO_HOME", QString::fromStdString(m_programme.string()));
        env.insert("HOME", QString::fromStdString(m_home.string()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        programme.setProcessEnvironment(env);
        programme.start(QStringLiteral(TARVO_BINAIRE_DIR "/tarvo"), {});
        EXPECT_TRUE(programme.waitForFinished(60000));
        code = programme.exitStatus() == QProcess::NormalExit ? programme.exitCode() : -1;
        return QString::fromUtf8(programme.readAllStandardError());
    }
    fs::path m_repertoireInitial = repertoireCourant();
    static fs::path repertoireCourant()
    {
        std::error_code ec;   // an earlier test may have left a folder since removed
        fs::path p = fs::current_path(ec);
        return ec ? fs::path() : p;
    }
};

} // namespace

// A second copy of the program, started on the folder where a first one runs
// (its lock held here), ends with message 87 and leaves the first one's data
// as they are: its catalogues (here of another build) are not replaced, and
// none is made in a folder that has none yet; the message still shows.
TEST_F(DemarrageQt, UneSecondeCopieLaisseLesDonneesDeLaPremiere)
{
    ecrireTexteBrut(m_programme / kNomFichierParametres, "Arial\r\nABC\r\n");
    ASSERT_FALSE(PrendreVerrou(ctx()).has_value());

    const InstantaneDossier vide = PrendreInstantane(m_programme);
    int code = 0;
    QString erreurs = lancerProgramme(code);
    EXPECT_NE(code, 0);
    EXPECT_TRUE(erreurs.contains("message 87")) << erreurs.toStdString();
    EXPECT_TRUE(erreurs.contains("est déjà ouvert")) << erreurs.toStdString();   // this program's own words
    EXPECT_EQ(FichiersDifferents(vide, PrendreInstantane(m_programme)), std::vector<std::string>{});

    installerDonnees();
    ecrireTexteBrut(m_programme / "Messages.HP1", "'87\r\n16\r\nDeja ouvert\r\nLe premier exemplaire travaille.\r\n");
    const InstantaneDossier premiere = PrendreInstantane(m_programme);
    erreurs = lancerProgramme(code);
    EXPECT_NE(code, 0);
    EXPECT_TRUE(erreurs.contains("Le premier exemplaire travaille.")) << erreurs.toStdString();
    EXPECT_EQ(FichiersDifferents(premiere, PrendreInstantane(m_programme)), std::vector<std::string>{});
}

// A damaged settings file is said, naming it and its kept copy, before
// anything else of the start-up; the dossier dialog then asks no password.
TEST_F(DemarrageQt, UnFichierDeParametresEndommageEstSignaleAuDemarrage)
{
    installerDonnees();
    std::string lignes;
    for (int i = 0; i < 100000; ++i) lignes += "x\r\n";
    const fs::path ini = m_programme / kNomFichierParametres;
    ecrireTexteBrut(ini, lignes);

    QStringList vus;
    EnregistrerProcedure(procedures::ChoixSuffixe, [&vus](Contexte& c, QWidget*, const ProprietesFenetre&) {
        vus << QStringLiteral("ChoixSuffixe, mot de passe : ") + QString::fromStdString(c.MotDePasseLogiciel);
        return 0;   // "Quitter"
    });
    EnregistrerProcedure(procedures::RegrouperNotes, [](Contexte&, QWidget*, const ProprietesFenetre&) { return 1; });
    QTimer minuterie;
    QObject::connect(&minuterie, &QTimer::timeout, [&] {
        if (auto* boite = qobject_cast<FrmMessage*>(QApplication::activeModalWidget())) {
            vus << boite->message();
            QTest::keyClick(boite, Qt::Key_Escape);
        }
    });
    minuterie.start(20);
    {
        LesMenus fenetre(ctx());
        EXPECT_FALSE(fenetre.demarrer());
    }
    minuterie.stop();

    ASSERT_EQ(vus.size(), 3) << vus.join(" | ").toStdString();   // the notice, message 2, the dossier dialog
    const QString copie = QString::fromStdString(ini.string()) + ".endommage";
    EXPECT_TRUE(vus[0].contains(QString::fromStdString(ini.string())) && vus[0].contains(copie)) << vus[0].toStdString();
    EXPECT_TRUE(vus[0].contains("endommagé")) << vus[0].toStdString();
    EXPECT_EQ(vus[2], "ChoixSuffixe, mot de passe : ");
    EXPECT_EQ(lireTexteBrut(copie.toStdString()), lignes);
}
