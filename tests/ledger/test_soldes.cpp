// Balance files of a fiscal year: slot addresses, the bracket of a posting,
// the rebuild, loading a year, and the amounts of synthesis codes.
#include "support/dossier_exemple.h"

#include "ledger/comptes.h"
#include "ledger/exercice.h"
#include "ledger/soldes.h"
#include "ledger/soldes_exercice.h"
#include "storage/registre.h"

#include <bit>
#include <map>

namespace {

using namespace exemple;

// Reads the whole balance file at once and decodes each 8-byte record as a double. Element k of
// the result is record k + 1, hence the "- 1" wherever an AdresseSolde indexes it. EXPECT is used
// because the ASSERT macros need a function returning void.
std::vector<double> soldes(const Contexte& ctx, int fichier)
{
    const FichierDonnees& f = ctx.fichier(fichier);
    std::string octets;
    EXPECT_FALSE(f.lireBloc(1, NombreEnregistrementsDe(f), octets));
    std::vector<double> valeurs(octets.size() / 8);
    for (std::size_t k = 0; k < valeurs.size(); ++k)
        valeurs[k] = std::bit_cast<double>(codec::lireEntier<uint64_t>(reinterpret_cast<const uint8_t*>(octets.data()) + 8 * k));
    return valeurs;
}

// Raw bytes instead of doubles, for tests that compare exact content or length, or that copy one
// balance file into another.
std::string octetsFichier(const Contexte& ctx, int fichier)
{
    const FichierDonnees& f = ctx.fichier(fichier);
    std::string octets;
    EXPECT_FALSE(f.lireBloc(1, NombreEnregistrementsDe(f), octets));
    return octets;
}

// Subtracting amounts and adding them back may leave rounding residue in a double, so totals are
// compared within 1e-9. The size check comes first because the loop indexes b with the length of
// a; when it fails, it leaves this helper only, not the calling test.
void attendreProches(const std::vector<double>& a, const std::vector<double>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], b[k], 1e-9) << "enregistrement " << k + 1;
}

// A few entries over two sectors, several periods, analytic accounts and lettering codes.
void saisirEcritures(Contexte& ctx)
{
    AjouterEcritureExemple(ctx, "15/01/05", kVT, "VT0001", "Prestation",
                           {LigneExemple(kClients, 1234.56, 0, 1, 0, "A  "),
                            LigneExemple(kPrestations, 0, 1234.56, 1, 1)});
    AjouterEcritureExemple(ctx, "20/02/05", kBQ, "BQ0001", "Règlement",
                           {LigneExemple(kBanque, 1234.56, 0, 1), LigneExemple(kClients, 0, 1234.56, 1, 0, "A  ")});
    AjouterEcritureExemple(ctx, "03/03/05", kHA, "HA0001", "Achat",
                           {LigneExemple(kAchats, 80.10, 0, 2, 2), LigneExemple(kAchats, 19.90, 0, 2, 3),
                            LigneExemple(kFournisseurs, 0, 100.00, 2)});
    AjouterEcritureExemple(ctx, "28/03/05", kOD, "OD0001", "Divers",
                           {LigneExemple(kAttente, 0.01, 0, 1), LigneExemple(kCaisse, 0, 0.01, 2)});
}

} // namespace

// An account owns one block of 30 slots for the whole dossier plus one per sector. With 2 sectors
// that makes 90 records, so account 5 starts after 360; block 1 adds 30 and the debit of period 3
// is slot 7, giving 397.
static_assert(AdresseSolde(2, 5, 1, SlotDebit(3)) == 397);
// With 9 sectors an account spans 10 blocks, or 300 records, so account 2 begins at record 301.
// Addresses count from 1.
static_assert(AdresseSolde(9, 1, 0, 1) == 1 && AdresseSolde(9, 2, 0, 1) == 301);
static_assert(TailleFichierSoldes(2, 9) == 810);

TEST_F(DossierExemple, UneLigneCompteDansLeBloc0EtDansCeluiDeSonSecteur)
{
    // The expected addresses assume three blocks per account, so another sector count in the
    // fixture must stop the test here.
    ASSERT_EQ(ctx().DossierCourant.MaxSecteurs, 2);
    // 100.00 debit, sector 2, period 4, general account 7, analytic account 3, lettered "AB".
    AjouterEcritureExemple(ctx(), "15/04/05", kOD, "OD0001", "Essai", {LigneExemple(7, 100.0, 0, 2, 3, "AB ")});
    for (const auto& [fichier, compte] : {std::pair{Fic_SoldesGeneraux, 7}, std::pair{Fic_SoldesAnalytiques, 3}}) {
        SCOPED_TRACE(fichier);
        const std::vector<double> v = soldes(ctx(), fichier);
        std::map<int64_t, double> attendu;
        // Period 4 debits sit in slot 9. For general account 7 the amount belongs at 540 + 9 = 549
        // in block 0 and at 540 + 60 + 9 = 609 in block 2; for analytic account 3, at 189 and 249.
        // The lettered amount is also added to the lettering slot of both blocks.
        for (int bloc : {0, 2}) {
            attendu[AdresseSolde(2, compte, bloc, 9)] = 100.0;
            attendu[AdresseSolde(2, compte, bloc, kSlotLettreDebit)] = 100.0;
        }
        // The whole file is walked, so an amount written to a wrong account, block or slot fails
        // as surely as a missing one.
        for (std::size_t k = 0; k < v.size(); ++k) {
            const auto it = attendu.find(int64_t(k + 1));
            EXPECT_EQ(v[k], it == attendu.end() ? 0.0 : it->second) << "enregistrement " << k + 1;
        }
    }
}

TEST_F(DossierExemple, DecumulerPuisCumulerLaisseChaqueTotalInchange)
{
    saisirEcritures(ctx());
    const std::vector<double> generaux = soldes(ctx(), Fic_SoldesGeneraux);
    const std::vector<double> analytiques = soldes(ctx(), Fic_SoldesAnalytiques);
    // Guards against an empty pass: if posting had accumulated nothing, the comparisons below
    // would hold between files of zeros.
    ASSERT_NE(generaux[std::size_t(AdresseSolde(2, kClients, 0, SlotDebit(1)) - 1)], 0.0);

    // Removing the contribution of every line must bring the totals back to zero; adding the same
    // range again must restore them. The two calls have to cover identical lines.
    ASSERT_FALSE(DecumulerLignes(ctx(), 1, ctx().NombreLignesEcritures));
    for (double v : soldes(ctx(), Fic_SoldesGeneraux)) EXPECT_NEAR(v, 0.0, 1e-9);
    ASSERT_FALSE(CumulerLignes(ctx(), 1, ctx().NombreLignesEcritures));
    attendreProches(soldes(ctx(), Fic_SoldesGeneraux), generaux);
    attendreProches(soldes(ctx(), Fic_SoldesAnalytiques), analytiques);

    // A bracket around one entry's lines only.
    ASSERT_FALSE(DecumulerLignes(ctx(), 5, 7));
    ASSERT_FALSE(CumulerLignes(ctx(), 5, 7));
    attendreProches(soldes(ctx(), Fic_SoldesGeneraux), generaux);
}

TEST_F(DossierExemple, LaReconstructionRetrouveLesSoldesDesLignes)
{
    saisirEcritures(ctx());
    const std::vector<double> generaux = soldes(ctx(), Fic_SoldesGeneraux);
    const std::vector<double> analytiques = soldes(ctx(), Fic_SoldesAnalytiques);
    // Balances spoiled as by a posting interrupted between its two halves.
    ASSERT_FALSE(DecumulerLignes(ctx(), 1, 3));
    ASSERT_FALSE(CumulerLignes(ctx(), 6, 9));
    ASSERT_FALSE(ReconstruireSoldes(ctx()));
    attendreProches(soldes(ctx(), Fic_SoldesGeneraux), generaux);
    attendreProches(soldes(ctx(), Fic_SoldesAnalytiques), analytiques);

    std::array<double, kSlotsParBloc> bloc{};
    ASSERT_FALSE(LireBlocSoldes(ctx(), Fic_SoldesGeneraux, kAchats, 2, bloc));
    // The array counts from 0 and slots from 1. The 100.00 in sector 2 is the sum of two lines,
    // 80.10 and 19.90, that differ only by analytic account; block 1 stays at zero since the
    // purchase has no line in sector 1.
    EXPECT_NEAR(bloc[SlotDebit(3) - 1], 100.0, 1e-9);
    ASSERT_FALSE(LireBlocSoldes(ctx(), Fic_SoldesGeneraux, kAchats, 1, bloc));
    EXPECT_EQ(bloc[SlotDebit(3) - 1], 0.0);
    ASSERT_FALSE(LireBlocSoldes(ctx(), Fic_SoldesGeneraux, kClients, 0, bloc));
    EXPECT_NEAR(bloc[kSlotLettreDebit - 1], 1234.56, 1e-9);
    EXPECT_NEAR(bloc[kSlotLettreCredit - 1], 1234.56, 1e-9);
}

TEST_F(DossierExemple, UnSecteurHorsDesBlocsNeTouchePasLeCompteSuivant)
{
    // With two sector blocks, a sector 3 would address account 8's block 0.
    AjouterEcritureExemple(ctx(), "15/04/05", kOD, "OD0001", "Essai", {LigneExemple(kAchats, 50.0, 0, 3)});
    // Block 3 of account 7 would start at 540 + 90, exactly where account 8 begins, so the debit
    // would land on record 639, slot 9 of account 8. The line still counts in block 0 of its own
    // account.
    std::array<double, kSlotsParBloc> bloc{};
    ASSERT_FALSE(LireBlocSoldes(ctx(), Fic_SoldesGeneraux, kAchats, 0, bloc));
    EXPECT_EQ(bloc[SlotDebit(4) - 1], 50.0);
    ASSERT_FALSE(LireBlocSoldes(ctx(), Fic_SoldesGeneraux, kPrestations, 0, bloc));
    EXPECT_EQ(bloc[SlotDebit(4) - 1], 0.0);
}

TEST_F(DossierExemple, ChargerExerciceEtendLesFichiersDeSoldesSansToucherAuReste)
{
    saisirEcritures(ctx());
    const std::string avant = octetsFichier(ctx(), Fic_SoldesGeneraux);
    ASSERT_EQ(avant.size(), std::size_t(TailleFichierSoldes(2, kNombreComptes)) * 8);
    Enr_CompteGeneral c;
    std::string comptes;
    // The three accounts are written straight into the chart file, so the balance file is still
    // sized for the old chart when the year is loaded.
    for (int32_t numero : {62600000, 62700000, 62800000}) {
        c.Numero = numero;
        comptes += ecrire(c);
    }
    ASSERT_FALSE(ctx().fichier(Fic_ComptesGeneraux).ecrireBloc(kNombreComptes + 1, comptes));
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_ComptesGeneraux));
    ASSERT_FALSE(ChargerExercice(ctx()));
    const std::string apres = octetsFichier(ctx(), Fic_SoldesGeneraux);
    // Three accounts of 3 blocks, 30 slots and 8 bytes add 2160 bytes. They must be zeros placed
    // after the old content, which stays byte for byte the same. The analytic file keeps its size,
    // as its own chart did not grow.
    ASSERT_EQ(apres.size(), avant.size() + 3 * 30 * 3 * 8);
    EXPECT_EQ(apres.substr(0, avant.size()), avant);
    EXPECT_EQ(apres.substr(avant.size()), std::string(3 * 30 * 3 * 8, '\0'));
    EXPECT_EQ(NombreEnregistrementsDe(ctx().fichier(Fic_SoldesAnalytiques)), TailleFichierSoldes(2, 3));
}

TEST_F(DossierExemple, ChargerExerciceNeReconstruitLIndexQueSiSaLongueurDiffere)
{
    saisirEcritures(ctx());
    const std::filesystem::path index = CheminFichier(ctx(), Fic_IndexEcritures);
    // The fixture appends index records without sorting: entries 1 2 3 4 already in date order.
    // Two more bytes: the length divided by 4 is still the entry count, nothing is rebuilt.
    std::filesystem::resize_file(index, 4 * 4 + 2);
    ASSERT_FALSE(ChargerExercice(ctx()));
    EXPECT_EQ(std::filesystem::file_size(index), 4u * 4 + 2);
    // Two bytes short: rebuilt from the entries.
    std::filesystem::resize_file(index, 4 * 4 - 2);
    // 14 bytes divided by 4 gives 3, which differs from the 4 entries, so the index is rebuilt at
    // 16 bytes.
    ASSERT_FALSE(ChargerExercice(ctx()));
    EXPECT_EQ(std::filesystem::file_size(index), 4u * 4);
}

TEST_F(DossierExemple, ChargerExerciceSansDateDeFinLaDemande)
{
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Exercices));
    Enr_Exercice ex;
    ex.DateDebut = "01/01/05";
    ex.DateValidation = "31/03/05";
    ASSERT_FALSE(ctx().fichier(Fic_Exercices).ecrire(1, ex));
    // The record without an end date is on file and the file closed before loading, so the year
    // has to be read back from it.
    FermerFichier(ctx(), Fic_Exercices);
    int appels = 0;
    // The callback supplies the missing end date in the context. The key for the end of the year
    // must be computed after it returns: 31/12/05 gives 1051231, that is 105 for the year counted
    // from 1900, then month and day.
    ASSERT_FALSE(ChargerExercice(ctx(), [&](Contexte& c) -> Resultat {
        ++appels;
        c.ExerciceCourant.DateFin = "31/12/05";
        return std::nullopt;
    }));
    EXPECT_EQ(appels, 1);
    EXPECT_EQ(ctx().CleFinExercice, 1051231);
    EXPECT_EQ(ctx().CleValidation, 1050331);
}

TEST_F(DossierExemple, MontantLiasseSelonLeSensDuSolde)
{
    // 41100000 carries "A41" as its debit code and "P41" as its credit code.
    AjouterEcritureExemple(ctx(), "10/01/05", kVT, "VT0001", "Vente",
                           {LigneExemple(kClients, 500, 0), LigneExemple(kPrestations, 0, 500)});
    // Starting from -1 shows that the call itself writes 0 when there is nothing to report.
    double montant = -1, precedent = -1;
    ASSERT_FALSE(MontantLiasse(ctx(), "A41", 12, montant, precedent, 0));
    EXPECT_EQ(montant, 500.0);
    EXPECT_EQ(precedent, 0.0);   // file 18 not open: nothing for the previous year
    ASSERT_FALSE(MontantLiasse(ctx(), "P41", 12, montant, precedent, 0));
    EXPECT_EQ(montant, 0.0);

    AjouterEcritureExemple(ctx(), "10/02/05", kBQ, "BQ0001", "Règlement",
                           {LigneExemple(kBanque, 800, 0), LigneExemple(kClients, 0, 800)});
    // Amounts are debit minus credit: 500 - 800 = -300. The sign selects the code, so the account
    // moves from A41 to P41 and is never counted under both.
    ASSERT_FALSE(MontantLiasse(ctx(), "A41", 12, montant, precedent, 0));
    EXPECT_EQ(montant, 0.0);   // a credit balance of 300 counts 0 under the debit code
    ASSERT_FALSE(MontantLiasse(ctx(), "P41", 12, montant, precedent, 0));
    EXPECT_EQ(montant, -300.0);
    // Up to period 1 only: the payment of period 2 is left out.
    ASSERT_FALSE(MontantLiasse(ctx(), "A41", 1, montant, precedent, 0));
    EXPECT_EQ(montant, 500.0);
    // The side is judged on the requested periods alone. Period 2 holds only the credit of 800, so
    // P41 gets -800 although the balance up to period 2 is -300.
    ASSERT_FALSE(MontantLiassePeriode(ctx(), "P41", 2, 2, montant, 0));
    EXPECT_EQ(montant, -800.0);
    // Both codes "P70": counted whatever the side.
    ASSERT_FALSE(MontantLiasse(ctx(), "P70", 12, montant, precedent, 0));
    EXPECT_EQ(montant, -500.0);
    // Codes are compared exactly as given; an empty code gives 0.
    ASSERT_FALSE(MontantLiasse(ctx(), "P7", 12, montant, precedent, 0));
    EXPECT_EQ(montant, 0.0);
    ASSERT_FALSE(MontantLiasse(ctx(), "   ", 12, montant, precedent, 0));
    EXPECT_EQ(montant, 0.0);
}

TEST_F(DossierExemple, MontantLiasseDuResultatAjouteLesClasses6Et7UneSeuleFois)
{
    AjouterEcritureExemple(ctx(), "10/01/05", kVT, "VT0001", "Vente",
                           {LigneExemple(kClients, 500, 0, 1), LigneExemple(kPrestations, 0, 500, 1)});
    AjouterEcritureExemple(ctx(), "10/03/05", kHA, "HA0001", "Achat",
                           {LigneExemple(kAchats, 200, 0, 2), LigneExemple(kFournisseurs, 0, 200, 2)});
    // The deficit account carries the same codes: the result must not count twice.
    Enr_CompteGeneral deficit;
    deficit.Numero = 12900000;
    deficit.CodeLiasseDebit = "R12";
    deficit.CodeLiasseCredit = "R12";
    bool ajoute = false;
    ASSERT_FALSE(AjouterCompteG(ctx(), deficit, ajoute));
    // Loading the year again extends the balance files to cover the account just added to the
    // chart.
    ASSERT_FALSE(ChargerExercice(ctx()));
    double montant = 0, precedent = 0;
    // Adding the result once per account that carries R12 would give -600 here.
    ASSERT_FALSE(MontantLiasse(ctx(), "R12", 12, montant, precedent, 0));
    EXPECT_EQ(montant, -300.0);   // a profit: expenses 200 minus income 500
    ASSERT_FALSE(MontantLiasse(ctx(), "R12", 12, montant, precedent, 2));
    EXPECT_EQ(montant, 200.0);    // sector 2 holds only the purchase
    ASSERT_FALSE(MontantLiassePeriode(ctx(), "R12", 1, 1, montant, 0));
    EXPECT_EQ(montant, -500.0);

    // Balance sheet and result agree: assets + result side = liabilities.
    double actif = 0, passif = 0, p = 0;
    // The receivable of 500 is the only asset. On the other side stand the supplier's 200 and the
    // profit of 300; both come back negative, hence the subtraction. The two totals are whole
    // numbers, so exact equality is fair.
    for (const char* code : {"A40", "A41", "A47", "A51", "A53"}) {
        ASSERT_FALSE(MontantLiasse(ctx(), code, 12, montant, p, 0));
        actif += montant;
    }
    for (const char* code : {"P40", "P41", "P47", "P51", "P53", "R12"}) {
        ASSERT_FALSE(MontantLiasse(ctx(), code, 12, montant, p, 0));
        passif -= montant;
    }
    EXPECT_EQ(actif, passif);
}

TEST_F(DossierExemple, MontantLiasseDeLAnneePrecedenteLitLeFichier18)
{
    AjouterEcritureExemple(ctx(), "10/01/05", kVT, "VT0001", "Vente",
                           {LigneExemple(kClients, 500, 0), LigneExemple(kPrestations, 0, 500)});
    // Year 1: the caller opens the balance file of a year 0, created empty; every read falls past its end.
    FichierDonnees& precedent = ctx().fichier(Fic_SoldesGenerauxPrecedents);
    ASSERT_FALSE(precedent.ouvrir(CheminFichierExercice(ctx(), Fic_SoldesGeneraux, 0), 8));
    double montant = 0, anterieur = -1;
    ASSERT_FALSE(MontantLiasse(ctx(), "A41", 12, montant, anterieur, 0));
    EXPECT_EQ(montant, 500.0);
    EXPECT_EQ(anterieur, 0.0);
    // A copy of this year's file as the previous one gives the same amounts.
    ASSERT_FALSE(precedent.ecrireBloc(1, octetsFichier(ctx(), Fic_SoldesGeneraux)));
    // The R12 amount for the previous year is computed from file 18 in the same way as the current
    // one, so identical files must give -500 twice.
    ASSERT_FALSE(MontantLiasse(ctx(), "R12", 12, montant, anterieur, 0));
    EXPECT_EQ(montant, -500.0);
    EXPECT_EQ(anterieur, -500.0);
    precedent.fermer();
}

TEST_F(DossierExemple, UnCompteAjouteEnCoursDeSaisieLitDesZerosAuDelaDuFichier)
{
    // An account appended to the chart after the year was loaded has no blocks in file 8 yet.
    Enr_CompteGeneral nouveau;
    nouveau.Numero = 62600000;
    nouveau.CodeLiasseDebit = "C62";
    nouveau.CodeLiasseCredit = "C62";
    bool ajoute = false;
    ASSERT_FALSE(AjouterCompteG(ctx(), nouveau, ajoute));
    // Postings and balance blocks refer to an account by its position in the chart, and an added
    // account takes the next position.
    const int16_t compte = kNombreComptes + 1;
    std::array<double, kSlotsParBloc> bloc{};
    // Filling with -1 proves that a read past the end of the file overwrites the whole array with
    // zeros instead of leaving it untouched.
    bloc.fill(-1);
    ASSERT_FALSE(LireBlocSoldes(ctx(), Fic_SoldesGeneraux, compte, 2, bloc));
    for (double v : bloc) EXPECT_EQ(v, 0.0);
    double montant = -1, precedent = -1;
    ASSERT_FALSE(MontantLiasse(ctx(), "C62", 12, montant, precedent, 0));
    EXPECT_EQ(montant, 0.0);

    AjouterEcritureExemple(ctx(), "05/06/05", kCA, "CA0001", "Frais",
                           {LigneExemple(compte, 42.5, 0, 2), LigneExemple(kCaisse, 0, 42.5, 2)});
    ASSERT_FALSE(MontantLiasse(ctx(), "C62", 12, montant, precedent, 0));
    EXPECT_EQ(montant, 42.5);
    ASSERT_FALSE(LireBlocSoldes(ctx(), Fic_SoldesGeneraux, compte, 1, bloc));
    for (double v : bloc) EXPECT_EQ(v, 0.0);
    // Posting to sector 2, the last block of the account, extends the file to the end of that
    // account. Block 1, which the posting skipped, reads as zeros.
    EXPECT_EQ(NombreEnregistrementsDe(ctx().fichier(Fic_SoldesGeneraux)), TailleFichierSoldes(2, compte));
}
