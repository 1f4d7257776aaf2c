// Window tests: a dossier's first year opened once through the year dialog,
// as the user first does, then its files closed for the test to work on them.
#pragma once

#include "ledger/ui/choix_exercice.h"
#include "storage/contexte.h"
#include "storage/dossier.h"
#include "storage/registre.h"

#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

inline void OuvrirUneFoisEtFermer(Contexte& ctx)
{
    int64_t longueur = 0;
    ASSERT_FALSE(LireIdentite(ctx, longueur));
    {
        ChoixExercice premiere(ctx);
        QTest::mouseClick(premiere.OK(), Qt::LeftButton);
        ASSERT_EQ(premiere.result(), QDialog::Accepted);
    }
    FermerFichiers(ctx);
}
