#include "storage/programme.h"

#include "storage/fichier_donnees.h"
#include "support/dossier_temporaire.h"
#include "support/panne_lecture.h"

#include <cerrno>
#include <cstring>

#include <filesystem>

namespace fs = std::filesystem;

class InstallationDonnees : public DossierTemporaire {
protected:
    // An installed data folder of its own, beside the program folder.
    fs::path installe(const std::string& nom = "installe") const { return m_racine->chemin() / nom; }
    void installer(const fs::path& relatif, const std::string& octets, const std::string& source = "installe")
    {
        fs::create_directories((installe(source) / relatif).parent_path());
        ecrireTexteBrut(installe(source) / relatif, octets);
    }
};

// A program folder made by an earlier build holds older catalogues and
// templates, or ones cut by a copy that was killed: each takes this build's
// bytes. The settings, what the program writes and what is not installed data
// stay as they are.
TEST_F(InstallationDonnees, LeDossierDuProgrammePrendLesDonneesDeCeProgramme)
{
    installer("Messages.HP2", "1149=question\r\n1150=recalcul\r\n");
    installer("Messages.HP1", "'87\r\n16\r\nTitre\r\nDeja ouvert\r\n");
    installer("S-TVB_G2.TVB", std::string(51, 'G'));
    installer("Astuces.TVB", "Nouvelle astuce\r\n'\r\n");
    installer("aide/index.html", "<html lang=\"fr\">");
    installer("TARVO.INI", "Arial\r\n");
    installer("donnees.cmake", "install()");
    installer("sources/Messages.HP2.txt", "1150=recalcul");
    installer("S-TVB.ABC/PCG.TVB", "modele");

    ecrireTexteBrut(m_programme / "Messages.HP2", "1149=question\r\n");              // an earlier build's
    ecrireTexteBrut(m_programme / "Messages.HP1", "'87\r\n16\r\nTit");               // a copy cut by a kill
    ecrireTexteBrut(m_programme / "Messages.HP1.tmp~", "'87\r\n");                   // its leftover temporary
    fs::create_directories(m_programme / "aide");
    ecrireTexteBrut(m_programme / "aide/index.html", "<html lang=\"fr\">");           // already this build's...
    ecrireTexteBrut(m_programme / "aide/index.html.tmp~", "<ht");                        // ...beside a cut temporary
    ecrireTexteBrut(m_programme / "S-TVB_G2.TVB", std::string(51, 'g'));
    ecrireTexteBrut(m_programme / "TARVO.INI", "Times New Roman\r\nABC\r\n");
    ecrireTexteBrut(m_programme / "ACCESS.DND", "");
    fs::create_directories(m_programme / "S-TVB.ABC");
    ecrireTexteBrut(m_programme / "S-TVB.ABC" / "S-TVB_G2.TVB", "du dossier");

    ASSERT_FALSE(InstallerDonnees({installe()}, m_programme));

    for (const char* nom : {"Messages.HP2", "Messages.HP1", "S-TVB_G2.TVB", "Astuces.TVB", "aide/index.html"}) {
        SCOPED_TRACE(nom);
        EXPECT_EQ(lireTexteBrut(m_programme / nom), lireTexteBrut(installe() / nom));
    }
    EXPECT_EQ(lireTexteBrut(m_programme / "TARVO.INI"), "Times New Roman\r\nABC\r\n");
    EXPECT_TRUE(fs::exists(m_programme / "ACCESS.DND"));
    EXPECT_EQ(lireTexteBrut(m_programme / "S-TVB.ABC" / "S-TVB_G2.TVB"), "du dossier");
    EXPECT_FALSE(fs::exists(m_programme / "S-TVB.ABC" / "PCG.TVB"));
    for (const char* nom : {"Messages.HP1.tmp~", "aide/index.html.tmp~", "donnees.cmake", "sources"}) EXPECT_FALSE(fs::exists(m_programme / nom)) << nom;
}

// The build tree holds its generated catalogues and the source tree's help:
// a name is taken from the first folder that holds it, whatever the order in
// which the folders are read, so two starts never undo each other.
TEST_F(InstallationDonnees, LePremierDossierQuiTientUnFichierLeDonne)
{
    installer("Messages.HP2", "1150=premier\r\n", "genere");
    installer("Messages.HP2", "1150=second\r\n", "source");
    installer("aide/index.html", "aide", "source");
    for (int fois = 0; fois < 2; ++fois) {
        ASSERT_FALSE(InstallerDonnees({installe("genere"), installe("source")}, m_programme));
        EXPECT_EQ(lireTexteBrut(m_programme / "Messages.HP2"), "1150=premier\r\n");
        EXPECT_EQ(lireTexteBrut(m_programme / "aide/index.html"), "aide");
    }
}

// A file that cannot be replaced is reported, and the others are installed all the same.
TEST_F(InstallationDonnees, UnFichierQuiNePeutEtreRemplaceEstSignale)
{
    installer("Astuces.TVB", "astuce\r\n");
    installer("Messages.HP2", "1150=recalcul\r\n");
    fs::create_directories(m_programme / "Astuces.TVB");   // a folder in its place
    const Resultat r = InstallerDonnees({installe()}, m_programme);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kMsgErreurFichier);
    EXPECT_EQ(lireTexteBrut(m_programme / "Messages.HP2"), "1150=recalcul\r\n");
}

// An installed data folder whose listing the disk stops part way is said:
// the files it did not list are not installed, and the start must not take
// the program folder for ready.
TEST_F(InstallationDonnees, UneListeCoupeeDesDonneesInstalleesEstDite)
{
    for (const char* nom : {"Messages.HP1", "Messages.HP2", "Astuces.TVB", "S-TVB_G2.TVB", "S-TVB_J2.TVB"})
        installer(nom, nom);
    Resultat r;
    {
        const PanneLecture panne(EchouerSur(AppelLecture::Liste, installe().filename().string(), EIO, 4, true));
        r = InstallerDonnees({installe()}, m_programme);
        EXPECT_GT(panne.echecs(), 0);
    }
    ASSERT_TRUE(r) << "dite faite";
    EXPECT_EQ(r->mots.at(0), installe().filename().string());
    EXPECT_EQ(r->mots.at(1), std::strerror(EIO));
}
