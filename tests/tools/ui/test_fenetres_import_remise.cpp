// The entry import window and the cheque remittance window driven as a user
// would: a chosen file coloured and posted, the continuous sheet kept across
// two openings, and a remittance from the choice of its cheques to its entry,
// with its printed list read back from the PDF.
#include "platform/ui/lecture_pdf.h"
#include "support/modales.h"
#include "support/dossier_ventes.h"
#include "support/exercices_exemple.h"
#include "support/captures.h"
#include "support/panne_lecture.h"

#include "common/cp1252.h"
#include "common/texte.h"
#include "platform/document_impression.h"
#include "platform/fenetres_apercu.h"
#include "platform/grille.h"
#include "platform/services_impression.h"
#include "storage/contexte.h"
#include "storage/enr_banque.h"
#include "storage/enr_client.h"
#include "storage/enr_reglement.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"
#include "tools/importation_ecritures.h"
#include "tools/remise_cheques.h"
#include "tools/ui/bordereau_remise.h"
#include "tools/ui/importation.h"
#include "tools/ui/remise_cheques_fenetre.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <fstream>
#include <functional>
#include <memory>

using namespace exemple;

namespace {

void capturer(QWidget& w, const char* nom)
{
    QApplication::processEvents();   // pending layout requests
    w.grab().save(DossierCaptures() + QLatin1Char('/') + QString::fromLatin1(nom) + QStringLiteral(".png"));
}

// Closes every box that opens meanwhile and notes its text; a question is
// answered `reponse`.
class BoitesNotees {
public:
    explicit BoitesNotees(QMessageBox::StandardButton r = QMessageBox::No) : reponse(r)
    {
        QObject::connect(&m_minuterie, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || qobject_cast<QFileDialog*>(w) || qobject_cast<Importation*>(w)) return;
            auto* boite = qobject_cast<QMessageBox*>(w);
            QString texte = boite ? boite->text() : w->windowTitle();
            for (QLabel* l : w->findChildren<QLabel*>()) texte += QLatin1Char('|') + l->text();
            vues << texte;
            if (boite && boite->button(reponse)) boite->button(reponse)->click();
            else if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
            else w->close();
        });
        m_minuterie.start(20);
    }
    QStringList vues;
    QMessageBox::StandardButton reponse;

private:
    QTimer m_minuterie;
};

// One entry of two rows, as the sheet writes them.
const std::string kUneEcriture = "1\t15/03/05\tOD\tX1\t512\tVente\t\t100,00\t0,00\t\t\tPR\r\n"
                                 "\t15/03/05\tOD\tX1\t706\t\t\t0,00\t100,00\t\t\tPR\r\n";

bool attendre(const std::function<bool()>& condition)
{
    for (int i = 0; i < 200 && !condition(); ++i) QTest::qWait(10);
    return condition();
}

std::string lireOctets(const std::filesystem::path& chemin)
{
    std::ifstream f(chemin, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

template <class T>
void ecrireCommercial(Contexte& ctx, int fichier, int32_t n, const T& enr)
{
    FichierDonnees f;
    ASSERT_FALSE(f.ouvrir(ctx.CheminDossier / (std::string(EntreeDuRegistre(fichier).racine) + "ABC"),
                          EntreeDuRegistre(fichier).longueur));
    ASSERT_FALSE(f.ecrire(n, enr));
}

} // namespace

class FenetresImportRemise : public DossierVentes {
protected:
    void SetUp() override
    {
        DossierVentes::SetUp();
        std::ofstream(m_programme / "Messages.HP2", std::ios::binary | std::ios::app)
            << utf8VersCp1252("154=Enregistrer les modifications dans le fichier <Parametre1> ?\r\n"
                              "62=Cochez les chèques à remettre\r\n");
        std::ofstream(m_programme / "Messages.HP1", std::ios::binary)
            << utf8VersCp1252("'14\r\n48\r\nLignes non chargées\r\n<Parametre1> lignes (<Parametre2>)\r\n"
                              "'15\r\n64\r\nComptabilisation terminée\r\n<Parametre1> écritures\r\n"
                              "'65\r\n16\r\nÉcriture déséquilibrée\r\nDébits et crédits diffèrent.\r\n'66\r\n");
        ctx().SecteurCourant = 1;   // PR, as the loading of the year sets it
        fermerApercu();
    }
    void TearDown() override
    {
        fermerApercu();
        DossierVentes::TearDown();
    }
    // A file to import outside the dossier folder (not yet written).
    std::filesystem::path fichierDehors() const
    {
        std::filesystem::create_directories(m_programme / "importations");
        return m_programme / "importations" / "releve.txt";
    }
    // The preview window belongs to the test that opened it.
    static void fermerApercu()
    {
        delete PrintPreviewMDI::InstanceExistante();
    }
};

TEST_F(FenetresImportRemise, UnFichierChoisiEstColorieEtPoste)
{
    const std::filesystem::path fichier = ctx().CheminDossier / "releve.txt";
    std::ofstream(fichier, std::ios::binary)
        << "N°\tDate\tJournal\tPièce\tCompte\r\n"
           "1\t15/03/05\tOD\tX1\t512\tVente\t\t100,00\t0,00\t\t\tPR\r\n"
           "\t15/03/05\tOD\tX1\t706\t\t\t0,00\t60,00\t\t\tPR\r\n"
           "\t15/03/05\tOD\tX1\t706\t\t\t0,00\t40,00\t\t\tPR\r\n"
           "2\t5/4/2005\tOD\tX2\t530\tAchat\t\t50,00\t0,00\t\t\tPR\r\n"
           "\t5/4/2005\tOD\tX2\t512\t\t\t0,00\t50,00\t\t\tPR\r\n";
    const int16_t avant = ctx().NombreEcritures;
    BoitesNotees boites;
    repondreFichier(QString::fromStdString(fichier.string()));
    Importation w(ctx());
    w.show();
    ASSERT_TRUE(attendre([&] { return !w.modeFeuille(); }));
    EXPECT_TRUE(w.windowTitle().contains(QStringLiteral("releve.txt")));
    ASSERT_EQ(w.ListeLignes->NombreLignes(), 5);   // the title line is not loaded

    // Selecting a row shows it in the fields; its account's name shows.
    w.ListeLignes->SelectionnerLigne(1);
    EXPECT_EQ(w.LeCompteG->text(), "512");
    EXPECT_EQ(w.Debit->text(), "100,00");
    EXPECT_FALSE(w.NomCompteG->text().isEmpty());

    w.Colorier->click();
    const QColor blanc(255, 255, 255), bleu(116, 178, 255);
    EXPECT_EQ(w.ListeLignes->CouleurFond(6, 3), blanc);
    EXPECT_EQ(w.ListeLignes->CouleurFond(6, 4), bleu);
    EXPECT_EQ(w.ListeLignes->CouleurFond(6, 5), bleu);
    capturer(w, "Importation");

    // The title line is not named as a line left out: the only box is the
    // posting's.
    w.Inclure->click();
    ASSERT_EQ(boites.vues.size(), 1) << boites.vues.join(" / ").toStdString();
    EXPECT_TRUE(boites.vues[0].contains("2 écritures")) << boites.vues[0].toStdString();
    EXPECT_EQ(ctx().NombreEcritures, avant + 2);
    EXPECT_EQ(w.ListeLignes->NombreLignes(), 0);
    // The posted rows leave the imported file, so that they cannot be posted
    // twice, and the title line with them.
    EXPECT_EQ(lireOctets(fichier), "");
    EXPECT_TRUE(SoldesEgauxReconstruction(ctx()));
    w.Quitter->click();
}

// A file from another program, its lines ended by CR alone: the rows it
// cannot read (a date that is not one, ";" separators, a row shifted by a
// missing field) are named at loading and stay in the file once the rest is posted.
TEST_F(FenetresImportRemise, LesLignesIllisiblesSontSignaleesEtRestentDansLeFichier)
{
    const std::filesystem::path fichier = ctx().CheminDossier / "banque.txt";
    const std::string illisibles[] = {"1\t31/02/05\tOD\tX1\t512\tVente\t\t9,00\t0,00\t\t\tPR",
                                      "2;15/03/05;OD;X2;512;Vente;;8,00;0,00;;;PR",
                                      "15/03/05\tOD\tX3\t512\tVente\t\t7,00\t0,00\t\t\tPR"};
    std::ofstream(fichier, std::ios::binary)
        << "1\t15/03/05\tOD\tX1\t512\tVente\t\t100,00\t0,00\t\t\tPR\r"
        << illisibles[0] << "\r" << illisibles[1] << "\r\r" << illisibles[2] << "\r"
        << "\t15/03/05\tOD\tX1\t706\t\t\t0,00\t100,00\t\t\tPR\r";
    const int16_t avant = ctx().NombreEcritures;
    BoitesNotees boites;
    repondreFichier(QString::fromStdString(fichier.string()));
    Importation w(ctx());
    w.show();
    ASSERT_TRUE(attendre([&] { return !w.modeFeuille() && boites.vues.size() == 1; }));
    ASSERT_EQ(w.ListeLignes->NombreLignes(), 2);
    EXPECT_EQ(w.ListeLignes->Texte(5, 2), "706");
    EXPECT_TRUE(boites.vues[0].contains("3 lignes (2, 3, 5)")) << boites.vues[0].toStdString();

    w.Inclure->click();
    ASSERT_EQ(boites.vues.size(), 2) << boites.vues.join(" / ").toStdString();
    EXPECT_TRUE(boites.vues[1].contains("1 écritures")) << boites.vues[1].toStdString();
    EXPECT_EQ(ctx().NombreEcritures, avant + 1);
    EXPECT_EQ(lireOctets(fichier), illisibles[0] + "\r\n" + illisibles[1] + "\r\n" + illisibles[2] + "\r\n");
    w.Quitter->click();
}

// 100,001 against 100 differs by 0.001: refused as unbalanced, not posted
// as 100.00 against 100.00.
TEST_F(FenetresImportRemise, UnMillemeDEcartEstRefuse)
{
    const std::filesystem::path fichier = ctx().CheminDossier / "ecart.txt";
    const std::string octets = "1\t15/03/05\tOD\tX1\t512\tVente\t\t100,001\t0,00\t\t\tPR\r\n"
                               "\t15/03/05\tOD\tX1\t706\t\t\t0,00\t100,00\t\t\tPR\r\n";
    std::ofstream(fichier, std::ios::binary) << octets;
    const int16_t avant = ctx().NombreEcritures;
    BoitesNotees boites;
    repondreFichier(QString::fromStdString(fichier.string()));
    Importation w(ctx());
    w.show();
    ASSERT_TRUE(attendre([&] { return !w.modeFeuille(); }));
    ASSERT_EQ(w.ListeLignes->NombreLignes(), 2);
    w.Inclure->click();
    ASSERT_EQ(boites.vues.size(), 1) << boites.vues.join(" / ").toStdString();
    EXPECT_TRUE(boites.vues[0].contains("Écriture déséquilibrée")) << boites.vues[0].toStdString();
    EXPECT_EQ(ctx().NombreEcritures, avant);
    EXPECT_EQ(w.ListeLignes->NombreLignes(), 2);
    w.Quitter->click();   // the question to save is answered No
    EXPECT_EQ(lireOctets(fichier), octets);
}

TEST_F(FenetresImportRemise, LaFeuilleEstGardeeDUneOuvertureALAutre)
{
    BoitesNotees boites;
    {
        repondreFichier({});
        Importation w(ctx());
        w.show();
        QTest::qWait(100);
        ASSERT_TRUE(w.modeFeuille());
        EXPECT_EQ(w.windowTitle(), "Importation d'écritures (Saisie au km)");
        w.AjouterLigne->click();
        ASSERT_EQ(w.ListeLignes->NombreLignes(), 1);
        EXPECT_EQ(w.ListeLignes->Texte(2, 1), QString::fromStdString(ctx().DateDuJour));
        w.LaDate->setText("20/03/05");
        w.LeJournal->setText("OD");
        w.LeCompteG->setText("512");
        EXPECT_EQ(w.LeSecteur->text(), "PR");   // the current sector
        w.Libelle->setText("Report");
        w.Debit->setFocus();
        w.Debit->selectAll();
        QTest::keyClicks(w.Debit, "25");
        EXPECT_TRUE(w.AjouterLigne->isDefault());
        // A second row copies the first one's date, journal and account.
        w.AjouterLigne->click();
        ASSERT_EQ(w.ListeLignes->NombreLignes(), 2);
        EXPECT_EQ(w.ListeLignes->Texte(2, 2), "20/03/05");
        EXPECT_EQ(w.ListeLignes->Texte(5, 2), "512");

        // Unbalanced: refused, nothing written.
        const int16_t avant = ctx().NombreEcritures;
        w.Inclure->click();
        EXPECT_EQ(boites.vues.size(), 1) << boites.vues.join(" / ").toStdString();
        EXPECT_EQ(ctx().NombreEcritures, avant);
        EXPECT_EQ(w.ListeLignes->NombreLignes(), 2);
        capturer(w, "ImportationFeuille");
        w.Quitter->click();
    }
    const std::string octets = lireOctets(CheminFeuilleSaisie(ctx()));
    EXPECT_EQ(octets.substr(0, octets.find("\r\n") + 2),
              utf8VersCp1252("\t20/03/05\tOD\t\t512\tReport\t\t25,00\t0,00\t\t\tPR\r\n"));

    repondreFichier({});
    Importation w(ctx());
    w.show();
    QTest::qWait(100);
    ASSERT_EQ(w.ListeLignes->NombreLignes(), 2);
    EXPECT_EQ(w.ListeLignes->Texte(8, 1), "25,00");
    w.Quitter->click();
}

// A file that could not be read is never written back, whatever the user
// does: the sheet (saved without a question at the window's showing and at
// its closing) and a chosen file (whose closing would ask to save an empty
// grid over it, every question answered Yes here). The grid takes no row, and
// every way out closes the window.
TEST_F(FenetresImportRemise, UnFichierIllisibleNEstJamaisReecrit)
{
    const std::filesystem::path dehors = fichierDehors();
    const std::string& octets = kUneEcriture;
    enum class Sortie { Fermer, Echap, CaseFermeture };
    for (const bool feuille : {true, false}) {
        const std::filesystem::path fichier = feuille ? CheminFeuilleSaisie(ctx()) : dehors;
        std::ofstream(fichier, std::ios::binary | std::ios::trunc) << octets;
        for (const Sortie sortie : {Sortie::Fermer, Sortie::Echap, Sortie::CaseFermeture}) {
            SCOPED_TRACE(testing::Message() << (feuille ? "feuille" : "fichier choisi") << ", sortie " << int(sortie));
            BoitesNotees boites(QMessageBox::Yes);
            {
                const PanneLecture panne(EchouerSur(AppelLecture::Lecture, fichier.filename().string(), EIO, 1, true));
                repondreFichier(feuille ? QString() : QString::fromStdString(dehors.string()));
                Importation w(ctx());
                w.show();
                ASSERT_TRUE(attendre([&] { return w.modeFeuille() == feuille && !boites.vues.isEmpty(); }));
                QTest::qWait(100);
                EXPECT_FALSE(w.fichierLu());
                EXPECT_EQ(w.ListeLignes->NombreLignes(), 0);
                w.AjouterLigne->click();
                QTest::keyClicks(w.ListeLignes, "+");
                w.Inclure->click();
                EXPECT_EQ(w.ListeLignes->NombreLignes(), 0);
                switch (sortie) {
                case Sortie::Fermer: w.Quitter->click(); break;
                case Sortie::Echap: QTest::keyClick(&w, Qt::Key_Escape); break;
                case Sortie::CaseFermeture: w.close(); break;
                }
                EXPECT_TRUE(attendre([&] { return !w.isVisible(); }));
                EXPECT_GT(panne.echecs(), 0);
            }
            EXPECT_EQ(lireOctets(fichier), octets);
            for (const QString& vue : boites.vues)
                EXPECT_FALSE(vue.contains("Enregistrer les modifications")) << vue.toStdString();
        }
    }
}

// A question to save the user's changes that cannot be asked (its catalogue
// refused), or a save that fails, is no answer: the window stays open with
// the rows, until the user chooses to leave them; with nothing changed it
// closes. The file is never touched meanwhile.
TEST_F(FenetresImportRemise, DesModificationsNonEnregistreesGardentLaFenetreOuverte)
{
    const std::filesystem::path dehors = fichierDehors();
    const std::string& octets = kUneEcriture;
    const std::string feuille = CheminFeuilleSaisie(ctx()).filename().string();
    struct Cas {
        const char* nom;
        bool feuille;
        RegleLecture panne;
    };
    const Cas cas[] = {
        {"question illisible", false, EchouerSur(AppelLecture::Lecture, "Messages.HP2", EIO, 1, true)},
        {"feuille non enregistrée", true, [feuille](const AppelDisque& a) {
             return a.appel == AppelLecture::Ecriture && a.chemin.filename().string().starts_with(feuille) ? EIO : 0;
         }},
    };
    for (const Cas& c : cas) {
        for (const bool modifiee : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.nom << (modifiee ? ", modifiée" : ", intacte"));
            const std::filesystem::path fichier = c.feuille ? CheminFeuilleSaisie(ctx()) : dehors;
            std::ofstream(fichier, std::ios::binary | std::ios::trunc) << octets;
            BoitesNotees boites(QMessageBox::No);
            repondreFichier(c.feuille ? QString() : QString::fromStdString(dehors.string()));
            Importation w(ctx());
            w.show();
            ASSERT_TRUE(attendre([&] { return w.modeFeuille() == c.feuille && w.ListeLignes->NombreLignes() == 2; }));
            QTest::qWait(100);
            if (modifiee) {
                w.ListeLignes->SelectionnerLigne(1);
                w.Libelle->setText("Vente corrigée");
            }
            {
                const PanneLecture panne(c.panne);
                w.Quitter->click();
                QTest::qWait(200);
                EXPECT_GT(panne.echecs(), 0);
                EXPECT_EQ(w.isVisible(), modifiee) << boites.vues.join(" / ").toStdString();
                if (modifiee) {
                    ASSERT_EQ(w.ListeLignes->NombreLignes(), 2);
                    EXPECT_EQ(w.ListeLignes->Texte(6, 1), "Vente corrigée");
                    EXPECT_TRUE(boites.vues.last().contains("Fermer la fenêtre sans les enregistrer"))
                        << boites.vues.join(" / ").toStdString();
                    // Leaving them is the user's choice.
                    boites.reponse = QMessageBox::Yes;
                    w.close();
                    EXPECT_TRUE(attendre([&] { return !w.isVisible(); }));
                }
            }
            EXPECT_EQ(lireOctets(fichier), octets);
        }
    }
}

// An invoice payment and a plain cheque waiting on the cash account (PR).
class RemiseFenetre : public FenetresImportRemise {
protected:
    void SetUp() override
    {
        FenetresImportRemise::SetUp();
        ecrirePiece(Fic_Factures, 7, m_client, 100.0);
        Enr_Recouvrement r;
        r.NumeroPiece = 7;
        ecrireCommercial(ctx(), Fic_Recouvrements, 1, r);
        AjouterEcritureExemple(ctx(), "05/02/05", kOD, "R    1", "RABC Règlement",
                               {LigneExemple(kCaisse, 100, 0), LigneExemple(kClients, 0, 100)});
        AjouterEcritureExemple(ctx(), "06/02/05", kBQ, "BQ5", "Divers",
                               {LigneReference(kCaisse, 30, 0, "CHQ123"), LigneExemple(kPrestations, 0, 30)});
    }

    // The remittance of `w`, whose bank (bank 1, holding `octets`) could not
    // be read, completed and posted: the first Valider reads the bank again,
    // shows it and writes nothing; the next posts, the bank record keeping
    // its particulars.
    void validerApresBanqueIllisible(RemiseCheques& w, const std::string& octets)
    {
        const std::filesystem::path banques = CheminFichier(ctx(), Fic_Banques);
        w.LeSecteur[0]->setText("PR");
        w.LeJournal->setText("BQ");
        w.LaDate->setText("28/02/05");
        w.Imprimer->click();
        ASSERT_TRUE(w.Valider->isEnabled());
        const int16_t avant = ctx().NombreEcritures;
        w.Valider->click();
        EXPECT_EQ(ctx().NombreEcritures, avant);
        EXPECT_EQ(lireOctets(banques), octets);
        EXPECT_EQ(w.Nom->text(), "BANQUE DU NORD");
        w.Imprimer->click();
        w.Valider->click();
        EXPECT_EQ(ctx().NombreEcritures, avant + 1);
        Enr_Banque relue;
        ASSERT_FALSE(LireBanque(ctx(), 1, relue));
        EXPECT_EQ(droiteSansBlancs(relue.Nom), "BANQUE DU NORD");
        EXPECT_EQ(droiteSansBlancs(relue.ReferenceCompte), "FR76 0000");
    }

    // Bank 1: the account 512 with its journal and particulars.
    void ecrireBanqueDuNord()
    {
        Enr_Banque banque;
        banque.CompteG = kBanque;
        banque.Journal = kBQ;
        banque.Libelle = "Remise chèques";
        banque.Nom = "BANQUE DU NORD";
        banque.ReferenceCompte = "FR76 0000";
        FichierDonnees f;
        ASSERT_FALSE(f.ouvrir(CheminFichier(ctx(), Fic_Banques), EntreeDuRegistre(Fic_Banques).longueur));
        ASSERT_FALSE(f.ecrire(1, banque));
    }
};

TEST_F(RemiseFenetre, DeLaSelectionALEcriture)
{
    BoitesNotees boites;
    RemiseCheques w(ctx());
    w.resize(900, 700);
    w.show();
    EXPECT_EQ(ctx().SaisieEnCours, 100);
    w.LeCompteG[1]->setText("53");
    w.LeSecteur[1]->setText("PR");
    ASSERT_EQ(w.ListeEcritures->NombreLignes(), 2);
    EXPECT_EQ(w.ListeEcritures->Texte(3, 1), "F7");
    EXPECT_EQ(w.ListeEcritures->Texte(4, 1), "DURAND");
    EXPECT_EQ(w.NombreTotalDeCheques->text(), "2 chèque(s) à encaisser");
    EXPECT_FALSE(w.Valider->isEnabled());

    // The plain cheque stays out of this remittance.
    w.basculerCheque(2);
    EXPECT_EQ(w.NombreDeChequesSurRemise->text(), "1 chèque(s) à l'encaissement");
    EXPECT_TRUE(w.LeSolde->text().startsWith("100,00"));

    // The drawer's bank typed over the row is kept in the customer.
    w.ListeEcritures->SelectionnerLigne(1);
    w.OuvrirEditionCheque(true);
    ASSERT_TRUE(w.editionOuverte());
    EXPECT_FALSE(w.Quitter->isEnabled());
    QTest::keyClicks(w.BanqueClient->lineEdit(), "credit mutuel");
    QTest::keyClick(w.BanqueClient->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(w.editionOuverte());
    EXPECT_TRUE(w.Quitter->isEnabled());
    EXPECT_EQ(w.ListeEcritures->Texte(5, 1), "CREDIT MUTUEL");
    EXPECT_GE(w.BanqueClient->findText("CREDIT MUTUEL"), 0);

    w.LeCompteG[0]->setText("512");
    w.LeSecteur[0]->setText("PR");
    w.LeJournal->setText("BQ");
    w.LaDate->setText("28/02/05");
    w.Nom->setText("BANQUE DU NORD");
    w.ReferenceCompte->setText("FR76 0000");
    capturer(w, "RemiseCheques");

    // Printing the list makes the entry available; choosing all or none
    // withdraws it until the list is printed again.
    w.Imprimer->click();
    EXPECT_TRUE(w.Valider->isEnabled());
    EXPECT_EQ(PrintPreviewMDI::Instance(ctx()).VSPrinter1().NombrePages(), 1);
    w.Cmd_ToutSelectionner->click();
    EXPECT_FALSE(w.Valider->isEnabled());
    EXPECT_EQ(w.NombreDeChequesSurRemise->text(), "2 chèque(s) à l'encaissement");
    w.Cmd_RienSelectionner->click();
    EXPECT_FALSE(w.Valider->isEnabled());
    w.basculerCheque(1);
    w.Imprimer->click();
    ASSERT_TRUE(w.Valider->isEnabled());

    const int16_t avant = ctx().NombreEcritures;
    w.Valider->click();
    EXPECT_TRUE(boites.vues.isEmpty()) << boites.vues.join(" / ").toStdString();
    ASSERT_EQ(ctx().NombreEcritures, avant + 1);
    EXPECT_TRUE(SoldesEgauxReconstruction(ctx()));
    // The remitted cheque has left the list; the bank record was made.
    ASSERT_EQ(w.ListeEcritures->NombreLignes(), 1);
    EXPECT_EQ(w.ListeEcritures->Texte(1, 1), "BQ5");
    int16_t banque = 0;
    ASSERT_FALSE(NumeroBanque(ctx(), kBanque, banque));
    EXPECT_EQ(banque, 1);
    EXPECT_FALSE(w.Valider->isEnabled());

    w.close();
    // The bank names are offered again at the next opening.
    const std::string banques = lireOctets(ctx().CheminDossier / ("C204_BQC." + ctx().SuffixeDossier));
    EXPECT_NE(banques.find("CREDIT MUTUEL"), std::string::npos);
    RemiseCheques suivante(ctx());
    EXPECT_EQ(suivante.LeCompteG[0]->text(), "512");   // the last remittance's bank
    EXPECT_EQ(suivante.Nom->text(), "BANQUE DU NORD");
    EXPECT_GE(suivante.BanqueClient->findText("CREDIT MUTUEL"), 0);
}

// The bank record of the account chosen could not be read: the remittance
// does not write the particulars shown (none of that bank) into it, but
// reads it again and shows it; only the next posting is made.
TEST_F(RemiseFenetre, UneBanqueIllisibleNEstPasReecrite)
{
    const std::filesystem::path banques = CheminFichier(ctx(), Fic_Banques);
    ASSERT_NO_FATAL_FAILURE(ecrireBanqueDuNord());
    const std::string octets = lireOctets(banques);
    BoitesNotees boites;
    RemiseCheques w(ctx());
    w.show();
    w.LeCompteG[1]->setText("53");
    w.LeSecteur[1]->setText("PR");
    w.basculerCheque(2);
    {
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, banques.filename().string(), EIO, 1, true));
        w.LeCompteG[0]->setText("512");
        EXPECT_GT(panne.echecs(), 0);
    }
    ASSERT_TRUE(attendre([&] { return boites.vues.size() == 1; }));
    EXPECT_TRUE(w.Nom->text().isEmpty());
    ASSERT_NO_FATAL_FAILURE(validerApresBanqueIllisible(w, octets));
    w.close();
}

// The same bank account typed by the user, the focus in its box: the box that
// says the failure gives the focus back to the account box as it closes, and
// the user may come back to it later. The account looked up again as its box
// takes the focus (no bank read then) does not end the failure: the posting
// reads the bank again and writes nothing, and the bank record keeps its
// particulars.
TEST_F(RemiseFenetre, UneBanqueIllisibleLeResteQuandSonCompteReprendLeFocus)
{
    const std::filesystem::path banques = CheminFichier(ctx(), Fic_Banques);
    ASSERT_NO_FATAL_FAILURE(ecrireBanqueDuNord());
    const std::string octets = lireOctets(banques);
    BoitesNotees boites;
    RemiseCheques w(ctx());
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.LeCompteG[1]->setText("53");
    w.LeSecteur[1]->setText("PR");
    w.basculerCheque(2);
    w.LeCompteG[0]->setFocus();
    {
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, banques.filename().string(), EIO, 1, true));
        QTest::keyClicks(w.LeCompteG[0], "512");
        EXPECT_GT(panne.echecs(), 0);
    }
    ASSERT_TRUE(attendre([&] { return boites.vues.size() == 1; }));
    EXPECT_TRUE(w.LeCompteG[0]->hasFocus());
    EXPECT_TRUE(w.Nom->text().isEmpty());
    w.LeSecteur[0]->setFocus();
    w.LeCompteG[0]->setFocus();   // back to the account, then on
    w.LeSecteur[0]->setFocus();
    ASSERT_NO_FATAL_FAILURE(validerApresBanqueIllisible(w, octets));
    EXPECT_EQ(boites.vues.size(), 1) << boites.vues.join(" / ").toStdString();
    w.close();
}

TEST_F(FenetresImportRemise, LeBordereauTientVingtSeptChequesParPage)
{
    BordereauRemise b;
    b.piece = "BQ13";
    b.date = "28/02/05";
    b.nomBanque = "BANQUE DU NORD";
    b.referenceCompte = "FR76";
    b.total = "2 800,00";
    b.cheques.push_back({"BQ5", "", "CHQ123", "TIREUNIQUE", "POSTE", "30,00"});
    for (int i = 1; i < 28; ++i) b.cheques.push_back({"R    1", "ABC", "F7", "DURAND", "CREDIT", "100,00"});
    DocumentImpression d;
    ImprimerBordereauRemise(ctx(), d, b);
    ASSERT_EQ(d.NombrePages(), 2);
    const QString pdf = QString::fromStdString((ctx().CheminDossier / "bordereau.pdf").string());
    ASSERT_TRUE(EcrirePDF(d, pdf, QStringLiteral("Remise")));
    const std::vector<PagePdf> pages = lirePdf(pdf);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].compter("DURAND"), 26);
    EXPECT_EQ(pages[1].compter("DURAND"), 1);
    // A piece that is not generated prints with an empty dossier first.
    const MotPdf* premier = pages[0].trouver("-CHQ123-BQ5");
    ASSERT_TRUE(premier);
    // The table stands against the right margin, from 9 cm down.
    EXPECT_GT(premier->gauche, 6.5);
    EXPECT_GT(premier->haut, 9.0);
    for (const PagePdf& p : pages) {
        EXPECT_TRUE(p.trouver("BÉNÉFICIAIRE"));
        EXPECT_TRUE(p.trouver("BQ13"));
    }
    // The count and total show on the first page only.
    EXPECT_TRUE(pages[0].trouver("total"));
    EXPECT_FALSE(pages[1].trouver("total"));
    EXPECT_TRUE(pages[1].trouver("2") && pages[1].compter("/") >= 1);
}
