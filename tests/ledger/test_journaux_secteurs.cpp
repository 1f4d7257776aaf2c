/*
 * Exercises saving and deleting journals, sectors and analytic accounts on the example dossier. A
 * save takes its record number by reference: 0 asks for a new record, and the number actually
 * taken is written back. An empty Resultat means done, a filled one carries the refusal's message
 * and words. The steps of a test build on each other through the shared context, so a record freed
 * by one call is the one the next save takes. The later tests make the disk fail during a save,
 * then compare the files or the tables in memory with their state before it.
 */
#include "ledger/comptes_analytiques.h"
#include "ledger/journaux.h"
#include "ledger/secteurs.h"

#include "ledger/comptes.h"
#include "ledger/soldes.h"
#include "storage/enr_plan.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"
#include "common/texte.h"
#include "support/dossier_exemple.h"
#include "support/plan_lu.h"
#include "support/epreuve_operation.h"
#include "support/exercices_exemple.h"
#include "support/instantane_dossier.h"
#include "support/panne_lecture.h"

#include <cerrno>
#include <functional>

using JournauxSecteurs = DossierExemple;

TEST_F(JournauxSecteurs, JournalSupprimeLaisseUnEmplacementRepris)
{
    using namespace exemple;
    ASSERT_EQ(ctx().NombreJournaux, 5);
    // Deleting frees the record without shortening the table: the count is still 5 after the next
    // save, which fills the hole.
    ASSERT_FALSE(SupprimerJournal(ctx(), kCA));
    EXPECT_EQ(IndexJournal(ctx(), "CA"), 0);
    // Asks for number 6, one past the last, yet the freed record is preferred, and j comes back as
    // 3.
    int16_t j = static_cast<int16_t>(ctx().NombreJournaux + 1);
    ASSERT_FALSE(EnregistrerJournal(ctx(), j, "an", "A NOUVEAUX", "9999"));
    EXPECT_EQ(j, kCA);   // record 3 again
    EXPECT_EQ(ctx().NombreJournaux, 5);
    EXPECT_EQ(IndexJournal(ctx(), "AN"), kCA);
    EXPECT_EQ(ctx().TableJournaux[std::size_t(kCA)].DernierePiece, 0);   // 9999 stored as 0

    j = 0;
    EXPECT_EQ(EnregistrerJournal(ctx(), j, "BQ", "DOUBLON", "0")->message, kMsgCodeJournalRefuse);
    EXPECT_EQ(EnregistrerJournal(ctx(), j, "  ", "VIDE", "0")->message, kMsgCodeJournalRefuse);
    EXPECT_EQ(EnregistrerJournal(ctx(), j, "XX", "PIECE", "12a")->message, kMsgPieceNonNumerique);
    j = kHA;   // the first journal keeps its code, may change its label
    EXPECT_EQ(EnregistrerJournal(ctx(), j, "ZZ", "ACHATS", "0")->message, kMsgCodeJournalRefuse);
    EXPECT_FALSE(EnregistrerJournal(ctx(), j, "HA", "ACHATS DIVERS", "12"));
    // Deleting this first journal is refused, whereas kCA could go above.
    EXPECT_TRUE(SupprimerJournal(ctx(), kHA).has_value());

    // From 5 journals, k runs from 5 to 19 and adds JF to JT, which makes 20. j goes back to 0 on
    // each pass, since the save leaves in it the number just taken and would otherwise be asked to
    // rewrite that journal.
    for (int k = ctx().NombreJournaux; k < 20; ++k) {
        j = 0;
        ASSERT_FALSE(EnregistrerJournal(ctx(), j, "J" + std::string(1, char('A' + k)), "J", "0"));
    }
    EXPECT_FALSE(PeutAjouterJournal(ctx()));
}

TEST_F(JournauxSecteurs, SecteursLimitesParLeDossier)
{
    // Both permitted sectors are already in use, so only a deletion can make room.
    ASSERT_EQ(ctx().DossierCourant.MaxSecteurs, 2);
    EXPECT_FALSE(PeutAjouterSecteur(ctx()));
    int16_t s = 0;
    // The code is judged before the room: PR is refused as a duplicate although the table is full,
    // and only an unused code such as NO gets the saturation message.
    EXPECT_EQ(EnregistrerSecteur(ctx(), s, "PR", "DOUBLON")->message, kMsgCodeSecteurRefuse);
    s = 0;
    EXPECT_EQ(EnregistrerSecteur(ctx(), s, "NO", "NORD")->message, kMsgTableSaturee);
    ASSERT_FALSE(SupprimerSecteur(ctx(), 2));
    EXPECT_TRUE(PeutAjouterSecteur(ctx()));
    EXPECT_FALSE(PeutCreerSecteur(ctx()));   // the picker counts records, free or not
    s = 0;
    // Typed in lower case, the code is found below under its capitals.
    ASSERT_FALSE(EnregistrerSecteur(ctx(), s, "no", "nord"));
    EXPECT_EQ(s, 2);
    EXPECT_EQ(IndexSecteur(ctx(), "NO"), 2);
    ChoisirSecteurCourant(ctx(), "NO");
    EXPECT_EQ(ctx().SecteurCourant, 2);
    ChoisirSecteurCourant(ctx(), "");
    EXPECT_EQ(ctx().SecteurCourant, 0);
}

TEST_F(JournauxSecteurs, CompteAnalytiqueReprendUnEmplacementSinonEtendLesSoldes)
{
    // The count before any change: filling a freed slot must leave it alone, and only a true
    // addition may bring it to n + 1.
    const int16_t n = ctx().NombreComptesA;
    int16_t a = 0;
    EXPECT_EQ(EnregistrerCompteA(ctx(), a, "FOR", "DOUBLON")->message, kMsgReferenceCompteARefusee);
    EXPECT_EQ(EnregistrerCompteA(ctx(), a, "  ", "VIDE")->message, kMsgReferenceCompteARefusee);
    const std::string libelle = LibelleCompteA(ctx(), 2);
    ASSERT_FALSE(SupprimerCompteA(ctx(), 2));
    EXPECT_EQ(IndexCompteALu(ctx(), "FOR"), 0);
    EXPECT_EQ(LibelleCompteA(ctx(), 2), libelle);   // the label stays in the file
    // Measured after the deletion, so that the comparison below shows the effect of the reuse
    // alone.
    const int64_t taille = NombreEnregistrementsDe(ctx().fichier(Fic_SoldesAnalytiques));
    a = 0;
    ASSERT_FALSE(EnregistrerCompteA(ctx(), a, "neu", "NEUF"));
    EXPECT_EQ(a, 2);
    EXPECT_EQ(NombreEnregistrementsDe(ctx().fichier(Fic_SoldesAnalytiques)), taille);   // balances untouched
    // Slot 2 is taken again and no other is free, so this account goes after the last one and the
    // balances file must cover it.
    a = 0;
    ASSERT_FALSE(EnregistrerCompteA(ctx(), a, "XYZ", "AJOUT"));
    EXPECT_EQ(a, n + 1);
    EXPECT_EQ(ctx().NombreComptesA, n + 1);
    EXPECT_GE(NombreEnregistrementsDe(ctx().fichier(Fic_SoldesAnalytiques)),
              TailleFichierSoldes(ctx().DossierCourant.MaxSecteurs, n + 1));
}

// A file of 32767 analytic accounts without a free slot takes no more; the
// refusal says the limit.
TEST_F(JournauxSecteurs, UnPlanAnalytiquePleinRefuseUnNouveauCompteEnDisantSaLimite)
{
    Enr_CompteAnalytique pris;
    pris.Reference = "ZZZ";
    pris.Libelle = "Pris";
    std::string octets;
    // The counter is an int because the last value is INT16_MAX: an int16_t could not go past
    // 32767 to end the loop. The records are joined and written as one block right after the
    // existing accounts.
    for (int n = ctx().NombreComptesA + 1; n <= INT16_MAX; ++n) octets += ecrire(pris);
    ASSERT_FALSE(ctx().fichier(Fic_ComptesAnalytiques).ecrireBloc(ctx().NombreComptesA + 1, octets));
    // The block went straight to the file, so the context learns the new count only by opening the
    // file again.
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_ComptesAnalytiques));
    ASSERT_EQ(ctx().NombreComptesA, INT16_MAX);
    // One more account would be number 32768, which an int16_t cannot hold.
    int16_t a = 0;
    const Resultat r = EnregistrerCompteA(ctx(), a, "NEU", "NEUF");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kMsgTableSaturee);
    EXPECT_EQ(r->mots, std::vector<std::string>{"32767"});
    EXPECT_EQ(ctx().NombreComptesA, INT16_MAX);
}

TEST_F(JournauxSecteurs, ArreteOuEnPanneUnCompteAnalytiqueAjouteEstEntierOuAbsent)
{
    // A new analytic account takes a block of balances and its record.
    const BilanEpreuve bilan =
        EprouverOperation(ctx(), {[](Contexte& x) {
                                      // Declared inside the operation so that each run starts from
                                      // 0 and asks for a new account, whatever number an earlier
                                      // run received.
                                      int16_t a = 0;
                                      return EnregistrerCompteA(x, a, "XYZ", "AJOUT");
                                  },
                                  [](Contexte& x) { ChargerDossierExemple(x); },
                                  [](Contexte& x) { EXPECT_TRUE(SoldesEgauxReconstruction(x)); }});
    // With fewer than two writes there would be no point between the balances and the record at
    // which to stop.
    EXPECT_GE(bilan.ecritures, 2);
}

// A code saved while its file cannot be read again: the failure is said,
// naming the file, the record is not written, and the table in memory keeps
// its codes. Read as empty, it would take every code for free and let the
// next one saved take the place of the first journal or sector.
TEST_F(JournauxSecteurs, UnCodeQueLeFichierNeRelitPasLaisseLeFichierEtLaTable)
{
    using namespace exemple;
    struct Cas {
        const char* genre;
        int fichier;
        std::function<Resultat()> enregistrer;
        std::function<int16_t(const char*)> index;
    };
    const Cas cas[] = {
        {"journal", Fic_Journaux,
         [&] {
             int16_t j = 0;
             return EnregistrerJournal(ctx(), j, "NV", "NOUVEAU", "0");
         },
         [&](const char* code) { return IndexJournal(ctx(), code); }},
        {"secteur", Fic_Secteurs,
         [&] {
             // Sector 2 is rewritten instead of adding one: the dossier's two sectors are in use,
             // and a new one could be refused for lack of room, which is not the failure wanted
             // here.
             int16_t s = 2;
             return EnregistrerSecteur(ctx(), s, "NV", "NOUVEAU");
         },
         [&](const char* code) { return IndexSecteur(ctx(), code); }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.genre);
        const std::string fichier = CheminFichier(ctx(), c.fichier).filename().string();
        const int16_t premier = c.index(c.fichier == Fic_Journaux ? "HA" : "PR");
        // 0 means not found; without this check, a code missing both before and after the save
        // would pass the comparison below.
        ASSERT_NE(premier, 0);
        const InstantaneDossier avant = PrendreInstantane(ctx().CheminDossier);
        Resultat r;
        {
            // The failure lasts only for this block, so the checks that follow read the dossier
            // normally.
            const PanneLecture panne(EchouerSur(AppelLecture::Lecture, fichier, EIO, 1, true));
            r = c.enregistrer();
        }
        ASSERT_TRUE(r) << "enregistré";
        // A refusal without words compares as an empty text and fails the test, where front() on
        // an empty list would be undefined.
        EXPECT_EQ(r->mots.empty() ? std::string() : r->mots.front(), fichier);
        EXPECT_EQ(FichiersDifferents(avant, PrendreInstantane(ctx().CheminDossier)), std::vector<std::string>{});
        EXPECT_EQ(c.index(c.fichier == Fic_Journaux ? "HA" : "PR"), premier);
        EXPECT_EQ(c.index("NV"), 0);
    }
}

// A new code that sorts first, whose group of writes the disk refuses as it
// is decided: the table, its count and its order go back together, so that
// a list walked by order still shows every earlier code, and the order in
// memory is the one the file gives when read again.
TEST_F(JournauxSecteurs, UnCodeRefuseALaValidationRendLOrdreAvecLaTable)
{
    struct Cas {
        const char* genre;
        std::function<Resultat()> enregistrer;
        std::function<std::vector<std::string>()> codes;   // non-blank codes, by order
        std::function<std::vector<int16_t>()> ordre;
        std::function<Resultat()> recharger;
    };
    // Positions start at 1, and each gives the record number to look up in the table. Records with
    // a blank code, such as freed ones, still count in nombre and are skipped here. The parameters
    // are generic because the function serves both journals and sectors.
    const auto codesParOrdre = [](int16_t nombre, const auto& table, const auto& ordre) {
        std::vector<std::string> codes;
        for (int k = 1; k <= nombre; ++k) {
            const std::string code = sansBlancs(table[std::size_t(ordre[std::size_t(k)])].Code);
            if (!code.empty()) codes.push_back(code);
        }
        return codes;
    };
    ctx().DossierCourant.MaxSecteurs = 3;   // room for a third sector
    const Cas cas[] = {
        {"journal",
         [&] {
             // AA goes ahead of the existing codes and shifts their positions, so a table restored
             // without its order would show in the list.
             int16_t j = 0;
             return EnregistrerJournal(ctx(), j, "AA", "PREMIER", "0");
         },
         [&] { return codesParOrdre(ctx().NombreJournaux, ctx().TableJournaux, ctx().OrdreJournaux); },
         [&] { return std::vector<int16_t>(ctx().OrdreJournaux.begin(), ctx().OrdreJournaux.end()); },
         [&] {
             int16_t faire = 1;
             return ChargerJournaux(ctx(), faire);
         }},
        {"secteur",
         [&] {
             int16_t s = 0;
             return EnregistrerSecteur(ctx(), s, "AA", "PREMIER");
         },
         [&] { return codesParOrdre(ctx().NombreSecteurs, ctx().TableSecteurs, ctx().OrdreSecteurs); },
         [&] { return std::vector<int16_t>(ctx().OrdreSecteurs.begin(), ctx().OrdreSecteurs.end()); },
         [&] {
             int16_t faire = 1;
             return ChargerSecteurs(ctx(), faire);
         }},
    };
    // This is the undo journal of the group of writes, not an accounting journal; failing its
    // flush is what refuses the group.
    const std::string journal = CheminJournalAnnulation(ctx()).filename().string();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.genre);
        const std::vector<std::string> avant = c.codes();
        ASSERT_GE(avant.size(), 2u);
        Resultat r;
        {
            const PanneLecture panne(EchouerSur(AppelLecture::Synchro, journal, EIO, 1, true));
            r = c.enregistrer();
        }
        ASSERT_TRUE(r) << "enregistré";
        EXPECT_EQ(c.codes(), avant);
        // Copied before the reload, which rebuilds the order in memory from the file and would
        // hide a wrong one.
        const std::vector<int16_t> ordre = c.ordre();
        ASSERT_FALSE(c.recharger());
        EXPECT_EQ(ordre, c.ordre());
        EXPECT_EQ(c.codes(), avant);
    }
}
