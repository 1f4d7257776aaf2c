#include "chemins_construction.h"
#include "storage/contexte.h"
#include "platform/apercu_impression.h"
#include "platform/fenetres_apercu.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "platform/taille_minimale.h"
#include "shell/demarrage.h"
#include "shell/ui/barre_laterale.h"
#include "shell/ui/fenetres_shell.h"
#include "shell/ui/frm_astuces.h"
#include "shell/ui/les_menus.h"
#include "storage/registre.h"
#include "storage/catalogues.h"
#include "support/ouvreur_bureau.h"
#include "support/captures.h"
#include "support/dossier_temporaire.h"
#include "support/modales.h"
#include "support/panne_lecture.h"
#include "fenetres_factices.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QTimer>
#include <QLabel>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QScreen>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const QStringList kFenetres = {
    "SaisieEcritures", "GestionFactures", "GestionCommandes", "Grand_LivreEcr", "Liste_Ecritures",
    "ListeDesComptesG", "VoirFacture", "LExercice", "RechercheClient", "BalanceA", "BalanceG",
    "Gestion_clients", "MouvementsStock", "ImpressionDesJournaux",
};
// Procedures run and return instead of staying open as child windows, so the journal counts them
// under executions and not under ouvertures. The start-up chains the first two, and RegrouperNotes
// runs when the program ends.
const QStringList kProcedures = {
    "ChoixSuffixe", "ChoixExercice", "Exportation", "GestionVersementsCotisations", "ValidationEcriture",
    "ValidationExercice", "ClotureExercice", "EcrituresOuverture", "RegrouperNotes",
};

class FenetrePrincipaleTest : public DossierTemporaire {
protected:
    void SetUp() override
    {
        // The base class comes first, since the lines below use its context. The registrations are
        // done here, ahead of any window, because the entries are enabled according to what is
        // registered.
        DossierTemporaire::SetUp();
        enregistrerFenetresShell();
        enregistrerFenetresFactices(kFenetres);
        enregistrerProceduresFactices(kProcedures);
        // Two letters: the first decides on the tip of the day, the second on the dashboard
        // LExercice. "NO" therefore means no tip but a dashboard, which is why LExercice turns up
        // in tests that never ask for it.
        ctx().OptionsDemarrage = "NO";
        // A year loaded with its commercial dossier: the entries of a year are offered.
        ctx().NumeroExercice = 1;
        ctx().ExerciceCourant.DateDebut = "01/01/24";
        ctx().ExerciceCourant.DateFin = "31/12/24";
        ctx().DossierCommercialCourant.Code = "AMI";
    }
    void TearDown() override
    {
        m_fenetre.reset();
        retirerFactices(kFenetres, kProcedures);
        // The working directory is put back before the base class cleans up. The error_code form
        // keeps a failure from throwing out of TearDown.
        std::error_code ec;
        fs::current_path(m_repertoireInitial, ec);
        DossierTemporaire::TearDown();
    }
    // Returns the one window of the test, built at the first call and reused afterwards. The wait
    // matters because shortcuts sent by key need an active window. It is an EXPECT since the
    // ASSERT macros only compile in functions that return void. At 1100 pixels wide the side bar
    // is shown.
    LesMenus& fenetre()
    {
        if (!m_fenetre) {
            m_fenetre = std::make_unique<LesMenus>(ctx());
            m_fenetre->resize(1100, 700);
            m_fenetre->show();
            m_fenetre->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(m_fenetre.get()));
        }
        return *m_fenetre;
    }
    // Counts add up over the test. A name that was never logged reads as 0, which the checks that
    // nothing opened rely on.
    int ouvertures(const char* nom) { return journalFactices().ouvertures.value(nom); }
    int executions(const char* nom) { return journalFactices().executions.value(nom); }
    // Goes through fenetre(), so asking for an action builds and shows the window if that was not
    // done yet.
    QAction* action(const char* nom) { return fenetre().action(nom); }

    std::unique_ptr<LesMenus> m_fenetre;
    // Taken when the fixture is constructed, thus before SetUp has run.
    fs::path m_repertoireInitial = fs::current_path();
};

} // namespace

// A second copy started while the first holds the lock says so (message 87)
// and ends with a failure, leaving the settings file as it was.
TEST_F(FenetrePrincipaleTest, UneSecondeCopieSeTermineSansToucherAuxParametres)
{
    // Kept as raw bytes and compared as such at the end: the lone 0x80 is not valid UTF-8, so a
    // rewrite that converted the text would show as well as one that changed a setting.
    const std::string contenu = "Arial\r\nABC\r\n\x80  \r\n";
    ecrireTexteBrut(m_programme / "TARVO.INI", contenu);
    // An empty result means that the lock was obtained. This process must hold it before the
    // second copy starts, or that copy would simply run.
    ASSERT_FALSE(PrendreVerrou(ctx()).has_value());

    // The second copy is a real process. It gets the same program and home directories as this
    // test, so that it meets the same lock and the same settings file, and the offscreen platform
    // so that it needs no display.
    QProcess seconde;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVO_HOME", QString::fromStdString(m_programme.string()));
    env.insert("HOME", QString::fromStdString(m_home.string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    seconde.setProcessEnvironment(env);
    seconde.start(QStringLiteral(TARVO_BINAIRE_DIR "/tarvo"), {});
    // False when the program could not be started as well as after 60 seconds, so the exit code
    // below is read only from a process that has ended.
    ASSERT_TRUE(seconde.waitForFinished(60000));
    // An exit code means something only if the process ended by itself; a crash would otherwise
    // pass for the expected failure.
    EXPECT_EQ(seconde.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(seconde.exitCode(), 0);
    EXPECT_TRUE(seconde.readAllStandardError().contains("message 87"));
    EXPECT_EQ(lireTexteBrut(m_programme / "TARVO.INI"), contenu);
}

// A value other than 0 in SaisieEnCours marks an edit in progress. The test sends the same kinds
// of command, keys and menu actions, to both families: those that edit, change dossier or leave
// must do nothing, those that only consult must open.
TEST_F(FenetrePrincipaleTest, UneSaisieEnCoursBloqueLesEntreesDEditionMaisPasLesConsultations)
{
    LesMenus& w = fenetre();
    ctx().SaisieEnCours = 100;
    QTest::keyClick(&w, Qt::Key_E, Qt::ControlModifier);
    QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
    action("Changement_Dossier")->trigger();
    action("L_exportation")->trigger();
    action("Quitter")->trigger();
    EXPECT_EQ(ouvertures("SaisieEcritures"), 0);
    EXPECT_EQ(ouvertures("GestionFactures"), 0);
    EXPECT_EQ(executions("ChoixSuffixe"), 0);
    EXPECT_EQ(executions("Exportation"), 0);
    EXPECT_TRUE(w.isVisible());

    // The consultations, sent while the edit is still in progress: each must open its window
    // exactly once.
    QTest::keyClick(&w, Qt::Key_F7);
    QTest::keyClick(&w, Qt::Key_F8);
    QTest::keyClick(&w, Qt::Key_F2);
    action("Voir_Facture")->trigger();
    EXPECT_EQ(ouvertures("Grand_LivreEcr"), 1);
    EXPECT_EQ(ouvertures("Liste_Ecritures"), 1);
    EXPECT_EQ(ouvertures("ListeDesComptesG"), 1);
    EXPECT_EQ(ouvertures("VoirFacture"), 1);

    // Closing the main window meanwhile does nothing and asks nothing.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());

    // The same key as above, now with no edit in progress: that it opens the window shows that the
    // edit had blocked it, not a missing shortcut.
    ctx().SaisieEnCours = 0;
    QTest::keyClick(&w, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(ouvertures("SaisieEcritures"), 1);
    // A window already open is brought forward, not made again.
    QTest::keyClick(&w, Qt::Key_F7);
    EXPECT_EQ(ouvertures("Grand_LivreEcr"), 1);
    // A count still at 1 would also be seen if the key did nothing; the active window tells that
    // it was brought forward.
    EXPECT_EQ(w.zoneDocuments()->activeSubWindow()->widget()->objectName(), "Grand_LivreEcr");
}

// The menu shortcuts run in every child window, even inside a line edit that
// would take Ctrl+C or Ctrl+A for itself.
TEST_F(FenetrePrincipaleTest, LesRaccourcisDuMenuPassentAvantCeuxDesZonesDeSaisie)
{
    LesMenus& w = fenetre();
    QWidget* liste = w.amenerAuPremierPlan("Liste_Ecritures");
    auto* saisie = liste->findChild<QLineEdit*>("saisie");
    saisie->setFocus();
    saisie->selectAll();
    QTest::keyClick(saisie, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ouvertures("GestionCommandes"), 1);
    EXPECT_EQ(saisie->text(), "texte");

    // A disabled entry (its window not built) does nothing, and the key is not
    // handed to the line edit either.
    ASSERT_FALSE(action("Ecritures_Acomptes")->isEnabled());
    // This window is open because the Ctrl+C above ran its menu entry; the second half of the test
    // depends on the first.
    QWidget* commandes = w.fenetreOuverte("GestionCommandes");
    auto* saisie2 = commandes->findChild<QLineEdit*>("saisie");
    saisie2->setFocus();
    // Starts from no selection, so that selected text after the key can only come from a Ctrl+A
    // that reached the line edit.
    saisie2->deselect();
    QTest::keyClick(saisie2, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(saisie2->hasSelectedText());
}

TEST_F(FenetrePrincipaleTest, UneEntreeSansFenetreConstruiteResteGrisee)
{
    LesMenus& w = fenetre();
    EXPECT_FALSE(action("Saisie_ComptesG")->isEnabled());
    EXPECT_FALSE(action("Gestion_DonsManuels")->isEnabled());
    EXPECT_TRUE(action("Saisie_des_ecritures")->isEnabled());
    EXPECT_TRUE(action("Astuces_Du_Jour")->isEnabled());
    EXPECT_FALSE(w.boutonOutil("Dons_Manuels")->isEnabled());
    EXPECT_TRUE(w.boutonOutil("LaSaisieStandart")->isEnabled());
    // No year loaded yet: the four year entries wait for ActualiserMenusExercice.
    EXPECT_FALSE(action("Validation_Ecritures")->isEnabled());
}

// Plays two states of the year on one window, calling ActualiserMenusExercice after each change,
// since writing to the context does not by itself update the entries.
TEST_F(FenetrePrincipaleTest, LesEntreesDeLExerciceSuiventSesDrapeaux)
{
    LesMenus& w = fenetre();
    ctx().OptionsDemarrage = "NN";
    ctx().ExerciceCourant.Cloture = "0";
    ctx().ExerciceCourant.Ouverture = "0";
    // The validation stands at 10 while the year ends at 365. In that state the entries can still
    // be validated, but neither the validation of the year nor its closing is offered.
    ctx().CleFinExercice = 365;
    ctx().CleValidation = 10;
    w.ActualiserMenusExercice();
    EXPECT_TRUE(action("Validation_Ecritures")->isEnabled());
    EXPECT_TRUE(action("Ouverture_Exercice")->isEnabled());
    EXPECT_FALSE(action("Validation_Exercice")->isEnabled());
    EXPECT_FALSE(action("La_Cloture")->isEnabled());
    EXPECT_EQ(ouvertures("LExercice"), 0);   // "NN": no dashboard

    // Only the closed flag changes for the entries: it must grey all four, including the two that
    // were enabled a moment ago. The options change too, so that the same call now opens the
    // dashboard.
    ctx().ExerciceCourant.Cloture = "1";
    ctx().OptionsDemarrage = "NO";
    w.ActualiserMenusExercice();
    for (const char* nom : {"Validation_Ecritures", "Ouverture_Exercice", "Validation_Exercice", "La_Cloture"})
        EXPECT_FALSE(action(nom)->isEnabled()) << nom;
    EXPECT_EQ(ouvertures("LExercice"), 1);
}

// With the options "NO" from SetUp, the refused command still brings the dashboard forward. Both
// windows were opened beforehand so that there is something to close.
TEST_F(FenetrePrincipaleTest, ToutFermerPendantUneSaisieNeFermeRienMaisAmeneLeTableauDeBord)
{
    LesMenus& w = fenetre();
    w.amenerAuPremierPlan("Grand_LivreEcr");
    w.amenerAuPremierPlan("Liste_Ecritures");
    ctx().SaisieEnCours = 100;
    action("ToutFermer")->trigger();
    EXPECT_NE(w.fenetreOuverte("Grand_LivreEcr"), nullptr);
    EXPECT_NE(w.fenetreOuverte("LExercice"), nullptr);

    ctx().SaisieEnCours = 0;
    // Without this the dashboard could be brought up again and the list below would not be empty.
    ctx().OptionsDemarrage = "NN";
    action("ToutFermer")->trigger();
    // Read straight after the trigger, with no event processed in between: the windows must have
    // left the area by the time the command returns.
    EXPECT_TRUE(w.zoneDocuments()->subWindowList().isEmpty());
}

// Closing a child window gives the hand back to the window the user came
// from, whichever way it closes (its own close, its frame's), as in any
// multiple-document program: the dashboard, opened first, does not take it.
TEST_F(FenetrePrincipaleTest, FermerUneFenetreRendLaMainACelleDOuOnVenait)
{
    LesMenus& w = fenetre();
    QMdiArea* zone = w.zoneDocuments();
    // Gives the name of the active child, or an empty string when there is no active frame or the
    // frame has lost its widget, so that a comparison fails instead of crashing.
    const auto active = [zone] {
        QMdiSubWindow* s = zone->activeSubWindow();
        return s && s->widget() ? s->widget()->objectName() : QString();
    };
    // Both ways of closing are played on the same window. The trace names the one that failed.
    for (const bool parLeCadre : {false, true}) {
        SCOPED_TRACE(parLeCadre ? "cadre" : "fenêtre");
        w.amenerAuPremierPlan("LExercice");
        w.amenerAuPremierPlan("Liste_Ecritures");
        // The order of opening and the order of use are made to differ. Opened: LExercice,
        // Liste_Ecritures, Grand_LivreEcr; last used before the invoice: Liste_Ecritures, then
        // Grand_LivreEcr. Going by the order of opening, the invoice would give way to
        // Grand_LivreEcr; going by use, it gives way to the list.
        w.amenerAuPremierPlan("Grand_LivreEcr");
        w.amenerAuPremierPlan("Liste_Ecritures");   // back to the list, then on to an invoice
        QWidget* facture = w.amenerAuPremierPlan("VoirFacture");
        ASSERT_NE(facture, nullptr);
        ASSERT_EQ(active(), "VoirFacture");
        // The parent of a child window in the area is its QMdiSubWindow frame, which is what the
        // user's close button acts on.
        if (parLeCadre) static_cast<QMdiSubWindow*>(facture->parentWidget())->close();
        else facture->close();
        QApplication::processEvents();
        // processEvents alone does not carry out deletions asked for with deleteLater outside a
        // running event loop, so they are sent explicitly before looking whether the window is
        // gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(w.fenetreOuverte("VoirFacture"), nullptr);
        EXPECT_EQ(active(), "Liste_Ecritures");
        w.fenetreOuverte("Liste_Ecritures")->close();
        QApplication::processEvents();
        EXPECT_EQ(active(), "Grand_LivreEcr");
        // Empties the area so that the second pass starts without any history from the first.
        // subWindowList returns a list of its own, so closing while going through it does not
        // disturb the loop.
        for (QMdiSubWindow* s : zone->subWindowList()) s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Unlike the other windows, this one is made again at each request, because the tab is passed as a
// property at the opening: Ctrl+H asks for 2, the menu entry for 1. Two openings are thus
// expected, but a single window left.
TEST_F(FenetrePrincipaleTest, RechercheClientEstRouverteSurLOngletDemande)
{
    LesMenus& w = fenetre();
    QTest::keyClick(&w, Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(journalFactices().proprietes["RechercheClient"].value("TypeRecherche").toInt(), 2);
    action("Rechercher_Client")->trigger();
    EXPECT_EQ(ouvertures("RechercheClient"), 2);
    EXPECT_EQ(journalFactices().proprietes["RechercheClient"].value("TypeRecherche").toInt(), 1);
    // Counts the windows in the area itself, as the journal would not tell whether the first one
    // was closed.
    int ouvertes = 0;
    for (QMdiSubWindow* s : w.zoneDocuments()->subWindowList())
        if (s->widget()->objectName() == "RechercheClient") ++ouvertes;
    EXPECT_EQ(ouvertes, 1);
}

// No sector is set here, so its place stays empty between two asterisks: hence the "*  *" with two
// spaces in the expected title.
TEST_F(FenetrePrincipaleTest, LeTitreAssembleDossierSecteurDatesEtDossierCommercial)
{
    LesMenus& w = fenetre();
    ctx().DossierCourant.Nom = "AMICALE DES JARDINIERS";
    ctx().ExerciceCourant.DateDebut = "01/01/24";
    ctx().ExerciceCourant.DateFin = "31/12/24";
    ctx().DossierCommercialCourant.Code = "AMI";
    ctx().SuffixeDossier = "JA1";
    w.AfficherTitreFenetrePrincipale();
    EXPECT_EQ(w.windowTitle(), "AMICALE DES JARDINIERS *  * 01/01/24 - 31/12/24 * Dossier : AMI / JA1");
    // The same entry exists in three menus, each with its own action; the one call must update the
    // three texts.
    for (const char* nom : {"configuration_dossier_0", "configuration_dossier_1", "configuration_dossier_2"})
        EXPECT_EQ(action(nom)->text(), "Configuration du dossier « AMI / JA1 »");
    EXPECT_EQ(action("A_Propos")->text(), "A propos de TARVO GESTION");
    EXPECT_EQ(action("Quitter")->text(), "&Quitter TARVO GESTION");
}

// Without a size of its own the main window opens at one whose document area
// holds every child window at its size; maximised on a smaller screen.
TEST_F(FenetrePrincipaleTest, LaFenetreSOuvreASaTailleOuAgrandieSurUnPetitEcran)
{
    installerDonnees();   // the catalogues that the start-up reads
    ecrireTexteBrut(m_programme / "TARVO.INI", "Arial\r\nABC\r\n");   // a dossier known: no message 2
    // Built here and not through fenetre(), which would resize it to 1100 x 700 and show it,
    // hiding the size that the window chooses for itself.
    m_fenetre = std::make_unique<LesMenus>(ctx());
    LesMenus& w = *m_fenetre;
    EXPECT_EQ(w.size(), w.tailleParDefaut());
    ASSERT_TRUE(w.demarrer());
    QApplication::processEvents();
    // The screen is that of the machine running the test, so either outcome can be right. The
    // expected one is worked out from the available area, with the estimated height of the frame
    // added to that of the window.
    const QRect ecran = w.screen()->availableGeometry();
    const QSize taille = w.tailleParDefaut();
    const bool petitEcran = ecran.width() < taille.width() || ecran.height() < taille.height() + LesMenus::kHauteurCadreEstimee;
    EXPECT_EQ(w.isMaximized(), petitEcran);
    // A maximised window takes the size of the screen, so the area is measured only in the other
    // case.
    if (!petitEcran) {
        EXPECT_GE(w.zoneDocuments()->viewport()->width(), PixelsTwips(LesMenus::kLargeurZoneParDefaut));
        EXPECT_GE(w.zoneDocuments()->viewport()->height(), PixelsTwips(LesMenus::kHauteurZoneParDefaut));
    }
}

// Goes down through three widths: wide enough for the side bar, too narrow for it but allowed,
// then below the minimum, where the window corrects its own size.
TEST_F(FenetrePrincipaleTest, LaLargeurDecideDeLaBarreLateraleEtDuMinimum)
{
    LesMenus& w = fenetre();
    w.resize(1050, 700);
    EXPECT_TRUE(w.barreLaterale()->isVisible());
    EXPECT_EQ(w.barreLaterale()->width(), 150);
    w.resize(770, 700);   // 11550 twips: kept, without side bar
    EXPECT_EQ(w.width(), 770);
    EXPECT_FALSE(w.barreLaterale()->isVisible());
    w.resize(600, 300);   // below 11360 x 7200 twips: springs back
    // At 15 twips a pixel (770 x 15 = 11550), the minimum of 11360 gives 757.3, kept as 757, and
    // 7200 gives exactly 480.
    EXPECT_EQ(w.width(), 757);
    EXPECT_EQ(w.height(), 480);
}

// The captions of the side bar show whole, each group at the bar's width:
// one too long for one line goes on over a second, and its row grows.
TEST_F(FenetrePrincipaleTest, LesLibellesDeLaBarreLateraleTiennentDansLeursLignes)
{
    LesMenus& w = fenetre();
    BarreLaterale* barre = w.barreLaterale();
    Grille* liste = barre->ListeDesMenus();
    for (int groupe = 0; groupe < 4; ++groupe) {
        barre->afficherGroupe(groupe);
        QApplication::processEvents();
        // The list numbers its rows from 1 and its model from 0, hence the "ligne - 1" below.
        // cliquerLigne, used by the next tests, counts from 0.
        for (int ligne = 1; ligne <= liste->NombreLignes(); ++ligne) {
            const QModelIndex index = liste->model()->index(ligne - 1, 0);
            // Rebuilds by hand the options that an item is drawn with, so that the style returns
            // the text's rectangle. The decoration flag and size make it leave room for the icon;
            // without them the text would seem to have more width than it has.
            QStyleOptionViewItem option;
            option.initFrom(liste);
            option.rect = liste->visualRect(index);
            option.text = index.data().toString();
            option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
            option.decorationSize = liste->iconSize();
            option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
            // Qt's styles draw an item's text inside this margin on both sides, so it is taken off
            // twice from the width.
            const int marge = liste->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, liste) + 1;
            const QRect texte = liste->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, liste);
            const QRect zone(texte.x() + marge, option.rect.y(), texte.width() - 2 * marge, option.rect.height());
            // Measures the caption wrapped at the width available. The result may go beyond the
            // zone given, downwards when the lines are too many or sideways when a word is too
            // long, and the check below fails in both cases.
            const QRect besoin = liste->fontMetrics().boundingRect(zone, Qt::TextWordWrap, option.text);
            EXPECT_TRUE(zone.contains(besoin)) << option.text.toStdString();
            // Wrapped as measured: a caption wider than its row goes over several lines.
            EXPECT_TRUE(liste->wordWrap() || liste->fontMetrics().horizontalAdvance(option.text) <= zone.width())
                << option.text.toStdString();
        }
    }
}

// The buttons of the groups up to the open one stand above the list, the others below it. Group 2
// leaves one button at the bottom; group 3, the last, leaves none, and the list runs to the end of
// the bar.
TEST_F(FenetrePrincipaleTest, LesGroupesDeLaBarreLateraleSEmpilentAutourDeLaListe)
{
    LesMenus& w = fenetre();
    BarreLaterale* barre = w.barreLaterale();
    QTest::mouseClick(barre->CmdGrandMenu(2), Qt::LeftButton);
    EXPECT_EQ(barre->ListeDesMenus()->NombreLignes(), 8);
    const int hautBouton = barre->CmdGrandMenu(0)->height();
    EXPECT_EQ(barre->CmdGrandMenu(0)->y(), barre->CmdBarreIcone()->height());
    EXPECT_EQ(barre->CmdGrandMenu(2)->y(), barre->CmdBarreIcone()->height() + 2 * hautBouton);
    // QRect::bottom() is the last row of pixels inside, one less than y plus height, hence the + 1
    // wherever an edge is compared with the next position.
    EXPECT_EQ(barre->CmdGrandMenu(3)->geometry().bottom() + 1, barre->height());
    EXPECT_EQ(barre->ListeDesMenus()->y(), barre->CmdGrandMenu(2)->geometry().bottom() + 1);
    EXPECT_EQ(barre->ListeDesMenus()->geometry().bottom() + 1, barre->CmdGrandMenu(3)->y());

    QTest::mouseClick(barre->CmdGrandMenu(3), Qt::LeftButton);
    EXPECT_EQ(barre->ListeDesMenus()->NombreLignes(), 5);
    EXPECT_EQ(barre->CmdGrandMenu(3)->y(), barre->CmdBarreIcone()->height() + 3 * hautBouton);
    EXPECT_EQ(barre->ListeDesMenus()->geometry().bottom() + 1, barre->height());

    // "Balance analytique" runs Shift+F6; "Balance générale" opens BalanceG directly.
    barre->cliquerLigne(4);
    EXPECT_EQ(ouvertures("BalanceA"), 1);
    barre->cliquerLigne(3);
    EXPECT_EQ(ouvertures("BalanceG"), 1);
    // A row does not stay selected once its command has run.
    EXPECT_EQ(barre->ListeDesMenus()->LigneSelectionnee(), -1);
}

TEST_F(FenetrePrincipaleTest, LesLignesDeLaBarreLateraleRespectentLaSaisieEnCours)
{
    LesMenus& w = fenetre();
    BarreLaterale* barre = w.barreLaterale();
    ctx().SaisieEnCours = 100;
    barre->cliquerLigne(4);    // "Clients"
    barre->cliquerLigne(9);    // "Mouvements de stock"
    barre->cliquerLigne(6);    // "Factures": Ctrl+F is gated
    // Counts cannot be negative, so a sum of 0 means that none of the three opened.
    EXPECT_EQ(ouvertures("Gestion_clients") + ouvertures("MouvementsStock") + ouvertures("GestionFactures"), 0);
    QTest::mouseClick(barre->CmdGrandMenu(3), Qt::LeftButton);
    barre->cliquerLigne(0);    // "Journaux" still opens the journal printing
    EXPECT_EQ(ouvertures("ImpressionDesJournaux"), 1);

    ctx().SaisieEnCours = 0;
    // The row is clicked again without anything in between: a procedure leaves no window to bring
    // forward, so each click must run it.
    QTest::mouseClick(barre->CmdGrandMenu(1), Qt::LeftButton);
    barre->cliquerLigne(1);    // "Règlements de cotisations", twice in a row
    barre->cliquerLigne(1);
    EXPECT_EQ(executions("GestionVersementsCotisations"), 2);
}

TEST_F(FenetrePrincipaleTest, LaBarreDIconesSeCacheEtSeMontre)
{
    LesMenus& w = fenetre();
    QPushButton* bouton = w.barreLaterale()->CmdBarreIcone();
    // Taken before the click, as the reference for the space that the document area must gain.
    const int hauteurZone = w.zoneDocuments()->height();
    QTest::mouseClick(bouton, Qt::LeftButton);
    // Lets the layout give the freed height to the document area before it is measured.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.barreOutils()->isVisible());
    EXPECT_EQ(bouton->text(), "Afficher &barre d'icônes");
    EXPECT_GT(w.zoneDocuments()->height(), hauteurZone);
    QTest::mouseClick(bouton, Qt::LeftButton);
    EXPECT_TRUE(w.barreOutils()->isVisible());
    EXPECT_EQ(bouton->text(), "Cacher &barre d'icônes");

    // The toolbar's F7 button behaves as the menu entry.
    QTest::mouseClick(w.boutonOutil("LeGrandLivre"), Qt::LeftButton);
    EXPECT_EQ(ouvertures("Grand_LivreEcr"), 1);
    QToolButton* sortie = w.boutonOutil("LaSortie");
    // The exit button stands against the right edge: right() is the last pixel inside, so right()
    // + 1 is the edge and the button starts 40 pixels before it. With right() at 949, x is 910.
    EXPECT_EQ(sortie->x(), w.barreOutils()->contentsRect().right() + 1 - 40);
    EXPECT_EQ(sortie->toolTip(), "Quitter TARVO GESTION");
}

// The button runs the dossier dialog with its Sauvegarder property set, and the sequence then goes
// on as after any choice of dossier. The last step, the dashboard, comes from the options "NO".
TEST_F(FenetrePrincipaleTest, SauvegarderOuvreLeDialogueDesDossiersSurSaSauvegarde)
{
    LesMenus& w = fenetre();
    QTest::mouseClick(w.boutonOutil("Sauvegarder"), Qt::LeftButton);
    EXPECT_TRUE(journalFactices().proprietes["ChoixSuffixe"].value("Sauvegarder").toBool());
    EXPECT_EQ(journalFactices().ordre, QStringList({"ChoixSuffixe", "ChoixExercice", "LExercice"}));
}

// The hints of panel 2 read from the left, over all the width of the bar
// that panel 1 leaves; a hint longer than that loses its end only.
TEST_F(FenetrePrincipaleTest, LIndicationSeLitDepuisLaGaucheSurLaLargeurLibre)
{
    installerDonnees();
    LesMenus& w = fenetre();
    auto* panneau1 = w.findChild<QLabel*>("Panneau1");
    auto* panneau2 = w.findChild<QLabel*>("Panneau2");
    ASSERT_TRUE(panneau1 && panneau2);
    const QString indication = TexteMessageQ(ctx(), 61);
    // Makes sure that the text comes from the installed catalogue, so that the widths below are
    // measured on the real hint.
    ASSERT_TRUE(indication.startsWith("F2 compte"));
    w.ecrireIndication(indication);
    QApplication::processEvents();
    EXPECT_TRUE(panneau2->alignment() & Qt::AlignLeft);
    EXPECT_GE(panneau1->width(), panneau1->sizeHint().width());   // panel 1 whole
    // Small tolerances are left for the spacing of the bar: 12 pixels between the panels, 30 at
    // the right end.
    EXPECT_LE(panneau2->x() - panneau1->geometry().right(), 12);
    EXPECT_GE(panneau2->geometry().right(), w.statusBar()->width() - 30);
    // Panel 2 must hold the whole hint at this window width, which is more than starting at the
    // left.
    EXPECT_GE(panneau2->contentsRect().width(), panneau2->fontMetrics().horizontalAdvance(indication));
    EXPECT_EQ(w.indication(), indication);
    w.grab().save(CheminCapture("barre_etat_indication.png"));
}

TEST_F(FenetrePrincipaleTest, UnClicDroitSurLeFondOuvreLeMenuEcritures)
{
    LesMenus& w = fenetre();
    // The point is on the bare background, as no child window has been opened.
    QTest::mouseClick(w.zoneDocuments()->viewport(), Qt::RightButton, {}, QPoint(300, 200));
    QMenu* ecritures = w.menu("LesEcritures");
    EXPECT_TRUE(ecritures->isVisible());
    // An open popup would keep taking the mouse and keyboard, so it is hidden before the test
    // ends.
    ecritures->hide();
}

// A right click on a print preview shows the preview's own menu alone; the
// "Ecritures" menu belongs to the empty background of the main window.
TEST_F(FenetrePrincipaleTest, UnClicDroitSurUnApercuNOuvreQueSonMenu)
{
    LesMenus& w = fenetre();
    // The preview is reached through a shared instance, which is why the test closes its frame
    // itself at the end. It needs a finished document of at least one page to show.
    PrintPreviewMDI& apercu = PrintPreviewMDI::Instance(ctx());
    DocumentImpression& d = apercu.NouveauDocument();
    d.CommencerDocument();
    d.TexteDansCadre(QStringLiteral("Une page"), 2, 2, 10, 1);
    d.TerminerDocument();
    apercu.Afficher(QStringLiteral("Aperçu"));
    QApplication::processEvents();
    QMenu* ecritures = w.menu("LesEcritures");
    QWidget* vue = apercu.Apercu().viewport();
    const QPoint point = vue->rect().center();

    // Press, context-menu request and release are sent separately, so that the "Ecritures" menu
    // can be checked right after the press.
    QTest::mousePress(vue, Qt::RightButton, {}, point);
    EXPECT_FALSE(ecritures->isVisible());
    QStringList menuOuvert;
    bool resteOuvert = true;
    // Queued before the request, because a menu that runs its own event loop would not let
    // sendEvent return. The timer fires inside that loop, notes the entries, closes the menu with
    // Escape and looks whether another popup is still there.
    QTimer::singleShot(0, [&] {
        QWidget* menu = QApplication::activePopupWidget();
        if (auto* m = qobject_cast<QMenu*>(menu))
            for (QAction* a : m->actions()) menuOuvert << a->text();
        if (menu) QTest::keyClick(menu, Qt::Key_Escape);
        resteOuvert = QApplication::activePopupWidget() != nullptr;
    });
    // Pressing the button through QTest sends only the mouse event to the widget, so the
    // context-menu request is sent by hand.
    QContextMenuEvent clic(QContextMenuEvent::Mouse, point, vue->mapToGlobal(point));
    QApplication::sendEvent(vue, &clic);
    QTest::mouseRelease(vue, Qt::RightButton, {}, point);
    // The whole list is compared, so an entry added from another menu would fail the test.
    EXPECT_EQ(menuOuvert, QStringList({"Exporter au format PDF", "Imprimer"}));
    EXPECT_FALSE(resteOuvert);
    EXPECT_FALSE(ecritures->isVisible());
    apercu.parentWidget()->close();
}

TEST_F(FenetrePrincipaleTest, LeDemarrageEnchaineLesDialoguesPuisLAstuce)
{
    installerDonnees();   // the catalogues that the start-up reads
    // The second line is the dossier's suffix and the tenth the start options, here "OO": tip and
    // dashboard. The literal's \x80 ends at the space that follows it; a hexadecimal digit there
    // would be read as part of the escape.
    ecrireTexteBrut(m_programme / "TARVO.INI", "Arial\r\nABC\r\n\x80  \r\n\x80  \r\n\x80  \r\nO\r\n\r\n\r\n\r\nOO\r\n");
    ecrireTexteBrut(m_programme / "Astuces.TVB", "Une astuce\r\n'\r\n");
    LesMenus& w = fenetre();
    ASSERT_TRUE(w.demarrer());
    (void)QTest::qWaitForWindowActive(&w);
    EXPECT_TRUE(w.estChargee());
    // Only the first two are compared: the windows opened afterwards are logged in the same order
    // list.
    EXPECT_EQ(journalFactices().ordre.mid(0, 2), QStringList({"ChoixSuffixe", "ChoixExercice"}));
    EXPECT_NE(w.fenetreOuverte("FrmAstuces"), nullptr);
    EXPECT_NE(w.fenetreOuverte("LExercice"), nullptr);
    EXPECT_EQ(w.barreLaterale()->CmdBarreIcone()->text(), "Cacher &barre d'icônes");

    // Quitting: the question, children closed, notes packed, settings written.
    ctx().SuffixeDossier = "XYZ";
    // Must be armed before close(), which waits for the answer to its question.
    repondreAuxBoites(QMessageBox::Yes);
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(w.zoneDocuments()->subWindowList().isEmpty());
    EXPECT_EQ(executions("RegrouperNotes"), 1);
    // The suffix was changed in the context just above, so finding XYZ on the second line shows
    // that the file was written at the exit and not merely left from the start.
    EXPECT_TRUE(lireTexteBrut(m_programme / "TARVO.INI").starts_with("Arial\r\nXYZ\r\n"));
}

// The settings differ from those of the previous test only by the tenth line, and the tip file is
// there as well, so the absence of both windows comes from "NN". SetUp had put "NO" in the
// context: the file's options must have replaced it.
TEST_F(FenetrePrincipaleTest, AvecLesOptionsNNNiAstuceNiTableauDeBord)
{
    installerDonnees();   // the catalogues that the start-up reads
    ecrireTexteBrut(m_programme / "TARVO.INI", "Arial\r\nABC\r\n\x80  \r\n\x80  \r\n\x80  \r\nO\r\n\r\n\r\n\r\nNN\r\n");
    ecrireTexteBrut(m_programme / "Astuces.TVB", "Une astuce\r\n'\r\n");
    LesMenus& w = fenetre();
    ASSERT_TRUE(w.demarrer());
    (void)QTest::qWaitForWindowActive(&w);
    EXPECT_TRUE(w.zoneDocuments()->subWindowList().isEmpty());
}

TEST_F(FenetrePrincipaleTest, QuitterDepuisLeDialogueDesDossiersEcritLesParametres)
{
    installerDonnees();   // the catalogues that the start-up reads
    ecrireTexteBrut(m_programme / "TARVO.INI", "Arial\r\nABC\r\n");
    RetirerProcedure("ChoixSuffixe");
    enregistrerProceduresFactices({"ChoixSuffixe"}, 0);
    LesMenus& w = fenetre();
    EXPECT_FALSE(w.demarrer());
    // Leaving from the dialog is an ordinary end: demarrer() returns false, yet the exit code is
    // 0, unlike the 1 of a start that failed.
    EXPECT_EQ(w.codeSortie(), 0);
    EXPECT_EQ(executions("ChoixExercice"), 0);
    // 14 bytes are 7 for "Arial" and its line end, 5 for "ABC" and its own, and 2 of the third
    // line. The file written above had only two lines, so the third proves that the program
    // rewrote it.
    EXPECT_EQ(lireTexteBrut(m_programme / "TARVO.INI").substr(0, 14), "Arial\r\nABC\r\n\x80 ");
}

// Settings that the disk will not give at the start cannot tell whether a
// password guards the program: it says so, naming the file, and ends before
// any dossier is offered, the file as it was, neither set aside nor
// rewritten, at the start or at the exit.
TEST_F(FenetrePrincipaleTest, DesParametresIllisiblesArretentLeProgrammeSansEtreReecrits)
{
    installerDonnees();
    // The seventh line, empty in the other tests, holds a password hash here. It is what the
    // program cannot know about when the reading fails.
    const std::string reglages = "Arial\r\nABC\r\n\x80  \r\n\x80  \r\n\x80  \r\nO\r\n"
                                 "$argon2id$v=19$m=65536;t=2;p=1$naSmIeWFSyBoVcJGo5iiXQ$JxQvQIHmIrzrcOZ+iYhna5wTOL5FF8ehMI9g6LvOmf0"
                                 "\r\n\r\n\r\nNN\r\n";
    const fs::path ini = m_programme / "TARVO.INI";
    ecrireTexteBrut(ini, reglages);
    LesMenus& w = fenetre();
    // Installed before the start, since the message box would otherwise wait for a user.
    FermeBoites boites;
    {
        // The reads of the file fail only within this block. By the time of close() the disk works
        // again, so a rewrite at the exit would succeed and be seen by the comparison at the end.
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, "TARVO.INI", EIO));
        EXPECT_FALSE(w.demarrer());
    }
    EXPECT_TRUE(w.estTerminee());
    // 1 and not 0: the program ends on an error, not by the user's choice.
    EXPECT_EQ(w.codeSortie(), 1);
    EXPECT_EQ(executions("ChoixSuffixe"), 0);
    ASSERT_EQ(boites.textes.size(), 1) << boites.textes.join(" | ").toStdString();
    EXPECT_TRUE(boites.textes.front().contains(QString::fromStdString(ini.string()))) << boites.textes.front().toStdString();
    EXPECT_TRUE(w.close());
    EXPECT_EQ(lireTexteBrut(ini), reglages);
    // The name under which a damaged file would be set aside. A file that could not be read is not
    // taken for a damaged one.
    EXPECT_FALSE(fs::exists(ini.string() + ".endommage"));
}

// Settings that cannot be written at the exit are said before the program
// ends: the next start would otherwise find the old ones without a word.
TEST_F(FenetrePrincipaleTest, DesParametresNonEcritsALaSortieSontDits)
{
    installerDonnees();
    ecrireTexteBrut(m_programme / "TARVO.INI", "Arial\r\nABC\r\n");
    LesMenus& w = fenetre();
    // The start runs on a working disk; the failure is set up only afterwards, so that it strikes
    // the writing at the exit.
    ASSERT_TRUE(w.demarrer());
    // A full disk: the settings' new copy cannot be made.
    PanneLecture disquePlein(EchouerSur(AppelLecture::Ouverture, "TARVO.INI.tmp~", ENOSPC, 1, true, true));
    // Shared with the watcher, which outlives the test when no box comes.
    const auto dits = std::make_shared<QStringList>();
    // Handles the boxes that close() brings up in turn: false keeps the watcher waiting for the
    // next one, true ends it once the message has been noted.
    quandModale([dits](QWidget* m) {
        // Tested first, because the question is a QMessageBox like some messages: taken for one,
        // it would be rejected and the program would not leave.
        if (auto* question = qobject_cast<QMessageBox*>(m); question && question->button(QMessageBox::Yes)) {
            question->button(QMessageBox::Yes)->click();
            return false;
        }
        auto* boite = qobject_cast<QDialog*>(m);
        if (!boite) return false;
        auto* message = qobject_cast<FrmMessage*>(boite);
        auto* autre = qobject_cast<QMessageBox*>(boite);
        *dits << (message ? message->message() : autre ? autre->text() : boite->windowTitle());
        boite->reject();
        return true;
    });
    EXPECT_TRUE(w.close());
    // The failed writing is told to the user but does not keep the program from ending.
    EXPECT_TRUE(w.estTerminee());
    ASSERT_EQ(dits->size(), 1) << "l'échec de l'écriture des paramètres n'est pas dit";
    EXPECT_TRUE(dits->front().contains("TARVO.INI")) << dits->front().toStdString();
}

TEST_F(FenetrePrincipaleTest, CaptureDeLaFenetrePrincipale)
{
    installerDonnees();
    LesMenus& w = fenetre();
    EXPECT_FALSE(w.texteStatut().isEmpty());   // HP2 message 55 in panel 1
    w.resize(1100, 700);
    w.amenerAuPremierPlan("Liste_Ecritures");
    QTest::mouseClick(w.barreLaterale()->CmdGrandMenu(2), Qt::LeftButton);
    const QString chemin = QStringLiteral(TARVO_BINAIRE_DIR "/captures/LesMenus.png");
    // Saving an image does not create missing directories, and would just return false.
    QDir().mkpath(QStringLiteral(TARVO_BINAIRE_DIR "/captures"));
    EXPECT_TRUE(w.grab().save(chemin));
}

// "?" > "&Aide" that shows no help says so in a box naming the help file,
// whether the file is missing or no program opens it; the help opened, no box.
TEST_F(FenetrePrincipaleTest, LAideQuiNeSAffichePasLeDitEnNommantSonFichier)
{
    installerDonnees();   // the catalogue that holds the message
    LesMenus& w = fenetre();
    const fs::path aide = FichierAide(ctx());
    const QString chemin = QString::fromStdString(aide.string());
    OuvreurBureau ouvreur;
    // One case: whether the help file exists, the slot of OuvreurBureau that receives the URL, and
    // whether a box is expected. The slot is found by its name at run time, so a misspelt one
    // still compiles.
    struct Cas {
        const char* quoi;
        bool present;
        const char* slot;
        bool message;
    };
    for (const Cas& c : {Cas{"fichier absent", false, "ouvrir", true}, Cas{"aucun programme", true, "refuser", true},
                         Cas{"aide ouverte", true, "ouvrir", false}}) {
        SCOPED_TRACE(c.quoi);
        std::error_code ec;
        // Each case starts without the file, so that one written for an earlier case does not
        // remain.
        fs::remove(aide, ec);
        if (c.present) {
            fs::create_directories(aide.parent_path());
            ecrireTexteBrut(aide, "<html lang=\"fr\"></html>");
        }
        ouvreur.urls.clear();
        // Takes the place of the desktop for "file" URLs, so no real program is started by the
        // test.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &ouvreur, c.slot);
        FermeBoites boites;
        w.action("Aide_Tarvo")->trigger();
        // Removed before the checks: a failed ASSERT leaves the test at once, and the handler
        // would then still point to the destroyed ouvreur.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        if (c.message) {
            ASSERT_EQ(boites.textes.size(), 1);
            EXPECT_TRUE(boites.textes[0].contains(chemin)) << boites.textes[0].toStdString();
            // A text that begins so is the one shown for a number that the catalogue lacks.
            EXPECT_FALSE(boites.textes[0].startsWith("Message n°")) << "absent du catalogue";
        } else {
            EXPECT_TRUE(boites.textes.isEmpty()) << boites.textes.join(" ; ").toStdString();
            // Equality with a list of one URL checks both the address and that it was asked for
            // only once.
            EXPECT_EQ(ouvreur.urls, QList<QUrl>{QUrl::fromLocalFile(chemin)});
        }
    }
}

// "?" > "Aide et compléments sur Internet" that no program of the computer
// opens says so in a box naming the address; the page opened, no box.
TEST_F(FenetrePrincipaleTest, LesComplementsSurInternetQuiNeSAffichentPasLeDisentEnNommantLAdresse)
{
    installerDonnees();   // the catalogue that holds the address and the message
    LesMenus& w = fenetre();
    const QString adresse = QString::fromStdString(TexteMessage(ctx(), 20, "", ""));
    // The handler below is set for the "https" scheme alone; an address of another scheme would go
    // past it to the desktop.
    ASSERT_TRUE(adresse.startsWith(QStringLiteral("https://"))) << adresse.toStdString();
    OuvreurBureau ouvreur;
    struct Cas {
        const char* quoi;
        const char* slot;
        bool message;
    };
    // The menu entry, and the tip window's link to the same page.
    FrmAstuces astuces(ctx());
    auto* lienAstuces = astuces.findChild<QLabel*>(QStringLiteral("Lbl_ComplementsInternet"));
    ASSERT_NE(lienAstuces, nullptr);
    // The two ways to the page are held as functions, so that both go through the same two cases,
    // four passes in all. The lambdas capture by reference and are called only within this test,
    // while the window and the label exist.
    const std::pair<const char*, std::function<void()>> chemins[] = {
        {"menu", [&] { w.action("Mnu_Complements_Internet")->trigger(); }},
        {"astuce du jour", [&] { QTest::mouseClick(lienAstuces, Qt::LeftButton); }},
    };
    for (const auto& [chemin, ouvrir] : chemins)
    for (const Cas& c : {Cas{"aucun programme", "refuser", true}, Cas{"page ouverte", "ouvrir", false}}) {
        SCOPED_TRACE(std::string(chemin) + ", " + c.quoi);
        ouvreur.urls.clear();
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &ouvreur, c.slot);
        FermeBoites boites;
        ouvrir();
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        if (c.message) {
            ASSERT_EQ(boites.textes.size(), 1);
            // The address is looked for with its quotation marks, so a longer or truncated one
            // does not pass.
            EXPECT_TRUE(boites.textes[0].contains(QStringLiteral("« ") + adresse + QStringLiteral(" »")))
                << boites.textes[0].toStdString();
            EXPECT_FALSE(boites.textes[0].startsWith("Message n°")) << "absent du catalogue";
        } else {
            EXPECT_TRUE(boites.textes.isEmpty()) << boites.textes.join(" ; ").toStdString();
            EXPECT_EQ(ouvreur.urls, QList<QUrl>{QUrl(adresse)});
        }
    }
}

