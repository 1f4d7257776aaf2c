#include "reports/ui/fenetres_livres.h"

#include "platform/fenetres.h"
#include "reports/ui/impression_des_journaux.h"
#include "reports/ui/impression_grand_livre_analyse.h"
#include "reports/ui/impression_grand_livre_general.h"
#include "storage/contexte.h"

namespace {

// The hand-over of the consultations: the start date, and for the general
// ledger both account limits; a window already open takes them as well.
void appliquer(QWidget* w, const ProprietesFenetre& p)
{
    auto* f = qobject_cast<CadreImpressionLivres*>(w);
    if (!f) return;
    if (p.contains("DateDebut")) f->definirDateDebut(p.value("DateDebut").toString());
    if (auto* g = qobject_cast<ImpressionGrandLivreGeneral*>(f); g && p.contains("CompteIni"))
        g->definirComptes(p.value("CompteIni").toString(), p.value("CompteFin").toString());
}

// Inside the main window the registry makes or brings the window (which
// takes the properties either way); without it (tests, standalone) the
// window is shown on its own.
template <class Fenetre>
QWidget* ouvrir(Contexte& ctx, const QString& nom, const ProprietesFenetre& p)
{
    if (HoteFenetres* hote = HotePrincipal()) return hote->amenerAuPremierPlan(nom, p);
    auto* f = new Fenetre(ctx);
    f->setAttribute(Qt::WA_DeleteOnClose);
    appliquer(f, p);
    f->show();
    return f;
}

} // namespace

void enregistrerFenetresLivres()
{
    EnregistrerFenetre("ImpressionDesJournaux", [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        return new ImpressionDesJournaux(ctx);
    });
    EnregistrerFenetre(
        "ImpressionGrandLivreGeneral",
        [](Contexte& ctx, const ProprietesFenetre& p) -> QWidget* {
            auto* f = new ImpressionGrandLivreGeneral(ctx);
            appliquer(f, p);
            return f;
        },
        appliquer);
    EnregistrerFenetre(
        "ImpressionGrandLivreAnalyse",
        [](Contexte& ctx, const ProprietesFenetre& p) -> QWidget* {
            auto* f = new ImpressionGrandLivreAnalyse(ctx);
            appliquer(f, p);
            return f;
        },
        appliquer);
}

QWidget* OuvrirGrandLivreGeneral(Contexte& ctx, const QString& compte, const QString& dateDebut)
{
    return ouvrir<ImpressionGrandLivreGeneral>(
        ctx, "ImpressionGrandLivreGeneral", {{"CompteIni", compte}, {"CompteFin", compte}, {"DateDebut", dateDebut}});
}

QWidget* OuvrirGrandLivreAnalyse(Contexte& ctx, const QString& reference, const QString& dateDebut)
{
    ctx.CommandeFeuille = reference.toStdString();
    QWidget* w = ouvrir<ImpressionGrandLivreAnalyse>(ctx, "ImpressionGrandLivreAnalyse", {{"DateDebut", dateDebut}});
    // An open window was only brought forward: it takes the reference now.
    if (auto* f = qobject_cast<ImpressionGrandLivreAnalyse*>(w)) f->activer();
    return w;
}
