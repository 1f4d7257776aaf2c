// Window tests of the purchases: the settings window that must be validated
// once before anything else, an invoice keyed in the quick entry, its
// payment in the supplier payments window opened for that supplier, and the
// menu entries and side-bar rows that reach them.
#include "support/dossier_exemple.h"
#include "support/captures.h"
#include "support/panne_lecture.h"

#include "common/cp1252.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/lecture_annee.h"
#include "platform/fenetres.h"
#include "platform/frm_message.h"
#include "platform/grille.h"
#include "shell/ui/barre_laterale.h"
#include "shell/ui/les_menus.h"
#include "storage/contexte.h"
#include "storage/registre.h"
#include "tools/achats.h"
#include "tools/ui/configuration_achats.h"
#include "tools/ui/fenetres_achats.h"
#include "tools/ui/frm_achats.h"
#include "tools/ui/gestion_paiements_achats.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace exemple;

namespace {

void capturer(QWidget& w, const char* nom)
{
    w.grab().save(DossierCaptures() + QLatin1Char('/') + QString::fromLatin1(nom) + QStringLiteral(".png"));
}

// Closes the program's message boxes as they open, keeping their texts, and
// hands any other modal window to `autre`.
class Boites {
public:
    explicit Boites(std::function<void(QWidget*)> autre = {}) : m_autre(std::move(autre))
    {
        QObject::connect(&m_minuterie, &QTimer::timeout, [this] {
            QWidget* modale = QApplication::activeModalWidget();
            if (auto* m = qobject_cast<FrmMessage*>(modale)) {
                textes << m->message();
                m->done(0);
            } else if (auto* b = qobject_cast<QMessageBox*>(modale)) {
                textes << b->text();
                b->done(QMessageBox::No);
            } else if (modale && m_autre) {
                m_autre(modale);
            }
        });
        m_minuterie.start(10);
    }
    QStringList textes;

private:
    std::function<void(QWidget*)> m_autre;
    QTimer m_minuterie;
};

void attendre(int ms = 300) { QTest::qWait(ms); }

} // namespace

class FenetresAchats : public DossierExemple {
protected:
    void SetUp() override
    {
        DossierExemple::SetUp();
        std::ofstream(m_programme / "Messages.HP2", std::ios::binary | std::ios::app)
            << "111=401\r\n" << utf8VersCp1252("112=Le compte fournisseurs doit être de la racine 401.\r\n")
            << utf8VersCp1252("38=Montants TTC : la TVA est sur la quatrième ligne.\r\n")
            << utf8VersCp1252("123=La facture n'est pas réglée. Enregistrer son paiement ?\r\n");
        Enr_CompteGeneral tva;
        tva.Numero = 44566000;
        tva.Libelle = "TVA déductible";
        bool ajoute = false;
        ASSERT_FALSE(AjouterCompteG(ctx(), tva, ajoute));
        ctx().DateDuJour = "30/03/05";
        ctx().SecteurCourant = 1;
    }
    // The settings validated as proposed, VAT recovered.
    void configurer()
    {
        Enr_ConfigAchats c;
        ASSERT_FALSE(LireConfigurationAchats(ctx(), c));
        SaisieConfigurationAchats s = SaisieDeConfigurationAchats(ctx(), c);
        s.assujettiTVA = true;
        ASSERT_FALSE(VerifierSaisieConfigurationAchats(ctx(), s, c));
        ASSERT_FALSE(EcrireConfigurationAchats(ctx(), c));
    }
    Enr_ConfigAchats config()
    {
        Enr_ConfigAchats c;
        EXPECT_FALSE(LireConfigurationAchats(ctx(), c));
        return c;
    }
    // An unpaid invoice of `montant` on 606 (and its VAT) from a supplier
    // made by it.
    void acheter(const std::string& code, const std::string& nom, const std::string& piece, const std::string& montant,
                 const std::string& tva)
    {
        SaisieAchat s;
        s.code = code;
        s.nom = nom;
        s.date = "15/03/05";
        s.piece = piece;
        s.lignes[0] = {"", "606", "PR", "Papier", montant};
        s.lignes[3] = {"", "44566", "PR", "TVA", tva};
        AchatEnregistre fait;
        ASSERT_FALSE(EnregistrerAchat(ctx(), config(), s, fait));
    }
    // A rule that leaves whole the lookup of a supplier's code (its reads of
    // the suppliers file) and refuses every read of that file after it: the
    // read of the supplier's record.
    RegleLecture refuserFicheApresRecherche(const std::string& code)
    {
        const std::string nom = CheminFichier(ctx(), Fic_Fournisseurs).filename().string();
        int16_t n = 0;
        int lectures = 0;
        for (const AppelDisque& a : AppelsDisque([&] { (void)NumeroFournisseur(ctx(), code, n); }))
            if (a.appel == AppelLecture::Lecture && a.chemin.filename() == nom) ++lectures;
        return EchouerSur(AppelLecture::Lecture, nom, EIO, lectures + 1, true);
    }
};

TEST_F(FenetresAchats, SettingsCannotBeLeftBeforeAFirstValidation)
{
    Boites boites;
    qsizetype vus = 0;
    {
        ConfigurationAchats d(ctx());
        d.show();
        attendre();
        const qsizetype n0 = boites.textes.size();   // message 136 when the catalogue has it
        EXPECT_FALSE(d.Abandonner->isEnabled());
        EXPECT_EQ(d.Compte[0]->text(), "401");
        EXPECT_EQ(d.Compte[1]->text(), "44566");
        EXPECT_EQ(d.LeJournal[0]->text(), "HA");
        EXPECT_EQ(d.LibelleReglt[3]->text(), "Carte Bleue");
        capturer(d, "configuration_achats");
        d.close();
        QTest::keyClick(d.Compte[0], Qt::Key_Escape);
        attendre();
        EXPECT_TRUE(d.isVisible());

        // A supplier account outside the supplier root is refused though it exists.
        d.Compte[0]->setText("411");
        d.Valider->click();
        attendre();
        ASSERT_EQ(boites.textes.size(), n0 + 1);
        EXPECT_TRUE(boites.textes.last().contains("racine 401"));
        EXPECT_EQ(config().Configure, "N");
        d.Compte[0]->setText("401");
        d.LeJournal[3]->setText("ZZ");
        d.Valider->click();
        attendre();
        EXPECT_EQ(boites.textes.size(), n0 + 2);   // unknown journal
        EXPECT_EQ(d.focusWidget(), d.LeJournal[3]);
        d.LeJournal[3]->setText("BQ");
        d.Check_TVA->setChecked(true);
        d.Valider->click();
        attendre();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_FALSE(d.isVisible());
        vus = boites.textes.size();
    }
    EXPECT_EQ(config().Configure, "O");
    EXPECT_EQ(config().AssujettiTVA, "O");
    ConfigurationAchats encore(ctx());
    encore.show();
    attendre();
    EXPECT_TRUE(encore.Abandonner->isEnabled());
    EXPECT_EQ(boites.textes.size(), vus);
}

// Settings that could not be read are not settings never validated: the
// window validates nothing over them and lets the user leave by every way,
// and the menu's procedure does not show it. The file keeps its bytes.
TEST_F(FenetresAchats, SettingsNotReadAreNeverValidatedOver)
{
    configurer();
    enregistrerFenetresAchats();
    const std::filesystem::path fichier = CheminFichier(ctx(), Fic_ConfigAchats);
    const auto octets = [&] {
        std::ifstream f(fichier, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    const std::string avant = octets();
    bool montree = false;
    Boites boites([&](QWidget* m) {
        montree = true;
        if (auto* d = qobject_cast<QDialog*>(m)) d->done(QDialog::Rejected);
    });
    {
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, fichier.filename().string(), EIO, 1, true));
        enum class Sortie { Abandonner, Echap, CaseFermeture };
        for (const Sortie sortie : {Sortie::Abandonner, Sortie::Echap, Sortie::CaseFermeture}) {
            SCOPED_TRACE(int(sortie));
            const qsizetype vus = boites.textes.size();
            ConfigurationAchats d(ctx());
            ASSERT_EQ(boites.textes.size(), vus + 1);   // the failure, the file named
            EXPECT_TRUE(boites.textes.last().contains(QString::fromStdString(fichier.filename().string())))
                << boites.textes.last().toStdString();
            EXPECT_FALSE(d.lue());
            d.show();
            attendre();
            EXPECT_EQ(boites.textes.size(), vus + 1);   // not "to be validated once"
            EXPECT_FALSE(d.Valider->isEnabled());
            d.Valider->click();
            ASSERT_TRUE(d.Abandonner->isEnabled());
            switch (sortie) {
            case Sortie::Abandonner: d.Abandonner->click(); break;
            case Sortie::Echap: QTest::keyClick(d.Compte[0], Qt::Key_Escape); break;
            case Sortie::CaseFermeture: d.close(); break;
            }
            attendre(50);
            EXPECT_FALSE(d.isVisible());
        }
        const ProcedureFenetre* menu = ProcedureDe(QStringLiteral("ConfigurationAchats"));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ((*menu)(ctx(), nullptr, {}), QDialog::Rejected);
        EXPECT_FALSE(montree);
        EXPECT_GT(panne.echecs(), 0);
    }
    EXPECT_EQ(octets(), avant);
}

TEST_F(FenetresAchats, InvoiceKeyedIsPostedThenPaidForItsSupplier)
{
    configurer();
    Boites boites;
    Frm_Achats f(ctx());
    f.resize(f.sizeHint());
    f.show();
    attendre();
    EXPECT_EQ(f.Piece->text(), "HA1");
    EXPECT_EQ(f.LeCompteG[3]->text(), "44566");
    EXPECT_FALSE(f.Lbl_InfoTVA->text().isEmpty());
    EXPECT_EQ(f.LaDate->text(), "30/03/05");
    f.CodeFournisseur->setEditText("MARTIN");
    f.NomFournisseur->setText("PAPETERIE MARTIN");
    f.Libelle->setText("Fournitures de bureau");
    f.LeCompteG[0]->setText("606");
    f.LibelleLigne[0]->setText("Papier");
    f.Debit[0]->setText("100,00");
    // An amount box: a typed point is the comma, and leaving writes the cents.
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.Debit[3]->setFocus();
    f.Debit[3]->selectAll();
    QTest::keyClicks(f.Debit[3], "19.6");
    f.Debit[0]->setFocus();
    EXPECT_EQ(f.Debit[3]->text(), "19,60");
    f.Debit[1]->setText("abc");   // not a number: back to zero
    EXPECT_EQ(f.Lbl_MontantTTCFacture->text(), "119,60");
    EXPECT_EQ(f.Debit[1]->text(), "0,00");
    capturer(f, "frm_achats");
    f.Valider->click();
    attendre();
    ASSERT_EQ(boites.textes.size(), 1);   // the payment question, answered No
    ASSERT_EQ(ctx().NombreEcritures, 1) << boites.textes.join(" | ").toStdString();
    LectureAnnee a;
    ASSERT_FALSE(a.lire(ctx()));
    const Enr_Ecriture e = a.ecriture(1);
    ASSERT_EQ(e.DerniereLigne - e.PremiereLigne, 2);
    EXPECT_DOUBLE_EQ(a.ligne(e.PremiereLigne).Debit, 100.0);
    EXPECT_DOUBLE_EQ(a.ligne(e.PremiereLigne + 1).Debit, 19.6);
    EXPECT_EQ(a.ligne(e.DerniereLigne).CompteG, kFournisseurs);
    EXPECT_DOUBLE_EQ(a.ligne(e.DerniereLigne).Credit, 119.6);
    // Ready for the next invoice, the supplier remembered.
    EXPECT_EQ(f.Piece->text(), "HA2");
    EXPECT_TRUE(f.CodeFournisseur->currentText().isEmpty());
    EXPECT_EQ(f.CodeFournisseur->count(), 1);
    f.CodeFournisseur->setEditText("MARTIN");
    EXPECT_EQ(f.NomFournisseur->text(), "PAPETERIE MARTIN");
    EXPECT_EQ(f.LeCompteG[0]->text(), "606");
    EXPECT_EQ(f.LibelleLigne[0]->text(), "Papier");
    EXPECT_TRUE(f.Check_SupprimerFournisseur->isEnabled());
    // A generated piece is refused and nothing is posted.
    f.Piece->setText("F1");
    f.Debit[0]->setText("10,00");
    f.Valider->click();
    attendre();
    EXPECT_EQ(boites.textes.size(), 2);
    EXPECT_EQ(ctx().NombreEcritures, 1);
    EXPECT_EQ(f.focusWidget(), f.Piece);

}

// A purchase that the disk refuses (the suppliers file full) is said failed
// with nothing posted, and the window keeps what was typed; validated again
// once the disk takes it, it is posted once and nothing speaks of a failure.
TEST_F(FenetresAchats, APurchaseRefusedByTheDiskKeepsItsInputAndIsPostedOnceAfter)
{
    configurer();
    Boites boites;
    Frm_Achats f(ctx());
    f.show();
    attendre();
    f.CodeFournisseur->setEditText("MARTIN");
    f.NomFournisseur->setText("PAPETERIE MARTIN");
    f.Libelle->setText("Fournitures");
    f.LeCompteG[0]->setText("606");
    f.Debit[0]->setText("100,00");
    const std::string fournisseurs = CheminFichier(ctx(), Fic_Fournisseurs).filename().string();
    {
        const PanneLecture disquePlein(EchouerSur(AppelLecture::Ecriture, fournisseurs, ENOSPC, 1, true));
        f.Valider->click();
        attendre();
    }
    ASSERT_EQ(boites.textes.size(), 1);
    EXPECT_TRUE(boites.textes[0].contains(QString::fromStdString(fournisseurs))) << boites.textes[0].toStdString();
    EXPECT_EQ(ctx().NombreEcritures, 0);
    EXPECT_EQ(f.CodeFournisseur->currentText(), "MARTIN");
    EXPECT_EQ(f.Debit[0]->text(), "100,00");
    EXPECT_EQ(f.Piece->text(), "HA1");
    f.Valider->click();
    attendre();
    ASSERT_EQ(boites.textes.size(), 2);   // the payment question alone
    EXPECT_FALSE(boites.textes[1].contains(QString::fromStdString(fournisseurs)));
    EXPECT_EQ(ctx().NombreEcritures, 1);
    EXPECT_EQ(f.Piece->text(), "HA2");
}

// Known failure, left for the next change: the rows loaded for the supplier
// are not found selected, so the total and the piece stay empty.
TEST_F(FenetresAchats, PaymentWindowOpenedForItsSupplier)
{
    configurer();
    Boites boites;
    acheter("MARTIN", "PAPETERIE MARTIN", "HA1", "100,00", "19,60");
    LectureAnnee a;
    ASSERT_FALSE(a.lire(ctx()));
    const Enr_Ecriture e = a.ecriture(1);
    // The payment window opened for that supplier: its invoice listed and
    // selected, its piece proposed; validated, it closes itself.
    ctx().CommandeFeuille = "MARTIN";
    GestionPaiementsAchats p(ctx());
    p.show();
    attendre();
    EXPECT_TRUE(ctx().CommandeFeuille.empty());
    EXPECT_EQ(p.NomFournisseur->text(), "PAPETERIE MARTIN");
    ASSERT_EQ(p.TList1->NombreLignes(), 1);
    EXPECT_TRUE(p.TList1->EstSelectionnee(1));
    EXPECT_EQ(p.Lbl_MontantTotal->text(), "119,60");
    EXPECT_EQ(p.Piece->text(), "HA1");
    EXPECT_FALSE(p.FacturesExerciceAnterieur->isEnabled());   // year 1
    capturer(p, "gestion_paiements_achats");
    p.DatePaiement->setText("31/03/05");
    p.RefExterne->setText("CH1234");
    p.Valider->click();
    attendre();
    EXPECT_EQ(p.result(), QDialog::Accepted);
    ASSERT_EQ(ctx().NombreEcritures, 2);
    ASSERT_FALSE(a.lire(ctx()));
    const Enr_Ecriture r = a.ecriture(2);
    const std::string code = droiteSansBlancs(a.ligne(r.PremiereLigne).Lettrage);
    EXPECT_FALSE(code.empty());
    EXPECT_EQ(droiteSansBlancs(a.ligne(e.DerniereLigne).Lettrage), code);
    EXPECT_EQ(a.ligne(r.DerniereLigne).Reference, "CH1234  ");
}


// A supplier whose record could not be read when its code was typed is not
// written over from the boxes, which do not show it (its name would go): the
// save reads it again and shows it, and only the next one saves. Nor can it
// be deleted on a question that names another.
TEST_F(FenetresAchats, ASupplierNotReadIsNeverSavedOverFromTheBoxes)
{
    configurer();
    acheter("MARTIN", "PAPETERIE MARTIN", "HA1", "100,00", "19,60");
    Boites boites;
    Frm_Achats f(ctx());
    f.show();
    attendre();
    {
        const PanneLecture panne(refuserFicheApresRecherche("MARTIN"));
        f.CodeFournisseur->setEditText("MARTIN");
        attendre();
        EXPECT_GT(panne.echecs(), 0);
    }
    ASSERT_FALSE(boites.textes.isEmpty());   // the failure, the file named
    EXPECT_TRUE(boites.textes[0].contains("FOURNI")) << boites.textes[0].toStdString();
    EXPECT_FALSE(f.Check_SupprimerFournisseur->isEnabled());
    f.LeCompteG[0]->setText("606");
    f.Debit[0]->setText("50,00");
    f.Valider->click();
    attendre();
    EXPECT_EQ(ctx().NombreEcritures, 1);
    EXPECT_EQ(f.NomFournisseur->text(), "PAPETERIE MARTIN");
    f.Debit[0]->setText("50,00");
    f.Valider->click();
    attendre();
    EXPECT_EQ(ctx().NombreEcritures, 2);
    Enr_Fournisseur martin;
    int16_t n = 0;
    ASSERT_FALSE(NumeroFournisseur(ctx(), "MARTIN", n));
    ASSERT_FALSE(LireFournisseur(ctx(), n, martin));
    EXPECT_EQ(droiteSansBlancs(martin.Nom), "PAPETERIE MARTIN");
}

// The form made ready again (as the window opens, as a save ends with
// "règlement immédiat" checked) looks up several accounts: a chart that
// cannot be read is said once, naming it, the VAT line shows no account, and
// the form is not ready: the window is not shown, or closes after its save.
TEST_F(FenetresAchats, AChartNotReadAsTheFormIsClearedIsSaidOnce)
{
    configurer();
    const std::string plan = CheminFichier(ctx(), Fic_ComptesGeneraux).filename().string();
    struct Cas {
        const char* moment;
        bool reglementImmediat;
    };
    for (const Cas c : {Cas{"ouverture", false}, Cas{"après un règlement immédiat", true}}) {
        SCOPED_TRACE(c.moment);
        std::unique_ptr<Frm_Achats> f;
        if (c.reglementImmediat) {
            f = std::make_unique<Frm_Achats>(ctx());
            f->show();
            attendre();
            f->Check_ReglementImmediat->setChecked(true);
        }
        Boites boites;
        bool pret = true;
        {
            const PanneLecture panne(EchouerSur(AppelLecture::Lecture, plan, EIO, 1, true));
            if (f) {
                pret = f->ViderSaisieAchat();   // what a save ends with
            } else {
                f = std::make_unique<Frm_Achats>(ctx());
                pret = f->pret();
            }
            attendre();
        }
        EXPECT_FALSE(pret);
        ASSERT_EQ(boites.textes.size(), 1) << boites.textes.join(" | ").toStdString();
        EXPECT_TRUE(boites.textes[0].contains(QString::fromStdString(plan))) << boites.textes[0].toStdString();
        EXPECT_FALSE(f->Check_ReglementImmediat->isChecked());
        EXPECT_TRUE(f->LeCompteG[3]->text().isEmpty());
        EXPECT_TRUE(f->InfoComptable->text().isEmpty());
    }
}

// The supplier chosen next could not be read: the lines of the one listed
// before are not left to be paid under it, and the save reads it again.
TEST_F(FenetresAchats, APaymentNeverPaysTheLinesOfAnotherSupplier)
{
    configurer();
    acheter("MARTIN", "PAPETERIE MARTIN", "HA1", "100,00", "19,60");
    acheter("DUPONT", "DUPONT SA", "HA2", "10,00", "1,96");
    Boites boites;
    GestionPaiementsAchats p(ctx());
    p.show();
    attendre();
    p.CodeFournisseur->setEditText("MARTIN");
    ASSERT_EQ(p.TList1->NombreLignes(), 1);
    {
        const PanneLecture panne(refuserFicheApresRecherche("DUPONT"));
        p.CodeFournisseur->setEditText("DUPONT");
        attendre();
        EXPECT_GT(panne.echecs(), 0);
    }
    EXPECT_EQ(p.TList1->NombreLignes(), 0);
    EXPECT_TRUE(p.NomFournisseur->text().isEmpty());
    p.DatePaiement->setText("31/03/05");
    p.Valider->click();
    attendre();
    EXPECT_EQ(ctx().NombreEcritures, 2);
    EXPECT_EQ(p.NomFournisseur->text(), "DUPONT SA");
    ASSERT_EQ(p.TList1->NombreLignes(), 1);
    EXPECT_EQ(p.Lbl_MontantTotal->text(), "11,96");
}

// A suppliers file that cannot be read (a folder in its place: read as root
// in CI, permission bits would not stop it) is named, and neither purchase
// window is shown with empty lists that a save would build on.
TEST_F(FenetresAchats, AnUnreadableSuppliersFileIsNamedAndNoWindowShows)
{
    configurer();
    const std::filesystem::path fournisseurs = CheminFichier(ctx(), Fic_Fournisseurs);
    std::filesystem::remove(fournisseurs);
    std::filesystem::create_directory(fournisseurs);
    const QString nom = QString::fromStdString(fournisseurs.filename().string());
    {
        Boites boites;
        Frm_Achats saisie(ctx());
        EXPECT_FALSE(saisie.pret());
        ASSERT_EQ(boites.textes.size(), 1);
        EXPECT_TRUE(boites.textes[0].contains(nom)) << boites.textes[0].toStdString();
    }
    {
        Boites boites;
        GestionPaiementsAchats paiements(ctx());
        EXPECT_FALSE(paiements.pret());
        ASSERT_EQ(boites.textes.size(), 1);
        EXPECT_TRUE(boites.textes[0].contains(nom)) << boites.textes[0].toStdString();
    }
    // Through the menu: the message, and no window.
    enregistrerFenetresAchats();
    ctx().OptionsDemarrage = "NN";
    LesMenus w(ctx());
    w.show();
    Boites boites;
    w.action("Mnu_Achats_Saisie")->trigger();
    attendre();
    EXPECT_EQ(boites.textes.size(), 1);
    EXPECT_EQ(w.fenetreOuverte("Frm_Achats"), nullptr);
}

TEST_F(FenetresAchats, MenusReachTheWindowsAndAskForTheSettingsFirst)
{
    enregistrerFenetresAchats();
    ctx().OptionsDemarrage = "NN";
    LesMenus w(ctx());
    w.resize(1300, 900);
    w.show();
    w.actualiserDisponibilite();
    for (const char* nom : {"Mnu_Achats_Saisie", "Mnu_Achats_Reglements", "Mnu_Achats_Configuration"})
        EXPECT_TRUE(w.action(nom)->isEnabled()) << nom;
    BarreLaterale& barre = *w.barreLaterale();
    QStringList actives;
    for (int g = 0; g < 4; ++g) {
        barre.afficherGroupe(g);
        for (int l = 0; l < barre.ListeDesMenus()->NombreLignes(); ++l)
            if (barre.ligneActive(l)) actives << barre.codeLigne(l);
    }
    EXPECT_TRUE(actives.contains("HA"));
    EXPECT_TRUE(actives.contains("PHA"));

    // The settings window comes first, and a close does not get past it.
    QStringList vues;
    Boites boites([&](QWidget* modale) {
        auto* d = dynamic_cast<ConfigurationAchats*>(modale);
        if (!d) return;
        vues << d->objectName();
        d->close();
        if (d->isVisible()) d->Valider->click();
    });
    w.action("Mnu_Achats_Saisie")->trigger();
    attendre();
    EXPECT_EQ(vues, QStringList{"ConfigurationAchats"});
    EXPECT_EQ(config().Configure, "O");
    EXPECT_NE(w.fenetreOuverte("Frm_Achats"), nullptr);
}
