/*
 * Checks how a typed accounting entry, made of text fields, is either refused or converted into an
 * entry ready to post. Each test starts from the same balanced two-line entry, alters it if
 * needed, and hands it with the fixture's context to VerifierSaisieEcriture. An empty result means
 * acceptance, and the converted entry comes back through the last argument; otherwise the result
 * carries the messages and the field, line and column at fault. Two tests also change the context
 * itself (validation date, journal code), which must happen before the call that depends on it.
 */
#include "ledger/saisie_ecriture.h"

#include "storage/contexte.h"
#include "common/dates.h"
#include "support/dossier_exemple.h"

#include <gtest/gtest.h>

using namespace exemple;

namespace {

// The values of a line are positional and follow the column numbers that refusals report, counted
// from 1: general account 1, debit 4, credit 5, lettering 6, analytic account 7, sector 8. The
// second line leaves its analytic account empty on purpose, which is accepted.
SaisieEcriture saisieEquilibree()
{
    SaisieEcriture s;
    s.date = "15/03/05";
    s.journal = "BQ";
    s.piece = "BQ12";
    s.libelle = "Encaissement";
    s.lignes = {{"512", "Banque", "CHQ1", "150,00", "0,00", "", "ANI", "PR"},
                {"411", "Client", "", "0,00", "150,00", "AB", "", "SE"}};
    return s;
}

std::vector<int> messages(const RefusSaisie& r)
{
    std::vector<int> v;
    for (const Erreur& e : r.messages) v.push_back(e.message);
    return v;
}

}  // namespace

class SaisieEcritureTest : public DossierExemple {};

TEST_F(SaisieEcritureTest, UneSaisieJusteDonneLEcritureAPasser)
{
    EcritureAPasser e;
    ASSERT_FALSE(VerifierSaisieEcriture(ctx(), saisieEquilibree(), e));
    // Conversion takes period 3 from the month, pads the piece to six characters, and turns the
    // empty analytic account of the second line into 0.
    EXPECT_EQ(e.entete.Date, "15/03/05");
    EXPECT_EQ(e.entete.Periode, 3);
    EXPECT_EQ(e.entete.Journal, kBQ);
    EXPECT_EQ(e.entete.Piece, "BQ12  ");
    EXPECT_TRUE(e.suivreCompteurPiece);
    ASSERT_EQ(e.lignes.size(), 2u);
    EXPECT_EQ(e.lignes[0].CompteG, kBanque);
    EXPECT_EQ(e.lignes[0].CompteA, 1);
    EXPECT_EQ(e.lignes[0].Secteur, 1);
    EXPECT_EQ(e.lignes[0].Debit, 150.0);
    EXPECT_EQ(e.lignes[1].CompteG, kClients);
    EXPECT_EQ(e.lignes[1].CompteA, 0);
    EXPECT_EQ(e.lignes[1].Credit, 150.0);
    EXPECT_EQ(e.lignes[1].Lettrage, "AB");
}

TEST_F(SaisieEcritureTest, LaDateDoitTomberDansLaFenetreDeLExercice)
{
    ctx().ExerciceCourant.DateValidation = "31/03/05";
    ctx().CleValidation = CleDate("31/03/05");
    struct Cas { const char* date; std::vector<int> attendus; };
    // The window excludes the validation date and includes the last day of the year: 01/04/05 and
    // 31/12/05 pass. A real date outside it yields two messages, in this order, while an
    // impossible or empty date yields one.
    const Cas cas[] = {
        {"31/03/05", {kMsgDateRefusee, kMsgDateHorsExercice}},   // equal to the validation date
        {"31/12/04", {kMsgDateRefusee, kMsgDateHorsExercice}},
        {"01/01/06", {kMsgDateRefusee, kMsgDateHorsExercice}},
        {"32/04/05", {kMsgDateInvalide}},
        {"", {kMsgDateInvalide}},
        {"01/04/05", {}},
        {"31/12/05", {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.date);
        SaisieEcriture s = saisieEquilibree();
        s.date = c.date;
        EcritureAPasser e;
        const auto r = VerifierSaisieEcriture(ctx(), s, e);
        if (c.attendus.empty()) {
            EXPECT_FALSE(r);
        } else {
            ASSERT_TRUE(r);
            EXPECT_EQ(messages(*r), c.attendus);
            EXPECT_EQ(r->champ, ChampRefuse::Date);
        }
    }
}

TEST_F(SaisieEcritureTest, LesChampsSontControlesDansLOrdre)
{
    struct Cas {
        const char* nom;
        void (*changer)(SaisieEcriture&);
        int message;
        ChampRefuse champ;
        int ligne;
        int colonne;
    };
    // Lines count from 0 and columns from 1; a refusal outside the lines gives -1 and 0. Two cases
    // hold a second error to fix the order: general account before analytic account, analytic
    // account before sector. The amount cases also unbalance the entry, yet only the amount is
    // reported.
    const Cas cas[] = {
        {"journal inconnu", [](SaisieEcriture& s) { s.journal = "ZZ"; }, kMsgJournalInconnu, ChampRefuse::Journal, -1, 0},
        {"journal vide", [](SaisieEcriture& s) { s.journal = ""; }, kMsgJournalInconnu, ChampRefuse::Journal, -1, 0},
        {"pièce générée", [](SaisieEcriture& s) { s.piece = "F12"; }, kMsgPieceGeneree, ChampRefuse::Piece, -1, 0},
        {"compte inconnu", [](SaisieEcriture& s) { s.lignes[1].compteG = "999"; s.lignes[1].compteA = "??"; },
         kMsgCompteGInconnu, ChampRefuse::Ligne, 1, 1},
        {"analytique inconnu", [](SaisieEcriture& s) { s.lignes[1].compteA = "ZZZ"; s.lignes[1].secteur = "??"; },
         kMsgCompteAInconnu, ChampRefuse::Ligne, 1, 7},
        {"secteur inconnu", [](SaisieEcriture& s) { s.lignes[0].secteur = ""; }, kMsgSecteurInconnu, ChampRefuse::Ligne, 0, 8},
        {"débit non numérique", [](SaisieEcriture& s) { s.lignes[0].debit = "12a"; }, kMsgMontantInvalide, ChampRefuse::Ligne, 0, 4},
        {"crédit trop grand", [](SaisieEcriture& s) { s.lignes[1].credit = "1000000000,00"; }, kMsgMontantInvalide,
         ChampRefuse::Ligne, 1, 5},
        {"déséquilibre", [](SaisieEcriture& s) { s.lignes[1].credit = "149,99"; }, kMsgEcritureDesequilibree,
         ChampRefuse::Equilibre, -1, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        SaisieEcriture s = saisieEquilibree();
        c.changer(s);
        EcritureAPasser e;
        const auto r = VerifierSaisieEcriture(ctx(), s, e);
        ASSERT_TRUE(r);
        EXPECT_EQ(messages(*r), std::vector<int>{c.message});
        EXPECT_EQ(r->champ, c.champ);
        EXPECT_EQ(r->ligne, c.ligne);
        EXPECT_EQ(r->colonne, c.colonne);
    }
}

TEST_F(SaisieEcritureTest, CasLimitesAcceptes)
{
    SaisieEcriture s = saisieEquilibree();
    // The largest accepted amount; one cent more, 1000000000,00, is refused in the test above.
    s.lignes[0].debit = "999999999,99";
    s.lignes[1].credit = "999999999,99";
    EcritureAPasser e;
    EXPECT_FALSE(VerifierSaisieEcriture(ctx(), s, e));

    s = saisieEquilibree();
    s.lignes.push_back({"606", "", "", "0,00", "0,00", "", "", "PR"});   // two zero amounts pass
    // A negative debit is accepted and offsets the next line: 150 - 10 + 10,0004 gives 150,0004
    // against a credit of 150, a gap of 0,0004.
    s.lignes.push_back({"606", "", "", "-10,00", "0,00", "", "", "PR"});
    s.lignes.push_back({"606", "", "", "10,0004", "0,00", "", "", "PR"});   // below 0.001 counts as balanced
    EXPECT_FALSE(VerifierSaisieEcriture(ctx(), s, e));

    s.lignes.clear();   // an entry without lines balances
    // The same output object is reused, so its lines from the previous call must be replaced, not
    // added to.
    EXPECT_FALSE(VerifierSaisieEcriture(ctx(), s, e));
    EXPECT_TRUE(e.lignes.empty());

    // A journal coded D proposes "D 13", which must pass.
    ctx().TableJournaux[kOD].Code = "D ";
    s.journal = "D";
    s.piece = "D 13";
    EXPECT_FALSE(VerifierSaisieEcriture(ctx(), s, e));
}
