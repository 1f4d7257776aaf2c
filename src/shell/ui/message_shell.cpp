/*
 * Shows numbered messages: one kind over a parent window, the closing one as a box or as text on
 * standard error.
 */
#include "shell/ui/message_shell.h"

#include "storage/contexte.h"
#include "shell/demarrage.h"
#include "platform/message_box.h"

#include <QGuiApplication>
#include <cstdio>

void MontrerMessage(QWidget* parent, Contexte& ctx, int numero) { AfficherMessage(parent, ctx, numero); }

void MontrerMessageFin(QWidget* parent, Contexte& ctx, int numero)
{
    // Fetched before the platform test because both outputs use its text.
    const MessageAAfficher m = MessageDeFin(ctx, numero);
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "%s : message %d\n%s\n", ctx.TitreApplication.c_str(), numero, m.texte.c_str());
        return;
    }
    AfficherBoiteMessage(parent, QString::fromStdString(m.texte), m.icone, QString::fromStdString(m.titre));
}
