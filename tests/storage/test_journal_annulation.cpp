// The undo journal and the all-or-nothing groups of writes built on it.
#include "support/dossier_temporaire.h"
#include "support/panne_lecture.h"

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
    // A journal marked spent is no journal.
    EXPECT_FALSE(DecoderJournalAnnulation("TVBANFIN" + octets.substr(8), lu));
    // A name that would lead out of the dossier folder is never followed.
    for (const char* nom : {"../ECR6-1.EXE", "/etc/passwd", "..", ""}) {
        SCOPED_TRACE(nom);
        EXPECT_FALSE(DecoderJournalAnnulation(EncoderJournalAnnulation({{nom, 0, {}, -1, {}, 0}}), lu));
    }
    // An outside file replaced with the group is named by its whole path, and
    // by nothing that could lead its rename elsewhere.
    std::vector<std::string> exterieurs;
    ASSERT_TRUE(DecoderJournalAnnulation(EncoderJournalAnnulation(journalExemple(), {"/dehors/banque.txt"}), lu,
                                         &exterieurs));
    EXPECT_EQ(exterieurs, std::vector<std::string>{"/dehors/banque.txt"});
    for (const char* chemin : {"banque.txt", "/dehors/../etc/passwd", "/dehors/", "", "/dehors/a\nb"}) {
        SCOPED_TRACE(chemin);
        EXPECT_FALSE(DecoderJournalAnnulation(EncoderJournalAnnulation(journalExemple(), {chemin}), lu, &exterieurs));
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
// journal stays, and rolling it back gives both files back byte for byte;
// stopped after the last write, every file already holds the group, which
// is kept whole.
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
        ASSERT_TRUE(JournalAnnulationEnAttente(CheminJournalAnnulation(ctx())));
        bool annule = false;
        ASSERT_FALSE(AnnulerEcrituresInterrompues(ctx(), &annule));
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
    EXPECT_GT(dernier, 1);
    EXPECT_EQ(garde, dernier);   // only the stop after the last write keeps the group
    EXPECT_EQ(fs::file_size(m_fichier), 400u);
    EXPECT_EQ(lireTexteBrut(m_autre), apresAutre);
}

// A group ends without flushing its journal's spent mark. Should a power cut
// lose the mark, the journal found live on the next load is checked against
// the files: wholly written, they are kept; one written byte or the length
// found otherwise (the data writes had not all reached the disk), the whole
// group is rolled back.
TEST_F(GroupeEcritures, UneMarqueDeFinPerdueGardeLeGroupeSeulementSIlEstEntier)
{
    const std::string avant = lireTexteBrut(m_fichier);
    const std::string avantAutre = lireTexteBrut(m_autre);
    struct Cas {
        const char* nom;
        std::function<void(std::string& fichier, std::string& autre)> abimer;
        bool garde;
    };
    const std::vector<Cas> cas = {
        {"entier", [](std::string&, std::string&) {}, true},
        {"octet écrit manquant", [](std::string& f, std::string&) { f[15] = 'B'; }, false},
        {"longueur", [](std::string& f, std::string&) { f.resize(390); }, false},
        {"autre fichier", [](std::string&, std::string& a) { a += "zz"; }, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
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
        // The mark lost, and the data as the disk kept it.
        std::string journal = lireTexteBrut(CheminJournalAnnulation(ctx()));
        ASSERT_EQ(journal.substr(0, 8), "TVBANFIN");
        journal.replace(0, 8, "TVBANNUL");
        ecrireTexteBrut(CheminJournalAnnulation(ctx()), journal);
        std::string f = apres;
        std::string a = apresAutre;
        c.abimer(f, a);
        ecrireTexteBrut(m_fichier, f);
        ecrireTexteBrut(m_autre, a);

        bool annule = true;
        ASSERT_FALSE(AnnulerEcrituresInterrompues(ctx(), &annule));
        EXPECT_EQ(annule, !c.garde);
        EXPECT_EQ(lireTexteBrut(m_fichier), c.garde ? apres : avant);
        EXPECT_EQ(lireTexteBrut(m_autre), c.garde ? apresAutre : avantAutre);
        EXPECT_FALSE(JournalAnnulationEnAttente(CheminJournalAnnulation(ctx())));
        ecrireTexteBrut(m_fichier, avant);
        ecrireTexteBrut(m_autre, avantAutre);
        ctx().fichier(Fic_Ecritures).oublierImage();
        ctx().fichier(Fic_LignesEcritures).oublierImage();
    }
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
    std::string journal = lireTexteBrut(CheminJournalAnnulation(ctx()));
    journal.replace(0, 8, "TVBANNUL");
    ecrireTexteBrut(CheminJournalAnnulation(ctx()), journal);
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
