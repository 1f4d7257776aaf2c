/*
 * Runs the four ledger searches (journal, extract, reference, amount) over a small year and checks
 * the rows they return, their order, and the message or box named when a search is refused. The
 * fixture posts the entries and then builds the date index, which the searches need and which sets
 * the order of the rows. A test that posts more entries must rebuild that index before searching.
 * On success a search replaces the rows in the caller's vector; on failure it leaves them alone.
 */
#include "ledger/recherche_ecritures.h"

#include "ledger/index_ecritures.h"
#include "storage/registre.h"
#include "support/dossier_exemple.h"

class RechercheEcritures : public DossierExemple {
protected:
    void SetUp() override
    {
        DossierExemple::SetUp();
        using namespace exemple;
        // Entries are numbered as posted, not by date: 1 is 10/02, 2 is 05/01 and 3 is 20/03. The
        // amounts 100.99, 99.01 and 101.00 sit around 100 for the tests of the amount conditions.
        AjouterEcritureExemple(ctx(), "10/02/05", kVT, "F1", "FACTURE FAC 12",
                               {LigneExemple(kClients, 100.99, 0), LigneExemple(kPrestations, 0, 100.99)});
        auto l = LigneExemple(kBanque, 99.01, 0);
        // Only the bank line of entry 2 has a reference, which leaves entry 3 as the one bank line
        // without any.
        l.Reference = "CHQ 55";
        auto l2 = LigneExemple(kClients, 0, 99.01);
        // The text sits on the line and not in the header label, so an extract search finds this
        // line alone and not the whole entry.
        l2.Libelle = "REGLEMENT FAC 12";
        AjouterEcritureExemple(ctx(), "05/01/05", kBQ, "B1", "ENCAISSEMENT", {l, l2});
        AjouterEcritureExemple(ctx(), "20/03/05", kBQ, "B2", "DIVERS",
                               {LigneExemple(kBanque, 101.00, 0), LigneExemple(kAttente, 0, 101.00)});
        int16_t faire = 1;   // entry 2 is dated before entry 1: the index puts it first
        ASSERT_FALSE(IndexerEcritures(ctx(), faire, kModeReconstruire));
    }
    // One number per row, so an entry shown with its two lines appears twice, as in {2, 2, 3, 3}.
    static std::vector<int16_t> ecritures(const std::vector<LigneRecherche>& lignes)
    {
        std::vector<int16_t> n;
        for (const LigneRecherche& l : lignes) n.push_back(l.ecriture);
        return n;
    }
};

TEST_F(RechercheEcritures, JournalDepuisUneDateEtControles)
{
    std::vector<LigneRecherche> lignes;
    CritereJournal c{"01/01/05", "BQ"};
    ASSERT_FALSE(RechercherJournal(ctx(), c, lignes));
    EXPECT_EQ(ecritures(lignes), (std::vector<int16_t>{2, 2, 3, 3}));   // date order
    // An empty journal takes them all; entry 2, dated 05/01, falls before the starting date.
    c = {"01/02/05", ""};
    ASSERT_FALSE(RechercherJournal(ctx(), c, lignes));
    EXPECT_EQ(ecritures(lignes), (std::vector<int16_t>{1, 1, 3, 3}));

    c = {"01/01/06", ""};
    auto e = RechercherJournal(ctx(), c, lignes);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->erreur.message, kMsgDateHorsExercice);
    EXPECT_EQ(lignes.size(), 4u);   // the grid keeps what it showed
    c = {"xx", ""};
    EXPECT_EQ(RechercherJournal(ctx(), c, lignes)->erreur.message, kMsgDateInvalide);
    c = {"01/01/05", "ZZ"};
    EXPECT_EQ(RechercherJournal(ctx(), c, lignes)->champ, ChampRecherche::Journal);
}

TEST_F(RechercheEcritures, ExtraitDeLibelleEntieresEnGroupeEtLignesSeules)
{
    std::vector<LigneRecherche> lignes;
    // The lower-case text finds "FAC", so case does not count.
    CritereExtrait c{1, "", "fac"};
    ASSERT_FALSE(RechercherExtrait(ctx(), c, lignes));
    ASSERT_EQ(lignes.size(), 3u);
    EXPECT_EQ(lignes[0].ecriture, 2);   // the single line of entry 2 (dated first)
    EXPECT_EQ(lignes[0].libelle, "REGLEMENT FAC 12");
    EXPECT_EQ(lignes[1].libelle, "FACTURE FAC 12");   // entry 1 whole, its label on the first row
    EXPECT_TRUE(lignes[1].debutGroupe);
    EXPECT_FALSE(lignes[2].debutGroupe);
    EXPECT_TRUE(lignes[2].libelle.empty());
    c = {0, " ", ""};
    EXPECT_EQ(RechercherExtrait(ctx(), c, lignes)->champ, ChampRecherche::Extrait0);
}

TEST_F(RechercheEcritures, ReferenceEtCompteAvecSolde)
{
    std::vector<LigneRecherche> lignes;
    bool solde = false;
    CritereReference c{"", false, "512"};
    ASSERT_FALSE(RechercherReference(ctx(), c, lignes, solde));
    EXPECT_TRUE(solde);
    ASSERT_EQ(lignes.size(), 1u);   // only the line without a reference
    EXPECT_EQ(lignes[0].ecriture, 3);
    // With the flag set, the empty reference no longer filters: both bank lines come back and the
    // balance runs down the rows, 99.01 + 101.00 = 200.01 on the second.
    c = {"", true, "512"};
    ASSERT_FALSE(RechercherReference(ctx(), c, lignes, solde));
    ASSERT_EQ(lignes.size(), 2u);
    EXPECT_DOUBLE_EQ(lignes[1].solde, 200.01);
    // Neither a reference nor an account leaves nothing to search by, and the refusal points at
    // the piece box.
    c = {"", false, ""};
    EXPECT_EQ(RechercherReference(ctx(), c, lignes, solde)->champ, ChampRecherche::Piece);
    c = {"X", false, "999"};
    EXPECT_EQ(RechercherReference(ctx(), c, lignes, solde)->erreur.message, kMsgCompteInconnuRecherche);
}

TEST_F(RechercheEcritures, ConditionsDeMontant)
{
    std::vector<LigneRecherche> lignes;
    // 101.00 is exactly 1 away from 100 and stays out, while 0.99 on either side is kept. The "5"
    // has no effect because its condition is Aucune.
    CritereMontant c{Condition::EnvironEgal, "100", true, Condition::Aucune, "5"};
    ASSERT_FALSE(RechercherMontant(ctx(), c, lignes));
    EXPECT_EQ(ecritures(lignes), (std::vector<int16_t>{2, 2, 1, 1}));   // 99.01 and 100.99, not 101.00
    c = {Condition::Superieur, "100", true, Condition::Aucune, ""};
    ASSERT_FALSE(RechercherMontant(ctx(), c, lignes));
    EXPECT_EQ(ecritures(lignes), (std::vector<int16_t>{1, 1, 3, 3}));
    // With false, either condition is enough: entry 2 meets the first and entry 3 the second.
    // Entry 3 is exactly 101.00, so Superieur includes its bound.
    c = {Condition::Egal, "99.01", false, Condition::Superieur, "101"};
    ASSERT_FALSE(RechercherMontant(ctx(), c, lignes));
    EXPECT_EQ(ecritures(lignes), (std::vector<int16_t>{2, 2, 3, 3}));
    c = {Condition::Egal, "abc", true, Condition::Aucune, ""};
    EXPECT_EQ(RechercherMontant(ctx(), c, lignes)->champ, ChampRecherche::MontantMini);
}

// Typed amounts keep their cents and their thousands blanks, with a comma
// or a point, in both bounds; the boxes get them back with two decimals.
TEST_F(RechercheEcritures, LesMontantsSaisisGardentLeursCentimes)
{
    using namespace exemple;
    // These become entries 4 and 5, and the searches see them through the index rebuilt below.
    AjouterEcritureExemple(ctx(), "15/04/05", kBQ, "B3", "CENTIMES",
                           {LigneExemple(kBanque, 45.50, 0), LigneExemple(kAttente, 0, 45.50)});
    AjouterEcritureExemple(ctx(), "16/04/05", kBQ, "B4", "MILLION",
                           {LigneExemple(kBanque, 1234567.89, 0), LigneExemple(kAttente, 0, 1234567.89)});
    int16_t faire = 1;
    ASSERT_FALSE(IndexerEcritures(ctx(), faire, kModeReconstruire));
    struct Cas {
        CritereMontant critere;
        std::vector<int16_t> attendues;
        const char* mini;
    };
    // Each case would give other rows if cents were dropped: from 99 instead of 99,02, entry 2 at
    // 99.01 would come in, and up to 45 instead of 45,50, entry 4 would be missed. Inferieur
    // includes its bound too.
    const Cas cas[] = {
        {{Condition::Egal, "45,50", true, Condition::Aucune, ""}, {4, 4}, "45,50"},
        {{Condition::Egal, "45.50", true, Condition::Aucune, ""}, {4, 4}, "45,50"},
        {{Condition::Inferieur, "45,50", true, Condition::Aucune, ""}, {4, 4}, "45,50"},
        {{Condition::Superieur, "99,02", true, Condition::Inferieur, "101,00"}, {1, 1, 3, 3}, "99,02"},
        {{Condition::Egal, "1 234 567,89", true, Condition::Aucune, ""}, {5, 5}, "1234567,89"},
        {{Condition::Egal, "1\u00A0234\u00A0567.89", false, Condition::Egal, "45,5"}, {4, 4, 5, 5}, "1234567,89"},
    };
    // Taken by copy because the search rewrites the typed amounts in the criteria, "45.50"
    // becoming "45,50".
    for (Cas c : cas) {
        SCOPED_TRACE(c.mini);
        std::vector<LigneRecherche> lignes;
        ASSERT_FALSE(RechercherMontant(ctx(), c.critere, lignes));
        EXPECT_EQ(ecritures(lignes), c.attendues);
        EXPECT_EQ(c.critere.montantMini, c.mini);
    }
    // Not an amount: refused on its own box, never searched as 0 or as 45.
    std::vector<LigneRecherche> lignes;
    // The lower bound is valid, so the refusal can only come from the second comma in the upper
    // one.
    CritereMontant c{Condition::Egal, "45,50", true, Condition::Superieur, "45,5,0"};
    EXPECT_EQ(RechercherMontant(ctx(), c, lignes)->champ, ChampRecherche::MontantMaxi);
}

// A year whose files cannot be read is reported, on every tab, and the grid
// keeps what it showed: a damaged file never reads as "nothing found".
TEST_F(RechercheEcritures, UneAnneeIllisibleEstSignaleeEtNonVide)
{
    std::vector<LigneRecherche> lignes;
    CritereJournal journal{"01/01/05", ""};
    ASSERT_FALSE(RechercherJournal(ctx(), journal, lignes));
    const std::size_t avant = lignes.size();
    for (const int fichier : {Fic_LignesEcritures, Fic_Ecritures, Fic_IndexEcritures}) {
        SCOPED_TRACE(fichier);
        // Reopens what the previous pass closed, so that just one of the three files is closed
        // during each pass.
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_LignesEcritures));
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Ecritures));
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_IndexEcritures));
        FermerFichier(ctx(), fichier);
        // These criteria all match entries of the fixture, so an empty result could not pass for a
        // correct answer.
        CritereExtrait extrait{1, "", "fac"};
        CritereReference reference{"", true, "512"};
        CritereMontant montant{Condition::Superieur, "1", true, Condition::Aucune, "0"};
        bool avecSolde = false;
        const std::optional<EchecRecherche> echecs[] = {
            RechercherJournal(ctx(), journal, lignes), RechercherExtrait(ctx(), extrait, lignes),
            RechercherReference(ctx(), reference, lignes, avecSolde), RechercherMontant(ctx(), montant, lignes)};
        for (const auto& e : echecs) {
            ASSERT_TRUE(e);
            EXPECT_EQ(e->erreur.message, kMsgErreurFichier);
            // The fault lies with a file and not with anything typed, so no box is named.
            EXPECT_EQ(e->champ, ChampRecherche::Aucun);
        }
        EXPECT_EQ(lignes.size(), avant);
    }
}
