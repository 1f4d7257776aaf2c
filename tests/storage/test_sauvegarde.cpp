#include "storage/dossier.h"
#include "storage/enr_dossier.h"
#include "storage/fichier_donnees.h"
#include "storage/fichiers_dossier.h"
#include "storage/sauvegarde.h"
#include "common/copie_fichier.h"
#include "support/dossier_temporaire.h"
#include "support/etapes_disque.h"
#include "support/panne_lecture.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <algorithm>
#include <cstdio>
#include <map>
#include <sys/stat.h>
#include <zip.h>

namespace fs = std::filesystem;

namespace {

std::string octetsIdentite(const std::string& nom, int16_t secteurs = 2)
{
    Enr_IdentiteDossier d;
    d.Nom = nom;
    d.DateOuverture = "01/01/24";
    d.MaxSecteurs = secteurs;
    d.VersionDonnees = kVersionDonneesProgramme;
    return ecrire(d);
}

void ecrireIdentite(const fs::path& dossier, const std::string& suffixe, int16_t secteurs = 2)
{
    ecrireTexteBrut(dossier / ("S-TVB_NM." + suffixe), octetsIdentite("ASSOCIATION " + suffixe, secteurs));
}

// A zip made by hand: each entry a name and its bytes; `mode` gives the
// Unix file type of the entries named in it (a link, say).
void fabriquerZip(const fs::path& zip, const std::vector<std::pair<std::string, std::string>>& entrees,
                  const std::map<std::string, mode_t>& mode = {})
{
    int code = 0;
    zip_t* a = zip_open(zip.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(a, nullptr);
    for (const auto& [nom, octets] : entrees) {
        zip_source_t* s = zip_source_buffer(a, octets.data(), octets.size(), 0);
        const zip_int64_t i = zip_file_add(a, nom.c_str(), s, ZIP_FL_ENC_RAW);
        ASSERT_GE(i, 0);
        // Small entries stored as they are, as the backup does: an archive of thousands builds at once.
        if (octets.size() < 4096) {
            ASSERT_EQ(zip_set_file_compression(a, zip_uint64_t(i), ZIP_CM_STORE, 0), 0);
        }
        if (const auto m = mode.find(nom); m != mode.end()) {
            ASSERT_EQ(zip_file_set_external_attributes(a, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, zip_uint32_t(m->second) << 16), 0);
        }
    }
    ASSERT_EQ(zip_close(a), 0);
}

// Every file of a folder, by name, with its bytes.
std::map<std::string, std::string> contenu(const fs::path& dossier)
{
    std::map<std::string, std::string> r;
    for (const auto& e : fs::directory_iterator(dossier)) r[e.path().filename().string()] = lireTexteBrut(e.path());
    return r;
}

// The names in a folder, sorted.
std::vector<std::string> noms(const fs::path& dossier)
{
    std::vector<std::string> r;
    for (const auto& e : fs::directory_iterator(dossier)) r.push_back(e.path().filename().string());
    std::sort(r.begin(), r.end());
    return r;
}

void remplir(const fs::path& dossier, const std::map<std::string, std::string>& fichiers)
{
    fs::remove_all(dossier);
    fs::create_directories(dossier);
    for (const auto& [nom, octets] : fichiers) ecrireTexteBrut(dossier / nom, octets);
}

// The names of the entries of a zip.
std::vector<std::string> entreesDuZip(const fs::path& zip)
{
    std::vector<std::string> r;
    int code = 0;
    zip_t* a = zip_open(zip.c_str(), ZIP_RDONLY, &code);
    if (!a) return r;
    for (zip_int64_t i = 0; i < zip_get_num_entries(a, 0); ++i) r.emplace_back(zip_get_name(a, zip_uint64_t(i), ZIP_FL_ENC_RAW));
    zip_discard(a);
    return r;
}

// A restore as the dossier dialog makes it: the backup restored, then its
// end on the disk once the user is told.
Resultat restaurer(const fs::path& programme, const std::string& suffixe, const fs::path& zip)
{
    Resultat r = RestaurerSauvegarde(programme, suffixe, zip);
    if (!r) {
        EXPECT_FALSE(ConclureRestauration(programme, suffixe).has_value());
    }
    return r;
}

// The start as the dossier dialog makes it: the recovery, then, each notice
// read, the restore it says made concluded. Gives the notices.
std::vector<Erreur> demarrer(const fs::path& programme)
{
    std::vector<Erreur> avis = RetablirDossiersInterrompus(programme);
    for (const Erreur& a : avis) {
        EXPECT_FALSE(ConclureRestaurationDite(programme, a).has_value());
    }
    return avis;
}

// The HP2 numbers of notices (the others as they are).
std::vector<int> numeros(const std::vector<Erreur>& avis)
{
    std::vector<int> r;
    for (const Erreur& a : avis) r.push_back(a.message > kDebutMessagesHP2 ? a.message - kDebutMessagesHP2 : a.message);
    return r;
}

// The start's recovery of the program folder: the suffixes of the dossiers
// it put back as they were before a restore (kHp2RestaurationInterrompue);
// any other notice fails the test.
std::vector<std::string> retablirAuDemarrage(const fs::path& programme)
{
    std::vector<std::string> retablis;
    for (const Erreur& avis : RetablirDossiersInterrompus(programme)) {
        EXPECT_EQ(avis.message, kDebutMessagesHP2 + kHp2RestaurationInterrompue) << avis.detail;
        retablis.push_back(avis.mots.at(0));
    }
    return retablis;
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
    ecrireTexteBrut(dossier("ABC") / "S-TVB_EX.ABC", std::string(26 * 99, 'x'));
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

    ASSERT_FALSE(restaurer(m_programme, "ABC", copie).has_value());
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

// Whatever the folder holds goes into the backup and comes back byte for
// byte, names included: the user's own files beside the dossier's, odd names
// (blanks at the end, no extension, a name that is not UTF-8), and the
// thousands of notes that a dossier whose texts could not be packed keeps
// one file each. Only the balance files and the program's working files are
// left out, of the backup and of the restore alike.
TEST_F(Sauvegarde, ToutFichierDuDossierRevientALIdentique)
{
    std::map<std::string, std::string> notes;
    for (int k = 1; k <= 5000; ++k) {
        char nom[32];
        std::snprintf(nom, sizeof nom, "ABC - CLI%04d.txt", k);
        notes[nom] = "Note du client " + std::to_string(k) + "\r\n";
    }
    notes["NOTES_61.ABC"] = "<file>ABC - ANCIEN.txt\r\nnote rangée\r\n";
    notes["C983_DOS.ABC"] = std::string(542, ' ');
    struct Cas {
        const char* nom;
        std::map<std::string, std::string> gardes;
        std::vector<std::string> laisses;
    };
    const Cas cas[] = {
        {"fichiers étrangers et noms singuliers",
         {{"Relevé bancaire.pdf", std::string("%PDF-1.4\0\xFF\x01", 11)},
          {"Thumbs.db", std::string(10, '\0')},
          {".directory", "[Desktop Entry]\nIcon=folder\n"},
          {"TEMP_RFI", "reçu en cours"},
          {"CLIEN_55.ABC.bak", std::string(620, 'c')},
          {"CLIEN_55.   ", std::string(620, 'b')},
          {"relev\xE9.pdf", "nom en latin-1"},
          {"ABC - B\\C.txt", "note B\\C\r\n"},
          {"archives.zip", "PK\x05\x06"},
          {"ECR6-100.ABC", "pas une année"},
          {"vide", ""}},
         {"S-TVBG1.ABC", "S-TVBA1.ABC", "PIECE_VENTE.VSP", "SOLDES_A_RECALCULER", "CLIEN_55.ABC.tmp",
          "ECR6-1.ABC.tmp~", "LGN61.ABC", "S-TVB.ABC.zip", "NOTES_61.ABC.tmp~", "NOTES_61.ABC.12~"}},
        {"5000 notes de clients", notes, {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        fs::remove_all(dossier("ABC"));
        fs::create_directories(dossier("ABC"));
        ecrireIdentite(dossier("ABC"), "ABC");
        ecrireTexteBrut(dossier("ABC") / "S-TVB_EX.ABC", std::string(26 * 99, 'x'));
        for (const auto& [nom, octets] : c.gardes) ecrireTexteBrut(dossier("ABC") / nom, octets);
        for (const std::string& nom : c.laisses) ecrireTexteBrut(dossier("ABC") / nom, "travail");
        std::map<std::string, std::string> attendu = c.gardes;
        attendu["S-TVB_NM.ABC"] = lireTexteBrut(dossier("ABC") / "S-TVB_NM.ABC");
        attendu["S-TVB_EX.ABC"] = lireTexteBrut(dossier("ABC") / "S-TVB_EX.ABC");

        fs::path zip;
        ASSERT_FALSE(ConstruireSauvegarde(m_programme, "ABC", zip).has_value());
        std::vector<std::string> dansLeZip;
        for (const auto& [nom, octets] : attendu) dansLeZip.push_back("S-TVB.ABC/" + nom);
        EXPECT_EQ(entreesDuZip(zip), dansLeZip);
        const fs::path copie = m_home / "sauvegarde.zip";
        fs::copy_file(zip, copie, fs::copy_options::overwrite_existing);

        ASSERT_FALSE(restaurer(m_programme, "ABC", copie).has_value());
        // Restored without its balances, the dossier is marked for their rebuild.
        attendu["SOLDES_A_RECALCULER"] = "1";
        EXPECT_EQ(contenu(dossier("ABC")), attendu);
    }
}

// A backup of the old program: "\" separators and names in another case.
TEST_F(Sauvegarde, UneSauvegardeDeLAncienProgrammeSeRestaure)
{
    fabriquerZip(m_home / "ancienne.zip", {{"s-tvb.abc\\s-tvb_nm.abc", octetsIdentite("ANCIEN", 1)},
                                           {"S-TVB.ABC\\s-tvb_ex.abc", std::string(26 * 99, 'x')},
                                           {"S-TVB.ABC\\ecr6-1.abc", "E"},
                                           {"S-TVB.ABC\\Relances.abc", "texte"}});
    ASSERT_FALSE(restaurer(m_programme, "ABC", m_home / "ancienne.zip").has_value());
    EXPECT_TRUE(fs::exists(dossier("ABC") / "S-TVB_NM.ABC"));
    EXPECT_EQ(lireTexteBrut(dossier("ABC") / "ECR6-1.ABC"), "E");
    EXPECT_EQ(lireTexteBrut(dossier("ABC") / "Relances.ABC"), "texte");

    // Entries without the folder path are taken as the dossier's files.
    fabriquerZip(m_home / "plate.zip", {{"S-TVB_NM.XYZ", octetsIdentite("PLATE", 1)}});
    ASSERT_FALSE(restaurer(m_programme, "XYZ", m_home / "plate.zip").has_value());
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
    // A link, whatever it names, is not a file of the dossier.
    fabriquerZip(m_home / "lien.zip", {{"S-TVB.ABC/S-TVB_NM.ABC", ecrire(d)}, {"S-TVB.ABC/lien", "/etc/passwd"}},
                 {{"S-TVB.ABC/lien", S_IFLNK | 0777}});
    const Resultat r = RestaurerSauvegarde(m_programme, "ABC", m_home / "lien.zip");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->message, kMsgRestaurationImpossible);
    EXPECT_EQ(lireTexteBrut(dossier("ABC") / "S-TVB_NM.ABC"), avant);
    EXPECT_FALSE(fs::exists(dossier("ABC") / "lien"));
}

// Before anything is written, a backup is refused whose entries name a file
// twice, expand beyond what their records allow (a zip bomb), or are more
// than a dossier with its commercial dossiers holds (thousands of notes are
// not): the dossier stays as it was and nothing is made beside it.
TEST_F(Sauvegarde, UneSauvegardeHorsDeProportionEstRefuseeAvantToutEcriture)
{
    fs::create_directories(dossier("ABC"));
    ecrireIdentite(dossier("ABC"), "ABC");
    ecrireTexteBrut(dossier("ABC") / "ECR6-1.ABC", std::string(68, 'e'));
    const std::string identite = lireTexteBrut(dossier("ABC") / "S-TVB_NM.ABC");
    const std::string ecritures = lireTexteBrut(dossier("ABC") / "ECR6-1.ABC");
    const std::pair<std::string, std::string> id{"S-TVB.ABC/S-TVB_NM.ABC", octetsIdentite("ABC", 1)};
    // One commercial dossier: one file more than it can hold with a note for every customer.
    std::vector<std::pair<std::string, std::string>> milliers{id, {"S-TVB.ABC/C983_DOS.ABC", std::string(542, ' ')}};
    const std::uint64_t maximum = MaxFichiersDossier(1);
    for (std::uint64_t k = 0; milliers.size() <= maximum; ++k)
        milliers.emplace_back("S-TVB.ABC/ABC - " + std::to_string(k) + ".txt", "x");
    struct Cas {
        const char* nom;
        std::vector<std::pair<std::string, std::string>> entrees;
        std::string raison;
    };
    const Cas cas[] = {
        {"bombe", {id, {"S-TVB.ABC/ECR6-1.ABC", std::string(68 * 32767 + 1, '\0')}}, "ECR6-1.ABC"},
        {"identité trop longue", {{"S-TVB.ABC/S-TVB_NM.ABC", octetsIdentite("ABC", 1) + std::string(5000, '\0')}}, "S-TVB_NM.ABC"},
        {"texte trop long", {id, {"S-TVB.ABC/ABC - X.txt", std::string(kTailleMaxTexteDossier + 1, 'n')}}, "ABC - X.txt"},
        {"en double", {id, {"S-TVB.ABC/ECR6-1.ABC", "a"}, {"s-tvb.abc\\ecr6-1.abc", "b"}}, "deux fois"},
        {"plus de fichiers qu'un dossier", milliers, std::to_string(maximum + 1) + " fichiers"},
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
    ASSERT_FALSE(restaurer(m_programme, "ABC", m_home / "travail.zip").has_value());
    EXPECT_FALSE(fs::exists(dossier("ABC") / "piece_vente.vsp"));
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

// A folder that the restore would refuse gives no backup at all, rather than
// one that cannot be restored: a foreign file or a data file larger than its
// bound, more bytes than a backup holds, a name that cannot be restored. The
// sizes are those of sparse files: nothing is read before the refusal.
TEST_F(Sauvegarde, UnDossierQuiNeSeRestaureraitPasNEstPasSauvegarde)
{
    struct Cas {
        const char* nom;
        std::vector<std::pair<std::string, std::uintmax_t>> fichiers;
        std::string raison;
    };
    std::vector<std::pair<std::string, std::uintmax_t>> volumineux;
    for (int k = 0; k <= int(kTailleMaxSauvegarde / kTailleMaxFichierDossier); ++k)
        volumineux.emplace_back("film " + std::to_string(k) + ".mkv", kTailleMaxFichierDossier);
    const Cas cas[] = {
        {"fichier étranger trop grand", {{"film.mkv", kTailleMaxFichierDossier + 1}}, "film.mkv"},
        {"écritures au-delà de leurs enregistrements", {{"ECR6-1.ABC", 68u * 32767 + 1}}, "ECR6-1.ABC"},
        {"plus que le total d'une sauvegarde", volumineux, "octets"},
        {"nom impossible à restaurer", {{"retour\nà la ligne", 1}}, "retour"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        fs::remove_all(dossier("ABC"));
        fs::create_directories(dossier("ABC"));
        ecrireIdentite(dossier("ABC"), "ABC");
        ecrireTexteBrut(dossier("ABC") / "S-TVB.ABC.zip", "la sauvegarde précédente");
        for (const auto& [nom, taille] : c.fichiers) {
            ecrireTexteBrut(dossier("ABC") / nom, "");
            fs::resize_file(dossier("ABC") / nom, taille);
        }
        fs::path zip;
        const Resultat r = ConstruireSauvegarde(m_programme, "ABC", zip);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2SauvegardeNonFaite);
        ASSERT_EQ(r->mots.size(), 2u);
        EXPECT_EQ(r->mots[0], "ABC");
        EXPECT_NE(r->mots[1].find(c.raison), std::string::npos) << r->mots[1];
        EXPECT_EQ(lireTexteBrut(dossier("ABC") / "S-TVB.ABC.zip"), "la sauvegarde précédente");
        EXPECT_FALSE(fs::exists(dossier("ABC") / "S-TVB.ABC.zip.tmp~"));
    }
}

// A dossier whose identity or list of years is lost beside its years' files
// cannot be opened: it gives no backup, since none of it could be restored,
// and a backup of one is not restored over the dossier in place.
TEST_F(Sauvegarde, UnDossierSansIdentiteNiListeDesExercicesNEstNiSauvegardeNiRestaure)
{
    for (const char* perdu : {"S-TVB_EX.ABC", "S-TVB_NM.ABC"}) {
        SCOPED_TRACE(perdu);
        fs::remove_all(dossier("ABC"));
        fs::create_directories(dossier("ABC"));
        ecrireIdentite(dossier("ABC"), "ABC");
        ecrireTexteBrut(dossier("ABC") / "S-TVB_EX.ABC", std::string(26 * 99, ' '));
        ecrireTexteBrut(dossier("ABC") / "ECR6-1.ABC", std::string(68, 'e'));
        ecrireTexteBrut(dossier("ABC") / "S-TVB.ABC.zip", "la sauvegarde précédente");
        fs::remove(dossier("ABC") / perdu);
        fs::path zip;
        const Resultat r = ConstruireSauvegarde(m_programme, "ABC", zip);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2SauvegardeDossierIllisible);
        EXPECT_EQ(r->mots.at(0), "ABC");
        EXPECT_NE(r->mots.at(1).find(perdu), std::string::npos) << r->mots.at(1);
        EXPECT_EQ(lireTexteBrut(dossier("ABC") / "S-TVB.ABC.zip"), "la sauvegarde précédente");
    }

    fs::create_directories(dossier("XYZ"));
    ecrireIdentite(dossier("XYZ"), "XYZ");
    ecrireTexteBrut(dossier("XYZ") / "S-TVB_EX.XYZ", std::string(26 * 99, ' '));
    ecrireTexteBrut(dossier("XYZ") / "ECR6-1.XYZ", "garde");
    const auto avant = contenu(dossier("XYZ"));
    fabriquerZip(m_home / "sans-exercices.zip", {{"S-TVB.XYZ/S-TVB_NM.XYZ", lireTexteBrut(dossier("XYZ") / "S-TVB_NM.XYZ")},
                                                 {"S-TVB.XYZ/ECR6-1.XYZ", "neuf"}});
    const Resultat r = RestaurerSauvegarde(m_programme, "XYZ", m_home / "sans-exercices.zip");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2SauvegardeRefusee);
    EXPECT_NE(r->mots.at(1).find("S-TVB_EX.XYZ"), std::string::npos) << r->mots.at(1);
    EXPECT_EQ(contenu(dossier("XYZ")), avant);
    EXPECT_FALSE(fs::exists(m_programme / "S-TVB.XYZ.restauration~"));
}

TEST_F(Sauvegarde, LaMarqueDeRecalculDesSoldes)
{
    fs::create_directories(dossier("ABC"));
    EXPECT_FALSE(MarqueDeRecalcul(dossier("ABC")));
    MarquerSoldesARecalculer(dossier("ABC"), true);
    EXPECT_TRUE(MarqueDeRecalcul(dossier("ABC")));
    MarquerSoldesARecalculer(dossier("ABC"), false);
    EXPECT_FALSE(MarqueDeRecalcul(dossier("ABC")));
}

// The backup's zip, its copy where the user chose and the restore each reach
// the disk before they are said done: a file's bytes are synced before the
// rename that gives it its name, its folder after, and the old dossier is
// moved away only once every restored file is synced and deleted only once
// the new name is synced. The restore swaps both folders at once where the
// file system can, and otherwise renames twice.
TEST_F(Sauvegarde, ChaqueCopieEstSurLeDisqueAvantDEtreAnnonceeFaite)
{
    fs::create_directories(dossier("ABC"));
    ecrireIdentite(dossier("ABC"), "ABC");
    fs::create_directories(m_home / "cle");
    const fs::path copie = m_home / "cle" / "copie.zip";
    ecrireTexteBrut(copie, "la copie précédente");
    {
        const EtapesEnregistrees enregistrees(m_programme);
        fs::path zip;
        ASSERT_FALSE(ConstruireSauvegarde(m_programme, "ABC", zip).has_value());
        ASSERT_TRUE(CopierFichierNoyau(zip, copie).reussi());
        EXPECT_EQ(enregistrees.etapes(),
                  (std::vector<std::string>{"fichier S-TVB.ABC/S-TVB.ABC.zip.tmp~",
                                            "renommage S-TVB.ABC/S-TVB.ABC.zip.tmp~ > S-TVB.ABC/S-TVB.ABC.zip",
                                            "dossier S-TVB.ABC", "fichier ../home/cle/copie.zip.copie~",
                                            "renommage ../home/cle/copie.zip.copie~ > ../home/cle/copie.zip",
                                            "dossier ../home/cle"}));
    }
    EXPECT_EQ(lireTexteBrut(copie), lireTexteBrut(dossier("ABC") / "S-TVB.ABC.zip"));

    struct Cas {
        const char* nom;
        std::string suffixe;
        RefusEtapes refus;
        std::vector<std::string> etapes;
    };
    // The copy's files on the disk, then its sign of a whole copy, then its
    // name, then the sign of the restore confirmed, and only then the old
    // dossier removed; the conclusion removes the sign.
    const auto signe = [](const std::string& s) {
        const std::string r = "S-TVB." + s + ".restauration~";
        return std::vector<std::string>{"système " + r, "fichier " + r + "/RESTAURATION_ENTIERE~", "dossier " + r};
    };
    const auto confirme = [](const std::string& s) {
        const std::string d = "S-TVB." + s;
        return std::vector<std::string>{"dossier .", "renommage " + d + "/RESTAURATION_ENTIERE~ > " + d + "/RESTAURATION_FAITE~",
                                        "dossier " + d};
    };
    const auto suite = [](std::vector<std::string> a, const std::vector<std::string>& b,
                          const std::vector<std::string>& c) {
        a.insert(a.end(), b.begin(), b.end());
        a.insert(a.end(), c.begin(), c.end());
        return a;
    };
    const Cas cas[] = {
        {"échange des dossiers", "ABC", {},
         suite(signe("ABC"), {"échange S-TVB.ABC.restauration~ > S-TVB.ABC"},
               suite(confirme("ABC"), {"suppression S-TVB.ABC.restauration~"}, {}))},
        {"sans échange possible", "ABC", {{EtapeDisque::Echange, EINVAL}},
         suite(signe("ABC"),
               {"échange S-TVB.ABC.restauration~ > S-TVB.ABC", "renommage S-TVB.ABC > S-TVB.ABC.ancien~",
                "renommage S-TVB.ABC.restauration~ > S-TVB.ABC"},
               suite(confirme("ABC"), {"suppression S-TVB.ABC.ancien~"}, {}))},
        {"dossier nouveau", "XYZ", {},
         suite(signe("XYZ"), {"renommage S-TVB.XYZ.restauration~ > S-TVB.XYZ"}, confirme("XYZ"))},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const std::string d = "S-TVB." + c.suffixe + "/";
        fabriquerZip(m_home / "restaurer.zip", {{d + "S-TVB_NM." + c.suffixe, octetsIdentite("RESTAURÉ")},
                                                {d + "S-TVB_EX." + c.suffixe, std::string(26 * 99, 'r')},
                                                {d + "ECR6-1." + c.suffixe, "restauré"}});
        {
            const EtapesEnregistrees enregistrees(m_programme, c.refus);
            ASSERT_FALSE(RestaurerSauvegarde(m_programme, c.suffixe, m_home / "restaurer.zip").has_value());
            EXPECT_EQ(enregistrees.etapes(), c.etapes);
        }
        {
            const EtapesEnregistrees enregistrees(m_programme);
            ASSERT_FALSE(ConclureRestauration(m_programme, c.suffixe).has_value());
            EXPECT_EQ(enregistrees.etapes(), (std::vector<std::string>{"suppression " + d + "RESTAURATION_FAITE~",
                                                                       "dossier " + d.substr(0, d.size() - 1)}));
        }
        EXPECT_EQ(lireTexteBrut(dossier(c.suffixe) / ("ECR6-1." + c.suffixe)), "restauré");
    }
    EXPECT_EQ(noms(m_programme), (std::vector<std::string>{"S-TVB.ABC", "S-TVB.XYZ"}));
}

// A backup stopped at any of its steps (a crash, or the machine switched off
// there), the archive built in the dossier then copied over the user's
// previous copy: the dossier's files are as they were, and the user's copy
// is the previous one or the new one whole, never a cut one.
TEST_F(Sauvegarde, UneSauvegardeArreteeAToutPointGardeLaCopiePrecedente)
{
    const std::map<std::string, std::string> fichiers = {{"S-TVB_NM.ABC", octetsIdentite("ABC")},
                                                         {"S-TVB_EX.ABC", std::string(26 * 99, 'a')},
                                                         {"ECR6-1.ABC", std::string(5000, 'l')}};
    fs::create_directories(m_home / "cle");
    const fs::path copie = m_home / "cle" / "copie.zip";
    const std::string precedente = "la copie précédente";
    const auto sauvegarder = [this, &copie] {
        fs::path zip;
        if (!ConstruireSauvegarde(m_programme, "ABC", zip)) (void)CopierFichierNoyau(zip, copie);
    };
    remplir(dossier("ABC"), fichiers);
    ecrireTexteBrut(copie, precedente);
    const int n = CompterEtapesDisque(sauvegarder);
    ASSERT_GE(n, 6);
    const std::vector<std::string> entrees = entreesDuZip(copie);
    ASSERT_FALSE(entrees.empty());
    for (int k = 1; k <= n + 1; ++k) {
        SCOPED_TRACE(testing::Message() << "arrêt à l'étape " << k << " sur " << n);
        remplir(dossier("ABC"), fichiers);
        ecrireTexteBrut(copie, precedente);
        ASSERT_EQ(ExecuterTueALEtape(sauvegarder, k), k <= n);
        const auto fin = contenu(dossier("ABC"));
        for (const auto& [nom, octets] : fichiers) EXPECT_EQ(fin.at(nom), octets) << nom;
        if (lireTexteBrut(copie) != precedente) {
            EXPECT_EQ(entreesDuZip(copie), entrees);
        }
        if (k > n) {
            EXPECT_EQ(entreesDuZip(copie), entrees);
        }
    }
}

// A sync that fails is a failure said, and what the user had stays: the
// previous zip, the previous copy, the dossier in place. A folder that
// cannot be synced once the new name is given is said too; the next start
// keeps the dossier in place and removes the old copy left beside it.
TEST_F(Sauvegarde, UneSynchronisationImpossibleEstUnEchecDit)
{
    const std::map<std::string, std::string> ancien = {{"S-TVB_NM.ABC", octetsIdentite("ANCIEN")},
                                                       {"S-TVB_EX.ABC", std::string(26 * 99, 'a')},
                                                       {"ECR6-1.ABC", "ancien"},
                                                       {"S-TVB.ABC.zip", "la sauvegarde précédente"}};
    remplir(dossier("ABC"), ancien);
    {
        const EtapesEnregistrees panne(m_programme, {{EtapeDisque::SynchroFichier, EIO}});
        fs::path zip;
        const Resultat r = ConstruireSauvegarde(m_programme, "ABC", zip);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->message, kMsgErreurFichier);
    }
    EXPECT_EQ(contenu(dossier("ABC")), ancien);

    const fs::path source = m_home / "source.zip";
    const fs::path copie = m_home / "copie.zip";
    ecrireTexteBrut(source, "nouvelle");
    ecrireTexteBrut(copie, "ancienne");
    for (const EtapeDisque etape : {EtapeDisque::SynchroFichier, EtapeDisque::SynchroDossier}) {
        const EtapesEnregistrees panne(m_programme, {{etape, EIO}});
        const ResultatCopie r = CopierFichierNoyau(source, copie);
        EXPECT_FALSE(r.reussi());
        EXPECT_EQ(r.echec, EchecCopie::Ecriture);
        EXPECT_EQ(r.numeroErreur, EIO);
        EXPECT_FALSE(fs::exists(m_home / "copie.zip.copie~"));
        // The previous copy is replaced only by a copy whose bytes are on the disk.
        if (etape == EtapeDisque::SynchroFichier) {
            EXPECT_EQ(lireTexteBrut(copie), "ancienne");
        }
    }

    fabriquerZip(m_home / "restaurer.zip", {{"S-TVB.ABC/S-TVB_NM.ABC", octetsIdentite("RESTAURÉ")},
                                            {"S-TVB.ABC/S-TVB_EX.ABC", std::string(26 * 99, 'r')},
                                            {"S-TVB.ABC/ECR6-1.ABC", "restauré"}});
    {
        const EtapesEnregistrees panne(m_programme, {{EtapeDisque::SynchroSysteme, EIO}});
        EXPECT_TRUE(RestaurerSauvegarde(m_programme, "ABC", m_home / "restaurer.zip").has_value());
    }
    EXPECT_EQ(contenu(dossier("ABC")), ancien);
    EXPECT_EQ(noms(m_programme), std::vector<std::string>{"S-TVB.ABC"});
}

// A file of the dossier whose status cannot be read stops the backup, said
// naming it: taken for "no file", it would be left out of a backup said made.
// The file is a link here, as a dossier kept on another disk may hold: the
// folder's listing then does not tell its kind, its status must be read.
TEST_F(Sauvegarde, UnFichierDontLEtatEstIlliseArreteLaSauvegarde)
{
    remplir(dossier("ABC"), {{"S-TVB_NM.ABC", octetsIdentite("ABC")}, {"S-TVB_EX.ABC", std::string(26 * 99, 'a')}});
    ecrireTexteBrut(m_home / "ecritures", "les écritures");
    fs::create_symlink(m_home / "ecritures", dossier("ABC") / "ECR6-1.ABC");
    const auto avant = contenu(dossier("ABC"));
    fs::path zip;
    Resultat r;
    {
        const PanneLecture panne(EchouerSur(AppelLecture::Etat, "S-TVB.ABC/ECR6-1.ABC", EIO, 1, true));
        r = ConstruireSauvegarde(m_programme, "ABC", zip);
        EXPECT_GT(panne.echecs(), 0);
    }
    ASSERT_TRUE(r.has_value()) << "sauvegarde dite faite sans le fichier";
    EXPECT_EQ(r->message, kMsgErreurFichier);
    EXPECT_EQ(r->mots.at(0), "ECR6-1.ABC");
    EXPECT_NE(r->mots.at(1).find(std::strerror(EIO)), std::string::npos) << r->mots[1];
    EXPECT_EQ(contenu(dossier("ABC")), avant);
}

// The disk that does not confirm the dossier's new name once the restored
// copy has it (an I/O error, as on a network share): the user's own dossier
// takes its place back before the restore is said not made, on a file system
// that swaps two folders at once, on one that cannot, and for a dossier that
// was not there before; the start that follows keeps it, with the entry
// made since the backup. Should the old dossier not come back, the restore
// is said made, with the failure, and the restored copy is the dossier.
TEST_F(Sauvegarde, UnNomNonConfirmeRendSonDossierALUtilisateur)
{
    const std::map<std::string, std::string> sauve = {{"S-TVB_NM.ABC", octetsIdentite("ANCIEN")},
                                                      {"S-TVB_EX.ABC", std::string(26 * 99, 'a')},
                                                      {"LGN70-1.ABC", std::string(82, 'l')}};
    std::vector<std::pair<std::string, std::string>> entrees;
    for (const auto& [nom, octets] : sauve) entrees.emplace_back("S-TVB.ABC/" + nom, octets);
    fabriquerZip(m_home / "sauvegarde.zip", entrees);
    // The entry posted after the backup.
    std::map<std::string, std::string> dernier = sauve;
    dernier["LGN70-1.ABC"] += std::string(82, 'n');

    // Only the program folder's sync fails: the copy's own steps go through.
    static fs::path programme;
    static bool echangeImpossible;
    static int echangesRefuses;   // the exchanges after the first that fail
    static int echanges;
    programme = m_programme;
    const auto crochet = [](EtapeDisque etape, const fs::path& chemin, const fs::path&) {
        if (etape == EtapeDisque::SynchroDossier && chemin == programme) return EIO;
        if (etape != EtapeDisque::Echange) return 0;
        if (echangeImpossible) return EINVAL;
        return ++echanges > 1 && echangesRefuses ? EIO : 0;
    };
    struct Cas {
        const char* nom;
        bool sansEchange;
        bool existait;
    };
    const Cas cas[] = {
        {"échange des dossiers", false, true},
        {"deux renommages", true, true},
        {"dossier nouveau", false, false},
    };
    echangesRefuses = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        fs::remove_all(m_programme);
        fs::create_directories(m_programme);
        if (c.existait) remplir(dossier("ABC"), dernier);
        echangeImpossible = c.sansEchange;
        crochetEtapeDisque = crochet;
        const Resultat r = RestaurerSauvegarde(m_programme, "ABC", m_home / "sauvegarde.zip");
        crochetEtapeDisque = nullptr;
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2RestaurationNonFaite);
        EXPECT_EQ(r->mots.at(0), "ABC");
        EXPECT_NE(r->mots.at(1).find(std::strerror(EIO)), std::string::npos) << r->mots[1];
        EXPECT_EQ(retablirAuDemarrage(m_programme), std::vector<std::string>{});
        if (c.existait) {
            EXPECT_EQ(noms(m_programme), std::vector<std::string>{"S-TVB.ABC"});
            EXPECT_EQ(contenu(dossier("ABC")), dernier);
        } else {
            EXPECT_EQ(noms(m_programme), std::vector<std::string>{});
        }
    }

    // The exchange back refused: the restored copy keeps the name, and says
    // the restore confirmed, as the message does; the start that follows
    // says it too, and the old dossier goes.
    remplir(dossier("ABC"), dernier);
    echangeImpossible = false;
    echangesRefuses = 1;
    echanges = 0;
    crochetEtapeDisque = crochet;
    const Resultat r = RestaurerSauvegarde(m_programme, "ABC", m_home / "sauvegarde.zip");
    crochetEtapeDisque = nullptr;
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2RestaurationNonConfirmee);
    std::map<std::string, std::string> restaure = sauve;
    restaure["SOLDES_A_RECALCULER"] = "1";
    std::map<std::string, std::string> signe = restaure;
    signe["RESTAURATION_FAITE~"] = "";
    EXPECT_EQ(contenu(dossier("ABC")), signe);
    const std::vector<Erreur> avis = demarrer(m_programme);
    ASSERT_EQ(avis.size(), 1u);
    EXPECT_EQ(avis[0].message, kDebutMessagesHP2 + kHp2RestaurationMiseEnPlace);
    EXPECT_EQ(noms(m_programme), std::vector<std::string>{"S-TVB.ABC"});
    EXPECT_EQ(contenu(dossier("ABC")), restaure);
}

// A copy of a folder tree, for a test to start again from one state.
void copierArbre(const fs::path& de, const fs::path& vers)
{
    fs::remove_all(vers);
    fs::copy(de, vers, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

// A restore stopped at any of its steps (a crash, or the machine switched
// off there: each disk step and each file extracted), on a file system that
// swaps two folders at once and on one that cannot, over a whole dossier
// and over one whose identity is damaged (the usual reason to restore); then
// the next start, itself stopped at each of its own steps before the one
// after. The dossier is always the old one or the restored one, whole; a
// copy cut short is never in its place; the restore counts as made only once
// the disk has confirmed it (then the restored one, else the old one, whole,
// back); nothing of a damaged dossier is deleted unless the restore was
// made; and the start says what it found.
TEST_F(Sauvegarde, UneRestaurationArreteeAToutPointLaisseLeDossierEntier)
{
    const std::map<std::string, std::string> ancien = {{"S-TVB_NM.ABC", octetsIdentite("ANCIEN")},
                                                       {"S-TVB_EX.ABC", std::string(26 * 99, 'a')},
                                                       {"ECR6-1.ABC", "ancien"},
                                                       {"NOTES_61.ABC", "<file>a.txt\r\nancienne\r\n"}};
    std::map<std::string, std::string> abime = ancien;
    abime["S-TVB_NM.ABC"] = std::string(141, '\x7f');
    std::map<std::string, std::string> restaure = {{"S-TVB_NM.ABC", octetsIdentite("RESTAURÉ")},
                                                   {"S-TVB_EX.ABC", std::string(26 * 99, 'r')},
                                                   {"LGN70-1.ABC", "restauré"},
                                                   {"S-TVBS07.ABC", "synthèse"}};
    std::vector<std::pair<std::string, std::string>> entrees;
    for (const auto& [nom, octets] : restaure) entrees.emplace_back("S-TVB.ABC/" + nom, octets);
    fabriquerZip(m_home / "restaurer.zip", entrees);
    restaure["SOLDES_A_RECALCULER"] = "1";
    const fs::path etat = m_home / "etat";
    const auto retablir = [this] { (void)RetablirDossiersInterrompus(m_programme); };
    // What the program folder's dossiers hold, by folder.
    const auto dossiers = [this] {
        std::map<std::string, std::map<std::string, std::string>> r;
        for (const std::string& nom : noms(m_programme)) r[nom] = contenu(m_programme / nom);
        return r;
    };

    for (const bool echange : {true, false})
        for (const bool endommage : {false, true}) {
            const RefusEtapes refus = echange ? RefusEtapes{} : RefusEtapes{{EtapeDisque::Echange, EINVAL}};
            const auto& avant = endommage ? abime : ancien;
            // The steps of a whole restore, and the one that confirms it.
            remplir(dossier("ABC"), avant);
            std::vector<std::string> etapes;
            {
                const EtapesEnregistrees e(m_programme, refus);
                ASSERT_FALSE(RestaurerSauvegarde(m_programme, "ABC", m_home / "restaurer.zip").has_value());
                etapes = e.etapes();
            }
            const auto confirmation = std::find(etapes.begin(), etapes.end(),
                                                "renommage S-TVB.ABC/RESTAURATION_ENTIERE~ > S-TVB.ABC/RESTAURATION_FAITE~");
            ASSERT_NE(confirmation, etapes.end());
            const int confirmee = int(confirmation - etapes.begin()) + 1;   // killed after it: confirmed
            const int n = int(etapes.size());
            // Each stop: a disk step (k), or the k-th file extracted (k < 0).
            for (int k = -int(entrees.size()); k <= n + 1; ++k) {
                if (k == 0) continue;
                SCOPED_TRACE(testing::Message() << (echange ? "échange" : "deux renommages")
                                                << (endommage ? ", dossier endommagé" : "") << ", arrêt à "
                                                << (k < 0 ? "l'extraction " : "l'étape ") << std::abs(k) << " sur " << n);
                fs::remove_all(m_programme);
                remplir(dossier("ABC"), avant);
                const auto restaurer = [&] {
                    int extraits = 0;
                    (void)RestaurerSauvegarde(m_programme, "ABC", m_home / "restaurer.zip", [&](int) {
                        if (++extraits == -k) ::raise(SIGKILL);
                    });
                };
                ASSERT_EQ(ExecuterTueALEtape(restaurer, k > 0 ? k : n + 2, refus), k <= n);
                const bool faite = k > confirmee;
                const bool restes = noms(m_programme) != std::vector<std::string>{"S-TVB.ABC"} ||
                                    fs::exists(dossier("ABC") / kSigneCopieEntiere) ||
                                    fs::exists(dossier("ABC") / kSigneRestaurationFaite);
                copierArbre(m_programme, etat);

                // The start, stopped at each of its steps, then whole; and whole at once.
                const int m = CompterEtapesDisque(retablir);
                for (int j = 1; j <= m + 1; ++j) {
                    SCOPED_TRACE(testing::Message() << "démarrage arrêté à l'étape " << j << " sur " << m);
                    copierArbre(etat, m_programme);
                    if (j <= m) {
                        ASSERT_TRUE(ExecuterTueALEtape(retablir, j));
                    }
                    std::vector<Erreur> avis = demarrer(m_programme);
                    EXPECT_EQ(demarrer(m_programme).size(), 0u) << "un second démarrage a encore agi";
                    const auto fin = dossiers();
                    ASSERT_EQ(fin.count("S-TVB.ABC"), 1u);
                    const auto& enPlace = fin.at("S-TVB.ABC");
                    std::string enPlaceDit;   // its files' names, for a failure to say
                    for (const auto& [nom, octets] : enPlace) enPlaceDit += nom + " ";
                    if (faite) {
                        EXPECT_TRUE(enPlace == restaure) << enPlaceDit;
                    } else if (!endommage) {
                        EXPECT_TRUE(enPlace == ancien) << enPlaceDit;
                    } else {
                        EXPECT_TRUE(enPlace == abime || enPlace == restaure) << enPlaceDit;
                        // Nothing of the damaged dossier is lost: it is in place or kept aside.
                        EXPECT_TRUE(std::any_of(fin.begin(), fin.end(), [&](const auto& f) { return f.second == abime; }));
                    }
                    // Nothing but what the damaged dossier left is kept beside it.
                    for (const auto& [nom, fichiers] : fin)
                        if (nom != "S-TVB.ABC") {
                            EXPECT_TRUE(endommage && !faite) << nom;
                        }
                    if (j <= m) continue;
                    // Run whole at once: what it did is said. A start stopped
                    // before the user read its notices left the restore's
                    // sign, so that this one says it again.
                    const std::vector<int> dits = numeros(avis);
                    if (!restes) {
                        EXPECT_TRUE(dits.empty());
                    } else if (faite) {
                        EXPECT_EQ(dits, std::vector<int>{kHp2RestaurationMiseEnPlace});
                    } else if (!endommage) {
                        EXPECT_EQ(dits, std::vector<int>{kHp2RestaurationInterrompue});
                    } else {
                        EXPECT_FALSE(dits.empty());
                        for (const int x : dits)
                            EXPECT_TRUE(x == kHp2RestaurationMiseEnPlace || x == kHp2DossierIncompletRetabli) << x;
                    }
                }
            }
        }
}

// The start puts right what a restore or a duplication left halfway, one
// step at a time, and says it. A restore's copy counts as whole only with
// its sign; "whole" for a dossier is what its opening accepts (a 141-byte
// identity is not). Beside a whole dossier, a cut copy goes, but a copy that
// no restore under way left is kept; beside a folder that is not whole,
// whatever its sign says, nothing is deleted: the whole one takes its place,
// the others are kept under names of their own. Anything else of the program
// folder stays, and the dossier list that follows changes nothing of it.
TEST_F(Sauvegarde, LeDemarrageRetablitCeQuUneRestaurationALaisse)
{
    using Fichiers = std::map<std::string, std::string>;
    const Fichiers dossierABC = {{"S-TVB_NM.ABC", octetsIdentite("ABC")}, {"ECR6-1.ABC", "abc"}};
    const Fichiers copie = {{"S-TVB_NM.ABC", octetsIdentite("COPIE")}, {"LGN70-1.ABC", "copie"}};
    const auto signee = [](Fichiers f, const char* signe) {
        f[signe] = "";
        return f;
    };
    const Fichiers entiere = signee(copie, kSigneCopieEntiere);
    const Fichiers faite = signee(copie, kSigneRestaurationFaite);
    const Fichiers vide = {};
    const Fichiers sansIdentite = {{"ECR6-1.ABC", "sans identité"}};
    const Fichiers abime = {{"S-TVB_NM.ABC", std::string(141, '\x5a')}, {"ECR6-1.ABC", "abîmé"}};
    const Fichiers abimeFaite = signee(abime, kSigneRestaurationFaite);
    using Contenus = std::map<std::string, Fichiers>;
    struct Cas {
        const char* nom;
        Contenus avant;           // each folder and its files
        std::vector<int> avis;    // the HP2 numbers said
        Contenus apres;
    };
    const int retabli = kHp2RestaurationInterrompue, enPlace = kHp2RestaurationMiseEnPlace,
              incomplet = kHp2DossierIncompletRetabli, gardee = kHp2CopieDossierConservee,
              coupee = kHp2RestaurationCoupeeSansDossier;
    const Cas cas[] = {
        {"arrêt entre les deux renommages", {{"S-TVB.ABC.ancien~", dossierABC}, {"S-TVB.ABC.restauration~", entiere}},
         {retabli}, {{"S-TVB.ABC", dossierABC}}},
        {"ancien dossier seul", {{"S-TVB.ABC.ancien~", dossierABC}}, {retabli}, {{"S-TVB.ABC", dossierABC}}},
        {"copie coupée et duplication à côté du dossier",
         {{"S-TVB.ABC", dossierABC}, {"S-TVB.ABC.restauration~", copie}, {"S-TVB.ABC.duplication~", copie},
          {"S-TVB.XYZ.duplication~", dossierABC}},
         {retabli}, {{"S-TVB.ABC", dossierABC}}},
        {"copie entière jamais mise en place", {{"S-TVB.ABC", dossierABC}, {"S-TVB.ABC.restauration~", entiere}},
         {retabli}, {{"S-TVB.ABC", dossierABC}}},
        {"ancien dossier à côté d'un dossier entier qu'aucune restauration n'a signé",
         {{"S-TVB.ABC", dossierABC}, {"S-TVB.ABC.ancien~", copie}}, {gardee},
         {{"S-TVB.ABC", dossierABC}, {"S-TVB.ABC.conserve", copie}}},
        {"restauration d'un dossier nouveau coupée", {{"S-TVB.XYZ.restauration~", copie}}, {coupee}, {}},
        {"restauration d'un dossier nouveau entière", {{"S-TVB.ABC.restauration~", entiere}}, {enPlace},
         {{"S-TVB.ABC", copie}}},
        {"copie en place non confirmée, ancien dossier entier",
         {{"S-TVB.ABC", entiere}, {"S-TVB.ABC.restauration~", dossierABC}}, {retabli}, {{"S-TVB.ABC", dossierABC}}},
        {"copie en place non confirmée, ancien dossier à côté",
         {{"S-TVB.ABC", entiere}, {"S-TVB.ABC.ancien~", dossierABC}}, {retabli}, {{"S-TVB.ABC", dossierABC}}},
        {"copie en place non confirmée, ancien dossier endommagé",
         {{"S-TVB.ABC", entiere}, {"S-TVB.ABC.restauration~", abime}}, {enPlace},
         {{"S-TVB.ABC", copie}, {"S-TVB.ABC.conserve", abime}}},
        {"copie en place, dossier nouveau", {{"S-TVB.ABC", entiere}}, {enPlace}, {{"S-TVB.ABC", copie}}},
        {"restauration confirmée, ancien dossier à côté", {{"S-TVB.ABC", faite}, {"S-TVB.ABC.ancien~", dossierABC}},
         {enPlace}, {{"S-TVB.ABC", copie}}},
        {"restauration faite et pas encore dite", {{"S-TVB.ABC", faite}}, {enPlace}, {{"S-TVB.ABC", copie}}},
        {"autres noms",
         {{"S-TVB.ABC", dossierABC}, {"S-TVB.ABCD.ancien~", dossierABC}, {"S-TVB.abc.ancien~", dossierABC},
          {"S-TVB.ABC.ancien", dossierABC}},
         {},
         {{"S-TVB.ABC", dossierABC}, {"S-TVB.ABC.ancien", dossierABC}, {"S-TVB.ABCD.ancien~", dossierABC},
          {"S-TVB.abc.ancien~", dossierABC}}},
        {"dossier vide à côté de l'ancien", {{"S-TVB.ABC", vide}, {"S-TVB.ABC.ancien~", dossierABC}}, {incomplet},
         {{"S-TVB.ABC", dossierABC}, {"S-TVB.ABC.conserve", vide}}},
        {"dossier sans identité à côté de l'ancien et d'une copie coupée",
         {{"S-TVB.ABC", sansIdentite}, {"S-TVB.ABC.ancien~", dossierABC}, {"S-TVB.ABC.restauration~", copie}},
         {incomplet},
         {{"S-TVB.ABC", dossierABC}, {"S-TVB.ABC.conserve", sansIdentite}, {"S-TVB.ABC.conserve-2", copie}}},
        {"dossier vide à côté d'une copie entière", {{"S-TVB.ABC", vide}, {"S-TVB.ABC.restauration~", entiere}},
         {incomplet}, {{"S-TVB.ABC", copie}, {"S-TVB.ABC.conserve", vide}}},
        {"dossier endommagé à côté d'une copie coupée en cours d'extraction",
         {{"S-TVB.ABC", abime}, {"S-TVB.ABC.restauration~", copie}}, {incomplet},
         {{"S-TVB.ABC", abime}, {"S-TVB.ABC.conserve", copie}}},
        {"identité de 141 octets à côté de trois copies entières",
         {{"S-TVB.ABC", abime}, {"S-TVB.ABC.ancien~", dossierABC}, {"S-TVB.ABC.restauration~", entiere},
          {"S-TVB.ABC.duplication~", dossierABC}},
         {incomplet},
         {{"S-TVB.ABC", dossierABC}, {"S-TVB.ABC.conserve", abime}, {"S-TVB.ABC.conserve-2", entiere},
          {"S-TVB.ABC.conserve-3", dossierABC}}},
        {"aucune copie entière", {{"S-TVB.ABC", sansIdentite}, {"S-TVB.ABC.restauration~", vide}}, {incomplet},
         {{"S-TVB.ABC", sansIdentite}, {"S-TVB.ABC.conserve", vide}}},
        {"dossier vide à côté d'une copie coupée", {{"S-TVB.ABC", vide}, {"S-TVB.ABC.restauration~", copie}},
         {incomplet}, {{"S-TVB.ABC", vide}, {"S-TVB.ABC.conserve", copie}}},
        {"restauration confirmée dont l'identité est endommagée, ancien dossier entier à côté",
         {{"S-TVB.ABC", abimeFaite}, {"S-TVB.ABC.ancien~", dossierABC}}, {incomplet},
         {{"S-TVB.ABC", dossierABC}, {"S-TVB.ABC.conserve", abimeFaite}}},
        {"restauration confirmée dont l'identité est endommagée, ancien dossier échangé à côté",
         {{"S-TVB.ABC", abimeFaite}, {"S-TVB.ABC.restauration~", dossierABC}}, {incomplet},
         {{"S-TVB.ABC", dossierABC}, {"S-TVB.ABC.conserve", abimeFaite}}},
        {"un nom déjà pris pour une copie gardée",
         {{"S-TVB.ABC", vide}, {"S-TVB.ABC.ancien~", dossierABC}, {"S-TVB.ABC.conserve", copie}}, {incomplet},
         {{"S-TVB.ABC", dossierABC}, {"S-TVB.ABC.conserve", copie}, {"S-TVB.ABC.conserve-2", vide}}},
    };
    const auto etat = [this] {
        Contenus r;
        for (const std::string& nom : noms(m_programme)) r[nom] = contenu(m_programme / nom);
        return r;
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        fs::remove_all(m_programme);
        fs::create_directories(m_programme);
        for (const auto& [nom, fichiers] : c.avant) remplir(m_programme / nom, fichiers);
        const std::vector<Erreur> avis = demarrer(m_programme);
        EXPECT_EQ(numeros(avis), c.avis);
        // Every name kept aside is said.
        for (const auto& [nom, fichiers] : c.apres)
            if (nom.find("conserve") != std::string::npos) {
                EXPECT_TRUE(std::any_of(avis.begin(), avis.end(), [&](const Erreur& a) {
                    return a.mots.size() > 1 && a.mots[1].find(nom) != std::string::npos;
                })) << nom;
            }
        std::vector<LigneDossier> lignes;
        EXPECT_FALSE(ListerDossiers(ctx(), lignes));
        EXPECT_EQ(etat(), c.apres);
        // What is put right stays so: the next start does nothing.
        EXPECT_TRUE(RetablirDossiersInterrompus(m_programme).empty());
    }

    // A restore said made keeps its sign until the user has read the notice:
    // the sign's removal that the disk does not confirm, or a start stopped
    // before the notice was read, has the next start say it again.
    fs::remove_all(m_programme);
    fs::create_directories(m_programme);
    remplir(m_programme / "S-TVB.ABC", faite);
    remplir(m_programme / "S-TVB.ABC.ancien~", dossierABC);
    {
        const EtapesEnregistrees panne(m_programme, {{EtapeDisque::SynchroDossier, EIO}});
        EXPECT_EQ(numeros(RetablirDossiersInterrompus(m_programme)), std::vector<int>{enPlace});
    }
    EXPECT_EQ(etat(), (Contenus{{"S-TVB.ABC", faite}}));
    const std::vector<Erreur> redit = RetablirDossiersInterrompus(m_programme);
    ASSERT_EQ(numeros(redit), std::vector<int>{enPlace});
    ASSERT_FALSE(ConclureRestaurationDite(m_programme, redit[0]).has_value());
    EXPECT_EQ(etat(), (Contenus{{"S-TVB.ABC", copie}}));
    EXPECT_TRUE(RetablirDossiersInterrompus(m_programme).empty());

    // What stands in a dossier's place is judged by what it leads to: a link
    // to a whole dossier is that dossier, and the copy beside it is kept; an
    // ".ancien~" that is not a folder never takes the dossier's place.
    fs::remove_all(m_programme);
    fs::create_directories(m_programme);
    remplir(m_home / "ailleurs", dossierABC);
    fs::create_directory_symlink(m_home / "ailleurs", m_programme / "S-TVB.ABC");
    remplir(m_programme / "S-TVB.ABC.ancien~", copie);
    EXPECT_EQ(numeros(demarrer(m_programme)), std::vector<int>{gardee});
    EXPECT_TRUE(fs::is_symlink(m_programme / "S-TVB.ABC"));
    EXPECT_EQ(etat(), (Contenus{{"S-TVB.ABC", dossierABC}, {"S-TVB.ABC.conserve", copie}}));
    fs::remove_all(m_programme);
    fs::create_directories(m_programme);
    ecrireTexteBrut(m_programme / "S-TVB.ABC.ancien~", "pas un dossier");
    const std::vector<Erreur> sansDossier = demarrer(m_programme);
    ASSERT_EQ(numeros(sansDossier), std::vector<int>{kHp2DossierAbsentCopieConservee});
    EXPECT_NE(sansDossier[0].mots.at(1).find("S-TVB.ABC.conserve"), std::string::npos) << sansDossier[0].mots[1];
    EXPECT_EQ(noms(m_programme), std::vector<std::string>{"S-TVB.ABC.conserve"});
    EXPECT_EQ(lireTexteBrut(m_programme / "S-TVB.ABC.conserve"), "pas un dossier");
    EXPECT_TRUE(demarrer(m_programme).empty());

    // A read that fails is no answer: the status of a folder or of a sign,
    // an identity that cannot be opened or read. Nothing is deleted, set
    // aside or put in place; the folder is named; once the disk reads again,
    // the start puts it right.
    struct Panne {
        const char* nom;
        Contenus avant;
        AppelLecture appel;
        std::string fin;     // the path that fails
        std::string nomme;   // the folder named
    };
    const Panne pannes[] = {
        {"état de l'ancien dossier", {{"S-TVB.ABC.ancien~", dossierABC}, {"S-TVB.ABC.restauration~", entiere}},
         AppelLecture::Etat, "S-TVB.ABC.ancien~", "S-TVB.ABC.ancien~"},
        {"état du dossier", {{"S-TVB.ABC", dossierABC}, {"S-TVB.ABC.restauration~", copie}}, AppelLecture::Etat,
         "S-TVB.ABC", "S-TVB.ABC"},
        {"ouverture de l'identité du dossier", {{"S-TVB.ABC", dossierABC}, {"S-TVB.ABC.restauration~", entiere}},
         AppelLecture::Ouverture, "S-TVB.ABC/S-TVB_NM.ABC", "S-TVB.ABC"},
        {"lecture de l'identité du dossier", {{"S-TVB.ABC", dossierABC}, {"S-TVB.ABC.ancien~", copie}},
         AppelLecture::Lecture, "S-TVB.ABC/S-TVB_NM.ABC", "S-TVB.ABC"},
        {"état de l'identité du dossier", {{"S-TVB.ABC", dossierABC}, {"S-TVB.ABC.restauration~", entiere}},
         AppelLecture::Etat, "S-TVB.ABC/S-TVB_NM.ABC", "S-TVB.ABC"},
        {"identité de l'ancien dossier", {{"S-TVB.ABC", vide}, {"S-TVB.ABC.ancien~", dossierABC}},
         AppelLecture::Lecture, "S-TVB.ABC.ancien~/S-TVB_NM.ABC", "S-TVB.ABC.ancien~"},
        {"identité de la copie", {{"S-TVB.ABC", sansIdentite}, {"S-TVB.ABC.restauration~", entiere}},
         AppelLecture::Ouverture, "S-TVB.ABC.restauration~/S-TVB_NM.ABC", "S-TVB.ABC.restauration~"},
        {"signe de la copie", {{"S-TVB.ABC", sansIdentite}, {"S-TVB.ABC.restauration~", entiere}},
         AppelLecture::Etat, "S-TVB.ABC.restauration~/RESTAURATION_ENTIERE~", "S-TVB.ABC.restauration~"},
        {"signe du dossier", {{"S-TVB.ABC", faite}, {"S-TVB.ABC.ancien~", dossierABC}}, AppelLecture::Etat,
         "S-TVB.ABC/RESTAURATION_FAITE~", "S-TVB.ABC"},
        {"signe d'une copie gardée", {{"S-TVB.ABC", dossierABC}, {"S-TVB.ABC.restauration~", copie}},
         AppelLecture::Etat, std::string("S-TVB.ABC.restauration~/") + kSigneCopieGardee, "S-TVB.ABC.restauration~"},
    };
    for (const Panne& p : pannes) {
        SCOPED_TRACE(p.nom);
        fs::remove_all(m_programme);
        fs::create_directories(m_programme);
        for (const auto& [nom, fichiers] : p.avant) remplir(m_programme / nom, fichiers);
        std::vector<Erreur> avis;
        {
            const PanneLecture panne(EchouerSur(p.appel, p.fin, EIO, 1, true));
            avis = RetablirDossiersInterrompus(m_programme);
            EXPECT_GT(panne.echecs(), 0);
        }
        ASSERT_EQ(avis.size(), 1u);
        EXPECT_EQ(avis[0].message, kDebutMessagesHP2 + kHp2RetablissementIllisible);
        EXPECT_EQ(avis[0].mots.at(0), p.nomme);
        EXPECT_NE(avis[0].mots.at(1).find(std::strerror(EIO)), std::string::npos) << avis[0].mots[1];
        EXPECT_EQ(etat(), p.avant);
        EXPECT_FALSE(RetablirDossiersInterrompus(m_programme).empty());
        EXPECT_EQ(etat().count("S-TVB.ABC"), 1u);
    }

    // One dossier that cannot be put back does not keep the others out.
    fs::remove_all(m_programme);
    fs::create_directories(m_programme);
    remplir(m_programme / "S-TVB.AAA.ancien~", dossierABC);
    remplir(m_programme / "S-TVB.ABC.ancien~", dossierABC);
    remplir(m_programme / "S-TVB.ZZZ.ancien~", dossierABC);
    {
        crochetEtapeDisque = [](EtapeDisque etape, const fs::path& chemin, const fs::path&) {
            return etape == EtapeDisque::Renommage && chemin.filename() == "S-TVB.ABC.ancien~" ? EACCES : 0;
        };
        const std::vector<Erreur> avis = RetablirDossiersInterrompus(m_programme);
        crochetEtapeDisque = nullptr;
        ASSERT_EQ(avis.size(), 3u);
        EXPECT_EQ(avis[0].mots, std::vector<std::string>{"AAA"});
        EXPECT_EQ(avis[1].message, kMsgErreurFichier);
        EXPECT_EQ(avis[1].mots.at(0), "S-TVB.ABC");
        EXPECT_EQ(avis[2].mots, std::vector<std::string>{"ZZZ"});
    }
    EXPECT_EQ(noms(m_programme), (std::vector<std::string>{"S-TVB.AAA", "S-TVB.ABC.ancien~", "S-TVB.ZZZ"}));

    // An empty folder in the dossier's place, beside a whole copy or a copy
    // cut short, when no name is left to set aside the one or the other (or
    // one is, for the copy): the notice says what keeps its name, and the
    // failure follows. The dossier list, which would take the empty folder for
    // an abandoned creation, leaves it where the start said it is, its row
    // naming where the copy is; the next start says the same, and nothing is
    // deleted. Then a dossier is made in that folder: the copy that the starts
    // kept is never taken for a leftover of a restore and deleted for it, at
    // the next start nor the one after; it is said kept beside the dossier.
    struct Gardee {
        const char* nom;
        const Fichiers* aCote;
        bool nomsPris;                  // every name to set aside taken
        std::string garde;              // what the notice says keeps its name
        std::vector<int> premier;       // said at the first start
        std::vector<int> ensuite;       // said at the second start
        std::vector<int> apresCreation; // said at each start once a dossier is made
        std::string ou;                 // where the copy is kept
    };
    const std::vector<int> incompletEchec = {incomplet, kMsgErreurFichier};
    const Gardee gardees[] = {
        {"copie entière, aucun nom libre", &entiere, true, "S-TVB.ABC ", incompletEchec, incompletEchec,
         {gardee, kMsgErreurFichier}, "S-TVB.ABC.restauration~"},
        {"copie coupée, aucun nom libre", &copie, true, "S-TVB.ABC.restauration~ ", incompletEchec, incompletEchec,
         {gardee, kMsgErreurFichier}, "S-TVB.ABC.restauration~"},
        {"copie coupée, un nom libre", &copie, false, "", {incomplet}, {}, {}, "S-TVB.ABC.conserve"},
    };
    // The copy's files, byte for byte, in the folder where it is kept.
    const auto copieGardee = [this](const std::string& ou, const Fichiers& fichiers) {
        std::map<std::string, std::string> la = contenu(m_programme / ou);
        for (const auto& [nom, octets] : fichiers)
            if (la[nom] != octets) return false;
        return true;
    };
    for (const Gardee& g : gardees) {
        SCOPED_TRACE(g.nom);
        fs::remove_all(m_programme);
        fs::create_directories(m_programme);
        remplir(m_programme / "S-TVB.ABC", vide);
        remplir(m_programme / "S-TVB.ABC.restauration~", *g.aCote);
        for (int n = 1; n <= (g.nomsPris ? kNomsDeCote : 0); ++n)
            remplir(m_programme / ("S-TVB.ABC.conserve" + (n > 1 ? "-" + std::to_string(n) : std::string())), {{"x", "x"}});
        for (int demarrage = 1; demarrage <= 2; ++demarrage) {
            SCOPED_TRACE(demarrage);
            const std::vector<Erreur> avis = demarrer(m_programme);
            ASSERT_EQ(numeros(avis), demarrage == 1 ? g.premier : g.ensuite);
            if (!g.garde.empty()) {
                EXPECT_NE(avis[0].mots.at(1).find(g.garde + "n'a pas pu être renommé et garde son nom"), std::string::npos)
                    << avis[0].mots[1];
            }
            std::vector<LigneDossier> lignes;
            ASSERT_FALSE(ListerDossiers(ctx(), lignes));
            ASSERT_TRUE(fs::is_directory(m_programme / "S-TVB.ABC"));
            EXPECT_TRUE(fs::is_empty(m_programme / "S-TVB.ABC"));
            EXPECT_TRUE(copieGardee(g.ou, *g.aCote));
            // The row says where the copy is, for its opening to say it.
            ASSERT_EQ(lignes.size(), 1u);
            ASSERT_TRUE(lignes[0].incomplet);
            EXPECT_EQ(lignes[0].incomplet->message, kDebutMessagesHP2 + kHp2DossierIncompletACote);
            EXPECT_NE(lignes[0].incomplet->mots.at(1).find((m_programme / g.ou).string()), std::string::npos)
                << lignes[0].incomplet->mots[1];
        }
        // A dossier made in the empty folder, as the creation form writes it.
        const Fichiers nouveau = {{"S-TVB_NM.ABC", octetsIdentite("<NOUVEAU DOSSIER>")}};
        remplir(m_programme / "S-TVB.ABC", nouveau);
        for (int demarrage = 1; demarrage <= 2; ++demarrage) {
            SCOPED_TRACE(demarrage);
            const std::vector<Erreur> avis = demarrer(m_programme);
            ASSERT_EQ(numeros(avis), g.apresCreation);
            if (!avis.empty()) {
                EXPECT_NE(avis[0].mots.at(1).find(g.ou + " n'a pas pu être renommé et garde son nom"), std::string::npos)
                    << avis[0].mots[1];
            }
            std::vector<LigneDossier> lignes;
            EXPECT_FALSE(ListerDossiers(ctx(), lignes));
            EXPECT_EQ(contenu(m_programme / "S-TVB.ABC"), nouveau);
            EXPECT_TRUE(copieGardee(g.ou, *g.aCote));
        }
    }
    // Once a name is free, the whole copy that a start kept takes the empty
    // folder's place as it would have then, without the sign that kept it.
    fs::remove_all(m_programme);
    fs::create_directories(m_programme);
    remplir(m_programme / "S-TVB.ABC", vide);
    remplir(m_programme / "S-TVB.ABC.restauration~", entiere);
    for (int n = 1; n <= kNomsDeCote; ++n)
        remplir(m_programme / ("S-TVB.ABC.conserve" + (n > 1 ? "-" + std::to_string(n) : std::string())), {{"x", "x"}});
    ASSERT_EQ(numeros(demarrer(m_programme)), incompletEchec);
    fs::remove_all(m_programme / "S-TVB.ABC.conserve-7");
    EXPECT_EQ(numeros(demarrer(m_programme)), std::vector<int>{incomplet});
    EXPECT_EQ(contenu(m_programme / "S-TVB.ABC"), copie);
    EXPECT_EQ(contenu(m_programme / "S-TVB.ABC.conserve-7"), vide);
    EXPECT_FALSE(fs::exists(m_programme / "S-TVB.ABC.restauration~"));
}

// A disk that fails while a backup is read is said as such, naming the file
// and the system's reason: a good backup is never called another dossier's
// (message 50), so that the user does not throw it away. The dossier in place
// stays as it was, nothing beside it.
TEST_F(Sauvegarde, UneErreurDuDisqueNAccusePasLaSauvegarde)
{
    const std::map<std::string, std::string> enPlace = {{"S-TVB_NM.ABC", octetsIdentite("EN PLACE")},
                                                        {"ECR6-1.ABC", "en place"}};
    fabriquerZip(m_home / "bonne.zip", {{"S-TVB.ABC/S-TVB_NM.ABC", octetsIdentite("SAUVEGARDE")},
                                        {"S-TVB.ABC/ECR6-1.ABC", "sauvegarde"}});
    struct Cas {
        const char* nom;
        AppelLecture appel;
        std::string fin;
        std::string nomme;   // the file named to the user
    };
    const Cas cas[] = {
        {"ouverture de la sauvegarde", AppelLecture::Ouverture, "bonne.zip", "bonne.zip"},
        {"état de la sauvegarde", AppelLecture::Etat, "bonne.zip", "bonne.zip"},
        {"ouverture de l'identité restaurée", AppelLecture::Ouverture, "S-TVB.ABC.restauration~/S-TVB_NM.ABC",
         "S-TVB_NM.ABC"},
        {"lecture de l'identité restaurée", AppelLecture::Lecture, "S-TVB.ABC.restauration~/S-TVB_NM.ABC",
         "S-TVB_NM.ABC"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        remplir(dossier("ABC"), enPlace);
        Resultat r;
        {
            const PanneLecture panne(EchouerSur(c.appel, c.fin, EIO, 1, true));
            r = RestaurerSauvegarde(m_programme, "ABC", m_home / "bonne.zip");
            EXPECT_GT(panne.echecs(), 0);
        }
        ASSERT_TRUE(r.has_value());
        EXPECT_NE(r->message, kMsgRestaurationImpossible);
        EXPECT_EQ(r->message, kMsgErreurFichier);
        EXPECT_EQ(r->mots.at(0), c.nomme);
        EXPECT_NE(r->mots.at(1).find(std::strerror(EIO)), std::string::npos) << r->mots[1];
        EXPECT_EQ(contenu(dossier("ABC")), enPlace);
        EXPECT_EQ(noms(m_programme), std::vector<std::string>{"S-TVB.ABC"});
    }
    // A file that is no zip at all is still no backup of the dossier.
    ecrireTexteBrut(m_home / "pas-un-zip.zip", "ceci n'est pas une sauvegarde");
    const Resultat r = RestaurerSauvegarde(m_programme, "ABC", m_home / "pas-un-zip.zip");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->message, kMsgRestaurationImpossible);
}
