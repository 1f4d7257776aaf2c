/*
 * Turns the example dossier into one ready for invoicing, then gives short ways to build, save and
 * read back invoices. Setup opens the commercial dossier, completes the chart, looks up the record
 * numbers of the accounts and puts them in the commercial settings, which it also stores on disk.
 * The helpers depend on that state: articles use the sales accounts found at setup, and a saved
 * invoice can be checked through the entry lines it produced.
 */
#include "support/dossier_factures.h"
#include "support/plan_lu.h"

#include "ledger/comptes.h"
#include "ledger/dossier_commercial.h"
#include "ledger/index_ecritures.h"
#include "parties/services_tiers.h"
#include "sales/articles.h"
#include "sales/facture_lignes.h"
#include "storage/registre.h"

void DossierFactures::SetUp()
{
    DossierExemple::SetUp();
    EnregistrerServicesTiers();
    // Loading has already set this code to the dossier suffix when it had none, so it is replaced
    // before the commercial dossier is opened.
    ctx().DossierCommercialCourant.Code = "ABC";
    ctx().NumeroDossierCommercial = 1;
    ASSERT_FALSE(OuvrirDossierCommercial(ctx()));
    ASSERT_FALSE(CreerComptesStandards(ctx()));
    bool ajoute = false;
    for (const auto& [numero, libelle] : {std::pair{70700000, "Ventes de marchandises"}, {70710000, "Ventes export"}}) {
        Enr_CompteGeneral c;
        c.Numero = numero;
        c.Libelle = libelle;
        ASSERT_FALSE(AjouterCompteG(ctx(), c, ajoute));
    }
    int16_t faire = 1;
    // The order is rebuilt once both sales accounts are in, before any account is looked up.
    ASSERT_FALSE(TrierComptes(ctx(), faire, kModeReconstruire));
    m_707 = IndexCompteGLu(ctx(), 70700000);
    m_7071 = IndexCompteGLu(ctx(), 70710000);
    m_tva20 = IndexCompteGLu(ctx(), 44571100);
    m_tva55 = IndexCompteGLu(ctx(), 44571200);
    m_6588 = IndexCompteGLu(ctx(), 65880000);
    m_7588 = IndexCompteGLu(ctx(), 75880000);
    // Zero stands for an account that was not found, so one missing account stops the setup here
    // rather than giving wrong postings later.
    ASSERT_TRUE(m_707 && m_7071 && m_tva20 && m_tva55 && m_6588 && m_7588);

    Enr_DossierCommercial& d = ctx().DossierCommercialCourant;
    d.Code = "ABC";   // the sales files take this extension
    d.CodesTVA[0] = {"20   ", 20.0, m_tva20};
    d.CodesTVA[1] = {"5.5  ", 5.5, m_tva55};
    // The exempt code has rate 0 and account 0, meaning no tax account.
    d.CodesTVA[2] = {"EXO  ", 0.0, 0};
    d.CompteClients = exemple::kClients;
    d.JournalVentes = exemple::kVT;
    d.SecteurClients = 1;
    d.ModesReglement[0].Libelle = "CHEQUE";
    d.TypeClientDefaut = "CLIENT ABC";
    d.TypeFactureDefaut = "FACTURE ABC";
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_DossiersCommerciaux));
    // Record 1 matches NumeroDossierCommercial, so the stored settings agree with those in memory.
    ASSERT_FALSE(ctx().fichier(Fic_DossiersCommerciaux).ecrire(1, d));
    FermerFichier(ctx(), Fic_DossiersCommerciaux);
    // Done after the code is set, since these files take their extension from it.
    for (const int f : {Fic_Articles, Fic_Clients, Fic_Factures, Fic_LignesFactures}) {
        ASSERT_FALSE(OuvrirFichier(ctx(), f));
        FermerFichier(ctx(), f);
    }
}

SaisieFacture DossierFactures::nouvelle(const std::string& code)
{
    SaisieFacture s;
    NouvelleFacture(ctx(), s, "15/03/05");
    s.codeClient = code;
    s.nom = "DUPONT";
    s.adresse3 = "75000 PARIS";
    return s;
}

LigneFacture DossierFactures::ligne(const std::string& code, double quantite, double prix, const std::string& tva,
                                    const std::string& compte, double remise)
{
    LigneFacture l;
    l.cellule(kColCode) = code;
    l.cellule(kColDesignation) = "Article " + code;
    // Cells hold text, so the numbers go through the program's own formatting before the row is
    // recalculated from them.
    l.cellule(kColQuantite) = TexteQuantite(quantite);
    l.cellule(kColRemise) = TexteRemise(remise);
    l.cellule(kColPrix) = TextePrix(prix);
    l.cellule(kColPoids) = "0";
    l.cellule(kColTVA) = tva;
    l.cellule(kColCompteG) = compte;
    (void)RecalculerLigne(l);
    return l;
}

int16_t DossierFactures::ajouterArticle(const std::string& code, double prix, int codeTVA, double stock)
{
    Enr_Article a;
    a.Code = code;
    a.Designation = "Article " + code;
    a.PrixTTC = prix;
    a.CodeTVA = uint8_t(codeTVA);
    a.Comptes = {m_707, m_707, m_7071, m_7071};
    a.Stock = stock;
    a.Reserve = "      ";
    int16_t n = 0;
    EXPECT_FALSE(EcrireArticle(ctx(), n, a));
    return n;
}

Enr_Article DossierFactures::article(int16_t numero)
{
    Enr_Article a;
    EXPECT_FALSE(LireArticle(ctx(), numero, a));
    return a;
}

FactureEnregistree DossierFactures::enregistrer(SaisieFacture& s)
{
    // Both question callbacks answer yes, so no confirmation can hold up the save.
    QuestionsFacture oui{[](const std::string&) { return true; }, [](const std::string&) { return true; }};
    FactureEnregistree res;
    const std::optional<RefusFacture> refus = EnregistrerFacture(ctx(), s, oui, res);
    // On a refusal the failure shows the number of its first message, or 0 when it has none.
    EXPECT_FALSE(refus) << (refus && !refus->messages.empty() ? refus->messages.front().message : 0);
    return res;
}

std::vector<Enr_LigneEcriture> DossierFactures::lignesEcriture(int32_t n)
{
    Enr_Ecriture e;
    EXPECT_FALSE(ctx().fichier(Fic_Ecritures).lire(n, e));
    std::vector<Enr_LigneEcriture> lignes;
    // The 32-bit counter can pass a last line of 32767 and end the loop. An entry without lines,
    // whose last line is below its first, gives an empty vector.
    for (int32_t k = e.PremiereLigne; k <= e.DerniereLigne; ++k) {
        Enr_LigneEcriture l;
        EXPECT_FALSE(ctx().fichier(Fic_LignesEcritures).lire(k, l));
        lignes.push_back(l);
    }
    return lignes;
}
