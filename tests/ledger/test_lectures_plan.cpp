// A chart or a message catalogue that cannot be read is said, naming the
// file, and stops what rests on it: never taken for "no such account" (a
// refusal that is untrue, a duplicate account let in, an account left out),
// and never sealed into a group of writes.
#include "ledger/cloture.h"
#include "ledger/comptes.h"
#include "ledger/saisie_ecriture.h"
#include "receivables/recouvrements.h"
#include "reports/budgets.h"
#include "sales/articles.h"
#include "storage/catalogues.h"
#include "storage/contexte.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"
#include "tools/achats.h"
#include "tools/immobilisations.h"
#include "tools/importation_ecritures.h"
#include "tools/remise_cheques.h"
#include "support/dossier_exemple.h"
#include "support/plan_lu.h"
#include "support/instantane_dossier.h"
#include "support/panne_lecture.h"

#include <cerrno>
#include <functional>
#include <optional>
#include <string>

namespace {

using namespace exemple;

// The dossier's files, those that an opening made empty left out: the program
// reads an empty file as a missing one.
InstantaneDossier etatDossier(const Contexte& ctx)
{
    InstantaneDossier fichiers = PrendreInstantane(ctx.CheminDossier);
    std::erase_if(fichiers, [](const auto& f) { return f.second.empty(); });
    return fichiers;
}

std::string nomFichier(const Contexte& ctx, int numero) { return CheminFichier(ctx, numero).filename().string(); }

template <class Refus>
std::optional<Erreur> premier(const std::optional<Refus>& refus)
{
    if (!refus || refus->messages.empty()) return std::nullopt;
    return refus->messages.front();
}

class LecturesDuPlan : public DossierExemple {};

// Every operation that looks an account up, met by a chart that cannot be
// read: the failure is said naming the file (never message 10 or 9, "unknown
// account", nor a check passed on an empty chart), and nothing is written.
// An entry of two lines on 512 (with the analytic account `compteA`) checked
// as its window checks it: the first refusal.
std::optional<Erreur> verifierVirement(Contexte& x, const std::string& compteA)
{
    SaisieEcriture s{"10/03/05", "OD", "P1", "Virement", {}};
    LigneSaisie l;
    l.compteG = "512";
    l.debit = "10,00";
    l.secteur = "PR";
    l.compteA = compteA;
    s.lignes = {l, l};
    EcritureAPasser e;
    return premier(VerifierSaisieEcriture(x, s, e));
}

TEST_F(LecturesDuPlan, UnPlanIllisibleEstDitEtRienNEstEcrit)
{
    Contexte& c = ctx();
    Enr_ConfigAchats config;
    ASSERT_FALSE(LireConfigurationAchats(c, config));
    const std::string generaux = nomFichier(c, Fic_ComptesGeneraux);
    const std::string analytiques = nomFichier(c, Fic_ComptesAnalytiques);

    struct Cas {
        const char* operation;
        std::string fichier;   // the chart whose reads fail
        std::function<std::optional<Erreur>(Contexte&)> faire;
    };
    const Cas cas[] = {
        {"saisie d'écriture", generaux, [](Contexte& x) { return verifierVirement(x, ""); }},
        {"compte analytique d'une écriture", analytiques, [](Contexte& x) { return verifierVirement(x, "ANI"); }},
        {"importation", generaux, [](Contexte& x) {
             LigneImport l{"1", "10/03/05", "OD", "P1", "512", "Import", "", "10,00", "0,00", "", "", "PR"};
             LigneImport m = l;
             m[champ_import::kDebit] = "0,00";
             m[champ_import::kCredit] = "10,00";
             std::vector<LigneImport> lignes{l, m};
             return premier(InclureLignesImport(x, lignes));
         }},
        {"achat", generaux, [&config](Contexte& x) -> std::optional<Erreur> {
             SaisieAchat s;
             s.code = "FOUR1";
             s.nom = "Fournisseur";
             s.date = "10/03/05";
             s.piece = "ACHAT";
             s.lignes[0].compte = "606";
             s.lignes[0].secteur = "PR";
             s.lignes[0].montant = "10.00";
             AchatEnregistre fait;
             return EnregistrerAchat(x, config, s, fait);
         }},
        {"réglages des achats", generaux, [&config](Contexte& x) -> std::optional<Erreur> {
             SaisieConfigurationAchats s;
             s.comptes.fill("401");
             s.secteurs.fill("PR");
             s.journaux.fill("HA");
             Enr_ConfigAchats copie = config;
             return VerifierSaisieConfigurationAchats(x, s, copie, nullptr);
         }},
        {"immobilisation", generaux, [](Contexte& x) -> std::optional<Erreur> {
             SaisieImmo s;
             s.code = "IMMO1";
             s.libelle = "Ordinateur";
             s.miseEnService = "01/03/05";
             s.valeur = "1200.00";
             s.journal = "OD";
             s.comptes = {"606", "706"};
             s.secteurs = {"PR", "PR"};
             Enr_Immobilisation immo;
             bool avertir = false;
             return EnregistrerImmobilisation(x, int16_t(x.NombreImmobilisations + 1), s, immo, avertir);
         }},
        {"remise de chèques", generaux, [](Contexte& x) {
             SaisieRemise s;
             s.date = "10/03/05";
             s.journal = "BQ";
             s.piece = "REMISE";
             s.compteBanque = "512";
             s.secteurBanque = "PR";
             s.compteCheques = "411";
             s.secteurCheques = "PR";
             ListeCheques liste;
             liste.total = 25.0;
             liste.codeLettrage = "AAA";
             return premier(PasserRemise(x, s, liste));
         }},
        {"règlement", generaux, [](Contexte& x) {
             SaisieReglement s;
             s.date = "10/03/05";
             s.journal = "BQ";
             s.comptes = {"411", "512", "411"};
             s.secteurs = {"PR", "PR", "PR"};
             s.du = s.recu = "10.00";
             ReglementEnCours enCours;
             ReglementValide valide;
             return premier(ValiderReglement(x, GenreReglement::Facture, s, enCours, valide));
         }},
        {"budget", generaux, [](Contexte& x) -> std::optional<Erreur> {
             Enr_Budget b;
             b.Type = "G";
             ChampBudget champ;
             return VerifierBudget(x, "606", "PR", b, champ);
         }},
        {"article", generaux, [](Contexte& x) -> std::optional<Erreur> {
             ComptesSaisis s;
             s.comptes.fill("706");
             Enr_Article a;
             ChampArticle champ = ChampArticle::Aucun;
             int indice = 0;
             return ResoudreComptesArticle(x, s, a, champ, indice);
         }},
        // A chart read as empty would let a second account take a number already in it.
        {"compte ajouté au plan", generaux, [](Contexte& x) -> std::optional<Erreur> {
             Enr_CompteGeneral banque;
             banque.Numero = 51200000;
             banque.Libelle = "Banque";
             bool ajoute = false;
             return AjouterCompteG(x, banque, ajoute);
         }},
        {"comptes de la clôture", generaux, [](Contexte& x) { return VerifierComptesCloture(x); }},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.operation);
        const InstantaneDossier avant = etatDossier(c);
        std::optional<Erreur> r;
        {
            const PanneLecture panne(EchouerSur(AppelLecture::Lecture, k.fichier, EIO, 1, true));
            r = k.faire(c);
        }
        EXPECT_EQ(FichiersDifferents(avant, etatDossier(c)), std::vector<std::string>{});
        if (!r) {
            ADD_FAILURE() << "dite faite";
            continue;
        }
        EXPECT_EQ(r->message, kMsgErreurFichier);
        EXPECT_EQ(r->mots.empty() ? std::string() : r->mots.front(), k.fichier);
    }
}

// The catalogue that configures the standard accounts, present but unreadable,
// is said naming it; only a catalogue that is missing reads as roles without
// accounts.
TEST_F(LecturesDuPlan, UnCatalogueIllisibleNEstPasUnCatalogueSansComptes)
{
    Contexte& c = ctx();
    const AppelLecture appels[] = {AppelLecture::Ouverture, AppelLecture::Lecture};
    for (const AppelLecture appel : appels) {
        SCOPED_TRACE(appel == AppelLecture::Ouverture ? "ouverture" : "lecture");
        const PanneLecture panne(EchouerSur(appel, "Messages.HP2", EIO, 1, true));
        for (const Resultat& r : {CreerComptesStandards(c), VerifierComptesCloture(c)}) {
            ASSERT_TRUE(r);
            EXPECT_EQ(r->message, kMsgErreurFichier);
            EXPECT_EQ(r->mots.empty() ? std::string() : r->mots.front(), "Messages.HP2");
        }
    }
    std::filesystem::remove(c.DossierProgramme / "Messages.HP2");
    EXPECT_EQ(CompteStandardLu(c, 12), 0);
    EXPECT_FALSE(CreerComptesStandards(c));
}

// A chart slot left free while entry lines still name it is never given to a
// new account (it would take those lines over): the years' lines that tell
// it are read whole, and their failure is said, nothing written.
TEST_F(LecturesDuPlan, DesLignesIllisiblesNeLaissentPasPrendreLaPlaceDUnComptePorteur)
{
    Contexte& c = ctx();
    AjouterEcritureExemple(c, "10/03/05", kCA, "C1", "Caisse",
                           {LigneExemple(kCaisse, 10, 0), LigneExemple(kBanque, 0, 10)});
    ASSERT_FALSE(c.fichier(Fic_ComptesGeneraux).ecrire(kCaisse, Enr_CompteGeneral{}));
    const std::string lignes = CheminFichierExercice(c, Fic_LignesEcritures, 1).filename().string();
    Enr_CompteGeneral nouveau;
    nouveau.Numero = 58000000;
    nouveau.Libelle = "Virements internes";

    const InstantaneDossier avant = etatDossier(c);
    bool ajoute = false;
    Resultat r;
    {
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, lignes, EIO, 1, true));
        r = AjouterCompteG(c, nouveau, ajoute);
    }
    ASSERT_TRUE(r) << "compte ajouté";
    EXPECT_EQ(r->mots.empty() ? std::string() : r->mots.front(), lignes);
    EXPECT_FALSE(ajoute);
    EXPECT_EQ(FichiersDifferents(avant, etatDossier(c)), std::vector<std::string>{});

    ASSERT_FALSE(AjouterCompteG(c, nouveau, ajoute));
    EXPECT_TRUE(ajoute);
    EXPECT_EQ(IndexCompteGLu(c, 58000000), kNombreComptes + 1);
}

// A read of the chart that answered "nothing" on a failure inside a group of
// writes makes the group refuse, with that read's failure, nothing written;
// one before the group began does not concern it.
TEST_F(LecturesDuPlan, UnGroupeDEcrituresNeScellePasUneLectureEnEchec)
{
    Contexte& c = ctx();
    const std::string plan = nomFichier(c, Fic_ComptesGeneraux);
    const auto journalRenomme = [&](const char* libelle) -> Resultat {
        Enr_Journal j = c.TableJournaux[kOD];
        j.Libelle = libelle;
        return c.fichier(Fic_Journaux).ecrire(kOD, j);
    };
    const auto rechercheEnPanne = [&] {
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, plan, EIO, 1, true));
        EXPECT_EQ(NumeroCompteG(c, kBanque), 0);
    };

    const InstantaneDossier avant = etatDossier(c);
    {
        GardeEcritures garde(c);
        ASSERT_FALSE(journalRenomme("Opérations diverses bis"));
        rechercheEnPanne();
        const Resultat r = garde.valider();
        ASSERT_TRUE(r) << "groupe scellé";
        EXPECT_EQ(r->message, kMsgErreurFichier);
        EXPECT_EQ(r->mots.empty() ? std::string() : r->mots.front(), plan);
    }
    EXPECT_EQ(FichiersDifferents(avant, etatDossier(c)), std::vector<std::string>{});

    rechercheEnPanne();
    GardeEcritures garde(c);
    ASSERT_FALSE(journalRenomme("Opérations diverses ter"));
    EXPECT_EQ(NumeroCompteG(c, kBanque), 51200000);
    EXPECT_FALSE(garde.valider());
    EXPECT_NE(etatDossier(c), avant);
}

} // namespace
