#include "support/epreuve_operation.h"

#include "ledger/controle_exercice.h"
#include "ledger/groupe_endommage.h"
#include "ledger/reparation.h"
#include "ledger/soldes_dossier.h"
#include "parties/notes_client.h"
#include "storage/controle_enregistrements.h"
#include "storage/contexte.h"
#include "storage/fichier_donnees.h"
#include "storage/journal_annulation.h"
#include "storage/registre.h"
#include "storage/sauvegarde.h"
#include "storage/transaction_fichiers.h"
#include "support/dossier_temporaire.h"
#include "support/etapes_disque.h"
#include "support/instantane_dossier.h"
#include "support/panne_lecture.h"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <tuple>

namespace fs = std::filesystem;

namespace {

struct Arret {};

const char* nomAppel(AppelLecture a)
{
    switch (a) {
    case AppelLecture::Ouverture: return "ouverture";
    case AppelLecture::Etat: return "état";
    case AppelLecture::Lecture: return "lecture";
    case AppelLecture::EtatOuvert: return "état du fichier ouvert";
    case AppelLecture::Ecriture: return "écriture";
    case AppelLecture::Synchro: return "synchronisation";
    case AppelLecture::Liste: return "liste";
    }
    return "?";
}

// Calls `essayer` once for each call on the dossier's files (the folder or
// a file in it) in `appels`, with the rule that fails that call only: an I/O
// error, a full disk for a write, the call named by its rank among those of
// its kind on its file. Stops at the first test failure.
void pourChaquePanne(const std::vector<fs::path>& dossiers, const std::vector<AppelDisque>& appels,
                     BilanEpreuve& bilan, const std::function<void(RegleLecture)>& essayer)
{
    std::map<std::pair<AppelLecture, std::string>, int> rangs;
    for (const AppelDisque& a : appels) {
        const fs::path chemin = a.chemin.lexically_normal();
        const auto dedans = [&](const fs::path& d) { return chemin == d || chemin.parent_path() == d; };
        if (std::none_of(dossiers.begin(), dossiers.end(), dedans)) continue;
        const int rang = ++rangs[{a.appel, chemin.string()}];
        ++bilan.appels;
        SCOPED_TRACE(testing::Message() << nomAppel(a.appel) << " n° " << rang << " de " << chemin.string());
        const int numero = a.appel == AppelLecture::Ecriture ? ENOSPC : EIO;
        essayer(EchouerSur(a.appel, chemin.string(), numero, rang, false, true));
        if (::testing::Test::HasFailure()) return;
    }
}

// The dossier's files as they stand, its undo journal left out: spent or
// rolled back, it says nothing of what the dossier holds. An empty file is
// left out too: opening a data file makes it, empty, where it is missing,
// and the program reads both alike. The outside files are in it by their
// whole path.
InstantaneDossier etat(const Contexte& ctx, const std::vector<fs::path>& exterieurs = {})
{
    InstantaneDossier fichiers = PrendreInstantane(ctx.CheminDossier);
    fichiers.erase(CheminJournalAnnulation(ctx).filename().string());
    for (const fs::path& e : exterieurs) {
        std::string octets;
        if (!lireFichierEntier(e, octets)) fichiers[e.string()] = octets;
    }
    std::erase_if(fichiers, [](const auto& f) { return f.second.empty(); });
    return fichiers;
}

// The names in the dossier folder, its undo journal left out, empty files
// included: what an operation said failed must not leave, not even empty.
std::set<std::string> noms(const Contexte& ctx)
{
    std::set<std::string> n;
    for (const fs::directory_entry& f : fs::directory_iterator(ctx.CheminDossier))
        n.insert(f.path().filename().string());
    n.erase(CheminJournalAnnulation(ctx).filename().string());
    return n;
}

// The outside files put back as `avant` holds them, and nothing left beside them.
void remettreExterieurs(const InstantaneDossier& avant, const std::vector<fs::path>& exterieurs)
{
    for (const fs::path& e : exterieurs) {
        std::error_code ec;
        fs::remove(CheminRemplacement(e), ec);
        fs::remove(e, ec);
        const auto it = avant.find(e.string());
        if (it != avant.end()) {
            ASSERT_FALSE(ecrireFichierAtomique(e, it->second));
        }
    }
}

// The ways a disk goes away as a group of writes is decided: its decision
// written but not flushed, then the write that takes it back refused, with
// the journal or the files after it (RefuserDecision); or with the journal
// and every write of the files but their cuts, so that the undo stops half
// way, the disk perhaps keeping the decision.
struct DecisionRefusee {
    const char* nom;
    int retraits;
    bool donnees;
    bool coupes = false;
};
constexpr DecisionRefusee kDecisionsRefusees[] = {
    {"décision non synchronisée, son retrait refusé", 1, false},
    {"décision non synchronisée, journal refusé ensuite", -1, false},
    {"décision non synchronisée, son retrait et le retour en arrière refusés", 1, true},
    {"décision non synchronisée, journal et retour en arrière refusés sauf les coupes", -1, true, true},
};

// What the first session said of the operation.
enum class Dite { Faite, Echouee, PeutEtreEnregistree };

// Runs `faire` as a first session in a child process, the disk going away as
// `d` says, ended by a kill (`tue`) or left as the program leaves. Said
// failed, that session finds the operation absent (`absente`, the disk read
// as it stands) unless every write outside a group is held there (1231, or
// 1290 when the operation was said possibly recorded; 1233 once its files
// are back, which they then are). What was said;
// nothing, with a test failure, when the session went otherwise.
std::optional<Dite> premiereSession(Contexte& ctx, const DecisionRefusee& d, bool tue,
                                    const std::function<Resultat()>& faire, const std::function<bool()>& absente)
{
    const fs::path journal = CheminJournalAnnulation(ctx);
    // What the session said, told before it is killed.
    int tube[2];
    if (::pipe(tube) != 0) {
        ADD_FAILURE() << "tube de la première session";
        return std::nullopt;
    }
    const pid_t enfant = ::fork();
    if (enfant == 0) {
        ::close(tube[0]);
        bool retenue = false;
        bool incertaine = false;
        bool remise = false;
        {
            const PanneLecture panne(RefuserDecision(journal, d.retraits, d.donnees, d.coupes));
            const Resultat r = faire();
            if (!r) ::_exit(5);
            incertaine = r->message == kDebutMessagesHP2 + kHp2OperationPeutEtreEnregistree;
            // What any write outside a group asks first: held while the undo
            // waits, or while only its spent mark does, the files back.
            const Resultat suite = AssurerJournauxTermines(journal);
            const int attendu = incertaine ? kHp2AnnulationEnAttenteIncertaine : kHp2AnnulationEnAttente;
            remise = suite && suite->message == kDebutMessagesHP2 + kHp2AnnulationMarqueEnAttente;
            if (suite && !remise && suite->message != kDebutMessagesHP2 + attendu) ::_exit(3);
            retenue = suite.has_value();
        }
        if (!retenue && !incertaine && !absente()) ::_exit(4);   // said failed, let through, and there
        if (remise && !absente()) ::_exit(7);                     // said back as before, and not
        const char dite = incertaine ? 'P' : 'E';
        if (::write(tube[1], &dite, 1) != 1) ::_exit(6);
        if (tue) ::raise(SIGKILL);
        FermerFichiers(ctx);
        ::_exit(0);
    }
    ::close(tube[1]);
    char dite = 0;
    const bool lue = enfant > 0 && ::read(tube[0], &dite, 1) == 1;
    ::close(tube[0]);
    int statut = 0;
    if (enfant < 0 || ::waitpid(enfant, &statut, 0) != enfant) {
        ADD_FAILURE() << "processus de la première session";
        return std::nullopt;
    }
    if (WIFEXITED(statut) && WEXITSTATUS(statut) == 5) return Dite::Faite;
    const bool fini = lue && (tue ? WIFSIGNALED(statut) && WTERMSIG(statut) == SIGKILL
                                  : WIFEXITED(statut) && WEXITSTATUS(statut) == 0);
    EXPECT_TRUE(fini) << "première session sortie en " << WEXITSTATUS(statut);
    if (!fini) return std::nullopt;
    return dite == 'P' ? Dite::PeutEtreEnregistree : Dite::Echouee;
}

// The operation made, the program stopped before its spent mark reached the
// disk, then storage that lost part of what the operation's last group of
// writes wrote: a file it extended found back at its old length, or cut
// inside what it added; a file it only overwrote found holding its old
// bytes. Each opening says the damage and changes nothing, or finds what the
// group's roll-back under way leaves and finishes it. The repair then leaves
// no damage: the dossier opens, checked, with the operation whole (only
// what the loading rebuilds lacked it), or with the group undone whole and
// said; never anything between. `fait` and `avant` as EprouverOperation
// found them.
void eprouverPertes(Contexte& ctx, const EpreuveOperation& e, const std::function<void()>& remettre,
                    const std::function<bool()>& constater, const InstantaneDossier& fait,
                    const InstantaneDossier& avant)
{
    remettre();
    e.ouvrir(ctx);
    if (const Resultat r = e.faire(ctx)) {
        ADD_FAILURE() << r->detail;
        return;
    }
    FermerFichiers(ctx);
    // What the checks already find in the dossier the operation leaves (a
    // sample dossier may hold records of its own that they name): only
    // damage beyond it is the repair's.
    std::vector<Dommage> dommagesFait;
    EXPECT_FALSE(ControlerExerciceTout(ctx, ctx.NumeroExercice, PorteeControle::Complete, dommagesFait));
    FermerFichiers(ctx);
    const auto connu = [&](const Dommage& d) {
        return std::any_of(dommagesFait.begin(), dommagesFait.end(), [&](const Dommage& f) {
            return f.fichier == d.fichier && f.enregistrement == d.enregistrement && f.champ == d.champ;
        });
    };
    const fs::path journal = CheminJournalAnnulation(ctx);
    std::string octets = lireTexteBrut(journal);
    if (octets.size() < 8) return;
    octets.replace(0, 8, "TVBANFAI");
    JournalLu groupe;
    ASSERT_EQ(LireJournalAnnulation(octets, groupe), LectureJournal::Vivant);
    ecrireTexteBrut(journal, octets);
    const InstantaneDossier faitDisque = PrendreInstantane(ctx.CheminDossier);
    InstantaneDossier exterieurs;
    for (const fs::path& x : e.exterieurs) exterieurs[x.string()] = lireTexteBrut(x);
    // The state before the last group: that of the whole operation but for
    // an operation of several groups.
    InstantaneDossier avantGroupe = etat(ctx, e.exterieurs);
    for (const FichierAnnulation& f : groupe.fichiers) {
        std::string& o = avantGroupe[f.nom];
        for (const PlageAnnulation& p : f.plages) {
            if (o.size() < std::size_t(p.debut) + p.octets.size()) o.resize(std::size_t(p.debut) + p.octets.size());
            o.replace(std::size_t(p.debut), p.octets.size(), p.octets);
        }
        o.resize(std::size_t(f.longueur));
    }
    for (const RemplacementExterieur& x : groupe.exterieurs)
        if (x.ancienContenu) avantGroupe[x.chemin] = *x.ancienContenu;
    std::erase_if(avantGroupe, [](const auto& f) { return f.second.empty(); });
    const std::string ordre = CheminFichier(ctx, Fic_OrdreComptesG).filename().string();
    avantGroupe.erase(ordre);
    InstantaneDossier faitSansOrdre = fait;
    faitSansOrdre.erase(ordre);

    struct Perte {
        std::string fichier;
        std::string nom;
        std::function<void(std::string&)> abimer;
    };
    std::vector<Perte> pertes;
    for (const FichierAnnulation& f : groupe.fichiers) {
        if (f.nouvelleLongueur > f.longueur) {
            const auto longueur = std::size_t(f.longueur);
            pertes.push_back({f.nom, "revenu à sa longueur d'avant", [longueur](std::string& o) { o.resize(longueur); }});
            const auto milieu = std::size_t(f.longueur + (f.nouvelleLongueur - f.longueur) / 2);
            if (milieu > longueur)
                pertes.push_back({f.nom, "coupé dans ce qui lui est ajouté", [milieu](std::string& o) { o.resize(milieu); }});
        } else if (!f.plages.empty()) {
            pertes.push_back({f.nom, "réécriture perdue", [&f](std::string& o) {
                                  for (const PlageAnnulation& p : f.plages)
                                      if (std::size_t(p.debut) + p.octets.size() <= o.size())
                                          o.replace(std::size_t(p.debut), p.octets.size(), p.octets);
                              }});
        }
    }
    for (const Perte& perte : pertes) {
        SCOPED_TRACE(testing::Message() << "fait puis " << perte.fichier << " " << perte.nom);
        FermerFichiers(ctx);
        RemettreInstantane(ctx.CheminDossier, faitDisque);
        for (const auto& [x, contenu] : exterieurs) ecrireTexteBrut(x, contenu);
        std::string abime = faitDisque.at(perte.fichier);
        perte.abimer(abime);
        if (abime == faitDisque.at(perte.fichier)) continue;
        ecrireTexteBrut(ctx.CheminDossier / perte.fichier, abime);
        const InstantaneDossier abimeDisque = PrendreInstantane(ctx.CheminDossier);

        bool annule = false;
        ctx.AvisEnAttente.clear();
        const Resultat ouverture = AnnulerEcrituresInterrompues(ctx, &annule);
        if (ouverture) {
            EXPECT_EQ(ouverture->message, kDebutMessagesHP2 + kHp2FichierEndommage) << ouverture->detail;
            EXPECT_EQ(FichiersDifferents(abimeDisque, PrendreInstantane(ctx.CheminDossier)), std::vector<std::string>{})
                << "changé par l'ouverture";
            ctx.AvisEnAttente.clear();
            SuiteCommande suite;
            const Resultat reparation = ReparerFichiers(ctx, suite);
            EXPECT_FALSE(reparation) << reparation->detail;
            for (const Dommage& d : suite.dommages)
                if (!connu(d)) ADD_FAILURE() << "laissé : " << d.fichier << " " << d.champ;
            const bool dite = std::any_of(ctx.AvisEnAttente.begin(), ctx.AvisEnAttente.end(), [](const Erreur& a) {
                return a.message == kDebutMessagesHP2 + kHp2OperationDefaite;
            });
            ctx.AvisEnAttente.clear();
            FermerFichiers(ctx);
            const InstantaneDossier trouve = [&] {
                e.ouvrir(ctx);
                // As the preparation of the year does first: the balances
                // that the repair marked are rebuilt from the lines.
                bool marque = false;
                EXPECT_FALSE(SoldesARecalculer(ctx.CheminDossier, marque));
                if (marque) {
                    EXPECT_FALSE(RecalculerSoldesMarques(ctx));
                    FermerFichiers(ctx);
                    e.ouvrir(ctx);
                }
                e.verifier(ctx);
                FermerFichiers(ctx);
                InstantaneDossier t = etat(ctx, e.exterieurs);
                // The account order, derived from the chart, is rebuilt by every repair.
                t.erase(ordre);
                return t;
            }();
            if (trouve == faitSansOrdre) {
                EXPECT_FALSE(dite) << "gardée, dite défaite";
            } else {
                EXPECT_EQ(FichiersDifferents(avantGroupe, trouve), std::vector<std::string>{})
                    << "ni défaite ni gardée ; différent de l'opération faite : "
                    << testing::PrintToString(FichiersDifferents(faitSansOrdre, trouve));
                EXPECT_TRUE(dite) << "défaite sans le dire";
            }
        } else {
            // What a roll-back under way leaves: finished, as before the
            // group, and said, for the user may have been told it made.
            EXPECT_TRUE(annule);
            EXPECT_TRUE(std::any_of(ctx.AvisEnAttente.begin(), ctx.AvisEnAttente.end(), [](const Erreur& a) {
                return a.message == kDebutMessagesHP2 + kHp2OperationDefaiteALOuverture && a.mots.size() == 2 &&
                       !a.mots[1].empty();
            })) << "défaite à l'ouverture sans le dire";
            ctx.AvisEnAttente.clear();
            EXPECT_TRUE(avantGroupe == avant ? !constater() : true);
        }
        if (::testing::Test::HasFailure()) return;
    }
}

// What a notes file holds; nothing when it is missing or empty, as the
// program reads an empty one.
std::optional<std::string> notesDuFichier(const fs::path& chemin)
{
    std::string octets;
    if (!fs::exists(chemin) || lireFichierEntier(chemin, octets) || octets.empty()) return std::nullopt;
    return octets;
}

} // namespace

BilanEpreuve EprouverOperation(Contexte& ctx, const EpreuveOperation& e)
{
    BilanEpreuve bilan;
    std::vector<fs::path> dossiers{ctx.CheminDossier.lexically_normal()};
    for (const fs::path& x : e.exterieurs) dossiers.push_back(x.parent_path().lexically_normal());
    // Every state is taken as a start leaves it: opened, checked, closed.
    const auto ouvert = [&]() {
        FermerFichiers(ctx);
        e.ouvrir(ctx);
        e.verifier(ctx);
        FermerFichiers(ctx);
        return etat(ctx, e.exterieurs);
    };
    const InstantaneDossier avant = ouvert();
    InstantaneDossier avantDossier = avant;
    std::erase_if(avantDossier, [](const auto& f) { return fs::path(f.first).is_absolute(); });
    const auto remettre = [&]() {
        RemettreInstantane(ctx.CheminDossier, avantDossier);
        remettreExterieurs(avant, e.exterieurs);
    };

    // The operation whole: its writes and its calls on the dossier's files.
    e.ouvrir(ctx);
    Resultat r;
    DefinirPointInterruptionEcritures([&](int) { ++bilan.ecritures; });
    std::vector<AppelDisque> appels = AppelsDisque([&] { r = e.faire(ctx); }, true);
    DefinirPointInterruptionEcritures({});
    EXPECT_FALSE(r) << r->message << " " << r->detail;
    const InstantaneDossier fait = ouvert();
    EXPECT_NE(fait, avant);
    if (r || ::testing::Test::HasFailure()) return bilan;

    // The dossier opened again as after a start, checked, and what it holds:
    // as made (true) or as before (false); anything else fails the test.
    const auto constater = [&]() {
        const InstantaneDossier trouve = ouvert();
        if (trouve == fait) return true;
        EXPECT_EQ(FichiersDifferents(avant, trouve), std::vector<std::string>{}) << "ni avant ni fait";
        return false;
    };

    for (int arret = 1; arret <= bilan.ecritures; ++arret) {
        SCOPED_TRACE(testing::Message() << "arrêt après l'écriture " << arret << " sur " << bilan.ecritures);
        remettre();
        e.ouvrir(ctx);
        int n = 0;
        DefinirPointInterruptionEcritures([&](int) {
            if (++n == arret) throw Arret{};
        });
        bool arrete = false;
        try {
            (void)e.faire(ctx);
        } catch (const Arret&) {
            arrete = true;
        }
        DefinirPointInterruptionEcritures({});
        EXPECT_TRUE(arrete);
        (void)constater();
        if (::testing::Test::HasFailure()) return bilan;
    }

    pourChaquePanne(dossiers, appels, bilan, [&](RegleLecture regle) {
        remettre();
        e.ouvrir(ctx);
        const std::set<std::string> nomsAvant = noms(ctx);
        {
            PanneLecture panne(std::move(regle));
            r = e.faire(ctx);
        }
        // Said failed, it leaves no file of its own, not even an empty one.
        if (r) {
            EXPECT_EQ(noms(ctx), nomsAvant) << "fichiers laissés par l'échec : " << r->detail;
        }
        const bool trouveFait = constater();
        // Said failed, nothing stays; said made, all of it.
        EXPECT_EQ(trouveFait, !r) << (r ? r->detail : "dite faite");
        if (r) {
            // Done again once the disk answers: made, once.
            e.ouvrir(ctx);
            const Resultat encore = e.faire(ctx);
            EXPECT_FALSE(encore) << encore->detail;
            EXPECT_TRUE(constater()) << "refaite après l'échec";
        }
    });
    if (::testing::Test::HasFailure()) return bilan;

    // The disk going away as the group is decided. Said failed: in that
    // session absent or held; at the next start absent, no file of its own
    // left, not even an empty one; done again, made once. Said possibly
    // recorded (its undo held while the disk may keep its decision): at the
    // next start absent or made, never anything between.
    for (const DecisionRefusee& d : kDecisionsRefusees)
        for (const bool tue : {true, false}) {
            SCOPED_TRACE(testing::Message() << d.nom << (tue ? ", programme tué" : ", programme quitté"));
            remettre();
            e.ouvrir(ctx);
            const std::set<std::string> nomsAvant = noms(ctx);
            FermerFichiers(ctx);
            const std::optional<Dite> dite = premiereSession(
                ctx, d, tue,
                [&]() {
                    e.ouvrir(ctx);
                    return e.faire(ctx);
                },
                [&]() { return etat(ctx, e.exterieurs) == avant; });
            if (!dite) return bilan;
            if (*dite == Dite::Faite) {
                EXPECT_TRUE(constater()) << "dite faite";
                continue;
            }
            e.ouvrir(ctx);
            const std::set<std::string> nomsApres = noms(ctx);
            const bool trouveeFaite = constater();
            // Said possibly recorded: found before or made, as any stop
            // leaves it; found made, it is not done again.
            if (*dite == Dite::PeutEtreEnregistree && trouveeFaite) continue;
            EXPECT_EQ(nomsApres, nomsAvant) << "fichiers laissés par l'échec";
            EXPECT_FALSE(trouveeFaite) << "dite échouée, trouvée faite";
            e.ouvrir(ctx);
            const Resultat encore = e.faire(ctx);
            EXPECT_FALSE(encore) << encore->detail;
            EXPECT_TRUE(constater()) << "refaite après l'échec";
            if (::testing::Test::HasFailure()) return bilan;
        }

    eprouverPertes(ctx, e, remettre, constater, fait, avant);
    remettre();
    return bilan;
}

BilanEpreuve EprouverOuverture(Contexte& ctx, const EpreuveOuverture& e)
{
    BilanEpreuve bilan;
    FermerFichiers(ctx);
    const InstantaneDossier avant = PrendreInstantane(ctx.CheminDossier);
    const InstantaneDossier depart = etat(ctx);
    // Opened with the disk answering, checked, and what it leaves.
    const auto ouvrir = [&]() {
        FermerFichiers(ctx);
        const Resultat r = e.ouvrir(ctx);
        EXPECT_FALSE(r) << r->message << " " << r->detail;
        if (!r) e.verifier(ctx);
        FermerFichiers(ctx);
        return etat(ctx);
    };

    // The opening whole: its data writes and its calls on the dossier's files.
    Resultat r;
    DefinirPointInterruptionEcritures([&](int) { ++bilan.ecritures; });
    std::vector<AppelDisque> appels = AppelsDisque([&] { r = e.ouvrir(ctx); }, true);
    DefinirPointInterruptionEcritures({});
    EXPECT_FALSE(r) << r->message << " " << r->detail;
    if (!r) e.verifier(ctx);
    FermerFichiers(ctx);
    const InstantaneDossier fait = etat(ctx);
    EXPECT_NE(fait, depart) << "rien d'écrit";
    if (r || ::testing::Test::HasFailure()) return bilan;
    // Opened again, an opened dossier stays as it is.
    EXPECT_EQ(FichiersDifferents(fait, ouvrir()), std::vector<std::string>{}) << "deuxième ouverture";
    if (::testing::Test::HasFailure()) return bilan;

    const auto constaterFinie = [&]() {
        EXPECT_EQ(FichiersDifferents(fait, ouvrir()), std::vector<std::string>{}) << "ouverture suivante";
    };
    for (int arret = 1; arret <= bilan.ecritures; ++arret) {
        SCOPED_TRACE(testing::Message() << "arrêt après l'écriture " << arret << " sur " << bilan.ecritures);
        FermerFichiers(ctx);
        RemettreInstantane(ctx.CheminDossier, avant);
        int n = 0;
        DefinirPointInterruptionEcritures([&](int) {
            if (++n == arret) throw Arret{};
        });
        bool arrete = false;
        try {
            (void)e.ouvrir(ctx);
        } catch (const Arret&) {
            arrete = true;
        }
        DefinirPointInterruptionEcritures({});
        EXPECT_TRUE(arrete);
        constaterFinie();
        if (::testing::Test::HasFailure()) return bilan;
    }

    pourChaquePanne({ctx.CheminDossier.lexically_normal()}, appels, bilan, [&](RegleLecture regle) {
        FermerFichiers(ctx);
        RemettreInstantane(ctx.CheminDossier, avant);
        {
            PanneLecture panne(std::move(regle));
            r = e.ouvrir(ctx);
        }
        FermerFichiers(ctx);
        // Said made, all of it is there.
        if (!r) {
            EXPECT_EQ(FichiersDifferents(fait, etat(ctx)), std::vector<std::string>{}) << "dite faite";
        }
        constaterFinie();
    });
    FermerFichiers(ctx);
    RemettreInstantane(ctx.CheminDossier, avant);
    return bilan;
}

BilanEpreuve EprouverNotesNouvelles(Contexte& ctx, const EpreuveNotes& e)
{
    BilanEpreuve bilan;
    FermerFichiers(ctx);
    const InstantaneDossier avant = PrendreInstantane(ctx.CheminDossier);
    const fs::path nouveau = CheminNoteClient(ctx, kCodeNoteNouveau);
    const fs::path cible = CheminNoteClient(ctx, e.code);
    const std::string texte = lireTexteBrut(nouveau);
    // The code's notes before the save, if any, and after it.
    const std::optional<std::string> anciennes = notesDuFichier(cible);
    std::string donnees = anciennes.value_or("");
    if (!donnees.empty() && donnees.back() != '\n') donnees += "\r\n";
    donnees += texte;
    const auto remettre = [&]() {
        FermerFichiers(ctx);
        RemettreInstantane(ctx.CheminDossier, avant);
        e.ouvrir(ctx);
    };
    // The notes under "New" and the code's as they were, or given with the record.
    const auto commeAvant = [&]() {
        return notesDuFichier(nouveau) == texte && notesDuFichier(cible) == anciennes;
    };
    // The dossier opened again as after a start; true when the record is there.
    const auto constater = [&]() {
        FermerFichiers(ctx);
        e.ouvrir(ctx);
        const bool cree = e.cree(ctx);
        if (cree) {
            EXPECT_EQ(notesDuFichier(nouveau), std::nullopt) << "notes du nouveau laissées à côté de sa fiche";
            EXPECT_EQ(notesDuFichier(cible), donnees) << "notes absentes de la fiche faite";
        } else {
            EXPECT_EQ(notesDuFichier(nouveau), texte) << "notes du nouveau non remises sans la fiche";
            EXPECT_EQ(notesDuFichier(cible), anciennes) << "notes du code changées sans la fiche";
        }
        return cree;
    };

    // The save whole: its data writes, disk steps and calls on the disk.
    remettre();
    int etapes = 0;
    std::vector<AppelDisque> appels;
    DefinirPointInterruptionEcritures([&](int) { ++bilan.ecritures; });
    etapes = CompterEtapesDisque([&] { appels = AppelsDisque([&] { EXPECT_FALSE(e.faire(ctx)); }, true); });
    DefinirPointInterruptionEcritures({});
    EXPECT_TRUE(constater()) << "enregistrement non fait";
    if (::testing::Test::HasFailure()) return bilan;

    // A failure of the disk at each call on the dossier's files: said failed,
    // the notes are back under "New" as typed; said made, with the record.
    pourChaquePanne({ctx.CheminDossier.lexically_normal()}, appels, bilan, [&](RegleLecture regle) {
        remettre();
        Resultat r;
        {
            PanneLecture panne(std::move(regle));
            r = e.faire(ctx);
        }
        EXPECT_EQ(constater(), !r) << (r ? r->detail : "dite faite");
    });
    if (::testing::Test::HasFailure()) return bilan;

    // The disk going away as the save's group is decided: said failed, the
    // record is absent at the next start and the notes back under "New";
    // said possibly recorded, either, the notes whole.
    for (const DecisionRefusee& d : kDecisionsRefusees)
        for (const bool tue : {true, false}) {
            SCOPED_TRACE(testing::Message() << d.nom << (tue ? ", programme tué" : ", programme quitté"));
            remettre();
            const std::optional<Dite> dite = premiereSession(
                ctx, d, tue, [&]() { return e.faire(ctx); },
                [&]() { return !e.cree(ctx) && commeAvant(); });
            if (!dite) return bilan;
            // Said possibly recorded: the record there or not, its notes whole either way.
            const bool cree = constater();
            if (*dite != Dite::PeutEtreEnregistree) {
                EXPECT_EQ(cree, *dite == Dite::Faite);
            }
            if (::testing::Test::HasFailure()) return bilan;
        }

    for (int k = 1; k <= etapes; ++k) {
        SCOPED_TRACE(testing::Message() << "tué à l'étape " << k << " sur " << etapes);
        remettre();
        EXPECT_TRUE(ExecuterTueALEtape([&] { (void)e.faire(ctx); }, k));
        (void)constater();
        if (::testing::Test::HasFailure()) return bilan;
    }
    for (int k = 1; k <= bilan.ecritures; ++k) {
        SCOPED_TRACE(testing::Message() << "tué après l'écriture " << k << " sur " << bilan.ecritures);
        remettre();
        const pid_t pid = ::fork();
        if (pid == 0) {
            int n = 0;
            DefinirPointInterruptionEcritures([&](int) {
                if (++n == k) ::raise(SIGKILL);
            });
            (void)e.faire(ctx);
            ::_exit(0);
        }
        int statut = 0;
        ::waitpid(pid, &statut, 0);
        EXPECT_TRUE(WIFSIGNALED(statut) && WTERMSIG(statut) == SIGKILL);
        (void)constater();
        if (::testing::Test::HasFailure()) return bilan;
    }
    FermerFichiers(ctx);
    RemettreInstantane(ctx.CheminDossier, avant);
    return bilan;
}
