#include "association/ui/liens_donateurs.h"

#include "association/dons.h"
#include "platform/appel_noyau.h"
#include "platform/message_box.h"
#include "storage/contexte.h"

#include <QApplication>
#include <QWidget>

void SignalerLiensDonateurs(QWidget* fenetre, Contexte& ctx, const LiensDonateurs& liens)
{
    // A window that relinks while it is being built is not shown yet: its
    // boxes go over the active window.
    QWidget* parent = fenetre && fenetre->isVisible() ? fenetre : QApplication::activeWindow();
    const QString titre = QStringLiteral("AVERTISSEMENT");
    if (liens.dons > 0)
        AfficherBoiteMessage(parent, TexteMessageQ(ctx, kHp2DonsRelies, QString::number(liens.dons)), 16, titre);
    if (liens.recus > 0)
        AfficherBoiteMessage(parent, TexteMessageQ(ctx, kHp2RecusRelies, QString::number(liens.recus)), 16, titre);
}

bool VerifierEtSignalerLiensDonateurs(QWidget* fenetre, Contexte& ctx)
{
    LiensDonateurs liens;
    if (!appelerNoyau(fenetre, ctx, [&] { return VerifierLiensDonateurs(ctx, liens); })) return false;
    SignalerLiensDonateurs(fenetre, ctx, liens);
    return true;
}
