/*
 * Binds the chart windows to names through two registration families that differ by a capital
 * letter: EnregistrerFenetre and EnregistrerProcedure serve the main window's table,
 * enregistrerFenetre the hand-over, whose request carries the context and the calling widget.
 * Child windows are built by factories and returned, while editors and pickers are modal dialogs
 * that live on the stack of the registered function. OuvrirImpressionPlanComptable and
 * IndiquerStatut look the main window up at each call and cope without one.
 */
#include "ledger/ui/fenetres_plan.h"

#include "storage/contexte.h"
#include "ledger/ui/imprimer_plan_comptable.h"
#include "ledger/ui/liste_codes.h"
#include "ledger/ui/liste_comptes_g.h"
#include "ledger/ui/liste_ecritures.h"
#include "ledger/ui/saisie_codes.h"
#include "ledger/ui/saisie_comptes_g.h"
#include "platform/message_box.h"
#include "storage/passage.h"
#include "platform/fenetre_fille.h"
#include "platform/fenetres.h"
#include "platform/passage_fenetres.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>

namespace {

// An editor closes its list window when it opens (the list is refilled afterwards).
void fermerListe(const QString& nom)
{
    if (HoteFenetres* p = HotePrincipal())
        if (QWidget* f = p->fenetreOuverte(nom)) f->close();
}

// An editor shown modal; for "<N>" it is the creation dialog of a picker,
// which does nothing when the same editor is open already (its own search
// button asked for the creation, and it starts it itself).
template <class Editeur>
void executerEditeur(Contexte& ctx, QWidget* parent, const QString& liste, bool creation)
{
    // This test comes before the list is closed and before f is built: a refused creation leaves
    // the list open, and the search cannot find the editor about to be made.
    if (creation)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<Editeur*>(w) && w->isVisible()) return;
    fermerListe(liste);
    Editeur f(ctx, parent);
    f.exec();
}

// One editor class gets two entries, a procedure and a creation dialog. The lambdas outlive this
// call, so they keep their own copy of the list name.
template <class Editeur>
void enregistrerEditeur(const QString& nom, std::string_view nomCreation, const QString& liste)
{
    EnregistrerProcedure(nom, [liste](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        executerEditeur<Editeur>(ctx, parent, liste, false);
        // The dialog's own result is dropped in executerEditeur; the procedure reports Accepted
        // even after a cancel.
        return int(QDialog::Accepted);
    });
    enregistrerFenetre(nomCreation, [liste](const DemandeFenetre& d) {
        executerEditeur<Editeur>(d.ctx, d.appelant, liste, true);
    });
}

void enregistrerSelecteur(std::string_view nom, GenreCodes genre)
{
    enregistrerFenetre(nom, [genre](const DemandeFenetre& d) {
        SelecteurCodes f(d.ctx, genre, d.appelant);
        f.exec();
    });
}

} // namespace

void enregistrerFenetresPlanComptable()
{
    enregistrerEditeur<SaisieJournaux>("SaisieJournaux", NomFenetre::SaisieJournaux, "ListeDesJournaux");
    enregistrerEditeur<SaisieSecteurs>("SaisieSecteurs", NomFenetre::SaisieSecteurs, "ListeDesSecteurs");
    enregistrerEditeur<SaisieComptesA>("SaisieComptesA", NomFenetre::SaisieComptesA, "ListeDesComptesA");
    enregistrerSelecteur(NomFenetre::ListeDesJournaux_Saisie, GenreCodes::Journaux);
    enregistrerSelecteur(NomFenetre::ListeDesSecteurs_Saisie, GenreCodes::Secteurs);
    enregistrerSelecteur(NomFenetre::ListeDesComptesA_Saisie, GenreCodes::ComptesA);
    EnregistrerFenetre("ListeDesJournaux", [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        return new ListeDesJournaux(ctx);
    });
    EnregistrerFenetre("ListeDesSecteurs", [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        return new ListeDesSecteurs(ctx);
    });
    EnregistrerFenetre("ListeDesComptesA", [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        return new ListeDesComptesA(ctx);
    });
    EnregistrerFenetre("ListeDesComptesG", [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        return new ListeDesComptesG(ctx);
    });
    EnregistrerFenetre("Liste_Ecritures", [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        return new Liste_Ecritures(ctx);
    });
    EnregistrerFenetre("ImprimerPlanComptableG", [](Contexte& ctx, const ProprietesFenetre& p) -> QWidget* {
        auto* f = new ImprimerPlanComptableG(ctx);
        // CompteIni alone decides, so whoever passes it must pass CompteFin too. Without it the
        // window keeps the range it was built with.
        if (p.contains("CompteIni")) f->definirPlage(p.value("CompteIni").toString(), p.value("CompteFin").toString());
        return f;
    });
    enregistrerFenetre(NomFenetre::ListeDesComptesG_Saisie, [](const DemandeFenetre& d) {
        ListeDesComptesG_Saisie f(d.ctx, d.appelant);
        f.exec();
    });
    enregistrerEditeur<SaisieComptesG>("SaisieComptesG", NomFenetre::SaisieComptesG, "ListeDesComptesG");
}

QWidget* OuvrirImpressionPlanComptable(Contexte& ctx, QWidget* appelant, const QString& ini, const QString& fin)
{
    if (HoteFenetres* principale = HotePrincipal()) {
        QWidget* f = principale->amenerAuPremierPlan("ImprimerPlanComptableG", {{"CompteIni", ini}, {"CompteFin", fin}});
        if (auto* plan = qobject_cast<ImprimerPlanComptableG*>(f)) {
            // The factory reads the range when it builds a window; setting it again here covers
            // one that was already open with another range.
            plan->definirPlage(ini, fin);
            plan->apercu();
        }
        return f;
    }
    auto* f = new ImprimerPlanComptableG(ctx);
    // Nothing owns this parentless window, so it deletes itself on closing; the returned pointer
    // must not be used after that.
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->definirPlage(ini, fin);
    Q_UNUSED(appelant);
    f->show();
    return f;
}

void IndiquerStatut(Contexte& ctx, int message, bool actif)
{
    if (HoteFenetres* principale = HotePrincipal())
        principale->ecrireIndication(actif ? TexteMessageQ(ctx, message) : QString());
}

bool HorsZoneMdi(const QWidget* fenetre)
{
    // A window without a parent gives a null cast and counts as outside, as does a subwindow not
    // placed in an area. The window itself must not be null.
    const auto* sous = qobject_cast<const QMdiSubWindow*>(fenetre->parentWidget());
    return !sous || !sous->mdiArea();
}

void SuivreActivation(QWidget* fenetre, std::function<void(bool actif)> action)
{
    if (!HorsZoneMdi(fenetre)) SuivreActivationDansCadre(*fenetre, std::move(action));
}
