/*
 * Drives the small windows of the shell and of the dossier: tips, text editors, entry mask and
 * about box, then the filter on web and mail addresses. The window tests share a fixture that
 * rewrites the message catalogue in a temporary program folder, so the default texts and about
 * lines they expect come from there. Each one opens a window on that context, clicks or types,
 * then compares widgets, options or the raw bytes on disk. Those bytes hold one per accented
 * letter, while the widgets hold Unicode, hence the two spellings of one text. The address tests
 * need no fixture.
 */
#include "chemins_construction.h"
#include "storage/contexte.h"
#include "platform/adresses.h"
#include "shell/ui/copyrights.h"
#include "shell/ui/frm_astuces.h"
#include "storage/ui/frm_texte.h"
#include "shell/ui/fenetres_shell.h"
#include "shell/ui/les_menus.h"
#include "storage/ui/masque_saisie.h"
#include "support/dossier_temporaire.h"
#include "support/modales.h"
#include "support/panne_lecture.h"
#include "fenetres_factices.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

class PetitesFenetres : public DossierTemporaire {
protected:
    void SetUp() override
    {
        // The base comes first: the lines below already write into the program folder and fill the
        // context.
        DossierTemporaire::SetUp();
        preparerDossier(ctx(), "ABC");
        ctx().DossierCommercialCourant.Code = "ABC";
        // Entry 54 is the default text of the mask, 168 that of the complementary text, and the
        // about box shows 17 and 19. The literals are cut after \xE9 when "f" follows, because a
        // hexadecimal escape swallows every hex digit after it: "\xE9faut" would read "fa" as part
        // of the number.
        ecrireTexteBrut(m_programme / "Messages.HP2",
                        "54=Masque par d\xE9" "faut\r\n168=Texte compl\xE9mentaire par d\xE9" "faut\r\n"
                        "15=Comptabilit\xE9 et gestion.\r\n16=Logiciel libre.\r\n17=Sans garantie.\r\n18=contact@exemple.org\r\n19=https://exemple.org\r\n20=https://exemple.org/astuces\r\n");
    }
    void TearDown() override
    {
        // Stopped here rather than in the test that starts the answers, so that they end even when
        // an assertion leaves that test early.
        arreterReponsesAuxBoites();
        DossierTemporaire::TearDown();
    }
    fs::path dossier() { return ctx().CheminDossier; }
};

// Saving an image does not create its folder, so callers run mkpath on "captures" first.
QString capture(const char* nom) { return QStringLiteral(TARVO_BINAIRE_DIR "/captures/%1.png").arg(nom); }

} // namespace

TEST_F(PetitesFenetres, LesAstucesTournentEtLaCaseChangeLaPremiereOption)
{
    // A line holding a lone apostrophe separates tips. The two at the top enclose nothing and give
    // no tip, so three remain, the last one keeping its inner line break.
    ecrireTexteBrut(m_programme / "Astuces.TVB",
                    "'\r\n'\r\nBienvenue dans <App.Title>.\r\n'\r\nDeux\r\n'\r\nTrois\r\nsur deux lignes\r\n'\r\n");
    ctx().OptionsDemarrage = "OO";
    FrmAstuces astuces(ctx());
    EXPECT_EQ(astuces.nombre(), 3);
    EXPECT_TRUE(astuces.chkLoadTipsAtStartup->isChecked());
    // Starting on the last tip makes both clicks cross the ends: next goes from 3 to 1, previous
    // from 1 back to 3.
    astuces.afficher(3);
    QTest::mouseClick(astuces.cmdNextTip, Qt::LeftButton);
    EXPECT_EQ(astuces.NumAstuce->text(), "Astuce 1/3");
    EXPECT_EQ(astuces.lblTipText->text(), "Bienvenue dans TARVO GESTION.");
    QTest::mouseClick(astuces.CmdPreviewTips, Qt::LeftButton);
    EXPECT_EQ(astuces.NumAstuce->text(), "Astuce 3/3");
    EXPECT_EQ(astuces.lblTipText->text(), "Trois\nsur deux lignes");

    astuces.chkLoadTipsAtStartup->setChecked(false);
    // Only the first letter follows the check box; the second "O" must survive.
    EXPECT_EQ(ctx().OptionsDemarrage, "NO");
    EXPECT_TRUE(astuces.cmdOK->isDefault());
    astuces.resize(astuces.sizeHint().expandedTo(astuces.size()));
    QDir().mkpath(QStringLiteral(TARVO_BINAIRE_DIR "/captures"));
    EXPECT_TRUE(astuces.grab().save(capture("FrmAstuces")));
}

TEST_F(PetitesFenetres, SansFichierDAstucesLeCompteurNeSeRemplitQuAuClic)
{
    FrmAstuces astuces(ctx());
    EXPECT_EQ(astuces.NumAstuce->text(), "");
    QTest::mouseClick(astuces.cmdNextTip, Qt::LeftButton);
    EXPECT_EQ(astuces.NumAstuce->text(), "Astuce 1/0");
    EXPECT_EQ(astuces.lblTipText->text(), "");
}

TEST_F(PetitesFenetres, FrmTexteProposeLeTexteParDefautDesSeulsTextesComplementaires)
{
    {
        Frm_Texte texte(ctx());
        texte.setNomFichier(dossier() / "RF_TEXTE.ABC");
        EXPECT_EQ(texte.Text_texte->toPlainText(), "Texte complémentaire par défaut");
        texte.Cmd_OK->click();
    }
    // The text shown has no line end; saving adds one.
    EXPECT_EQ(lireTexteBrut(dossier() / "RF_TEXTE.ABC"), "Texte compl\xE9mentaire par d\xE9" "faut\r\n");

    Frm_Texte relances(ctx());
    relances.setNomFichier(dossier() / "Relances.ABC");
    EXPECT_EQ(relances.Text_texte->toPlainText(), "");
}

TEST_F(PetitesFenetres, FrmTexteRecritLeFichierAvecUneSeuleFinDeLigne)
{
    const fs::path chemin = dossier() / "RELCOTIS.ABC";
    ecrireTexteBrut(chemin, "Cher membre,\r\n\r\n\r\n");
    Frm_Texte texte(ctx());
    texte.setNomFichier(chemin);
    texte.show();
    QTest::keyClick(texte.Text_texte, Qt::Key_A, Qt::ControlModifier);
    // Sizes are compared, not strings: Qt's selectedText marks a paragraph break with U+2029 where
    // toPlainText has a newline, one character each.
    EXPECT_EQ(texte.Text_texte->textCursor().selectedText().size(), texte.Text_texte->toPlainText().size());
    QTest::keyClick(&texte, Qt::Key_Escape);   // Escape closes and saves too
    EXPECT_FALSE(texte.isVisible());
    EXPECT_EQ(lireTexteBrut(chemin), "Cher membre,\r\n");
}

// A file that exists but cannot be read is shown read-only and never replaced.
TEST_F(PetitesFenetres, UnFichierIlisibleNEstJamaisEcrase)
{
    const fs::path chemin = dossier() / "AT_TEXTE.ABC";
    fs::create_directories(chemin);   // a folder in its place: it cannot be read as a file
    // Set before the path is given, since a modal box opened by the failed read would otherwise
    // wait for a user.
    repondreAuxBoites(QMessageBox::Ok);
    Frm_Texte texte(ctx());
    texte.setNomFichier(chemin);
    EXPECT_FALSE(texte.enregistrable());
    EXPECT_TRUE(texte.Text_texte->isReadOnly());
    // Calls the dialog's accepting end directly, whatever the state of its buttons. The folder
    // still being there shows that nothing was written over it.
    texte.done(QDialog::Accepted);
    EXPECT_TRUE(fs::is_directory(chemin));
}

TEST_F(PetitesFenetres, LeMasqueDeSaisiePartDuTexteParDefautPuisDuFichier)
{
    {
        Masque_saisie masque(ctx());
        EXPECT_EQ(masque.windowTitle(), "Masque de saisie - Dossier ABC");
        EXPECT_EQ(masque.Text_masque->toPlainText(), "Masque par défaut");
        masque.Text_masque->setPlainText("Téléphone :\nCourriel :\n\n");
        masque.Cmd_OK->click();
    }
    // Two final newlines typed become one CRLF on disk, and reading back gives a single newline.
    EXPECT_EQ(lireTexteBrut(dossier() / "MASQU_62.ABC"), "T\xE9l\xE9phone :\r\nCourriel :\r\n");
    Masque_saisie relu(ctx());
    EXPECT_EQ(relu.Text_masque->toPlainText(), "Téléphone :\nCourriel :\n");
}

// A missing text starts from the catalogue's default text: when that cannot
// be read, the editor is read-only and nothing takes the file's place, so
// that the next opening still starts from the default text.
TEST_F(PetitesFenetres, UnTexteParDefautIllisibleNEstJamaisEnregistre)
{
    // Each entry pairs the file that must not appear with the way to open its editor. The mask
    // loads its text on construction, the other editor only once it has its path, so setNomFichier
    // belongs inside the function to meet the read failure.
    const auto editeurs = std::vector<std::pair<fs::path, std::function<std::unique_ptr<EditeurTexteDossier>()>>>{
        {dossier() / "MASQU_62.ABC", [&] { return std::make_unique<Masque_saisie>(ctx()); }},
        {dossier() / "RF_TEXTE.ABC", [&] {
             auto t = std::make_unique<Frm_Texte>(ctx());
             t->setNomFichier(dossier() / "RF_TEXTE.ABC");
             return t;
         }},
    };
    for (const auto& [chemin, ouvrir] : editeurs) {
        SCOPED_TRACE(chemin.filename().string());
        // Declared outside the lambda so that the editor opened under the failure outlives the
        // call and can then be asked to save.
        std::unique_ptr<EditeurTexteDossier> editeur;
        ASSERT_TRUE(UnSeulAvisNommant(BoitesSousPanneLecture("Messages.HP2", [&] { editeur = ouvrir(); }, true),
                                      "Messages.HP2"));
        EXPECT_FALSE(editeur->enregistrable());
        EXPECT_TRUE(editeur->boite()->isReadOnly());
        editeur->done(QDialog::Accepted);
        EXPECT_FALSE(fs::exists(chemin));
    }
}

TEST_F(PetitesFenetres, AProposSeFermeParEchapOuQuandUneAutreFenetreEstActivee)
{
    // Windows are opened by name below, so both sets are registered before the main window asks
    // for them.
    enregistrerFenetresShell();
    enregistrerFenetresFactices({"Grand_LivreEcr"});
    {
        LesMenus w(ctx());
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        QWidget* apropos = w.amenerAuPremierPlan("Copyrights");
        ASSERT_NE(apropos, nullptr);
        EXPECT_TRUE(static_cast<Copyrights*>(apropos)->DiapoSite->text().endsWith("https://exemple.org"));
        QStringList lignes;
        for (QLabel* l : apropos->findChildren<QLabel*>()) lignes << l->text();
        EXPECT_TRUE(lignes.contains(QStringLiteral("Version %1.%2.%3").arg(TARVO_VERSION_MAJEURE).arg(TARVO_VERSION_MINEURE).arg(TARVO_VERSION_REVISION)));
        EXPECT_TRUE(lignes.contains("Sans garantie."));
        QDir().mkpath(QStringLiteral(TARVO_BINAIRE_DIR "/captures"));
        EXPECT_TRUE(apropos->grab().save(capture("Copyrights")));
        QTest::keyClick(apropos, Qt::Key_Escape);
        // A deferred deletion waits for the event loop, which this test never returns to; sending
        // those events now lets the lookup see the window gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(w.fenetreOuverte("Copyrights"), nullptr);

        w.amenerAuPremierPlan("Copyrights");
        w.amenerAuPremierPlan("Grand_LivreEcr");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(w.fenetreOuverte("Copyrights"), nullptr);
    }
    retirerFactices({"Grand_LivreEcr"}, {});
}

// Addresses from the catalogue are opened only as web or e-mail addresses.
TEST(AdressesSures, SeulsHttpHttpsEtMailtoSontOuverts)
{
    // The surrounding spaces are dropped, not refused.
    EXPECT_EQ(AdresseWebSure(" https://exemple.org/aide ").toString(), "https://exemple.org/aide");
    EXPECT_EQ(AdresseWebSure("http://exemple.org").toString(), "http://exemple.org");
    // Besides foreign schemes, the list covers an allowed scheme with no host, the empty text and
    // names with no scheme at all.
    for (const char* refusee : {"file:///bin/sh", "/usr/bin/xterm", "javascript:alert(1)", "ftp://exemple.org",
                                "https://", "", "calc.exe"})
        EXPECT_TRUE(AdresseWebSure(refusee).isEmpty()) << refusee;

    const QUrl courriel = AdresseCourrielSure("contact@exemple.org", "TARVO GESTION version 7-0-0");
    EXPECT_EQ(courriel.scheme(), "mailto");
    EXPECT_EQ(courriel.path(), "contact@exemple.org");
    EXPECT_TRUE(courriel.query(QUrl::FullyDecoded).contains("Subject=TARVO GESTION version 7-0-0"));
    // A question mark in a mailto link starts its header fields, so an address carrying one could
    // add an attachment; the whole address is refused, not cut.
    EXPECT_TRUE(AdresseCourrielSure("a@b.fr?attach=/etc/passwd", "x").isEmpty());
    EXPECT_TRUE(AdresseCourrielSure("pas une adresse", "x").isEmpty());
}
