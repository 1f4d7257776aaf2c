// The main window as the window tests that need it show it.
#pragma once
#include "shell/ui/les_menus.h"
#include "storage/contexte.h"

#include <QSize>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// The main window over the context's dossier, shown and active, at `taille`
// when one is given; neither the tip nor the dashboard comes with it.
inline std::unique_ptr<LesMenus> MontrerFenetrePrincipale(Contexte& ctx, QSize taille = {})
{
    ctx.OptionsDemarrage = "NN";
    auto principale = std::make_unique<LesMenus>(ctx);
    if (taille.isValid()) principale->resize(taille);
    principale->show();
    principale->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(principale.get()));
    return principale;
}
