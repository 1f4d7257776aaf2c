// The import of entries from a file outside the dossier folder, whose rows
// leave the file by a rename made with the entries' group of writes, met by
// what happens between a session and the next start: the session ended in a
// child process (killed or left), a file changed by its user, a folder out of
// reach, a power cut between two imports, a path of an unusual shape. Every
// row ends posted exactly once or still in the file, never both, never neither.
#include "tools/importation_ecritures.h"

#include "common/durabilite.h"
#include "ledger/soldes.h"
#include "storage/contexte.h"
#include "storage/fichier_donnees.h"
#include "storage/journal_annulation.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"
#include "support/dossier_exemple.h"
#include "support/exercices_exemple.h"
#include "support/instantane_dossier.h"
#include "support/panne_lecture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Two groups of rows, and between them a line that cannot be loaded: it
// stays in the file once the rows are posted.
constexpr const char* kIllisible = "1;01/10/25;OD;;606;x;;7,00;0,00;;;PR\r\n";
const std::string kDeuxGroupes = std::string("1\t01/10/25\tOD\t\t606\tx\t\t7,00\t0,00\t\t\tPR\r\n") + kIllisible +
                                 "1\t01/10/25\tOD\t\t512\ty\t\t0,00\t7,00\t\t\tPR\r\n"
                                 "2\t02/10/25\tBQ\t\t512\tz\t\t4,00\t0,00\t\t\tPR\r\n"
                                 "2\t02/10/25\tBQ\t\t401\tz\t\t0,00\t4,00\t\t\tPR\r\n";
// A group the user adds later: to the file as it was, or as the first
// import left it.
constexpr const char* kAjout = "3\t03/10/25\tOD\t\t606\tw\t\t2,00\t0,00\t\t\tPR\r\n"
                               "3\t03/10/25\tOD\t\t512\tw\t\t0,00\t2,00\t\t\tPR\r\n";
const std::string kDeuxGroupesEtAjout = kDeuxGroupes + kAjout;
const std::string kIllisibleEtAjout = std::string(kIllisible) + kAjout;

// What the disk-step hooks below act on (a hook is a plain function).
struct Crochets {
    fs::path fichier;     // the imported file, whole
    fs::path journal;     // the dossier's undo journal
    std::string journalAuRenommage;
    std::string attenteAuRenommage;
    bool renommageRefuse = false;
};
Crochets& crochets()
{
    static Crochets c;
    return c;
}

bool renommageDuFichier(EtapeDisque e, const fs::path& cible)
{
    return e == EtapeDisque::Renommage && cible == crochets().fichier;
}

// Killed as the file is about to take its new content: the group is decided.
int tuerAuRenommage(EtapeDisque e, const fs::path&, const fs::path& cible)
{
    if (renommageDuFichier(e, cible)) ::raise(SIGKILL);
    return 0;
}

// The journal and what waits beside the file, as they stand then.
int noterAuRenommage(EtapeDisque e, const fs::path&, const fs::path& cible)
{
    if (renommageDuFichier(e, cible)) {
        crochets().journalAuRenommage = lireTexteBrut(crochets().journal);
        crochets().attenteAuRenommage = lireTexteBrut(CheminRemplacement(crochets().fichier));
    }
    return 0;
}

// The file's rename refused, as a folder that goes away refuses it.
int refuserRenommage(EtapeDisque e, const fs::path&, const fs::path& cible)
{
    if (!renommageDuFichier(e, cible)) return 0;
    crochets().renommageRefuse = true;
    return EIO;
}

bool dit(const std::vector<Erreur>& avis, int message, const fs::path& fichier)
{
    return std::any_of(avis.begin(), avis.end(), [&](const Erreur& e) {
        return e.message == kDebutMessagesHP2 + message && !e.mots.empty() && e.mots[0] == fichier.string();
    });
}

class ImportationExterieure : public DossierExemple {
protected:
    ImportationExterieure()
    {
        m_options.dateDebut = "01/07/25";
        m_options.dateFin = "30/06/26";
    }
    void SetUp() override
    {
        DossierExemple::SetUp();
        m_dehors = fs::absolute(ctx().DossierProgramme / "importations").lexically_normal();
        placer(m_dehors);
    }
    void TearDown() override
    {
        crochetEtapeDisque = nullptr;
        crochets() = Crochets{};
        DossierExemple::TearDown();
    }

    // The file to import, with two groups of rows, in folder `dehors`.
    void placer(const fs::path& dehors)
    {
        m_dehors = dehors;
        fs::create_directories(dehors);
        m_chemin = dehors / "banque.txt";
        ecrireTexteBrut(m_chemin, kDeuxGroupes);
        crochets().fichier = m_chemin;
        crochets().journal = CheminJournalAnnulation(ctx());
    }

    // The file loaded and its rows included, as the import window does.
    Resultat inclure(Contexte& c)
    {
        FichierImport f;
        if (Resultat r = ChargerFeuilleSaisie(c, m_chemin, f)) return r;
        std::vector<LigneImport> lignes = f.lignes;
        const SourceImport source{m_chemin, f.nonChargees};
        if (const auto refus = InclureLignesImport(c, lignes, nullptr, &source)) return refus->messages.at(0);
        return std::nullopt;
    }

    // The dossier opened again as a start opens it (the choice of its year
    // tries the renames that wait); what it said.
    std::vector<Erreur> rouvrir()
    {
        FermerFichiers(ctx());
        ctx().AvisEnAttente.clear();
        ChargerDossierExemple(ctx());
        RemplacementsExterieursALOuverture(ctx());
        return std::exchange(ctx().AvisEnAttente, {});
    }

    // A first session in a child process, ended by a kill or left as the
    // program leaves; true when it ended so.
    bool session(const std::function<void(Contexte&)>& faire, bool tue)
    {
        FermerFichiers(ctx());
        const pid_t enfant = ::fork();
        if (enfant == 0) {
            ChargerDossierExemple(ctx());
            faire(ctx());
            if (tue) ::raise(SIGKILL);
            FermerFichiers(ctx());
            ::_exit(0);
        }
        int etat = 0;
        if (::waitpid(enfant, &etat, 0) != enfant) return false;
        return tue ? WIFSIGNALED(etat) && WTERMSIG(etat) == SIGKILL : WIFEXITED(etat) && WEXITSTATUS(etat) == 0;
    }

    // Opened again after an inclusion said failed: nothing of it, the file
    // whole; included again, its rows are posted once and leave the file.
    void constaterAbsentePuisRefaite()
    {
        (void)rouvrir();
        EXPECT_EQ(ctx().NombreEcritures, 0);
        EXPECT_TRUE(SoldesEgauxReconstruction(ctx()));
        EXPECT_EQ(lireTexteBrut(m_chemin), kDeuxGroupes);
        EXPECT_FALSE(fs::exists(CheminRemplacement(m_chemin)));
        ASSERT_FALSE(inclure(ctx()));
        (void)rouvrir();
        EXPECT_EQ(ctx().NombreEcritures, 2);
        EXPECT_EQ(lireTexteBrut(m_chemin), kIllisible);
    }

    fs::path m_dehors, m_chemin;
};

} // namespace

// An inclusion said failed is absent at the next start, even though every
// data write landed, and the file keeps its rows: its data flush refused,
// then its undo too; or its decision written but not flushed, or the file's
// rename refused after it, and the write that takes the decision back refused
// too (the disk may then read the group as made: the undo acts on the
// journal the program wrote, and the next start finishes no rename over
// files put back). In the same session it is absent, or held waiting:
// nothing more is written (1231). Included again, its rows are posted once.
TEST_F(ImportationExterieure, UneInclusionDiteEchoueeEstAbsenteAuDemarrageSuivant)
{
    FermerFichiers(ctx());
    const InstantaneDossier depart = PrendreInstantane(ctx().CheminDossier);
    const auto synchroEtRetourRefuses = [](const Contexte& c) -> RegleLecture {
        const fs::path dossier = c.CheminDossier.lexically_normal();
        const fs::path journal = CheminJournalAnnulation(c).lexically_normal();
        auto refus = std::make_shared<bool>(false);
        return [=](const AppelDisque& a) {
            const fs::path chemin = a.chemin.lexically_normal();
            if (chemin.parent_path() != dossier) return 0;
            if (a.appel == AppelLecture::Synchro && chemin != journal) *refus = true;
            return *refus && (a.appel == AppelLecture::Synchro || a.appel == AppelLecture::Ecriture) ? EIO : 0;
        };
    };
    const auto decision = [](int retraits, bool donnees) {
        return [=](const Contexte& c) { return RefuserDecision(CheminJournalAnnulation(c), retraits, donnees); };
    };
    const std::vector<std::pair<const char*, std::function<RegleLecture(const Contexte&)>>> pannes = {
        {"synchronisation et retour en arrière refusés", synchroEtRetourRefuses},
        {"décision non synchronisée et son retrait refusé", decision(1, false)},
        {"décision non synchronisée et journal refusé ensuite", decision(-1, false)},
        {"décision non synchronisée, son retrait et le retour en arrière refusés", decision(1, true)},
        {"renommage refusé et journal refusé ensuite", [](const Contexte& c) -> RegleLecture {
             crochetEtapeDisque = refuserRenommage;   // in the first session's process only
             const fs::path journal = CheminJournalAnnulation(c).lexically_normal();
             return [=](const AppelDisque& a) {
                 const bool ecriture = a.appel == AppelLecture::Ecriture || a.appel == AppelLecture::Synchro;
                 return crochets().renommageRefuse && ecriture && a.chemin.lexically_normal() == journal ? EIO : 0;
             };
         }},
    };
    for (const auto& [nom, panne] : pannes)
        for (const bool tue : {true, false}) {
            SCOPED_TRACE(testing::Message() << nom << (tue ? ", programme tué" : ", programme quitté"));
            RemettreInstantane(ctx().CheminDossier, depart);
            ecrireTexteBrut(m_chemin, kDeuxGroupes);
            ASSERT_TRUE(session(
                [&](Contexte& c) {
                    bool retenue = false;
                    {
                        const PanneLecture p(panne(c));
                        if (!inclure(c)) ::_exit(2);   // said made: not the case tried
                        const Resultat suite = AssurerJournauxTermines(CheminFichier(c, Fic_Ecritures));
                        if (suite && suite->message != kDebutMessagesHP2 + kHp2AnnulationEnAttente) ::_exit(3);
                        retenue = suite.has_value();
                    }
                    // Said failed and let through: no entry, the rows in the file, nothing beside it.
                    std::string entrees;
                    if (!retenue && (lireFichierEntier(CheminFichier(c, Fic_Ecritures), entrees) || !entrees.empty() ||
                                     lireTexteBrut(m_chemin) != kDeuxGroupes || fs::exists(CheminRemplacement(m_chemin))))
                        ::_exit(4);
                },
                tue));
            constaterAbsentePuisRefaite();
            FermerFichiers(ctx());
            if (HasFailure()) return;
        }
}

// Killed once the group is decided, before the file's rename; the user adds
// rows to the file before the next start. The opening keeps the file as the
// user left it (the entries stay posted) and says so, naming the file.
TEST_F(ImportationExterieure, UnFichierModifieDepuisLArretGardeLesLignesDeLUtilisateur)
{
    crochetEtapeDisque = tuerAuRenommage;
    ASSERT_TRUE(session([&](Contexte& c) { (void)inclure(c); }, true));
    crochetEtapeDisque = nullptr;
    ecrireTexteBrut(m_chemin, kDeuxGroupesEtAjout);
    const std::vector<Erreur> avis = rouvrir();
    EXPECT_TRUE(dit(avis, kHp2ExterieurModifie, m_chemin));
    EXPECT_EQ(ctx().NombreEcritures, 2);
    EXPECT_EQ(lireTexteBrut(m_chemin), kDeuxGroupesEtAjout);
    EXPECT_FALSE(fs::exists(CheminRemplacement(m_chemin)));
    // Said once: the next opening has nothing more to say of it.
    EXPECT_FALSE(dit(rouvrir(), kHp2ExterieurModifie, m_chemin));
}

// Killed at the same point, and the file's folder out of reach at the next
// start (a medium not plugged in): the rename waits, said, the dossier opens
// with its entries, and the file cannot be loaded meanwhile. Once the folder
// is back, the rename is made before the file is read: its rows are posted
// once.
TEST_F(ImportationExterieure, UnDossierAbsentAuDemarrageEstMisAJourASonRetour)
{
    crochetEtapeDisque = tuerAuRenommage;
    ASSERT_TRUE(session([&](Contexte& c) { (void)inclure(c); }, true));
    crochetEtapeDisque = nullptr;
    const fs::path ailleurs = m_dehors.string() + "-debranche";
    fs::rename(m_dehors, ailleurs);
    EXPECT_TRUE(dit(rouvrir(), kHp2ExterieurEnAttente, m_chemin));
    EXPECT_EQ(ctx().NombreEcritures, 2);
    EXPECT_TRUE(dit(rouvrir(), kHp2ExterieurEnAttente, m_chemin)) << "dit à chaque ouverture";
    // The list of renames waiting that cannot be read is said, naming it, and
    // the file is not loaded on a guess; the dossier opens all the same.
    {
        const std::string liste = "S-TVB_RE." + ctx().SuffixeDossier;
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, liste, EIO, 1, true));
        const Resultat illisible = inclure(ctx());
        ASSERT_TRUE(illisible);
        EXPECT_EQ(illisible->mots.at(0), liste);
        const std::vector<Erreur> avis = rouvrir();
        EXPECT_TRUE(std::any_of(avis.begin(), avis.end(), [&](const Erreur& e) {
            return !e.mots.empty() && e.mots[0] == liste;
        }));
    }
    const Resultat r = inclure(ctx());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2ExterieurEnAttente);

    fs::rename(ailleurs, m_dehors);
    ASSERT_FALSE(inclure(ctx()));
    EXPECT_EQ(ctx().NombreEcritures, 2);
    EXPECT_EQ(lireTexteBrut(m_chemin), kIllisible);
    EXPECT_FALSE(fs::exists(CheminRemplacement(m_chemin)));
    EXPECT_TRUE(rouvrir().empty());
    EXPECT_EQ(ctx().NombreEcritures, 2);
}

// The rename finished at the next start is made for good only once its
// folder is flushed: a flush refused leaves it waiting, said, and the next
// opening finds it made.
TEST_F(ImportationExterieure, UnRenommageNonSynchroniseResteEnAttente)
{
    crochetEtapeDisque = tuerAuRenommage;
    ASSERT_TRUE(session([&](Contexte& c) { (void)inclure(c); }, true));
    crochetEtapeDisque = nullptr;
    std::vector<Erreur> avis;
    {
        const PanneLecture panne([&](const AppelDisque& a) {
            return a.appel == AppelLecture::Synchro && a.chemin.lexically_normal() == m_dehors ? EIO : 0;
        });
        avis = rouvrir();
    }
    EXPECT_TRUE(dit(avis, kHp2ExterieurEnAttente, m_chemin));
    EXPECT_EQ(ctx().NombreEcritures, 2);
    EXPECT_TRUE(rouvrir().empty());
    EXPECT_EQ(lireTexteBrut(m_chemin), kIllisible);
    EXPECT_FALSE(fs::exists(CheminRemplacement(m_chemin)));
    EXPECT_EQ(ctx().NombreEcritures, 2);
}

// A power cut between two imports of the same file, before the first one's
// spent mark reached the disk: the disk holds the first import whole with its
// journal as it stood at its rename, and beside the file what the second
// import had written to wait there, its journal lost with the power. The
// opening never takes the second import's content for the first's: the
// rows the user added are posted or still in the file, never neither.
TEST_F(ImportationExterieure, UneCoupureEntreDeuxImportationsNePerdAucuneLigne)
{
    crochetEtapeDisque = noterAuRenommage;
    ASSERT_FALSE(inclure(ctx()));
    const std::string journalPremiere = crochets().journalAuRenommage;
    ASSERT_FALSE(journalPremiere.empty());
    FermerFichiers(ctx());
    ecrireTexteBrut(CheminJournalAnnulation(ctx()), journalPremiere);
    const InstantaneDossier apresPremiere = PrendreInstantane(ctx().CheminDossier);

    ecrireTexteBrut(m_chemin, kIllisibleEtAjout);
    ChargerDossierExemple(ctx());
    ASSERT_FALSE(inclure(ctx()));
    crochetEtapeDisque = nullptr;
    const std::string attenteSeconde = crochets().attenteAuRenommage;
    FermerFichiers(ctx());

    // The disk after the cut.
    RemettreInstantane(ctx().CheminDossier, apresPremiere);
    ecrireTexteBrut(m_chemin, kIllisibleEtAjout);
    ecrireTexteBrut(CheminRemplacement(m_chemin), attenteSeconde);

    (void)rouvrir();
    EXPECT_EQ(ctx().NombreEcritures, 2);
    EXPECT_EQ(lireTexteBrut(m_chemin), kIllisibleEtAjout);
    EXPECT_FALSE(fs::exists(CheminRemplacement(m_chemin)));
    ASSERT_FALSE(inclure(ctx()));
    EXPECT_EQ(ctx().NombreEcritures, 3);
    EXPECT_EQ(lireTexteBrut(m_chemin), kIllisible);
}

// A folder whose name holds a backslash (legal here, common in folders copied
// from another system): the journal that names the file reads back, so a
// group refused half way is undone, said failed, and the year opens as
// before.
TEST_F(ImportationExterieure, UnCheminAvecUneBarreInverseSeRelitEtSeDefait)
{
    placer(fs::absolute(ctx().DossierProgramme / "copie\\windows").lexically_normal());
    const fs::path dossier = ctx().CheminDossier.lexically_normal();
    const fs::path journal = CheminJournalAnnulation(ctx()).lexically_normal();
    Resultat r;
    {
        // The second data write refused: a full disk.
        int ecritures = 0;
        const PanneLecture panne([&](const AppelDisque& a) {
            const fs::path chemin = a.chemin.lexically_normal();
            if (a.appel != AppelLecture::Ecriture || chemin.parent_path() != dossier || chemin == journal) return 0;
            return ++ecritures == 2 ? ENOSPC : 0;
        });
        r = inclure(ctx());
    }
    ASSERT_TRUE(r);
    constaterAbsentePuisRefaite();
}
