/*
 * Prepares a dossier with standard accounts, payment modes and donation settings, then gives tests
 * ways to read records back and check the balances. The setup keeps account indexes in members and
 * reuses them in the settings, so the chart must be created, sorted and loaded before any lookup.
 * The settings are filled in the context's records, with no write call here.
 */
#include "support/dossier_association.h"
#include "support/plan_lu.h"

#include "ledger/comptes.h"
#include "ledger/exercice.h"
#include "ledger/index_ecritures.h"
#include "ledger/soldes.h"
#include "ledger/soldes_exercice.h"
#include "parties/clients.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"

void DossierAssociation::SetUp()
{
    DossierTiers::SetUp();
    Contexte& c = ctx();
    ASSERT_FALSE(CreerComptesStandards(c));
    int16_t faire = 1;
    ASSERT_FALSE(TrierComptes(c, faire, kModeReconstruire));
    ASSERT_FALSE(ChargerOrdreComptesG(c));
    ASSERT_FALSE(ChargerExercice(c));
    m_dons = IndexCompteGLu(c, 75400000);
    m_cotisations = IndexCompteGLu(c, 75600000);
    m_membres = IndexCompteGLu(c, 41100000);
    m_banque = IndexCompteGLu(c, 51200000);
    m_caisse = IndexCompteGLu(c, 53000000);
    m_perte = IndexCompteGLu(c, 65880000);
    // Index 0 counts as an account not found; the assertion stops the setup before the settings
    // use it.
    ASSERT_NE(m_dons, 0);
    ASSERT_NE(m_perte, 0);

    Enr_DossierCommercial& dc = c.DossierCommercialCourant;
    dc.ModesReglement[0] = Enr_ModeReglement{"Chèque", m_banque, 1, exemple::kBQ};
    dc.ModesReglement[1] = Enr_ModeReglement{"Espèces", m_caisse, 1, exemple::kCA};
    dc.ModesReglement[2] = Enr_ModeReglement{"Virement", m_banque, 1, exemple::kBQ};
    dc.CompteClients = m_membres;
    dc.SecteurClients = 1;
    dc.TypeClientDefaut = "DONATEUR ABC";

    Enr_ConfigAssociation& a = c.ConfigAssociationCourante;
    a.TypesReglement = "CECAA";
    a.LibellesTypes = {"Don manuel", "Cotisation", "<Don à définir>", "<Don à définir>", "<Don à définir>",
                       "<Don à définir>"};
    a.MontantsDefaut.fill(0.0);
    a.Comptes.fill(m_dons);
    // Must follow the fill, which would otherwise put the donations account back in these two
    // slots.
    a.Comptes[3] = m_cotisations;
    a.Comptes[6] = m_membres;
    a.Secteurs.fill(1);
    a.Journaux.fill(exemple::kOD);
    a.ReglementImmediat = "ONOOOO";
    a.BaseRecuFiscal = "OOOOOO";
    a.Analytiques.fill(0);
}

Enr_Client DossierAssociation::lireClient(int16_t numero)
{
    Enr_Client client;
    EXPECT_FALSE(LireClient(ctx(), numero, client));
    return client;
}

// A failed open or read marks the test failed and still returns a record, so callers get no
// separate error.
Enr_DonCotisation DossierAssociation::lireDon(int16_t numero)
{
    Enr_DonCotisation d;
    EXPECT_FALSE(OuvrirFichier(ctx(), Fic_DonsCotisations));
    EXPECT_FALSE(ctx().fichier(Fic_DonsCotisations).lire(numero, d));
    FermerFichier(ctx(), Fic_DonsCotisations);
    return d;
}

// Compares both balance files byte for byte before and after a rebuild from scratch. False can
// also mean that a read or the rebuild failed.
bool DossierAssociation::soldesCoherents()
{
    std::string avant[2];
    std::string apres[2];
    const int fichiers[2] = {Fic_SoldesGeneraux, Fic_SoldesAnalytiques};
    for (int i = 0; i < 2; ++i)
        if (lireFichierEntier(ctx().fichier(fichiers[i]).chemin(), avant[i])) return false;
    if (ReconstruireSoldes(ctx())) return false;
    for (int i = 0; i < 2; ++i)
        if (lireFichierEntier(ctx().fichier(fichiers[i]).chemin(), apres[i])) return false;
    return avant[0] == apres[0] && avant[1] == apres[1];
}
