// Window tests of the synthesis documents: a document keyed in the definition
// window, then computed, detailed, printed to PDF and exported.
#include "chemins_construction.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/apercu_impression.h"
#include "platform/document_impression.h"
#include "platform/frm_message.h"
#include "platform/grille.h"
#include "platform/passage_fenetres.h"
#include "platform/services_impression.h"
#include "reports/definitions_synthese.h"
#include "reports/ui/doc_synthese.h"
#include "reports/ui/impress_synthese.h"
#include "storage/passage.h"
#include "storage/registre.h"
#include "support/dossier_exemple.h"
#include "support/dossier_temporaire.h"
#include "support/instantane_dossier.h"
#include "support/panne_lecture.h"
#include "../../platform/ui/lecture_pdf.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cerrno>

namespace fs = std::filesystem;
using namespace exemple;

namespace {

// Closes the message boxes that show while a test runs, noting their texts.
class Boites {
public:
    // The timer keeps firing inside the nested event loop of a modal box, so a box opened by a
    // synchronous call is closed from here and the call returns. The object must exist before the
    // step that may raise a box, or the test would hang on it. `oui` picks Yes or No for
    // questions.
    explicit Boites(bool oui = true) : m_oui(oui)
    {
        // The lambda captures `this`, which is sound because the timer is a member: the connection
        // ends with the object.
        QObject::connect(&m_minuterie, &QTimer::timeout, [this] {
            QWidget* modale = QApplication::activeModalWidget();
            if (auto* m = qobject_cast<FrmMessage*>(modale)) {
                textes << m->message();
                m->done(0);
            } else if (auto* b = qobject_cast<QMessageBox*>(modale)) {
                textes << b->text();
                // `button()` gives null when the box has no such button, as with a box that merely
                // informs. It is then ended by `done(0)`, or it would stay open and block the
                // caller.
                if (QAbstractButton* bouton = b->button(m_oui ? QMessageBox::Yes : QMessageBox::No)) bouton->click();
                else b->done(0);
            }
        });
        m_minuterie.start(10);
    }
    // Texts in the order the boxes were met, one entry per box closed. Tests check the count too,
    // so an unexpected box makes them fail.
    QStringList textes;

private:
    bool m_oui;
    QTimer m_minuterie;
};

// Builds a line to save without going through the window. `Code2` defaults to three blanks, the
// width of codes such as "A41"; the other fields keep the record's defaults.
Enr_LigneSynthese ligne(const std::string& libelle, const std::string& code1, const std::string& code2 = "   ")
{
    Enr_LigneSynthese l;
    l.Libelle = libelle;
    l.Code1 = code1;
    l.Code2 = code2;
    return l;
}

} // namespace

// Adds two entries to the example books, so that the expected amounts can be worked out by hand,
// and puts a recorder in place of the ledger window. Tests can then check which account a double
// click asks for without opening that window.
class FenetresSyntheses : public DossierExemple {
protected:
    void SetUp() override
    {
        DossierExemple::SetUp();
        // The sale debits clients by 1000 and the payment below credits them by 300. Clients are
        // left at 1000 - 300 = 700 and the bank at 300, the figures the tests look for.
        AjouterEcritureExemple(ctx(), "10/01/05", kVT, "VT0001", "Vente",
                               {LigneExemple(kClients, 1000, 0), LigneExemple(kPrestations, 0, 1000)});
        AjouterEcritureExemple(ctx(), "15/02/05", kBQ, "BQ0001", "Règlement",
                               {LigneExemple(kBanque, 300, 0), LigneExemple(kClients, 0, 300)});
        // The handler keeps a pointer to this fixture, so it has to be withdrawn in `TearDown`
        // before the fixture goes away.
        enregistrerFenetre(NomFenetre::Grand_LivreEcr, [this](const DemandeFenetre& d) {
            m_compteOuvert = d.ctx.CommandeFeuille;
        });
    }
    void TearDown() override
    {
        retirerFenetre(NomFenetre::Grand_LivreEcr);
        DossierExemple::TearDown();
    }
    fs::path sortie(const std::string& nom) { return fs::path(TARVO_BINAIRE_DIR) / nom; }
    // Prints the current document to a file, then reads it back as pages of placed words. The
    // check is an EXPECT because an ASSERT cannot be used in a function that returns a value; the
    // file is therefore read even after a failed write.
    std::vector<PagePdf> pdf(ImpressSynthese& f, const std::string& nom)
    {
        const fs::path chemin = sortie(nom);
        EXPECT_TRUE(EcrirePDF(f.document(), QString::fromStdString(chemin.string()), "Document"));
        return lirePdf(QString::fromStdString(chemin.string()));
    }
    // Account last asked of the ledger window; empty until a request comes.
    std::string m_compteOuvert;
};

// Follows one document from the keyboard to the files, then to the computed table, the detail of a
// line and the export. Each stage relies on what the previous one left.
TEST_F(FenetresSyntheses, UnDocumentSaisiSeCalculeEtDetailleSesLignes)
{
    Boites boites;
    // The counter is compared with its starting value: one more while a document is being edited,
    // back to the start once it is validated.
    const int32_t saisie = ctx().SaisieEnCours;
    auto* f = new DocSynthese(ctx());
    f->show();
    QApplication::processEvents();
    EXPECT_EQ(ctx().SaisieEnCours, saisie);   // an idle window adds nothing
    EXPECT_TRUE(f->Ajouter->isEnabled());
    EXPECT_FALSE(f->ListeLignes->isEnabled());

    // The plus key acts by context: on the list of documents it starts a new document, and in the
    // name box it opens a first line.
    QTest::keyClick(f->ChoixDocument, Qt::Key_Plus);
    ASSERT_TRUE(f->enEdition());
    EXPECT_EQ(ctx().SaisieEnCours, saisie + 1);
    f->NomDocument->setText("Trésorerie");
    QTest::keyClick(f->NomDocument, Qt::Key_Plus);
    ASSERT_TRUE(f->ligneOuverte());
    QTest::keyClicks(f->Libelle, "Banque");
    // Typed in lower case on purpose, to check that the box turns the code into capitals.
    QTest::keyClicks(f->Code1, "a51");
    EXPECT_EQ(f->Code1->text(), "A51");
    QTest::keyClick(f->Code1, Qt::Key_Return);
    // The next line opens at once.
    ASSERT_EQ(f->ListeLignes->NombreLignes(), 2);
    QTest::keyClicks(f->Libelle, "Clients");
    QTest::keyClicks(f->Code1, "A41");
    QTest::keyClick(f->Libelle, Qt::Key_Return);
    f->Libelle->setText("total trésorerie");
    // "$$$" marks a subtotal instead of naming accounts. Its amount is the sum of the lines above:
    // 300 + 700 = 1 000.
    QTest::keyClicks(f->Code1, "$$$");
    QTest::keyClick(f->Libelle, Qt::Key_Return);
    // Three keyed lines plus the blank one that the last Return opened.
    ASSERT_EQ(f->ListeLignes->NombreLignes(), 4);
    // Abandoning the line just added removes it.
    f->Abandonner->click();
    ASSERT_EQ(f->ListeLignes->NombreLignes(), 3);
    // Bold for the subtotal, through the pop-up tag.
    f->ListeLignes->SelectionnerLigne(3);
    f->executerBalise("<G>");
    // The number in the tag is not the size itself: "<T05>" gives size 12.
    f->executerBalise("<T05>");
    EXPECT_EQ(f->ligneCourante().Gras, "1");
    EXPECT_EQ(f->ligneCourante().Taille, 12);
    f->grab().save(QString::fromStdString(sortie("doc_synthese.png").string()));
    f->Valider->click();
    EXPECT_FALSE(f->enEdition());
    EXPECT_EQ(ctx().SaisieEnCours, saisie);
    EXPECT_EQ(f->ChoixDocument->count(), ctx().NombreDocumentsSynthese);
    // The new document takes the last number, so the count is also its number.
    const int numero = ctx().NombreDocumentsSynthese;

    std::vector<Enr_LigneSynthese> lignes;
    ASSERT_FALSE(LireLignesSynthese(ctx(), numero, lignes));
    ASSERT_EQ(lignes.size(), 3u);
    EXPECT_EQ(lignes[1].Code1, "A41");
    // `rfind` at position 0 tests the start of the string, so anything that follows the label in
    // the record is accepted. The label was keyed in lower case and is read back in capitals.
    EXPECT_EQ(lignes[2].Libelle.rfind("TOTAL TRÉSORERIE", 0), 0u) << lignes[2].Libelle;
    EXPECT_EQ(lignes[2].Gras, "1");
    f->close();

    ImpressSynthese s(ctx());
    s.show();
    QApplication::processEvents();
    // Documents are numbered from 1 and rows from 0.
    s.ChoixDocument->setCurrentRow(numero - 1);
    EXPECT_TRUE(s.Voir->isEnabled());
    s.Voir->click();
    Grille& g = *s.ListeLignes;
    // Three saved lines plus the general total, which is added by the computation and was never
    // keyed.
    ASSERT_EQ(g.NombreLignes(), 4);
    EXPECT_EQ(g.Texte(1, 1), "Banque");
    EXPECT_EQ(g.Texte(2, 1), "300,00");
    EXPECT_EQ(g.Texte(2, 2), "700,00");
    EXPECT_EQ(g.Texte(2, 3), "1 000,00");
    EXPECT_EQ(g.Texte(1, 4), "TOTAUX GENERAUX");
    EXPECT_EQ(g.TitreColonne(1), "Trésorerie");
    EXPECT_EQ(g.TitreColonne(2), "Exercice 2005");

    s.detailLigne(2);
    ASSERT_TRUE(s.DetailLigne->isVisible());
    ASSERT_EQ(s.DetailLigne->NombreLignes(), 1);
    EXPECT_EQ(s.DetailLigne->Texte(1, 1), "411-Clients");
    EXPECT_TRUE(s.DetailLigne->EstLien(1, 1));
    s.grab().save(QString::fromStdString(sortie("impress_synthese.png").string()));
    // Emitting the signal stands in for a real double click. The request must carry the account
    // number "411", not the "411-Clients" shown in the cell.
    emit s.DetailLigne->doubleClicLigne(1);
    EXPECT_EQ(m_compteOuvert, "411");
    // A subtotal has no accounts of its own: nothing opens.
    s.detailLigne(3);
    EXPECT_FALSE(s.DetailLigne->isVisible());

    s.exporter();
    EXPECT_TRUE(fs::exists(s.dernierExport().toStdString()));
    // The list covers the whole test, so a single entry also shows that no earlier step raised a
    // box.
    ASSERT_EQ(boites.textes.size(), 1);
    EXPECT_TRUE(boites.textes[0].contains("vient d'être créé"));
}

// Prints a plain document, then one with `Actif` set and a second code, from the same window; the
// second pass also checks that a new preview replaces the first. Positions are in centimetres.
TEST_F(FenetresSyntheses, LesDocumentsImprimesPlacentLeTitreEtLeCorps)
{
    Enr_DocumentSynthese simple;
    simple.Nom = "Clients";
    ASSERT_FALSE(EnregistrerDocumentSynthese(ctx(), 1, simple, {ligne("Clients", "A41")}));
    Enr_DocumentSynthese actif;
    actif.Nom = "Actif";
    actif.Actif = "1";
    ASSERT_FALSE(EnregistrerDocumentSynthese(ctx(), 2, actif,
                                             {ligne("Créances", "A41", "P41"), ligne("Total actif", "$$$")}));
    ImpressSynthese s(ctx());
    s.show();
    QApplication::processEvents();
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        s.ChoixDocument->setCurrentRow(n - 1);
        s.OK->click();
        EXPECT_TRUE(s.VSPrinter1->isVisible());
        EXPECT_FALSE(s.ListeLignes->isVisible());
        if (n == 2) s.grab().save(QString::fromStdString(sortie("impress_synthese_apercu.png").string()));
        const std::vector<PagePdf> pages = pdf(s, "synthese_" + std::to_string(n) + ".pdf");
        ASSERT_EQ(pages.size(), 1u);
        const PagePdf& p = pages[0];
        const MotPdf* document = p.trouver("DOCUMENT");
        ASSERT_TRUE(document);
        EXPECT_NEAR(document->gauche, 1.0, 0.15);
        EXPECT_GE(document->haut, 3.95);
        EXPECT_LE(document->bas, 4.65);
        for (const char* mot : {"PROVISOIRE", "Situation", "31/12/05"}) {
            const MotPdf* m = p.trouver(mot);
            ASSERT_TRUE(m) << mot;
            // Equal tops, within 0.1 cm, mean that these words stand on the same line as the
            // title.
            EXPECT_NEAR(m->haut, document->haut, 0.1) << mot;
        }
        const MotPdf* total = p.trouver("TOTAUX");
        ASSERT_TRUE(total);
        EXPECT_TRUE(p.trouver("GENERAUX"));
        // The body starts below the heading, from 4.6 cm.
        const MotPdf* entete = p.trouver(n == 1 ? "Clients" : "Brut");
        ASSERT_TRUE(entete);
        EXPECT_GE(entete->haut, 4.55);
        EXPECT_GT(total->haut, entete->haut);
        if (n == 2) {
            EXPECT_TRUE(p.trouver("Amt-Dépr"));
            EXPECT_TRUE(p.trouver("700,00"));
        }
    }
}

// A document whose lines the disk would not give is said, naming their file,
// and not opened: "Modifier" would show it without lines, and "Valider" empty
// its lines file. A documents' list that cannot be read adds no document on a
// number it could not check. The window closes, every file as it was.
TEST_F(FenetresSyntheses, UnDocumentNonLuNEstPasOuvertNiEcrit)
{
    Enr_DocumentSynthese doc;
    doc.Nom = "Trésorerie";
    ASSERT_FALSE(EnregistrerDocumentSynthese(ctx(), 1, doc, {ligne("Banque", "A51"), ligne("Caisse", "A53"),
                                                             ligne("TOTAL", "$$$")}));
    const fs::path lignes = CheminLignesSynthese(ctx(), 1);
    const fs::path documents = CheminFichier(ctx(), Fic_DocumentsSynthese);
    const std::string lignesAvant = lireTexteBrut(lignes), documentsAvant = lireTexteBrut(documents);
    // With an empty file to start from, the comparison at the end could not notice that the lines
    // had been wiped.
    ASSERT_FALSE(lignesAvant.empty());

    Boites boites;
    auto* f = new DocSynthese(ctx());   // deleted as it closes
    f->show();
    QApplication::processEvents();
    f->ChoixDocument->setCurrentIndex(0);
    {
        // The fault lasts for this block alone, so the later reads that compare the files work
        // normally.
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, lignes.filename().string(), EIO));
        f->OK->click();
    }
    ASSERT_EQ(boites.textes.size(), 1) << boites.textes.join(" | ").toStdString();
    EXPECT_TRUE(boites.textes.front().contains(QString::fromStdString(lignes.filename().string())))
        << boites.textes.front().toStdString();
    EXPECT_FALSE(f->enEdition());
    EXPECT_FALSE(f->Valider->isEnabled());
    // A click on a disabled button does nothing in Qt; the file comparison below confirms that
    // nothing was written.
    f->Valider->click();
    EXPECT_TRUE(f->close());
    EXPECT_EQ(lireTexteBrut(lignes), lignesAvant);
    EXPECT_EQ(lireTexteBrut(documents), documentsAvant);

    boites.textes.clear();
    DocSynthese* sansListe = nullptr;
    {
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, documents.filename().string(), EIO));
        // The fault covers just the constructor, since that is where the list of documents is
        // read.
        sansListe = new DocSynthese(ctx());
    }
    EXPECT_EQ(boites.textes.size(), 1) << boites.textes.join(" | ").toStdString();
    EXPECT_FALSE(sansListe->Ajouter->isEnabled());
    // Called directly because the button is disabled: the method has to refuse by itself as well.
    sansListe->ajouterDocument();
    EXPECT_FALSE(sansListe->enEdition());
    EXPECT_TRUE(sansListe->close());
}

// Leaving a document's edits by "Abandonner", Escape or the close box asks
// first. When the catalogue will not give that question, the same choice is
// asked in words of the window's own, after the failure is said: "Valider",
// which writes the edits, is never the only way out. Yes leaves the edits
// with every file as it was; No keeps them on screen.
TEST_F(FenetresSyntheses, LesModificationsSeQuittentMemeSansCatalogue)
{
    ajouterMessagesInstalles({126});
    Enr_DocumentSynthese doc;
    doc.Nom = "Trésorerie";
    ASSERT_FALSE(EnregistrerDocumentSynthese(ctx(), 1, doc, {ligne("Banque", "A51"), ligne("Caisse", "A53")}));
    // Taken once, before the loop, and compared after every case, so a file changed by one case
    // cannot go unnoticed in the next.
    const InstantaneDossier avant = PrendreInstantane(ctx().CheminDossier);
    const int32_t saisie = ctx().SaisieEnCours;

    enum class Sortie { Abandonner, Echap, CaseFermeture };
    struct Cas {
        Sortie sortie;
        bool catalogueLu;
        bool oui;
    };
    // The close box is refused while a document is edited, catalogue or not:
    // it asks nothing and keeps the edits.
    const Cas cas[] = {
        {Sortie::Abandonner, false, true}, {Sortie::Abandonner, false, false}, {Sortie::Echap, false, true},
        {Sortie::Echap, false, false},     {Sortie::CaseFermeture, false, true}, {Sortie::Abandonner, true, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << "sortie " << int(c.sortie) << (c.catalogueLu ? ", catalogue lu" : "")
                                        << (c.oui ? ", Oui" : ", Non"));
        // `QPointer` turns null if the window is deleted, which lets the checks below tell a
        // window that stayed from one that closed.
        const QPointer<DocSynthese> f = new DocSynthese(ctx());   // deleted as it closes
        f->show();
        QApplication::processEvents();
        f->ChoixDocument->setCurrentIndex(0);
        f->OK->click();
        ASSERT_TRUE(f->enEdition());
        f->NomDocument->setText("Trésorerie révisée");
        f->ListeLignes->SelectionnerLigne(2);
        // Leaves one line of the two, so that an edit to the name and an edit to the lines can
        // both be checked afterwards.
        f->supprimerLigne();

        // Created after the document is opened, so it counts just the boxes raised by leaving, and
        // outside the fault's block, so its texts outlive it.
        Boites boites(c.oui);
        {
            // A rule that returns 0 lets the call through; the other makes reads of the message
            // file fail.
            const PanneLecture panne(c.catalogueLu ? RegleLecture([](const AppelDisque&) { return 0; })
                                                   : EchouerSur(AppelLecture::Lecture, "Messages.HP2", EIO, 1, true));
            switch (c.sortie) {
            case Sortie::Abandonner: f->Abandonner->click(); break;
            case Sortie::Echap: QTest::keyClick(f->NomDocument, Qt::Key_Escape); break;
            case Sortie::CaseFermeture: f->close(); break;
            }
            // Checks that the fault was really met: reads fail for "Abandonner" and Escape without
            // the catalogue, and none fails for the close box, which asks nothing.
            EXPECT_EQ(panne.echecs() > 0, !c.catalogueLu && c.sortie != Sortie::CaseFermeture);
        }
        // A window deleted on closing waits for a deferred delete event. Sending it now makes `f`
        // null at once if the window did close.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QString tout = boites.textes.join(" | ");
        if (c.sortie == Sortie::CaseFermeture) {
            EXPECT_TRUE(boites.textes.isEmpty()) << tout.toStdString();
        } else if (c.catalogueLu) {
            ASSERT_EQ(boites.textes.size(), 1) << tout.toStdString();
            EXPECT_EQ(boites.textes[0].toStdString(), "Abandonner les modifications du document ?");
        } else {
            // First the failure, which names the file, then the question in the window's own
            // words. That question quotes the name as typed, not the saved one.
            ASSERT_EQ(boites.textes.size(), 2) << tout.toStdString();
            EXPECT_TRUE(boites.textes[0].contains("Messages.HP2")) << tout.toStdString();
            EXPECT_TRUE(boites.textes[1].startsWith("Les modifications du document « Trésorerie révisée » ne sont "
                                                    "pas enregistrées."))
                << tout.toStdString();
            EXPECT_TRUE(boites.textes[1].endsWith("Revenir au choix du document sans les enregistrer ?"))
                << tout.toStdString();
        }
        // The close box keeps the edits even in the case where Yes would have been answered, since
        // no question is put.
        if (!c.oui || c.sortie == Sortie::CaseFermeture) {
            ASSERT_FALSE(f.isNull());
            EXPECT_TRUE(f->isVisible());
            EXPECT_TRUE(f->enEdition());
            EXPECT_EQ(f->NomDocument->text(), "Trésorerie révisée");
            EXPECT_EQ(f->ListeLignes->NombreLignes(), 1);
        } else {
            // Yes goes back to the choice of a document without closing the window, and the list
            // shows the saved name again.
            ASSERT_FALSE(f.isNull());
            EXPECT_FALSE(f->enEdition());
            EXPECT_EQ(ctx().SaisieEnCours, saisie);
            EXPECT_EQ(f->ChoixDocument->itemText(0), "Trésorerie");
        }
        EXPECT_EQ(FichiersDifferents(PrendreInstantane(ctx().CheminDossier), avant), std::vector<std::string>{});
        // Some cases end with the document still being edited. Destroying the window must then
        // give back its share of the counter, or the next case would start from a wrong value.
        delete f.data();
        EXPECT_EQ(ctx().SaisieEnCours, saisie);
    }
}
