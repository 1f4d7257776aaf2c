/*
 * Registers two entries by name: the import, a procedure that runs its window to the end and
 * reports Accepted however it was closed, and the cheque remittance, a factory returning a new
 * window.
 */
#include "tools/ui/enregistrement_import_remise.h"

#include "platform/fenetres.h"
#include "tools/ui/importation.h"
#include "tools/ui/remise_cheques_fenetre.h"

void enregistrerFenetresImportRemise()
{
    EnregistrerProcedure(QStringLiteral("Importation"), [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        Importation fenetre(ctx, parent);
        fenetre.exec();
        return int(QDialog::Accepted);
    });
    EnregistrerFenetre(QStringLiteral("RemiseCheques"), [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        return new RemiseCheques(ctx);
    });
}
