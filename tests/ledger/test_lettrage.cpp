/*
 * Checks the numbering of lettering codes and what rests on it. A code of up to three characters
 * converts to a number and back, and that number is the code's place in the counters.
 * CompterLettrages adds one account's lines from the years' files to counters the caller has
 * cleared, and ProchainLettrage reads them to propose a code.
 */
#include "ledger/lettrage.h"

#include "storage/contexte.h"
#include "storage/enr_ecriture.h"
#include "storage/registre.h"
#include "support/dossier_temporaire.h"

#include <gtest/gtest.h>
#include <memory>

TEST(NumeroLettrage, LitLeCodeEnBase36SansZero)
{
    struct Cas { const char* code; int32_t numero; };
    // A to Z are worth 1 to 26 and 0 to 9 are worth 27 to 36, each place weighing 36 times the
    // next: BA is 2*36 + 1 = 73, and 999 is 36*1296 + 36*36 + 36 = 47988. Outer blanks and case do
    // not matter; a foreign character gives 0.
    const Cas cas[] = {
        {"A", 1}, {"Z", 26}, {"0", 27}, {"9", 36}, {"AA", 37}, {"AZ", 62}, {"A0", 63}, {"BA", 73},
        {"ZZ", 962}, {"0A", 973}, {"99", 1332}, {"AAA", 1333}, {"AA9", 1368}, {"A99", 2628},
        {"BAA", 2629}, {"999", 47988},
        {" A1 ", 64}, {"ab", 38}, {"A-B", 0}, {"", 0}, {"   ", 0},
        // Four characters are no code: the first three are weighted from the end of the text.
        {"ABCD", 2700},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(NumeroLettrage(c.code), c.numero);
    }
}

TEST(CodeLettrage, EstLInverseDuNumero)
{
    EXPECT_EQ(CodeLettrage(0), "");
    EXPECT_EQ(CodeLettrage(-5), "");
    EXPECT_EQ(CodeLettrage(36), "9");
    EXPECT_EQ(CodeLettrage(37), "AA");
    EXPECT_EQ(CodeLettrage(1332), "99");
    EXPECT_EQ(CodeLettrage(1333), "AAA");
    // 2700 is 2*1296 + 3*36 + 0. With no digit for zero, the last place borrows 36 and becomes 9,
    // which leaves 2 in the middle: BB9.
    EXPECT_EQ(CodeLettrage(2700), "BB9");
    EXPECT_EQ(CodeLettrage(47988), "999");
    for (int32_t n = 1; n <= kMaxNumeroLettrage; ++n)
        ASSERT_EQ(NumeroLettrage(CodeLettrage(n)), n) << CodeLettrage(n);
}

TEST(ProchainLettrage, ProposeLePremierLibreSinonLeMoinsUtilise)
{
    auto compteurs = std::make_unique<CompteursLettrage>();
    compteurs->fill(0);
    (*compteurs)[1] = 2;   // A
    (*compteurs)[2] = 2;   // B
    EXPECT_EQ(ProchainLettrage(*compteurs), "C");

    // No counter is at zero, so the lowest one wins.
    compteurs->fill(2);
    (*compteurs)[3] = 1;
    EXPECT_EQ(ProchainLettrage(*compteurs), "C");

    // On a tie, the smallest number is proposed.
    compteurs->fill(2);
    EXPECT_EQ(ProchainLettrage(*compteurs), "A");

    // Counters this high rule their codes out, even as the least used.
    compteurs->fill(32600);
    EXPECT_EQ(ProchainLettrage(*compteurs), "");
}

class CompterLettragesTest : public DossierTemporaire {};

TEST_F(CompterLettragesTest, CompteTousLesExercicesSaufLesReports)
{
    preparerDossier(ctx(), "LET");
    // Writes the records straight into the given year's file, so both years exist without being
    // loaded in turn.
    const auto ecrireAnnee = [&](int annee, const std::vector<Enr_LigneEcriture>& lignes) {
        std::string octets;
        for (const auto& l : lignes) octets += ecrire(l);
        ecrireTexteBrut(CheminFichierExercice(ctx(), Fic_LignesEcritures, annee), octets);
    };
    const auto ligne = [](int16_t compte, const char* code, int16_t periode) {
        Enr_LigneEcriture l;
        l.Ecriture = 1;
        l.CompteG = compte;
        l.Lettrage = code;
        l.Periode = periode;
        return l;
    };
    ecrireAnnee(1, {ligne(3, "A", 2), ligne(3, "B", 5), ligne(4, "C", 5)});
    // Period 0 marks an opening-balance line, left out of the count. The blank code adds to no
    // counter, while A- goes to counter 0, which therefore ends at 1 and not 2.
    ecrireAnnee(2, {ligne(3, "A", 1), ligne(3, "C", 0), ligne(3, "   ", 3), ligne(3, "A-", 3)});

    auto compteurs = std::make_unique<CompteursLettrage>();
    compteurs->fill(0);
    ASSERT_FALSE(CompterLettrages(ctx(), *compteurs, 3));
    EXPECT_EQ((*compteurs)[1], 2);   // A, in both years
    EXPECT_EQ((*compteurs)[2], 1);   // B
    EXPECT_EQ((*compteurs)[3], 0);   // C: another account, and an opening-balance line
    EXPECT_EQ((*compteurs)[0], 1);   // not a code
    EXPECT_EQ(ProchainLettrage(*compteurs), "C");
}

// A year that cannot be read stops the count with its error: its codes would
// otherwise look free and one of them be proposed again.
TEST_F(CompterLettragesTest, UneAnneeIllisibleEstSignalee)
{
    preparerDossier(ctx(), "LET");
    const std::filesystem::path annee2 = CheminFichierExercice(ctx(), Fic_LignesEcritures, 2);
    std::filesystem::create_directories(annee2);   // there, but not a readable file
    auto compteurs = std::make_unique<CompteursLettrage>();
    compteurs->fill(0);
    const Resultat r = CompterLettrages(ctx(), *compteurs, 3);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kMsgErreurFichier);
}
