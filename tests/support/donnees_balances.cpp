/*
 * Lays a small set of movements over the example dossier: the accounts first, since a later entry
 * needs the index of one of them, then the opening balances, then five entries with equal debits
 * and credits. A storage error caught here marks the test failed but lets the run go on.
 */
#include "support/donnees_balances.h"
#include "support/plan_lu.h"

#include "ledger/comptes.h"
#include "ledger/index_ecritures.h"
#include "ledger/soldes_exercice.h"

#include <gtest/gtest.h>

using namespace exemple;

int16_t AjouterCompteExemple(Contexte& ctx, int32_t numero, const std::string& libelle)
{
    Enr_CompteGeneral c;
    c.Numero = numero;
    c.Libelle = libelle;
    bool ajoute = false;
    EXPECT_FALSE(AjouterCompteG(ctx, c, ajoute));
    int16_t faire = 1;
    EXPECT_FALSE(TrierComptes(ctx, faire, kModeRetrier));
    return IndexCompteGLu(ctx, numero);
}

void PosterAnneeBalances(Contexte& ctx)
{
    AjouterCompteExemple(ctx, 4, "Comptes de tiers");
    AjouterCompteExemple(ctx, 40, "Fournisseurs et comptes rattachés");
    AjouterCompteExemple(ctx, 401, "Fournisseurs");
    AjouterCompteExemple(ctx, 41, "Clients et comptes rattachés");
    AjouterCompteExemple(ctx, 411, "Clients");
    AjouterCompteExemple(ctx, 512, "Banques");
    // The one index kept, because the supplier payment below is posted to this account.
    const int16_t banque2 = AjouterCompteExemple(ctx, 51210000, "Banque 2");
    EXPECT_FALSE(EcrirePeriodeZero(ctx, kBanque, 0, 1000.0, 0.0));
    EXPECT_FALSE(EcrirePeriodeZero(ctx, kResultat, 0, 0.0, 1000.0));
    AjouterEcritureExemple(ctx, "15/01/05", kHA, "F1", "Achat",
                           {LigneExemple(kAchats, 100, 0, 1, 1), LigneExemple(kFournisseurs, 0, 100)});
    AjouterEcritureExemple(ctx, "10/02/05", kVT, "V1", "Vente",
                           {LigneExemple(kClients, 240, 0, 1, 0, "A  "), LigneExemple(kPrestations, 0, 240, 1, 2)});
    // Settles the sale in full under the same letter, so the customer account ends at 240 debit
    // against 240 credit.
    AjouterEcritureExemple(ctx, "20/03/05", kBQ, "R1", "Règlement",
                           {LigneExemple(kBanque, 240, 0), LigneExemple(kClients, 0, 240, 1, 0, "A  ")});
    AjouterEcritureExemple(ctx, "25/03/05", kBQ, "P1", "Paiement",
                           {LigneExemple(kFournisseurs, 100, 0), LigneExemple(banque2, 0, 100)});
    // Both lines share account and section: purchases move to 130 debit and 30 credit, while their
    // net stays 100.
    AjouterEcritureExemple(ctx, "28/03/05", kOD, "OD1", "Virement analytique",
                           {LigneExemple(kAchats, 30, 0, 1, 3), LigneExemple(kAchats, 0, 30, 1, 3)});
}
