// A record count comes from a status that was read: the status of a data
// file that the system cannot give stops the operation that counts its
// records, said with the file's name and the system's reason. Never a count
// of zero, that would rebuild balances from no line, leave amounts
// unconverted or write a new record over record 1; never a missing file,
// that a default or a new file would replace.
#include "association/cotisations_non_soldees.h"
#include "ledger/config_achats.h"
#include "ledger/reparation.h"
#include "ledger/soldes_dossier.h"
#include "parties/notes_client.h"
#include "receivables/impayes.h"
#include "sales/reparation_ventes.h"
#include "storage/dossier.h"
#include "storage/duplication.h"
#include "storage/enr_banque.h"
#include "storage/enr_achats.h"
#include "storage/enr_dossier.h"
#include "storage/programme.h"
#include "storage/registre.h"
#include "storage/sauvegarde.h"
#include "storage/textes_dossier.h"
#include "storage/transaction_fichiers.h"
#include "tools/importation_ecritures.h"
#include "tools/remise_cheques.h"
#include "support/dossier_ventes.h"
#include "support/instantane_dossier.h"
#include "support/panne_lecture.h"

#include <cerrno>
#include <cstring>
#include <functional>

namespace fs = std::filesystem;
using namespace exemple;

namespace {

// The words of a failure: the file's name and the system's reason, in the
// message of a data file or in that of a duplication not made.
std::string motsDe(const Erreur& e)
{
    std::string mots;
    for (const std::string& m : e.mots) mots += m + " | ";
    return mots;
}

} // namespace

// A franc dossier with one cheque on the cash account, and a bank record 1
// for another account than the one that receives the remittance.
class EtatsIllisibles : public DossierVentes {
protected:
    void SetUp() override
    {
        DossierVentes::SetUp();
        AjouterEcritureExemple(ctx(), "10/06/05", kOD, "", "Chèque",
                               {LigneExemple(kCaisse, 50, 0), LigneExemple(kPrestations, 0, 50)});
        Enr_Banque autre;
        autre.CompteG = kAttente;
        autre.Nom = "BANQUE DEJA LA";
        FichierDonnees banques;
        ASSERT_FALSE(banques.ouvrir(CheminFichier(ctx(), Fic_Banques), EntreeDuRegistre(Fic_Banques).longueur));
        ASSERT_FALSE(banques.ecrire(1, autre));
        ctx().DossierCourant.Devise = 0;
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_IdentiteDossier).has_value());
        ASSERT_FALSE(ctx().fichier(Fic_IdentiteDossier).ecrire(1, ctx().DossierCourant).has_value());
    }

    // The dossier restored from its own backup, its balances not yet rebuilt.
    void restaurer()
    {
        FermerFichiers(ctx());
        fs::path zip;
        ASSERT_FALSE(ConstruireSauvegarde(m_programme, "ABC", zip).has_value());
        fs::copy_file(zip, m_home / "s.zip", fs::copy_options::overwrite_existing);
        ASSERT_FALSE(RestaurerSauvegarde(m_programme, "ABC", m_home / "s.zip").has_value());
        ASSERT_FALSE(ConclureRestauration(m_programme, "ABC").has_value());
        ASSERT_TRUE(MarqueDeRecalcul(ctx().CheminDossier));
    }

    // The end of the restore, as the dossier dialog runs it after the files
    // are in place: its balances must stay to rebuild.
    Resultat terminerRestauration()
    {
        Contexte apres;
        apres.DossierProgramme = m_programme;
        return TerminerRestauration(apres, "ABC");
    }

    void verifierSoldesARecalculer()
    {
        EXPECT_TRUE(MarqueDeRecalcul(ctx().CheminDossier));
        for (const int n : {Fic_SoldesGeneraux, Fic_SoldesAnalytiques})
            EXPECT_FALSE(fs::exists(CheminFichierExercice(ctx(), n, 1))) << "des soldes faits de rien";
    }

    void verifierAucuneCopie()
    {
        EXPECT_EQ(ctx().SuffixeDossier, "ABC");
        for (const char* nom : {"S-TVB.NEW", "S-TVB.NEW.duplication~"})
            EXPECT_FALSE(fs::exists(m_programme / nom)) << nom;
    }

    // A remittance of every cheque of the list to the bank account.
    Resultat remettre()
    {
        ListeCheques liste;
        if (Resultat r = ChargerListeCheques(ctx(), kCaisse, 1, false, liste)) return r;
        EXPECT_EQ(liste.cheques.size(), 1u);
        SaisieRemise s;
        s.date = "20/06/05";
        s.journal = "BQ";
        s.libelle = "Remise";
        s.compteBanque = "512";
        s.secteurBanque = "PR";
        s.compteCheques = "530";
        s.secteurCheques = "PR";
        s.banque.Nom = "BANQUE DU NORD";
        const std::optional<RefusRemise> refus = PasserRemise(ctx(), s, liste);
        if (!refus) return std::nullopt;
        EXPECT_EQ(refus->messages.size(), 1u);
        return refus->messages.at(0);
    }
};

// Each operation with one file's status failing, every time it is asked:
// said failed, naming that file with the system's reason, and nothing of
// what that count would have driven written.
TEST_F(EtatsIllisibles, UnEtatIlliseArreteLOperationQuiCompte)
{
    struct Cas {
        const char* nom;
        AppelLecture appel;
        std::string fichier;
        std::function<void()> preparer;
        std::function<Resultat()> agir;
        std::function<void()> verifier;
    };
    const fs::path dossier = ctx().CheminDossier;
    InstantaneDossier avantRemise;
    const Cas cas[] = {
        {"restauration, état des lignes", AppelLecture::EtatOuvert, "LGN70-1.ABC", [&] { restaurer(); },
         [&] { return terminerRestauration(); }, [&] { verifierSoldesARecalculer(); }},
        {"restauration, état du plan", AppelLecture::EtatOuvert, "S-TVB_G2.ABC", [&] { restaurer(); },
         [&] { return terminerRestauration(); }, [&] { verifierSoldesARecalculer(); }},
        {"restauration, état de la liste des exercices", AppelLecture::Etat, "S-TVB_EX.ABC",
         [&] { restaurer(); }, [&] { return terminerRestauration(); }, [&] { verifierSoldesARecalculer(); }},
        {"duplication, état des lignes de la copie", AppelLecture::EtatOuvert, "LGN70-1.NEW", [&] { FermerFichiers(ctx()); },
         [&] { return DupliquerDossier(ctx(), "NEW", 1.0, RecalculerSoldesExercice); },
         [&] { verifierAucuneCopie(); }},
        {"duplication en euros, état des lignes de la copie", AppelLecture::EtatOuvert, "LGN70-1.NEW",
         [&] { FermerFichiers(ctx()); },
         [&] { return DupliquerDossier(ctx(), "NEW", kTauxEuro, RecalculerSoldesExercice); },
         [&] { verifierAucuneCopie(); }},
        {"remise de chèques, état des banques", AppelLecture::EtatOuvert, "BANQUE_6.ABC",
         [&] { avantRemise = PrendreInstantane(dossier); }, [&] { return remettre(); },
         [&] { EXPECT_EQ(FichiersDifferents(PrendreInstantane(dossier), avantRemise), std::vector<std::string>{}); }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        ASSERT_NO_FATAL_FAILURE(c.preparer());
        Resultat r;
        {
            const PanneLecture panne(EchouerSur(c.appel, c.fichier, EIO, 1, true));
            r = c.agir();
            EXPECT_GT(panne.echecs(), 0);
        }
        EXPECT_TRUE(r.has_value()) << "dit fait";
        const std::string mots = r ? motsDe(*r) : std::string();
        EXPECT_NE(mots.find(c.fichier), std::string::npos) << mots;
        EXPECT_NE(mots.find(std::strerror(EIO)), std::string::npos) << mots;
        c.verifier();
        // The next case starts from the dossier as the fixture made it, loaded.
        FermerFichiers(ctx());
        fs::remove_all(m_programme / "S-TVB.NEW");
        ASSERT_FALSE(DefinirSuffixe(ctx(), "ABC").has_value());
        ChargerDossierExemple(ctx());
    }
}

// What the user keeps in a file whose status cannot be read is never taken
// for a missing or empty file that a default or a new file then replaces:
// the failure is said, naming the file, and the file stays as it was.
TEST_F(EtatsIllisibles, UnFichierIlliseNEstJamaisRemplace)
{
    const std::string texte = "TEXTE DE L'UTILISATEUR\r\n";
    struct Cas {
        const char* nom;
        AppelLecture appel;
        fs::path chemin;
        std::function<Resultat()> agir;
    };
    Enr_ConfigAchats config;
    ASSERT_FALSE(OuvrirConfigurationAchats(ctx()));
    ASSERT_FALSE(ctx().fichier(Fic_ConfigAchats).lire(1, config));
    config.Configure = "O";
    ASSERT_FALSE(ctx().fichier(Fic_ConfigAchats).ecrire(1, config));
    FermerFichier(ctx(), Fic_ConfigAchats);
    ecrireTexteBrut(CheminNoteClient(ctx(), kCodeNoteNouveau), "note du nouveau\r\n");
    std::string lu;
    bool existe = false;
    FichierImport feuille;
    const Cas cas[] = {
        {"lettre de relance des factures", AppelLecture::Etat, CheminTexteRelances(ctx()),
         [&] { return PreparerTexteRelances(ctx()); }},
        {"lettre de relance des cotisations", AppelLecture::Etat, CheminTexteRelanceCotisations(ctx()),
         [&] { return PreparerTexteRelanceCotisations(ctx()); }},
        {"texte ouvert dans son éditeur", AppelLecture::Etat, CheminTexteRelances(ctx()),
         [&] { return LireTexteDossier(CheminTexteRelances(ctx()), lu, existe); }},
        {"feuille de saisie", AppelLecture::Etat, CheminFeuilleSaisie(ctx()),
         [&] { return ChargerFeuilleSaisie(ctx(), CheminFeuilleSaisie(ctx()), feuille); }},
        {"note du client qui reçoit celle du nouveau", AppelLecture::Etat, CheminNoteClient(ctx(), "C00012"),
         [&] {
             GardeEcritures garde(ctx());
             return DonnerNotesNouveau(ctx(), "C00012");
         }},
        {"liste des exercices", AppelLecture::Etat, CheminFichier(ctx(), Fic_Exercices),
         [&] { return CreerExercices(ctx()); }},
        {"configuration des achats", AppelLecture::EtatOuvert, CheminFichier(ctx(), Fic_ConfigAchats),
         [&] { return OuvrirConfigurationAchats(ctx()); }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        if (c.appel == AppelLecture::Etat && c.chemin != CheminFichier(ctx(), Fic_Exercices))
            ecrireTexteBrut(c.chemin, texte);
        const std::string avant = lireTexteBrut(c.chemin);
        ASSERT_FALSE(avant.empty());
        Resultat r;
        {
            const PanneLecture panne(EchouerSur(c.appel, c.chemin.filename().string(), EIO, 1, true));
            r = c.agir();
            EXPECT_GT(panne.echecs(), 0);
        }
        FermerFichier(ctx(), Fic_ConfigAchats);
        EXPECT_EQ(lireTexteBrut(c.chemin), avant);
        EXPECT_TRUE(r.has_value()) << "pris pour un fichier absent";
        if (!r) continue;
        EXPECT_EQ(r->mots.at(0), c.chemin.filename().string());
        EXPECT_EQ(r->mots.at(1), std::strerror(EIO));
    }
}

// A status that the system cannot give, where it decides what an operation
// does next: whether an optimisation or a compaction that a crash stopped is
// to be completed, whether the program folder is there for the installed
// data, what an entry of the installed data is. Said, naming the file with
// the system's reason, rather than an exception that the window would show
// as an internal error (or one that would stop the start).
TEST_F(EtatsIllisibles, UnEtatIllisibleEstDitPlutotQuUneException)
{
    const fs::path installees = m_racine->chemin() / "installe";
    fs::create_directories(installees);
    ecrireTexteBrut(installees / "Messages.HP2", "1150=recalcul\r\n");
    ecrireTexteBrut(m_racine->chemin() / "astuces", "astuce\r\n");
    fs::create_symlink(m_racine->chemin() / "astuces", installees / "Astuces.TVB");
    SuiteCommande suite;
    struct Cas {
        const char* nom;
        std::string fichier;   // whose status cannot be read, every time it is asked
        std::function<Resultat()> agir;
    };
    const Cas cas[] = {
        {"réparation des fichiers, optimisation interrompue", "ECR61.ABC",
         [&] { return ReparerFichiers(ctx(), suite); }},
        {"réparation des ventes, compaction interrompue", "C203-FCT.$$$", [&] { return ReparerVentes(ctx()); }},
        {"installation des données, dossier du programme", m_programme.filename().string(),
         [&] { return InstallerDonnees({installees}, m_programme); }},
        {"installation des données, lien installé", "installe/Astuces.TVB",
         [&] { return InstallerDonnees({installees}, m_programme); }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Resultat r;
        {
            const PanneLecture panne(EchouerSur(AppelLecture::Etat, c.fichier, EIO, 1, true));
            try {
                r = c.agir();
            } catch (const std::exception& e) {
                ADD_FAILURE() << "exception: " << e.what();
            }
            EXPECT_GT(panne.echecs(), 0);
        }
        EXPECT_TRUE(r.has_value()) << "dit fait";
        if (!r) continue;
        EXPECT_EQ(r->mots.at(0), fs::path(c.fichier).filename().string()) << r->detail;
        EXPECT_EQ(r->mots.at(1), std::strerror(EIO));
    }
    // The installed data that could be read is in place all the same.
    EXPECT_EQ(lireTexteBrut(m_programme / "Messages.HP2"), "1150=recalcul\r\n");
}
