// The directory window driven as a user would: a two-word search, the icons
// of the civilities, the selection count, the labels of a partly used sheet
// read back from the PDF, the mailto of two addresses and the extract; the
// label-sheet dialog's save and refusals.
#include "support/modales.h"
#include "support/dossier_association.h"
#include "support/captures.h"
#include "support/panne_lecture.h"

#include "association/repertoire.h"
#include "association/ui/repertoire.h"
#include "common/cp1252.h"
#include "common/texte.h"
#include "parties/clients.h"
#include "sales/articles.h"
#include "platform/adresses.h"
#include "platform/apercu_impression.h"
#include "platform/document_impression.h"
#include "platform/grille.h"
#include "platform/services_impression.h"
#include "platform/ui/lecture_pdf.h"
#include "storage/contexte.h"
#include "storage/registre.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <cerrno>
#include <fstream>
#include <functional>
#include <memory>

namespace {

void capturer(QWidget& w, const char* nom)
{
    w.grab().save(DossierCaptures() + QLatin1Char('/') + QString::fromLatin1(nom) + QStringLiteral(".png"));
}

// Closes every box that opens while it lives, noting its object name.
struct BoitesFermees {
    QStringList vues;
    QTimer minuterie;
    BoitesFermees()
    {
        QObject::connect(&minuterie, &QTimer::timeout, [this] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                vues << d->objectName();
                d->reject();
            }
        });
        minuterie.start(20);
    }
};

} // namespace

// Takes the mailto links the desktop is asked to open.
class RecepteurCourriel : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void ouvrir(const QUrl& url) { urls << url; }
};

class FenetreRepertoire : public DossierAssociation {
protected:
    void SetUp() override
    {
        DossierAssociation::SetUp();
        // The texts these tests expect to see: the several-recipients
        // warning, the first-label refusal and the extract's heading.
        std::ofstream(m_programme / "Messages.HP1", std::ios::binary)
            << "'131\r\n48\r\nPlusieurs destinataires\r\nChacun verra les autres adresses.\r\n"
               "'130\r\n48\r\nAucune adresse\r\nAucune adresse.\r\n";
        std::ofstream(m_programme / "Messages.HP2", std::ios::binary | std::ios::app)
            << utf8VersCp1252("160=Entre 1 et <Parametre1>.\r\n48=Code\tNom<vbCrLf>\r\n");
    }
    int16_t client(const std::string& code, const std::string& civilite, const std::string& nom,
                   const std::string& ville, const std::string& courriel = "")
    {
        Enr_Client c;
        c.Code = code;
        c.Civilite = civilite;
        c.Nom = nom;
        c.Adresse1 = "1 rue Haute";
        c.Adresse3 = ville;
        c.Courriel = courriel;
        c.HorsListes = "N";
        int16_t n = 0;
        EXPECT_FALSE(AjouterClient(ctx(), c, n));
        return n;
    }
    static void chercher(Frm_Repertoire& w, const QString& extrait)
    {
        w.Extrait->setText(extrait);
        w.Rechercher->click();
        QApplication::processEvents();
    }
    static int ligneDe(Frm_Repertoire& w, const QString& code)
    {
        for (int l = 1; l <= w.TList1->NombreLignes(); ++l)
            if (w.TList1->Texte(1, l) == code) return l;
        return 0;
    }
};

TEST_F(FenetreRepertoire, RechercheIconesSelectionEtCourriel)
{
    client("M1", "MME", "DUPONT Hélène", "75012 PARIS", "helene@exemple.fr");
    client("M2", "Mlle", "PARIS Louise", "44000 DUPONTVILLE", "louise&co@exemple.fr");
    client("M3", "M.", "DUPONT Marc", "NANTES");
    client("M4", "DR", "LEGRAND", "LYON", "legrand@exemple.fr");
    Frm_Repertoire w(ctx());
    w.resize(1200, 700);
    w.show();
    QApplication::processEvents();

    // Surname then town, in that order, accents and case aside.
    chercher(w, "DUPONT PARIS");
    ASSERT_EQ(w.TList1->NombreLignes(), 1);
    EXPECT_EQ(w.TList1->Texte(1, 1), "M1");
    EXPECT_EQ(w.TList1->Texte(3, 1), "MME DUPONT Hélène");
    EXPECT_EQ(w.TList1->Texte(4, 1), "1 rue Haute\n75012 PARIS");
    EXPECT_TRUE(w.TList1->EstLien(1, 1));
    EXPECT_TRUE(w.TitreRepertoire().startsWith("Extrait du répertoire ["));
    chercher(w, "PARIS DUPONT");
    ASSERT_EQ(w.TList1->NombreLignes(), 1);
    EXPECT_EQ(w.TList1->Texte(1, 1), "M2");

    chercher(w, "");
    ASSERT_EQ(w.TList1->NombreLignes(), 4);
    const QImage femme = w.TList1->Image(2, ligneDe(w, "M1")).toImage();
    EXPECT_FALSE(femme.isNull());
    EXPECT_EQ(w.TList1->Image(2, ligneDe(w, "M2")).toImage(), femme);
    const QImage homme = w.TList1->Image(2, ligneDe(w, "M3")).toImage();
    EXPECT_FALSE(homme.isNull());
    EXPECT_NE(homme, femme);
    EXPECT_TRUE(w.TList1->Image(2, ligneDe(w, "M4")).isNull());

    EXPECT_EQ(w.Frame1->title(), "Aucun membre sélectionné");
    EXPECT_FALSE(w.Cmd_envoi_mail->isEnabled());
    w.ToutSelectionner->click();
    EXPECT_EQ(w.Frame1->title(), "4 membres sélectionnés");
    EXPECT_TRUE(w.Cmd_envoi_mail->isEnabled() && w.Cmd_Etiquettes->isEnabled());
    capturer(w, "Frm_Repertoire");

    // Two addresses (one without e-mail, M3, is skipped): one mailto, each
    // address encoded whole, joined by a comma; the warning of message 131 first.
    RecepteurCourriel recepteur;
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &recepteur, "ouvrir");
    w.TList1->clearSelection();
    w.TList1->DefinirSelection(ligneDe(w, "M1"), true);
    w.TList1->DefinirSelection(ligneDe(w, "M2"), true);
    w.TList1->DefinirSelection(ligneDe(w, "M3"), true);
    {
        BoitesFermees boites;
        w.Cmd_envoi_mail->click();
        EXPECT_EQ(boites.vues.size(), 1);   // the warning of several recipients, nothing else
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    ASSERT_EQ(recepteur.urls.size(), 1);
    EXPECT_EQ(recepteur.urls[0].toEncoded(), "mailto:helene@exemple.fr,louise%26co@exemple.fr");
    EXPECT_TRUE(QUrlQuery(recepteur.urls[0]).isEmpty());
    // A new list clears the selection count.
    chercher(w, "LEGRAND");
    EXPECT_EQ(w.Frame1->title(), "Aucun membre sélectionné");
}

TEST(AdresseCourrielListe, ChaqueAdresseResteUnSeulDestinataire)
{
    EXPECT_EQ(AdresseCourrielListe({"a@b.fr", "c@d.fr"}).toEncoded(), "mailto:a@b.fr,c@d.fr");
    // "?", "&", "#", "%", "," and ";" stay inside their address.
    const QUrl url = AdresseCourrielListe({"x@y.fr?bcc=espion@z.fr&attach=/etc/passwd", "p%q,r;s#t@u.fr"});
    EXPECT_EQ(url.toEncoded(), "mailto:x@y.fr%3Fbcc%3Despion@z.fr%26attach%3D%2Fetc%2Fpasswd,p%25q%2Cr%3Bs%23t@u.fr");
    EXPECT_FALSE(url.hasQuery());
    EXPECT_FALSE(url.hasFragment());
    EXPECT_TRUE(AdresseCourrielListe({}).isEmpty());
}

// Labels from place 5 of a 3 x 8 sheet: the first at column 2 of row 2, the
// 20th at the sheet's last place, the 21st at place 1 of page 2, and no
// blank page after a run that ends on the last place.
TEST_F(FenetreRepertoire, EtiquettesDUneFeuilleEntameeLuesDansLePdf)
{
    for (int k = 1; k <= 21; ++k) {
        const std::string code = (k < 10 ? "L0" : "L") + std::to_string(k);
        client(code, "M.", "NOM" + std::to_string(k), "75001 PARIS");
    }
    Enr_FormatEtiquette f;
    InitialiserFormatEtiquette(f);
    f.PremiereEtiquette = 5;
    ASSERT_FALSE(EcrireFormatEtiquette(ctx(), f));

    Frm_Repertoire w(ctx());
    w.resize(1200, 700);
    w.show();
    QApplication::processEvents();
    chercher(w, "");
    ASSERT_EQ(w.TList1->NombreLignes(), 21);
    w.ToutSelectionner->click();

    bool dialogue = false;
    quandModale([&](QWidget* m) {
        auto* d = qobject_cast<Frm_Format_etiquette*>(m);
        if (!d) return false;
        dialogue = d->Donnees_etiquettes_entieres[3]->text() == "5";
        capturer(*d, "Frm_Format_etiquette");
        d->Cmd_OK->click();
        return true;
    });
    w.Cmd_Etiquettes->click();
    EXPECT_TRUE(dialogue);
    EXPECT_TRUE(w.VSPrinter1->isVisible());
    EXPECT_EQ(w.Cmd_Etiquettes->text(), "Liste");
    capturer(w, "Frm_Repertoire_etiquettes");
    const QString pdf = CheminCapture(QStringLiteral("tarvo-etiquettes.pdf"));
    ASSERT_TRUE(EcrirePDF(w.document(), pdf, "Etiquettes"));
    w.document().ImagePage(0, 60).save(CheminCapture(QStringLiteral("etiquettes-page1.png")));
    const std::vector<PagePdf> pages = lirePdf(pdf);
    ASSERT_EQ(pages.size(), 2u);
    const auto pres = [](double a, double b) { return std::abs(a - b) < 0.15; };
    const MotPdf* premier = pages[0].trouver("L01");
    ASSERT_NE(premier, nullptr);
    EXPECT_TRUE(pres(premier->gauche, 7.7)) << premier->gauche;   // (6.3 + 4 + 66.7) mm
    EXPECT_TRUE(pres(premier->haut, 5.1)) << premier->haut;       // 52 - 1 mm
    const MotPdf* nom = pages[0].trouver("NOM1");
    ASSERT_NE(nom, nullptr);
    // "M. NOM1" in the text box under the code, inside the label's width.
    EXPECT_GT(nom->gauche, 7.7);
    EXPECT_LT(nom->droite, 7.7 + 5.6);
    EXPECT_GT(nom->haut, 5.35);
    const MotPdf* vingtieme = pages[0].trouver("L20");
    ASSERT_NE(vingtieme, nullptr);
    EXPECT_TRUE(pres(vingtieme->gauche, 14.4)) << vingtieme->gauche;
    EXPECT_TRUE(pres(vingtieme->haut, 25.4)) << vingtieme->haut;
    EXPECT_EQ(pages[0].trouver("L21"), nullptr);
    const MotPdf* dernier = pages[1].trouver("L21");
    ASSERT_NE(dernier, nullptr);
    EXPECT_TRUE(pres(dernier->gauche, 1.0)) << dernier->gauche;
    EXPECT_TRUE(pres(dernier->haut, 1.7)) << dernier->haut;

    // The button returns to the list; 20 labels fill the sheet exactly: one page.
    w.Cmd_Etiquettes->click();
    EXPECT_TRUE(w.TList1->isVisible());
    w.TList1->DefinirSelection(ligneDe(w, "L21"), false);
    quandModale([](QWidget* m) {
        auto* d = qobject_cast<Frm_Format_etiquette*>(m);
        if (!d) return false;
        d->Cmd_Annuler->click();
        return true;
    });
    w.Cmd_Etiquettes->click();
    EXPECT_EQ(w.document().NombrePages(), 1);
}

TEST_F(FenetreRepertoire, ListeImpriméeEtExtrait)
{
    client("M1", "MME", "DUPONT Hélène", "75012 PARIS", "helene@exemple.fr");
    client("M2", "M.", "MARTIN Paul", "44000 NANTES");
    Frm_Repertoire w(ctx());
    w.resize(1200, 700);
    w.show();
    QApplication::processEvents();
    chercher(w, "");
    w.ToutSelectionner->click();
    w.Cmd_Imprimer->click();
    EXPECT_TRUE(w.VSPrinter1->isVisible());
    EXPECT_EQ(w.Cmd_Imprimer->text(), "Liste");
    EXPECT_FALSE(w.document().Portrait());
    const QString pdf = CheminCapture(QStringLiteral("tarvo-repertoire.pdf"));
    ASSERT_TRUE(EcrirePDF(w.document(), pdf, "Liste"));
    const std::vector<PagePdf> pages = lirePdf(pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].trouver("Extrait"), nullptr);   // the page header
    EXPECT_NE(pages[0].trouver("M2"), nullptr);
    EXPECT_NE(pages[0].trouver("helene@exemple.fr"), nullptr);
    capturer(w, "Frm_Repertoire_liste");
    w.Cmd_Imprimer->click();
    EXPECT_TRUE(w.TList1->isVisible());

    BoitesFermees boites;
    w.Cmd_Exporter->click();
    EXPECT_EQ(boites.vues.size(), 1);
    const QString chemin = QDir(QString::fromStdString(ctx().DossierDocuments.string()))
                               .filePath("Ru dorirur/" + QString::fromStdString(ctx().SuffixeDossier)
                                         + "/Extrait repertoire [0].txt");
    EXPECT_TRUE(QFile::exists(chemin)) << chemin.toStdString();
}

// "-70" is taken as 70; a refused OK keeps the dialog open and writes
// nothing, nor does the Cancel that follows.
TEST_F(FenetreRepertoire, DialogueDuFormatDesEtiquettes)
{
    {
        Frm_Format_etiquette d(ctx());
        EXPECT_EQ(d.Text_Reference->text(), "AVERY L7159");
        EXPECT_EQ(d.Taille_Etiquette[1]->text(), QString::fromStdString(FormaterNombre(33.9, "##0.0")));
        // 2 + 3 x 70 = 212 mm: within the page.
        d.Taille_Etiquette[0]->setText("-70");
        d.Taille_Etiquette[2]->setText("2");
        d.Taille_Etiquette[4]->setText("0");
        EXPECT_TRUE(d.valider());
    }
    Enr_FormatEtiquette f;
    ASSERT_FALSE(LireFormatEtiquette(ctx(), f));
    EXPECT_EQ(f.Largeur, 70.0);
    {
        Frm_Format_etiquette d(ctx());
        d.show();
        d.Donnees_etiquettes_entieres[3]->setText("25");
        BoitesFermees boites;
        EXPECT_FALSE(d.valider());
        EXPECT_EQ(boites.vues.size(), 1);
        EXPECT_TRUE(d.Donnees_etiquettes_entieres[3]->hasFocus() || !d.isActiveWindow());
        d.Cmd_Annuler->click();
    }
    ASSERT_FALSE(LireFormatEtiquette(ctx(), f));
    EXPECT_EQ(f.PremiereEtiquette, 1);
}

// A sheet format that could not be read is said, naming its file: the
// dialog shows no default in its place and offers only "Annuler" (OK,
// Enter and the close box write nothing over it); the labels, which would
// be laid out on a format other than the user's, are not printed.
TEST_F(FenetreRepertoire, UnFormatIllisibleNEstNiMontreNiRemplace)
{
    Enr_FormatEtiquette f;
    InitialiserFormatEtiquette(f);
    f.Reference = "MAISON";
    f.PremiereEtiquette = 5;
    ASSERT_FALSE(EcrireFormatEtiquette(ctx(), f));
    const std::filesystem::path fichier = CheminFichier(ctx(), Fic_FormatEtiquettes);
    const std::string nom = fichier.filename().string();
    const std::string avant = lireTexteBrut(fichier);
    const std::function<void(Frm_Format_etiquette&)> sorties[] = {
        [](Frm_Format_etiquette& d) {
            d.Cmd_OK->click();
            EXPECT_FALSE(d.valider());
            d.reject();
        },
        [](Frm_Format_etiquette& d) { QTest::keyClick(d.Taille_Etiquette[0], Qt::Key_Return); },
        [](Frm_Format_etiquette& d) { d.close(); },
    };
    for (std::size_t k = 0; k < std::size(sorties); ++k) {
        SCOPED_TRACE(k);
        BoitesFermees boites;
        std::unique_ptr<Frm_Format_etiquette> d;
        {
            const PanneLecture panne(EchouerSur(AppelLecture::Lecture, nom, EIO));
            d = std::make_unique<Frm_Format_etiquette>(ctx());
        }
        EXPECT_EQ(boites.vues.size(), 1);
        EXPECT_FALSE(d->formatLu());
        EXPECT_TRUE(d->Text_Reference->text().isEmpty());
        EXPECT_TRUE(d->Donnees_etiquettes_entieres[3]->text().isEmpty());
        d->show();
        QApplication::processEvents();
        sorties[k](*d);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(lireTexteBrut(fichier), avant);
    }

    // From the directory: the failure is said and no dialog nor label follows.
    client("L01", "M.", "NOM1", "75001 PARIS");
    Frm_Repertoire w(ctx());
    w.resize(1200, 700);
    w.show();
    QApplication::processEvents();
    chercher(w, "");
    w.ToutSelectionner->click();
    QStringList vues;
    QTimer minuterie;
    QObject::connect(&minuterie, &QTimer::timeout, [&] {
        auto* m = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!m) return;
        vues << m->objectName();
        if (auto* d = qobject_cast<Frm_Format_etiquette*>(m)) d->Cmd_OK->click();
        if (m->isVisible()) m->reject();
    });
    minuterie.start(20);
    {
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, nom, EIO));
        w.Cmd_Etiquettes->click();
    }
    minuterie.stop();
    EXPECT_EQ(vues.size(), 1) << vues.join(" | ").toStdString();
    EXPECT_FALSE(vues.contains("Frm_Format_etiquette"));
    EXPECT_FALSE(w.VSPrinter1->isVisible());
    EXPECT_EQ(lireTexteBrut(fichier), avant);
}

#include "test_repertoire_fenetre.moc"

// An article whose lookup cannot be read is said, naming the index, as its
// code is typed and when its buyers are asked for: never an article missing.
TEST_F(FenetreRepertoire, UnArticleIllisibleEstDitCommeTel)
{
    Enr_Article a;
    a.Code = "LIVRE";
    a.Designation = "Livre";
    a.EnVente = "O";
    int16_t n = 0;
    ASSERT_FALSE(EcrireArticle(ctx(), n, a));
    const std::string index = CheminFichier(ctx(), Fic_CodesArticles).filename().string();
    Frm_Repertoire w(ctx());
    w.show();
    w.SSTab1->setCurrentIndex(3);
    QApplication::processEvents();
    EXPECT_TRUE(UnSeulAvisNommant(
        BoitesSousPanneLecture(index, [&] { w.CodeArticle->setEditText(QStringLiteral("LIVRE")); }), index));
    EXPECT_TRUE(w.NomArticle->text().isEmpty());
    EXPECT_TRUE(UnSeulAvisNommant(BoitesSousPanneLecture(index, [&] { w.Rechercher->click(); }), index));
}
