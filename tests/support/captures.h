// Where the window tests leave their screenshots for a person to look at: a
// folder of the build tree, so that the runs of different users on one
// machine never write into one shared folder.
#pragma once
#include "chemins_construction.h"
#include <QDir>
#include <QString>

inline QString DossierCaptures()
{
    const QString dossier = QStringLiteral(TARVO_BINAIRE_DIR "/captures");
    QDir().mkpath(dossier);
    return dossier;
}

inline QString CheminCapture(const QString& nom) { return DossierCaptures() + QLatin1Char('/') + nom; }
