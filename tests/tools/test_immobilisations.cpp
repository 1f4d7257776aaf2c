// Fixed assets: default depreciation, the checks of the asset window, the
// save that posts its "I" entry, the lock of a lettered or validated entry,
// and the schedule.
#include "common/cp1252.h"
#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/dotations.h"
#include "ledger/exercice.h"
#include "storage/contexte.h"
#include "storage/registre.h"
#include "support/dossier_exemple.h"
#include "tools/immobilisations.h"

#include <fstream>

namespace {

using namespace exemple;

class Immobilisations : public DossierExemple {
protected:
    Immobilisations()
    {
        m_options.dateDebut = "01/01/07";
        m_options.dateFin = "31/12/07";
    }
    void SetUp() override
    {
        DossierExemple::SetUp();
        {
            std::ofstream hp2(ctx().DossierProgramme / "Messages.HP2", std::ios::binary | std::ios::app);
            hp2 << "113=28\r\n";
        }
        Contexte& c = ctx();
        for (const int32_t numero : {68110000, 28150000}) {
            Enr_CompteGeneral compte;
            compte.Numero = numero;
            compte.Libelle = "Amortissements";
            bool ajoute = false;
            ASSERT_FALSE(AjouterCompteG(c, compte, ajoute));
        }
        ASSERT_FALSE(ChargerExercice(c));
        c.ExerciceCourant.Ouverture = "1";
    }
    SaisieImmo ordinateur(const std::string& code = "ORDI")
    {
        SaisieImmo s;
        s.code = code;
        s.libelle = "Ordinateur portable";
        s.miseEnService = "15/03/05";
        s.valeur = "600";
        s.duree = "60";
        s.journal = "OD";
        s.comptes = {"6811", "2815"};
        s.secteurs = {"PR", "PR"};
        return s;
    }
};

TEST_F(Immobilisations, DefaultsFollowTheThirtyDayCount)
{
    SaisieImmo s = ordinateur();
    Enr_Immobilisation immo;
    ASSERT_FALSE(VerifierSaisieImmo(ctx(), s, immo));
    EXPECT_EQ(s.valeur, "600,00");
    immo.Dotations[0] = ReportParDefaut(ctx(), immo);
    EXPECT_DOUBLE_EQ(immo.Dotations[0], 215.33);
    EXPECT_DOUBLE_EQ(DotationExerciceParDefaut(ctx(), immo), 120.00);

    // In service during the year: 286 days at 10.00 a month.
    immo.MiseEnService = "15/03/07";
    EXPECT_DOUBLE_EQ(ReportParDefaut(ctx(), immo), 0.0);
    immo.Dotations[0] = 0;
    EXPECT_DOUBLE_EQ(DotationExerciceParDefaut(ctx(), immo), 95.33);

    // The last year takes only what is left; a depreciated asset gets nothing.
    immo.MiseEnService = "15/03/05";
    immo.Dotations[0] = 550.0;
    EXPECT_DOUBLE_EQ(DotationExerciceParDefaut(ctx(), immo), 50.0);
    immo.Dotations[0] = 600.0;
    EXPECT_DOUBLE_EQ(DotationExerciceParDefaut(ctx(), immo), 0.0);
    immo.DureeMois = 0;
    EXPECT_DOUBLE_EQ(ReportParDefaut(ctx(), immo), 0.0);
}

TEST_F(Immobilisations, ChecksRefuseInFieldOrder)
{
    ctx().CleValidation = CleDate("30/06/07");
    struct Cas { const char* nom; void (*modifier)(SaisieImmo&); int message; ChampImmo::Zone zone; };
    using Z = ChampImmo::Zone;
    const Cas cas[] = {
        {"service date", [](SaisieImmo& s) { s.miseEnService = "31/02/05"; }, 35, Z::MiseEnService},
        {"value", [](SaisieImmo& s) { s.valeur = "abc"; }, 13, Z::Valeur},
        {"value too large", [](SaisieImmo& s) { s.valeur = "1000000000"; }, 13, Z::Valeur},
        {"duration", [](SaisieImmo& s) { s.duree = "x"; }, 200, Z::Duree},
        {"duration too long", [](SaisieImmo& s) { s.duree = "1201"; }, 4, Z::Duree},
        {"disposal not a date", [](SaisieImmo& s) { s.etat = 1; s.dateCession = ""; }, 35, Z::DateCession},
        {"disposal at validation", [](SaisieImmo& s) { s.etat = 1; s.dateCession = "30/06/07"; }, 6, Z::DateCession},
        {"disposal after the year", [](SaisieImmo& s) { s.etat = 2; s.dateCession = "01/01/08"; }, 6, Z::DateCession},
        {"carry over value", [](SaisieImmo& s) { s.report = "600.01"; }, 3, Z::Report},
        {"year over value", [](SaisieImmo& s) { s.report = "500"; s.dotationExercice = "100.01"; }, 5,
         Z::DotationExercice},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        SaisieImmo s = ordinateur();
        c.modifier(s);
        Enr_Immobilisation immo;
        ChampImmo fautif;
        const Resultat r = VerifierSaisieImmo(ctx(), s, immo, &fautif);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, c.message);
        EXPECT_EQ(fautif.zone, c.zone);
    }
    SaisieImmo s = ordinateur();
    s.etat = 1;
    s.dateCession = "1/7/07";
    s.report = "500";
    s.dotationExercice = "100";
    Enr_Immobilisation immo;
    EXPECT_FALSE(VerifierSaisieImmo(ctx(), s, immo));
    EXPECT_EQ(immo.DateCession, "01/07/07");
}

TEST_F(Immobilisations, SavePostsTheEntryAndALetteredEntryLocks)
{
    SaisieImmo s = ordinateur();
    s.report = "215.33";
    s.dotationExercice = "120";
    Enr_Immobilisation immo;
    bool avertir = true;
    ASSERT_FALSE(EnregistrerImmobilisation(ctx(), 1, s, immo, avertir));
    EXPECT_FALSE(avertir);

    int32_t numero = 0;
    Enr_Ecriture entete;
    ASSERT_FALSE(ChercherEcritureDotation(ctx(), 1, numero, entete));
    ASSERT_NE(numero, 0);
    EXPECT_EQ(droiteSansBlancs(entete.Piece), "I1");
    Enr_LigneEcriture charge;
    ASSERT_FALSE(ctx().fichier(Fic_LignesEcritures).lire(entete.PremiereLigne, charge));
    EXPECT_DOUBLE_EQ(charge.Debit, 120.0);

    // A second asset under the same code is refused; the first keeps its own.
    SaisieImmo autre = ordinateur();
    Enr_Immobilisation deux;
    ChampImmo fautif;
    const Resultat r = EnregistrerImmobilisation(ctx(), 2, autre, deux, avertir, &fautif);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, 33);
    EXPECT_FALSE(EnregistrerImmobilisation(ctx(), 1, s, immo, avertir));

    // Refusals of the accounting fields, and the warning of an unusual account.
    struct Cas { void (*modifier)(SaisieImmo&); int message; };
    for (const Cas& c : {Cas{[](SaisieImmo& x) { x.journal = "ZZ"; }, 36},
                         Cas{[](SaisieImmo& x) { x.comptes[1] = "999"; }, 10},
                         Cas{[](SaisieImmo& x) { x.secteurs[1] = "ZZ"; }, 12},
                         Cas{[](SaisieImmo& x) { x.compteA = "ZZZ"; }, 9}}) {
        SaisieImmo x = ordinateur("AUTRE");
        c.modifier(x);
        Enr_Immobilisation y;
        const Resultat e = EnregistrerImmobilisation(ctx(), 2, x, y, avertir);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->message, c.message);
    }
    SaisieImmo x = ordinateur("AUTRE");
    x.comptes[1] = "401";
    Enr_Immobilisation y;
    ASSERT_FALSE(EnregistrerImmobilisation(ctx(), 2, x, y, avertir));
    EXPECT_TRUE(avertir);

    EtatEcritureImmo etat;
    ASSERT_FALSE(LireEtatEcritureImmo(ctx(), 1, etat));
    EXPECT_FALSE(etat.bloquee);
    charge.Lettrage = "AA ";
    ASSERT_FALSE(ctx().fichier(Fic_LignesEcritures).ecrire(entete.PremiereLigne, charge));
    ASSERT_FALSE(LireEtatEcritureImmo(ctx(), 1, etat));
    EXPECT_TRUE(etat.bloquee);
    EXPECT_EQ(etat.lignesLettrees, 1);
}

TEST_F(Immobilisations, ScheduleStartsWithTheCarryAndSkipsEmptyYears)
{
    Enr_Immobilisation immo;
    immo.Valeur = 600.0;
    immo.Dotations[0] = 215.33;
    immo.Dotations[1] = 120.0;
    immo.Dotations[3] = 120.0;
    const auto t = TableauAmortissement(immo);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_TRUE(t[0].report);
    EXPECT_DOUBLE_EQ(t[0].reste, 384.67);
    EXPECT_EQ(t[2].exercice, 3);
    EXPECT_DOUBLE_EQ(t[2].cumul, 335.33);
    EXPECT_DOUBLE_EQ(t[2].reste, 144.67);
}

} // namespace
