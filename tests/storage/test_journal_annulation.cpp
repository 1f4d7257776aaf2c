// The undo journal and the all-or-nothing groups of writes built on it.
#include "support/dossier_temporaire.h"
#include "support/panne_lecture.h"

#include "storage/controle_enregistrements.h"
#include "storage/journal_annulation.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <random>

namespace fs = std::filesystem;

namespace {

struct Interruption {};

// The journal `octets` (written with no file made) as version `version` (4
// or 5) wrote it: no list of the files made, its checksum over the signature
// too before the decision was written (4). Signed `signature`.
std::string journalDeVersion(const std::string& octets, uint8_t version, const std::string& signature = "TVBANNUL")
{
    // Its recorded length, after the signature and the version; what
    // follows it in the file is not the journal's.
    uint64_t longueur = 0;
    for (int k = 7; k >= 0; --k) longueur = (longueur << 8) | static_cast<unsigned char>(octets[12 + std::size_t(k)]);
    std::string j = signature + octets.substr(8, std::size_t(longueur) - 8);
    j.resize(j.size() - 8 - 4);
    j[8] = char(version);
    uint64_t taille = j.size() + 8;
    for (int k = 0; k < 8; ++k, taille >>= 8) j[12 + std::size_t(k)] = char(taille & 0xFF);
    uint64_t somme = EmpreinteOctets(version >= 5 ? j.substr(8) : j);
    for (int k = 0; k < 8; ++k, somme >>= 8) j.push_back(char(somme & 0xFF));
    return j;
}

std::vector<FichierAnnulation> journalExemple()
{
    return {{"ECR6-1.EXE", 136, {{0, std::string(68, 'a')}, {68, std::string(68, '\0')}}, -1, {}, 0},
            {"S-TVBG1.EXE", 0, {}, -1, {}, 0},
            {"LGN70-1.EXE", 164, {{82, std::string("\x01\x02\x03", 3)}}, -1, {}, 0}};
}

} // namespace

TEST(JournalAnnulation, UnJournalIncompletOuAltereEstRefuse)
{
    const std::string octets = EncoderJournalAnnulation(journalExemple());
    std::vector<FichierAnnulation> lu;
    ASSERT_TRUE(DecoderJournalAnnulation(octets, lu));
    ASSERT_EQ(lu.size(), 3u);
    EXPECT_EQ(lu[0].plages[1].octets, std::string(68, '\0'));
    EXPECT_EQ(lu[2].longueur, 164);

    // Every cut of the bytes, as a crash while writing the journal leaves them.
    for (std::size_t n = 0; n < octets.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(DecoderJournalAnnulation(std::string_view(octets).substr(0, n), lu));
    }
    std::string altere = octets;
    altere[40] ^= 0x10;
    EXPECT_FALSE(DecoderJournalAnnulation(altere, lu));
    // The file is reused: what follows the journal is the end of an earlier,
    // longer one, and is not read.
    ASSERT_TRUE(DecoderJournalAnnulation(octets + EncoderJournalAnnulation(journalExemple()), lu));
    EXPECT_EQ(lu.size(), 3u);
    // A journal marked spent is no journal; one whose group was said made is
    // whole still (the decision is written over the signature alone).
    EXPECT_FALSE(DecoderJournalAnnulation("TVBANFIN" + octets.substr(8), lu));
    JournalLu j;
    ASSERT_EQ(LireJournalAnnulation("TVBANFAI" + octets.substr(8), j), LectureJournal::Vivant);
    EXPECT_TRUE(j.fait);
    ASSERT_EQ(LireJournalAnnulation(octets, j), LectureJournal::Vivant);
    EXPECT_FALSE(j.fait);
    // The files that the group made, by their plain names; a journal of the
    // version before them reads as it did, with none.
    ASSERT_EQ(LireJournalAnnulation(EncoderJournalAnnulation(journalExemple(), {}, {"CLI1.TST", "NOTE 1.TXT"}), j),
              LectureJournal::Vivant);
    EXPECT_EQ(j.crees, (std::vector<std::string>{"CLI1.TST", "NOTE 1.TXT"}));
    EXPECT_EQ(LireJournalAnnulation(EncoderJournalAnnulation(journalExemple(), {}, {"../CLI1.TST"}), j),
              LectureJournal::Refuse);
    for (const char* signature : {"TVBANNUL", "TVBANFAI"}) {
        SCOPED_TRACE(signature);
        ASSERT_EQ(LireJournalAnnulation(journalDeVersion(octets, 5, signature), j), LectureJournal::Vivant);
        EXPECT_EQ(j.version, 5u);
        EXPECT_EQ(j.fait, std::string(signature) == "TVBANFAI");
        EXPECT_EQ(j.fichiers.size(), 3u);
        EXPECT_TRUE(j.crees.empty());
    }
    EXPECT_EQ(LireJournalAnnulation(journalDeVersion(octets, 5, "TVBANFIN"), j), LectureJournal::Aucun);
    // A name that would lead out of the dossier folder is never followed, nor
    // is a whole journal that holds one taken for a torn one.
    for (const char* nom : {"../ECR6-1.EXE", "/etc/passwd", "..", ""}) {
        SCOPED_TRACE(nom);
        EXPECT_EQ(LireJournalAnnulation(EncoderJournalAnnulation({{nom, 0, {}, -1, {}, 0}}), j), LectureJournal::Refuse);
    }
    // An outside file replaced with the group: its whole path, what the group
    // read of it and its new content. Whatever path a writer may put in, the
    // reader reads back (a backslash and a line feed are legal in a name);
    // what it may not, both refuse.
    std::vector<RemplacementExterieur> exterieurs;
    for (const char* chemin : {"/dehors/banque.txt", "/dehors/copie\\windows/banque.txt", "/dehors/a\nb"}) {
        SCOPED_TRACE(chemin);
        EXPECT_TRUE(CheminExterieurJournalisable(chemin));
        const RemplacementExterieur banque{chemin, 12, 0x1234, "reste\r\n"};
        ASSERT_TRUE(DecoderJournalAnnulation(EncoderJournalAnnulation(journalExemple(), {banque}), lu, &exterieurs));
        ASSERT_EQ(exterieurs.size(), 1u);
        EXPECT_EQ(exterieurs[0].chemin, chemin);
        EXPECT_EQ(exterieurs[0].ancienneLongueur, 12);
        EXPECT_EQ(exterieurs[0].ancienneEmpreinte, 0x1234u);
        EXPECT_EQ(exterieurs[0].contenu, "reste\r\n");
    }
    for (const char* chemin : {"banque.txt", "/dehors/../etc/passwd", "/dehors/", ""}) {
        SCOPED_TRACE(chemin);
        EXPECT_FALSE(CheminExterieurJournalisable(chemin));
        EXPECT_EQ(LireJournalAnnulation(EncoderJournalAnnulation(journalExemple(), {{chemin, -1, 0, ""}}), j),
                  LectureJournal::Refuse);
    }
}

class GroupeEcritures : public DossierTemporaire {
protected:
    void SetUp() override
    {
        DossierTemporaire::SetUp();
        ctx().DossierProgramme = m_programme;
        preparerDossier(ctx(), "TST");
        m_fichier = ctx().CheminDossier / "DONNEES.TST";
        m_autre = ctx().CheminDossier / "AUTRE.TST";
        std::string initial;
        for (int k = 0; k < 300; ++k) initial.push_back(char('A' + k % 26));
        ecrireTexteBrut(m_fichier, initial);
        ecrireTexteBrut(m_autre, "0123456789");
        ASSERT_FALSE(ctx().fichier(Fic_Ecritures).ouvrir(m_fichier, 10));
        ASSERT_FALSE(ctx().fichier(Fic_LignesEcritures).ouvrir(m_autre, 2));
    }
    void TearDown() override
    {
        DefinirPointInterruptionEcritures({});
        DefinirSynchronisationJournal(true);
        DossierTemporaire::TearDown();
    }

    // A group made with an outside file, "dehors/banque.txt" whose rows it
    // takes out, then said made again (its spent mark lost) with its first
    // file back to its old length: its roll-back under way, as far as the
    // dossier's files tell. The outside file's path.
    fs::path groupeFaitAvecFichierExterieur()
    {
        const fs::path dehors = m_programme / "dehors";
        fs::create_directories(dehors);
        const fs::path banque = dehors / "banque.txt";
        ecrireTexteBrut(banque, "lignes\r\nreste\r\n");
        const std::string avant = lireTexteBrut(m_fichier);
        {
            GardeEcritures garde(ctx());
            EXPECT_FALSE(ctx().fichier(Fic_Ecritures).ecrireBloc(40, std::string(10, 'y')));   // extends the file
            EXPECT_FALSE(ctx().fichier(Fic_LignesEcritures).ecrireBloc(4, "zz"));
            EXPECT_FALSE(EcrireFichierExterieur(ctx(), banque, "reste\r\n"));
            EXPECT_FALSE(garde.valider());
        }
        EXPECT_EQ(lireTexteBrut(banque), "reste\r\n");
        FermerFichiers(ctx());
        const fs::path journal = CheminJournalAnnulation(ctx());
        ecrireTexteBrut(journal, "TVBANFAI" + lireTexteBrut(journal).substr(8));
        ecrireTexteBrut(m_fichier, avant);
        return banque;
    }

    fs::path m_fichier, m_autre;
};

// Random writes and cuts, read back through the held changes and then found
// in the file, against a plain string that does the same; every other round
// the file is mapped in memory, and some rounds write straight to it.
TEST_F(GroupeEcritures, LesEcrituresRetenuesSeLisentEtSEcriventCommeSurLeFichier)
{
    std::mt19937 alea(17);
    for (int tour = 0; tour < 40; ++tour) {
        SCOPED_TRACE(tour);
        std::string modele = lireTexteBrut(m_fichier);
        FichierDonnees& f = ctx().fichier(Fic_Ecritures);
        if (tour % 2) {
            ASSERT_FALSE(f.garderImage());
            ASSERT_TRUE(f.imageGardee());
        } else {
            f.oublierImage();
        }
        if (tour % 4 == 3) {
            // Straight to the file, outside any group: a rewrite, an extension, a cut.
            ASSERT_FALSE(f.ecrireBloc(2, std::string(10, 'r')));
            modele.replace(10, 10, std::string(10, 'r'));
            ASSERT_FALSE(f.ecrireBloc(NombreEnregistrementsDe(f) + 2, std::string(20, 'e')));
            modele.resize(modele.size() / 10 * 10 + 10, '\0');
            modele += std::string(20, 'e');
            ASSERT_FALSE(f.tronquer(NombreEnregistrementsDe(f) - 1));
            modele.resize(modele.size() - 10);
            EXPECT_EQ(lireTexteBrut(m_fichier), modele);
            std::string lu;
            ASSERT_FALSE(f.lireBloc(1, NombreEnregistrementsDe(f), lu));
            EXPECT_EQ(lu, modele);
        }
        {
            GardeEcritures garde(ctx());
            for (int k = 0; k < 12; ++k) {
                if (alea() % 6 == 0) {
                    const int64_t n = alea() % 40;
                    ASSERT_FALSE(f.tronquer(n));
                    modele.resize(std::size_t(n) * 10);
                } else {
                    const int64_t premier = 1 + alea() % 45;
                    const int64_t nombre = 1 + alea() % 4;
                    std::string octets(std::size_t(nombre) * 10, '\0');
                    for (char& c : octets) c = char('a' + alea() % 26);
                    ASSERT_FALSE(f.ecrireBloc(premier, octets));
                    const std::size_t debut = std::size_t(premier - 1) * 10;
                    if (modele.size() < debut + octets.size()) modele.resize(debut + octets.size(), '\0');
                    modele.replace(debut, octets.size(), octets);
                }
                EXPECT_EQ(NombreEnregistrementsDe(f), int64_t(modele.size() / 10));
                std::string lu;
                ASSERT_FALSE(f.lireBloc(1, 50, lu));
                std::string attendu = modele;
                attendu.resize(500, '\0');
                ASSERT_EQ(lu, attendu);
            }
            // Nothing reaches the file before the end of the group.
            EXPECT_NE(lireTexteBrut(m_fichier), modele);
            ASSERT_FALSE(garde.valider());
        }
        EXPECT_EQ(lireTexteBrut(m_fichier), modele);
        std::string lu;
        ASSERT_FALSE(f.lireBloc(1, 50, lu));
        EXPECT_EQ(lu, modele + std::string(500 - modele.size(), '\0'));
        EXPECT_EQ(NombreEnregistrementsDe(f), int64_t(modele.size() / 10));
        EXPECT_FALSE(JournalAnnulationEnAttente(CheminJournalAnnulation(ctx())));
    }
}

// A file kept mapped across many writes: its pages are first read and
// written by system calls, then through the mapping once used often; either
// way reads, the file on disk and the journal agree with a plain string,
// whether writes are flushed or not, inside groups or straight to the file.
TEST_F(GroupeEcritures, UneImageGardeeResteFideleAuFichierQuandSesPagesServent)
{
    std::mt19937 alea(29);
    for (const bool synchroniser : {false, true}) {
        SCOPED_TRACE(synchroniser);
        DefinirSynchronisationJournal(synchroniser);
        FichierDonnees& f = ctx().fichier(Fic_Ecritures);
        ASSERT_FALSE(f.garderImage());
        ASSERT_TRUE(f.imageGardee());
        std::string modele = lireTexteBrut(m_fichier);
        for (int tour = 0; tour < 30; ++tour) {
            SCOPED_TRACE(tour);
            const bool groupe = tour % 3 != 0;
            std::optional<GardeEcritures> garde;
            if (groupe) garde.emplace(ctx());
            for (int k = 0; k < 4; ++k) {
                // Mostly the first records (one page, soon used often), now
                // and then one past the end (the file grows).
                const int64_t premier = alea() % 5 == 0 ? NombreEnregistrementsDe(f) + 1 + alea() % 3 : 1 + alea() % 8;
                std::string octets(10, '\0');
                for (char& c : octets) c = char('a' + alea() % 26);
                ASSERT_FALSE(f.ecrireBloc(premier, octets));
                const std::size_t debut = std::size_t(premier - 1) * 10;
                if (modele.size() < debut + 10) modele.resize(debut + 10, '\0');
                modele.replace(debut, 10, octets);
                std::string lu;
                ASSERT_FALSE(f.lireBloc(1, NombreEnregistrementsDe(f), lu));
                ASSERT_EQ(lu, modele);
            }
            if (garde) {
                ASSERT_FALSE(garde->valider());
            }
            EXPECT_EQ(lireTexteBrut(m_fichier), modele);
            EXPECT_FALSE(JournalAnnulationEnAttente(CheminJournalAnnulation(ctx())));
        }
        ASSERT_TRUE(f.imageGardee());
    }
}

// Journals larger than the part of the journal file kept in memory (and one
// larger than what the file keeps once spent) roll back whole, and the
// journals after them are written as before.
TEST_F(GroupeEcritures, LesGrandsJournauxSAnnulentCommeLesPetits)
{
    FichierDonnees& f = ctx().fichier(Fic_Ecritures);
    char marque = 'a';
    for (const int64_t enregistrements : {int64_t{12000}, int64_t{130000}, int64_t{130001}, int64_t{3}}) {
        SCOPED_TRACE(enregistrements);
        const std::string avant = lireTexteBrut(m_fichier);
        const std::string avantAutre = lireTexteBrut(m_autre);
        // A second file, written after the first: a stop after the first
        // write always leaves the group half done.
        const std::string autre(2, ++marque);
        std::string nouveau(std::size_t(enregistrements) * 10, '\0');
        for (std::size_t k = 0; k < nouveau.size(); ++k) nouveau[k] = char('a' + (k * 7 + enregistrements) % 26);
        for (const bool interrompre : {true, false}) {
            DefinirPointInterruptionEcritures([interrompre](int) {
                if (interrompre) throw Interruption{};
            });
            try {
                GardeEcritures garde(ctx());
                ASSERT_FALSE(f.ecrireBloc(1, nouveau));
                ASSERT_FALSE(ctx().fichier(Fic_LignesEcritures).ecrireBloc(1, autre));
                ASSERT_FALSE(garde.valider());
            } catch (const Interruption&) {
            }
            DefinirPointInterruptionEcritures({});
            if (interrompre) {
                ASSERT_TRUE(JournalAnnulationEnAttente(CheminJournalAnnulation(ctx())));
                bool annule = false;
                ASSERT_FALSE(AnnulerEcrituresInterrompues(ctx(), &annule));
                EXPECT_TRUE(annule);
                EXPECT_EQ(lireTexteBrut(m_fichier), avant);
                EXPECT_EQ(lireTexteBrut(m_autre), avantAutre);
            }
        }
        EXPECT_EQ(lireTexteBrut(m_autre).substr(0, 2), autre);
        std::string attendu = avant;
        if (attendu.size() < nouveau.size()) attendu.resize(nouveau.size());
        attendu.replace(0, nouveau.size(), nouveau);
        EXPECT_EQ(lireTexteBrut(m_fichier), attendu);
        EXPECT_FALSE(JournalAnnulationEnAttente(CheminJournalAnnulation(ctx())));
        EXPECT_LE(fs::file_size(CheminJournalAnnulation(ctx())), std::uintmax_t{1} << 20);
    }
}

TEST_F(GroupeEcritures, UnGroupeAbandonneNEcritRien)
{
    const std::string avant = lireTexteBrut(m_fichier);
    {
        GardeEcritures garde(ctx());
        ASSERT_FALSE(ctx().fichier(Fic_Ecritures).ecrireBloc(3, std::string(10, 'z')));
        ASSERT_FALSE(ctx().fichier(Fic_Ecritures).tronquer(5));
    }
    EXPECT_EQ(lireTexteBrut(m_fichier), avant);
    EXPECT_EQ(NombreEnregistrementsDe(ctx().fichier(Fic_Ecritures)), 30);
    EXPECT_FALSE(JournalAnnulationEnAttente(CheminJournalAnnulation(ctx())));
}

// A group not made takes away the files that it made, empty, and closes what
// was open on them; never a file that was there, even empty. A group made
// keeps them.
TEST_F(GroupeEcritures, UnGroupeNonFaitRetireLesFichiersQuIlAFaits)
{
    const fs::path vide = ctx().CheminDossier / "VIDE.TST";
    const fs::path nouveau = ctx().CheminDossier / "NOUVEAU.TST";
    const fs::path texte = ctx().CheminDossier / "TEXTE.TST";
    ecrireTexteBrut(vide, "");
    for (const bool fait : {false, true}) {
        SCOPED_TRACE(fait ? "fait" : "non fait");
        {
            GardeEcritures garde(ctx());
            ASSERT_FALSE(ctx().fichier(Fic_Journaux).ouvrir(vide, 10));
            ASSERT_FALSE(ctx().fichier(Fic_Secteurs).ouvrir(nouveau, 10));
            ASSERT_FALSE(ctx().fichier(Fic_Secteurs).ecrireBloc(1, std::string(10, 'n')));
            ASSERT_FALSE(EcrireFichierEntier(ctx(), texte, "abc"));
            if (fait) {
                ASSERT_FALSE(garde.valider());
            }
        }
        EXPECT_TRUE(fs::exists(vide));
        EXPECT_TRUE(ctx().fichier(Fic_Journaux).estOuvert());
        EXPECT_EQ(fs::exists(nouveau), fait);
        EXPECT_EQ(ctx().fichier(Fic_Secteurs).estOuvert(), fait);
        EXPECT_EQ(fs::exists(texte), fait);
    }
    EXPECT_EQ(lireTexteBrut(nouveau), std::string(10, 'n'));
    EXPECT_EQ(lireTexteBrut(texte), "abc");
}

// A file joins a group of writes with its length as its status gives it:
// one whose status cannot be read refuses the write, naming the file. Taken
// for zero, that length would make the group read zeros past what it wrote,
// count one record, and journal a file of nothing for a roll-back.
TEST_F(GroupeEcritures, UnEtatIlliseRefuseLEcritureDuGroupe)
{
    const std::string avant = lireTexteBrut(m_fichier);
    Resultat r;
    {
        GardeEcritures garde(ctx());
        FichierDonnees& f = ctx().fichier(Fic_Ecritures);
        {
            const PanneLecture panne(EchouerSur(AppelLecture::EtatOuvert, "DONNEES.TST", EIO, 1, true));
            r = f.ecrireBloc(1, std::string(10, 'z'));
        }
        std::string second;
        ASSERT_FALSE(f.lireBloc(2, 1, second));
        EXPECT_EQ(second, avant.substr(10, 10));
        EXPECT_EQ(NombreEnregistrementsDe(f), 30);
        ASSERT_FALSE(garde.valider());
    }
    EXPECT_EQ(lireTexteBrut(m_fichier), avant);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->mots.at(0), "DONNEES.TST");
    EXPECT_EQ(r->mots.at(1), std::strerror(EIO));
}

// Stopped after each data write in turn, as a crash would stop it: the
// journal stays, and rolling it back gives both files back byte for byte,
// even after the last data write, when every file holds the group: it was
// never said made. Stopped once its decision is on disk, the group is kept
// whole.
TEST_F(GroupeEcritures, UnGroupeInterrompuSAnnuleAuRetour)
{
    const std::string avant = lireTexteBrut(m_fichier);
    const std::string avantAutre = lireTexteBrut(m_autre);
    const std::string apresAutre = std::string("0123") + std::string(2, '\0') + "zzzz";
    int garde = 0;
    int dernier = 0;
    for (int arret = 1;; ++arret) {
        SCOPED_TRACE(arret);
        DefinirPointInterruptionEcritures([arret](int e) {
            if (e == arret) throw Interruption{};
        });
        bool interrompu = false;
        try {
            GardeEcritures garde(ctx());
            FichierDonnees& f = ctx().fichier(Fic_Ecritures);
            FichierDonnees& g = ctx().fichier(Fic_LignesEcritures);
            ASSERT_FALSE(f.ecrireBloc(2, std::string(20, 'x')));
            ASSERT_FALSE(f.ecrireBloc(40, std::string(10, 'y')));   // extends the file
            ASSERT_FALSE(g.tronquer(2));                            // cuts the other
            ASSERT_FALSE(g.ecrireBloc(4, "zzzz"));
            ASSERT_FALSE(garde.valider());
        } catch (const Interruption&) {
            interrompu = true;
        }
        DefinirPointInterruptionEcritures({});
        if (!interrompu) break;
        dernier = arret;
        const bool vivant = JournalAnnulationEnAttente(CheminJournalAnnulation(ctx()));
        bool annule = false;
        ASSERT_FALSE(AnnulerEcrituresInterrompues(ctx(), &annule));
        EXPECT_EQ(annule, vivant);
        if (annule) {
            EXPECT_EQ(lireTexteBrut(m_fichier), avant);
            EXPECT_EQ(lireTexteBrut(m_autre), avantAutre);
        } else {
            EXPECT_EQ(lireTexteBrut(m_autre), apresAutre);
            EXPECT_EQ(fs::file_size(m_fichier), 400u);
            garde = arret;
            // Put back for the next round.
            ecrireTexteBrut(m_fichier, avant);
            ecrireTexteBrut(m_autre, avantAutre);
            ctx().fichier(Fic_Ecritures).oublierImage();
            ctx().fichier(Fic_LignesEcritures).oublierImage();
        }
        EXPECT_FALSE(JournalAnnulationEnAttente(CheminJournalAnnulation(ctx())));
        ASSERT_LT(arret, 20);
    }
    EXPECT_GT(dernier, 2);
    EXPECT_EQ(garde, dernier);   // only the stop after the decision keeps the group
    EXPECT_EQ(fs::file_size(m_fichier), 400u);
    EXPECT_EQ(lireTexteBrut(m_autre), apresAutre);
}

namespace {

// The journal `octets` (live or decided) as the previous version wrote it:
// no decision, its checksum over the signature too.
std::string journalVersionPrecedente(const std::string& octets) { return journalDeVersion(octets, 4); }

} // namespace

// A power cut after the data writes but before the group's decision reached
// the disk: the group was never said made, and the journal found live is
// rolled back whatever the files hold, wholly written or not. A journal of
// the previous version, which wrote no decision, keeps its reading: checked
// against the files, wholly written they are kept; one written byte or the
// length found otherwise, the whole group is rolled back.
TEST_F(GroupeEcritures, SansSaDecisionUnGroupeEstDefaitMemeEntier)
{
    const std::string avant = lireTexteBrut(m_fichier);
    const std::string avantAutre = lireTexteBrut(m_autre);
    struct Cas {
        const char* nom;
        std::function<void(std::string& fichier, std::string& autre)> abimer;
        bool gardeVersionPrecedente;
    };
    const std::vector<Cas> cas = {
        {"entier", [](std::string&, std::string&) {}, true},
        {"octet écrit manquant", [](std::string& f, std::string&) { f[15] = 'B'; }, false},
        {"longueur", [](std::string& f, std::string&) { f.resize(390); }, false},
        {"autre fichier", [](std::string&, std::string& a) { a += "zz"; }, false},
    };
    for (const bool precedente : {false, true})
        for (const Cas& c : cas) {
            SCOPED_TRACE(testing::Message() << c.nom << (precedente ? ", version précédente" : ""));
            {
                GardeEcritures garde(ctx());
                ASSERT_FALSE(ctx().fichier(Fic_Ecritures).ecrireBloc(2, std::string(10, 'x')));
                ASSERT_FALSE(ctx().fichier(Fic_Ecritures).ecrireBloc(40, std::string(10, 'y')));
                ASSERT_FALSE(ctx().fichier(Fic_LignesEcritures).ecrireBloc(4, "zz"));
                ASSERT_FALSE(garde.valider());
            }
            const std::string apres = lireTexteBrut(m_fichier);
            const std::string apresAutre = lireTexteBrut(m_autre);
            ASSERT_NE(apres, avant);
            // The decision lost, and the data as the disk kept it.
            std::string journal = lireTexteBrut(CheminJournalAnnulation(ctx()));
            ASSERT_EQ(journal.substr(0, 8), "TVBANFIN");
            journal = precedente ? journalVersionPrecedente(journal) : "TVBANNUL" + journal.substr(8);
            ecrireTexteBrut(CheminJournalAnnulation(ctx()), journal);
            std::string f = apres;
            std::string a = apresAutre;
            c.abimer(f, a);
            ecrireTexteBrut(m_fichier, f);
            ecrireTexteBrut(m_autre, a);

            const bool garde = precedente && c.gardeVersionPrecedente;
            bool annule = true;
            ASSERT_FALSE(AnnulerEcrituresInterrompues(ctx(), &annule));
            EXPECT_EQ(annule, !garde);
            EXPECT_EQ(lireTexteBrut(m_fichier), garde ? apres : avant);
            EXPECT_EQ(lireTexteBrut(m_autre), garde ? apresAutre : avantAutre);
            EXPECT_FALSE(JournalAnnulationEnAttente(CheminJournalAnnulation(ctx())));
            ecrireTexteBrut(m_fichier, avant);
            ecrireTexteBrut(m_autre, avantAutre);
            ctx().fichier(Fic_Ecritures).oublierImage();
            ctx().fichier(Fic_LignesEcritures).oublierImage();
        }
}

// A file of the group missing at the next opening is never made up from the
// journal's pieces (the ranges it saved, and zeros): it stays missing, for the
// opening to say as it says it without a journal, and the other files go back.
TEST_F(GroupeEcritures, UnFichierDisparuNEstPasRefaitParLeRetourEnArriere)
{
    const std::string avantAutre = lireTexteBrut(m_autre);
    DefinirPointInterruptionEcritures([](int e) {
        if (e == 2) throw Interruption{};
    });
    try {
        GardeEcritures garde(ctx());
        ASSERT_FALSE(ctx().fichier(Fic_Ecritures).ecrireBloc(2, std::string(10, 'x')));
        ASSERT_FALSE(ctx().fichier(Fic_LignesEcritures).ecrireBloc(4, "zz"));
        ASSERT_FALSE(garde.valider());
        FAIL() << "non interrompu";
    } catch (const Interruption&) {
    }
    DefinirPointInterruptionEcritures({});
    FermerFichiers(ctx());
    fs::remove(m_fichier);
    bool annule = false;
    ASSERT_FALSE(AnnulerEcrituresInterrompues(ctx(), &annule));
    EXPECT_TRUE(annule);
    EXPECT_FALSE(fs::exists(m_fichier));
    EXPECT_EQ(lireTexteBrut(m_autre), avantAutre);
    EXPECT_FALSE(JournalAnnulationEnAttente(CheminJournalAnnulation(ctx())));
}

// The roll-back's own reads (the journal, the files it checks for the
// group's bytes) that fail are said, and nothing is done: a journal cut short
// by a failed read is not taken for a torn one (its group's half would stay),
// nor a data file that cannot be read for one without the group's bytes (a
// group made would be undone). Read again once the disk answers, the group
// found whole is kept.
TEST_F(GroupeEcritures, UneLectureRefuseeDuRetourEnArriereEstDiteEtNeDecideRien)
{
    const std::string avant = lireTexteBrut(m_fichier);
    {
        GardeEcritures garde(ctx());
        ASSERT_FALSE(ctx().fichier(Fic_Ecritures).ecrireBloc(2, std::string(10, 'x')));
        ASSERT_FALSE(ctx().fichier(Fic_LignesEcritures).ecrireBloc(4, "zz"));
        ASSERT_FALSE(garde.valider());
    }
    const std::string apres = lireTexteBrut(m_fichier);
    const std::string apresAutre = lireTexteBrut(m_autre);
    // A journal of the previous version: it reads the files to decide.
    ecrireTexteBrut(CheminJournalAnnulation(ctx()), journalVersionPrecedente(lireTexteBrut(CheminJournalAnnulation(ctx()))));
    FermerFichiers(ctx());
    for (const fs::path& illisible : {CheminJournalAnnulation(ctx()), m_fichier, m_autre}) {
        SCOPED_TRACE(illisible.filename().string());
        EtatJournal etat = EtatJournal::Absent;
        {
            PanneLecture panne(EchouerSur(AppelLecture::Lecture, illisible.filename().string(), EIO, 1, true));
            ASSERT_TRUE(AnnulerJournal(CheminJournalAnnulation(ctx()), etat));
        }
        EXPECT_TRUE(JournalAnnulationEnAttente(CheminJournalAnnulation(ctx())));
        EXPECT_EQ(lireTexteBrut(m_fichier), apres);
        EXPECT_EQ(lireTexteBrut(m_autre), apresAutre);
    }
    EtatJournal etat = EtatJournal::Absent;
    ASSERT_FALSE(AnnulerJournal(CheminJournalAnnulation(ctx()), etat));
    EXPECT_EQ(etat, EtatJournal::Acheve);
    EXPECT_EQ(lireTexteBrut(m_fichier), apres);
    EXPECT_NE(apres, avant);
}

// A group said made whose roll-back had begun (one file back to its old
// length) is finished only when its outside file was not renamed yet: that
// file renamed proves the group made, and its rows are gone from it. An
// outside file that cannot be read proves neither: it is said, and nothing
// is undone; read again, the renamed file keeps the group, its other file
// named as damage.
TEST_F(GroupeEcritures, UnFichierExterieurIllisibleNeFaitPasDefaireUnGroupeFait)
{
    const fs::path banque = groupeFaitAvecFichierExterieur();
    const fs::path dehors = banque.parent_path();
    const fs::path journal = CheminJournalAnnulation(ctx());
    const std::string apresAutre = lireTexteBrut(m_autre);

    // Its read refused, or a folder found in its place.
    for (const bool dossier : {false, true}) {
        SCOPED_TRACE(dossier ? "un dossier à sa place" : "lecture refusée");
        const fs::path mise = dehors / "banque.bis";
        EtatJournal etat = EtatJournal::Absent;
        Resultat r;
        if (dossier) {
            fs::rename(banque, mise);
            fs::create_directory(banque);
            r = AnnulerJournal(journal, etat);
            fs::remove(banque);
            fs::rename(mise, banque);
        } else {
            const PanneLecture panne(EchouerSur(AppelLecture::Lecture, banque.filename().string(), EIO, 1, true));
            r = AnnulerJournal(journal, etat);
        }
        ASSERT_TRUE(r);
        // Named whole, as nothing in the dossier finds it by its name.
        EXPECT_EQ(r->message, kMsgErreurFichier);
        EXPECT_EQ(r->mots.at(0), banque.string());
        EXPECT_EQ(lireTexteBrut(journal).substr(0, 8), "TVBANFAI");
        EXPECT_EQ(lireTexteBrut(m_autre), apresAutre);
        EXPECT_EQ(lireTexteBrut(banque), "reste\r\n");
    }
    EtatJournal etat = EtatJournal::Absent;
    const Resultat r = AnnulerJournal(journal, etat);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2FichierEndommage);
    EXPECT_EQ(r->mots.at(0), m_fichier.filename().string());
    EXPECT_EQ(lireTexteBrut(m_autre), apresAutre);
}

// A group said made whose files no longer all hold it. Its roll-back, had it
// been said failed, puts the files back in the journal's order, each one whole
// before the next: only the first files back whole, the next back in part or
// not, and the others holding the group, show it under way, and it is
// finished. Any other state (a file back to its old length after one that
// holds the group: storage that lost what it said was flushed) is damage,
// named, the files and the journal left as they are.
TEST_F(GroupeEcritures, UnGroupeFaitNEstDefaitQueDansLOrdreDeSonRetourEnArriere)
{
    const std::string avant = lireTexteBrut(m_fichier);
    const std::string avantAutre = lireTexteBrut(m_autre);
    {
        GardeEcritures garde(ctx());
        ASSERT_FALSE(ctx().fichier(Fic_Ecritures).ecrireBloc(2, std::string(20, 'x')));
        ASSERT_FALSE(ctx().fichier(Fic_Ecritures).ecrireBloc(40, std::string(10, 'y')));   // extends the file
        ASSERT_FALSE(ctx().fichier(Fic_LignesEcritures).ecrireBloc(4, "zz"));
        ASSERT_FALSE(garde.valider());
    }
    FermerFichiers(ctx());
    const std::string apres = lireTexteBrut(m_fichier);
    const std::string apresAutre = lireTexteBrut(m_autre);
    ASSERT_EQ(apres.size(), 400u);
    const fs::path journal = CheminJournalAnnulation(ctx());
    const std::string fait = "TVBANFAI" + lireTexteBrut(journal).substr(8);
    // The first file put back in part: its range back, its length not yet;
    // or its length back, its range not yet.
    const std::string plageRemise = avant.substr(0, 300) + apres.substr(300);
    const std::string longueurRemise = apres.substr(0, 300);
    const std::string nomFichier = m_fichier.filename().string(), nomAutre = m_autre.filename().string();

    struct Cas {
        const char* nom;
        const std::string& fichier;
        const std::string& autre;
        EtatJournal etat;
        std::vector<std::string> endommages;
    };
    const Cas cas[] = {
        {"tout remis", avant, avantAutre, EtatJournal::Annule, {}},
        {"le premier remis", avant, apresAutre, EtatJournal::Annule, {}},
        {"le premier remis en partie (plage)", plageRemise, apresAutre, EtatJournal::Annule, {}},
        {"le premier remis en partie (longueur)", longueurRemise, apresAutre, EtatJournal::Annule, {}},
        {"tout écrit", apres, apresAutre, EtatJournal::Acheve, {}},
        {"le second remis, le premier écrit", apres, avantAutre, EtatJournal::Endommage, {nomAutre}},
        {"le second remis, le premier en partie", plageRemise, avantAutre, EtatJournal::Endommage,
         {nomFichier, nomAutre}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        ecrireTexteBrut(m_fichier, c.fichier);
        ecrireTexteBrut(m_autre, c.autre);
        ecrireTexteBrut(journal, fait);
        EtatJournal etat = EtatJournal::Absent;
        const Resultat r = AnnulerJournal(journal, etat);
        if (c.etat == EtatJournal::Endommage) {
            ASSERT_TRUE(r);
            EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2FichierEndommage);
            std::string noms;
            for (const std::string& n : c.endommages) noms += (noms.empty() ? "" : ", ") + n;
            EXPECT_EQ(r->mots.at(0), noms);
            EXPECT_EQ(lireTexteBrut(m_fichier), c.fichier);
            EXPECT_EQ(lireTexteBrut(m_autre), c.autre);
            EXPECT_EQ(lireTexteBrut(journal).substr(0, 8), "TVBANFAI");
            // The repair keeps the files as they are.
            ASSERT_FALSE(AnnulerJournal(journal, etat, true, nullptr, true));
            EXPECT_EQ(etat, EtatJournal::Endommage);
            EXPECT_EQ(lireTexteBrut(m_autre), c.autre);
            continue;
        }
        ASSERT_FALSE(r) << r->detail;
        EXPECT_EQ(etat, c.etat);
        EXPECT_EQ(lireTexteBrut(m_fichier), c.etat == EtatJournal::Annule ? avant : apres);
        EXPECT_EQ(lireTexteBrut(m_autre), c.etat == EtatJournal::Annule ? avantAutre : apresAutre);
        EXPECT_FALSE(JournalAnnulationEnAttente(journal));
    }
}

// The same group with an outside file, its files showing its roll-back under
// way: the outside file decides, and while it cannot be seen (its folder
// gone: a medium not plugged in) nothing is decided. Said naming it, the
// files and the journal left as they are; seen again holding what the group
// read of it, the roll-back is finished.
TEST_F(GroupeEcritures, UnGroupeFaitDontLeFichierExterieurEstInvisibleResteTelQuel)
{
    const std::string avant = lireTexteBrut(m_fichier);
    const fs::path banque = groupeFaitAvecFichierExterieur();
    const fs::path dehors = banque.parent_path();
    const fs::path journal = CheminJournalAnnulation(ctx());
    const std::string apresAutre = lireTexteBrut(m_autre);
    // The outside file as the group found it: the rename not made.
    ecrireTexteBrut(banque, "lignes\r\nreste\r\n");

    const fs::path ailleurs = m_programme / "ailleurs";
    fs::rename(dehors, ailleurs);
    for (int ouverture = 0; ouverture < 2; ++ouverture) {
        EtatJournal etat = EtatJournal::Absent;
        const Resultat r = AnnulerJournal(journal, etat);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2ExterieurInvisible);
        EXPECT_EQ(r->mots.at(0), banque.string());
        EXPECT_EQ(lireTexteBrut(journal).substr(0, 8), "TVBANFAI");
        EXPECT_EQ(lireTexteBrut(m_autre), apresAutre);
    }
    fs::rename(ailleurs, dehors);
    EtatJournal etat = EtatJournal::Absent;
    ASSERT_FALSE(AnnulerJournal(journal, etat));
    EXPECT_EQ(etat, EtatJournal::Annule);
    EXPECT_EQ(lireTexteBrut(m_fichier), avant);
    EXPECT_EQ(lireTexteBrut(m_autre), "0123456789");
    EXPECT_EQ(lireTexteBrut(banque), "lignes\r\nreste\r\n");
}

TEST_F(GroupeEcritures, UnJournalDechireEstAbandonneSansToucherAuxFichiers)
{
    const std::string avant = lireTexteBrut(m_fichier);
    const std::string journal =
        EncoderJournalAnnulation({{"DONNEES.TST", 10, {{0, std::string(10, '#')}}, -1, {}, 0}});
    ecrireTexteBrut(CheminJournalAnnulation(ctx()), journal.substr(0, journal.size() - 3));
    EtatJournal etat = EtatJournal::Absent;
    ASSERT_FALSE(AnnulerJournal(CheminJournalAnnulation(ctx()), etat));
    EXPECT_EQ(etat, EtatJournal::Abandonne);
    EXPECT_EQ(lireTexteBrut(m_fichier), avant);
    EXPECT_FALSE(JournalAnnulationEnAttente(CheminJournalAnnulation(ctx())));

    ASSERT_FALSE(AnnulerJournal(CheminJournalAnnulation(ctx()), etat));
    EXPECT_EQ(etat, EtatJournal::Absent);
}
