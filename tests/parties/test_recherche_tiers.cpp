/*
 * Checks the search for third parties by text and the history of one third party's gifts and sales
 * papers. The tests built on DossierTiers store records through the folder's own files, then ask
 * RechercherTiers, HistoriqueDons or HistoriqueVentes for the answer. The FiltreTiers tests need
 * no folder: they join records made by ecrire into one block of memory and hand it to FiltrerTiers
 * with a parsed extract. The last test has no expected lists, and compares two runs of that filter
 * with each other instead.
 */
#include "support/dossier_tiers.h"

#include "parties/clients.h"
#include "parties/recherche_tiers.h"
#include "common/cp1252.h"
#include "common/motif_mots.h"
#include "storage/registre.h"

#include <random>

namespace {

// Keeps the order of the lines found, so a test that compares the result with a list checks the
// order of the records as well as which ones were kept.
std::vector<std::string> codes(const std::vector<LigneTiers>& lignes)
{
    std::vector<std::string> c;
    for (const LigneTiers& l : lignes) c.push_back(l.code);
    return c;
}

} // namespace

class RechercheTiers : public DossierTiers {
protected:
    std::vector<std::string> chercher(const std::string& extrait, bool avecHorsListes = false)
    {
        std::vector<LigneTiers> lignes;
        // The call gives a false value on success. EXPECT is needed here because the ASSERT macros
        // of GoogleTest return without a value, which a method returning a vector cannot do.
        EXPECT_FALSE(RechercherTiers(ctx(), extrait, avecHorsListes, lignes));
        return codes(lignes);
    }
};

TEST_F(RechercheTiers, LesMotsSeSuiventDansLOrdreAtraversLesChamps)
{
    ajouterClient("M1", "DUPONT Hélène", "75012 PARIS");
    ajouterClient("M2", "PARIS Louis", "44000 DUPONTVILLE");
    // M3 carries the flag that keeps it out of ordinary searches: the blank extract below finds M1
    // and M2, and M3 joins them only when the second argument is true.
    ajouterClient("M3", "MARTIN", "NANTES", true);
    // Both records hold both words, so only the order tells them apart: M1 has its name before
    // PARIS, while M2 has PARIS in the name and DUPONT in the address after it.
    EXPECT_EQ(chercher("dupont paris"), (std::vector<std::string>{"M1"}));
    EXPECT_EQ(chercher("paris dupont"), (std::vector<std::string>{"M2"}));
    EXPECT_EQ(chercher("HELENE"), (std::vector<std::string>{"M1"}));
    EXPECT_EQ(chercher("  "), (std::vector<std::string>{"M1", "M2"}));
    EXPECT_EQ(chercher("", true), (std::vector<std::string>{"M1", "M2", "M3"}));
    // Traced on M1: D?PONT takes DUPONT, [A-M] takes the H of Hélène, and 75### takes 75012. M2
    // also has DUPONT, in DUPONTVILLE, but nothing after it fits 75###.
    EXPECT_EQ(chercher("D?PONT [A-M] 75###"), (std::vector<std::string>{"M1"}));
    EXPECT_EQ(chercher("M2"), (std::vector<std::string>{"M2"}));   // the code is searched too
}

// The scan looks for one character of the extract in the raw records before
// it builds any record's text: a record must be found whatever the case or
// accent of that character and wherever the field lies, and a run that only
// meets across two fields or in a field that is not searched must not count.
TEST(FiltreTiers, LeBalayageBrutNePerdNiNInventeAucuneFiche)
{
    auto fiche = [](const char* code, auto remplir) {
        Enr_Client c;
        c.Code = code;
        remplir(c);
        return ecrire(c);
    };
    std::string bloc;
    bloc += fiche("DUP1", [](Enr_Client&) {});                                       // at the record's start
    bloc += fiche("A", [](Enr_Client& c) { c.Nom = "dupont"; });                     // lower case
    bloc += fiche("B", [](Enr_Client& c) { c.Adresse3Livraison = "06000 nice"; });  // last searched field
    bloc += fiche("C", [](Enr_Client& c) { c.Qualite = utf8VersCp1252("TRÉSORIÈRE"); });
    bloc += fiche("D", [](Enr_Client& c) {                                           // "DU" | "P" across fields
        // The 38 X and DU make 40 characters, so DU ends the first address and PLACE opens the
        // second. The extract DUP must miss this record, while "XDU PLACE" must find it, since the
        // searched text separates the two fields.
        c.Adresse1 = std::string(38, 'X') + "DU";
        c.Adresse2 = "PLACE";
    });
    bloc += fiche("E", [](Enr_Client& c) { c.TypeClient = "DUPLICATA"; });          // not searched
    bloc += fiche("F", [](Enr_Client& c) { c.NumeroTVA = "FRDUP"; });               // not searched
    bloc += fiche("G", [](Enr_Client& c) { c.Telephones = TelephonesJoints("", "", "06 75 01 22 33"); });
    bloc += fiche("H", [](Enr_Client& c) { c.Courriel = "x@d-up.fr"; });
    // The filter takes a number of records, not of bytes. The division holds only while each
    // record written is 620 bytes long; a change of the record's length must be carried here.
    const int64_t n = int64_t(bloc.size() / 620);

    struct Cas { const char* extrait; std::vector<std::string> attendu; };
    const Cas cas[] = {
        {"DUP", {"DUP1", "A"}},
        {"nice", {"B"}},
        {"tresoriere", {"C"}},
        {"XDU PLACE", {"D"}},
        {"D?P", {"DUP1", "A"}},
        {"75 22", {"G"}},
        {"d-up", {"H"}},
        {"[!Z]UP", {"DUP1", "A", "H"}},
    };
    for (const Cas& c : cas) {
        std::vector<LigneTiers> lignes;
        FiltrerTiers(MotifMots(c.extrait), bloc.data(), n, 1, true, lignes);
        EXPECT_EQ(codes(lignes), c.attendu) << c.extrait;
    }
}

TEST_F(RechercheTiers, LeTexteCherchePorteToutesLesCoordonnees)
{
    Enr_Client c;
    c.Code = "T1";
    c.NomLivraison = "SERVICE COURRIER";
    // The middle number is left empty on purpose: "06 07" must still be found in the third one,
    // and "01 05" must match inside the first with other digits between.
    c.Telephones = TelephonesJoints("01 02 03 04 05", "", "06 07");
    c.Courriel = "t1@exemple.fr";
    c.Autres = "note un\tnote deux\t";
    c.Qualite = "TRESORIER";
    c.Solde = 12.5;
    c.TypeClient = "MEMBRE EXE";
    int16_t n = 0;
    ASSERT_FALSE(AjouterClient(ctx(), c, n));
    for (const char* extrait : {"courrier", "01 05", "06 07", "exemple.fr", "un deux", "tresorier"})
        EXPECT_EQ(chercher(extrait).size(), 1u) << extrait;
    std::vector<LigneTiers> lignes;
    ASSERT_FALSE(RechercherTiers(ctx(), "T1", false, lignes));
    ASSERT_EQ(lignes.size(), 1u);
    EXPECT_EQ(lignes[0].numero, 1);
    EXPECT_EQ(lignes[0].type, "MEMBRE EXE");
    EXPECT_EQ(lignes[0].solde, 12.5);
    EXPECT_FALSE(lignes[0].horsListes);
}

TEST_F(RechercheTiers, LHistoriqueLitLesDonsEtLesPiecesDuSeulTiers)
{
    ajouterClient("A");
    ajouterClient("B");
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_DonsCotisations));
    for (int16_t i = 1; i <= 3; ++i) {
        Enr_DonCotisation d;
        // Gifts 1 and 3 go to client 1 and gift 2 to client 2, so the history of client 1 must
        // hold the amounts 30 and 10, in that order.
        d.Client = i == 2 ? 2 : 1;
        d.Montant = 10.0 * i;
        ASSERT_FALSE(ctx().fichier(Fic_DonsCotisations).ecrire(i, d));
    }
    FermerFichier(ctx(), Fic_DonsCotisations);
    std::vector<LigneDon> dons;
    ASSERT_FALSE(HistoriqueDons(ctx(), 1, dons));
    ASSERT_EQ(dons.size(), 2u);
    EXPECT_EQ(dons[0].numero, 3);   // newest first
    EXPECT_EQ(dons[1].don.Montant, 10.0);

    // Order 1 was turned into an invoice, order 2 is open; invoice 1 has two lines.
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Commandes));
    Enr_PieceVente cmd;
    cmd.Client = 1;
    // An invoice key in this field marks the order as turned into that invoice. It must then be
    // left out of the history, where F1 already stands for the sale; order 2 has a date here and
    // stays.
    cmd.Echeance = "F1";
    cmd.PremiereLigne = 1;
    ASSERT_FALSE(ctx().fichier(Fic_Commandes).ecrire(1, cmd));
    cmd.Echeance = "01/02/05";
    cmd.PremiereLigne = 1;
    // A last line below the first is an empty range, so the order is listed with no lines.
    cmd.DerniereLigne = 0;
    ASSERT_FALSE(ctx().fichier(Fic_Commandes).ecrire(2, cmd));
    FermerFichier(ctx(), Fic_Commandes);
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Factures));
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_LignesFactures));
    Enr_PieceVente fac;
    fac.Client = 1;
    fac.PremiereLigne = 2;
    fac.DerniereLigne = 3;
    ASSERT_FALSE(ctx().fichier(Fic_Factures).ecrire(1, fac));
    // Invoice 2 keeps the same line range but belongs to client 2: it must not show in the history
    // of client 1.
    fac.Client = 2;
    ASSERT_FALSE(ctx().fichier(Fic_Factures).ecrire(2, fac));
    for (int32_t i = 1; i <= 3; ++i) {
        Enr_LignePieceVente l;
        l.Designation = "L" + std::to_string(i);
        // Each line is worth 3 x 10 = 30, less 10 percent, which gives the 27 checked at the end.
        l.PrixTTC = 10.0;
        l.Remise = 10.0;
        l.Quantite = 3.0;
        ASSERT_FALSE(ctx().fichier(Fic_LignesFactures).ecrire(i, l));
    }
    FermerFichier(ctx(), Fic_Factures);
    FermerFichier(ctx(), Fic_LignesFactures);
    std::vector<DocumentHistorique> docs;
    ASSERT_FALSE(HistoriqueVentes(ctx(), 1, docs));
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(CleDocument(docs[0].genre, docs[0].numero), "C2");
    EXPECT_TRUE(docs[0].lignes.empty());
    EXPECT_EQ(CleDocument(docs[1].genre, docs[1].numero), "F1");
    ASSERT_EQ(docs[1].lignes.size(), 2u);
    EXPECT_EQ(docs[1].lignes[0].Designation.substr(0, 2), "L2");
    EXPECT_NEAR(MontantLigne(docs[1].lignes[0]), 27.0, 1e-9);
}

// The raw scan tests two characters of the extract on many places at once
// before anything else: on records full of look-alikes (case, accents,
// digits, runs cut by field ends), it must keep exactly the records that the
// plain match of every record keeps. Each plain character put in brackets
// gives the same extract with nothing for the scan to look for.
TEST(FiltreTiers, LeBalayageParBlocsGardeLesMemesFichesQueLaComparaisonDeChaqueFiche)
{
    // Rewrites an extract so that it means the same but offers no plain character: "d?p" becomes
    // "[d]?[p]" and "ONT[0-9]" becomes "[O][N][T][0-9]". Signs, spaces and groups are copied as
    // they are. A group is measured up to its closing bracket, so an extract used here must close
    // each one it opens.
    const auto sansRaccourci = [](std::string_view extrait) {
        std::string r;
        for (std::size_t i = 0; i < extrait.size();) {
            const unsigned char c = static_cast<unsigned char>(extrait[i]);
            // The first byte of a UTF-8 character gives its length, so that "é" goes into the
            // brackets whole and not as two halves.
            std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            if (c == '[') n = extrait.find(']', i) - i + 1;
            const std::string_view morceau = extrait.substr(i, n);
            if (c == ' ' || c == '*' || c == '?' || c == '#' || c == '[') r += morceau;
            else r += "[" + std::string(morceau) + "]";
            i += n;
        }
        return r;
    };
    // The seed is fixed so that a failure can be run again on the same records. Adding, removing
    // or moving a draw changes all the texts drawn after it.
    std::mt19937 alea(7);
    const std::vector<std::string> morceaux = {"DUP", "dup", "Dupont", "DUPONT", "pont", "d", "P", "75", "7", "5",
                                               "É", "é", "e", "E", "è", "tr", "-", "ONT", "O", "ô", "T",
                                               "0", "1", "@", "x", "zz", "ab", "k", " ", "q", "rst"};
    const auto texte = [&](std::size_t largeur) {
        std::string t;
        const std::size_t n = alea() % 4;
        for (std::size_t k = 0; k < n; ++k) t += morceaux[alea() % morceaux.size()];
        // The cut is made in the one-byte form, where a width counts characters and no accent can
        // be split. One time in three the full width is allowed, otherwise one less, so that some
        // fields run right up to the next one: with a width of 6, DUPONTDUP gives DUPONT or DUPON.
        t = utf8VersCp1252(t).substr(0, largeur - (alea() % 3 == 0 ? 0 : std::min<std::size_t>(largeur, 1)));
        return cp1252VersUtf8(t);
    };
    std::string bloc;
    const int nombre = 301;
    for (int i = 0; i < nombre; ++i) {
        Enr_Client c;
        c.Code = texte(6);
        c.Civilite = texte(4);
        c.Nom = texte(35);
        c.Adresse1 = texte(40);
        c.Adresse3 = texte(40);
        c.TypeClient = texte(15);   // not searched
        c.Telephones = TelephonesJoints(texte(18), "", texte(18));
        c.Courriel = texte(45);
        c.Qualite = texte(20);
        c.Adresse3Livraison = texte(40);
        c.BanqueCheques = texte(25);   // not searched
        bloc += ecrire(c);
    }
    const char* extraits[] = {"DUP", "d?p", "PONT 75", "dupont 7", "e", "é d", "T 5#", "O-", "75", "ONT[0-9]",
                              "[A-M]UP", "pont*e", "@x", "ôt", "TR", "x1", "EE", "P0"};
    for (const char* extrait : extraits) {
        // The block always holds the 301 records. With 37 or 1, the ones beyond the count are
        // still in memory, and a scan that ran past its end would give numbers the other list
        // lacks.
        for (const int n : {nombre, 37, 1}) {
            std::vector<LigneTiers> rapide, lent;
            FiltrerTiers(MotifMots(extrait), bloc.data(), n, 1, true, rapide);
            FiltrerTiers(MotifMots(sansRaccourci(extrait)), bloc.data(), n, 1, true, lent);
            // Proves that the second run really had nothing to look for; otherwise the fast way
            // would only be compared with itself.
            ASSERT_TRUE(MotifMots(sansRaccourci(extrait)).indispensable().empty());
            std::vector<int> a, b;
            for (const LigneTiers& l : rapide) a.push_back(l.numero);
            for (const LigneTiers& l : lent) b.push_back(l.numero);
            EXPECT_EQ(a, b) << extrait << " sur " << n;
            // Two empty lists are equal too, so the short extracts must find something in the full
            // block. The size is in bytes: "ôt" counts 3 and is held to this, "é d" counts 4 and
            // is not.
            if (n == nombre && std::string_view(extrait).size() <= 3) {
                EXPECT_FALSE(b.empty()) << extrait;
            }
        }
    }
}
