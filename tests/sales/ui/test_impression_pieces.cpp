// Sales documents laid out and written: the PDF read back, the viewing file,
// the viewing windows, the reprint dialog and the settings window.
#include "support/dossier_factures.h"

#include "../../platform/ui/lecture_pdf.h"
#include "common/texte.h"
#include "platform/grille.h"
#include "platform/document_impression.h"
#include "platform/frm_message.h"
#include "sales/impression_pieces.h"
#include "sales/ui/configuration_facturation.h"
#include "sales/ui/impression_pieces.h"
#include "sales/ui/reedition_pieces.h"
#include "sales/ui/voir_pieces.h"
#include "storage/registre.h"
#include "support/exercices_exemple.h"
#include "support/captures.h"
#include "support/modales.h"
#include "support/systeme_impression_essai.h"
#include "platform/fenetres_apercu.h"
#include "platform/services_impression.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>

namespace {

QString q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// The text of a page's items that begin with `debut`.
QString texteCommencant(const PageDocument& page, const QString& debut)
{
    for (const ElementPage& e : page.elements)
        if (e.genre == ElementPage::Genre::Texte && e.texte.startsWith(debut)) return e.texte;
    return {};
}

// The words on the line of the first word `mot`, left to right.
QString ligneDe(const PagePdf& page, const QString& mot)
{
    const MotPdf* m = page.trouver(mot);
    if (!m) return {};
    std::vector<const MotPdf*> ligne;
    for (const MotPdf& w : page.mots)
        if (std::abs(w.haut - m->haut) < 0.1) ligne.push_back(&w);
    std::sort(ligne.begin(), ligne.end(), [](auto* a, auto* b) { return a->gauche < b->gauche; });
    QStringList mots;
    for (const MotPdf* w : ligne) mots << w->texte;
    return mots.join(' ');
}

// Closes the next modal box (message boxes of the windows).
void fermerBoiteSuivante(QStringList* textes = nullptr)
{
    QTimer::singleShot(0, [textes] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            if (textes) textes->append(w->findChild<QLabel*>() ? w->findChildren<QLabel*>().last()->text() : QString());
            w->close();
        }
    });
}

} // namespace

class ImpressionPiecesUi : public DossierFactures {
protected:
    void SetUp() override
    {
        DossierFactures::SetUp();
        ctx().TableDevises[1].Symboles = "€  €  €  ";
        ctx().TableDevises[1].Taux = kTauxEuro;
        ctx().DossierCourant.Devise = 1;
        DefinirImprimanteDocuments([this](const DocumentImpression& d, QWidget*, bool) {
            m_imprimees << texteCommencant(d.Pages().front(), QStringLiteral("FACTURE"));
            return ResultatImpression{};
        });
    }
    void TearDown() override
    {
        DefinirImprimanteDocuments({});
        DossierFactures::TearDown();
    }

    // Writes invoice `numero` with `nombre` lines (price 1.20 at 20 %, except
    // a first comment line of price 0) straight into the files.
    void ecrireFacture(int16_t numero, int nombre, double regle = 0.0, uint8_t assujetti = 1)
    {
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_LignesFactures));
        const int32_t premiere = ctx().NombreLignesFactures + 1;
        double total = 0;
        for (int i = 0; i < nombre; ++i) {
            Enr_LignePieceVente l;
            l.CodeArticle = i == 0 ? "TRANSFER" : "ART" + std::to_string(i);
            l.Designation = "Ligne " + std::to_string(i + 1);
            l.PrixTTC = i == 0 ? 0.0 : 1.2;
            l.Quantite = 1;
            l.TauxTVA = 20;
            total += l.PrixTTC;
            ASSERT_FALSE(ctx().fichier(Fic_LignesFactures).ecrire(premiere + i, l));
        }
        FermerFichier(ctx(), Fic_LignesFactures);
        Enr_PieceVente e;
        e.CodeClient = "C00012";
        e.Nom = "DURAND";
        e.Adresse3 = "75001 PARIS";
        e.TypeClient = "CLIENT";
        e.TypePiece = "FACTURE ABC";
        e.Date = "15/03/05";
        e.Echeance = "15/04/05";
        e.ModeReglement = "CHEQUE";
        e.PremiereLigne = premiere;
        e.DerniereLigne = premiere + nombre - 1;
        e.TotalTTC = ArrondirCentimes(total);
        e.Regle = regle;
        e.AssujettiTVA = assujetti;
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Factures));
        ASSERT_FALSE(ctx().fichier(Fic_Factures).ecrire(numero, e));
        FermerFichier(ctx(), Fic_Factures);
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Factures));   // the counts follow the files
        FermerFichier(ctx(), Fic_Factures);
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_LignesFactures));
        FermerFichier(ctx(), Fic_LignesFactures);
    }
    std::vector<PagePdf> pdf(int numero, bool facture = true)
    {
        const SortiePieceVente s = ImprimerPieceVente(ctx(), nullptr, numero, facture ? Fic_Factures : Fic_Commandes,
                                                      facture ? Fic_LignesFactures : Fic_LignesCommandes, true, false);
        EXPECT_EQ(s.fichier, q(CheminPdfPiece(ctx(), facture, numero)));
        EXPECT_FALSE(s.imprime);
        return lirePdf(s.fichier);
    }
    QStringList m_imprimees;
};

TEST_F(ImpressionPiecesUi, VingtLignesFontUnePageEtVingtEtUneDeux)
{
    for (int16_t n = 1; n <= 11; ++n) ecrireFacture(n, 1);
    ecrireFacture(12, 20);
    const std::vector<PagePdf> une = pdf(12);
    ASSERT_EQ(une.size(), 1u);
    const PagePdf& p = une[0];
    EXPECT_TRUE(p.trouver("FACTURE") && p.trouver("ABC-12"));
    EXPECT_EQ(ligneDe(p, "ABC-12"), "FACTURE ABC-12");
    EXPECT_EQ(ligneDe(p, "C00012"), "Votre code client : C00012");
    EXPECT_NEAR(p.trouver("C00012")->haut, 1.5, 0.4);   // in the title box
    EXPECT_TRUE(ligneDe(p, "Page").startsWith("Page : 1 / 1")) << ligneDe(p, "Page").toStdString();
    EXPECT_NEAR(p.trouver("Page")->haut, 7.8, 0.4);
    EXPECT_TRUE(p.trouver("22,80"));      // 19 lines of 1,20 TTC, 19,00 HT + 3,80 VAT
    EXPECT_TRUE(p.trouver("19,00"));
    EXPECT_TRUE(p.trouver("3,80"));
    EXPECT_TRUE(p.trouver("Echéance"));   // unpaid
    QFile::remove(CheminCapture(QStringLiteral("facture_abc_12.pdf")));
    QFile::copy(q(CheminPdfPiece(ctx(), true, 12)), CheminCapture(QStringLiteral("facture_abc_12.pdf")));

    ecrireFacture(13, 21, 24.0);
    const std::vector<PagePdf> deux = pdf(13);
    ASSERT_EQ(deux.size(), 2u);
    EXPECT_TRUE(ligneDe(deux[0], "Page").startsWith("Page : 1 / 2"));
    EXPECT_TRUE(ligneDe(deux[1], "Page").startsWith("Page : 2 / 2"));
    for (const PagePdf& pp : deux) {
        EXPECT_TRUE(pp.trouver("NET"));   // labels on every page
        EXPECT_TRUE(pp.trouver("Total"));
        EXPECT_TRUE(pp.trouver("ABC-13"));
    }
    EXPECT_FALSE(deux[0].trouver("Base"));   // amounts and VAT summary on the last page only
    EXPECT_TRUE(deux[1].trouver("Base"));
    EXPECT_TRUE(deux[1].trouver("Ligne") && deux[1].compter("Ligne") == 1);
    EXPECT_FALSE(deux[1].trouver("Echéance"));   // paid in full
}

// The viewing file is what this call wrote: a document without lines leaves
// none, and an older file never survives to be shown in its place.
TEST_F(ImpressionPiecesUi, LeFichierDAffichageNEstJamaisUnAncien)
{
    ecrireFacture(1, 3);
    ecrireFacture(2, 0);
    const QString vsp = q(CheminVspPiece(ctx()));
    SortiePieceVente s = ImprimerPieceVente(ctx(), nullptr, 1, Fic_Factures, Fic_LignesFactures, false, true);
    EXPECT_EQ(s.fichier, vsp);
    EXPECT_TRUE(QFile::exists(vsp));
    EXPECT_TRUE(m_imprimees.isEmpty());   // saved, not printed

    s = ImprimerPieceVente(ctx(), nullptr, 2, Fic_Factures, Fic_LignesFactures, false, true);
    EXPECT_TRUE(s.vide);
    EXPECT_TRUE(s.fichier.isEmpty());
    EXPECT_FALSE(QFile::exists(vsp));

    // Printed: no PDF unless the commercial dossier asks for one.
    s = ImprimerPieceVente(ctx(), nullptr, 1, Fic_Factures, Fic_LignesFactures, false, false);
    EXPECT_TRUE(s.imprime);
    EXPECT_TRUE(s.fichier.isEmpty());
    ctx().DossierCommercialCourant.ExportPDF = "O";
    s = ImprimerPieceVente(ctx(), nullptr, 1, Fic_Factures, Fic_LignesFactures, false, false);
    EXPECT_EQ(s.fichier, q(CheminPdfPiece(ctx(), true, 1)));
    EXPECT_EQ(m_imprimees, QStringList({"FACTURE ABC-1", "FACTURE ABC-1"}));
}

TEST_F(ImpressionPiecesUi, VoirFactureMontreLaFactureEtSonEcritureDUnExerciceAnterieur)
{
    for (int i = 0; i < 7; ++i) {
        SaisieFacture s = nouvelle("DUPONT");
        s.lignes.push_back(DossierFactures::ligne("A", 2, 6.0));
        (void)enregistrer(s);
    }
    ASSERT_EQ(ctx().NombreFactures, 7);
    CreerExerciceExemple(ctx(), 2, "01/01/06", "31/12/06");

    VoirPiece f(ctx(), true);
    f.resize(900, 700);
    f.show();
    QTest::keyClicks(f.Numero, QStringLiteral("007"));
    f.Voir->click();
    EXPECT_EQ(f.Numero->text(), "7");
    EXPECT_EQ(f.numeroAffiche(), 7);
    EXPECT_EQ(f.document().NombrePages(), 1);
    EXPECT_EQ(texteCommencant(f.document().Pages().front(), "FACTURE"), "FACTURE ABC-7");
    EXPECT_FALSE(QFile::exists(q(CheminVspPiece(ctx()))));   // loaded and deleted
    EXPECT_TRUE(f.Label_historique->isEnabled());
    EXPECT_EQ(f.Label_historique->text(), "Historique « DUPONT »");
    EXPECT_TRUE(f.Etiquette_ecriture->text().contains("de l'exercice 1 du 01/01/05"))
        << f.Etiquette_ecriture->text().toStdString();
    ASSERT_EQ(f.TList_LigneEcriture->NombreLignes(), 3);
    EXPECT_EQ(f.TList_LigneEcriture->Texte(2, 1), "411");
    EXPECT_EQ(f.TList_LigneEcriture->Texte(6, 1), "12,00");
    EXPECT_TRUE(f.TList_LigneEcriture->EstLien(2, 1));
    f.grab().save(CheminCapture(QStringLiteral("voir_facture.png")));
    f.SSTab1->setCurrentIndex(1);
    f.grab().save(CheminCapture(QStringLiteral("voir_facture_ecriture.png")));

    // A new number disables the links; the document shown stays.
    QTest::keyClick(f.Numero, Qt::Key_Backspace);
    EXPECT_FALSE(f.Label_historique->isEnabled());
    EXPECT_EQ(f.Label_historique->text(), "Historique client");
    EXPECT_EQ(f.numeroAffiche(), 7);

    // Out of range: message 205, nothing else changes.
    f.Numero->setText(QStringLiteral("8"));
    fermerBoiteSuivante();
    f.Voir->click();
    EXPECT_EQ(f.numeroAffiche(), 7);

    // Handed over by another window.
    ctx().NumeroAOuvrir = 3;
    f.activer();
    EXPECT_EQ(f.numeroAffiche(), 3);
    EXPECT_EQ(ctx().NumeroAOuvrir, 0);
}

TEST_F(ImpressionPiecesUi, UneCommandeTransfereeNeSAffichePas)
{
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Commandes));
    Enr_PieceVente c;
    c.Echeance = "F12";
    c.PremiereLigne = 1;
    c.DerniereLigne = 0;
    ASSERT_FALSE(ctx().fichier(Fic_Commandes).ecrire(1, c));
    FermerFichier(ctx(), Fic_Commandes);
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Commandes));
    FermerFichier(ctx(), Fic_Commandes);
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_LignesCommandes));
    FermerFichier(ctx(), Fic_LignesCommandes);

    VoirPiece f(ctx(), false);
    f.resize(900, 700);
    f.show();
    f.Numero->setText(QStringLiteral("1"));
    fermerBoiteSuivante();
    f.Voir->click();
    EXPECT_EQ(f.numeroAffiche(), 0);   // message 153, nothing laid out
    EXPECT_EQ(f.document().NombrePages(), 0);
    EXPECT_EQ(f.Numero->maxLength(), 5);
    f.grab().save(CheminCapture(QStringLiteral("voir_commande.png")));
}

// A range typed backwards prints in ascending order; ticked, it writes PDFs only.
TEST_F(ImpressionPiecesUi, ReeditionDeDouzeACinq)
{
    for (int16_t n = 1; n <= 12; ++n) ecrireFacture(n, 2);
    ReeditionPieces d(ctx(), true);
    EXPECT_EQ(d.PFacture->text(), "12");
    EXPECT_EQ(d.DFacture->text(), "12");
    d.show();
    d.grab().save(CheminCapture(QStringLiteral("reedition_factures.png")));
    d.Imprimer->click();
    EXPECT_EQ(m_imprimees, QStringList({"FACTURE ABC-12"}));   // opened and clicked at once: the last one

    m_imprimees.clear();
    d.PFacture->setText(QStringLiteral("12"));
    d.DFacture->setText(QStringLiteral("5"));
    d.Imprimer->click();
    QStringList attendu;
    for (int n = 5; n <= 12; ++n) attendu << QStringLiteral("FACTURE ABC-%1").arg(n);
    EXPECT_EQ(m_imprimees, attendu);
    EXPECT_EQ(d.ProgressBar1->value(), 0);

    m_imprimees.clear();
    d.Check_ExportPDF->setChecked(true);
    EXPECT_EQ(d.Imprimer->text(), "Exporter");
    d.PFacture->setText(QStringLiteral("2"));
    d.DFacture->setText(QStringLiteral("3"));
    d.Imprimer->click();
    EXPECT_TRUE(m_imprimees.isEmpty());
    EXPECT_TRUE(QFile::exists(q(CheminPdfPiece(ctx(), true, 2))));
    EXPECT_TRUE(QFile::exists(q(CheminPdfPiece(ctx(), true, 3))));
    EXPECT_FALSE(QFile::exists(q(CheminPdfPiece(ctx(), true, 4))));
}

// Every print to a printer that reaches no paper says so: no printer, the
// printer that refused it, named, or the queue of the print system that
// refused the job, named with the system's words. The previews' "Imprimer"
// (the invoice view's among them), Enter on the preview window, the invoice
// view's print command, and a series of invoices, which stops at the
// document refused and says from which one nothing was printed.
// An exempt customer's invoice carries the catalogue's mention of the
// exemption: a catalogue that cannot be read is said, naming it, and no
// invoice is printed nor made a PDF without the mention.
TEST_F(ImpressionPiecesUi, UneFactureExonereeNeSortPasSansSaMention)
{
    ajouterMessagesInstalles({37});
    ecrireFacture(1, 2);
    Enr_PieceVente e;
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Factures));
    ASSERT_FALSE(ctx().fichier(Fic_Factures).lire(1, e));
    e.Categorie = 2;
    ASSERT_FALSE(ctx().fichier(Fic_Factures).ecrire(1, e));
    FermerFichier(ctx(), Fic_Factures);
    for (const bool pdfSeul : {true, false}) {
        SCOPED_TRACE(pdfSeul);
        SortiePieceVente s;
        {
            const PanneLecture panne(EchouerSur(AppelLecture::Lecture, "Messages.HP2", EIO));
            s = ImprimerPieceVente(ctx(), nullptr, 1, Fic_Factures, Fic_LignesFactures, pdfSeul, false);
        }
        ASSERT_TRUE(s.erreur);
        EXPECT_EQ(s.erreur->mots.at(0), "Messages.HP2");
        EXPECT_FALSE(s.imprime);
        EXPECT_TRUE(s.fichier.isEmpty());
    }
    EXPECT_TRUE(m_imprimees.isEmpty());
    EXPECT_FALSE(QFile::exists(q(CheminPdfPiece(ctx(), true, 1))));
    const std::vector<PagePdf> pages = pdf(1);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].trouver(QStringLiteral("Exonération")));
}

TEST_F(ImpressionPiecesUi, ChaqueImpressionQuiEchoueLeDit)
{
    ajouterMessagesInstalles({1215, 1216, 1217, 1218, 1225});
    for (int16_t n = 1; n <= 3; ++n) ecrireFacture(n, 2);
    VoirPiece voir(ctx(), true);
    voir.resize(900, 700);
    voir.show();
    voir.Numero->setText(QStringLiteral("1"));
    voir.Voir->click();
    ASSERT_EQ(voir.numeroAffiche(), 1);
    PrintPreviewMDI& apercu = PrintPreviewMDI::Instance(ctx());
    DocumentImpression& document = apercu.NouveauDocument();
    PreparerImpression(ctx(), document, QStringLiteral("1cm"), 1, true);
    document.TexteDansCadre(QStringLiteral("Essai"), 1, 1, 5, 1);
    document.TerminerDocument();
    apercu.Afficher(QStringLiteral("Essai"));
    ReeditionPieces serie(ctx(), true);
    serie.show();
    const auto imprimerSerie = [&] {
        serie.PFacture->setText(QStringLiteral("1"));
        serie.DFacture->setText(QStringLiteral("3"));
        serie.Imprimer->click();
    };

    struct Chemin {
        const char* quoi;
        bool dialogue;   // through the print dialog
        int echec;       // the send that fails, from 1
        std::function<void()> imprimer;
    };
    const Chemin chemins[] = {
        {"menu Imprimer de l'aperçu de la facture", false, 1,
         [&] {
             choisirDansMenu(QStringLiteral("<I>"));
             QContextMenuEvent clic(QContextMenuEvent::Keyboard, QPoint(20, 20), voir.VSPrinter1->mapToGlobal(QPoint(20, 20)));
             QApplication::sendEvent(voir.VSPrinter1, &clic);
         }},
        {"Entrée sur la fenêtre d'aperçu", true, 1, [&] { QTest::keyClick(&apercu.Apercu(), Qt::Key_Return); }},
        {"commande Imprimer de la facture vue", true, 1, [&] { voir.commandeApercu(QStringLiteral("<I>")); }},
        {"série refusée dès la première facture", false, 1, imprimerSerie},
        {"série refusée à la deuxième facture", false, 2, imprimerSerie},
    };
    struct Panne {
        std::optional<ResultatImpression> resultat;   // none: the system's printer, whose queue refuses the job
        const char* attendu;
    };
    const Panne pannes[] = {
        {ResultatImpression{ResultatImpression::Etat::SansImprimante, {}}, "aucune imprimante"},
        {ResultatImpression{ResultatImpression::Etat::Refuse, QStringLiteral("Laser_Bureau")}, "« Laser_Bureau »"},
        {std::nullopt, "« Laser_Bureau »"},
    };
    for (const Chemin& c : chemins)
        for (const Panne& p : pannes) {
            // The system's printer through the print dialog would wait for the user.
            if (!p.resultat && c.dialogue) continue;
            SCOPED_TRACE(testing::Message() << c.quoi << " / " << p.attendu << (p.resultat ? "" : " (système)"));
            int envois = 0;
            if (p.resultat) {
                DefinirImprimanteDocuments([&](const DocumentImpression&, QWidget*, bool avecDialogue) {
                    ++envois;
                    EXPECT_EQ(avecDialogue, c.dialogue);
                    return envois < c.echec ? ResultatImpression{} : *p.resultat;
                });
            } else {
                DefinirImprimanteDocuments({});
            }
            SystemeImpressionEnPlace systeme(QStringLiteral("Laser_Bureau"), [&](int travail) {
                return travail < c.echec ? IssueTravail{} : travailRefuse();
            });
            FermeBoites boites;
            c.imprimer();
            EXPECT_EQ(envois + systeme.systeme->travaux.size(), c.echec);   // nothing more sent after the refusal
            EXPECT_EQ(boites.textes.size(), 1) << boites.textes.join(" ; ").toStdString();
            if (boites.textes.size() != 1) continue;
            const QString& texte = boites.textes[0];
            EXPECT_TRUE(texte.contains(QString::fromUtf8(p.attendu))) << texte.toStdString();
            if (c.echec == 1) {
                EXPECT_TRUE(texte.startsWith(QStringLiteral("Rien n'a été imprimé"))) << texte.toStdString();
                if (!p.resultat) {
                    EXPECT_TRUE(texte.contains(kRefusDeLaFile)) << texte.toStdString();
                }
            } else {
                EXPECT_TRUE(texte.contains(QStringLiteral("au n° 2, qui n'a pas été imprimé"))) << texte.toStdString();
            }
        }
    apercu.close();
}

// Cancelling after a colour choice leaves the stored and in-memory colour;
// a refused OK keeps the window open on the tab of the refused box.
TEST_F(ImpressionPiecesUi, ConfigurationAnnulerEtRefus)
{
    const int32_t avant = ctx().DossierCommercialCourant.CouleurFond;
    {
        ConfigurationFacturation f(ctx());
        f.show();
        EXPECT_EQ(f.windowTitle(), "Configuration du dossier ABC");
        EXPECT_EQ(f.SSTab1->count(), 6);
        f.definirCouleurs(Rgb(0, 128, 0), Rgb(255, 255, 0));
        f.SSTab1->setCurrentIndex(5);
        f.grab().save(CheminCapture(QStringLiteral("configuration_autres.png")));
        f.SSTab1->setCurrentIndex(0);
        f.grab().save(CheminCapture(QStringLiteral("configuration_coordonnees.png")));
        f.Annuler->click();
    }
    EXPECT_EQ(ctx().DossierCommercialCourant.CouleurFond, avant);

    ConfigurationFacturation f(ctx());
    f.show();
    f.definirCouleurs(Rgb(0, 128, 0), Rgb(255, 255, 0));
    f.NotePiedDeFacture->setPlainText(QStringLiteral("un\ndeux\ntrois"));
    fermerBoiteSuivante();
    f.OK->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(ctx().DossierCommercialCourant.CouleurFond, avant);   // nothing put in place
}

// An unknown account in any account box of the settings is refused with the
// message of an unknown general account (10), whatever its tab: the tab of
// the box comes forward and the box takes the focus.
TEST_F(ImpressionPiecesUi, UnCompteInconnuEstRefuseAvecLeMessageDesComptes)
{
    installerDonnees();   // the installed catalogue, for the texts of the screenshot
    ConfigurationFacturation f(ctx());
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    for (int i = 0; i < 5; ++i) {
        f.CodeTVA[std::size_t(i)]->setText(QStringLiteral("T%1").arg(i));
        f.TauxTVA[std::size_t(i)]->setText(QStringLiteral("20"));
        f.Compte[std::size_t(i)]->setText(QStringLiteral("445711"));
    }
    for (int n = 5; n < 18; ++n) f.Compte[std::size_t(n)]->setText(QStringLiteral("411"));
    for (QLineEdit* s : f.LeSecteur) s->setText(QStringLiteral("PR"));
    for (QLineEdit* j : f.LeJournal) j->setText(QStringLiteral("VT"));
    struct Cas { int compte, onglet; };
    for (const Cas c : {Cas{7, 3}, Cas{10, 5}, Cas{13, 2}, Cas{17, 5}}) {
        SCOPED_TRACE(c.compte);
        QLineEdit* champ = f.Compte[std::size_t(c.compte)];
        champ->setText(QStringLiteral("999"));
        f.SSTab1->setCurrentIndex(0);
        QString titre;
        QTimer::singleShot(50, [&] {
            auto* boite = qobject_cast<FrmMessage*>(QApplication::activeModalWidget());
            if (!boite) return;
            titre = boite->titre() + QLatin1Char('|') + boite->message();
            if (c.compte == 7) boite->grab().save(CheminCapture(QStringLiteral("configuration_compte_inconnu_message.png")));
            boite->reject();
        });
        f.OK->click();
        EXPECT_TRUE(titre.startsWith(QStringLiteral("Compte général inconnu|"))) << titre.toStdString();
        EXPECT_EQ(f.SSTab1->currentIndex(), c.onglet);
        EXPECT_TRUE(f.isVisible());
        f.activateWindow();   // back from the message box
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        EXPECT_EQ(QApplication::focusWidget(), champ);
        if (c.compte == 7) f.grab().save(CheminCapture(QStringLiteral("configuration_compte_inconnu.png")));
        champ->setText(QStringLiteral("411"));
    }
    f.Annuler->click();
}
