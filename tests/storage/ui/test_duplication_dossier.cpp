#include "storage/registre.h"
#include "ledger/ui/duplication_dossier.h"
#include "support/dossier_exemple.h"
#include "support/modales.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace fs = std::filesystem;

class FenetreDuplication : public DossierExemple {};

// Typing "ab1" shows "AB1" and enables both buttons in a franc dossier;
// "Dupliquer en euro" makes the euro copy.
TEST_F(FenetreDuplication, SaisieDuCodeEtDuplicationEnEuros)
{
    ctx().DossierCourant.Devise = 0;
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_IdentiteDossier).has_value());
    ASSERT_FALSE(ctx().fichier(Fic_IdentiteDossier).ecrire(1, ctx().DossierCourant).has_value());
    FermerFichiers(ctx());

    DuplicationDossier fenetre(ctx());
    fenetre.show();
    EXPECT_FALSE(fenetre.Dupliquer()->isEnabled());
    EXPECT_FALSE(fenetre.DupliquerEuro()->isEnabled());
    QTest::keyClicks(fenetre.SuffixeEuro(), "a/b1");
    EXPECT_EQ(fenetre.SuffixeEuro()->text(), "AB1");
    EXPECT_TRUE(fenetre.Dupliquer()->isEnabled());
    EXPECT_TRUE(fenetre.DupliquerEuro()->isEnabled());
    EXPECT_TRUE(fenetre.DupliquerEuro()->isDefault());
    fenetre.grab().save("duplication_dossier.png");

    QTest::mouseClick(fenetre.DupliquerEuro(), Qt::LeftButton);
    EXPECT_EQ(fenetre.result(), QDialog::Accepted);
    EXPECT_EQ(ctx().SuffixeDossier, "AB1");
    EXPECT_EQ(ctx().DossierCourant.Devise, 1);
    EXPECT_TRUE(fs::exists(m_programme / "S-TVB.AB1" / "S-TVBG1.AB1"));
}

TEST_F(FenetreDuplication, UnDossierEnEurosNeSeDupliqueQueTelQuel)
{
    ctx().DossierCourant.Devise = 1;
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_IdentiteDossier).has_value());
    ASSERT_FALSE(ctx().fichier(Fic_IdentiteDossier).ecrire(1, ctx().DossierCourant).has_value());
    DuplicationDossier fenetre(ctx());
    QTest::keyClicks(fenetre.SuffixeEuro(), "XY9");
    EXPECT_TRUE(fenetre.Dupliquer()->isEnabled());
    EXPECT_FALSE(fenetre.DupliquerEuro()->isEnabled());
    EXPECT_TRUE(fenetre.Dupliquer()->isDefault());
}

// A dossier whose identity cannot be read is not shown under the name and
// currency of the dossier read before it: the failure is said, the window
// offers no copy and closes.
TEST_F(FenetreDuplication, UneIdentiteIllisibleEstDiteEtAucuneCopieNEstProposee)
{
    FermerFichiers(ctx());
    fs::remove(ctx().CheminDossier / "S-TVB_NM.EXE");
    fs::create_directory(ctx().CheminDossier / "S-TVB_NM.EXE");   // cannot be opened
    ctx().DossierCourant.Nom = "UN AUTRE DOSSIER";
    DuplicationDossier fenetre(ctx());
    EXPECT_EQ(fenetre.findChild<QLabel*>("NomDossier")->text(), "");
    ASSERT_FALSE(fenetre.SuffixeEuro()->isEnabled());
    bool dit = false;
    quandModale([&](QWidget* m) {
        if (m == &fenetre) return false;
        dit = true;
        qobject_cast<QDialog*>(m)->reject();
        return true;
    });
    EXPECT_EQ(fenetre.exec(), QDialog::Rejected);
    EXPECT_TRUE(dit);
}
