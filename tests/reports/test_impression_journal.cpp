/*
 * Checks the figures and texts of a printed journal over a date range. One set of entries is
 * posted and read once through LectureAnnee, then CalculerJournal is asked for several ranges and
 * journals from that same reading. The carried amounts, the printed entries and the closing totals
 * have to agree: totals are the report plus what is printed.
 */
#include "reports/impression_journal.h"

#include "ledger/lecture_annee.h"
#include "storage/registre.h"
#include "support/dossier_exemple.h"

using ImpressionJournal = DossierExemple;

namespace {

// Reads the whole record, changes the flag alone and writes it back under the same number, so the
// other fields are kept.
void valider(Contexte& ctx, int16_t numero)
{
    Enr_Ecriture e;
    ASSERT_FALSE(ctx.fichier(Fic_Ecritures).lire(numero, e));
    e.Valide = "1";
    ASSERT_FALSE(ctx.fichier(Fic_Ecritures).ecrire(numero, e));
}

} // namespace

// Entries before the range feed "Report" (their journal only); a lines-less
// entry is neither printed nor counted; "Report" stands only before a printed entry.
TEST_F(ImpressionJournal, ReportEcrituresEtTotauxAReporter)
{
    using namespace exemple;
    AjouterEcritureExemple(ctx(), "10/01/05", kVT, "VT0001", "Janvier",
                           {LigneExemple(kClients, 100, 0), LigneExemple(kPrestations, 0, 100)});
    AjouterEcritureExemple(ctx(), "15/02/05", kBQ, "BQ0001", "Banque",
                           {LigneExemple(kBanque, 50, 0), LigneExemple(kClients, 0, 50)});
    // Not printed, yet it takes the third number: the next entry comes out as "4V", the V showing
    // that it was validated, where an unvalidated one has a P.
    AjouterEcritureExemple(ctx(), "01/03/05", kVT, "VT0002", "Supprimee", {});
    const int16_t mars = AjouterEcritureExemple(ctx(), "10/03/05", kVT, "VT0003", "Mars  ",
                                                {LigneExemple(kClients, 1234.5, 0, 2, 1),
                                                 LigneExemple(kPrestations, 0, 1234.5)});
    valider(ctx(), mars);
    LectureAnnee annee;
    ASSERT_FALSE(annee.lire(ctx()));

    const JournalImprime vt = CalculerJournal(ctx(), annee, "01/03/05", "31/03/05", kVT);
    ASSERT_TRUE(vt.avecReport);
    // January's sale only; the 50 of February belongs to the bank journal. With journal 0, further
    // down, both are carried and give 150.
    EXPECT_EQ(vt.reportDebit, 100);
    EXPECT_EQ(vt.reportCredit, 100);
    ASSERT_EQ(vt.ecritures.size(), 1u);
    const EcritureJournalImprimee& e = vt.ecritures[0];
    EXPECT_EQ(e.numero, "4V");
    EXPECT_EQ(e.date, "10/03/05");
    EXPECT_EQ(e.journal, "VT");
    EXPECT_EQ(e.piece, "VT0003");
    EXPECT_EQ(e.libelle, "Mars");
    ASSERT_EQ(e.lignes.size(), 2u);
    EXPECT_EQ(e.lignes[0].secteur, "SE");
    EXPECT_EQ(e.lignes[0].compte, "411");
    EXPECT_EQ(e.lignes[0].libelleCompte, "Clients");
    EXPECT_EQ(e.lignes[0].analytique, "ANI");
    EXPECT_EQ(e.lignes[0].debit, "1 234,50");
    EXPECT_EQ(e.lignes[0].credit, "");
    // The 100 carried plus the 1234.5 printed.
    EXPECT_EQ(vt.totalDebit, 1334.5);
    EXPECT_EQ(vt.totalCredit, 1334.5);

    const JournalImprime tous = CalculerJournal(ctx(), annee, "01/03/05", "31/03/05", 0);
    EXPECT_EQ(tous.reportDebit, 150);
    EXPECT_EQ(tous.ecritures.front().numero, "4V");

    // Nothing in the range: no "Report", only the totals to carry.
    const JournalImprime avril = CalculerJournal(ctx(), annee, "01/04/05", "30/04/05", kVT);
    EXPECT_FALSE(avril.avecReport);
    EXPECT_TRUE(avril.ecritures.empty());
    EXPECT_EQ(avril.totalDebit, 1334.5);

    const JournalImprime janvier = CalculerJournal(ctx(), annee, "01/01/05", "31/01/05", kVT);
    ASSERT_EQ(janvier.ecritures.size(), 1u);
    EXPECT_EQ(janvier.ecritures[0].numero, "1P");
    EXPECT_EQ(janvier.reportDebit, 0);
    EXPECT_EQ(janvier.totalDebit, 100);
}
