// A link of a grid acts on the press of a click, and what it opens is then
// under the pointer. The user who double-clicks it has asked for one thing:
// the second press, the double click made of it and the releases reach no
// window (another top-level window, a modal box), the keyboard stays where
// the link's window put it, and a new click, later or elsewhere, goes where
// it is aimed. The clicks come through the window system, to the window
// under the pointer at each press.
#include "platform/grille.h"
#include "support/clics_systeme.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A list with a link in column 2 of row 2, shown at a fixed place of the screen.
class ListeAvecLien : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_liste.setWindowTitle("Liste");
        m_liste.setGeometry(60, 60, 500, 300);
        m_grille = new Grille(&m_liste);
        m_grille->setGeometry(0, 0, 500, 300);
        m_grille->DefinirEntete("Code\tLibellé");
        m_grille->DefinirLargeurColonne(1, 1500);
        m_grille->DefinirLargeurColonne(2, 3000);
        for (const char* ligne : {"AB\tAbricots", "BA\tBananes", "CA\tCarottes"}) m_grille->AjouterLigne(ligne);
        m_grille->DefinirLien(2, 2);
        m_liste.show();
        m_liste.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_liste));
    }
    QPoint pointDuLien() const { return PointEcran(m_grille, m_grille->RectCellule(2, 2)); }

    QWidget m_liste;
    Grille* m_grille = nullptr;
};

// What a link opens: a window over the list, its button right under the
// pointer, the keyboard in its field.
struct FenetreOuverte {
    QWidget fenetre;
    QPushButton* bouton;
    QLineEdit* champ;
    explicit FenetreOuverte(QPoint pointeur)
    {
        fenetre.setWindowTitle("Ouverte");
        fenetre.setGeometry(pointeur.x() - 50, pointeur.y() - 20, 200, 100);
        bouton = new QPushButton("Chercher", &fenetre);
        bouton->setGeometry(0, 0, 100, 40);   // its centre under the pointer
        champ = new QLineEdit(&fenetre);
        champ->setGeometry(0, 60, 100, 30);
        fenetre.show();
        fenetre.activateWindow();
        champ->setFocus();
    }
};

} // namespace

// The link opens a window over the list: the second press lands on its
// button. The button is neither clicked nor given the keyboard; a click on
// it after the double-click interval is a click.
TEST_F(ListeAvecLien, LeDoubleClicDUnLienNAtteintPasLaFenetreQuIlOuvre)
{
    std::unique_ptr<FenetreOuverte> ouverte;
    int ouvertures = 0, clicsBouton = 0;
    QObject::connect(m_grille, &Grille::clicLien, &m_liste, [&](int, int) {
        ++ouvertures;
        if (ouverte) return;
        ouverte = std::make_unique<FenetreOuverte>(pointDuLien());
        QObject::connect(ouverte->bouton, &QPushButton::clicked, [&] { ++clicsBouton; });
    });
    QSignalSpy doubles(m_grille, &Grille::doubleClicLigne);
    JouerGeste(pointDuLien(), kDoubleClic);
    ASSERT_TRUE(ouverte);
    EXPECT_EQ(ouvertures, 1);
    EXPECT_EQ(doubles.count(), 0);
    EXPECT_EQ(clicsBouton, 0);
    EXPECT_FALSE(ouverte->bouton->isDown());
    EXPECT_EQ(QApplication::activeWindow(), &ouverte->fenetre);
    EXPECT_EQ(QApplication::focusWidget(), ouverte->champ);

    JouerGeste(pointDuLien(), kClicSimple);
    EXPECT_EQ(clicsBouton, 1) << "un nouveau clic, après l'intervalle, est un clic";
    EXPECT_EQ(ouvertures, 1);

    // Back to the list: right after the link's press, a press two rows lower,
    // beside the window, is a click of its own on its own cell.
    m_liste.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_liste));
    QSignalSpy cellules(m_grille, &Grille::clicCellule);
    const QPoint ailleurs = PointEcran(m_grille, m_grille->RectCellule(1, 3)) - pointDuLien();
    JouerGeste(pointDuLien(), {{true, 0}, {false, 30}, {true, 80, ailleurs}, {false, 110, ailleurs}});
    EXPECT_EQ(ouvertures, 2);
    ASSERT_EQ(cellules.count(), 2);
    EXPECT_EQ(cellules.at(1).at(0).toInt(), 1);
    EXPECT_EQ(cellules.at(1).at(1).toInt(), 3);
    EXPECT_EQ(m_grille->LigneSelectionnee(), 3);
    EXPECT_EQ(doubles.count(), 0);
}

// The link shows a modal box whose list lies under the pointer: the second
// press reaches the box's own window, and neither chooses a row there nor
// takes the keyboard from the box's field. A click in the box after the
// interval is a click.
TEST_F(ListeAvecLien, LeDoubleClicDUnLienNAtteintPasLaBoiteModaleQuIlOuvre)
{
    int doublesBoite = -1, clicsBoite = -1, ouvertures = 0;
    bool clavierAuChamp = false, okClique = false;
    QObject::connect(m_grille, &Grille::clicLien, &m_liste, [&](int, int) {
        ++ouvertures;
        QDialog boite(&m_liste);
        boite.setWindowTitle("Choisir");
        const QPoint pointeur = pointDuLien();
        boite.setGeometry(pointeur.x() - 100, pointeur.y() - 60, 300, 200);
        auto* liste = new Grille(&boite);
        liste->setGeometry(0, 0, 300, 120);
        liste->DefinirEntete("Code");
        for (int i = 0; i < 5; ++i) liste->AjouterLigne(QString("C%1").arg(i));
        auto* champ = new QLineEdit(&boite);
        champ->setGeometry(0, 130, 100, 30);
        auto* ok = new QPushButton("OK", &boite);
        ok->setGeometry(200, 160, 100, 30);
        QObject::connect(ok, &QPushButton::clicked, &boite, [&] { okClique = true; boite.accept(); });
        QSignalSpy doubles(liste, &Grille::doubleClicLigne);
        QSignalSpy clics(liste, &Grille::clicCellule);
        // Once the user's double click is over: what the box has had, then a
        // new click on its OK button.
        QTimer::singleShot(400, &boite, [&, champ, ok] {
            doublesBoite = doubles.count();
            clicsBoite = clics.count();
            clavierAuChamp = QApplication::focusWidget() == champ;
            JouerGeste(PointEcran(ok, ok->rect()), kClicSimple);
            if (boite.isVisible()) boite.reject();
        });
        boite.show();
        champ->setFocus();
        EXPECT_GT(liste->LigneSousPoint(liste->mapFromGlobal(pointeur)), 0) << "la liste de la boîte est sous le pointeur";
        boite.exec();
    });
    JouerGeste(pointDuLien(), kDoubleClic);
    EXPECT_EQ(ouvertures, 1);
    EXPECT_EQ(doublesBoite, 0);
    EXPECT_EQ(clicsBoite, 0);
    EXPECT_TRUE(clavierAuChamp);
    EXPECT_TRUE(okClique) << "un clic dans la boîte, après l'intervalle, est un clic";
}
