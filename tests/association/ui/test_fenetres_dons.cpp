// The donation window, the payment window and the unpaid list, driven as a
// user would: a new member's fee keyed, validated, paid at once from the
// offer; the attestation asked at the validation, in front of the window; the
// list of what is owed and its reminder letter.
#include "support/modales.h"
#include "support/numeros_codes.h"
#include "support/dossier_association.h"
#include "support/captures.h"
#include "support/fenetre_principale.h"
#include "support/panne_lecture.h"

#include "association/cotisations_non_soldees.h"
#include "association/dons.h"
#include "association/ui/cotisations_non_soldees.h"
#include "association/ui/fenetres_association.h"
#include "association/ui/gestion_dons.h"
#include "association/ui/recus_fiscaux.h"
#include "association/ui/versements_cotisations.h"
#include "common/cp1252.h"
#include "common/texte.h"
#include "parties/clients.h"
#include "platform/document_impression.h"
#include "platform/fenetres_apercu.h"
#include "platform/grille.h"
#include "platform/ui/lecture_pdf.h"
#include "shell/ui/les_menus.h"
#include "storage/champ.h"
#include "storage/enr_dossier_commercial.h"
#include "storage/enr_reglement.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cerrno>
#include <fstream>
#include <functional>
#include <memory>

namespace {

void capturer(QWidget& w, const char* nom)
{
    w.grab().save(DossierCaptures() + QLatin1Char('/') + QString::fromLatin1(nom) + QStringLiteral(".png"));
}

void taper(QWidget* w, const QString& texte)
{
    w->setFocus();
    QTest::keyClicks(w, texte);
}

} // namespace

class FenetresDons : public DossierAssociation {
protected:
    void SetUp() override
    {
        DossierAssociation::SetUp();
        // The texts of the offer of a payment and of the list's hint.
        std::ofstream(m_programme / "Messages.HP2", std::ios::binary | std::ios::app)
            << utf8VersCp1252("124=Le don ou la cotisation n° <Parametre1> n'est pas entièrement réglé. "
                              "Enregistrer un versement ?\r\n57=Clic droit : menu\r\n");
        enregistrerFenetresAssociation();
    }
};

// A kind chosen proposes its accounts from the chart: one that cannot be
// read is said once, naming it, and the boxes keep the accounts they held,
// never a proposal left blank that the save would write.
TEST_F(FenetresDons, UnGenreChoisiSurUnPlanIllisibleLaisseLesComptes)
{
    GestionDons w(ctx());
    w.show();
    QApplication::processEvents();
    w.Cmd_Ajouter->click();
    ASSERT_TRUE(w.enSaisie());
    const QString compte = w.LeCompteG[0]->text();
    ASSERT_FALSE(compte.isEmpty());
    const std::string plan = CheminFichier(ctx(), Fic_ComptesGeneraux).filename().string();
    const QStringList textes = BoitesSousPanneLecture(plan, [&] {
        w.Libelle->setCurrentIndex(w.Libelle->findText("Cotisation"));
        emit w.Libelle->activated(w.Libelle->currentIndex());
    }, true);
    QApplication::processEvents();
    EXPECT_TRUE(UnSeulAvisNommant(textes, plan));
    EXPECT_EQ(w.LeCompteG[0]->text(), compte);
}

TEST_F(FenetresDons, UnNouveauMembreCotiseEtRegleAussitot)
{
    GestionDons w(ctx());
    w.show();
    QApplication::processEvents();
    ASSERT_TRUE(w.NumeroDon->isEnabled());
    ASSERT_FALSE(w.DateDon->isEnabled());
    EXPECT_EQ(w.LeMontant->text(), "0,00");   // amounts read the French way, as in every window

    w.Cmd_Ajouter->click();
    ASSERT_TRUE(w.enSaisie());
    EXPECT_EQ(w.NumeroDon->text(), "1");
    // Kind 1 is proposed first: paid at once by cheque.
    EXPECT_EQ(w.Libelle->currentText(), "Don manuel");
    EXPECT_TRUE(w.Check_ReglementImmediat->isChecked());
    EXPECT_EQ(w.LeCompteG[1]->text(), "512");
    EXPECT_EQ(w.TypeRglt->currentIndex(), 1);

    taper(w.CodeClient->lineEdit(), "nouv");
    EXPECT_EQ(w.CodeClient->currentText(), "NOUV");
    taper(w.NomClient, "dupont");
    taper(w.Adresse3, "75001 paris");
    w.DateDon->setText("15/03/05");
    // The fee kind: deferred, to the members' account through the fee journal.
    w.Libelle->setCurrentIndex(w.Libelle->findText("Cotisation"));
    emit w.Libelle->activated(w.Libelle->currentIndex());
    EXPECT_FALSE(w.Check_ReglementImmediat->isChecked());
    EXPECT_EQ(w.LeCompteG[0]->text(), "756");
    EXPECT_EQ(w.LeCompteG[1]->text(), "411");
    EXPECT_EQ(w.LeJournal->text(), "OD");
    EXPECT_TRUE(w.Echeance->isEnabled());
    // A typed point becomes the decimal comma; leaving the box formats the amount.
    w.LeMontant->selectAll();
    taper(w.LeMontant, "12.5");
    EXPECT_EQ(w.LeMontant->text(), "12,5");
    w.DateDon->setFocus();
    EXPECT_EQ(w.LeMontant->text(), "12,50");
    w.LeMontant->clear();
    taper(w.LeMontant, "40");
    w.ImprimerAttestation->setChecked(false);
    capturer(w, "GestionDons");

    bool question = false;
    bool paye = false;
    QString inattendue;
    quandModale([&](QWidget* m) {
        auto* boite = qobject_cast<QMessageBox*>(m);
        if (boite && boite->button(QMessageBox::Yes)) {
            question = boite->text().contains("n° 1");
            boite->button(QMessageBox::Yes)->click();
            quandModale([&](QWidget* m2) {
                auto* v = qobject_cast<GestionVersementsCotisations*>(m2);
                if (!v || !v->Valider->isEnabled()) return false;
                EXPECT_EQ(v->LeMontant[0]->text(), "40,00");
                EXPECT_EQ(v->LeMontant[1]->text(), "40,00");
                EXPECT_EQ(v->LeMontant[2]->text(), "0,00");
                // A typed amount is written with its two decimals once the box is left.
                v->LeMontant[1]->setFocus();
                QApplication::processEvents();
                v->LeMontant[1]->selectAll();
                QTest::keyClicks(v->LeMontant[1], "40");
                EXPECT_EQ(v->LeMontant[1]->text(), "40");
                v->LeCompteG[1]->setFocus();
                EXPECT_EQ(v->LeMontant[1]->text(), "40,00");
                EXPECT_EQ(v->LeCompteG[1]->text(), "512");
                EXPECT_EQ(v->TypeRglt->currentText(), "CHQ");
                capturer(*v, "GestionVersementsCotisations");
                v->DateRecouvrement->setText("20/03/05");
                v->Valider->click();
                paye = true;
                return true;
            });
            return true;
        }
        // Any other box is a refusal: note it and close it, so the test fails instead of waiting.
        inattendue = m->objectName() + ":" + (boite ? boite->text() : m->windowTitle());
        if (auto* dialogue = qobject_cast<QDialog*>(m)) dialogue->reject();
        return true;
    });
    w.Valider->click();
    EXPECT_TRUE(inattendue.isEmpty()) << inattendue.toStdString();
    ASSERT_TRUE(question);
    ASSERT_TRUE(paye);
    EXPECT_FALSE(w.enSaisie());
    EXPECT_EQ(ctx().SaisieEnCours, 0);

    // File 51: the fee, settled. File 60: its payment. File 33: the new member, owing nothing.
    const Enr_DonCotisation d = lireDon(1);
    EXPECT_EQ(droiteSansBlancs(d.CodeClient), "NOUV");
    EXPECT_EQ(d.ReglementImmediat, "N");
    EXPECT_EQ(d.Montant, 40.0);
    EXPECT_EQ(d.Regle, 40.0);
    const int16_t membre = NumeroClientLu(ctx(), "NOUV");
    ASSERT_GT(membre, 0);
    const Enr_Client c = lireClient(membre);
    EXPECT_EQ(droiteSansBlancs(c.Nom), "DUPONT");
    EXPECT_EQ(c.Solde, 0.0);
    Enr_Versement v;
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Versements));
    ASSERT_EQ(ctx().NombreVersements, 1);
    ASSERT_FALSE(ctx().fichier(Fic_Versements).lire(1, v));
    EXPECT_EQ(v.DonCotisation, 1);
    EXPECT_EQ(v.Client, membre);
    EXPECT_EQ(v.TypeReglement, "C");
    // Both entries: the fee called, then its payment.
    ASSERT_EQ(ctx().NombreEcritures, 2);
    Enr_Ecriture e1, e2;
    ASSERT_FALSE(ctx().fichier(Fic_Ecritures).lire(1, e1));
    ASSERT_FALSE(ctx().fichier(Fic_Ecritures).lire(2, e2));
    EXPECT_EQ(droiteSansBlancs(e1.Piece), "D1");
    EXPECT_EQ(droiteSansBlancs(e1.Libelle), "-ABC- Cotisation");
    EXPECT_EQ(droiteSansBlancs(e2.Piece), "V1");
    EXPECT_EQ(droiteSansBlancs(e2.Libelle), "-ABC- Règlement D1");
    EXPECT_TRUE(soldesCoherents());

    // Modify: the window reloads it and refuses nothing.
    w.NumeroDon->setText("1");
    w.Cmd_Modifier->click();
    EXPECT_TRUE(w.enSaisie());
    EXPECT_EQ(w.CodeClient->currentText(), "NOUV");
    EXPECT_FALSE(w.LeCompteG[1]->isEnabled());   // a payment settles it
    w.Abandonner->click();
    EXPECT_EQ(ctx().SaisieEnCours, 0);
}

// Each list that the window offers and rewrites at closing, when its read
// failed at the opening, is said, naming its file, and never rewritten: not
// from its empty box, nor with the two default customer types; only what the
// user typed meanwhile is added to the file, read again.
TEST_F(FenetresDons, UneListeIllisibleNEstPasReecriteALaFermeture)
{
    struct Cas { int fichier; std::string octets; };
    const Cas cas[] = {
        {Fic_TypesClients, "BIENFAITEUR ABC\r\nSYMPATHISANT ABC\r\nPARRAIN ABC\r\n"},
        {Fic_Qualites, "PRESIDENT\r\nTRESORIER\r\nSECRETAIRE\r\n"},
        {Fic_LibellesDons, "Don en nature\r\nLegs\r\nParrainage\r\n"},
    };
    for (const Cas& c : cas) {
        const std::filesystem::path fichier = CheminFichier(ctx(), c.fichier);
        SCOPED_TRACE(fichier.filename().string());
        for (const Cas& liste : cas) ecrireTexteBrut(CheminFichier(ctx(), liste.fichier), liste.octets);
        std::unique_ptr<GestionDons> w;
        const std::string nom = fichier.filename().string();
        ASSERT_TRUE(
            UnSeulAvisNommant(BoitesSousPanneLecture(nom, [&] { w = std::make_unique<GestionDons>(ctx()); }), nom));
        w->show();
        QApplication::processEvents();
        std::string attendu = c.octets;
        if (c.fichier == Fic_Qualites) {
            // A donation keyed with a quality of its own.
            w->Cmd_Ajouter->click();
            taper(w->CodeClient->lineEdit(), "nouv");
            taper(w->NomClient, "dupont");
            w->Qualite->setEditText("MEMBRE ACTIF");
            w->DateDon->setText("15/03/05");
            w->LeMontant->clear();
            taper(w->LeMontant, "40");
            w->ImprimerAttestation->setChecked(false);
            FermeBoites boites;
            w->Valider->click();
            EXPECT_TRUE(boites.textes.isEmpty()) << boites.textes.join(" | ").toStdString();
            EXPECT_FALSE(w->enSaisie());
            attendu += "MEMBRE ACTIF\r\n";
        }
        w->Fermer->click();
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(lireTexteBrut(fichier), attendu);
    }
}

// A donor whose record, or the index of the codes, could not be read is said,
// naming the file, and nothing of the window's empty donor is written over
// it: the donation whose donor failed is not taken up for a change, a new
// donation for that code is saved only once its donor has been read again
// and shown, and the notes of a code whose lookup failed are not opened as a
// new donor's.
TEST_F(FenetresDons, UnDonateurIllisibleNEstPasRemplaceParLaFenetre)
{
    const int16_t membre = ajouterClient("DUP", "DUPONT", "75001 PARIS");
    {
        const GenreDon g = GenreDeDon(ctx().ConfigAssociationCourante, 1);
        SaisieDon don;
        don.numero = 1;
        don.don.CodeClient = "DUP";
        don.don.Client = membre;
        don.don.Date = "15/03/05";
        don.don.Libelle = g.libelle;
        don.don.Montant = 20.0;
        don.don.Comptes = {g.compte, m_banque};
        don.don.Secteurs = {g.secteur, 1};
        don.don.Journal = exemple::kBQ;
        don.don.ReglementImmediat = "O";
        don.client = lireClient(membre);
        DonEnregistre fait;
        ASSERT_FALSE(EnregistrerDon(ctx(), don, fait));
    }
    const std::filesystem::path clients = CheminFichier(ctx(), Fic_Clients);
    const std::filesystem::path dons = CheminFichier(ctx(), Fic_DonsCotisations);
    const auto lireEnPanne = [&](int fichier, const std::function<void()>& action) {
        const std::string nom = CheminFichier(ctx(), fichier).filename().string();
        return UnSeulAvisNommant(BoitesSousPanneLecture(nom, action), nom);
    };

    GestionDons w(ctx());
    w.show();
    QApplication::processEvents();
    const std::string avant = lireTexteBrut(clients);
    w.NumeroDon->setText("1");
    ASSERT_TRUE(lireEnPanne(Fic_Clients, [&] { w.Cmd_Modifier->click(); }));
    EXPECT_FALSE(w.enSaisie());
    if (w.Valider->isEnabled()) w.Valider->click();
    EXPECT_EQ(lireTexteBrut(clients), avant);
    if (w.Abandonner->isEnabled()) w.Abandonner->click();

    for (const int fichier : {Fic_Clients, Fic_CodesClients}) {
        SCOPED_TRACE(fichier);
        const std::string clientsAvant = lireTexteBrut(clients);
        const std::string donsAvant = lireTexteBrut(dons);
        w.Cmd_Ajouter->click();
        ASSERT_TRUE(w.enSaisie());
        ASSERT_TRUE(lireEnPanne(fichier, [&] { w.CodeClient->setEditText("DUP"); }));
        if (fichier == Fic_CodesClients) {
            EXPECT_TRUE(lireEnPanne(fichier, [&] { w.Cmd_Notes->click(); }));
        }
        // The user goes on to the date, leaving the code box (which keeps
        // Valider disabled while it has the focus, as the box that said the
        // failure gave it back).
        w.DateDon->setFocus();
        w.DateDon->setText("15/03/05");
        w.LeMontant->setText("40");
        w.ImprimerAttestation->setChecked(false);
        FermeBoites boites;
        w.Valider->click();
        EXPECT_TRUE(w.enSaisie());
        EXPECT_EQ(lireTexteBrut(clients), clientsAvant);
        EXPECT_EQ(lireTexteBrut(dons), donsAvant);
        EXPECT_EQ(w.NomClient->text(), "DUPONT");
        // The donor read again, the focus is in its code: the user leaves it.
        EXPECT_TRUE(w.CodeClient->hasFocus() || w.CodeClient->lineEdit()->hasFocus());
        w.DateDon->setFocus();
        w.Valider->click();
        EXPECT_FALSE(w.enSaisie());
        EXPECT_TRUE(boites.textes.isEmpty()) << boites.textes.join(" | ").toStdString();
        EXPECT_EQ(droiteSansBlancs(lireClient(membre).Nom), "DUPONT");
        EXPECT_EQ(droiteSansBlancs(lireClient(membre).Adresse3), "75001 PARIS");
    }
    EXPECT_EQ(ctx().NombreClients, 1);
}

// The "*" lookup of a donor code whose read failed (the customers of the
// other commercial dossier that has the code) leaves the donor's boxes blank
// and stays to be made again, whatever the focus does meanwhile: Valider
// makes it and saves nothing on that click, never a new donor without the
// name and address that the lookup should have given.
TEST_F(FenetresDons, UneEtoileDonateurEchoueeEstRefaiteParValider)
{
    Enr_DossierCommercial aut = ctx().DossierCommercialCourant;
    aut.Code = "AUT";
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_DossiersCommerciaux));
    ASSERT_FALSE(ctx().fichier(Fic_DossiersCommerciaux).ecrire(ctx().NombreDossiersCommerciaux + 1, aut));
    FermerFichier(ctx(), Fic_DossiersCommerciaux);
    Enr_Client durand;
    durand.Code = "DUR";
    durand.Nom = "DURAND";
    durand.Adresse1 = "3 PLACE BELLECOUR";
    durand.Adresse3 = "69002 LYON";
    ASSERT_FALSE(ecrireFichierAtomique(ctx().CheminDossier / "C983_CCL.AUT", "DUR   "));
    const std::string autres = "CLIEN_55.AUT";
    ASSERT_FALSE(ecrireFichierAtomique(ctx().CheminDossier / autres, ecrire(durand)));
    const std::filesystem::path dons = CheminFichier(ctx(), Fic_DonsCotisations);

    GestionDons w(ctx());
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.Cmd_Ajouter->click();
    ASSERT_TRUE(w.enSaisie());
    taper(w.CodeClient->lineEdit(), "dur");
    FermeBoites boites;
    {
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, autres, EIO));
        QTest::keyClick(w.CodeClient->lineEdit(), '*');
        EXPECT_GT(panne.echecs(), 0);
    }
    EXPECT_TRUE(UnSeulAvisNommant(boites.textes, autres));
    EXPECT_TRUE(w.NomClient->text().isEmpty());
    w.DateDon->setFocus();   // the code left, as a user goes on to the date
    w.DateDon->setText("15/03/05");
    w.LeMontant->setText("40");
    w.ImprimerAttestation->setChecked(false);
    const std::string donsAvant = lireTexteBrut(dons);
    w.Valider->click();
    EXPECT_TRUE(w.enSaisie());
    EXPECT_EQ(lireTexteBrut(dons), donsAvant);
    EXPECT_EQ(NumeroClientLu(ctx(), "DUR"), 0);
    EXPECT_EQ(w.NomClient->text(), "DURAND");
    w.DateDon->setFocus();
    w.Valider->click();
    EXPECT_FALSE(w.enSaisie());
    EXPECT_TRUE(UnSeulAvisNommant(boites.textes, autres));
    const int16_t donateur = NumeroClientLu(ctx(), "DUR");
    ASSERT_GT(donateur, 0);
    EXPECT_EQ(droiteSansBlancs(lireClient(donateur).Nom), "DURAND");
    EXPECT_EQ(droiteSansBlancs(lireClient(donateur).Adresse1), "3 PLACE BELLECOUR");
    EXPECT_EQ(droiteSansBlancs(lireClient(donateur).Adresse3), "69002 LYON");
}

// "Valider" with the attestation ticked, in the main window: the attestation's
// preview comes in front of the donation window and takes the keyboard, the
// first time it opens and when it is open already behind the window, and also
// when the offer of a payment was answered first (the box gives the keyboard
// back to the donation window as it closes).
TEST_F(FenetresDons, LAttestationDemandeeALaValidationSOuvreDevantLaFenetre)
{
    enregistrerFenetresRecusFiscaux();
    auto principale = MontrerFenetrePrincipale(ctx(), QSize(1280, 1024));
    QMdiArea* zone = principale->zoneDocuments();

    struct Cas {
        const char* code;
        const char* libelle;   // the kind: paid at once, or deferred (the offer of a payment)
    };
    for (const Cas& c : {Cas{"PREM", "Don manuel"}, Cas{"SECD", "Don manuel"}, Cas{"TROIS", "Cotisation"}}) {
        SCOPED_TRACE(c.code);
        auto* w = qobject_cast<GestionDons*>(principale->amenerAuPremierPlan(QStringLiteral("GestionDons")));
        ASSERT_NE(w, nullptr);
        QApplication::processEvents();
        ASSERT_EQ(zone->activeSubWindow(), w->parentWidget());
        w->Cmd_Ajouter->click();
        ASSERT_TRUE(w->enSaisie());
        taper(w->CodeClient->lineEdit(), c.code);
        taper(w->NomClient, c.code);
        w->DateDon->setText("15/03/05");
        w->Libelle->setCurrentIndex(w->Libelle->findText(c.libelle));
        emit w->Libelle->activated(w->Libelle->currentIndex());
        w->LeMontant->clear();
        taper(w->LeMontant, "40");
        w->ImprimerAttestation->setChecked(true);
        // A deferred fee: the offer of a payment comes first, answered "Non".
        const bool differe = std::string(c.libelle) == "Cotisation";
        bool offre = false;
        if (differe)
            quandModale([&](QWidget* m) {
                auto* boite = qobject_cast<QMessageBox*>(m);
                offre = boite && boite->button(QMessageBox::No);
                if (offre) boite->button(QMessageBox::No)->click();
                else if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
                return true;
            });
        w->Valider->click();
        for (int i = 0; i < 5; ++i) QTest::qWait(20);
        // The window system gives the main window back its activation once
        // the box has gone (the offscreen platform leaves that to us).
        principale->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(principale.get()));
        QApplication::processEvents();
        ASSERT_FALSE(w->enSaisie());
        EXPECT_EQ(offre, differe);

        PrintPreviewMDI* apercu = PrintPreviewMDI::InstanceExistante();
        ASSERT_NE(apercu, nullptr);
        auto* cadre = qobject_cast<QMdiSubWindow*>(apercu->parentWidget());
        ASSERT_NE(cadre, nullptr);
        EXPECT_EQ(zone->activeSubWindow(), cadre);
        EXPECT_EQ(zone->subWindowList(QMdiArea::StackingOrder).last(), cadre) << "l'aperçu reste derrière";
        EXPECT_TRUE(QApplication::focusWidget() && apercu->isAncestorOf(QApplication::focusWidget()));
        if (std::string(c.code) == "PREM") capturer(*principale, "GestionDons-attestation-devant");
    }
    principale.reset();
}

// The attestation's preview closed with Escape or with its frame's close
// button: the donation window comes back in front with the keyboard in one of
// its controls, so that the next key typed reaches it ("+" starts the next
// donation) without a click first.
TEST_F(FenetresDons, LaFermetureDeLAttestationRendLeClavierALaFenetreDesDons)
{
    enregistrerFenetresRecusFiscaux();
    auto principale = MontrerFenetrePrincipale(ctx(), QSize(1280, 1024));
    QMdiArea* zone = principale->zoneDocuments();
    auto* w = qobject_cast<GestionDons*>(principale->amenerAuPremierPlan(QStringLiteral("GestionDons")));
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();

    for (const bool parEchap : {true, false}) {
        SCOPED_TRACE(parEchap ? "Echap" : "bouton de fermeture");
        w->Cmd_Ajouter->click();
        ASSERT_TRUE(w->enSaisie());
        taper(w->CodeClient->lineEdit(), parEchap ? "ECHAP" : "BOUTON");
        taper(w->NomClient, "DURAND");
        w->DateDon->setText("15/03/05");
        w->Libelle->setCurrentIndex(w->Libelle->findText("Don manuel"));
        emit w->Libelle->activated(w->Libelle->currentIndex());
        w->LeMontant->clear();
        taper(w->LeMontant, "40");
        w->ImprimerAttestation->setChecked(true);
        w->Valider->setFocus();
        QTest::keyClick(w->Valider, Qt::Key_Space);   // "Valider" pressed from the keyboard
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        ASSERT_FALSE(w->enSaisie());
        PrintPreviewMDI* apercu = PrintPreviewMDI::InstanceExistante();
        ASSERT_NE(apercu, nullptr);
        auto* cadreApercu = qobject_cast<QMdiSubWindow*>(apercu->parentWidget());
        ASSERT_NE(cadreApercu, nullptr);
        ASSERT_EQ(zone->activeSubWindow(), cadreApercu);
        ASSERT_TRUE(QApplication::focusWidget() && apercu->isAncestorOf(QApplication::focusWidget()));

        QPointer<QMdiSubWindow> parti(cadreApercu);
        if (parEchap) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else cadreApercu->close();   // what its close button does
        // Escape presses the hidden "Annuler" button as a shortcut does: the
        // click comes after the button's pressed look.
        for (int i = 0; i < 50 && parti; ++i) {
            QTest::qWait(10);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QApplication::processEvents();
        ASSERT_EQ(PrintPreviewMDI::InstanceExistante(), nullptr);
        EXPECT_EQ(zone->activeSubWindow(), w->parentWidget());
        QWidget* clavier = QApplication::focusWidget();
        ASSERT_TRUE(clavier && w->isAncestorOf(clavier))
            << "le clavier est dans " << (clavier ? clavier->metaObject()->className() : "rien");
        EXPECT_TRUE(clavier->isEnabled() && clavier->isVisible());
        QTest::keyClick(clavier, '+');
        EXPECT_TRUE(w->enSaisie()) << "« + » n'a pas commencé le don suivant";
        w->Abandonner->click();
        ASSERT_FALSE(w->enSaisie());
    }
    principale.reset();
}

TEST_F(FenetresDons, LaListeDesNonSoldesImprimeLaRelanceDUneCotisationEnRetard)
{
    // A fee due long ago and one just paid in part.
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_DonsCotisations));
    Enr_DonCotisation d;
    d.CodeClient = "RET";
    d.Civilite = "M.";
    d.Nom = "RETARD";
    d.Adresse1 = "1 rue des Lilas";
    d.Adresse3 = "69000 LYON";
    d.TypeClient = "MEMBRE ABC";
    d.Libelle = "Cotisation 2005";
    d.Montant = 50.0;
    d.Echeance = 38000.0;
    ASSERT_FALSE(ctx().fichier(Fic_DonsCotisations).ecrire(1, d));
    d.CodeClient = "AJO";
    d.Nom = "AJOUR";
    d.Regle = 50.0;
    ASSERT_FALSE(ctx().fichier(Fic_DonsCotisations).ecrire(2, d));
    FermerFichier(ctx(), Fic_DonsCotisations);

    CotisationsNonSoldees w(ctx());
    w.resize(1000, 600);
    w.show();
    QApplication::processEvents();
    w.construireListe();
    ASSERT_EQ(w.ListeCotisations->NombreLignes(), 1);
    EXPECT_EQ(w.ListeCotisations->Texte(3, 1), "RET");
    EXPECT_TRUE(w.TotalDus->text().startsWith("Solde global cotisations et dons : "));
    capturer(w, "CotisationsNonSoldees");

    w.ListeCotisations->DefinirSelection(1, true);
    w.ImprimerRelances->click();
    EXPECT_EQ(w.ImprimerRelances->text(), "Voir cotisations non soldées");
    const QString pdf = CheminCapture(QStringLiteral("tarvo-relance-cotisation.pdf"));
    ASSERT_TRUE(w.document().EcrirePdf(pdf));
    capturer(w, "CotisationsNonSoldees-apercu");
    QProcess p;
    p.start("pdftotext", {"-bbox", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString texte = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texte.contains(">RETARD<"));
    EXPECT_TRUE(texte.contains(">Cotisation<"));
    EXPECT_TRUE(texte.contains(">Cher(e)<"));
    EXPECT_TRUE(texte.contains(">50,00<"));
    w.ImprimerRelances->click();
    EXPECT_TRUE(w.ListeCotisations->isVisible());

    // A text that cannot be read is said, naming it, and no letter is laid
    // out without it.
    const std::string relance = CheminTexteRelanceCotisations(ctx()).filename().string();
    EXPECT_TRUE(UnSeulAvisNommant(BoitesSousPanneLecture(relance, [&] { w.ImprimerRelances->click(); }), relance));
    EXPECT_TRUE(w.ListeCotisations->isVisible());
}

// The donation window never takes a value that it could not read or write:
// the attestation choice that the settings file refuses is put back as the
// file holds it, and no donation is numbered from a count of the donations'
// file that could not be taken again.
TEST_F(FenetresDons, UnFichierRefuseNeLaisseNiChoixNiNumeroQuIlNeTientPas)
{
    GestionDons w(ctx());
    w.show();
    QApplication::processEvents();
    const std::string dons = CheminFichier(ctx(), Fic_DonsCotisations).filename().string();
    {
        FermeBoites boites;
        {
            const PanneLecture panne(EchouerSur(AppelLecture::Ouverture, dons, EIO, 1, true, true));
            w.Cmd_Ajouter->click();
            EXPECT_GT(panne.echecs(), 0);
        }
        EXPECT_FALSE(boites.textes.isEmpty());
        EXPECT_FALSE(w.enSaisie());
    }
    w.Cmd_Ajouter->click();
    ASSERT_TRUE(w.enSaisie());
    ASSERT_TRUE(w.ImprimerAttestation->isEnabled());
    const bool avant = w.ImprimerAttestation->isChecked();
    const std::string reglages = CheminFichier(ctx(), Fic_ConfigAssociation).filename().string();
    FermeBoites boites;
    {
        const PanneLecture panne(EchouerSur(AppelLecture::Ecriture, reglages, EIO, 1, true, true));
        w.ImprimerAttestation->click();
        EXPECT_GT(panne.echecs(), 0);
    }
    EXPECT_EQ(boites.textes.size(), 1) << boites.textes.join(" | ").toStdString();
    EXPECT_EQ(w.ImprimerAttestation->isChecked(), avant);
    EXPECT_EQ(ctx().ConfigAssociationCourante.ImprimerAttestation == "O", avant);
    w.Abandonner->click();
    ASSERT_EQ(ctx().SaisieEnCours, 0);

    // Nor is a payment numbered from a count of its file not taken again.
    GestionVersementsCotisations v(ctx());
    v.show();
    QApplication::processEvents();
    const std::string versements = CheminFichier(ctx(), Fic_Versements).filename().string();
    {
        const PanneLecture panne(EchouerSur(AppelLecture::Ouverture, versements, EIO, 1, true, true));
        v.Ajouter->click();
        EXPECT_GT(panne.echecs(), 0);
    }
    EXPECT_EQ(ctx().SaisieEnCours, 0);
    EXPECT_TRUE(v.NumeroRecouvrement->text().isEmpty()) << v.NumeroRecouvrement->text().toStdString();
}

// A fee whose member's account cannot be read as it is loaded for a payment
// is said and not taken up, whatever focus comes back after the box: Valider
// stays disabled, never saving a payment without that account. The number
// left again reads it, and the payment can be taken.
TEST_F(FenetresDons, UneCotisationChargeeSansSonCompteNEstPasPrise)
{
    SaisieDon s;
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_DonsCotisations));
    FermerFichier(ctx(), Fic_DonsCotisations);
    s.numero = static_cast<int16_t>(ctx().NombreCotisations + 1);
    s.don.CodeClient = "LER";
    s.don.Nom = "LEROY";
    s.don.Date = "10/02/05";
    s.don.Libelle = "Cotisation";
    s.don.Montant = 40.0;
    s.don.Comptes = {m_cotisations, m_membres};
    s.don.Secteurs = {1, 1};
    s.don.Journal = exemple::kOD;
    s.don.ReglementImmediat = "N";
    DonEnregistre fait;
    ASSERT_FALSE(EnregistrerDon(ctx(), s, fait));

    GestionVersementsCotisations v(ctx());
    v.show();
    v.activateWindow();
    QApplication::processEvents();
    v.Ajouter->click();
    ASSERT_TRUE(v.NumeroCotisation->isEnabled());
    v.NumeroCotisation->setText(QString::number(s.numero));
    const std::string plan = CheminFichier(ctx(), Fic_ComptesGeneraux).filename().string();
    // Loaded as the date box is entered, the focus coming back to it after the box.
    EXPECT_TRUE(UnSeulAvisNommant(
        BoitesSousPanneLecture(plan, [&] { QTest::mouseClick(v.DateRecouvrement, Qt::LeftButton); }), plan));
    QApplication::processEvents();
    EXPECT_FALSE(v.Valider->isEnabled());
    // The number left again, as a user goes on: the fee is read again.
    v.NumeroCotisation->setFocus();
    QTest::mouseClick(v.DateRecouvrement, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(v.Valider->isEnabled());
    EXPECT_FALSE(v.LeCompteG[0]->text().isEmpty());
    v.Abandonner->click();
}

// The letters' text is read before the preview is shown: one that cannot be
// read is said, naming it, the list kept in view, and no letter is laid out
// without it; once it reads, the letter carries it.
TEST_F(FenetresDons, UneRelanceNEstPasImprimeeSansSonTexte)
{
    Enr_DonCotisation d;
    d.CodeClient = "RET";
    d.Nom = "RETARD";
    d.Libelle = "Cotisation 2005";
    d.Montant = 50.0;
    d.Echeance = 38000.0;
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_DonsCotisations));
    ASSERT_FALSE(ctx().fichier(Fic_DonsCotisations).ecrire(1, d));
    FermerFichier(ctx(), Fic_DonsCotisations);
    CotisationsNonSoldees w(ctx());
    w.resize(1000, 600);
    w.show();
    QApplication::processEvents();
    w.construireListe();
    ASSERT_EQ(w.ListeCotisations->NombreLignes(), 1);
    w.ListeCotisations->DefinirSelection(1, true);
    const std::string texte = CheminTexteRelanceCotisations(ctx()).filename().string();
    EXPECT_TRUE(UnSeulAvisNommant(BoitesSousPanneLecture(texte, [&] { w.ImprimerRelances->click(); }), texte));
    EXPECT_TRUE(w.ListeCotisations->isVisible());
    EXPECT_FALSE(w.VSPrinter1->isVisible());
    EXPECT_EQ(w.document().NombrePages(), 0);

    w.ImprimerRelances->click();
    ASSERT_TRUE(w.VSPrinter1->isVisible());
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(QStringLiteral("relance.pdf"));
    ASSERT_TRUE(w.document().EcrirePdf(pdf));
    const std::vector<PagePdf> pages = lirePdf(pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].trouver(QStringLiteral("RETARD")));
    EXPECT_TRUE(pages[0].trouver(QStringLiteral("Cher(e)")));
}
