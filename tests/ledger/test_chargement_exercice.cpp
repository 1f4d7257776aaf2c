// An earlier fiscal year that an operation writes (the lettering of a line of
// an earlier year, the cheque remittance with the previous year's cheques),
// or loads for a moment, passes the checks of its opening: a year whose
// entries or lines were lost is named as its opening names it, and nothing
// is written. A loading that fails on its way leaves no year half loaded.
#include "common/dates.h"
#include "ledger/comptabilisation.h"
#include "ledger/controle_exercice.h"
#include "ledger/exercice.h"
#include "ledger/lecture_annee.h"
#include "ledger/lettrage_compte.h"
#include "ledger/preparation_exercice.h"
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
#include <cstring>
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

    // After a loading stopped half way: year 2 still loaded when `rendue`,
    // else none and its files closed, and the user opens it again. An entry
    // of year 2 then goes into year 2's files only.
    void verifierEcritureSuivante(bool rendue)
    {
        EXPECT_EQ(ExerciceCharge(ctx()), rendue);
        if (ExerciceCharge(ctx())) {
            EXPECT_EQ(ctx().NumeroExercice, 2);
            EXPECT_EQ(ctx().CleDebutExercice, CleDate("01/01/06"));
            EXPECT_EQ(ctx().fichier(Fic_Ecritures).chemin(), CheminFichierExercice(ctx(), Fic_Ecritures, 2));
        } else {
            for (const int n : {Fic_Ecritures, Fic_LignesEcritures, Fic_IndexEcritures, Fic_SoldesGeneraux})
                EXPECT_FALSE(ctx().fichier(n).estOuvert()) << n;
            ChargerDossierExemple(ctx(), 2);
        }
        const auto ecritures = [&](int annee) {
            std::error_code ec;
            return fs::file_size(CheminFichierExercice(ctx(), Fic_Ecritures, annee), ec) / LectureAnnee::kLongueurEcriture;
        };
        const std::uintmax_t avant = ecritures(2);
        std::vector<std::string> annee1;
        for (const int n : {Fic_Ecritures, Fic_LignesEcritures, Fic_IndexEcritures, Fic_SoldesGeneraux, Fic_SoldesAnalytiques})
            annee1.push_back(lireTexteBrut(fichierAnnee1(n)));
        EcritureAPasser e;
        e.entete.Date = "15/03/06";
        e.entete.Periode = PeriodeExercice(ctx(), e.entete.Date);
        e.entete.Journal = kOD;
        e.entete.Libelle = "Après l'échec";
        e.lignes = {LigneExemple(kBanque, 80, 0), LigneExemple(kPrestations, 0, 80)};
        ASSERT_FALSE(PasserEcriture(ctx(), e, TriIndex::Immediat));
        EXPECT_EQ(ecritures(2), avant + 1);
        std::size_t k = 0;
        for (const int n : {Fic_Ecritures, Fic_LignesEcritures, Fic_IndexEcritures, Fic_SoldesGeneraux, Fic_SoldesAnalytiques})
            EXPECT_TRUE(lireTexteBrut(fichierAnnee1(n)) == annee1[k++]) << fichierAnnee1(n).filename() << " changé";
        EXPECT_TRUE(SoldesEgauxReconstruction(ctx()));
    }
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

// Every loading of a year reads the status of the work file that an
// interrupted optimisation of its lines leaves. When the system cannot give
// it, the loading is said failed, naming that file, whichever road loads the
// year: the previous year loaded for a moment (the current one comes back),
// the current year loaded back after it, or the year's opening (no year is
// left loaded, rather than one year's dates over another year's files). The
// next entry, once the user has the year open again, goes into its own
// year's files.
TEST_F(ChargementEnPassant, UnEtatIllisibleAuChargementNeLaissePasDAnneeAMoitieChargee)
{
    const auto travail = [](int annee) { return "ECR6" + std::to_string(annee) + ".EXE"; };
    const auto panne = [](const std::string& fichier) { return EchouerSur(AppelLecture::Etat, fichier, EIO, 1, true); };
    struct Cas {
        const char* nom;
        std::string fichier;     // the file whose status cannot be read
        bool anneeRendue;        // year 2 is still loaded afterwards
        std::function<Resultat()> agir;
    };
    const Cas cas[] = {
        {"exercice précédent chargé un moment", travail(1), true,
         [&] {
             ExerciceTemporaire anterieur(ctx());
             Resultat r;
             {
                 const PanneLecture p(panne(travail(1)));
                 r = anterieur.charger(1);
             }
             if (Resultat retour = anterieur.retablir()) r = retour;
             return r;
         }},
        {"exercice courant chargé de nouveau", travail(2), false,
         [&] {
             ExerciceTemporaire anterieur(ctx());
             Resultat r = anterieur.charger(1);
             EXPECT_FALSE(r);
             EXPECT_EQ(ctx().ExerciceCourant.DateDebut, "01/01/05");
             const PanneLecture p(panne(travail(2)));
             if (Resultat retour = anterieur.retablir()) r = retour;
             return r;
         }},
        {"chargement d'un autre exercice", travail(1), false,
         [&] {
             const PanneLecture p(panne(travail(1)));
             ctx().NumeroExercice = 1;
             return ChargerExercice(ctx());
         }},
        {"ouverture de l'exercice", travail(2), false,
         [&] {
             const PanneLecture p(panne(travail(2)));
             return PreparerExercice(ctx(), false);
         }},
        // Past the loading: the carry of year 1's balances, which the
        // opening of a year without opening entries makes.
        {"ouverture de l'exercice, report des soldes", fichierAnnee1(Fic_SoldesGeneraux).filename().string(), false,
         [&] {
             const PanneLecture p(panne(fichierAnnee1(Fic_SoldesGeneraux).filename().string()));
             return PreparerExercice(ctx(), false);
         }},
    };
    FermerFichiers(ctx());
    const InstantaneDossier depart = PrendreInstantane(ctx().CheminDossier);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        RemettreInstantane(ctx().CheminDossier, depart);
        ChargerDossierExemple(ctx(), 2);
        Resultat r;
        try {
            r = c.agir();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "exception: " << e.what();
        }
        EXPECT_TRUE(r.has_value()) << "dit fait";
        if (r) {
            EXPECT_EQ(r->mots.at(0), c.fichier) << r->detail;
            EXPECT_EQ(r->mots.at(1), std::strerror(EIO));
        }
        verifierEcritureSuivante(c.anneeRendue);
        FermerFichiers(ctx());
    }
}

// An exception half way through a loading (here from the question of the
// end date of a year that has none) leaves no year loaded either, whether
// the year is loaded on its own or as its opening loads it.
TEST_F(ChargementEnPassant, UneExceptionAuChargementNeLaissePasDAnneeAMoitieChargee)
{
    CreerExerciceExemple(ctx(), 3, "01/01/07", kDateVide);
    const DemandeFinExercice arret = [](Contexte&) -> Resultat { throw std::runtime_error("arrêt"); };
    struct Cas {
        const char* nom;
        std::function<Resultat()> agir;
    };
    const Cas cas[] = {
        {"chargement de l'exercice", [&] { return ChargerExercice(ctx(), arret); }},
        {"ouverture de l'exercice",
         [&] {
             DefinirDemandeFinExercice(arret);
             return PreparerExercice(ctx(), false);
         }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        ChargerDossierExemple(ctx(), 2);
        ctx().NumeroExercice = 3;
        EXPECT_THROW((void)c.agir(), std::runtime_error);
        DefinirDemandeFinExercice({});
        verifierEcritureSuivante(false);
    }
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
