// Damaged dossier files: every opening road refuses them before writing,
// naming the file, and the repair names what it cannot rebuild.
#include "ledger/cloture.h"
#include "ledger/comptabilisation.h"
#include "ledger/comptes.h"
#include "ledger/comptes_generaux.h"
#include "ledger/controle_exercice.h"
#include "ledger/controle_soldes.h"
#include "ledger/dossier_commercial.h"
#include "ledger/exercice.h"
#include "ledger/exercices.h"
#include "ledger/index_ecritures.h"
#include "ledger/lecture_annee.h"
#include "ledger/preparation_exercice.h"
#include "ledger/reparation.h"
#include "ledger/soldes.h"
#include "ledger/soldes_exercice.h"
#include "reports/balance_generale.h"
#include "reports/grand_livre.h"
#include "reports/soldes_secteur.h"
#include "storage/controle_dossier.h"
#include "storage/controle_enregistrements.h"
#include "storage/dossier.h"
#include "storage/enr_achats.h"
#include "storage/enr_banque.h"
#include "storage/enr_dossier.h"
#include "storage/enr_ecriture.h"
#include "storage/enr_plan.h"
#include "storage/enr_synthese.h"
#include "storage/journal_annulation.h"
#include "storage/transaction_fichiers.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"
#include "support/dossier_exemple.h"
#include "support/plan_lu.h"
#include "support/exercices_exemple.h"
#include "support/instantane_dossier.h"
#include "support/panne_lecture.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <functional>
#include <map>
#include <new>
#include <random>

namespace fs = std::filesystem;

// Replacing the global allocation functions pairs malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// The largest single allocation of the test program, so that a damaged count
// sizing a table shows here before it shows as exhausted memory.
namespace {
std::atomic<std::size_t> g_plusGrandeAllocation{0};
}
void* operator new(std::size_t n)
{
    std::size_t vu = g_plusGrandeAllocation.load(std::memory_order_relaxed);
    while (n > vu && !g_plusGrandeAllocation.compare_exchange_weak(vu, n)) {}
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The nothrow form too, or its blocks would go from the runtime's allocator to free().
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    try {
        return ::operator new(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr std::size_t kQuelquesMegaOctets = 8u << 20;

std::string aleatoire(std::size_t n, unsigned graine)
{
    std::mt19937 gen(graine);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}
void poserI16(std::string& octets, std::size_t pos, int16_t v)
{
    codec::ecrireEntier(v, reinterpret_cast<uint8_t*>(octets.data()) + pos);
}

// One damage: the file changed and how; the refusal names that file.
struct Cas {
    const char* nom;
    std::function<fs::path(const Contexte&)> fichier;
    std::function<void(const fs::path&)> abimer;
    std::string champ = {};   // when given, the damage description must hold it
};

fs::path fichierDe(const Contexte& ctx, int numero) { return CheminFichier(ctx, numero); }
fs::path fichierAnnee(const Contexte& ctx, int numero) { return CheminFichierExercice(ctx, numero, 1); }

auto remplacer(std::function<std::string(const std::string&)> f)
{
    return [f](const fs::path& p) { ecrireTexteBrut(p, f(lireTexteBrut(p))); };
}
auto aleatoireDeMemeLongueur(unsigned graine)
{
    return remplacer([graine](const std::string& s) { return aleatoire(s.size(), graine); });
}
auto tronque(std::size_t n)
{
    return remplacer([n](const std::string& s) { return s.substr(0, std::min(n, s.size())); });
}
auto toutFF() { return remplacer([](const std::string& s) { return std::string(s.size(), '\xFF'); }); }
auto vide() { return remplacer([](const std::string&) { return std::string(); }); }
auto dossierALaPlace() { return [](const fs::path& p) { fs::remove(p); fs::create_directories(p); }; }
auto entier16(std::size_t pos, int16_t v)
{
    return remplacer([pos, v](std::string s) { poserI16(s, pos, v); return s; });
}
auto octets(std::size_t pos, std::string texte)
{
    return remplacer([pos, texte](std::string s) { s.replace(pos, texte.size(), texte); return s; });
}
// One 16-bit field set in every record of a file.
auto entier16PourTous(std::size_t longueur, std::size_t pos, int16_t v)
{
    return remplacer([longueur, pos, v](std::string s) {
        for (std::size_t k = 0; k + longueur <= s.size(); k += longueur) poserI16(s, k + pos, v);
        return s;
    });
}
// Every record's first bytes set to zero: the chart's numbers, all free slots.
auto numerosAZero(std::size_t longueur)
{
    return remplacer([longueur](std::string s) {
        for (std::size_t k = 0; k + 4 <= s.size(); k += longueur) s.replace(k, 4, std::string(4, '\0'));
        return s;
    });
}

class ControleDossier : public DossierTemporaire {
protected:
    void SetUp() override
    {
        DossierTemporaire::SetUp();
        preparerDossier(ctx(), "EXE");
        CreerDossierExemple(ctx());
        ChargerDossierExemple(ctx());
        using namespace exemple;
        AjouterEcritureExemple(ctx(), "15/03/05", kBQ, "BQ0001", "Cotisation",
                               {LigneExemple(kBanque, 120.0, 0.0), LigneExemple(kPrestations, 0.0, 120.0, 2, 1)});
        AjouterEcritureExemple(ctx(), "02/03/05", kHA, "HA0001", "Achat",
                               {LigneExemple(kAchats, 45.5, 0.0), LigneExemple(kCaisse, 0.0, 45.5)});
        // Each journal's piece counter at its last piece, as the posting road leaves it.
        ASSERT_FALSE(MettreAJourCompteurPiece(ctx(), kBQ, "BQ0001"));
        ASSERT_FALSE(MettreAJourCompteurPiece(ctx(), kHA, "HA0001"));
        // The entry window re-sorts the date index when it closes.
        int16_t faire = 1;
        ASSERT_FALSE(IndexerEcritures(ctx(), faire, kModeRetrier));
        FermerFichiers(ctx());
        m_sain = PrendreInstantane(ctx().CheminDossier);
    }

    // The opening as the two dossier dialogs run it: the dossier's checks,
    // the list of years, the choice of year 1 and its preparation.
    Resultat ouvrir(bool recalculer = false, int16_t annee = 1)
    {
        if (Resultat r = ControlerOuvertureDossier(ctx())) return r;
        int64_t longueur = 0;
        if (Resultat r = LireIdentite(ctx(), longueur)) return r;
        ListeExercices liste;
        if (Resultat r = ListerExercices(ctx(), liste)) return r;
        return OuvrirExerciceChoisi(ctx(), annee, recalculer);
    }

    // The opening of a damaged dossier: whatever it answers, it closes its
    // files having written nothing into the dossier as it found it.
    Resultat ouvrirSansRienEcrire(bool recalculer = false, int16_t annee = 1)
    {
        const InstantaneDossier abime = PrendreInstantane(ctx().CheminDossier);
        const Resultat r = ouvrir(recalculer, annee);
        FermerFichiers(ctx());
        EXPECT_EQ(FichiersDifferents(PrendreInstantane(ctx().CheminDossier), abime), std::vector<std::string>{});
        return r;
    }

    InstantaneDossier m_sain;
};

TEST_F(ControleDossier, UnDossierEndommageEstRefuseSansRienEcrire)
{
    using F = std::function<fs::path(const Contexte&)>;
    const F identite = [](const Contexte& c) { return fichierDe(c, Fic_IdentiteDossier); };
    const F exercices = [](const Contexte& c) { return fichierDe(c, Fic_Exercices); };
    const F plan = [](const Contexte& c) { return fichierDe(c, Fic_ComptesGeneraux); };
    const F analytiques = [](const Contexte& c) { return fichierDe(c, Fic_ComptesAnalytiques); };
    const F journaux = [](const Contexte& c) { return fichierDe(c, Fic_Journaux); };
    const F secteurs = [](const Contexte& c) { return fichierDe(c, Fic_Secteurs); };
    const F ecritures = [](const Contexte& c) { return fichierAnnee(c, Fic_Ecritures); };
    const F lignes = [](const Contexte& c) { return fichierAnnee(c, Fic_LignesEcritures); };

    const Cas cas[] = {
        {"identité aléatoire", identite, aleatoireDeMemeLongueur(1)},
        {"identité toute à FF", identite, toutFF(), "Nom"},
        {"identité vidée", identite, vide(), "fichier vide"},
        {"dossier à la place de l'identité", identite, dossierALaPlace(), "pas un fichier"},
        {"32767 secteurs", identite, entier16(128, 32767), "MaxSecteurs"},
        {"dernier exercice 32767", identite, entier16(133, 32767), "DernierExercice"},
        {"dernier exercice -1", identite, entier16(133, -1), "DernierExercice"},
        {"version -1", identite, entier16(139, -1), "VersionDonnees"},
        {"dossier commercial inexistant", identite, entier16(131, 7), "DossierCommercial"},
        {"type de structure hors liste", identite, entier16(135, 300), "TypeStructure"},
        {"date d'ouverture 99/99/99", identite, octets(120, "99/99/99"), "DateOuverture"},
        // A cut identity is not an old one: converting it would pad it and rewrite the dossier.
        {"identité de 70 octets", identite, tronque(70), "longueur de 70 octets"},
        {"identité de 71 octets", identite, tronque(71), "longueur de 71 octets"},
        {"identité de 140 octets", identite, tronque(140), "longueur de 140 octets"},
        {"exercices aléatoires", exercices, aleatoireDeMemeLongueur(2)},
        {"exercices tronqués", exercices, tronque(1000), "longueur"},
        {"exercices tout à FF", exercices, toutFF(), "DateDebut"},
        {"début d'exercice 99/99/99", exercices, octets(0, "99/99/99"), "enregistrement 1, champ DateDebut"},
        {"exercice 40 clôturé à 7", exercices, octets(39 * 26 + 25, "7"), "enregistrement 40, champ Cloture"},
        {"dossier à la place des exercices", exercices, dossierALaPlace(), "pas un fichier"},
        // A lost list of years is no new dossier: the slots written over it
        // would keep year 1 alone.
        {"exercices supprimés", exercices, [](const fs::path& p) { fs::remove(p); }, "fichier absent, alors que le dossier a les fichiers d'exercices ECR6-1.EXE"},
        {"exercices vidés", exercices, vide(), "fichier vide, alors que le dossier a les fichiers d'exercices"},
        {"identité supprimée", identite, [](const fs::path& p) { fs::remove(p); }, "fichier absent"},
        // The years' dates taken together: the entry list would stop on them.
        {"début d'exercice effacé", exercices, octets(0, "  /  /  "), "enregistrement 1, champ DateDebut"},
        {"fin avant le début", exercices, octets(8, "31/12/04"), "enregistrement 1, champ DateFin"},
        {"exercice de six ans", exercices, octets(8, "31/12/10"), "enregistrement 1, champ DateFin"},
        {"exercice 3 sans fin du 2", exercices, octets(2 * 26, "01/01/07"), "enregistrement 3, champ DateDebut"},
        {"exercice 2 avant la fin du 1", exercices, octets(26, "01/06/05"), "enregistrement 2, champ DateDebut"},
        {"plan aléatoire", plan, aleatoireDeMemeLongueur(3)},
        {"plan tronqué", plan, tronque(400), "longueur"},
        {"plan tout à FF", plan, toutFF(), "Numero"},
        {"préposition 9", plan, octets(50, "\x09"), "Prepositionnement"},
        // Standard accounts created into the free slots would take over the lines.
        {"plan à zéro sous des lignes", plan, numerosAZero(51), "enregistrement 5, champ Numero"},
        {"comptes analytiques à FF", analytiques, toutFF(), "Reference"},
        {"journaux aléatoires", journaux, aleatoireDeMemeLongueur(4)},
        {"dernière pièce 32767", journaux, entier16(32, 32767), "DernierePiece"},
        {"secteurs tout à FF", secteurs, toutFF(), "Code"},
        {"secteurs tronqués", secteurs, tronque(50), "longueur"},
        {"écritures aléatoires", ecritures, aleatoireDeMemeLongueur(5)},
        {"écritures tronquées", ecritures, tronque(100), "longueur"},
        {"écritures tout à FF", ecritures, toutFF(), "Date"},
        // Lines 3 and 4 inside the file are entry 2's: the line file is whole, the range wrong.
        {"dernière ligne 32767", ecritures, entier16(65, 32767), "enregistrement 1, champ DerniereLigne"},
        {"journal d'écriture 99", ecritures, entier16(16, 99), "Journal"},
        {"lignes aléatoires", lignes, aleatoireDeMemeLongueur(6)},
        {"lignes tout à FF", lignes, toutFF(), "Ecriture"},
        {"débit NaN", lignes, octets(14, std::string(8, '\xFF')), "Debit"},
        {"compte -1", lignes, entier16(2, -1), "CompteG"},
        // Posted lines and entries whose links were zeroed: the balances keep
        // amounts that no account or journal list would show.
        {"compte 0 dans une ligne passée", lignes, entier16(2, 0), "enregistrement 1, champ CompteG"},
        {"toutes les lignes sans compte", lignes, entier16PourTous(82, 2, 0), "enregistrement 1, champ CompteG"},
        {"ligne passée sans écriture", lignes, entier16(82 * 2, 0), "enregistrement 3, champ Ecriture"},
        {"journal 0 d'une écriture", ecritures, entier16(68 + 16, 0), "enregistrement 2, champ Journal"},
        {"secteur 3 sur 2", lignes, entier16(35, 3), "Secteur"},
        {"libellé de ligne en contrôles", lignes, octets(40, "\x01\x02"), "Libelle"},
        {"lignes tronquées", lignes, tronque(200), "longueur"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        RemettreInstantane(ctx().CheminDossier, m_sain);
        const fs::path fichier = c.fichier(ctx());
        c.abimer(fichier);
        const InstantaneDossier abime = PrendreInstantane(ctx().CheminDossier);
        g_plusGrandeAllocation = 0;

        const Resultat r = ouvrir();
        FermerFichiers(ctx());

        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2FichierEndommage) << r->detail;
        ASSERT_EQ(r->mots.size(), 2u);
        EXPECT_EQ(r->mots[0], fichier.filename().string());
        if (!c.champ.empty()) {
            EXPECT_NE(r->mots[1].find(c.champ), std::string::npos) << r->mots[1];
        }
        EXPECT_EQ(FichiersDifferents(PrendreInstantane(ctx().CheminDossier), abime), std::vector<std::string>{});
        EXPECT_LT(g_plusGrandeAllocation.load(), kQuelquesMegaOctets);
    }
}

// A file that records still point into, gone, emptied or cut: the refusal
// names that file, so that the user restores the right one, with the record
// that needs it. The entries point into the line file and the journals, the
// lines into the chart and the entries.
TEST_F(ControleDossier, UnFichierPerduSousLesEnregistrementsQuiYRenvoientEstNomme)
{
    using F = std::function<fs::path(const Contexte&)>;
    const F plan = [](const Contexte& c) { return fichierDe(c, Fic_ComptesGeneraux); };
    const F journaux = [](const Contexte& c) { return fichierDe(c, Fic_Journaux); };
    const F ecritures = [](const Contexte& c) { return fichierAnnee(c, Fic_Ecritures); };
    const F lignes = [](const Contexte& c) { return fichierAnnee(c, Fic_LignesEcritures); };
    const auto supprime = [](const fs::path& p) { fs::remove(p); };
    struct Perte {
        const char* nom;
        F fichier;
        std::function<void(const fs::path&)> perdre;
        std::string attendu;
    };
    const std::string ecr = "ECR6-1.EXE", lgn = "LGN70-1.EXE";
    // "<state>, alors que l'enregistrement <k> de <file> y renvoie par son champ <field> (enregistrement <n>)"
    const auto renvoi = [](const char* etat, int k, const std::string& fichier, const char* champ, int n) {
        return std::string(etat) + ", alors que l'enregistrement " + std::to_string(k) + " de " + fichier +
               " y renvoie par son champ " + champ + " (enregistrement " + std::to_string(n) + ")";
    };
    const Perte pertes[] = {
        {"lignes vidées", lignes, vide(), renvoi("fichier vide", 1, ecr, "DerniereLigne", 2)},
        {"lignes supprimées", lignes, supprime, renvoi("fichier absent", 1, ecr, "DerniereLigne", 2)},
        // Entry 2's lines are lines 3 and 4: the file lost them.
        {"lignes coupées à deux enregistrements", lignes, tronque(2 * 82),
         renvoi("2 enregistrements", 2, ecr, "DerniereLigne", 4)},
        {"plan vidé", plan, vide(), renvoi("fichier vide", 1, lgn, "CompteG", 5)},
        {"plan supprimé", plan, supprime, renvoi("fichier absent", 1, lgn, "CompteG", 5)},
        {"journaux vidés", journaux, vide(), renvoi("fichier vide", 1, ecr, "Journal", 2)},
        {"journaux supprimés", journaux, supprime, renvoi("fichier absent", 1, ecr, "Journal", 2)},
        {"écritures vidées", ecritures, vide(), renvoi("fichier vide", 1, lgn, "Ecriture", 1)},
        {"écritures supprimées", ecritures, supprime, renvoi("fichier absent", 1, lgn, "Ecriture", 1)},
    };
    for (const Perte& p : pertes) {
        SCOPED_TRACE(p.nom);
        RemettreInstantane(ctx().CheminDossier, m_sain);
        const fs::path fichier = p.fichier(ctx());
        p.perdre(fichier);
        const Resultat r = ouvrirSansRienEcrire();

        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2FichierEndommage) << r->detail;
        ASSERT_EQ(r->mots.size(), 2u);
        EXPECT_EQ(r->mots[0], fichier.filename().string());
        EXPECT_EQ(r->mots[1], p.attendu);
    }
}

// A chart whose records are each sound may still hold one number or code
// twice (a record copied over another, a number set to another account's):
// the lookups find the first record only, the lists show the number twice,
// and what is posted to the second is out of reach. The opening refuses it,
// naming the file and both records; the repair names it too and writes
// nothing, since which record is right is not known. Free slots, which
// deletions leave, may be any number.
TEST_F(ControleDossier, UnNumeroOuUnCodeEnDoubleEstNomme)
{
    const auto copie = [](std::size_t longueur, int de, int vers) {
        return remplacer([=](std::string s) {
            s.replace(std::size_t(vers - 1) * longueur, longueur, s.substr(std::size_t(de - 1) * longueur, longueur));
            return s;
        });
    };
    const auto numero = [](int enregistrement, int32_t valeur) {
        return remplacer([=](std::string s) {
            codec::ecrireEntier(valeur, reinterpret_cast<uint8_t*>(s.data()) + std::size_t(enregistrement - 1) * 51);
            return s;
        });
    };
    struct Doublon {
        const char* nom;
        int fichier;
        std::function<void(const fs::path&)> abimer;
        std::string attendu;
    };
    const Doublon doublons[] = {
        {"compte copié sur un autre", Fic_ComptesGeneraux, copie(51, exemple::kFournisseurs, exemple::kAttente),
         "enregistrement 4, champ Numero (le compte 40100000 est aussi celui de l'enregistrement 2)"},
        // The cash account, which carries lines, numbered as the bank.
        {"numéro mis à celui d'un autre compte", Fic_ComptesGeneraux, numero(exemple::kCaisse, 51200000),
         "enregistrement 6, champ Numero (le compte 51200000 est aussi celui de l'enregistrement 5)"},
        {"référence analytique en double", Fic_ComptesAnalytiques, octets(2 * 33, "ANI"),
         "enregistrement 3, champ Reference (le compte analytique ANI est aussi celui de l'enregistrement 1)"},
        {"code de journal en double", Fic_Journaux, octets(4 * 34, "OD"),
         "enregistrement 5, champ Code (le journal OD est aussi celui de l'enregistrement 4)"},
        {"code de secteur en double", Fic_Secteurs, octets(34, "PR"),
         "enregistrement 2, champ Code (le secteur PR est aussi celui de l'enregistrement 1)"},
    };
    for (const Doublon& d : doublons) {
        SCOPED_TRACE(d.nom);
        RemettreInstantane(ctx().CheminDossier, m_sain);
        const fs::path fichier = CheminFichier(ctx(), d.fichier);
        d.abimer(fichier);
        const InstantaneDossier abime = PrendreInstantane(ctx().CheminDossier);

        const Resultat r = ouvrirSansRienEcrire();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2FichierEndommage) << r->detail;
        ASSERT_EQ(r->mots.size(), 2u);
        EXPECT_EQ(r->mots[0], fichier.filename().string());
        EXPECT_EQ(r->mots[1], d.attendu);

        // The repair leaves it for the user, and writes nothing.
        ctx().NumeroExercice = 1;
        SuiteCommande suite;
        ASSERT_FALSE(ReparerFichiers(ctx(), suite));
        FermerFichiers(ctx());
        ASSERT_EQ(suite.dommages.size(), 1u);
        EXPECT_EQ(suite.dommages[0].fichier, fichier.filename().string());
        EXPECT_EQ(DecrireDommage(suite.dommages[0]), d.attendu);
        EXPECT_EQ(FichiersDifferents(PrendreInstantane(ctx().CheminDossier), abime), std::vector<std::string>{});
    }

    // Free slots as deletions leave them: two accounts, two analytic
    // accounts and two journals that no line or entry uses.
    RemettreInstantane(ctx().CheminDossier, m_sain);
    numero(exemple::kFournisseurs, 0)(CheminFichier(ctx(), Fic_ComptesGeneraux));
    numero(exemple::kAttente, 0)(CheminFichier(ctx(), Fic_ComptesGeneraux));
    octets(33, "   ")(CheminFichier(ctx(), Fic_ComptesAnalytiques));
    octets(2 * 33, "   ")(CheminFichier(ctx(), Fic_ComptesAnalytiques));
    octets(2 * 34, "  ")(CheminFichier(ctx(), Fic_Journaux));
    octets(4 * 34, "  ")(CheminFichier(ctx(), Fic_Journaux));
    EXPECT_FALSE(ouvrir());
    FermerFichiers(ctx());
}

TEST_F(ControleDossier, UnDossierSainSOuvreEtUneIdentiteCourteResteAConvertir)
{
    ASSERT_FALSE(ouvrir());
    FermerFichiers(ctx());

    // An identity without its version is an old dossier: left to the conversion, not damage.
    RemettreInstantane(ctx().CheminDossier, m_sain);
    const fs::path identite = CheminFichier(ctx(), Fic_IdentiteDossier);
    ecrireTexteBrut(identite, lireTexteBrut(identite).substr(0, 139));
    EXPECT_FALSE(ControlerOuvertureDossier(ctx()));
    int16_t version = -1;
    EXPECT_EQ(VerifierVersion(ctx(), version), EtatVersion::AConvertir);
    EXPECT_EQ(version, 0);
}

// What a shortened or deleted entry leaves is sound: blank lines (every
// number 0, texts blank) inside and after the ranges, a deleted entry with
// its date, a blank piece and no lines, even one whose journal was lost,
// and lines without analytic account.
TEST_F(ControleDossier, LesLignesBlanchesEtLesEcrituresSupprimeesSOuvrent)
{
    const fs::path ecritures = CheminFichierExercice(ctx(), Fic_Ecritures, 1);
    const fs::path lignes = CheminFichierExercice(ctx(), Fic_LignesEcritures, 1);
    std::string e = lireTexteBrut(ecritures);
    std::string l = lireTexteBrut(lignes);
    ASSERT_EQ(e.size(), 2u * 68);
    ASSERT_EQ(l.size(), 4u * 82);
    const std::string blanche = ecrire(Enr_LigneEcriture{});
    // Entry 2 deleted: its lines blanked in place, the optimisation not run.
    Enr_Ecriture supprimee = lire<Enr_Ecriture>(std::string_view(e).substr(68, 68));
    supprimee.Piece = "";
    supprimee.Libelle = kLibelleEcritureSupprimee;
    supprimee.PremiereLigne = 0;
    supprimee.DerniereLigne = -1;
    supprimee.Journal = 0;
    e.replace(68, 68, ecrire(supprimee));
    l.replace(2 * 82, 2 * 82, blanche + blanche);
    ecrireTexteBrut(ecritures, e);
    ecrireTexteBrut(lignes, l + blanche);
    EXPECT_EQ(lire<Enr_LigneEcriture>(std::string_view(l).substr(0, 82)).CompteA, 0);

    EXPECT_FALSE(ouvrir());
    FermerFichiers(ctx());
}

// A dossier whose identity is emptied or lost stays in the list, named as
// one that cannot be read, and nothing of it is written.
TEST_F(ControleDossier, UneIdentiteVideeOuPerdueNeFaitPasDisparaitreLeDossier)
{
    const fs::path identite = CheminFichier(ctx(), Fic_IdentiteDossier);
    for (const bool supprimer : {false, true}) {
        SCOPED_TRACE(supprimer);
        RemettreInstantane(ctx().CheminDossier, m_sain);
        if (supprimer) fs::remove(identite);
        else ecrireTexteBrut(identite, "");
        const InstantaneDossier abime = PrendreInstantane(ctx().CheminDossier);
        std::vector<LigneDossier> lignes;
        ASSERT_FALSE(ListerDossiers(ctx(), lignes));
        ASSERT_EQ(lignes.size(), 1u);
        EXPECT_EQ(lignes[0].code, "EXE");
        const std::optional<Erreur> avis = AvisDossiersIllisibles(lignes);
        ASSERT_TRUE(avis);
        EXPECT_NE(avis->mots.at(0).find("S-TVB_NM.EXE : fichier " + std::string(supprimer ? "absent" : "vide")),
                  std::string::npos)
            << avis->mots.at(0);
        EXPECT_EQ(FichiersDifferents(PrendreInstantane(ctx().CheminDossier), abime), std::vector<std::string>{});
    }
}

// The repair on the loaded year: an entry whose range holds another entry's
// lines, and a line on a free slot of the chart.
class ReparationControlee : public ControleDossier {
protected:
    void SetUp() override
    {
        ControleDossier::SetUp();
        ChargerDossierExemple(ctx());
    }
};

TEST_F(ReparationControlee, UnDossierSainNeSignaleRienEtResteIdentique)
{
    SuiteCommande suite;
    ASSERT_FALSE(ReparerFichiers(ctx(), suite));
    FermerFichiers(ctx());
    EXPECT_TRUE(suite.dommages.empty());
    EXPECT_EQ(FichiersDifferents(PrendreInstantane(ctx().CheminDossier), m_sain), std::vector<std::string>{});
}

TEST_F(ReparationControlee, LeRapportNommeCeQuiNePeutEtreReconstruit)
{
    // Entry 2 now claims lines 1 to 2, which carry entry 1's number, and its
    // own lines 3 and 4 show in no entry.
    const fs::path ecritures = CheminFichierExercice(ctx(), Fic_Ecritures, 1);
    std::string e = lireTexteBrut(ecritures);
    poserI16(e, 68 + 63, 1);
    poserI16(e, 68 + 65, 2);
    ecrireTexteBrut(ecritures, e);
    // Line 4 on account record 10, a free slot appended to the chart.
    const fs::path plan = CheminFichier(ctx(), Fic_ComptesGeneraux);
    Enr_CompteGeneral libre;
    ecrireTexteBrut(plan, lireTexteBrut(plan) + ecrire(libre));
    const fs::path lignes = CheminFichierExercice(ctx(), Fic_LignesEcritures, 1);
    std::string l = lireTexteBrut(lignes);
    poserI16(l, 3 * 82 + 2, 10);
    ecrireTexteBrut(lignes, l);
    // Damaged under the year loaded before: no road loads it as it is now.
    const std::string ecrituresAvant = lireTexteBrut(ecritures), lignesAvant = lireTexteBrut(lignes);

    SuiteCommande suite;
    ASSERT_FALSE(ReparerFichiers(ctx(), suite));
    FermerFichiers(ctx());

    const std::string nomLignes = lignes.filename().string();
    struct Attendu {
        int64_t ligne;
        const char* champ;
    };
    const Attendu attendus[] = {{1, "n'appartient pas à l'écriture 2"},
                                {3, "porte l'écriture 2, dont les lignes vont de 1 à 2"},
                                {4, "porte l'écriture 2, dont les lignes vont de 1 à 2"},
                                {4, "CompteG"}};
    ASSERT_EQ(suite.dommages.size(), std::size(attendus));
    for (std::size_t k = 0; k < std::size(attendus); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(suite.dommages[k].fichier, nomLignes);
        EXPECT_EQ(suite.dommages[k].enregistrement, attendus[k].ligne);
        EXPECT_NE(suite.dommages[k].champ.find(attendus[k].champ), std::string::npos) << suite.dommages[k].champ;
    }
    // Left as they are for the user to look at.
    EXPECT_EQ(lireTexteBrut(ecritures), ecrituresAvant);
    EXPECT_EQ(lireTexteBrut(lignes), lignesAvant);
}

TEST_F(ReparationControlee, UneLongueurQuiNEstPasUnNombreEntierDEnregistrementsEstSignaleeEtGardee)
{
    const fs::path lignes = CheminFichierExercice(ctx(), Fic_LignesEcritures, 1);
    const std::string abime = lireTexteBrut(lignes) + "xyz";
    ecrireTexteBrut(lignes, abime);
    SuiteCommande suite;
    ASSERT_FALSE(ReparerFichiers(ctx(), suite));
    FermerFichiers(ctx());
    ASSERT_EQ(suite.dommages.size(), 1u);
    EXPECT_EQ(suite.dommages[0].enregistrement, 0);
    EXPECT_NE(suite.dommages[0].champ.find("pas un nombre entier"), std::string::npos);
    EXPECT_EQ(lireTexteBrut(lignes), abime);
}

TEST_F(ReparationControlee, UneIdentiteEndommageeArreteLaReparationAvantToutEcriture)
{
    FermerFichiers(ctx());
    const fs::path identite = CheminFichier(ctx(), Fic_IdentiteDossier);
    std::string id = lireTexteBrut(identite);
    poserI16(id, 128, 32767);
    ecrireTexteBrut(identite, id);
    const InstantaneDossier avant = PrendreInstantane(ctx().CheminDossier);
    ctx().NumeroExercice = 1;
    SuiteCommande suite;
    ASSERT_FALSE(ReparerFichiers(ctx(), suite));
    FermerFichiers(ctx());
    ASSERT_EQ(suite.dommages.size(), 1u);
    EXPECT_EQ(suite.dommages[0].champ, "MaxSecteurs");
    EXPECT_EQ(FichiersDifferents(PrendreInstantane(ctx().CheminDossier), avant), std::vector<std::string>{});
}

// The dossier once opened: its commercial dossier and its balances exist.
class DossierOuvert : public ControleDossier {
protected:
    void SetUp() override
    {
        ControleDossier::SetUp();
        ASSERT_FALSE(ouvrir());
        FermerFichiers(ctx());
        m_ouvert = PrendreInstantane(ctx().CheminDossier);
    }
    // Year 2 (2006) started after year 1, as year 1's end month starts it,
    // opened once (its end month asked then) and closed.
    Resultat ouvrirDeuxiemeExercice()
    {
        const fs::path exercices = CheminFichier(ctx(), Fic_Exercices);
        Enr_Exercice deuxieme;
        deuxieme.DateDebut = "01/01/06";
        std::string ex = lireTexteBrut(exercices);
        ex.replace(26, 26, ecrire(deuxieme));
        ecrireTexteBrut(exercices, ex);
        DefinirDemandeFinExercice([](Contexte& c) -> Resultat {
            bool suivant = false;
            return EnregistrerFinExercice(c, "31/12/06", suivant);
        });
        const Resultat r = ouvrir(false, 2);
        DefinirDemandeFinExercice({});
        FermerFichiers(ctx());
        return r;
    }
    InstantaneDossier m_ouvert;
};

// A cut association settings record would be replaced by its defaults: the
// opening names it instead, writing nothing; an emptied one gets its defaults.
TEST_F(DossierOuvert, UnEnregistrementCommercialCoupeEstNommeEtUnFichierVideRecoitSesDefauts)
{
    const fs::path config = ctx().CheminDossier / "C201_CDM.EXE";
    ASSERT_TRUE(fs::exists(config));
    for (const std::size_t longueur : {std::size_t(500), std::size_t(1049 + 3)}) {
        SCOPED_TRACE(longueur);
        RemettreInstantane(ctx().CheminDossier, m_ouvert);
        ecrireTexteBrut(config, lireTexteBrut(config).substr(0, 500) + std::string(longueur - 500, 'x'));
        const Resultat r = ouvrirSansRienEcrire();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2FichierEndommage) << r->detail;
        EXPECT_EQ(r->mots.at(0), "C201_CDM.EXE");
    }
    // The commercial dossiers' file cut to a partial record: named the same way.
    RemettreInstantane(ctx().CheminDossier, m_ouvert);
    const fs::path dossiers = ctx().CheminDossier / "C983_DOS.EXE";
    ecrireTexteBrut(dossiers, lireTexteBrut(dossiers).substr(0, 300));
    const InstantaneDossier coupe = PrendreInstantane(ctx().CheminDossier);
    const Resultat rc = ouvrir();
    FermerFichiers(ctx());
    ASSERT_TRUE(rc);
    EXPECT_EQ(rc->mots.at(0), "C983_DOS.EXE");
    EXPECT_EQ(FichiersDifferents(PrendreInstantane(ctx().CheminDossier), coupe), std::vector<std::string>{});

    // The same cut file met when the commercial dossier is chosen from its window.
    RemettreInstantane(ctx().CheminDossier, m_ouvert);
    ASSERT_FALSE(ouvrir());
    ecrireTexteBrut(config, std::string(500, 'x'));
    const InstantaneDossier abime = PrendreInstantane(ctx().CheminDossier);
    const Resultat r = ChoisirDossierCommercial(ctx(), 1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mots.at(0), "C201_CDM.EXE");
    FermerFichiers(ctx());
    EXPECT_EQ(FichiersDifferents(PrendreInstantane(ctx().CheminDossier), abime), std::vector<std::string>{});

    RemettreInstantane(ctx().CheminDossier, m_ouvert);
    ecrireTexteBrut(config, "");
    ASSERT_FALSE(ouvrir());
    FermerFichiers(ctx());
    EXPECT_EQ(fs::file_size(config), 1049u);
}

// A file whose records have no check of their own, cut inside a record:
// read as it stands, the synthesis documents would count one short on the
// dashboard, and a purchase configuration would be taken for an empty one
// and get its defaults over what is left. Each is named, nothing written.
TEST_F(DossierOuvert, UnFichierCoupeDansUnEnregistrementEstNommeSansRienEcrire)
{
    const fs::path documents = CheminFichier(ctx(), Fic_DocumentsSynthese);
    std::string octets;
    for (int n = 1; n <= 3; ++n) {
        Enr_DocumentSynthese d;
        d.Nom = "Document " + std::to_string(n);
        octets += ecrire(d);
        ecrireTexteBrut(CheminLignesSynthese(ctx(), n), ecrire(Enr_LigneSynthese{}) + ecrire(Enr_LigneSynthese{}));
    }
    ecrireTexteBrut(documents, octets);
    const InstantaneDossier sain = PrendreInstantane(ctx().CheminDossier);
    ASSERT_FALSE(ouvrir());
    FermerFichiers(ctx());
    EXPECT_EQ(ctx().NombreDocumentsSynthese, 3);

    const auto registre = [&](int numero) { return CheminFichier(ctx(), numero); };
    const std::pair<fs::path, std::size_t> coupes[] = {
        {documents, 2 * 32 + 20},
        {CheminLignesSynthese(ctx(), 2), 63 + 1},
        {registre(Fic_LibellesStandards), 93 + 50},
        {registre(Fic_Banques), 100},
        {registre(Fic_Fournisseurs), 2 * 306 + 1},
        {registre(Fic_ConfigAchats), 50},
        {registre(Fic_FormatEtiquettes), 85},
        {ctx().CheminDossier / "RFISC_56.EXE", 250 + 3},
    };
    for (const auto& [fichier, longueur] : coupes) {
        SCOPED_TRACE(fichier.filename().string());
        RemettreInstantane(ctx().CheminDossier, sain);
        std::string contenu = fs::exists(fichier) ? lireTexteBrut(fichier) : std::string();
        contenu.resize(longueur, 'x');
        ecrireTexteBrut(fichier, contenu);
        const Resultat r = ouvrirSansRienEcrire();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2FichierEndommage) << r->detail;
        EXPECT_EQ(r->mots.at(0), fichier.filename().string());
        EXPECT_NE(r->mots.at(1).find("pas un nombre entier d'enregistrements"), std::string::npos) << r->mots.at(1);
    }
    // Still empty, as in a new dossier, the documents file is no damage.
    RemettreInstantane(ctx().CheminDossier, sain);
    ecrireTexteBrut(documents, "");
    EXPECT_FALSE(ouvrir());
    FermerFichiers(ctx());
}

// The year the identity remembers: one that the list does not show is named
// (the last row selected, nothing written); 0 means no year opened yet only
// while year 1 has no end date.
TEST_F(DossierOuvert, UnDernierExerciceHorsDeLaListeEstNommeSansRienEcrire)
{
    const fs::path identite = CheminFichier(ctx(), Fic_IdentiteDossier);
    for (const int16_t dernier : {0, 2, 98, 99}) {
        SCOPED_TRACE(dernier);
        RemettreInstantane(ctx().CheminDossier, m_ouvert);
        std::string id = lireTexteBrut(identite);
        poserI16(id, 133, dernier);
        ecrireTexteBrut(identite, id);
        const InstantaneDossier abime = PrendreInstantane(ctx().CheminDossier);
        int64_t longueur = 0;
        ASSERT_FALSE(LireIdentite(ctx(), longueur));
        ctx().AvisEnAttente.clear();
        ListeExercices liste;
        ASSERT_FALSE(ListerExercices(ctx(), liste));
        ASSERT_EQ(ctx().AvisEnAttente.size(), 1u);
        const Erreur& avis = ctx().AvisEnAttente.front();
        EXPECT_EQ(avis.message, kDebutMessagesHP2 + kHp2DernierExerciceInconnu);
        EXPECT_EQ(avis.mots.at(0), identite.filename().string());
        EXPECT_NE(avis.mots.at(1).find("DernierExercice"), std::string::npos);
        EXPECT_EQ(liste.selection, liste.lignes.size() - 1);
        EXPECT_EQ(FichiersDifferents(PrendreInstantane(ctx().CheminDossier), abime), std::vector<std::string>{});
    }
    // A dossier whose first year was never opened: 0 is no damage.
    RemettreInstantane(ctx().CheminDossier, m_sain);
    const fs::path exercices = CheminFichier(ctx(), Fic_Exercices);
    std::string ex = lireTexteBrut(exercices);
    ex.replace(8, 8, "  /  /  ");
    ecrireTexteBrut(exercices, ex);
    std::string id = lireTexteBrut(identite);
    poserI16(id, 133, 0);
    ecrireTexteBrut(identite, id);
    int64_t longueur = 0;
    ASSERT_FALSE(LireIdentite(ctx(), longueur));
    ctx().AvisEnAttente.clear();
    ListeExercices liste;
    ASSERT_FALSE(ListerExercices(ctx(), liste));
    EXPECT_TRUE(ctx().AvisEnAttente.empty());
    EXPECT_EQ(ctx().DossierCourant.DernierExercice, 1);
}

std::string doubleEnOctets(double v)
{
    std::string o(8, '\0');
    std::memcpy(o.data(), &v, 8);
    return o;
}

// A balance slot that holds no amount is never shown: the opening names the
// file and writes nothing; asked for, the rebuild gives the balances of the
// lines.
TEST_F(DossierOuvert, UnFichierDeSoldesEndommageEstNommeEtReconstruitSurDemande)
{
    const fs::path generaux = CheminFichierExercice(ctx(), Fic_SoldesGeneraux, 1);
    const fs::path analytiques = CheminFichierExercice(ctx(), Fic_SoldesAnalytiques, 1);
    ASSERT_GT(fs::file_size(generaux), 0u);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Cas cas[] = {
        {"soldes aléatoires", [&](const Contexte&) { return generaux; }, aleatoireDeMemeLongueur(7)},
        {"soldes tout à FF", [&](const Contexte&) { return generaux; }, toutFF(), "montant NaN"},
        {"NaN", [&](const Contexte&) { return generaux; }, octets(8 * 4, doubleEnOctets(nan)), "enregistrement 5, champ montant NaN"},
        {"infini", [&](const Contexte&) { return analytiques; }, octets(8, doubleEnOctets(HUGE_VAL)), "infini"},
        {"22 chiffres", [&](const Contexte&) { return generaux; }, octets(8 * 40, doubleEnOctets(-1e21)), "enregistrement 41"},
        {"longueur", [&](const Contexte&) { return analytiques; }, remplacer([](const std::string& s) { return s + "abc"; }), "pas un nombre entier"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        RemettreInstantane(ctx().CheminDossier, m_ouvert);
        const fs::path fichier = c.fichier(ctx());
        c.abimer(fichier);
        const Resultat r = ouvrirSansRienEcrire();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2SoldesEndommages) << r->detail;
        EXPECT_EQ(r->mots.at(0), fichier.filename().string());
        if (!c.champ.empty()) {
            EXPECT_NE(r->mots.at(1).find(c.champ), std::string::npos) << r->mots.at(1);
        }

        ASSERT_FALSE(ouvrir(true));
        FermerFichiers(ctx());
        EXPECT_EQ(lireTexteBrut(generaux), m_ouvert.at(generaux.filename().string()));
        EXPECT_EQ(lireTexteBrut(analytiques), m_ouvert.at(analytiques.filename().string()));
    }
    // Amounts up to the largest the lines can add up to are no damage.
    RemettreInstantane(ctx().CheminDossier, m_ouvert);
    octets(8, doubleEnOctets(-kSoldeMax))(generaux);
    std::vector<Dommage> dommages;
    ASSERT_FALSE(ControlerSoldesExercice(ctx(), 1, dommages));
    EXPECT_TRUE(dommages.empty());
}

// A year that carries the previous year's balances forward reads them at
// its opening: damage there is named too, and the rebuild starts with them.
TEST_F(DossierOuvert, LesSoldesEndommagesDeLExercicePrecedentSontNommesEtReconstruits)
{
    ASSERT_FALSE(ouvrirDeuxiemeExercice());
    const InstantaneDossier sain = PrendreInstantane(ctx().CheminDossier);
    const fs::path precedent = CheminFichierExercice(ctx(), Fic_SoldesGeneraux, 1);
    const fs::path courant = CheminFichierExercice(ctx(), Fic_SoldesGeneraux, 2);
    ASSERT_NE(sain.at(courant.filename().string()).find_first_not_of('\0'), std::string::npos);

    octets(8 * 6, doubleEnOctets(std::numeric_limits<double>::infinity()))(precedent);
    const Resultat r = ouvrirSansRienEcrire(false, 2);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2SoldesEndommages) << r->detail;
    EXPECT_EQ(r->mots.at(0), precedent.filename().string());

    ASSERT_FALSE(ouvrir(true, 2));
    FermerFichiers(ctx());
    EXPECT_EQ(lireTexteBrut(precedent), sain.at(precedent.filename().string()));
    EXPECT_EQ(lireTexteBrut(courant), sain.at(courant.filename().string()));
}

// The balance files are derived from the lines: one missing, emptied, cut
// inside an account's blocks, or laid out for another sector count (the
// identity's MaxSecteurs 2 made 9, a value it may hold, so that only the
// files' length shows it) is rebuilt from the lines at the opening, and
// said. Filled out with zeros it would show 0,00 where the year has amounts.
TEST_F(DossierOuvert, UnFichierDeSoldesQuiNeTientPasAuPlanEstRecalculeDesLignes)
{
    using namespace exemple;
    const fs::path generaux = CheminFichierExercice(ctx(), Fic_SoldesGeneraux, 1);
    const fs::path analytiques = CheminFichierExercice(ctx(), Fic_SoldesAnalytiques, 1);
    const fs::path identite = CheminFichier(ctx(), Fic_IdentiteDossier);
    struct Abime {
        const char* nom;
        std::function<void()> abimer;
        fs::path nomme;
        int16_t maxSecteurs;
    };
    const Abime abimes[] = {
        {"soldes généraux supprimés", [&] { fs::remove(generaux); }, generaux, 2},
        {"soldes analytiques vidés", [&] { vide()(analytiques); }, analytiques, 2},
        {"soldes coupés dans les blocs d'un compte", [&] { tronque(8 * 30 * 4)(generaux); }, generaux, 2},
        {"MaxSecteurs 2 devenu 9", [&] { entier16(128, 9)(identite); }, generaux, 9},
    };
    for (const Abime& a : abimes) {
        SCOPED_TRACE(a.nom);
        RemettreInstantane(ctx().CheminDossier, m_ouvert);
        a.abimer();
        ctx().AvisEnAttente.clear();
        ASSERT_FALSE(ouvrir());
        EXPECT_EQ(ctx().DossierCourant.MaxSecteurs, a.maxSecteurs);
        EXPECT_EQ(fs::file_size(generaux), std::uintmax_t(TailleFichierSoldes(a.maxSecteurs, ctx().NombreComptesG)) * 8);
        std::array<double, kSlotsParBloc> bloc{};
        ASSERT_FALSE(LireBlocSoldes(ctx(), Fic_SoldesGeneraux, kBanque, 1, bloc));
        EXPECT_EQ(bloc[SlotDebit(3) - 1], 120.0);
        ASSERT_FALSE(LireBlocSoldes(ctx(), Fic_SoldesAnalytiques, 1, 2, bloc));
        EXPECT_EQ(bloc[SlotCredit(3) - 1], 120.0);
        EXPECT_TRUE(SoldesEgauxReconstruction(ctx()));
        FermerFichiers(ctx());
        const auto& avis = ctx().AvisEnAttente;
        EXPECT_TRUE(std::any_of(avis.begin(), avis.end(), [&](const Erreur& e) {
            return e.message == kDebutMessagesHP2 + kHp2SoldesRecalcules && e.mots.at(0) == a.nomme.filename().string();
        }));
    }
    // Accounts added to the chart since a year was last opened only lack
    // their blocks: that year is rebuilt without a word.
    RemettreInstantane(ctx().CheminDossier, m_ouvert);
    tronque(std::size_t(TailleFichierSoldes(2, 9)) * 8)(generaux);
    ctx().AvisEnAttente.clear();
    ASSERT_FALSE(ouvrir());
    FermerFichiers(ctx());
    EXPECT_TRUE(ctx().AvisEnAttente.empty());
    EXPECT_EQ(lireTexteBrut(generaux), m_ouvert.at(generaux.filename().string()));
}

// A year whose entry and line files are gone while what its entries left
// behind shows it had some (its date index, its balances, or the next
// year's period 0 when it carries nothing itself) is damage: named, and
// nothing written. A year that never had an entry opens with new files.
TEST_F(DossierOuvert, UnExerciceDontLesEcrituresOntDisparuEstRefuseSansRienEcrire)
{
    // Year 2, opened once: it carries year 1's balances, and has no entry.
    ASSERT_FALSE(ouvrirDeuxiemeExercice());
    const InstantaneDossier deuxAns = PrendreInstantane(ctx().CheminDossier);
    const auto fichier = [&](int numero, int16_t annee) { return CheminFichierExercice(ctx(), numero, annee); };
    const auto supprimer = [&](std::initializer_list<int> numeros, int16_t annee) {
        for (const int n : numeros) fs::remove(fichier(n, annee));
    };

    struct Perte {
        const char* nom;
        std::function<void()> perdre;
        int16_t annee;
        std::string trace;   // the file that shows the entries; empty: the year opens
    };
    const Perte pertes[] = {
        {"écritures et lignes supprimées", [&] { supprimer({Fic_Ecritures, Fic_LignesEcritures}, 1); }, 1,
         fichier(Fic_IndexEcritures, 1).filename().string()},
        {"écritures vidées, lignes et index supprimés",
         [&] {
             vide()(fichier(Fic_Ecritures, 1));
             supprimer({Fic_LignesEcritures, Fic_IndexEcritures}, 1);
         },
         1, fichier(Fic_SoldesGeneraux, 1).filename().string()},
        {"tous les fichiers de l'exercice supprimés",
         [&] {
             supprimer({Fic_Ecritures, Fic_LignesEcritures, Fic_IndexEcritures, Fic_SoldesGeneraux,
                        Fic_SoldesAnalytiques, Fic_Budgets},
                       1);
         },
         1, fichier(Fic_SoldesGeneraux, 2).filename().string()},
        {"exercice sans écriture, qui reporte les soldes", [&] { supprimer({Fic_Ecritures, Fic_LignesEcritures}, 2); },
         2, ""},
    };
    for (const Perte& p : pertes) {
        SCOPED_TRACE(p.nom);
        RemettreInstantane(ctx().CheminDossier, deuxAns);
        p.perdre();
        if (p.trace.empty()) {
            const Resultat r = ouvrir(false, p.annee);
            FermerFichiers(ctx());
            EXPECT_FALSE(r) << r->detail;
            EXPECT_TRUE(fs::exists(fichier(Fic_Ecritures, p.annee)));
            continue;
        }
        const Resultat r = ouvrirSansRienEcrire(false, p.annee);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2FichierEndommage) << r->detail;
        EXPECT_EQ(r->mots.at(0), fichier(Fic_Ecritures, p.annee).filename().string());
        EXPECT_NE(r->mots.at(1).find(p.trace), std::string::npos) << r->mots.at(1);
    }
    // Balances that hold no amounts tell nothing of the entries: they are
    // named as damaged balances, whose rebuild the user is asked for.
    RemettreInstantane(ctx().CheminDossier, m_ouvert);
    supprimer({Fic_Ecritures, Fic_LignesEcritures, Fic_IndexEcritures, Fic_SoldesAnalytiques}, 1);
    toutFF()(fichier(Fic_SoldesGeneraux, 1));
    const Resultat r = ouvrir(false, 1);
    FermerFichiers(ctx());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2SoldesEndommages) << r->detail;
    EXPECT_EQ(r->mots.at(0), fichier(Fic_SoldesGeneraux, 1).filename().string());
}

// A year in use that lost every one of its files (it has its end date, as
// every year once loaded, even when the next slot is blank as in an older or
// converted dossier; or the next year started; or entries validated in it)
// is not opened empty in silence: the opening names the files before
// anything is made, and a load of it by any other road is refused. Asked
// for, the files are made again. A year never opened gets its files unasked.
TEST_F(DossierOuvert, UnExerciceDontTousLesFichiersOntDisparuEstNommeAvantDEtreRecree)
{
    const fs::path exercices = CheminFichier(ctx(), Fic_Exercices);
    const auto poserExercice = [&](int16_t n, const auto& modifier) {
        std::string ex = lireTexteBrut(exercices);
        Enr_Exercice e = lire<Enr_Exercice>(std::string_view(ex).substr(std::size_t(n - 1) * 26, 26));
        modifier(e);
        ex.replace(std::size_t(n - 1) * 26, 26, ecrire(e));
        ecrireTexteBrut(exercices, ex);
    };
    struct Usage {
        const char* nom;
        std::function<void()> marquer;
    };
    const Usage usages[] = {
        // The example's year 1 has its end date and a blank next slot.
        {"date de fin, exercice suivant vierge", [] {}},
        {"exercice suivant commencé", [&] { poserExercice(2, [](Enr_Exercice& e) { e.DateDebut = "01/01/06"; }); }},
        {"écritures validées", [&] { poserExercice(1, [](Enr_Exercice& e) { e.DateValidation = "30/06/05"; }); }},
    };
    for (const Usage& u : usages) {
        SCOPED_TRACE(u.nom);
        RemettreInstantane(ctx().CheminDossier, m_ouvert);
        u.marquer();
        const std::vector<fs::path> fichiers = FichiersDeLExercice(ctx(), 1);
        ASSERT_EQ(fichiers.size(), 6u);
        for (const fs::path& f : fichiers) ASSERT_TRUE(fs::remove(f)) << f;
        const InstantaneDossier abime = PrendreInstantane(ctx().CheminDossier);
        const Resultat r = ouvrirSansRienEcrire();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2FichiersExerciceDisparus) << r->detail;
        EXPECT_EQ(r->mots.at(0), "1");
        for (const fs::path& f : fichiers)
            EXPECT_NE(r->mots.at(1).find(f.filename().string()), std::string::npos) << r->mots.at(1);

        // Loaded for a moment by another operation: refused as well.
        ctx().NumeroExercice = 1;
        const Resultat chargement = ChargerExercice(ctx());
        FermerFichiers(ctx());
        ASSERT_TRUE(chargement);
        EXPECT_EQ(chargement->message, kDebutMessagesHP2 + kHp2FichierEndommage);
        EXPECT_EQ(chargement->mots.at(0), fichiers.front().filename().string());
        EXPECT_EQ(FichiersDifferents(PrendreInstantane(ctx().CheminDossier), abime), std::vector<std::string>{});

        ASSERT_FALSE(MemoriserExerciceChoisi(ctx(), 1, false, true));
        ASSERT_FALSE(PreparerExercice(ctx(), false, true));
        EXPECT_EQ(ctx().NombreEcritures, 0);
        FermerFichiers(ctx());
        EXPECT_TRUE(fs::exists(fichiers.front()));
    }
    // Year 2 started, never opened: its end month is asked and its files made without a word.
    RemettreInstantane(ctx().CheminDossier, m_ouvert);
    ASSERT_FALSE(ouvrirDeuxiemeExercice());
    EXPECT_TRUE(fs::exists(CheminFichierExercice(ctx(), Fic_Ecritures, 2)));
}

// The account order with garbage of the right length would give an empty
// chart list: it is rebuilt from record order, and said.
TEST_F(DossierOuvert, UnOrdreDesComptesEndommageEstReconstruitEtSignale)
{
    const fs::path ordre = CheminFichier(ctx(), Fic_OrdreComptesG);
    const std::string sain = m_ouvert.at(ordre.filename().string());
    // Garbage, zeros, an account twice, two accounts out of chart order.
    const std::string abimes[] = {aleatoire(sain.size(), 9), std::string(sain.size(), '\0'),
                                  sain.substr(2, 2) + sain.substr(2), sain.substr(2, 2) + sain.substr(0, 2) + sain.substr(4)};
    for (const std::string& abime : abimes) {
        RemettreInstantane(ctx().CheminDossier, m_ouvert);
        ecrireTexteBrut(ordre, abime);
        ctx().AvisEnAttente.clear();
        ASSERT_FALSE(ouvrir());
        FermerFichiers(ctx());
        ASSERT_EQ(ctx().AvisEnAttente.size(), 1u);
        EXPECT_EQ(ctx().AvisEnAttente.front().message, kDebutMessagesHP2 + kHp2OrdreComptesReconstruit);
        EXPECT_EQ(ctx().AvisEnAttente.front().mots.at(0), ordre.filename().string());
        EXPECT_EQ(lireTexteBrut(ordre), sain);
    }
    // A sound order is read as it is, without a word.
    RemettreInstantane(ctx().CheminDossier, m_ouvert);
    ctx().AvisEnAttente.clear();
    ASSERT_FALSE(ouvrir());
    FermerFichiers(ctx());
    EXPECT_TRUE(ctx().AvisEnAttente.empty());
}

// A renumbering stopped before the order was written left 62300000 in the
// place of the unused 40800000 it was: the closing, which walks the order
// from class 6 to the end of class 7, would leave it out of the result and
// of the closing entries. The opening finds the order out of chart order,
// rebuilds it and says so; stopped after any of its writes, it leaves a
// dossier that the next opening sets right the same way.
TEST_F(DossierOuvert, UnOrdreHorsDeLOrdreDesNumerosEstReconstruitAvantLaCloture)
{
    ASSERT_FALSE(ouvrir());
    for (const auto& [numero, libelle] : {std::pair{6, "CHARGES"}, {40800000, "Factures non parvenues"}}) {
        Enr_CompteGeneral c;
        c.Numero = numero;
        c.Libelle = libelle;
        bool ajoute = false;
        ASSERT_FALSE(AjouterCompteG(ctx(), c, ajoute));
    }
    int16_t faire = 1;
    ASSERT_FALSE(TrierComptes(ctx(), faire, kModeRetrier));
    const int16_t i = IndexCompteGLu(ctx(), 40800000);
    ASSERT_NE(i, 0);
    FermerFichiers(ctx());
    const fs::path plan = CheminFichier(ctx(), Fic_ComptesGeneraux);
    const fs::path ordre = CheminFichier(ctx(), Fic_OrdreComptesG);
    std::string octets = lireTexteBrut(plan);
    codec::ecrireEntier(int32_t{62300000}, reinterpret_cast<uint8_t*>(octets.data()) + std::size_t(i - 1) * 51);
    ecrireTexteBrut(plan, octets);
    const InstantaneDossier desordre = PrendreInstantane(ctx().CheminDossier);

    // Opened: the order rebuilt (said, unless a stopped opening had rebuilt
    // it already) puts 62300000 among the accounts of class 6.
    const auto ouvrirEtConstater = [&](bool dit) {
        ctx().AvisEnAttente.clear();
        ASSERT_FALSE(ouvrir());
        const auto avis = std::count_if(ctx().AvisEnAttente.begin(), ctx().AvisEnAttente.end(), [](const Erreur& e) {
            return e.message == kDebutMessagesHP2 + kHp2OrdreComptesReconstruit;
        });
        EXPECT_EQ(avis, dit ? 1 : 0);
        if (avis > 0) {
            EXPECT_EQ(ctx().AvisEnAttente.front().mots.at(0), ordre.filename().string());
        }
        EXPECT_GT(RangCompteTrie(ctx(), i), RangCompteTrie(ctx(), IndexCompteGLu(ctx(), 6)));
        EXPECT_LT(RangCompteTrie(ctx(), i), RangCompteTrie(ctx(), exemple::kClasse7));
    };
    int ecritures = 0;
    DefinirPointInterruptionEcritures([&](int) { ++ecritures; });
    ouvrirEtConstater(true);
    DefinirPointInterruptionEcritures({});
    FermerFichiers(ctx());
    ASSERT_GT(ecritures, 0);
    const std::string reconstruit = lireTexteBrut(ordre);
    struct Arret {};
    for (int arret = 1; arret <= ecritures; ++arret) {
        SCOPED_TRACE(testing::Message() << "arrêt après l'écriture " << arret << " sur " << ecritures);
        RemettreInstantane(ctx().CheminDossier, desordre);
        int n = 0;
        DefinirPointInterruptionEcritures([&](int) {
            if (++n == arret) throw Arret{};
        });
        EXPECT_THROW((void)ouvrir(), Arret);
        DefinirPointInterruptionEcritures({});
        FermerFichiers(ctx());
        // Rebuilt by the stopped opening only when its group was made: a
        // group stopped before its decision is undone, written or not.
        ouvrirEtConstater(JournalAnnulationEnAttente(CheminJournalAnnulation(ctx())) ||
                          lireTexteBrut(ordre) != reconstruit);
        FermerFichiers(ctx());
        EXPECT_EQ(lireTexteBrut(ordre), reconstruit);
        if (HasFailure()) return;
    }

    RemettreInstantane(ctx().CheminDossier, desordre);
    ouvrirEtConstater(true);
    AjouterEcritureExemple(ctx(), "10/05/05", exemple::kOD, "OD0001", "Publicité",
                           {LigneExemple(i, 100.0, 0.0), LigneExemple(exemple::kBanque, 0.0, 100.0)});
    double resultat = 0.0;
    ASSERT_FALSE(CloturerExercice(ctx(), resultat));
    EXPECT_EQ(resultat, 120.0 - 45.5 - 100.0);
    // Closed with the year: nothing of its 100,00 stays on 62300000.
    std::vector<double> slots;
    ASSERT_FALSE(LireSoldesCompte(ctx(), i, 0, slots));
    double debits = 0.0, credits = 0.0;
    SommerPeriodes(slots, 0, 13, debits, credits);
    EXPECT_EQ(debits, 100.0);
    EXPECT_EQ(credits, 100.0);
}

// A chart cut at a record boundary loses accounts in silence, and its
// account order, which still lists them, rewritten to the chart's length
// would erase the trace. The order alone proves nothing (it is derived, and
// may be damaged itself), but with the lines that name the records it lists
// past the chart's end it shows the chart cut: the opening, the repair and a
// rewrite of the order name the chart, and write nothing.
TEST_F(DossierOuvert, UnPlanCoupeSousSesLignesEstNommeSansRienEcrire)
{
    ASSERT_FALSE(ouvrir());
    const int comptes = ctx().NombreComptesG;
    FermerFichiers(ctx());
    const fs::path plan = CheminFichier(ctx(), Fic_ComptesGeneraux);
    const fs::path ordre = CheminFichier(ctx(), Fic_OrdreComptesG);
    const std::string nomOrdre = ordre.filename().string();
    // The lines name records 5 to 8: the first one past the kept records is 5.
    const std::string lignes = ", et que LGN70-1.EXE nomme son enregistrement 5";
    struct Coupe {
        const char* nom;
        int gardes;           // chart records kept
        int ordreGarde;       // order records kept
        std::string temoin;   // what the damage says
    };
    const Coupe coupes[] = {
        {"un seul compte gardé", 1, comptes,
         "1 enregistrement, alors que l'ordre des comptes " + nomOrdre + " en compte " + std::to_string(comptes) + lignes},
        {"le plan et l'ordre coupés", 4, comptes - 1,
         "4 enregistrements, alors que l'ordre des comptes " + nomOrdre + " en compte " + std::to_string(comptes - 1) +
             lignes},
    };
    for (const Coupe& c : coupes) {
        SCOPED_TRACE(c.nom);
        RemettreInstantane(ctx().CheminDossier, m_ouvert);
        tronque(std::size_t(c.gardes) * 51)(plan);
        tronque(std::size_t(c.ordreGarde) * 2)(ordre);
        const InstantaneDossier coupe = PrendreInstantane(ctx().CheminDossier);

        const Resultat r = ouvrirSansRienEcrire();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2FichierEndommage) << r->detail;
        EXPECT_EQ(r->mots.at(0), plan.filename().string());
        EXPECT_EQ(r->mots.at(1), c.temoin);

        ctx().NumeroExercice = 1;
        SuiteCommande suite;
        ASSERT_FALSE(ReparerFichiers(ctx(), suite));
        FermerFichiers(ctx());
        ASSERT_FALSE(suite.dommages.empty());
        EXPECT_EQ(suite.dommages.front().fichier, plan.filename().string());
        EXPECT_EQ(suite.dommages.front().champ, c.temoin);

        // A rewrite of the order from the chart, as a window leaving it would ask.
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_ComptesGeneraux));
        int16_t faire = 1;
        const Resultat tri = TrierComptes(ctx(), faire, kModeReconstruire);
        FermerFichiers(ctx());
        ASSERT_TRUE(tri);
        EXPECT_EQ(tri->mots.at(0), plan.filename().string());
        EXPECT_EQ(FichiersDifferents(PrendreInstantane(ctx().CheminDossier), coupe), std::vector<std::string>{});
    }
}

// What names a record of the chart besides the lines: a supplier (its own
// account) and a bank, each alone in its file.
struct TemoinCompte {
    const char* nom;
    fs::path fichier;
    std::string octets;
};
std::vector<TemoinCompte> fournisseurEtBanque(const Contexte& ctx, int16_t compte)
{
    Enr_Fournisseur fournisseur;
    fournisseur.Code = "DUPONT";
    fournisseur.Nom = "Dupont";
    fournisseur.Comptes[0] = compte;
    fournisseur.Secteurs[0] = 1;
    Enr_Banque banque;
    banque.CompteG = compte;
    banque.Journal = exemple::kBQ;
    banque.Nom = "Banque Dupont";
    return {{"un fournisseur", CheminFichier(ctx, Fic_Fournisseurs), ecrire(fournisseur)},
            {"une banque", CheminFichier(ctx, Fic_Banques), ecrire(banque)}};
}

// An opening whose account order lists more records than the chart reads
// the files that can name one once, for its checks, the standard accounts
// and the order it rebuilds: at the limits of a dossier, each reading costs
// as much as the opening itself. A file of lines of a year never opened,
// which only that reading looks at, shows how many times it is made.
TEST_F(DossierOuvert, LOuvertureLitUneFoisLesFichiersQuiNommentUnCompte)
{
    const fs::path lignes = ctx().CheminDossier / "LGN70-7.EXE";
    ecrireTexteBrut(lignes, ecrire(LigneExemple(1, 10.0, 0.0)));
    const auto lectures = [&] {
        int n = 0;
        for (const AppelDisque& a : AppelsDisque([&] { ASSERT_FALSE(ouvrir()); }))
            n += a.appel == AppelLecture::Ouverture && a.chemin == lignes;
        FermerFichiers(ctx());
        return n;
    };
    EXPECT_EQ(lectures(), 0);   // an order of the chart: nothing to look for
    const fs::path ordre = CheminFichier(ctx(), Fic_OrdreComptesG);
    std::string plusLong = lireTexteBrut(ordre) + "  ";
    poserI16(plusLong, plusLong.size() - 2, int16_t(ctx().NombreComptesG + 1));
    ecrireTexteBrut(ordre, plusLong);
    EXPECT_EQ(lectures(), 1);
}

// A chart cut at a record boundary under the account of a supplier or of a
// bank, which no line names: the order still lists the lost record, and the
// file that names it is the second witness. The opening and the repair name
// the chart, writing nothing. An order rebuilt over the cut has lost that
// trace, but not the file its own: the repair names the chart all the same,
// and a new account is refused the lost record, which would give it the
// supplier's purchases or the bank's remittances.
TEST_F(DossierOuvert, UnPlanCoupeSousUnFournisseurOuUneBanqueEstNomme)
{
    ASSERT_FALSE(ouvrir());
    Enr_CompteGeneral dupont;
    dupont.Numero = 40110000;
    dupont.Libelle = "Dupont";
    int16_t perdu = static_cast<int16_t>(ctx().NombreComptesG + 1);
    bool ordreChange = false;
    ASSERT_FALSE(EnregistrerCompteG(ctx(), dupont, perdu, ordreChange));
    ASSERT_EQ(perdu, ctx().NombreComptesG);   // appended: the last record, which the cut loses
    FermerFichiers(ctx());
    const InstantaneDossier entier = PrendreInstantane(ctx().CheminDossier);
    const fs::path plan = CheminFichier(ctx(), Fic_ComptesGeneraux);
    const fs::path ordre = CheminFichier(ctx(), Fic_OrdreComptesG);
    const int gardes = perdu - 1;
    const auto reparer = [&] {
        ctx().NumeroExercice = 1;
        SuiteCommande suite;
        EXPECT_FALSE(ReparerFichiers(ctx(), suite));
        FermerFichiers(ctx());
        return suite.dommages.empty() ? Dommage{} : suite.dommages.front();
    };
    for (const TemoinCompte& t : fournisseurEtBanque(ctx(), perdu)) {
        SCOPED_TRACE(t.nom);
        RemettreInstantane(ctx().CheminDossier, entier);
        ecrireTexteBrut(t.fichier, t.octets);
        tronque(std::size_t(gardes) * 51)(plan);
        const std::string etat = std::to_string(gardes) + " enregistrements, alors que ";
        const std::string nomme = t.fichier.filename().string() + " nomme son enregistrement " + std::to_string(perdu);

        const std::string parOrdre = etat + "l'ordre des comptes " + ordre.filename().string() + " en compte " +
                                     std::to_string(perdu) + ", et que " + nomme;
        const Resultat r = ouvrirSansRienEcrire();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2FichierEndommage) << r->detail;
        EXPECT_EQ(r->mots, (std::vector<std::string>{plan.filename().string(), parOrdre}));
        const Dommage repare = reparer();
        EXPECT_EQ(repare.fichier, plan.filename().string());
        EXPECT_EQ(repare.champ, parOrdre);

        // The order as an opening that took it for damaged left it: rebuilt
        // from the chart, the lost record gone from it.
        fs::remove(ordre);
        ASSERT_FALSE(ouvrir());
        Enr_CompteGeneral frais;
        frais.Numero = 62600000;
        frais.Libelle = "Frais postaux";
        int16_t enr = static_cast<int16_t>(ctx().NombreComptesG + 1);
        const Resultat creation = EnregistrerCompteG(ctx(), frais, enr, ordreChange);
        ASSERT_TRUE(creation);
        EXPECT_EQ(creation->message, kDebutMessagesHP2 + kHp2FichierEndommage);
        EXPECT_EQ(creation->mots, (std::vector<std::string>{plan.filename().string(), etat + nomme}));
        EXPECT_EQ(ctx().NombreComptesG, gardes);
        EXPECT_EQ(IndexCompteGLu(ctx(), 62600000), 0);
        // Nor does a purchase posted to the supplier's lost record reach past
        // the chart's end, where the next account created would find it.
        EcritureAPasser achat;
        achat.entete.Date = "10/03/05";
        achat.entete.Periode = PeriodeExercice(ctx(), achat.entete.Date);
        achat.entete.Journal = 1;
        achat.entete.Libelle = "Achat";
        achat.entete.Valide = "0";
        achat.lignes = {LigneExemple(1, 90.0, 0.0), LigneExemple(perdu, 0.0, 90.0)};
        const int16_t ecritures = ctx().NombreEcritures;
        const Resultat passe = PasserEcriture(ctx(), achat, TriIndex::Immediat);
        ASSERT_TRUE(passe);
        EXPECT_EQ(passe->message, kDebutMessagesHP2 + kHp2FichierEndommage);
        EXPECT_EQ(passe->mots.front(), plan.filename().string());
        EXPECT_EQ(ctx().NombreEcritures, ecritures);
        const Dommage apresReconstruction = reparer();
        EXPECT_EQ(apresReconstruction.fichier, plan.filename().string());
        EXPECT_EQ(apresReconstruction.champ, etat + nomme);
        EXPECT_EQ(fs::file_size(plan), std::size_t(gardes) * 51);
    }
}

namespace {

// What the reports show of the loaded year, walking the account order: the
// printed trial balance with its totals, and the general ledger.
std::vector<std::string> chiffres(const Contexte& ctx)
{
    std::vector<std::string> v;
    PlanSoldes plan;
    EXPECT_FALSE(LirePlanSoldes(ctx, plan));
    CriteresBalance balance;
    EXPECT_FALSE(VerifierCriteresBalance(balance));
    for (const LigneImpressionBalance& l : CalculerImpressionBalanceG(ctx, plan, balance).lignes)
        v.push_back(l.libelle + "|" + l.montants[0] + "|" + l.montants[1] + "|" + l.montants[2] + "|" + l.montants[3]);
    LectureAnnee annee;
    EXPECT_FALSE(annee.lire(ctx));
    CriteresGrandLivre livre;
    livre.dateDebut = "01/01/05";
    livre.dateFin = "31/12/05";
    livre.compteDebut = "00000000";
    livre.compteFin = "99999999";
    for (const CompteGrandLivre& compte : CalculerGrandLivreGeneral(ctx, annee, livre)) {
        v.push_back(compte.titre);
        for (const RangeeGrandLivre& r : compte.rangees)
            v.push_back(r.libelle + "|" + r.debit + "|" + r.credit + "|" + r.solde);
    }
    return v;
}

} // namespace

// The account order damaged beside a whole chart (a record past the chart's
// end, more records than the chart, half a record more) is no cut chart: it
// is derived from the chart. The opening, or the repair of the year open,
// rebuilds it in one group of writes and says so, and the reports show the
// same figures as before the damage. An order that counted more accounts
// than the chart holds may also be the trace of accounts lost that nothing
// names: the rebuild never hides it, its notice says so.
TEST_F(DossierOuvert, UnOrdreAuDelaDuPlanEstReconstruitAvecLesMemesChiffres)
{
    ASSERT_FALSE(ouvrir());
    const int comptes = ctx().NombreComptesG;
    const std::vector<std::string> avant = chiffres(ctx());
    ASSERT_FALSE(avant.empty());
    FermerFichiers(ctx());
    const fs::path ordre = CheminFichier(ctx(), Fic_OrdreComptesG);
    const std::string sain = m_ouvert.at(ordre.filename().string());
    ASSERT_EQ(sain.size(), std::size_t(comptes) * 2);
    const auto enregistrements = [](std::initializer_list<int> numeros) {
        std::string o;
        for (const int n : numeros) {
            o += "  ";
            poserI16(o, o.size() - 2, int16_t(n));
        }
        return o;
    };
    std::string auDela = sain;
    poserI16(auDela, 4, int16_t(comptes + 5));
    // Every record once, and two more after them: what a cut chart's order
    // looks like, with no line to name the records past the chart.
    const std::string plusLong = sain + enregistrements({comptes + 1, comptes + 2});
    struct Abime {
        const char* nom;
        std::string octets;
        std::string dommage;
        int message = kHp2OrdreComptesReconstruit;
    };
    const Abime abimes[] = {
        {"un enregistrement au-delà du plan", auDela, "enregistrement 3 : " + std::to_string(comptes + 5)},
        {"deux enregistrements de plus", plusLong,
         std::to_string(comptes + 2) + " enregistrements pour " + std::to_string(comptes) + " comptes",
         kHp2ComptesPeutEtrePerdus},
        {"une moitié d'enregistrement de plus", sain + "\x01",
         "longueur de " + std::to_string(sain.size() + 1) + " octets, pas un nombre entier d'enregistrements"},
    };
    const auto avisDit = [&](const Abime& a) {
        ASSERT_EQ(ctx().AvisEnAttente.size(), 1u);
        EXPECT_EQ(ctx().AvisEnAttente.front().message, kDebutMessagesHP2 + a.message);
        EXPECT_EQ(ctx().AvisEnAttente.front().mots, (std::vector<std::string>{ordre.filename().string(), a.dommage}));
    };
    for (const Abime& a : abimes) {
        SCOPED_TRACE(a.nom);
        // Met by the opening.
        RemettreInstantane(ctx().CheminDossier, m_ouvert);
        ecrireTexteBrut(ordre, a.octets);
        ctx().AvisEnAttente.clear();
        ASSERT_FALSE(ouvrir());
        avisDit(a);
        EXPECT_EQ(chiffres(ctx()), avant);
        FermerFichiers(ctx());
        EXPECT_EQ(lireTexteBrut(ordre), sain);

        // Met by the repair, the year open.
        RemettreInstantane(ctx().CheminDossier, m_ouvert);
        ASSERT_FALSE(ouvrir());
        ecrireTexteBrut(ordre, a.octets);
        ctx().AvisEnAttente.clear();
        SuiteCommande suite;
        ASSERT_FALSE(ReparerFichiers(ctx(), suite));
        EXPECT_TRUE(suite.dommages.empty()) << DecrireDommage(suite.dommages.front());
        avisDit(a);
        EXPECT_EQ(chiffres(ctx()), avant);
        FermerFichiers(ctx());
        EXPECT_EQ(lireTexteBrut(ordre), sain);
    }

    // Whole or absent: the disk refusing the order's rewrite half-way leaves,
    // once the interrupted group is undone as the next start does, the order
    // as it was, and the repair says the failure.
    const std::string desordre = std::string(sain.size() + 2, '\0') + enregistrements({1});
    RemettreInstantane(ctx().CheminDossier, m_ouvert);
    ASSERT_FALSE(ouvrir());
    ecrireTexteBrut(ordre, desordre);
    {
        PanneLecture panne(EchouerSur(AppelLecture::Ecriture, ordre.filename().string(), EIO, 2, true));
        SuiteCommande suite;
        EXPECT_TRUE(ReparerFichiers(ctx(), suite));
        EXPECT_GT(panne.echecs(), 0);
    }
    FermerFichiers(ctx());
    ASSERT_FALSE(AnnulerEcrituresInterrompues(ctx()));
    EXPECT_EQ(lireTexteBrut(ordre), desordre);
}

// A free slot that lines of a year (even one the list of years does not
// give), a supplier or a bank still name is not given to a new standard
// account: it would take those lines, purchases or remittances over.
TEST_F(DossierOuvert, UnEmplacementLibreEncoreNommeNEstPasReutilise)
{
    const fs::path plan = CheminFichier(ctx(), Fic_ComptesGeneraux);
    const std::string sain = lireTexteBrut(plan);
    const auto avant = static_cast<int16_t>(sain.size() / 51);
    const auto libre = static_cast<int16_t>(avant + 1);   // a free slot appended to the chart
    Enr_LigneEcriture ligne;
    ligne.Ecriture = 1;
    ligne.CompteG = libre;
    ligne.Secteur = 1;
    ligne.Debit = 5.0;
    std::vector<TemoinCompte> temoins = {
        {"des lignes de l'exercice 2", CheminFichierExercice(ctx(), Fic_LignesEcritures, 2), ecrire(ligne)}};
    for (TemoinCompte& t : fournisseurEtBanque(ctx(), libre)) temoins.push_back(std::move(t));
    Enr_CompteGeneral nouveau;
    nouveau.Numero = 46700000;
    nouveau.Libelle = "Nouveau";
    for (const TemoinCompte& t : temoins) {
        SCOPED_TRACE(t.nom);
        ecrireTexteBrut(plan, sain + ecrire(Enr_CompteGeneral{}));
        ecrireTexteBrut(t.fichier, t.octets);
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_ComptesGeneraux));
        bool ajoute = false;
        ASSERT_FALSE(AjouterCompteG(ctx(), nouveau, ajoute));
        EXPECT_TRUE(ajoute);
        EXPECT_EQ(NumeroCompteG(ctx(), libre), 0);
        EXPECT_EQ(ctx().NombreComptesG, libre + 1);
        EXPECT_EQ(NumeroCompteG(ctx(), ctx().NombreComptesG), 46700000);
        FermerFichiers(ctx());

        // Named by nothing, the free slot is taken first.
        fs::remove(t.fichier);
        ecrireTexteBrut(plan, sain + ecrire(Enr_CompteGeneral{}));
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_ComptesGeneraux));
        ajoute = false;
        ASSERT_FALSE(AjouterCompteG(ctx(), nouveau, ajoute));
        EXPECT_EQ(NumeroCompteG(ctx(), libre), 46700000);
        EXPECT_EQ(ctx().NombreComptesG, libre);
        FermerFichiers(ctx());
    }
}

} // namespace
