// Supplier payments: the open lines offered, the two-line entry, the one
// lettering code, and what a refusal or a failure leaves on disk.
#include "tools/paiements_achats.h"

#include "common/dates.h"
#include "common/texte.h"
#include "ledger/controle_exercice.h"
#include "ledger/index_ecritures.h"
#include "ledger/lecture_annee.h"
#include "storage/contexte.h"
#include "storage/registre.h"
#include "support/dossier_exemple.h"
#include "support/epreuve_operation.h"
#include "support/exercices_exemple.h"
#include "tools/achats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace exemple;
namespace fs = std::filesystem;

namespace {

// Maps the path of each regular file under the folder, subfolders included, to its exact bytes, so
// two snapshots are equal only if the same files hold the same contents. Binary mode keeps line
// endings untouched. Folders are skipped, so an empty one does not show in a snapshot.
std::map<std::string, std::string> contenuDossier(const fs::path& dossier)
{
    std::map<std::string, std::string> contenu;
    for (const auto& f : fs::recursive_directory_iterator(dossier)) {
        if (!f.is_regular_file()) continue;
        std::ifstream in(f.path(), std::ios::binary);
        std::ostringstream o;
        o << in.rdbuf();
        contenu[f.path().string()] = o.str();
    }
    return contenu;
}

} // namespace

// Supplier MARTIN (account 401, sector PR): an invoice of 80.00 in year 1;
// in year 2 an invoice of 120.00 and a credit note of 50.00, plus lines that
// are not to be offered (other sector, other reference, lettered, opening entry).
class PaiementsAchats : public DossierExemple {
protected:
    void SetUp() override
    {
        DossierExemple::SetUp();
        // A result that tests true is a refusal, so success is asserted with ASSERT_FALSE here and
        // in the tests below.
        ASSERT_FALSE(LireConfigurationAchats(ctx(), m_config));
        Enr_Fournisseur f;
        f.Code = "MARTIN";
        f.Nom = "Papeterie Martin";
        f.Comptes[0] = kFournisseurs;
        f.Secteurs[0] = 1;
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Fournisseurs));
        // Record 1 is the number that lignes() reads back and that saisie() puts in the payment.
        ASSERT_FALSE(ctx().fichier(Fic_Fournisseurs).ecrire(1, f));
        FermerFichier(ctx(), Fic_Fournisseurs);

        // This has to come before year 2 is created, because entries go into the year that is
        // loaded at the time.
        AjouterEcritureExemple(ctx(), "10/11/05", kHA, "HA7", "Ancienne facture",
                               {LigneExemple(kAchats, 80, 0), LigneReference(kFournisseurs, 0, 80, "MARTIN")});
        // Year 2 has its opening entry, so it carries nothing forward.
        CreerExerciceExemple(ctx(), 2, "01/01/06", "31/12/06", "1");
        // The 10.00 has the right account, supplier and sector, so only its place in the opening
        // entry keeps it off the list.
        AjouterEcriturePeriode(ctx(), "01/01/06", 0, "AN",
                               {LigneReference(kFournisseurs, 0, 10, "MARTIN"), LigneExemple(kResultat, 10, 0)});
        AjouterEcritureExemple(ctx(), "15/03/06", kHA, "HA1", "Fournitures",
                               {LigneExemple(kAchats, 120, 0), LigneReference(kFournisseurs, 0, 120, "MARTIN")});
        // The supplier is debited here, and the list shows such a line as a negative amount,
        // -50.00.
        AjouterEcritureExemple(ctx(), "20/03/06", kHA, "HA2", "Avoir",
                               {LigneReference(kFournisseurs, 50, 0, "MARTIN"), LigneExemple(kAchats, 0, 50)});
        // Besides being a line to leave out, this puts code A in use on the account, so the code
        // proposed for a payment has to be another one.
        Enr_LigneEcriture lettree = LigneReference(kFournisseurs, 0, 30, "MARTIN");
        lettree.Lettrage = "A  ";
        // Each credit misses the list for one reason: 20.00 is in sector 2, 40.00 belongs to
        // DUPONT and 30.00 is already lettered. Together they balance the 90.00 debit.
        AjouterEcritureExemple(ctx(), "21/03/06", kHA, "HA3", "Autres",
                               {LigneExemple(kAchats, 90, 0), LigneReference(kFournisseurs, 0, 20, "MARTIN", 2),
                                LigneReference(kFournisseurs, 0, 40, "DUPONT"), lettree});
    }

    // Reads the supplier and its open lines again at each call, so a test sees what the last
    // payment left. With anterieur true, the lines of the previous year are added. EXPECT is used
    // because the ASSERT macros cannot return from a function that has a value to return.
    LignesFournisseur lignes(bool anterieur)
    {
        Enr_Fournisseur f;
        EXPECT_FALSE(LireFournisseur(ctx(), 1, f));
        LignesFournisseur l;
        EXPECT_FALSE(ChargerLignesFournisseur(ctx(), f, anterieur, l));
        return l;
    }
    static void selectionner(LignesFournisseur& l, std::initializer_list<double> montants)
    {
        // Sets the flag on each line, so a new call replaces the earlier choice and an empty list
        // clears it. Amounts are compared exactly, and two lines of the same amount would both be
        // chosen.
        for (LigneFournisseur& x : l.lignes)
            x.selectionne = std::find(montants.begin(), montants.end(), x.montant) != montants.end();
    }
    // Builds a valid payment dated in year 2. The piece is proposed from the selection as it
    // stands now, so selectionner() has to be called first.
    SaisiePaiementAchat saisie(const LignesFournisseur& l, int16_t mode = 0)
    {
        SaisiePaiementAchat s;
        s.fournisseur = 1;
        s.code = "MARTIN";
        s.date = "30/03/06";
        s.mode = mode;
        s.piece = PiecePaiementProposee(ctx(), m_config, l, mode);
        return s;
    }
    Enr_Ecriture derniere(std::vector<Enr_LigneEcriture>& lignes)
    {
        LectureAnnee a;
        EXPECT_FALSE(a.lire(ctx()));
        // Entries are numbered from 1, so the count is also the number of the last entry. Its
        // first and last line numbers are both inclusive.
        const Enr_Ecriture e = a.ecriture(ctx().NombreEcritures);
        lignes.clear();
        for (int32_t n = e.PremiereLigne; n <= e.DerniereLigne; ++n) lignes.push_back(a.ligne(n));
        return e;
    }

    // Loaded in SetUp and passed to each payment. The tests also take the expected journal and
    // account from it rather than writing them out.
    Enr_ConfigAchats m_config;
};

TEST_F(PaiementsAchats, OffersTheOpenLinesOfTheSupplierAndProposesAPiece)
{
    LignesFournisseur l = lignes(true);
    ASSERT_EQ(l.lignes.size(), 3u);
    // A negative number marks a line of the previous year; its absolute value is the line's number
    // there.
    EXPECT_LT(l.lignes[0].ligne, 0);
    EXPECT_DOUBLE_EQ(l.lignes[0].montant, 80.0);
    EXPECT_EQ(l.lignes[0].piece, "HA7");
    EXPECT_DOUBLE_EQ(l.lignes[1].montant, 120.0);
    EXPECT_EQ(l.lignes[1].date, "15/03/06");
    EXPECT_EQ(l.lignes[1].piece, "HA1");
    EXPECT_DOUBLE_EQ(l.lignes[2].montant, -50.0);
    // 80.00 + 120.00 - 50.00, before any selection has been changed.
    EXPECT_DOUBLE_EQ(TotalPaiement(l), 150.0);
    EXPECT_FALSE(l.codeLettrage.empty());
    EXPECT_NE(l.codeLettrage, "A");   // in use on the account

    // Several lines give the next piece of the bank journal, a single line gives its own piece,
    // and no line gives an empty one.
    EXPECT_EQ(PiecePaiementProposee(ctx(), m_config, l, 0), "BQ1");
    selectionner(l, {120.0});
    EXPECT_EQ(PiecePaiementProposee(ctx(), m_config, l, 0), "HA1");
    selectionner(l, {});
    EXPECT_EQ(PiecePaiementProposee(ctx(), m_config, l, 0), "");

    // Without the previous year only 120.00 and -50.00 remain.
    EXPECT_EQ(lignes(false).lignes.size(), 2u);
    // In year 1 there is no previous year to read.
    ChargerExerciceExemple(ctx(), 1);
    EXPECT_EQ(lignes(true).lignes.size(), 1u);
}

TEST_F(PaiementsAchats, OnlyTheExactCodeIsOfferedWhateverItsCharacters)
{
    // A reference that merely starts with the code is another supplier's; a
    // code with an accented letter is found as stored (cp1252); the lines
    // come in date order whatever order the entries were keyed in.
    Enr_Fournisseur cremier;
    cremier.Code = "CRÉMIER";
    // Same account and sector as MARTIN, so only the reference can tell the two suppliers apart.
    cremier.Comptes[0] = kFournisseurs;
    cremier.Secteurs[0] = 1;
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Fournisseurs));
    ASSERT_FALSE(ctx().fichier(Fic_Fournisseurs).ecrire(2, cremier));
    FermerFichier(ctx(), Fic_Fournisseurs);
    // MARTINEZ and CRÉMIERE fill all eight characters of the reference and begin with a shorter
    // supplier code, so a comparison on the prefix alone would wrongly take them.
    AjouterEcritureExemple(ctx(), "25/03/06", kHA, "HA4", "Lait",
                           {LigneExemple(kAchats, 77, 0), LigneReference(kFournisseurs, 0, 12, "MARTINEZ"),
                            LigneReference(kFournisseurs, 0, 65, "CRÉMIER"),
                            LigneReference(kFournisseurs, 0, 5, "CRÉMIERE")});
    // Keyed later, dated earlier: listed first.
    AjouterEcritureExemple(ctx(), "05/03/06", kHA, "HA5", "Beurre",
                           {LigneExemple(kAchats, 30, 0), LigneReference(kFournisseurs, 0, 30, "CRÉMIER")});
    int16_t faire = 1;
    ASSERT_FALSE(IndexerEcritures(ctx(), faire, kModeReconstruire));

    const LignesFournisseur martin = lignes(false);
    ASSERT_EQ(martin.lignes.size(), 2u);
    // 120.00 - 50.00; the 12.00 of MARTINEZ would make it 82.00.
    EXPECT_DOUBLE_EQ(TotalPaiement(martin), 70.0);

    LignesFournisseur l;
    ASSERT_FALSE(ChargerLignesFournisseur(ctx(), cremier, false, l));
    ASSERT_EQ(l.lignes.size(), 2u);
    EXPECT_EQ(l.lignes[0].piece, "HA5");
    EXPECT_EQ(l.lignes[0].date, "05/03/06");
    EXPECT_DOUBLE_EQ(l.lignes[1].montant, 65.0);
    EXPECT_EQ(l.lignes[1].piece, "HA4");
    EXPECT_EQ(l.codeLettrage, martin.codeLettrage);   // the same account, the same codes in use
}

TEST_F(PaiementsAchats, PaymentDebitsTheSupplierAndLettersItWithTheInvoice)
{
    struct Cas { const char* nom; double montant; bool debitFournisseur; };
    const Cas cas[] = {{"invoice of 120.00", 120.0, true}, {"credit note dominates", -50.0, false}};
    // The cases run one after the other on the same files: the second starts with the invoice
    // already settled and only the credit note left to choose.
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        LignesFournisseur l = lignes(false);
        selectionner(l, {c.montant});
        SaisiePaiementAchat s = saisie(l, 2);
        s.refExterne = "VIR55";
        const std::string code = l.codeLettrage;
        PaiementEnregistre fait;
        ASSERT_FALSE(EnregistrerPaiementAchat(ctx(), m_config, s, l, fait));
        ASSERT_TRUE(fait.ecriture);
        // Counts the settled lines chosen from the list, not the supplier line of the new entry,
        // which is lettered too.
        EXPECT_EQ(fait.lignesLettrees, 1);

        std::vector<Enr_LigneEcriture> x;
        const Enr_Ecriture e = derniere(x);
        EXPECT_EQ(droiteSansBlancs(e.Libelle), "Règlement à Papeterie Martin");
        EXPECT_EQ(e.Journal, m_config.ModesReglement[2].Journal);
        ASSERT_EQ(x.size(), 2u);
        EXPECT_EQ(x[0].CompteG, kFournisseurs);
        // The reference is stored padded with blanks to eight characters.
        EXPECT_EQ(x[0].Reference, "MARTIN  ");
        EXPECT_EQ(droiteSansBlancs(x[0].Lettrage), code);
        EXPECT_EQ(x[1].CompteG, m_config.ModesReglement[2].Compte);
        EXPECT_EQ(x[1].Reference, "VIR55   ");
        // Only the supplier line carries the code; the line on the payment account stays open.
        EXPECT_TRUE(droiteSansBlancs(x[1].Lettrage).empty());
        // The sign of the total picks the side and the amount is written positive: 120.00 debits
        // the supplier, while -50.00 credits it with 50.00.
        const double m = std::abs(c.montant);
        EXPECT_DOUBLE_EQ(c.debitFournisseur ? x[0].Debit : x[0].Credit, m);
        EXPECT_DOUBLE_EQ(c.debitFournisseur ? x[1].Credit : x[1].Debit, m);

        LectureAnnee a;
        ASSERT_FALSE(a.lire(ctx()));
        // The line number noted before the payment still finds the settled line, now carrying the
        // same code as the payment.
        EXPECT_EQ(droiteSansBlancs(a.ligne(l.lignes[0].montant == c.montant ? l.lignes[0].ligne : l.lignes[1].ligne).Lettrage),
                  code);
        EXPECT_TRUE(SoldesEgauxReconstruction(ctx()));
        Enr_Fournisseur f;
        ASSERT_FALSE(LireFournisseur(ctx(), 1, f));
        // The mode of this payment is kept on the supplier's record.
        EXPECT_EQ(f.ModeReglement, 2);
        // The settled line has left the list; the next code differs.
        const LignesFournisseur apres = lignes(false);
        for (const LigneFournisseur& y : apres.lignes) EXPECT_NE(y.montant, c.montant);
        EXPECT_NE(apres.codeLettrage, code);
    }
}

TEST_F(PaiementsAchats, SelectionThatCancelsOutIsLetteredWithoutAnEntry)
{
    AjouterEcritureExemple(ctx(), "22/03/06", kHA, "HA4", "Avoir total",
                           {LigneReference(kFournisseurs, 120.004, 0, "MARTIN"), LigneExemple(kAchats, 0, 120.004)});
    LignesFournisseur l = lignes(false);
    selectionner(l, {120.0, -120.0});   // the invoice and the credit note of 120.00 (120.004 to the cent)
    // Makes sure both amounts were matched. Had the credit note been listed as -120.004, the exact
    // comparison would have chosen the invoice alone.
    ASSERT_EQ(std::count_if(l.lignes.begin(), l.lignes.end(), [](auto& x) { return x.selectionne; }), 2);
    const int16_t avant = ctx().NombreEcritures;
    PaiementEnregistre fait;
    ASSERT_FALSE(EnregistrerPaiementAchat(ctx(), m_config, saisie(l), l, fait));
    EXPECT_FALSE(fait.ecriture);
    EXPECT_EQ(ctx().NombreEcritures, avant);
    EXPECT_EQ(fait.lignesLettrees, 2);
    // Of 120.00, -50.00 and -120.00, only the -50.00 is still open.
    EXPECT_EQ(lignes(false).lignes.size(), 1u);
    EXPECT_TRUE(SoldesEgauxReconstruction(ctx()));
}

TEST_F(PaiementsAchats, PreviousYearLineIsLetteredInItsOwnFilesAndTheLoadedYearKept)
{
    LignesFournisseur l = lignes(true);
    selectionner(l, {80.0, 120.0});
    const std::string code = l.codeLettrage;
    SaisiePaiementAchat s = saisie(l);
    EXPECT_EQ(s.piece, "BQ1");
    PaiementEnregistre fait;
    ASSERT_FALSE(EnregistrerPaiementAchat(ctx(), m_config, s, l, fait));
    EXPECT_EQ(ctx().NumeroExercice, 2);
    EXPECT_EQ(ctx().TableJournaux[kBQ].DernierePiece, 1);   // the piece advanced the counter
    std::vector<Enr_LigneEcriture> x;
    derniere(x);
    // One debit covers both invoices, 80.00 + 120.00.
    EXPECT_DOUBLE_EQ(x.at(0).Debit, 200.0);
    LectureAnnee anterieure;
    ASSERT_FALSE(anterieure.lireExercice(ctx(), 1));
    // The sign is turned back to get the line's number within year 1, which is read here while
    // year 2 stays loaded.
    EXPECT_EQ(droiteSansBlancs(anterieure.ligne(-l.lignes[0].ligne).Lettrage), code);
    EXPECT_TRUE(SoldesEgauxReconstruction(ctx()));
    // The balances are checked for the loaded year, so year 1 is loaded for its check and year 2
    // put back before the next payment.
    ChargerExerciceExemple(ctx(), 1);
    EXPECT_TRUE(SoldesEgauxReconstruction(ctx()));
    ChargerExerciceExemple(ctx(), 2);

    // The previous year cannot be loaded (a folder in its lines file's
    // place): refused as its opening refuses it, before the entry is
    // written, and the current year still loaded.
    const fs::path lignesAnterieures = CheminFichierExercice(ctx(), Fic_LignesEcritures, 1);
    // Loaded while year 1 can still be read. The 80.00 and 120.00 are lettered by now, which
    // leaves the credit note.
    LignesFournisseur l2 = lignes(true);
    ASSERT_EQ(l2.lignes.size(), 1u);
    // A line added by hand: its negative number sends the payment to year 1, and its zero amount
    // leaves the total alone.
    l2.lignes.push_back({-1, "10/11/05", "", "", 0.0, true});
    // The file has to go first, since a folder cannot be created under a name already taken.
    fs::remove(lignesAnterieures);
    fs::create_directory(lignesAnterieures);
    const int16_t ecritures = ctx().NombreEcritures;
    // Taken after the swap, so the comparison below shows only what the payment itself changes.
    const auto avant = contenuDossier(ctx().CheminDossier);
    const Resultat refus = EnregistrerPaiementAchat(ctx(), m_config, saisie(l2), l2, fait);
    ASSERT_TRUE(refus);
    EXPECT_EQ(refus->mots, ControlerOuvertureExercice(ctx(), 1).value().mots);
    EXPECT_EQ(refus->mots.at(0), lignesAnterieures.filename().string());
    EXPECT_EQ(ctx().NumeroExercice, 2);
    EXPECT_EQ(ctx().CleDebutExercice, CleDate("01/01/06"));
    EXPECT_EQ(ctx().NombreEcritures, ecritures);
    EXPECT_TRUE(contenuDossier(ctx().CheminDossier) == avant);
    EXPECT_TRUE(SoldesEgauxReconstruction(ctx()));
}

// Stopped after each of its writes, or met by a failure of the disk at each
// of its calls, a payment that letters lines of both years comes back whole
// or not at all, said as it is: paying again after a failure pays once, and
// the balances of both years agree with their lines.
TEST_F(PaiementsAchats, StoppedOrFailedAPaymentIsWholeOrAbsent)
{
    // The lines and the payment are prepared once, so each run of the operation starts from the
    // same input.
    LignesFournisseur l = lignes(true);
    selectionner(l, {80.0, 120.0});
    const SaisiePaiementAchat s = saisie(l);
    // The first function is the operation, the second reloads the folder on year 2, and the third
    // checks the balances of both years, leaving year 1 loaded. They work on the context they are
    // given, not on ctx().
    const BilanEpreuve bilan = EprouverOperation(
        ctx(),
        {[&](Contexte& c) {
             PaiementEnregistre fait;
             return EnregistrerPaiementAchat(c, m_config, s, l, fait);
         },
         [](Contexte& c) { ChargerDossierExemple(c, 2); },
         [](Contexte& c) {
             EXPECT_TRUE(SoldesEgauxReconstruction(c));
             ChargerExerciceExemple(c, 1);
             EXPECT_TRUE(SoldesEgauxReconstruction(c));
         }});
    // A floor on the count, so that the trial cannot pass on an operation that hardly wrote
    // anything.
    EXPECT_GT(bilan.ecritures, 5);
}

TEST_F(PaiementsAchats, RefusalsAndAFailedEntryLeaveTheFilesByteIdentical)
{
    // The validated period includes this day: a payment dated 31/01/06 is refused below, while the
    // 30/03/06 of saisie() is well after it.
    ctx().CleValidation = CleDate("31/01/06");
    // Each case spoils one field of an otherwise valid payment and names the message number and
    // the field that the refusal must report.
    struct Cas { const char* nom; void (*modifier)(SaisiePaiementAchat&, Contexte&); int message; ChampPaiement champ; };
    using C = ChampPaiement;
    const Cas cas[] = {
        {"no supplier", [](SaisiePaiementAchat& s, Contexte&) { s.fournisseur = 0; }, 135, C::Fournisseur},
        {"not a date", [](SaisiePaiementAchat& s, Contexte&) { s.date = "30/02/06"; }, 35, C::Date},
        {"previous year", [](SaisiePaiementAchat& s, Contexte&) { s.date = "31/12/05"; }, 37, C::Date},
        {"validated period", [](SaisiePaiementAchat& s, Contexte&) { s.date = "31/01/06"; }, 37, C::Date},
        {"generated piece", [](SaisiePaiementAchat& s, Contexte&) { s.piece = "F1"; }, 79, C::Piece},
    };
    LignesFournisseur l = lignes(true);
    // One snapshot serves all the cases, so anything a refusal left behind would also show in
    // those that follow.
    const auto avant = contenuDossier(ctx().CheminDossier);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        SaisiePaiementAchat s = saisie(l);
        c.modifier(s, ctx());
        PaiementEnregistre fait;
        ChampPaiement champ{};
        const Resultat r = EnregistrerPaiementAchat(ctx(), m_config, s, l, fait, &champ);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, c.message);
        EXPECT_EQ(champ, c.champ);
        EXPECT_TRUE(contenuDossier(ctx().CheminDossier) == avant);
    }
    // An entry the year has no room for is refused before anything is
    // written, and then nothing is lettered either.
    const int16_t lignesAnnee = ctx().NombreLignesEcritures;
    // The largest value an int16_t can hold, so the two lines of the payment cannot be added to
    // the count. Only the count in memory is changed, and it is put back afterwards.
    ctx().NombreLignesEcritures = 32767;
    PaiementEnregistre fait;
    EXPECT_TRUE(EnregistrerPaiementAchat(ctx(), m_config, saisie(l), l, fait));
    ctx().NombreLignesEcritures = lignesAnnee;
    EXPECT_FALSE(fait.ecriture);
    EXPECT_TRUE(contenuDossier(ctx().CheminDossier) == avant);
}
