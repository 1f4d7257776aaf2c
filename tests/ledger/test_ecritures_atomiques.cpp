// Postings survive a crash whole: stopped after any of their data writes,
// or killed at a random moment, the year loads again exactly as it was
// before the interrupted posting, or with the posting whole.
#include "common/dates.h"
#include "ledger/comptabilisation.h"
#include "ledger/ecriture_modif.h"
#include "ledger/exercice.h"
#include "ledger/groupe_endommage.h"
#include "ledger/index_ecritures.h"
#include "ledger/reparation.h"
#include "ledger/soldes.h"
#include "ledger/soldes_dossier.h"
#include "ledger/soldes_exercice.h"
#include "shell/demarrage.h"
#include "storage/dossier.h"
#include "storage/duplication.h"
#include "storage/journal_annulation.h"
#include "storage/registre.h"
#include "storage/sauvegarde.h"
#include "storage/transaction_fichiers.h"
#include "support/dossier_exemple.h"
#include "support/exercices_exemple.h"
#include "support/instantane_dossier.h"
#include "support/panne_lecture.h"
#include "storage/enr_libelle_standard.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace exemple;
namespace fs = std::filesystem;

namespace {

struct Interruption {};

constexpr int kFichiersAnnee[] = {Fic_Ecritures, Fic_LignesEcritures, Fic_IndexEcritures, Fic_SoldesGeneraux,
                                  Fic_SoldesAnalytiques, Fic_Journaux};

// The bytes of the year's files and of the journals, as on disk.
std::vector<std::string> octetsAnnee(const Contexte& ctx)
{
    std::vector<std::string> v;
    for (const int n : kFichiersAnnee) {
        std::string octets;
        EXPECT_FALSE(lireFichierEntier(CheminFichier(ctx, n), octets));
        v.push_back(std::move(octets));
    }
    return v;
}

EcritureAPasser nouvelle(const Contexte& ctx, const std::string& date, const std::string& piece,
                         std::vector<Enr_LigneEcriture> lignes)
{
    EcritureAPasser e;
    e.entete.Date = date;
    e.entete.Periode = PeriodeExercice(ctx, date);
    e.entete.Journal = kVT;
    e.entete.Piece = piece;
    e.entete.Libelle = "Vente";
    e.entete.Valide = "0";
    e.lignes = std::move(lignes);
    e.suivreCompteurPiece = true;
    return e;
}

EcritureAPasser existante(const Contexte& ctx, int32_t n, std::vector<Enr_LigneEcriture> lignes)
{
    EcritureAPasser e;
    e.numero = n;
    EXPECT_FALSE(ctx.fichier(Fic_Ecritures).lire(n, e.entete));
    e.entete.Date = "28/02/05";
    e.entete.Periode = PeriodeExercice(ctx, e.entete.Date);
    e.lignes = std::move(lignes);
    return e;
}

// A year of a few entries, some lettered and analytic, one with a blank line left.
void remplir(Contexte& ctx)
{
    AjouterEcritureExemple(ctx, "15/03/05", kHA, "HA0001", "Achat",
                           {LigneExemple(kFournisseurs, 0, 100), LigneExemple(kAchats, 60, 0, 1, 1),
                            LigneExemple(kAchats, 40, 0, 2, 2)});
    AjouterEcritureExemple(ctx, "02/03/05", kOD, "OD0001", "Divers",
                           {LigneExemple(kAchats, 10, 0), LigneExemple(kFournisseurs, 0, 10)});
    AjouterEcritureExemple(ctx, "01/01/05", kBQ, "BQ0001", "Lettrée",
                           {LigneExemple(kClients, 0, 7.5, 1, 3, "B  "), LigneExemple(kBanque, 7.5, 0, 1)});
    AjouterEcritureExemple(ctx, "20/04/05", kVT, "VT0003", "Vente",
                           {LigneExemple(kClients, 12.3, 0, 2), LigneExemple(kPrestations, 0, 12.3, 2, 1)});
    int16_t faire = 1;
    ASSERT_FALSE(IndexerEcritures(ctx, faire, kModeRetrier));
}

// Refuses the undo journal's writes once a data file of the dossier was
// flushed: the spent mark of a group whose data writes are all made.
RegleLecture MarqueRefusee(const Contexte& ctx)
{
    const std::string journal = CheminJournalAnnulation(ctx).lexically_normal().string();
    const fs::path dossier = ctx.CheminDossier.lexically_normal();
    auto donneesSynchronisees = std::make_shared<bool>(false);
    return [=](const AppelDisque& a) {
        const fs::path chemin = a.chemin.lexically_normal();
        if (a.appel == AppelLecture::Synchro && chemin.string() != journal && chemin.parent_path() == dossier)
            *donneesSynchronisees = true;
        return a.appel == AppelLecture::Ecriture && chemin.string() == journal && *donneesSynchronisees ? EIO : 0;
    };
}

using Operation = std::function<Resultat(Contexte&)>;

// Waits for a child process of a trial and checks how it ended: killed, or
// gone through its whole course (exit 0; another code says where it failed).
void attendreEnfant(pid_t enfant, bool tue)
{
    int etat = 0;
    ASSERT_EQ(::waitpid(enfant, &etat, 0), enfant);
    if (tue) {
        ASSERT_TRUE(WIFSIGNALED(etat) && WTERMSIG(etat) == SIGKILL) << WEXITSTATUS(etat);
    } else {
        ASSERT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 0) << WEXITSTATUS(etat);
    }
}

class EcrituresAtomiques : public DossierExemple {
protected:
    void TearDown() override
    {
        DefinirPointInterruptionEcritures({});
        DossierExemple::TearDown();
    }

    // The year loaded again in a fresh session, as after a restart.
    std::unique_ptr<Contexte> recharger()
    {
        auto session = std::make_unique<Contexte>();
        session->DossierProgramme = ctx().DossierProgramme;
        session->DossierDocuments = ctx().DossierDocuments;
        preparerDossier(*session, ctx().SuffixeDossier);
        ChargerDossierExemple(*session);
        return session;
    }

    // After a trial that left a posting undone: the next start finds the year
    // as it was before (balances agreeing with their lines, no journal left
    // to roll back); keyed again, the posting is made, once.
    void verifierAbsentePuisPasseeUneFois(const Operation& passer, int16_t ecritures,
                                          const std::vector<std::string>& avant)
    {
        std::unique_ptr<Contexte> apres = recharger();
        EXPECT_EQ(apres->NombreEcritures, ecritures);
        EXPECT_EQ(octetsAnnee(*apres), avant);
        EXPECT_TRUE(SoldesEgauxReconstruction(*apres));
        EXPECT_FALSE(JournalAnnulationEnAttente(CheminJournalAnnulation(*apres)));
        ASSERT_FALSE(passer(*apres));
        apres.reset();
        apres = recharger();
        EXPECT_EQ(apres->NombreEcritures, ecritures + 1);
        EXPECT_TRUE(SoldesEgauxReconstruction(*apres));
    }

    // Runs `operation` stopped after its first, second ... data write until
    // it runs to its end; after each stop the year, loaded again, must hold
    // exactly the bytes it held before, or, stopped after the group's
    // decision only, the posting whole (then the folder is put back for the next
    // run). Returns the number of writes.
    int interrompreApresChaqueEcriture(const Operation& operation)
    {
        const std::vector<std::string> avant = octetsAnnee(ctx());
        const fs::path dossier = ctx().CheminDossier;
        const fs::path copie = dossier.string() + ".copie";
        fs::remove_all(copie);
        fs::copy(dossier, copie, fs::copy_options::recursive);
        int garde = 0;
        for (int arret = 1; arret < 200; ++arret) {
            SCOPED_TRACE(testing::Message() << "arrêt après l'écriture " << arret);
            std::unique_ptr<Contexte> session = recharger();
            DefinirPointInterruptionEcritures([arret](int e) {
                if (e == arret) throw Interruption{};
            });
            bool interrompu = false;
            try {
                const Resultat r = operation(*session);
                EXPECT_FALSE(r) << (r ? r->detail : "");
            } catch (const Interruption&) {
                interrompu = true;
            }
            DefinirPointInterruptionEcritures({});
            if (!interrompu) {
                // Whole, and the journal gone.
                EXPECT_NE(octetsAnnee(*session), avant);
                EXPECT_FALSE(JournalAnnulationEnAttente(CheminJournalAnnulation(*session)));
                if (garde) {
                    EXPECT_EQ(garde, arret - 1) << "posting kept before its last write";
                }
                return arret - 1;
            }
            // Live until the group's decision is on disk.
            const bool vivant = JournalAnnulationEnAttente(CheminJournalAnnulation(*session));
            const std::vector<std::string> ecrit = octetsAnnee(*session);
            session.reset();
            std::unique_ptr<Contexte> apres = recharger();
            EXPECT_FALSE(JournalAnnulationEnAttente(CheminJournalAnnulation(*apres)));
            const std::vector<std::string> trouve = octetsAnnee(*apres);
            if (trouve != avant && !garde) {
                // Stopped after its decision: the posting is kept whole.
                EXPECT_FALSE(vivant);
                EXPECT_EQ(trouve, ecrit);
                garde = arret;
                apres.reset();
                for (const auto& e : fs::directory_iterator(dossier))
                    if (!fs::exists(copie / e.path().filename())) fs::remove_all(e.path());
                fs::copy(copie, dossier, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
                continue;
            }
            for (std::size_t k = 0; k < trouve.size(); ++k)
                EXPECT_EQ(trouve[k], avant[k]) << "fichier " << kFichiersAnnee[k];
            if (HasFailure()) return -1;
        }
        ADD_FAILURE() << "l'opération ne se termine pas";
        return -1;
    }
};

} // namespace

TEST_F(EcrituresAtomiques, ChaqueGenreDeComptabilisationInterrompueSAnnule)
{
    remplir(ctx());
    struct Cas {
        const char* nom;
        Operation operation;
    };
    const Cas cas[] = {
        {"nouvelle écriture", [](Contexte& c) {
             return PasserEcriture(c, nouvelle(c, "05/05/05", "VT0004",
                                               {LigneExemple(kClients, 50, 0, 1, 2, "C  "),
                                                LigneExemple(kPrestations, 0, 50, 1, 1)}),
                                   TriIndex::Immediat);
         }},
        {"modification réécrite en place", [](Contexte& c) {
             return PasserEcriture(c, existante(c, 1, {LigneExemple(kFournisseurs, 0, 80),
                                                       LigneExemple(kAchats, 80, 0, 2, 1)}),
                                   TriIndex::Immediat);
         }},
        {"modification ajoutée en fin", [](Contexte& c) {
             return PasserEcriture(c, existante(c, 2, {LigneExemple(kAchats, 5, 0), LigneExemple(kAchats, 5, 0, 2),
                                                       LigneExemple(kFournisseurs, 0, 10, 1, 3)}),
                                   TriIndex::Differe);
         }},
        {"suppression et compactage", [](Contexte& c) { return SupprimerEcriture(c, 1); }},
        {"lot d'écritures générées", [](Contexte& c) {
             std::vector<EcritureAPasser> lot;
             for (int k = 0; k < 3; ++k)
                 lot.push_back(nouvelle(c, "0" + std::to_string(k + 1) + "/06/05", "VT000" + std::to_string(5 + k),
                                        {LigneExemple(kBanque, 1.5 + k, 0, 1 + k % 2),
                                         LigneExemple(kPrestations, 0, 1.5 + k, 1 + k % 2, 1 + k)}));
             return PasserEcrituresGroupees(c, lot, kModeRetrier);
         }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const int ecritures = interrompreApresChaqueEcriture(c.operation);
        EXPECT_GT(ecritures, 2);
        if (HasFailure()) return;
    }
}

// The entries of the date index, by their date offsets, in its order.
std::vector<int16_t> decalagesDansLOrdre(const Contexte& ctx)
{
    std::string index;
    EXPECT_FALSE(lireFichierEntier(CheminFichier(ctx, Fic_IndexEcritures), index));
    const auto i16 = [&](std::size_t rang) {
        return codec::lireEntier<int16_t>(reinterpret_cast<const uint8_t*>(index.data()) + 2 * rang);
    };
    std::vector<int16_t> v;
    for (int k = 1; k <= ctx.NombreEcritures; ++k) v.push_back(i16(std::size_t(2 * i16(std::size_t(2 * k - 2)) - 1)));
    return v;
}

// The entry window re-sorts the date index only when it is left: a kill
// during a later posting, once that posting is rolled back, or a kill before
// the window was left, leaves the earlier postings unsorted; the year loaded
// again finds its index in date order.
TEST_F(EcrituresAtomiques, UnIndexLaisseEnDesordreParUnArretEstRetrieAuChargement)
{
    remplir(ctx());
    for (const bool tue : {true, false}) {
        SCOPED_TRACE(tue ? "arrêt pendant une saisie" : "arrêt entre deux saisies");
        std::unique_ptr<Contexte> session = recharger();
        // An entry dated before most others, posted last: the index is out of order.
        ASSERT_FALSE(PasserEcriture(*session, nouvelle(*session, "02/01/05", "VT0009",
                                                       {LigneExemple(kBanque, 3, 0), LigneExemple(kPrestations, 0, 3)}),
                                    TriIndex::Differe));
        const std::vector<int16_t> desordre = decalagesDansLOrdre(*session);
        ASSERT_FALSE(std::is_sorted(desordre.begin(), desordre.end()));
        const int16_t ecritures = session->NombreEcritures;
        if (tue) {
            DefinirPointInterruptionEcritures([](int e) {
                if (e == 2) throw Interruption{};
            });
            EXPECT_THROW((void)PasserEcriture(*session, nouvelle(*session, "03/05/05", "VT0010",
                                                                 {LigneExemple(kBanque, 4, 0),
                                                                  LigneExemple(kPrestations, 0, 4)}),
                                              TriIndex::Differe),
                         Interruption);
            DefinirPointInterruptionEcritures({});
            EXPECT_TRUE(JournalAnnulationEnAttente(CheminJournalAnnulation(*session)));
        }
        session.reset();
        std::unique_ptr<Contexte> apres = recharger();
        EXPECT_EQ(apres->NombreEcritures, ecritures);
        const std::vector<int16_t> ordre = decalagesDansLOrdre(*apres);
        EXPECT_TRUE(std::is_sorted(ordre.begin(), ordre.end()));
        EXPECT_EQ(ordre.size(), desordre.size());
    }
}

TEST_F(EcrituresAtomiques, UneComptabilisationRefuseeNeLaisseRien)
{
    remplir(ctx());
    const std::vector<std::string> avant = octetsAnnee(ctx());
    const int16_t ecritures = ctx().NombreEcritures;
    const int16_t compteur = ctx().TableJournaux[kVT].DernierePiece;
    // The second entry of the batch names an entry that does not exist: the
    // first, already posted in memory with its piece counter, goes with it.
    std::vector<EcritureAPasser> lot{nouvelle(ctx(), "05/05/05", "VT0004", {LigneExemple(kBanque, 1, 0)}),
                                     existante(ctx(), 99, {})};
    EXPECT_TRUE(PasserEcrituresGroupees(ctx(), lot, kModeRetrier));
    EXPECT_EQ(octetsAnnee(ctx()), avant);
    EXPECT_EQ(ctx().NombreEcritures, ecritures);
    EXPECT_EQ(ctx().TableJournaux[kVT].DernierePiece, compteur);
    EXPECT_FALSE(JournalAnnulationEnAttente(CheminJournalAnnulation(ctx())));
}

// A posting said failed is absent at the next start too, whatever of it
// landed: its data all written and flushed but its group's decision refused,
// or its data written but not flushed and its undo refused as well (message
// 1231 promises that reopening puts the files back), or its decision written
// but not flushed and the write that takes it back refused too (the disk may
// then read it as made: the undo acts on the journal the program wrote). In
// the same session it is absent, or held waiting: nothing more is written
// (1231). The first session runs in a child process, ended by a kill or left
// as the program leaves; the year loaded again holds it as before, and the
// posting keyed again is made once.
TEST_F(EcrituresAtomiques, UneComptabilisationDiteEchoueeEstAbsenteAuDemarrageSuivant)
{
    remplir(ctx());
    const std::vector<std::string> avant = octetsAnnee(ctx());
    const int16_t ecritures = ctx().NombreEcritures;
    FermerFichiers(ctx());
    const InstantaneDossier depart = PrendreInstantane(ctx().CheminDossier);
    const auto passer = [](Contexte& c) {
        return PasserEcriture(c, nouvelle(c, "05/05/05", "VT0004",
                                          {LigneExemple(kBanque, 50, 0), LigneExemple(kPrestations, 0, 50)}),
                              TriIndex::Immediat);
    };
    // Once a data file's flush is asked, that flush and every write after it refused.
    const auto synchroEtRetourRefuses = [&](const Contexte& c) -> RegleLecture {
        const fs::path dossier = c.CheminDossier.lexically_normal();
        const std::string journal = CheminJournalAnnulation(c).lexically_normal().string();
        auto refus = std::make_shared<bool>(false);
        return [=](const AppelDisque& a) {
            const fs::path chemin = a.chemin.lexically_normal();
            if (chemin.parent_path() != dossier) return 0;
            if (a.appel == AppelLecture::Synchro && chemin.string() != journal) *refus = true;
            return *refus && (a.appel == AppelLecture::Synchro || a.appel == AppelLecture::Ecriture) ? EIO : 0;
        };
    };
    const auto decision = [](int retraits, bool donnees) {
        return [=](const Contexte& c) { return RefuserDecision(CheminJournalAnnulation(c), retraits, donnees); };
    };
    const std::vector<std::pair<const char*, std::function<RegleLecture(const Contexte&)>>> pannes = {
        {"décision refusée", [](const Contexte& c) { return MarqueRefusee(c); }},
        {"synchronisation et retour en arrière refusés", synchroEtRetourRefuses},
        {"décision non synchronisée et son retrait refusé", decision(1, false)},
        {"décision non synchronisée et journal refusé ensuite", decision(-1, false)},
        {"décision non synchronisée, son retrait et le retour en arrière refusés", decision(1, true)},
    };
    // The year's files as the disk holds them now, read plainly.
    const auto commeAvant = [&](const Contexte& c) {
        for (std::size_t k = 0; k < std::size(kFichiersAnnee); ++k) {
            std::string octets;
            if (lireFichierEntier(CheminFichier(c, kFichiersAnnee[k]), octets) || octets != avant[k]) return false;
        }
        return true;
    };
    for (const auto& [nom, panne] : pannes)
        for (const bool tue : {true, false}) {
            SCOPED_TRACE(testing::Message() << nom << (tue ? ", programme tué" : ", programme quitté"));
            const pid_t enfant = ::fork();
            ASSERT_GE(enfant, 0);
            if (enfant == 0) {
                std::unique_ptr<Contexte> session = recharger();
                bool retenue = false;
                bool remise = false;
                {
                    PanneLecture p(panne(*session));
                    if (!passer(*session)) ::_exit(2);   // said made: not the case tried
                    // What any write outside a group asks first: refused while
                    // the undo waits, never let through over a posting left;
                    // said back as before only once the files are.
                    const Resultat suite = AssurerJournauxTermines(CheminFichier(*session, Fic_Ecritures));
                    remise = suite && suite->message == kDebutMessagesHP2 + kHp2AnnulationMarqueEnAttente;
                    if (suite && !remise && suite->message != kDebutMessagesHP2 + kHp2AnnulationEnAttente) ::_exit(3);
                    retenue = suite.has_value();
                }
                if ((!retenue || remise) && !commeAvant(*session)) ::_exit(4);   // said failed or back, and there
                if (tue) ::raise(SIGKILL);
                session.reset();
                ::_exit(0);
            }
            ASSERT_NO_FATAL_FAILURE(attendreEnfant(enfant, tue));
            verifierAbsentePuisPasseeUneFois(passer, ecritures, avant);
            // Back as before for the next case.
            RemettreInstantane(ctx().CheminDossier, depart);
            if (HasFailure()) return;
        }
}

// Its decision written but not flushed, then the journal refused and every
// data write but the cuts (a disk that fills up): the undo, held (1231), cuts
// the lines back but cannot write the balances back, and the disk may read
// the decision. Killed, or left with the disk still refusing, the next start
// finds the files put back in part: it finishes the undo, and the balances
// are those of the lines; keyed again, the posting counts once.
TEST_F(EcrituresAtomiques, UneComptabilisationRemiseEnPartieEstDefaiteAuDemarrageSuivant)
{
    remplir(ctx());
    const std::vector<std::string> avant = octetsAnnee(ctx());
    const int16_t ecritures = ctx().NombreEcritures;
    FermerFichiers(ctx());
    const InstantaneDossier depart = PrendreInstantane(ctx().CheminDossier);
    const auto passer = [](Contexte& c) {
        return PasserEcriture(c, nouvelle(c, "05/05/05", "VT0004",
                                          {LigneExemple(kBanque, 7, 0), LigneExemple(kPrestations, 0, 7)}),
                              TriIndex::Immediat);
    };
    for (const bool tue : {true, false}) {
        SCOPED_TRACE(tue ? "programme tué" : "programme quitté");
        const pid_t enfant = ::fork();
        ASSERT_GE(enfant, 0);
        if (enfant == 0) {
            std::unique_ptr<Contexte> session = recharger();
            const PanneLecture p(RefuserDecision(CheminJournalAnnulation(*session), -1, true, true));
            if (!passer(*session)) ::_exit(2);
            // Put back in part: the lines cut back, the balances not.
            if (lireTexteBrut(CheminFichier(*session, Fic_LignesEcritures)) != avant[1] ||
                lireTexteBrut(CheminFichier(*session, Fic_SoldesGeneraux)) == avant[3])
                ::_exit(3);
            if (tue) ::raise(SIGKILL);
            session.reset();
            ::_exit(0);
        }
        ASSERT_NO_FATAL_FAILURE(attendreEnfant(enfant, tue));
        verifierAbsentePuisPasseeUneFois(passer, ecritures, avant);
        RemettreInstantane(ctx().CheminDossier, depart);
        if (HasFailure()) return;
    }
}

// A posting made, the program stopped before its spent mark, and storage
// that then lost part of what the posting wrote. Each opening says the damage
// and changes nothing. The repair keeps the posting where only what the
// loading rebuilds lacks it (the date index); undoes it whole where it cannot
// be kept whole, saying it with what the files still show of it (journal,
// date, piece, amount), the files back as before it; and where storage lost
// more than the posting wrote, names the damage. Run with no year chosen (the
// opening refused before the choice), it checks the dossier's year, never a
// year 0. After it the year opens with balances equal to their lines.
TEST_F(EcrituresAtomiques, UneComptabilisationFaiteNEstJamaisDefaiteEnSilence)
{
    remplir(ctx());
    FermerFichiers(ctx());
    const std::vector<std::string> avant = octetsAnnee(ctx());
    const InstantaneDossier depart = PrendreInstantane(ctx().CheminDossier);
    const int64_t ecriture = LongueurEnregistrement(Fic_Ecritures);
    enum class Issue { Gardee, Defaite, Dommage };
    struct Cas {
        const char* nom;
        std::vector<int> coupes;   // cut back to their length before the posting
        int64_t enPlus;            // bytes left (or, below 0, lost) past that length
        Issue issue;
        const char* dit;           // what the undoing names of the posting
    };
    const Cas cas[] = {
        {"index des dates coupé", {Fic_IndexEcritures}, 0, Issue::Gardee, ""},
        {"écritures coupées", {Fic_Ecritures}, 0, Issue::Defaite, "montant 7,00"},
        {"écriture coupée en partie", {Fic_Ecritures}, 30, Issue::Defaite, "montant 7,00"},
        {"lignes et index coupés", {Fic_LignesEcritures, Fic_IndexEcritures}, 0, Issue::Defaite,
         "journal VT, 05/05/05, pièce VT0004"},
        {"écritures coupées plus loin", {Fic_Ecritures}, -ecriture, Issue::Dommage, ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        RemettreInstantane(ctx().CheminDossier, depart);
        std::vector<std::uintmax_t> longueurs;
        for (const int n : c.coupes) longueurs.push_back(fs::file_size(CheminFichier(ctx(), n)));
        {
            std::unique_ptr<Contexte> session = recharger();
            ASSERT_FALSE(PasserEcriture(*session,
                                        nouvelle(*session, "05/05/05", "VT0004",
                                                 {LigneExemple(kBanque, 7, 0), LigneExemple(kPrestations, 0, 7)}),
                                        TriIndex::Immediat));
        }
        const fs::path journal = CheminJournalAnnulation(ctx());
        ecrireTexteBrut(journal, "TVBANFAI" + lireTexteBrut(journal).substr(8));
        for (std::size_t k = 0; k < c.coupes.size(); ++k) {
            const fs::path fichier = CheminFichier(ctx(), c.coupes[k]);
            ASSERT_GT(fs::file_size(fichier), longueurs[k]);
            fs::resize_file(fichier, std::uintmax_t(int64_t(longueurs[k]) + (k == 0 ? c.enPlus : 0)));
        }
        const InstantaneDossier abime = PrendreInstantane(ctx().CheminDossier);

        for (int ouverture = 0; ouverture < 2; ++ouverture) {
            const Resultat r = AnnulerEcrituresInterrompues(ctx());
            ASSERT_TRUE(r) << "ouverture " << ouverture;
            EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2FichierEndommage);
            EXPECT_NE(r->mots.at(0).find(CheminFichier(ctx(), c.coupes[0]).filename().string()), std::string::npos);
            EXPECT_EQ(FichiersDifferents(abime, PrendreInstantane(ctx().CheminDossier)), std::vector<std::string>{});
        }
        ctx().NumeroExercice = 0;
        ctx().AvisEnAttente.clear();
        SuiteCommande suite;
        const Resultat r = ReparerFichiers(ctx(), suite);
        EXPECT_TRUE(suite.executee);
        for (const Dommage& d : suite.dommages)
            EXPECT_NE(d.fichier, CheminFichier(ctx(), Fic_Exercices).filename().string()) << d.champ;
        const auto defaite = std::find_if(ctx().AvisEnAttente.begin(), ctx().AvisEnAttente.end(), [](const Erreur& e) {
            return e.message == kDebutMessagesHP2 + kHp2OperationDefaite;
        });
        EXPECT_FALSE(AnnulerEcrituresInterrompues(ctx()));
        FermerFichiers(ctx());
        switch (c.issue) {
        case Issue::Gardee:
            EXPECT_FALSE(r);
            EXPECT_TRUE(suite.dommages.empty());
            EXPECT_EQ(defaite, ctx().AvisEnAttente.end());
            break;
        case Issue::Defaite: {
            EXPECT_FALSE(r);
            EXPECT_TRUE(suite.dommages.empty());
            ASSERT_NE(defaite, ctx().AvisEnAttente.end());
            EXPECT_NE(defaite->mots.at(0).find(c.dit), std::string::npos) << defaite->mots.at(0);
            // The entries, lines, index and journals as before the posting.
            const std::vector<std::string> apres = octetsAnnee(ctx());
            for (const std::size_t k : {0u, 1u, 2u, 5u})
                EXPECT_TRUE(apres[k] == avant[k]) << "fichier " << kFichiersAnnee[k];
            break;
        }
        case Issue::Dommage:
            // Lost more than the posting wrote: nothing can put it back, the damage is named.
            EXPECT_EQ(defaite, ctx().AvisEnAttente.end());
            EXPECT_FALSE(suite.dommages.empty());
            break;
        }
        if (c.issue != Issue::Dommage) {
            // The year opens: the posting whole, or absent.
            const std::unique_ptr<Contexte> apres = recharger();
            EXPECT_EQ(apres->NombreEcritures, c.issue == Issue::Gardee ? 5 : 4);
            EXPECT_TRUE(SoldesEgauxReconstruction(*apres));
        }
        ctx().AvisEnAttente.clear();
        if (HasFailure()) return;
    }
}

// An operation said made is undone only once it is named, and never named
// from part of its files: the journals file (which the posting did not
// change, read to name its journal) refused, the opening that finishes its
// roll-back, and the repair that undoes it, each say the failure and change
// nothing; the disk answering, each undoes it and names it.
TEST_F(EcrituresAtomiques, UneOperationNEstDefaiteQueNommeeDeSesFichiersEntiers)
{
    remplir(ctx());
    FermerFichiers(ctx());
    const InstantaneDossier depart = PrendreInstantane(ctx().CheminDossier);
    const std::string journaux = CheminFichier(ctx(), Fic_Journaux).filename().string();
    const fs::path journal = CheminJournalAnnulation(ctx());
    for (const bool aLOuverture : {true, false}) {
        SCOPED_TRACE(aLOuverture ? "retour en arrière fini à l'ouverture" : "défaite par la réparation");
        RemettreInstantane(ctx().CheminDossier, depart);
        {
            std::unique_ptr<Contexte> session = recharger();
            EcritureAPasser e = nouvelle(*session, "05/05/05", "VT0004",
                                         {LigneExemple(kBanque, 7, 0), LigneExemple(kPrestations, 0, 7)});
            e.suivreCompteurPiece = false;
            ASSERT_FALSE(PasserEcriture(*session, e, TriIndex::Immediat));
        }
        std::string octets = "TVBANFAI" + lireTexteBrut(journal).substr(8);
        ecrireTexteBrut(journal, octets);
        JournalLu groupe;
        ASSERT_EQ(LireJournalAnnulation(octets, groupe), LectureJournal::Vivant);
        for (const FichierAnnulation& f : groupe.fichiers) ASSERT_NE(f.nom, journaux);
        // Its first file put back: what its roll-back under way leaves; its
        // entries file put back: damage, for the repair.
        const std::string coupe = aLOuverture ? groupe.fichiers.front().nom
                                              : CheminFichier(ctx(), Fic_Ecritures).filename().string();
        const auto f = std::find_if(groupe.fichiers.begin(), groupe.fichiers.end(),
                                    [&](const FichierAnnulation& x) { return x.nom == coupe; });
        ASSERT_NE(f, groupe.fichiers.end());
        fs::resize_file(ctx().CheminDossier / coupe, std::uintmax_t(f->longueur));
        const InstantaneDossier abime = PrendreInstantane(ctx().CheminDossier);
        const auto essayer = [&]() -> Resultat {
            ctx().AvisEnAttente.clear();
            if (aLOuverture) return AnnulerEcrituresInterrompues(ctx());
            if (Resultat r = AnnulerEcrituresInterrompues(ctx()); !r) return Erreur{0, {}, "pas de dommage dit"};
            SuiteCommande suite;
            return ReparerFichiers(ctx(), suite);
        };
        {
            const PanneLecture panne(EchouerSur(AppelLecture::Lecture, journaux, EIO, 1, true));
            const Resultat r = essayer();
            ASSERT_TRUE(r);
            EXPECT_EQ(r->message, kMsgErreurFichier) << r->detail;
            EXPECT_EQ(r->mots.at(0), journaux);
        }
        EXPECT_EQ(FichiersDifferents(abime, PrendreInstantane(ctx().CheminDossier)), std::vector<std::string>{});
        EXPECT_FALSE(essayer());
        const int dit = aLOuverture ? kHp2OperationDefaiteALOuverture : kHp2OperationDefaite;
        const auto avis = std::find_if(ctx().AvisEnAttente.begin(), ctx().AvisEnAttente.end(),
                                       [&](const Erreur& a) { return a.message == kDebutMessagesHP2 + dit; });
        ASSERT_NE(avis, ctx().AvisEnAttente.end());
        const std::string& operation = avis->mots.at(aLOuverture ? 1 : 0);
        EXPECT_NE(operation.find(aLOuverture ? "journal VT" : "montant 7,00"), std::string::npos) << operation;
        ctx().AvisEnAttente.clear();
        FermerFichiers(ctx());
        const std::unique_ptr<Contexte> apres = recharger();
        EXPECT_EQ(apres->NombreEcritures, 4);
        EXPECT_TRUE(SoldesEgauxReconstruction(*apres));
        if (HasFailure()) return;
    }
}

// A posting whose decision's flush and every write after it are refused
// cannot be undone, and the disk may read its decision: it is said possibly
// recorded, and so is each write refused while its undo waits, and the
// closing of the dossier. The disk back, the program's exit makes the undo,
// whatever dossier is open then and with no read or write in its folder: the
// next start finds the posting absent. The disk still refusing, the exit
// says that it may be recorded; the next start keeps it whole, balances and
// lines agreeing.
TEST_F(EcrituresAtomiques, UneAnnulationEnAttenteEstTenteeALaFermetureEtALaSortie)
{
    remplir(ctx());
    const std::vector<std::string> avant = octetsAnnee(ctx());
    const int16_t ecritures = ctx().NombreEcritures;
    FermerFichiers(ctx());
    const InstantaneDossier depart = PrendreInstantane(ctx().CheminDossier);
    const auto message = [](const Resultat& r) { return r ? r->message - kDebutMessagesHP2 : 0; };
    for (const bool disqueRevenu : {true, false}) {
        SCOPED_TRACE(disqueRevenu ? "disque revenu avant la sortie" : "disque toujours en panne");
        const pid_t enfant = ::fork();
        ASSERT_GE(enfant, 0);
        if (enfant == 0) {
            std::unique_ptr<Contexte> session = recharger();
            auto panne = std::make_unique<PanneLecture>(RefuserDecision(CheminJournalAnnulation(*session), -1, true));
            const std::vector<Enr_LigneEcriture> lignes{LigneExemple(kBanque, 7, 0), LigneExemple(kPrestations, 0, 7)};
            const Resultat r =
                PasserEcriture(*session, nouvelle(*session, "05/05/05", "VT0004", lignes), TriIndex::Immediat);
            if (message(r) != kHp2OperationPeutEtreEnregistree) ::_exit(2);
            if (message(AssurerJournauxTermines(CheminFichier(*session, Fic_Ecritures))) !=
                kHp2AnnulationEnAttenteIncertaine)
                ::_exit(3);
            if (message(FermerDossier(*session)) != kHp2FermeturePeutEtreEnregistree) ::_exit(4);
            if (disqueRevenu) panne.reset();
            // Another dossier open, or none, as the program ends.
            session->SuffixeDossier.clear();
            session->CheminDossier.clear();
            Resultat annulation;
            (void)TerminerApplication(*session, &annulation);
            if (message(annulation) != (disqueRevenu ? 0 : kHp2FermeturePeutEtreEnregistree)) ::_exit(5);
            ::raise(SIGKILL);
        }
        ASSERT_NO_FATAL_FAILURE(attendreEnfant(enfant, true));
        std::unique_ptr<Contexte> apres = recharger();
        if (disqueRevenu) {
            EXPECT_EQ(apres->NombreEcritures, ecritures);
            EXPECT_TRUE(octetsAnnee(*apres) == avant);
        } else {
            EXPECT_EQ(apres->NombreEcritures, ecritures + 1);
            EXPECT_TRUE(SoldesEgauxReconstruction(*apres));
        }
        apres.reset();
        RemettreInstantane(ctx().CheminDossier, depart);
        if (HasFailure()) return;
    }
}

// While the undo of a posting said failed waits, its files hold it half
// written: a backup or a duplication of the dossier, though the disk takes
// their own files, refuses as any write does (nothing packed nor copied),
// and is made once the undo is.
TEST_F(EcrituresAtomiques, UneSauvegardeOuUneCopieNEmporteJamaisUneAnnulationEnAttente)
{
    remplir(ctx());
    const std::string suffixe = ctx().SuffixeDossier;
    const fs::path copie = ctx().DossierProgramme / "S-TVB.DUP";
    fs::path zip;
    {
        const RegleLecture decision = RefuserDecision(CheminJournalAnnulation(ctx()), -1, true);
        const PanneLecture panne([&](const AppelDisque& a) {
            const std::string nom = a.chemin.filename().string();
            return nom.find(".zip") != std::string::npos ? 0 : decision(a);
        });
        ASSERT_TRUE(PasserEcriture(ctx(), nouvelle(ctx(), "05/05/05", "VT0004",
                                                   {LigneExemple(kBanque, 7, 0), LigneExemple(kPrestations, 0, 7)}),
                                   TriIndex::Immediat));
        const Resultat sauvegarde = ConstruireSauvegarde(ctx().DossierProgramme, suffixe, zip);
        ASSERT_TRUE(sauvegarde);
        EXPECT_EQ(sauvegarde->message, kDebutMessagesHP2 + kHp2AnnulationEnAttenteIncertaine);
        EXPECT_FALSE(fs::exists(zip));
        const Resultat duplication = DupliquerDossier(ctx(), "DUP", 1.0, {});
        ASSERT_TRUE(duplication);
        EXPECT_EQ(duplication->message, kDebutMessagesHP2 + kHp2AnnulationEnAttenteIncertaine);
        EXPECT_FALSE(fs::exists(copie));
    }
    ASSERT_FALSE(ConstruireSauvegarde(ctx().DossierProgramme, suffixe, zip));
    EXPECT_FALSE(AssurerJournauxTermines());
}

// The undo of a posting said failed, waiting (the dossier closed while the
// disk refused), belongs to the files it was made for. The disk back, the
// dossier deleted and yesterday's backup restored, or moved aside and the
// backup restored, or moved aside and yesterday's copy put in its place: the
// undo ends, said, and is never played over the files now there (it would
// put back today's lengths and bytes), which the year opens whole and which
// take a posting. The dossier deleted and made again under its code takes
// postings without a restart.
TEST_F(EcrituresAtomiques, UneAnnulationEnAttenteNeSurvitPasASesFichiers)
{
    remplir(ctx());
    const int16_t ecritures = ctx().NombreEcritures;
    const fs::path dossier = ctx().CheminDossier;
    const std::string suffixe = ctx().SuffixeDossier;
    const fs::path ailleurs = dossier.string() + "-ailleurs";
    FermerFichiers(ctx());
    fs::path construit;
    ASSERT_FALSE(ConstruireSauvegarde(ctx().DossierProgramme, suffixe, construit));
    const fs::path hier = ctx().DossierProgramme / "hier.zip";
    fs::rename(construit, hier);
    const InstantaneDossier depart = PrendreInstantane(dossier);
    ChargerDossierExemple(ctx());
    const std::vector<std::string> avant = octetsAnnee(ctx());
    const auto passer = [](Contexte& c) {
        return PasserEcriture(c, nouvelle(c, "05/05/05", "VT0005",
                                          {LigneExemple(kBanque, 7, 0), LigneExemple(kPrestations, 0, 7)}),
                              TriIndex::Immediat);
    };
    const auto restaurer = [&]() {
        ASSERT_FALSE(RestaurerSauvegarde(ctx().DossierProgramme, suffixe, hier));
        ASSERT_FALSE(TerminerRestauration(ctx(), suffixe));
    };
    struct Cas {
        const char* nom;
        std::function<void()> remplacer;
        bool recree = false;
    };
    const std::vector<Cas> cas = {
        {"supprimé puis restauré",
         [&] {
             ASSERT_FALSE(SupprimerDossier(ctx(), suffixe));
             restaurer();
         }},
        {"déplacé puis restauré",
         [&] {
             fs::rename(dossier, ailleurs);
             restaurer();
         }},
        {"déplacé puis remplacé par une copie",
         [&] {
             fs::rename(dossier, ailleurs);
             RemettreInstantane(dossier, depart);
         }},
        {"supprimé puis refait sous son code",
         [&] {
             ASSERT_FALSE(SupprimerDossier(ctx(), suffixe));
             preparerDossier(ctx(), suffixe);
             CreerDossierExemple(ctx(), m_options);
         },
         true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        ctx().AvisEnAttente.clear();
        // Today's work, after yesterday's backup.
        const std::vector<Enr_LigneEcriture> jour{LigneExemple(kCaisse, 5, 0), LigneExemple(kPrestations, 0, 5)};
        ASSERT_FALSE(PasserEcriture(ctx(), nouvelle(ctx(), "04/05/05", "VT0004", jour), TriIndex::Immediat));
        {
            const PanneLecture panne(RefuserDecision(CheminJournalAnnulation(ctx()), -1, true));
            ASSERT_TRUE(passer(ctx()));
            ASSERT_TRUE(AssurerJournauxTermines(CheminFichier(ctx(), Fic_Ecritures)));
            FermerFichiers(ctx());
        }
        c.remplacer();
        ChargerDossierExemple(ctx());
        EXPECT_TRUE(std::any_of(ctx().AvisEnAttente.begin(), ctx().AvisEnAttente.end(), [&](const Erreur& e) {
            return e.message == kDebutMessagesHP2 + kHp2AnnulationAbandonnee &&
                   e.mots.at(0) == dossier.filename().string();
        }));
        if (!c.recree) {
            EXPECT_EQ(ctx().NombreEcritures, ecritures);
            const std::vector<std::string> trouve = octetsAnnee(ctx());
            for (const std::size_t k : {0u, 1u, 2u, 5u})
                EXPECT_TRUE(trouve[k] == avant[k]) << "fichier " << kFichiersAnnee[k];
            EXPECT_TRUE(SoldesEgauxReconstruction(ctx()));
        }
        ASSERT_FALSE(passer(ctx()));
        EXPECT_EQ(ctx().NombreEcritures, (c.recree ? 0 : ecritures) + 1);
        EXPECT_FALSE(AssurerJournauxTermines());
        FermerFichiers(ctx());
        fs::remove_all(ailleurs);
        RemettreInstantane(dossier, depart);
        ChargerDossierExemple(ctx());
        if (HasFailure()) return;
    }
}

// A posting whose undo put its files back but could not write that it is
// done: the dossier closed then says so (its files back, nothing lost), the
// program is killed, and the next start finds the year as before the posting,
// as said.
TEST_F(EcrituresAtomiques, UneFermetureDitLesFichiersRemisQuandSeuleLaMarqueAttend)
{
    remplir(ctx());
    const std::vector<std::string> avant = octetsAnnee(ctx());
    const int16_t ecritures = ctx().NombreEcritures;
    FermerFichiers(ctx());
    const pid_t enfant = ::fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0) {
        std::unique_ptr<Contexte> session = recharger();
        const PanneLecture panne(MarqueRefusee(*session));
        const Resultat r = PasserEcriture(*session, nouvelle(*session, "05/05/05", "VT0004",
                                                             {LigneExemple(kBanque, 50, 0), LigneExemple(kPrestations, 0, 50)}),
                                          TriIndex::Immediat);
        if (!r) ::_exit(2);
        const Resultat fermeture = FermerDossier(*session);
        if (!fermeture || fermeture->message != kDebutMessagesHP2 + kHp2FermetureMarqueEnAttente) ::_exit(3);
        ::raise(SIGKILL);
    }
    ASSERT_NO_FATAL_FAILURE(attendreEnfant(enfant, true));
    const std::unique_ptr<Contexte> apres = recharger();
    EXPECT_EQ(apres->NombreEcritures, ecritures);
    FermerFichiers(*apres);
    EXPECT_TRUE(octetsAnnee(*apres) == avant);
}

// In this session, a write outside a group is refused while the undo of a
// posting said failed cannot be finished; once the disk answers, the undo is
// made first, and the posting stays absent.
TEST_F(EcrituresAtomiques, UneDecisionRefuseeLaisseLaComptabilisationAbsente)
{
    remplir(ctx());
    const std::vector<std::string> avant = octetsAnnee(ctx());
    const int16_t ecritures = ctx().NombreEcritures;
    FichierDonnees& libelles = ctx().fichier(Fic_LibellesStandards);
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_LibellesStandards));
    {
        PanneLecture panne(MarqueRefusee(ctx()));
        const Resultat r = PasserEcriture(ctx(), nouvelle(ctx(), "05/05/05", "VT0004",
                                                          {LigneExemple(kBanque, 50, 0), LigneExemple(kPrestations, 0, 50)}),
                                          TriIndex::Immediat);
        EXPECT_TRUE(r);
        EXPECT_GE(panne.echecs(), 1);
        EXPECT_EQ(ctx().NombreEcritures, ecritures);
        const Resultat refus = libelles.ecrire(1, Enr_LibelleStandard{});
        ASSERT_TRUE(refus);
        // The files are back already: only the mark that says so waits.
        EXPECT_EQ(refus->message, kDebutMessagesHP2 + kHp2AnnulationMarqueEnAttente);
        EXPECT_EQ(refus->mots.at(0), ctx().CheminDossier.filename().string());
        EXPECT_EQ(octetsAnnee(ctx()), avant);
    }
    EXPECT_FALSE(libelles.ecrire(1, Enr_LibelleStandard{}));
    EXPECT_FALSE(JournalAnnulationEnAttente(CheminJournalAnnulation(ctx())));
    FermerFichiers(ctx());
    EXPECT_EQ(octetsAnnee(ctx()), avant);
    const std::unique_ptr<Contexte> apres = recharger();
    EXPECT_EQ(apres->NombreEcritures, ecritures);
}

// A group stopped half way whose balance file is gone before the next
// opening: the roll-back never makes it up from the journal's pieces (it would
// hold only the ranges saved, and zeros, and open "OK" with other balances);
// the opening finds it missing, says it and rebuilds it from the lines, as
// without a journal.
TEST_F(EcrituresAtomiques, UnFichierDeSoldesDisparuEstDitEtReconstruit)
{
    remplir(ctx());
    std::unique_ptr<Contexte> session = recharger();
    DefinirPointInterruptionEcritures([](int e) {
        if (e == 3) throw Interruption{};
    });
    EXPECT_THROW((void)PasserEcriture(*session, nouvelle(*session, "05/05/05", "VT0004",
                                                         {LigneExemple(kBanque, 50, 0), LigneExemple(kPrestations, 0, 50)}),
                                      TriIndex::Immediat),
                 Interruption);
    DefinirPointInterruptionEcritures({});
    ASSERT_TRUE(JournalAnnulationEnAttente(CheminJournalAnnulation(*session)));
    const fs::path soldes = CheminFichier(*session, Fic_SoldesGeneraux);
    session.reset();
    ASSERT_TRUE(fs::remove(soldes));
    std::unique_ptr<Contexte> apres = recharger();
    EXPECT_EQ(apres->NombreEcritures, 4);
    EXPECT_TRUE(SoldesEgauxReconstruction(*apres));
    EXPECT_TRUE(std::any_of(apres->AvisEnAttente.begin(), apres->AvisEnAttente.end(),
                            [&](const Erreur& e) {
                                return std::find(e.mots.begin(), e.mots.end(), soldes.filename().string()) != e.mots.end();
                            }))
        << "fichier de soldes disparu non signalé";
}

TEST_F(EcrituresAtomiques, UnJournalDechireEstAbandonneEtUneAnneeSansJournalSeChargeCommeAvant)
{
    remplir(ctx());
    const std::vector<std::string> avant = octetsAnnee(ctx());
    EXPECT_EQ(octetsAnnee(*recharger()), avant);

    // A crash while the journal itself was written: no data write had begun.
    const std::string journal = EncoderJournalAnnulation(
        {{CheminFichier(ctx(), Fic_Ecritures).filename().string(), 0, {}, -1, {}, 0}});
    ecrireTexteBrut(CheminJournalAnnulation(ctx()), journal.substr(0, journal.size() / 2));
    const std::unique_ptr<Contexte> session = recharger();
    EXPECT_FALSE(JournalAnnulationEnAttente(CheminJournalAnnulation(*session)));
    EXPECT_EQ(octetsAnnee(*session), avant);
    EXPECT_EQ(session->NombreEcritures, 4);
}

// A child process posts in a loop (new entries and rewrites of earlier ones)
// and is killed at a random moment; each time the year, loaded again, must
// be whole: balances equal to a rebuild, every entry's lines its own, every
// other line blank, an index entry for every entry with its date.
TEST_F(EcrituresAtomiques, UnProcessusTueEnPleineSaisieLaisseUneAnneeEntiere)
{
    remplir(ctx());
    std::mt19937 alea(1712);
    int entrees = ctx().NombreEcritures;
    for (int tour = 0; tour < 20; ++tour) {
        SCOPED_TRACE(tour);
        const unsigned graine = alea();
        // The child tells each posting done through a pipe: the kill comes
        // after a random number of them, at a random moment of the next ones.
        int tube[2];
        ASSERT_EQ(::pipe(tube), 0);
        const pid_t enfant = ::fork();
        ASSERT_GE(enfant, 0);
        if (enfant == 0) {
            // A kill loses nothing that reached the files, flushed or not.
            DefinirSynchronisationJournal(false);
            std::unique_ptr<Contexte> session = recharger();
            Contexte& c = *session;
            std::mt19937 a(graine);
            for (;;) {
                const double montant = 1 + a() % 1000 / 100.0;
                const int16_t secteur = int16_t(1 + a() % 2);
                std::vector<Enr_LigneEcriture> lignes{LigneExemple(kBanque, montant, 0, secteur, int16_t(a() % 4)),
                                                      LigneExemple(kPrestations, 0, montant, secteur)};
                // Near the year's capacity only rewrites in place go on.
                const bool plein = c.NombreLignesEcritures > 25000;
                if (!plein && a() % 3 == 0) lignes.push_back(LigneExemple(kClients, 0, 0, 1, 0, "A  "));
                const bool modifier = plein || (c.NombreEcritures > 4 && a() % 2 == 0);
                const Resultat r =
                    modifier ? PasserEcriture(c, existante(c, 5 + int32_t(a() % (c.NombreEcritures - 4)), lignes),
                                              TriIndex::Immediat)
                             : PasserEcriture(c, nouvelle(c, "10/07/05", "", lignes), TriIndex::Immediat);
                if (r) ::_exit(2);
                if (::write(tube[1], "+", 1) != 1) ::_exit(3);
            }
        }
        ::close(tube[1]);
        const unsigned attendues = 1 + alea() % 40;
        char octet = 0;
        for (unsigned n = 0; n < attendues; ++n) ASSERT_EQ(::read(tube[0], &octet, 1), 1);
        std::this_thread::sleep_for(std::chrono::microseconds(alea() % 1500));
        ::kill(enfant, SIGKILL);
        ::close(tube[0]);
        int etat = 0;
        ASSERT_EQ(::waitpid(enfant, &etat, 0), enfant);
        ASSERT_TRUE(WIFSIGNALED(etat)) << "le processus s'est arrêté seul: " << WEXITSTATUS(etat);

        std::unique_ptr<Contexte> session = recharger();
        Contexte& c = *session;
        EXPECT_FALSE(JournalAnnulationEnAttente(CheminJournalAnnulation(c)));
        EXPECT_GE(c.NombreEcritures, entrees);
        entrees = c.NombreEcritures;

        std::vector<bool> utilisee(std::size_t(c.NombreLignesEcritures) + 1, false);
        std::string index;
        ASSERT_FALSE(lireFichierEntier(CheminFichier(c, Fic_IndexEcritures), index));
        ASSERT_EQ(index.size(), std::size_t(c.NombreEcritures) * 4);
        for (int32_t e = 1; e <= c.NombreEcritures; ++e) {
            Enr_Ecriture entete;
            ASSERT_FALSE(c.fichier(Fic_Ecritures).lire(e, entete));
            for (int32_t k = entete.PremiereLigne; k <= entete.DerniereLigne; ++k) {
                Enr_LigneEcriture l;
                ASSERT_FALSE(c.fichier(Fic_LignesEcritures).lire(k, l));
                ASSERT_EQ(l.Ecriture, e) << "ligne " << k;
                utilisee[std::size_t(k)] = true;
            }
            const auto decalage = codec::lireEntier<int16_t>(reinterpret_cast<const uint8_t*>(index.data()) + 4 * (e - 1) + 2);
            EXPECT_EQ(decalage, CleDate(entete.Date) - c.CleDebutExercice) << "écriture " << e;
        }
        for (int32_t k = 1; k <= c.NombreLignesEcritures; ++k) {
            if (utilisee[std::size_t(k)]) continue;
            Enr_LigneEcriture l;
            ASSERT_FALSE(c.fichier(Fic_LignesEcritures).lire(k, l));
            ASSERT_EQ(ecrire(l), ecrire(Enr_LigneEcriture{})) << "ligne orpheline " << k;
        }
        std::string generaux, analytiques;
        ASSERT_FALSE(lireFichierEntier(CheminFichier(c, Fic_SoldesGeneraux), generaux));
        ASSERT_FALSE(lireFichierEntier(CheminFichier(c, Fic_SoldesAnalytiques), analytiques));
        ASSERT_FALSE(ReconstruireSoldes(c));
        std::string g2, a2;
        ASSERT_FALSE(lireFichierEntier(CheminFichier(c, Fic_SoldesGeneraux), g2));
        ASSERT_FALSE(lireFichierEntier(CheminFichier(c, Fic_SoldesAnalytiques), a2));
        // Amounts added in another order may differ in the last binary digit.
        ASSERT_EQ(generaux.size(), g2.size());
        for (std::size_t k = 0; k < g2.size(); k += 8) {
            double x, y;
            std::memcpy(&x, generaux.data() + k, 8);
            std::memcpy(&y, g2.data() + k, 8);
            ASSERT_NEAR(x, y, 1e-6) << "slot général " << k / 8 + 1;
        }
        ASSERT_EQ(analytiques.size(), a2.size());
        for (std::size_t k = 0; k < a2.size(); k += 8) {
            double x, y;
            std::memcpy(&x, analytiques.data() + k, 8);
            std::memcpy(&y, a2.data() + k, 8);
            ASSERT_NEAR(x, y, 1e-6) << "slot analytique " << k / 8 + 1;
        }
        if (HasFailure()) return;
    }
    EXPECT_GT(entrees, 4);
}
