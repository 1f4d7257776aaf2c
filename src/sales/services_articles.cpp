/*
 * Fills the table that ReparationsEnregistrees returns with the article and sales repairs, so they
 * can be run through that table; a second call only assigns the same functions again.
 */
#include "sales/services_articles.h"

#include "ledger/reparation.h"
#include "sales/articles.h"
#include "sales/reparation_ventes.h"

void EnregistrerServicesArticles()
{
    ReparationsAnnexes& reparations = ReparationsEnregistrees();
    reparations.ReindexerArticles = ReindexerArticles;
    reparations.RecalculerReglements = RecalculerReglements;
    reparations.RecalculerStocks = RecalculerStocks;
    reparations.CompacterLignesFactures = CompacterLignesFactures;
    reparations.CompacterLignesCommandes = CompacterLignesCommandes;
    reparations.ReparerVentes = ReparerVentes;
}
