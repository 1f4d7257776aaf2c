// The main road walked as a user: start on an empty program folder, create a
// dossier, choose its fiscal year, key a balanced entry in the entry window,
// validate it, quit; then the entry, its date index and its balances on disk.
#include "ledger/soldes.h"
#include "common/texte.h"
#include "ledger/ui/gestion_libelle_standard.h"
#include "ledger/ui/saisie_ecritures.h"
#include "shell/ui/application.h"
#include "shell/ui/les_menus.h"
#include "storage/enr_ecriture.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"
#include "storage/ui/choix_suffixe.h"
#include "support/captures.h"
#include "support/dossier_temporaire.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Keys go where a user's keyboard sends them, the focused widget; the events
// they post (selections on focus, proposals) run before the next key.
void taper(const QString& texte)
{
    QTest::keyClicks(QApplication::focusWidget(), texte);
    QApplication::processEvents();
}
void touche(Qt::Key k)
{
    QTest::keyClick(QApplication::focusWidget(), k);
    QApplication::processEvents();
}
// A click into a field of the line editor, its text selected.
void champ(QWidget* fenetre, const char* nom)
{
    auto* f = fenetre->findChild<QLineEdit*>(QString::fromLatin1(nom));
    ASSERT_NE(f, nullptr) << nom;
    ASSERT_TRUE(f->isVisible()) << nom;
    f->setFocus();
    f->selectAll();
}

// Answers the modal dialogs of the start-up and of the exit as a user would,
// and notes those it did not expect.
class Pilote {
public:
    Pilote()
    {
        QObject::connect(&m_minuterie, &QTimer::timeout, [this] { agir(); });
        m_minuterie.start(30);
    }
    QStringList inattendues;
    QStringList vues;
    // What the user does in the dossier dialog when it is not the default
    // (typing "abc" and "Ouvrir").
    std::function<void(ChoixSuffixe&)> dansChoixSuffixe;

private:
    void cliquer(QWidget* w, const char* bouton)
    {
        if (auto* b = w->findChild<QPushButton*>(QString::fromLatin1(bouton))) b->click();
    }
    void agir()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == m_dernier) return;
        m_dernier = w;
        const QString nom = w->objectName();
        vues << (nom.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : nom);
        QTimer::singleShot(0, w, [this, w, nom] {
            m_dernier = nullptr;
            if (nom == "FrmMessage") {
                w->close();
            } else if (auto* question = qobject_cast<QMessageBox*>(w)) {
                if (question->button(QMessageBox::Yes)) question->button(QMessageBox::Yes)->click();
                else question->close();
            } else if (nom == "ChoixSuffixe" && dansChoixSuffixe) {
                dansChoixSuffixe(*static_cast<ChoixSuffixe*>(w));
            } else if (nom == "ChoixSuffixe") {
                auto* d = static_cast<ChoixSuffixe*>(w);
                d->Suffixe->setFocus();
                QTest::keyClicks(d->Suffixe, "abc");
                d->OK->click();
            } else if (nom == "ModifComptabilite") {
                auto* n = w->findChild<QLineEdit*>("Nom");
                n->selectAll();
                QTest::keyClicks(n, "Les amis du jardin");
                cliquer(w, "OK");
            } else if (nom == "ChoixExercice" || nom == "FinExercice") {
                cliquer(w, "OK");
            } else {
                inattendues << QString::fromLatin1(w->metaObject()->className());
                w->close();
            }
        });
    }
    QTimer m_minuterie;
    QWidget* m_dernier = nullptr;
};

double slot(const fs::path& fichier, int maxSecteurs, int compte, int bloc, int k)
{
    FichierDonnees f;
    EXPECT_FALSE(f.ouvrir(fichier, 8));
    std::string octets;
    EXPECT_FALSE(f.lireOctets(AdresseSolde(maxSecteurs, compte, bloc, k), octets));
    double v = 0;
    std::memcpy(&v, octets.data(), 8);
    return v;
}

}  // namespace

// A program folder with its installed data and every window registered, the
// start's password and messaging program already behind it, on 14/12/26.
class ParcoursPrincipal : public DossierTemporaire {
protected:
    void SetUp() override
    {
        DossierTemporaire::SetUp();
        installerDonnees();
        enregistrerToutesLesFenetres();
        ChoixSuffixe::reglages.motDePasseDemande = false;
        ChoixSuffixe::reglages.bulvexDemarre = true;
        ctx().DateDuJour = "14/12/26";
    }
};

TEST_F(ParcoursPrincipal, CreerUnDossierSaisirUneEcritureEtQuitter)
{
    Contexte& c = ctx();

    Pilote pilote;
    auto principale = std::make_unique<LesMenus>(c);
    ASSERT_TRUE(principale->demarrer());
    EXPECT_TRUE(pilote.inattendues.isEmpty()) << pilote.inattendues.join(", ").toStdString();
    EXPECT_TRUE(pilote.vues.contains("ChoixSuffixe"));
    EXPECT_TRUE(pilote.vues.contains("ModifComptabilite"));
    EXPECT_TRUE(pilote.vues.contains("ChoixExercice"));
    ASSERT_EQ(c.SuffixeDossier, "ABC");
    ASSERT_EQ(c.NumeroExercice, 1);
    const std::string debut = c.ExerciceCourant.DateDebut;
    // The main window as it opens, the dashboard in front, for a person to look at.
    QApplication::processEvents();
    principale->grab().save(CheminCapture("parcours_demarrage.png"));

    // Ctrl+E opens the entry window.
    principale->activateWindow();
    QTest::keyClick(principale.get(), Qt::Key_E, Qt::ControlModifier);
    QApplication::processEvents();
    auto* saisie = principale->findChild<SaisieEcritures*>();
    ASSERT_NE(saisie, nullptr);
    saisie->findChild<QLineEdit*>("Numero")->setFocus();
    touche(Qt::Key_Return);   // "&Ajouter (+)"
    ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("LaDate"));
    EXPECT_TRUE(principale->indication().startsWith("F2 compte"));   // HP2 61 while an entry is added
    principale->grab().save(CheminCapture("parcours_saisie_barre_etat.png"));
    taper(QString::fromStdString("15/03/" + debut.substr(6, 2)));
    touche(Qt::Key_Tab);
    taper("bq");
    touche(Qt::Key_Tab);
    QApplication::processEvents();
    touche(Qt::Key_Tab);
    taper("Cotisations de mars");
    taper("+");
    taper("756");   // fees, credited
    champ(saisie, "Credit");
    taper("100");
    touche(Qt::Key_Return);   // closes the line editor
    touche(Qt::Key_Return);   // unbalanced: a new line
    taper("754");   // gifts, credited
    champ(saisie, "Credit");
    taper("50");
    touche(Qt::Key_Return);
    touche(Qt::Key_Return);
    taper("512");   // the bank: the balancing proposal debits it with 150
    EXPECT_EQ(saisie->findChild<QLineEdit*>("Debit")->text(), QStringLiteral("150,00"));
    touche(Qt::Key_Return);   // closes the editor: the entry balances
    touche(Qt::Key_Return);   // validates the entry
    QApplication::processEvents();
    EXPECT_EQ(c.SaisieEnCours, 0);
    EXPECT_EQ(c.NombreEcritures, 1);

    // Quitting closes the windows, packs the notes and rewrites the settings.
    principale->close();
    QApplication::processEvents();
    principale.reset();
    EXPECT_TRUE(pilote.inattendues.isEmpty()) << pilote.inattendues.join(", ").toStdString();

    const fs::path d = m_programme / "S-TVB.ABC";
    Enr_Ecriture e = lire<Enr_Ecriture>(lireTexteBrut(d / "ECR6-1.ABC"));
    EXPECT_EQ(e.Date.substr(0, 5), "15/03");
    EXPECT_EQ(e.Periode, 3);
    EXPECT_EQ(droiteSansBlancs(e.Piece), "BQ1");
    EXPECT_EQ(droiteSansBlancs(e.Libelle), "Cotisations de mars");
    EXPECT_EQ(e.PremiereLigne, 1);
    EXPECT_EQ(e.DerniereLigne, 3);
    const std::string lignes = lireTexteBrut(d / "LGN70-1.ABC");
    ASSERT_EQ(lignes.size(), 3u * 82u);
    const Enr_LigneEcriture cotisations = lire<Enr_LigneEcriture>(std::string_view(lignes).substr(0, 82));
    const Enr_LigneEcriture dons = lire<Enr_LigneEcriture>(std::string_view(lignes).substr(82, 82));
    const Enr_LigneEcriture banque = lire<Enr_LigneEcriture>(std::string_view(lignes).substr(164, 82));
    EXPECT_EQ(cotisations.Credit, 100.0);
    EXPECT_EQ(dons.Credit, 50.0);
    EXPECT_EQ(banque.Debit, 150.0);
    // The date index: entry 1 first, its offset from the year's start.
    const std::string index = lireTexteBrut(d / "S-TVBE1.ABC");
    ASSERT_GE(index.size(), 4u);
    EXPECT_EQ(index[0], 1);
    // The balance slots: the bank's debit and the services' credit of period 3, block 0.
    const int s = lire<Enr_IdentiteDossier>(lireTexteBrut(d / "S-TVB_NM.ABC")).MaxSecteurs;
    EXPECT_EQ(slot(d / "S-TVBG1.ABC", s, banque.CompteG, 0, SlotDebit(3)), 150.0);
    EXPECT_EQ(slot(d / "S-TVBG1.ABC", s, dons.CompteG, 0, SlotCredit(3)), 50.0);
    EXPECT_EQ(slot(d / "S-TVBG1.ABC", s, cotisations.CompteG, cotisations.Secteur, SlotCredit(3)), 100.0);
    // The settings file names the dossier.
    EXPECT_NE(lireTexteBrut(m_programme / "TARVO.INI").find("ABC"), std::string::npos);
}

// "Quitter" then "Oui" in the dossier dialog opened from the menu ends the
// program as closing the main window does (the notes packed, the settings
// written), with no year asked for and no box after it: with the dossier
// left as it was, and after the open dossier was deleted in the dialog.
class QuitterDepuisLeMenu : public ParcoursPrincipal {
protected:
    void quitter(bool supprimer);
};

void QuitterDepuisLeMenu::quitter(bool supprimer)
{
    Contexte& c = ctx();
    Pilote pilote;
    auto principale = std::make_unique<LesMenus>(c);
    ASSERT_TRUE(principale->demarrer());
    ASSERT_EQ(c.SuffixeDossier, "ABC");
    const fs::path dossier = m_programme / "S-TVB.ABC";
    {
        std::ofstream note(dossier / "Rappel.txt");
        note << "Appeler le trésorier";
    }
    fs::remove(m_programme / "TARVO.INI");

    pilote.vues.clear();
    pilote.dansChoixSuffixe = [supprimer](ChoixSuffixe& d) {
        if (supprimer) {
            d.Suffixe->setText("ABC");
            d.Supprimer->click();   // "Oui" to the question
        }
        d.Quitter->click();         // "Oui" to "Quitter TARVO GESTION"
    };
    principale->findChild<QAction*>("Changement_Dossier")->trigger();
    QApplication::processEvents();

    EXPECT_TRUE(principale->estTerminee()) << "le programme continue";
    EXPECT_EQ(principale->codeSortie(), 0);
    const QStringList attendues = supprimer ? QStringList{"ChoixSuffixe", "QMessageBox", "QMessageBox"}
                                            : QStringList{"ChoixSuffixe", "QMessageBox"};
    EXPECT_EQ(pilote.vues, attendues) << pilote.vues.join(", ").toStdString();
    EXPECT_TRUE(pilote.inattendues.isEmpty()) << pilote.inattendues.join(", ").toStdString();
    EXPECT_TRUE(fs::exists(m_programme / "TARVO.INI")) << "les paramètres ne sont pas écrits";
    if (supprimer)
        EXPECT_FALSE(fs::exists(dossier));
    else
        EXPECT_NE(lireTexteBrut(dossier / "NOTES_61.ABC").find("Appeler le trésorier"), std::string::npos);
}

TEST_F(QuitterDepuisLeMenu, LeDossierLaisseTelQuel) { quitter(false); }
TEST_F(QuitterDepuisLeMenu, ApresLaSuppressionDuDossierOuvert) { quitter(true); }

namespace {

// In the standard labels window of the open dossier, a row added and typed
// ("LOYERAUDIT"), neither validated nor abandoned.
void saisirLibelleSansLeValider(LesMenus& principale)
{
    principale.action("Libelle_Standard")->trigger();
    QApplication::processEvents();
    auto* libelles = qobject_cast<GestionLibelleStandard*>(principale.fenetreOuverte("GestionLibelleStandard"));
    ASSERT_NE(libelles, nullptr);
    libelles->findChild<QPushButton*>("Ajouter")->click();
    ASSERT_TRUE(libelles->editionOuverte());
    QTest::keyClicks(libelles->findChild<QLineEdit*>("Libelle"), "LOYERAUDIT");
    QApplication::processEvents();
    ASSERT_TRUE(libelles->editionOuverte());
}

std::string libellesDuDossier(const fs::path& programme, const std::string& suffixe)
{
    return lireTexteBrut(programme / ("S-TVB." + suffixe) / ("LIB_STD6." + suffixe));
}

}  // namespace

// The row typed in the standard labels window is the user's, validated or
// not: opening another dossier saves it into its own dossier's labels, as
// Enter would, before the dossier is left; the other dossier's labels stay
// its own, and no window of the dossier left stays open over the other.
TEST_F(ParcoursPrincipal, UnLibelleEnCoursVaDansSonDossierQuandUnAutreSOuvre)
{
    Contexte& c = ctx();
    Pilote pilote;
    auto principale = std::make_unique<LesMenus>(c);
    ASSERT_TRUE(principale->demarrer());
    ASSERT_EQ(c.SuffixeDossier, "ABC");
    saisirLibelleSansLeValider(*principale);
    if (HasFatalFailure()) return;
    QList<QPointer<QWidget>> fenetresDeABC;
    for (QMdiSubWindow* s : principale->zoneDocuments()->subWindowList()) fenetresDeABC << s->widget();
    ASSERT_GE(fenetresDeABC.size(), 2);   // the dashboard behind the labels

    pilote.dansChoixSuffixe = [](ChoixSuffixe& d) {
        d.Suffixe->setText("DEF");   // a new dossier, its identity given in the dialog that follows
        d.OK->click();
    };
    principale->action("Changement_Dossier")->trigger();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(c.SuffixeDossier, "DEF");
    for (const QPointer<QWidget>& f : fenetresDeABC)
        EXPECT_TRUE(f.isNull()) << (f ? f->objectName().toStdString() : "") << " reste ouverte sur le dossier DEF";
    const std::string libellesDEF = libellesDuDossier(m_programme, "DEF");

    principale->close();   // "Oui" to "Quitter TARVO GESTION"
    QApplication::processEvents();
    EXPECT_TRUE(principale->estTerminee());
    principale.reset();
    EXPECT_TRUE(pilote.inattendues.isEmpty()) << pilote.inattendues.join(", ").toStdString();
    EXPECT_NE(libellesDuDossier(m_programme, "ABC").find("LOYERAUDIT"), std::string::npos);
    EXPECT_EQ(libellesDuDossier(m_programme, "DEF"), libellesDEF);
}

// Leaving the program while a row is typed in the standard labels window
// saves the row, whichever way the user leaves: the menu, the toolbar's
// button, the main window's close box, the dossier dialog's "Quitter".
class QuitterAvecUnLibelleEnCours : public ParcoursPrincipal {
protected:
    void quitter(const std::function<void(LesMenus&, Pilote&)>& sortie)
    {
        Pilote pilote;
        auto principale = std::make_unique<LesMenus>(ctx());
        ASSERT_TRUE(principale->demarrer());
        saisirLibelleSansLeValider(*principale);
        if (HasFatalFailure()) return;
        sortie(*principale, pilote);   // "Oui" to "Quitter TARVO GESTION"
        QApplication::processEvents();
        EXPECT_TRUE(principale->estTerminee()) << "le programme continue";
        principale.reset();
        EXPECT_TRUE(pilote.inattendues.isEmpty()) << pilote.inattendues.join(", ").toStdString();
        EXPECT_NE(libellesDuDossier(m_programme, "ABC").find("LOYERAUDIT"), std::string::npos) << "ligne perdue";
    }
};

TEST_F(QuitterAvecUnLibelleEnCours, ParLeMenu)
{
    quitter([](LesMenus& p, Pilote&) { p.action("Quitter")->trigger(); });
}
TEST_F(QuitterAvecUnLibelleEnCours, ParLeBoutonDeLaBarre)
{
    quitter([](LesMenus& p, Pilote&) { p.boutonOutil("LaSortie")->click(); });
}
TEST_F(QuitterAvecUnLibelleEnCours, ParLaCaseDeFermeture)
{
    quitter([](LesMenus& p, Pilote&) { p.close(); });
}
TEST_F(QuitterAvecUnLibelleEnCours, ParLeDialogueDesDossiers)
{
    quitter([](LesMenus& p, Pilote& pilote) {
        pilote.dansChoixSuffixe = [](ChoixSuffixe& d) { d.Quitter->click(); };
        p.action("Changement_Dossier")->trigger();
    });
}
