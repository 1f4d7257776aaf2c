// Chart lookups, tables of journals and sectors, standard accounts.
#include "support/dossier_exemple.h"
#include "support/plan_lu.h"

#include "ledger/comptes.h"
#include "ledger/index_ecritures.h"
#include "storage/registre.h"

namespace {

// Stores one account, then reopens the accounts file, because the tests that follow read the
// chart's count and lookups through the context. A Resultat is true when it carries an error,
// hence ASSERT_FALSE for success. A failed assertion here leaves this helper but not the calling
// test, which runs on.
void ecrireCompte(Contexte& ctx, int16_t record, const Enr_CompteGeneral& c)
{
    ASSERT_FALSE(ctx.fichier(Fic_ComptesGeneraux).ecrire(record, c));
    ASSERT_FALSE(OuvrirFichier(ctx, Fic_ComptesGeneraux));
}

// A number of 0 makes a free slot rather than an account. The label repeats the number, as in
// "Compte 4", so a test can tell a record built here from one of the example's own.
Enr_CompteGeneral compte(int32_t numero, const std::string& appel = "")
{
    Enr_CompteGeneral c;
    c.Numero = numero;
    c.Libelle = "Compte " + std::to_string(numero);
    c.CodeAppel = appel;
    return c;
}

} // namespace

// Pins the starting state the other tests count from: they append account 10, journal 6 and sector
// 3 on top of these records.
TEST_F(DossierExemple, LeDossierExempleSeCharge)
{
    EXPECT_EQ(ctx().NombreComptesG, exemple::kNombreComptes);
    EXPECT_EQ(ctx().NombreComptesA, 3);
    EXPECT_EQ(ctx().NombreJournaux, 5);
    EXPECT_EQ(ctx().NombreSecteurs, 2);
    EXPECT_EQ(ctx().CleDebutExercice, 1050101);
    EXPECT_EQ(ctx().CleFinExercice, 1051231);
    EXPECT_EQ(ctx().CleValidation, 0);
    EXPECT_EQ(IndexCompteGLu(ctx(), 70600000), exemple::kPrestations);
}

TEST_F(DossierExemple, IndexCompteGSaisiCompleteLeNumeroPuisCherchLeCodeDAppel)
{
    // Accounts 11 and 12 carry search codes that look like numbers. "401" must still give 40100000
    // and "4011" must give 40110000, which proves that the completed number is tried before the
    // search code.
    ecrireCompte(ctx(), 10, compte(40110000));
    ecrireCompte(ctx(), 11, compte(45000000, "401"));
    ecrireCompte(ctx(), 12, compte(46000000, "4011"));
    struct Cas { const char* saisie; int16_t attendu; };
    const Cas cas[] = {
        {"401", exemple::kFournisseurs},   // 40100000
        {"4011", 10},                      // 40110000
        {"0401", exemple::kFournisseurs},  // leading zero dropped
        {"BANQUE", exemple::kBanque},      // search code
        {"401100009", 10},                 // only the first 8 characters count
        {"banque", 0},                     // search codes are case-sensitive
        {"", 0},
        {"999", 0},
    };
    for (const Cas& c : cas) {
        // Names the typed text in a failure message, since every row fails at the same EXPECT
        // line.
        SCOPED_TRACE(c.saisie);
        EXPECT_EQ(IndexCompteGSaisiLu(ctx(), c.saisie), c.attendu);
    }
}

TEST_F(DossierExemple, IndexCompteGSaisiSansLeCompteTrouveLeCodeDAppelDuNombre)
{
    // 40100000 becomes a free slot: "401" and "0401" then find the search code "401".
    ecrireCompte(ctx(), exemple::kFournisseurs, compte(0));
    // With 40100000 gone, the number lookup fails and the code takes over. "0401" succeeds too
    // although the stored code is "401", so the code searched is the number without its leading
    // zero, not the text as typed.
    ecrireCompte(ctx(), 10, compte(45000000, "401"));
    EXPECT_EQ(IndexCompteGSaisiLu(ctx(), "401"), 10);
    EXPECT_EQ(IndexCompteGSaisiLu(ctx(), "0401"), 10);
    // Record kFournisseurs now holds number 0, yet a search for 0 must not return it: a free slot
    // is never a match.
    EXPECT_EQ(IndexCompteGLu(ctx(), 0), 0);
    EXPECT_EQ(IndexCompteGLu(ctx(), -5), 0);
}

TEST_F(DossierExemple, NumerosEtLibellesDeComptes)
{
    // The short form strips trailing zeros: 40100000 gives "401", while 512 has none to lose. Zero
    // ends up as an empty text.
    EXPECT_EQ(NumeroCompteCourt(40100000), "401");
    EXPECT_EQ(NumeroCompteCourt(10000000), "1");
    EXPECT_EQ(NumeroCompteCourt(512), "512");
    EXPECT_EQ(NumeroCompteCourt(0), "");
    ecrireCompte(ctx(), 10, compte(40110000));
    ecrireCompte(ctx(), 11, compte(4));
    EXPECT_EQ(NumeroLibelleCompteG(ctx(), 10), "4011-Compte 40110000");
    EXPECT_EQ(NumeroLibelleCompteG(ctx(), 11), "4-Compte 4");
    EXPECT_EQ(NumeroLibelleCompteG(ctx(), exemple::kAchats), "606-Achats non stockés");
    // Index 0 means "no account" throughout: the readers answer with an empty text or 0 instead of
    // failing, so the result of a failed lookup can be passed straight on.
    EXPECT_EQ(NumeroLibelleCompteG(ctx(), 0), "");
    EXPECT_EQ(NumeroCompteG(ctx(), exemple::kBanque), 51200000);
    EXPECT_EQ(NumeroCompteG(ctx(), 0), 0);
    EXPECT_EQ(CodeAppelCompteGLu(ctx(), exemple::kBanque), "BANQUE");
    EXPECT_EQ(CodeAppelCompteGLu(ctx(), 0), "");
    EXPECT_EQ(IndexCodeAppelLu(ctx(), "BANQUE  "), exemple::kBanque);
    // Accounts 10 and 11 have no search code, so a blank search must be turned down before
    // comparing, or it would land on one of them.
    EXPECT_EQ(IndexCodeAppelLu(ctx(), "   "), 0);
}

TEST_F(DossierExemple, ComptesAnalytiquesComparesExactementSurTroisCaracteres)
{
    EXPECT_EQ(IndexCompteALu(ctx(), "FOR"), 2);
    EXPECT_EQ(IndexCompteALu(ctx(), "FORMATION"), 2);   // cut to 3
    EXPECT_EQ(IndexCompteALu(ctx(), "AB"), 3);          // padded with a blank
    EXPECT_EQ(IndexCompteALu(ctx(), "ab"), 0);          // case-sensitive
    EXPECT_EQ(IndexCompteALu(ctx(), "  "), 0);
    // References keep their full width of three, blanks included, and index 0 gives three blanks
    // rather than an empty text.
    EXPECT_EQ(ReferenceCompteA(ctx(), 3), "AB ");
    EXPECT_EQ(ReferenceCompteA(ctx(), 0), "   ");
    EXPECT_EQ(LibelleCompteA(ctx(), 1), "Animation");
    EXPECT_EQ(LibelleCompteA(ctx(), 0), "");
}

TEST_F(DossierExemple, JournauxEtSecteursEnMemoire)
{
    // Record order HA BQ CA OD VT; code order BQ CA HA OD VT.
    const int16_t ordre[] = {0, 2, 3, 1, 4, 5};
    // OrdreJournaux maps a rank to a record, both from 1: rank 1 holds 2 because BQ, first by
    // code, is the second record. Element 0 of the expected array is a filler that keeps the ranks
    // aligned.
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(ctx().OrdreJournaux[std::size_t(k)], ordre[k]) << k;
    EXPECT_EQ(ctx().TableJournaux[0].Code, "  ");
    EXPECT_EQ(IndexJournal(ctx(), "OD"), exemple::kOD);
    EXPECT_EQ(IndexJournal(ctx(), "VTE"), exemple::kVT);   // first two letters
    EXPECT_EQ(IndexJournal(ctx(), "V"), 0);                // "V " matches no code
    EXPECT_EQ(IndexJournal(ctx(), ""), 0);
    EXPECT_EQ(IndexSecteur(ctx(), "SE"), 2);
    EXPECT_EQ(ctx().TableSecteurs[0].Code, "PR");   // row 0 stands for all sectors
    EXPECT_EQ(ctx().TableSecteurs[0].Libelle, "");
}

TEST_F(DossierExemple, DeuxJournauxDeMemeCodeLePremierEstTrouve)
{
    ASSERT_FALSE(ctx().fichier(Fic_Journaux).ecrire(6, Enr_Journal{"BQ", "Banque 2", 0}));
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Journaux));
    // The flag is both request and receipt: nonzero asks for the load, and a successful load sets
    // it back to 0.
    int16_t faire = 1;
    ASSERT_FALSE(ChargerJournaux(ctx(), faire));
    EXPECT_EQ(faire, 0);
    EXPECT_EQ(IndexJournal(ctx(), "BQ"), 2);
    EXPECT_EQ(ctx().OrdreJournaux[1], 2);   // equal codes keep their record order
    EXPECT_EQ(ctx().OrdreJournaux[2], 6);
}

TEST_F(DossierExemple, UnFichierTropGrandPourLesTablesEstRefuse)
{
    // 21 journals or 10 sectors would be written past the tables' last row.
    for (int i = 6; i <= 21; ++i)
        ASSERT_FALSE(ctx().fichier(Fic_Journaux).ecrire(i, Enr_Journal{"J" + std::to_string(i % 10), "", 0}));
    // The codes repeat (records 6 and 16 are both J6), which is harmless here because the refusal
    // depends on the number of records, not on their codes.
    for (int i = 3; i <= 10; ++i)
        ASSERT_FALSE(ctx().fichier(Fic_Secteurs).ecrire(i, Enr_Journal{"S" + std::to_string(i % 10), "", 0}));
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Journaux));
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Secteurs));
    int16_t faire = 1;
    const Resultat journaux = ChargerJournaux(ctx(), faire);
    ASSERT_TRUE(journaux);
    EXPECT_EQ(journaux->message, kMsgTableSaturee);
    // A refused load leaves the request standing, which is why the same variable can drive
    // ChargerSecteurs next.
    EXPECT_EQ(faire, 1);
    const Resultat secteurs = ChargerSecteurs(ctx(), faire);
    ASSERT_TRUE(secteurs);
    EXPECT_EQ(secteurs->message, kMsgTableSaturee);
    // A flag of 0 does nothing.
    faire = 0;
    // The journals file is still too large, so success here shows that the load was not even
    // attempted.
    EXPECT_FALSE(ChargerJournaux(ctx(), faire));
}

TEST_F(DossierExemple, ComptesStandardsDuCatalogue)
{
    // A role's key is filled with zeros up to eight digits: 12 becomes 12000000 and 4718 becomes
    // 47180000.
    EXPECT_EQ(CompteStandardLu(ctx(), 401), 40100000);
    EXPECT_EQ(CompteStandardLu(ctx(), 12), 12000000);
    EXPECT_EQ(CompteStandardLu(ctx(), 4718), 47180000);
    EXPECT_EQ(CompteStandardLu(ctx(), 999), 47180000);   // any other key: the suspense account
    EXPECT_EQ(MessageCompteStandard(6811), 89);
}

TEST_F(DossierExemple, CreerComptesStandardsAjouteCeuxQuiManquentEtRetrieLOrdre)
{
    // A free slot is reused first.
    ecrireCompte(ctx(), 10, compte(0));
    // Read after the free slot is written, so the slot is already counted. Filling it does not
    // raise the count, and 13 additions give only 12 more records.
    const int16_t avant = ctx().NombreComptesG;
    ASSERT_FALSE(CreerComptesStandards(ctx()));
    // 19 roles, 6 already in the chart (12, 401, 411, 4718, 512, 53): 13 added, one in the free slot.
    EXPECT_EQ(ctx().NombreComptesG, avant + 12);
    EXPECT_EQ(NumeroCompteG(ctx(), 10), 51120000);
    const Enr_CompteGeneral tva = LireCompteG(ctx(), IndexCompteGLu(ctx(), 44566000));
    // Texts read back from a record are padded with blanks to the field's width, so exact
    // comparisons must include them.
    EXPECT_EQ(tva.Libelle, "TVA déductible                ");
    EXPECT_EQ(tva.CodeLiasseDebit, "A44");
    EXPECT_EQ(tva.CodeAppel, "        ");
    EXPECT_EQ(tva.Prepositionnement, 2);
    // The order is rebuilt: it walks the chart in text order.
    std::string precedent;
    for (int k = 1; k <= ctx().NombreComptesG; ++k) {
        // Numbers are compared as texts, so a short one such as 512 would come after 40100000. The
        // empty starting value lets the first account pass.
        const std::string texte = std::to_string(NumeroCompteG(ctx(), ctx().OrdreComptesG[std::size_t(k)]));
        EXPECT_LE(precedent, texte);
        precedent = texte;
    }
    // A second run adds nothing.
    ASSERT_FALSE(CreerComptesStandards(ctx()));
    EXPECT_EQ(ctx().NombreComptesG, avant + 12);
}

TEST_F(DossierExemple, AjouterCompteGDUnNumeroExistantNEcritRien)
{
    bool ajoute = false;
    Enr_CompteGeneral c = compte(40100000);
    // A duplicate number is not an error: the Resultat stays clear and ajoute alone tells whether
    // a record was written. The surviving label "Fournisseurs" shows that the old record was not
    // replaced by "Compte 40100000".
    ASSERT_FALSE(AjouterCompteG(ctx(), c, ajoute));
    EXPECT_FALSE(ajoute);
    EXPECT_EQ(LireCompteG(ctx(), exemple::kFournisseurs).Libelle.substr(0, 12), "Fournisseurs");
    EXPECT_EQ(ctx().NombreComptesG, exemple::kNombreComptes);

    c = compte(62600000);
    ASSERT_FALSE(AjouterCompteG(ctx(), c, ajoute));
    EXPECT_TRUE(ajoute);
    EXPECT_EQ(ctx().NombreComptesG, exemple::kNombreComptes + 1);
    // The new account takes the last rank although 70600000 sorts after 62600000: adding one
    // account appends to the order without sorting it. CreerComptesStandards, by contrast, leaves
    // the order sorted.
    EXPECT_EQ(ctx().OrdreComptesG[exemple::kNombreComptes + 1], exemple::kNombreComptes + 1);
}

TEST_F(DossierExemple, UnPlanDeMilleComptesRefuseLeSuivant)
{
    std::string octets;
    // Fills the chart to its limit with distinct numbers, record 500 being 30000500. The records
    // are joined into one block and written in a single call.
    for (int i = exemple::kNombreComptes + 1; i <= kMaxComptesG; ++i) octets += ecrire(compte(30000000 + i));
    ASSERT_FALSE(ctx().fichier(Fic_ComptesGeneraux).ecrireBloc(exemple::kNombreComptes + 1, octets));
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_ComptesGeneraux));
    ASSERT_EQ(ctx().NombreComptesG, kMaxComptesG);
    bool ajoute = false;
    const Resultat r = AjouterCompteG(ctx(), compte(62600000), ajoute);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kMsgTableSaturee);
    EXPECT_FALSE(ajoute);
    // The refusal must come before the write, so the file itself has not grown either.
    EXPECT_EQ(NombreEnregistrementsDe(ctx().fichier(Fic_ComptesGeneraux)), kMaxComptesG);

    // One more account in the file: the order cannot hold it.
    ASSERT_FALSE(ctx().fichier(Fic_ComptesGeneraux).ecrire(kMaxComptesG + 1, compte(62700000)));
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_ComptesGeneraux));
    int16_t faire = 1;
    const Resultat tri = TrierComptes(ctx(), faire, kModeReconstruire);
    ASSERT_TRUE(tri);
    EXPECT_EQ(tri->message, kMsgTableSaturee);
    EXPECT_TRUE(ChargerOrdreComptesG(ctx()));
}

TEST(LigneAdresse, TroisTextesSeparesParDesTabulations)
{
    const std::string autres = "Tél. 01\t Portable \tCourriel   ";
    EXPECT_EQ(LigneAdresse(1, autres), "Tél. 01");
    EXPECT_EQ(LigneAdresse(2, autres), " Portable ");   // texts 1 and 2 are not trimmed
    EXPECT_EQ(LigneAdresse(3, autres), "Courriel");
    EXPECT_EQ(LigneAdresse(4, autres), "");
    // Both separators are required: with a single tab, even text 1 comes back empty.
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(LigneAdresse(n, "un seul\tséparateur"), "") << n;
    // A local type with just an Autres member is enough, so the second form of LigneAdresse does
    // not depend on a particular record type.
    struct Client { std::string Autres; };
    EXPECT_EQ(LigneAdresse(3, Client{"a\tb\tc"}), "c");
}

TEST_F(DossierExemple, DossierSpecialDonneLesDocuments)
{
    EXPECT_EQ(DossierSpecial(ctx(), kCsidlDocuments), (m_home / "Documents").string());
    // An identifier that is not handled gives an empty path, not an error.
    EXPECT_EQ(DossierSpecial(ctx(), 26), "");
}
