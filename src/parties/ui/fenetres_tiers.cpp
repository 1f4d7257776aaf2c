/*
 * Plugs in the third-party services, then registers under each window name a function that builds
 * that window; customers and donors share one class, told apart by the kind passed to it.
 */
#include "parties/ui/fenetres_tiers.h"

#include "parties/services_tiers.h"
#include "parties/ui/fiche_tiers.h"
#include "parties/ui/gestion_listes.h"
#include "parties/ui/recherche_client.h"
#include "platform/fenetres.h"
#include "storage/contexte.h"

#include <QMdiArea>

void enregistrerFenetresTiers()
{
    EnregistrerServicesTiers();
    EnregistrerFenetre(QStringLiteral("Gestion_clients"), [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        return new FicheTiers(ctx, FenetreTiers::Clients);
    });
    EnregistrerFenetre(QStringLiteral("Gestion_donateurs"), [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        return new FicheTiers(ctx, FenetreTiers::Donateurs);
    });
    EnregistrerFenetre(QStringLiteral("RechercheClient"), [](Contexte& ctx, const ProprietesFenetre& p) -> QWidget* {
        // The caller's TypeRecherche property picks the kind of search, 1 when it is not given.
        // Without a main host the window keeps its own size.
        QWidget* zone = HotePrincipal() ? HotePrincipal()->zoneDocuments() : nullptr;
        auto* f = new RechercheClient(ctx, p.value(QStringLiteral("TypeRecherche"), 1).toInt());
        if (zone) f->resize(zone->size());
        return f;
    });
    EnregistrerFenetre(QStringLiteral("GestionListes"), [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        return new GestionListes(ctx);
    });
}
