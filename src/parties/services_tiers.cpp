#include "parties/services_tiers.h"

#include "ledger/dossier_commercial.h"
#include "ledger/reparation.h"
#include "parties/clients.h"
#include "storage/registre.h"

void EnregistrerServicesTiers()
{
    ReparationsAnnexes& reparations = ReparationsEnregistrees();
    reparations.ReindexerClients = ReindexerClients;
    // One dispatcher for both code indexes: the articles' rebuild is the one
    // the repair command knows, when the articles are there.
    DefinirReindexation([](Contexte& ctx, int index) -> Resultat {
        if (index == Fic_CodesClients) return ReindexerClients(ctx);
        if (index == Fic_CodesArticles && ReparationsEnregistrees().ReindexerArticles)
            return ReparationsEnregistrees().ReindexerArticles(ctx);
        return std::nullopt;
    });
}
