/*
 * Prepares a dossier for sales and payment tests: three more accounts, rebuilt balances and one
 * customer, then helpers that store sales documents directly and read them or the customer's
 * balance back. Documents are written without going through invoicing, so no accounting entry
 * comes with them.
 */
#include "support/dossier_ventes.h"
#include "support/plan_lu.h"

#include "ledger/comptes.h"
#include "ledger/soldes.h"
#include "ledger/soldes_exercice.h"
#include "parties/clients.h"
#include "receivables/recouvrements.h"
#include "storage/registre.h"

void DossierVentes::SetUp()
{
    DossierTiers::SetUp();
    // The order matters: it decides the record numbers that are checked below against the ventes
    // constants.
    for (const int32_t numero : {65880000, 75880000, 41910000}) {
        Enr_CompteGeneral c;
        c.Numero = numero;
        c.Libelle = "Compte " + std::to_string(numero);
        bool ajoute = false;
        ASSERT_FALSE(AjouterCompteG(ctx(), c, ajoute));
        ASSERT_TRUE(ajoute);
    }
    // The balance files follow the chart's new size.
    ASSERT_FALSE(ReconstruireSoldes(ctx()));
    ASSERT_EQ(IndexCompteGLu(ctx(), 65880000), ventes::kEcartDebit);
    ASSERT_EQ(IndexCompteGLu(ctx(), 41910000), ventes::kAcomptes);
    Enr_Client c;
    c.Code = "C00012";
    c.Nom = "DURAND";
    c.Civilite = "M.";
    c.Adresse3 = "75001 PARIS";
    c.CompteG = exemple::kClients;
    c.Secteur = 1;
    c.TypeClient = "CLIENT";
    ASSERT_FALSE(AjouterClient(ctx(), c, m_client));
}

void DossierVentes::TearDown()
{
    DossierTiers::TearDown();
}

void DossierVentes::ecrirePiece(int fichier, int16_t numero, int16_t client, double total, double regle,
                                const std::string& date, const std::string& echeance)
{
    Enr_Client c;
    ASSERT_FALSE(LireClient(ctx(), client, c));
    Enr_PieceVente p;
    // The document carries its own copy of the customer's details, taken from the stored record,
    // so the customer must exist beforehand.
    p.Client = client;
    p.CodeClient = c.Code;
    p.Civilite = c.Civilite;
    p.Nom = c.Nom;
    p.Adresse3 = c.Adresse3;
    p.CompteG = c.CompteG;
    p.Secteur = c.Secteur;
    p.Journal = exemple::kVT;
    p.Date = date;
    p.Echeance = echeance;
    p.ModeReglement = "Chèque";
    // The line range is fixed at 1 to 1 and no line record is written here.
    p.PremiereLigne = 1;
    p.DerniereLigne = 1;
    p.TotalTTC = total;
    p.Regle = regle;
    p.TypeClient = "CLIENT";
    // The file chosen decides the type: Fic_Factures gives "Facture", another file "Commande".
    p.TypePiece = fichier == Fic_Factures ? "Facture" : "Commande";
    ASSERT_FALSE(OuvrirFichier(ctx(), fichier));
    ASSERT_FALSE(ctx().fichier(fichier).ecrire(numero, p));
    FermerFichier(ctx(), fichier);
    ASSERT_FALSE(OuvrirFichier(ctx(), fichier));   // the count follows the file
    FermerFichier(ctx(), fichier);
}

Enr_PieceVente DossierVentes::lirePiece(int fichier, int16_t numero)
{
    Enr_PieceVente p;
    EXPECT_FALSE(OuvrirFichier(ctx(), fichier));
    EXPECT_FALSE(ctx().fichier(fichier).lire(numero, p));
    FermerFichier(ctx(), fichier);
    return p;
}

double DossierVentes::soldeClient(int16_t client)
{
    Enr_Client c;
    // Read again on each call, so the result is the balance as stored at that moment.
    EXPECT_FALSE(LireClient(ctx(), client, c));
    return c.Solde;
}
