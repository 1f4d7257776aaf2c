// Damaged dossier files: every opening road refuses them before writing,
// naming the file, and the repair names what it cannot rebuild.
#include "ledger/comptabilisation.h"
#include "ledger/controle_exercice.h"
#include "ledger/exercices.h"
#include "ledger/index_ecritures.h"
#include "ledger/preparation_exercice.h"
#include "ledger/reparation.h"
#include "storage/controle_dossier.h"
#include "storage/controle_enregistrements.h"
#include "storage/dossier.h"
#include "storage/enr_dossier.h"
#include "storage/enr_plan.h"
#include "storage/registre.h"
#include "support/dossier_exemple.h"

#include <atomic>
#include <cstdlib>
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

// Every file of the dossier folder (a folder in a file's place shows as "<dossier>").
using Instantane = std::map<std::string, std::string>;
Instantane instantane(const fs::path& dossier)
{
    Instantane fichiers;
    for (const fs::directory_entry& e : fs::directory_iterator(dossier)) {
        const std::string nom = e.path().filename().string();
        fichiers[nom] = e.is_directory() ? std::string("<dossier>") : lireTexteBrut(e.path());
    }
    return fichiers;
}
// The names of the files that differ between two states (made, removed or changed).
std::vector<std::string> differences(const Instantane& a, const Instantane& b)
{
    std::vector<std::string> noms;
    for (const auto& [nom, octets] : a)
        if (!b.count(nom) || b.at(nom) != octets) noms.push_back(nom);
    for (const auto& [nom, octets] : b)
        if (!a.count(nom)) noms.push_back(nom);
    return noms;
}
void restaurer(const fs::path& dossier, const Instantane& fichiers)
{
    fs::remove_all(dossier);
    fs::create_directories(dossier);
    for (const auto& [nom, octets] : fichiers) ecrireTexteBrut(dossier / nom, octets);
}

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

// One damage: the file changed, how, and the file the refusal must name.
struct Cas {
    const char* nom;
    std::function<fs::path(const Contexte&)> fichier;
    std::function<void(const fs::path&)> abimer;
    std::string champ = {};   // when given, the damage description must hold it
    // The file the refusal names when it is not the damaged one: the damage
    // shows in the records that point into it.
    std::function<fs::path(const Contexte&)> nomme = {};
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
        m_sain = instantane(ctx().CheminDossier);
    }

    // The opening as the two dossier dialogs run it: the dossier's checks,
    // the list of years, the choice of year 1 and its preparation.
    Resultat ouvrir()
    {
        if (Resultat r = ControlerOuvertureDossier(ctx())) return r;
        int64_t longueur = 0;
        if (Resultat r = LireIdentite(ctx(), longueur)) return r;
        ListeExercices liste;
        if (Resultat r = ListerExercices(ctx(), liste)) return r;
        if (Resultat r = MemoriserExerciceChoisi(ctx(), 1)) return r;
        return PreparerExercice(ctx(), false);
    }

    Instantane m_sain;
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
        {"exercices aléatoires", exercices, aleatoireDeMemeLongueur(2)},
        {"exercices tronqués", exercices, tronque(1000), "longueur"},
        {"exercices tout à FF", exercices, toutFF(), "DateDebut"},
        {"début d'exercice 99/99/99", exercices, octets(0, "99/99/99"), "enregistrement 1, champ DateDebut"},
        {"exercice 40 clôturé à 7", exercices, octets(39 * 26 + 25, "7"), "enregistrement 40, champ Cloture"},
        {"dossier à la place des exercices", exercices, dossierALaPlace(), "pas un fichier"},
        {"plan aléatoire", plan, aleatoireDeMemeLongueur(3)},
        {"plan tronqué", plan, tronque(400), "longueur"},
        {"plan tout à FF", plan, toutFF(), "Numero"},
        {"plan vidé sous des lignes", plan, vide(), "CompteG", lignes},
        {"préposition 9", plan, octets(50, "\x09"), "Prepositionnement"},
        {"comptes analytiques à FF", analytiques, toutFF(), "Reference"},
        {"journaux aléatoires", journaux, aleatoireDeMemeLongueur(4)},
        {"journaux vidés sous des écritures", journaux, vide(), "Journal", ecritures},
        {"dernière pièce 32767", journaux, entier16(32, 32767), "DernierePiece"},
        {"secteurs tout à FF", secteurs, toutFF(), "Code"},
        {"secteurs tronqués", secteurs, tronque(50), "longueur"},
        {"écritures aléatoires", ecritures, aleatoireDeMemeLongueur(5)},
        {"écritures tronquées", ecritures, tronque(100), "longueur"},
        {"écritures tout à FF", ecritures, toutFF(), "Date"},
        {"dernière ligne 32767", ecritures, entier16(65, 32767), "DerniereLigne"},
        {"journal d'écriture 99", ecritures, entier16(16, 99), "Journal"},
        {"lignes aléatoires", lignes, aleatoireDeMemeLongueur(6)},
        {"lignes tout à FF", lignes, toutFF(), "Ecriture"},
        {"débit NaN", lignes, octets(14, std::string(8, '\xFF')), "Debit"},
        {"compte -1", lignes, entier16(2, -1), "CompteG"},
        {"secteur 3 sur 2", lignes, entier16(35, 3), "Secteur"},
        {"libellé de ligne en contrôles", lignes, octets(40, "\x01\x02"), "Libelle"},
        {"lignes tronquées", lignes, tronque(200), "longueur"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        restaurer(ctx().CheminDossier, m_sain);
        const fs::path fichier = c.fichier(ctx());
        c.abimer(fichier);
        const Instantane abime = instantane(ctx().CheminDossier);
        g_plusGrandeAllocation = 0;

        const Resultat r = ouvrir();
        FermerFichiers(ctx());

        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2FichierEndommage) << r->detail;
        ASSERT_EQ(r->mots.size(), 2u);
        EXPECT_EQ(r->mots[0], (c.nomme ? c.nomme(ctx()) : fichier).filename().string());
        if (!c.champ.empty()) {
            EXPECT_NE(r->mots[1].find(c.champ), std::string::npos) << r->mots[1];
        }
        EXPECT_EQ(differences(instantane(ctx().CheminDossier), abime), std::vector<std::string>{});
        EXPECT_LT(g_plusGrandeAllocation.load(), kQuelquesMegaOctets);
    }
}

TEST_F(ControleDossier, UnDossierSainSOuvreEtUneIdentiteCourteResteAConvertir)
{
    ASSERT_FALSE(ouvrir());
    FermerFichiers(ctx());

    // An identity without its version is an old dossier: left to the conversion, not damage.
    restaurer(ctx().CheminDossier, m_sain);
    const fs::path identite = CheminFichier(ctx(), Fic_IdentiteDossier);
    ecrireTexteBrut(identite, lireTexteBrut(identite).substr(0, 139));
    EXPECT_FALSE(ControlerOuvertureDossier(ctx()));
    int16_t version = -1;
    EXPECT_EQ(VerifierVersion(ctx(), version), EtatVersion::AConvertir);
    EXPECT_EQ(version, 0);
}

TEST_F(ControleDossier, UneIdentiteVideeNeFaitPasDisparaitreLeDossier)
{
    ecrireTexteBrut(CheminFichier(ctx(), Fic_IdentiteDossier), "");
    const std::vector<LigneDossier> lignes = ListerDossiers(ctx());
    ASSERT_EQ(lignes.size(), 1u);
    EXPECT_EQ(lignes[0].code, "EXE");
    EXPECT_TRUE(fs::exists(CheminFichier(ctx(), Fic_IdentiteDossier)));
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
    EXPECT_EQ(differences(instantane(ctx().CheminDossier), m_sain), std::vector<std::string>{});
}

TEST_F(ReparationControlee, LeRapportNommeCeQuiNePeutEtreReconstruit)
{
    // Entry 2 now claims lines 1 to 2, which carry entry 1's number.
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
    ChargerDossierExemple(ctx());
    const std::string ecrituresAvant = lireTexteBrut(ecritures), lignesAvant = lireTexteBrut(lignes);

    SuiteCommande suite;
    ASSERT_FALSE(ReparerFichiers(ctx(), suite));
    FermerFichiers(ctx());

    const std::string nomLignes = lignes.filename().string();
    ASSERT_EQ(suite.dommages.size(), 2u);
    EXPECT_EQ(suite.dommages[0].fichier, nomLignes);
    EXPECT_EQ(suite.dommages[0].enregistrement, 1);
    EXPECT_NE(suite.dommages[0].champ.find("Ecriture"), std::string::npos);
    EXPECT_EQ(suite.dommages[1].fichier, nomLignes);
    EXPECT_EQ(suite.dommages[1].enregistrement, 4);
    EXPECT_NE(suite.dommages[1].champ.find("CompteG"), std::string::npos);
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
    const Instantane avant = instantane(ctx().CheminDossier);
    ctx().NumeroExercice = 1;
    SuiteCommande suite;
    ASSERT_FALSE(ReparerFichiers(ctx(), suite));
    FermerFichiers(ctx());
    ASSERT_EQ(suite.dommages.size(), 1u);
    EXPECT_EQ(suite.dommages[0].champ, "MaxSecteurs");
    EXPECT_EQ(differences(instantane(ctx().CheminDossier), avant), std::vector<std::string>{});
}

} // namespace
