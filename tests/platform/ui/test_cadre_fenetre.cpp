// A child window's frame in the document area goes with its window whatever
// ends first, and neither is touched as a type it no longer is while it is
// destroyed; a window opened by another comes and stays in front of it. The sanitizer build runs this file on its own
// (tarvo_cadres_tests), where such a touch stops the test.
#include "platform/fenetre_fille.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The window tests' application, or one of this file's own when it runs alone.
// That one is never destroyed: destroyed among the process's static objects,
// it would outlive parts of Qt it needs.
void application()
{
    if (qApp) return;
    static int argc = 1;
    static char nom[] = "tarvo_cadres_tests";
    static char* argv[] = {nom, nullptr};
    new QApplication(argc, argv);
}

void traiterSuppressions()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A window with one field, as the windows of the program hold.
QWidget* fenetreAvecChamp(const QString& nom)
{
    auto* fenetre = new QWidget;
    fenetre->setObjectName(nom);
    fenetre->setAttribute(Qt::WA_DeleteOnClose);
    auto* champ = new QLineEdit(fenetre);
    champ->setObjectName(QStringLiteral("champ"));
    (new QVBoxLayout(fenetre))->addWidget(champ);
    return fenetre;
}

// Shows a box that closes itself from its own loop, as a user answering it.
void boiteRepondue(QWidget* parent)
{
    QMessageBox boite(QMessageBox::Question, QStringLiteral("Question"), QStringLiteral("Enregistrer ?"),
                      QMessageBox::Yes | QMessageBox::No, parent);
    QTimer::singleShot(30, &boite, [&boite] { boite.button(QMessageBox::No)->click(); });
    boite.exec();
}

} // namespace

// A window that another opens through the door of the area (a preview, a
// statement, the window a link leads to) comes in front of it with the
// keyboard, new or already open behind it, whatever the opener does next in
// the same command: takes the keyboard back into one of its own fields, or
// does so after a box it showed first, whose closing gives the keyboard back
// to the main window once the command has ended.
TEST(CadreFenetre, LaFenetreOuverteParUneAutreVientDevantAvecLeClavier)
{
    application();
    QWidget principale;
    auto* zone = new QMdiArea(&principale);
    (new QVBoxLayout(&principale))->addWidget(zone);
    principale.resize(1000, 700);
    principale.show();
    principale.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&principale));
    QPointer<QWidget> ouvrante = fenetreAvecChamp(QStringLiteral("ouvrante"));
    InstallerFenetreFille(zone, ouvrante);
    auto* champ = ouvrante->findChild<QLineEdit*>();

    enum class Suite { Rien, ChampRepris, BoiteAvantPuisChampRepris };
    struct Cas {
        const char* quoi;
        Suite suite;
        bool dejaOuverte;
    };
    QPointer<QWidget> ouverte;
    for (const Cas& c : {Cas{"nouvelle", Suite::Rien, false}, Cas{"champ repris", Suite::ChampRepris, false},
                         Cas{"boîte puis champ repris", Suite::BoiteAvantPuisChampRepris, false},
                         Cas{"déjà ouverte, champ repris", Suite::ChampRepris, true},
                         Cas{"déjà ouverte, boîte puis champ repris", Suite::BoiteAvantPuisChampRepris, true}}) {
        SCOPED_TRACE(c.quoi);
        if (!c.dejaOuverte && ouverte) {
            ouverte->parentWidget()->close();
            traiterSuppressions();
        }
        // The user clicks into the opener's field: the opener in front, with the keyboard.
        QTest::mouseClick(champ, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(zone->activeSubWindow(), ouvrante->parentWidget());
        ASSERT_TRUE(champ->hasFocus());

        // Its command, from the event loop as a button's would run.
        QTimer::singleShot(0, ouvrante, [&] {
            if (c.suite == Suite::BoiteAvantPuisChampRepris) boiteRepondue(ouvrante);
            if (c.dejaOuverte) {
                AmenerCadreEnVue(qobject_cast<QMdiSubWindow*>(ouverte->parentWidget()));
            } else {
                ouverte = fenetreAvecChamp(QStringLiteral("ouverte"));
                InstallerFenetreFille(zone, ouverte);
            }
            if (c.suite != Suite::Rien) champ->setFocus();
        });
        for (int i = 0; i < 10; ++i) QTest::qWait(10);
        // The window system gives the main window back its activation once
        // the box has gone (the offscreen platform leaves that to us).
        principale.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&principale));
        QApplication::processEvents();
        ASSERT_TRUE(ouverte);
        auto* cadre = qobject_cast<QMdiSubWindow*>(ouverte->parentWidget());
        EXPECT_EQ(zone->activeSubWindow(), cadre);
        EXPECT_EQ(zone->subWindowList(QMdiArea::StackingOrder).last(), cadre);
        EXPECT_TRUE(ouverte->isAncestorOf(QApplication::focusWidget()));
    }
}

TEST(CadreFenetre, LeCadreEtSaFenetrePartentEnsembleSansSeToucherDetruits)
{
    application();
    QMdiArea zone;
    zone.resize(800, 600);
    zone.show();

    // The frame destroyed first takes its window, which may not call back into it.
    QPointer<QWidget> fenetre = new QWidget;
    QPointer<QMdiSubWindow> cadre = InstallerFenetreFille(&zone, fenetre);
    ASSERT_TRUE(cadre);
    delete cadre.data();
    traiterSuppressions();
    EXPECT_FALSE(fenetre);

    // A window deleted by its own code takes its frame along.
    fenetre = new QWidget;
    cadre = InstallerFenetreFille(&zone, fenetre);
    delete fenetre.data();
    traiterSuppressions();
    EXPECT_FALSE(cadre);

    // A window that closes itself closes its frame; the area's own close too.
    fenetre = new QWidget;
    fenetre->setAttribute(Qt::WA_DeleteOnClose);
    cadre = InstallerFenetreFille(&zone, fenetre);
    fenetre->close();
    traiterSuppressions();
    EXPECT_FALSE(cadre);
    EXPECT_FALSE(fenetre);
    fenetre = new QWidget;
    cadre = InstallerFenetreFille(&zone, fenetre);
    zone.closeAllSubWindows();
    traiterSuppressions();
    EXPECT_FALSE(cadre);
    EXPECT_TRUE(zone.subWindowList().isEmpty());
}
