#include "ledger/ui/fenetres_plan.h"

#include "common/contexte.h"
#include "ledger/ui/imprimer_plan_comptable.h"
#include "ledger/ui/liste_comptes_g.h"
#include "ledger/ui/liste_ecritures.h"
#include "ledger/ui/saisie_comptes_g.h"
#include "shell/passage.h"
#include "shell/ui/fenetres.h"
#include "shell/ui/les_menus.h"
#include "shell/ui/passage_fenetres.h"

#include <QApplication>

namespace {

LesMenus* fenetrePrincipale()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<LesMenus*>(w)) return m;
    return nullptr;
}

} // namespace

void enregistrerFenetresPlanComptable()
{
    EnregistrerFenetre("ListeDesComptesG", [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        return new ListeDesComptesG(ctx);
    });
    EnregistrerFenetre("Liste_Ecritures", [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        return new Liste_Ecritures(ctx);
    });
    EnregistrerFenetre("ImprimerPlanComptableG", [](Contexte& ctx, const ProprietesFenetre& p) -> QWidget* {
        auto* f = new ImprimerPlanComptableG(ctx);
        if (p.contains("CompteIni")) f->definirPlage(p.value("CompteIni").toString(), p.value("CompteFin").toString());
        return f;
    });
    EnregistrerProcedure("SaisieComptesG", [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        SaisieComptesG f(ctx, parent);
        return f.exec();
    });
    enregistrerFenetre(NomFenetre::ListeDesComptesG_Saisie, [](const DemandeFenetre& d) {
        ListeDesComptesG_Saisie f(d.ctx, d.appelant);
        f.exec();
    });
    enregistrerFenetre(NomFenetre::SaisieComptesG, [](const DemandeFenetre& d) {
        // Already open (its own search button asked for "<N>"): it starts the creation itself.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<SaisieComptesG*>(w) && w->isVisible()) return;
        SaisieComptesG f(d.ctx, d.appelant);
        f.exec();
    });
}

QWidget* OuvrirImpressionPlanComptable(Contexte& ctx, QWidget* appelant, const QString& ini, const QString& fin)
{
    if (LesMenus* principale = fenetrePrincipale()) {
        QWidget* f = principale->amenerAuPremierPlan("ImprimerPlanComptableG", {{"CompteIni", ini}, {"CompteFin", fin}});
        if (auto* plan = qobject_cast<ImprimerPlanComptableG*>(f)) {
            plan->definirPlage(ini, fin);
            plan->apercu();
        }
        return f;
    }
    auto* f = new ImprimerPlanComptableG(ctx);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->definirPlage(ini, fin);
    Q_UNUSED(appelant);
    f->show();
    return f;
}
