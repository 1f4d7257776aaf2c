// Window tests of the sales summaries and the customer balances: a range is
// calculated into the grid and the total, printed (page heading read back from
// the PDF) and exported; the order summary exports at every calculation; the
// monthly summary opens on today's month and swaps a reversed range; the
// balances list and their pop-up menu; the menus reach the windows.
#include "support/ventes_exemple.h"
#include "support/captures.h"

#include "ledger/ui/feuille_popup_menus.h"
#include "parties/clients.h"
#include "platform/apercu_impression.h"
#include "platform/document_impression.h"
#include "platform/frm_message.h"
#include "platform/grille.h"
#include "platform/services_impression.h"
#include "platform/ui/lecture_pdf.h"
#include "receivables/ui/recapitulatif_fenetres.h"
#include "receivables/ui/solde_clients_fenetre.h"
#include "shell/ui/barre_laterale.h"
#include "shell/ui/les_menus.h"
#include "storage/contexte.h"
#include "storage/export_texte.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>
#include <memory>

namespace fs = std::filesystem;

namespace {

void capturer(QWidget& w, const char* nom)
{
    w.grab().save(DossierCaptures() + QLatin1Char('/') + QString::fromLatin1(nom) + QStringLiteral(".png"));
}

// Closes the program's message boxes as they open, keeping their texts.
class Boites {
public:
    // A modal box runs its own event loop inside the call that opened it. The timer still fires
    // there every 10 ms, keeps the text and ends the box with done(0), which lets that call
    // return. An instance must therefore exist before the call that may open a box.
    Boites()
    {
        QObject::connect(&m_minuterie, &QTimer::timeout, [this] {
            QWidget* modale = QApplication::activeModalWidget();
            if (auto* m = qobject_cast<FrmMessage*>(modale)) {
                textes << m->message();
                m->done(0);
            } else if (auto* b = qobject_cast<QMessageBox*>(modale)) {
                textes << b->text();
                b->done(0);
            }
        });
        m_minuterie.start(10);
    }
    QStringList textes;

private:
    QTimer m_minuterie;
};

// Runs `action` on the pop-up menu once it is open.
void quandMenu(std::function<void(QMenu&)> action)
{
    // The function reschedules itself every 20 ms until a pop-up is open, so it must outlive
    // quandMenu: the shared pointer it captures keeps it alive. Call quandMenu before opening the
    // menu, and keep what `action` captures by reference alive until it has run.
    auto essai = std::make_shared<std::function<void()>>();
    *essai = [action, essai] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            QTimer::singleShot(20, *essai);
            return;
        }
        action(*menu);
        menu->close();
    };
    QTimer::singleShot(20, *essai);
}

} // namespace

class FenetresRecapitulatifs : public VentesExemple {
protected:
    // Set in the constructor to be in place before SetUp runs; the suffix shows in the window
    // titles and the export file names.
    FenetresRecapitulatifs() { m_options.suffixe = "ABC"; }
    void SetUp() override
    {
        VentesExemple::SetUp();
        ctx().DateDuJour = "10/03/05";
        // Appended, so the messages already there stay. In the box, <Parametre1> becomes the
        // number of invoices: "2 factures".
        std::ofstream(m_programme / "Messages.HP2", std::ios::binary | std::ios::app)
            << "5=Facture inexistante : <Parametre1> factures.\r\n";
        const int16_t cahier = ajouterArticle("CAHIER", "Cahier", 1);
        const int16_t stylo = ajouterArticle("STYLO", "Stylo");
        Enr_PieceVente janvier;
        janvier.Date = "12/01/05";
        // Prices include tax. CAHIER: 3 at 12.00 less 10 % make 32.40 with tax, 27.00 without.
        // STYLO: 5 at 6.00 make 30.00 with tax, 25.00 without.
        ajouterPiece(SourceVentes::Factures, {ligne(cahier, 12.0, 3, 10), ligne(stylo, 6.0, 5)}, janvier);
        // The credit note takes one STYLO back: 5 - 1 = 4 over both invoices, 20.00 before tax,
        // which with the 27.00 of CAHIER makes the total of 47.00.
        ajouterPiece(SourceVentes::Factures, {ligne(stylo, 6.0, -1)});   // 15/03/05
        ajouterPiece(SourceVentes::Commandes, {ligne(cahier, 12.0, 2)});
    }
};

TEST_F(FenetresRecapitulatifs, UnePlageCalculeeSImprimeEtSExporte)
{
    RecapitulatifFactures f(ctx());
    f.resize(900, 600);
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(f.windowTitle(), "Récapitulatif de factures - Dossier ABC");
    EXPECT_EQ(f.Premier->objectName(), "PFacture");
    // The boxes open on the full range, from 1 to the number of invoices; printing and export wait
    // for a calculation.
    EXPECT_EQ(f.Premier->text(), "1");
    EXPECT_EQ(f.Dernier->text(), "2");
    EXPECT_FALSE(f.Imprimer->isEnabled());
    EXPECT_FALSE(f.Exporter->isEnabled());

    {
        // Out of range: message 205, focus on the faulty box, nothing calculated.
        Boites boites;
        f.Dernier->setText("9");
        EXPECT_FALSE(f.calculer());
        ASSERT_EQ(boites.textes.size(), 1);
        EXPECT_EQ(boites.textes[0], "Facture inexistante : 2 factures.");
        // The window's focusWidget() tells which child would get the keyboard, so the check holds
        // even if the window isn't active.
        EXPECT_EQ(f.focusWidget(), f.Dernier);
        EXPECT_EQ(f.ListeArticles->NombreLignes(), 0);
    }
    f.Premier->setText("2");
    f.Dernier->setText("1");   // reversed: calculated from 1 to 2
    QTest::mouseClick(f.Calculer, Qt::LeftButton);
    ASSERT_EQ(f.ListeArticles->NombreLignes(), 5);
    const QString symbole = QString::fromStdString(ctx().SymboleDevise());
    // Texte takes the column, then the row, both from 1. The article without a group comes first
    // and closes with an unnamed subtotal; the group ANI follows with its own, then the grand
    // total.
    EXPECT_EQ(f.ListeArticles->Texte(1, 1), "STYLO");
    EXPECT_EQ(f.ListeArticles->Texte(3, 1), "4,00");
    EXPECT_EQ(f.ListeArticles->Texte(2, 2), "SOUS-TOTAUX");
    EXPECT_EQ(f.ListeArticles->Texte(1, 3), "CAHIER");
    EXPECT_EQ(f.ListeArticles->Texte(4, 3), "27,00 " + symbole);
    EXPECT_EQ(f.ListeArticles->Texte(5, 3), "32,40 " + symbole);
    EXPECT_EQ(f.ListeArticles->Texte(2, 4), "SOUS-TOTAUX « ANI - Animation »");
    EXPECT_EQ(f.ListeArticles->Texte(2, 5), "TOTAUX");
    EXPECT_TRUE(f.ListeArticles->Police(2, 5).bold());
    EXPECT_EQ(f.LeTotal->text(), "Total hors taxes : 47,00 " + symbole);
    // The range used for the calculation is put in order, but the first box keeps the 2 that was
    // typed. The monthly window instead swaps its two lists.
    EXPECT_EQ(f.plage().premier, 1);
    EXPECT_EQ(f.Premier->text(), "2");
    EXPECT_TRUE(f.Imprimer->isEnabled());
    EXPECT_TRUE(f.Exporter->isEnabled());
    capturer(f, "recapitulatif_factures");

    QTest::mouseClick(f.Imprimer, Qt::LeftButton);
    EXPECT_TRUE(f.VSPrinter1->isVisible());
    EXPECT_FALSE(f.ListeArticles->isVisible());
    capturer(f, "recapitulatif_factures_apercu");
    const QString pdf = QString::fromStdString((m_home / "recapitulatif.pdf").string());
    // The document is written to a PDF and read back, so the checks below bear on the printed page
    // rather than on the grid.
    ASSERT_TRUE(EcrirePDF(f.document(), pdf, "Récapitulatif"));
    const auto pages = lirePdf(pdf);
    ASSERT_EQ(pages.size(), 1u);
    for (const char* mot : {"Code", "Libellé", "Qté", "H.T.", "TTC", "ABC", "TOTAUX", "Animation"})
        EXPECT_NE(pages[0].trouver(mot), nullptr) << mot;
    const MotPdf* titre = pages[0].trouver("RÉCAPITULATIF");
    ASSERT_NE(titre, nullptr);
    EXPECT_NEAR(titre->haut, 3.5, 0.3);
    const MotPdf* dossier = pages[0].trouver("Dossier");
    const MotPdf* page = pages[0].trouver("Page");
    ASSERT_NE(dossier, nullptr);
    ASSERT_NE(page, nullptr);
    EXPECT_GT(dossier->gauche, 13.0);
    EXPECT_GT(page->haut, dossier->haut);

    // Export ends with a message box, which needs a Boites alive to close it.
    Boites boites;
    ASSERT_TRUE(f.exporter());
    EXPECT_EQ(f.dernierExport(), DossierExportsTexte(ctx()) / "Factures ABC [0].txt");
    EXPECT_TRUE(fs::exists(f.dernierExport()));
    ASSERT_EQ(boites.textes.size(), 1);
    EXPECT_EQ(boites.textes[0],
              "Le fichier « " + QString::fromStdString(f.dernierExport().string()) + " » vient d'être créé.");

    // Changing a number disables printing and export again.
    f.Dernier->setText("2");
    // The box held 1 until now. Setting an unchanged text sends no textChanged signal, so the new
    // value has to differ for this check to mean something.
    EXPECT_FALSE(f.Imprimer->isEnabled());
    EXPECT_FALSE(f.Exporter->isEnabled());
}

TEST_F(FenetresRecapitulatifs, LesCommandesSExportentACalculCalcul)
{
    RecapitulatifCommandes f(ctx());
    f.show();
    QApplication::processEvents();
    // This window has no export button: calculer() writes the file itself and names it in a label,
    // so no box has to be closed here.
    EXPECT_EQ(f.Exporter, nullptr);
    EXPECT_EQ(f.Premier->objectName(), "PCommande");
    ASSERT_TRUE(f.calculer());
    EXPECT_EQ(f.ListeArticles->NombreLignes(), 3);
    EXPECT_EQ(f.dernierExport().filename(), "Commandes ABC [0].txt");
    EXPECT_EQ(f.LeFichierExport->text(),
              "Le fichier " + QString::fromStdString(f.dernierExport().string()) + " vient d'être créé.");
    ASSERT_TRUE(f.calculer());
    // The number in brackets goes up at the second calculation, so the first file is not
    // overwritten.
    EXPECT_EQ(f.dernierExport().filename(), "Commandes ABC [1].txt");
    capturer(f, "recapitulatif_commandes");
}

TEST_F(FenetresRecapitulatifs, LeRecapitulatifDuMoisOuvreSurLeMoisCourantEtEchangeLesMois)
{
    RecapitulatifVentesMois f(ctx());
    f.show();
    QApplication::processEvents();
    ASSERT_EQ(f.PremierMois->count(), 12);
    // The list counts months from 0, so 10/03/05 gives index 2.
    EXPECT_EQ(f.PremierMois->currentIndex(), 2);
    EXPECT_EQ(f.DernierMois->currentIndex(), 2);
    ASSERT_TRUE(f.calculer());
    // March holds the credit note alone.
    ASSERT_EQ(f.ListeArticles->NombreLignes(), 3);
    EXPECT_EQ(f.ListeArticles->Texte(3, 1), "-1,00");

    f.DernierMois->setCurrentIndex(0);   // "Mars" to "Janvier"
    EXPECT_FALSE(f.Imprimer->isEnabled());
    ASSERT_TRUE(f.calculer());
    // The swap shows in both lists. Changing a list disables printing, as checked above, so
    // calculer() must leave the button enabled once it has swapped them.
    EXPECT_EQ(f.PremierMois->currentIndex(), 0);
    EXPECT_EQ(f.DernierMois->currentIndex(), 2);
    EXPECT_EQ(f.ListeArticles->NombreLignes(), 5);
    EXPECT_TRUE(f.Imprimer->isEnabled());
    capturer(f, "recapitulatif_mois");
}

TEST_F(FenetresRecapitulatifs, LesSoldesClientsEtLeurMenu)
{
    for (const auto& [code, solde] : {std::pair{"DUP", 0.004}, {"MAR", 120.5}, {"ALB", -30.0}}) {
        const int16_t n = ajouterClient(code, std::string("Client ") + code, "75001 Paris");
        Enr_Client c;
        ASSERT_FALSE(LireClient(ctx(), n, c));
        c.Solde = solde;
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Clients));
        ASSERT_FALSE(ctx().fichier(Fic_Clients).ecrire(n, c));
        FermerFichier(ctx(), Fic_Clients);
    }
    SoldeClients f(ctx());
    f.resize(900, 500);
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(f.windowTitle(), "Solde des comptes des usagers - Dossier ABC");
    // The 0.004 of DUP is left out of the list but not of the total: 0.004 + 120.50 - 30.00 =
    // 90.504, shown as 90,50.
    ASSERT_EQ(f.ListeClients->NombreLignes(), 2);
    EXPECT_EQ(f.ListeClients->Texte(2, 1), "ALB");
    EXPECT_TRUE(f.ListeClients->EstLien(2, 1));
    const QString symbole = QString::fromStdString(ctx().SymboleDevise());
    EXPECT_EQ(f.ListeClients->Texte(6, 1), "-30,00 " + symbole);
    EXPECT_EQ(f.TotalDus->text(), "Solde global des comptes des usagers : 90,50 " + symbole);
    capturer(f, "solde_clients");

    // While an edit is open elsewhere, the items that start a document or a
    // modification are disabled; the statement, history and notes are not.
    ctx().SaisieEnCours = 100;
    f.ListeClients->SelectionnerLigne(1);
    QStringList actives, inactives;
    // Queued before menuClient opens the menu; both lists must be filled by the time that call
    // returns, since the checks follow at once.
    quandMenu([&](QMenu& menu) {
        for (QAction* a : menu.actions()) {
            if (a->isSeparator() || a->data().toString().isEmpty()) continue;
            (a->isEnabled() ? actives : inactives) << a->data().toString();
        }
    });
    f.menuClient(QPoint(10, 10));
    for (const char* b : {"<F>", "<C>", "<MD>", "<MC>", "<D>"}) EXPECT_TRUE(inactives.contains(b)) << b;
    EXPECT_TRUE(actives.contains("<N>"));
    EXPECT_EQ(ctx().CommandeFeuille, "");
    ctx().SaisieEnCours = 0;
}

// The balance column holds the widest balance as soon as the list is filled,
// on its last row too, far below the view; scrolling pages and resizing the
// window measure no row again.
TEST_F(FenetresRecapitulatifs, LaColonneDesSoldesSeMesureAuRemplissageSeulement)
{
    constexpr int kClients = 1500;
    // The whole file is built in memory and written once, instead of being opened for each of the
    // 1500 customers.
    std::string octets;
    for (int n = 1; n <= kClients; ++n) {
        Enr_Client c;
        // Four digits keep code order equal to number order: unpadded, C1000 would sort before C2
        // and customer 1500 would not be on the last row.
        c.Code = QStringLiteral("C%1").arg(n, 4, 10, QChar('0')).toStdString();
        c.Nom = "Client " + std::to_string(n);
        c.Adresse3 = "75001 Paris";
        c.HorsListes = "N";
        // The other balances run from 10.50 to 14990.50, so the last one is by far the widest.
        c.Solde = n == kClients ? -12345678901.23 : 10.0 * n + 0.5;
        octets += ecrire(c);
    }
    ASSERT_FALSE(ecrireFichierAtomique(CheminFichier(ctx(), Fic_Clients), octets));
    // The file was replaced directly, without adding customers one by one, so the count in the
    // context is set to match it.
    ctx().NombreClients = kClients;
    SoldeClients f(ctx());
    f.resize(900, 500);
    f.show();
    QApplication::processEvents();
    Grille& g = *f.ListeClients;
    ASSERT_EQ(g.NombreLignes(), kClients);
    // Only the two ends of the amount are checked; the separators between thousands are left open.
    ASSERT_TRUE(g.Texte(6, kClients).startsWith("-12") && g.Texte(6, kClients).contains("901,23"))
        << g.Texte(6, kClients).toStdString();
    // Width the delegate asks for on the last row. The model counts from 0, so its column 5 and
    // row kClients - 1 are column 6 and row kClients for Texte. One pixel is added when the grid
    // lines are drawn.
    const auto voulue = [&g] {
        QStyleOptionViewItem option;
        option.initFrom(&g);
        option.font = g.font();
        const QModelIndex index = g.model()->index(kClients - 1, 5);
        return g.itemDelegateForIndex(index)->sizeHint(option, index).width() + (g.showGrid() ? 1 : 0);
    };
    EXPECT_GE(g.columnWidth(5), voulue());

    // Taken once the list is filled: paging, resizing and scrolling to the end must leave this
    // count unchanged.
    const long long mesures = g.NombreMesures();
    for (int page = 0; page < 3; ++page) {
        g.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QApplication::processEvents();
    }
    f.resize(1000, 560);
    QApplication::processEvents();
    g.scrollToBottom();
    QApplication::processEvents();
    EXPECT_EQ(g.NombreMesures(), mesures);
    EXPECT_GE(g.columnWidth(5), voulue());
    // The right edge of the balance column must stay inside the view, so the amounts can be read
    // without scrolling sideways.
    EXPECT_LE(g.columnViewportPosition(5) + g.columnWidth(5), g.viewport()->width());
}

TEST_F(FenetresRecapitulatifs, LesMenusEtLaBarreLateraleOuvrentLesRecapitulatifs)
{
    // Registered before the menus are built and used, so that the trigger at the end has a window
    // to open.
    enregistrerFenetresRecapitulatifs();
    ctx().OptionsDemarrage = "NN";
    LesMenus w(ctx());
    w.resize(1300, 800);
    w.show();
    w.actualiserDisponibilite();
    for (const char* nom : {"Recapitulatif_Factures", "Recapitulatif_ventes_mois", "Recapitulatif_commandes",
                            "Solde_Comptes_Clients", "Mnu_Soldes_Comptes_Membres"})
        EXPECT_TRUE(w.action(nom)->isEnabled()) << nom;
    BarreLaterale& barre = *w.barreLaterale();
    bool trouvee = false;
    for (int g = 0; g < 4 && !trouvee; ++g) {
        // The rows are read from the group on display, so each group must be shown before its
        // codes are searched.
        barre.afficherGroupe(g);
        for (int l = 0; l < barre.ListeDesMenus()->NombreLignes(); ++l)
            if (barre.codeLigne(l) == "RVM") {
                trouvee = true;
                EXPECT_TRUE(barre.ligneActive(l));
            }
    }
    // Without this check a missing RVM entry would go unnoticed, since the test inside the loop
    // would never run.
    EXPECT_TRUE(trouvee);
    w.action("Recapitulatif_Factures")->trigger();
    QApplication::processEvents();
    EXPECT_NE(w.fenetreOuverte("RecapitulatifFactures"), nullptr);
}
