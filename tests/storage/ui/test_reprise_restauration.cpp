// The dossier dialog at the start, after a restore stopped halfway (a crash
// or a power cut between its two renames): before it lists the dossiers it
// puts the old dossier back, says so naming it, and leaves nothing beside it.
#include "storage/contexte.h"
#include "storage/enr_dossier.h"
#include "storage/sauvegarde.h"
#include "storage/ui/boites_dossier.h"
#include "storage/ui/choix_suffixe.h"
#include "support/dossier_temporaire.h"

#include <QApplication>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

struct Avis {
    QString genre;
    int numero = 0;
    QString texte;
};

class RepriseRestauration : public DossierTemporaire {
protected:
    void SetUp() override
    {
        DossierTemporaire::SetUp();
        installerDonnees();   // the installed catalogues, for the words the user reads
        ChoixSuffixe::reglages.motDePasseDemande = false;
        ChoixSuffixe::reglages.bulvexDemarre = true;
        boites::definirInterception([this](const QString& genre, int numero, const QString& texte) {
            m_avis.push_back({genre, numero, texte});
            return false;
        });
    }
    void TearDown() override
    {
        boites::definirInterception({});
        ChoixSuffixe::reglages = {};
        DossierTemporaire::TearDown();
    }

    void dossierNomme(const fs::path& dossier, const std::string& nom)
    {
        fs::create_directories(dossier);
        Enr_IdentiteDossier d;
        d.Nom = nom;
        d.DateOuverture = "01/01/24";
        d.MaxSecteurs = 1;
        d.VersionDonnees = kVersionDonneesProgramme;
        ecrireTexteBrut(dossier / "S-TVB_NM.ABC", ecrire(d));
    }

    std::vector<Avis> m_avis;
};

} // namespace

TEST_F(RepriseRestauration, LeDossierRevientAvantLaListeEtLUtilisateurEnEstAverti)
{
    dossierNomme(m_programme / "S-TVB.ABC.ancien~", "AMIS DU MOULIN");
    dossierNomme(m_programme / "S-TVB.ABC.restauration~", "SAUVEGARDE");

    ChoixSuffixe fenetre(ctx());
    fenetre.show();
    QApplication::processEvents();   // the list is filled once the dialog shows

    ASSERT_EQ(m_avis.size(), 1u);
    EXPECT_EQ(m_avis[0].genre, "information");
    EXPECT_EQ(m_avis[0].numero, kHp2RestaurationInterrompue);
    EXPECT_TRUE(m_avis[0].texte.contains("dossier ABC")) << m_avis[0].texte.toStdString();
    ASSERT_EQ(fenetre.ListeDossiers->rowCount(), 1);
    EXPECT_EQ(fenetre.ListeDossiers->item(0, 0)->text(), "ABC");
    EXPECT_EQ(fenetre.ListeDossiers->item(0, 1)->text(), "AMIS DU MOULIN");
    std::vector<std::string> noms;
    for (const auto& e : fs::directory_iterator(m_programme))
        if (e.path().filename().string().starts_with("S-TVB.")) noms.push_back(e.path().filename().string());
    EXPECT_EQ(noms, std::vector<std::string>{"S-TVB.ABC"});
}
