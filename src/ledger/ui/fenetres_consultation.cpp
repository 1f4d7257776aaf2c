/*
 * Ties two account window names to factories that build a fresh window on the caller's context;
 * neither factory reads the opening properties it receives.
 */
#include "ledger/ui/fenetres_consultation.h"

#include "ledger/ui/grand_livre_a_ecr.h"
#include "ledger/ui/grand_livre_ecr.h"
#include "platform/fenetres.h"

void enregistrerFenetresConsultation()
{
    EnregistrerFenetre("Grand_LivreEcr", [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        return new Grand_LivreEcr(ctx);
    });
    EnregistrerFenetre("Grand_LivreAEcr", [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        return new Grand_LivreAEcr(ctx);
    });
}
