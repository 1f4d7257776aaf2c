// Window tests of the fiscal-year choice, the end month and the closing's
// confirmations, driven as a user would, offscreen.
#include "storage/contexte.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/exercices.h"
#include "ledger/index_ecritures.h"
#include "ledger/ui/choix_exercice.h"
#include "ledger/ui/cloture_exercice.h"
#include "ledger/ui/fenetres_exercice.h"
#include "ledger/ui/fin_exercice.h"
#include "ledger/ui/validation_ecriture.h"
#include "platform/fenetres.h"
#include "storage/registre.h"
#include "support/dossier_exemple.h"
#include "support/modales.h"
#include "support/panne_lecture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

// Keeps a rendering of the window; also in $TARVO_CAPTURES when set, for a person to look at.
void capturer(QWidget& fenetre, const std::filesystem::path& dossier, const char* nom)
{
    fenetre.show();
    QApplication::processEvents();
    const QPixmap image = fenetre.grab();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(QString::fromStdString((dossier / nom).string())));
    if (const char* captures = std::getenv("TARVO_CAPTURES"))
        image.save(QString::fromStdString((std::filesystem::path(captures) / nom).string()));
}

// Answers the next question box with `bouton` once it is shown.
void repondre(QMessageBox::StandardButton bouton)
{
    QTimer::singleShot(0, [bouton] {
        auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (boite && boite->button(bouton)) boite->button(bouton)->click();
        else repondre(bouton);
    });
}

// Answers the next question boxes, one after the other, with `boutons`. The
// box just answered is watched through a QPointer: the next one can be built
// at the same address once it is gone.
void repondreSuite(std::vector<QMessageBox::StandardButton> boutons, QPointer<QMessageBox> precedente = nullptr)
{
    if (boutons.empty()) return;
    QTimer::singleShot(0, [boutons, precedente]() mutable {
        QWidget* modale = QApplication::activeModalWidget();
        auto* boite = qobject_cast<QMessageBox*>(modale);
        if (modale && !boite && qobject_cast<QDialog*>(modale) && modale->objectName() == "FrmMessage") {
            ADD_FAILURE() << "message inattendu";
            qobject_cast<QDialog*>(modale)->reject();
            return;
        }
        if (!boite || (precedente && boite == precedente.data()) || !boite->button(boutons.front())) {
            repondreSuite(boutons, precedente);
            return;
        }
        const QMessageBox::StandardButton bouton = boutons.front();
        boutons.erase(boutons.begin());
        repondreSuite(boutons, boite);
        boite->button(bouton)->click();
    });
}

class FenetresExercice : public DossierTemporaire {
protected:
    void SetUp() override
    {
        DossierTemporaire::SetUp();
        preparerDossier(ctx(), "FEN");
        CreerDossierExemple(ctx());
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_IdentiteDossier));
        ASSERT_FALSE(ctx().fichier(Fic_IdentiteDossier).lire(1, ctx().DossierCourant));
        FermerFichier(ctx(), Fic_IdentiteDossier);
    }
};

TEST_F(FenetresExercice, ChoixExerciceOuvreLAnneeChoisieEtLaPrepare)
{
    ChoixExercice fenetre(ctx());
    QTableWidget* liste = fenetre.ListeExercices();
    ASSERT_EQ(liste->rowCount(), 1);
    EXPECT_EQ(liste->item(0, 0)->text(), "1");
    EXPECT_EQ(liste->item(0, 1)->text(), "01-01-05");
    EXPECT_EQ(liste->item(0, 2)->text(), "31-12-05");
    EXPECT_EQ(liste->currentRow(), 0);
    EXPECT_FALSE(fenetre.Check_calcul_soldes_comptes()->isChecked());
    EXPECT_TRUE(fenetre.OK()->isDefault());
    capturer(fenetre, m_racine->chemin(), "ChoixExercice.png");

    // Esc does not leave the dialog: a year is always chosen.
    QTest::keyClick(&fenetre, Qt::Key_Escape);
    EXPECT_TRUE(fenetre.isVisible());

    QTest::keyClick(fenetre.Check_calcul_soldes_comptes(), Qt::Key_Space);
    EXPECT_TRUE(fenetre.Check_calcul_soldes_comptes()->isChecked());
    QTest::mouseClick(fenetre.OK(), Qt::LeftButton);
    EXPECT_EQ(fenetre.result(), QDialog::Accepted);
    EXPECT_EQ(ctx().NumeroExercice, 1);
    EXPECT_EQ(ctx().CleFinExercice, 1051231);
    EXPECT_EQ(ctx().NombreJournaux, 5);
    EXPECT_TRUE(ctx().fichier(Fic_Ecritures).estOuvert());
    EXPECT_EQ(ctx().NumeroDossierCommercial, 1);
    Enr_IdentiteDossier relu;
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_IdentiteDossier));
    ASSERT_FALSE(ctx().fichier(Fic_IdentiteDossier).lire(1, relu));
    EXPECT_EQ(relu.DernierExercice, 1);
}

TEST_F(FenetresExercice, FinExerciceProposeDecembreEtEnregistreApresConfirmation)
{
    ctx().NumeroExercice = 1;
    ctx().ExerciceCourant.DateDebut = "01/04/05";
    FinExercice fenetre(ctx());
    ASSERT_EQ(fenetre.ListeFinExercice()->count(), 12);
    EXPECT_EQ(fenetre.ListeFinExercice()->currentItem()->text(), "Décembre 05");
    capturer(fenetre, m_racine->chemin(), "FinExercice.png");

    fenetre.ListeFinExercice()->setCurrentRow(11);
    repondre(QMessageBox::No);
    QTest::mouseClick(fenetre.OK(), Qt::LeftButton);
    EXPECT_TRUE(fenetre.isVisible());
    Enr_Exercice un;
    ASSERT_FALSE(LireExercice(ctx(), 1, un));
    EXPECT_EQ(un.DateFin, "31/12/05");   // as the fixture wrote it: nothing changed

    repondre(QMessageBox::Yes);
    QTest::mouseClick(fenetre.OK(), Qt::LeftButton);
    EXPECT_EQ(fenetre.result(), QDialog::Accepted);
    ASSERT_FALSE(LireExercice(ctx(), 1, un));
    EXPECT_EQ(un.DateFin, "31/03/06");
    Enr_Exercice deux;
    ASSERT_FALSE(LireExercice(ctx(), 2, deux));
    EXPECT_EQ(deux.DateDebut, "01/04/06");
}

// The end month's dialog has no other way out than a confirmed answer: a
// question that cannot be asked (its catalogue unreadable) must not hold the
// user there. It ends on that failure, which stops the year's loading, and
// nothing is stored.
TEST_F(FenetresExercice, FinExerciceSansQuestionLisibleSeTermineSurLEchec)
{
    ctx().NumeroExercice = 1;
    ctx().ExerciceCourant.DateDebut = "01/04/05";
    FinExercice fenetre(ctx());
    fenetre.show();
    fenetre.ListeFinExercice()->setCurrentRow(11);
    {
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, "Messages.HP2", EIO, 1, true));
        QTest::mouseClick(fenetre.OK(), Qt::LeftButton);
    }
    EXPECT_FALSE(fenetre.isVisible());
    EXPECT_EQ(fenetre.result(), QDialog::Rejected);
    ASSERT_TRUE(fenetre.echec());
    EXPECT_NE(fenetre.echec()->detail.find("Messages.HP2"), std::string::npos) << fenetre.echec()->detail;
    Enr_Exercice un;
    ASSERT_FALSE(LireExercice(ctx(), 1, un));
    EXPECT_EQ(un.DateFin, "31/12/05");
}

TEST_F(FenetresExercice, ValidationEcritureDemandeJournalParJournal)
{
    Contexte& c = ctx();
    ChargerDossierExemple(c);
    std::vector<int16_t> numeros;
    for (const int16_t journal : {exemple::kBQ, exemple::kCA, exemple::kHA})
        numeros.push_back(AjouterEcritureExemple(c, "10/03/05", journal, "", "E",
                                                 {LigneExemple(exemple::kBanque, 1, 0),
                                                  LigneExemple(exemple::kCaisse, 0, 1)}));
    ValidationEcriture fenetre(c);
    QTableWidget* journaux = fenetre.ListeJournaux();
    ASSERT_EQ(journaux->rowCount(), 5);   // in code order: BQ CA HA OD VT
    EXPECT_EQ(journaux->item(0, 0)->text(), "BQ");
    EXPECT_EQ(fenetre.DateDebut()->text(), "01/01/05");
    capturer(fenetre, m_racine->chemin(), "ValidationEcriture.png");

    fenetre.DateDebut()->setText("31/03/05");
    fenetre.DateFin()->setText("01/03/05");
    for (const int r : {0, 1, 2}) journaux->selectRow(r);
    ASSERT_EQ(journaux->selectionModel()->selectedRows().size(), 3);
    // No to BQ, Yes to CA, Cancel at HA.
    repondreSuite({QMessageBox::No, QMessageBox::Yes, QMessageBox::Cancel});
    QTest::mouseClick(fenetre.OK(), Qt::LeftButton);
    EXPECT_EQ(fenetre.DateDebut()->text(), "01/03/05");   // shown swapped
    EXPECT_EQ(fenetre.DateFin()->text(), "31/03/05");
    const auto valide = [&](int16_t n) {
        Enr_Ecriture e;
        EXPECT_FALSE(c.fichier(Fic_Ecritures).lire(n, e));
        return e.Valide;
    };
    EXPECT_EQ(valide(numeros[0]), "0");
    EXPECT_EQ(valide(numeros[1]), "1");
    EXPECT_EQ(valide(numeros[2]), "0");
    EXPECT_TRUE(journaux->item(0, 0)->isSelected());
    EXPECT_FALSE(journaux->item(1, 0)->isSelected());
    EXPECT_TRUE(journaux->item(2, 0)->isSelected());
}

TEST_F(FenetresExercice, LaClotureAttendLesTroisReponsesEtOUITape)
{
    ClotureExercice fenetre(ctx());
    EXPECT_EQ(fenetre.LaReponse()->text(), "NON");
    EXPECT_FALSE(fenetre.OK()->isEnabled());
    capturer(fenetre, m_racine->chemin(), "ClotureExercice.png");

    QTest::mouseClick(fenetre.Option1Oui(0), Qt::LeftButton);
    QTest::mouseClick(fenetre.Option1Non(1), Qt::LeftButton);
    QTest::mouseClick(fenetre.Option1Oui(2), Qt::LeftButton);
    EXPECT_FALSE(fenetre.OK()->isEnabled());   // still "NON"

    fenetre.LaReponse()->clear();
    QTest::keyClicks(fenetre.LaReponse(), "oui");
    EXPECT_EQ(fenetre.LaReponse()->text(), "OUI");
    EXPECT_TRUE(fenetre.OK()->isEnabled());
    EXPECT_TRUE(fenetre.OK()->isDefault());

    // Each condition counts: one wrong answer disables OK again.
    QTest::mouseClick(fenetre.Option1Oui(1), Qt::LeftButton);
    EXPECT_FALSE(fenetre.OK()->isEnabled());
    fenetre.Option1Non(1)->setChecked(true);   // a change made from code is handled too
    EXPECT_TRUE(fenetre.OK()->isEnabled());
    fenetre.LaReponse()->setText("OU");
    EXPECT_FALSE(fenetre.OK()->isEnabled());

    QTest::mouseClick(fenetre.Quitter(), Qt::LeftButton);
    EXPECT_EQ(fenetre.result(), QDialog::Rejected);
}

TEST(EnregistrementFenetresExercice, LesMenusTrouventLesFenetresDeLExercice)
{
    enregistrerFenetresExercice();
    for (const char* nom : {"ChoixExercice", "ValidationExercice", "ValidationEcriture", "ClotureExercice",
                            "EcrituresOuverture"}) {
        EXPECT_TRUE(ProcedureEnregistree(QString::fromUtf8(nom))) << nom;
        RetirerProcedure(QString::fromUtf8(nom));
    }
}

} // namespace

// The closing refused by the disk when it marks the year closed, after its
// entries were validated, packed and its closing entries built: the whole
// closing is one group, so the year is left as it was, every entry still open
// to change, and the result is never shown for a closing that is not made.
namespace {

// The example dossier's year 1 with one sale, ready to be closed: the class
// accounts 6 and 7 and the result accounts made, its one entry still open.
void preparerCloture(Contexte& ctx)
{
    ChargerDossierExemple(ctx);
    Enr_CompteGeneral classe6;
    classe6.Numero = 6;
    bool ajoute = false;
    ASSERT_FALSE(AjouterCompteG(ctx, classe6, ajoute));
    ASSERT_FALSE(CreerComptesStandards(ctx));
    int16_t faire = 1;
    ASSERT_FALSE(TrierComptes(ctx, faire, kModeReconstruire));
    AjouterEcritureExemple(ctx, "15/03/05", 1, "", "Vente",
                           {LigneExemple(exemple::kBanque, 100, 0), LigneExemple(exemple::kPrestations, 0, 100)});
}

// The three answers given and "OUI" typed: OK enabled.
void repondreAuxConditions(ClotureExercice& fenetre)
{
    fenetre.show();
    QApplication::processEvents();
    QTest::mouseClick(fenetre.Option1Oui(0), Qt::LeftButton);
    QTest::mouseClick(fenetre.Option1Non(1), Qt::LeftButton);
    QTest::mouseClick(fenetre.Option1Oui(2), Qt::LeftButton);
    fenetre.LaReponse()->clear();
    QTest::keyClicks(fenetre.LaReponse(), "oui");
    ASSERT_TRUE(fenetre.OK()->isEnabled());
}

// Year 1 as the disk holds it, opened again: whether it is closed, and its
// first entry's validation mark.
std::pair<std::string, std::string> etatAnnee1(Contexte& ctx)
{
    FermerFichiers(ctx);
    ChargerDossierExemple(ctx);
    Enr_Exercice un;
    EXPECT_FALSE(LireExercice(ctx, 1, un));
    Enr_Ecriture e;
    EXPECT_FALSE(ctx.fichier(Fic_Ecritures).lire(1, e));
    return {un.Cloture, e.Valide};
}

} // namespace

TEST_F(FenetresExercice, UneClotureRefuseeNeValideAucuneEcriture)
{
    preparerCloture(ctx());
    const auto valide = [&] {
        Enr_Ecriture e;
        EXPECT_FALSE(ctx().fichier(Fic_Ecritures).lire(1, e));
        return e.Valide;
    };
    ASSERT_EQ(valide(), "0");
    ClotureExercice fenetre(ctx());
    repondreAuxConditions(fenetre);

    // The question answered "Oui", then every box closed and kept.
    QStringList boites;
    quandModale([&](QWidget* m) {
        if (auto* q = qobject_cast<QMessageBox*>(m); q && q->button(QMessageBox::Yes)) {
            q->button(QMessageBox::Yes)->click();
            return false;
        }
        auto* message = qobject_cast<FrmMessage*>(m);
        const QString texte = message ? message->message() : m->windowTitle();
        boites << texte;
        static_cast<QDialog*>(m)->reject();
        // Answered until the closing's failure is said.
        return !texte.contains("Résultat de l'exercice");
    });
    const std::string exercices = CheminFichier(ctx(), Fic_Exercices).filename().string();
    {
        const PanneLecture panne(EchouerSur(AppelLecture::Ecriture, exercices, ENOSPC, 1, true, true));
        QTest::mouseClick(fenetre.OK(), Qt::LeftButton);
    }
    EXPECT_NE(fenetre.result(), QDialog::Accepted);
    ASSERT_FALSE(boites.isEmpty());
    EXPECT_TRUE(boites.back().contains(QString::fromStdString(exercices))) << boites.join(" | ").toStdString();
    EXPECT_FALSE(boites.join(" ").contains("Résultat de l'exercice")) << boites.join(" | ").toStdString();
    FermerFichiers(ctx());
    ChargerDossierExemple(ctx());
    EXPECT_EQ(valide(), "0");
    Enr_Exercice un;
    ASSERT_FALSE(LireExercice(ctx(), 1, un));
    EXPECT_EQ(un.Cloture, "0");
    EXPECT_EQ(ctx().NombreEcritures, 1);
}

// The closing's irreversible question is never asked without its text: a
// message catalogue that cannot be read is said, naming the file, and the
// closing is not made, as after "Non".
TEST_F(FenetresExercice, UneQuestionIllisibleNeClotJamaisLExercice)
{
    preparerCloture(ctx());
    ClotureExercice fenetre(ctx());
    repondreAuxConditions(fenetre);
    // Every question answered "Oui", every message closed and kept.
    struct Vu {
        QStringList questions, messages;
        bool fini = false;
    };
    auto vu = std::make_shared<Vu>();
    quandModale([vu](QWidget* m) {
        if (vu->fini) return true;
        if (auto* q = qobject_cast<QMessageBox*>(m); q && q->button(QMessageBox::Yes)) {
            vu->questions << q->text();
            q->button(QMessageBox::Yes)->click();
        } else if (auto* message = qobject_cast<FrmMessage*>(m)) {
            vu->messages << message->message();
            message->reject();
        }
        return false;
    });
    {
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, "Messages.HP2", EIO, 1, true));
        QTest::mouseClick(fenetre.OK(), Qt::LeftButton);
    }
    vu->fini = true;
    EXPECT_TRUE(vu->questions.isEmpty()) << vu->questions.join(" | ").toStdString();
    ASSERT_EQ(vu->messages.size(), 1) << vu->messages.join(" | ").toStdString();
    EXPECT_TRUE(vu->messages.front().contains("Messages.HP2")) << vu->messages.front().toStdString();
    EXPECT_NE(fenetre.result(), QDialog::Accepted);
    EXPECT_EQ(fenetre.LaReponse()->text().toStdString(), "NON");
    EXPECT_EQ(etatAnnee1(ctx()), std::make_pair(std::string("0"), std::string("0")));
}
