#include "ledger/ui/fenetres_exercice.h"

#include "ledger/ui/choix_exercice.h"
#include "ledger/ui/cloture_exercice.h"
#include "platform/fenetres.h"

#include <QDialog>

void enregistrerFenetresExercice()
{
    EnregistrerProcedure(procedures::ChoixExercice, [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        ChoixExercice dialogue(ctx, parent);
        return dialogue.exec();
    });
    EnregistrerProcedure(QStringLiteral("ValidationExercice"), [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        LancerValidationExercice(ctx, parent);
        return int(QDialog::Accepted);
    });
    EnregistrerProcedure(QStringLiteral("ValidationEcriture"), [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        LancerValidationEcriture(ctx, parent);
        return int(QDialog::Accepted);
    });
    EnregistrerProcedure(QStringLiteral("ClotureExercice"), [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        LancerClotureExercice(ctx, parent);
        return int(QDialog::Accepted);
    });
    EnregistrerProcedure(procedures::EcrituresOuverture, [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        LancerEcrituresOuverture(ctx, parent);
        return int(QDialog::Accepted);
    });
}
