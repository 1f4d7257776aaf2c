#include "shell/ui/message_shell.h"

#include "common/contexte.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>

void MontrerMessage(QWidget* parent, Contexte& ctx, int numero)
{
    QMessageBox::information(parent, QString::fromStdString(ctx.TitreApplication),
                             QStringLiteral("Message n° %1").arg(numero));
}

void MontrerMessageFin(QWidget* parent, Contexte& ctx, int numero)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "%s : message %d\n", ctx.TitreApplication.c_str(), numero);
        return;
    }
    MontrerMessage(parent, ctx, numero);
}
