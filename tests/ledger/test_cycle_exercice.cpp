// A whole fiscal year on the example dossier: closing, the next year's
// preparation with the carried balances, and its opening entries; the carried
// balances kept by every rebuild of the balances until those entries exist.
#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "common/dates.h"
#include "ledger/index_ecritures.h"
#include "ledger/soldes.h"
#include "common/texte.h"
#include "ledger/a_nouveaux.h"
#include "ledger/cloture.h"
#include "ledger/comptabilisation.h"
#include "ledger/controle_exercice.h"
#include "ledger/exercices.h"
#include "ledger/preparation_exercice.h"
#include "ledger/consultation_compte.h"
#include "ledger/lettrage_compte.h"
#include "ledger/reparation.h"
#include "ledger/soldes_dossier.h"
#include "ledger/soldes_exercice.h"
#include "storage/devises.h"
#include "storage/duplication.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"
#include "storage/sauvegarde.h"
#include "support/dossier_exemple.h"
#include "support/plan_lu.h"
#include "support/epreuve_operation.h"
#include "support/exercices_exemple.h"
#include "support/instantane_dossier.h"
#include "support/panne_lecture.h"

#include <cstring>
#include <filesystem>
#include <functional>

namespace {

using namespace exemple;

std::array<double, kSlotsParBloc> bloc(const Contexte& ctx, int16_t compte, int16_t secteur)
{
    std::array<double, kSlotsParBloc> slots{};
    EXPECT_FALSE(LireBlocSoldes(ctx, Fic_SoldesGeneraux, compte, secteur, slots));
    return slots;
}

Enr_Ecriture ecriture(const Contexte& ctx, int n)
{
    Enr_Ecriture e;
    EXPECT_FALSE(ctx.fichier(Fic_Ecritures).lire(n, e));
    return e;
}

std::vector<Enr_LigneEcriture> lignes(const Contexte& ctx, const Enr_Ecriture& e)
{
    std::vector<Enr_LigneEcriture> l;
    for (int i = e.PremiereLigne; i <= e.DerniereLigne; ++i) {
        Enr_LigneEcriture x;
        EXPECT_FALSE(ctx.fichier(Fic_LignesEcritures).lire(i, x));
        l.push_back(x);
    }
    return l;
}

int16_t indexDate(const Contexte& ctx, int record)
{
    std::string o;
    EXPECT_FALSE(ctx.fichier(Fic_IndexEcritures).lireOctets(record, o));
    return static_cast<int16_t>(static_cast<uint16_t>(uint8_t(o[0]) | (uint8_t(o[1]) << 8)));
}

class CycleExercice : public DossierExemple {
protected:
    void SetUp() override
    {
        DossierExemple::SetUp();
        // The closing needs the class accounts 6 and 7 and the result accounts.
        Enr_CompteGeneral classe6;
        classe6.Numero = 6;
        classe6.Libelle = "Comptes de charges";
        bool ajoute = false;
        ASSERT_FALSE(AjouterCompteG(ctx(), classe6, ajoute));
        ASSERT_FALSE(CreerComptesStandards(ctx()));
        int16_t faire = 1;
        ASSERT_FALSE(TrierComptes(ctx(), faire, kModeReconstruire));
        ASSERT_FALSE(ChargerOrdreComptesG(ctx()));
        ASSERT_FALSE(ChargerExercice(ctx()));
        DefinirDemandeFinExercice([](Contexte& c) -> Resultat {
            bool suivant = false;
            return EnregistrerFinExercice(c, DateFinExercice(c, 11), suivant);
        });
    }
    void TearDown() override
    {
        DefinirDemandeFinExercice({});
        DossierExemple::TearDown();
    }
};

TEST_F(CycleExercice, ClotureReportEtOuvertureDUnExerciceComplet)
{
    Contexte& c = ctx();
    AjouterEcritureExemple(c, "15/03/05", kVT, "VT0001", "Prestation",
                           {LigneExemple(kBanque, 1000, 0), LigneExemple(kPrestations, 0, 1000)});
    AjouterEcritureExemple(c, "20/04/05", kHA, "HA0001", "Achat",
                           {LigneExemple(kAchats, 400, 0), LigneExemple(kBanque, 0, 400)});
    // The end month of year 1 brings year 2 into being.
    bool suivant = false;
    ASSERT_FALSE(EnregistrerFinExercice(c, "31/12/05", suivant));
    ASSERT_TRUE(suivant);

    double resultat = 0.0;
    ASSERT_FALSE(CloturerExercice(c, resultat));
    EXPECT_EQ(resultat, 600.0);
    ASSERT_EQ(c.NombreEcritures, 4);
    const int16_t resultatG = IndexCompteGLu(c, 12000000);
    struct Attendu { int16_t compte; double debit, credit; const char* libelleResultat; double rDebit, rCredit; };
    const Attendu attendus[] = {{kAchats, 0, 400, "Solde du compte 606", 400, 0},
                                {kPrestations, 1000, 0, "Solde du compte 706", 0, 1000}};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const Enr_Ecriture e = ecriture(c, 3 + k);
        EXPECT_EQ(e.Date, "31/12/05");
        EXPECT_EQ(e.Periode, 13);
        EXPECT_EQ(e.Piece, "CLOTUR");
        EXPECT_EQ(e.Journal, 1);
        EXPECT_EQ(e.Valide, "1");
        EXPECT_EQ(indexDate(c, 2 * (3 + k)), 1130);
        const auto l = lignes(c, e);
        ASSERT_EQ(l.size(), 2u);
        EXPECT_EQ(l[0].CompteG, attendus[k].compte);
        EXPECT_EQ(l[0].Debit, attendus[k].debit);
        EXPECT_EQ(l[0].Credit, attendus[k].credit);
        EXPECT_EQ(l[1].CompteG, resultatG);
        EXPECT_EQ(droiteSansBlancs(l[1].Libelle), attendus[k].libelleResultat);
        EXPECT_EQ(l[1].Debit, attendus[k].rDebit);
        EXPECT_EQ(l[1].Credit, attendus[k].rCredit);
        for (const auto& x : l) {
            EXPECT_EQ(x.Reference, "CLOTURE ");
            EXPECT_EQ(x.Periode, 13);
            EXPECT_EQ(x.Secteur, 1);
        }
    }
    // Every entry validated, the year closed at its end date.
    EXPECT_EQ(ecriture(c, 1).Valide, "1");
    Enr_Exercice un;
    ASSERT_FALSE(LireExercice(c, 1, un));
    EXPECT_EQ(un.Cloture, "1");
    EXPECT_EQ(un.DateValidation, "31/12/05");
    EXPECT_EQ(c.CleValidation, c.CleFinExercice);

    // Year 2: prepared as the fiscal-year dialog does, its end month asked.
    FermerFichiers(c);
    ASSERT_FALSE(MemoriserExerciceChoisi(c, 2));
    ASSERT_FALSE(PreparerExercice(c, false));
    EXPECT_EQ(c.ExerciceCourant.DateDebut, "01/01/06");
    EXPECT_EQ(c.ExerciceCourant.DateFin, "31/12/06");
    EXPECT_EQ(c.NombreEcritures, 0);
    for (const int16_t s : {0, 1}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(bloc(c, kBanque, s)[0], 600.0);
        EXPECT_EQ(bloc(c, kBanque, s)[1], 0.0);
        EXPECT_EQ(bloc(c, resultatG, s)[0], 0.0);
        EXPECT_EQ(bloc(c, resultatG, s)[1], 600.0);
        EXPECT_EQ(bloc(c, kAchats, s)[0], 0.0);
        EXPECT_EQ(bloc(c, kPrestations, s)[1], 0.0);
    }
    EXPECT_EQ(bloc(c, kBanque, 2)[0], 0.0);

    int passees = 0;
    ASSERT_FALSE(PasserEcrituresOuverture(c, passees));
    EXPECT_EQ(passees, 2);
    ASSERT_EQ(c.NombreEcritures, 2);
    const int16_t ouverture = IndexCompteGLu(c, 89000000);
    const char* reports[] = {"Report solde compte 12", "Report solde compte 512"};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const Enr_Ecriture e = ecriture(c, 1 + k);
        EXPECT_EQ(e.Date, "01/01/06");
        EXPECT_EQ(e.Periode, 0);
        EXPECT_EQ(e.Piece, "OUVERT");
        EXPECT_EQ(e.Valide, "1");
        const auto l = lignes(c, e);
        ASSERT_EQ(l.size(), 2u);
        EXPECT_EQ(l[0].Reference, "OUVERTUR");
        EXPECT_EQ(l[1].CompteG, ouverture);
        EXPECT_EQ(droiteSansBlancs(l[1].Libelle), reports[k]);
    }
    // Period 0 now holds exactly the entries; the opening-balance account nets to 0.
    EXPECT_EQ(bloc(c, kBanque, 0)[0], 600.0);
    EXPECT_EQ(bloc(c, resultatG, 0)[1], 600.0);
    EXPECT_EQ(bloc(c, ouverture, 0)[0], 600.0);
    EXPECT_EQ(bloc(c, ouverture, 0)[1], 600.0);
    EXPECT_EQ(c.ExerciceCourant.Ouverture, "1");

    // Reopened, the year carries nothing any more: the balances stay those of the entries.
    FermerFichiers(c);
    ASSERT_FALSE(PreparerExercice(c, true));
    EXPECT_EQ(bloc(c, kBanque, 0)[0], 600.0);
    EXPECT_EQ(bloc(c, ouverture, 0)[0], 600.0);
}

TEST_F(CycleExercice, LesEcrituresDOuvertureExigentLExercicePrecedentClos)
{
    bool suivant = false;
    ASSERT_FALSE(EnregistrerFinExercice(ctx(), "31/12/05", suivant));
    FermerFichiers(ctx());
    ASSERT_FALSE(MemoriserExerciceChoisi(ctx(), 2));
    ASSERT_FALSE(PreparerExercice(ctx(), false));
    int passees = 0;
    const Resultat r = PasserEcrituresOuverture(ctx(), passees);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, 58);
    EXPECT_EQ(ctx().NombreEcritures, 0);
}

TEST_F(CycleExercice, UnePerteVaAuCompte129EtChaqueSecteurEstClosAPart)
{
    Contexte& c = ctx();
    AjouterEcritureExemple(c, "15/03/05", kHA, "", "Achat",
                           {LigneExemple(kAchats, 300, 0, 1), LigneExemple(kBanque, 0, 300, 1)});
    AjouterEcritureExemple(c, "16/03/05", kHA, "", "Achat",
                           {LigneExemple(kAchats, 50, 0, 2), LigneExemple(kBanque, 0, 50, 2)});
    AjouterEcritureExemple(c, "17/03/05", kVT, "", "Vente",
                           {LigneExemple(kBanque, 100, 0, 1), LigneExemple(kPrestations, 0, 100, 1)});
    double resultat = 0.0;
    ASSERT_FALSE(CloturerExercice(c, resultat));
    EXPECT_EQ(resultat, -250.0);
    ASSERT_EQ(c.NombreEcritures, 6);
    const int16_t perte = IndexCompteGLu(c, 12900000);
    // Sector 1: 606 then 706; sector 2: 606.
    const int16_t secteurs[] = {1, 1, 2};
    for (int k = 0; k < 3; ++k) {
        const auto l = lignes(c, ecriture(c, 4 + k));
        ASSERT_EQ(l.size(), 2u);
        EXPECT_EQ(l[0].Secteur, secteurs[k]);
        EXPECT_EQ(l[1].CompteG, perte);   // also for the account that shows a profit
    }
    EXPECT_EQ(bloc(c, perte, 0)[SlotDebit(13) - 1], 350.0);
    EXPECT_EQ(bloc(c, perte, 0)[SlotCredit(13) - 1], 100.0);
}

// The closing is refused whole, before its first write, when its entries would
// carry the year past 32767 lines.
TEST_F(CycleExercice, UneClotureQuiDepasseraitLaCapaciteNEcritRien)
{
    Contexte& c = ctx();
    AjouterEcritureExemple(c, "15/03/05", kVT, "", "Vente",
                           {LigneExemple(kBanque, 100, 0), LigneExemple(kPrestations, 0, 100)});
    double resultat = 0.0;
    ASSERT_FALSE(PreparerCloture(c, resultat));
    const auto tailleLignes = std::filesystem::file_size(CheminFichier(c, Fic_LignesEcritures));
    c.NombreLignesEcritures = kMaxEnregistrementsExercice - 1;
    const Resultat r = PasserEcrituresCloture(c, resultat);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kMsgCapaciteExercice);
    EXPECT_EQ(std::filesystem::file_size(CheminFichier(c, Fic_LignesEcritures)), tailleLignes);
    EXPECT_EQ(std::filesystem::file_size(CheminFichier(c, Fic_Ecritures)), 68u);
    Enr_Exercice un;
    ASSERT_FALSE(LireExercice(c, 1, un));
    EXPECT_EQ(un.Cloture, "0");
}

// The closing packs the year's lines first: an entry without lines after
// the year's 32767 lines leaves the closed year openable.
TEST_F(CycleExercice, LaClotureDUnExerciceDeLignesPleinLeLaisseOuvrable)
{
    Contexte& c = ctx();
    RemplirAvantUneEcritureSansLignes(c);
    double resultat = -1.0;
    ASSERT_FALSE(CloturerExercice(c, resultat));
    EXPECT_EQ(resultat, 0.0);
    const Resultat ouverture = ControlerOuvertureExercice(c, 1);
    EXPECT_FALSE(ouverture) << ouverture->detail;
    const Enr_Ecriture vide = ecriture(c, 2);
    EXPECT_GE(vide.PremiereLigne, 0);
    EXPECT_EQ(vide.DerniereLigne, vide.PremiereLigne - 1);
    EXPECT_EQ(ecriture(c, 1).DerniereLigne, kMaxEnregistrementsExercice);
}

TEST_F(CycleExercice, SansCompteDeClasse6LaClotureEstRefusee)
{
    Contexte& c = ctx();
    Enr_CompteGeneral libre;   // the class account's slot made free
    ASSERT_FALSE(c.fichier(Fic_ComptesGeneraux).ecrire(IndexCompteGLu(c, 6), libre));
    const Resultat r = VerifierComptesCloture(c);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, 54);
}

// With nothing to carry the opening entries post nothing, and the window says
// so; the year is marked opened all the same (its previous year is closed, so
// nothing could ever need carrying again), so that it can be validated and
// closed, and period 0 holds no carry any more.
TEST_F(CycleExercice, SansSoldeAReporterLOuvertureMarqueLExerciceSansEcriture)
{
    Contexte& c = ctx();
    bool suivant = false;
    ASSERT_FALSE(EnregistrerFinExercice(c, "31/12/05", suivant));
    double resultat = 0.0;
    ASSERT_FALSE(CloturerExercice(c, resultat));
    FermerFichiers(c);
    ASSERT_FALSE(MemoriserExerciceChoisi(c, 2));
    ASSERT_FALSE(PreparerExercice(c, false));
    // A stale amount in period 0, as an earlier carry could leave it.
    ASSERT_FALSE(EcrirePeriodeZero(c, kBanque, 0, 75.0, 0.0));
    int passees = -1;
    ASSERT_FALSE(PasserEcrituresOuverture(c, passees));
    EXPECT_EQ(passees, 0);
    EXPECT_EQ(c.NombreEcritures, 0);
    EXPECT_EQ(c.ExerciceCourant.Ouverture, "1");
    Enr_Exercice deux;
    ASSERT_FALSE(LireExercice(c, 2, deux));
    EXPECT_EQ(deux.Ouverture, "1");
    EXPECT_EQ(bloc(c, kBanque, 0)[0], 0.0);
    EXPECT_TRUE(SoldesEgauxReconstruction(c));
}

// The closing, as its window makes it (both its steps in one group of
// writes), stopped after each of its writes or met by a failure of the disk at
// each of its calls, on the dossier's files and on the catalogue that names
// the result accounts: it is made as it is without failure (the same result,
// the same entries on the same accounts, the year closed and opening again) or
// refused with the dossier as before.
// The year closed is `exercice`; `verifier`, when given, checks the dossier
// opened again in place of the balances' rebuild.
void eprouverCloture(Contexte& c, double attendu, int16_t exercice = 1,
                     std::function<void(Contexte&)> verifier = {})
{
    const std::vector<std::filesystem::path> catalogue{c.DossierProgramme / "Messages.HP2"};
    const auto ouvrir = [exercice](Contexte& x) { ChargerDossierExemple(x, exercice); };
    if (!verifier) verifier = [](Contexte& x) { EXPECT_TRUE(SoldesEgauxReconstruction(x)); };
    const auto cloturer = [&](Contexte& x) -> Resultat {
        double resultat = 0.0;
        const Resultat r = CloturerExercice(x, resultat);
        if (!r) {
            EXPECT_EQ(resultat, attendu);
        }
        return r;
    };
    const BilanEpreuve bilan = EprouverOperation(c, {cloturer, ouvrir, verifier, catalogue});
    EXPECT_GE(bilan.ecritures, 2);
}

// A year with a profit and one with a loss (the result goes to a different
// standard account), each of its own dossier.
TEST_F(CycleExercice, UneClotureEnPanneEstCelleDUnDisqueSainOuRien)
{
    struct Cas {
        const char* nom;
        double vente, achat, achatSecteur2, resultat;
    };
    const Cas cas[] = {{"bénéfice", 1000, 400, 150, 450.0}, {"perte", 300, 1000, 56, -756.0}};
    Contexte& c = ctx();
    FermerFichiers(c);
    const InstantaneDossier depart = PrendreInstantane(c.CheminDossier);
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.nom);
        FermerFichiers(c);
        RemettreInstantane(c.CheminDossier, depart);
        ChargerDossierExemple(c);
        AjouterEcritureExemple(c, "15/03/05", kVT, "VT0001", "Prestation",
                               {LigneExemple(kBanque, k.vente, 0), LigneExemple(kPrestations, 0, k.vente)});
        AjouterEcritureExemple(c, "20/04/05", kHA, "HA0001", "Achat",
                               {LigneExemple(kAchats, k.achat, 0), LigneExemple(kBanque, 0, k.achat)});
        AjouterEcritureExemple(c, "21/04/05", kHA, "HA0002", "Achat",
                               {LigneExemple(kAchats, k.achatSecteur2, 0, 2), LigneExemple(kBanque, 0, k.achatSecteur2, 2)});
        eprouverCloture(c, k.resultat);
        if (HasFailure()) return;
    }
}

namespace fs = std::filesystem;

// The roads that carry year 1's balances into year 2, each starting and
// ending with year 2 loaded: its openings, plain or with the rebuild asked
// for, and the repair of the loaded year.
class ReportDesSoldes;
struct Chemin {
    const char* nom;
    std::function<void(ReportDesSoldes&)> suivre;
};

// Year 1 holds a bank debit of 1234.56 against the suppliers and is closed;
// year 2 is prepared without opening entries, so its bank carries 1234.56 in
// period 0 with no entry behind it. Every rebuild of year 2's balances must
// keep that carry, and the opening entries posted afterwards carry it over.
class ReportDesSoldes : public CycleExercice {
protected:
    void SetUp() override
    {
        CycleExercice::SetUp();
        Contexte& c = ctx();
        AjouterEcritureExemple(c, "15/03/05", kBQ, "B1", "Emprunt",
                               {LigneExemple(kBanque, 1234.56, 0), LigneExemple(kFournisseurs, 0, 1234.56)});
        bool suivant = false;
        ASSERT_FALSE(EnregistrerFinExercice(c, "31/12/05", suivant));
        double resultat = 0.0;
        ASSERT_FALSE(CloturerExercice(c, resultat));
        ouvrirAnnee(2, false);
        ASSERT_EQ(bloc(c, kBanque, 0)[0], 1234.56);
        ASSERT_EQ(bloc(c, kFournisseurs, 1)[1], 1234.56);
        m_avant = octetsSoldes(c.CheminDossier, "EXE", 2);
        ASSERT_FALSE(m_avant.empty());
    }
    // As the fiscal-year dialog opens a year, with or without the rebuild asked for.
    void ouvrirAnnee(int16_t n, bool recalculer)
    {
        FermerFichiers(ctx());
        const Resultat choix = MemoriserExerciceChoisi(ctx(), n);
        ASSERT_FALSE(choix) << choix->message << " " << choix->detail;
        const Resultat r = PreparerExercice(ctx(), recalculer);
        ASSERT_FALSE(r) << r->message << " " << r->detail;
    }
    // The general balance file of year n of a dossier, as it stands on disk.
    static std::string octetsSoldes(const fs::path& dossier, const std::string& suffixe, int n)
    {
        std::string octets;
        EXPECT_FALSE(lireFichierEntier(dossier / ("S-TVBG" + std::to_string(n) + "." + suffixe), octets));
        return octets;
    }
    // Block b of account `compte` in such a file.
    std::array<double, kSlotsParBloc> blocSurDisque(const std::string& octets, int16_t compte, int16_t b)
    {
        std::array<double, kSlotsParBloc> slots{};
        const std::size_t pos = std::size_t(AdresseSolde(ctx().DossierCourant.MaxSecteurs, compte, b, 1) - 1) * 8;
        if (pos + sizeof slots <= octets.size()) std::memcpy(slots.data(), octets.data() + pos, sizeof slots);
        return slots;
    }
    // Debit and credit of period 0 of every account and block of such a file.
    std::vector<double> periodeZero(const std::string& octets) const
    {
        std::vector<double> v;
        for (std::size_t bloc = 0; (bloc + 1) * kSlotsParBloc * 8 <= octets.size(); ++bloc)
            for (int slot : {SlotDebit(0), SlotCredit(0)}) {
                double x = 0.0;
                std::memcpy(&x, octets.data() + (bloc * kSlotsParBloc + std::size_t(slot - 1)) * 8, 8);
                v.push_back(x);
            }
        return v;
    }
    // The opening entries of the loaded year 2, posted from what it carries:
    // the suppliers' entry, then the bank's entry of 1234.56.
    void verifierEcrituresOuverture()
    {
        Contexte& c = ctx();
        int passees = 0;
        ASSERT_FALSE(PasserEcrituresOuverture(c, passees));
        ASSERT_EQ(c.NombreEcritures, 2);
        const auto banque = lignes(c, ecriture(c, 2));
        ASSERT_EQ(banque.size(), 2u);
        EXPECT_EQ(banque[0].CompteG, kBanque);
        EXPECT_EQ(banque[0].Debit, 1234.56);
        EXPECT_EQ(banque[1].Credit, 1234.56);
        EXPECT_EQ(lignes(c, ecriture(c, 1))[0].Credit, 1234.56);
        EXPECT_EQ(bloc(c, kBanque, 0)[0], 1234.56);
    }
    static std::vector<Chemin> chemins();
    std::string m_avant;
};

// Year 1's general balances are derived from its lines: gone, they are
// rebuilt from them (and said) before year 2 carries them, on every road, and
// the stale period 0 that year 2's file held gives way to the right carry.
std::vector<Chemin> ReportDesSoldes::chemins()
{
    return {{"ouverture", [](ReportDesSoldes& t) { t.ouvrirAnnee(2, false); }},
            {"ouverture avec recalcul", [](ReportDesSoldes& t) { t.ouvrirAnnee(2, true); }},
            {"réparation", [](ReportDesSoldes& t) {
                 SuiteCommande suite;
                 ASSERT_FALSE(ReparerFichiers(t.ctx(), suite));
                 EXPECT_TRUE(suite.dommages.empty());
             }}};
}

TEST_F(ReportDesSoldes, UnFichierDeSoldesPrecedentAbsentEstRecalculeDeSesLignes)
{
    const fs::path precedent = CheminFichierExercice(ctx(), Fic_SoldesGeneraux, 1);
    const std::string sain = octetsSoldes(ctx().CheminDossier, "EXE", 1);
    for (const Chemin& chemin : chemins()) {
        SCOPED_TRACE(chemin.nom);
        Contexte& c = ctx();
        ASSERT_FALSE(EcrirePeriodeZero(c, kBanque, 0, 999.0, 0.0));
        fs::remove(precedent);
        c.AvisEnAttente.clear();
        chemin.suivre(*this);
        EXPECT_TRUE(octetsSoldes(c.CheminDossier, "EXE", 2) == m_avant);
        EXPECT_TRUE(octetsSoldes(c.CheminDossier, "EXE", 1) == sain);
        ASSERT_EQ(c.AvisEnAttente.size(), 1u);
        EXPECT_EQ(c.AvisEnAttente.front().message, kDebutMessagesHP2 + kHp2SoldesRecalcules);
        EXPECT_EQ(c.AvisEnAttente.front().mots.at(0), precedent.filename().string());
    }
}

// With year 1's entries and lines gone too, nothing is left to carry from:
// period 0 of year 2 is zero on every road, never a stale carry.
TEST_F(ReportDesSoldes, SansLesLignesDeLExercicePrecedentLeReportEstNul)
{
    for (const int fichier : {Fic_SoldesGeneraux, Fic_Ecritures, Fic_LignesEcritures})
        fs::remove(CheminFichierExercice(ctx(), fichier, 1));
    for (const Chemin& chemin : chemins()) {
        SCOPED_TRACE(chemin.nom);
        Contexte& c = ctx();
        ASSERT_FALSE(EcrirePeriodeZero(c, kBanque, 0, 999.0, 0.0));
        chemin.suivre(*this);
        const std::vector<double> zero = periodeZero(octetsSoldes(c.CheminDossier, "EXE", 2));
        EXPECT_EQ(zero, std::vector<double>(zero.size(), 0.0));
        EXPECT_FALSE(fs::exists(CheminFichierExercice(c, Fic_SoldesGeneraux, 1)));
    }
}

// Year 1's balances missing, and the status of its entries and lines that
// cannot be read: no proof that they are gone. The carry fails, naming the
// file, and year 2 keeps what it carried; it never carries zero.
TEST_F(ReportDesSoldes, UnEtatIllisibleDesLignesPrecedentesNeDonneJamaisUnReportNul)
{
    Contexte& c = ctx();
    fs::remove(CheminFichierExercice(c, Fic_SoldesGeneraux, 1));
    Resultat r;
    {
        const RegleLecture ecritures =
            EchouerSur(AppelLecture::Etat, CheminFichierExercice(c, Fic_Ecritures, 1).filename().string(), EIO, 1, true);
        const RegleLecture lignes = EchouerSur(
            AppelLecture::Etat, CheminFichierExercice(c, Fic_LignesEcritures, 1).filename().string(), EIO, 1, true);
        PanneLecture panne([&](const AppelDisque& a) {
            const int e = ecritures(a);
            return e ? e : lignes(a);
        });
        r = ReporterSoldesPrecedents(c);
    }
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->mots.at(0), CheminFichierExercice(c, Fic_Ecritures, 1).filename().string());
    EXPECT_EQ(bloc(c, kBanque, 0)[0], 1234.56);
}

// Year 2's own balances missing while it has lines: rebuilt from them, the
// carry from year 1 included, and said.
TEST_F(ReportDesSoldes, UnFichierDeSoldesAbsentEstRecalculeAvecLeReport)
{
    Contexte& c = ctx();
    AjouterEcritureExemple(c, "10/02/06", kVT, "V1", "Vente",
                           {LigneExemple(kBanque, 100, 0), LigneExemple(kPrestations, 0, 100)});
    const fs::path courant = CheminFichierExercice(c, Fic_SoldesGeneraux, 2);
    FermerFichiers(c);
    fs::remove(courant);
    c.AvisEnAttente.clear();
    ouvrirAnnee(2, false);
    EXPECT_EQ(bloc(c, kBanque, 0)[SlotDebit(0) - 1], 1234.56);
    EXPECT_EQ(bloc(c, kBanque, 0)[SlotDebit(2) - 1], 100.0);
    EXPECT_EQ(bloc(c, kPrestations, 1)[SlotCredit(2) - 1], 100.0);
    EXPECT_TRUE(SoldesEgauxReconstruction(c));
    ASSERT_EQ(c.AvisEnAttente.size(), 1u);
    EXPECT_EQ(c.AvisEnAttente.front().message, kDebutMessagesHP2 + kHp2SoldesRecalcules);
    EXPECT_EQ(c.AvisEnAttente.front().mots.at(0), courant.filename().string());
}

TEST_F(ReportDesSoldes, LaReparationGardeLeReport)
{
    SuiteCommande suite;
    ASSERT_FALSE(ReparerFichiers(ctx(), suite));
    EXPECT_EQ(octetsSoldes(ctx().CheminDossier, "EXE", 2), m_avant);
    verifierEcrituresOuverture();
}

TEST_F(ReportDesSoldes, LeRecalculDemandeALOuvertureGardeLeReport)
{
    ouvrirAnnee(2, true);
    EXPECT_EQ(octetsSoldes(ctx().CheminDossier, "EXE", 2), m_avant);
    verifierEcrituresOuverture();
}

// Closed without its opening entries, year 2 keeps its carry, and year 3
// carries year 2's whole balance, the carry included.
TEST_F(ReportDesSoldes, LaClotureGardeLeReportEtLeTransmet)
{
    Contexte& c = ctx();
    AjouterEcritureExemple(c, "10/02/06", kVT, "V1", "Vente",
                           {LigneExemple(kBanque, 100, 0), LigneExemple(kPrestations, 0, 100)});
    double resultat = 0.0;
    ASSERT_FALSE(CloturerExercice(c, resultat));
    EXPECT_EQ(resultat, 100.0);
    EXPECT_EQ(periodeZero(octetsSoldes(c.CheminDossier, "EXE", 2)), periodeZero(m_avant));
    ouvrirAnnee(3, false);
    EXPECT_EQ(bloc(c, kBanque, 0)[0], 1334.56);
    EXPECT_EQ(bloc(c, kFournisseurs, 0)[1], 1234.56);
    EXPECT_EQ(bloc(c, IndexCompteGLu(c, 12000000), 0)[1], 100.0);
}

// Closed after its chart grew, year 2 finds year 1's balances short of the
// new account and rebuilds them with its closing: stopped after any of its
// writes, or met by a failure of the disk at any of its calls, the closing
// leaves both years as before or whole, never year 1's balances emptied or
// half written while year 2 goes on carrying them.
TEST_F(ReportDesSoldes, UneClotureQuiRecalculeLesSoldesPrecedentsEstEntiereOuAbsente)
{
    Contexte& c = ctx();
    Enr_CompteGeneral compte;
    compte.Numero = 62600000;
    compte.Libelle = "Frais postaux";
    bool ajoute = false;
    ASSERT_FALSE(AjouterCompteG(c, compte, ajoute));
    ASSERT_TRUE(ajoute);
    int16_t faire = 1;
    ASSERT_FALSE(TrierComptes(c, faire, kModeReconstruire));
    ASSERT_FALSE(ChargerOrdreComptesG(c));
    AjouterEcritureExemple(c, "10/02/06", kVT, "V1", "Vente",
                           {LigneExemple(kBanque, 100, 0), LigneExemple(kPrestations, 0, 100)});
    // Year 2 loaded again: its balances hold the new account. Year 1's are
    // cut back to the chart they were laid out for, before the account.
    FermerFichiers(c);
    ChargerDossierExemple(c, 2);
    const fs::path precedent = CheminFichierExercice(c, Fic_SoldesGeneraux, 1);
    const int64_t unCompte = TailleFichierSoldes(c.DossierCourant.MaxSecteurs, 1) * 8;
    fs::resize_file(precedent, fs::file_size(precedent) - std::uintmax_t(unCompte));
    const std::string court = octetsSoldes(c.CheminDossier, "EXE", 1);
    ASSERT_EQ(EtatTailleSoldes(int64_t(court.size() / 8), c.DossierCourant.MaxSecteurs, c.NombreComptesG),
              TailleSoldes::Courte);
    // Read only: a rebuild of the balances would rebuild year 1's itself.
    eprouverCloture(c, 100.0, 2, [](Contexte& x) { EXPECT_EQ(bloc(x, kBanque, 0)[0], 1234.56); });
}

// A restore rebuilds every year in ascending order: year 2 reads year 1 rebuilt.
TEST_F(ReportDesSoldes, LaRestaurationGardeLeReport)
{
    FermerFichiers(ctx());
    fs::path zip;
    ASSERT_FALSE(ConstruireSauvegarde(m_programme, "EXE", zip));
    fs::copy_file(zip, m_home / "s.zip");
    ASSERT_FALSE(RestaurerSauvegarde(m_programme, "EXE", m_home / "s.zip"));
    Contexte apres;
    apres.DossierProgramme = m_programme;
    ASSERT_FALSE(TerminerRestauration(apres, "EXE"));
    EXPECT_EQ(octetsSoldes(ctx().CheminDossier, "EXE", 2), m_avant);
    ouvrirAnnee(2, false);
    verifierEcrituresOuverture();
}

// The copy in euros carries year 1's converted balance into year 2.
TEST_F(ReportDesSoldes, LaDuplicationEnEurosReporteLesSoldesConvertis)
{
    Contexte& c = ctx();
    c.DossierCourant.Devise = 0;   // a franc dossier
    ASSERT_FALSE(OuvrirFichier(c, Fic_IdentiteDossier));
    ASSERT_FALSE(c.fichier(Fic_IdentiteDossier).ecrire(1, c.DossierCourant));
    FermerFichiers(c);
    ASSERT_FALSE(DupliquerDossier(c, "EUR", kTauxEuro, RecalculerSoldesExercice));
    const fs::path copie = m_programme / "S-TVB.EUR";
    const auto banque1 = blocSurDisque(octetsSoldes(copie, "EUR", 1), kBanque, 0);
    const auto banque2 = blocSurDisque(octetsSoldes(copie, "EUR", 2), kBanque, 0);
    EXPECT_NEAR(banque2[0], 188.21, 0.005);
    EXPECT_EQ(banque2[0], banque1[SlotDebit(3) - 1]);   // the converted line of March
    EXPECT_EQ(banque2[1], 0.0);
}

// A lettering whose writes fail leaves the year's balances as they were:
// the carry stays.
TEST_F(ReportDesSoldes, UnLettrageEnPanneLaisseLeReport)
{
    Contexte& c = ctx();
    AjouterEcritureExemple(c, "15/01/06", kOD, "OD", "Facture",
                           {LigneExemple(kClients, 120, 0, 1, 1), LigneExemple(kBanque, 0, 120)});
    CriteresConsultation criteres;
    criteres.compte = kClients;
    criteres.sansLettrees = false;
    EtatLettrage etat;
    Consultation consultation;
    ASSERT_FALSE(ConstruireConsultation(c, criteres, consultation, etat.compteurs));
    RangConsultation* rang = nullptr;
    for (RangConsultation& r : consultation.rangs)
        if (r.genre == GenreRang::Ligne) rang = &r;
    ASSERT_NE(rang, nullptr);
    etat.lettre = "A";
    const std::string avant = octetsSoldes(c.CheminDossier, "EXE", 2);
    bool fait = true;
    {
        PanneLecture panne(EchouerSur(AppelLecture::Synchro, CheminFichier(c, Fic_SoldesGeneraux).filename().string(),
                                      EIO, 1, true));
        EXPECT_TRUE(BasculerLettrage(c, etat, *rang, fait));
    }
    EXPECT_FALSE(fait);
    EXPECT_EQ(periodeZero(octetsSoldes(c.CheminDossier, "EXE", 2)), periodeZero(m_avant));
    EXPECT_EQ(bloc(c, kBanque, 0)[0], 1234.56);
    EXPECT_EQ(octetsSoldes(c.CheminDossier, "EXE", 2), avant);
}

} // namespace
