// Window test of the import of third parties: a file through a stub of the
// open dialog, one mapping changed by hand, the preview rebuilt, all rows
// imported; and the file dialog offered once per activation.
#include "support/dossier_tiers.h"
#include "support/numeros_codes.h"
#include "support/captures.h"

#include "common/texte.h"
#include "parties/clients.h"
#include "parties/ui/frm_import_tiers.h"
#include "platform/frm_message.h"
#include "platform/grille.h"
#include "storage/registre.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <fstream>

namespace {

// Closes each modal box as it opens and keeps its text.
class FermeBoites {
public:
    FermeBoites()
    {
        QObject::connect(&m_minuterie, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) return;
            if (auto* m = qobject_cast<FrmMessage*>(w)) textes << m->titre() + "|" + m->message();
            else if (auto* b = qobject_cast<QMessageBox*>(w)) textes << b->windowTitle() + "|" + b->text();
            w->close();
        });
        m_minuterie.start(10);
    }
    QStringList textes;

private:
    QTimer m_minuterie;
};

void attendre(int ms = 150)
{
    QTest::qWait(ms);
    QApplication::processEvents();
}

} // namespace

class FenetreImportTiers : public DossierTiers {
protected:
    void SetUp() override
    {
        DossierTiers::SetUp();
        // The example catalogue lacks the import's texts.
        std::ofstream(m_programme / "Messages.HP2", std::ios::binary | std::ios::app)
            << "161=Code existant :<vbCrLf><Parametre1>\r\n162=<Parametre1> fiche(s) import\xE9""e(s).\r\n";
        m_fichier = (m_home / "adherents.csv").string();
        std::ofstream(m_fichier, std::ios::binary)
            << "Prénom;Nom;Adresse;Ville;Qualité\r\n"
               "Jean;Dupont;\"Bât. A; 2e étage\";Paris;trésorier\r\n"
               "Anne;Martin;2 rue Haute;Lyon;\r\n"
               "Luc;Petit;;Nantes;secrétaire\r\n";
    }
    void TearDown() override
    {
        Frm_Import_Tiers::DefinirChoixFichier({});
        DossierTiers::TearDown();
    }
    std::string m_fichier;
};

TEST_F(FenetreImportTiers, UnFichierEstLuAssocieCorrigeAlaMainPuisImporte)
{
    ajouterClient("PETNAL", "DEJA");   // the code Petit Luc gets
    int appels = 0;
    Frm_Import_Tiers::DefinirChoixFichier([&](QWidget*, const QString& dossier) {
        ++appels;
        EXPECT_FALSE(dossier.isEmpty());
        return QString::fromStdString(m_fichier);
    });
    FermeBoites boites;
    Frm_Import_Tiers f(ctx());
    f.resize(PixelsDeTwips(14000), PixelsDeTwips(6500));
    f.show();
    attendre();
    EXPECT_EQ(appels, 1);
    const qsizetype avant = boites.textes.size();   // the hint after the choice

    // The first name is not taken for the name; the quality is not matched.
    EXPECT_EQ(f.TList_champs->Texte(2, 3), "Nom");
    EXPECT_EQ(f.TList_champs->Texte(2, 4), "Prénom");
    EXPECT_EQ(f.TList_champs->Texte(2, 8), "Ville");
    EXPECT_EQ(f.TList_champs->Texte(2, 14), Frm_Import_Tiers::texteNonDefini());
    ASSERT_EQ(f.TList1->NombreLignes(), 3);
    EXPECT_EQ(f.TList1->Texte(1, 1), "DUPPAJ");
    EXPECT_EQ(f.TList1->Texte(3, 1), "DUPONT JEAN");
    EXPECT_EQ(f.TList1->Texte(4, 1), "Bât. A; 2e étage");
    EXPECT_TRUE(f.Cmd_Importer->isEnabled());

    // The quality column chosen by hand: importing waits for a new preview.
    f.TList_champs->SelectionnerLigne(14);
    emit f.TList_champs->doubleClicLigne(14);
    ASSERT_TRUE(f.Combo1->isVisible());
    EXPECT_FALSE(f.Cmd_Importer->isEnabled());
    EXPECT_EQ(f.Combo1->count(), 6);
    f.Combo1->setCurrentIndex(5);
    emit f.Combo1->activated(5);
    EXPECT_EQ(f.TList_champs->Texte(2, 14), "Qualité");
    EXPECT_EQ(f.TList_champs->Texte(3, 14), "5");
    f.Cmd_MAJ_Liste->click();
    EXPECT_FALSE(f.Combo1->isVisible());
    EXPECT_TRUE(f.Cmd_Importer->isEnabled());
    EXPECT_EQ(f.TList1->Texte(12, 1), "trésorier");

    f.Cmd_ToutSelectionner->click();
    EXPECT_EQ(f.TList1->LignesSelectionnees().size(), 3u);
    f.grab().save(CheminCapture(QStringLiteral("frm_import_tiers.png")));
    f.Cmd_Importer->click();
    attendre();
    ASSERT_EQ(boites.textes.size(), avant + 2);
    EXPECT_TRUE(boites.textes[avant].contains("PETIT LUC")) << boites.textes[avant].toStdString();
    EXPECT_TRUE(boites.textes[avant + 1].contains("2 fiche(s)")) << boites.textes[avant + 1].toStdString();
    // The refused row stays selected.
    EXPECT_EQ(f.TList1->LignesSelectionnees(), (std::vector<int>{3}));
    ASSERT_EQ(NumeroClientLu(ctx(), "DUPPAJ"), 2);
    Enr_Client c;
    ASSERT_FALSE(LireClient(ctx(), 2, c));
    EXPECT_EQ(droiteSansBlancs(c.Qualite), "TRÉSORIER");
    EXPECT_EQ(droiteSansBlancs(c.Adresse1), "Bât. A; 2e étage");
    EXPECT_EQ(NumeroClientLu(ctx(), "MARLYA"), 3);
    EXPECT_EQ(appels, 1);
}

TEST_F(FenetreImportTiers, LeDialogueEstOffertUneFoisParActivationTantQueLApercuEstVide)
{
    int appels = 0;
    QString reponse;   // cancelled first
    Frm_Import_Tiers::DefinirChoixFichier([&](QWidget*, const QString&) {
        ++appels;
        return reponse;
    });
    FermeBoites boites;
    QMdiArea zone;
    zone.resize(1200, 800);
    auto* f = new Frm_Import_Tiers(ctx());
    QMdiSubWindow* cadre = zone.addSubWindow(f);
    auto* autre = zone.addSubWindow(new QWidget);
    zone.show();
    cadre->show();
    zone.setActiveSubWindow(cadre);
    attendre();
    // The message after the dialog gives the window back its activation:
    // the dialog does not come again.
    EXPECT_EQ(appels, 1);
    EXPECT_EQ(f->TList1->NombreLignes(), 0);
    EXPECT_FALSE(f->Cmd_MAJ_Liste->isEnabled());

    // Back from another window with an empty preview: offered again.
    autre->show();
    zone.setActiveSubWindow(autre);
    attendre();
    reponse = QString::fromStdString(m_fichier);
    zone.setActiveSubWindow(cadre);
    attendre();
    EXPECT_EQ(appels, 2);
    EXPECT_EQ(f->TList1->NombreLignes(), 3);
    zone.setActiveSubWindow(autre);
    attendre();
    zone.setActiveSubWindow(cadre);
    attendre();
    EXPECT_EQ(appels, 2);
}

// A file of code page 1252 says so in the caption; the lines that a quote
// left open over six lines swallows are refused and named, none shown nor
// imported with every row selected; blank lines pass unseen.
TEST_F(FenetreImportTiers, UnFichierEn1252EtUneLigneRefuseeSontSignales)
{
    std::ofstream(m_programme / "Messages.HP2", std::ios::binary | std::ios::app)
        << "1145=Lignes refus\xE9""es dans <Parametre1> : <Parametre2>\r\n"
           "1146=Plus de <Parametre1> fiches : <Parametre2> lignes laiss\xE9""es\r\n";
    const std::string fichier = (m_home / "ancien.csv").string();
    std::ofstream(fichier, std::ios::binary) << "Nom;Ville\r\n"
                                                "Dupont;Paris\r\n"
                                                "\r\n"
                                                ";;\r\n"
                                                "\"Martin;Lyon\r\n"
                                                "Durand;N\xEEmes\r\n"
                                                "Petit;Brest\r\n"
                                                "Leroy;Caen\r\n"
                                                "Roux;Metz\r\n"
                                                "Blanc\";Nice\r\n"
                                                "Noir;Pau\r\n";
    Frm_Import_Tiers::DefinirChoixFichier([&](QWidget*, const QString&) { return QString::fromStdString(fichier); });
    QMdiArea zone;
    zone.resize(PixelsDeTwips(16000), PixelsDeTwips(7500));
    auto* f = new Frm_Import_Tiers(ctx());
    QMdiSubWindow* sous = zone.addSubWindow(f);
    FermeBoites boites;
    zone.show();
    sous->showMaximized();
    attendre();

    EXPECT_TRUE(f->windowTitle().contains("Windows-1252")) << f->windowTitle().toStdString();
    ASSERT_EQ(f->TList1->NombreLignes(), 2);
    EXPECT_EQ(f->TList1->Texte(3, 1), "DUPONT");
    EXPECT_EQ(f->TList1->Texte(3, 2), "NOIR");
    QStringList refus = boites.textes.filter("refusées");
    ASSERT_EQ(refus.size(), 1) << boites.textes.join(" / ").toStdString();
    EXPECT_TRUE(refus.front().contains("ancien.csv : 5, 6, 7, 8, 9, 10")) << refus.front().toStdString();
    EXPECT_TRUE(boites.textes.filter("laissées").isEmpty());
    const QPixmap image = zone.grab();
    EXPECT_TRUE(image.save(CheminCapture("ImportTiers1252.png")));

    // Every row selected: only the two records of the file are imported.
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Clients));
    const int16_t avant = ctx().NombreClients;
    FermerFichier(ctx(), Fic_Clients);
    f->Cmd_ToutSelectionner->click();
    f->Cmd_Importer->click();
    attendre();
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Clients));
    EXPECT_EQ(ctx().NombreClients, avant + 2);
    FermerFichier(ctx(), Fic_Clients);

    // The same file in UTF-8: the caption is the plain one.
    std::ofstream(fichier, std::ios::binary | std::ios::trunc) << "Nom;Ville\r\nDurand;N\xC3\xAEmes\r\n";
    f->Cmd_MAJ_Liste->click();
    attendre();
    EXPECT_EQ(f->windowTitle(), Frm_Import_Tiers::titre(false));
    ASSERT_EQ(f->TList1->NombreLignes(), 1);
    EXPECT_EQ(f->TList1->Texte(6, 1), "NÎMES");
}
