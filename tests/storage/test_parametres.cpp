#include "storage/contexte.h"
#include "shell/demarrage.h"
#include "storage/parametres.h"
#include "storage/registre.h"
#include "support/dossier_temporaire.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class Parametres : public DossierTemporaire {
protected:
    void TearDown() override
    {
        std::error_code ec;
        fs::current_path(m_repertoireInitial, ec);
        DossierTemporaire::TearDown();
    }
    fs::path ini() const { return m_programme / "TARVO.INI"; }
    // Runs the start-up on the program folder, then gives the rewritten bytes.
    std::string demarrerPuisRelire()
    {
        EXPECT_FALSE(InitialiserApplication(ctx()).has_value());
        return lireTexteBrut(ini());
    }
    fs::path m_repertoireInitial = fs::current_path();
};

} // namespace

TEST(LecteurElements, LitLesElementsCommeUneEntreeSepareeParDesVirgules)
{
    LecteurElements l("  Times New Roman  \r\n\"a, b\" reste,c\r\n\r\nx,\r\ny");
    const std::vector<std::string> attendus = {"Times New Roman", "a, b", "c", "", "x", "", "y"};
    for (const std::string& a : attendus) {
        const std::optional<std::string> e = l.suivant();
        ASSERT_TRUE(e.has_value()) << a;
        EXPECT_EQ(*e, a);
    }
    EXPECT_FALSE(l.suivant().has_value());
}

TEST_F(Parametres, UnFichierAbsentDonneLesValeursParDefautEtDixLignes)
{
    const std::string octets = demarrerPuisRelire();
    EXPECT_EQ(octets, "Times New Roman\r\n\r\n\x80  \r\n\x80  \r\n\x80  \r\nO\r\n\r\n\r\n\r\nNO\r\n");
    EXPECT_TRUE(ctx().SuffixeDossier.empty());   // the window then shows message 2
    EXPECT_EQ(ctx().TableDevises[1].Symboles, "€  €  €  ");
    EXPECT_EQ(ctx().OptionsDemarrage, "NO");
    EXPECT_TRUE(fs::is_directory(m_home / "Documents" / "Ru dorirur"));
}

TEST_F(Parametres, LesLignesUnATroisSeulesDonnentLeSymboleDeLaLigneTroisAuxTrois)
{
    ecrireTexteBrut(ini(), "Arial\r\nABC\r\nEUR\r\n");
    const std::string octets = demarrerPuisRelire();
    EXPECT_EQ(ctx().TableDevises[1].Symboles, "EUREUREUR");
    EXPECT_EQ(ctx().TableDevises[1].Correspondance, "O");
    EXPECT_EQ(ctx().OptionsDemarrage, "NO");
    EXPECT_EQ(octets, "Arial\r\nABC\r\nEUR\r\nEUR\r\nEUR\r\nO\r\n\r\n\r\n\r\nNO\r\n");
}

TEST_F(Parametres, UneVirguleDansLaLigneTroisDecaleLesValeursSuivantes)
{
    ecrireTexteBrut(ini(), "Arial\r\nABC\r\nXYZ,W\r\n\x80\x80\r\n\x80" "3\r\nN\r\nhache\r\nr8\r\nr9\r\nON\r\n");
    const std::string octets = demarrerPuisRelire();
    EXPECT_EQ(ctx().TableDevises[1].Symboles, "XYZW  €€ ");
    EXPECT_EQ(ctx().TableDevises[1].Correspondance, "€");
    EXPECT_EQ(ctx().MotDePasseLogiciel, "N");
    EXPECT_EQ(ctx().LignesReservees[0], "hache");
    EXPECT_EQ(ctx().LignesReservees[1], "r8");
    EXPECT_EQ(ctx().OptionsDemarrage, "r9");
    EXPECT_EQ(octets, "Arial\r\nABC\r\nXYZ\r\nW  \r\n\x80\x80 \r\n\x80\r\nN\r\nhache\r\nr8\r\nr9\r\n");
}

TEST_F(Parametres, DesLignesSixEtDixVidesDonnentDesBlancs)
{
    ecrireTexteBrut(ini(), "Arial\r\nABC\r\n\x80  \r\n\x80  \r\nE  \r\n\r\n$argon2id$v=19$m=65536\r\nr8\r\nr9\r\n\r\n");
    const std::string octets = demarrerPuisRelire();
    EXPECT_EQ(ctx().TableDevises[1].Correspondance, " ");
    EXPECT_EQ(ctx().OptionsDemarrage, "  ");
    EXPECT_TRUE(AstuceAuDemarrage(ctx()));
    EXPECT_TRUE(TableauDeBordAuChargement(ctx()));
    // The stored password is kept as an opaque text.
    EXPECT_EQ(ctx().MotDePasseLogiciel, "$argon2id$v=19$m=65536");
    EXPECT_EQ(octets, "Arial\r\nABC\r\n\x80  \r\n\x80  \r\nE  \r\n \r\n$argon2id$v=19$m=65536\r\nr8\r\nr9\r\n  \r\n");
}

TEST_F(Parametres, DesSymbolesTousBlancsRedeviennentLEuro)
{
    ecrireTexteBrut(ini(), "Arial\r\nABC\r\n   \r\n\r\n   \r\nN\r\n");
    (void)demarrerPuisRelire();
    EXPECT_EQ(ctx().TableDevises[1].Symboles, "€  €  €  ");
    EXPECT_EQ(ctx().TableDevises[1].Correspondance, "N");
}

TEST_F(Parametres, UneSecondeCopieEchoueSansToucherAuFichierDeParametres)
{
    const std::string contenu = "Arial\r\nABC\r\n";
    ecrireTexteBrut(ini(), contenu);
    Contexte premiere;
    premiere.DossierProgramme = m_programme;
    premiere.DossierDocuments = m_home / "Documents";
    ASSERT_FALSE(PrendreVerrou(premiere).has_value());

    const Resultat r = InitialiserApplication(ctx());
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->message, kMsgProgrammeDejaLance);
    EXPECT_EQ(lireTexteBrut(ini()), contenu);
    EXPECT_EQ(ctx().SuffixeDossier, "");

    // Once the first copy ends, the lock is free again.
    FermerFichiers(premiere);
    premiere.fichier(Fic_Verrou).fermer();
    EXPECT_FALSE(PrendreVerrou(ctx()).has_value());
}

TEST_F(Parametres, LaSortieReecritLesParametresEtGardeLeVerrou)
{
    ASSERT_FALSE(InitialiserApplication(ctx()).has_value());
    ctx().SuffixeDossier = "ZZ9";
    ASSERT_FALSE(TerminerApplication(ctx()).has_value());
    EXPECT_TRUE(lireTexteBrut(ini()).starts_with("Times New Roman\r\nZZ9\r\n"));
    // Closing the data files never lets a second copy start.
    Contexte seconde;
    seconde.DossierProgramme = m_programme;
    EXPECT_TRUE(PrendreVerrou(seconde).has_value());
}
