// Payments of invoices and deposits on orders: what one validation writes
// (payment record, paid amount, customer balance, entry and balances), the
// modification in place, and the refusals.
#include "support/dossier_ventes.h"

#include "common/dates.h"
#include "ledger/comptes.h"
#include "ledger/soldes.h"
#include "ledger/soldes_exercice.h"
#include "receivables/recouvrements.h"
#include "storage/contexte.h"
#include "storage/passage.h"
#include "storage/controle_enregistrements.h"
#include "storage/registre.h"

#include <cstring>
#include <limits>

namespace fs = std::filesystem;

namespace {

// Validates payments of invoices and deposits on orders in an example dossier, then reads the
// files back to check what was written. The fixture writes invoice 12; its helpers fill in a typed
// payment, validate it as new, or open an existing one and validate over it, handing on the state
// found at opening. Tests find the entry just written through the counters of the context, so
// those are read right after the payment. Balances kept along the way are compared with a full
// rebuild. The refusal tests check that counters and paid amounts have not moved, and the last one
// damages files byte by byte.
std::vector<double> soldes(const Contexte& ctx, int fichier)
{
    std::string octets;
    const FichierDonnees& f = ctx.fichier(fichier);
    EXPECT_FALSE(f.lireBloc(1, NombreEnregistrementsDe(f), octets));
    std::vector<double> v(octets.size() / 8);
    for (std::size_t i = 0; i < v.size(); ++i) std::memcpy(&v[i], octets.data() + 8 * i, 8);
    return v;
}

template <class T>
T lu(const std::string& octets, std::size_t offset)
{
    T v{};
    // The copy avoids an unaligned read: the record is packed, with doubles at offsets such as 36.
    // The caller must make sure that the offset and the size of T stay within the string.
    std::memcpy(&v, octets.data() + offset, sizeof v);
    return v;
}

// A line as "account D|C amount".
std::string texteLigne(const Contexte& ctx, const Enr_LigneEcriture& l)
{
    char montant[32];
    // A line carries its amount on one side. With a zero debit the credit is shown, so an empty
    // line would read "C 0.00".
    std::snprintf(montant, sizeof montant, "%.2f", l.Debit != 0 ? l.Debit : l.Credit);
    return std::to_string(NumeroCompteG(ctx, l.CompteG)) + (l.Debit != 0 ? " D " : " C ") + montant;
}

} // namespace

class Recouvrements : public DossierVentes {
protected:
    void SetUp() override
    {
        // The base class goes first: the context and the customer used by the next call come from
        // it.
        DossierVentes::SetUp();
        ecrirePiece(Fic_Factures, 12, m_client, 100.0);
    }

    SaisieReglement saisie(const std::string& recu, const std::string& compteEcart, const std::string& du = "100,00")
    {
        SaisieReglement s;
        s.date = "20/03/05";
        s.modeReglement = "Chèque";
        s.journal = "BQ";
        // The order is settled account, bank, account of the difference. Giving the settled
        // account again as the third leaves the difference on the customer, and the entry then has
        // two lines in place of three.
        s.comptes = {"411", "512", compteEcart};
        s.secteurs = {"PR", "PR", "PR"};
        s.du = du;
        s.recu = recu;
        return s;
    }
    // Validates a new payment of `facture`; returns its number.
    int16_t payer(const SaisieReglement& s, int16_t facture = 12, GenreReglement genre = GenreReglement::Facture)
    {
        ReglementEnCours e;
        e.nouveau = true;
        // The number is asked for beforehand, as for a typed payment, but the value returned to
        // the test is the one validation reports.
        e.numero = NumeroNouveauReglement(ctx(), genre);
        e.numeroPiece = facture;
        ReglementValide v;
        const auto refus = ValiderReglement(ctx(), genre, s, e, v);
        EXPECT_FALSE(refus) << (refus && !refus->messages.empty() ? refus->messages[0].message : 0);
        return v.numero;
    }
    // Opens payment n for modification and validates `s` over it.
    void modifier(int16_t n, const SaisieReglement& s, GenreReglement genre = GenreReglement::Facture)
    {
        std::optional<ReglementOuvert> o;
        ASSERT_FALSE(OuvrirReglement(ctx(), genre, std::to_string(n), o));
        ASSERT_TRUE(o && o->modifiable);
        // What the opening found is carried over: the old paid amount lets validation take the
        // first payment out before adding the new one, and the entry with its header lets it
        // rewrite the same entry. nouveau keeps its default, and validation must report the
        // payment as not new.
        ReglementEnCours e;
        e.numero = n;
        e.numeroPiece = o->enr.NumeroPiece;
        e.ancienRegle = o->ancienRegle;
        e.ecriture = o->ecriture;
        e.entete = o->entete;
        ReglementValide v;
        ASSERT_FALSE(ValiderReglement(ctx(), genre, s, e, v));
        EXPECT_FALSE(v.nouveau);
        EXPECT_EQ(v.ecriture, o->ecriture);
    }
    Enr_Ecriture entete(int32_t e)
    {
        Enr_Ecriture h;
        EXPECT_FALSE(ctx().fichier(Fic_Ecritures).lire(e, h));
        return h;
    }
    std::vector<std::string> lignes(int32_t e)
    {
        const Enr_Ecriture h = entete(e);
        std::vector<std::string> v;
        // Both ends belong to the entry, and its lines have consecutive record numbers.
        for (int32_t l = h.PremiereLigne; l <= h.DerniereLigne; ++l) {
            Enr_LigneEcriture ligne;
            EXPECT_FALSE(ctx().fichier(Fic_LignesEcritures).lire(l, ligne));
            v.push_back(texteLigne(ctx(), ligne));
        }
        return v;
    }
    Enr_LigneEcriture ligne(int32_t l)
    {
        Enr_LigneEcriture x;
        EXPECT_FALSE(ctx().fichier(Fic_LignesEcritures).lire(l, x));
        return x;
    }
    // Returns the raw bytes of a payment record, so that tests can check offsets and padding
    // without going through the decoding of the record. It opens and closes the file itself.
    std::string octetsReglement(int fichier, int16_t n)
    {
        std::string o;
        EXPECT_FALSE(OuvrirFichier(ctx(), fichier));
        EXPECT_FALSE(ctx().fichier(fichier).lireOctets(n, o));
        FermerFichier(ctx(), fichier);
        return o;
    }
    void verifierSoldesReconstruits()
    {
        // The balances are copied before the rebuild, which replaces them. A payment that updated
        // a balance wrongly, or a modification that did not take its old amounts out, shows as a
        // difference.
        const std::vector<double> g = soldes(ctx(), Fic_SoldesGeneraux);
        const std::vector<double> a = soldes(ctx(), Fic_SoldesAnalytiques);
        ASSERT_FALSE(ReconstruireSoldes(ctx()));
        const std::vector<double> g2 = soldes(ctx(), Fic_SoldesGeneraux);
        const std::vector<double> a2 = soldes(ctx(), Fic_SoldesAnalytiques);
        ASSERT_EQ(g.size(), g2.size());
        // The tolerance is needed because sums made in another order can differ by a binary
        // residue.
        for (std::size_t i = 0; i < g.size(); ++i) ASSERT_NEAR(g[i], g2[i], 1e-6) << "général " << i + 1;
        for (std::size_t i = 0; i < a.size() && i < a2.size(); ++i) ASSERT_NEAR(a[i], a2[i], 1e-6) << "analytique " << i + 1;
    }
};

TEST_F(Recouvrements, UnManqueDeSoixanteCentimesVaEnChargeAvecSonCompteAnalytique)
{
    // 99.40 is received for 100.00 due, and the missing 0.60 goes to account 6588.
    SaisieReglement s = saisie("99,40", "6588");
    s.compteA = "ANI";
    const int32_t ecritures = ctx().NombreEcritures;
    ASSERT_EQ(payer(s), 1);

    // The record, byte for byte where it matters.
    const std::string o = octetsReglement(Fic_Recouvrements, 1);
    // The size is asserted first, as the reads by offset below rely on it.
    ASSERT_EQ(o.size(), 62u);
    EXPECT_EQ(o.substr(0, 8), "20/03/05");
    EXPECT_EQ(lu<int16_t>(o, 8), 12);
    // The payment mode fills 12 bytes in code page 1252: è is the single byte 0xE8, and six blanks
    // pad the rest.
    EXPECT_EQ(o.substr(10, 12), "Ch\xE8que      ");
    EXPECT_EQ(lu<int16_t>(o, 22), exemple::kBQ);
    EXPECT_EQ(lu<int16_t>(o, 24), exemple::kClients);
    EXPECT_EQ(lu<int16_t>(o, 26), exemple::kBanque);
    EXPECT_EQ(lu<int16_t>(o, 28), ventes::kEcartDebit);
    EXPECT_EQ(lu<int16_t>(o, 30), 1);
    // The three amounts are signed, with credits negative, and add up to zero: -100.00 + 99.40 +
    // 0.60.
    EXPECT_DOUBLE_EQ(lu<double>(o, 36), -100.0);
    EXPECT_DOUBLE_EQ(lu<double>(o, 44), 99.4);
    EXPECT_DOUBLE_EQ(lu<double>(o, 52), 0.6);
    EXPECT_EQ(lu<int16_t>(o, 60), 1);
    EXPECT_EQ(ctx().NombreRecouvrements, 1);

    const int32_t e = ecritures + 1;
    ASSERT_EQ(ctx().NombreEcritures, e);
    EXPECT_EQ(entete(e).Piece, "R1    ");
    EXPECT_EQ(entete(e).Libelle.substr(0, 23), "-ABC- Recouvrement F12 ");
    EXPECT_EQ(lignes(e), (std::vector<std::string>{"41100000 C 100.00", "51200000 D 99.40", "65880000 D 0.60"}));
    const Enr_Ecriture h = entete(e);
    EXPECT_EQ(ligne(h.PremiereLigne).Reference, "C00012  ");
    // The analytic account goes to the line of the difference, not to the customer's line.
    EXPECT_EQ(ligne(h.PremiereLigne).CompteA, 0);
    EXPECT_EQ(ligne(h.DerniereLigne).CompteA, 1);
    // The invoice counts as fully paid although 99.40 came in, since the difference has been
    // written off. The customer's balance moves by the same 100.00, as a credit.
    EXPECT_DOUBLE_EQ(lirePiece(Fic_Factures, 12).Regle, 100.0);
    EXPECT_DOUBLE_EQ(soldeClient(m_client), -100.0);
    verifierSoldesReconstruits();
}

TEST_F(Recouvrements, UnSurplusVaEnProduitEtLeRegleResteLeDu)
{
    // 100.80 against 100.00 due: the bank takes the whole sum, 0.80 goes to account 7588, and the
    // paid amount must not exceed what was owed.
    payer(saisie("100,80", "7588"));
    EXPECT_EQ(lignes(ctx().NombreEcritures),
              (std::vector<std::string>{"41100000 C 100.00", "51200000 D 100.80", "75880000 C 0.80"}));
    EXPECT_DOUBLE_EQ(lirePiece(Fic_Factures, 12).Regle, 100.0);
}

TEST_F(Recouvrements, LeCompteProposePourLEcartSuitLeMontantAuCentimePres)
{
    struct Cas { double ecart; const char* compte; };
    // The difference is due minus received. Up to 1.00 inclusive a shortfall proposes 6588 and a
    // surplus 7588; beyond that, or with no difference, the settled account comes back as it was
    // given. The last two cases are computed from binary amounts and must fall on the same side as
    // exact cents.
    for (const Cas c : {Cas{0.60, "65880000"}, Cas{1.00, "65880000"}, Cas{1.01, "411"}, Cas{0.0, "411"},
                        Cas{-0.80, "75880000"}, Cas{-1.00, "75880000"}, Cas{-1.01, "411"},
                        Cas{EcartReglement(1.57, 0.57), "65880000"}, Cas{EcartReglement(0.57, 0.56), "65880000"}}) {
        SCOPED_TRACE(c.ecart);
        std::optional<std::string> compte;
        ASSERT_FALSE(CompteEcartPropose(ctx(), PropositionEcart::Arrondis, c.ecart, "411", compte));
        EXPECT_EQ(compte, c.compte);
    }
    // Deposits: the settled account comes back only when nothing is left over.
    std::optional<std::string> depot;
    ASSERT_FALSE(CompteEcartPropose(ctx(), PropositionEcart::Aucune, 0.0, "4191", depot));
    EXPECT_EQ(depot, "4191");
    ASSERT_FALSE(CompteEcartPropose(ctx(), PropositionEcart::Aucune, 0.5, "4191", depot));
    EXPECT_FALSE(depot);
    // A cent computed from binary amounts is still a cent.
    EXPECT_TRUE(AuMoinsUnCentime(0.57 - 0.56));
    // The sign does not matter: a surplus of one cent counts like a shortfall of one cent.
    EXPECT_TRUE(AuMoinsUnCentime(-(1.0 - 0.99)));
    EXPECT_FALSE(AuMoinsUnCentime(0.004));
}

TEST_F(Recouvrements, UnReglementPartielLaisseLeResteDuEtSeModifieSurPlace)
{
    // The difference account is the settled account itself, so the missing 40.00 stays owed and
    // the entry carries 60.00 on both sides.
    ASSERT_EQ(payer(saisie("60,00", "411")), 1);
    const int32_t e = ctx().NombreEcritures;
    EXPECT_EQ(lignes(e), (std::vector<std::string>{"41100000 C 60.00", "51200000 D 60.00"}));
    EXPECT_DOUBLE_EQ(lirePiece(Fic_Factures, 12).Regle, 60.0);

    // Opened again, it shows what the invoice owes with it taken out.
    std::optional<ReglementOuvert> o;
    ASSERT_FALSE(OuvrirReglement(ctx(), GenreReglement::Facture, "1", o));
    ASSERT_TRUE(o);
    EXPECT_DOUBLE_EQ(o->ancienRegle, 60.0);
    EXPECT_DOUBLE_EQ(o->du, 100.0);
    const Enr_Ecriture avant = entete(e);
    const int32_t lignesAvant = ctx().NombreLignesEcritures;

    modifier(1, saisie("100,00", "411"));
    EXPECT_EQ(ctx().NombreEcritures, e);
    // The new entry also has two lines, so the old line records are overwritten and the file does
    // not grow.
    EXPECT_EQ(ctx().NombreLignesEcritures, lignesAvant);
    EXPECT_EQ(entete(e).PremiereLigne, avant.PremiereLigne);
    EXPECT_EQ(lignes(e), (std::vector<std::string>{"41100000 C 100.00", "51200000 D 100.00"}));
    EXPECT_DOUBLE_EQ(lirePiece(Fic_Factures, 12).Regle, 100.0);
    // The first 60.00 has been taken out before the 100.00 went in; otherwise the balance would be
    // -160.00.
    EXPECT_DOUBLE_EQ(soldeClient(m_client), -100.0);
    verifierSoldesReconstruits();
}

TEST_F(Recouvrements, UnModifieApresUnSecondReglementNeSurpayePas)
{
    payer(saisie("60,00", "411"));
    // The second payment is made against the 40.00 left by the first, which brings the paid amount
    // to 90.00.
    payer(saisie("30,00", "411", "40,00"));
    std::optional<ReglementOuvert> o;
    ASSERT_FALSE(OuvrirReglement(ctx(), GenreReglement::Facture, "1", o));
    ASSERT_TRUE(o);
    // 10.00 still owed plus the 60.00 of this payment; not the 100.00 it was made against.
    EXPECT_DOUBLE_EQ(o->du, 70.0);
    modifier(1, saisie("70,00", "411", "70,00"));
    // 90.00 paid, less the old 60.00, plus the new 70.00.
    EXPECT_DOUBLE_EQ(lirePiece(Fic_Factures, 12).Regle, 100.0);
}

TEST_F(Recouvrements, DeuxLignesPuisTroisSontAjouteesTroisPuisDeuxRestentEnPlace)
{
    payer(saisie("100,00", "411"));
    const int32_t e = ctx().NombreEcritures;
    const Enr_Ecriture deux = entete(e);

    // Two lines into three: the old ones blanked, three appended.
    SaisieReglement s = saisie("99,40", "6588");
    modifier(1, s);
    const Enr_Ecriture trois = entete(e);
    // The three new lines are the last records of the file, so the first of them is the count less
    // 2.
    EXPECT_EQ(trois.PremiereLigne, ctx().NombreLignesEcritures - 2);
    // A blanked line keeps its record but belongs to entry 0, which means no entry.
    EXPECT_EQ(ligne(deux.PremiereLigne).Ecriture, 0);
    EXPECT_EQ(ligne(deux.DerniereLigne).Ecriture, 0);

    // Three into two: the first two records reused, the third left blank.
    const int32_t total = ctx().NombreLignesEcritures;
    modifier(1, saisie("100,00", "411"));
    const Enr_Ecriture apres = entete(e);
    EXPECT_EQ(ctx().NombreLignesEcritures, total);
    // The entry keeps its start and gives up its last line, so the file neither grows nor shrinks.
    EXPECT_EQ(apres.PremiereLigne, trois.PremiereLigne);
    EXPECT_EQ(apres.DerniereLigne, trois.PremiereLigne + 1);
    EXPECT_EQ(ligne(trois.DerniereLigne).Ecriture, 0);
    EXPECT_EQ(lignes(e), (std::vector<std::string>{"41100000 C 100.00", "51200000 D 100.00"}));
    // The blank lines left behind must not weigh on the rebuilt balances.
    verifierSoldesReconstruits();
}

TEST_F(Recouvrements, LesRefusNEcriventRien)
{
    ctx().ExerciceCourant.DateValidation = "31/03/05";
    // The validation date is held twice, as text and as a comparison key, and the test sets the
    // two together.
    ctx().CleValidation = CleDate("31/03/05");
    const int32_t ecritures = ctx().NombreEcritures;
    ReglementEnCours e;
    e.nouveau = true;
    e.numero = 1;
    e.numeroPiece = 12;
    ReglementValide v;
    struct Cas {
        std::string date, journal, banque, secteur, ecart, analytique;
        std::vector<int> messages;
        ChampReglement champ;
        std::string recu = "100,00";
    };
    // Each case has one thing wrong, so the messages and the field to return to are known.
    // 31/02/05 is no date; 31/03/05 is the validation date itself, still closed, and 01/01/06 is
    // refused with the same two messages. The other cases use 01/04/05, the first open day. The
    // second amount, 1 followed by 308 zeros, still fits a double, so the limit itself has to stop
    // it.
    const Cas cas[] = {
        {"31/02/05", "BQ", "512", "PR", "411", "", {35}, ChampReglement::Date},
        {"31/03/05", "BQ", "512", "PR", "411", "", {202, 37}, ChampReglement::Date},
        {"01/01/06", "BQ", "512", "PR", "411", "", {202, 37}, ChampReglement::Date},
        {"01/04/05", "ZZ", "512", "PR", "411", "", {36}, ChampReglement::Journal},
        {"01/04/05", "BQ", "999", "PR", "411", "", {10}, ChampReglement::Compte1},
        {"01/04/05", "BQ", "512", "PR", "998", "", {10}, ChampReglement::Compte2},
        {"01/04/05", "BQ", "512", "XX", "411", "", {12}, ChampReglement::Secteur1},
        {"01/04/05", "BQ", "512", "PR", "411", "QQQ", {9}, ChampReglement::CompteA},
        // An amount past the largest is refused, never taken as 0.
        {"01/04/05", "BQ", "512", "PR", "411", "", {13}, ChampReglement::Montant, "1000000000"},
        {"01/04/05", "BQ", "512", "PR", "411", "", {13}, ChampReglement::Montant, "1" + std::string(308, '0')},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.date + " " + c.journal + " " + c.banque + " " + c.secteur + " " + c.ecart);
        SaisieReglement s = saisie(c.recu, c.ecart);
        s.date = c.date;
        s.journal = c.journal;
        s.comptes[1] = c.banque;
        s.secteurs[1] = c.secteur;
        s.compteA = c.analytique;
        const auto refus = ValiderReglement(ctx(), GenreReglement::Facture, s, e, v);
        ASSERT_TRUE(refus);
        // The whole list is compared, since a refused date gives two messages whose order matters.
        std::vector<int> numeros;
        for (const Erreur& m : refus->messages) numeros.push_back(m.message);
        EXPECT_EQ(numeros, c.messages);
        EXPECT_EQ(refus->champ, c.champ);
    }
    // The counters and the paid amount are those from before the loop: no refused case left an
    // entry, a payment or a change on the invoice.
    EXPECT_EQ(ctx().NombreEcritures, ecritures);
    EXPECT_EQ(ctx().NombreRecouvrements, 0);
    EXPECT_DOUBLE_EQ(lirePiece(Fic_Factures, 12).Regle, 0.0);

    // A full payment file takes no new payment.
    ctx().NombreRecouvrements = 32767;
    // The date is after the validation date, so that the full file is the one reason left to
    // refuse. 32767 is the largest number an int16_t can hold.
    SaisieReglement apres = saisie("100,00", "411");
    apres.date = "01/04/05";
    const auto plein = ValiderReglement(ctx(), GenreReglement::Facture, apres, e, v);
    ASSERT_TRUE(plein);
    EXPECT_EQ(plein->messages.at(0).message, kMsgFichierPlein);
}

TEST_F(Recouvrements, LOuvertureRefuseCeQuiNeSePeutPlusModifier)
{
    payer(saisie("100,00", "411"));
    const int32_t e = ctx().NombreEcritures;
    std::optional<ReglementOuvert> o;
    // Numbers.
    EXPECT_EQ(OuvrirReglement(ctx(), GenreReglement::Facture, "x", o)->message, kMsgNumeroNonNumerique);
    // There is one payment, so 2 is out of range, and the message carries the highest number that
    // can be opened.
    const auto horsBornes = OuvrirReglement(ctx(), GenreReglement::Facture, "2", o);
    EXPECT_EQ(horsBornes->message, kMsgNumeroRecouvrementHorsBornes);
    EXPECT_EQ(horsBornes->mots, std::vector<std::string>{"1"});
    EXPECT_FALSE(o);
    // An entry of a document in progress blocks the opening. It has to be ended again, or the
    // openings further down would meet the same refusal.
    DebuterSaisie(ctx(), kSaisieDocument);
    EXPECT_EQ(OuvrirReglement(ctx(), GenreReglement::Facture, "1", o)->message, 118);
    TerminerSaisie(ctx(), kSaisieDocument);

    // A lettered line: shown, not modifiable, the account and code named.
    Enr_LigneEcriture l = ligne(entete(e).PremiereLigne);
    l.Lettrage = "AB ";
    ASSERT_FALSE(ctx().fichier(Fic_LignesEcritures).ecrire(entete(e).PremiereLigne, l));
    const auto lettree = OuvrirReglement(ctx(), GenreReglement::Facture, "1", o);
    // A refusal and a loaded payment come back together here: the message says why, and the
    // payment can still be shown.
    ASSERT_TRUE(lettree && o);
    EXPECT_EQ(lettree->message, kDebutMessagesHP2 + kHp2LigneLettree);
    EXPECT_EQ(lettree->mots, (std::vector<std::string>{NumeroLibelleCompteG(ctx(), exemple::kClients), "AB"}));
    EXPECT_FALSE(o->modifiable);

    // Dated on the validation date: 80.
    ctx().CleValidation = CleDate("20/03/05");
    // The line is still lettered, yet this message comes first: the date is checked before the
    // lettering. A payment dated on the validation day is already closed.
    const auto valide = OuvrirReglement(ctx(), GenreReglement::Facture, "1", o);
    EXPECT_EQ(valide->message, kMsgReglementNonModifiable);
    EXPECT_TRUE(o);
}

TEST_F(Recouvrements, LEcritureDUnAutreDossierCommercialNEstPasPrise)
{
    // Another commercial dossier's "R1" comes first in the year.
    AjouterEcritureExemple(ctx(), "05/03/05", exemple::kBQ, "R1", "-XYZ- Recouvrement F3",
                           {LigneExemple(exemple::kBanque, 5, 0), LigneExemple(exemple::kClients, 0, 5)});
    // This payment is also numbered R1, so the document number alone would lead to the first
    // entry. The commercial code at the start of the label tells them apart.
    payer(saisie("100,00", "411"));
    std::optional<ReglementOuvert> o;
    ASSERT_FALSE(OuvrirReglement(ctx(), GenreReglement::Facture, "1", o));
    ASSERT_TRUE(o && o->modifiable);
    // The entry found must be the last one, made by the payment above, and not the earlier R1.
    EXPECT_EQ(o->ecriture, ctx().NombreEcritures);
}

TEST_F(Recouvrements, UnAcompteVaAuCompteDAcomptesEtLaCommandeFermeeEstRefusee)
{
    ecrirePiece(Fic_Commandes, 3, m_client, 500.0);
    std::optional<DocumentARegler> doc;
    ASSERT_FALSE(ChargerDocumentARegler(ctx(), GenreReglement::Commande, "3", doc));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->compteRegle, ventes::kAcomptes);
    EXPECT_DOUBLE_EQ(doc->reste, 500.0);

    SaisieReglement s = saisie("150,00", "4191", "500,00");
    // A deposit settles the deposits account in place of the customer's. The third account is the
    // same, so the 350.00 left over gives no line of its own.
    s.comptes[0] = "4191";
    ASSERT_EQ(payer(s, 3, GenreReglement::Commande), 1);
    const int32_t e = ctx().NombreEcritures;
    EXPECT_EQ(entete(e).Piece, "A1    ");
    // The label is padded with blanks to 45 characters: 27 of text and 18 blanks.
    EXPECT_EQ(entete(e).Libelle, std::string("-ABC- Acompte client C00012") + std::string(18, ' '));
    EXPECT_EQ(lignes(e), (std::vector<std::string>{"41910000 C 150.00", "51200000 D 150.00"}));
    EXPECT_DOUBLE_EQ(lirePiece(Fic_Commandes, 3).Regle, 150.0);
    EXPECT_DOUBLE_EQ(soldeClient(m_client), -150.0);
    EXPECT_EQ(ctx().NombreAcomptes, 1);

    // Transferred into invoice 27, or deleted: refused, and its deposits shown read-only.
    ecrirePiece(Fic_Commandes, 3, m_client, 500.0, 150.0, "15/03/05", "F27");
    // The due date field of an order also tells its state: F followed by an invoice number once
    // transferred, F0 once deleted.
    const auto transferee = ChargerDocumentARegler(ctx(), GenreReglement::Commande, "3", doc);
    ASSERT_TRUE(transferee);
    EXPECT_EQ(transferee->message, kDebutMessagesHP2 + kHp2CommandeTransferee);
    EXPECT_EQ(transferee->mots, (std::vector<std::string>{"3", "27"}));
    EXPECT_FALSE(doc);
    std::optional<ReglementOuvert> o;
    // The opening reports the refusal but still fills the deposit, which can then be read and not
    // changed.
    EXPECT_TRUE(OuvrirReglement(ctx(), GenreReglement::Commande, "1", o));
    ASSERT_TRUE(o);
    EXPECT_FALSE(o->modifiable);
    ecrirePiece(Fic_Commandes, 3, m_client, 500.0, 150.0, "15/03/05", "F0");
    EXPECT_EQ(ChargerDocumentARegler(ctx(), GenreReglement::Commande, "3", doc)->message,
              kDebutMessagesHP2 + kHp2CommandeSupprimee);
}

TEST_F(Recouvrements, UnNumeroDeDocumentInconnuNeChargeRien)
{
    std::optional<DocumentARegler> doc;
    // These texts give no message, just an empty result. 13 is the number right after the
    // fixture's invoice.
    for (const char* texte : {"", "abc", "0", "13", "-1"}) {
        SCOPED_TRACE(texte);
        EXPECT_FALSE(ChargerDocumentARegler(ctx(), GenreReglement::Facture, texte, doc));
        EXPECT_FALSE(doc);
    }
    ASSERT_FALSE(ChargerDocumentARegler(ctx(), GenreReglement::Facture, "12", doc));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->nomClient, "Facture\r\nM. DURAND\r\n75001 PARIS");
}

// A damaged deposit is named as such (its file, record and field), never read
// as a disk error of the order file it would lead to; a damaged order or
// customer that a payment leads to is named the same way.
TEST_F(Recouvrements, UnReglementEndommageEstNommeEtNonSuivi)
{
    ecrirePiece(Fic_Commandes, 3, m_client, 500.0);
    SaisieReglement s = saisie("150,00", "4191", "500,00");
    s.comptes[0] = "4191";
    ASSERT_EQ(payer(s, 3, GenreReglement::Commande), 1);
    const fs::path acomptes = CheminFichier(ctx(), Fic_Acomptes);
    const std::string sain = lireTexteBrut(acomptes);
    // The string is taken by value, so the intact copy stays usable for the next case. Replacing
    // as many bytes as are put in keeps the file size and the other offsets.
    const auto remplacer = [](std::string o, std::size_t offset, std::string octets) {
        return o.replace(offset, octets.size(), octets);
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::string nanOctets(8, '\0');
    std::memcpy(nanOctets.data(), &nan, 8);
    struct Cas { std::string octets; const char* champ; };
    // The first case spoils the whole record, and Date is the field named. Order 9 is beyond the
    // only order written, number 3, and 0 is no order at all. The last puts a NaN into the first
    // of the three amounts.
    const Cas cas[] = {
        {std::string(62, '\xFF'), "enregistrement 1, champ Date"},
        {remplacer(sain, 8, std::string("\x09\x00", 2)), "enregistrement 1, champ NumeroPiece"},
        {remplacer(sain, 8, std::string("\x00\x00", 2)), "enregistrement 1, champ NumeroPiece"},
        {remplacer(sain, 36, nanOctets), "enregistrement 1, champ Montants"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.champ);
        ecrireTexteBrut(acomptes, c.octets);
        std::optional<ReglementOuvert> o;
        const Resultat r = OuvrirReglement(ctx(), GenreReglement::Commande, "1", o);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2FichierEndommage) << r->detail;
        EXPECT_EQ(r->mots, (std::vector<std::string>{"ACOMP_70.ABC", c.champ}));
        EXPECT_FALSE(o);
    }
    // The deposit must be intact again, otherwise it would be refused before the order it leads to
    // is read.
    ecrireTexteBrut(acomptes, sain);

    // The order the deposit settles.
    const fs::path commandes = CheminFichier(ctx(), Fic_Commandes);
    const std::string commandesSaines = lireTexteBrut(commandes);
    // Order 3 begins after two records of 446 bytes, and its total lies at byte 233 of the record.
    ecrireTexteBrut(commandes, remplacer(commandesSaines, 2 * 446 + 233, nanOctets));
    std::optional<ReglementOuvert> o;
    const Resultat r = OuvrirReglement(ctx(), GenreReglement::Commande, "1", o);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mots, (std::vector<std::string>{"C203_CMD.ABC", "enregistrement 3, champ TotalTTC"}));
    EXPECT_FALSE(o);
    std::optional<DocumentARegler> doc;
    // Loading the order directly meets the same check as going through its deposit, and names the
    // same file.
    EXPECT_EQ(ChargerDocumentARegler(ctx(), GenreReglement::Commande, "3", doc)->mots.at(0), "C203_CMD.ABC");
    EXPECT_FALSE(doc);
    ecrireTexteBrut(commandes, commandesSaines);

    // The customer whose balance the payment changes: its balance is not summed.
    const fs::path clients = CheminFichier(ctx(), Fic_Clients);
    // The customer is the first record, so the offset of the balance, 193, is also its place in
    // the file. A NaN added to a payment would stay NaN for good.
    ecrireTexteBrut(clients, remplacer(lireTexteBrut(clients), 193, nanOctets));
    ReglementEnCours e;
    e.nouveau = true;
    e.numeroPiece = 12;
    ReglementValide v;
    const auto refus = ValiderReglement(ctx(), GenreReglement::Facture, saisie("100,00", "411"), e, v);
    ASSERT_TRUE(refus);
    ASSERT_EQ(refus->messages.size(), 1u);
    EXPECT_EQ(refus->messages[0].mots, (std::vector<std::string>{"CLIEN_55.ABC", "enregistrement 1, champ Solde"}));
    // The refusal comes before the payment is recorded; the deposit made earlier is counted in
    // NombreAcomptes and not here.
    EXPECT_EQ(ctx().NombreRecouvrements, 0);
}
