// A damaged dossier met through the windows, as a user opens it: the
// program's message box names the damaged file and sends the user to the
// repair or a backup, the dossier folder is left byte for byte as it was,
// and the dialog can still be left. Pictures of the boxes go to the test's
// folder (and to $TARVO_CAPTURES when set).
#include "common/texte.h"
#include "storage/contexte.h"
#include "storage/dossier.h"
#include "storage/attentes_exterieures.h"
#include "storage/journal_annulation.h"
#include "ledger/comptabilisation.h"
#include "ledger/exercices.h"
#include "ledger/ui/choix_exercice.h"
#include "ledger/ui/fenetres_exercice.h"
#include "platform/fenetres.h"
#include "platform/frm_message.h"
#include "shell/demarrage.h"
#include "shell/ui/application.h"
#include "shell/ui/les_menus.h"
#include "storage/registre.h"
#include "storage/ui/boites_dossier.h"
#include "storage/ui/choix_suffixe.h"
#include "support/captures.h"
#include "support/dossier_exemple.h"
#include "support/instantane_dossier.h"
#include "support/modales.h"
#include "support/ouverture_dialogue.h"
#include "support/panne_lecture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMdiArea>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Every file of a folder with its bytes.
std::map<std::string, std::string> octetsDossier(const fs::path& dossier)
{
    std::map<std::string, std::string> v;
    for (const auto& e : fs::directory_iterator(dossier)) v[e.path().filename().string()] = lireTexteBrut(e.path());
    return v;
}

struct BoiteVue {
    bool vue = false;
    QString titre;
    QString message;
};

// Catches the program's message box as soon as it shows: its texts and a
// picture kept, then closed as the user would.
void surprendreMessage(BoiteVue& vue, const fs::path& image)
{
    auto* minuterie = new QTimer;
    minuterie->setInterval(20);
    QObject::connect(minuterie, &QTimer::timeout, [minuterie, &vue, image] {
        auto* boite = qobject_cast<FrmMessage*>(QApplication::activeModalWidget());
        if (!boite) return;
        minuterie->stop();
        minuterie->deleteLater();
        vue = {true, boite->titre(), boite->message()};
        const QPixmap p = boite->grab();
        EXPECT_TRUE(p.save(QString::fromStdString(image.string())));
        if (const char* captures = std::getenv("TARVO_CAPTURES"))
            p.save(QString::fromStdString((fs::path(captures) / image.filename()).string()));
        QTest::keyClick(boite, Qt::Key_Escape);
    });
    minuterie->start();
}

// Answers the next question box with `bouton`, its picture kept first.
void repondreEnGardantLImage(QMessageBox::StandardButton bouton, const QString& image)
{
    QTimer::singleShot(20, [bouton, image] {
        auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!boite || !boite->button(bouton)) {
            repondreEnGardantLImage(bouton, image);
            return;
        }
        EXPECT_TRUE(boite->grab().save(image));
        boite->button(bouton)->click();
    });
}

class FenetresDossierEndommage : public DossierTemporaire {
protected:
    void SetUp() override
    {
        DossierTemporaire::SetUp();
        preparerDossier(ctx(), "FEN");
        CreerDossierExemple(ctx());
        // The installed catalogues, for the damage messages as the user reads them.
        fs::remove(m_programme / "Messages.HP2");
        installerDonnees();
        ChoixSuffixe::reglages.motDePasseDemande = false;
        ChoixSuffixe::reglages.bulvexDemarre = true;
        boites::definirInterception({});
    }

    fs::path dossier() const { return m_programme / "S-TVB.FEN"; }

    // Year 1 opened once through the dialog, as the user first does, then the
    // files closed for the test to damage them.
    void ouvrirUneFoisEtFermer() { OuvrirUneFoisEtFermer(ctx()); }

    // Year 1 opened through its dialog, the dossier's identity read first as a
    // start reads it; its files stay open.
    void ouvrirAnnee()
    {
        int64_t longueur = 0;
        ASSERT_FALSE(LireIdentite(ctx(), longueur));
        ChoixExercice ouverture(ctx());
        QTest::mouseClick(ouverture.OK(), Qt::LeftButton);
        ASSERT_EQ(ouverture.result(), QDialog::Accepted);
    }

    // The repair run as its menu entry runs it, the program's boxes closed as
    // they show: what it returns, and their texts in `textes`.
    int reparer(QStringList& textes)
    {
        enregistrerFenetresExercice();
        const ProcedureFenetre* reparation = ProcedureDe(procedures::ReparationFichiers);
        EXPECT_TRUE(reparation);
        int resultat = -1;
        {
            FermeBoites boites;
            if (reparation) resultat = (*reparation)(ctx(), nullptr, ProprietesFenetre{});
            textes = boites.textes;
        }
        RetirerProcedure(procedures::ReparationFichiers);
        return resultat;
    }
};

} // namespace

// A scribbled identity, or the list of years deleted once a year was opened
// (else taken for a new dossier: an end month asked and a list of year 1
// alone written over it): refused by the dossier dialog, naming the file,
// before anything is read into use or written; the dialog stays open.
TEST_F(FenetresDossierEndommage, UnFichierEndommageEstNommeALOuvertureDuDossier)
{
    ASSERT_NO_FATAL_FAILURE(ouvrirUneFoisEtFermer());
    const fs::path identite = dossier() / "S-TVB_NM.FEN";
    const InstantaneDossier sain = PrendreInstantane(dossier());
    struct Cas {
        const char* nom;
        std::function<void()> abimer;
        QStringList textes;
        const char* image;
    };
    const Cas cas[] = {
        {"identité griffonnée", [&] { ecrireTexteBrut(identite, std::string(fs::file_size(identite), '\xFF')); },
         {"S-TVB_NM.FEN", "endommagé", "Réparation des fichiers"}, "DossierEndommage.png"},
        {"liste des exercices supprimée", [&] { fs::remove(dossier() / "S-TVB_EX.FEN"); },
         {"S-TVB_EX.FEN", "ECR6-1.FEN"}, "ListeExercicesPerdue.png"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        RemettreInstantane(dossier(), sain);
        c.abimer();
        const auto avant = octetsDossier(dossier());

        ChoixSuffixe fenetre(ctx());
        fenetre.show();
        QApplication::processEvents();
        fenetre.Suffixe->setText("FEN");
        BoiteVue vue;
        surprendreMessage(vue, m_racine->chemin() / c.image);
        QTest::mouseClick(fenetre.OK, Qt::LeftButton);

        ASSERT_TRUE(vue.vue);
        for (const QString& t : c.textes) EXPECT_TRUE(vue.message.contains(t)) << vue.message.toStdString();
        EXPECT_NE(fenetre.result(), QDialog::Accepted);
        EXPECT_TRUE(fenetre.isVisible());
        EXPECT_EQ(octetsDossier(dossier()), avant);
    }
}

// A dossier whose identity was deleted does not leave the list in silence:
// the dossier dialog says that it cannot be read, naming the file, keeps it
// in the list without a name, and writes nothing.
TEST_F(FenetresDossierEndommage, UnDossierSansIdentiteEstNommeDansLaListe)
{
    fs::remove(dossier() / "S-TVB_NM.FEN");
    const auto avant = octetsDossier(dossier());
    QStringList avis;
    boites::definirInterception([&](const QString&, int numero, const QString& texte) {
        EXPECT_EQ(numero, kHp2DossiersIllisibles);
        avis << texte;
        return false;
    });

    ChoixSuffixe fenetre(ctx());
    fenetre.show();
    QApplication::processEvents();   // the list is filled once the dialog shows
    boites::definirInterception({});

    ASSERT_EQ(avis.size(), 1);
    EXPECT_TRUE(avis.front().contains("S-TVB_NM.FEN")) << avis.front().toStdString();
    ASSERT_EQ(fenetre.ListeDossiers->rowCount(), 1);
    EXPECT_EQ(fenetre.ListeDossiers->item(0, 0)->text(), "FEN");
    EXPECT_EQ(fenetre.ListeDossiers->item(0, 1)->text(), "");
    EXPECT_EQ(octetsDossier(dossier()), avant);
}

// Every file of year 1 deleted once year 2 was started: the years dialog
// names them and asks before making them again. No leaves the dossier as it
// was, with no year open; Yes opens year 1 without an entry.
TEST_F(FenetresDossierEndommage, UnExerciceSansAucunFichierEstRecreeSurDemande)
{
    ASSERT_NO_FATAL_FAILURE(ouvrirUneFoisEtFermer());
    // Year 2 started, as the end month of year 1 does.
    const fs::path exercices = dossier() / "S-TVB_EX.FEN";
    std::string ex = lireTexteBrut(exercices);
    ex.replace(26, 8, "01/01/06");
    ecrireTexteBrut(exercices, ex);
    for (const fs::path& f : FichiersDeLExercice(ctx(), 1)) fs::remove(f);
    const auto avant = octetsDossier(dossier());

    QStringList questions;
    bool reponse = false;
    boites::definirInterception([&](const QString& genre, int numero, const QString& texte) {
        EXPECT_EQ(genre, "question");
        EXPECT_EQ(numero, kHp2FichiersExerciceDisparus);
        questions << texte;
        return reponse;
    });
    ChoixExercice fenetre(ctx());
    fenetre.show();
    QApplication::processEvents();
    ASSERT_EQ(fenetre.ListeExercices()->rowCount(), 2);
    fenetre.ListeExercices()->selectRow(0);
    QTest::mouseClick(fenetre.OK(), Qt::LeftButton);
    ASSERT_EQ(questions.size(), 1);
    for (const char* nom : {"ECR6-1.FEN", "LGN70-1.FEN", "S-TVBE1.FEN", "S-TVBG1.FEN", "S-TVBA1.FEN", "S-BDG11.FEN"})
        EXPECT_TRUE(questions.front().contains(nom)) << nom << " " << questions.front().toStdString();
    EXPECT_NE(fenetre.result(), QDialog::Accepted);
    EXPECT_TRUE(fenetre.isVisible());
    EXPECT_FALSE(ExerciceCharge(ctx()));
    EXPECT_EQ(octetsDossier(dossier()), avant);

    reponse = true;
    QTest::mouseClick(fenetre.OK(), Qt::LeftButton);
    boites::definirInterception({});
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(fenetre.result(), QDialog::Accepted);
    EXPECT_EQ(ctx().NumeroExercice, 1);
    EXPECT_EQ(ctx().NombreEcritures, 0);
    FermerFichiers(ctx());
    EXPECT_TRUE(fs::exists(dossier() / "ECR6-1.FEN"));
}

// A start date of "99/99/99" in the fiscal-year file: the year dialog names
// the file instead of asking for a date the user never typed, and Escape
// then leaves it.
TEST_F(FenetresDossierEndommage, UnExerciceEndommageEstNommeEtLeChoixPeutEtreQuitte)
{
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_IdentiteDossier));
    ASSERT_FALSE(ctx().fichier(Fic_IdentiteDossier).lire(1, ctx().DossierCourant));
    FermerFichiers(ctx());
    const fs::path exercices = dossier() / "S-TVB_EX.FEN";
    std::string octets = lireTexteBrut(exercices);
    octets.replace(0, 8, "99/99/99");
    ecrireTexteBrut(exercices, octets);
    const auto avant = octetsDossier(dossier());

    BoiteVue vue;
    surprendreMessage(vue, m_racine->chemin() / "ExerciceEndommage.png");
    ChoixExercice fenetre(ctx());
    fenetre.show();
    QApplication::processEvents();
    ASSERT_TRUE(vue.vue);
    EXPECT_TRUE(vue.message.contains("S-TVB_EX.FEN")) << vue.message.toStdString();
    EXPECT_TRUE(vue.message.contains("Réparation des fichiers")) << vue.message.toStdString();

    QTest::keyClick(&fenetre, Qt::Key_Escape);
    EXPECT_FALSE(fenetre.isVisible());
    EXPECT_EQ(fenetre.result(), QDialog::Rejected);
    EXPECT_EQ(ctx().NumeroExercice, 0);
    EXPECT_EQ(octetsDossier(dossier()), avant);
}

// Damaged balances are never shown: the year dialog asks whether to rebuild
// them. No leaves the dossier as it was and the dialog open; Yes rebuilds
// them from the lines and opens the year.
TEST_F(FenetresDossierEndommage, DesSoldesEndommagesSontReconstruitsSurDemande)
{
    ASSERT_NO_FATAL_FAILURE(ouvrirUneFoisEtFermer());
    const fs::path soldes = dossier() / "S-TVBG1.FEN";
    const std::string sains = lireTexteBrut(soldes);
    ecrireTexteBrut(soldes, std::string(sains.size(), '\xFF'));
    const auto avant = octetsDossier(dossier());

    QStringList questions;
    bool reponse = false;
    boites::definirInterception([&](const QString& genre, int numero, const QString& texte) {
        EXPECT_EQ(genre, "question");
        EXPECT_EQ(numero, 1149);
        questions << texte;
        return reponse;
    });
    ChoixExercice fenetre(ctx());
    fenetre.show();
    QApplication::processEvents();
    QTest::mouseClick(fenetre.OK(), Qt::LeftButton);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.front().contains("S-TVBG1.FEN")) << questions.front().toStdString();
    EXPECT_TRUE(questions.front().contains("recalculer")) << questions.front().toStdString();
    EXPECT_NE(fenetre.result(), QDialog::Accepted);
    EXPECT_TRUE(fenetre.isVisible());
    EXPECT_EQ(octetsDossier(dossier()), avant);

    reponse = true;
    QTest::mouseClick(fenetre.OK(), Qt::LeftButton);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(fenetre.result(), QDialog::Accepted);
    EXPECT_TRUE(fenetre.Check_calcul_soldes_comptes()->isChecked());
    FermerFichiers(ctx());
    EXPECT_EQ(lireTexteBrut(soldes), sains);
    boites::definirInterception({});

    // The question as the user sees it.
    ecrireTexteBrut(soldes, std::string(sains.size(), '\xFF'));
    ChoixExercice vue(ctx());
    vue.show();
    repondreEnGardantLImage(QMessageBox::No, CheminCapture("SoldesEndommages.png"));
    QTest::mouseClick(vue.OK(), Qt::LeftButton);
    EXPECT_NE(vue.result(), QDialog::Accepted);
}

// The account order found damaged is rebuilt, and the user told so once the
// year is open.
TEST_F(FenetresDossierEndommage, UnOrdreDesComptesReconstruitEstSignale)
{
    ASSERT_NO_FATAL_FAILURE(ouvrirUneFoisEtFermer());
    const fs::path ordre = dossier() / "S-TVBC.FEN";
    const std::string sain = lireTexteBrut(ordre);
    ecrireTexteBrut(ordre, std::string(sain.size(), '\x7F'));

    ChoixExercice fenetre(ctx());
    fenetre.show();
    QApplication::processEvents();
    BoiteVue vue;
    surprendreMessage(vue, fs::path(CheminCapture("OrdreComptesReconstruit.png").toStdString()));
    QTest::mouseClick(fenetre.OK(), Qt::LeftButton);
    ASSERT_TRUE(vue.vue);
    EXPECT_TRUE(vue.message.contains("S-TVBC.FEN")) << vue.message.toStdString();
    EXPECT_TRUE(vue.message.contains("reconstruit")) << vue.message.toStdString();
    EXPECT_EQ(fenetre.result(), QDialog::Accepted);
    FermerFichiers(ctx());
    EXPECT_EQ(lireTexteBrut(ordre), sain);
}

// The account order found damaged by the repair is rebuilt, and the user
// told so before the end of the repair is confirmed.
TEST_F(FenetresDossierEndommage, UnOrdreReconstruitParLaReparationEstSignale)
{
    ASSERT_NO_FATAL_FAILURE(ouvrirAnnee());
    // Damaged while the year is open: two records more than the chart.
    const fs::path ordre = dossier() / "S-TVBC.FEN";
    const std::string sain = lireTexteBrut(ordre);
    ecrireTexteBrut(ordre, sain + sain.substr(0, 4));

    enregistrerFenetresExercice();
    const ProcedureFenetre* reparation = ProcedureDe(procedures::ReparationFichiers);
    ASSERT_TRUE(reparation);
    QStringList boites;
    quandModale([&](QWidget* m) {
        if (auto* message = qobject_cast<FrmMessage*>(m)) boites << message->message();
        else if (auto* boite = qobject_cast<QMessageBox*>(m)) boites << boite->text();
        else return false;
        QTest::keyClick(m, Qt::Key_Escape);
        return boites.back().contains("terminée");
    });
    const int resultat = (*reparation)(ctx(), nullptr, ProprietesFenetre{});
    RetirerProcedure(procedures::ReparationFichiers);
    FermerFichiers(ctx());
    EXPECT_EQ(resultat, int(QDialog::Accepted));
    ASSERT_EQ(boites.size(), 2) << boites.join(" | ").toStdString();
    EXPECT_TRUE(boites.front().contains("S-TVBC.FEN")) << boites.front().toStdString();
    EXPECT_TRUE(boites.front().contains("reconstruit")) << boites.front().toStdString();
    // Longer than the chart: it may be the trace of accounts lost, which the box says.
    EXPECT_TRUE(boites.front().contains("des comptes ont pu être perdus")) << boites.front().toStdString();
    EXPECT_EQ(lireTexteBrut(ordre), sain);
}

// A notice of the opening that is no HP2 text (the list of imported files
// waiting that cannot be read, a file failure) is shown by the years dialog as
// its own message, naming the file, never as an HP2 number it is not.
TEST_F(FenetresDossierEndommage, UnAvisQuiNEstPasUnTexteHP2EstMontreParLeChoixDeLExercice)
{
    ASSERT_NO_FATAL_FAILURE(ouvrirUneFoisEtFermer());
    ecrireTexteBrut(dossier() / "S-TVB_RE.FEN", "TVBEXTAT");
    BoiteVue vue;
    surprendreMessage(vue, m_racine->chemin() / "AttentesIllisibles.png");
    {
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, "S-TVB_RE.FEN", EIO, 1, true));
        ChoixExercice fenetre(ctx());
    }
    ASSERT_TRUE(vue.vue);
    EXPECT_TRUE(vue.message.contains("S-TVB_RE.FEN")) << vue.message.toStdString();
    EXPECT_FALSE(vue.message.contains("catalogue")) << vue.message.toStdString();
    FermerFichiers(ctx());
}

// The repair asks, in one question, whether to stop waiting for the imported
// files that are not found, saying that their rows are posted: No keeps their
// waits, Yes ends them.
TEST_F(FenetresDossierEndommage, LaReparationDemandeDeCesserDAttendreLesFichiersIntrouvables)
{
    ASSERT_NO_FATAL_FAILURE(ouvrirAnnee());
    const fs::path liste = dossier() / "S-TVB_RE.FEN";
    std::vector<RemplacementExterieur> attentes;
    for (const char* nom : {"banque.txt", "caisse.txt"})
        attentes.push_back(RemplacementExterieur{(m_racine->chemin() / "supprime" / nom).string(), 10,
                                                 EmpreinteOctets("0123456789"), "01"});
    ASSERT_FALSE(EcrireRemplacementsEnAttente(liste, attentes));

    enregistrerFenetresExercice();
    const ProcedureFenetre* reparation = ProcedureDe(procedures::ReparationFichiers);
    ASSERT_TRUE(reparation);
    for (const bool oui : {false, true}) {
        SCOPED_TRACE(oui ? "oui" : "non");
        QStringList questions;
        boites::definirInterception([&](const QString& genre, int numero, const QString& texte) {
            EXPECT_EQ(genre, "question");
            EXPECT_EQ(numero, kHp2ExterieursIntrouvables);
            questions << texte;
            return oui;
        });
        quandModale([&](QWidget* m) {
            const auto* message = qobject_cast<FrmMessage*>(m);
            if (!message) return false;
            QTest::keyClick(m, Qt::Key_Escape);
            return message->message().contains("terminée");
        });
        EXPECT_EQ((*reparation)(ctx(), nullptr, ProprietesFenetre{}), int(QDialog::Accepted));
        boites::definirInterception({});
        ASSERT_EQ(questions.size(), 1);
        for (const RemplacementExterieur& a : attentes)
            EXPECT_TRUE(questions.front().contains(QString::fromStdString(a.chemin))) << questions.front().toStdString();
        EXPECT_TRUE(questions.front().contains("déjà passées en écritures")) << questions.front().toStdString();
        EXPECT_EQ(fs::exists(liste), !oui);
    }
    RetirerProcedure(procedures::ReparationFichiers);
    FermerFichiers(ctx());
}

// The repair is said done only once it is: a list of waits whose read the
// disk refuses stops it, said as such and left as it is; the waits that the
// user asked to end are said kept when the list cannot be read again for it.
TEST_F(FenetresDossierEndommage, UneListeDAttentesIllisibleNeLaissePasDireLaReparationTerminee)
{
    ASSERT_NO_FATAL_FAILURE(ouvrirAnnee());
    const fs::path liste = dossier() / "S-TVB_RE.FEN";
    const std::vector<RemplacementExterieur> attentes{RemplacementExterieur{
        (m_racine->chemin() / "supprime" / "banque.txt").string(), 10, EmpreinteOctets("0123456789"), "01"}};
    ASSERT_FALSE(EcrireRemplacementsEnAttente(liste, attentes));
    const std::string avant = lireTexteBrut(liste);

    for (const bool aLaQuestion : {false, true}) {
        SCOPED_TRACE(aLaQuestion ? "refusée après la question" : "refusée à la réparation");
        std::unique_ptr<PanneLecture> panne;
        if (!aLaQuestion) panne = std::make_unique<PanneLecture>(EchouerSur(AppelLecture::Lecture, "S-TVB_RE.FEN", EIO));
        boites::definirInterception([&](const QString&, int numero, const QString&) {
            EXPECT_EQ(numero, kHp2ExterieursIntrouvables);
            panne = std::make_unique<PanneLecture>(EchouerSur(AppelLecture::Lecture, "S-TVB_RE.FEN", EIO, 1, true));
            return true;   // stop waiting
        });
        QStringList textes;
        const int resultat = reparer(textes);
        panne.reset();
        boites::definirInterception({});
        EXPECT_EQ(resultat, int(QDialog::Rejected));
        EXPECT_TRUE(UnSeulAvisNommant(textes, "S-TVB_RE.FEN"));
        for (const QString& t : textes) EXPECT_FALSE(t.contains("terminée")) << t.toStdString();
        if (!aLaQuestion && !textes.isEmpty()) {
            EXPECT_TRUE(textes.front().contains("s'est arrêtée")) << textes.front().toStdString();
        }
        EXPECT_EQ(lireTexteBrut(liste), avant);
    }
    FermerFichiers(ctx());
}

// A posting made, the program stopped before its spent mark, and storage
// that then lost its entry: the repair undoes it whole and says so, naming
// it by what the files still show (its amount), before it says it done; the
// year then opens without it.
TEST_F(FenetresDossierEndommage, LaReparationDitLOperationQuElleDefait)
{
    ASSERT_NO_FATAL_FAILURE(ouvrirAnnee());
    const fs::path ecritures = CheminFichier(ctx(), Fic_Ecritures);
    const auto longueurEcritures = fs::file_size(ecritures);
    EcritureAPasser e;
    e.entete.Date = "05/05/05";
    e.entete.Journal = exemple::kVT;
    e.entete.Piece = "VT0009";
    e.entete.Libelle = "Vente";
    e.lignes = {LigneExemple(exemple::kBanque, 14.5, 0), LigneExemple(exemple::kPrestations, 0, 14.5)};
    ASSERT_FALSE(PasserEcriture(ctx(), e, TriIndex::Immediat));
    const int16_t ecrituresAvant = ctx().NombreEcritures - 1;
    FermerFichiers(ctx());
    const fs::path journal = dossier() / ("S-TVB_AN.FEN");
    ecrireTexteBrut(journal, "TVBANFAI" + lireTexteBrut(journal).substr(8));
    fs::resize_file(ecritures, longueurEcritures);

    QStringList textes;
    EXPECT_EQ(reparer(textes), int(QDialog::Accepted));
    ASSERT_EQ(textes.size(), 2) << textes.join(" | ").toStdString();
    EXPECT_TRUE(textes[0].contains("défaite entièrement")) << textes[0].toStdString();
    EXPECT_TRUE(textes[0].contains("montant 14,50")) << textes[0].toStdString();
    EXPECT_TRUE(textes[1].contains("terminée")) << textes[1].toStdString();
    FermerFichiers(ctx());
    ChoixExercice encore(ctx());
    QTest::mouseClick(encore.OK(), Qt::LeftButton);
    EXPECT_EQ(encore.result(), QDialog::Accepted);
    EXPECT_EQ(ctx().NombreEcritures, ecrituresAvant);
    FermerFichiers(ctx());
}

// An import whose files show its roll-back under way, its file deleted since:
// the repair asks, naming the file and what Yes does. No leaves the dossier
// as it is, the file said missing; Yes finishes the roll-back and the repair
// is said done.
TEST_F(FenetresDossierEndommage, LaReparationDemandeDeTerminerUneImportationSansSonFichier)
{
    ASSERT_NO_FATAL_FAILURE(ouvrirAnnee());
    FermerFichiers(ctx());
    // A group said made over the entries file found back at its old length,
    // which a roll-back under way leaves, and its outside file gone.
    const fs::path ecritures = CheminFichier(ctx(), Fic_Ecritures);
    const auto longueurEcritures = int64_t(fs::file_size(ecritures));
    FichierAnnulation f;
    f.nom = ecritures.filename().string();
    f.longueur = longueurEcritures;
    f.nouvelleLongueur = longueurEcritures + 68;
    f.nouvellesPlages = {{longueurEcritures, 68}};
    f.empreinteNouvelle = EmpreinteOctets(std::string(68, 'x'));
    const fs::path importe = m_racine->chemin() / "supprime" / "import.txt";
    RemplacementExterieur x{importe.string(), 5, EmpreinteOctets("ligne"), ""};
    x.ancienContenu = "ligne";
    const fs::path journal = dossier() / ("S-TVB_AN.FEN");
    ecrireTexteBrut(journal, "TVBANFAI" + EncoderJournalAnnulation({f}, {x}).substr(8));
    fs::create_directories(importe.parent_path());

    for (const bool oui : {false, true}) {
        SCOPED_TRACE(oui ? "oui" : "non");
        QStringList questions;
        boites::definirInterception([&](const QString& genre, int numero, const QString& texte) {
            EXPECT_EQ(genre, "question");
            EXPECT_EQ(numero, 1331);
            questions << texte;
            return oui;
        });
        QStringList textes;
        const int resultat = reparer(textes);
        boites::definirInterception({});
        ASSERT_EQ(questions.size(), 1);
        EXPECT_TRUE(questions[0].contains(QString::fromStdString(importe.string()))) << questions[0].toStdString();
        EXPECT_TRUE(questions[0].contains("importer de nouveau")) << questions[0].toStdString();
        ASSERT_EQ(textes.size(), 1);
        if (oui) {
            EXPECT_EQ(resultat, int(QDialog::Accepted));
            EXPECT_TRUE(textes[0].contains("terminée")) << textes[0].toStdString();
            EXPECT_FALSE(JournalAnnulationEnAttente(journal));
            EXPECT_NE(lireTexteBrut(journal).substr(0, 8), "TVBANFAI");
        } else {
            EXPECT_EQ(resultat, int(QDialog::Rejected));
            EXPECT_TRUE(textes[0].contains(QString::fromStdString(importe.string()))) << textes[0].toStdString();
            EXPECT_TRUE(textes[0].contains("Réparation des fichiers")) << textes[0].toStdString();
            EXPECT_EQ(lireTexteBrut(journal).substr(0, 8), "TVBANFAI");
        }
        FermerFichiers(ctx());
    }
    ChoixExercice encore(ctx());
    QTest::mouseClick(encore.OK(), Qt::LeftButton);
    EXPECT_EQ(encore.result(), QDialog::Accepted);
    FermerFichiers(ctx());
}

namespace {

// Runs the start-up dialogs as the user of a damaged dossier does: the
// dossier FEN opened, year 1 asked for once, its refusal read, then Esc in
// the years dialog. The texts of the program's boxes are kept.
class PiloteRefus {
public:
    PiloteRefus()
    {
        QObject::connect(&m_minuterie, &QTimer::timeout, [this] { agir(); });
        m_minuterie.start(20);
    }
    QStringList messages;
    QStringList inattendues;
    bool echap = false;

private:
    void agir()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == m_dernier) return;
        m_dernier = w;
        QTimer::singleShot(0, w, [this, w] {
            m_dernier = nullptr;
            if (auto* boite = qobject_cast<FrmMessage*>(w)) {
                messages << boite->message();
                QTest::keyClick(boite, Qt::Key_Escape);
            } else if (auto* dossiers = qobject_cast<ChoixSuffixe*>(w)) {
                dossiers->Suffixe->setText("FEN");
                dossiers->OK->click();
            } else if (auto* annees = qobject_cast<ChoixExercice*>(w)) {
                if (!m_choisi) {
                    m_choisi = true;
                    annees->OK()->click();
                } else {
                    echap = true;
                    QTest::keyClick(annees, Qt::Key_Escape);
                }
            } else {
                inattendues << QString::fromLatin1(w->metaObject()->className());
                w->close();
            }
        });
    }
    QTimer m_minuterie;
    QWidget* m_dernier = nullptr;
    bool m_choisi = false;
};

} // namespace

// A year refused for damage at start-up, its dialog then left with Esc: no
// year is loaded. The main window says so in its caption, fills no window
// of that year (no dashboard), offers none of the entries that need one,
// and nothing creates a file in the dossier folder, not even the customer
// balance that the dashboard links to. The repair it sends the user to
// names the damage and writes no file of a commercial dossier either.
TEST_F(FenetresDossierEndommage, UnExerciceRefuseNOuvreRienEtNEcritRien)
{
    // The start-up makes the program folder current: the next tests get
    // theirs back once it is removed.
    struct RepertoireCourant {
        fs::path initial = fs::current_path();
        ~RepertoireCourant()
        {
            std::error_code ec;
            fs::current_path(initial, ec);
        }
    } repertoire;
    ASSERT_NO_FATAL_FAILURE(ouvrirUneFoisEtFermer());
    ASSERT_NO_FATAL_FAILURE(ChargerDossierExemple(ctx()));
    using namespace exemple;
    AjouterEcritureExemple(ctx(), "15/03/05", kBQ, "BQ0001", "Cotisation",
                           {LigneExemple(kBanque, 120.0, 0.0), LigneExemple(kPrestations, 0.0, 120.0)});
    FermerFichiers(ctx());
    // The general account of line 1 zeroed, the line still posted.
    const fs::path lignes = dossier() / "LGN70-1.FEN";
    std::string octets = lireTexteBrut(lignes);
    ASSERT_GE(octets.size(), 82u);
    octets[2] = octets[3] = '\0';
    ecrireTexteBrut(lignes, octets);
    ecrireTexteBrut(m_programme / "TARVO.INI", "Times New Roman\r\nFEN\r\n");
    ctx().DossierCommercialCourant = {};
    ctx().NumeroExercice = 0;
    const auto avant = octetsDossier(dossier());

    enregistrerToutesLesFenetres();
    auto principale = std::make_unique<LesMenus>(ctx());
    PiloteRefus pilote;
    ASSERT_TRUE(principale->demarrer());
    QApplication::processEvents();
    EXPECT_TRUE(pilote.inattendues.isEmpty()) << pilote.inattendues.join(", ").toStdString();
    EXPECT_TRUE(pilote.echap);
    ASSERT_FALSE(pilote.messages.isEmpty());
    const QString refus = pilote.messages.back();
    EXPECT_TRUE(refus.contains("LGN70-1.FEN") && refus.contains("CompteG")) << refus.toStdString();
    EXPECT_TRUE(refus.contains("aucun fichier du dossier n'a été modifié")) << refus.toStdString();

    EXPECT_FALSE(ExerciceCharge(ctx()));
    EXPECT_TRUE(principale->zoneDocuments()->subWindowList().isEmpty());
    EXPECT_TRUE(principale->indication().isEmpty()) << principale->indication().toStdString();
    EXPECT_EQ(principale->windowTitle().toStdString(),
              droiteSansBlancs(ctx().DossierCourant.Nom) + " * " + kTitreSansExercice);
    for (const char* nom : {"Exercice", "Saisie_des_ecritures", "Solde_Comptes_Clients", "Mnu_Soldes_Comptes_Membres",
                            "ChoixDossierFacturation", "Validation_Ecritures", "Ouverture_Exercice", "La_Cloture",
                            "configuration_dossier_0", "ListerComptesG"})
        EXPECT_FALSE(principale->action(nom)->isEnabled()) << nom;
    for (const char* nom : {"Changement_Dossier", "Choix_Exercice", "Fichiers_Indexation", "Quitter"})
        EXPECT_TRUE(principale->action(nom)->isEnabled()) << nom;
    EXPECT_FALSE(principale->boutonOutil("LesFactures")->isEnabled());
    EXPECT_FALSE(principale->boutonOutil("Bouton_Repertoire")->isEnabled());
    EXPECT_TRUE(principale->grab().save(CheminCapture("ExerciceRefuse.png")));

    // The keys of the dashboard and of the customer balances do nothing;
    // the customer balance brought forward as the dashboard's link did
    // finds no customer file to open.
    QTest::keyClick(principale.get(), Qt::Key_F9);
    QTest::keyClick(principale.get(), Qt::Key_F5, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(principale->zoneDocuments()->subWindowList().isEmpty());
    if (QWidget* soldes = principale->amenerAuPremierPlan("SoldeClients")) principale->fermerFenetre(soldes);
    QApplication::processEvents();

    // The repair names the line and rebuilds nothing of a commercial dossier.
    QStringList rapports;
    boites::definirInterception([&](const QString&, int, const QString& texte) {
        rapports << texte;
        return false;
    });
    principale->action("Fichiers_Indexation")->trigger();
    QApplication::processEvents();
    boites::definirInterception({});
    EXPECT_TRUE(principale->zoneDocuments()->subWindowList().isEmpty());
    ASSERT_EQ(rapports.size(), 1) << (rapports + pilote.messages).join(" / ").toStdString();
    EXPECT_TRUE(rapports.front().contains("LGN70-1.FEN")) << rapports.front().toStdString();
    EXPECT_TRUE(pilote.inattendues.isEmpty()) << pilote.inattendues.join(", ").toStdString();

    const auto apres = octetsDossier(dossier());
    std::vector<std::string> nouveaux;
    for (const auto& [nom, contenu] : apres)
        if (!avant.count(nom)) nouveaux.push_back(nom);
    EXPECT_EQ(nouveaux, std::vector<std::string>{});
    EXPECT_EQ(apres, avant);
    principale.reset();
}
