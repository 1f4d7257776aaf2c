// Later payments of fees, and the list of what is still owed.
#include "support/dossier_association.h"
#include "support/numeros_codes.h"

#include "association/cotisations_non_soldees.h"
#include "association/dons.h"
#include "association/versements.h"
#include "common/cp1252.h"
#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "parties/clients.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"

#include <filesystem>

namespace fs = std::filesystem;

// Books deferred fees and their later payments, and checks that the accounting entry, the fee's
// settled amount and the member's balance move together. In the payment tests, cotisation()
// records a fee, paiement() builds the input from what that fee still owes, and
// EnregistrerVersement saves it; the records are then read back. The order matters, because
// paiement() loads the stored fee and both helpers number from the current record counts. The
// closing tests cover the unpaid list, with fees written directly to the file, and the reminder
// text.
class Versements : public DossierAssociation {
protected:
    // A fee of `montant` for member `code`, deferred; returns its number.
    int16_t cotisation(const std::string& code, double montant)
    {
        SaisieDon s;
        // Opening the file refreshes `NombreCotisations`, from which the next number is taken
        // below. The reset() discards the result, so a failed opening is not reported here.
        OuvrirFichier(ctx(), Fic_DonsCotisations).reset();
        FermerFichier(ctx(), Fic_DonsCotisations);
        s.numero = static_cast<int16_t>(ctx().NombreCotisations + 1);
        s.don.CodeClient = code;
        s.don.Nom = "LEROY";
        s.don.Date = "10/02/05";
        s.don.Libelle = "Cotisation";
        s.don.Montant = montant;
        // Fee account first, member's account second: paiement() relies on this order when it
        // takes `Comptes[1]` as the account to settle.
        s.don.Comptes = {m_cotisations, m_membres};
        s.don.Secteurs = {1, 1};
        s.don.Journal = exemple::kOD;
        s.don.ReglementImmediat = "N";
        // A code not yet known gives 0, and `s.client` is then left as constructed.
        s.don.Client = NumeroClientLu(ctx(), code);
        if (s.don.Client) s.client = lireClient(s.don.Client);
        DonEnregistre fait;
        EXPECT_FALSE(EnregistrerDon(ctx(), s, fait));
        return s.numero;
    }
    // A payment of fee `fee` received `recu` by mode 0 (cheque, bank), the
    // difference sent to `ecart` (0: the member's account).
    SaisieVersement paiement(int16_t fee, double recu, int16_t ecart = 0)
    {
        // The accounts, payment mode and remaining amount come from the stored fee, so the fee
        // must have been saved first.
        CotisationAPayer c;
        EXPECT_FALSE(ChargerCotisation(ctx(), std::to_string(fee), c));
        EXPECT_TRUE(c.trouvee);
        OuvrirFichier(ctx(), Fic_Versements).reset();
        FermerFichier(ctx(), Fic_Versements);
        SaisieVersement s;
        s.numero = static_cast<int16_t>(ctx().NombreVersements + 1);
        Enr_Versement& v = s.versement;
        v.Date = DateCourteVersSerie("20/03/05");
        v.DonCotisation = fee;
        v.ModeReglement = static_cast<uint8_t>(c.mode);
        v.TypeReglement = std::string(1, NatureModeReglement(ctx(), c.mode));
        v.Journal = exemple::kBQ;
        // With no `ecart` account, the difference goes back to the member's account and so remains
        // owed.
        v.Comptes = {c.don.Comptes[1], m_banque, ecart ? ecart : c.don.Comptes[1]};
        v.Secteurs = {1, 1, 1};
        // The amount due is entered as a negative and the receipt as a positive. The third amount
        // is left at 0 for the save to work out: 40 due and 39.50 received give a 0.50 line.
        v.Montants = {-c.reste, recu, 0.0};
        return s;
    }
    std::vector<Enr_LigneEcriture> lignesDe(int32_t e)
    {
        Enr_Ecriture t;
        EXPECT_FALSE(ctx().fichier(Fic_Ecritures).lire(e, t));
        std::vector<Enr_LigneEcriture> v;
        // An entry's lines have consecutive numbers, and both ends of the range belong to it.
        for (int32_t k = t.PremiereLigne; k <= t.DerniereLigne; ++k) {
            Enr_LigneEcriture l;
            EXPECT_FALSE(ctx().fichier(Fic_LignesEcritures).lire(k, l));
            v.push_back(l);
        }
        return v;
    }
};

TEST_F(Versements, UneCotisationPayeeParChequeEstSoldeeEtLeMembreNeDoitPlusRien)
{
    const int16_t fee = cotisation("LER", 40.0);
    const int16_t membre = NumeroClientLu(ctx(), "LER");
    // Calling the fee is enough to make the member owe it, before any payment exists.
    EXPECT_EQ(lireClient(membre).Solde, 40.0);
    SaisieVersement s = paiement(fee, 40.0);
    EXPECT_EQ(s.versement.TypeReglement, "C");
    VersementEnregistre fait;
    ASSERT_FALSE(EnregistrerVersement(ctx(), s, fait));

    Enr_Ecriture t;
    ASSERT_FALSE(ctx().fichier(Fic_Ecritures).lire(fait.ecriture, t));
    EXPECT_EQ(t.Piece, "V1    ");
    EXPECT_EQ(droiteSansBlancs(t.Libelle), "-ABC- Règlement D1");
    const auto l = lignesDe(fait.ecriture);
    // Nothing is left over, so no third line is written for a zero difference.
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].CompteG, m_membres);
    EXPECT_EQ(l[0].Credit, 40.0);
    EXPECT_EQ(l[1].CompteG, m_banque);
    EXPECT_EQ(l[1].Debit, 40.0);
    EXPECT_EQ(l[0].Reference, "LER     ");
    EXPECT_EQ(lireDon(fee).Regle, 40.0);
    EXPECT_EQ(lireClient(membre).Solde, 0.0);

    Enr_Versement v;
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Versements));
    ASSERT_FALSE(ctx().fichier(Fic_Versements).lire(1, v));
    EXPECT_EQ(v.Client, membre);
    EXPECT_EQ(v.TypeReglement, "C");
    EXPECT_EQ(v.ModeReglement, 0);
    EXPECT_EQ(v.Montants[2], 0.0);
    EXPECT_TRUE(soldesCoherents());

    // A fee paid in full is no longer offered; a paid-at-once donation never was.
    CotisationAPayer c;
    ASSERT_FALSE(ChargerCotisation(ctx(), "1", c));
    EXPECT_TRUE(c.trouvee);
    EXPECT_EQ(c.reste, 0.0);
    // Numbers that match no fee, and text that is not a number, are not errors: the call succeeds
    // and only `trouvee` tells. `c` still holds fee 1 from the load above, so the flag has to be
    // cleared each time.
    for (const char* saisie : {"0", "2", "abc", ""}) {
        ASSERT_FALSE(ChargerCotisation(ctx(), saisie, c));
        EXPECT_FALSE(c.trouvee) << saisie;
    }
}

TEST_F(Versements, UnPetitEcartVaAuCompteDePertesEtLaCotisationEstSoldee)
{
    // A difference of up to 1.00 inclusive goes to 6588, or to 7588 when it is negative; 1.01 is
    // already too much and stays on the member's account, as does zero.
    const std::pair<double, const char*> propositions[] = {
        {0.50, "6588"}, {1.00, "6588"}, {1.01, "411"}, {-0.80, "7588"}, {0.0, "411"}};
    for (const auto& [ecart, attendu] : propositions) {
        std::string compte;
        ASSERT_FALSE(CompteEcartPropose(ctx(), ecart, "411", compte));
        EXPECT_EQ(compte, attendu) << ecart;
    }

    const int16_t fee = cotisation("ECA", 40.0);
    SaisieVersement s = paiement(fee, 39.50, m_perte);
    VersementEnregistre fait;
    ASSERT_FALSE(EnregistrerVersement(ctx(), s, fait));
    const auto l = lignesDe(fait.ecriture);
    // The third line balances the entry: 40.00 credited against 39.50 + 0.50 debited.
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].Credit, 40.0);
    EXPECT_EQ(l[1].Debit, 39.50);
    EXPECT_EQ(l[2].CompteG, m_perte);
    EXPECT_EQ(l[2].Debit, 0.50);
    // The fee counts as settled for 40, not for the 39.50 received, because the difference went to
    // another account than the member's.
    EXPECT_EQ(lireDon(fee).Regle, 40.0);
    EXPECT_EQ(lireClient(NumeroClientLu(ctx(), "ECA")).Solde, 0.0);
    EXPECT_TRUE(soldesCoherents());
}

TEST_F(Versements, UnVersementModifieRendDAbordCeQuIlAvaitRegle)
{
    const int16_t fee = cotisation("MOD", 100.0);
    SaisieVersement s = paiement(fee, 60.0);
    VersementEnregistre fait;
    ASSERT_FALSE(EnregistrerVersement(ctx(), s, fait));
    EXPECT_EQ(lireDon(fee).Regle, 60.0);
    EXPECT_EQ(lireClient(NumeroClientLu(ctx(), "MOD")).Solde, 40.0);

    OuvertureVersement o;
    ASSERT_FALSE(PreparerModificationVersement(ctx(), 1, o));
    ASSERT_FALSE(o.refus);
    EXPECT_EQ(o.ecriture, fait.ecriture);
    EXPECT_EQ(o.ancienRegle, 60.0);
    // Carries over the entry number and the 60 already settled. The save has to take that 60 back
    // before adding the new 100, otherwise the fee would show 160.
    SaisieVersement m{1, o.ecriture, o.entete.Valide, o.versement, o.ancienRegle};
    m.versement.Montants = {-100.0, 100.0, 0.0};
    VersementEnregistre refait;
    ASSERT_FALSE(EnregistrerVersement(ctx(), m, refait));
    // The change rewrites the existing entry instead of adding a second one.
    EXPECT_EQ(refait.ecriture, fait.ecriture);
    EXPECT_EQ(lireDon(fee).Regle, 100.0);
    EXPECT_EQ(lireClient(NumeroClientLu(ctx(), "MOD")).Solde, 0.0);
    EXPECT_TRUE(soldesCoherents());

    // Counted by a tax receipt, it is shown but no longer opened.
    m.versement.RecuFiscal = 4;
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Versements));
    ASSERT_FALSE(ctx().fichier(Fic_Versements).ecrire(1, m.versement));
    // The refusal is not a failure of the call: the result is empty and the reason comes in
    // `o.refus`.
    ASSERT_FALSE(PreparerModificationVersement(ctx(), 1, o));
    ASSERT_TRUE(o.refus);
    EXPECT_EQ(o.refus->message, kMsgVersementRecuFiscal);
    // ...nor is its fee in the donation window.
    OuvertureDon od;
    ASSERT_FALSE(PreparerModificationDon(ctx(), fee, lireDon(fee), od));
    ASSERT_TRUE(od.refus);
    EXPECT_EQ(od.refus->message, kMsgDonFige);
}

TEST_F(Versements, UnMillionEstAccepteEtLeFichierPleinRefuse)
{
    const int16_t fee = cotisation("MIL", 1000000.0);
    SaisieVersement s = paiement(fee, 1000000.0);
    VersementEnregistre fait;
    ASSERT_FALSE(EnregistrerVersement(ctx(), s, fait));
    EXPECT_EQ(lireDon(fee).Regle, 1000000.0);

    // Enlarges the file to the size of `kMaxVersements` records of 56 bytes without writing them.
    // It has to come before paiement(), which takes the count again.
    fs::resize_file(CheminFichier(ctx(), Fic_Versements), std::uintmax_t(kMaxVersements) * 56);
    const int16_t ecritures = ctx().NombreEcritures;
    SaisieVersement plein = paiement(fee, 1.0);
    const Resultat r = EnregistrerVersement(ctx(), plein, fait);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kMsgFichierPlein);
    // The refusal must come before anything is booked: no entry is added, and the fee below is
    // unchanged.
    EXPECT_EQ(ctx().NombreEcritures, ecritures);
    EXPECT_EQ(lireDon(fee).Regle, 1000000.0);
}

TEST_F(Versements, LaListeDesNonSoldesCompteToutDansLeTotal)
{
    // Remaining amounts written straight into the records.
    struct Cas { double montant, regle, echeance; };
    // The remainders are 0.004, -0.01, 30 and 0.50. The first rounds to zero and is not listed;
    // the overpaid one is listed, and the total is -0.01 + 30 + 0.50 = 30.49.
    const Cas cas[] = {{10.004, 10.0, 38000.0}, {20.0, 20.01, 38000.0}, {50.0, 20.0, 0.0}, {0.5, 0.0, 38400.0}};
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_DonsCotisations));
    int16_t n = 0;
    for (const Cas& c : cas) {
        Enr_DonCotisation d;
        d.CodeClient = "C" + std::to_string(++n);
        d.Libelle = "Cotisation";
        d.Montant = c.montant;
        d.Regle = c.regle;
        d.Echeance = c.echeance;
        ASSERT_FALSE(ctx().fichier(Fic_DonsCotisations).ecrire(n, d));
    }
    FermerFichier(ctx(), Fic_DonsCotisations);
    std::vector<CotisationNonSoldee> lignes;
    double total = 0.0;
    ASSERT_FALSE(ListerCotisationsNonSoldees(ctx(), 38404.9, lignes, total));
    ASSERT_EQ(lignes.size(), 3u);
    EXPECT_EQ(lignes[0].numero, 2);
    EXPECT_EQ(lignes[0].reste, -0.01);
    EXPECT_EQ(lignes[1].code, "C3");
    // With a due date of 0 the delay is the whole serial date given, and its fraction of a day is
    // kept.
    EXPECT_EQ(lignes[1].jours, 38404.9);
    // 38404.9 - 38400 is not exact in binary, hence the tolerance.
    EXPECT_NEAR(lignes[2].jours, 4.9, 1e-9);
    EXPECT_EQ(total, 30.49);

    // Both limits are inclusive: at least 5 days late and at least 1.00 owed. 4.9 days is not
    // rounded up, and an overpayment gets no reminder however late it is.
    EXPECT_FALSE(RelanceCotisationDue(4.9, 10.0));
    EXPECT_TRUE(RelanceCotisationDue(5.0, 1.0));
    EXPECT_FALSE(RelanceCotisationDue(400.0, 0.99));
    EXPECT_FALSE(RelanceCotisationDue(400.0, -5.0));
}

TEST_F(Versements, LeTexteDesRelancesEstCreeVideSeulement)
{
    const fs::path chemin = CheminTexteRelanceCotisations(ctx());
    EXPECT_EQ(chemin.filename(), "RELCOTIS.ABC");
    ASSERT_FALSE(PreparerTexteRelanceCotisations(ctx()));
    std::string octets;
    ASSERT_FALSE(lireFichierEntier(chemin, octets));
    // The file holds Windows-1252 bytes, so it is converted before being compared with the
    // accented UTF-8 literals.
    const std::string texte = cp1252VersUtf8(octets);
    EXPECT_EQ(texte.rfind("Cher(e) ami(e),\r\nVeuillez", 0), 0u);
    EXPECT_NE(texte.find("règlement.\r\n\r\nDans l'attente"), std::string::npos);
    EXPECT_TRUE(texte.ends_with("distinguées.\r\n"));
    // A file reduced to one line break still counts as present: the second call must leave it
    // alone and not restore the default text.
    ASSERT_FALSE(ecrireFichierAtomique(chemin, "\r\n"));
    ASSERT_FALSE(PreparerTexteRelanceCotisations(ctx()));
    ASSERT_FALSE(lireFichierEntier(chemin, octets));
    EXPECT_EQ(octets, "\r\n");
}
