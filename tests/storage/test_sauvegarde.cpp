#include "storage/enr_dossier.h"
#include "storage/fichier_donnees.h"
#include "storage/notes.h"
#include "storage/sauvegarde.h"
#include "support/dossier_temporaire.h"

#include <zip.h>

namespace fs = std::filesystem;

namespace {

void ecrireIdentite(const fs::path& dossier, const std::string& suffixe, int16_t secteurs = 2)
{
    Enr_IdentiteDossier d;
    d.Nom = "ASSOCIATION " + suffixe;
    d.DateOuverture = "01/01/24";
    d.MaxSecteurs = secteurs;
    d.VersionDonnees = kVersionDonneesProgramme;
    ecrireTexteBrut(dossier / ("S-TVB_NM." + suffixe), ecrire(d));
}

// A zip made by hand: each entry a name and its bytes.
void fabriquerZip(const fs::path& zip, const std::vector<std::pair<std::string, std::string>>& entrees)
{
    int code = 0;
    zip_t* a = zip_open(zip.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(a, nullptr);
    for (const auto& [nom, octets] : entrees) {
        zip_source_t* s = zip_source_buffer(a, octets.data(), octets.size(), 0);
        ASSERT_GE(zip_file_add(a, nom.c_str(), s, ZIP_FL_ENC_RAW), 0);
    }
    ASSERT_EQ(zip_close(a), 0);
}

} // namespace

class Sauvegarde : public DossierTemporaire {
protected:
    fs::path dossier(const std::string& s) { return m_programme / ("S-TVB." + s); }
};

TEST_F(Sauvegarde, LeNomProposeDateLaSauvegarde)
{
    EXPECT_EQ(NomSauvegardeParDefaut("ABC", 2024, 3, 5, 14, 30), "S-TVB.ABC [2024-03-05 14h30].zip");
}

// The backup leaves out the balance files; the restore gives back every
// other file byte for byte and drops what the backup did not hold.
TEST_F(Sauvegarde, SauvegardePuisRestaurationRendentLesFichiersALIdentique)
{
    fs::create_directories(dossier("ABC"));
    ecrireIdentite(dossier("ABC"), "ABC");
    ecrireTexteBrut(dossier("ABC") / "ECR6-1.ABC", std::string(68 * 3, 'e'));
    ecrireTexteBrut(dossier("ABC") / "LGN70-1.ABC", std::string("\x01\x02\x00\xFF", 4));
    ecrireTexteBrut(dossier("ABC") / "S-TVBG1.ABC", std::string(80, 'g'));
    ecrireTexteBrut(dossier("ABC") / "S-TVBA1.ABC", std::string(80, 'a'));
    ecrireTexteBrut(dossier("ABC") / "NOTES_61.ABC", "<file>a.txt\r\nbonjour\r\n");

    fs::path zip;
    ASSERT_FALSE(ConstruireSauvegarde(m_programme, "ABC", zip).has_value());
    EXPECT_EQ(zip, dossier("ABC") / "S-TVB.ABC.zip");

    const fs::path copie = m_home / "sauvegarde.zip";
    fs::copy_file(zip, copie);
    const std::string ecr = lireTexteBrut(dossier("ABC") / "ECR6-1.ABC");
    const std::string lgn = lireTexteBrut(dossier("ABC") / "LGN70-1.ABC");
    ecrireTexteBrut(dossier("ABC") / "ECR6-1.ABC", "abîmé");
    ecrireTexteBrut(dossier("ABC") / "EN-TROP.ABC", "x");

    ASSERT_FALSE(RestaurerSauvegarde(m_programme, "ABC", copie).has_value());
    EXPECT_EQ(lireTexteBrut(dossier("ABC") / "ECR6-1.ABC"), ecr);
    EXPECT_EQ(lireTexteBrut(dossier("ABC") / "LGN70-1.ABC"), lgn);
    EXPECT_EQ(lireTexteBrut(dossier("ABC") / "NOTES_61.ABC"), "<file>a.txt\r\nbonjour\r\n");
    EXPECT_FALSE(fs::exists(dossier("ABC") / "S-TVBG1.ABC"));
    EXPECT_FALSE(fs::exists(dossier("ABC") / "S-TVBA1.ABC"));
    EXPECT_FALSE(fs::exists(dossier("ABC") / "EN-TROP.ABC"));
    // Nothing is left beside the dossier folder.
    std::vector<std::string> noms;
    for (const auto& e : fs::directory_iterator(m_programme)) noms.push_back(e.path().filename().string());
    EXPECT_EQ(noms, std::vector<std::string>{"S-TVB.ABC"});
}

// A backup of the old program: "\" separators and names in another case.
TEST_F(Sauvegarde, UneSauvegardeDeLAncienProgrammeSeRestaure)
{
    Enr_IdentiteDossier d;
    d.MaxSecteurs = 1;
    fabriquerZip(m_home / "ancienne.zip", {{"s-tvb.abc\\s-tvb_nm.abc", ecrire(d)},
                                           {"S-TVB.ABC\\ecr6-1.abc", "E"},
                                           {"S-TVB.ABC\\Relances.abc", "texte"}});
    ASSERT_FALSE(RestaurerSauvegarde(m_programme, "ABC", m_home / "ancienne.zip").has_value());
    EXPECT_TRUE(fs::exists(dossier("ABC") / "S-TVB_NM.ABC"));
    EXPECT_EQ(lireTexteBrut(dossier("ABC") / "ECR6-1.ABC"), "E");
    EXPECT_EQ(lireTexteBrut(dossier("ABC") / "Relances.ABC"), "texte");

    // Entries without the folder path are taken as the dossier's files.
    fabriquerZip(m_home / "plate.zip", {{"S-TVB_NM.XYZ", ecrire(d)}});
    ASSERT_FALSE(RestaurerSauvegarde(m_programme, "XYZ", m_home / "plate.zip").has_value());
    EXPECT_TRUE(fs::exists(dossier("XYZ") / "S-TVB_NM.XYZ"));
}

// Absolute paths and ".." are refused whole: nothing is written anywhere and
// the dossier in place stays as it was.
TEST_F(Sauvegarde, UneArchiveMalveillanteEstRefusee)
{
    fs::create_directories(dossier("ABC"));
    ecrireIdentite(dossier("ABC"), "ABC");
    const std::string avant = lireTexteBrut(dossier("ABC") / "S-TVB_NM.ABC");
    Enr_IdentiteDossier d;
    d.MaxSecteurs = 1;
    const std::vector<std::string> pieges = {"../evil.txt", "/tmp/evil.txt", "S-TVB.ABC/../../evil.txt",
                                             "S-TVB.ABC\\..\\evil.txt", "AUTRE/evil.txt", "C:\\evil.txt"};
    for (const std::string& piege : pieges) {
        SCOPED_TRACE(piege);
        fabriquerZip(m_home / "piege.zip", {{"S-TVB.ABC/S-TVB_NM.ABC", ecrire(d)}, {piege, "x"}});
        const Resultat r = RestaurerSauvegarde(m_programme, "ABC", m_home / "piege.zip");
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->message, kMsgRestaurationImpossible);
        EXPECT_EQ(lireTexteBrut(dossier("ABC") / "S-TVB_NM.ABC"), avant);
        EXPECT_FALSE(fs::exists(m_racine->chemin() / "evil.txt"));
        EXPECT_FALSE(fs::exists(m_programme / "evil.txt"));
    }
}

// Before anything is written, a backup is refused whose entries are not the
// dossier's files, name one twice, expand beyond what their records allow
// (a zip bomb), or are more than a dossier holds: the dossier stays as it was
// and nothing is made beside it.
TEST_F(Sauvegarde, UneSauvegardeHorsDeProportionEstRefuseeAvantToutEcriture)
{
    fs::create_directories(dossier("ABC"));
    ecrireIdentite(dossier("ABC"), "ABC");
    ecrireTexteBrut(dossier("ABC") / "ECR6-1.ABC", std::string(68, 'e'));
    const std::string identite = lireTexteBrut(dossier("ABC") / "S-TVB_NM.ABC");
    const std::string ecritures = lireTexteBrut(dossier("ABC") / "ECR6-1.ABC");
    Enr_IdentiteDossier d;
    d.MaxSecteurs = 1;
    const std::pair<std::string, std::string> id{"S-TVB.ABC/S-TVB_NM.ABC", ecrire(d)};
    std::vector<std::pair<std::string, std::string>> milliers{id};
    for (int k = 0; k < 5000; ++k) milliers.emplace_back("S-TVB.ABC/notes" + std::to_string(k) + ".txt", "x");
    struct Cas {
        const char* nom;
        std::vector<std::pair<std::string, std::string>> entrees;
        std::string raison;
    };
    const Cas cas[] = {
        {"bombe", {id, {"S-TVB.ABC/ECR6-1.ABC", std::string(68 * 32767 + 1, '\0')}}, "ECR6-1.ABC"},
        {"identité trop longue", {{"S-TVB.ABC/S-TVB_NM.ABC", ecrire(d) + std::string(5000, '\0')}}, "S-TVB_NM.ABC"},
        {"fichier étranger", {id, {"S-TVB.ABC/lancer.sh", "rm -rf ~"}}, "lancer.sh"},
        {"extension inconnue", {id, {"S-TVB.ABC/ECR6-1.EXE", "x"}}, "ECR6-1.EXE"},
        {"année 100", {id, {"S-TVB.ABC/ECR6-100.ABC", "x"}}, "ECR6-100.ABC"},
        {"en double", {id, {"S-TVB.ABC/ECR6-1.ABC", "a"}, {"s-tvb.abc\\ecr6-1.abc", "b"}}, "deux fois"},
        {"milliers d'entrées", milliers, "5001 entrées"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        fabriquerZip(m_home / "hostile.zip", c.entrees);
        const Resultat r = RestaurerSauvegarde(m_programme, "ABC", m_home / "hostile.zip");
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2SauvegardeRefusee);
        ASSERT_EQ(r->mots.size(), 2u);
        EXPECT_EQ(r->mots[0], "hostile.zip");
        EXPECT_NE(r->mots[1].find(c.raison), std::string::npos) << r->mots[1];
        EXPECT_EQ(lireTexteBrut(dossier("ABC") / "S-TVB_NM.ABC"), identite);
        EXPECT_EQ(lireTexteBrut(dossier("ABC") / "ECR6-1.ABC"), ecritures);
        std::vector<std::string> noms;
        for (const auto& e : fs::directory_iterator(m_programme)) noms.push_back(e.path().filename().string());
        EXPECT_EQ(noms, std::vector<std::string>{"S-TVB.ABC"});
    }
    // The program's working files found in a backup are left out, not refused.
    fabriquerZip(m_home / "travail.zip", {id,
                                          {"S-TVB.ABC/piece_vente.vsp", "x"},
                                          {"S-TVB.ABC/LGN61.ABC", "x"},
                                          {"S-TVB.ABC/C983_LFT.V01", "ancien"},
                                          {"S-TVB.ABC/S-TVBS07.ABC", "s"}});
    ASSERT_FALSE(RestaurerSauvegarde(m_programme, "ABC", m_home / "travail.zip").has_value());
    EXPECT_FALSE(fs::exists(dossier("ABC") / "PIECE_VENTE.VSP"));
    EXPECT_FALSE(fs::exists(dossier("ABC") / "LGN61.ABC"));
    EXPECT_EQ(lireTexteBrut(dossier("ABC") / "C983_LFT.V01"), "ancien");
    EXPECT_EQ(lireTexteBrut(dossier("ABC") / "S-TVBS07.ABC"), "s");
}

TEST_F(Sauvegarde, UneSauvegardeDUnAutreDossierOuAbimeeNeChangeRien)
{
    fs::create_directories(dossier("XYZ"));
    ecrireIdentite(dossier("XYZ"), "XYZ");
    ecrireTexteBrut(dossier("XYZ") / "ECR6-1.XYZ", "garde");
    fs::create_directories(dossier("ABC"));
    ecrireIdentite(dossier("ABC"), "ABC");
    fs::path zip;
    ASSERT_FALSE(ConstruireSauvegarde(m_programme, "ABC", zip).has_value());

    Resultat r = RestaurerSauvegarde(m_programme, "XYZ", zip);   // a backup of ABC while XYZ is typed
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->message, kMsgRestaurationImpossible);
    EXPECT_EQ(lireTexteBrut(dossier("XYZ") / "ECR6-1.XYZ"), "garde");

    // An identity record that is not one (interrupted or damaged copy): the old dossier stays.
    fabriquerZip(m_home / "abime.zip", {{"S-TVB.XYZ/S-TVB_NM.XYZ", "court"}, {"S-TVB.XYZ/ECR6-1.XYZ", "neuf"}});
    r = RestaurerSauvegarde(m_programme, "XYZ", m_home / "abime.zip");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(lireTexteBrut(dossier("XYZ") / "ECR6-1.XYZ"), "garde");

    // A file that is not a zip at all.
    ecrireTexteBrut(m_home / "faux.zip", "PK pas vraiment");
    EXPECT_TRUE(RestaurerSauvegarde(m_programme, "XYZ", m_home / "faux.zip").has_value());
    EXPECT_EQ(lireTexteBrut(dossier("XYZ") / "ECR6-1.XYZ"), "garde");
}

TEST_F(Sauvegarde, LaMarqueDeRecalculDesSoldes)
{
    fs::create_directories(dossier("ABC"));
    EXPECT_FALSE(SoldesARecalculer(dossier("ABC")));
    MarquerSoldesARecalculer(dossier("ABC"), true);
    EXPECT_TRUE(SoldesARecalculer(dossier("ABC")));
    MarquerSoldesARecalculer(dossier("ABC"), false);
    EXPECT_FALSE(SoldesARecalculer(dossier("ABC")));
}

class Notes : public DossierTemporaire {};

// Three texts, one of them empty and one holding a line that begins with the
// file marker: packed into the archive and unpacked unchanged.
TEST_F(Notes, LesTextesFontLAllerRetourParLArchive)
{
    preparerDossier(ctx(), "ABC");
    const fs::path d = ctx().CheminDossier;
    ecrireTexteBrut(d / "ABC - CLI001.txt", "ligne 1\r\nligne 2\r\n");
    ecrireTexteBrut(d / "vide.txt", "");
    ecrireTexteBrut(d / "piege.txt", "<file>pas un fichier\r\n<<file>deux\r\nfin\r\n");
    // The notes of the codes "A." and "B\C": names that hold ".." or "\" but stay in the folder.
    ecrireTexteBrut(d / "ABC - A..txt", "note A.\r\n");
    ecrireTexteBrut(d / "ABC - B\\C.txt", "note B\\C\r\n");

    ASSERT_FALSE(RegrouperNotes(d, "ABC").has_value());
    EXPECT_FALSE(fs::exists(d / "vide.txt"));
    const std::string archive = lireTexteBrut(d / "NOTES_61.ABC");
    EXPECT_NE(archive.find("<file>ABC - CLI001.txt\r\nligne 1\r\nligne 2\r\n"), std::string::npos);

    ASSERT_FALSE(ExtraireNotes(d, "ABC").has_value());
    EXPECT_FALSE(fs::exists(d / "NOTES_61.ABC"));
    EXPECT_EQ(lireTexteBrut(d / "ABC - CLI001.txt"), "ligne 1\r\nligne 2\r\n");
    EXPECT_EQ(lireTexteBrut(d / "vide.txt"), "");
    EXPECT_EQ(lireTexteBrut(d / "piege.txt"), "<file>pas un fichier\r\n<<file>deux\r\nfin\r\n");
    EXPECT_EQ(lireTexteBrut(d / "ABC - A..txt"), "note A.\r\n");
    EXPECT_EQ(lireTexteBrut(d / "ABC - B\\C.txt"), "note B\\C\r\n");
}

TEST_F(Notes, RienNeSeFaitQuandTextesEtArchiveCoexistent)
{
    preparerDossier(ctx(), "ABC");
    const fs::path d = ctx().CheminDossier;
    ecrireTexteBrut(d / "NOTES_61.ABC", "<file>a.txt\r\nx\r\n");
    ecrireTexteBrut(d / "b.txt", "y\r\n");
    ASSERT_FALSE(RegrouperNotes(d, "ABC").has_value());
    ASSERT_FALSE(ExtraireNotes(d, "ABC").has_value());
    EXPECT_EQ(lireTexteBrut(d / "NOTES_61.ABC"), "<file>a.txt\r\nx\r\n");
    EXPECT_FALSE(fs::exists(d / "a.txt"));
    EXPECT_TRUE(fs::exists(d / "b.txt"));
}

// A name in the archive that is not a plain ".txt" name of the folder is skipped.
TEST_F(Notes, UnNomDeFichierHorsDuDossierEstIgnore)
{
    preparerDossier(ctx(), "ABC");
    const fs::path d = ctx().CheminDossier;
    ecrireTexteBrut(d / "NOTES_61.ABC",
                    "<file>../dehors.txt\r\nmal\r\n<file>S-TVB_NM.ABC\r\nmal\r\n<file>..\r\nmal\r\n"
                    "<file>bon.txt\r\nbien\r\n");
    ASSERT_FALSE(ExtraireNotes(d, "ABC").has_value());
    EXPECT_FALSE(fs::exists(m_programme / "dehors.txt"));
    EXPECT_FALSE(fs::exists(d / "S-TVB_NM.ABC"));
    EXPECT_EQ(lireTexteBrut(d / "bon.txt"), "bien\r\n");
}
