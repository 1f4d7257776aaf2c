/*
 * Turns a picture name into one of the standard icons of the running style, through a fixed table
 * and with a plain file icon for a name it does not hold.
 */
#include "shell/ui/icones.h"

#include <QApplication>
#include <QHash>
#include <QStyle>

QIcon IconePartagee(const QString& nom)
{
    // Built on the first call and kept for the later ones. Two names may share one picture, as
    // Icone_Homme and Icone_Homme2 do, so an icon does not identify its name.
    static const QHash<QString, QStyle::StandardPixmap> images = {
        {QStringLiteral("IconeSaisie"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("IconeDonsManuels"), QStyle::SP_DialogYesButton},
        {QStringLiteral("IconeFacture"), QStyle::SP_FileIcon},
        {QStringLiteral("IconeCommande"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("Icone_Homme"), QStyle::SP_DirHomeIcon},
        {QStringLiteral("Icone_Homme2"), QStyle::SP_DirHomeIcon},
        {QStringLiteral("IconeRepertoire"), QStyle::SP_DirOpenIcon},
        {QStringLiteral("Icone_Journal"), QStyle::SP_FileDialogListView},
        {QStringLiteral("IconeGrandLivre"), QStyle::SP_FileDialogInfoView},
        {QStringLiteral("Icone_Soldes"), QStyle::SP_ArrowUp},
        {QStringLiteral("Icone_Soldes_Jaune"), QStyle::SP_ArrowUp},
        {QStringLiteral("Icone_Balance"), QStyle::SP_ArrowRight},
        {QStringLiteral("IconeSynthese"), QStyle::SP_FileDialogStart},
        {QStringLiteral("IconeChgDossierComptable"), QStyle::SP_DirIcon},
        {QStringLiteral("IconeChgExercice"), QStyle::SP_BrowserReload},
        {QStringLiteral("IconeChgDossierFct"), QStyle::SP_DirLinkIcon},
        {QStringLiteral("IconeSauvegarde"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("IconeQuitter"), QStyle::SP_DialogCloseButton},
        {QStringLiteral("Icone_Achats"), QStyle::SP_DriveFDIcon},
        {QStringLiteral("IconeEtatDuStock"), QStyle::SP_DriveHDIcon},
        {QStringLiteral("IconeTransfert"), QStyle::SP_ArrowForward},
        {QStringLiteral("IconeMvtStock"), QStyle::SP_BrowserStop},
        {QStringLiteral("Icone_Immo"), QStyle::SP_ComputerIcon},
        {QStringLiteral("Icone_paiement"), QStyle::SP_DialogApplyButton},
        {QStringLiteral("IconeRecouvrements"), QStyle::SP_DialogOkButton},
        {QStringLiteral("IconeCheque"), QStyle::SP_FileLinkIcon},
        {QStringLiteral("IconeBudget"), QStyle::SP_FileDialogNewFolder},
        {QStringLiteral("IconeExclamation"), QStyle::SP_MessageBoxWarning},
        {QStringLiteral("IconeRecapitulatifMois"), QStyle::SP_FileDialogToParent},
        {QStringLiteral("PictureImprimante2"), QStyle::SP_DesktopIcon},
    };
    // The icon is asked of the current style at each call, so the QApplication must exist by then.
    // A misspelt name raises no error: it gives the same picture as IconeFacture, which is worth
    // checking for when a button is added to the toolbar table of LesMenus.
    return QApplication::style()->standardIcon(images.value(nom, QStyle::SP_FileIcon));
}
