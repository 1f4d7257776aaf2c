/*
 * Checks how sales articles are stored, found and validated. An article lives in two places, its
 * record and an eight-character slot in a code index, and most tests compare the two after a
 * write, a rebuild or a failure. A slot is blank for an article off sale, whose code is then found
 * through its record. The fixture adds articles to the current commercial dossier and reads the
 * raw index back, while other tests go through the entry form's validation or search for a code in
 * the other dossiers. A Resultat that tests false means success, hence the many ASSERT_FALSE
 * calls.
 */
#include "support/dossier_tiers.h"
#include "support/numeros_codes.h"

#include "common/texte.h"
#include "ledger/dossier_commercial.h"
#include "sales/articles.h"
#include "sales/services_articles.h"
#include "storage/enr_dossier_commercial.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"
#include "support/epreuve_operation.h"
#include "support/panne_lecture.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class Articles : public DossierTiers {
protected:
    void SetUp() override
    {
        DossierTiers::SetUp();
        EnregistrerServicesArticles();
    }
    // Number 0 asks EcrireArticle() for a new record, and the number given comes back through n.
    // Articles are numbered in the order they are added, starting from 1, which the tests rely on
    // when they read the slots.
    int16_t ajouter(const std::string& code, const std::string& enVente = "O", double stock = 0.0)
    {
        Enr_Article a;
        a.Code = code;
        a.Designation = "Article " + code;
        a.PrixTTC = 12.5;
        a.Stock = stock;
        a.EnVente = enVente;
        int16_t n = 0;
        EXPECT_FALSE(EcrireArticle(ctx(), n, a));
        return n;
    }
    // Returns the raw bytes of the index, without separators: article k has the eight bytes from
    // (k - 1) * 8, so the second article is at substr(8, 8).
    std::string index()
    {
        std::string octets;
        EXPECT_FALSE(lireFichierEntier(CheminFichier(ctx(), Fic_CodesArticles), octets));
        return octets;
    }
    // With horsVente true, the codes of articles off sale are listed too, although their slots in
    // the index are blank.
    std::vector<std::string> codes(bool horsVente)
    {
        std::vector<std::string> c;
        EXPECT_FALSE(RemplirCodesArticles(ctx(), horsVente, c));
        return c;
    }
};

} // namespace

TEST(EnrArticle, LesChampsSontAuxOffsetsDuFichier)
{
    Enr_Article a;
    a.Code = "VIS12";
    a.PrixTTC = 150000.0;
    a.CodeTVA = 3;
    a.Stock = -2.5;
    a.EnVente = "N";
    const std::string o = ecrire(a);
    ASSERT_EQ(o.size(), static_cast<std::size_t>(LongueurEnregistrement(Fic_Articles)));
    double d = 0;
    // The fields are packed and a double may start at an odd offset such as 73, so the bytes are
    // copied out with memcpy and not read through a double pointer.
    std::memcpy(&d, o.data() + 48, 8);
    EXPECT_EQ(d, 150000.0);
    EXPECT_EQ(o[56], 3);
    std::memcpy(&d, o.data() + 73, 8);
    EXPECT_EQ(d, -2.5);
    EXPECT_EQ(o[83], 'N');
    // Reading the bytes and writing them again must give the same record, which also covers the
    // fields not checked one by one above.
    EXPECT_EQ(ecrire(lire<Enr_Article>(std::string_view(o))), o);

    Enr_MouvementStock m;
    m.Quantite = -5.0;
    m.CoutUnitaire = 2.25;
    const std::string om = ecrire(m);
    ASSERT_EQ(om.size(), static_cast<std::size_t>(LongueurEnregistrement(Fic_MouvementsStock)));
    std::memcpy(&d, om.data() + 50, 8);
    EXPECT_EQ(d, -5.0);
    std::memcpy(&d, om.data() + 58, 8);
    EXPECT_EQ(d, 2.25);
}

TEST_F(Articles, NumeroArticleCompareLeCodeExactSurHuitCaracteres)
{
    const int16_t vis = ajouter("VIS12345");
    const int16_t hors = ajouter("ECROU", "N");
    // The code asked for is cut to eight characters and then compared whole: "VIS12345XY" becomes
    // "VIS12345" and matches, while the shorter "VIS1234" is not accepted as a prefix.
    EXPECT_EQ(NumeroArticleLu(ctx(), "VIS12345"), vis);
    EXPECT_EQ(NumeroArticleLu(ctx(), "vis12345"), 0);           // case-sensitive
    EXPECT_EQ(NumeroArticleLu(ctx(), "VIS12345XY"), vis);       // cut to 8
    EXPECT_EQ(NumeroArticleLu(ctx(), "VIS1234"), 0);
    EXPECT_EQ(NumeroArticleLu(ctx(), "ECROU"), hors);           // off sale, still found
    // ECROU, off sale, has a blank slot. Searching for blanks as if they were a code would match
    // that slot, so a blank code must give 0.
    EXPECT_EQ(NumeroArticleLu(ctx(), "   "), 0);
    EXPECT_EQ(index().substr(8, 8), std::string(8, ' '));
    EXPECT_EQ(codes(false), (std::vector<std::string>{"VIS12345"}));
    EXPECT_EQ(codes(true), (std::vector<std::string>{"VIS12345", "ECROU"}));
}

TEST_F(Articles, UnDrapeauBlancGardeSonCodeDansLIndex)
{
    // A record converted from an older layout has a blank flag: shown as on
    // sale, so every writer and the rebuild keep its code in the index.
    const int16_t n = ajouter("ANCIEN", " ");
    EXPECT_EQ(index().substr(0, 8), "ANCIEN  ");
    ASSERT_FALSE(ReindexerArticles(ctx()));
    EXPECT_EQ(index(), "ANCIEN  ");
    Enr_Article a;
    ASSERT_FALSE(LireArticle(ctx(), n, a));
    // Passing the existing number rewrites that record, whereas 0 would add another article. The
    // blank flag must survive this path as well as the rebuild above.
    int16_t m = n;
    ASSERT_FALSE(EcrireArticle(ctx(), m, a));
    EXPECT_EQ(index(), "ANCIEN  ");
    EXPECT_EQ(codes(false), (std::vector<std::string>{"ANCIEN"}));
}

TEST_F(Articles, LIndexDecaleEstReconstruitALOuverture)
{
    ajouter("A1");
    ajouter("A2", "N");
    ajouter("A3");
    ASSERT_FALSE(ecrireFichierAtomique(CheminFichier(ctx(), Fic_CodesArticles), "A1      "));
    // A short index: the missing slots are read through the records meanwhile.
    EXPECT_EQ(NumeroArticleLu(ctx(), "A3"), 3);
    // Opening the dossier notices that the index is too short for three articles and rebuilds it:
    // A1, eight blanks for A2, which is off sale, then A3.
    ASSERT_FALSE(OuvrirDossierCommercial(ctx()));
    EXPECT_EQ(index(), "A1              A3      ");
}

TEST_F(Articles, LArticleAuDelaDeLaLimiteEstRefuseAvantToutEcriture)
{
    ajouter("A1");
    // The count as the opening sets it for a full file.
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Articles));
    FichierDonnees& f = ctx().fichier(Fic_Articles);
    Enr_Article vide;
    // Writing at the highest number makes the file count as full without adding thousands of
    // articles one by one.
    ASSERT_FALSE(f.ecrire(kMaxArticles, vide));
    // The file is closed so that the size measured next includes this record and EcrireArticle()
    // has to open it afresh.
    FermerFichier(ctx(), Fic_Articles);
    // Both sizes are taken before the attempt. The refusal must come before the record and before
    // the index slot, or one file would grow without the other.
    const auto taille = fs::file_size(CheminFichier(ctx(), Fic_Articles));
    const auto tailleIndex = fs::file_size(CheminFichier(ctx(), Fic_CodesArticles));
    Enr_Article a;
    a.Code = "DERNIER";
    int16_t n = 0;
    const Resultat r = EcrireArticle(ctx(), n, a);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2FichierVentesPlein);
    EXPECT_EQ(r->mots, (std::vector<std::string>{CheminFichier(ctx(), Fic_Articles).filename().string(), "32767"}));
    EXPECT_EQ(fs::file_size(CheminFichier(ctx(), Fic_Articles)), taille);
    EXPECT_EQ(fs::file_size(CheminFichier(ctx(), Fic_CodesArticles)), tailleIndex);
}

TEST_F(Articles, LEtoileCopieUnArticleDUnAutreDossierCommercialSansSonStock)
{
    ajouter("ICI");
    const std::string codeIci = ctx().DossierCommercialCourant.Code;
    // The new dossier becomes the current one, so the next two articles go into AUT.
    // ChoisirDossierCommercial() then returns to the first, from which the search is made.
    ASSERT_FALSE(AjouterDossierCommercial(ctx(), "AUT"));
    ajouter("AILLEURS", "O", 40.0);
    ajouter("RETIRE", "N", 1.0);
    ASSERT_FALSE(ChoisirDossierCommercial(ctx(), 1));
    ASSERT_EQ(ctx().DossierCommercialCourant.Code, codeIci);

    ArticleEtoile e;
    ASSERT_FALSE(ChercherArticleEtoile(ctx(), "ICI", e));
    EXPECT_TRUE(e.trouve);
    // The number tells where the article was found: 1 is its own number in this dossier, while 0
    // below means a copy from another dossier that has no record here yet.
    EXPECT_EQ(e.numero, 1);

    ASSERT_FALSE(ChercherArticleEtoile(ctx(), "AILLEURS", e));
    EXPECT_TRUE(e.trouve);
    EXPECT_EQ(e.numero, 0);
    EXPECT_EQ(droiteSansBlancs(e.article.Designation), "Article AILLEURS");
    EXPECT_EQ(e.article.PrixTTC, 12.5);
    // The article has a stock of 40 in its own dossier. The copy keeps the designation and the
    // price but starts from zero.
    EXPECT_EQ(e.article.Stock, 0.0);

    // Only on-sale codes of the other dossiers match.
    ASSERT_FALSE(ChercherArticleEtoile(ctx(), "RETIRE", e));
    EXPECT_FALSE(e.trouve);

    // A file that cannot be read is said, naming it: the code of this
    // dossier is not copied from itself as a new article, the other
    // dossier's article is not taken for none.
    const struct {
        const char* code;
        std::string fichier;
    } cas[] = {{"ICI", CheminFichier(ctx(), Fic_CodesArticles).filename().string()},
               {"AILLEURS", "ARTIC_55.AUT"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.fichier);
        Resultat r;
        {
            // The failure is limited to this block and ends before the result is examined. It
            // strikes reads of the named file alone, so each case tests one file.
            const PanneLecture panne(EchouerSur(AppelLecture::Lecture, c.fichier, EIO));
            r = ChercherArticleEtoile(ctx(), c.code, e);
        }
        // EXPECT lets the second file be tried even if the first goes unreported, and the test on
        // r then keeps an empty result from being dereferenced.
        EXPECT_TRUE(r);
        if (r) {
            EXPECT_EQ(r->mots.at(0), c.fichier);
        }
    }
}

TEST_F(Articles, LEtoileIgnoreUnCodeDeDossierQuiNeNommePasUnFichier)
{
    // A record of file 31 whose code leads into a subfolder, where an index
    // and an article file wait: the code is not a dossier code, so neither is read.
    Enr_DossierCommercial etranger;
    // Appended to a file name, this code would turn "ARTIC_55.X/Y" into file Y inside folder
    // ARTIC_55.X. Both folders are created below with readable files, so the article would be
    // found if the code were followed.
    etranger.Code = "X/Y";
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_DossiersCommerciaux));
    ASSERT_FALSE(ctx().fichier(Fic_DossiersCommerciaux).ecrire(ctx().NombreDossiersCommerciaux + 1, etranger));
    FermerFichier(ctx(), Fic_DossiersCommerciaux);
    fs::create_directories(ctx().CheminDossier / "C983_CAR.X");
    fs::create_directories(ctx().CheminDossier / "ARTIC_55.X");
    ASSERT_FALSE(ecrireFichierAtomique(ctx().CheminDossier / "C983_CAR.X" / "Y", "PIEGE   "));
    Enr_Article piege;
    piege.Code = "PIEGE";
    ASSERT_FALSE(ecrireFichierAtomique(ctx().CheminDossier / "ARTIC_55.X" / "Y", ecrire(piege)));
    ArticleEtoile e;
    // The stray record is passed over without an error: the search succeeds and simply finds
    // nothing.
    ASSERT_FALSE(ChercherArticleEtoile(ctx(), "PIEGE", e));
    EXPECT_FALSE(e.trouve);
}

TEST_F(Articles, LaFicheArticleVerifieCodeComptesEtAnalytique)
{
    ajouter("PRIS");
    SaisieArticle s;
    s.code = "NEUF";
    s.designation = "Nouvel article";
    // The price is rounded to two decimals when saved, so 999999.995 must be read back as
    // 1000000.0.
    s.prixTTC = 999999.995;
    s.comptes.comptes = {"706", "706", "706", "706"};
    ChampArticle champ{};
    int indice = 0;

    // Each case spoils one field of a valid entry. champ and indice say where the form should
    // point: for the unknown account 999, the account field and position 2, counted from 0.
    struct Cas {
        const char* nom;
        std::function<void(SaisieArticle&)> changer;
        int message;
        ChampArticle champ;
        int indice;
    };
    const std::vector<Cas> cas = {
        {"code vide", [](SaisieArticle& x) { x.code = " "; }, kMsgCodeArticleIncorrect, ChampArticle::Code, 0},
        {"code pris", [](SaisieArticle& x) { x.code = "PRIS"; }, kMsgCodeArticleIncorrect, ChampArticle::Code, 0},
        {"compte inconnu", [](SaisieArticle& x) { x.comptes.comptes[2] = "999"; }, kMsgCompteGeneralInconnu,
         ChampArticle::Compte, 2},
        {"analytique inconnu", [](SaisieArticle& x) { x.comptes.compteA = "ZZZ"; }, kMsgCompteAnalytiqueInconnu,
         ChampArticle::CompteA, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The entry is copied so that the fault of one case does not carry over into the next.
        SaisieArticle x = s;
        c.changer(x);
        // One more than the count stands for a new article. After a refusal the count must still
        // be 1, so no record was added on the way.
        int16_t n = static_cast<int16_t>(ctx().NombreArticles + 1);
        const Resultat r = ValiderArticle(ctx(), x, n, champ, indice);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, c.message);
        EXPECT_EQ(champ, c.champ);
        EXPECT_EQ(indice, c.indice);
        EXPECT_EQ(ctx().NombreArticles, 1);
    }

    int16_t n = static_cast<int16_t>(ctx().NombreArticles + 1);
    s.comptes.compteA = "FOR";
    ASSERT_FALSE(ValiderArticle(ctx(), s, n, champ, indice));
    EXPECT_EQ(n, 2);
    Enr_Article a;
    ASSERT_FALSE(LireArticle(ctx(), n, a));
    EXPECT_EQ(a.PrixTTC, 1000000.0);
    // The form holds account codes as text and the record holds their numbers: "706" is stored as
    // kPrestations and "FOR" as 2.
    EXPECT_EQ(a.Comptes[0], exemple::kPrestations);
    EXPECT_EQ(a.CompteA, 2);
    EXPECT_EQ(a.EnVente, "O");

    // An existing article keeps its stock; taking it off sale blanks its slot.
    Enr_Article stocke = a;
    // The form has no stock of its own in this test, so a stock is written straight to the record
    // first. Validating again must keep those 7 units and not reset them.
    stocke.Stock = 7.0;
    ASSERT_FALSE(EcrireArticle(ctx(), n, stocke));
    s.enVente = false;
    // The code "NEUF" is already in use, but by this same article, so it is not refused as taken.
    ASSERT_FALSE(ValiderArticle(ctx(), s, n, champ, indice));
    ASSERT_FALSE(LireArticle(ctx(), n, a));
    EXPECT_EQ(a.Stock, 7.0);
    EXPECT_EQ(a.EnVente, "N");
    EXPECT_EQ(index().substr(8, 8), std::string(8, ' '));
    EXPECT_EQ(NumeroArticleLu(ctx(), "NEUF"), n);
}

// Stopped after each of its writes, or met by a failure of the disk at each
// of its calls, an article saved (a new one, one taken off sale) comes back
// whole or not at all with its slot in the code index, said as it is; saving
// again after a failure makes it once.
TEST_F(Articles, ArreteOuEnPanneUnArticleEstEntierOuAbsent)
{
    ajouter("PRIS");
    SaisieArticle s;
    s.designation = "Nouvel article";
    s.prixTTC = 4.5;
    s.comptes.comptes = {"706", "706", "706", "706"};
    // Number 2 is one past the single article present and so creates a record. Number 1 rewrites
    // PRIS and takes it off sale, which must blank its slot.
    const struct { const char* code; int16_t numero; bool enVente; } cas[] = {{"NEUF", 2, true}, {"PRIS", 1, false}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.code);
        SaisieArticle x = s;
        x.code = c.code;
        x.enVente = c.enVente;
        const BilanEpreuve bilan = EprouverOperation(
            ctx(), {[&](Contexte& ctx) {
                        // These variables are made anew at each run, because the operation is
                        // repeated many times and ValiderArticle() takes them by reference.
                        int16_t n = c.numero;
                        ChampArticle champ{};
                        int indice = 0;
                        return ValiderArticle(ctx, x, n, champ, indice);
                    },
                    [](Contexte& ctx) {
                        // Reloads the context from the files, as a restart would. Opening the
                        // dossier is also the moment when a damaged index can be rebuilt.
                        ChargerDossierExemple(ctx);
                        ctx.NumeroDossierCommercial = 1;
                        ASSERT_FALSE(OuvrirDossierCommercial(ctx));
                    },
                    [](Contexte& ctx) {
                        // Articles off sale are included, so position k in the list is article k +
                        // 1. Looking up each code must lead back to that number, whether through
                        // its slot or its record.
                        std::vector<std::string> codes;
                        ASSERT_FALSE(RemplirCodesArticles(ctx, true, codes));
                        for (std::size_t k = 0; k < codes.size(); ++k)
                            EXPECT_EQ(NumeroArticleLu(ctx, codes[k]), int16_t(k + 1)) << codes[k];
                    }});
        // A save touches at least the record and the index. Fewer writes would mean that the stops
        // between them were never tried.
        EXPECT_GE(bilan.ecritures, 2);
        if (HasFailure()) return;
    }
}

TEST_F(Articles, UnCompteVideSeMontre4718)
{
    // Number 0 means that no account is set, and the display falls back on 4718. A set account
    // shows its own code.
    EXPECT_EQ(CompteArticleAffiche(ctx(), 0), "4718");
    EXPECT_EQ(CompteArticleAffiche(ctx(), exemple::kPrestations), "706");
}
