/*
 * Registers, under the names the menu tables use, the factories of the tips and About windows and
 * the procedure that runs the font dialog, so that LesMenus can open each of them by name alone.
 */
#include "shell/ui/fenetres_shell.h"

#include "platform/fenetres.h"
#include "platform/fenetres_apercu.h"
#include "shell/ui/copyrights.h"
#include "shell/ui/frm_astuces.h"

void enregistrerFenetresShell()
{
    EnregistrerFenetre(QStringLiteral("FrmAstuces"),
                       [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* { return new FrmAstuces(ctx); });
    EnregistrerFenetre(QStringLiteral("Copyrights"),
                       [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* { return new Copyrights(ctx); });
    EnregistrerProcedure(QStringLiteral("FontDialog"), [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        FontDialog police(ctx, parent);
        return police.exec();
    });
}
