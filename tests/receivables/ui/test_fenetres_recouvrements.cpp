// Window tests of the receivables: the payment dialog's hand-over and keys,
// the unpaid-invoice list and its letters, the account statement's print.
#include "support/dossier_ventes.h"
#include "support/captures.h"
#include "support/modales.h"

#include "../../platform/ui/lecture_pdf.h"
#include "common/cp1252.h"
#include "common/texte.h"
#include "platform/apercu_impression.h"
#include "platform/frm_message.h"
#include "platform/grille.h"
#include "platform/passage_fenetres.h"
#include "platform/services_impression.h"
#include "receivables/ui/factures_non_soldees.h"
#include "receivables/ui/gestion_reglements.h"
#include "receivables/ui/liste_des_factures.h"
#include "storage/contexte.h"
#include "storage/passage.h"
#include "storage/registre.h"
#include "shell/ui/application.h"
#include "shell/ui/barre_laterale.h"
#include "shell/ui/les_menus.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Saves the widget as it is painted at that moment, as a PNG named nom in the captures folder. The
// result of save is not looked at, so a picture that cannot be written does not fail the test.
void capturer(QWidget& w, const char* nom)
{
    w.grab().save(DossierCaptures() + QLatin1Char('/') + QString::fromLatin1(nom) + QStringLiteral(".png"));
}

// Runs the event loop five times, since an event handled in one pass may post another that the
// next pass must deliver. The count is fixed and no time is waited for, so a window that keeps
// posting events cannot hold the test here.
void attendre()
{
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

} // namespace

// Every test starts with one invoice, number 12, of 100.00 with nothing paid on it. The expected
// texts further down rest on these figures and on the day set here.
class FenetresRecouvrements : public DossierVentes {
protected:
    void SetUp() override
    {
        // The base comes first: the lines below write into the context and the dossier that it
        // prepares.
        DossierVentes::SetUp();
        ctx().DateDuJour = "10/04/05";
        ecrirePiece(Fic_Factures, 12, m_client, 100.0, 0.0, "15/03/05", "20/03/05");
    }
};

// Follows a payment from the hand-over to the closing of the window. The context carries the
// command and the invoice number in, and the test checks that both are used up, that the entry
// flag is raised then lowered, and that the invoice ends up paid.
TEST_F(FenetresRecouvrements, UnReglementPasseParLaFactureSeFermeApresValider)
{
    // The command and the number are set before the dialog is built, as it takes them from the
    // context to start the payment by itself.
    ctx().CommandeFeuille = "<A>";
    ctx().NumeroAOuvrir = 12;
    GestionReglements d(ctx(), GenreReglement::Facture);
    d.show();
    attendre();
    ASSERT_EQ(d.etat(), EtatReglement::Ajout);
    EXPECT_EQ(d.NumeroFacture->text(), QStringLiteral("12"));
    EXPECT_EQ(d.LeMontant[0]->text(), QStringLiteral("100,00"));
    EXPECT_EQ(d.LeCompteG[0]->text(), QStringLiteral("411"));
    EXPECT_EQ(ctx().SaisieEnCours, kSaisieDocument);
    EXPECT_TRUE(ctx().CommandeFeuille.empty());
    d.LeJournal->setText(QStringLiteral("BQ"));
    d.LeCompteG[1]->setText(QStringLiteral("512"));
    d.LeSecteur[1]->setText(QStringLiteral("PR"));
    // "Montant reçu": a typed amount is written with its two decimals once left.
    d.activateWindow();
    // Qt gives the keyboard focus to a widget of the active window. Without this wait, setFocus
    // could bring no focus change and the amount would not be rewritten on leaving.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.LeMontant[1]->setFocus();
    attendre();
    // Selecting the whole text makes the typed 100 replace what the field holds instead of being
    // inserted into it.
    d.LeMontant[1]->selectAll();
    QTest::keyClicks(d.LeMontant[1], QStringLiteral("100"));
    EXPECT_EQ(d.LeMontant[1]->text(), QStringLiteral("100"));
    // Moving the focus away sends the focus-out event at once, so the rewritten amount can be
    // checked without running the event loop.
    d.LeCompteG[1]->setFocus();
    EXPECT_EQ(d.LeMontant[1]->text(), QStringLiteral("100,00"));
    d.LeMontant[1]->setText(QStringLiteral("99,40"));
    // The shortfall proposes the write-off account, shown as a debit.
    EXPECT_EQ(d.LeCompteG[2]->text(), QStringLiteral("65880000"));
    EXPECT_EQ(d.LeMontant[2]->text(), QStringLiteral("0,60"));
    capturer(d, "gestion_recouvrements");
    // 99.40 received and 0.60 written off make up the 100.00 due. A click on a disabled button
    // does nothing in Qt, so the accepted result below also shows that Valider was enabled.
    d.Valider->click();
    attendre();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(ctx().NumeroAOuvrir, 0);
    EXPECT_EQ(ctx().SaisieEnCours, 0);
    EXPECT_EQ(ctx().NombreRecouvrements, 1);
    // The invoice counts as paid for 100.00 and not 99.40: the write-off settles it too.
    EXPECT_DOUBLE_EQ(lirePiece(Fic_Factures, 12).Regle, 100.0);
}

// A deposit whose record is damaged, opened from its number: the box names
// the deposits file as damaged, not a disk error of the orders file.
TEST_F(FenetresRecouvrements, UnAcompteEndommageNommeSonFichier)
{
    const std::filesystem::path catalogue = ctx().DossierProgramme / "Messages.HP2";
    // The message is added to the catalogue in the code page of that file. Its two parameters
    // receive the file's name and the place of the damage, which the checks below look for.
    ecrireTexteBrut(catalogue, lireTexteBrut(catalogue) +
                                   utf8VersCp1252("640=Le fichier <Parametre1> est endommagé (<Parametre2>).\r\n"));
    ecrirePiece(Fic_Commandes, 3, m_client, 500.0);
    // One record of 62 bytes, all FF. The file still opens without error and counts one deposit,
    // so the damage comes to light when the record itself is read.
    ecrireTexteBrut(CheminFichier(ctx(), Fic_Acomptes), std::string(62, '\xFF'));
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Acomptes));
    FermerFichier(ctx(), Fic_Acomptes);
    ASSERT_EQ(ctx().NombreAcomptes, 1);
    QString texte;
    // The handler is set before the window is shown, because a modal box holds the calling code
    // until it is closed. It answers false for another kind of window, and copies the text before
    // it accepts the box.
    quandModale([&](QWidget* m) {
        auto* boite = qobject_cast<FrmMessage*>(m);
        if (!boite) return false;
        texte = boite->message();
        boite->accept();
        return true;
    });
    ctx().CommandeFeuille = "<M>";
    ctx().NumeroAOuvrir = 1;
    GestionReglements d(ctx(), GenreReglement::Commande);
    d.show();
    attendre();
    EXPECT_TRUE(texte.contains(QStringLiteral("ACOMP_70.ABC"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("endommagé (enregistrement 1, champ Date)"))) << texte.toStdString();
    EXPECT_FALSE(texte.contains(QStringLiteral("C203_CMD"))) << texte.toStdString();
    // A record that fails to load leaves the dialog at rest with no customer shown, not in a
    // half-filled entry.
    EXPECT_EQ(d.etat(), EtatReglement::Repos);
    EXPECT_TRUE(d.NomClient->text().isEmpty());
}

// Without a command in the context the dialog opens at rest and raises no entry flag. The plus key
// starts a payment, and Escape drops it.
TEST_F(FenetresRecouvrements, PlusCommenceUnReglementEtEchapLAbandonne)
{
    GestionReglements d(ctx(), GenreReglement::Facture);
    d.show();
    attendre();
    EXPECT_EQ(d.etat(), EtatReglement::Repos);
    EXPECT_EQ(ctx().SaisieEnCours, 0);
    // The event is made by hand and sent straight to the field, so this step depends neither on
    // the focus nor on an active window. sendEvent returns once it is handled, hence the immediate
    // check.
    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
    QApplication::sendEvent(d.NumeroRecouvrement, &plus);
    ASSERT_EQ(d.etat(), EtatReglement::Ajout);
    EXPECT_EQ(d.NumeroRecouvrement->text(), QStringLiteral("1"));
    EXPECT_EQ(d.DateRecouvrement->text(), QStringLiteral("10/04/05"));
    EXPECT_EQ(ctx().SaisieEnCours, kSaisieDocument);
    // An unknown invoice clears the lines and keeps Valider off.
    d.NumeroFacture->setText(QStringLiteral("99"));
    d.chargerDocument();
    EXPECT_FALSE(d.Valider->isEnabled());
    QTest::keyClick(d.NumeroFacture, Qt::Key_Escape);
    attendre();
    EXPECT_EQ(d.etat(), EtatReglement::Repos);
    // Escape closes a QDialog by default. Here it must end the entry and lower the flag while the
    // window stays open.
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(ctx().SaisieEnCours, 0);
}

TEST_F(FenetresRecouvrements, LaListeSeReconstruitApresUnReglementEtImprimeLesLettres)
{
    FacturesNonSoldees f(ctx());
    f.resize(900, 500);
    f.show();
    attendre();
    ASSERT_EQ(f.ListeFactures->NombreLignes(), 1);
    EXPECT_EQ(f.ListeFactures->Texte(8, 1), QStringLiteral("20"));
    EXPECT_TRUE(f.TotalDus->text().startsWith(QStringLiteral("Solde global factures : 100,00")));
    // Invoice 13 is written straight to the file while the window is open. ViderListesClients
    // empties the list on screen, and activer must then rebuild it from the files with both
    // invoices.
    ecrirePiece(Fic_Factures, 13, m_client, 30.0, 0.0, "16/03/05", "16/03/05");
    ViderListesClients();
    EXPECT_EQ(f.ListeFactures->NombreLignes(), 0);
    f.activer();
    ASSERT_EQ(f.ListeFactures->NombreLignes(), 2);
    capturer(f, "factures_non_soldees");

    // Two letters, one page each; rows at their places.
    f.ToutSelectionner->click();
    // This button works as a toggle: the first click shows the preview and changes its own
    // caption, the second, at the end of the test, goes back to the list.
    f.ImprimerRelances->click();
    ASSERT_TRUE(f.apercuVisible());
    EXPECT_EQ(f.ImprimerRelances->text(), QStringLiteral("Voir factures non soldées"));
    // Both invoices belong to the same customer, so two pages mean one letter an invoice, not one
    // a customer.
    ASSERT_EQ(f.document().NombrePages(), 2);
    f.document().ImagePage(0, 60).save(CheminCapture(QStringLiteral("lettre_relance.png")));
    // The folder is deleted with this object, so the PDF has to be read back before the test ends.
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(QStringLiteral("relances.pdf"));
    ASSERT_TRUE(EcrirePDF(f.document(), pdf, QStringLiteral("Relances")));
    const std::vector<PagePdf> pages = lirePdf(pdf);
    ASSERT_EQ(pages.size(), 2u);
    struct Cas { const char* mot; double haut; };
    for (const Cas c : {Cas{"Objet", 9.0}, Cas{"Échéance", 9.7}, Cas{"Montant", 10.4}}) {
        SCOPED_TRACE(c.mot);
        const MotPdf* m = pages[0].trouver(QString::fromUtf8(c.mot));
        ASSERT_TRUE(m);
        EXPECT_NEAR(m->gauche, 1.0, 0.15);
        // The expected rows are 0.7 apart and the tolerance is 0.2, so a word printed one row too
        // high or too low fails.
        EXPECT_NEAR(m->haut, c.haut, 0.2);
    }
    f.ImprimerRelances->click();
    EXPECT_FALSE(f.apercuVisible());
}

TEST_F(FenetresRecouvrements, LeReleveSeConsulteEtSImprimeSousSonTitre)
{
    ListeDesFactures r(ctx());
    r.resize(900, 500);
    // The customer's code itself is the command here; the window reads it on opening and shows the
    // statement without a click on Consulter.
    ctx().CommandeFeuille = "C00012";
    r.show();
    attendre();
    ASSERT_EQ(r.ListePieces->NombreLignes(), 4);
    // Texte takes the column first, then the row, and the rows count from 1: (3, 4) is column 3 of
    // the last of the four rows, the balance.
    EXPECT_EQ(r.ListePieces->Texte(2, 2), QStringLiteral("F12"));
    EXPECT_EQ(r.ListePieces->Texte(3, 4), QStringLiteral("SOLDE"));
    EXPECT_TRUE(r.Imprimer->isEnabled());
    capturer(r, "releve_compte");
    r.Imprimer->click();
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(QStringLiteral("releve.pdf"));
    ASSERT_TRUE(EcrirePDF(r.document(), pdf, QStringLiteral("Relevé")));
    r.document().ImagePage(0, 60).save(CheminCapture(QStringLiteral("releve_compte_page.png")));
    const std::vector<PagePdf> pages = lirePdf(pdf);
    ASSERT_FALSE(pages.empty());
    const MotPdf* titre = pages[0].trouver(QStringLiteral("RELEVÉ"));
    ASSERT_TRUE(titre);
    EXPECT_NEAR(titre->haut, 8.1, 0.2);
    // A code change takes the print away until the next Consulter.
    r.CodeClient->setEditText(QStringLiteral("X"));
    EXPECT_FALSE(r.Imprimer->isEnabled());
    EXPECT_EQ(r.ListePieces->NombreLignes(), 0);
}

// The statement's PDF is proposed under its title in the dossier's "Factures"
// folder, the date's slashes turned into dashes.
TEST_F(FenetresRecouvrements, LeRelevePdfEstProposeDansLeDossierFactures)
{
    ListeDesFactures r(ctx());
    r.resize(900, 500);
    ctx().CommandeFeuille = "C00012";
    r.show();
    attendre();
    r.Imprimer->click();
    struct Proposition { QString dossier, nom; bool vue = false; };
    // The handler keeps its own share of the result, so it stays valid even if a failed assertion
    // ends the test before the handler runs.
    auto proposee = std::make_shared<Proposition>();
    quandModale([proposee](QWidget* m) {
        auto* d = qobject_cast<QFileDialog*>(m);
        if (!d) return false;
        proposee->vue = true;
        proposee->dossier = d->directory().absolutePath();
        // fileNameEdit is the object name of the name field in Qt's own file dialog. If it is not
        // found the name stays empty and the last check fails.
        if (auto* nom = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) proposee->nom = nom->text();
        d->reject();
        return true;
    });
    // The menu choice and the dialog handler are both in place before the signal is emitted, as
    // the menu and the dialog each hold the call until they are answered.
    choisirDansMenu(QStringLiteral("<P>"));
    emit r.VSPrinter1->customContextMenuRequested(QPoint(20, 20));
    ASSERT_TRUE(proposee->vue);
    const std::filesystem::path factures = ctx().DossierDocuments / "Ru dorirur" / "ABC" / "Factures";
    EXPECT_EQ(proposee->dossier.toStdString(), QDir(QString::fromStdString(factures.string())).absolutePath().toStdString());
    EXPECT_EQ(proposee->nom.toStdString(),
              "Relevé de Compte " + droiteSansBlancs(ctx().DossierCommercialCourant.Code) + " - C00012 du 10-04-05.pdf");
}

// The code is typed in capitals, as in every code field, and stops at six
// characters; Consulter then finds the customer typed in small letters.
TEST_F(FenetresRecouvrements, LeCodeDuReleveSeTapeEnMajuscules)
{
    ListeDesFactures r(ctx());
    r.resize(900, 500);
    r.show();
    r.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&r));
    // Keys go where the keyboard sends them: the widget that has the focus.
    r.CodeClient->setFocus();
    // Seven characters are typed: the c becomes a capital and the final x is refused, which leaves
    // C00012.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("c00012x"));
    EXPECT_EQ(r.CodeClient->currentText(), QStringLiteral("C00012"));
    r.OK->click();
    EXPECT_EQ(r.ListePieces->NombreLignes(), 4);
    EXPECT_TRUE(r.NomClient->text().contains(QStringLiteral("DURAND"))) << r.NomClient->text().toStdString();
    // Closed before it goes, as the program closes its windows: the code box
    // that loses the keyboard then speaks to a window still whole.
    r.close();
}

// A statement whose customer cannot be looked up is said as such, naming the
// index of the codes, in the one box: never an unknown code. Read, it shows.
TEST_F(FenetresRecouvrements, UnClientIllisibleDuReleveEstDitCommeTel)
{
    ListeDesFactures r(ctx());
    r.show();
    QApplication::processEvents();
    r.CodeClient->setEditText(QStringLiteral("C00012"));
    const std::string index = CheminFichier(ctx(), Fic_CodesClients).filename().string();
    // The click runs while reads of the index fail. The second click, once they work again, uses
    // the same window and the same code, so the failure must not leave the window stuck.
    EXPECT_TRUE(UnSeulAvisNommant(BoitesSousPanneLecture(index, [&] { r.OK->click(); }), index));
    r.OK->click();
    EXPECT_EQ(r.ListePieces->NombreLignes(), 4);
}

TEST_F(FenetresRecouvrements, LesEntreesDesRecouvrementsSontActives)
{
    // The windows are registered before the main window is built and its menus are refreshed, and
    // the entries are checked after that.
    enregistrerToutesLesFenetres();
    ctx().OptionsDemarrage = "NN";
    LesMenus w(ctx());
    w.resize(1280, 1024);
    w.show();
    w.ActualiserMenusExercice();
    for (const char* nom : {"Gestion_Des_Recouvrements", "Ecritures_Acomptes", "Factures_non_soldees", "Mnu_Releves_Comptes",
                            "Liste_Factures"}) {
        SCOPED_TRACE(nom);
        EXPECT_TRUE(w.action(nom)->isEnabled());
    }
    BarreLaterale* barre = w.barreLaterale();
    int actives = 0;
    for (int groupe = 0; groupe < 4; ++groupe) {
        // The list is refilled for the group shown, so its number of rows is read after this call.
        barre->afficherGroupe(groupe);
        for (int ligne = 0; ligne < barre->ListeDesMenus()->NombreLignes(); ++ligne) {
            const QString code = barre->codeLigne(ligne);
            if (code == QStringLiteral("^r") || code == QStringLiteral("^a") || code == QStringLiteral("+^{F5}")) {
                SCOPED_TRACE(code.toStdString());
                EXPECT_TRUE(barre->ligneActive(ligne));
                ++actives;
            }
        }
    }
    // The count keeps the loop from passing on nothing: a code absent from the sidebar would
    // otherwise go unnoticed.
    EXPECT_EQ(actives, 3);
}
