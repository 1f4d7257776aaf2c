// Window tests of the journal and sector editors and pickers.
#include "ledger/comptes.h"
#include "common/texte.h"
#include "ledger/ui/fenetres_plan.h"
#include "ledger/ui/liste_codes.h"
#include "ledger/ui/saisie_codes.h"
#include "ledger/ui/saisie_comptes_g.h"
#include "platform/grille.h"
#include "storage/passage.h"
#include "platform/recherche_par_touche.h"
#include "support/dossier_exemple.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class FenetresCodes : public DossierExemple {
protected:
    void SetUp() override
    {
        DossierExemple::SetUp();
        enregistrerFenetresPlanComptable();
    }
    void TearDown() override
    {
        ctx().CodeChoisi.clear();
        DossierExemple::TearDown();
    }
};

TEST_F(FenetresCodes, PremierJournalGardeSonCode)
{
    SaisieJournaux f(ctx());
    f.show();
    QApplication::processEvents();
    QTest::keyClicks(f.Reference, "ha");
    EXPECT_EQ(f.Reference->text(), "HA");
    f.OK->click();
    EXPECT_FALSE(f.NouvelleReference->isEnabled());
    EXPECT_FALSE(f.CmdSupprimer->isEnabled());
    EXPECT_TRUE(f.Libelle->isEnabled());
    f.Libelle->setText("ACHATS DIVERS");
    f.Piece->setText("9999");
    f.Valider->click();
    EXPECT_EQ(droiteSansBlancs(ctx().TableJournaux[1].Libelle), "ACHATS DIVERS");
    EXPECT_EQ(ctx().TableJournaux[1].DernierePiece, 0);
    EXPECT_TRUE(f.Ajouter->isEnabled());
}

TEST_F(FenetresCodes, SelecteurDeJournauxCreeParLeN)
{
    {
        ctx().CommandeFeuille = "BQ";
        SelecteurCodes s(ctx(), GenreCodes::Journaux);
        EXPECT_EQ(s.Liste->Texte(1, s.Liste->LigneSelectionnee()), "BQ");   // the caller's code is current
        EXPECT_TRUE(ctx().CommandeFeuille.empty());
    }
    QLineEdit champ;
    QTimer::singleShot(50, [&] {
        auto* s = qobject_cast<SelecteurCodes*>(QApplication::activeModalWidget());
        ASSERT_NE(s, nullptr);
        s->Ajouter->click();
        QTimer::singleShot(50, [&] {
            auto* e = qobject_cast<SaisieJournaux*>(QApplication::activeModalWidget());
            ASSERT_NE(e, nullptr);
            e->NouvelleReference->setText("O2");
            e->Libelle->setText("OPERATIONS DIVERSES 2");
            e->Valider->click();
        });
    });
    ASSERT_TRUE(RechercherPourChamp(ctx(), &champ, kToucheJournaux, kRechercheAucune));
    EXPECT_EQ(champ.text(), "O2");
    EXPECT_NE(IndexJournal(ctx(), "O2"), 0);
}

TEST_F(FenetresCodes, SecteurSaisiReprisALaCreation)
{
    ASSERT_FALSE(ctx().fichier(20).ecrire(2, Enr_Journal{"  ", "LIBRE", 0}));
    int16_t faire = 1;
    ASSERT_FALSE(ChargerSecteurs(ctx(), faire));
    SaisieSecteurs f(ctx());
    f.show();
    QApplication::processEvents();
    ASSERT_TRUE(f.Ajouter->isEnabled());   // a free slot
    QTest::keyClicks(f.Reference, "ab");
    f.Ajouter->click();
    EXPECT_EQ(f.NouvelleReference->text(), "AB");
    EXPECT_TRUE(f.Reference->text().isEmpty());
}

// "+" typed in the field that has the focus starts a new record in the
// journal, sector, analytic-account and general-account editors; once the
// record is being keyed, "+" is an ordinary character of its fields again.
TEST_F(FenetresCodes, PlusDansUnChampCommenceUnNouvelEnregistrement)
{
    ASSERT_FALSE(ctx().fichier(20).ecrire(2, Enr_Journal{"  ", "LIBRE", 0}));   // a free sector slot
    int16_t faire = 1;
    ASSERT_FALSE(ChargerSecteurs(ctx(), faire));
    const auto taperPlus = [](QDialog& f, QLineEdit* champ) {
        f.show();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        champ->setFocus();
        EXPECT_EQ(QApplication::focusWidget(), champ);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus, Qt::NoModifier);
        EXPECT_FALSE(champ->text().contains('+'));
    };
    {
        SaisieJournaux j(ctx());
        SaisieSecteurs s(ctx());
        SaisieComptesA a(ctx());
        for (SaisieCodes* f : {static_cast<SaisieCodes*>(&j), static_cast<SaisieCodes*>(&s),
                               static_cast<SaisieCodes*>(&a)}) {
            SCOPED_TRACE(f->windowTitle().toStdString());
            ASSERT_TRUE(f->Ajouter->isEnabled());
            taperPlus(*f, f->Reference);
            EXPECT_TRUE(f->NouvelleReference->isEnabled());
            QTest::keyClicks(f->Libelle, "A+B");
            EXPECT_EQ(f->Libelle->text(), "A+B");
            static_cast<QDialog*>(f)->reject();
            f->hide();
        }
    }
    SaisieComptesG g(ctx());
    ASSERT_TRUE(g.Ajouter->isEnabled());
    taperPlus(g, g.Numero);
    EXPECT_TRUE(g.NouveauNumero->isEnabled());
    static_cast<QDialog&>(g).reject();
}
