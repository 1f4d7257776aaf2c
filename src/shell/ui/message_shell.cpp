#include "shell/ui/message_shell.h"

#include "storage/contexte.h"
#include "platform/message_box.h"

#include <QGuiApplication>
#include <cstdio>

void MontrerMessage(QWidget* parent, Contexte& ctx, int numero) { AfficherMessage(parent, ctx, numero); }

void MontrerMessageFin(QWidget* parent, Contexte& ctx, int numero)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "%s : message %d\n", ctx.TitreApplication.c_str(), numero);
        return;
    }
    AfficherMessage(parent, ctx, numero);
}
