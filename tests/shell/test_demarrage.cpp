#include "storage/contexte.h"
#include "shell/demarrage.h"

#include <gtest/gtest.h>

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
    ctx.DossierCourant.Nom = "AMICALE DES JARDINIERS        ";
    ctx.TableSecteurs[2].Libelle = "Section Paris                 ";
    ctx.ExerciceCourant.DateDebut = "01/01/24";
    ctx.ExerciceCourant.DateFin = "31/12/24";
    ctx.DossierCommercialCourant.Code = "AMI";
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
