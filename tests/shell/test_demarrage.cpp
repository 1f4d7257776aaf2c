#include "storage/contexte.h"
#include "shell/demarrage.h"

#include <gtest/gtest.h>

namespace {
// Year 1 loaded with its commercial dossier, as the year's preparation leaves it.
void chargerAnnee(Contexte& ctx)
{
    ctx.NumeroExercice = 1;
    ctx.ExerciceCourant.DateDebut = "01/01/24";
    ctx.ExerciceCourant.DateFin = "31/12/24";
    ctx.DossierCommercialCourant.Code = "AMI";
}
} // namespace

TEST(EtatMenusDeLExercice, SuitLesDrapeauxEtLaValidationDeLAnnee)
{
    struct Cas {
        const char* cloture;
        const char* ouverture;
        bool valideJusquALaFin;
        bool exercice, ecritures, ouvertureEcritures, clotureExercice;
    };
    const Cas cas[] = {
        {"1", "1", false, false, false, false, false},   // a closed year: all four disabled
        {"1", "0", false, false, false, false, false},
        {"0", "0", false, false, true, true, false},     // no opening entries yet
        {"0", "0", true, false, false, true, false},
        {"0", "1", false, true, true, false, true},
        {"0", "1", true, false, false, false, true},     // validated to its end
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << c.cloture << c.ouverture << c.valideJusquALaFin);
        Contexte ctx;
        chargerAnnee(ctx);
        ctx.ExerciceCourant.Cloture = c.cloture;
        ctx.ExerciceCourant.Ouverture = c.ouverture;
        ctx.CleFinExercice = 365;
        ctx.CleValidation = c.valideJusquALaFin ? 365 : 120;
        const EtatMenusExercice etat = EtatMenusDeLExercice(ctx);
        EXPECT_EQ(etat.validationExercice, c.exercice);
        EXPECT_EQ(etat.validationEcritures, c.ecritures);
        EXPECT_EQ(etat.ouvertureExercice, c.ouvertureEcritures);
        EXPECT_EQ(etat.cloture, c.clotureExercice);
    }
}

// A year whose opening was refused is forgotten: no entry of a year and no
// dashboard, whatever the flags, and the caption says that none is open.
TEST(EtatMenusDeLExercice, SansExerciceChargeRienNEstOffert)
{
    Contexte ctx;
    chargerAnnee(ctx);
    ctx.DossierCourant.Nom = "AMICALE DES JARDINIERS        ";
    ctx.SuffixeDossier = "AMI";
    ctx.CleFinExercice = 365;
    ASSERT_TRUE(EtatMenusDeLExercice(ctx).tableauDeBord);
    OublierExercice(ctx);
    EXPECT_EQ(ctx.NumeroExercice, 1);   // the year the repair checks
    const EtatMenusExercice etat = EtatMenusDeLExercice(ctx);
    EXPECT_FALSE(etat.exerciceCharge || etat.validationExercice || etat.validationEcritures ||
                 etat.ouvertureExercice || etat.cloture || etat.tableauDeBord);
    const TitresFenetrePrincipale t = TitresDeLaFenetrePrincipale(ctx);
    EXPECT_EQ(t.fenetre, "AMICALE DES JARDINIERS * Aucun exercice ouvert");
    EXPECT_EQ(t.configuration, "Configuration");
}

TEST(OptionsDemarrage, SeulUnNCoupeLAstuceOuLeTableauDeBord)
{
    Contexte ctx;
    ctx.OptionsDemarrage = "NN";
    EXPECT_FALSE(AstuceAuDemarrage(ctx));
    EXPECT_FALSE(TableauDeBordAuChargement(ctx));
    EXPECT_FALSE(EtatMenusDeLExercice(ctx).tableauDeBord);
    ctx.OptionsDemarrage = "ON";
    EXPECT_TRUE(AstuceAuDemarrage(ctx));
    EXPECT_FALSE(TableauDeBordAuChargement(ctx));
    ctx.OptionsDemarrage = "no";   // only a capital N says no
    EXPECT_TRUE(AstuceAuDemarrage(ctx));
    EXPECT_TRUE(TableauDeBordAuChargement(ctx));
}

TEST(TitresDeLaFenetrePrincipale, AssembleDossierSecteurDatesEtDossierCommercial)
{
    Contexte ctx;
    chargerAnnee(ctx);
    ctx.DossierCourant.Nom = "AMICALE DES JARDINIERS        ";
    ctx.TableSecteurs[2].Libelle = "Section Paris                 ";
    ctx.SuffixeDossier = "AMI";

    // All sectors shown: the sector part is empty between two separators.
    TitresFenetrePrincipale t = TitresDeLaFenetrePrincipale(ctx);
    EXPECT_EQ(t.fenetre, "AMICALE DES JARDINIERS *  * 01/01/24 - 31/12/24 * Dossier : AMI");
    EXPECT_EQ(t.configuration, "Configuration du dossier « AMI »");

    ctx.SecteurCourant = 2;
    ctx.SuffixeDossier = "JA1";
    t = TitresDeLaFenetrePrincipale(ctx);
    EXPECT_EQ(t.fenetre, "AMICALE DES JARDINIERS * Section Paris * 01/01/24 - 31/12/24 * Dossier : AMI / JA1");
    EXPECT_EQ(t.configuration, "Configuration du dossier « AMI / JA1 »");
}
