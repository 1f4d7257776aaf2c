// Budget lines: the record, the editor's rules (checks, spread, adjustment,
// last year's actuals, free slots, carry-over) and the budgets against actuals.
#include "support/dossier_exemple.h"

#include "reports/budgets.h"
#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "storage/enr_synthese.h"
#include "storage/registre.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace {

using namespace exemple;

// Builds a budget line with the same amount in the twelve months. The type is G for a general
// account, A for an analytic one and S for a synthesis code; the code stays at three blanks unless
// it is given.
Enr_Budget ligne(const char* type, const char* sens, int16_t compte, int16_t secteur, const std::string& libelle,
                 double parMois, const char* code = "   ")
{
    Enr_Budget b;
    b.Type = type;
    b.Sens = sens;
    b.Compte = compte;
    b.CodeSynthese = code;
    b.Secteur = secteur;
    b.Libelle = libelle;
    b.Montants.fill(parMois);
    return b;
}

// Saves a line and returns the number of the slot it went to. EXPECT is used because a fatal
// assertion cannot stand in a function that returns a value.
int16_t enregistrer(Contexte& ctx, const Enr_Budget& b)
{
    int16_t numero = 0;
    EXPECT_FALSE(EnregistrerBudget(ctx, b, numero));
    return numero;
}

} // namespace

// Fixes the place of the fields in the record: type and side in one byte each, the code at offset
// 4, the sector at 7 and the label at 9. A field moved or resized would make existing files
// unreadable.
TEST(EnrBudget, LesOctetsFontUnAllerRetourALaLongueurDuFichier)
{
    Enr_Budget b = ligne("S", "C", 0, 3, "Chiffre d'affaires", 0.0, "R70");
    b.Montants[0] = 1234.5;
    b.Montants[11] = -0.01;
    const std::string octets = ecrire(b);
    // The length must equal the one registered for the file, or the record would no longer fit its
    // slot.
    ASSERT_EQ(octets.size(), std::size_t(LongueurEnregistrement(Fic_Budgets)));
    EXPECT_EQ(octets.substr(0, 2), "SC");
    EXPECT_EQ(octets.substr(4, 3), "R70");
    EXPECT_EQ(uint8_t(octets[7]), 3);           // sector, 16-bit little-endian
    EXPECT_EQ(octets.substr(9, 18), "Chiffre d'affaires");
    const Enr_Budget relu = lire<Enr_Budget>(octets);
    EXPECT_EQ(relu.Montants[0], 1234.5);
    EXPECT_EQ(relu.Montants[11], -0.01);
    // Writing the record again must give the same bytes, which covers the padding as well as the
    // fields compared above.
    EXPECT_EQ(ecrire(relu), octets);
}

TEST(RepartitionBudget, RepartitEtAjusteAuCentime)
{
    // 1000 / 12 is 83.333..., rounded to 83.33 each month. The cents lost are not put on the last
    // month, so the sum is 999.96.
    const std::array<double, 12> douze = RepartirUniformement(1000.0, 12);
    double somme = 0;
    for (double v : douze) {
        EXPECT_EQ(v, 83.33);
        somme += v;
    }
    EXPECT_NEAR(somme, 999.96, 1e-9);   // under a unit apart: "&Valider" asks nothing

    // With nine months in the year, 900 gives 100 in the first nine places, and the places beyond
    // them stay at zero.
    const std::array<double, 12> neuf = RepartirUniformement(900.0, 9);
    EXPECT_EQ(neuf[8], 100.0);
    EXPECT_EQ(neuf[9], 0.0);
    EXPECT_EQ(neuf[11], 0.0);

    std::array<double, 12> mois{};
    // The adjustment keeps the proportions between the months by scaling them: 12,000 / 6,000 = 2,
    // so 500 becomes 1,000.
    mois.fill(500.0);   // 6 000 typed against a yearly 12 000: every month doubles
    for (double v : AjusterAuBudgetAnnuel(mois, 12000.0, 12)) EXPECT_EQ(v, 1000.0);
    mois.fill(0.0);     // nothing typed: the year spread evenly
    for (double v : AjusterAuBudgetAnnuel(mois, 12000.0, 12)) EXPECT_EQ(v, 1000.0);
}

// The difference is actual less budget, and the percentage is taken on the budget: (400 - 1200) /
// 1200 = -66.7 %. In these cases the alert goes with the shortfall, not with the excess. A
// difference of zero is written without a sign.
TEST(EcartBudget, PourcentageEtAlerteSelonLEcart)
{
    struct Cas { double budget, realise; const char* realiseTexte; const char* pourcentage; const char* ecart; bool alerte; };
    const Cas cas[] = {
        {1200, 1500, "1 500,00", "+25,0%", "+300,00", false},
        {1200, 400, "400,00", "-66,7%", "-800,00", true},
        {0.5, 10, "10,00", "", "+9,50", false},          // budget below 1: no percentage
        {100, 1600, "1 600,00", "", "+1 500,00", false},  // 1 500 %: no percentage either
        {100, 100, "100,00", "0,0%", "0,00", false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << c.budget << " / " << c.realise);
        const EcartBudget e = CalculerEcartBudget(c.budget, c.realise);
        EXPECT_EQ(e.realise, c.realiseTexte);
        EXPECT_EQ(e.pourcentage, c.pourcentage);
        EXPECT_EQ(e.ecart, c.ecart);
        EXPECT_EQ(e.alerte, c.alerte);
    }
}

// Each kind of reference has its own refusal: 41 for a blank one, 10 for an unknown general
// account, 9 for an unknown analytic one, and 12 for the sector. Zero in the table stands for no
// error.
TEST_F(DossierExemple, LaVerificationTrouveLeCompteEtLeSecteur)
{
    struct Cas { const char* type; const char* reference; const char* secteur; int message; ChampBudget champ; int16_t compte; };
    const Cas cas[] = {
        {"G", "  ", "PR", 41, ChampBudget::Reference, 0},
        {"G", "999", "PR", 10, ChampBudget::Reference, 0},
        {"A", "ZZZ", "PR", 9, ChampBudget::Reference, 0},
        {"G", "606", "XX", 12, ChampBudget::Secteur, kAchats},
        {"G", "606", "SE", 0, ChampBudget::Aucun, kAchats},     // padded to 60600000
        {"G", "7", "PR", 0, ChampBudget::Aucun, kClasse7},      // the class account itself
        {"A", "FOR", "PR", 0, ChampBudget::Aucun, 2},
        {"S", "R70X", "PR", 0, ChampBudget::Aucun, 0},          // a code is not checked
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.reference);
        // A fresh line for each case, so that an account found earlier cannot pass for the answer
        // of this one.
        Enr_Budget b;
        b.Type = c.type;
        ChampBudget champ = ChampBudget::Aucun;
        const Resultat r = VerifierBudget(ctx(), c.reference, c.secteur, b, champ);
        EXPECT_EQ(r ? r->message : 0, c.message);
        EXPECT_EQ(champ, c.champ);
        // In the case with sector XX the account is already filled in although the check fails:
        // the reference is resolved before the sector is looked at.
        EXPECT_EQ(b.Compte, c.compte);
    }
    Enr_Budget s;
    s.Type = "S";
    ChampBudget champ;
    ASSERT_FALSE(VerifierBudget(ctx(), "R70X", "SE", s, champ));
    // The code is cut to its three characters, R70X to R70, and the sector's letters SE become its
    // number, 2.
    EXPECT_EQ(s.CodeSynthese, "R70");
    EXPECT_EQ(s.Secteur, 2);
}

// The label of a synthesis code comes from the first line that carries it;
// a lines file that cannot be read (a folder in its place) is reported,
// never taken for a code that no line carries.
TEST_F(DossierExemple, LeLibelleDUnCodeDeSyntheseOuLeFichierIllisible)
{
    Enr_DocumentSynthese d;
    d.Nom = "Compte de résultat";
    d.Sens = "C";
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_DocumentsSynthese));
    ASSERT_FALSE(ctx().fichier(Fic_DocumentsSynthese).ecrire(1, d));
    FermerFichier(ctx(), Fic_DocumentsSynthese);
    // The record was written straight to the file, so the number of documents has to be set by
    // hand for the search to reach it.
    ctx().NombreDocumentsSynthese = 1;
    Enr_LigneSynthese l;
    l.Libelle = "Ventes";
    l.Code1 = "R70";
    const std::filesystem::path lignes = CheminLignesSynthese(ctx(), 1);
    ecrireTexteBrut(lignes, ecrire(l));

    LibelleReference libelle;
    ASSERT_FALSE(LibelleDeReference(ctx(), 'S', "R70", libelle));
    EXPECT_TRUE(libelle.trouve);
    EXPECT_EQ(libelle.libelle, "Ventes");
    // The side comes from the document, since the line itself was given none.
    EXPECT_EQ(libelle.sens, 'C');
    // A code that no line carries is not an error: the call succeeds and trouve says no. The same
    // object is used again, so the earlier find must be wiped.
    ASSERT_FALSE(LibelleDeReference(ctx(), 'S', "R99", libelle));
    EXPECT_FALSE(libelle.trouve);

    std::filesystem::remove(lignes);
    // A folder with the file's name makes the opening fail without playing on access rights.
    std::filesystem::create_directory(lignes);
    const Resultat r = LibelleDeReference(ctx(), 'S', "R70", libelle);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mots.at(0), lignes.filename().string());
    EXPECT_FALSE(libelle.trouve);
}

// Deleting frees a slot without moving the others, so the numbers of the remaining lines stay
// good. With 3 and 7 free, new lines take 7, then 3, and after that 9 at the end of the file.
TEST_F(DossierExemple, UneNouvelleLignePrendLeDernierEmplacementLibre)
{
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(enregistrer(ctx(), ligne("G", "D", kAchats, 1, "L", 10)), k);
    ASSERT_FALSE(SupprimerBudget(ctx(), 3));
    ASSERT_FALSE(SupprimerBudget(ctx(), 7));
    Enr_Budget supprime;
    ASSERT_FALSE(LireBudget(ctx(), 3, supprime));
    EXPECT_EQ(supprime.Type, " ");
    EXPECT_EQ(supprime.Compte, 0);
    EXPECT_EQ(supprime.Libelle.substr(0, 1), "L");   // the rest of the record stays
    EXPECT_EQ(enregistrer(ctx(), ligne("A", "D", 1, 1, "M", 10)), 7);
    EXPECT_EQ(enregistrer(ctx(), ligne("A", "D", 2, 1, "N", 10)), 3);
    EXPECT_EQ(enregistrer(ctx(), ligne("A", "D", 3, 1, "O", 10)), 9);
    // The count is that of the slots, and it grew just once, for the line that found no free one.
    EXPECT_EQ(ctx().NombreBudgets, 9);

    // The same sector, kind and account is the existing line, not a new one.
    int16_t existant = 0;
    // The existing line is a debit and the one searched for a credit: the side is not compared.
    // Zero, as in the next search, means that there is no such line.
    ASSERT_FALSE(BudgetExistant(ctx(), ligne("A", "C", 2, 1, "", 0), existant));
    EXPECT_EQ(existant, 3);
    ASSERT_FALSE(BudgetExistant(ctx(), ligne("A", "C", 2, 2, "", 0), existant));
    EXPECT_EQ(existant, 0);
}

TEST_F(DossierExemple, LaRepriseNeSeProposeQueSiLAnPasseADesLignes)
{
    // Starts at true so that the false expected below has to come from the call.
    bool possible = true;
    ASSERT_FALSE(ReprisePossible(ctx(), possible));
    EXPECT_FALSE(possible);   // the first year has no predecessor

    // Year 1 had five lines, two deleted; year 2 starts with none.
    for (int k = 0; k < 5; ++k) enregistrer(ctx(), ligne("G", "D", kAchats, 1, "L" + std::to_string(k), 10));
    ASSERT_FALSE(SupprimerBudget(ctx(), 2));
    ASSERT_FALSE(SupprimerBudget(ctx(), 4));
    // Changing the year in the context is enough to move on to the budget file of year 2, with
    // year 1 as its predecessor.
    ctx().NumeroExercice = 2;
    ASSERT_FALSE(ReprisePossible(ctx(), possible));
    EXPECT_TRUE(possible);
    int copies = 0;
    ASSERT_FALSE(ReprendreBudgetsPrecedents(ctx(), copies));
    // Five lines less the two deleted. The copies are written one after the other, L0, L2 and L4,
    // without carrying over the empty slots.
    EXPECT_EQ(copies, 3);
    std::vector<Enr_Budget> lignes;
    ASSERT_FALSE(LireBudgets(ctx(), lignes));
    ASSERT_EQ(lignes.size(), 3u);
    EXPECT_EQ(lignes[0].Libelle.substr(0, 2), "L0");
    EXPECT_EQ(lignes[1].Libelle.substr(0, 2), "L2");
    EXPECT_EQ(lignes[2].Libelle.substr(0, 2), "L4");
    ASSERT_FALSE(ReprisePossible(ctx(), possible));
    EXPECT_FALSE(possible);   // the year has lines now

    // A predecessor holding free slots only offers nothing (it would copy nothing
    // and ask again at every opening).
    ctx().NumeroExercice = 3;
    ASSERT_FALSE(SupprimerBudget(ctx(), 1));
    ctx().NumeroExercice = 2;
    // Year 2 holds exactly the three copies, so after this it has slots but no line left.
    for (int16_t k = 1; k <= 3; ++k) ASSERT_FALSE(SupprimerBudget(ctx(), k));
    ctx().NumeroExercice = 3;
    ASSERT_FALSE(ReprisePossible(ctx(), possible));
    EXPECT_FALSE(possible);
}

TEST_F(DossierExemple, LeRealiseDeLAnPasseEstArrondiALaDizaine)
{
    // A sale of 5,004 in January and a credit note of 5,005 in February, both in sector 1, are
    // chosen to fall on either side of the rounding.
    AjouterEcritureExemple(ctx(), "10/01/05", kVT, "VT0001", "Vente",
                           {LigneExemple(kClients, 5004, 0, 1), LigneExemple(kPrestations, 0, 5004, 1)});
    AjouterEcritureExemple(ctx(), "10/02/05", kVT, "VT0002", "Avoir",
                           {LigneExemple(kPrestations, 5005, 0, 1), LigneExemple(kClients, 0, 5005, 1)});
    ctx().NumeroExercice = 2;   // year 1's balance file is then last year's
    std::array<double, 12> mois{};
    // For a credit line, credits count as positive, so the credit note comes out negative. 5,004
    // is rounded to 5,000, and 5,005, halfway, goes away from zero to -5,010.
    ASSERT_FALSE(RealiseExercicePrecedent(ctx(), ligne("G", "C", kPrestations, 1, "", 0), 12, mois));
    EXPECT_EQ(mois[0], 5000.0);
    EXPECT_EQ(mois[1], -5010.0);
    EXPECT_EQ(mois[2], 0.0);
    // The class account "7" takes every account beneath it; sector 2 holds nothing.
    ASSERT_FALSE(RealiseExercicePrecedent(ctx(), ligne("G", "C", kClasse7, 1, "", 0), 12, mois));
    EXPECT_EQ(mois[0], 5000.0);
    ASSERT_FALSE(RealiseExercicePrecedent(ctx(), ligne("G", "C", kClasse7, 2, "", 0), 12, mois));
    // The array still held 5,000 from the call before, so the function has to reset the months and
    // not just add to them.
    EXPECT_EQ(mois[0], 0.0);
}

// Six budget lines are set against two entries, a sale of 1,500 on the first analytic account and
// a purchase of 400 on the second. The test fixes the order of the rows, their keys, and what each
// row sums.
TEST_F(DossierExemple, LaComparaisonGroupeEtTrieLesLignes)
{
    AjouterEcritureExemple(ctx(), "10/01/05", kVT, "VT0001", "Vente",
                           {LigneExemple(kClients, 1500, 0, 1), LigneExemple(kPrestations, 0, 1500, 1, 1)});
    AjouterEcritureExemple(ctx(), "10/03/05", kHA, "HA0001", "Achat",
                           {LigneExemple(kAchats, 400, 0, 1, 2), LigneExemple(kFournisseurs, 0, 400, 1)});
    enregistrer(ctx(), ligne("G", "C", kClasse7, 1, "Ventes", 100));          // 1
    enregistrer(ctx(), ligne("G", "D", kAchats, 1, "Achats", 100));           // 2
    enregistrer(ctx(), ligne("A", "C", 1, 1, "Animation", 100));              // 3
    enregistrer(ctx(), ligne("A", "D", 2, 1, "Formation", 100));              // 4
    enregistrer(ctx(), ligne("S", "D", 0, 1, "Sans document", 100, "ZZZ"));   // 5
    enregistrer(ctx(), ligne("G", "D", kAchats, 2, "Autre secteur", 100));    // 6

    std::vector<LigneComparaisonBudget> lignes;
    ctx().SecteurCourant = 1;
    ASSERT_FALSE(ComparerBudgets(ctx(), 3, 1, lignes));   // months exchanged: January to March
    std::vector<std::string> cles;
    for (const auto& l : lignes) cles.push_back(l.cle);
    // The order comes from the keys alone. A title has the type and the side, a line adds its
    // reference and a total adds ZZZZ, so sorting as text puts the title first and the total last
    // in its group. The general accounts have titles but no totals.
    const std::vector<std::string> attendues = {"", "AC", "ACANI", "ACZZZZ", "AD", "ADFOR", "ADZZZZ",
                                                "GC", "GC7", "GD", "GD60600000"};
    EXPECT_EQ(cles, attendues);

    const auto& ventes = lignes[8];
    EXPECT_EQ(ventes.reference, "7");
    EXPECT_FALSE(ventes.lien);           // a class account is no link
    // Three months at 100 each, January to March, although the periods were given as 3 and 1.
    EXPECT_EQ(ventes.budget, 300.0);
    EXPECT_EQ(ventes.realise, 1500.0);   // credit balances shown positive on the credit side
    // The row keeps the number of its budget slot, here the first line saved.
    EXPECT_EQ(ventes.numero, 1);
    const auto& achats = lignes[10];
    EXPECT_TRUE(achats.lien);
    EXPECT_EQ(achats.realise, 400.0);
    EXPECT_EQ(achats.secteur, "PR");
    const auto& totalCredit = lignes[3];
    EXPECT_EQ(totalCredit.genre, GenreLigneBudget::Total);
    EXPECT_EQ(totalCredit.libelle, "Total comptes analytiques (sens crédit)");
    // The total of the credit group is that of its one line, ANI, which received the sale of
    // 1,500.
    EXPECT_EQ(totalCredit.realise, 1500.0);
    EXPECT_EQ(lignes[1].libelle, "COMPTES ANALYTIQUES (sens crédit)");
    EXPECT_EQ(lignes[1].genre, GenreLigneBudget::Titre);
    EXPECT_EQ(lignes[0].libelle, "Sans document");   // a code of no document: first, in no group
    EXPECT_EQ(lignes[0].numero, 5);

    // With all sectors every line is listed, each over its own sector.
    ctx().SecteurCourant = 0;
    // Without a current sector the two lines on account 606 both appear under the same key, so the
    // loop below goes by key and tells them apart by sector.
    ASSERT_FALSE(ComparerBudgets(ctx(), 1, 12, lignes));
    int generaux = 0;
    for (const auto& l : lignes)
        if (l.cle == "GD60600000") {
            ++generaux;
            // The purchase was posted in sector 1, PR, so the line of the other sector must show
            // no actual amount, not the 400 of its neighbour.
            EXPECT_EQ(l.realise, l.secteur == "PR" ? 400.0 : 0.0);
        }
    EXPECT_EQ(generaux, 2);
}
