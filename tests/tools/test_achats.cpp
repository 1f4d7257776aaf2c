// Quick purchase entry: settings checks, the posted entry of an invoice and
// the suppliers it remembers.
#include "common/cp1252.h"
#include "common/texte.h"
#include "ledger/comptabilisation.h"
#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "storage/registre.h"
#include "support/dossier_exemple.h"
#include "support/plan_lu.h"
#include "support/epreuve_operation.h"
#include "support/exercices_exemple.h"
#include "tools/achats.h"

#include <fstream>

namespace {

using namespace exemple;

// The common start of the tests: the example dossier, a deductible VAT account added to its chart,
// and the purchase settings as read before any validation. The posting tests pass these settings
// as they are, so EnregistrerAchat must accept them with Configure still at N.
class Achats : public DossierExemple {
protected:
    void SetUp() override
    {
        DossierExemple::SetUp();
        {
            // The end of this block destroys the stream, which flushes the two lines to disk
            // before the rest of the setup runs. Binary mode keeps the explicit line ends as
            // written.
            std::ofstream hp2(ctx().DossierProgramme / "Messages.HP2", std::ios::binary | std::ios::app);
            hp2 << "111=401\r\n" << utf8VersCp1252("112=Le compte fournisseurs doit être de la racine 401.") << "\r\n";
        }
        Enr_CompteGeneral tva;
        tva.Numero = 44566000;
        tva.Libelle = "TVA déductible";
        bool ajoute = false;
        ASSERT_FALSE(AjouterCompteG(ctx(), tva, ajoute));
        m_tva = IndexCompteGLu(ctx(), 44566000);
        // Read last: the default VAT account is expected to be the one just added.
        ASSERT_FALSE(LireConfigurationAchats(ctx(), m_config));
    }

    SaisieAchat facture(const std::string& code, double marchandises, double tva)
    {
        SaisieAchat s;
        s.code = code;
        s.nom = "Papeterie Martin";
        s.objet = "Fournitures de bureau";
        s.date = "15/03/05";
        s.piece = "HA1";
        s.lignes[0] = {"", "606", "PR", "Fournitures", FormaterNombre(marchandises, "0.00")};
        s.lignes[3] = {"", "44566", "PR", "TVA", FormaterNombre(tva, "0.00")};
        return s;
    }
    // Follows the header's PremiereLigne to DerniereLigne, both included, and returns the lines in
    // file order. Nothing here opens the two files: they have to be open when it is called.
    std::vector<Enr_LigneEcriture> lignesDe(int32_t numero)
    {
        Enr_Ecriture e;
        EXPECT_FALSE(ctx().fichier(Fic_Ecritures).lire(numero, e));
        std::vector<Enr_LigneEcriture> lignes;
        for (int l = e.PremiereLigne; l <= e.DerniereLigne; ++l) {
            Enr_LigneEcriture x;
            EXPECT_FALSE(ctx().fichier(Fic_LignesEcritures).lire(l, x));
            lignes.push_back(x);
        }
        return lignes;
    }

    Enr_ConfigAchats m_config;
    // The index of the VAT account in the chart, which the posted lines carry, not its number
    // 44566000.
    int16_t m_tva = 0;
};

TEST_F(Achats, DefaultsWaitForAFirstValidationAndTheChecksRefuseInOrder)
{
    EXPECT_EQ(m_config.Configure, "N");
    EXPECT_EQ(m_config.JournalAchats, kHA);
    EXPECT_EQ(m_config.CompteFournisseurs, kFournisseurs);
    EXPECT_EQ(m_config.CompteTVA, m_tva);
    EXPECT_EQ(m_config.ModesReglement[1].Journal, kCA);
    EXPECT_EQ(m_config.ModesReglement[4].Compte, kAttente);

    const SaisieConfigurationAchats bonne = SaisieDeConfigurationAchats(ctx(), m_config);
    EXPECT_EQ(bonne.comptes[0], "401");
    EXPECT_EQ(bonne.journaux[0], "HA");
    EXPECT_EQ(bonne.libelles[3], "Carte Bleue");

    struct Cas { const char* nom; void (*modifier)(SaisieConfigurationAchats&); int message;
                 ChampConfiguration::Zone zone; int indice; };
    using Z = ChampConfiguration::Zone;
    // Each case gives the message and the exact field to be reported. The 112 added to
    // kDebutMessagesHP2 is the line that SetUp appended. The last case spoils journal 0 and
    // account 1 together: account 1 must be the one reported, so accounts are checked before
    // journals even when the journal's index is lower.
    const Cas cas[] = {
        {"unknown mode account", [](SaisieConfigurationAchats& s) { s.comptes[4] = "999"; }, 10, Z::Compte, 4},
        {"supplier account off the root", [](SaisieConfigurationAchats& s) { s.comptes[0] = "411"; },
         kDebutMessagesHP2 + 112, Z::Compte, 0},
        {"unknown sector", [](SaisieConfigurationAchats& s) { s.secteurs[6] = "ZZ"; }, 12, Z::Secteur, 6},
        {"unknown journal", [](SaisieConfigurationAchats& s) { s.journaux[2] = "ZZ"; }, 36, Z::Journal, 2},
        {"account before journal", [](SaisieConfigurationAchats& s) { s.journaux[0] = "ZZ"; s.comptes[1] = ""; },
         10, Z::Compte, 1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        SaisieConfigurationAchats s = bonne;
        c.modifier(s);
        // Works on a copy, so that a refused entry can be seen to leave Configure at N and cannot
        // affect the next case.
        Enr_ConfigAchats config = m_config;
        ChampConfiguration fautif;
        const Resultat r = VerifierSaisieConfigurationAchats(ctx(), s, config, &fautif);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, c.message);
        EXPECT_EQ(fautif.zone, c.zone);
        EXPECT_EQ(fautif.indice, c.indice);
        EXPECT_EQ(config.Configure, "N");
    }

    SaisieConfigurationAchats s = bonne;
    // Labels are cut to 12 characters, so this one comes back as "Chèque posta"; an emptied label
    // stays empty instead of falling back to its default.
    s.libelles[0] = "Chèque postal trop long";
    s.libelles[2] = "";
    s.assujettiTVA = true;
    ASSERT_FALSE(VerifierSaisieConfigurationAchats(ctx(), s, m_config));
    ASSERT_FALSE(EcrireConfigurationAchats(ctx(), m_config));
    Enr_ConfigAchats relu;
    ASSERT_FALSE(LireConfigurationAchats(ctx(), relu));
    EXPECT_EQ(relu.Configure, "O");
    EXPECT_EQ(relu.AssujettiTVA, "O");
    EXPECT_EQ(LibellesModesReglementAchats(relu),
              (std::vector<std::string>{"Chèque posta", "Espèces", "", "Carte Bleue", "------------"}));
}

TEST_F(Achats, UnpaidInvoiceCreditsTheSupplierAndPaidOneTheModeAccount)
{
    AchatEnregistre fait;
    ASSERT_FALSE(EnregistrerAchat(ctx(), m_config, facture("MARTIN", 100.0, 19.6), fait));
    ASSERT_TRUE(fait.ecriture);
    EXPECT_TRUE(fait.proposerPaiement);
    auto l = lignesDe(fait.numero);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].CompteG, kAchats);
    EXPECT_DOUBLE_EQ(l[0].Debit, 100.0);
    EXPECT_EQ(l[1].CompteG, m_tva);
    EXPECT_DOUBLE_EQ(l[1].Debit, 19.6);
    EXPECT_EQ(l[2].CompteG, kFournisseurs);
    EXPECT_DOUBLE_EQ(l[2].Credit, 119.6);
    // The supplier's code, padded with blanks to 8 characters; for the paid invoice below, the
    // external reference takes its place.
    EXPECT_EQ(l[2].Reference, "MARTIN  ");
    EXPECT_EQ(ctx().TableJournaux[kHA].DernierePiece, 1);

    SaisieAchat payee = facture("MARTIN", 100.0, 19.6);
    payee.piece = "HA2";
    payee.reglementImmediat = true;
    payee.modeReglement = 0;
    payee.refExterne = "CH123";
    ASSERT_FALSE(EnregistrerAchat(ctx(), m_config, payee, fait));
    EXPECT_FALSE(fait.proposerPaiement);
    l = lignesDe(fait.numero);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[2].CompteG, m_config.ModesReglement[0].Compte);
    EXPECT_DOUBLE_EQ(l[2].Credit, 119.6);
    EXPECT_EQ(l[2].Reference, "CH123   ");

    // The supplier was saved once and remembers the paid-at-once mode.
    std::vector<std::string> codes;
    ASSERT_FALSE(CodesFournisseurs(ctx(), codes));
    EXPECT_EQ(codes, std::vector<std::string>{"MARTIN"});
    Enr_Fournisseur f;
    ASSERT_FALSE(LireFournisseur(ctx(), 1, f));
    EXPECT_EQ(f.ReglementImmediat, "O");
    EXPECT_EQ(f.Comptes[4], m_tva);
    EXPECT_EQ(f.Comptes[0], kFournisseurs);
}

TEST_F(Achats, AmountsAreRoundedAndOnlyAnUnbalancedSumGetsABalancingLine)
{
    struct Cas { const char* nom; const char* a; const char* b; std::size_t lignes; bool paiement; int erreur; };
    // Amounts are rounded to the cent before the sum is judged. 100 and -100 cancel, so the two
    // typed lines stand alone; 0.004 becomes 0 and leaves nothing to post, refused with 134;
    // 10.005 becomes 10.01 and gets one balancing line, while its zero line is dropped, hence 2.
    const Cas cas[] = {
        {"zero sum", "100.00", "-100.00", 2, false, 0},
        {"one line of 0.004", "0.004", "0.00", 0, false, 134},
        {"half a cent rounds up", "10.005", "0.00", 2, true, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        SaisieAchat s = facture("DUPONT", 0, 0);
        s.piece = "";
        // Set as text after facture(), whose 0.00 format has only two decimals and would hide the
        // rounding under test.
        s.lignes[0].montant = c.a;
        s.lignes[3].montant = c.b;
        AchatEnregistre fait;
        const Resultat r = EnregistrerAchat(ctx(), m_config, s, fait);
        EXPECT_EQ(r ? r->message : 0, c.erreur);
        EXPECT_EQ(fait.proposerPaiement, c.paiement);
        if (c.lignes == 0) {
            EXPECT_FALSE(fait.ecriture);
            continue;
        }
        const auto l = lignesDe(fait.numero);
        ASSERT_EQ(l.size(), c.lignes);
        double solde = 0;
        for (const auto& x : l) solde += x.Debit - x.Credit;
        EXPECT_NEAR(solde, 0.0, 1e-9);
        if (c.paiement) {
            EXPECT_DOUBLE_EQ(l[1].Credit, 10.01);
        }
    }
}

TEST_F(Achats, RefusalsWriteNothing)
{
    struct Cas { const char* nom; void (*modifier)(SaisieAchat&); int message; ChampAchat::Zone zone; int ligne; };
    using Z = ChampAchat::Zone;
    const Cas cas[] = {
        {"no code", [](SaisieAchat& s) { s.code = "   "; }, 132, Z::Code, 0},
        {"not a date", [](SaisieAchat& s) { s.date = "32/01/05"; }, 35, Z::Date, 0},
        {"after the year", [](SaisieAchat& s) { s.date = "01/01/06"; }, 37, Z::Date, 0},
        {"generated piece", [](SaisieAchat& s) { s.piece = "F1"; }, 79, Z::Piece, 0},
        {"unknown account", [](SaisieAchat& s) { s.lignes[3].compte = "999"; }, 10, Z::Compte, 3},
        {"unknown analytic", [](SaisieAchat& s) { s.lignes[0].compteA = "ZZZ"; }, 9, Z::CompteA, 0},
        {"unknown sector", [](SaisieAchat& s) { s.lignes[0].secteur = "ZZ"; }, 12, Z::Secteur, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        SaisieAchat s = facture("MARTIN", 100.0, 19.6);
        c.modifier(s);
        AchatEnregistre fait;
        ChampAchat fautif;
        const Resultat r = EnregistrerAchat(ctx(), m_config, s, fait, &fautif);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, c.message);
        EXPECT_EQ(fautif.zone, c.zone);
        EXPECT_EQ(fautif.ligne, c.ligne);
        EXPECT_EQ(ctx().NombreEcritures, 0);
        EXPECT_EQ(ctx().NombreFournisseurs, 0);
    }
    // An unknown account on a line without amount does not stop the invoice;
    // F alone and X1 are ordinary pieces.
    for (const char* piece : {"F", "X1"}) {
        SaisieAchat s = facture("MARTIN", 100.0, 0);
        s.piece = piece;
        s.lignes[2].compte = "999";
        AchatEnregistre fait;
        EXPECT_FALSE(EnregistrerAchat(ctx(), m_config, s, fait)) << piece;
    }
}

// Stopped after each of its writes, or met by a failure of the disk at each
// of its calls, a purchase from a new supplier (the entry, the purchase
// journal's counter and the supplier) comes back whole or not at all, said as
// it is: validating again after a failure posts it once.
TEST_F(Achats, StoppedOrFailedAPurchaseIsWholeOrAbsent)
{
    AchatEnregistre connu;
    // Posts one purchase beforehand, so that MARTIN is a new supplier beside an existing one and
    // its piece HA2 follows HA1 in the journal.
    ASSERT_FALSE(EnregistrerAchat(ctx(), m_config, facture("DUPONT", 10, 0), connu));
    SaisieAchat s = facture("MARTIN", 100.0, 19.6);
    s.piece = "HA2";
    const BilanEpreuve bilan = EprouverOperation(
        ctx(),
        {[&](Contexte& c) -> Resultat {
             // Made anew on each run, so a supplier number left by a run that succeeded cannot be
             // taken for the result of a failed one.
             AchatEnregistre fait;
             const Resultat r = EnregistrerAchat(c, m_config, s, fait);
             // Said failed: nothing to show as made.
             if (r) {
                 EXPECT_EQ(fait.fournisseur, 0);
             }
             return r;
         },
         [](Contexte& c) { ChargerDossierExemple(c); },
         [](Contexte& c) { EXPECT_TRUE(SoldesEgauxReconstruction(c)); }});
    // Guards against a trial that passes because the purchase hardly wrote anything.
    EXPECT_GT(bilan.ecritures, 5);
}

TEST_F(Achats, NewSupplierTakesTheLastFreeSlotAndDeletionBlanksOnlyTheCode)
{
    AchatEnregistre fait;
    for (const char* code : {"A", "B", "C"}) ASSERT_FALSE(EnregistrerAchat(ctx(), m_config, facture(code, 1, 0), fait));
    ASSERT_FALSE(SupprimerFournisseur(ctx(), 1));
    ASSERT_FALSE(SupprimerFournisseur(ctx(), 2));
    Enr_Fournisseur supprime;
    ASSERT_FALSE(LireFournisseur(ctx(), 2, supprime));
    EXPECT_EQ(droiteSansBlancs(supprime.Nom), "Papeterie Martin");
    EXPECT_TRUE(droiteSansBlancs(supprime.Code).empty());
    EXPECT_EQ(supprime.Comptes[1], kAchats);

    ASSERT_FALSE(EnregistrerAchat(ctx(), m_config, facture("D", 1, 0), fait));
    // The higher of the two freed slots, not slot 1 and not a fourth record after C.
    EXPECT_EQ(fait.fournisseur, 2);
    int16_t n = -1;
    // Trailing blanks in the code are ignored, but case counts: "d" does not find the D in slot 2.
    // An unknown code is no failure, it gives 0, and so does an empty one although slot 1 now has
    // a blank code.
    ASSERT_FALSE(NumeroFournisseur(ctx(), "C  ", n));
    EXPECT_EQ(n, 3);
    ASSERT_FALSE(NumeroFournisseur(ctx(), "d", n));
    EXPECT_EQ(n, 0);
    ASSERT_FALSE(NumeroFournisseur(ctx(), "", n));
    EXPECT_EQ(n, 0);
}

} // namespace
