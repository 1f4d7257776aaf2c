// The import of entries from a file outside the dossier folder, whose rows
// leave the file by a rename made with the entries' group of writes, met by
// what happens between a session and the next start: the session ended in a
// child process (killed or left), a file changed by its user, a folder out of
// reach, a power cut between two imports, a path of an unusual shape. Every
// row ends posted exactly once or still in the file, never both, never neither.
#include "tools/importation_ecritures.h"

#include "common/durabilite.h"
#include "ledger/groupe_endommage.h"
#include "ledger/reparation.h"
#include "ledger/soldes.h"
#include "storage/attentes_exterieures.h"
#include "storage/controle_enregistrements.h"
#include "storage/contexte.h"
#include "storage/controle_attentes_import.h"
#include "storage/fichier_donnees.h"
#include "storage/journal_annulation.h"
#include "storage/registre.h"
#include "storage/sauvegarde.h"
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
#include <optional>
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
    bool renomme = false;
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

// Killed once the file has taken its new content: at the flush of its folder
// that follows the rename.
int tuerApresRenommage(EtapeDisque e, const fs::path& chemin, const fs::path& cible)
{
    if (renommageDuFichier(e, cible)) crochets().renomme = true;
    if (crochets().renomme && e == EtapeDisque::SynchroDossier && chemin == crochets().fichier.parent_path())
        ::raise(SIGKILL);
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
    Resultat inclure(Contexte& c) { return inclure(c, m_chemin); }
    Resultat inclure(Contexte& c, const fs::path& chemin)
    {
        FichierImport f;
        if (Resultat r = ChargerFeuilleSaisie(c, chemin, f)) return r;
        std::vector<LigneImport> lignes = f.lignes;
        const SourceImport source{chemin, f.nonChargees};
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

    // Killed once the inclusion's group is decided, before the file's rename,
    // then the file's folder out of reach at the next opening (a medium not
    // plugged in, moved to the path returned): the rename waits. What that
    // opening said goes to `avis`.
    fs::path laisserEnAttente(std::vector<Erreur>* avis = nullptr)
    {
        crochetEtapeDisque = tuerAuRenommage;
        EXPECT_TRUE(session([&](Contexte& c) { (void)inclure(c); }, true));
        crochetEtapeDisque = nullptr;
        const fs::path ailleurs = m_dehors.string() + "-debranche";
        fs::rename(m_dehors, ailleurs);
        std::vector<Erreur> dits = rouvrir();
        if (avis) *avis = std::move(dits);
        return ailleurs;
    }

    fs::path liste() { return ctx().CheminDossier / ("S-TVB_RE." + ctx().SuffixeDossier); }

    // Another dossier of the same program folder, "AUT", made with the same
    // year, not loaded.
    void creerAutreDossier(Contexte& autre)
    {
        autre.DossierProgramme = ctx().DossierProgramme;
        autre.DossierDocuments = ctx().DossierDocuments;
        autre.DateDuJour = ctx().DateDuJour;
        preparerDossier(autre, "AUT");
        OptionsDossierExemple options = m_options;
        options.suffixe = "AUT";
        CreerDossierExemple(autre, options);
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
                    bool remise = false;
                    {
                        const PanneLecture p(panne(c));
                        if (!inclure(c)) ::_exit(2);   // said made: not the case tried
                        const Resultat suite = AssurerJournauxTermines(CheminFichier(c, Fic_Ecritures));
                        remise = suite && suite->message == kDebutMessagesHP2 + kHp2AnnulationMarqueEnAttente;
                        if (suite && !remise && suite->message != kDebutMessagesHP2 + kHp2AnnulationEnAttente)
                            ::_exit(3);
                        retenue = suite.has_value();
                    }
                    // Said failed and let through, or said back: no entry, the
                    // rows in the file, nothing beside it.
                    std::string entrees;
                    if ((!retenue || remise) && (lireFichierEntier(CheminFichier(c, Fic_Ecritures), entrees) || !entrees.empty() ||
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

// Killed once the file has taken its new content, then a data file of the
// group found altered at the next start (a line cut off, two bytes of an
// entry changed). The group was made, since the rename only follows its
// decision on disk, and the file no longer holds its rows: no opening rolls
// it back. The altered file is damage, said naming it at each opening until
// the repair, which undoes the import whole, the file given back the rows
// it held (kept by the journal), and says so naming the file: the year then
// holds none of its entries, and the rows can be imported again.
TEST_F(ImportationExterieure, UnGroupeDontLeFichierAEteRenommeNEstJamaisDefait)
{
    struct Cas {
        const char* nom;
        int fichier;
        std::function<void(std::string&)> abimer;
    };
    const Cas cas[] = {
        {"une ligne coupée", Fic_LignesEcritures,
         [](std::string& o) { o.resize(o.size() - std::size_t(LongueurEnregistrement(Fic_LignesEcritures))); }},
        {"deux octets d'une écriture changés", Fic_Ecritures,
         [](std::string& o) {
             o[o.size() - 20] ^= 0x11;
             o[o.size() - 19] ^= 0x11;
         }},
    };
    FermerFichiers(ctx());
    const InstantaneDossier depart = PrendreInstantane(ctx().CheminDossier);
    const std::size_t deuxEcritures = 2 * std::size_t(LongueurEnregistrement(Fic_Ecritures));
    const std::string ecrituresAvant = lireTexteBrut(CheminFichier(ctx(), Fic_Ecritures));
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        RemettreInstantane(ctx().CheminDossier, depart);
        ecrireTexteBrut(m_chemin, kDeuxGroupes);
        crochets().renomme = false;
        crochetEtapeDisque = tuerApresRenommage;
        ASSERT_TRUE(session([&](Contexte& s) { (void)inclure(s); }, true));
        crochetEtapeDisque = nullptr;
        ASSERT_EQ(lireTexteBrut(m_chemin), kIllisible);
        const fs::path abime = CheminFichier(ctx(), c.fichier);
        std::string octets = lireTexteBrut(abime);
        c.abimer(octets);
        ecrireTexteBrut(abime, octets);

        for (int ouverture = 0; ouverture < 2; ++ouverture) {
            const Resultat r = AnnulerEcrituresInterrompues(ctx());
            ASSERT_TRUE(r) << "ouverture " << ouverture;
            EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2FichierEndommage);
            EXPECT_EQ(r->mots.at(0), abime.filename().string());
            EXPECT_EQ(lireTexteBrut(CheminFichier(ctx(), Fic_Ecritures)).size(), deuxEcritures);
        }
        ctx().AvisEnAttente.clear();
        SuiteCommande suite;
        EXPECT_FALSE(ReparerFichiers(ctx(), suite));
        EXPECT_TRUE(suite.executee);
        EXPECT_TRUE(suite.dommages.empty());
        EXPECT_FALSE(AnnulerEcrituresInterrompues(ctx()));
        EXPECT_EQ(lireTexteBrut(CheminFichier(ctx(), Fic_Ecritures)), ecrituresAvant);
        EXPECT_EQ(lireTexteBrut(m_chemin), kDeuxGroupes);
        EXPECT_FALSE(fs::exists(CheminRemplacement(m_chemin)));
        EXPECT_TRUE(std::any_of(ctx().AvisEnAttente.begin(), ctx().AvisEnAttente.end(), [&](const Erreur& e) {
            return e.message == kDebutMessagesHP2 + kHp2OperationDefaite && e.mots.size() == 2 &&
                   e.mots[1].find(m_chemin.string()) != std::string::npos;
        }));
        ctx().AvisEnAttente.clear();
        FermerFichiers(ctx());
        // The year opens without the import; imported again, its rows are posted once.
        ChargerDossierExemple(ctx());
        EXPECT_TRUE(SoldesEgauxReconstruction(ctx()));
        ASSERT_FALSE(inclure(ctx()));
        EXPECT_EQ(lireTexteBrut(CheminFichier(ctx(), Fic_Ecritures)).size(), ecrituresAvant.size() + deuxEcritures);
        EXPECT_EQ(lireTexteBrut(m_chemin), kIllisible);
        FermerFichiers(ctx());
        if (HasFailure()) return;
    }
}

// The repair that undoes such an import killed before each of its writes
// and flushes (the file given back its rows, its folder flushed, the
// dossier's files put back and flushed, the journal spent, the rebuilds),
// then run again at the next start: the import is undone whole, the file
// holding its rows once, whatever write the kill came at.
TEST_F(ImportationExterieure, UneReparationQuiDefaitUneImportationSeReprendApresUnArret)
{
    FermerFichiers(ctx());
    const std::string ecrituresAvant = lireTexteBrut(CheminFichier(ctx(), Fic_Ecritures));
    ecrireTexteBrut(m_chemin, kDeuxGroupes);
    crochets().renomme = false;
    crochetEtapeDisque = tuerApresRenommage;
    ASSERT_TRUE(session([&](Contexte& s) { (void)inclure(s); }, true));
    crochetEtapeDisque = nullptr;
    const fs::path lignes = CheminFichier(ctx(), Fic_LignesEcritures);
    std::string octets = lireTexteBrut(lignes);
    octets.resize(octets.size() - std::size_t(LongueurEnregistrement(Fic_LignesEcritures)));
    ecrireTexteBrut(lignes, octets);
    const InstantaneDossier abime = PrendreInstantane(ctx().CheminDossier);
    const std::string fichierAbime = lireTexteBrut(m_chemin);
    const auto reparer = [&] {
        SuiteCommande suite;
        (void)ReparerFichiers(ctx(), suite);
        FermerFichiers(ctx());
    };
    // Its writes and flushes, each a point where a kill may stop it.
    const auto ecriture = [](const AppelDisque& a) {
        return a.appel == AppelLecture::Ecriture || a.appel == AppelLecture::Synchro;
    };
    const std::vector<AppelDisque> appels = AppelsDisque(reparer, true);
    const int etapes = int(std::count_if(appels.begin(), appels.end(), ecriture));
    ASSERT_GT(etapes, 2);
    for (int arret = 1; arret <= etapes; ++arret) {
        SCOPED_TRACE(testing::Message() << "tuée avant l'écriture " << arret << " sur " << etapes);
        RemettreInstantane(ctx().CheminDossier, abime);
        ecrireTexteBrut(m_chemin, fichierAbime);
        const pid_t enfant = ::fork();
        ASSERT_GE(enfant, 0);
        if (enfant == 0) {
            int vues = 0;
            const PanneLecture panne([&](const AppelDisque& a) {
                if (ecriture(a) && ++vues == arret) ::raise(SIGKILL);
                return 0;
            });
            reparer();
            ::_exit(0);
        }
        int etat = 0;
        ASSERT_EQ(::waitpid(enfant, &etat, 0), enfant);
        ASSERT_TRUE(WIFSIGNALED(etat) && WTERMSIG(etat) == SIGKILL);
        ctx().AvisEnAttente.clear();
        SuiteCommande suite;
        const Resultat r = ReparerFichiers(ctx(), suite);
        EXPECT_FALSE(r) << r->detail;
        EXPECT_TRUE(suite.dommages.empty());
        EXPECT_FALSE(AnnulerEcrituresInterrompues(ctx()));
        EXPECT_EQ(lireTexteBrut(CheminFichier(ctx(), Fic_Ecritures)), ecrituresAvant);
        EXPECT_EQ(lireTexteBrut(m_chemin), kDeuxGroupes);
        EXPECT_FALSE(fs::exists(CheminRemplacement(m_chemin)));
        FermerFichiers(ctx());
        ChargerDossierExemple(ctx());
        EXPECT_TRUE(SoldesEgauxReconstruction(ctx()));
        FermerFichiers(ctx());
        if (HasFailure()) return;
    }
}

// Killed once the file has taken its new content, then a data file of the
// import found back at its length before it (storage that lost what it said
// flushed), and the file's folder out of reach at the next start. The import
// is never undone on a guess, which would lose its rows from both the entries
// and the file. The entries file cut after the lines that hold the import is
// damage, whatever the file; the lines file cut, first in the import's order,
// is what its roll-back under way would leave, and only the file can tell:
// while it cannot be seen, each opening says so and changes nothing. The
// folder back, the file renamed proves the import made, the cut file is named
// as damaged, and the repair undoes the import whole, the file given back
// its rows.
TEST_F(ImportationExterieure, UnGroupeDontLeFichierEstHorsDAtteinteNEstNiDefaitNiTermine)
{
    FermerFichiers(ctx());
    const InstantaneDossier depart = PrendreInstantane(ctx().CheminDossier);
    const std::pair<int, int> cas[] = {{Fic_Ecritures, kHp2FichierEndommage},
                                       {Fic_LignesEcritures, kHp2ExterieurInvisible}};
    for (const auto& [coupe, message] : cas) {
        SCOPED_TRACE(coupe == Fic_Ecritures ? "écritures coupées" : "lignes coupées");
        RemettreInstantane(ctx().CheminDossier, depart);
        const fs::path fichier = CheminFichier(ctx(), coupe);
        const auto longueurAvant = fs::file_size(fichier);
        ecrireTexteBrut(m_chemin, kDeuxGroupes);
        crochets().renomme = false;
        crochetEtapeDisque = tuerApresRenommage;
        ASSERT_TRUE(session([&](Contexte& s) { (void)inclure(s); }, true));
        crochetEtapeDisque = nullptr;
        ASSERT_EQ(lireTexteBrut(m_chemin), kIllisible);
        ASSERT_GT(fs::file_size(fichier), longueurAvant);
        fs::resize_file(fichier, longueurAvant);
        const InstantaneDossier coupee = PrendreInstantane(ctx().CheminDossier);
        const fs::path ailleurs = m_dehors.string() + "-debranche";
        fs::rename(m_dehors, ailleurs);

        for (int ouverture = 0; ouverture < 2; ++ouverture) {
            const Resultat r = AnnulerEcrituresInterrompues(ctx());
            ASSERT_TRUE(r) << "ouverture " << ouverture;
            EXPECT_EQ(r->message, kDebutMessagesHP2 + message) << r->detail;
            EXPECT_EQ(FichiersDifferents(coupee, PrendreInstantane(ctx().CheminDossier)), std::vector<std::string>{});
        }
        fs::rename(ailleurs, m_dehors);
        const Resultat r = AnnulerEcrituresInterrompues(ctx());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2FichierEndommage);
        EXPECT_EQ(r->mots.at(0), fichier.filename().string());
        SuiteCommande suite;
        EXPECT_FALSE(ReparerFichiers(ctx(), suite));
        EXPECT_TRUE(suite.executee);
        EXPECT_FALSE(AnnulerEcrituresInterrompues(ctx()));
        EXPECT_EQ(lireTexteBrut(m_chemin), kDeuxGroupes);
        ctx().AvisEnAttente.clear();
        FermerFichiers(ctx());
        if (HasFailure()) return;
    }
}

// Killed once the file has taken its new content, the lines file then found
// back at its length before the import (what the import's roll-back under
// way leaves too), and the file deleted by its user since. Without it nothing
// tells a roll-back from damage: each opening says so (naming the file, and
// the repair as the way out) and changes nothing. The repair asks, naming the
// file: No, or no one to ask, leaves the dossier as it is; Yes finishes the
// roll-back, and the year opens without the import.
TEST_F(ImportationExterieure, UnFichierSupprimeLaisseLaReparationTerminerLeRetourEnArriere)
{
    FermerFichiers(ctx());
    const std::string ecrituresAvant = lireTexteBrut(CheminFichier(ctx(), Fic_Ecritures));
    const std::string lignesAvant = lireTexteBrut(CheminFichier(ctx(), Fic_LignesEcritures));
    ecrireTexteBrut(m_chemin, kDeuxGroupes);
    crochets().renomme = false;
    crochetEtapeDisque = tuerApresRenommage;
    ASSERT_TRUE(session([&](Contexte& s) { (void)inclure(s); }, true));
    crochetEtapeDisque = nullptr;
    fs::resize_file(CheminFichier(ctx(), Fic_LignesEcritures), lignesAvant.size());
    fs::remove(m_chemin);
    const InstantaneDossier coupee = PrendreInstantane(ctx().CheminDossier);
    const auto invisible = [&](const Resultat& r) {
        return r && r->message == kDebutMessagesHP2 + kHp2ExterieurInvisible && r->mots.at(0) == m_chemin.string();
    };
    EXPECT_TRUE(invisible(AnnulerEcrituresInterrompues(ctx())));

    std::vector<std::string> demandes;
    for (const bool repondre : {false, true}) {
        for (const bool oui : repondre ? std::vector<bool>{false, true} : std::vector<bool>{false}) {
            SCOPED_TRACE(repondre ? (oui ? "Oui" : "Non") : "sans question");
            QuestionsReparation questions;
            if (repondre)
                questions.defaireSansFichier = [&](const std::string& fichier, const std::string&) {
                    demandes.push_back(fichier);
                    return oui;
                };
            SuiteCommande suite;
            const Resultat r = ReparerFichiers(ctx(), suite, questions);
            if (!oui) {
                EXPECT_TRUE(invisible(r));
                EXPECT_EQ(FichiersDifferents(coupee, PrendreInstantane(ctx().CheminDossier)), std::vector<std::string>{});
                continue;
            }
            EXPECT_FALSE(r) << r->detail;
            EXPECT_EQ(demandes, (std::vector<std::string>{m_chemin.string(), m_chemin.string()}));
        }
    }
    EXPECT_FALSE(AnnulerEcrituresInterrompues(ctx()));
    EXPECT_EQ(lireTexteBrut(CheminFichier(ctx(), Fic_Ecritures)), ecrituresAvant);
    EXPECT_EQ(lireTexteBrut(CheminFichier(ctx(), Fic_LignesEcritures)), lignesAvant);
    EXPECT_FALSE(fs::exists(m_chemin));
    FermerFichiers(ctx());
    ChargerDossierExemple(ctx());
    EXPECT_TRUE(SoldesEgauxReconstruction(ctx()));
}

// Killed at the same point, and the file's folder out of reach at the next
// start (a medium not plugged in): the rename waits, said, the dossier opens
// with its entries, and the file cannot be loaded meanwhile. Once the folder
// is back, the rename is made before the file is read: its rows are posted
// once.
TEST_F(ImportationExterieure, UnDossierAbsentAuDemarrageEstMisAJourASonRetour)
{
    std::vector<Erreur> avis;
    const fs::path ailleurs = laisserEnAttente(&avis);
    EXPECT_TRUE(dit(avis, kHp2ExterieurEnAttente, m_chemin));
    EXPECT_EQ(ctx().NombreEcritures, 2);
    EXPECT_TRUE(dit(rouvrir(), kHp2ExterieurEnAttente, m_chemin)) << "dit à chaque ouverture";
    // The list of renames waiting that cannot be read is said, naming it, and
    // the file is not loaded on a guess; the dossier opens all the same.
    {
        const std::string nom = liste().filename().string();
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, nom, EIO, 1, true));
        const Resultat illisible = inclure(ctx());
        ASSERT_TRUE(illisible);
        EXPECT_EQ(illisible->message, kDebutMessagesHP2 + kHp2ExterieurAttentesIllisibles);
        EXPECT_EQ(illisible->mots, (std::vector<std::string>{m_chemin.string(), nom}));
        const std::vector<Erreur> avis = rouvrir();
        EXPECT_TRUE(std::any_of(avis.begin(), avis.end(), [&](const Erreur& e) {
            return !e.mots.empty() && e.mots[0] == nom;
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

namespace {

// A rename waiting as a list holds it: what its group read of `fichier`, and
// what it leaves in it.
RemplacementExterieur attente(const fs::path& fichier, const std::string& lu, const std::string& reste)
{
    return RemplacementExterieur{fichier.string(), int64_t(lu.size()), EmpreinteOctets(lu), reste};
}

bool ditNumero(const std::vector<Erreur>& avis, int message)
{
    return std::any_of(avis.begin(), avis.end(), [&](const Erreur& e) { return e.message == kDebutMessagesHP2 + message; });
}

} // namespace

// A wait is bound to what its import read, not to a path: the same file met
// by another path (its medium mounted under another name, or a copy of its
// folder while the original is out of reach) is not posted again. Its loading
// makes the waiting rename on it and says so; an inclusion of its rows, loaded
// before, is refused. The wait stays for the original path: a copy's
// original brought back is brought up to date too.
TEST_F(ImportationExterieure, UnFichierAtteintParUnAutreCheminNEstPasPasseDeuxFois)
{
    const fs::path debranche = laisserEnAttente();
    FermerFichiers(ctx());
    const InstantaneDossier enAttente = PrendreInstantane(ctx().CheminDossier);
    const fs::path autre = m_dehors.string() + "-autre";
    const fs::path ailleurs = autre / m_chemin.filename();
    for (const bool copie : {false, true}) {
        SCOPED_TRACE(copie ? "dossier copié" : "support monté sous un autre nom");
        RemettreInstantane(ctx().CheminDossier, enAttente);
        for (const fs::path& d : {m_dehors, debranche, autre}) fs::remove_all(d);
        fs::create_directories(debranche);
        ecrireTexteBrut(debranche / m_chemin.filename(), kDeuxGroupes);
        if (copie) fs::copy(debranche, autre, fs::copy_options::recursive);
        else fs::rename(debranche, autre);
        (void)rouvrir();

        FichierImport lu = LireLignesImport(kDeuxGroupes);
        const SourceImport source{ailleurs, lu.nonChargees};
        const auto refus = InclureLignesImport(ctx(), lu.lignes, nullptr, &source);
        ASSERT_TRUE(refus);
        EXPECT_EQ(refus->messages.at(0).message, kDebutMessagesHP2 + kHp2ExterieurDejaPasse);
        EXPECT_EQ(refus->messages.at(0).mots, (std::vector<std::string>{ailleurs.string(), m_chemin.string()}));

        const Resultat r = inclure(ctx(), ailleurs);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2ExterieurMisAJourIci);
        EXPECT_EQ(r->mots, (std::vector<std::string>{ailleurs.string(), m_chemin.string()}));
        EXPECT_EQ(lireTexteBrut(ailleurs), kIllisible);
        EXPECT_FALSE(fs::exists(CheminRemplacement(ailleurs)));
        EXPECT_FALSE(inclure(ctx(), ailleurs));
        EXPECT_EQ(ctx().NombreEcritures, 2);

        if (copie) fs::rename(debranche, m_dehors);
        EXPECT_EQ(dit(rouvrir(), kHp2ExterieurEnAttente, m_chemin), !copie);
        if (copie) {
            EXPECT_EQ(lireTexteBrut(m_chemin), kIllisible);
        }
        EXPECT_EQ(ctx().NombreEcritures, 2);
        FermerFichiers(ctx());
    }
}

// Another dossier of the program folder never posts the rows that a dossier's
// waiting import already posted: the file is refused there, by its path or by
// another, naming the dossier that waits, and left as it is. Once that
// dossier has made its rename, the file holds nothing more to post.
TEST_F(ImportationExterieure, UnAutreDossierNePassePasLesLignesQuiAttendent)
{
    fs::rename(laisserEnAttente(), m_dehors);
    const fs::path copie = ctx().DossierProgramme / "copie" / m_chemin.filename();
    fs::create_directories(copie.parent_path());
    fs::copy_file(m_chemin, copie);
    FermerFichiers(ctx());

    Contexte autre;
    creerAutreDossier(autre);
    ChargerDossierExemple(autre);
    for (const fs::path& f : {m_chemin, copie}) {
        SCOPED_TRACE(f.string());
        const Resultat r = inclure(autre, f);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2ExterieurAutreDossier);
        EXPECT_EQ(r->mots, (std::vector<std::string>{f.string(), ctx().SuffixeDossier}));
        EXPECT_EQ(lireTexteBrut(f), kDeuxGroupes);
    }
    EXPECT_EQ(autre.NombreEcritures, 0);
    FermerFichiers(autre);

    (void)rouvrir();
    EXPECT_EQ(lireTexteBrut(m_chemin), kIllisible);
    EXPECT_EQ(ctx().NombreEcritures, 2);
    FermerFichiers(ctx());
    ChargerDossierExemple(autre);
    EXPECT_FALSE(inclure(autre, m_chemin));
    EXPECT_EQ(autre.NombreEcritures, 0);
    FermerFichiers(autre);
}

// Another dossier whose waits cannot all be read, or that waits for the
// file's very path, keeps the file out: its list refused by the disk, or cut
// short (compared with the records read, a copy elsewhere would pass); the
// file at its waiting path edited since (rows added); its stopped import
// still in its journal, the dossier not opened since. The file is refused,
// naming that dossier, and left as it is. Opened, that dossier ends its wait,
// saying it when the file was edited, and the rows are posted once.
TEST_F(ImportationExterieure, UnAutreDossierRefuseCeQueSesAttentesPeuventNommer)
{
    crochetEtapeDisque = tuerAuRenommage;
    ASSERT_TRUE(session([&](Contexte& c) { (void)inclure(c); }, true));
    crochetEtapeDisque = nullptr;
    FermerFichiers(ctx());
    const InstantaneDossier arrete = PrendreInstantane(ctx().CheminDossier);
    const fs::path debranche = m_dehors.string() + "-debranche";
    fs::rename(m_dehors, debranche);
    (void)rouvrir();
    fs::rename(debranche, m_dehors);
    FermerFichiers(ctx());
    const InstantaneDossier enAttente = PrendreInstantane(ctx().CheminDossier);
    const std::string entiere = lireTexteBrut(liste());
    ASSERT_FALSE(entiere.empty());
    const fs::path copie = ctx().DossierProgramme / "copie" / m_chemin.filename();
    fs::create_directories(copie.parent_path());
    Contexte autre;
    creerAutreDossier(autre);

    struct Cas {
        const char* nom;
        const InstantaneDossier& etat;
        std::string liste;   // empty: none
        bool illisible;
        std::string fichier;
        fs::path importe;
        int message;
    };
    const Cas cas[] = {
        {"liste illisible", enAttente, entiere, true, kDeuxGroupes, m_chemin, kHp2ExterieurAttentesAutreIllisibles},
        {"liste coupée", enAttente, entiere.substr(0, entiere.size() - 20), false, kDeuxGroupes, copie,
         kHp2ExterieurAttentesAutreEndommagees},
        {"fichier modifié au chemin attendu", enAttente, entiere, false, kDeuxGroupesEtAjout, m_chemin,
         kHp2ExterieurAutreDossier},
        {"importation interrompue, dossier pas rouvert", arrete, "", false, kDeuxGroupes, copie,
         kHp2ExterieurInterrompuAutreDossier},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        RemettreInstantane(ctx().CheminDossier, c.etat);
        if (!c.liste.empty()) ecrireTexteBrut(liste(), c.liste);
        for (const fs::path& f : {m_chemin, copie}) ecrireTexteBrut(f, c.fichier);
        ChargerDossierExemple(autre);
        Resultat r;
        {
            std::optional<PanneLecture> panne;
            if (c.illisible) panne.emplace(EchouerSur(AppelLecture::Lecture, liste().filename().string(), EIO, 1, true));
            r = inclure(autre, c.importe);
        }
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, kDebutMessagesHP2 + c.message);
        EXPECT_EQ(r->mots, (std::vector<std::string>{c.importe.string(), ctx().SuffixeDossier}));
        EXPECT_EQ(lireTexteBrut(c.importe), c.fichier);
        EXPECT_EQ(autre.NombreEcritures, 0);
        if (!c.liste.empty()) {
            EXPECT_EQ(lireTexteBrut(liste()), c.liste);
        }
        FermerFichiers(autre);

        if (!c.liste.empty()) ecrireTexteBrut(liste(), entiere);
        const std::vector<Erreur> avis = rouvrir();
        EXPECT_EQ(ctx().NombreEcritures, 2);
        FermerFichiers(ctx());
        if (c.fichier != kDeuxGroupes) {
            EXPECT_TRUE(dit(avis, kHp2ExterieurModifie, m_chemin));
            continue;
        }
        EXPECT_EQ(lireTexteBrut(m_chemin), kIllisible);
        ChargerDossierExemple(autre);
        EXPECT_FALSE(inclure(autre, m_chemin));
        EXPECT_EQ(autre.NombreEcritures, 0);
        FermerFichiers(autre);
    }
}

// A program folder that cannot be listed whole hides which dossiers wait:
// the file is refused, left as it is, and nothing is posted.
TEST_F(ImportationExterieure, UnDossierDuProgrammeIllisibleRefuseLeFichier)
{
    Resultat r;
    {
        const PanneLecture panne(
            EchouerSur(AppelLecture::Liste, ctx().DossierProgramme.filename().string(), EIO, 1, true));
        r = inclure(ctx());
    }
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2ExterieurDossiersIllisibles);
    EXPECT_EQ(r->mots.at(0), m_chemin.string());
    EXPECT_EQ(lireTexteBrut(m_chemin), kDeuxGroupes);
    EXPECT_EQ(ctx().NombreEcritures, 0);
}

// A copy of a waiting file put in the dossier folder, under its own name or
// over the dossier's entry sheet, is checked as any other file: its loading
// takes out the rows already posted and says so, an inclusion of its rows is
// refused, and they are posted once.
TEST_F(ImportationExterieure, UneCopieDansLeDossierNEstPasPasseeDeuxFois)
{
    (void)laisserEnAttente();
    for (const fs::path& copie : {ctx().CheminDossier / m_chemin.filename(), CheminFeuilleSaisie(ctx())}) {
        SCOPED_TRACE(copie.filename().string());
        ecrireTexteBrut(copie, kDeuxGroupes);
        FichierImport lu = LireLignesImport(kDeuxGroupes);
        const SourceImport source{copie, lu.nonChargees};
        const auto refus = InclureLignesImport(ctx(), lu.lignes, nullptr, &source);
        ASSERT_TRUE(refus);
        EXPECT_EQ(refus->messages.at(0).message, kDebutMessagesHP2 + kHp2ExterieurDejaPasse);
        EXPECT_EQ(lireTexteBrut(copie), kDeuxGroupes);

        const Resultat r = inclure(ctx(), copie);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2ExterieurMisAJourIci);
        EXPECT_EQ(lireTexteBrut(copie), kIllisible);
        EXPECT_FALSE(inclure(ctx(), copie));
        EXPECT_EQ(ctx().NombreEcritures, 2);
    }
}

// The list of waits that cannot be read is no damaged list: at the repair
// (which stops on it), or at an opening where a stopped import's rename must
// join it, it is said, naming it, left as it is and never set aside; the stopped group's journal
// stays made, the dossier closed, so that its rename joins the list at the
// next opening. Once the disk answers and the media are back, every wait is
// finished and the rows of each file are posted once.
TEST_F(ImportationExterieure, UneListeDAttentesIllisibleEstLaisseeTelleQuelle)
{
    // banque.txt waits, its rows posted (2 entries), its medium away.
    const fs::path debranche = laisserEnAttente();
    const std::string nom = liste().filename().string();
    const std::string octets = lireTexteBrut(liste());
    const auto constaterIntacte = [&] {
        EXPECT_EQ(lireTexteBrut(liste()), octets);
        EXPECT_FALSE(fs::exists(liste().string() + ".endommage"));
    };
    {
        SuiteCommande suite;
        ctx().AvisEnAttente.clear();
        Resultat r;
        {
            const PanneLecture panne(EchouerSur(AppelLecture::Lecture, nom, EIO, 1, true));
            r = ReparerFichiers(ctx(), suite);
        }
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2AttentesIllisiblesReparation);
        EXPECT_EQ(r->mots.at(0), nom);
        const std::vector<Erreur> avis = std::exchange(ctx().AvisEnAttente, {});
        EXPECT_FALSE(ditNumero(avis, kHp2AttentesMisesDeCote));
        EXPECT_FALSE(ditNumero(avis, kHp2AttentesMisesDeCoteEnPartie));
        constaterIntacte();
    }

    // caisse.txt: a second import stopped before its rename, its medium away too.
    const fs::path caisse = ctx().DossierProgramme / "caisse" / "caisse.txt";
    fs::create_directories(caisse.parent_path());
    ecrireTexteBrut(caisse, kAjout);
    crochets().fichier = caisse;
    crochetEtapeDisque = tuerAuRenommage;
    ASSERT_TRUE(session([&](Contexte& c) { (void)inclure(c, caisse); }, true));
    crochetEtapeDisque = nullptr;
    const fs::path caisseDebranchee = caisse.parent_path().string() + "-debranche";
    fs::rename(caisse.parent_path(), caisseDebranchee);
    const std::string journal = lireTexteBrut(CheminJournalAnnulation(ctx()));
    {
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, nom, EIO, 1, true));
        const Resultat r = AnnulerEcrituresInterrompues(ctx());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2AttentesNonNotees);
        EXPECT_EQ(r->mots.at(0), nom);
    }
    constaterIntacte();
    EXPECT_EQ(lireTexteBrut(CheminJournalAnnulation(ctx())), journal);

    const std::vector<Erreur> avis = rouvrir();
    EXPECT_EQ(ctx().NombreEcritures, 3);
    ASSERT_TRUE(ditNumero(avis, kHp2ExterieursEnAttente));
    for (const fs::path& f : {m_chemin, caisse})
        EXPECT_NE(avis.front().mots.at(0).find(f.string()), std::string::npos) << f;
    fs::rename(debranche, m_dehors);
    fs::rename(caisseDebranchee, caisse.parent_path());
    EXPECT_TRUE(rouvrir().empty());
    EXPECT_EQ(lireTexteBrut(m_chemin), kIllisible);
    EXPECT_EQ(lireTexteBrut(caisse), "");
    ASSERT_FALSE(inclure(ctx()));
    ASSERT_FALSE(inclure(ctx(), caisse));
    EXPECT_EQ(ctx().NombreEcritures, 3);
}

// The list of waits found damaged or cut to nothing when a stop's rename
// must join it: set aside, never deleted, made again with that rename, and
// said; the dossier opens with its entries, and the rename waits as any other.
TEST_F(ImportationExterieure, UneListeDAttentesEndommageeNeFermePasLeDossier)
{
    crochetEtapeDisque = tuerAuRenommage;
    ASSERT_TRUE(session([&](Contexte& c) { (void)inclure(c); }, true));
    crochetEtapeDisque = nullptr;
    fs::rename(m_dehors, m_dehors.string() + "-debranche");
    FermerFichiers(ctx());
    const InstantaneDossier arrete = PrendreInstantane(ctx().CheminDossier);
    for (const std::string octets : {"", "TVBEXTAT griffonné"}) {
        SCOPED_TRACE(octets);
        RemettreInstantane(ctx().CheminDossier, arrete);
        ecrireTexteBrut(liste(), octets);
        const std::vector<Erreur> avis = rouvrir();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(ctx().NombreEcritures, 2);
        // Nothing of its waits could be read: they are not said to be none.
        EXPECT_TRUE(ditNumero(avis, kHp2AttentesMisesDeCoteEnPartie));
        EXPECT_EQ(lireTexteBrut(liste().string() + ".endommage"), octets);
        EXPECT_TRUE(dit(rouvrir(), kHp2ExterieurEnAttente, m_chemin));
        FermerFichiers(ctx());
    }
}

// A damaged list of waits is said at each opening and keeps out only the
// files it may name: by their path or by what their import read (a copy
// elsewhere), or every file when it may name any (cut, emptied, or one of its
// records not to be trusted: its path or what its import read may be other
// than its bytes say). The repair sets it aside and makes it again with the
// waits whose own checksum holds, naming the files whose wait is lost; every
// file can then be imported.
TEST_F(ImportationExterieure, UneListeDAttentesEndommageeNeBloqueQueSesFichiersJusquALaReparation)
{
    const fs::path caisse = m_dehors / "caisse.txt";
    const fs::path releve = m_dehors / "releve.txt";
    const fs::path copie = m_dehors / "copie.txt";
    const RemplacementExterieur a = attente(m_chemin, kDeuxGroupes, kIllisible);
    const RemplacementExterieur b = attente(caisse, kIllisibleEtAjout, kIllisible);
    ASSERT_FALSE(EcrireRemplacementsEnAttente(liste(), {a, b}));
    const std::string entiere = lireTexteBrut(liste());
    FermerFichiers(ctx());
    const InstantaneDossier depart = PrendreInstantane(ctx().CheminDossier);
    // The first byte of what a's import read (its checksum), of a's new
    // content; a few bytes into b's.
    const std::size_t empreinteA = 16 + 2 + a.chemin.size() + 8;
    const std::size_t dansA = empreinteA + 8 + 4;
    const std::size_t dansB = entiere.size() - 8 - 8 - 3;
    const auto griffonner = [&](std::size_t i) {
        return [&entiere, i] { std::string o = entiere; o[i] ^= 0x20; return o; };
    };
    // The repair keeps b, whose file is not found, waiting; it keeps a and
    // makes its rename at once, or loses it, naming its file.
    struct Cas {
        const char* nom;
        std::function<std::string()> abimer;
        bool toutRefuse;   // a list that may name any file
        int misDeCote;
        std::vector<std::string> gardees;
        bool aGardee;
        std::string perdues;
    };
    const Cas cas[] = {
        {"somme de la liste griffonnée", griffonner(entiere.size() - 1), false, kHp2AttentesMisesDeCote, {b.chemin},
         true, "aucun"},
        {"contenu griffonné", griffonner(dansA), true, kHp2AttentesMisesDeCote, {b.chemin}, false,
         "« " + a.chemin + " »"},
        {"empreinte griffonnée", griffonner(empreinteA), true, kHp2AttentesMisesDeCote, {b.chemin}, false,
         "« " + a.chemin + " »"},
        {"coupée", [&] { return entiere.substr(0, dansB); }, true, kHp2AttentesMisesDeCoteEnPartie, {}, true, "aucun"},
        {"vide", [] { return std::string(); }, true, kHp2AttentesMisesDeCoteEnPartie, {}, false, "aucun"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        RemettreInstantane(ctx().CheminDossier, depart);
        ecrireTexteBrut(m_chemin, kDeuxGroupes);
        ecrireTexteBrut(copie, kDeuxGroupes);
        ecrireTexteBrut(releve, kAjout);
        ecrireTexteBrut(liste(), c.abimer());
        const std::vector<Erreur> ouverture = rouvrir();
        EXPECT_TRUE(std::any_of(ouverture.begin(), ouverture.end(), [&](const Erreur& e) {
            return e.message == kDebutMessagesHP2 + kHp2AttentesEndommagees && e.mots.at(0) == liste().filename();
        }));
        for (const fs::path& f : {m_chemin, copie}) {
            const Resultat r = inclure(ctx(), f);
            ASSERT_TRUE(r) << f;
            EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2ExterieurAttentesEndommagees);
            EXPECT_EQ(r->mots, (std::vector<std::string>{f.string(), liste().filename().string()}));
            EXPECT_EQ(lireTexteBrut(f), kDeuxGroupes);
        }
        EXPECT_EQ(inclure(ctx(), releve).has_value(), c.toutRefuse);
        EXPECT_EQ(ctx().NombreEcritures, c.toutRefuse ? 0 : 1);

        // The list cannot take its new content, nor be renamed back: it is
        // left whole where it was, with no copy aside.
        if (!c.gardees.empty()) {
            static fs::path refusee;
            refusee = liste();
            const fs::path nouvelle = CheminTemporaireAtomique(liste());
            crochetEtapeDisque = [](EtapeDisque e, const fs::path&, const fs::path& cible) {
                return e == EtapeDisque::Renommage && cible.filename() == refusee.filename() ? EIO : 0;
            };
            {
                const PanneLecture panne([&](const AppelDisque& a) {
                    return a.appel == AppelLecture::Ecriture && a.chemin.filename() == nouvelle.filename() ? ENOSPC : 0;
                });
                SuiteCommande refus;
                ctx().AvisEnAttente.clear();
                // The repair stops on the list it could not make again, naming it.
                const Resultat r = ReparerFichiers(ctx(), refus);
                EXPECT_TRUE(r && r->detail.find(liste().filename().string()) != std::string::npos)
                    << (r ? r->detail : "aucun échec");
            }
            crochetEtapeDisque = nullptr;
            ctx().AvisEnAttente.clear();
            EXPECT_EQ(lireTexteBrut(liste()), c.abimer());
            EXPECT_FALSE(fs::exists(liste().string() + ".endommage"));
        }

        SuiteCommande suite;
        ctx().AvisEnAttente.clear();
        ASSERT_FALSE(ReparerFichiers(ctx(), suite));
        const std::vector<Erreur> avis = std::exchange(ctx().AvisEnAttente, {});
        const auto misDeCote = std::find_if(avis.begin(), avis.end(), [](const Erreur& e) {
            return e.message == kDebutMessagesHP2 + kHp2AttentesMisesDeCote ||
                   e.message == kDebutMessagesHP2 + kHp2AttentesMisesDeCoteEnPartie;
        });
        ASSERT_NE(misDeCote, avis.end());
        EXPECT_EQ(misDeCote->message, kDebutMessagesHP2 + c.misDeCote);
        EXPECT_EQ(misDeCote->mots, (std::vector<std::string>{liste().filename().string() + ".endommage", c.perdues}));
        EXPECT_EQ(lireTexteBrut(liste().string() + ".endommage"), c.abimer());
        ListeAttentes refaite;
        ASSERT_FALSE(LireListeAttentes(liste(), refaite));
        EXPECT_NE(refaite.etat, ListeAttentes::Etat::Endommagee);
        std::vector<std::string> gardees;
        for (const RemplacementExterieur& e : refaite.remplacements) gardees.push_back(e.chemin);
        EXPECT_EQ(gardees, c.gardees);
        EXPECT_EQ(lireTexteBrut(m_chemin), c.aGardee ? kIllisible : kDeuxGroupes);
        if (c.toutRefuse) {
            EXPECT_FALSE(inclure(ctx(), releve));
            EXPECT_EQ(ctx().NombreEcritures, 1);
        }
        FermerFichiers(ctx());
    }
}

// Many files waiting are said in one notice at each opening, not one box a
// file. The repair asks, in one question, about those not found (deleted, or
// on a medium not plugged in: the user knows which); the answer ends their
// waits, their rows staying posted. A file still there but out of reach
// keeps its wait.
TEST_F(ImportationExterieure, LesFichiersEnAttenteSontDitsEnUnAvisEtLesIntrouvablesCessentSurDemande)
{
    std::vector<RemplacementExterieur> attentes;
    for (int i = 0; i < 40; ++i) {
        // Half in a folder still there, the other half in one that is gone.
        const fs::path dossier = i % 2 ? m_dehors : m_dehors / "supprime";
        attentes.push_back(attente(dossier / ("releve" + std::to_string(i) + ".txt"), kDeuxGroupes, kIllisible));
    }
    attentes.push_back(attente(m_chemin, kDeuxGroupes, kIllisible));
    ASSERT_FALSE(EcrireRemplacementsEnAttente(liste(), attentes));
    std::optional<PanneLecture> horsDAtteinte;
    horsDAtteinte.emplace(EchouerSur(AppelLecture::Lecture, "importations/banque.txt", EIO, 1, true));

    const std::vector<Erreur> ouverture = rouvrir();
    ASSERT_EQ(ouverture.size(), 1u);
    EXPECT_EQ(ouverture[0].message, kDebutMessagesHP2 + kHp2ExterieursEnAttente);
    for (const RemplacementExterieur& e : attentes) EXPECT_NE(ouverture[0].mots.at(0).find(e.chemin), std::string::npos);

    SuiteCommande suite;
    ASSERT_FALSE(ReparerFichiers(ctx(), suite));
    const std::vector<Erreur> reparation = std::exchange(ctx().AvisEnAttente, {});
    ASSERT_EQ(reparation.size(), 2u);
    EXPECT_TRUE(dit(reparation, kHp2ExterieurEnAttente, m_chemin));
    const Erreur& question = reparation[1];
    EXPECT_EQ(question.message, kDebutMessagesHP2 + kHp2ExterieursIntrouvables);
    for (std::size_t i = 0; i < 40; ++i) EXPECT_NE(question.mots.at(0).find(attentes[i].chemin), std::string::npos);
    EXPECT_EQ(question.mots.at(0).find(m_chemin.string()), std::string::npos);

    std::vector<Erreur> avis;
    ASSERT_FALSE(CesserAttentesIntrouvables(ctx(), avis));
    EXPECT_TRUE(avis.empty());
    ListeAttentes reste;
    ASSERT_FALSE(LireListeAttentes(liste(), reste));
    ASSERT_EQ(reste.remplacements.size(), 1u);
    EXPECT_EQ(reste.remplacements[0].chemin, m_chemin.string());
    const std::vector<Erreur> ensuite = rouvrir();
    ASSERT_EQ(ensuite.size(), 1u);
    EXPECT_TRUE(dit(ensuite, kHp2ExterieurEnAttente, m_chemin));
    horsDAtteinte.reset();
    EXPECT_EQ(lireTexteBrut(m_chemin), kDeuxGroupes);
}
