/*
 * Checks how a file number of the registry becomes a name, an open file and a record count in the
 * context. A test first prepares a dossier, then sets the commercial code or the year that the
 * name depends on, then calls OuvrirFichier, which creates a missing file and refreshes the count.
 * Other tests cover what must not happen: a file created from a bad code, a lock released, a count
 * taken from a failed status. Failures come back as a Resultat holding a message; an empty one
 * means success.
 */
#include "storage/registre.h"
#include "ledger/config_achats.h"

#include "storage/contexte.h"
#include "storage/enr_achats.h"
#include "storage/enr_plan.h"
#include "support/dossier_temporaire.h"
#include "support/panne_lecture.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

class Registre : public DossierTemporaire {};

TEST_F(Registre, NomsDesFichiersSelonLeContexte)
{
    preparerDossier(ctx(), "ABC");
    // The two dossiers get different codes so that a name built with the wrong one shows up at
    // once.
    ctx().DossierCommercialCourant.Code = "XYZ";
    struct Cas { int numero; int exercice; const char* nom; };
    // A yearly file carries the year in its name: entries of year 12 give "ECR6-12.ABC", budgets
    // of year 4 "S-BDG14.ABC". For the others the year passed is ignored. Clients and their types
    // take the commercial code XYZ, while the banks keep the accounting code ABC.
    const Cas cas[] = {
        {Fic_Ecritures, 12, "ECR6-12.ABC"}, {Fic_Ecritures, 1, "ECR6-1.ABC"},
        {Fic_LignesEcritures, 3, "LGN70-3.ABC"}, {Fic_SoldesGeneraux, 2, "S-TVBG2.ABC"},
        {Fic_IdentiteDossier, 1, "S-TVB_NM.ABC"}, {Fic_Clients, 1, "CLIEN_55.XYZ"},
        {Fic_EtablissementsFinanciers, 1, "C204_BQC.ABC"}, {Fic_TypesClients, 1, "C992_TCL.XYZ"},
        {Fic_Budgets, 4, "S-BDG14.ABC"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(CheminFichierExercice(ctx(), c.numero, c.exercice).filename(), c.nom);
    }
    // The message catalogue lives in the program folder and carries no dossier code. An empty path
    // means that the registry names no file for that number.
    EXPECT_EQ(CheminFichier(ctx(), Fic_MessagesHP1), m_programme / "Messages.HP1");
    EXPECT_TRUE(CheminFichier(ctx(), Fic_Parametres).empty());
}

// No commercial dossier loaded (a refused opening) or a damaged code: no
// name is built from the code, so that no caller can open, and create, a
// file such as "CLIEN_55." followed by three blanks. A yearly file waits for
// a year in the same way.
TEST_F(Registre, UnCodeInvalideNeNommeAucunFichierEtRienNEstCree)
{
    preparerDossier(ctx(), "ABC");
    // The year is set so that the refusals in the loop can only come from the commercial code.
    ctx().NumeroExercice = 1;
    // Lists the names in the dossier folder, sorted because directory iteration has no defined
    // order. It is called before and after the refusals to show that none of them created a file.
    const auto avant = [&] {
        std::vector<std::string> noms;
        for (const auto& e : fs::directory_iterator(ctx().CheminDossier)) noms.push_back(e.path().filename().string());
        std::sort(noms.begin(), noms.end());
        return noms;
    };
    const std::vector<std::string> noms = avant();
    // One code for each way of being wrong: empty, all blanks, a trailing blank, a path separator,
    // dots, a control character and four characters instead of three.
    for (const char* code : {"", "   ", "AB ", "A/B", "..X", "AB\x01", "ABCD"}) {
        SCOPED_TRACE(testing::Message() << "code '" << code << "'");
        ctx().DossierCommercialCourant.Code = code;
        // Walks the whole registry rather than a chosen few, so a commercial file added later
        // falls under the same rule without a change here.
        for (int n = 1; n <= kMaxNumeroFichier; ++n) {
            if (!EntreeDuRegistre(n).codeCommercial) continue;
            SCOPED_TRACE(n);
            EXPECT_TRUE(CheminFichier(ctx(), n).empty());
            const Resultat r = OuvrirFichier(ctx(), n);
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2AucunExerciceCharge);
            EXPECT_FALSE(ctx().fichier(n).estOuvert());
        }
        EXPECT_TRUE(CheminFichierCode(ctx(), "RELCOTIS.", code).empty());
    }
    ctx().DossierCommercialCourant.Code = "XYZ";
    // The code is valid again and only the year is missing, so this refusal belongs to the yearly
    // files.
    ctx().NumeroExercice = 0;
    EXPECT_TRUE(OuvrirFichier(ctx(), Fic_Ecritures).has_value());
    // This comparison must come before the client file is opened below, because that opening
    // succeeds and creates a file.
    EXPECT_EQ(avant(), noms);
    ctx().NumeroExercice = 1;
    EXPECT_FALSE(OuvrirFichier(ctx(), Fic_Clients));
    EXPECT_EQ(CheminFichierCode(ctx(), "RELCOTIS.", "XYZ"), ctx().CheminDossier / "RELCOTIS.XYZ");
}

// A length of 0 means that the number has no fixed-length record; a caller must test for it before
// dividing a file size by it.
TEST(LongueurEnregistrement, LesLongueursDuRegistre)
{
    EXPECT_EQ(LongueurEnregistrement(1), 0);
    EXPECT_EQ(LongueurEnregistrement(25), 63);
    EXPECT_EQ(LongueurEnregistrement(8), 0);
    EXPECT_EQ(LongueurEnregistrement(31), 0);
    EXPECT_EQ(LongueurEnregistrement(33), 620);
    EXPECT_EQ(LongueurEnregistrement(50), 1049);
    EXPECT_EQ(LongueurEnregistrement(99), 0);
}

TEST_F(Registre, LeNombreEstLaDivisionEntiere)
{
    preparerDossier(ctx(), "ABC");
    // 103 bytes are two records of 51 and one byte over. The incomplete tail is neither counted
    // nor reported as an error.
    ecrireTexteBrut(ctx().CheminDossier / "S-TVB_G2.ABC", std::string(103, 'x'));
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_ComptesGeneraux).has_value());
    EXPECT_EQ(ctx().NombreComptesG, 2);
}

TEST_F(Registre, OuvrirCreeLeFichierVideEtLireAuDelaDonneZero)
{
    preparerDossier(ctx(), "ABC");
    ctx().NumeroExercice = 1;
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Ecritures).has_value());
    EXPECT_TRUE(fs::exists(ctx().CheminDossier / "ECR6-1.ABC"));
    EXPECT_EQ(ctx().NombreEcritures, 0);
    std::string octets;
    // Record 5 of an empty file reads as 68 zero bytes, one whole entry record, and the read
    // succeeds. A caller therefore cannot detect the end of the file from the result.
    ASSERT_FALSE(ctx().fichier(Fic_Ecritures).lireOctets(5, octets).has_value());
    EXPECT_EQ(octets, std::string(68, '\0'));
}

// A block read into a buffer kept from an earlier, longer read: the records
// come from the file, what lies past its end is zero, kept in memory or not.
TEST_F(Registre, UnBlocReluDansUnTamponDejaRempliDonneZeroAuDelaDeLaFin)
{
    preparerDossier(ctx(), "ABC");
    ctx().NumeroExercice = 1;
    // Runs once reading from the file and once with its content kept in memory; both ways must
    // give the same bytes.
    for (const bool image : {false, true}) {
        SCOPED_TRACE(image);
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Ecritures).has_value());
        FichierDonnees& f = ctx().fichier(Fic_Ecritures);
        ASSERT_FALSE(f.ecrireBloc(1, std::string(3 * 68, 'e')).has_value());
        if (image) {
            ASSERT_FALSE(f.garderImage().has_value());
        }
        // The buffer is longer than the block asked for and filled with 'x', so a byte not
        // overwritten or a length not cut back would show.
        std::string octets(10 * 68, 'x');
        // Four records from number 2 are records 2 to 5. The file has three, so 2 and 3 come back
        // as 'e' and the other two as zeros, 4 x 68 bytes in all.
        ASSERT_FALSE(f.lireBloc(2, 4, octets).has_value());
        EXPECT_EQ(octets, std::string(2 * 68, 'e') + std::string(2 * 68, '\0'));
        FermerFichier(ctx(), Fic_Ecritures);
    }
}

// A list kept as text is created with no content at all, since it has no record layout to
// initialise.
TEST_F(Registre, UneListeTexteManquanteEstCreeeVide)
{
    preparerDossier(ctx(), "ABC");
    ctx().DossierCommercialCourant.Code = "XYZ";
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_TypesClients).has_value());
    EXPECT_TRUE(fs::exists(ctx().CheminDossier / "C992_TCL.XYZ"));
    EXPECT_EQ(fs::file_size(ctx().CheminDossier / "C992_TCL.XYZ"), 0u);
}

TEST_F(Registre, UnFichierDePlusDe32767EnregistrementsEstSignale)
{
    preparerDossier(ctx(), "ABC");
    ecrireTexteBrut(ctx().CheminDossier / "S-TVBC.ABC", std::string(2 * 32767, '\0'));   // file 11: no count
    // One record of 34 bytes more than the 32767 that a 16-bit record number can reach. The
    // opening must fail rather than give a count that has wrapped round.
    ecrireTexteBrut(ctx().CheminDossier / "S-TVB_J2.ABC", std::string(34 * 32768, ' '));
    const Resultat r = OuvrirFichier(ctx(), Fic_Journaux);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->message, kMsgErreurFichier);
    EXPECT_FALSE(OuvrirFichier(ctx(), Fic_OrdreComptesG).has_value());
}

// The lock file is never closed by the registry: OuvrirFichier(21) and
// FermerFichiers leave it held, so a second copy cannot start.
TEST_F(Registre, LeVerrouResteTenu)
{
    preparerDossier(ctx(), "ABC");
    FichierDonnees& verrou = ctx().fichier(Fic_Verrou);
    // The lock is taken directly on the file object, not through the registry, whose opening then
    // only has to succeed and leave it alone.
    ASSERT_FALSE(verrou.ouvrir(m_programme / "ACCESS.DND", 1).has_value());
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Verrou).has_value());
    FermerFichier(ctx(), Fic_Verrou);
    FermerFichiers(ctx());
    EXPECT_TRUE(verrou.estOuvert());
    // Opening the settings file number succeeds without opening anything, in line with the empty
    // path it has in the naming test.
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Parametres).has_value());
    EXPECT_FALSE(ctx().fichier(Fic_Parametres).estOuvert());
}

TEST_F(Registre, LaConfigurationAchatsParDefautEstEcriteUneFois)
{
    preparerDossier(ctx(), "ABC");
    // A chart with the standard supplier account and journals HA and BQ.
    ecrireTexteBrut(m_programme / "Messages.HP2",
                    "71=47180000\tAttente\t\t\r\n73=51200000\tBanque\t\t\r\n75=40100000\tFournisseurs\t\t\r\n");
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_ComptesGeneraux).has_value());
    Enr_CompteGeneral c;
    c.Numero = 40100000;
    ASSERT_FALSE(ctx().fichier(Fic_ComptesGeneraux).ecrire(1, c).has_value());
    c.Numero = 51200000;
    ASSERT_FALSE(ctx().fichier(Fic_ComptesGeneraux).ecrire(2, c).has_value());
    // Opening again after the two writes refreshes the number of accounts, which was 0 at the
    // first opening.
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_ComptesGeneraux).has_value());
    ctx().NombreJournaux = 2;
    // The journal table is filled in memory and counted from 1, so "BQ" is journal 1 and "HA"
    // journal 2.
    ctx().TableJournaux[1].Code = "BQ";
    ctx().TableJournaux[2].Code = "HA";

    ASSERT_FALSE(OuvrirConfigurationAchats(ctx()).has_value());
    Enr_ConfigAchats cfg;
    ASSERT_FALSE(ctx().fichier(Fic_ConfigAchats).lire(1, cfg).has_value());
    // The configuration stores record numbers, not codes: 40100000 from the catalogue is found at
    // record 1 and 51200000 at record 2, while "HA" gives journal 2 and "BQ" journal 1.
    EXPECT_EQ(cfg.CompteFournisseurs, 1);
    EXPECT_EQ(cfg.JournalAchats, 2);
    EXPECT_EQ(cfg.ModesReglement[0].Compte, 2);
    EXPECT_EQ(cfg.ModesReglement[0].Journal, 1);
    EXPECT_EQ(cfg.ModesReglement[1].Journal, 1);   // "CA" missing: journal 1
    EXPECT_EQ(cfg.ModesReglement[4].Libelle, "------------");
    EXPECT_EQ(cfg.Configure, "N");

    // Marks the record as changed by the user. The next opening must find it and keep it; writing
    // the defaults again would bring back "N".
    cfg.Configure = "O";
    ASSERT_FALSE(ctx().fichier(Fic_ConfigAchats).ecrire(1, cfg).has_value());
    ASSERT_FALSE(OuvrirConfigurationAchats(ctx()).has_value());
    ASSERT_FALSE(ctx().fichier(Fic_ConfigAchats).lire(1, cfg).has_value());
    EXPECT_EQ(cfg.Configure, "O");
}

// Reopening refreshes the count; a file replaced under its name by a rename
// is opened afresh, never read through the old descriptor.
TEST_F(Registre, RouvrirSuitUnFichierRemplaceParRenommage)
{
    preparerDossier(ctx(), "ABC");
    ctx().NumeroExercice = 1;
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_LignesEcritures).has_value());
    // The file is already open when its content changes: 2 x 82 bytes, so the next opening must
    // count two records.
    ecrireTexteBrut(ctx().CheminDossier / "LGN70-1.ABC", std::string(82 * 2, 'a'));
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_LignesEcritures).has_value());
    EXPECT_EQ(ctx().NombreLignesEcritures, 2);

    ecrireTexteBrut(ctx().CheminDossier / "travail", std::string(82 * 3, 'b'));
    // After the rename the name leads to a new file, while the descriptor held still leads to the
    // old one with its two records. The count of 3 and the 'b' bytes of record 3 can only come
    // from the new file.
    fs::rename(ctx().CheminDossier / "travail", ctx().CheminDossier / "LGN70-1.ABC");
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_LignesEcritures).has_value());
    EXPECT_EQ(ctx().NombreLignesEcritures, 3);
    std::string octets;
    ASSERT_FALSE(ctx().fichier(Fic_LignesEcritures).lireOctets(3, octets).has_value());
    EXPECT_EQ(octets, std::string(82, 'b'));
}

// A count comes only from a status that was read: when the system cannot
// give the status of the file, at its opening or at the refresh of a file
// still open, the opening fails naming it and the count stays as it was.
TEST_F(Registre, UnEtatIlliseNeDonneAucunNombre)
{
    preparerDossier(ctx(), "ABC");
    ctx().NumeroExercice = 1;
    ecrireTexteBrut(ctx().CheminDossier / "LGN70-1.ABC", std::string(82 * 2, 'a'));
    for (const bool dejaOuvert : {false, true}) {
        SCOPED_TRACE(dejaOuvert ? "rafraîchi" : "ouvert");
        FermerFichiers(ctx());
        // 7 is a count the two-record file cannot give, so finding it afterwards proves that the
        // failed opening wrote nothing.
        ctx().NombreLignesEcritures = 7;
        if (dejaOuvert) {
            ASSERT_FALSE(OuvrirFichier(ctx(), Fic_LignesEcritures).has_value());
            ASSERT_EQ(ctx().NombreLignesEcritures, 2);
        }
        Resultat r;
        {
            // The fault lasts only for this block and makes reading the status of the open file
            // fail with EIO; r is declared outside so that it can be checked once the fault is
            // over.
            const PanneLecture panne(EchouerSur(AppelLecture::EtatOuvert, "LGN70-1.ABC", EIO, 1, true));
            r = OuvrirFichier(ctx(), Fic_LignesEcritures);
        }
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->message, kMsgErreurFichier);
        EXPECT_EQ(r->mots.at(0), "LGN70-1.ABC");
        EXPECT_EQ(r->mots.at(1), std::strerror(EIO));
        // A refresh that fails keeps the 2 read earlier, and a first opening that fails keeps the
        // 7. A count of 0 here would make a full file look empty.
        EXPECT_EQ(ctx().NombreLignesEcritures, dejaOuvert ? 2 : 7);
    }
}
