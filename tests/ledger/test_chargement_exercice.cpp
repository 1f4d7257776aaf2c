// A fiscal year loaded for a moment by an operation (the lettering of a line
// of an earlier year, the cheque remittance with the previous year's
// cheques) passes the checks of its opening: a year whose entries or lines
// were lost is named as its opening names it, and nothing is written.
#include "common/dates.h"
#include "ledger/controle_exercice.h"
#include "ledger/exercice.h"
#include "ledger/lecture_annee.h"
#include "ledger/lettrage_compte.h"
#include "storage/controle_enregistrements.h"
#include "storage/registre.h"
#include "storage/sauvegarde.h"
#include "storage/transaction_fichiers.h"
#include "support/dossier_exemple.h"
#include "support/exercices_exemple.h"
#include "support/instantane_dossier.h"
#include "support/panne_lecture.h"
#include "tools/remise_cheques.h"

#include <cerrno>
#include <functional>
#include <memory>

namespace fs = std::filesystem;
using namespace exemple;

namespace {

// Year 1: a cheque of 50.00 on the cash account, which settles a customer
// line of the same amount. Year 2 is loaded.
class ChargementEnPassant : public DossierExemple {
protected:
    void SetUp() override
    {
        DossierExemple::SetUp();
        AjouterEcritureExemple(ctx(), "10/06/05", kOD, "OD1", "Chèque client",
                               {LigneExemple(kCaisse, 50, 0), LigneReference(kClients, 0, 50, "R1", 1, 1)});
        CreerExerciceExemple(ctx(), 2, "01/01/06", "31/12/06");
    }

    // The customer account's lines of both years as the consultation lists them.
    std::vector<RangConsultation> lignesClients(EtatLettrage& etat)
    {
        CriteresConsultation cr;
        cr.compte = kClients;
        cr.sansLettrees = false;
        cr.anterieurs = true;
        Consultation res;
        EXPECT_FALSE(ConstruireConsultation(ctx(), cr, res, etat.compteurs));
        std::vector<RangConsultation> lignes;
        for (RangConsultation& r : res.rangs)
            if (r.genre == GenreRang::Ligne) lignes.push_back(std::move(r));
        return lignes;
    }

    static SaisieRemise saisieRemise()
    {
        SaisieRemise s;
        s.date = "20/06/06";
        s.journal = "BQ";
        s.libelle = "Remise chèques à l'encaissement";
        s.compteBanque = "512";
        s.secteurBanque = "PR";
        s.compteCheques = "530";
        s.secteurCheques = "PR";
        return s;
    }

    fs::path fichierAnnee1(int numero) { return CheminFichierExercice(ctx(), numero, 1); }
};

TEST_F(ChargementEnPassant, UneAnneePerdueEstNommeeCommeASonOuvertureSansRienEcrire)
{
    FermerFichiers(ctx());
    const InstantaneDossier sain = PrendreInstantane(ctx().CheminDossier);
    struct Perte {
        const char* nom;
        std::vector<int> fichiers;   // year 1's files removed
    };
    const Perte pertes[] = {
        {"écritures et lignes supprimées", {Fic_Ecritures, Fic_LignesEcritures}},
        {"lignes supprimées", {Fic_LignesEcritures}},
        {"écritures supprimées", {Fic_Ecritures}},
    };
    // Each operation is prepared while year 1 is whole (its list shown), then run once year 1 lost files.
    struct Operation {
        const char* nom;
        std::function<std::function<Resultat()>()> preparer;
    };
    const Operation operations[] = {
        {"lettrage de la consultation",
         [&]() -> std::function<Resultat()> {
             auto etat = std::make_shared<EtatLettrage>();
             auto rangs = std::make_shared<std::vector<RangConsultation>>(lignesClients(*etat));
             EXPECT_EQ(rangs->size(), 1u);
             EXPECT_EQ(rangs->front().annee, 1);
             etat->lettre = "A";
             return [this, etat, rangs] {
                 bool fait = false;
                 return BasculerLettrage(ctx(), *etat, rangs->front(), fait);
             };
         }},
        {"remise de chèques",
         [&]() -> std::function<Resultat()> {
             auto liste = std::make_shared<ListeCheques>();
             EXPECT_FALSE(ChargerListeCheques(ctx(), kCaisse, 1, true, *liste));
             EXPECT_EQ(liste->cheques.size(), 1u);
             return [this, liste]() -> Resultat {
                 const std::optional<RefusRemise> refus = PasserRemise(ctx(), saisieRemise(), *liste);
                 if (!refus) return std::nullopt;
                 return refus->messages.at(0);
             };
         }},
    };
    for (const Operation& o : operations)
        for (const Perte& p : pertes) {
            SCOPED_TRACE(testing::Message() << o.nom << ", " << p.nom);
            RemettreInstantane(ctx().CheminDossier, sain);
            ChargerDossierExemple(ctx(), 2);
            const std::function<Resultat()> operation = o.preparer();
            for (const int f : p.fichiers) ASSERT_TRUE(fs::remove(fichierAnnee1(f)));
            const InstantaneDossier abime = PrendreInstantane(ctx().CheminDossier);
            const Resultat ouverture = ControlerOuvertureExercice(ctx(), 1);
            ASSERT_TRUE(ouverture);

            const Resultat r = operation();
            ASSERT_TRUE(r);
            EXPECT_EQ(r->message, ouverture->message) << r->detail;
            EXPECT_EQ(r->mots, ouverture->mots);
            // Year 2 is still the loaded year.
            EXPECT_EQ(ctx().NumeroExercice, 2);
            EXPECT_EQ(ctx().fichier(Fic_LignesEcritures).chemin(), CheminFichierExercice(ctx(), Fic_LignesEcritures, 2));
            FermerFichiers(ctx());
            EXPECT_EQ(FichiersDifferents(PrendreInstantane(ctx().CheminDossier), abime), std::vector<std::string>{});
        }
}

// The loading itself, by whatever road: ChargerExercice of such a year is
// refused the same way, and the year loaded before it comes back.
TEST_F(ChargementEnPassant, UnChargementTemporaireRefuseRendLAnneeCourante)
{
    ASSERT_TRUE(fs::remove(fichierAnnee1(Fic_Ecritures)));
    ASSERT_TRUE(fs::remove(fichierAnnee1(Fic_LignesEcritures)));
    const Resultat ouverture = ControlerOuvertureExercice(ctx(), 1);
    ASSERT_TRUE(ouverture);
    EXPECT_EQ(ouverture->mots.at(0), fichierAnnee1(Fic_Ecritures).filename().string());
    {
        ExerciceTemporaire anterieur(ctx());
        const Resultat r = anterieur.charger(1);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->mots, ouverture->mots);
        EXPECT_FALSE(anterieur.retablir());
    }
    EXPECT_EQ(ctx().NumeroExercice, 2);
    EXPECT_EQ(ctx().CleDebutExercice, CleDate("01/01/06"));
    EXPECT_FALSE(fs::exists(fichierAnnee1(Fic_Ecritures)));
    EXPECT_FALSE(fs::exists(fichierAnnee1(Fic_LignesEcritures)));
}

// A lettering of an earlier year whose write fails there is thrown away
// whole: the failure is the one returned, naming the file, no file of either
// year changed, nothing left for a rebuild of the balances, and the loaded
// year is still year 2.
TEST_F(ChargementEnPassant, UnLettrageQuiEchoueDansLAnneeAnterieureNeLaisseRien)
{
    EtatLettrage etat;
    std::vector<RangConsultation> rangs = lignesClients(etat);
    ASSERT_EQ(rangs.size(), 1u);
    etat.lettre = "A";
    FermerFichiers(ctx());
    const InstantaneDossier avant = PrendreInstantane(ctx().CheminDossier);
    ChargerDossierExemple(ctx(), 2);
    bool fait = true;
    Resultat r;
    {
        PanneLecture panne(EchouerSur(AppelLecture::Ecriture, fichierAnnee1(Fic_LignesEcritures).filename().string(),
                                      EIO, 1, true, true));
        r = BasculerLettrage(ctx(), etat, rangs.front(), fait);
    }
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mots.at(0), fichierAnnee1(Fic_LignesEcritures).filename().string()) << r->detail;
    EXPECT_FALSE(fait);
    EXPECT_EQ(rangs.front().colonne(8), "");
    EXPECT_FALSE(MarqueDeRecalcul(ctx().CheminDossier));
    EXPECT_EQ(ctx().NumeroExercice, 2);
    FermerFichiers(ctx());
    const std::vector<std::string> changes = FichiersDifferents(avant, PrendreInstantane(ctx().CheminDossier));
    EXPECT_EQ(changes, std::vector<std::string>{CheminJournalAnnulation(ctx()).filename().string()});
}

} // namespace
