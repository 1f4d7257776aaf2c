/*
 * Generates a complete accounting dossier in a temporary folder, for benchmarks that need a known,
 * repeatable state. The files are written directly as encoded records, then loaded through the
 * program's own functions, so the context ends up as after a normal opening. The calls follow an
 * order: creer writes the base files, ecritures draws entries from the seed, remplir stores them
 * as year 1 and rebuilds the index and balances. After that, memoriser keeps the folder's bytes
 * and restaurer puts them back before each measured pass. Separate functions measure the peak
 * memory of a case against a baseline taken at its start.
 */
#include "bench/dossier_bench.h"

#include "ledger/comptes.h"
#include "common/cp1252.h"
#include "common/dates.h"
#include "ledger/exercice.h"
#include "ledger/exercices.h"
#include "ledger/index_ecritures.h"
#include "ledger/soldes.h"
#include "ledger/soldes_exercice.h"
#include "storage/enr_dossier.h"
#include "storage/enr_plan.h"
#include "storage/registre.h"

#include <algorithm>
#include <fstream>
#include <cstring>
#include <malloc.h>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A Resultat tests true when it carries an error, and only then is its detail read. Throwing ends
// the benchmark instead of timing a broken dossier.
void verifier(const Resultat& r, const char* quoi)
{
    if (r) throw std::runtime_error(std::string(quoi) + ": " + r->detail);
}

// Replaces the whole file. Binary mode keeps the bytes as encoded, and the stream is closed on
// return, so the file can be opened again at once.
void ecrireFichier(const fs::path& chemin, const std::string& octets)
{
    std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
    f.write(octets.data(), static_cast<std::streamsize>(octets.size()));
}

// The standard accounts of the catalogue, all present in the generated chart.
const char* const kCatalogue[] = {
    "71=47180000\tCompte d'attente\tA47\tP47",       "72=51120000\tChèques à encaisser\tA51\tP51",
    "73=51200000\tBanque\tA51\tP51",                 "74=53000000\tCaisse\tA53\tP53",
    "75=40100000\tFournisseurs\tA40\tP40",           "76=41100000\tClients\tA41\tP41",
    "77=44571000\tTVA collectée\tA44\tP44",          "78=44571100\tTVA collectée 20 %\tA44\tP44",
    "79=44571200\tTVA collectée 5,5 %\tA44\tP44",    "80=44566000\tTVA déductible\tA44\tP44",
    "81=75400000\tDons\tP75\tP75",                   "82=75600000\tCotisations\tP75\tP75",
    "83=12000000\tRésultat (excédent)\tR12\tR12",    "84=12900000\tRésultat (déficit)\tR12\tR12",
    "85=75880000\tProduits divers\tP75\tP75",        "86=65880000\tCharges diverses\tC65\tC65",
    "87=89000000\tBilan d'ouverture\t   \t   ",      "88=89100000\tBilan de clôture\t   \t   ",
    "89=68110000\tDotations\tC68\tC68",
};

} // namespace

// Turns an account number into its position in the loaded chart, so the dossier must have been
// loaded first. A lookup error throws.
int16_t CompteBench(const Contexte& ctx, int32_t numero)
{
    int16_t i = 0;
    verifier(IndexCompteG(ctx, numero, i), "plan");
    return i;
}

int16_t CompteSaisiBench(const Contexte& ctx, std::string_view saisie)
{
    int16_t i = 0;
    verifier(IndexCompteGSaisi(ctx, saisie, i), "plan");
    return i;
}

// Sets up only the folders and the paths of the context. No data file exists until creer is
// called.
DossierBench::DossierBench(uint32_t graine) : m_graine(graine)
{
    // mkdtemp writes the unique name over the six X characters in place, hence a modifiable string
    // rather than a literal.
    std::string modele = (fs::temp_directory_path() / "tarvo-bench-XXXXXX").string();
    if (::mkdtemp(modele.data()) == nullptr) throw std::runtime_error("mkdtemp");
    m_racine = modele;
    m_ctx = std::make_unique<Contexte>();
    m_ctx->DossierProgramme = m_racine;
    m_ctx->DossierDocuments = m_racine / "Documents";
    m_ctx->SuffixeDossier = "BEN";
    m_ctx->CheminDossier = m_racine / "S-TVB.BEN";
    m_ctx->DateDuJour = "31/12/05";
    fs::create_directories(m_ctx->CheminDossier);
}

DossierBench::~DossierBench()
{
    // The context goes before the folder, so that nothing it holds outlives the files it refers
    // to.
    m_ctx.reset();
    std::error_code ec;
    fs::remove_all(m_racine, ec);
}

// Writes every base file, then loads the dossier. The numbers in comptesEnPlus take the place of
// the last generated accounts, so the size of the chart does not change.
void DossierBench::creer(const std::vector<int32_t>& comptesEnPlus)
{
    Contexte& c = *m_ctx;
    std::string catalogue;
    // The literals are UTF-8 in the source, while the catalogue is written in Windows-1252 with CR
    // LF line ends.
    for (const char* l : kCatalogue) catalogue += utf8VersCp1252(l) + "\r\n";
    ecrireFichier(c.DossierProgramme / "Messages.HP2", catalogue);

    Enr_IdentiteDossier identite;
    identite.Nom = "BANC D'ESSAI";
    identite.DateOuverture = "01/01/05";
    identite.MaxSecteurs = kSecteursBench;
    identite.Devise = 1;
    identite.DernierExercice = 1;
    identite.VersionDonnees = kVersionDonneesProgramme;
    ecrireFichier(c.CheminDossier / "S-TVB_NM.BEN", ecrire(identite));

    std::string exercices = ecrire(Enr_Exercice{"01/01/05", "31/12/05", kDateVide, "1", "0"});
    // The other years get default records, so the file has its full kNombreExercices slots with
    // only year 1 filled in.
    for (int n = 2; n <= kNombreExercices; ++n) exercices += ecrire(Enr_Exercice{});
    ecrireFichier(c.CheminDossier / "S-TVB_EX.BEN", exercices);

    // The chart: the standard accounts, the classes 6 and 7, then detail
    // accounts spread over the classes up to 1000 records.
    std::vector<int32_t> numeros = {12000000, 12900000, 40100000, 41100000, 44566000, 44571000, 44571100,
                                    44571200, 47180000, 51120000, 51200000, 53000000, 65880000, 68110000,
                                    75400000, 75600000, 75880000, 89000000, 89100000, 6, 7};
    // k * 10 keeps the numbers distinct while the class cycles from 1 to 7: k = 0 gives 11000000,
    // k = 6 gives 71000060 and k = 7 gives 11000070.
    for (int k = 0; static_cast<int>(numeros.size()) < kComptesBench; ++k) {
        const int classe = 1 + k % 7;
        numeros.push_back(classe * 10000000 + 1000000 + k * 10);
    }
    // Overwrites the tail of the list. The list of extra accounts must stay shorter than the
    // generated part, or it would replace the standard accounts placed first.
    std::copy(comptesEnPlus.begin(), comptesEnPlus.end(), numeros.end() - std::ptrdiff_t(comptesEnPlus.size()));
    std::string comptes;
    for (int32_t n : numeros) {
        Enr_CompteGeneral g;
        g.Numero = n;
        g.Libelle = "Compte " + std::to_string(n);
        // The middle digit is the class of an eight-digit number: 41100000 gives "A40" and "P40".
        // The short numbers 6 and 7 divide to 0 and give "A00" and "P00".
        g.CodeLiasseDebit = "A" + std::to_string(n / 10000000) + "0";
        g.CodeLiasseCredit = "P" + std::to_string(n / 10000000) + "0";
        comptes += ecrire(g);
    }
    ecrireFichier(c.CheminDossier / "S-TVB_G2.BEN", comptes);

    std::string analytiques;
    for (int k = 0; k < kAnalytiquesBench; ++k) {
        char ref[8];
        std::snprintf(ref, sizeof ref, "%03d", k);
        analytiques += ecrire(Enr_CompteAnalytique{ref, std::string("Analyse ") + ref});
    }
    ecrireFichier(c.CheminDossier / "S-TVB_CA.BEN", analytiques);

    // The array is sized by kJournauxBench, which must match the 20 codes listed: a smaller value
    // does not compile, a larger one leaves null pointers for the loop below to read.
    const char* const codes[kJournauxBench] = {"OD", "HA", "BQ", "CA", "CE", "VT", "DC", "J1", "J2", "J3",
                                               "J4", "J5", "J6", "J7", "J8", "J9", "K1", "K2", "K3", "K4"};
    std::string journaux;
    for (const char* code : codes) journaux += ecrire(Enr_Journal{code, std::string("Journal ") + code, 0});
    ecrireFichier(c.CheminDossier / "S-TVB_J2.BEN", journaux);

    std::string secteurs;
    for (int s = 1; s <= kSecteursBench; ++s)
        secteurs += ecrire(Enr_Journal{"S" + std::to_string(s), "Secteur " + std::to_string(s), 0});
    ecrireFichier(c.CheminDossier / "S-TVB_SC.BEN", secteurs);
    charger();
}

// Reloads everything from disk, whatever was open before. The identity comes first, then the
// chart, journals and sectors, and last the year.
void DossierBench::charger()
{
    Contexte& c = *m_ctx;
    FermerFichiers(c);
    verifier(OuvrirFichier(c, Fic_IdentiteDossier), "identité");
    verifier(c.fichier(Fic_IdentiteDossier).lire(1, c.DossierCourant), "identité");
    FermerFichier(c, Fic_IdentiteDossier);
    c.NumeroExercice = 1;
    for (int n : {Fic_ComptesGeneraux, Fic_ComptesAnalytiques, Fic_Journaux, Fic_Secteurs})
        verifier(OuvrirFichier(c, n), "plan");
    // The flag is passed as a variable and set back to 1 before each call, so no step depends on
    // what the previous one left in it.
    int16_t faire = 1;
    verifier(ChargerJournaux(c, faire), "journaux");
    faire = 1;
    verifier(ChargerSecteurs(c, faire), "secteurs");
    faire = 1;
    verifier(TrierComptes(c, faire, kModeReconstruire), "ordre des comptes");
    // Year 1 is written with its end date, which a first loading asks: its files are made at the first one.
    const ControleChargement controle =
        FichiersExerciceTousAbsents(c, 1) ? ControleChargement::FichiersARecreer : ControleChargement::Complet;
    verifier(ChargerExercice(c, {}, false, controle), "exercice");
}

// The generator is local and starts from m_graine, so repeated calls give the same entries, and a
// shorter list is the beginning of a longer one. Adding or moving a draw changes all the data that
// follows.
std::vector<EcritureBench> DossierBench::ecritures(int nombre) const
{
    std::mt19937 alea(m_graine);
    std::uniform_int_distribution<int> compte(1, kComptesBench);
    std::uniform_int_distribution<int> analytique(0, kAnalytiquesBench);
    std::uniform_int_distribution<int> secteur(1, kSecteursBench);
    std::uniform_int_distribution<int> journal(1, kJournauxBench);
    std::uniform_int_distribution<int> jour(0, 364);
    std::uniform_int_distribution<int> centimes(1, 1000000);
    std::vector<EcritureBench> r;
    r.reserve(std::size_t(nombre));
    for (int k = 0; k < nombre; ++k) {
        EcritureBench e;
        // Offsets 0 to 364 cover 2005 exactly, from 01/01/05 to 31/12/05, which keeps each entry
        // inside year 1.
        const std::string date = SerieVersDateCourte(JourMoisAnVersSerie(1, 1, 2005) + jour(alea));
        e.entete.Date = date;
        e.entete.Periode = static_cast<int16_t>(PeriodeDeDate(date, "01/01/05"));
        e.entete.Journal = static_cast<int16_t>(journal(alea));
        e.entete.Piece = "P" + std::to_string(k + 1);
        e.entete.Libelle = "Écriture " + std::to_string(k + 1);
        // Drawn in whole centimes, from 0.01 to 10000.00.
        const double montant = centimes(alea) / 100.0;
        const int16_t s = static_cast<int16_t>(secteur(alea));
        // Two lines share one amount, the first in debit and the second in credit, so each entry
        // balances. Their accounts are drawn separately and may coincide.
        for (int cote = 0; cote < 2; ++cote) {
            Enr_LigneEcriture l;
            l.CompteG = static_cast<int16_t>(compte(alea));
            l.CompteA = static_cast<int16_t>(analytique(alea));
            l.Debit = cote == 0 ? montant : 0.0;
            l.Credit = cote == 1 ? montant : 0.0;
            l.Periode = e.entete.Periode;
            l.Secteur = s;
            // Both lines of one entry in five (k = 0, 5, 10...) carry the letter "A"; the others
            // hold three blanks.
            l.Lettrage = (k % 5 == 0) ? "A" : "   ";
            l.Libelle = e.entete.Libelle;
            e.lignes.push_back(l);
        }
        r.push_back(std::move(e));
    }
    return r;
}

// Stores the entries as the whole of year 1 without going through the posting service. Needs the
// base files that creer writes.
void DossierBench::remplir(const std::vector<EcritureBench>& ecritures)
{
    Contexte& c = *m_ctx;
    FermerFichiers(c);
    std::string entetes, lignes;
    int16_t ligne = 1;
    for (std::size_t k = 0; k < ecritures.size(); ++k) {
        Enr_Ecriture e = ecritures[k].entete;
        e.PremiereLigne = ligne;
        e.DerniereLigne = static_cast<int16_t>(ligne + ecritures[k].lignes.size() - 1);
        entetes += ecrire(e);
        for (Enr_LigneEcriture l : ecritures[k].lignes) {
            // Each line points back to its entry by record number, which starts at 1 while k
            // starts at 0.
            l.Ecriture = static_cast<int16_t>(k + 1);
            lignes += ecrire(l);
            ++ligne;
        }
    }
    ecrireFichier(c.CheminDossier / "ECR6-1.BEN", entetes);
    ecrireFichier(c.CheminDossier / "LGN70-1.BEN", lignes);
    // The index and balance files describe the previous lines, so they are removed before loading
    // and rebuilt after it. fs::remove does not treat a missing file as an error.
    fs::remove(c.CheminDossier / "S-TVBE1.BEN");
    fs::remove(c.CheminDossier / "S-TVBG1.BEN");
    fs::remove(c.CheminDossier / "S-TVBA1.BEN");
    charger();
    int16_t faire = 1;
    verifier(IndexerEcritures(c, faire, kModeReconstruire), "index");
    verifier(ReconstruireSoldes(c), "soldes");
}

// Takes a copy in memory of the files in the dossier's folder, replacing any earlier copy. They
// are closed before being read, then the dossier is loaded again for the caller.
void DossierBench::memoriser()
{
    FermerFichiers(*m_ctx);
    m_memoire.clear();
    for (const auto& e : fs::directory_iterator(m_ctx->CheminDossier)) {
        std::ifstream f(e.path(), std::ios::binary);
        m_memoire.emplace_back(e.path(), std::string(std::istreambuf_iterator<char>(f), {}));
    }
    charger();
}

// Goes back to the last memoriser, which must have been called: with no copy held, the folder
// would simply be emptied.
void DossierBench::restaurer()
{
    FermerFichiers(*m_ctx);
    // Everything is deleted first, so files created since the copy do not survive into the next
    // pass.
    for (const auto& e : fs::directory_iterator(m_ctx->CheminDossier)) fs::remove_all(e.path());
    for (const auto& [chemin, octets] : m_memoire) ecrireFichier(chemin, octets);
    charger();
}

namespace {

// Finds the line that begins with champ and reads the number after it; strtol skips the blanks and
// stops at the unit. "VmHWM:  20480 kB" gives 20480. A missing field or unreadable file gives 0.
long champStatusKo(const char* champ)
{
    std::ifstream f("/proc/self/status");
    std::string ligne;
    while (std::getline(f, ligne))
        if (ligne.rfind(champ, 0) == 0) return std::strtol(ligne.c_str() + std::strlen(champ), nullptr, 10);
    return 0;
}

// What was resident when the case began: the program, and the state the case built.
long g_residentAuDebut = 0;

} // namespace

// Peak minus baseline: 150000 at the peak and 120000 at the start give 30000. The lower bound of 0
// hides a negative difference.
long MemoireMaximaleKo() { return std::max(0L, champStatusKo("VmHWM:") - g_residentAuDebut); }

void ReinitialiserMemoireMaximale()
{
    // What earlier cases freed goes back to the system, and what they keep
    // (buffers kept for reuse) is counted out with the rest of what is
    // resident now: the peak that follows is the case's own, the same run
    // alone or in the full run.
    ::malloc_trim(0);
    // On Linux, writing 5 here resets the peak resident size to the current one. The temporary
    // stream is closed at the end of the statement, so the reset is done before the baseline is
    // read.
    std::ofstream("/proc/self/clear_refs") << "5";
    g_residentAuDebut = champStatusKo("VmRSS:");
}
