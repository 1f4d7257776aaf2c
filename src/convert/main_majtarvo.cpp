// The conversion utility: converts the data files of one dossier, named by
// its suffix, to the current record layouts and stamps the current version.
// While it runs it shows a small window saying so; a failure is shown in an
// error box (and written on the error output) and ends without the stamp.
#include "convert/conversion.h"
#include "storage/catalogues.h"
#include "storage/contexte.h"
#include "storage/programme.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdio>
#include <string>

namespace {

std::string texteErreur(const std::filesystem::path& programme, const Resultat& erreur)
{
    if (!erreur) return {};
    if (erreur->message == kMsgHp2Absent) return kTexteHp2Absent;
    Contexte ctx;
    ctx.DossierProgramme = programme;
    // A number that the catalogue lacks still comes with its number and words.
    return PreparerErreur(ctx, *erreur).texte;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: majtarvo SUFFIXE\n");
        return 2;
    }
    // Without a display the conversion still runs, its window unseen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    QWidget fenetre(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    fenetre.setObjectName("MajTarvo");
    auto* label = new QLabel("Mise à jour des fichiers vers la version 7.0 ...", &fenetre);
    label->setObjectName("Label1");
    QFont police("Sans Serif", 8);
    police.setBold(true);
    label->setFont(police);
    label->setStyleSheet("color: #000080;");
    label->setAlignment(Qt::AlignCenter);
    auto* disposition = new QVBoxLayout(&fenetre);
    disposition->addWidget(label);
    fenetre.resize(360, 60);
    if (const QScreen* ecran = QGuiApplication::primaryScreen())
        fenetre.move(ecran->availableGeometry().center() - fenetre.rect().center());
    fenetre.show();
    QApplication::processEvents();

    const auto programme = DossierProgrammeParDefaut();
    Resultat erreur;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const IssueConversion issue = ConvertirDossier(programme, argv[1], erreur);
    QGuiApplication::restoreOverrideCursor();
    switch (issue) {
    case IssueConversion::Convertie:
    case IssueConversion::DejaAJour: return 0;
    case IssueConversion::SuffixeRefuse:
        std::fprintf(stderr, "usage: majtarvo SUFFIXE\n");
        return 2;
    case IssueConversion::Echec: break;
    }
    const std::string texte = texteErreur(programme, erreur);
    std::fprintf(stderr, "%s\n", texte.c_str());
    // Nobody could close a box on a screen without display.
    if (QGuiApplication::platformName() != "offscreen" && QGuiApplication::platformName() != "minimal") {
        fenetre.hide();
        QMessageBox::critical(nullptr, "majtarvo", QString::fromStdString(texte));
    }
    return 1;
}
