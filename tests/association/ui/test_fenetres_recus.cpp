// The tax-receipt windows driven offscreen: a receipt added and printed for
// one donor, the print offered only after a useful Calculate, the series of a
// period selected and generated, and the printed receipt and attestation read
// back from their PDF.
#include "support/dossier_association.h"
#include "support/captures.h"
#include "support/instantane_dossier.h"
#include "support/modales.h"
#include "support/panne_lecture.h"

#include "association/recus_fiscaux.h"
#include "association/ui/impression_recus.h"
#include "association/ui/recus_fiscaux.h"
#include "common/cp1252.h"
#include "common/dates.h"
#include "common/texte.h"
#include "platform/document_impression.h"
#include "platform/fenetres.h"
#include "platform/fenetres_apercu.h"
#include "platform/frm_message.h"
#include "platform/grille.h"
#include "platform/services_impression.h"
#include "platform/ui/lecture_pdf.h"
#include "storage/enr_reglement.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

namespace {

void capturer(QWidget& w, const char* nom)
{
    w.grab().save(DossierCaptures() + QLatin1Char('/') + QString::fromLatin1(nom) + QStringLiteral(".png"));
}

// Answers every message box that opens with `bouton`, counting them; a
// catalogue message is closed.
struct Boites {
    explicit Boites(QMessageBox::StandardButton bouton) : m_bouton(bouton)
    {
        m_minuterie.setInterval(20);
        QObject::connect(&m_minuterie, &QTimer::timeout, [this] {
            QWidget* modale = QApplication::activeModalWidget();
            if (auto* m = qobject_cast<FrmMessage*>(modale)) {
                textes << m->message();
                titres << m->titre();
                m->done(0);
            } else if (auto* b = qobject_cast<QMessageBox*>(modale)) {
                textes << b->text();
                if (QAbstractButton* bouton = b->button(m_bouton)) bouton->click();
                else b->done(0);
            }
        });
        m_minuterie.start();
    }
    QStringList textes;
    QStringList titres;

private:
    QMessageBox::StandardButton m_bouton;
    QTimer m_minuterie;
};

// Every word of a PDF page, joined by blanks.
QString textePage(const PagePdf& page)
{
    QStringList mots;
    for (const MotPdf& m : page.mots) mots << m.texte;
    return mots.join(QLatin1Char(' '));
}

// The word `texte` whose top lies within 0.3 cm of `haut`, or null.
const MotPdf* motA(const PagePdf& page, const QString& texte, double haut)
{
    for (const MotPdf& m : page.mots)
        if (m.texte == texte && std::abs(m.haut - haut) < 0.3) return &m;
    return nullptr;
}

} // namespace

class FenetresRecus : public DossierAssociation {
protected:
    void SetUp() override
    {
        DossierAssociation::SetUp();
        std::ofstream(m_programme / "Messages.HP2", std::ios::binary | std::ios::app)
            << utf8VersCp1252("148=Imprimer la signature de <Parametre1> ?\r\n"
                              "166=Choisissez la période.\r\n36=La somme de :\r\n");
        enregistrerFenetresRecusFiscaux();
        m_dupont = ajouterClient("DUPONT", "DUPONT", "75001 PARIS");
        m_martin = ajouterClient("MARTIN", "MARTIN", "69001 LYON");
        ctx().DateDuJour = "15/01/25";
    }
    // The preview keeps the context it was made with: it goes with the test.
    void TearDown() override
    {
        if (PrintPreviewMDI* apercu = PrintPreviewMDI::InstanceExistante()) {
            apercu->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        DossierAssociation::TearDown();
    }
    void don(int16_t n, int16_t client, const std::string& date, double montant, const std::string& type,
             bool immediat = true, double regle = 0.0)
    {
        Enr_DonCotisation d;
        d.Client = client;
        d.CodeClient = lireClient(client).Code;
        d.Nom = lireClient(client).Nom;
        d.TypeClient = "Membre";
        d.Date = date;
        d.Montant = montant;
        d.TypeReglement = type;
        d.ReglementImmediat = immediat ? "O" : "N";
        d.Libelle = immediat ? "Don manuel" : "Cotisation";
        d.Regle = immediat ? montant : regle;
        d.PeriodeDebut = DateCourteVersSerie("01/01/24");
        d.PeriodeFin = DateCourteVersSerie("31/12/24");
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_DonsCotisations));
        ASSERT_FALSE(ctx().fichier(Fic_DonsCotisations).ecrire(n, d));
        FermerFichier(ctx(), Fic_DonsCotisations);
    }
    std::vector<PagePdf> pdf(const DocumentImpression& document)
    {
        const QString chemin = m_sortie.filePath(QStringLiteral("sortie.pdf"));
        EXPECT_TRUE(EcrirePDF(document, chemin, QStringLiteral("test")));
        return lirePdf(chemin);
    }
    int16_t m_dupont = 0;
    int16_t m_martin = 0;
    QTemporaryDir m_sortie;
};

TEST_F(FenetresRecus, GestionRFAjouteEtImprimeUnRecu)
{
    don(1, m_dupont, "05/06/24", 100.0, "C");
    don(2, m_dupont, "05/06/24", 20.5, "E");
    ctx().ConfigAssociationCourante.Signataire = "";
    // The dossier's free text of two lines, printed justified in its box.
    std::ofstream(ctx().CheminDossier / "RF_TEXTE.ABC", std::ios::binary)
        << utf8VersCp1252("Votre don ouvre droit à une réduction d'impôt égale à 66 % de son montant, "
                          "dans la limite de 20 % de votre revenu imposable.\r\n"
                          "Merci de votre fidélité à nos actions.");
    GestionRF w(ctx());
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.NumeroRF->maxLength(), 5);
    w.AjouterRF->click();
    ASSERT_TRUE(w.enSaisie());
    EXPECT_EQ(w.NumeroRF->text(), "1");
    EXPECT_EQ(w.DteVersementDebut->text(), "01/01/24");
    EXPECT_EQ(w.DateRF->text(), "15/01/25");
    EXPECT_FALSE(w.Valider->isEnabled());
    w.CodeClient->setEditText(QStringLiteral("dupont"));
    EXPECT_EQ(w.NomClient->text(), "DUPONT");
    // A one-day period.
    w.DteVersementDebut->setText(QStringLiteral("05/06/24"));
    w.DteVersementFin->setText(QStringLiteral("05/06/24"));
    w.Calculer->click();
    ASSERT_EQ(w.Historique->NombreLignes(), 2);
    EXPECT_EQ(w.Historique->Texte(1, 1), "D1");
    EXPECT_TRUE(w.Valider->isEnabled());
    EXPECT_TRUE(w.LeMontant->text().contains("120,50")) << w.LeMontant->text().toStdString();
    capturer(w, "GestionRF");
    // Unmarking both rows leaves nothing to validate.
    w.basculer(1);
    w.basculer(2);
    EXPECT_FALSE(w.Valider->isEnabled());
    w.basculer(1);
    w.basculer(2);
    w.Valider->click();
    EXPECT_FALSE(w.enSaisie());
    EXPECT_EQ(ctx().NombreRecusFiscaux, 1);
    PrintPreviewMDI* apercu = PrintPreviewMDI::InstanceExistante();
    ASSERT_NE(apercu, nullptr);
    EXPECT_EQ(apercu->windowTitle(), "Association\\Reçu fiscal ABC-0001");
    apercu->VSPrinter1().ImagePage(0, 100).save(CheminCapture(QStringLiteral("RecuFiscal.png")));

    const std::vector<PagePdf> pages = pdf(apercu->VSPrinter1());
    ASSERT_EQ(pages.size(), 1u);
    const QString t = textePage(pages[0]);
    EXPECT_TRUE(t.contains("Reçu dons aux oeuvres")) << t.toStdString();
    EXPECT_TRUE(t.contains("ABC-0001"));
    // A one-day period prints the date alone after "Date de versement :".
    const MotPdf* periode = motA(pages[0], QStringLiteral("05/06/24"), 23.0);
    ASSERT_NE(periode, nullptr) << t.toStdString();
    EXPECT_NEAR(periode->gauche, 5.0, 0.3);
    EXPECT_EQ(motA(pages[0], QStringLiteral("Du"), 23.0), nullptr);
    // Cheque then cash, nothing else.
    const MotPdf* cheque = motA(pages[0], QStringLiteral("Chèque"), 23.7);
    const MotPdf* especes = motA(pages[0], QStringLiteral("Numéraire"), 23.7);
    ASSERT_TRUE(cheque && especes) << t.toStdString();
    EXPECT_LT(cheque->gauche, especes->gauche);
    EXPECT_FALSE(t.contains("Autre"));
    EXPECT_TRUE(t.contains("120,50")) << t.toStdString();
    EXPECT_TRUE(t.contains("Détail")) << t.toStdString();
    // The free text fills its box (1 to 7.5 cm) on each line but the last of
    // its paragraphs: "Votre" starts at the left, "revenu" ends the first
    // paragraph on the left, the words of a full line end at the right edge.
    std::map<int, std::vector<const MotPdf*>> lignesLibres;
    for (const MotPdf& m : pages[0].mots)
        if (m.haut > 4 && m.bas < 9.5 && m.droite < 7.6) lignesLibres[int(std::lround(m.haut * 20))].push_back(&m);
    ASSERT_GE(lignesLibres.size(), 4u) << t.toStdString();
    int pleines = 0;
    for (const auto& [haut, mots] : lignesLibres) {
        double gauche = 99, droite = 0;
        QString fin;
        for (const MotPdf* m : mots) {
            gauche = std::min(gauche, m->gauche);
            if (m->droite > droite) {
                droite = m->droite;
                fin = m->texte;
            }
        }
        EXPECT_NEAR(gauche, 1.0, 0.05);
        if (!fin.endsWith(QLatin1Char('.'))) {
            EXPECT_NEAR(droite, 7.5, 0.06) << fin.toStdString();
            ++pleines;
        }
    }
    EXPECT_GE(pleines, 2);
    // The form sits below the line at 10 cm, the donor's block above it.
    const MotPdf* beneficiaire = pages[0].trouver(QStringLiteral("BÉNÉFICIAIRE"));
    ASSERT_NE(beneficiaire, nullptr);
    EXPECT_NEAR(beneficiaire->haut, 11.5, 0.4);

    // Deleting it frees its gifts.
    w.NumeroRF->setText(QStringLiteral("1"));
    {
        Boites oui(QMessageBox::Yes);
        w.Supprimer->click();
    }
    EXPECT_EQ(ctx().NombreRecusFiscaux, 0);
    EXPECT_EQ(lireDon(1).RecuFiscal, 0);
}

// A donor or a receipt that could not be read is said, naming its file, and
// nothing of the window's empty boxes goes over it: the donor's identity,
// which a receipt writes into the donor's record, is read again and shown
// before anything is computed; a receipt that could not be read is not
// taken up for a change.
TEST_F(FenetresRecus, GestionRFNEcritRienSurCeQuElleNAPasLu)
{
    don(1, m_dupont, "05/06/24", 100.0, "C");
    ctx().ConfigAssociationCourante.Signataire = "";
    const auto lireEnPanne = [](const std::filesystem::path& fichier, const std::function<void()>& action) {
        Boites boites(QMessageBox::No);
        {
            const PanneLecture panne(EchouerSur(AppelLecture::Lecture, fichier.filename().string(), EIO));
            action();
        }
        ASSERT_EQ(boites.textes.size(), 1);
        EXPECT_TRUE(boites.textes[0].contains(QString::fromStdString(fichier.filename().string())))
            << boites.textes[0].toStdString();
    };
    GestionRF w(ctx());
    w.show();
    QApplication::processEvents();
    w.AjouterRF->click();
    lireEnPanne(CheminFichier(ctx(), Fic_Clients), [&] { w.CodeClient->setEditText(QStringLiteral("DUPONT")); });
    {
        Boites boites(QMessageBox::No);
        w.Calculer->click();
        EXPECT_EQ(w.NomClient->text(), "DUPONT");
        ASSERT_TRUE(w.Valider->isEnabled());
        w.Valider->click();
        EXPECT_TRUE(boites.textes.isEmpty()) << boites.textes.join(" | ").toStdString();
    }
    EXPECT_FALSE(w.enSaisie());
    EXPECT_EQ(droiteSansBlancs(lireClient(m_dupont).Nom), "DUPONT");
    EXPECT_EQ(droiteSansBlancs(lireClient(m_dupont).Adresse3), "75001 PARIS");

    const std::filesystem::path recus = CheminFichier(ctx(), Fic_RecusFiscaux);
    const std::string avant = lireTexteBrut(recus);
    w.NumeroRF->setText(QStringLiteral("1"));
    lireEnPanne(recus, [&] { w.Modifier->click(); });
    EXPECT_FALSE(w.enSaisie());
    lireEnPanne(recus, [&] { w.Supprimer->click(); });
    EXPECT_FALSE(w.enSaisie());
    EXPECT_EQ(ctx().NombreRecusFiscaux, 1);
    EXPECT_EQ(lireTexteBrut(recus), avant);
}

// A receipt saved is read again to be printed: a read that fails then is
// said, naming the file, and no empty receipt is laid out in the preview.
TEST_F(FenetresRecus, UnRecuQuiNePeutEtreReluNEstPasImprimeVide)
{
    don(1, m_dupont, "05/06/24", 100.0, "C");
    ctx().ConfigAssociationCourante.Signataire = "";
    GestionRF w(ctx());
    w.show();
    QApplication::processEvents();
    w.AjouterRF->click();
    w.CodeClient->setEditText(QStringLiteral("DUPONT"));
    w.Calculer->click();
    ASSERT_TRUE(w.Valider->isEnabled());
    // The donations file refuses its reads once the save's group is being
    // made (its journal flushed): the save has read all it needs by then.
    const std::string journal = CheminJournalAnnulation(ctx()).filename().string();
    const std::string dons = CheminFichier(ctx(), Fic_DonsCotisations).filename().string();
    bool faite = false;
    Boites boites(QMessageBox::No);
    {
        const PanneLecture panne([&](const AppelDisque& a) {
            const std::string nom = a.chemin.filename().string();
            if (a.appel == AppelLecture::Synchro && nom == journal) faite = true;
            return faite && a.appel == AppelLecture::Lecture && nom == dons ? EIO : 0;
        });
        w.Valider->click();
        EXPECT_GT(panne.echecs(), 0);
    }
    EXPECT_EQ(ctx().NombreRecusFiscaux, 1);
    EXPECT_EQ(lireDon(1).RecuFiscal, 1);
    ASSERT_EQ(boites.textes.size(), 1) << boites.textes.join(" | ").toStdString();
    EXPECT_TRUE(boites.textes[0].contains(QString::fromStdString(dons))) << boites.textes[0].toStdString();
    EXPECT_EQ(PrintPreviewMDI::InstanceExistante(), nullptr);
}

// A receipt's texts are read before it is numbered: a free text or a
// catalogue that cannot be read is said, naming its file, and the receipt is
// neither recorded nor printed without them. Validated once the file reads,
// it is recorded once, printed with its text, and printed again when taken up.
TEST_F(FenetresRecus, UnRecuNEstNiNumeroteNiImprimeSansSesTextes)
{
    ajouterMessagesInstalles({34, 35});
    don(1, m_dupont, "05/06/24", 100.0, "C");
    ctx().ConfigAssociationCourante.Signataire = "";
    std::ofstream(ctx().CheminDossier / "RF_TEXTE.ABC", std::ios::binary) << "Texte fiscal du dossier.";
    GestionRF w(ctx());
    w.show();
    QApplication::processEvents();
    w.AjouterRF->click();
    w.CodeClient->setEditText(QStringLiteral("DUPONT"));
    w.Calculer->click();
    ASSERT_TRUE(w.Valider->isEnabled());
    for (const char* fichier : {"RF_TEXTE.ABC", "Messages.HP2"}) {
        SCOPED_TRACE(fichier);
        EXPECT_TRUE(UnSeulAvisNommant(BoitesSousPanneLecture(fichier, [&] { w.Valider->click(); }), fichier));
        EXPECT_TRUE(w.enSaisie());
        EXPECT_EQ(ctx().NombreRecusFiscaux, 0);
        EXPECT_EQ(lireDon(1).RecuFiscal, 0);
        EXPECT_EQ(PrintPreviewMDI::InstanceExistante(), nullptr);
    }
    const auto imprime = [&] {
        PrintPreviewMDI* apercu = PrintPreviewMDI::InstanceExistante();
        if (!apercu) return QString();
        const std::vector<PagePdf> pages = pdf(apercu->VSPrinter1());
        const QString texte = pages.size() == 1 ? textePage(pages[0]) : QString();
        apercu->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return texte;
    };
    w.Valider->click();
    EXPECT_FALSE(w.enSaisie());
    EXPECT_EQ(ctx().NombreRecusFiscaux, 1);
    EXPECT_EQ(lireDon(1).RecuFiscal, 1);
    QString texte = imprime();
    EXPECT_TRUE(texte.contains("Texte fiscal du dossier.")) << texte.toStdString();
    EXPECT_TRUE(texte.contains("Reçu au titre des dons")) << texte.toStdString();

    // Taken up again, it is printed again, still the one receipt.
    w.NumeroRF->setText(QStringLiteral("1"));
    w.Modifier->click();
    ASSERT_TRUE(w.Valider->isEnabled());
    w.Valider->click();
    EXPECT_EQ(ctx().NombreRecusFiscaux, 1);
    texte = imprime();
    EXPECT_TRUE(texte.contains("Texte fiscal du dossier.")) << texte.toStdString();
    EXPECT_TRUE(texte.contains("ABC-0001")) << texte.toStdString();
}

// The series reads the receipts' texts before it numbers any: a free text
// that cannot be read is said, naming it, and nothing is generated nor
// printed; once it reads, the receipts are generated once and printed with
// it, and one already issued is printed again, never numbered again.
TEST_F(FenetresRecus, UneSerieNEstNiNumeroteeNiImprimeeSansSonTexte)
{
    don(1, m_dupont, "05/06/24", 100.0, "C");
    don(2, m_martin, "07/06/24", 35.0, "E");
    ctx().ConfigAssociationCourante.Signataire = "";
    std::ofstream(ctx().CheminDossier / "RF_TEXTE.ABC", std::ios::binary) << "Texte fiscal du dossier.";
    Recus_fiscaux w(ctx());
    w.show();
    QApplication::processEvents();
    w.Calculer->click();
    ASSERT_EQ(w.TList1->NombreLignes(), 2);
    w.Cmd_ToutSelectionner->click();
    const auto valider = [&](int ligne) {
        if (ligne) {
            w.TList1->SelectionnerLigne(-1);
            w.TList1->DefinirSelection(ligne, true);
        }
        return BoitesSousPanneLecture("RF_TEXTE.ABC", [&] { w.Valider->click(); });
    };
    EXPECT_TRUE(UnSeulAvisNommant(valider(0), "RF_TEXTE.ABC"));
    EXPECT_EQ(ctx().NombreRecusFiscaux, 0);
    EXPECT_EQ(lireDon(1).RecuFiscal, 0);
    EXPECT_EQ(PrintPreviewMDI::InstanceExistante(), nullptr);
    EXPECT_TRUE(w.TList1->Texte(4, 1).isEmpty());

    w.Valider->click();
    EXPECT_EQ(ctx().NombreRecusFiscaux, 2);
    PrintPreviewMDI* apercu = PrintPreviewMDI::InstanceExistante();
    ASSERT_NE(apercu, nullptr);
    std::vector<PagePdf> pages = pdf(apercu->VSPrinter1());
    ASSERT_EQ(pages.size(), 2u);
    for (const PagePdf& page : pages) EXPECT_TRUE(textePage(page).contains("Texte fiscal du dossier."));
    apercu->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The receipt already issued: refused while its text cannot be read,
    // printed again once it reads.
    ASSERT_EQ(w.TList1->Texte(4, 1), "1");
    EXPECT_TRUE(UnSeulAvisNommant(valider(1), "RF_TEXTE.ABC"));
    EXPECT_EQ(PrintPreviewMDI::InstanceExistante(), nullptr);
    w.TList1->DefinirSelection(1, true);
    w.Valider->click();
    EXPECT_EQ(ctx().NombreRecusFiscaux, 2);
    apercu = PrintPreviewMDI::InstanceExistante();
    ASSERT_NE(apercu, nullptr);
    pages = pdf(apercu->VSPrinter1());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(textePage(pages[0]).contains("Texte fiscal du dossier."));
    EXPECT_TRUE(textePage(pages[0]).contains("ABC-0001"));
}

// A signature asked for and chosen that cannot be read is said, naming its
// file, and no receipt is printed without it: the one-donor receipt stays
// recorded and is printed with the signature once one that reads is chosen;
// the series numbers nothing.
TEST_F(FenetresRecus, UneSignatureIllisibleNEstPasOmiseEnSilence)
{
    don(1, m_dupont, "05/06/24", 100.0, "C");
    don(2, m_martin, "07/06/24", 35.0, "E");
    ctx().ConfigAssociationCourante.Signataire = "Le trésorier";
    const QString illisible = m_sortie.filePath(QStringLiteral("illisible.jpg"));
    std::ofstream(illisible.toStdString(), std::ios::binary) << "pas une image";
    const QString lisible = m_sortie.filePath(QStringLiteral("lisible.jpg"));
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    ASSERT_TRUE(image.save(lisible, "PNG"));
    const auto valider = [](QPushButton* bouton, const QString& signature) {
        Boites boites(QMessageBox::Yes);
        repondreFichier(signature);
        bouton->click();
        return boites.textes;
    };
    {
        SCOPED_TRACE("un donateur");
        GestionRF w(ctx());
        w.show();
        QApplication::processEvents();
        w.AjouterRF->click();
        w.CodeClient->setEditText(QStringLiteral("DUPONT"));
        w.Calculer->click();
        ASSERT_TRUE(w.Valider->isEnabled());
        const QStringList textes = valider(w.Valider, illisible);
        ASSERT_EQ(textes.size(), 2) << textes.join(" | ").toStdString();
        EXPECT_TRUE(textes[1].contains("illisible.jpg")) << textes[1].toStdString();
        EXPECT_EQ(ctx().NombreRecusFiscaux, 1);
        EXPECT_EQ(PrintPreviewMDI::InstanceExistante(), nullptr);

        w.NumeroRF->setText(QStringLiteral("1"));
        w.Modifier->click();
        ASSERT_TRUE(w.Valider->isEnabled());
        EXPECT_EQ(valider(w.Valider, lisible).size(), 1);
        EXPECT_EQ(ctx().NombreRecusFiscaux, 1);
        PrintPreviewMDI* apercu = PrintPreviewMDI::InstanceExistante();
        ASSERT_NE(apercu, nullptr);
        apercu->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    {
        SCOPED_TRACE("une série");
        Recus_fiscaux w(ctx());
        w.show();
        QApplication::processEvents();
        w.Calculer->click();
        ASSERT_GE(w.TList1->NombreLignes(), 1);
        w.Cmd_ToutSelectionner->click();
        const QStringList textes = valider(w.Valider, illisible);
        ASSERT_EQ(textes.size(), 2) << textes.join(" | ").toStdString();
        EXPECT_TRUE(textes[1].contains("illisible.jpg")) << textes[1].toStdString();
        EXPECT_EQ(ctx().NombreRecusFiscaux, 1);
        EXPECT_EQ(PrintPreviewMDI::InstanceExistante(), nullptr);
    }
}

// Both receipt windows relink donations and receipts to their donors when
// they open, and say how many they relinked, as the repair command does.
TEST_F(FenetresRecus, LesDeuxFenetresSignalentLesDonateursRelies)
{
    std::ofstream(m_programme / "Messages.HP2", std::ios::binary | std::ios::app)
        << utf8VersCp1252("158=<Parametre1> dons reliés\r\n159=<Parametre1> reçus reliés\r\n");
    don(1, m_dupont, "05/06/24", 100.0, "C");
    don(2, m_dupont, "06/06/24", 10.0, "C");
    // Donation 1 and receipt 1 name DUPONT but point at MARTIN's record;
    // donation 2 names a donor whose record is gone (made again from it).
    const auto desaccorder = [&] {
        Enr_DonCotisation d = lireDon(1);
        d.Client = m_martin;
        Enr_DonCotisation parti = lireDon(2);
        parti.CodeClient = "PARTI";
        parti.Client = m_dupont;
        Enr_RecuFiscal r;
        r.Client = m_martin;
        r.CodeClient = "DUPONT";
        r.VersementDu = "01/01/24";
        r.VersementAu = "31/12/24";
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_DonsCotisations));
        ASSERT_FALSE(ctx().fichier(Fic_DonsCotisations).ecrire(1, d));
        ASSERT_FALSE(ctx().fichier(Fic_DonsCotisations).ecrire(2, parti));
        FermerFichier(ctx(), Fic_DonsCotisations);
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_RecusFiscaux));
        ASSERT_FALSE(ctx().fichier(Fic_RecusFiscaux).ecrire(1, r));
        FermerFichier(ctx(), Fic_RecusFiscaux);
    };
    const auto verifier = [&](Boites& boites) {
        EXPECT_EQ(boites.textes, (QStringList{"2 dons reliés", "1 reçus reliés"}));
        EXPECT_EQ(boites.titres, (QStringList{"AVERTISSEMENT", "AVERTISSEMENT"}));
        EXPECT_EQ(lireDon(1).Client, m_dupont);
        EXPECT_EQ(droiteSansBlancs(lireClient(lireDon(2).Client).Code), "PARTI");
    };
    {
        desaccorder();
        Boites boites(QMessageBox::Ok);
        GestionRF w(ctx());
        verifier(boites);
    }
    {
        desaccorder();
        Boites boites(QMessageBox::Ok);
        Recus_fiscaux w(ctx());
        verifier(boites);
    }
    // Nothing to relink: no box.
    Boites boites(QMessageBox::Ok);
    GestionRF w(ctx());
    EXPECT_TRUE(boites.textes.isEmpty());
}

// The receipt windows check the donor links as they open: an index of the
// codes that cannot be read is said in the one box, naming it, and no member
// is made again, no donation moved onto a copy.
TEST_F(FenetresRecus, LOuvertureSurUnIndexIllisibleNeTouchePasAuxDonateurs)
{
    don(1, m_dupont, "05/06/24", 20.0, "C");
    const std::string index = CheminFichier(ctx(), Fic_CodesClients).filename().string();
    const InstantaneDossier avant = PrendreInstantane(ctx().CheminDossier);
    const std::function<void()> ouvertures[] = {
        [&] { GestionRF w(ctx()); },
        [&] { Recus_fiscaux w(ctx()); },
    };
    for (const auto& ouvrir : ouvertures) {
        EXPECT_TRUE(UnSeulAvisNommant(BoitesSousPanneLecture(index, ouvrir), index));
        EXPECT_EQ(FichiersDifferents(avant, PrendreInstantane(ctx().CheminDossier)), std::vector<std::string>{});
        EXPECT_EQ(lireDon(1).Client, m_dupont);
    }
    // Nor is either window shown: its receipts would rest on links not checked.
    for (const char* nom : {"GestionRF", "Recus_fiscaux"}) {
        SCOPED_TRACE(nom);
        const FabriqueFenetre* fabrique = FabriqueDe(QString::fromLatin1(nom));
        ASSERT_NE(fabrique, nullptr);
        std::unique_ptr<QWidget> fenetre;
        EXPECT_TRUE(UnSeulAvisNommant(
            BoitesSousPanneLecture(index, [&] { fenetre.reset((*fabrique)(ctx(), {})); }), index));
        EXPECT_EQ(fenetre, nullptr);
        fenetre.reset((*fabrique)(ctx(), {}));   // linked, it opens
        EXPECT_NE(fenetre, nullptr);
    }
}

TEST_F(FenetresRecus, GestionRFLaisseAuxDatesEtAuLibelleLaPlaceDeLeurTexte)
{
    don(1, m_dupont, "05/06/24", 100.0, "C");
    GestionRF w(ctx());
    w.show();
    QApplication::processEvents();
    w.AjouterRF->click();
    w.CodeClient->setEditText(QStringLiteral("DUPONT"));
    w.Calculer->click();
    QApplication::processEvents();
    for (QLineEdit* date : {w.DteVersementDebut, w.DteVersementFin, w.DateRF}) {
        SCOPED_TRACE(date->objectName().toStdString());
        // Qt keeps 2 px each side of the text inside the frame.
        const int place = date->contentsRect().width() - date->textMargins().left() - date->textMargins().right() - 4;
        EXPECT_GE(place, date->fontMetrics().horizontalAdvance(date->text())) << place;
    }
    // The date column holds its date; the label column takes what the
    // grid's width leaves to it beside the number and the amount, whatever
    // the window's size.
    const int date = w.Historique->LargeurColonne(2);
    EXPECT_GE(PixelsDeTwips(date), w.Historique->fontMetrics().horizontalAdvance(w.Historique->Texte(2, 1)) + 8);
    for (const int largeur : {0, 520}) {
        if (largeur) w.resize(largeur, w.height());
        QApplication::processEvents();
        EXPECT_NEAR(w.Historique->LargeurColonne(3),
                    TwipsDePixels(w.Historique->width()) - 1150 - date - w.Historique->LargeurColonne(4), 15)
            << largeur;
    }
}

TEST_F(FenetresRecus, ModifierNOffreLImpressionQuApresUnCalculUtile)
{
    // The catalogue message this case shows.
    std::ofstream(m_programme / "Messages.HP1", std::ios::binary)
        << "'83\r\n16\r\nCode inconnu\r\nAucun client ne porte ce code.\r\n'84\r\n";
    // A receipt whose code no customer has any more: its Calculate is refused.
    Enr_RecuFiscal r;
    r.CodeClient = "PARTI";
    r.Nom = "PARTI";
    r.VersementDu = "01/01/24";
    r.VersementAu = "31/12/24";
    r.DateRecu = "15/01/25";
    r.Montant = 50;
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_RecusFiscaux));
    ASSERT_FALSE(ctx().fichier(Fic_RecusFiscaux).ecrire(1, r));
    FermerFichier(ctx(), Fic_RecusFiscaux);
    // Opened again, the file gives the count of receipts.
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_RecusFiscaux));
    FermerFichier(ctx(), Fic_RecusFiscaux);
    ASSERT_EQ(ctx().NombreRecusFiscaux, 1);
    GestionRF w(ctx());
    w.show();
    w.NumeroRF->setText(QStringLiteral("1"));
    Boites boites(QMessageBox::Ok);
    w.Modifier->click();
    QTest::qWait(100);
    EXPECT_TRUE(w.enSaisie());
    EXPECT_FALSE(w.Valider->isEnabled());
    EXPECT_EQ(boites.textes.size(), 1);   // the unknown donor
    w.Abandonner->click();
    EXPECT_FALSE(w.enSaisie());
    EXPECT_EQ(ctx().SaisieEnCours, 0);
}

TEST_F(FenetresRecus, RecusFiscauxSelectionneToutEtGenere)
{
    don(1, m_dupont, "05/06/24", 100.0, "C");
    don(2, m_martin, "07/06/24", 35.0, "E");
    ctx().ConfigAssociationCourante.Signataire = "";
    Recus_fiscaux w(ctx());
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(ctx().SaisieEnCours, 100);
    EXPECT_EQ(w.DteVersementDebut->text(), "01/01/24");
    EXPECT_FALSE(w.Valider->isEnabled());
    EXPECT_EQ(w.Frame1->title(), "Commencez par sélectionner des membres...");
    w.Calculer->click();
    ASSERT_EQ(w.TList1->NombreLignes(), 2);
    EXPECT_EQ(w.TList1->Texte(1, 1), "DUPONT");
    w.Cmd_ToutSelectionner->click();
    EXPECT_EQ(w.Frame1->title(), "2 membres sélectionnés");
    EXPECT_TRUE(w.Valider->isEnabled());
    capturer(w, "Recus_fiscaux");
    w.Valider->click();
    EXPECT_EQ(ctx().NombreRecusFiscaux, 2);
    PrintPreviewMDI* apercu = PrintPreviewMDI::InstanceExistante();
    ASSERT_NE(apercu, nullptr);
    EXPECT_EQ(apercu->windowTitle(), "Association\\Reçus fiscaux ABC");
    EXPECT_EQ(apercu->VSPrinter1().NombrePages(), 2);
    // The list shows the new receipts, nothing selected.
    ASSERT_EQ(w.TList1->NombreLignes(), 2);
    EXPECT_EQ(w.TList1->Texte(4, 1), "1");
    EXPECT_EQ(w.TList1->Texte(4, 2), "2");
    EXPECT_FALSE(w.Valider->isEnabled());
    const std::vector<PagePdf> pages = pdf(apercu->VSPrinter1());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(textePage(pages[1]).contains("MARTIN"));
    EXPECT_NE(motA(pages[1], QStringLiteral("Numéraire"), 23.7), nullptr);
    EXPECT_NE(motA(pages[1], QStringLiteral("31/12/24"), 23.0), nullptr);
}

TEST_F(FenetresRecus, AttestationDUneCotisationSoldee)
{
    don(1, m_dupont, "05/06/24", 40.0, "C", false, 40.0);
    don(2, m_martin, "05/06/24", 40.0, "C", false, 15.0);
    for (const int16_t numero : {1, 2}) {
        SCOPED_TRACE(numero);
        DocumentImpression document;
        PreparerImpression(ctx(), document, QStringLiteral("1cm"), 1, true);
        document.CommencerDocument();
        ASSERT_FALSE(DessinerAttestation(ctx(), document, numero));
        document.TerminerDocument();
        if (numero == 1) document.ImagePage(0, 60).save(CheminCapture(QStringLiteral("Attestation.png")));
        const std::vector<PagePdf> pages = pdf(document);
        ASSERT_EQ(pages.size(), 1u);
        const QString t = textePage(pages[0]);
        EXPECT_TRUE(t.contains("Ce document n'ouvre droit à aucun avantage fiscal")) << t.toStdString();
        EXPECT_NE(motA(pages[0], QStringLiteral("ABC-") + QString::number(numero), 8.1), nullptr) << t.toStdString();
        EXPECT_NE(motA(pages[0], QStringLiteral("membre"), 1.6), nullptr) << t.toStdString();
        EXPECT_EQ(t.contains("Echéance de règlement"), numero == 2);
        ASSERT_NE(motA(pages[0], QStringLiteral("PAYER"), 14.2), nullptr) << t.toStdString();
        EXPECT_NE(motA(pages[0], QString::fromUtf8(numero == 1 ? "0,00" : "25,00"), 14.2), nullptr) << t.toStdString();
    }
    // Offered by name: the preview's caption names the donation.
    int16_t numero = 1;
    ASSERT_FALSE(ImprimerAttestation(ctx(), numero));
    EXPECT_EQ(numero, 0);
    EXPECT_EQ(PrintPreviewMDI::InstanceExistante()->windowTitle(), "Association\\Attestation ABC-1");

    // Asked by number: a donation that cannot be read is said, naming its
    // file, never as a number out of the file; a number that no donation has
    // is refused, not drawn as an empty attestation.
    const ProcedureFenetre* imprimer = ProcedureDe(QStringLiteral("ImprimerAttestation"));
    ASSERT_NE(imprimer, nullptr);
    const std::string dons = CheminFichier(ctx(), Fic_DonsCotisations).filename().string();
    EXPECT_TRUE(UnSeulAvisNommant(
        BoitesSousPanneLecture(dons, [&] { (*imprimer)(ctx(), nullptr, {{QStringLiteral("Numero"), 2}}); }), dons));
    {
        FermeBoites boites;
        (*imprimer)(ctx(), nullptr, {{QStringLiteral("Numero"), 9}});
        EXPECT_EQ(boites.textes.size(), 1);
    }
    EXPECT_EQ(PrintPreviewMDI::InstanceExistante()->windowTitle(), "Association\\Attestation ABC-1");
}

// The attestation's free text is read before anything is drawn: one that
// cannot be read is said, naming it, and no attestation is shown without
// it; it is shown with it once it reads.
TEST_F(FenetresRecus, UneAttestationNEstPasImprimeeSansSonTexte)
{
    don(1, m_dupont, "05/06/24", 40.0, "C", false, 40.0);
    std::ofstream(ctx().CheminDossier / "AT_TEXTE.ABC", std::ios::binary)
        << utf8VersCp1252("Merci de votre adhésion.");
    const ProcedureFenetre* imprimer = ProcedureDe(QStringLiteral("ImprimerAttestation"));
    ASSERT_NE(imprimer, nullptr);
    const auto attestation = [&] { (*imprimer)(ctx(), nullptr, {{QStringLiteral("Numero"), 1}}); };
    EXPECT_TRUE(UnSeulAvisNommant(BoitesSousPanneLecture("AT_TEXTE.ABC", attestation), "AT_TEXTE.ABC"));
    EXPECT_EQ(PrintPreviewMDI::InstanceExistante(), nullptr);
    {
        DocumentImpression document;
        PreparerImpression(ctx(), document, QStringLiteral("1cm"), 1, true);
        document.CommencerDocument();
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, "AT_TEXTE.ABC", EIO));
        const Resultat r = DessinerAttestation(ctx(), document, 1);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->mots.at(0), "AT_TEXTE.ABC");
    }

    attestation();
    PrintPreviewMDI* apercu = PrintPreviewMDI::InstanceExistante();
    ASSERT_NE(apercu, nullptr);
    const std::vector<PagePdf> pages = pdf(apercu->VSPrinter1());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(textePage(pages[0]).contains("Merci de votre adhésion.")) << textePage(pages[0]).toStdString();
}
