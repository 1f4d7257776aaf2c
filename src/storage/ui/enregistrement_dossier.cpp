/*
 * Registers the dossier windows under the names by which the rest of the program opens them, so
 * that callers need no dialog class. Each registered procedure builds its dialog on the stack,
 * runs it modally and returns the exec result. This function must therefore have run before one of
 * these windows is asked for by name.
 */
#include "storage/ui/enregistrement_dossier.h"

#include "shell/ui/fenetres.h"
#include "shell/ui/les_menus.h"
#include "storage/ui/boites_dossier.h"
#include "storage/ui/choix_dossier_fct.h"
#include "storage/ui/choix_suffixe.h"
#include "storage/ui/euros.h"
#include "storage/ui/modif_comptabilite.h"

void enregistrerFenetresDossier()
{
    // Leaving a dossier packs its notes through the procedure that the notes
    // subsystem registers, when it has.
    AccrochesDossier::regrouperNotes = [](Contexte& ctx) {
        // Looked up at each call, not once here, so the notes subsystem may register after this
        // function; with nothing registered the call does nothing.
        if (const ProcedureFenetre* p = ProcedureDe(procedures::RegrouperNotes)) (*p)(ctx, nullptr, {});
    };
    EnregistrerProcedure(procedures::ChoixSuffixe, [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        ChoixSuffixe dialogue(ctx, parent);
        return dialogue.exec();
    });
    EnregistrerProcedure(QStringLiteral("ModifComptabilite"),
                         [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
                             // False: the dossier already exists, so the dialog can be abandoned
                             // and edits name and address only.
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
                             if (auto* principale = qobject_cast<LesMenus*>(parent))
                                 principale->AfficherTitreFenetrePrincipale();
                             return resultat;
                         });
}
