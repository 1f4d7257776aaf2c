// Window tests of the customer notes across the opening and the leaving of a
// dossier, on a disk that takes no more bytes: the dossier dialog unpacks
// the notes as it opens the dossier and packs them as it shows again, and
// the note window reads and saves one of them.
#include "ledger/ui/enregistrement_dossier.h"
#include "parties/notes_client.h"
#include "parties/ui/note_client.h"
#include "platform/fenetres.h"
#include "platform/frm_message.h"
#include "storage/notes.h"
#include "storage/registre.h"
#include "storage/ui/boites_dossier.h"
#include "storage/ui/choix_suffixe.h"
#include "support/modales.h"
#include "support/dossier_exemple.h"
#include "support/limite_ecriture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace fs = std::filesystem;

namespace {

class NotesOuverture : public DossierExemple {
protected:
    void SetUp() override
    {
        DossierExemple::SetUp();
        FermerFichiers(ctx());
        installerDonnees();   // the texts of the messages
        enregistrerFenetresDossier();
        ChoixSuffixe::reglages.motDePasseDemande = true;
        ChoixSuffixe::reglages.bulvexDemarre = true;
        ChoixSuffixe::reglages.dossierExecutables = QString::fromStdString((m_racine->chemin() / "bin").string());
    }
    void TearDown() override
    {
        OublierAccrochesDossier();
        for (const char* nom : {"RegrouperNotes", "ChoixSuffixe", "ModifComptabilite", "Euros", "ChoixDossierFct"})
            RetirerProcedure(QString::fromLatin1(nom));
        ChoixSuffixe::reglages = {};
        DossierExemple::TearDown();
    }

    // The dossier dialog, shown as the dossier is left (its notes packed).
    std::unique_ptr<ChoixSuffixe> quitterLeDossier(bool plein)
    {
        auto fenetre = std::make_unique<ChoixSuffixe>(ctx());
        const LimiteEcriture disquePlein(4, plein);
        fenetre->show();
        QApplication::processEvents();
        QTest::qWait(100);
        return fenetre;
    }
    // "Ouvrir" on dossier EXE; true when the dossier opened.
    bool ouvrir(ChoixSuffixe& fenetre, bool plein)
    {
        fenetre.Suffixe->setText("EXE");
        const LimiteEcriture disquePlein(4, plein);
        QTest::mouseClick(fenetre.OK, Qt::LeftButton);
        return fenetre.result() == QDialog::Accepted;
    }
    // The note of customer CLI001 as the note window shows it; `ajout`, when
    // not empty, typed at its end before it is closed (which saves it).
    QString noteClient(const QString& ajout = {})
    {
        Note_Client note(ctx());
        note.setLeCodeClient("CLI001");
        note.show();
        const QString texte = note.Text_Note->toPlainText();
        if (!ajout.isEmpty()) {
            note.Text_Note->moveCursor(QTextCursor::End);
            note.Text_Note->insertPlainText(ajout);
        }
        note.Cmd_OK->click();
        return texte;
    }

    fs::path archive() { return CheminArchiveNotes(ctx().CheminDossier, "EXE"); }
};

} // namespace

// The notes cannot be unpacked (the disk is full): the dossier stays closed
// and the user is told, naming the archive and the cause, rather than open
// with its notes out of sight. Once there is room, the dossier opens with its
// note, which the user completes; left and opened again, the note holds both
// the archived text and the new one.
TEST_F(NotesOuverture, DesNotesNonExtraitesGardentLeDossierFermeEtLeTexteArchive)
{
    ecrireTexteBrut(archive(), "<file>EXE - CLI001.txt\r\nTEXTE ANCIEN IMPORTANT\r\n");
    FermeBoites boites;
    {
        const auto fenetre = quitterLeDossier(false);
        EXPECT_FALSE(ouvrir(*fenetre, true));
        EXPECT_EQ(boites.textes.size(), 1);
        const QString boite = boites.textes.value(0);
        EXPECT_TRUE(boite.contains("n'ont pas pu être extraites")) << boite.toStdString();
        EXPECT_TRUE(boite.contains("NOTES_61.EXE")) << boite.toStdString();
        EXPECT_TRUE(boite.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << boite.toStdString();
        EXPECT_EQ(lireTexteBrut(archive()), "<file>EXE - CLI001.txt\r\nTEXTE ANCIEN IMPORTANT\r\n");
        // Told, the user makes room and opens it again.
        if (fenetre->result() != QDialog::Accepted) {
            ASSERT_TRUE(ouvrir(*fenetre, false));
        }
    }
    EXPECT_EQ(noteClient("nouvelle note").toStdString(), "TEXTE ANCIEN IMPORTANT\n");

    const auto fenetre = quitterLeDossier(false);
    EXPECT_FALSE(fs::exists(CheminNoteClient(ctx(), "CLI001")));
    ASSERT_TRUE(ouvrir(*fenetre, false));
    EXPECT_EQ(noteClient().toStdString(), "TEXTE ANCIEN IMPORTANT\nnouvelle note\n");
    EXPECT_EQ(boites.textes.size(), 1);
}

// The notes cannot be packed as the dossier is left: the user is told,
// naming the archive and the cause, the dossier dialog goes on, and each
// note stays in its file; the next opening finds them all.
TEST_F(NotesOuverture, DesNotesNonRegroupeesLeSontAuProchainDepart)
{
    ecrireTexteBrut(archive(), "<file>EXE - CLI002.txt\r\nautre client\r\n");
    FermeBoites boites;
    {
        const auto fenetre = quitterLeDossier(false);
        ASSERT_TRUE(ouvrir(*fenetre, false));
    }
    noteClient("nouvelle note");
    const fs::path note = CheminNoteClient(ctx(), "CLI001");
    ASSERT_TRUE(fs::exists(note));

    {
        const auto fenetre = quitterLeDossier(true);
        ASSERT_EQ(boites.textes.size(), 1);
        EXPECT_TRUE(boites.textes[0].contains("n'ont pas pu être regroupées")) << boites.textes[0].toStdString();
        EXPECT_TRUE(boites.textes[0].contains("NOTES_61.EXE")) << boites.textes[0].toStdString();
        EXPECT_TRUE(fenetre->isVisible());
        EXPECT_TRUE(fs::exists(note));
        ASSERT_TRUE(ouvrir(*fenetre, false));
    }
    const QString texte = noteClient();
    EXPECT_TRUE(texte.endsWith("nouvelle note\n")) << texte.toStdString();
    EXPECT_EQ(lireTexteBrut(ctx().CheminDossier / "EXE - CLI002.txt"), "autre client\r\n");
    EXPECT_EQ(boites.textes.size(), 1);
}

// A note whose name can never be a file here (too long for one) no longer
// keeps its dossier closed: the dossier opens with its other notes, the user
// is told, naming the archive kept and the note, and its text stays in the
// dossier folder after the dossier is left and opened again.
TEST_F(NotesOuverture, UneNoteQuiNePeutEtreUnFichierNeFermePasLeDossier)
{
    const std::string longue = "<file>EXE - " + std::string(300, 'n') + ".txt\r\ntexte au nom trop long\r\n";
    const std::string archivee = longue + "<file>EXE - CLI001.txt\r\nTEXTE ANCIEN IMPORTANT\r\n";
    ecrireTexteBrut(archive(), archivee);
    const fs::path conservee = archive().string() + kFinArchiveConservee;
    FermeBoites boites;
    {
        const auto fenetre = quitterLeDossier(false);
        ASSERT_TRUE(ouvrir(*fenetre, false));
    }
    ASSERT_EQ(boites.textes.size(), 1);
    const QString boite = boites.textes.value(0);
    EXPECT_TRUE(boite.contains("NOTES_61.EXE.conserve")) << boite.toStdString();
    EXPECT_TRUE(boite.contains("nom trop long")) << boite.toStdString();
    EXPECT_EQ(noteClient().toStdString(), "TEXTE ANCIEN IMPORTANT\n");

    const auto fenetre = quitterLeDossier(false);
    EXPECT_EQ(lireTexteBrut(conservee), archivee);
    ASSERT_TRUE(ouvrir(*fenetre, false));
    EXPECT_EQ(boites.textes.size(), 1);
    EXPECT_EQ(lireTexteBrut(conservee), archivee);
}
