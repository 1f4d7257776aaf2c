#include "ledger/exercices.h"
#include "ledger/soldes.h"
#include "storage/duplication.h"
#include "storage/notes.h"
#include "storage/registre.h"
#include "storage/sauvegarde.h"
#include "ledger/soldes_dossier.h"
#include "support/dossier_exemple.h"
#include "support/limite_ecriture.h"
#include "support/etapes_disque.h"

#include <cerrno>

namespace fs = std::filesystem;

class SoldesDossier : public DossierExemple {
protected:
    // The 30 slots of block 0 of an account in the loaded year.
    std::array<double, kSlotsParBloc> slots(Contexte& c, int16_t compte)
    {
        std::array<double, kSlotsParBloc> s{};
        EXPECT_FALSE(LireBlocSoldes(c, Fic_SoldesGeneraux, compte, 0, s).has_value());
        return s;
    }
};

// Backup, restore: the balance files come back with the totals of the lines,
// and the notes are unpacked.
TEST_F(SoldesDossier, UneRestaurationReconstruitLesSoldes)
{
    AjouterEcritureExemple(ctx(), "15/03/05", exemple::kBQ, "BQ0001", "Cotisation",
                           {LigneExemple(exemple::kBanque, 1000, 0), LigneExemple(exemple::kPrestations, 0, 1000)});
    const auto banqueAvant = slots(ctx(), exemple::kBanque);
    ASSERT_EQ(banqueAvant[SlotDebit(3) - 1], 1000.0);
    ecrireTexteBrut(ctx().CheminDossier / "note.txt", "une note\r\n");
    FermerFichiers(ctx());
    ASSERT_FALSE(RegrouperNotes(ctx().CheminDossier, "EXE").has_value());

    fs::path zip;
    ASSERT_FALSE(ConstruireSauvegarde(m_programme, "EXE", zip).has_value());
    fs::copy_file(zip, m_home / "s.zip");
    ASSERT_FALSE(RestaurerSauvegarde(m_programme, "EXE", m_home / "s.zip").has_value());
    EXPECT_FALSE(fs::exists(ctx().CheminDossier / "S-TVBG1.EXE"));

    Contexte apres;
    apres.DossierProgramme = m_programme;
    ASSERT_FALSE(TerminerRestauration(apres, "EXE").has_value());
    EXPECT_FALSE(MarqueDeRecalcul(apres.CheminDossier));
    EXPECT_EQ(lireTexteBrut(apres.CheminDossier / "note.txt"), "une note\r\n");
    apres.NumeroExercice = 1;
    for (int n : {Fic_ComptesGeneraux, Fic_SoldesGeneraux}) ASSERT_FALSE(OuvrirFichier(apres, n).has_value());
    EXPECT_EQ(slots(apres, exemple::kBanque), banqueAvant);
}

// The rebuilt balances reach the disk before the restore is said done and
// before the mark that the restore leaves goes: a sync that fails is said,
// and the mark stays for the opening to rebuild them.
TEST_F(SoldesDossier, LesSoldesReconstruitsSontSurLeDisqueAvantLaFinDeLaRestauration)
{
    FermerFichiers(ctx());
    fs::path zip;
    ASSERT_FALSE(ConstruireSauvegarde(m_programme, "EXE", zip).has_value());
    fs::copy_file(zip, m_home / "s.zip");
    ASSERT_FALSE(RestaurerSauvegarde(m_programme, "EXE", m_home / "s.zip").has_value());
    EXPECT_TRUE(MarqueDeRecalcul(ctx().CheminDossier));

    Contexte apres;
    apres.DossierProgramme = m_programme;
    {
        const EtapesEnregistrees panne(m_programme, {{EtapeDisque::SynchroSysteme, EIO}});
        EXPECT_TRUE(TerminerRestauration(apres, "EXE").has_value());
    }
    EXPECT_TRUE(MarqueDeRecalcul(apres.CheminDossier));
    const EtapesEnregistrees enregistrees(m_programme);
    ASSERT_FALSE(TerminerRestauration(apres, "EXE").has_value());
    EXPECT_EQ(enregistrees.etapes(), (std::vector<std::string>{"système S-TVB.EXE", "dossier S-TVB.EXE"}));
    EXPECT_FALSE(MarqueDeRecalcul(apres.CheminDossier));
}

TEST_F(SoldesDossier, UnRecalculImpossibleMarqueLeDossier)
{
    FermerFichiers(ctx());
    fs::remove(ctx().CheminDossier / "S-TVB_NM.EXE");
    fs::create_directory(ctx().CheminDossier / "S-TVB_NM.EXE");   // unreadable identity
    Contexte apres;
    apres.DossierProgramme = m_programme;
    EXPECT_TRUE(TerminerRestauration(apres, "EXE").has_value());
    EXPECT_TRUE(MarqueDeRecalcul(apres.CheminDossier));
}

// A copy in euros: 655.957 francs become 100 euros and the balances of the
// copy equal a rebuild from its lines.
TEST_F(SoldesDossier, UneDuplicationEnEurosReconstruitLesSoldes)
{
    AjouterEcritureExemple(ctx(), "15/03/05", exemple::kBQ, "BQ0001", "Don",
                           {LigneExemple(exemple::kBanque, 655.957, 0), LigneExemple(exemple::kPrestations, 0, 655.957)});
    ctx().DossierCourant.Devise = 0;   // a franc dossier
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_IdentiteDossier).has_value());
    ASSERT_FALSE(ctx().fichier(Fic_IdentiteDossier).ecrire(1, ctx().DossierCourant).has_value());
    FermerFichiers(ctx());
    ASSERT_FALSE(DupliquerDossier(ctx(), "EUR", kTauxEuro, RecalculerSoldesExercice).has_value());

    ctx().NumeroExercice = 1;
    for (int n : {Fic_ComptesGeneraux, Fic_SoldesGeneraux}) ASSERT_FALSE(OuvrirFichier(ctx(), n).has_value());
    const auto banque = slots(ctx(), exemple::kBanque);
    EXPECT_DOUBLE_EQ(banque[SlotDebit(3) - 1], 100.0);
    EXPECT_DOUBLE_EQ(slots(ctx(), exemple::kPrestations)[SlotCredit(3) - 1], 100.0);
    EXPECT_EQ(ctx().DossierCourant.Devise, 1);
}

// A year that lost every file has no lines to rebuild its balances from
// (a copy or a restore of it): none of its files is made, so that its
// opening still names them.
TEST_F(SoldesDossier, UnExerciceSansAucunFichierNeRecoitPasDeSoldes)
{
    FermerFichiers(ctx());
    for (const fs::path& f : FichiersDeLExercice(ctx(), 1)) fs::remove(f);
    ASSERT_FALSE(RecalculerSoldesExercice(ctx(), 1).has_value());
    for (const fs::path& f : FichiersDeLExercice(ctx(), 1)) EXPECT_FALSE(fs::exists(f)) << f;
}

// Notes that cannot be unpacked (a full disk) end the restore with their
// failure: they stay in their archive for the opening, and the balances,
// not rebuilt, are left to it as well.
TEST_F(SoldesDossier, DesNotesNonExtraitesMarquentLeDossier)
{
    FermerFichiers(ctx());
    ecrireTexteBrut(CheminArchiveNotes(ctx().CheminDossier, "EXE"), "<file>a.txt\r\nTEXTE ANCIEN IMPORTANT\r\n");
    Contexte apres;
    apres.DossierProgramme = m_programme;
    Resultat r;
    {
        const LimiteEcriture disquePlein(4);
        r = TerminerRestauration(apres, "EXE");
    }
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2NotesNonExtraites);
    EXPECT_TRUE(MarqueDeRecalcul(apres.CheminDossier));
}

// A backup whose notes archive holds what can never be a note here (a name
// that leaves the folder, lines before the first header): its restore is
// done, and that text stays in the dossier, the archive kept under a name of
// its own and said after the restore.
TEST_F(SoldesDossier, UneRestaurationGardeCeQuiNePeutEtreUneNote)
{
    FermerFichiers(ctx());
    const std::string archivee = "ligne sans en-tête\r\n<file>../dehors.txt\r\ntexte\r\n<file>a.txt\r\nbon\r\n";
    ecrireTexteBrut(CheminArchiveNotes(ctx().CheminDossier, "EXE"), archivee);
    fs::path zip;
    ASSERT_FALSE(ConstruireSauvegarde(m_programme, "EXE", zip).has_value());
    fs::copy_file(zip, m_home / "s.zip");
    ASSERT_FALSE(RestaurerSauvegarde(m_programme, "EXE", m_home / "s.zip").has_value());

    Contexte apres;
    apres.DossierProgramme = m_programme;
    ASSERT_FALSE(TerminerRestauration(apres, "EXE").has_value());
    ASSERT_EQ(apres.AvisEnAttente.size(), 1u);
    EXPECT_EQ(apres.AvisEnAttente[0].message, kDebutMessagesHP2 + kHp2NotesEcartees);
    EXPECT_NE(apres.AvisEnAttente[0].mots.at(1).find("../dehors.txt"), std::string::npos);
    EXPECT_EQ(lireTexteBrut(apres.CheminDossier / "a.txt"), "bon\r\n");
    EXPECT_EQ(lireTexteBrut(apres.CheminDossier / ("NOTES_61.EXE" + std::string(kFinArchiveConservee))), archivee);
    EXPECT_FALSE(fs::exists(m_programme / "dehors.txt"));
    EXPECT_FALSE(MarqueDeRecalcul(apres.CheminDossier));
}
