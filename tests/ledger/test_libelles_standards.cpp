/*
 * Saves a list of standard labels, checks the file size on disk, then reads it back into a vector,
 * so the writer and the reader are tested against each other. A second, shorter save shows that
 * the file is replaced and not appended to.
 */
#include "ledger/libelles_standards.h"

#include "storage/contexte.h"
#include "common/texte.h"
#include "storage/registre.h"
#include "support/dossier_temporaire.h"

#include <gtest/gtest.h>

class LibellesStandards : public DossierTemporaire {};

TEST_F(LibellesStandards, LEnregistrementRemplaceLeFichierEnEntier)
{
    preparerDossier(ctx(), "LIB");
    Enr_LibelleStandard loyer{"Loyer", {"613", "512", ""}, {"PROPRIO", "", ""}};
    Enr_LibelleStandard vide{"   ", {"401", "", ""}, {"", "", ""}};
    Enr_LibelleStandard achat{"Achat", {"606", "401", "44566"}, {"", "FOURN", ""}};
    // Four labels go in and three come out: the one whose text is only spaces is dropped, while
    // the repeated "Loyer" is kept. At 93 bytes a record, the file is 279 bytes long.
    ASSERT_FALSE(EnregistrerLibellesStandards(ctx(), {loyer, vide, achat, loyer}));
    EXPECT_EQ(ctx().NombreLibellesStandard, 3);
    EXPECT_EQ(std::filesystem::file_size(CheminFichier(ctx(), Fic_LibellesStandards)), 3u * 93u);

    std::vector<Enr_LibelleStandard> lus;
    ASSERT_FALSE(LireLibellesStandards(ctx(), lus));
    ASSERT_EQ(lus.size(), 3u);
    EXPECT_EQ(droiteSansBlancs(lus[1].Libelle), "Achat");
    EXPECT_EQ(droiteSansBlancs(lus[1].Comptes[2]), "44566");
    EXPECT_EQ(droiteSansBlancs(lus[1].References[1]), "FOURN");

    // A shorter list leaves no record of the former file behind, and no work file.
    ASSERT_FALSE(EnregistrerLibellesStandards(ctx(), {achat}));
    // The vector still holds three labels here, so a size of 1 also proves that reading replaces
    // its contents.
    ASSERT_FALSE(LireLibellesStandards(ctx(), lus));
    ASSERT_EQ(lus.size(), 1u);
    EXPECT_EQ(ctx().NombreLibellesStandard, 1);
    int fichiers = 0;
    for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(ctx().CheminDossier)) ++fichiers;
    EXPECT_EQ(fichiers, 1);
}
