/*
 * Fills the window registry with the article screens, keyed by the names used to open them. The
 * article services are registered first, then four factories that each build a window on demand,
 * and one procedure that runs a search dialog to its end and returns its result. Nothing is built
 * here: each lambda receives the Contexte when it is called.
 */
#include "sales/ui/fenetres_articles.h"

#include "platform/fenetres.h"
#include "sales/services_articles.h"
#include "sales/ui/gestion_articles.h"
#include "sales/ui/listes_articles.h"
#include "sales/ui/mouvements_stock.h"

#include <QMdiArea>

void enregistrerFenetresArticles()
{
    EnregistrerServicesArticles();
    // Each window factory returns an object created without a parent, so the caller has to take
    // ownership of it.
    EnregistrerFenetre(QStringLiteral("Gestion_articles"),
                       [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* { return new GestionArticles(ctx); });
    EnregistrerFenetre(QStringLiteral("MouvementsStock"),
                       [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* { return new MouvementsStock(ctx); });
    EnregistrerFenetre(QStringLiteral("ListeMvtStock"),
                       [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* { return new ListeMvtStock(ctx); });
    EnregistrerFenetre(QStringLiteral("Inventaire"),
                       [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* { return new Inventaire(ctx); });
    EnregistrerProcedure(QStringLiteral("RechercheArticle"),
                         [](Contexte& ctx, QWidget* parent, const ProprietesFenetre& p) -> int {
                             // The dialog lives on the stack, so its result must be returned
                             // before it is destroyed.
                             RechercheArticle f(ctx, p.value(QStringLiteral("AvecArticlesNonVendus")).toBool(), parent);
                             // The dialog keeps its width and takes the height of the documents
                             // area. Without a main host or such an area it keeps its own size.
                             if (QWidget* zone = HotePrincipal() ? HotePrincipal()->zoneDocuments() : nullptr)
                                 f.resize(f.width(), zone->height());
                             return f.exec();
                         });
}
