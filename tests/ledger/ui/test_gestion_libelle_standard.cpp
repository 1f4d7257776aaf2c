#include "chemins_construction.h"
#include "ledger/ui/gestion_libelle_standard.h"

#include "storage/contexte.h"
#include "common/texte.h"
#include "ledger/libelles_standards.h"
#include "ledger/ui/saisie_ecritures.h"
#include "platform/grille.h"
#include "support/dossier_exemple.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

std::vector<std::string> libellesDuFichier(Contexte& ctx)
{
    std::vector<Enr_LibelleStandard> lus;
    EXPECT_FALSE(LireLibellesStandards(ctx, lus));
    std::vector<std::string> v;
    for (const auto& l : lus) v.push_back(droiteSansBlancs(l.Libelle));
    return v;
}

}  // namespace

class FenetreLibellesStandards : public DossierExemple {
protected:
    void SetUp() override
    {
        DossierExemple::SetUp();
        ASSERT_FALSE(EnregistrerLibellesStandards(
            ctx(), {Enr_LibelleStandard{"Loyer", {"613", "512", ""}, {"PROPRIO", "", ""}},
                    Enr_LibelleStandard{"Téléphone", {"626", "512", ""}, {"", "", ""}}}));
        m_fenetre = std::make_unique<GestionLibelleStandard>(ctx());
        m_fenetre->resize(900, 400);
        m_fenetre->show();
        m_fenetre->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_fenetre.get()));
        m_liste = m_fenetre->findChild<Grille*>(QStringLiteral("ListeLibelle"));
        ASSERT_NE(m_liste, nullptr);
    }
    void TearDown() override
    {
        m_fenetre.reset();
        DossierExemple::TearDown();
    }
    std::unique_ptr<GestionLibelleStandard> m_fenetre;
    Grille* m_liste = nullptr;
};

TEST_F(FenetreLibellesStandards, UnLibelleAjouteEstTrieEtEnregistre)
{
    SaisieEcritures saisie(ctx());
    ASSERT_EQ(m_liste->NombreLignes(), 2);
    m_liste->setFocus();
    QTest::keyClick(m_liste, Qt::Key_Plus);
    ASSERT_TRUE(m_fenetre->editionOuverte());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Abonnement"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("6156"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("edf"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);   // the second reference takes the first
    QApplication::processEvents();
    m_fenetre->grab().save(QStringLiteral(TARVO_BINAIRE_DIR "/captures/gestion_libelle_standard.png"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(m_fenetre->editionOuverte());

    EXPECT_EQ(m_liste->Texte(1, 1), QStringLiteral("Abonnement"));
    EXPECT_EQ(m_liste->Texte(5, 1), QStringLiteral("EDF"));
    EXPECT_EQ(libellesDuFichier(ctx()), (std::vector<std::string>{"Abonnement", "Loyer", "Téléphone"}));
    QComboBox* combo = saisie.findChild<QComboBox*>(QStringLiteral("Libelle"));
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Abonnement"));
}

TEST_F(FenetreLibellesStandards, EchapRetireUneLigneAjouteeEtRestaureUneLigneModifiee)
{
    m_liste->setFocus();
    QTest::keyClick(m_liste, Qt::Key_Plus);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Brouillon"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(m_liste->NombreLignes(), 2);

    m_liste->SelectionnerLigne(1);
    QTest::keyClick(m_liste, Qt::Key_Space);
    ASSERT_TRUE(m_fenetre->editionOuverte());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("XYZ"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(m_liste->Texte(1, 1), QStringLiteral("Loyer"));
    EXPECT_EQ(m_liste->Texte(3, 1), QStringLiteral("PROPRIO"));
}

TEST_F(FenetreLibellesStandards, UneSuppressionAtteintLeFichierALaFermeture)
{
    QTimer oui;
    QObject::connect(&oui, &QTimer::timeout, [] {
        if (auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            boite->button(QMessageBox::Yes)->click();
    });
    oui.start(30);
    m_liste->setFocus();
    m_liste->SelectionnerLigne(1);
    QTest::keyClick(m_liste, Qt::Key_Delete);
    EXPECT_EQ(m_liste->NombreLignes(), 1);
    EXPECT_EQ(libellesDuFichier(ctx()).size(), 2u);   // not yet
    m_fenetre->close();
    EXPECT_EQ(libellesDuFichier(ctx()), (std::vector<std::string>{"Téléphone"}));
}
