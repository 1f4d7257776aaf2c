#include "chemins_construction.h"
#include "platform/appel_noyau.h"
#include "platform/frm_message.h"
#include "platform/message_box.h"
#include "storage/attentes_exterieures.h"
#include "storage/catalogues.h"
#include "storage/contexte.h"
#include "storage/ui/avis_dossier.h"
#include "support/dossier_temporaire.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// What the next modal box showed; the box is closed as a user would.
struct BoiteVue {
    bool vue = false;
    bool frmMessage = false;
    QString titre;
    QString message;
    int icone = -1;
};

// A standard box is closed with Enter (its default button) when `entree`,
// else with no answer at all.
std::shared_ptr<BoiteVue> fermerLaProchaineBoite(bool entree = false)
{
    auto vue = std::make_shared<BoiteVue>();
    auto* minuterie = new QTimer;
    auto essais = std::make_shared<int>(0);
    QObject::connect(minuterie, &QTimer::timeout, [vue, minuterie, essais, entree] {
        QWidget* modale = QApplication::activeModalWidget();
        if (auto* boite = qobject_cast<FrmMessage*>(modale)) {
            *vue = BoiteVue{true, true, boite->titre(), boite->message(), boite->icone()};
            QTest::keyClick(boite, Qt::Key_Return);
        } else if (auto* standard = qobject_cast<QMessageBox*>(modale)) {
            *vue = BoiteVue{true, false, standard->windowTitle(), standard->text(), -1};
            if (entree) QTest::keyClick(standard, Qt::Key_Return);
            else standard->done(0);
        } else if (++*essais < 200) {
            return;
        }
        minuterie->stop();
        minuterie->deleteLater();
    });
    minuterie->start(10);
    return vue;
}

} // namespace

class BoiteMessage : public DossierTemporaire {
protected:
    void SetUp() override
    {
        DossierTemporaire::SetUp();
        installerDonnees();
    }
};

// The box of a second copy of the program, rendered for a person to look at.
TEST_F(BoiteMessage, FrmMessageMontreLeMessage87)
{
    const MessageAAfficher m = PreparerMessage(ctx(), 87);
    ASSERT_EQ(m.genre, MessageAAfficher::Genre::BoiteMessage);
    FrmMessage boite;
    boite.setTitre(QString::fromStdString(m.titre));
    boite.setMessage(QString::fromStdString(m.texte));
    boite.setIcone(m.icone);
    boite.show();
    QApplication::processEvents();

    EXPECT_EQ(boite.titre(), "Programme déjà ouvert");
    EXPECT_TRUE(boite.message().contains("TARVO GESTION est déjà ouvert"));
    EXPECT_FALSE(boite.message().contains("\r"));
    const auto* icone = boite.findChild<QLabel*>("PicIconeMessage");
    ASSERT_NE(icone, nullptr);
    EXPECT_FALSE(icone->pixmap().isNull());
    const auto* ok = boite.findChild<QPushButton*>("cmdOK");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "&Fermer");
    EXPECT_TRUE(ok->isDefault());
    // Screen readers hear the title and the text as shown, not fixed words.
    for (const char* nom : {"LblMessage", "LblTitre"}) {
        QLabel* etiquette = boite.findChild<QLabel*>(nom);
        if (!etiquette) continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(etiquette);
        ASSERT_NE(accessible, nullptr) << nom;
        EXPECT_FALSE(etiquette->text().isEmpty()) << nom;
        EXPECT_EQ(accessible->text(QAccessible::Name), etiquette->text()) << nom;
    }
    EXPECT_FALSE(boite.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    const fs::path dossier = fs::path(TARVO_BINAIRE_DIR) / "captures";
    fs::create_directories(dossier);
    const QString png = QString::fromStdString((dossier / "frm_message_87.png").string());
    ASSERT_TRUE(boite.grab().save(png));
    EXPECT_GT(fs::file_size(png.toStdString()), 1000u);
}

TEST_F(BoiteMessage, EntreeEtEchapFermentLaBoite)
{
    for (const Qt::Key touche : {Qt::Key_Return, Qt::Key_Escape}) {
        FrmMessage boite;
        boite.setMessage("Texte");
        boite.show();
        QApplication::processEvents();
        QTest::keyClick(&boite, touche);
        EXPECT_FALSE(boite.isVisible()) << touche;
    }
}

TEST_F(BoiteMessage, LesIconesEtLAbsenceDIcone)
{
    FrmMessage boite;
    const auto* icone = boite.findChild<QLabel*>("PicIconeMessage");
    for (const int code : {16, 48, 64}) {
        boite.setIcone(code);
        EXPECT_FALSE(icone->pixmap().isNull()) << code;
    }
    for (const int code : {0, 32, 17}) {
        boite.setIcone(code);
        EXPECT_TRUE(icone->pixmap().isNull()) << code;
    }
}

TEST_F(BoiteMessage, AfficherMessageMontreLeBlocDuCatalogue)
{
    auto vue = fermerLaProchaineBoite();
    AfficherMessage(nullptr, ctx(), 118);
    ASSERT_TRUE(vue->vue);
    EXPECT_TRUE(vue->frmMessage);
    EXPECT_EQ(vue->titre, "Saisie en cours");
    EXPECT_EQ(vue->icone, 16);

    vue = fermerLaProchaineBoite();
    AfficherMessage(nullptr, ctx(), 0);
    ASSERT_TRUE(vue->vue);
    EXPECT_FALSE(vue->frmMessage);
    EXPECT_EQ(vue->message, "Aucune aide disponible à ce niveau");
}

TEST_F(BoiteMessage, UnTexteVideNeMontreRien)
{
    // No timer: a box would wait for ever.
    AfficherBoiteMessage(nullptr, "", 16, "Titre");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A number that the catalogue lacks, or that no catalogue holds, still shows:
// a message that says nothing would hide a refusal.
TEST_F(BoiteMessage, UnNumeroAbsentSeMontreParSonNumero)
{
    for (const int numero : {7, 300}) {
        auto vue = fermerLaProchaineBoite();
        AfficherMessage(nullptr, ctx(), numero);
        ASSERT_TRUE(vue->vue) << numero;
        EXPECT_TRUE(vue->frmMessage);
        EXPECT_EQ(vue->icone, 16);
        EXPECT_TRUE(vue->message.contains(QStringLiteral("n° %1 ").arg(numero))) << vue->message.toStdString();
    }
}

TEST_F(BoiteMessage, AppelerNoyauMontreLEchecEtLExceptionInattendue)
{
    EXPECT_TRUE(appelerNoyau(nullptr, ctx(), [] { return Resultat{}; }));

    auto vue = fermerLaProchaineBoite();
    EXPECT_FALSE(appelerNoyau(nullptr, ctx(), [] {
        return Resultat{Erreur{kMsgErreurFichier, {"ECR6-1.ABC", "disque plein"}, "écriture"}};
    }));
    ASSERT_TRUE(vue->vue);
    EXPECT_TRUE(vue->message.contains("ECR6-1.ABC"));
    EXPECT_TRUE(vue->message.contains("disque plein"));

    vue = fermerLaProchaineBoite();
    EXPECT_FALSE(appelerNoyau(nullptr, ctx(), []() -> Resultat { throw std::runtime_error("imprévu"); }));
    ASSERT_TRUE(vue->vue);
    EXPECT_EQ(vue->titre, "Erreur interne");
}

// A failure whose number an older catalogue lacks is still seen, with its
// number and its words, for "Messages.HP1" as for "Messages.HP2".
TEST_F(BoiteMessage, UneErreurSansTexteResteVisible)
{
    const std::pair<Erreur, QString> cas[] = {{Erreur{199, {"mot"}, {}}, "n° 199 "},
                                              {ErreurHP2(999, {"S-TVBG1.FEN", "fichier absent"}), "n° 999 "}};
    for (const auto& [erreur, numero] : cas) {
        auto vue = fermerLaProchaineBoite();
        AfficherErreur(nullptr, ctx(), erreur);
        ASSERT_TRUE(vue->vue) << erreur.message;
        EXPECT_EQ(vue->icone, 16);
        EXPECT_TRUE(vue->message.contains(numero)) << vue->message.toStdString();
        for (const std::string& mot : erreur.mots) EXPECT_TRUE(vue->message.contains(QString::fromStdString(mot)));
    }
}

TEST_F(BoiteMessage, UnCatalogueHP2AbsentMontreLeMessage129)
{
    fs::remove(m_programme / "Messages.HP2");
    InstallerAfficheurMessages(nullptr, ctx());
    auto vue = fermerLaProchaineBoite();
    EXPECT_TRUE(TexteMessageQ(ctx(), 55).startsWith(QStringLiteral("Message n° 55 ")));
    ASSERT_TRUE(vue->vue);
    EXPECT_TRUE(vue->message.contains("Messages.HP2"));
}

TEST_F(BoiteMessage, LaQuestionOuiNonGardeSonBoutonParDefaut)
{
    for (const bool ouiParDefaut : {true, false}) {
        auto vue = fermerLaProchaineBoite();   // closes with done(0): neither Yes nor No
        EXPECT_FALSE(DemanderOuiNon(nullptr, ctx(), TexteMessageQ(ctx(), 120, "401 - Fournisseurs"),
                                    QMessageBox::Question, ouiParDefaut));
        ASSERT_TRUE(vue->vue);
        EXPECT_EQ(vue->titre, "TARVO GESTION");
        EXPECT_EQ(vue->message, "Supprimer le compte 401 - Fournisseurs ?");
    }
    // Enter answers with the default button.
    for (const bool ouiParDefaut : {true, false}) {
        auto vue = fermerLaProchaineBoite(true);
        EXPECT_EQ(DemanderOuiNon(nullptr, ctx(), "Question ?", QMessageBox::Question, ouiParDefaut), ouiParDefaut);
        EXPECT_TRUE(vue->vue);
    }
}

namespace {

// Runs `action` once a modal box shows, from a timer of the box's own event
// loop, as a window's button or a procedure would; then, a few turns later,
// closes that box when it is still there. Never touches another box.
void pendantLaBoite(std::function<void()> action)
{
    auto* minuterie = new QTimer;
    struct Etat {
        QPointer<QWidget> boite;
        int tours = -1;
    };
    auto etat = std::make_shared<Etat>();
    QObject::connect(minuterie, &QTimer::timeout, [minuterie, etat, action] {
        if (etat->tours < 0) {
            etat->boite = QApplication::activeModalWidget();
            if (!etat->boite) return;
            etat->tours = 0;
            action();
        } else if (++etat->tours >= 5) {
            if (auto* dialogue = qobject_cast<QDialog*>(etat->boite.data())) dialogue->reject();
        }
        if (!etat->boite || etat->tours >= 5) {
            minuterie->stop();
            minuterie->deleteLater();
        }
    });
    minuterie->start(10);
}

} // namespace

// A window destroyed while the box it opened shows takes the box along, once:
// the box was a stack object that its parent freed a second time.
TEST_F(BoiteMessage, UnParentDetruitPendantLaBoiteLEmporteUneSeuleFois)
{
    const std::function<void(QWidget*)> boites[] = {
        [](QWidget* parent) { AfficherBoiteMessage(parent, "Choix du fichier", 64, "Titre"); },
        [this](QWidget* parent) { AfficherMessage(parent, ctx(), 0); },
        [this](QWidget* parent) { EXPECT_FALSE(DemanderOuiNon(parent, ctx(), "Question ?")); },
    };
    for (const auto& boite : boites) {
        auto* parent = new QWidget;
        parent->show();
        const QPointer<QWidget> vivant(parent);
        pendantLaBoite([parent] { delete parent; });
        boite(parent);
        EXPECT_TRUE(vivant.isNull());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// A window closed while its box shows (its "Fermer" pressed from outside)
// is deleted only once the code that opened the box has returned: that code
// goes on inside the window after the box.
TEST_F(BoiteMessage, UneFenetreFermeePendantSaBoiteVitJusquAuRetourDeLAppelant)
{
    QWidget conteneur;
    auto* fenetre = new QWidget(&conteneur);
    fenetre->setAttribute(Qt::WA_DeleteOnClose);
    conteneur.show();
    const QPointer<QWidget> vivante(fenetre);
    bool vivanteAuRetour = false;
    bool ouverte = false;
    QTimer::singleShot(0, fenetre, [&] {
        ouverte = true;
        pendantLaBoite([fenetre] { fenetre->close(); });
        AfficherBoiteMessage(fenetre, "Choix du fichier", 64, QString());
        vivanteAuRetour = !vivante.isNull();
    });
    for (int i = 0; i < 200 && (!ouverte || vivante); ++i) QTest::qWait(10);
    EXPECT_TRUE(ouverte);
    EXPECT_TRUE(vivanteAuRetour);
    EXPECT_TRUE(vivante.isNull());   // deleted after all, once the caller was done
}

namespace {

// How a box lay on its screen, measured while it ran, then answered with
// the keyboard: "Non" (else its one button) reached by Tab, then pressed
// with Space.
struct BoiteMesuree {
    QString texte;
    bool dansLEcran = false;          // its frame within the screen's available area
    bool boutonsEnVue = false;        // every button shown, wholly on the screen
    bool boutonsAuClavier = false;    // every button reached by Tab
    bool defile = false;              // its text in an area with a scroll bar shown
    QString question;                 // the question kept in view under a scrolled text
    QPixmap image;
};

// Measures and answers each box that runs while it lives.
class MesureBoites {
public:
    MesureBoites()
    {
        QObject::connect(&m_minuterie, &QTimer::timeout, [this] {
            auto* boite = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!boite || m_derniere.data() == boite) return;   // none, or its answer on its way
            m_derniere = boite;
            mesures << mesurerEtRepondre(boite);
        });
        m_minuterie.start(20);
    }
    QList<BoiteMesuree> mesures;

private:
    static BoiteMesuree mesurerEtRepondre(QDialog* boite)
    {
        const QRect zone = boite->screen()->availableGeometry();
        QList<QAbstractButton*> boutons;
        QAbstractButton* reponse = nullptr;
        BoiteMesuree m;
        if (auto* standard = qobject_cast<QMessageBox*>(boite)) {
            m.texte = standard->text();
            boutons = standard->buttons();
            reponse = standard->button(QMessageBox::No);
        } else if (auto* message = qobject_cast<FrmMessage*>(boite)) {
            m.texte = message->message();
            boutons = {boite->findChild<QPushButton*>("cmdOK")};
        }
        if (!reponse && !boutons.isEmpty()) reponse = boutons.first();
        m.dansLEcran = zone.contains(boite->frameGeometry());
        m.boutonsEnVue = !boutons.isEmpty();
        m.boutonsAuClavier = !boutons.isEmpty();
        for (QAbstractButton* b : boutons) {
            m.boutonsEnVue = m.boutonsEnVue && b->isVisible() &&
                             zone.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size()));
            m.boutonsAuClavier = m.boutonsAuClavier && atteindre(boite, b);
        }
        const auto* defilement = boite->findChild<QScrollArea*>("DefilementMessage");
        m.defile = defilement && defilement->verticalScrollBar()->isVisible();
        if (const auto* question = boite->findChild<QLabel*>("QuestionMessage");
            question && question->isVisible() && zone.contains(QRect(question->mapToGlobal(QPoint(0, 0)), question->size())))
            m.question = question->text();
        m.image = boite->grab();
        if (reponse && atteindre(boite, reponse)) QTest::keyClick(reponse, Qt::Key_Space);
        else boite->reject();
        return m;
    }
    // Tab pressed until `cible` has the focus, a few times at most.
    static bool atteindre(QDialog* boite, QWidget* cible)
    {
        for (int tab = 0; tab < 8 && boite->focusWidget() != cible; ++tab)
            QTest::keyClick(boite->focusWidget() ? boite->focusWidget() : boite, Qt::Key_Tab);
        return boite->focusWidget() == cible;
    }

    QTimer m_minuterie;
    QPointer<QDialog> m_derniere;
};

} // namespace

// The files that wait for an import's lines to be taken out of them are
// listed one a line, in a notice (1256) and in a question (1257): with 300
// of them each box was several screens tall, its buttons off the screen.
// Every box now lies within the screen, its text scrolling, its buttons in
// view and reached by the keyboard; a short box keeps its text whole.
TEST_F(BoiteMessage, UneLongueListeDeFichiersTientDansLEcran)
{
    std::string enAttente, introuvables;
    for (int i = 1; i <= 300; ++i) {
        const std::string chemin = "/home/tresorier/Documents/Ru dorirur/releve-" + std::to_string(i) + ".txt";
        enAttente += "\r\n- « " + chemin + " » (support débranché)";
        introuvables += "\r\n- « " + chemin + " »";
    }
    ctx().AvisEnAttente = {ErreurHP2(kHp2ExterieursEnAttente, {enAttente}),
                           ErreurHP2(kHp2ExterieursIntrouvables, {introuvables})};
    {
        MesureBoites longues;
        EXPECT_TRUE(MontrerAvisEnAttente(nullptr, ctx()));   // the question answered No
        ASSERT_EQ(longues.mesures.size(), 2);
        for (const BoiteMesuree& m : longues.mesures) {
            SCOPED_TRACE(m.texte.left(60).toStdString());
            EXPECT_TRUE(m.texte.contains("releve-300.txt"));
            EXPECT_TRUE(m.dansLEcran);
            EXPECT_TRUE(m.boutonsEnVue);
            EXPECT_TRUE(m.boutonsAuClavier);
            EXPECT_TRUE(m.defile);
        }
        // The question that ends the second stays in view beside its buttons.
        EXPECT_TRUE(longues.mesures[0].question.isEmpty());
        EXPECT_TRUE(longues.mesures[1].question.startsWith("Cesser d'attendre")) << longues.mesures[1].question.toStdString();
        // For a person to look at.
        const fs::path dossier = fs::path(TARVO_BINAIRE_DIR) / "captures";
        fs::create_directories(dossier);
        for (int k = 0; k < longues.mesures.size(); ++k) {
            const fs::path png = dossier / ("boite_longue_" + std::to_string(k + 1) + ".png");
            EXPECT_TRUE(longues.mesures[k].image.save(QString::fromStdString(png.string())));
        }
    }
    MesureBoites courtes;
    AfficherBoiteMessage(nullptr, "Le fichier est enregistré.", 64, "Titre");
    EXPECT_FALSE(DemanderOuiNon(nullptr, ctx(), "Fermer la fenêtre ?", QMessageBox::Question, false));
    ASSERT_EQ(courtes.mesures.size(), 2);
    for (const BoiteMesuree& m : courtes.mesures) {
        SCOPED_TRACE(m.texte.toStdString());
        EXPECT_TRUE(m.dansLEcran);
        EXPECT_TRUE(m.boutonsEnVue);
        EXPECT_TRUE(m.boutonsAuClavier);
        EXPECT_FALSE(m.defile);
    }
}
