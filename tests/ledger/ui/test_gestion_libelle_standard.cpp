/*
 * Tests the standard label window through the keyboard, comparing what its grid shows with what
 * the label file holds. The file is written first, the window loads it when built, and edits made
 * in the grid reach the disk at different moments: an added label when its line is validated, a
 * deletion when the window closes. A window whose load failed must never write, since its empty
 * grid would replace the labels still on disk. Keys typed during an edit go to whichever widget
 * has the focus, so the window has to be active.
 */
#include "chemins_construction.h"
#include "ledger/ui/gestion_libelle_standard.h"

#include "storage/contexte.h"
#include "common/texte.h"
#include "ledger/libelles_standards.h"
#include "ledger/ui/saisie_ecritures.h"
#include "platform/grille.h"
#include "storage/registre.h"
#include "support/dossier_exemple.h"
#include "support/dossier_temporaire.h"
#include "support/modales.h"
#include "support/panne_lecture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Reads the labels again from disk at each call, so a test can tell what was saved from what the
// grid shows. A read error is reported with EXPECT because the ASSERT macros cannot be used in a
// function that returns a value.
std::vector<std::string> libellesDuFichier(Contexte& ctx)
{
    std::vector<Enr_LibelleStandard> lus;
    EXPECT_FALSE(LireLibellesStandards(ctx, lus));
    std::vector<std::string> v;
    for (const auto& l : lus) v.push_back(droiteSansBlancs(l.Libelle));
    return v;
}

}  // namespace

class FenetreLibellesStandards : public DossierExemple {
protected:
    void SetUp() override
    {
        DossierExemple::SetUp();
        // The labels must be on disk before the window is built, as it reads them in its
        // constructor. The function returns an error, so false means success.
        ASSERT_FALSE(EnregistrerLibellesStandards(
            ctx(), {Enr_LibelleStandard{"Loyer", {"613", "512", ""}, {"PROPRIO", "", ""}},
                    Enr_LibelleStandard{"Téléphone", {"626", "512", ""}, {"", "", ""}}}));
        m_fenetre = std::make_unique<GestionLibelleStandard>(ctx());
        m_fenetre->resize(900, 400);
        m_fenetre->show();
        m_fenetre->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_fenetre.get()));
        m_liste = m_fenetre->findChild<Grille*>(QStringLiteral("ListeLibelle"));
        ASSERT_NE(m_liste, nullptr);
    }
    void TearDown() override
    {
        // The window goes first because it was built on the context that the base class is about
        // to take down.
        m_fenetre.reset();
        DossierExemple::TearDown();
    }
    std::unique_ptr<GestionLibelleStandard> m_fenetre;
    Grille* m_liste = nullptr;
};

TEST_F(FenetreLibellesStandards, UnLibelleAjouteEstTrieEtEnregistre)
{
    // Opened before the label is added: its combo box, read at the end of the test, must have been
    // brought up to date while the window was already there.
    SaisieEcritures saisie(ctx());
    ASSERT_EQ(m_liste->NombreLignes(), 2);
    m_liste->setFocus();
    QTest::keyClick(m_liste, Qt::Key_Plus);
    ASSERT_TRUE(m_fenetre->editionOuverte());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Abonnement"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("6156"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("edf"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);   // the second reference takes the first
    QApplication::processEvents();
    m_fenetre->grab().save(QStringLiteral(TARVO_BINAIRE_DIR "/captures/gestion_libelle_standard.png"));
    // Return ends the edit and saves the line: the file is read just below with the window still
    // open.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(m_fenetre->editionOuverte());

    // Texte takes the column, then the row. "Abonnement" is on row 1 because the list was sorted
    // again, ahead of "Loyer".
    EXPECT_EQ(m_liste->Texte(1, 1), QStringLiteral("Abonnement"));
    // Column 5 is the second reference, where nothing was typed: it holds the first one, "edf",
    // put in capitals.
    EXPECT_EQ(m_liste->Texte(5, 1), QStringLiteral("EDF"));
    EXPECT_EQ(libellesDuFichier(ctx()), (std::vector<std::string>{"Abonnement", "Loyer", "Téléphone"}));
    QComboBox* combo = saisie.findChild<QComboBox*>(QStringLiteral("Libelle"));
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Abonnement"));
}

TEST_F(FenetreLibellesStandards, EchapRetireUneLigneAjouteeEtRestaureUneLigneModifiee)
{
    m_liste->setFocus();
    QTest::keyClick(m_liste, Qt::Key_Plus);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Brouillon"));
    // Escape on a line that was just added removes it, so the count falls from 3 back to 2.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(m_liste->NombreLignes(), 2);

    // An existing line takes the other path: Space opens it for editing, and Escape puts back its
    // former values instead of removing it.
    m_liste->SelectionnerLigne(1);
    QTest::keyClick(m_liste, Qt::Key_Space);
    ASSERT_TRUE(m_fenetre->editionOuverte());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("XYZ"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(m_liste->Texte(1, 1), QStringLiteral("Loyer"));
    EXPECT_EQ(m_liste->Texte(3, 1), QStringLiteral("PROPRIO"));
}

TEST_F(FenetreLibellesStandards, UneSuppressionAtteintLeFichierALaFermeture)
{
    // The confirmation box holds the test inside the key press, so it must be answered from a
    // timer running in the box's own event loop. The timer repeats, and does nothing while no
    // message box is open.
    QTimer oui;
    QObject::connect(&oui, &QTimer::timeout, [] {
        if (auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            boite->button(QMessageBox::Yes)->click();
    });
    oui.start(30);
    m_liste->setFocus();
    m_liste->SelectionnerLigne(1);
    QTest::keyClick(m_liste, Qt::Key_Delete);
    EXPECT_EQ(m_liste->NombreLignes(), 1);
    // The grid has lost its line, but the file still holds both labels until the window is closed.
    EXPECT_EQ(libellesDuFichier(ctx()).size(), 2u);   // not yet
    m_fenetre->close();
    EXPECT_EQ(libellesDuFichier(ctx()), (std::vector<std::string>{"Téléphone"}));
}

// A label file that the disk would not give is said, naming it, and the list
// shown empty is not one to edit: saved, it would replace the three labels.
// Whatever the user tries (the key "+", "Ajouter", the close box), the file
// stays byte for byte, and the window closes.
using LibellesStandardsIllisibles = DossierExemple;

TEST_F(LibellesStandardsIllisibles, UneListeNonLueNEstNiModifiableNiEnregistree)
{
    ASSERT_FALSE(EnregistrerLibellesStandards(
        ctx(), {Enr_LibelleStandard{"Loyer", {"613", "512", ""}, {"", "", ""}},
                Enr_LibelleStandard{"Téléphone", {"626", "512", ""}, {"", "", ""}},
                Enr_LibelleStandard{"Assurance", {"616", "512", ""}, {"", "", ""}}}));
    const std::filesystem::path fichier = CheminFichier(ctx(), Fic_LibellesStandards);
    const std::string avant = lireTexteBrut(fichier);
    // Must exist before the window is built: the warning appears during construction and would
    // otherwise wait for an answer. It also keeps the texts of the boxes it closes.
    FermeBoites boites;
    std::unique_ptr<GestionLibelleStandard> fenetre;
    {
        // The read failure is limited to the constructor. Reading works again afterwards, so the
        // refusal to edit has to come from what the window remembers of its failed load.
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, fichier.filename().string(), EIO));
        fenetre = std::make_unique<GestionLibelleStandard>(ctx());
    }
    fenetre->show();
    fenetre->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fenetre.get()));
    // One box and no more: the failure is said once, not again when the window is shown.
    ASSERT_EQ(boites.textes.size(), 1) << boites.textes.join(" | ").toStdString();
    EXPECT_TRUE(boites.textes.front().contains(QString::fromStdString(fichier.filename().string())))
        << boites.textes.front().toStdString();

    auto* liste = fenetre->findChild<Grille*>(QStringLiteral("ListeLibelle"));
    auto* ajouter = fenetre->findChild<QPushButton*>(QStringLiteral("Ajouter"));
    EXPECT_EQ(liste->NombreLignes(), 0);
    EXPECT_FALSE(ajouter->isEnabled());
    liste->setFocus();
    QTest::keyClick(liste, Qt::Key_Plus);
    // Had "+" opened a line, these keys would fill it and Return would save it over the file, just
    // as in the adding test.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Abonnement"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Clicking a disabled button does nothing in Qt, so this also checks that the earlier keys did
    // not enable it.
    ajouter->click();
    EXPECT_FALSE(fenetre->editionOuverte());
    EXPECT_EQ(liste->NombreLignes(), 0);
    EXPECT_TRUE(fenetre->close());
    // The whole file is compared as raw text, which would also reveal a rewrite that kept the same
    // labels but changed their bytes.
    EXPECT_EQ(lireTexteBrut(fichier), avant);
}
