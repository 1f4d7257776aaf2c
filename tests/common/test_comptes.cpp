// Chart lookups, tables of journals and sectors, standard accounts.
#include "support/dossier_exemple.h"

#include "common/comptes.h"
#include "common/index_ecritures.h"
#include "storage/registre.h"

TEST_F(DossierExemple, LeDossierExempleSeCharge)
{
    EXPECT_EQ(ctx().NombreComptesG, exemple::kNombreComptes);
    EXPECT_EQ(ctx().NombreJournaux, 5);
    EXPECT_EQ(ctx().NombreSecteurs, 2);
    EXPECT_EQ(ctx().NombreComptesA, 3);
    EXPECT_EQ(ctx().CleDebutExercice, 1050101);
}
