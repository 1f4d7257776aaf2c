// Depreciation of a fixed asset: the 30/360 day count, the yearly amount
// stored in cents and its entry "I" and the asset number.
#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "common/dates.h"
#include "ledger/exercice.h"
#include "ledger/soldes.h"
#include "common/texte.h"
#include "ledger/comptabilisation.h"
#include "ledger/dotations.h"
#include "ledger/exercices.h"
#include "storage/enr_immobilisation.h"
#include "storage/registre.h"
#include "support/dossier_exemple.h"
#include "support/plan_lu.h"

#include <filesystem>

namespace {

using namespace exemple;

class Dotations : public DossierExemple {
protected:
    void SetUp() override
    {
        DossierExemple::SetUp();
        Contexte& c = ctx();
        for (const int32_t numero : {68110000, 28150000}) {
            Enr_CompteGeneral compte;
            compte.Numero = numero;
            compte.Libelle = "Amortissements";
            bool ajoute = false;
            ASSERT_FALSE(AjouterCompteG(c, compte, ajoute));
        }
        m_charge = IndexCompteGLu(c, 68110000);
        m_amort = IndexCompteGLu(c, 28150000);
        ASSERT_FALSE(ChargerExercice(c));
        // The first year of a dossier has its opening entries from the start.
        c.ExerciceCourant.Ouverture = "1";

        Enr_Immobilisation immo;
        immo.CodeImmo = "VEH01";
        immo.Libelle = "Véhicule utilitaire de l'association pour les tournées";
        immo.MiseEnService = "15/03/05";
        immo.Valeur = 12000.0;
        immo.DureeMois = 60;
        immo.Journal = kOD;
        immo.Comptes = {m_charge, m_amort};
        immo.Secteurs = {1, 2};
        immo.CompteA = 1;
        ecrireImmo(immo);
    }

    void ecrireImmo(const Enr_Immobilisation& immo)
    {
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Immobilisations));
        ASSERT_FALSE(ctx().fichier(Fic_Immobilisations).ecrire(1, immo));
        FermerFichier(ctx(), Fic_Immobilisations);
    }
    Enr_Immobilisation lireImmo()
    {
        Enr_Immobilisation immo;
        EXPECT_FALSE(OuvrirFichier(ctx(), Fic_Immobilisations));
        EXPECT_FALSE(ctx().fichier(Fic_Immobilisations).lire(1, immo));
        FermerFichier(ctx(), Fic_Immobilisations);
        return immo;
    }
    Enr_Ecriture entete(int n)
    {
        Enr_Ecriture e;
        EXPECT_FALSE(ctx().fichier(Fic_Ecritures).lire(n, e));
        return e;
    }
    Enr_LigneEcriture ligne(int n)
    {
        Enr_LigneEcriture l;
        EXPECT_FALSE(ctx().fichier(Fic_LignesEcritures).lire(n, l));
        return l;
    }
    // Year 2 (2006) loaded with its opening entries.
    void passerA2006()
    {
        Contexte& c = ctx();
        bool suivant = false;
        ASSERT_FALSE(EnregistrerFinExercice(c, "31/12/05", suivant));
        Enr_Exercice deux;
        ASSERT_FALSE(LireExercice(c, 2, deux));
        deux.DateFin = "31/12/06";
        deux.Ouverture = "1";
        ASSERT_FALSE(EcrireExercice(c, 2, deux));
        FermerFichiers(c);
        ChargerDossierExemple(c, 2);
    }

    int16_t m_charge = 0, m_amort = 0;
};

TEST_F(Dotations, LeProrataCompteLesJoursEn30Sur360)
{
    struct Cas { const char* debut; const char* fin; int jours; };
    const Cas cas[] = {
        {"15/03/05", "31/12/05", 286},   // 30 + 9 x 30 - 15 + 1
        {"01/01/06", "31/12/06", 360},
        {"01/01/06", "31/05/06", 150},   // the 31st counts as the 30th
        {"28/02/05", "31/12/05", 301},   // a day above 27 in February counts as the 30th
        {"01/07/04", "01/01/05", 180},   // up to the year's start: up to the day before
        {"31/12/05", "15/03/05", 0},
    };
    for (const Cas& x : cas) {
        SCOPED_TRACE(std::string(x.debut) + " " + x.fin);
        EXPECT_EQ(JoursProrata(ctx(), x.debut, x.fin), x.jours);
    }
    EXPECT_NEAR(DotationProrata(ctx(), "15/03/05", "31/12/05", 200.0), 1906.6667, 1e-4);
    EXPECT_EQ(DotationProrata(ctx(), "15/03/05", "31/12/05", 0.0), 0.0);
}

// Stored and posted in cents, so that the printed yearly amounts add up.
TEST_F(Dotations, LaDotationEstArrondieAuCentimeStockeeEtPassee)
{
    Contexte& c = ctx();
    ASSERT_FALSE(CalculerDotationImmo(c, 1));
    EXPECT_EQ(lireImmo().Dotations[1], 1906.67);
    ASSERT_EQ(c.NombreEcritures, 1);
    const Enr_Ecriture e = entete(1);
    EXPECT_EQ(e.Date, "31/12/05");
    EXPECT_EQ(e.Periode, 12);
    EXPECT_EQ(droiteSansBlancs(e.Piece), "I1");
    EXPECT_EQ(e.Journal, kOD);
    EXPECT_EQ(e.Libelle, "Dotation : Véhicule utilitaire de l'associati");   // 45 characters
    EXPECT_EQ(e.Valide, "0");
    ASSERT_EQ(e.DerniereLigne - e.PremiereLigne, 1);
    const Enr_LigneEcriture charge = ligne(e.PremiereLigne), amort = ligne(e.DerniereLigne);
    EXPECT_EQ(charge.CompteG, m_charge);
    EXPECT_EQ(charge.CompteA, 1);
    EXPECT_EQ(charge.Secteur, 1);
    EXPECT_EQ(charge.Debit, 1906.67);
    EXPECT_EQ(droiteSansBlancs(charge.Reference), "VEH01");
    EXPECT_EQ(amort.CompteG, m_amort);
    EXPECT_EQ(amort.CompteA, 0);
    EXPECT_EQ(amort.Secteur, 2);
    EXPECT_EQ(amort.Credit, 1906.67);
    std::array<double, kSlotsParBloc> slots{};
    ASSERT_FALSE(LireBlocSoldes(c, Fic_SoldesGeneraux, m_charge, 0, slots));
    EXPECT_EQ(slots[SlotDebit(12) - 1], 1906.67);

    // Recomputed: the same entry is rewritten in place, never a second one.
    ASSERT_FALSE(CalculerDotationImmo(c, 1));
    EXPECT_EQ(c.NombreEcritures, 1);
    ASSERT_FALSE(LireBlocSoldes(c, Fic_SoldesGeneraux, m_charge, 0, slots));
    EXPECT_EQ(slots[SlotDebit(12) - 1], 1906.67);
}

TEST_F(Dotations, UneAnneePleinePuisUneCessionEnMai)
{
    passerA2006();
    Contexte& c = ctx();
    ASSERT_FALSE(CalculerDotationImmo(c, 1));
    EXPECT_EQ(lireImmo().Dotations[2], 2400.0);

    Enr_Immobilisation immo = lireImmo();
    immo.Etat = 1;
    immo.DateCession = "31/05/06";
    ecrireImmo(immo);
    ASSERT_FALSE(CalculerDotationImmo(c, 1));
    EXPECT_EQ(lireImmo().Dotations[2], 1000.0);
    ASSERT_EQ(c.NombreEcritures, 1);
    EXPECT_EQ(entete(1).Date, "31/05/06");
    EXPECT_EQ(entete(1).Periode, 5);
    EXPECT_EQ(ligne(entete(1).PremiereLigne).Debit, 1000.0);
}

TEST_F(Dotations, LaDotationCumuleeNeDepassePasLaValeur)
{
    Contexte& c = ctx();
    Enr_Immobilisation immo = lireImmo();
    immo.Dotations[0] = 11000.0;   // carried in from before the asset was entered
    ecrireImmo(immo);
    ASSERT_FALSE(CalculerDotationImmo(c, 1));
    EXPECT_EQ(lireImmo().Dotations[1], 1000.0);
}

// The value lowered below the depreciation already carried: the amount is
// negative and the sides swap.
TEST_F(Dotations, UneDotationNegativeInverseLesSens)
{
    Contexte& c = ctx();
    Enr_Immobilisation immo = lireImmo();
    immo.Dotations[0] = 13000.0;
    ecrireImmo(immo);
    ASSERT_FALSE(CalculerDotationImmo(c, 1));
    EXPECT_EQ(lireImmo().Dotations[1], -1000.0);
    const Enr_Ecriture e = entete(1);
    EXPECT_EQ(ligne(e.PremiereLigne).Credit, 1000.0);
    EXPECT_EQ(ligne(e.PremiereLigne).Debit, 0.0);
    EXPECT_EQ(ligne(e.DerniereLigne).Debit, 1000.0);
}

// A year without room for the entry's lines: refused before the first write,
// and the asset keeps the amount that matches the ledger.
TEST_F(Dotations, UneDotationQuiDepasseraitLaCapaciteNEcritRien)
{
    Contexte& c = ctx();
    c.NombreLignesEcritures = kMaxEnregistrementsExercice - 1;
    const Resultat r = CalculerDotationImmo(c, 1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kMsgCapaciteExercice);
    EXPECT_EQ(lireImmo().Dotations[1], 0.0);
    EXPECT_EQ(std::filesystem::file_size(CheminFichier(c, Fic_Ecritures)), 0u);
}

TEST_F(Dotations, UneEcritureLettreeOuValideeEstLaisseeEnPaix)
{
    Contexte& c = ctx();
    ASSERT_FALSE(CalculerDotationImmo(c, 1));
    Enr_Ecriture e = entete(1);

    for (const bool lettree : {true, false}) {
        SCOPED_TRACE(lettree ? "lettrée" : "validée");
        if (lettree) {
            Enr_LigneEcriture l = ligne(e.PremiereLigne);
            l.Lettrage = "A  ";
            ASSERT_FALSE(c.fichier(Fic_LignesEcritures).ecrire(e.PremiereLigne, l));
        } else {
            Enr_LigneEcriture l = ligne(e.PremiereLigne);
            l.Lettrage = "   ";
            ASSERT_FALSE(c.fichier(Fic_LignesEcritures).ecrire(e.PremiereLigne, l));
            e.Valide = "1";
            ASSERT_FALSE(c.fichier(Fic_Ecritures).ecrire(1, e));
        }
        Enr_Immobilisation immo = lireImmo();
        immo.Valeur = 6000.0;
        ecrireImmo(immo);
        ASSERT_FALSE(CalculerDotationImmo(c, 1));
        // The recomputed amount is not kept, and the entry is as it was.
        EXPECT_EQ(lireImmo().Dotations[1], 1906.67);
        EXPECT_EQ(ligne(e.PremiereLigne).Debit, 1906.67);
        EXPECT_EQ(c.NombreEcritures, 1);
        immo.Valeur = 12000.0;
        ecrireImmo(immo);
    }
}

TEST_F(Dotations, RienSansEcrituresDOuvertureNiPourUnBienCedeAvantLExercice)
{
    Contexte& c = ctx();
    c.ExerciceCourant.Ouverture = "0";
    ASSERT_FALSE(CalculerDotationImmo(c, 1));
    EXPECT_EQ(c.NombreEcritures, 0);
    EXPECT_EQ(lireImmo().Dotations[1], 0.0);

    c.ExerciceCourant.Ouverture = "1";
    Enr_Immobilisation immo = lireImmo();
    immo.Etat = 2;
    immo.DateCession = "15/12/04";
    ecrireImmo(immo);
    int16_t ecrite = 1;
    ASSERT_FALSE(PasserEcritureDotation(c, 1, ecrite));
    EXPECT_EQ(ecrite, 0);
    EXPECT_EQ(c.NombreEcritures, 0);
}

// No posting on or before the validation date: a disposal inside the
// validated part of the year is posted the day after the validation date.
TEST_F(Dotations, UneCessionDansLaPartieValideeEstDateeLeLendemainDeLaValidation)
{
    Contexte& c = ctx();
    c.ExerciceCourant.DateValidation = "30/06/05";
    c.CleValidation = CleDate("30/06/05");
    Enr_Immobilisation immo = lireImmo();
    immo.Etat = 1;
    immo.DateCession = "15/05/05";
    ecrireImmo(immo);
    ASSERT_FALSE(CalculerDotationImmo(c, 1));
    ASSERT_EQ(c.NombreEcritures, 1);
    EXPECT_EQ(entete(1).Date, "01/07/05");
    EXPECT_EQ(entete(1).Periode, 7);
}

} // namespace
