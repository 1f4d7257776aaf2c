/*
 * Binds two window names to factories that build the matching widget from the Contexte alone; the
 * properties a caller passes are ignored.
 */
#include "reports/ui/fenetres_syntheses.h"

#include "platform/fenetres.h"
#include "reports/ui/doc_synthese.h"
#include "reports/ui/impress_synthese.h"

void enregistrerFenetresSyntheses()
{
    EnregistrerFenetre(QStringLiteral("DocSynthese"), [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        return new DocSynthese(ctx);
    });
    EnregistrerFenetre(QStringLiteral("ImpressSynthese"), [](Contexte& ctx, const ProprietesFenetre&) -> QWidget* {
        return new ImpressSynthese(ctx);
    });
}
