#include "ledger/ui/sauvegarde_dossier.h"

#include "storage/contexte.h"
#include "common/durabilite.h"
#include "platform/appel_noyau.h"
#include "platform/message_box.h"
#include "platform/outils_grille.h"
#include "storage/notes.h"
#include "storage/sauvegarde.h"
#include "ledger/soldes_dossier.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QProgressBar>
#include <utility>

namespace fs = std::filesystem;

namespace {

QString dossierSauvegardes(const Contexte& ctx)
{
    const fs::path p = ctx.DossierDocuments / "Ru dorirur";
    std::error_code ec;
    fs::create_directories(p, ec);
    return QString::fromStdString(p.string());
}

Progression avancement(QProgressBar* barre)
{
    return [barre](int p) {
        if (!barre) return;
        barre->setValue(p);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

// Shows the bar and the hourglass for the time of an operation.
struct Attente {
    explicit Attente(QProgressBar* b) : barre(b)
    {
        if (barre) { barre->setValue(0); barre->show(); }
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Attente()
    {
        QApplication::restoreOverrideCursor();
        if (barre) barre->hide();
    }
    QProgressBar* barre;
};

} // namespace

void SauvegarderDossierUI(QWidget* parent, Contexte& ctx, const std::string& suffixe, QProgressBar* barre)
{
    const fs::path dossier = ctx.DossierProgramme / ("S-TVB." + suffixe);
    fs::path zip;
    {
        Attente attente(barre);
        if (!appelerNoyau(parent, ctx, [&] { return RegrouperNotes(dossier, suffixe); })) return;
        if (!appelerNoyau(parent, ctx, [&] { return ConstruireSauvegarde(ctx.DossierProgramme, suffixe, zip, avancement(barre)); }))
            return;
    }
    const QDateTime maintenant = QDateTime::currentDateTime();
    const QString nom = QString::fromStdString(NomSauvegardeParDefaut(
        suffixe, maintenant.date().year(), maintenant.date().month(), maintenant.date().day(),
        maintenant.time().hour(), maintenant.time().minute()));
    QString cible = QFileDialog::getSaveFileName(parent, "Enregistrer sous...", QDir(dossierSauvegardes(ctx)).filePath(nom),
                                                 "Fichier au format zip (*.zip)");
    if (cible.isEmpty()) return;
    if (!cible.endsWith(".zip", Qt::CaseInsensitive)) cible += ".zip";
    Attente attente(barre);
    // A failed copy has shown its own message.
    if (CopierFichier(ctx, parent, QString::fromStdString(zip.string()), cible, barre) == 0)
        AfficherMessage(parent, ctx, kMsgSauvegardeTerminee);
}

bool RestaurerDossierUI(QWidget* parent, Contexte& ctx, const std::string& suffixe, QProgressBar* barre,
                        const std::function<bool()>& miseAJourOK)
{
    const QString filtre = QString::fromStdString("S-TVB." + suffixe + "*.zip");
    const QString zip = QFileDialog::getOpenFileName(parent, "Restaurer le fichier de sauvegarde", dossierSauvegardes(ctx),
                                                     "Fichier au format zip (*.zip);;" + filtre);
    if (zip.isEmpty()) return false;
    const fs::path dossier = ctx.DossierProgramme / ("S-TVB." + suffixe);
    // A dossier whose status cannot be read is said, and nothing is restored:
    // taken for a missing one, it would be replaced without the question.
    bool existe = false;
    if (!appelerNoyau(parent, ctx, [&] { return LirePresence(dossier, existe, true); })) return false;
    if (existe &&
        !DemanderOuiNon(parent, ctx,
                        QString("Le dossier %1 existe déjà.\r\nSes fichiers seront remplacés par ceux de la sauvegarde.\r\n"
                                "Voulez-vous continuer ?").arg(QString::fromStdString(suffixe)),
                        QMessageBox::Warning, false))
        return false;
    Resultat restauration;
    {
        Attente attente(barre);
        if (!appelerNoyau(parent, ctx, [&] {
                restauration = RestaurerSauvegarde(ctx.DossierProgramme, suffixe, zip.toStdString(), avancement(barre));
                return restauration;
            })) {
            // Said made, with the failure: its opening finishes it, and
            // nothing is left for the start to say again. A conclusion that
            // fails is not lost: the dialog's recovery, which runs next, says it.
            if (restauration && restauration->message == kDebutMessagesHP2 + kHp2RestaurationNonConfirmee)
                (void)ConclureRestauration(ctx.DossierProgramme, suffixe);
            return false;
        }
    }
    // From here the backup's copy is the dossier, whatever fails after. Its
    // sign goes only once the user is told: a stop before has the next start
    // say the restore made. A conclusion that fails leaves the sign and the
    // old dossier beside it: the dialog's recovery, which runs once this
    // returns, concludes or says why.
    const auto conclure = [&] { (void)ConclureRestauration(ctx.DossierProgramme, suffixe); };
    if (miseAJourOK && !miseAJourOK()) {
        // Made all the same: said after what keeps the dossier closed.
        AfficherErreur(parent, ctx, ErreurHP2(kHp2RestaurationFaiteNonOuverte, {suffixe}));
        conclure();
        return true;
    }
    Resultat fin;
    {
        Attente attente(barre);
        try {
            fin = TerminerRestauration(ctx, suffixe);
        } catch (const std::exception& ex) {
            journaliser(ex.what());
            fin = Erreur{kMsgErreurInterne, {}, {}};
        }
    }
    if (fin) {
        // The restore is made: said first, then what failed after it.
        AfficherErreur(parent, ctx, ErreurHP2(kHp2RestaurationFaiteInachevee, {suffixe}));
        AfficherErreur(parent, ctx, *fin);
    } else {
        AfficherMessage(parent, ctx, kMsgRestaurationTerminee);
    }
    conclure();
    // What the restore kept aside or mended on its way, said once it is told done.
    for (const Erreur& avis : std::exchange(ctx.AvisEnAttente, {})) AfficherErreur(parent, ctx, avis);
    return true;
}
