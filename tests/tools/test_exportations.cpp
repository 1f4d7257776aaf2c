// Text exports of the articles and stock movements: one line per record
// under the title, byte for byte, numbered files, empty sources.
#include "common/cp1252.h"
#include "storage/contexte.h"
#include "storage/enr_article.h"
#include "storage/enr_client.h"
#include "storage/enr_don_cotisation.h"
#include "storage/enr_recu_fiscal.h"

#include <algorithm>
#include "storage/registre.h"
#include "support/dossier_ventes.h"
#include "tools/exportations.h"

#include <fstream>
#include <sstream>

namespace {

class Exportations : public DossierVentes {
protected:
    void SetUp() override
    {
        DossierVentes::SetUp();
        std::ofstream hp2(ctx().DossierProgramme / "Messages.HP2", std::ios::binary | std::ios::app);
        hp2 << "41=Clients<vbCrLf>\r\n42=Don<vbCrLf>\r\n43=Recu<vbCrLf>\r\n44=Code\tPrix<vbCrLf>\r\n45=Mouvement\tArticle<vbCrLf>\r\n";
        ctx().DossierDocuments = ctx().DossierProgramme / "Documents";
        ctx().DossierCommercialCourant.CodesTVA[1].Taux = 25.0;
    }
    void ecrire(int fichier, int n, const auto& enr)
    {
        ASSERT_FALSE(OuvrirFichier(ctx(), fichier));
        ASSERT_FALSE(ctx().fichier(fichier).ecrire(n, enr));
        FermerFichier(ctx(), fichier);
    }
    static std::string contenu(const std::filesystem::path& p)
    {
        std::ifstream f(p, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

TEST_F(Exportations, ArticlesAndMovementsLineByLine)
{
    Enr_Article a;
    a.Code = "STYLO";
    a.Designation = "Stylo bille";
    a.PrixTTC = 12.5;
    a.CodeTVA = 1;
    a.PoidsUnitaire = 20;
    a.Stock = -3;
    a.Comptes = {exemple::kPrestations, 0, 0, 0};
    ecrire(Fic_Articles, 1, a);
    Enr_Article horsCode = a;
    horsCode.Code = "GOMME";
    horsCode.CodeTVA = 7;
    horsCode.EnVente = "N";
    ecrire(Fic_Articles, 2, horsCode);

    std::string texte;
    ASSERT_FALSE(TexteExportation(ctx(), TypeExportation::Articles, texte));
    EXPECT_EQ(texte, "Code\tPrix\r\n"
                     "STYLO\tStylo bille\t10,00\t2,50\t12,50\t20\t-3,00\t\t706\t\t\t\tOui\r\n"
                     "GOMME\tStylo bille\t\t\t12,50\t20\t-3,00\t\t706\t\t\t\tNon\r\n");

    Enr_MouvementStock m;
    m.Article = 1;
    m.Date = "15/03/05";
    m.Libelle = "Sortie";
    m.Quantite = -3;
    m.CoutUnitaire = 4.1;
    ecrire(Fic_MouvementsStock, 1, m);
    m.Article = 9;
    ecrire(Fic_MouvementsStock, 2, m);
    ASSERT_FALSE(TexteExportation(ctx(), TypeExportation::MouvementsStock, texte));
    EXPECT_EQ(texte, "Mouvement\tArticle\r\n"
                     "1\tSTYLO\tStylo bille\t15/03/05\tSortie\t-3,00\t4,10\r\n"
                     "2\t\t\t15/03/05\tSortie\t-3,00\t4,10\r\n");
}

TEST_F(Exportations, EveryCustomerLineHasThreeFreeTextColumns)
{
    Enr_Client c;
    c.Code = "C1";
    c.Nom = "Durand";
    c.Categorie = 2;
    c.Solde = 30;
    c.Telephones = "0102030405" "        " "0600000000";
    for (const char* autres : {"un\tdeux\ttrois", "seul", "a\tb\tc\td\te"}) {
        c.Autres = autres;
        ecrire(Fic_Clients, 1, c);
        std::string texte;
        ASSERT_FALSE(TexteExportation(ctx(), TypeExportation::Clients, texte));
        std::string ligne = texte.substr(texte.find("\r\n") + 2);
        ligne = ligne.substr(0, ligne.find("\r\n") + 2);
        SCOPED_TRACE(ligne);
        EXPECT_EQ(std::count(ligne.begin(), ligne.end(), '\t'), 27);
        EXPECT_NE(ligne.find("\t0102030405\t0600000000\t\t\t\t"), std::string::npos);
        EXPECT_NE(ligne.find("\tCEE\t\t\t30,00\tNon\r\n"), std::string::npos);
    }
}

TEST_F(Exportations, DonationsAndTaxReceiptsLineByLine)
{
    Enr_DonCotisation d;
    d.TypeClient = "Donateur";
    d.CodeClient = "D00001";
    d.Civilite = "M.";
    d.Nom = "Martin";
    d.Adresse1 = "1 rue Haute";
    d.Adresse3 = "75001 PARIS";
    d.Libelle = "Cotisation 2005";
    d.PeriodeDebut = 38353;   // 01/01/2005
    d.PeriodeFin = 38717;     // 31/12/2005
    d.Date = "15/03/05";
    d.Montant = 50;
    d.Regle = 20;
    d.TypeReglement = "C";
    d.Comptes = {exemple::kPrestations, 0};
    d.Secteurs = {1, 0};
    d.BaseRecuFiscal = "O";
    d.RecuFiscal = 7;
    ecrire(Fic_DonsCotisations, 1, d);
    Enr_DonCotisation sansDates = d;
    sansDates.PeriodeDebut = sansDates.PeriodeFin = 0;
    sansDates.TypeReglement = "A";
    sansDates.BaseRecuFiscal = " ";
    sansDates.RecuFiscal = 0;
    ecrire(Fic_DonsCotisations, 2, sansDates);

    std::string texte;
    ASSERT_FALSE(TexteExportation(ctx(), TypeExportation::DonsCotisations, texte));
    EXPECT_EQ(texte, "Don\r\n"
                     "D1\tDonateur\tD00001\tM.\tMartin\t1 rue Haute\t\t75001 PARIS\tCotisation 2005\t01/01/05\t"
                     "31/12/05\t15/03/05\t50,00\t20,00\t30,00\tCHQ-VIRT\t\t706\tPR\t\t\tO\t7\r\n"
                     "D2\tDonateur\tD00001\tM.\tMartin\t1 rue Haute\t\t75001 PARIS\tCotisation 2005\t\t"
                     "\t15/03/05\t50,00\t20,00\t30,00\t\t\t706\tPR\t\t\tN\t\r\n");

    Enr_RecuFiscal r;
    r.CodeClient = "D00001";
    r.Nom = "Martin";
    r.Montant = 50;
    r.VersementDu = "01/01/05";
    r.VersementAu = "31/12/05";
    r.DateRecu = "";
    r.Signataire = "Le trésorier";
    for (int n = 1; n <= 7; ++n) ecrire(Fic_RecusFiscaux, n, r);
    ASSERT_FALSE(TexteExportation(ctx(), TypeExportation::RecusFiscaux, texte));
    const std::string derniere = texte.substr(texte.rfind("ABC-"));
    EXPECT_EQ(derniere, "ABC-0007\tD00001\t\tMartin\t\t\t\t50,00\t01/01/05\t31/12/05\t        \tLe trésorier\r\n");
    EXPECT_EQ(texte.substr(0, 5), "Recu\r");
}

TEST_F(Exportations, EachExportIsANewNumberedFileAndAnEmptySourceGivesTheTitle)
{
    std::filesystem::path premier, second;
    ASSERT_FALSE(Exporter(ctx(), TypeExportation::MouvementsStock, premier));
    ASSERT_FALSE(Exporter(ctx(), TypeExportation::MouvementsStock, second));
    EXPECT_EQ(premier.filename(), "Mouvements de stock ABC [0].txt");
    EXPECT_EQ(second.filename(), "Mouvements de stock ABC [1].txt");
    EXPECT_EQ(contenu(second), "Mouvement\tArticle\r\n");
}

} // namespace
