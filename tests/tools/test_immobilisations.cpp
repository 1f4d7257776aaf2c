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
#include "support/epreuve_operation.h"
#include "support/exercices_exemple.h"
#include "tools/immobilisations.h"
#include "tools/liste_immobilisations.h"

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
        for (const int32_t numero : {68110000, 28150000, 28180000}) {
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

// Stopped after each of its writes, or met by a failure of the disk at each
// of its calls, the save of an asset and its depreciation entry comes back
// whole or not at all, said as it is: saving again after a failure posts the
// entry once.
TEST_F(Immobilisations, StoppedOrFailedAnAssetAndItsEntryAreWholeOrAbsent)
{
    SaisieImmo s = ordinateur();
    s.dotationExercice = "120";
    const BilanEpreuve bilan = EprouverOperation(ctx(), {[&](Contexte& c) {
                                                             SaisieImmo x = s;
                                                             Enr_Immobilisation immo;
                                                             bool avertir = false;
                                                             return EnregistrerImmobilisation(c, 1, x, immo, avertir);
                                                         },
                                                         [](Contexte& c) {
                                                             ChargerDossierExemple(c);
                                                             c.ExerciceCourant.Ouverture = "1";
                                                         },
                                                         [](Contexte& c) { EXPECT_TRUE(SoldesEgauxReconstruction(c)); }});
    EXPECT_GT(bilan.ecritures, 5);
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

TEST_F(Immobilisations, AssetAccountOfADepreciationAccount)
{
    EXPECT_EQ(CompteImmobilisation("2815"), "215");
    EXPECT_EQ(CompteImmobilisation("28"), "2");
    EXPECT_EQ(CompteImmobilisation("4718"), "");
    EXPECT_EQ(CompteImmobilisation("47180"), "47180");
    EXPECT_EQ(CompteImmobilisation("2182"), "2182");
}

TEST_F(Immobilisations, ListGroupsByAccountWithSubtotalsThenTotals)
{
    bool avertir = false;
    const auto enregistrer = [&](int16_t n, SaisieImmo s) {
        Enr_Immobilisation immo;
        ASSERT_FALSE(EnregistrerImmobilisation(ctx(), n, s, immo, avertir));
    };
    // Saved out of order: the list sorts by account, then code.
    SaisieImmo a = ordinateur("ZZ");
    a.report = "200";
    a.dotationExercice = "120";
    enregistrer(1, a);
    SaisieImmo b = ordinateur("VOITURE");
    b.comptes[1] = "2818";
    b.valeur = "1000";
    b.dotationExercice = "50";
    enregistrer(2, b);
    SaisieImmo c = ordinateur("AA");
    c.valeur = "300";
    enregistrer(3, c);
    SaisieImmo futur = ordinateur("FUTUR");
    futur.miseEnService = "02/01/08";
    enregistrer(4, futur);
    SaisieImmo vendu = ordinateur("VENDU");
    vendu.etat = 1;
    vendu.dateCession = "15/06/07";
    enregistrer(5, vendu);

    std::vector<LigneListeImmo> l;
    ASSERT_FALSE(ListerImmobilisations(ctx(), false, l));
    using G = LigneListeImmo::Genre;
    ASSERT_EQ(l.size(), 6u);
    EXPECT_EQ(l[0].code, "AA");
    EXPECT_EQ(l[1].code, "ZZ");
    EXPECT_EQ(l[1].numero, 1);
    EXPECT_DOUBLE_EQ(l[1].nette, 280.0);
    EXPECT_EQ(l[2].genre, G::SousTotal);
    EXPECT_EQ(l[2].libelle, "SOUS-TOTAUX pour le compte 215");
    EXPECT_DOUBLE_EQ(l[2].valeur, 900.0);
    EXPECT_DOUBLE_EQ(l[2].anterieur, 200.0);
    EXPECT_DOUBLE_EQ(l[2].nette, 580.0);
    EXPECT_EQ(l[3].code, "VOITURE");
    EXPECT_EQ(l[3].compte, "218");
    EXPECT_EQ(l[4].libelle, "SOUS-TOTAUX pour le compte 218");
    EXPECT_DOUBLE_EQ(l[4].exercice, 50.0);
    EXPECT_EQ(l[5].genre, G::Total);
    EXPECT_EQ(l[5].libelle, "TOTAUX");
    EXPECT_DOUBLE_EQ(l[5].valeur, 1900.0);
    EXPECT_DOUBLE_EQ(l[5].exercice, 170.0);
    EXPECT_DOUBLE_EQ(l[5].nette, 1530.0);

    // The disposed asset appears with the box; one put in service after the
    // year never does.
    ASSERT_FALSE(ListerImmobilisations(ctx(), true, l));
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[1].code, "VENDU");

    // The suspense account groups under the empty account, first, with a
    // plain subtotal because other groups follow; alone, it has none.
    SaisieImmo attente = ordinateur("ATT");
    attente.comptes[1] = "4718";
    enregistrer(6, attente);
    ASSERT_FALSE(ListerImmobilisations(ctx(), false, l));
    EXPECT_EQ(l[0].code, "ATT");
    EXPECT_EQ(l[1].libelle, "SOUS-TOTAUX");
    EXPECT_EQ(l[1].genre, G::SousTotal);
}

TEST_F(Immobilisations, AnEmptyRegisterListsTheTotalAlone)
{
    std::vector<LigneListeImmo> l;
    ASSERT_FALSE(ListerImmobilisations(ctx(), true, l));
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].libelle, "TOTAUX");
}

TEST_F(Immobilisations, RecomputeSetsEachDefaultAndPostsItsEntryOnce)
{
    bool avertir = false;
    for (int16_t n = 1; n <= 3; ++n) {
        SaisieImmo s = ordinateur("A" + std::to_string(n));
        s.report = "215.33";
        s.dotationExercice = n == 2 ? "100" : "0";
        Enr_Immobilisation immo;
        ASSERT_FALSE(EnregistrerImmobilisation(ctx(), n, s, immo, avertir));
    }
    // Asset 2's entry is lettered: it stays as it was, amount included.
    int32_t numero = 0;
    Enr_Ecriture entete;
    ASSERT_FALSE(ChercherEcritureDotation(ctx(), 2, numero, entete));
    ASSERT_NE(numero, 0);
    ASSERT_GE(entete.DerniereLigne, entete.PremiereLigne);
    Enr_LigneEcriture ligne;
    ASSERT_FALSE(ctx().fichier(Fic_LignesEcritures).lire(entete.PremiereLigne, ligne));
    ligne.Lettrage = "AB ";
    ASSERT_FALSE(ctx().fichier(Fic_LignesEcritures).ecrire(entete.PremiereLigne, ligne));

    const int32_t avant = ctx().NombreEcritures;
    for (int tour = 0; tour < 2; ++tour) {
        ASSERT_FALSE(RecalculerDotationsImmo(ctx(), {0, 1, 2, 3, 99}));
        EXPECT_EQ(ctx().NombreEcritures, avant);
    }
    const auto dotation = [&](int16_t n) {
        Enr_Immobilisation immo;
        EXPECT_FALSE(LireImmobilisation(ctx(), n, immo));
        return immo.Dotations[std::size_t(ctx().NumeroExercice)];
    };
    EXPECT_DOUBLE_EQ(dotation(1), 120.0);
    EXPECT_DOUBLE_EQ(dotation(2), 100.0);
    EXPECT_DOUBLE_EQ(dotation(3), 120.0);
    for (const int16_t n : {int16_t(1), int16_t(3)}) {
        ASSERT_FALSE(ChercherEcritureDotation(ctx(), n, numero, entete));
        ASSERT_FALSE(ctx().fichier(Fic_LignesEcritures).lire(entete.PremiereLigne, ligne));
        EXPECT_DOUBLE_EQ(ligne.Debit, 120.0);
    }

    // In a year without its opening entries nothing changes.
    ctx().ExerciceCourant.Ouverture = "0";
    Enr_Immobilisation immo;
    ASSERT_FALSE(LireImmobilisation(ctx(), 1, immo));
    immo.Dotations[std::size_t(ctx().NumeroExercice)] = 7.0;
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Immobilisations));
    ASSERT_FALSE(ctx().fichier(Fic_Immobilisations).ecrire(1, immo));
    FermerFichier(ctx(), Fic_Immobilisations);
    ASSERT_FALSE(RecalculerDotationsImmo(ctx(), {1}));
    EXPECT_DOUBLE_EQ(dotation(1), 7.0);
}

} // namespace
