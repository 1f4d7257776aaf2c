// Window tests of the budgets: a line added, modified and deleted through the
// editor by the keyboard, the carry-over of last year's lines, and the print.
#include "reports/budgets.h"
#include "reports/ui/frm_budget.h"
#include "reports/ui/frm_liste_budgets.h"
#include "platform/document_impression.h"
#include "platform/fenetres_apercu.h"
#include "platform/grille.h"
#include "platform/services_impression.h"
#include "storage/contexte.h"
#include "support/captures.h"
#include "storage/registre.h"
#include "support/dossier_exemple.h"
#include "support/dossier_temporaire.h"
#include "support/modales.h"
#include "support/panne_lecture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QRegularExpression>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <functional>

namespace {

using namespace exemple;

// Runs `action` on the modal window that the next call shows.
void quandModal(std::function<void(QWidget*)> action)
{
    QTimer::singleShot(50, [action] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        action(w);
    });
}

void repondre(QWidget* w, QMessageBox::StandardButton bouton)
{
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    box->button(bouton)->click();
}

int ligneDeCle(const Grille& g, const QString& cle)
{
    for (int r = 1; r <= g.NombreLignes(); ++r)
        if (g.Texte(9, r) == cle) return r;
    return -1;
}

} // namespace

class FenetresBudgets : public DossierExemple {
protected:
    // A general budget of 100 a month on the purchases account, sector 1,
    // which becomes the current sector.
    void budgetAchats()
    {
        Enr_Budget b;
        b.Type = "G";
        b.Sens = "D";
        b.Compte = kAchats;
        b.Secteur = 1;
        b.Libelle = "Achats";
        b.Montants.fill(100);
        int16_t numero = 0;
        ASSERT_FALSE(EnregistrerBudget(ctx(), b, numero));
        ctx().SecteurCourant = 1;
    }
};

TEST_F(FenetresBudgets, UneLigneSaisieAuClavierEstCompareeModifieePuisSupprimee)
{
    AjouterEcritureExemple(ctx(), "10/01/05", kHA, "HA0001", "Achat",
                           {LigneExemple(kAchats, 1500, 0, 1), LigneExemple(kFournisseurs, 0, 1500, 1)});
    ctx().SecteurCourant = 1;
    FrmListeBudgets liste(ctx());
    liste.show();
    liste.ListeDesMois->setCurrentIndex(11);
    liste.consulter();
    EXPECT_EQ(liste.ListeBudgets->NombreLignes(), 0);

    quandModal([this](QWidget* w) {
        auto* f = qobject_cast<FrmBudget*>(w);
        ASSERT_NE(f, nullptr);
        f->OptionTypeCompte[0]->setChecked(true);
        f->ReferenceCompte->setFocus();
        QTest::keyClicks(f->ReferenceCompte, "606");
        EXPECT_EQ(f->LeSecteur->text(), "PR");      // the current sector is proposed
        EXPECT_FALSE(f->Libelle->text().isEmpty());  // the account's label
        f->BudgetExercice->setFocus();
        f->BudgetExercice->selectAll();
        QTest::keyClicks(f->BudgetExercice, "1200");
        f->Cmd_Repartir->click();
        EXPECT_EQ(f->Text_BudgetMois[0]->text(), "100,00");
        EXPECT_TRUE(f->grab().save(CheminCapture("budgets_editeur.png")));
        f->CmdValider->click();   // months equal the year: no question
    });
    liste.ajouter();
    int r = ligneDeCle(*liste.ListeBudgets, "GD60600000");
    ASSERT_GT(r, 0);
    EXPECT_EQ(liste.ListeBudgets->Texte(4, r), "1 200,00");
    EXPECT_EQ(liste.ListeBudgets->Texte(5, r), "1 500,00");
    EXPECT_EQ(liste.ListeBudgets->Texte(6, r), "+25,0%");
    EXPECT_EQ(liste.ListeBudgets->Texte(7, r), "+300,00");
    EXPECT_TRUE(liste.ListeBudgets->EstLien(1, r));
    EXPECT_TRUE(liste.grab().save(CheminCapture("budgets_liste.png")));

    // Modify: the label changes, the yearly amount no longer matches the months.
    liste.ListeBudgets->SelectionnerLigne(r);
    ASSERT_TRUE(liste.Cmd_Modifier->isEnabled());
    quandModal([](QWidget* w) {
        auto* f = qobject_cast<FrmBudget*>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(f->ReferenceCompte->isEnabled());   // an existing line keeps its account
        f->Libelle->setText("Fournitures");
        f->Text_BudgetMois[0]->setText("400");
        quandModal([](QWidget* question) { repondre(question, QMessageBox::No); });
        f->BudgetExercice->setText("1 200,00");
        f->CmdValider->click();
    });
    liste.modifier();
    r = ligneDeCle(*liste.ListeBudgets, "GD60600000");
    ASSERT_GT(r, 0);
    EXPECT_EQ(liste.ListeBudgets->Texte(3, r), "Fournitures");
    EXPECT_EQ(liste.ListeBudgets->Texte(4, r), "1 500,00");   // months kept as typed

    // Delete: confirmed, the record becomes a free slot.
    liste.ListeBudgets->SelectionnerLigne(r);
    quandModal([](QWidget* w) { repondre(w, QMessageBox::Yes); });
    liste.supprimer();
    EXPECT_EQ(ligneDeCle(*liste.ListeBudgets, "GD60600000"), -1);
    Enr_Budget libre;
    ASSERT_FALSE(LireBudget(ctx(), 1, libre));
    EXPECT_EQ(libre.Type, " ");
}

// A budget line that the disk would not give is said, naming the file, and
// the form left empty is closed to edits: "Valider" would write what is typed
// over the line. The file stays as it was, and "Abandonner" leaves.
TEST_F(FenetresBudgets, UneLigneNonLueNEstPasEcraseeParLeFormulaire)
{
    budgetAchats();
    const std::filesystem::path fichier = CheminFichier(ctx(), Fic_Budgets);
    const std::string avant = lireTexteBrut(fichier);
    FermeBoites boites;
    FrmBudget f(ctx());
    f.setBudgetAModifier(1);
    {
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, fichier.filename().string(), EIO));
        f.show();
    }
    QApplication::processEvents();
    ASSERT_EQ(boites.textes.size(), 1) << boites.textes.join(" | ").toStdString();
    EXPECT_TRUE(boites.textes.front().contains(QString::fromStdString(fichier.filename().string())))
        << boites.textes.front().toStdString();
    f.OptionTypeCompte[0]->setChecked(true);
    f.ReferenceCompte->setText("606");
    f.LeSecteur->setText("PR");
    f.Libelle->setText("Autre chose");
    f.BudgetExercice->setText("999");
    f.CmdValider->click();
    EXPECT_FALSE(f.CmdValider->isEnabled());
    EXPECT_EQ(lireTexteBrut(fichier), avant);
    ASSERT_TRUE(f.CmdAbandonner->isEnabled());
    f.CmdAbandonner->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(lireTexteBrut(fichier), avant);
}

// The amount boxes read as every other amount box: "0,00" at opening, the
// months as the year; a typed amount is written again, grouped by thousands,
// when the box is left.
TEST_F(FenetresBudgets, LesMontantsSOuvrentEtSeReecriventALaFrancaise)
{
    FrmBudget f(ctx());
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    for (QLineEdit* mois : f.Text_BudgetMois) EXPECT_EQ(mois->text(), "0,00") << mois->objectName().toStdString();
    EXPECT_EQ(f.BudgetExercice->text(), "0,00");

    f.OptionTypeCompte[0]->setChecked(true);
    f.ReferenceCompte->setFocus();
    QTest::keyClicks(f.ReferenceCompte, "606");
    struct Cas { const char* tape; const char* affiche; };
    for (const Cas& c : {Cas{"100", "100,00"}, Cas{"1234.5", "1 234,50"}, Cas{"12345678", "12 345 678,00"}}) {
        SCOPED_TRACE(c.tape);
        f.Text_BudgetMois[0]->setFocus();
        f.Text_BudgetMois[0]->selectAll();
        QTest::keyClicks(f.Text_BudgetMois[0], c.tape);
        f.Text_BudgetMois[1]->setFocus();
        EXPECT_EQ(f.Text_BudgetMois[0]->text(), c.affiche);
        EXPECT_EQ(f.BudgetExercice->text(), c.affiche);
    }
    f.BudgetExercice->setFocus();
    f.BudgetExercice->selectAll();
    QTest::keyClicks(f.BudgetExercice, "2400");
    f.Libelle->setFocus();
    EXPECT_EQ(f.BudgetExercice->text(), "2 400,00");
}

TEST_F(FenetresBudgets, LAnDeuxProposeLesLignesDeLAnUn)
{
    int16_t numero = 0;
    Enr_Budget b;
    b.Type = "A";
    b.Sens = "D";
    b.Compte = 2;
    b.Secteur = 1;
    b.Libelle = "Formation";
    ASSERT_FALSE(EnregistrerBudget(ctx(), b, numero));
    ctx().NumeroExercice = 2;
    ctx().SecteurCourant = 1;
    FrmListeBudgets liste(ctx());
    quandModal([](QWidget* w) { repondre(w, QMessageBox::Yes); });
    liste.show();
    QApplication::setActiveWindow(&liste);
    QTest::qWait(200);
    EXPECT_GT(ligneDeCle(*liste.ListeBudgets, "ADFOR"), 0);
}

TEST_F(FenetresBudgets, LImpressionTitreEtEnTeteDeGroupeSurToutLeTableau)
{
    ASSERT_NO_FATAL_FAILURE(budgetAchats());
    FrmListeBudgets liste(ctx());
    liste.ListeDesMois->setCurrentIndex(1);
    liste.consulter();
    liste.imprimer();
    const QString pdf = CheminCapture("budgets_test.pdf");
    ASSERT_TRUE(EcrirePDF(*liste.document(), pdf, "Budgets"));
    EXPECT_TRUE(liste.grab().save(CheminCapture("budgets_apercu.png")));

    QProcess p;
    p.start("pdftotext", {"-bbox", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // A word's box in points (1 cm = 28.35 pt).
    auto boite = [&](const QString& mot) {
        const QRegularExpression re("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">"
                                    + QRegularExpression::escape(mot) + "</word>");
        const auto m = re.match(html);
        return m.hasMatch() ? QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                     QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))
                            : QRectF();
    };
    const QRectF titre = boite("BUDGETS");
    ASSERT_FALSE(titre.isNull());
    EXPECT_NEAR(titre.center().x() / 28.35, 10.5, 0.5);   // centred in the 1 / 19 cm box
    EXPECT_GE(titre.top() / 28.35, 3.4);
    EXPECT_LE(titre.bottom() / 28.35, 4.3);
    EXPECT_TRUE(html.contains(">Période<"));
    EXPECT_FALSE(boite("28/02/05").isNull());   // "*** Période du 01/01/05 au 28/02/05"
    // The group heading is one cell across the seven columns: centred on the table.
    const QRectF groupe = boite("GENERAUX");
    ASSERT_FALSE(groupe.isNull());
    EXPECT_GT(groupe.left() / 28.35, 4.0);
    EXPECT_NEAR(groupe.center().x() / 28.35, 10.5, 2.0);
}

// Ctrl+K is a key of the budget list window: from a month list it copies the list.
TEST_F(FenetresBudgets, CtrlKCopieLaListeDepuisUneListeDeMois)
{
    ASSERT_NO_FATAL_FAILURE(budgetAchats());
    FrmListeBudgets liste(ctx());
    liste.show();
    liste.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&liste));
    liste.consulter();
    ASSERT_GT(liste.ListeBudgets->NombreLignes(), 0);
    QGuiApplication::clipboard()->clear();
    liste.ListeDesMois->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains("Achats"));
    if (PrintPreviewMDI* apercu = PrintPreviewMDI::InstanceExistante()) apercu->close();
}
