// The list of fiscal years, the remembered choice and the end month.
#include "storage/contexte.h"
#include "common/dates.h"
#include "common/texte.h"
#include "ledger/exercices.h"
#include "storage/dossier.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"
#include "support/dossier_temporaire.h"
#include "support/epreuve_operation.h"

#include <filesystem>

namespace {

class ExercicesTest : public DossierTemporaire {
protected:
    void SetUp() override
    {
        DossierTemporaire::SetUp();
        preparerDossier(ctx(), "EXO");
        // A dossier has its identity beside its years.
        ctx().DossierCourant = IdentiteParDefaut("15/06/05");
        ASSERT_FALSE(EcrireIdentite(ctx()));
        ctx().DossierCourant.DernierExercice = 0;
    }

    // File 7 with the given first slots; every other slot blank.
    void ecrireExercices(const std::vector<Enr_Exercice>& premiers)
    {
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Exercices));
        for (int n = 1; n <= kNombreExercices; ++n) {
            const Enr_Exercice ex = n <= int(premiers.size()) ? premiers[std::size_t(n - 1)] : Enr_Exercice{};
            ASSERT_FALSE(ctx().fichier(Fic_Exercices).ecrire(n, ex));
        }
        FermerFichier(ctx(), Fic_Exercices);
    }

    static Enr_Exercice exercice(const char* debut, const char* fin, const char* cloture)
    {
        Enr_Exercice ex;
        ex.DateDebut = debut;
        ex.DateFin = fin;
        ex.Cloture = cloture;
        return ex;
    }
};

TEST_F(ExercicesTest, LaListeMontreLesExercicesClosLePremierOuvertEtLeSuivantQuandIlADejaUnDebut)
{
    ecrireExercices({exercice("01/01/05", "31/12/05", "1"), exercice("01/01/06", "31/12/06", "0"),
                     exercice("01/01/07", "  /  /  ", "0")});
    ListeExercices liste;
    ASSERT_FALSE(ListerExercices(ctx(), liste));
    ASSERT_EQ(liste.lignes.size(), 3u);
    EXPECT_EQ(liste.lignes[0].numero, 1);
    EXPECT_EQ(liste.lignes[0].debut, "01-01-05");
    EXPECT_EQ(liste.lignes[0].fin, "31-12-05");
    EXPECT_EQ(liste.lignes[2].debut, "01-01-07");
    EXPECT_EQ(liste.lignes[2].fin, "");
    // No year remembered: the first open year is preselected and remembered in memory.
    EXPECT_EQ(liste.selection, 1u);
    EXPECT_EQ(ctx().DossierCourant.DernierExercice, 2);
}

TEST_F(ExercicesTest, SansDebutPourLAnneeSuivanteLaListeSArreteAuPremierExerciceOuvert)
{
    ecrireExercices({exercice("01/01/05", "31/12/05", "1"), exercice("01/01/06", "31/12/06", "1"),
                     exercice("01/01/07", "31/12/07", "1"), exercice("01/01/08", "  /  /  ", "0")});
    ctx().DossierCourant.DernierExercice = 9;   // no longer listed: the last row stays selected
    ListeExercices liste;
    ASSERT_FALSE(ListerExercices(ctx(), liste));
    EXPECT_EQ(liste.lignes.size(), 4u);
    EXPECT_EQ(liste.selection, 3u);
}

TEST_F(ExercicesTest, LeChoixEstMemoriseDansLIdentiteDuDossier)
{
    Enr_IdentiteDossier identite = IdentiteParDefaut("15/06/05");
    identite.Nom = "ESSAI";
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_IdentiteDossier));
    ASSERT_FALSE(ctx().fichier(Fic_IdentiteDossier).ecrire(1, identite));
    FermerFichier(ctx(), Fic_IdentiteDossier);

    ASSERT_FALSE(MemoriserExerciceChoisi(ctx(), 3));
    EXPECT_EQ(ctx().NumeroExercice, 3);
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_IdentiteDossier));
    Enr_IdentiteDossier relu;
    ASSERT_FALSE(ctx().fichier(Fic_IdentiteDossier).lire(1, relu));
    EXPECT_EQ(relu.DernierExercice, 3);
    EXPECT_EQ(droiteSansBlancs(relu.Nom), "ESSAI");
}

TEST_F(ExercicesTest, UnExerciceDAvrilProposeDecembreEtFinitEnMarsSurDemande)
{
    ecrireExercices({exercice("01/04/05", "  /  /  ", "0")});
    ctx().NumeroExercice = 1;
    ASSERT_FALSE(LireExercice(ctx(), 1, ctx().ExerciceCourant));
    const std::vector<std::string> mois = MoisFinExercice(ctx());
    ASSERT_EQ(mois.size(), 12u);
    EXPECT_EQ(mois.front(), "Avril 05");
    EXPECT_EQ(mois.back(), "Mars 06");
    EXPECT_EQ(MoisFinExerciceParDefaut(mois), 8u);   // "Décembre 05"

    const std::string fin = DateFinExercice(ctx(), 11);
    EXPECT_EQ(fin, "31/03/06");
    EXPECT_FALSE(FinExerciceOuiParDefaut(fin));
    EXPECT_TRUE(FinExerciceOuiParDefaut(DateFinExercice(ctx(), 8)));
    bool suivant = false;
    ASSERT_FALSE(EnregistrerFinExercice(ctx(), fin, suivant));
    EXPECT_TRUE(suivant);
    Enr_Exercice un, deux;
    ASSERT_FALSE(LireExercice(ctx(), 1, un));
    ASSERT_FALSE(LireExercice(ctx(), 2, deux));
    EXPECT_EQ(un.DateFin, "31/03/06");
    EXPECT_EQ(deux.DateDebut, "01/04/06");
    EXPECT_EQ(deux.DateFin, "  /  /  ");
}

// Stopped after each of its writes, or met by a failure of the disk at each
// of its calls, the end of the year and the start of the next are written
// both or neither, said as it is; said failed, the year in memory keeps no
// end either.
TEST_F(ExercicesTest, ArreteeOuEnPanneLaFinDeLExerciceEstEntiereOuAbsente)
{
    ecrireExercices({exercice("01/04/05", "  /  /  ", "0")});
    const BilanEpreuve bilan = EprouverOperation(ctx(), {[](Contexte& c) {
                                                             bool suivant = false;
                                                             const Resultat r = EnregistrerFinExercice(c, "31/03/06", suivant);
                                                             EXPECT_EQ(suivant, !r);
                                                             EXPECT_EQ(c.ExerciceCourant.DateFin, r ? "  /  /  " : "31/03/06");
                                                             return r;
                                                         },
                                                         [](Contexte& c) {
                                                             ASSERT_FALSE(AnnulerEcrituresInterrompues(c));
                                                             c.NumeroExercice = 1;
                                                             ASSERT_FALSE(LireExercice(c, 1, c.ExerciceCourant));
                                                         },
                                                         [](Contexte&) {}});
    EXPECT_GE(bilan.ecritures, 1);
}

// A year ending in February of a leap year ends on the 29th, never "always 28":
// the next year must start on 1 March, not on 29 February.
TEST_F(ExercicesTest, UnExerciceFinissantEnFevrierBissextileFinitLe29)
{
    struct Cas { const char* debut; const char* fin; const char* suivant; };
    const Cas cas[] = {{"01/03/07", "29/02/08", "01/03/08"}, {"01/03/08", "28/02/09", "01/03/09"},
                       {"01/03/99", "29/02/00", "01/03/00"}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.debut);
        ecrireExercices({exercice(c.debut, "  /  /  ", "0")});
        ctx().NumeroExercice = 1;
        ASSERT_FALSE(LireExercice(ctx(), 1, ctx().ExerciceCourant));
        const std::string fin = DateFinExercice(ctx(), 11);
        EXPECT_EQ(fin, c.fin);
        bool suivant = false;
        ASSERT_FALSE(EnregistrerFinExercice(ctx(), fin, suivant));
        Enr_Exercice deux;
        ASSERT_FALSE(LireExercice(ctx(), 2, deux));
        EXPECT_EQ(deux.DateDebut, c.suivant);
    }
}

// File 7 has 99 slots: the end month of year 99 must not write a slot 100.
TEST_F(ExercicesTest, LaFinDeLExercice99NeCreePasDeSlot100)
{
    ecrireExercices({});
    ctx().NumeroExercice = 99;
    ctx().ExerciceCourant = exercice("01/01/79", "  /  /  ", "0");
    bool suivant = true;
    ASSERT_FALSE(EnregistrerFinExercice(ctx(), DateFinExercice(ctx(), 11), suivant));
    EXPECT_FALSE(suivant);
    EXPECT_EQ(std::filesystem::file_size(CheminFichier(ctx(), Fic_Exercices)), 99u * 26u);
    Enr_Exercice dernier;
    ASSERT_FALSE(LireExercice(ctx(), 99, dernier));
    EXPECT_EQ(dernier.DateFin, "31/12/79");
}

} // namespace
