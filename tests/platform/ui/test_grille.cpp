#include "chemins_construction.h"
#include "storage/contexte.h"
#include "platform/fenetres_apercu.h"
#include "platform/grille.h"
#include "platform/outils_grille.h"
#include "storage/enr_plan.h"
#include "support/dossier_temporaire.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A shown grid with three columns and a few rows.
struct GrilleDeTest {
    Grille grille;
    GrilleDeTest()
    {
        grille.resize(600, 300);
        grille.DefinirEntete("Code\tLibellé\tMontant");
        for (int c = 1; c <= 3; ++c)
            grille.DefinirLargeurColonne(c, 1500);
        grille.AjouterLigne("AB\tAbricots\t12,50");
        grille.AjouterLigne("BA\tBananes\t3,00");
        grille.AjouterLigne("BE\tBettes\t100,00");
        grille.AjouterLigne("CA\tCarottes\t7,25");
        grille.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grille));
    }
};

}   // namespace

TEST(Grille, LignesTabuleesEtCellulesParColonneEtLigne)
{
    GrilleDeTest t;
    Grille& g = t.grille;
    EXPECT_EQ(g.NombreColonnes(), 3);
    EXPECT_EQ(g.NombreLignes(), 4);
    EXPECT_EQ(g.DerniereLigneAjoutee(), 4);
    EXPECT_EQ(g.Texte(2, 0), "Libellé");    // row 0 is the header
    EXPECT_EQ(g.Texte(2, 3), "Bettes");
    EXPECT_EQ(g.Texte(9, 3), "");           // out of range reads empty
    g.DefinirTexte(3, 2, "4,00");
    EXPECT_EQ(g.TexteLigne(2), "BA\tBananes\t4,00");
    EXPECT_EQ(g.InsererLigne(2, "AC\tAcacias"), 2);
    EXPECT_EQ(g.DerniereLigneAjoutee(), 2);
    EXPECT_EQ(g.Texte(1, 3), "BA");
    EXPECT_EQ(g.Texte(3, 2), "");
    g.SupprimerLigne(1);
    EXPECT_EQ(g.Texte(1, 1), "AC");
    EXPECT_EQ(g.LigneSelectionnee(), -1);
    QSignalSpy changement(&g, &Grille::ligneSelectionneeChangee);
    g.SelectionnerLigne(3);
    EXPECT_EQ(g.LigneSelectionnee(), 3);
    EXPECT_EQ(changement.count(), 1);
    EXPECT_EQ(g.PremiereLigneVisible(), 1);
    EXPECT_EQ(g.DerniereLigneVisible(), 4);
    g.Vider();
    EXPECT_EQ(g.NombreLignes(), 0);
    EXPECT_EQ(g.Texte(1, 0), "Code");
    EXPECT_EQ(g.LigneSelectionnee(), -1);
}

TEST(Grille, ColonnesCacheesClesEtTri)
{
    GrilleDeTest t;
    Grille& g = t.grille;
    g.DefinirCleColonne(2, "libelle");
    g.DefinirCleColonne(3, "montant");
    g.MasquerColonne(2);
    EXPECT_TRUE(g.ColonneMasquee(2));
    EXPECT_TRUE(g.RectCellule(2, 1).isEmpty());
    EXPECT_EQ(g.Texte(2, 1), "Abricots");   // a hidden column keeps its cells
    EXPECT_EQ(g.ColonneDeCle("montant"), 3);
    EXPECT_EQ(g.ColonneDeCle("inconnue"), 0);
    g.SelectionnerLigne(1);   // "Abricots" follows its row
    g.TrierSur("montant", true, Grille::OrdreTri::Nombre);   // asked for: 3 < 7,25 < 12,50 < 100
    EXPECT_EQ(g.Texte(1, 1), "BA");
    EXPECT_EQ(g.Texte(1, 2), "CA");
    EXPECT_EQ(g.Texte(1, 3), "AB");
    EXPECT_EQ(g.Texte(1, 4), "BE");
    EXPECT_EQ(g.LigneSelectionnee(), 3);
    g.TrierSur("montant");   // by default the same cells sort as texts
    EXPECT_EQ(g.Texte(3, 1), "100,00");
    EXPECT_EQ(g.Texte(3, 4), "7,25");
    g.TrierSur("libelle", false);
    EXPECT_EQ(g.Texte(2, 1), "Carottes");
}

// The rows sort by the code-page-1252 bytes of their cells: capitals before
// small letters, accented letters after "z", the character of code 255 last,
// and the order of equal cells kept (the subtotal rows rely on it).
TEST(Grille, LeTriSuitLesOctetsDeLaPageDeCode1252)
{
    Grille g;
    g.DefinirEntete("Cle\tOrdre");
    g.DefinirCleColonne(1, "cle");
    const char* cles[] = {"\u00FFfin", "b", "B", "\u00E9t\u00E9", "a", "ZZ", "b", "10", "9"};
    for (int i = 0; i < 9; ++i)
        g.AjouterLigne(QString::fromUtf8(cles[i]) + '\t' + QString::number(i));
    g.TrierSur("cle");
    QStringList ordre;
    for (int l = 1; l <= g.NombreLignes(); ++l)
        ordre << g.Texte(2, l);
    EXPECT_EQ(ordre.join(' '), "7 8 2 5 4 1 6 3 0");   // 10 9 B ZZ a b b été ÿfin
    g.TrierSur("cle", false);
    EXPECT_EQ(g.Texte(1, 1), QString::fromUtf8("\u00FFfin"));
}

// Lists that act on several rows (import previews, transfers, series) select
// them with Ctrl+click, Shift+click or Ctrl+Space; the selection follows a sort.
TEST(Grille, SelectionDePlusieursLignes)
{
    GrilleDeTest t;
    Grille& g = t.grille;
    g.SelectionnerLigne(1);
    g.DefinirSelection(3, true);   // one row at a time by default
    EXPECT_EQ(g.LignesSelectionnees(), std::vector<int>{3});

    g.DefinirSelectionMultiple(true);
    g.DefinirSelection(1, true);
    g.DefinirSelection(4, true);
    EXPECT_EQ(g.LignesSelectionnees(), (std::vector<int>{1, 3, 4}));
    g.DefinirSelection(3, false);
    EXPECT_EQ(g.LignesSelectionnees(), (std::vector<int>{1, 4}));

    // Ctrl+click adds a row, Ctrl+Space on the current row takes it out again.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      g.viewport()->mapFrom(&g, g.RectCellule(1, 2).center()));
    EXPECT_EQ(g.LignesSelectionnees(), (std::vector<int>{1, 2, 4}));
    g.setFocus();
    QTest::keyClick(&g, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(g.LignesSelectionnees(), (std::vector<int>{1, 4}));

    // "Abricots" (1) and "Carottes" (4) stay selected after a sort by amount.
    g.DefinirCleColonne(3, "montant");
    g.TrierSur("montant", true, Grille::OrdreTri::Nombre);
    EXPECT_EQ(g.LignesSelectionnees(), (std::vector<int>{2, 3}));
    EXPECT_TRUE(g.EstSelectionnee(3));
    EXPECT_EQ(g.Texte(2, 3), "Abricots");

    g.DefinirSelectionMultiple(false);
    EXPECT_EQ(g.LignesSelectionnees().size(), 1u);
}

TEST(Grille, LaFrappeChoisitLaLigneSuivanteEnBouclant)
{
    GrilleDeTest t;
    Grille& g = t.grille;
    g.setFocus();
    QTest::keyClick(&g, Qt::Key_B);
    EXPECT_EQ(g.LigneSelectionnee(), 2);
    QTest::keyClicks(&g, "b");   // lower case counts as capitals
    EXPECT_EQ(g.LigneSelectionnee(), 3);
    QTest::keyClick(&g, Qt::Key_B);
    EXPECT_EQ(g.LigneSelectionnee(), 2);   // wraps to the top
    QTest::keyClick(&g, Qt::Key_Z);
    EXPECT_EQ(g.LigneSelectionnee(), 2);   // nothing found: stays
    QSignalSpy touches(&g, &Grille::toucheLigne);
    QTest::keyClick(&g, Qt::Key_Delete);
    ASSERT_EQ(touches.count(), 1);
    EXPECT_EQ(touches.at(0).at(0).toInt(), int(Qt::Key_Delete));
    EXPECT_EQ(touches.at(0).at(1).toInt(), 2);
}

// A click on a link cell is a click, reported with its cell, never a double
// click: a window whose links differ by column (the order number opens the
// order, the customer code the customer) must not run both actions.
TEST(Grille, UnClicSurUnLienEstUnClicSeulement)
{
    GrilleDeTest t;
    Grille& g = t.grille;
    g.AjouterLigne("DA\tDattes\t1,00");
    FormaterLien(g, 2);
    EXPECT_TRUE(g.EstLien(2, 5));
    EXPECT_TRUE(g.Police(2, 5).underline());
    EXPECT_EQ(g.CouleurTexte(2, 5), QColor(0, 0, 128));
    QSignalSpy doubles(&g, &Grille::doubleClicLigne);
    QSignalSpy clics(&g, &Grille::clicCellule);
    QSignalSpy liens(&g, &Grille::clicLien);
    const QRect lien = g.RectCellule(2, 5);
    ASSERT_FALSE(lien.isEmpty());
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.viewport()->mapFrom(&g, lien.center()));
    EXPECT_EQ(doubles.count(), 0);
    ASSERT_EQ(clics.count(), 1);
    EXPECT_EQ(clics.at(0).at(0).toInt(), 2);
    ASSERT_EQ(liens.count(), 1);
    EXPECT_EQ(liens.at(0).at(0).toInt(), 2);
    EXPECT_EQ(liens.at(0).at(1).toInt(), 5);
    // A click on an ordinary cell is no link's click.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.viewport()->mapFrom(&g, g.RectCellule(1, 5).center()));
    EXPECT_EQ(clics.count(), 2);
    EXPECT_EQ(liens.count(), 1);
    // The common meaning, where a window asks for it: the link acts as a double click on its row.
    LiensCommeDoubleClic(g);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.viewport()->mapFrom(&g, lien.center()));
    ASSERT_EQ(doubles.count(), 1);
    EXPECT_EQ(doubles.at(0).at(0).toInt(), 5);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.viewport()->mapFrom(&g, g.RectCellule(1, 5).center()));
    EXPECT_EQ(doubles.count(), 1);
    // The hand pointer over the link, the default elsewhere (positions in twips).
    AfficherCurseurLien(g, TwipsDePixels(lien.center().x()), TwipsDePixels(lien.center().y()));
    EXPECT_EQ(g.viewport()->cursor().shape(), Qt::PointingHandCursor);
    const QRect autre = g.RectCellule(1, 5);
    AfficherCurseurLien(g, TwipsDePixels(autre.center().x()), TwipsDePixels(autre.center().y()));
    EXPECT_EQ(g.viewport()->cursor().shape(), Qt::ArrowCursor);
    AfficherCurseurLien(g, TwipsDePixels(lien.center().x()), TwipsDePixels(290));   // below the rows
    EXPECT_EQ(g.viewport()->cursor().shape(), Qt::ArrowCursor);
}

// The column under the mouse: the last column counts, and so does horizontal scrolling.
TEST(Grille, ColonneSousLaSourisJusquALaDerniereEtAvecDefilement)
{
    GrilleDeTest t;
    Grille& g = t.grille;
    const QRect derniere = g.RectCellule(3, 1);
    EXPECT_EQ(ColonneSousSouris(g, TwipsDePixels(derniere.center().x())), 3);
    EXPECT_EQ(ColonneSousSouris(g, TwipsDePixels(g.RectCellule(1, 1).center().x())), 1);
    EXPECT_EQ(ColonneSousSouris(g, TwipsDePixels(derniere.right() + 20)), 0);

    g.resize(200, 300);
    QApplication::processEvents();
    g.horizontalScrollBar()->setValue(g.horizontalScrollBar()->maximum());
    QApplication::processEvents();
    const QRect visible = g.RectCellule(3, 1);
    ASSERT_FALSE(visible.isEmpty());
    EXPECT_EQ(ColonneSousSouris(g, TwipsDePixels(visible.center().x())), 3);
    EXPECT_EQ(g.LigneSousPoint(visible.center()), 1);
}

TEST(Grille, CouleursPolicesImagesEtGeometrie)
{
    GrilleDeTest t;
    Grille& g = t.grille;
    EXPECT_FALSE(g.CouleurFond(1, 1).has_value());   // no colour of its own
    g.DefinirCouleurFond(1, 1, QColor(255, 255, 219));
    EXPECT_EQ(g.CouleurFond(1, 1), QColor(255, 255, 219));
    g.DefinirGras(2, 1, true);
    g.DefinirTaillePolice(2, 1, 12);
    EXPECT_TRUE(g.Police(2, 1).bold());
    EXPECT_EQ(g.Police(2, 1).pointSizeF(), 12);
    EXPECT_FALSE(g.Police(2, 2).bold());
    g.DefinirAlignement(3, 1, Qt::AlignRight);
    EXPECT_EQ(g.Alignement(3, 1), Qt::AlignRight);
    QPixmap image(8, 8);
    image.fill(Qt::red);
    g.DefinirImage(1, 2, image, Qt::AlignHCenter);
    EXPECT_FALSE(g.Image(1, 2).isNull());
    EXPECT_EQ(g.AlignementImage(1, 2), Qt::AlignHCenter);
    g.DefinirHauteurLigne(2, 600);
    EXPECT_EQ(g.HauteurLigne(2), 600);
    EXPECT_NEAR(g.RectCellule(1, 2).height(), 40, 1);
    QSignalSpy disposition(&g, &Grille::dispositionChangee);
    g.DefinirLargeurColonne(1, 3000);
    EXPECT_GE(disposition.count(), 1);
    EXPECT_NEAR(g.RectCellule(1, 1).width(), 200, 1);
}

// Filling a full year's list with the display suspended.
TEST(Grille, RemplissageSuspenduDeTrenteDeuxMilleLignes)
{
    Grille g;
    g.resize(500, 300);
    g.DefinirEntete("N°\tLibellé");
    g.SuspendreAffichage();
    for (int i = 1; i <= 32767; ++i) {
        g.AjouterLigne(QString::number(i) + "\tLigne " + QString::number(i));
        if (i % 1000 == 0)
            g.DefinirHauteurLigne(i, 450);
    }
    EXPECT_EQ(g.NombreLignes(), 32767);
    g.ReprendreAffichage();
    EXPECT_EQ(g.model()->rowCount(), 32767);
    EXPECT_EQ(g.Texte(2, 32767), "Ligne 32767");
    EXPECT_EQ(g.HauteurLigne(2000), 450);
    g.show();
    g.SelectionnerLigne(32767);
    EXPECT_EQ(g.LigneSelectionnee(), 32767);
    EXPECT_EQ(g.DerniereLigneVisible(), 32767);
}

namespace {

// The pixels a cell asks of its column to show its text whole, as the grid
// draws it (the grid line takes the column's last pixel).
int largeurVoulue(const Grille& g, int colonne, int ligne)
{
    QStyleOptionViewItem option;
    option.initFrom(&g);
    option.font = g.font();
    const QModelIndex index = g.model()->index(ligne - 1, colonne - 1);
    return g.itemDelegateForIndex(index)->sizeHint(option, index).width() + (g.showGrid() ? 1 : 0);
}

}   // namespace

// The amount columns hold the widest amount of every row, far below the view
// too, and the reference amount in every font their rows take. The rows are
// measured once a filling: pages of scrolling, a resize and sizing again for
// the new width measure nothing; a changed cell or row font is measured again.
TEST(Grille, LesMontantsSeMesurentUneFoisParRemplissage)
{
    const QChar blanc(0xA0);   // the thousands separator of the amounts
    const auto montant = [&](const char* texte) { return QString::fromUtf8(texte).replace(' ', blanc); };
    Grille g;
    g.resize(700, 300);
    g.DefinirEntete("Libellé\tDébit\tSolde");
    for (int c : {2, 3}) g.DefinirAlignementColonne(c, Qt::AlignRight);
    g.SuspendreAffichage();
    for (int i = 1; i <= 5000; ++i)
        g.AjouterLigne(
            QStringLiteral("Ligne %1\t%2,%3\t%4").arg(i).arg(i % 1000).arg(10 + i % 90).arg(montant("1 234,56")));
    g.DefinirTexte(3, 4500, montant("-12 345 678 901,23"));   // 4000 rows below the view
    g.ReprendreAffichage();
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    const QString reference = montant("-999 999,99");
    const auto dimensionner = [&] {
        DimensionnerColonnesMontants(g, {2, 3}, reference, 900);
        DonnerLeResteAuLibelle(g, 1, 600);
    };
    dimensionner();
    EXPECT_GE(g.columnWidth(2), largeurVoulue(g, 3, 4500));
    EXPECT_GE(g.LargeurColonne(2), g.LargeurTexte(reference, g.font()));

    const long long mesures = g.NombreMesures();
    for (int page = 0; page < 3; ++page) {
        g.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QApplication::processEvents();
    }
    g.resize(900, 350);
    QApplication::processEvents();
    dimensionner();
    g.scrollToBottom();
    QApplication::processEvents();
    EXPECT_EQ(g.NombreMesures(), mesures);
    EXPECT_GE(g.columnWidth(2), largeurVoulue(g, 3, 4500));

    // A wider amount written into a cell, and a larger bold font on a row:
    // the column grows for both, the reference in that font too.
    g.DefinirTexte(2, 4999, montant("123 456 789,01"));
    QFont grande = g.font();
    grande.setPointSizeF(grande.pointSizeF() * 1.6);
    grande.setBold(true);
    g.DefinirPoliceLigne(10, grande);
    dimensionner();
    EXPECT_GT(g.NombreMesures(), mesures);
    EXPECT_GE(g.columnWidth(1), largeurVoulue(g, 2, 4999));
    EXPECT_GE(g.columnWidth(1), largeurVoulue(g, 2, 10));
    EXPECT_GE(g.LargeurColonne(2), g.LargeurTexte(reference, grande));
    EXPECT_GE(g.columnWidth(2), largeurVoulue(g, 3, 4500));
}

TEST_F(DossierTemporaire, AjouterLigneCompteStyleSelonLeNombreDeChiffres)
{
    ctx().TableSecteurs[1].Code = "PR";
    Grille g;
    g.DefinirNombreColonnes(7);
    struct Cas { int32_t numero; QString colonne1; int hauteur; QColor fond; bool gras; double taille; bool image; };
    const Cas cas[] = {
        {41100000, "411", 250, Qt::white, false, 6, false},
        {6, "6", 530, QColor(116, 178, 255), true, 10, true},
        {411, "411", 450, QColor(255, 233, 186), true, 8, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.numero);
        Enr_CompteGeneral compte;
        compte.Numero = c.numero;
        compte.Libelle = "Libellé   ";
        compte.Secteur = 1;
        compte.Prepositionnement = 1;
        AjouterLigneCompte(ctx(), g, compte, true);
        const int l = g.DerniereLigneAjoutee();
        EXPECT_EQ(g.Texte(1, l), c.colonne1);
        EXPECT_EQ(g.Texte(2, l), "Libellé");
        EXPECT_EQ(g.Texte(6, l), "PR");
        EXPECT_EQ(g.Texte(7, l), "C");
        EXPECT_EQ(g.HauteurLigne(l), c.hauteur);
        EXPECT_EQ(g.CouleurFond(1, l), c.fond);
        EXPECT_EQ(g.Police(2, l).bold(), c.gras);
        EXPECT_EQ(g.Police(2, l).pointSizeF(), c.taille);
        EXPECT_EQ(!g.Image(1, l).isNull(), c.image);
    }
    // With more than 8 columns the full number goes to column 8.
    Grille large;
    large.DefinirNombreColonnes(9);
    Enr_CompteGeneral compte;
    compte.Numero = 40100000;
    AjouterLigneCompte(ctx(), large, compte, true);
    EXPECT_EQ(large.Texte(1, 1), "401");
    EXPECT_EQ(large.Texte(8, 1), "40100000");
    EXPECT_EQ(large.Texte(7, 1), "");
}

// ---- Ctrl+K ----

TEST(ExporterListe, SeulCtrlKEstLaToucheDeCopie)
{
    const QKeyEvent ctrlK(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier);
    const QKeyEvent ctrlMajK(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    const QKeyEvent k(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier);
    EXPECT_TRUE(EstCtrlK(ctrlK));
    EXPECT_FALSE(EstCtrlK(ctrlMajK));
    EXPECT_FALSE(EstCtrlK(k));
}

class ExportListeUi : public DossierTemporaire {
protected:
    void SetUp() override
    {
        DossierTemporaire::SetUp();
        ctx().DossierCourant.Devise = 1;
        ctx().TableDevises[1].Symboles = "€  €  EUR";
        m_grille.DefinirEntete("Date\tLibellé\tDébit\tCrédit");
        for (int c = 1; c <= 4; ++c)
            m_grille.DefinirLargeurColonne(c, 1500);
        m_grille.AjouterLigne(QString("15/03/05\t-VTE-Facture 12\t1\u00A0234,56 €\t"));
        m_grille.AjouterLigne(QString("16/03/05\tAvoir\r\nclient\t\t-12\u00A0345,00 €"));
    }
    Grille m_grille;
};

TEST_F(ExportListeUi, CopieLaListeTransformeeDansLePressePapiers)
{
    QGuiApplication::clipboard()->setText("avant");
    int touche = Qt::Key_K;
    ExporterListe(ctx(), m_grille, touche, 4, "*", false, true);
    EXPECT_EQ(touche, 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "Date\tLibellé\tDébit\tCrédit\r\n"
              "15/03/05\t*VTE*Facture 12\t1234,56\t\r\n"
              "16/03/05\tAvoir - client\t\t-12345,00\r\n");
    EXPECT_EQ(PrintPreviewMDI::InstanceExistante(), nullptr) << "a picker copies without preview";
    // Fewer columns asked: fewer cells, no trailing TAB.
    ExporterListe(ctx(), m_grille, touche, 2, "*", false, true);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("Date\tLibellé\r\n15/03/05\t*VTE*Facture 12\r\n"));
}

TEST_F(ExportListeUi, UneListeVideNeCopieRien)
{
    Grille vide;
    vide.DefinirEntete("A\tB");
    QGuiApplication::clipboard()->setText("avant");
    int touche = Qt::Key_K;
    ExporterListe(ctx(), vide, touche, 2, "Vide", true, true);
    EXPECT_EQ(touche, 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "avant");
    EXPECT_EQ(PrintPreviewMDI::InstanceExistante(), nullptr);
}

TEST_F(ExportListeUi, LApercuMontreLeTableauImprimable)
{
    m_grille.DefinirCouleurFond(3, 1, QColor(255, 255, 219));
    m_grille.DefinirGras(2, 2, true);
    int touche = Qt::Key_K;
    ExporterListe(ctx(), m_grille, touche, 4, "Ecritures du 01/01/05, VT", true, true);
    PrintPreviewMDI* fenetre = PrintPreviewMDI::InstanceExistante();
    ASSERT_NE(fenetre, nullptr);
    EXPECT_EQ(fenetre->windowTitle(), "Ecritures du 01-01-05 VT");
    const DocumentImpression& doc = fenetre->VSPrinter1();
    ASSERT_EQ(doc.NombrePages(), 1);
    EXPECT_TRUE(doc.Portrait());   // 4 x (1500 + 210) = 6840 twips
    bool titre = false, page = false, facture = false, gras = false, fond = false;
    for (const ElementPage& e : doc.Pages().front().elements) {
        titre |= e.texte == "Ecritures du 01/01/05, VT";
        page |= e.texte == "Page 1";
        facture |= e.texte == "-VTE-Facture 12";   // printed as shown, only the clipboard changes it
        if (e.texte == "Avoir\nclient") {
            gras = e.police.gras;
            EXPECT_GT(e.hauteur, 0.7) << "two lines";
        }
        fond |= e.texte == "1\u00A0234,56 €" && e.remplissage == QColor(255, 255, 219);
    }
    EXPECT_TRUE(titre);
    EXPECT_TRUE(page);
    EXPECT_TRUE(facture);
    EXPECT_TRUE(gras);
    EXPECT_TRUE(fond);
    QDir().mkpath(TARVO_BINAIRE_DIR "/captures");
    EXPECT_TRUE(doc.ImagePage(0, 100).save(TARVO_BINAIRE_DIR "/captures/export_liste.png"));
    delete fenetre;
}
