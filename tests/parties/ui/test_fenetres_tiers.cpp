// Window tests of the customer, member and donor windows.
#include "support/dossier_tiers.h"
#include "support/numeros_codes.h"
#include "support/captures.h"
#include "support/modales.h"
#include "support/ouvreur_bureau.h"
#include "support/panne_lecture.h"

#include "common/dates.h"
#include "common/texte.h"
#include "parties/clients.h"
#include "parties/listes_reference.h"
#include "parties/notes_client.h"
#include "parties/ui/fiche_tiers.h"
#include "parties/ui/gestion_listes.h"
#include "parties/ui/note_client.h"
#include "parties/ui/recherche_client.h"
#include "platform/grille.h"
#include "storage/enr_don_cotisation.h"
#include "storage/registre.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>

namespace fs = std::filesystem;

namespace {

void capturer(QWidget& w, const char* nom)
{
    w.grab().save(DossierCaptures() + QLatin1Char('/') + QString::fromLatin1(nom) + QStringLiteral(".png"));
}

// Runs `action` on the first modal window or pop-up menu that opens.
void quandModale(std::function<bool()> action)
{
    auto essai = std::make_shared<std::function<void()>>();
    *essai = [action, essai] {
        if (!action()) QTimer::singleShot(20, *essai);
    };
    QTimer::singleShot(20, *essai);
}

void taper(QWidget* w, const QString& texte)
{
    w->setFocus();
    QTest::keyClicks(w, texte);
}

} // namespace

class FenetresTiers : public DossierTiers {
protected:
    void SetUp() override
    {
        DossierTiers::SetUp();
        ctx().DateDuJour = "14/12/26";
    }
};

TEST_F(FenetresTiers, UnClientCreeAuClavierSeRetrouveEtSesNotesSOuvrentDuMenu)
{
    FicheTiers fiche(ctx(), FenetreTiers::Clients);
    fiche.show();
    QApplication::processEvents();
    EXPECT_EQ(ctx().SaisieEnCours, 0);
    EXPECT_FALSE(fiche.Cmd_Valider->isEnabled());

    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
    QApplication::sendEvent(fiche.CodeClient->lineEdit(), &plus);   // "+": a new customer
    ASSERT_TRUE(fiche.enSaisie());
    EXPECT_EQ(ctx().SaisieEnCours, 100);
    EXPECT_EQ(QApplication::focusWidget(), fiche.CodeNouveauClient);
    QTest::keyClicks(fiche.CodeNouveauClient, "dup01x");
    EXPECT_EQ(fiche.CodeNouveauClient->text(), "DUP01X");
    taper(fiche.NomClient, "dupont helene");
    taper(fiche.Adresse3, "75012 paris");
    taper(fiche.Autres[0], "h.dupont@exemple.fr");
    capturer(fiche, "gestion_clients");
    QTest::keyClick(fiche.Autres[0], Qt::Key_Return);   // "&Valider"
    EXPECT_FALSE(fiche.enSaisie());
    EXPECT_EQ(ctx().SaisieEnCours, 0);
    ASSERT_EQ(NumeroClientLu(ctx(), "DUP01X"), 1);
    Enr_Client c;
    ASSERT_FALSE(LireClient(ctx(), 1, c));
    EXPECT_EQ(droiteSansBlancs(c.Nom), "DUPONT HELENE");
    EXPECT_EQ(droiteSansBlancs(c.Adresse3Livraison), "75012 PARIS");
    EXPECT_EQ(c.CompteG, ctx().DossierCommercialCourant.CompteClients);
    EXPECT_EQ(fiche.CodeClient->findText("DUP01X"), fiche.CodeClient->count() - 1);

    RechercheClient recherche(ctx(), 1);
    recherche.resize(900, 600);
    recherche.show();
    QApplication::processEvents();
    recherche.c.Extrait->setText(QStringLiteral("HÉLÈNE PARIS"));   // accents folded
    recherche.c.Extrait->setFocus();
    QTest::keyClick(recherche.c.Extrait, Qt::Key_Return);
    ASSERT_EQ(recherche.c.ListeClients->NombreLignes(), 1);
    EXPECT_EQ(recherche.c.ListeClients->Texte(1, 1), "DUP01X");
    recherche.SSTab1->setCurrentIndex(0);
    recherche.c.ListeClients->SelectionnerLigne(1);
    EXPECT_EQ(recherche.details->AutresInfos[0]->text(), "h.dupont@exemple.fr");
    {
        // The e-mail address that no mail program opens is said, naming it
        // ("refuser" is no slot: the desktop reports a failure).
        OuvreurBureau bureau;
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &bureau, "refuser");
        FermeBoites boites;
        QTest::mouseClick(recherche.details->AutresInfos[0], Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        ASSERT_EQ(boites.textes.size(), 1) << "l'échec de la messagerie n'est pas dit";
        EXPECT_TRUE(boites.textes[0].contains("h.dupont@exemple.fr")) << boites.textes[0].toStdString();
    }

    // The pop-up item "<N>" opens the notes; the note typed is saved.
    quandModale([] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return false;
        for (QAction* a : menu->actions())
            if (a->data().toString() == "<N>") {
                EXPECT_TRUE(a->isEnabled());
                a->trigger();
            }
        menu->close();
        quandModale([] {
            auto* note = qobject_cast<Note_Client*>(QApplication::activeModalWidget());
            if (!note) return false;
            EXPECT_EQ(note->windowTitle(), "Notes sur le membre, donateur ou client de code DUP01X");
            note->Text_Note->setPlainText("Appeler en janvier");
            capturer(*note, "note_client");
            note->Cmd_OK->click();
            return true;
        });
        return true;
    });
    emit recherche.c.ListeClients->boutonSouris(Qt::RightButton, 1, 1, QPoint(20, 40));   // right click on the row
    QApplication::processEvents();
    EXPECT_EQ(lireTexteBrut(CheminNoteClient(ctx(), "DUP01X")), "Appeler en janvier\r\n");
    recherche.SSTab1->setCurrentIndex(2);
    recherche.SSTab1->setCurrentIndex(0);
    EXPECT_TRUE(recherche.Lbl_Notes->isVisibleTo(&recherche));
    capturer(recherche, "recherche_client");
}

TEST_F(FenetresTiers, UnMembreHorsListesOuvertParSonCodeCocheLaCaseEtEstChoisi)
{
    ajouterClient("A#1", "MARTIN", "LYON", true);
    ajouterClient("A11", "DURAND", "LYON");
    ctx().CommandeFeuille = "A#1";
    RechercheClient recherche(ctx(), 2);
    recherche.show();
    recherche.activer();
    EXPECT_TRUE(recherche.c.Check_ClientHorsListes->isChecked());
    const int r = recherche.c.ListeClients->LigneSelectionnee();
    ASSERT_GE(r, 1);
    EXPECT_EQ(recherche.c.ListeClients->Texte(1, r), "A#1");
    EXPECT_EQ(recherche.c.ListeClients->NombreLignes(), 1);   // matched as a code, not as "A" + digit + "1"
    EXPECT_EQ(recherche.c.ListeClients->CouleurFond(1, r), QColor(255, 192, 192));
    EXPECT_EQ(recherche.SSTab1->currentIndex(), 2);   // no donation: the sales tab
    EXPECT_TRUE(ctx().CommandeFeuille.empty());
}

// A fee whose period ended before the current date and time is shown as
// expired: one ending today has ended, one ending tomorrow has not.
TEST_F(FenetresTiers, UneCotisationQuiFinitAujourdhuiEstEchue)
{
    const int16_t membre = ajouterClient("M01", "MARTIN", "LYON");
    const double aujourdhui = DateCourteVersSerie(DateAujourdhui());
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_DonsCotisations));
    for (int16_t n = 1; n <= 2; ++n) {
        Enr_DonCotisation d;
        d.Client = membre;
        d.CodeClient = "M01";
        d.Libelle = "Cotisation";
        d.Date = "01/01/05";
        d.Montant = 40.0;
        d.Regle = 40.0;
        d.PeriodeDebut = aujourdhui - 365;
        d.PeriodeFin = aujourdhui + (n - 1);   // number 1 ends today, number 2 tomorrow
        ASSERT_FALSE(ctx().fichier(Fic_DonsCotisations).ecrire(n, d));
    }
    FermerFichier(ctx(), Fic_DonsCotisations);

    ctx().CommandeFeuille = "M01";
    RechercheClient recherche(ctx(), 2);
    recherche.show();
    recherche.activer();
    ASSERT_EQ(recherche.SSTab1->currentIndex(), 1);
    Grille& dons = *recherche.ListeDons;
    ASSERT_EQ(dons.NombreLignes(), 2);   // newest first
    EXPECT_EQ(dons.Texte(1, 2), "1");
    EXPECT_EQ(dons.CouleurFond(1, 2), QColor(255, 224, 224));
    EXPECT_EQ(dons.CouleurTexte(9, 2), QColor(255, 0, 0));
    EXPECT_EQ(dons.Texte(1, 1), "2");
    EXPECT_FALSE(dons.CouleurFond(1, 1).has_value() && dons.CouleurFond(1, 1) == QColor(255, 224, 224));
    EXPECT_NE(dons.CouleurTexte(9, 1), std::optional<QColor>(QColor(255, 0, 0)));
}

TEST_F(FenetresTiers, LeSelecteurRendLeCodeChoisiOuRienAvecFermer)
{
    ajouterClient("ZZ1", "ZOLA", "PARIS");
    {
        quandModale([] {
            auto* p = qobject_cast<RechercheClientSaisie*>(QApplication::activeModalWidget());
            if (!p) return false;
            EXPECT_TRUE(p->c.Check_ClientHorsListes->isChecked());
            p->rechercher();
            p->c.ListeClients->SelectionnerLigne(1);
            capturer(*p, "recherche_client_saisie");
            p->c.Quitter->click();
            return true;
        });
        EXPECT_EQ(ChoisirClient(ctx(), nullptr, true), "");
        EXPECT_EQ(ctx().CodeChoisi, "");
    }
    quandModale([] {
        auto* p = qobject_cast<RechercheClientSaisie*>(QApplication::activeModalWidget());
        if (!p) return false;
        EXPECT_FALSE(p->c.Check_ClientHorsListes->isChecked());
        EXPECT_EQ(p->c.ListeClients->NombreLignes(), 0);
        p->c.Extrait->setText("zola");
        p->rechercher();
        p->c.ListeClients->SelectionnerLigne(1);
        QTest::keyClick(p->c.ListeClients, Qt::Key_Return);
        return true;
    });
    EXPECT_EQ(ChoisirClient(ctx(), nullptr, false), "ZZ1");
}

TEST_F(FenetresTiers, LaFenetreDesMembresProposeSesTypesEtSaDateDeNaissance)
{
    ajouterClient("M1", "LEROY", "NANTES");
    FicheTiers fiche(ctx(), FenetreTiers::Donateurs);
    fiche.show();
    QApplication::processEvents();
    EXPECT_EQ(fiche.windowTitle(), "Gestion des membres et donateurs - Dossier EXE");
    EXPECT_EQ(fiche.LeTypeClient->count(), 2);
    EXPECT_EQ(fiche.LeTypeClient->currentText(), "MEMBRE EXE");
    ctx().CommandeFeuille = "M1";
    fiche.activer();   // shows it and starts modifying it
    ASSERT_TRUE(fiche.enSaisie());
    EXPECT_FALSE(fiche.CodeNouveauClient->isEnabled());
    fiche.Txt_DateDeNaissance->setText("1/2/1980");
    fiche.LeTypeClient->setEditText("BIENFAITEUR");
    capturer(fiche, "gestion_donateurs");
    fiche.Cmd_Valider->click();
    EXPECT_FALSE(fiche.enSaisie());
    Enr_Client c;
    ASSERT_FALSE(LireClient(ctx(), 1, c));
    EXPECT_EQ(c.DateNaissance, 29252.0);
    fiche.CodeClient->setEditText("M1");
    EXPECT_EQ(fiche.Txt_DateDeNaissance->text(), "01/02/1980");
    fiche.close();
    std::vector<std::string> types;
    ASSERT_FALSE(LireListe(ctx(), Fic_TypesClients, types));
    EXPECT_EQ(types, (std::vector<std::string>{"MEMBRE EXE", "DONATEUR EXE", "BIENFAITEUR"}));
}

TEST_F(FenetresTiers, LEditeurDeListesAjouteEtSupprimeAuClavier)
{
    {
        GestionListes listes(ctx());
        listes.show();
        QApplication::processEvents();
        EXPECT_EQ(ctx().SaisieEnCours, 100);
        listes.Combo1->setCurrentIndex(2);   // donation labels, typed as they come
        QTest::keyClick(listes.ListeLibelle, Qt::Key_Insert);
        ASSERT_TRUE(listes.editionOuverte());
        QTest::keyClicks(listes.Libelle, "don en nature");
        QTest::keyClick(listes.Libelle, Qt::Key_Return);
        QTest::keyClick(listes.ListeLibelle, Qt::Key_Insert);
        QTest::keyClick(listes.Libelle, Qt::Key_Escape);   // an added row abandoned goes
        EXPECT_EQ(listes.ListeLibelle->NombreLignes(), 1);
        capturer(listes, "gestion_listes");
        listes.Combo1->setCurrentIndex(1);   // qualities, in capitals
        QTest::keyClick(listes.ListeLibelle, Qt::Key_Insert);
        QTest::keyClicks(listes.Libelle, "tresorier");
        EXPECT_EQ(listes.Libelle->text(), "TRESORIER");
        QTest::keyClick(listes.Libelle, Qt::Key_Return);
        listes.close();
    }
    EXPECT_EQ(ctx().SaisieEnCours, 0);
    EXPECT_EQ(lireTexteBrut(CheminFichier(ctx(), Fic_LibellesDons)), "Don en nature\r\n");
    EXPECT_EQ(lireTexteBrut(CheminFichier(ctx(), Fic_Qualites)), "TRESORIER\r\n");
}

// A note whose file, or only the catalogue of the text it proposes, could not
// be read is said, naming the file, and shown read-only: no close (OK,
// Escape, the close box) deletes or rewrites the note's file.
TEST_F(FenetresTiers, UneNoteIllisibleNEstNiEcriteNiEffacee)
{
    const fs::path fichier = CheminNoteClient(ctx(), "DUP01");
    const std::string octets = "Rappeler en mars\r\n";
    ecrireTexteBrut(fichier, octets);
    const std::string illisibles[] = {fichier.filename().string(), "Messages.HP2"};
    const std::function<void(Note_Client&)> fermetures[] = {
        [](Note_Client& n) { n.Cmd_OK->click(); },
        [](Note_Client& n) { QTest::keyClick(n.Text_Note, Qt::Key_Escape); },
        [](Note_Client& n) { n.close(); },
    };
    for (const std::string& illisible : illisibles)
        for (std::size_t f = 0; f < std::size(fermetures); ++f) {
            SCOPED_TRACE(illisible + ", fermeture " + std::to_string(f));
            Note_Client note(ctx());
            note.show();
            ASSERT_TRUE(UnSeulAvisNommant(
                BoitesSousPanneLecture(illisible, [&] { note.setLeCodeClient(QStringLiteral("DUP01")); }), illisible));
            EXPECT_TRUE(note.Text_Note->isReadOnly());
            QTest::keyClicks(note.Text_Note, "x");
            fermetures[f](note);
            EXPECT_FALSE(note.isVisible());
            EXPECT_EQ(lireTexteBrut(fichier), octets);
        }
}

// The record window with the index of the codes refused: the code typed is
// said unreadable, naming the index, and nothing is offered to modify. While
// a member is being changed, its notes do not open as a new record's (the
// next Ajouter deletes those): the failure is said and no note opens.
TEST_F(FenetresTiers, UnIndexIllisibleNeDonneNiFicheNiNotesDUnAutre)
{
    ajouterClient("DUP01", "DUPONT", "PARIS");
    const std::string index = CheminFichier(ctx(), Fic_CodesClients).filename().string();
    const std::string clients = lireTexteBrut(CheminFichier(ctx(), Fic_Clients));
    FicheTiers fiche(ctx(), FenetreTiers::Donateurs);
    fiche.show();
    QApplication::processEvents();
    EXPECT_TRUE(UnSeulAvisNommant(
        BoitesSousPanneLecture(index, [&] { fiche.CodeClient->setEditText(QStringLiteral("DUP01")); }), index));
    EXPECT_FALSE(fiche.Cmd_Modifier->isEnabled());
    EXPECT_TRUE(fiche.NomClient->text().isEmpty());

    fiche.CodeClient->setEditText(QString());
    fiche.CodeClient->setEditText(QStringLiteral("DUP01"));
    ASSERT_TRUE(fiche.Cmd_Modifier->isEnabled());
    fiche.Cmd_Modifier->click();
    ASSERT_TRUE(fiche.enSaisie());
    EXPECT_TRUE(UnSeulAvisNommant(BoitesSousPanneLecture(index, [&] { fiche.Cmd_Notes->click(); }), index));
    EXPECT_FALSE(fs::exists(CheminNoteClient(ctx(), kCodeNoteNouveau)));
    fiche.Cmd_Abandonner->click();
    EXPECT_FALSE(fiche.enSaisie());
    EXPECT_EQ(lireTexteBrut(CheminFichier(ctx(), Fic_Clients)), clients);
}

// The search window, with the index of the codes refused as a row is
// chosen: the failure is said, naming it, and the details show no one rather
// than the row chosen before.
TEST_F(FenetresTiers, LaRechercheDitUnIndexIllisibleEtNeMontrePersonne)
{
    ajouterClient("AA1", "ALPHA", "PARIS");
    ajouterClient("BB2", "BETA", "LYON");
    RechercheClient recherche(ctx(), 1);
    recherche.show();
    recherche.SSTab1->setCurrentIndex(0);
    recherche.c.Rechercher->click();
    ASSERT_EQ(recherche.c.ListeClients->NombreLignes(), 2);
    recherche.c.ListeClients->SelectionnerLigne(1);
    ASSERT_EQ(recherche.details->NomClient->text().trimmed(), QStringLiteral("ALPHA"));
    const std::string index = CheminFichier(ctx(), Fic_CodesClients).filename().string();
    EXPECT_TRUE(UnSeulAvisNommant(
        BoitesSousPanneLecture(index, [&] { recherche.c.ListeClients->SelectionnerLigne(2); }), index));
    EXPECT_TRUE(recherche.details->NomClient->text().isEmpty());
}

// A reference list that could not be read is said, naming its file, and shown
// empty with nothing to edit: an item added would have replaced the file's
// items. Chosen again, once it reads, it is the file's and editable.
TEST_F(FenetresTiers, UneListeIllisibleNEstPasRemplaceeParLEditeur)
{
    const fs::path fichier = CheminFichier(ctx(), Fic_Qualites);
    const std::string octets = "PRESIDENT\r\nTRESORIER\r\nSECRETAIRE\r\n";
    ecrireTexteBrut(fichier, octets);
    {
        GestionListes listes(ctx());
        listes.show();
        QApplication::processEvents();
        const std::string nom = fichier.filename().string();
        ASSERT_TRUE(UnSeulAvisNommant(BoitesSousPanneLecture(nom, [&] { listes.Combo1->setCurrentIndex(1); }), nom));
        EXPECT_EQ(listes.ListeLibelle->NombreLignes(), 0);
        EXPECT_FALSE(listes.Ajouter->isEnabled());
        QTest::keyClick(listes.ListeLibelle, Qt::Key_Insert);
        listes.AjouterLigne();
        EXPECT_FALSE(listes.editionOuverte());
        if (listes.editionOuverte()) {
            QTest::keyClicks(listes.Libelle, "membre");
            QTest::keyClick(listes.Libelle, Qt::Key_Return);
        }
        EXPECT_EQ(lireTexteBrut(fichier), octets);

        listes.Combo1->setCurrentIndex(0);
        listes.Combo1->setCurrentIndex(1);
        EXPECT_EQ(listes.ListeLibelle->NombreLignes(), 3);
        EXPECT_TRUE(listes.Ajouter->isEnabled());
        listes.Quitter->click();
        EXPECT_FALSE(listes.isVisible());
    }
    EXPECT_EQ(lireTexteBrut(fichier), octets);
}

// The customer types that a record window could not read are said, naming
// the file; the default types it offers instead are not added to the file
// at its closing as if its user had typed them.
TEST_F(FenetresTiers, LesTypesParDefautNeSAjoutentPasAUneListeIllisible)
{
    const fs::path fichier = CheminFichier(ctx(), Fic_TypesClients);
    const std::string octets = "BIENFAITEUR EXE\r\n";
    ecrireTexteBrut(fichier, octets);
    std::unique_ptr<FicheTiers> fiche;
    const std::string nom = fichier.filename().string();
    ASSERT_TRUE(UnSeulAvisNommant(
        BoitesSousPanneLecture(nom, [&] { fiche = std::make_unique<FicheTiers>(ctx(), FenetreTiers::Donateurs); }), nom));
    fiche->show();
    QApplication::processEvents();
    fiche->Cmd_Quitter->click();
    EXPECT_FALSE(fiche->isVisible());
    EXPECT_EQ(lireTexteBrut(fichier), octets);
}
