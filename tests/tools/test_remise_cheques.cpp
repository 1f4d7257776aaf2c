/*
 * Exercises the remittance to the bank of cheques held on the cash account, with cheques lying in
 * two accounting years. The fixture stores commercial records and the entries whose pieces point
 * to them, so a loaded cheque can show its invoice, donor or customer. The main test loads the
 * list, narrows the selection, posts, then rereads both years to see one new entry and the same
 * lettering code on every remitted line. The other tests interrupt the posting at its writes and
 * feed it refused input or an empty selection.
 */
#include "tools/remise_cheques.h"

#include "common/texte.h"
#include "ledger/lecture_annee.h"
#include "ledger/saisie_ecriture.h"
#include "storage/contexte.h"
#include "storage/enr_client.h"
#include "storage/enr_don_cotisation.h"
#include "storage/enr_reglement.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"
#include "support/dossier_ventes.h"
#include "support/epreuve_operation.h"
#include "support/exercices_exemple.h"

#include <gtest/gtest.h>

using namespace exemple;

namespace {

// The path is the folder, the registry's root for that file and the suffix "ABC", and the
// registry's record length is used to open it. A failed ASSERT leaves only this helper: the
// calling SetUp goes on.
template <class T>
void ecrireCommercial(Contexte& ctx, int fichier, int32_t n, const T& enr)
{
    FichierDonnees f;
    ASSERT_FALSE(f.ouvrir(ctx.CheminDossier / (std::string(EntreeDuRegistre(fichier).racine) + "ABC"),
                          EntreeDuRegistre(fichier).longueur));
    ASSERT_FALSE(f.ecrire(n, enr));
}

// EXPECT is used because ASSERT cannot return from a function that yields a value. The result
// stays 0 when no bank record is tied to the account.
int16_t numeroBanque(const Contexte& ctx, int16_t compte)
{
    int16_t numero = 0;
    EXPECT_FALSE(NumeroBanque(ctx, compte, numero));
    return numero;
}

}  // namespace

// Cheques of two years on the cash account (sector PR): a donation of the
// previous year, an invoice payment and a plain cheque of the current one,
// and lines that are not cheques to remit.
class RemiseCheques : public DossierVentes {
protected:
    void SetUp() override
    {
        DossierVentes::SetUp();
        ecrirePiece(Fic_Factures, 7, m_client, 100.0);
        // Recovery record 1 points to invoice 7, which is how the entry with piece "R    1" comes
        // to show "F7" and the invoice's customer.
        Enr_Recouvrement r;
        r.NumeroPiece = 7;
        ecrireCommercial(ctx(), Fic_Recouvrements, 1, r);
        Enr_DonCotisation d;
        d.Client = m_client;
        d.Nom = "MARTIN";
        ecrireCommercial(ctx(), Fic_DonsCotisations, 1, d);

        // Piece "D    1" leads to donation record 1, so the list shows that record's own name,
        // MARTIN. The "ABC" after the first letter of the label fills the second column.
        AjouterEcritureExemple(ctx(), "10/06/05", kOD, "D    1", "DABC Don",
                               {LigneExemple(kCaisse, 50, 0), LigneExemple(kPrestations, 0, 50)});
        // Already lettered "AA ", this debit stays out of the list, but its code counts as used
        // when a new one is proposed.
        AjouterEcritureExemple(ctx(), "11/06/05", kOD, "", "Déjà remis",
                               {LigneExemple(kCaisse, 20, 0, 1, 0, "AA "), LigneExemple(kPrestations, 0, 20)});
        // Year 2 is created only after the 2005 entries are in; those that follow are dated 2006.
        CreerExerciceExemple(ctx(), 2, "01/01/06", "31/12/06");
        AjouterEcritureExemple(ctx(), "05/02/06", kOD, "R    1", "RABC Règlement",
                               {LigneExemple(kCaisse, 100, 0), LigneExemple(kClients, 0, 100)});
        // The entry balances at 39: debits 30 + 9, credits 5 + 34. Only the 30 is listed: the 5 is
        // a credit, and the 9 carries 2 where the list is loaded for 1.
        AjouterEcritureExemple(ctx(), "06/02/06", kBQ, "BQ5", "Divers",
                               {LigneReference(kCaisse, 30, 0, "CHQ123"), LigneExemple(kCaisse, 0, 5),
                                LigneExemple(kCaisse, 9, 0, 2), LigneExemple(kPrestations, 0, 34, 1)});
    }

    // Input that is accepted as it stands, so a test can spoil one field and know which one caused
    // the refusal.
    SaisieRemise saisie()
    {
        SaisieRemise s;
        s.date = "20/06/06";
        s.journal = "BQ";
        s.libelle = "Remise chèques à l'encaissement";
        s.compteBanque = "512";
        s.secteurBanque = "PR";
        s.compteCheques = "530";
        s.secteurCheques = "PR";
        s.banque.Nom = "BANQUE DU NORD";
        s.banque.ReferenceCompte = "FR76 0000";
        return s;
    }
};

TEST_F(RemiseCheques, ListeDesDeuxExercicesEtRemiseLettree)
{
    ListeCheques liste;
    ASSERT_FALSE(ChargerListeCheques(ctx(), kCaisse, 1, true, liste));
    ASSERT_EQ(liste.cheques.size(), 3u);
    const std::vector<std::array<std::string, 6>> attendu{
        {"D    1", "ABC", "", "MARTIN", "", "50,00"},
        {"R    1", "ABC", "F7", "DURAND", "", "100,00"},
        {"BQ5", "", "CHQ123", "", "", "30,00"},
    };
    for (std::size_t i = 0; i < attendu.size(); ++i) EXPECT_EQ(liste.cheques[i].colonnes, attendu[i]) << i;
    // The sign of a line number tells its year: negative for the previous year, positive for the
    // current one. Negate it to read the line in the earlier ledger.
    EXPECT_LT(liste.cheques[0].ligne, 0);
    EXPECT_GT(liste.cheques[1].ligne, 0);
    // 50 + 100 + 30; the 20 already lettered adds nothing.
    EXPECT_DOUBLE_EQ(liste.total, 180.0);
    EXPECT_FALSE(liste.codeLettrage.empty());
    EXPECT_NE(liste.codeLettrage, "AA");
    // Without the previous year's cheques its codes are still counted (from its file).
    ListeCheques sansAnterieur;
    ASSERT_FALSE(ChargerListeCheques(ctx(), kCaisse, 1, false, sansAnterieur));
    EXPECT_EQ(sansAnterieur.cheques.size(), 2u);
    EXPECT_EQ(sansAnterieur.codeLettrage, liste.codeLettrage);

    // The drawer's bank typed for the donation is kept in the customer and
    // shows for the customer's other cheque.
    liste.cheques[0].colonnes[4] = "CREDIT MUTUEL";
    // The donation and the invoice belong to the same customer, so a bank stored from cheque 0
    // comes back on cheque 1 after a reload.
    ASSERT_FALSE(MemoriserBanqueTire(ctx(), liste.cheques[0]));
    ASSERT_FALSE(ChargerListeCheques(ctx(), kCaisse, 1, true, liste));
    EXPECT_EQ(liste.cheques[1].colonnes[4], "CREDIT MUTUEL");

    // Only the previous year's cheque and the invoice payment are remitted.
    liste.cheques[2].selectionne = false;
    // Clearing the flag alone leaves the total as it was; the recount brings 180 down to 150.
    RecompterSelection(liste);
    EXPECT_DOUBLE_EQ(liste.total, 150.0);
    // Kept aside because the reload at the end overwrites the list and its code.
    const std::string code = liste.codeLettrage;
    const int16_t ecritures = ctx().NombreEcritures;
    ASSERT_FALSE(PasserRemise(ctx(), saisie(), liste));
    // Lettering a line of year 1 must leave year 2 as the loaded one.
    EXPECT_EQ(ctx().NumeroExercice, 2);
    ASSERT_EQ(ctx().NombreEcritures, ecritures + 1);

    LectureAnnee courante;
    ASSERT_FALSE(courante.lire(ctx()));
    const Enr_Ecriture e = courante.ecriture(ctx().NombreEcritures);
    // A difference of 1 between first and last line means exactly two lines: the bank debit, then
    // the cash credit.
    ASSERT_EQ(e.DerniereLigne - e.PremiereLigne, 1);
    const Enr_LigneEcriture d = courante.ligne(e.PremiereLigne), c = courante.ligne(e.DerniereLigne);
    EXPECT_EQ(d.CompteG, kBanque);
    // References fill eight characters: a shorter one is padded with blanks.
    EXPECT_EQ(d.Reference, "CHEQUES ");
    EXPECT_DOUBLE_EQ(d.Debit, 150.0);
    // Only the cash side is matched with the cheques, so the bank line carries no code.
    EXPECT_EQ(droiteSansBlancs(d.Lettrage), "");
    EXPECT_EQ(c.CompteG, kCaisse);
    EXPECT_EQ(c.Reference, "REMISE C");
    EXPECT_DOUBLE_EQ(c.Credit, 150.0);
    EXPECT_EQ(droiteSansBlancs(c.Lettrage), code);
    EXPECT_EQ(droiteSansBlancs(courante.ligne(liste.cheques[1].ligne).Lettrage), code);
    EXPECT_EQ(droiteSansBlancs(courante.ligne(liste.cheques[2].ligne).Lettrage), "");
    LectureAnnee anterieure;
    ASSERT_FALSE(anterieure.lireExercice(ctx(), 1));
    EXPECT_EQ(droiteSansBlancs(anterieure.ligne(-liste.cheques[0].ligne).Lettrage), code);
    EXPECT_TRUE(SoldesEgauxReconstruction(ctx()));
    // Year 1 is loaded just for its balance check, then year 2 is put back for the calls below.
    ChargerExerciceExemple(ctx(), 1);
    EXPECT_TRUE(SoldesEgauxReconstruction(ctx()));
    ChargerExerciceExemple(ctx(), 2);

    // The bank record was created and is proposed next time.
    EXPECT_EQ(numeroBanque(ctx(), kBanque), 1);
    int16_t derniere = 0;
    ASSERT_FALSE(DerniereBanqueValide(ctx(), derniere));
    EXPECT_EQ(derniere, 1);
    Enr_Banque b;
    ASSERT_FALSE(LireBanque(ctx(), 1, b));
    EXPECT_EQ(b.Journal, kBQ);
    EXPECT_EQ(droiteSansBlancs(b.Nom), "BANQUE DU NORD");
    EXPECT_EQ(droiteSansBlancs(b.ReferenceCompte), "FR76 0000");

    // The remitted cheques have left the list; a new code is proposed.
    ASSERT_FALSE(ChargerListeCheques(ctx(), kCaisse, 1, true, liste));
    ASSERT_EQ(liste.cheques.size(), 1u);
    EXPECT_EQ(liste.cheques[0].colonnes[0], "BQ5");
    EXPECT_NE(liste.codeLettrage, code);
}

// Stopped after each of its writes, or met by a failure of the disk at each
// of its calls, a remittance of cheques of both years comes back whole or not
// at all, said as it is: "Valider" again after a failure remits once, and the
// balances of both years agree with their lines.
TEST_F(RemiseCheques, ArreteeOuEnPanneUneRemiseEstEntiereOuAbsente)
{
    ListeCheques liste;
    ASSERT_FALSE(ChargerListeCheques(ctx(), kCaisse, 1, true, liste));
    ASSERT_EQ(liste.cheques.size(), 3u);
    // The three callbacks are the operation, the reloading of the folder at year 2 and the check
    // of both years.
    const BilanEpreuve bilan = EprouverOperation(
        ctx(),
        {[&](Contexte& c) -> Resultat {
             const std::optional<RefusRemise> refus = PasserRemise(c, saisie(), liste);
             if (!refus) return std::nullopt;
             // The trial expects a single result, so a refusal is passed on by its first message.
             return refus->messages.at(0);
         },
         [&](Contexte& c) {
             // The commercial code is carried across the reload, so the folder is used again with
             // the same one.
             const std::string code = c.DossierCommercialCourant.Code;
             ChargerDossierExemple(c, 2);
             c.DossierCommercialCourant.Code = code;
         },
         [](Contexte& c) {
             EXPECT_TRUE(SoldesEgauxReconstruction(c));
             ChargerExerciceExemple(c, 1);
             EXPECT_TRUE(SoldesEgauxReconstruction(c));
         }});
    // Guards against a trial that passes because hardly anything was written.
    EXPECT_GT(bilan.ecritures, 5);
}

TEST_F(RemiseCheques, RefusEtSelectionVideNEcriventRien)
{
    ListeCheques liste;
    ASSERT_FALSE(ChargerListeCheques(ctx(), kCaisse, 1, false, liste));
    ASSERT_EQ(liste.cheques.size(), 2u);
    const int16_t ecritures = ctx().NombreEcritures;
    // Each case names one field by member pointer, its bad value and the message expected.
    // 31/02/06 does not exist; 31/12/05 does, but falls the day before year 2 begins.
    struct Cas {
        std::string SaisieRemise::*champ;
        std::string valeur;
        int message;
    } cas[] = {{&SaisieRemise::date, "31/02/06", kMsgDateInvalide},
               {&SaisieRemise::date, "31/12/05", kMsgDateRefusee},
               {&SaisieRemise::journal, "ZZ", kMsgJournalInconnu},
               {&SaisieRemise::piece, "R12", kMsgPieceGeneree},
               {&SaisieRemise::compteBanque, "999", kMsgCompteGInconnu},
               {&SaisieRemise::secteurCheques, "", kMsgSecteurInconnu}};
    for (const Cas& k : cas) {
        SaisieRemise s = saisie();
        s.*k.champ = k.valeur;
        const auto r = PasserRemise(ctx(), s, liste);
        ASSERT_TRUE(r) << k.valeur;
        EXPECT_EQ(r->messages.at(0).message, k.message);
    }
    for (ChequeRemise& c : liste.cheques) c.selectionne = false;
    RecompterSelection(liste);
    // An empty selection is no refusal: the call returns nothing and posts nothing, so an empty
    // result does not prove that an entry was made.
    EXPECT_FALSE(PasserRemise(ctx(), saisie(), liste));
    EXPECT_EQ(ctx().NombreEcritures, ecritures);
    EXPECT_EQ(numeroBanque(ctx(), kBanque), 0);
}
