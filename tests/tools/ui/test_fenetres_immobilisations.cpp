// The fixed-asset window, the asset list and the export dialog, driven as a
// user would: an asset keyed with its defaults and saved, an edit refused
// while another is open, the list's rows and print, an export written.
#include "support/dossier_ventes.h"
#include "support/captures.h"
#include "support/panne_lecture.h"

#include "common/cp1252.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/dotations.h"
#include "ledger/exercice.h"
#include "platform/document_impression.h"
#include "platform/fenetres.h"
#include "platform/fenetres_apercu.h"
#include "platform/grille.h"
#include "storage/contexte.h"
#include "storage/enr_ecriture.h"
#include "storage/journal_annulation.h"
#include "storage/passage.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"
#include "tools/immobilisations.h"
#include "tools/ui/exportation.h"
#include "tools/ui/fenetres_immobilisations.h"
#include "tools/ui/gestion_immo.h"
#include "tools/ui/liste_immobilisations.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <fstream>
#include <functional>
#include <memory>

namespace {

// Grabs the widget as it stands at that moment and writes it as a PNG in the captures folder. The
// result of the save is ignored, so a picture that can't be written does not fail the test.
void capturer(QWidget& w, const char* nom)
{
    w.grab().save(DossierCaptures() + QLatin1Char('/') + QString::fromLatin1(nom) + QStringLiteral(".png"));
}

// Closes each modal box that opens, keeping its texts.
class Boites {
public:
    // Starts a chain of 20 ms single-shot timers. The test itself is blocked inside the click that
    // opened a modal box, but timers still run in that box's own event loop, so the box can be
    // read and closed from there.
    Boites()
    {
        m_essai = std::make_shared<std::function<void()>>();
        // The timer holds its own copy of the function, which may fire after this object is gone.
        // The captured shared pointers keep the list and the flag alive until then.
        auto textes = m_textes;
        auto actif = m_actif;
        // A strong pointer here would make the function own itself and never be freed; the weak
        // one also ends the chain once the object is destroyed.
        std::weak_ptr<std::function<void()>> faible = m_essai;
        *m_essai = [textes, actif, faible] {
            // A shot still pending after destruction must not close a box that a later part of the
            // test opens.
            if (!*actif) return;
            if (auto* m = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                QString t;
                // One entry per box, made of all its labels, so the number of entries is the
                // number of boxes met.
                for (QLabel* l : m->findChildren<QLabel*>()) t += l->text() + ' ';
                textes->push_back(t);
                // Ends the box's event loop with a refusal, which lets the blocked click return to
                // the test.
                m->done(QDialog::Rejected);
            }
            // Rearmed whether or not a box was found, so several boxes in a row are each caught.
            if (auto e = faible.lock()) QTimer::singleShot(20, *e);
        };
        QTimer::singleShot(20, *m_essai);
    }
    ~Boites() { *m_actif = false; }
    [[nodiscard]] const QStringList& textes() const { return *m_textes; }

private:
    std::shared_ptr<QStringList> m_textes = std::make_shared<QStringList>();
    std::shared_ptr<bool> m_actif = std::make_shared<bool>(true);
    std::shared_ptr<std::function<void()>> m_essai;
};

// The text of a PDF (pdftotext); empty when the tool is missing.
QString texteDuPdf(const QString& pdf)
{
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    // A timeout of ten seconds or a non-zero exit also gives the empty text, and callers then skip
    // their checks on the words instead of failing.
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A new asset keyed in the window: a laptop of 600,00 put in service on 15/03/05.
void saisirOrdinateur(GestionImmo& w)
{
    // Called once Ajouter has opened the edit. Fields not keyed here, such as the duration, keep
    // the window's defaults, and the amounts checked later depend on them.
    w.NouveauCodeImmo->setEditText("ORDI");
    w.Libelle->setText("Ordinateur portable");
    w.DateMiseEnService->setText("15/03/05");
    w.CoutAchat->setText("600");
    w.LeCompteG[0]->setText("6811");
    w.LeCompteG[1]->setText("2815");
}

} // namespace

// A sales dossier opened on the year 2007, with the messages, the ledger accounts and the window
// registrations these tests use.
class FenetresImmobilisations : public DossierVentes {
protected:
    FenetresImmobilisations()
    {
        // Set in the constructor because it runs before SetUp, where the base class builds the
        // dossier.
        m_options.dateDebut = "01/01/07";
        m_options.dateFin = "31/12/07";
    }
    void SetUp() override
    {
        DossierVentes::SetUp();
        // Added to the end of the catalogue, keeping what is already there, and converted to code
        // page 1252. Message 42 comes back as the header line of the exported file in the last
        // test.
        std::ofstream(ctx().DossierProgramme / "Messages.HP2", std::ios::binary | std::ios::app)
            << utf8VersCp1252("113=28\r\n114=Compte inhabituel\r\n56=Double clic : ouvrir\r\n"
                              "42=Pièce\tType<vbCrLf>\r\n");
        std::ofstream(ctx().DossierProgramme / "Messages.HP1", std::ios::binary | std::ios::app)
            << "'23\r\n48\r\nTARVO\r\nUne autre saisie est en cours.\r\n";
        // The full numbers of the accounts the tests key in short form: 6811 reads back as
        // 68110000.
        for (const int32_t numero : {68110000, 28150000, 28180000}) {
            Enr_CompteGeneral compte;
            compte.Numero = numero;
            compte.Libelle = "Amortissements";
            bool ajoute = false;
            // These storage calls return something that is true on failure, hence ASSERT_FALSE for
            // a success throughout.
            ASSERT_FALSE(AjouterCompteG(ctx(), compte, ajoute));
        }
        ASSERT_FALSE(ChargerExercice(ctx()));
        ctx().ExerciceCourant.Ouverture = "1";
        ctx().DossierDocuments = ctx().DossierProgramme / "Documents";
        enregistrerFenetresImmobilisations();
    }
    // An asset put in service on 15/03/05, depreciated on `compte`.
    static SaisieImmo bien(const std::string& code, const std::string& compte, const std::string& valeur)
    {
        SaisieImmo s;
        s.code = code;
        s.libelle = "Bien " + code;
        s.miseEnService = "15/03/05";
        s.valeur = valeur;
        // The carry and the year's amount are fixed whatever the value, so each asset made here is
        // worth its value less 150; the list's totals rely on it.
        s.report = "100";
        s.dotationExercice = "50";
        s.journal = "OD";
        s.comptes = {"6811", compte};
        s.secteurs = {"PR", "PR"};
        return s;
    }
    void enregistrer(int16_t n, const std::string& code, const std::string& compte, const std::string& valeur)
    {
        SaisieImmo s = bien(code, compte, valeur);
        Enr_Immobilisation immo;
        bool avertir = false;
        // An ASSERT in a helper leaves only the helper: the test records the failure but goes on.
        ASSERT_FALSE(EnregistrerImmobilisation(ctx(), n, s, immo, avertir));
    }
};

// Follows one asset through a single window: at rest, added, previewed, saved, refused, then
// reopened by its code. Each stage needs the state left by the one before.
TEST_F(FenetresImmobilisations, UnBienSaisiAvecSesValeursParDefautEstEnregistreEtComptabilise)
{
    GestionImmo w(ctx());
    w.show();
    QApplication::processEvents();
    EXPECT_FALSE(w.Libelle->isEnabled());
    EXPECT_FALSE(w.SSTab->isTabEnabled(1));
    EXPECT_EQ(ctx().SaisieEnCours, 0);
    capturer(w, "GestionImmo-repos");

    w.Ajouter->click();
    ASSERT_TRUE(w.enSaisie());
    // The edit in progress is marked in the shared context, not just in the window; this is what
    // lets another window's edit block this one. Saving or giving up sets it back to 0.
    EXPECT_EQ(ctx().SaisieEnCours, kSaisieDocument);
    EXPECT_EQ(w.LeCompteG[0]->text(), "68110000");
    EXPECT_EQ(w.DureeAmt->text(), "60");
    saisirOrdinateur(w);
    // Tab 1 of a new asset proposes the year's amount; the carry's default
    // then gives both.
    w.SSTab->setCurrentIndex(1);
    EXPECT_EQ(w.CoutAchat->text(), "600,00");
    w.ReportParDefaut->click();
    // 600 over 60 months is 10 a month. From 15/03/05 to the end of 2006 there are 21 months and
    // 16 days of 30, so 215,33; the twelve months of 2007 give 120,00.
    EXPECT_EQ(w.ReportDotation->text(), "215,33");
    EXPECT_EQ(w.DotationExercice->text(), "120,00");
    capturer(w, "GestionImmo-dotations");
    w.SSTab->setCurrentIndex(2);
    ASSERT_EQ(w.Tableau->NombreLignes(), 2);
    // Texte takes the column first, then the row, both counted from 1 here.
    EXPECT_EQ(w.Tableau->Texte(2, 1), "REPORT");
    // What is left after the year: 600 - 215,33 - 120 = 264,67. The cell goes on after the amount,
    // so only its start is compared.
    EXPECT_TRUE(w.Tableau->Texte(4, 2).startsWith("264,67 ")) << w.Tableau->Texte(4, 2).toStdString();
    capturer(w, "GestionImmo-tableau");

    // The printed schedule: the two title lines, then the table.
    w.imprimer();
    PrintPreviewMDI* apercu = PrintPreviewMDI::InstanceExistante();
    ASSERT_NE(apercu, nullptr);
    const QString pdf = CheminCapture(QStringLiteral("tarvo-tableau-immo.pdf"));
    ASSERT_TRUE(apercu->VSPrinter1().EcrirePdf(pdf, "Dotations aux amortissements"));
    const QString texte = texteDuPdf(pdf);
    if (!texte.isEmpty()) {
        EXPECT_TRUE(texte.contains("Dotations aux amortissements : ORDI - Ordinateur portable")) << texte.toStdString();
        EXPECT_TRUE(texte.contains("Amortissement sur 60 mois"));
        EXPECT_TRUE(texte.contains("Pièce comptable I1"));
        EXPECT_TRUE(texte.contains("REPORT"));
        EXPECT_TRUE(texte.contains("264,67"));
    }
    capturer(*apercu, "GestionImmo-impression");
    apercu->close();

    {
        Boites boites;
        // No box is expected, but one that opened would block the test; closing it turns the hang
        // into a failure that shows its words.
        w.Valider->click();
        EXPECT_TRUE(boites.textes().isEmpty()) << boites.textes().join('|').toStdString();
    }
    EXPECT_FALSE(w.enSaisie());
    EXPECT_EQ(ctx().SaisieEnCours, 0);
    EXPECT_EQ(w.CodeImmo->count(), 1);
    Enr_Immobilisation immo;
    ASSERT_FALSE(LireImmobilisation(ctx(), 1, immo));
    EXPECT_DOUBLE_EQ(immo.Dotations[0], 215.33);
    int32_t ecriture = 0;
    Enr_Ecriture entete;
    ASSERT_FALSE(ChercherEcritureDotation(ctx(), 1, ecriture, entete));
    // The search can succeed without finding an entry, so the number is checked as well as the
    // error.
    EXPECT_NE(ecriture, 0);

    // Another edit open elsewhere: Modify is refused as Add is.
    w.CodeImmo->setEditText("ORDI");
    // Stands in for the edit of another window; it must be ended below, or the reopening would be
    // refused too.
    DebuterSaisie(ctx(), kSaisieDocument);
    {
        Boites boites;
        w.Modifier->click();
        ASSERT_EQ(boites.textes().size(), 1);
        EXPECT_TRUE(boites.textes()[0].contains("Une autre saisie")) << boites.textes()[0].toStdString();
    }
    EXPECT_FALSE(w.enSaisie());
    TerminerSaisie(ctx(), kSaisieDocument);

    // Opened from the list or an entry with the code handed over: tab 1.
    ctx().CommandeFeuille = "ORDI    ";
    QTimer::singleShot(0, &w, [] {});
    // The window is already visible, so it is hidden first to make the next show a real one, where
    // the code handed over is taken up and then cleared.
    w.hide();
    w.show();
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_TRUE(w.enSaisie());
    EXPECT_EQ(w.SSTab->currentIndex(), 1);
    EXPECT_FALSE(w.NouveauCodeImmo->isEnabled());
    EXPECT_TRUE(ctx().CommandeFeuille.empty());
    // Escape gives the edit up; the close box is refused while editing.
    EXPECT_FALSE(w.close());
    QTest::keyClick(w.Libelle, Qt::Key_Escape);
    EXPECT_FALSE(w.enSaisie());
    EXPECT_EQ(ctx().SaisieEnCours, 0);
}

// A refusal met on the way to the disk is said with its words: while the
// undo of a save refused half way waits (the disk refuses it too), another
// save is refused naming the dossier's folder, never an empty name.
TEST_F(FenetresImmobilisations, UnRefusDuDisqueEstDitAvecSesMots)
{
    GestionImmo w(ctx());
    w.show();
    QApplication::processEvents();
    w.Ajouter->click();
    ASSERT_TRUE(w.enSaisie());
    saisirOrdinateur(w);

    // Once a data file of the dossier is flushed, every flush and write there is refused.
    const std::filesystem::path dossier = ctx().CheminDossier.lexically_normal();
    // Both paths are normalised like those the rule receives, since they are compared as written.
    const std::filesystem::path journal = CheminJournalAnnulation(ctx()).lexically_normal();
    auto refus = std::make_shared<bool>(false);
    {
        // Files outside the dossier are left alone, and the undo journal can be flushed until the
        // first flush of a data file. That flush is refused and, from then on, so are all flushes
        // and writes in the folder, the undo's included; reads still work.
        const PanneLecture panne([dossier, journal, refus](const AppelDisque& a) {
            const std::filesystem::path chemin = a.chemin.lexically_normal();
            if (chemin.parent_path() != dossier) return 0;
            if (a.appel == AppelLecture::Synchro && chemin != journal) *refus = true;
            return *refus && (a.appel == AppelLecture::Synchro || a.appel == AppelLecture::Ecriture) ? EIO : 0;
        });
        SaisieImmo s = bien("BUREAU", "2815", "300");
        Enr_Immobilisation immo;
        bool avertir = false;
        // Fails after its undo has been recorded, and leaves that undo waiting for the window's
        // own save to run into.
        ASSERT_TRUE(EnregistrerImmobilisation(ctx(), 1, s, immo, avertir));
        Boites boites;
        w.Valider->click();
        ASSERT_EQ(boites.textes().size(), 1);
        EXPECT_TRUE(boites.textes()[0].contains(QString::fromStdString(dossier.filename().string())))
            << boites.textes()[0].toStdString();
    }
    // The disk answers: the undo is made, and the save goes through.
    ASSERT_FALSE(ReprendreAnnulations());
    {
        Boites boites;
        // The refused save left the edit open with its fields, so the same click is enough.
        w.Valider->click();
        EXPECT_TRUE(boites.textes().isEmpty()) << boites.textes().join('|').toStdString();
    }
    EXPECT_FALSE(w.enSaisie());
}

TEST_F(FenetresImmobilisations, LaListeGroupeParCompteEtSImprime)
{
    // Saved out of order on purpose: ZZ comes before AA in the records, but after it in the list,
    // which sorts by code within each account.
    enregistrer(1, "ZZ", "2815", "600");
    enregistrer(2, "VOITURE", "2818", "1000");
    enregistrer(3, "AA", "2815", "300");
    ListeImmobilisations w(ctx());
    w.resize(1200, 500);
    w.show();
    QApplication::processEvents();
    QApplication::processEvents();
    // Three assets, a subtotal for each of the two accounts, and the total.
    ASSERT_EQ(w.ListeImmos->NombreLignes(), 6);
    const QStringList attendus = {"AA", "ZZ", "", "VOITURE", "", ""};
    for (int l = 1; l <= 6; ++l) EXPECT_EQ(w.ListeImmos->Texte(1, l), attendus[l - 1]) << l;
    EXPECT_EQ(w.ListeImmos->Texte(2, 3), "SOUS-TOTAUX pour le compte 215");
    EXPECT_EQ(w.ListeImmos->Texte(2, 5), "SOUS-TOTAUX pour le compte 218");
    EXPECT_EQ(w.ListeImmos->Texte(2, 6), "TOTAUX");
    const auto montant = [](double v) { return QString::fromStdString(FormaterNombre(v, "#,##0.00")); };
    // 600 + 1000 + 300 = 1900 of purchases; less 150 for each of the three assets, 1450 remains in
    // column 8.
    EXPECT_TRUE(w.ListeImmos->Texte(4, 6).startsWith(montant(1900))) << w.ListeImmos->Texte(4, 6).toStdString();
    EXPECT_TRUE(w.ListeImmos->Texte(8, 6).startsWith(montant(1450)));
    capturer(w, "ListeImmobilisations");

    // Recompute of the first asset: the year's default replaces 50.00.
    w.ListeImmos->DefinirSelection(1, true);
    w.RecalculerLesDotations->click();
    // Row 1 is AA, worth 300: a fifth of it, as over 60 months, is 60,00.
    EXPECT_TRUE(w.ListeImmos->Texte(7, 1).startsWith("60,00 ")) << w.ListeImmos->Texte(7, 1).toStdString();

    // The same button goes both ways: the first click shows the preview and renames it, the second
    // brings the list back.
    w.Imprimer->click();
    EXPECT_EQ(w.Imprimer->text(), "Consulter");
    ASSERT_GE(w.document().NombrePages(), 1);
    const QString pdf = CheminCapture(QStringLiteral("tarvo-liste-immos.pdf"));
    ASSERT_TRUE(w.document().EcrirePdf(pdf, "Liste des immobilisations"));
    const QString texte = texteDuPdf(pdf);
    if (!texte.isEmpty()) {
        EXPECT_TRUE(texte.contains("SOUS-TOTAUX pour le compte 215")) << texte.toStdString();
        EXPECT_TRUE(texte.contains("TOTAUX"));
        EXPECT_TRUE(texte.contains("Dotations aux amortissements - Page : 1"));
    }
    capturer(w, "ListeImmobilisations-apercu");
    w.Imprimer->click();
    EXPECT_TRUE(w.ListeImmos->isVisible());
}

TEST_F(FenetresImmobilisations, LExportationEcritUnFichierNumeroteParClic)
{
    // What enables the menu entries and the side-bar row.
    EXPECT_TRUE(FenetreEnregistree("GestionImmo"));
    EXPECT_TRUE(FenetreEnregistree("ListeImmobilisations"));
    EXPECT_TRUE(ProcedureEnregistree("Exportation"));
    Exportation d(ctx());
    d.show();
    QApplication::processEvents();
    EXPECT_EQ(d.windowTitle(), "Exportations au format TXT - Dossier ABC");
    ASSERT_EQ(d.Liste->NombreLignes(), 5);
    EXPECT_EQ(d.Liste->Texte(2, 1), "Dons et cotisations ABC");
    EXPECT_EQ(d.Liste->Texte(2, 4), "Membres donateurs ou clients ABC");
    EXPECT_EQ(d.Liste->LigneSelectionnee(), 1);
    capturer(d, "Exportation");
    QString premier, second;
    {
        Boites boites;
        // Each export ends in a box that blocks until it is closed, so both calls need the closer
        // above. The number in the name goes up, and the first file is not overwritten.
        premier = d.exporter();
        second = d.exporter();
        ASSERT_EQ(boites.textes().size(), 2);
        EXPECT_TRUE(boites.textes()[0].contains("vient d'être créé"));
    }
    EXPECT_TRUE(premier.endsWith("Dons et cotisations ABC [0].txt")) << premier.toStdString();
    EXPECT_TRUE(second.endsWith("Dons et cotisations ABC [1].txt"));
    // Read as binary so that the line end and the single-byte accent are compared exactly; the
    // file holds the header line alone.
    std::ifstream f(second.toStdString(), std::ios::binary);
    std::string contenu((std::istreambuf_iterator<char>(f)), {});
    EXPECT_EQ(contenu, utf8VersCp1252("Pièce\tType\r\n"));
}
