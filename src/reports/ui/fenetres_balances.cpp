/*
 * Binds five window names to factories that build the matching widget from the Contexte, so that
 * each can be opened by its name.
 */
#include "reports/ui/fenetres_balances.h"

#include "platform/fenetres.h"
#include "reports/ui/balance_a.h"
#include "reports/ui/balance_g.h"
#include "reports/ui/l_exercice.h"
#include "reports/ui/soldes_comptes_fenetres.h"

namespace {

template <class Fenetre>
void enregistrer(const char* nom)
{
    // The properties are ignored here: whatever the caller passes, the window opens the same.
    EnregistrerFenetre(nom, [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* { return new Fenetre(ctx); });
}

} // namespace

void enregistrerFenetresBalances()
{
    enregistrer<BalanceG>("BalanceG");
    enregistrer<BalanceA>("BalanceA");
    enregistrer<SoldesComptesGeneraux>("SoldesComptesGeneraux");
    enregistrer<SoldesComptesAnalyses>("SoldesComptesAnalyses");
    enregistrer<LExercice>("LExercice");
}
