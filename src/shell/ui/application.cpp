#include "shell/ui/application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QTranslator>

void configurerFrancais(QApplication& app)
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    auto* traducteur = new QTranslator(&app);
    if (traducteur->load(QLocale(QLocale::French), "qtbase", "_",
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(traducteur);
}

int executerTarvo(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("TARVO GESTION");
    configurerFrancais(app);
    QMainWindow fenetre;
    fenetre.setWindowTitle("TARVO GESTION");
    fenetre.setCentralWidget(new QMdiArea(&fenetre));
    fenetre.resize(1024, 700);
    fenetre.show();
    return app.exec();
}
