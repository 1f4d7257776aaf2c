// The partial validation of a fiscal year and the validation of entries.
#include "storage/contexte.h"
#include "common/dates.h"
#include "ledger/index_ecritures.h"
#include "ledger/exercices.h"
#include "ledger/saisie_ecriture.h"
#include "ledger/validation.h"
#include "storage/registre.h"
#include "support/dossier_exemple.h"
#include "support/epreuve_operation.h"

namespace {

using namespace exemple;

std::string valide(const Contexte& ctx, int n)
{
    Enr_Ecriture e;
    EXPECT_FALSE(ctx.fichier(Fic_Ecritures).lire(n, e));
    return e.Valide;
}

using Validation = DossierExemple;

TEST_F(Validation, LaDateDeValidationNAvanceQueDansLExercice)
{
    Contexte& c = ctx();
    struct Cas { const char* saisie; int message; };
    const Cas refus[] = {{"xx", 35}, {"31/02/05", 35}, {"31/12/04", 204}, {"01/01/06", 204}};
    std::string date;
    for (const Cas& cas : refus) {
        SCOPED_TRACE(cas.saisie);
        const Resultat r = ControlerDateValidation(c, cas.saisie, date);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, cas.message);
    }
    ASSERT_FALSE(ControlerDateValidation(c, "31/3/2005", date));
    EXPECT_EQ(date, "31/03/05");
    ASSERT_FALSE(ValiderExerciceJusquAu(c, date));
    // Equal to the validation date, or before it: refused from now on.
    for (const char* saisie : {"31/03/05", "15/03/05"}) {
        const Resultat r = ControlerDateValidation(c, saisie, date);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, 204);
    }
    EXPECT_FALSE(ControlerDateValidation(c, "01/04/05", date));

    // No posting on or before the validation date any more.
    const auto saisie = [](const char* jour) {
        SaisieEcriture s;
        s.date = jour;
        s.journal = "OD";
        s.lignes = {LigneSaisie{"512", "", "", "10,00", "0,00", "", "", "PR"},
                    LigneSaisie{"530", "", "", "0,00", "10,00", "", "", "PR"}};
        return s;
    };
    EcritureAPasser ecriture;
    for (const char* jour : {"31/03/05", "02/01/05"}) {
        SCOPED_TRACE(jour);
        const auto refus = VerifierSaisieEcriture(c, saisie(jour), ecriture);
        ASSERT_TRUE(refus);
        EXPECT_EQ(refus->messages.front().message, kMsgDateRefusee);
    }
    EXPECT_FALSE(VerifierSaisieEcriture(c, saisie("01/04/05"), ecriture));
}

TEST_F(Validation, LaValidationPartielleValideLesEcrituresJusquALaDate)
{
    Contexte& c = ctx();
    // Keyed out of date order: the date index gives the order.
    AjouterEcritureExemple(c, "20/04/05", kBQ, "", "Avril", {LigneExemple(kBanque, 10, 0), LigneExemple(kCaisse, 0, 10)});
    AjouterEcritureExemple(c, "10/02/05", kBQ, "", "Février", {LigneExemple(kBanque, 5, 0), LigneExemple(kCaisse, 0, 5)});
    AjouterEcritureExemple(c, "31/03/05", kCA, "", "Mars", {LigneExemple(kCaisse, 7, 0), LigneExemple(kBanque, 0, 7)});
    int16_t faire = 1;
    ASSERT_FALSE(IndexerEcritures(c, faire, 1));

    ASSERT_FALSE(ValiderExerciceJusquAu(c, "31/03/05"));
    EXPECT_EQ(valide(c, 1), "0");
    EXPECT_EQ(valide(c, 2), "1");
    EXPECT_EQ(valide(c, 3), "1");
    EXPECT_EQ(c.CleValidation, CleDate("31/03/05"));
    Enr_Exercice un;
    ASSERT_FALSE(LireExercice(c, 1, un));
    EXPECT_EQ(un.DateValidation, "31/03/05");

    ASSERT_FALSE(ValiderExerciceJusquAu(c, "31/12/05"));
    EXPECT_EQ(valide(c, 1), "1");
    EXPECT_EQ(c.CleValidation, c.CleFinExercice);
}

TEST_F(Validation, LaValidationDEcrituresNeToucheQueLeJournalEtLaPeriode)
{
    Contexte& c = ctx();
    const auto ajouter = [&](const char* date, int16_t journal) {
        return AjouterEcritureExemple(c, date, journal, "", "E",
                                      {LigneExemple(kBanque, 1, 0), LigneExemple(kCaisse, 0, 1)});
    };
    const int16_t bq5 = ajouter("05/03/05", kBQ), bq7 = ajouter("07/03/05", kBQ), bq12 = ajouter("12/03/05", kBQ);
    const int16_t ha7 = ajouter("07/03/05", kHA), bq10 = ajouter("10/03/05", kBQ);
    int16_t faire = 1;
    ASSERT_FALSE(IndexerEcritures(c, faire, 1));

    std::string debut = "10/3/05", fin = "05/03/05";
    ChampValidation fautif = ChampValidation::Aucun;
    bool echangees = false;
    ASSERT_FALSE(ControlerPeriodeValidation(c, debut, fin, fautif, echangees));
    EXPECT_TRUE(echangees);
    EXPECT_EQ(debut, "05/03/05");
    EXPECT_EQ(fin, "10/03/05");

    int nombre = 0;
    ASSERT_FALSE(ValiderEcrituresJournal(c, kBQ, debut, fin, nombre));
    EXPECT_EQ(nombre, 3);
    EXPECT_EQ(valide(c, bq5), "1");
    EXPECT_EQ(valide(c, bq7), "1");
    EXPECT_EQ(valide(c, bq10), "1");
    EXPECT_EQ(valide(c, bq12), "0");
    EXPECT_EQ(valide(c, ha7), "0");
    // The validation date does not move.
    EXPECT_EQ(c.CleValidation, 0);
}

// Stopped after each of its writes, or met by a failure of the disk at each
// of its calls, the validation of a journal's entries over a period validates
// all of them or none, said as it is.
TEST_F(Validation, ArreteeOuEnPanneLaValidationDEcrituresEstEntiereOuAbsente)
{
    Contexte& c = ctx();
    for (const char* date : {"05/03/05", "07/03/05", "20/03/05", "10/03/05"})
        AjouterEcritureExemple(c, date, kBQ, "", "E", {LigneExemple(kBanque, 1, 0), LigneExemple(kCaisse, 0, 1)});
    int16_t faire = 1;
    ASSERT_FALSE(IndexerEcritures(c, faire, 1));
    const BilanEpreuve bilan = EprouverOperation(c, {[](Contexte& x) {
                                                         int nombre = 0;
                                                         return ValiderEcrituresJournal(x, kBQ, "01/03/05", "15/03/05",
                                                                                        nombre);
                                                     },
                                                     [](Contexte& x) { ChargerDossierExemple(x); }, [](Contexte&) {}});
    EXPECT_GE(bilan.ecritures, 2);
}

TEST_F(Validation, LesDatesDeLaValidationDEcrituresSontControleesDansLOrdre)
{
    Contexte& c = ctx();
    ASSERT_FALSE(ValiderExerciceJusquAu(c, "28/02/05"));
    struct Cas { const char* debut; const char* fin; int message; ChampValidation champ; };
    const Cas cas[] = {{"", "10/03/05", 35, ChampValidation::Debut},
                       {"28/02/05", "10/03/05", 204, ChampValidation::Debut},
                       {"01/03/05", "1/13/05", 35, ChampValidation::Fin},
                       {"01/03/05", "01/01/06", 204, ChampValidation::Fin}};
    for (const Cas& x : cas) {
        SCOPED_TRACE(std::string(x.debut) + " " + x.fin);
        std::string debut = x.debut, fin = x.fin;
        ChampValidation fautif = ChampValidation::Aucun;
        bool echangees = false;
        const Resultat r = ControlerPeriodeValidation(c, debut, fin, fautif, echangees);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, x.message);
        EXPECT_EQ(fautif, x.champ);
    }
}

} // namespace
