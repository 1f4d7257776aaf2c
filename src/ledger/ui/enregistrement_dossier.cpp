#include "ledger/ui/enregistrement_dossier.h"

#include "storage/contexte.h"
#include "common/durabilite.h"
#include "platform/fenetres.h"
#include "storage/dossier.h"
#include "storage/notes.h"
#include "storage/ui/boites_dossier.h"
#include "ledger/ui/choix_dossier_fct.h"
#include "storage/ui/choix_suffixe.h"
#include "ledger/ui/duplication_dossier.h"
#include "ledger/ui/sauvegarde_dossier.h"

#include <QLineEdit>
#include "storage/ui/euros.h"
#include "storage/ui/modif_comptabilite.h"

namespace {

// Whether dossier `suffixe` is there to back up or duplicate. A folder whose
// status cannot be read is said, naming it, and nothing is done.
bool dossierPresent(QWidget* parent, Contexte& ctx, const std::string& suffixe)
{
    bool present = false;
    if (!SuffixeValide(suffixe)) return false;
    if (const Resultat r = LirePresence(CheminDossierDe(ctx, suffixe), present, true)) {
        boites::erreur(parent, ctx, *r);
        return false;
    }
    return present;
}

} // namespace

void enregistrerFenetresDossier()
{
    // Leaving a dossier packs its notes; opening it unpacks them. A failed
    // packing is said and the dossier is left all the same: every note stays
    // whole in its file, and the next opening keeps the files over their
    // archived copies.
    Accroches.regrouperNotes = [](QWidget* parent, Contexte& ctx) {
        if (const ProcedureFenetre* p = ProcedureDe(procedures::RegrouperNotes)) (*p)(ctx, parent, {});
    };
    EnregistrerProcedure(procedures::RegrouperNotes, [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        if (!SuffixeValide(ctx.SuffixeDossier)) return 0;
        if (const Resultat r = RegrouperNotes(CheminDossierDe(ctx, ctx.SuffixeDossier), ctx.SuffixeDossier))
            boites::erreur(parent, ctx, *r);
        return 0;
    });
    // A dossier whose notes cannot be unpacked is not opened: they would be
    // out of sight, and a note written under the same name would replace the
    // archived one at the next packing. What can never be a note here is
    // kept aside with its archive, said, and the dossier opens.
    Accroches.extraireNotes = [](QWidget* parent, Contexte& ctx) {
        std::optional<Erreur> ecartees;
        const Resultat r = ExtraireNotes(ctx.CheminDossier, ctx.SuffixeDossier, ecartees);
        if (r) boites::erreur(parent, ctx, *r);
        if (ecartees) boites::erreur(parent, ctx, *ecartees);
        return !r;
    };
    // Backup, restore and duplication act on the dossier typed in the dialog.
    Accroches.sauvegarder = [](QWidget* parent, Contexte& ctx) {
        auto* d = qobject_cast<ChoixSuffixe*>(parent);
        const std::string suffixe = d ? d->Suffixe->text().toStdString() : ctx.SuffixeDossier;
        if (!dossierPresent(parent, ctx, suffixe)) return;
        SauvegarderDossierUI(parent, ctx, suffixe, d ? d->ProgressBar1 : nullptr);
    };
    Accroches.restaurer = [](QWidget* parent, Contexte& ctx) {
        auto* d = qobject_cast<ChoixSuffixe*>(parent);
        const std::string suffixe = d ? d->Suffixe->text().toStdString() : ctx.SuffixeDossier;
        if (!SuffixeValide(suffixe)) return;
        // The restore says how it ended, a failure included; the dialog reads
        // its list of dossiers again after this hook either way.
        (void)RestaurerDossierUI(parent, ctx, suffixe, d ? d->ProgressBar1 : nullptr, [d, &ctx, suffixe] {
            ctx.SuffixeDossier = suffixe;
            ctx.CheminDossier = CheminDossierDe(ctx, suffixe);
            return d ? d->MiseAJourOK() : true;
        });
    };
    Accroches.dupliquer = [](QWidget* parent, Contexte& ctx) {
        auto* d = qobject_cast<ChoixSuffixe*>(parent);
        const std::string suffixe = d ? d->Suffixe->text().toStdString() : ctx.SuffixeDossier;
        if (!dossierPresent(parent, ctx, suffixe)) return;
        ctx.SuffixeDossier = suffixe;
        ctx.CheminDossier = CheminDossierDe(ctx, suffixe);
        DuplicationDossier dialogue(ctx, parent);
        if (dialogue.exec() == QDialog::Accepted && d) d->Suffixe->setText(QString::fromStdString(ctx.SuffixeDossier));
    };
    EnregistrerProcedure(procedures::ChoixSuffixe, [](Contexte& ctx, QWidget* parent, const ProprietesFenetre& proprietes) {
        ChoixSuffixe dialogue(ctx, parent);
        if (proprietes.value(QStringLiteral("Sauvegarder")).toBool()) dialogue.sauvegarderALOuverture();
        return dialogue.exec();
    });
    EnregistrerProcedure(QStringLiteral("ModifComptabilite"),
                         [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
                             ModifComptabilite dialogue(ctx, false, parent);
                             return dialogue.exec();
                         });
    EnregistrerProcedure(QStringLiteral("Euros"), [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        Euros dialogue(ctx, parent);
        return dialogue.exec();
    });
    EnregistrerProcedure(QStringLiteral("ChoixDossierFct"),
                         [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
                             ChoixDossierFct dialogue(ctx, parent);
                             const int resultat = dialogue.exec();
                             // The main window's caption shows the commercial dossier's code.
                             if (auto* principale = dynamic_cast<HoteFenetres*>(parent))
                                 principale->AfficherTitreFenetrePrincipale();
                             return resultat;
                         });
}
