/*
 * Exercises stock movements against a real dossier on disk: how a movement changes an article's
 * stock, when it creates the article, how a list separates sales from movements, and how the
 * remaining stock is valued. A Resultat that tests true carries a refusal or an error, so
 * ASSERT_FALSE around a call means it succeeded. The tests share the fixture's context, whose
 * record counts are read after the file concerned has been opened. The later tests break the disk
 * calls part way through and check that a movement and its article's stock stay in step.
 */
#include "support/dossier_tiers.h"
#include "support/numeros_codes.h"

#include "ledger/dossier_commercial.h"
#include "support/epreuve_operation.h"

#include "common/texte.h"
#include "sales/articles.h"
#include "sales/inventaire.h"
#include "sales/mouvements_stock.h"
#include "sales/services_articles.h"
#include "storage/fichier_donnees.h"
#include "storage/journal_annulation.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"
#include "support/instantane_dossier.h"
#include "support/panne_lecture.h"

#include <cerrno>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Takes the context as a parameter, unlike the fixture's own reader, because the interruption test
// checks contexts it is handed. A failed read marks the test failed but still returns a default
// article.
Enr_Article lireArticleDe(Contexte& ctx, int16_t n)
{
    Enr_Article a;
    EXPECT_FALSE(LireArticle(ctx, n, a));
    return a;
}

// The date is the same for all of these movements, so where the order of entries matters it is
// their position in the list or file that decides.
Enr_MouvementStock mvt(int16_t article, double quantite, double cout)
{
    Enr_MouvementStock m;
    m.Article = article;
    m.Date = "01/02/05";
    m.Quantite = quantite;
    m.CoutUnitaire = cout;
    return m;
}

// Each test starts from the dossier prepared by DossierTiers, with the article services registered
// on top of it.
class Stock : public DossierTiers {
protected:
    void SetUp() override
    {
        DossierTiers::SetUp();
        EnregistrerServicesArticles();
    }
    // Number 0 asks for a new record; EcrireArticle puts the number it allotted into n. The stock
    // is set directly, with no movement behind it, so a test can start with a stock that differs
    // from the sum of its movements.
    int16_t article(const std::string& code, double stock, double prix = 10.0)
    {
        Enr_Article a;
        a.Code = code;
        a.Designation = "Article " + code;
        a.PrixTTC = prix;
        a.Stock = stock;
        int16_t n = 0;
        EXPECT_FALSE(EcrireArticle(ctx(), n, a));
        return n;
    }
    // Appends raw records after those already there, bypassing ValiderMouvement, so the stock of
    // the articles is not touched. The first opening makes the count current before numbering
    // starts; the second makes it include the new records. A fatal assertion here leaves the
    // helper, not the test that called it.
    void mouvements(const std::vector<Enr_MouvementStock>& liste)
    {
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_MouvementsStock));
        int64_t n = ctx().NombreMouvementsStock;
        for (const Enr_MouvementStock& m : liste) ASSERT_FALSE(ctx().fichier(Fic_MouvementsStock).ecrire(++n, m));
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_MouvementsStock));
        FermerFichier(ctx(), Fic_MouvementsStock);
    }
    Enr_Article lireArticle(int16_t n)
    {
        Enr_Article a;
        EXPECT_FALSE(LireArticle(ctx(), n, a));
        return a;
    }
    // A valid entry whose values also show what validation normalises: the one-digit month is
    // stored as 15/03/05 and the cost 2.004 as 2.0. With numero left alone it is a new movement;
    // setting it designates a stored one.
    SaisieMouvement saisie(const std::string& code, double quantite)
    {
        SaisieMouvement s;
        s.code = code;
        s.article.Designation = "Saisi";
        s.article.PrixTTC = 4.5;
        s.comptes.comptes = {"706", "706", "706", "706"};
        s.date = "15/3/05";
        s.libelle = "Achat";
        s.quantite = quantite;
        s.coutUnitaire = 2.004;
        return s;
    }
    // For tests that need just the result and the summary; the field and index reported with a
    // refusal are dropped.
    Resultat valider(const SaisieMouvement& s, BilanMouvement& bilan)
    {
        ChampArticle champ{};
        int indice = 0;
        return ValiderMouvement(ctx(), s, bilan, champ, indice);
    }
};

} // namespace

TEST_F(Stock, UnMouvementDeplaceLeStockDeLaDifferenceDesQuantites)
{
    const int16_t a = article("VIS", 3.0);
    BilanMouvement b;
    // An exit may take the stock below zero: 3 - 5 = -2 is accepted.
    ASSERT_FALSE(valider(saisie("VIS", -5.0), b));
    EXPECT_TRUE(b.mouvementEcrit);
    EXPECT_FALSE(b.articleCree);
    EXPECT_EQ(lireArticle(a).Stock, -2.0);

    // An entry of 10 modified into an exit of 4: the 10 is taken back.
    ASSERT_FALSE(valider(saisie("VIS", 10.0), b));
    EXPECT_EQ(lireArticle(a).Stock, 8.0);
    SaisieMouvement modif = saisie("AUTRE", -4.0);   // the article of a stored movement stays its own
    // A record number turns the entry into the modification of that movement, here the second one
    // written.
    modif.numero = b.mouvement;
    ASSERT_FALSE(valider(modif, b));
    // The stock moves by new minus old quantity: 8 + (-4 - 10) = -6. Adding -4 without taking back
    // the 10 would give 4.
    EXPECT_EQ(lireArticle(a).Stock, -6.0);
    // 0 means the code is unknown: the code typed on a modification created no article.
    EXPECT_EQ(NumeroArticleLu(ctx(), "AUTRE"), 0);
    Enr_MouvementStock m;
    ASSERT_FALSE(LireMouvement(ctx(), 2, m));
    EXPECT_EQ(m.Quantite, -4.0);
    EXPECT_EQ(m.CoutUnitaire, 2.0);
    EXPECT_EQ(m.Date, "15/03/05");
    // The modification rewrote record 2 in place instead of adding a third.
    EXPECT_EQ(ctx().NombreMouvementsStock, 2);
}

TEST_F(Stock, UnCodeInconnuCreeLArticleEnVente)
{
    BilanMouvement b;
    ASSERT_FALSE(valider(saisie("NEUF", 7.0), b));
    EXPECT_TRUE(b.articleCree);
    const Enr_Article a = lireArticle(b.article);
    // The trailing blanks of the stored text are removed before comparing.
    EXPECT_EQ(droiteSansBlancs(a.Code), "NEUF");
    EXPECT_EQ(droiteSansBlancs(a.Designation), "Saisi");
    EXPECT_EQ(a.EnVente, "O");
    EXPECT_EQ(a.Stock, 7.0);
    // The account typed as "706" is stored as its account number; the last of the four is checked.
    EXPECT_EQ(a.Comptes[3], exemple::kPrestations);
    EXPECT_EQ(NumeroArticleLu(ctx(), "NEUF"), b.article);
}

TEST_F(Stock, UnNouveauMouvementNulEnregistreLArticleSeulement)
{
    BilanMouvement b;
    ASSERT_FALSE(valider(saisie("NUL", 0.0), b));
    EXPECT_FALSE(b.mouvementEcrit);
    EXPECT_EQ(NumeroArticleLu(ctx(), "NUL"), 1);
    // The count is looked at after an opening, so it reflects the file rather than a value left in
    // the context.
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_MouvementsStock));
    EXPECT_EQ(ctx().NombreMouvementsStock, 0);
}

// Stopped after each of its writes, or met by a failure of the disk at each
// of its calls, a movement (on a known article, on a code that creates its
// article, the change of a stored one) comes back whole or not at all, said
// as it is: each article's stock stays the sum of its movements, and saving
// again after a failure moves the stock once.
TEST_F(Stock, ArreteOuEnPanneUnMouvementEstEntierOuAbsent)
{
    // Stock 5 with a single movement of 5: the rule that stock equals the sum of movements holds
    // before the first operation, so a later gap can be blamed on the operation.
    const int16_t vis = article("VIS", 5.0);
    mouvements({mvt(vis, 5.0, 1.0)});
    SaisieMouvement modification = saisie("VIS", -2.0);
    modification.numero = 1;
    const SaisieMouvement operations[] = {saisie("VIS", 8.0), saisie("NEUF", 7.0), modification};
    const auto ouvrir = [](Contexte& c) {
        ChargerDossierExemple(c);
        c.NumeroDossierCommercial = 1;
        ASSERT_FALSE(OuvrirDossierCommercial(c));
    };
    // Run on the dossier as an interruption or failure left it. ventes is the sum of movements
    // minus the stock, so 0 proves the two agree: a created article with stock 7 but no movement
    // would give -7.
    const auto verifier = [](Contexte& c) {
        // Opening the file refreshes NombreArticles, the bound of the loop below.
        ASSERT_FALSE(OuvrirFichier(c, Fic_Articles));
        FermerFichier(c, Fic_Articles);
        for (int16_t a = 1; a <= c.NombreArticles; ++a) {
            ListeMouvements liste;
            ASSERT_FALSE(ListerMouvementsArticle(c, a, liste));
            EXPECT_EQ(liste.ventes, 0.0) << "article " << a;
            // Looking up an article's own code must lead back to its number, which fails if the
            // lookup misses it or finds another record with that code.
            EXPECT_EQ(NumeroArticleLu(c, lireArticleDe(c, a).Code), a);
        }
    };
    for (const SaisieMouvement& s : operations) {
        SCOPED_TRACE(s.code);
        const BilanEpreuve bilan = EprouverOperation(ctx(), {[&](Contexte& c) -> Resultat {
                                                                  BilanMouvement b;
                                                                  ChampArticle champ{};
                                                                  int indice = 0;
                                                                  return ValiderMouvement(c, s, b, champ, indice);
                                                              },
                                                              ouvrir, verifier});
        // A movement touches at least the article and the movement file. Fewer writes would mean
        // there was no half-way point to test.
        EXPECT_GE(bilan.ecritures, 2);
        if (HasFailure()) return;
    }
}

TEST_F(Stock, MontrerUnArticleNeChangeJamaisSonPrix)
{
    // A price above what the movement window lets a user type stays as it is
    // when the movement saves the article shown.
    const int16_t a = article("CHER", 1.0, 150000.0);
    SaisieMouvement s = saisie("CHER", 1.0);
    // Replaces the 4.5 price set by saisie with the article as stored, as when the window shows an
    // existing article.
    s.article = lireArticle(a);
    BilanMouvement b;
    ASSERT_FALSE(valider(s, b));
    EXPECT_EQ(lireArticle(a).PrixTTC, 150000.0);
}

TEST_F(Stock, LesRefusNEcriventRien)
{
    article("VIS", 3.0);
    struct Cas {
        const char* nom;
        // Spoils one part of an otherwise valid entry, so the refusal can come from that part
        // alone.
        std::function<void(SaisieMouvement&)> changer;
        int message;
        ChampArticle champ;
    };
    const std::vector<Cas> cas = {
        {"code vide", [](SaisieMouvement& s) { s.code = "  "; }, kMsgCodeArticleVide, ChampArticle::Code},
        {"date", [](SaisieMouvement& s) { s.date = "31/02/05"; }, kMsgMouvementDateIncorrecte, ChampArticle::Date},
        {"compte", [](SaisieMouvement& s) { s.comptes.comptes[1] = "999"; }, kMsgCompteGeneralInconnu,
         ChampArticle::Compte},
        {"analytique", [](SaisieMouvement& s) { s.comptes.compteA = "ZZ"; }, kMsgCompteAnalytiqueInconnu,
         ChampArticle::CompteA},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        SaisieMouvement s = saisie("VIS", 2.0);
        c.changer(s);
        BilanMouvement b;
        ChampArticle champ{};
        int indice = 0;
        const Resultat r = ValiderMouvement(ctx(), s, b, champ, indice);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, c.message);
        EXPECT_EQ(champ, c.champ);
    }
    // Each attempt carried a quantity of 2, so any one that got through would show here.
    EXPECT_EQ(lireArticle(1).Stock, 3.0);
    // The movements file may be absent or present but empty; both mean that no movement was
    // written.
    EXPECT_FALSE(fs::exists(CheminFichier(ctx(), Fic_MouvementsStock))
                 && fs::file_size(CheminFichier(ctx(), Fic_MouvementsStock)) > 0);
}

TEST_F(Stock, LeMouvementAuDelaDeLaLimiteEstRefuseAvantLArticle)
{
    const int16_t a = article("VIS", 3.0);
    mouvements({mvt(a, 1.0, 1.0)});
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_MouvementsStock));
    // Writing straight at the highest record number fills the file to its limit without writing
    // all the records before it.
    ASSERT_FALSE(ctx().fichier(Fic_MouvementsStock).ecrire(kMaxMouvementsStock, mvt(a, 0.0, 0.0)));
    FermerFichier(ctx(), Fic_MouvementsStock);
    BilanMouvement b;
    const Resultat r = valider(saisie("VIS", 2.0), b);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2FichierVentesPlein);
    EXPECT_EQ(r->mots.at(0), CheminFichier(ctx(), Fic_MouvementsStock).filename().string());
    // The refusal must come before the article is saved; otherwise the stock would read 5 with no
    // movement to explain it.
    EXPECT_EQ(lireArticle(a).Stock, 3.0);
    // The modification of a stored movement needs no room.
    SaisieMouvement modif = saisie("VIS", 2.0);
    modif.numero = 1;
    EXPECT_FALSE(valider(modif, b));
    // Record 1 goes from 1 to 2, so the stock gains the difference: 3 + (2 - 1) = 4.
    EXPECT_EQ(lireArticle(a).Stock, 4.0);
}

TEST_F(Stock, LaListeDesMouvementsDeduitLesVentesDuStock)
{
    const int16_t a = article("VIS", 5.0);
    const int16_t b = article("ECROU", -4.0);
    mouvements({mvt(a, 10.0, 1.0), mvt(b, 3.0, 1.0), mvt(a, -2.0, 1.0)});
    ListeMouvements l;
    ASSERT_FALSE(ListerMouvementsArticle(ctx(), a, l));
    ASSERT_EQ(l.lignes.size(), 2u);
    // numero is the record's place in the whole file, not its rank among the article's movements:
    // record 2 belongs to the other article.
    EXPECT_EQ(l.lignes[1].numero, 3);
    // Sales are what the movements do not explain: 10 - 2 = 8 moved, 5 left, so 3 sold.
    EXPECT_EQ(l.ventes, 3.0);
    EXPECT_EQ(l.stock, 5.0);
    const int16_t c = article("SEUL", -4.0);
    // Reuses the list filled for the first article, so its two lines must be cleared. With no
    // movements, sales are 0 - (-4) = 4.
    ASSERT_FALSE(ListerMouvementsArticle(ctx(), c, l));
    EXPECT_TRUE(l.lignes.empty());
    EXPECT_EQ(l.ventes, 4.0);
    const Resultat r = ListerMouvementsArticle(ctx(), 0, l);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kMsgArticleManquant);
}

TEST(ValeurPEPS, LesEntreesLesPlusRecentesFontLeStock)
{
    struct Cas {
        const char* nom;
        std::vector<Enr_MouvementStock> mouvements;
        double stock;
        double valeur;
    };
    // Entries are taken from the last one back until the stock is covered: 12 units are 10 at 3
    // plus 2 at 2, or 34, and swapping the entries gives 26. Units beyond the entries are worth
    // nothing, so 15 in stock with 10 entered gives 20. Exits and other articles' movements are
    // skipped.
    const std::vector<Cas> cas = {
        {"deux entrees", {mvt(1, 10, 2.0), mvt(1, 10, 3.0)}, 12, 34.0},
        {"ordre inverse", {mvt(1, 10, 3.0), mvt(1, 10, 2.0)}, 12, 26.0},
        {"entree insuffisante", {mvt(1, 10, 2.0)}, 15, 20.0},
        {"aucune entree", {mvt(2, 10, 2.0)}, 5, 0.0},
        {"les sorties ne comptent pas", {mvt(1, 10, 2.0), mvt(1, -8, 9.0), mvt(2, 5, 7.0)}, 4, 8.0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_DOUBLE_EQ(ValeurPEPS(c.mouvements, 1, c.stock), c.valeur);
    }
}

TEST_F(Stock, LInventaireValoriseLesStocksPositifs)
{
    const int16_t a = article("A", 12.0);
    article("ZERO", 0.0);
    article("NEG", -3.0);
    const int16_t d = article("D", 5.0);
    const std::vector<Enr_MouvementStock> liste = {mvt(a, 10, 2.0), mvt(d, 2, 1.5), mvt(a, 10, 3.0), mvt(a, -4, 8.0)};
    mouvements(liste);
    std::vector<LigneInventaire> lignes;
    double total = 0;
    ASSERT_FALSE(CalculerInventaire(ctx(), lignes, total));
    // The articles with zero or negative stock have no line; A and D remain.
    ASSERT_EQ(lignes.size(), 2u);
    EXPECT_EQ(lignes[0].code, "A");
    EXPECT_DOUBLE_EQ(lignes[0].valeur, 34.0);
    EXPECT_NEAR(lignes[0].valeur / lignes[0].stock, 2.83, 0.005);
    EXPECT_EQ(lignes[1].code, "D");
    EXPECT_DOUBLE_EQ(lignes[1].valeur, ValeurPEPS(liste, d, 5.0));
    // 34 for A plus 3 for D, whose 5 units are covered by a single entry of 2 at 1.5.
    EXPECT_DOUBLE_EQ(total, 37.0);
}

// A movement whose writes the disk refuses half way (or whose flush it
// refuses once every write is made), and then refuses the roll-back too (a
// disk giving I/O errors): the files keep part or all of it and its journal
// stays live. No later group may take that state for its "before": until the
// roll-back is made every operation is refused with the message to reopen the
// dossier, writing nothing. Once the disk answers, the roll-back is made first
// (by the next operation, or by the next opening, which never keeps a group
// said failed) and the movement, done again, moves the stock once.
TEST_F(Stock, UnRetourEnArriereRefuseEstFaitAvantToutAutreEcriture)
{
    const int16_t vis = article("VIS", 3.0);
    const int16_t autre = article("AUTRE", 1.0);
    const auto ouvrir = [](Contexte& c) {
        ChargerDossierExemple(c);
        c.NumeroDossierCommercial = 1;
        ASSERT_FALSE(OuvrirDossierCommercial(c));
    };
    const auto mouvement = [&](const std::string& code) {
        BilanMouvement b;
        return valider(saisie(code, 10.0), b);
    };
    const fs::path dossier = ctx().CheminDossier.lexically_normal();
    const std::string journal = CheminJournalAnnulation(ctx()).filename().string();
    // Matches calls on files directly in the dossier, leaving out the undo journal. The journal
    // can thus still be written while the data files fail, which is what leaves it live.
    const auto donnees = [&](const AppelDisque& a, AppelLecture appel) {
        const fs::path chemin = a.chemin.lexically_normal();
        return a.appel == appel && chemin.parent_path() == dossier && chemin.filename().string() != journal;
    };
    // Files are closed before a snapshot is taken or put back as a starting point, so no open file
    // spans the change.
    FermerFichiers(ctx());
    const InstantaneDossier avant = PrendreInstantane(ctx().CheminDossier);

    // The data writes of the movement made whole.
    ouvrir(ctx());
    int ecritures = 0;
    for (const AppelDisque& a : AppelsDisque([&] { ASSERT_FALSE(mouvement("VIS")); }, true))
        ecritures += donnees(a, AppelLecture::Ecriture) ? 1 : 0;
    // With fewer than two data writes the loop below would produce no half-way failure at all.
    ASSERT_GE(ecritures, 2);

    // The disk takes `faites` data writes, then refuses every one; or takes
    // them all, then refuses every flush of a data file and every write.
    std::vector<std::pair<std::string, std::function<RegleLecture()>>> pannes;
    for (int faites = 1; faites < ecritures; ++faites)
        pannes.emplace_back(std::to_string(faites) + " écriture(s) faite(s)", [=] {
            // The counter belongs to the rule, and only data writes advance it. Once past the
            // limit it keeps refusing, so the writes of the roll-back fail as well. Storing a
            // function that builds the rule gives each run a counter starting at 0.
            return [=, n = 0](const AppelDisque& a) mutable {
                return donnees(a, AppelLecture::Ecriture) && ++n > faites ? EIO : 0;
            };
        });
    pannes.emplace_back("synchronisation refusée", [=] {
        return [=, n = 0](const AppelDisque& a) mutable {
            if (donnees(a, AppelLecture::Synchro)) return EIO;
            // The movement's own writes all pass; the next data write, which belongs to the
            // roll-back, is refused.
            return donnees(a, AppelLecture::Ecriture) && ++n > ecritures ? EIO : 0;
        };
    });

    // Closes and reopens first, so the figures come from the disk and not from the context that
    // lived through the failure.
    const auto constater = [&](double stock, int16_t mouvements) {
        FermerFichiers(ctx());
        ouvrir(ctx());
        EXPECT_EQ(lireArticle(vis).Stock, stock);
        EXPECT_EQ(lireArticle(autre).Stock, 1.0);
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_MouvementsStock));
        EXPECT_EQ(ctx().NombreMouvementsStock, mouvements);
    };
    for (const auto& [nom, regle] : pannes) {
        for (const bool rouvrir : {false, true}) {
            SCOPED_TRACE(testing::Message() << nom << (rouvrir ? ", dossier rouvert" : ", opération refaite"));
            FermerFichiers(ctx());
            // Each case starts from the same files, with stock 3 and no movement, whatever the
            // previous one left.
            RemettreInstantane(ctx().CheminDossier, avant);
            ouvrir(ctx());
            {
                // The failure lasts until the end of this block; after it the disk answers again.
                PanneLecture panne(regle());
                ASSERT_TRUE(mouvement("VIS"));
                ASSERT_TRUE(JournalAnnulationEnAttente(CheminJournalAnnulation(ctx())));
                const InstantaneDossier enPanne = PrendreInstantane(ctx().CheminDossier);
                // The second code is an article the failed movement never touched: the refusal
                // holds for the whole dossier.
                for (const std::string code : {"VIS", "AUTRE"}) {
                    const Resultat r = mouvement(code);
                    ASSERT_TRUE(r) << code;
                    EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2AnnulationEnAttente) << code << " " << r->detail;
                }
                EXPECT_EQ(FichiersDifferents(enPanne, PrendreInstantane(ctx().CheminDossier)),
                          std::vector<std::string>{});
            }
            if (rouvrir) {
                // As a year's opening does before it reads anything.
                FermerFichiers(ctx());
                ASSERT_FALSE(AnnulerEcrituresInterrompues(ctx()));
                // The roll-back alone must bring back the starting state, before the movement is
                // tried again.
                constater(3.0, 0);
                ASSERT_FALSE(mouvement("VIS"));
            } else {
                // Without reopening, this same call has to make the pending roll-back and then its
                // own movement.
                ASSERT_FALSE(mouvement("VIS"));
            }
            // 3 + 10 = 13 with one movement. A stock of 23 would mean the failed attempt had been
            // kept and counted again.
            constater(13.0, 1);
            if (HasFailure()) return;
        }
    }
}
