// Reading the loaded year in place in its files' mappings gives the same bytes
// as a copy, and sees the changes a group of writes still holds.
#include "ledger/lecture_annee.h"

#include "storage/contexte.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"
#include "support/dossier_exemple.h"

#include <gtest/gtest.h>

using namespace exemple;

class LectureAnneeEnPlace : public DossierExemple {};

TEST_F(LectureAnneeEnPlace, SameBytesAsACopyAndPendingChangesSeen)
{
    AjouterEcritureExemple(ctx(), "15/03/05", kHA, "HA1", "Fournitures",
                           {LigneExemple(kAchats, 120, 0), LigneExemple(kFournisseurs, 0, 120)});
    AjouterEcritureExemple(ctx(), "02/01/05", kBQ, "BQ1", "Virement",
                           {LigneExemple(kFournisseurs, 120, 0), LigneExemple(kAchats, 0, 120)});
    LectureAnnee copie, enPlace;
    ASSERT_FALSE(copie.lire(ctx()));
    ASSERT_FALSE(enPlace.lire(ctx(), LectureAnnee::Acces::EnPlace));
    ASSERT_EQ(enPlace.nombreLignes(), 4);
    EXPECT_EQ(enPlace.octetsLignes(), copie.octetsLignes());
    ASSERT_EQ(enPlace.ordre().size(), 2u);
    EXPECT_EQ(enPlace.ecriture(enPlace.ordre()[0].numero).Piece, copie.ecriture(copie.ordre()[0].numero).Piece);
    EXPECT_EQ(enPlace.ecriture(2).Date, "02/01/05");

    {
        // A change held by an open group of writes is what the reading sees.
        GardeEcritures garde(ctx());
        Enr_LigneEcriture l;
        ASSERT_FALSE(ctx().fichier(Fic_LignesEcritures).lire(2, l));
        l.Lettrage = "AB ";
        ASSERT_FALSE(ctx().fichier(Fic_LignesEcritures).ecrire(2, l));
        LectureAnnee pendant;
        ASSERT_FALSE(pendant.lire(ctx(), LectureAnnee::Acces::EnPlace));
        EXPECT_EQ(pendant.ligne(2).Lettrage, "AB ");
    }
    // Given up: the file and a new reading are as before.
    LectureAnnee apres;
    ASSERT_FALSE(apres.lire(ctx(), LectureAnnee::Acces::EnPlace));
    EXPECT_EQ(apres.octetsLignes(), copie.octetsLignes());
}
