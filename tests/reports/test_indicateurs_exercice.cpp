// The dashboard's figures: record counts by section, the key figures of the
// balances (thresholds, the year's result without a class account 6, the
// current month) and the customers' balance read from the customer file.
#include "support/donnees_balances.h"

#include "reports/indicateurs_exercice.h"
#include "storage/contexte.h"
#include "storage/controle_enregistrements.h"
#include "storage/registre.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>

using namespace exemple;

namespace {

// Adds to the common balance year what the dashboard needs besides: a commercial file code, a
// day's date, a sales account and a donation. The tests then change the context or the customer
// file before asking for the rows.
class Indicateurs : public DossierExemple {
protected:
    void SetUp() override
    {
        DossierExemple::SetUp();
        PosterAnneeBalances(ctx());
        ctx().DossierCommercialCourant.Code = "EXE";
        // Makes February the current month, so the donation of the 20th counts in the monthly row.
        ctx().DateDuJour = "15/02/05";
        AjouterCompteExemple(ctx(), 70, "Ventes");
        // Entry lines refer to an account by its index in the chart, not by its number, which
        // would not fit in 16 bits.
        const int16_t dons = AjouterCompteExemple(ctx(), 75400000, "Dons manuels");
        AjouterEcritureExemple(ctx(), "20/02/05", kCA, "D1", "Don",
                               {LigneExemple(kCaisse, 50, 0), LigneExemple(dons, 0, 50)});
    }
    // Writes raw customer records numbered from 1: 620 blanks with the balance as the eight bytes
    // of a double at offset 193. Going through bytes lets a test store values such as NaN. The
    // file is closed again before the dashboard code reads it.
    void ecrireClients(std::initializer_list<double> soldes)
    {
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Clients));
        int64_t n = 1;
        for (double s : soldes) {
            std::string octets(620, ' ');
            std::memcpy(octets.data() + 193, &s, 8);
            ASSERT_FALSE(ctx().fichier(Fic_Clients).ecrireOctets(n++, octets));
        }
        FermerFichier(ctx(), Fic_Clients);
    }
    std::vector<LigneTableau> indicateurs()
    {
        std::vector<LigneTableau> l;
        EXPECT_FALSE(IndicateursComptes(ctx(), l));
        return l;
    }
    // The pointer leads into the list passed in, so that list must stay alive and unchanged while
    // it is used. A null result means that the row is not shown.
    static const LigneTableau* trouver(const std::vector<LigneTableau>& l, const std::string& libelle)
    {
        for (const LigneTableau& x : l)
            if (x.libelle == libelle) return &x;
        return nullptr;
    }
};

} // namespace

TEST_F(Indicateurs, ChiffresClesDeLExercice)
{
    ecrireClients({10.5, -0.25, 20.0});
    const auto l = indicateurs();
    std::vector<std::string> libelles;
    for (const LigneTableau& x : l) libelles.push_back(x.genre == LigneTableau::Genre::Espace ? "-" : x.libelle);
    const std::vector<std::string> attendu = {
        "Comptes de trésorerie", "Banque", "Banque 2", "Caisse",
        "Compte de résultat", "Comptes de produits", "Résultat de l'exercice", "Résultat analytique",
        "Gestion associative - ventes", "Dons manuels", "Dons et cotisations de ce mois",
        "-", "Ventes de l'exercice", "Ventes de ce mois",
        "-", "Solde compte usagers EXE",
        "Liste des cotisations non soldées EXE", "Liste des factures non soldées EXE",
    };
    EXPECT_EQ(libelles, attendu);

    const LigneTableau* banque = trouver(l, "Banque");
    EXPECT_EQ(banque->code, "512");
    EXPECT_EQ(banque->cle, "51200000");
    EXPECT_TRUE(banque->lienCode);
    // The opening 1000 plus March's debit of 240; the second bank account has its own row with the
    // -100.
    EXPECT_EQ(banque->montant, 1240.0);
    EXPECT_EQ(trouver(l, "Banque 2")->montant, -100.0);
    EXPECT_EQ(trouver(l, "Comptes de produits")->code, "7");
    // Sales of 240 plus the donation of 50. Taking off the charges of 100 gives the year's result
    // of 190.
    EXPECT_EQ(trouver(l, "Comptes de produits")->montant, 290.0);
    // No class account 6 in the chart: its accounts still count as charges (100).
    EXPECT_EQ(trouver(l, "Résultat de l'exercice")->montant, 190.0);
    // Lower than the year's result by 50, because the donation was posted without an analytic
    // account: 240 less 100.
    EXPECT_EQ(trouver(l, "Résultat analytique")->montant, 140.0);
    EXPECT_EQ(trouver(l, "Résultat analytique")->cle, "<BAL_A>");
    EXPECT_EQ(trouver(l, "Dons et cotisations de ce mois")->montant, 50.0);
    EXPECT_EQ(trouver(l, "Ventes de l'exercice")->montant, 240.0);
    EXPECT_EQ(trouver(l, "Ventes de ce mois")->cle, "<RFM>");
    EXPECT_EQ(trouver(l, "Solde compte usagers EXE")->montant, 30.25);
    EXPECT_EQ(trouver(l, "Liste des factures non soldées EXE")->cle, "<FNS>");
}

TEST_F(Indicateurs, LesSeuilsLaissentDeCoteLesPetitsMontants)
{
    // 0.01 is not above the threshold; the month outside the year leaves out both monthly rows.
    ecrireClients({0.01});
    ctx().DateDuJour = "15/02/06";
    // Takes 49.99 out of the 50 that the donation put into the cash account, to bring it down to
    // the threshold.
    AjouterEcritureExemple(ctx(), "05/04/05", kCA, "X", "Centime",
                           {LigneExemple(kCaisse, 0, 49.99), LigneExemple(kAttente, 49.99, 0)});
    const auto l = indicateurs();
    EXPECT_EQ(trouver(l, "Caisse"), nullptr);   // 0.01 left
    EXPECT_EQ(trouver(l, "Dons et cotisations de ce mois"), nullptr);
    EXPECT_EQ(trouver(l, "Ventes de ce mois"), nullptr);
    EXPECT_EQ(trouver(l, "Solde compte usagers EXE"), nullptr);
    EXPECT_NE(trouver(l, "Ventes de l'exercice"), nullptr);
}

// A balance that is no amount, or beyond any sum of the files, is named with
// its record and never summed: the customers' row stays out.
TEST_F(Indicateurs, UnSoldeClientEndommageEstNommeEtNonSomme)
{
    // Three kinds of damage: not a number, infinite, and a finite value far too large. The second
    // alone would not show that size is checked too.
    for (const double solde : {std::numeric_limits<double>::quiet_NaN(), -HUGE_VAL, -1e300}) {
        SCOPED_TRACE(solde);
        ecrireClients({10.5, solde, 20.0});
        // Starts away from zero, so the check below proves that a failed reading resets the total
        // and leaves no partial sum such as 10.5.
        double total = 1.0;
        const Resultat r = SoldeClients(ctx(), total);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2FichierEndommage);
        EXPECT_EQ(r->mots, (std::vector<std::string>{"CLIEN_55.EXE", "enregistrement 2, champ Solde"}));
        EXPECT_EQ(total, 0.0);
        std::vector<LigneTableau> l;
        // The error is passed on to the caller of the whole dashboard, not only to that of the
        // customers' total.
        EXPECT_TRUE(IndicateursComptes(ctx(), l));
        EXPECT_EQ(trouver(l, "Solde compte usagers EXE"), nullptr);
    }
}

TEST_F(Indicateurs, UnSecteurSansEcritureAnalytiqueNAPasDeResultatAnalytique)
{
    ctx().SecteurCourant = 2;
    const auto l = indicateurs();
    EXPECT_EQ(trouver(l, "Résultat analytique"), nullptr);
    // The year's result keeps its row even at zero, whereas the analytic result disappears when
    // the sector has no analytic entry.
    EXPECT_EQ(trouver(l, "Résultat de l'exercice")->montant, 0.0);
}

TEST_F(Indicateurs, LaFacturationSansLigneDisparait)
{
    // Section titles are told by their label and other rows by their key, so a spacing row gives
    // an empty string.
    auto cles = [](const std::vector<LigneTableau>& l) {
        std::vector<std::string> c;
        for (const LigneTableau& x : l) c.push_back(x.genre == LigneTableau::Genre::Titre ? x.libelle : x.cle);
        return c;
    };
    ctx().NombreCotisations = 0;
    ctx().NombreFactures = ctx().NombreCommandes = ctx().NombreArticles = 0;
    ctx().NombreRecouvrements = ctx().NombreAcomptes = ctx().NombreMouvementsStock = 0;
    auto c = cles(DonneesDossier(ctx()));
    EXPECT_EQ(c.back(), "REP");
    EXPECT_EQ(std::count(c.begin(), c.end(), "RF"), 0);

    // Donations without any receipt still list the receipts; orders bring the customers back.
    ctx().NombreCotisations = 3;
    ctx().NombreRecusFiscaux = 0;
    ctx().NombreCommandes = 2;
    c = cles(DonneesDossier(ctx()));
    EXPECT_EQ(std::count(c.begin(), c.end(), "RF"), 1);
    const std::vector<std::string> fin(c.end() - 4, c.end());
    // One count above zero is enough to bring the billing section back: its title, one row, a
    // spacing row, then "REP", which stays last.
    EXPECT_EQ(fin, (std::vector<std::string>{"Facturation", "^t", "", "REP"}));
}

TEST_F(Indicateurs, LeTitreNommeLeSuffixeQuandIlDiffereDuCode)
{
    ctx().NumeroExercice = 2;
    ctx().SuffixeDossier = "EXE";
    // The suffix equals the commercial code here and is not repeated; once they differ, the code
    // comes first and the suffix follows the slash.
    EXPECT_EQ(TitreIndicateurs(ctx()), "Indicateurs de l'exercice N° 2 - Dossier EXE");
    ctx().DossierCommercialCourant.Code = "ABC";
    EXPECT_EQ(TitreIndicateurs(ctx()), "Indicateurs de l'exercice N° 2 - Dossier ABC / EXE");
}
