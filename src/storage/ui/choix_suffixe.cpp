/*
 * Runs the dossier dialog, from the password asked at the first showing to a dossier checked and
 * ready for use. The Suffixe field is the centre: a choice in the list writes its code there, the
 * change of text runs suffixeChange, and that updates the suffix in the context, the selected row
 * and the buttons. Accepting then creates or checks the dossier, converts its data when the
 * version calls for it, and closes the dialog only if no step failed. Backup, restore and
 * duplication are plugged in through Accroches, and the list is refilled after each.
 */
#include "storage/ui/choix_suffixe.h"

#include "storage/contexte.h"
#include "common/dates.h"
#include "common/texte.h"
#include "storage/catalogues.h"
#include "storage/controle_dossier.h"
#include "storage/dossier.h"
#include "storage/registre.h"
#include "storage/sauvegarde.h"
#include "storage/ui/avis_dossier.h"
#include "storage/ui/boites_dossier.h"
#include "platform/adresses.h"
#include "platform/filtre_saisie.h"
#include "storage/ui/modif_comptabilite.h"
#include "storage/ui/mot_de_passe_fenetre.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Fifteen twips make one pixel at 96 dots per inch. The integer division drops the remainder: 350
// twips give 23 pixels, 800 give 53 and 850 give 56.
constexpr int kPixels(int twips) { return twips / 15; }

// The one conversion that may run at a time, across every showing of the dialog.
QProcess* g_conversion = nullptr;

QPushButton* lien(const QString& texte, const char* nom, QWidget* parent)
{
    auto* b = new QPushButton(texte, parent);
    b->setObjectName(nom);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet("QPushButton { color: #0000c0; text-decoration: underline; border: none; text-align: left; }");
    return b;
}

QString suffixeFiltre(const QString& texte) { return QString::fromStdString(FiltrerSuffixe(texte.toStdString())); }

// Before anything reads a dossier: a restore stopped halfway may have left
// one out of its place. Each dossier put right, or that could not be, is
// named to the user; a restore said made is concluded only once its notice
// is read, so that a stop before has the next start say it again.
void retablirDossiersInterrompus(QWidget* fenetre, Contexte& ctx)
{
    for (const Erreur& avis : RetablirDossiersInterrompus(ctx.DossierProgramme)) {
        // An Erreur carries an HP2 number shifted by kDebutMessagesHP2, while boites::texte takes
        // the number unshifted. Hence the sum in the test and the bare constant in the call.
        if (avis.message == kDebutMessagesHP2 + kHp2RestaurationInterrompue)
            boites::texte(fenetre, ctx, kHp2RestaurationInterrompue, QString::fromStdString(avis.mots.at(0)),
                          QMessageBox::Information);
        else
            boites::erreur(fenetre, ctx, avis);
        if (const Resultat r = ConclureRestaurationDite(ctx.DossierProgramme, avis)) boites::erreur(fenetre, ctx, *r);
    }
}

} // namespace

ChoixSuffixe::ChoixSuffixe(Contexte& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName("ChoixSuffixe");
    setWindowTitle(QString::fromStdString(ctx.TitreApplication) + " - Dossiers comptables");
    QPalette fond = palette();
    fond.setColor(QPalette::Window, QColor(240, 255, 255));
    setPalette(fond);
    setAutoFillBackground(true);

    ListeDossiers = new QTableWidget(0, 3, this);
    ListeDossiers->setObjectName("ListeDossiers");
    ListeDossiers->setAccessibleName("Dossiers comptables");
    ListeDossiers->setHorizontalHeaderLabels({"Code", "Nom", "Devise"});
    ListeDossiers->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListeDossiers->setSelectionMode(QAbstractItemView::SingleSelection);
    ListeDossiers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListeDossiers->verticalHeader()->hide();
    ListeDossiers->verticalHeader()->setDefaultSectionSize(kPixels(350));
    ListeDossiers->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    ListeDossiers->setColumnWidth(0, kPixels(800));
    ListeDossiers->setColumnWidth(2, kPixels(850));
    ListeDossiers->setMinimumSize(480, 220);
    ListeDossiers->installEventFilter(this);

    auto* etiquette = new QLabel("&Code-dossier de la comptabilité", this);
    Suffixe = new QLineEdit(this);
    Suffixe->setObjectName("Suffixe");
    Suffixe->setFixedWidth(70);
    Suffixe->setAlignment(Qt::AlignCenter);
    // The validator acts on what the user enters. Text set by code does not pass through it, which
    // is why suffixeChange filters again.
    Suffixe->setValidator(new FiltreSaisie(MettreEnMajuscule, Suffixe, [](const std::string& t) {
        return FiltrerSuffixe(t);
    }));
    Suffixe->installEventFilter(this);
    etiquette->setBuddy(Suffixe);

    Frame1 = new QFrame(this);
    Frame1->setObjectName("Frame1");
    Frame1->setFrameShape(QFrame::StyledPanel);
    const auto bouton = [&](const QString& texte, const char* nom) {
        auto* b = new QPushButton(texte, Frame1);
        b->setObjectName(nom);
        return b;
    };
    OK = bouton("&Ouvrir", "OK");
    OK->setDefault(true);
    Sauvegarder = bouton("&Sauvegarder", "Sauvegarder");
    Restaurer = bouton("&Restaurer", "Restaurer");
    Dupliquer = bouton("&Dupliquer", "Dupliquer");
    Supprimer = bouton("S&upprimer", "Supprimer");
    Proteger = bouton("&Protéger", "Proteger");
    Quitter = bouton("&Quitter", "Quitter");
    auto* colonne = new QVBoxLayout(Frame1);
    for (QPushButton* b : {OK, Sauvegarder, Restaurer, Dupliquer, Supprimer, Proteger, Quitter}) colonne->addWidget(b);
    colonne->addStretch();

    Label_creer_dossier = lien("Créer un nouveau dossier comptable", "Label_creer_dossier", this);
    NumeroVersion = lien(QString("Version %1.%2.%3").arg(TARVO_VERSION_MAJEURE).arg(TARVO_VERSION_MINEURE)
                             .arg(TARVO_VERSION_REVISION), "NumeroVersion", this);
    Label_messageVIMOR6 = lien("Dernier message d'VIMOR 6", "Label_messageVIMOR6", this);
    // Looked up once, when the dialog is built; a program installed while the dialog is open does
    // not bring the link up.
    Label_messageVIMOR6->setVisible(QFileInfo(executable("Bulvex")).isExecutable());
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setAccessibleName("Progression");
    ProgressBar1->hide();

    auto* saisie = new QHBoxLayout;
    saisie->addWidget(etiquette);
    saisie->addWidget(Suffixe);
    saisie->addStretch();
    auto* grille = new QGridLayout(this);
    grille->addWidget(ListeDossiers, 0, 0);
    grille->addWidget(Frame1, 0, 1, 2, 1);
    grille->addLayout(saisie, 1, 0);
    grille->addWidget(Label_creer_dossier, 2, 0);
    grille->addWidget(ProgressBar1, 3, 0, 1, 2);
    auto* bas = new QHBoxLayout;
    bas->addWidget(NumeroVersion);
    bas->addStretch();
    bas->addWidget(Label_messageVIMOR6);
    grille->addLayout(bas, 4, 0, 1, 2);
    setTabOrder(ListeDossiers, Suffixe);
    setTabOrder(Suffixe, OK);

    connect(Suffixe, &QLineEdit::textChanged, this, &ChoixSuffixe::suffixeChange);
    connect(ListeDossiers, &QTableWidget::cellClicked, this, [this](int ligne, int) { ligneCliquee(ligne); });
    // Follows moves made with the keyboard. The row is -1 when the current cell is cleared, and a
    // move between columns keeps the same row; neither is a new choice.
    connect(ListeDossiers, &QTableWidget::currentCellChanged, this, [this](int ligne, int, int ancienne, int) {
        if (ligne >= 0 && ligne != ancienne) ligneCliquee(ligne);
    });
    connect(ListeDossiers, &QTableWidget::cellDoubleClicked, this, [this](int ligne, int) {
        // The code must be in Suffixe before accept() runs, because accept() reads the field and
        // not the selected row.
        ligneCliquee(ligne);
        accept();
    });
    connect(OK, &QPushButton::clicked, this, &ChoixSuffixe::accept);
    connect(Supprimer, &QPushButton::clicked, this, &ChoixSuffixe::supprimer);
    connect(Proteger, &QPushButton::clicked, this, &ChoixSuffixe::proteger);
    connect(Quitter, &QPushButton::clicked, this, &ChoixSuffixe::reject);
    connect(Label_creer_dossier, &QPushButton::clicked, this, &ChoixSuffixe::creerDossierAide);
    connect(NumeroVersion, &QPushButton::clicked, this, &ChoixSuffixe::ouvrirAdresseEditeur);
    connect(Label_messageVIMOR6, &QPushButton::clicked, this, [this] { demarrerBulvex("QVN"); });
    const auto accroche = [this](QPushButton* b, std::function<void(QWidget*, Contexte&)>& action) {
        // The hook is captured by reference, so one set or emptied after the dialog was built is
        // still honoured at the click. This holds because Accroches is a global that outlives the
        // dialog; a reference to a local function object would dangle.
        connect(b, &QPushButton::clicked, this, [this, &action] {
            if (!action) return;
            action(this, m_ctx);
            // A restore or duplication that failed may have left a dossier out
            // of its place: put right, and said, before the list shows it.
            retablirDossiersInterrompus(this, m_ctx);
            RemplirListeDossiersComptables();
        });
    };
    accroche(Sauvegarder, Accroches.sauvegarder);
    accroche(Restaurer, Accroches.restaurer);
    accroche(Dupliquer, Accroches.dupliquer);
}

QString ChoixSuffixe::executable(const QString& nom) const
{
    const QString dossier = reglages.dossierExecutables.isEmpty() ? QCoreApplication::applicationDirPath() : reglages.dossierExecutables;
    return dossier + "/" + nom;
}

void ChoixSuffixe::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A dialog can receive several show events, for instance when hidden and shown again; the
    // start work below runs once per instance.
    if (m_active) return;
    m_active = true;
    // The zero delay lets the show event finish first. The password dialog and the notices run
    // their own event loops, and they open over a dialog that is already shown.
    QTimer::singleShot(0, this, [this] {
        // Asked once per run, before any dossier is chosen.
        if (!reglages.motDePasseDemande && !m_ctx.MotDePasseLogiciel.empty()) {
            reglages.motDePasseDemande = true;
            MotDePasse dialogue(m_ctx, this);
            dialogue.exec();
            if (dialogue.finDemandee()) {
                // Calls the base class directly, because the override would ask whether to quit,
                // and the user has already asked for the end.
                QDialog::reject();   // the caller ends the program
                return;
            }
        }
        reglages.motDePasseDemande = true;
        retablirDossiersInterrompus(this, m_ctx);
        // A suffix still in the context here belongs to the dossier being left, so its notes are
        // packed before another can be chosen.
        if (Accroches.regrouperNotes && !m_ctx.SuffixeDossier.empty()) Accroches.regrouperNotes(this, m_ctx);
        Proteger->setEnabled(m_ctx.MotDePasseLogiciel.empty());
        RemplirListeDossiersComptables();
        if (!reglages.bulvexDemarre) {
            reglages.bulvexDemarre = true;
            demarrerBulvex("QV");
        }
        if (m_sauvegarderALOuverture) {
            m_sauvegarderALOuverture = false;
            // Must follow the filling of the list: that runs suffixeChange, which decides whether
            // the button is enabled. With no listed dossier selected or no backup hook, the
            // request is dropped, its flag already cleared.
            if (Sauvegarder->isEnabled()) Sauvegarder->click();
        }
    });
}

void ChoixSuffixe::demarrerBulvex(const QString& argument)
{
    // The messaging program is optional: without it nothing is said.
    const QString programme = executable("Bulvex");
    if (QFileInfo(programme).isExecutable()) QProcess::startDetached(programme, {argument});
}

void ChoixSuffixe::RemplirListeDossiersComptables()
{
    ListeDossiers->setRowCount(0);
    std::vector<LigneDossier> lignes;
    // A listing that the disk stopped is said; the dossiers read before it stay listed.
    const Resultat liste = ListerDossiers(m_ctx, lignes);
    for (const LigneDossier& l : lignes) {
        const int ligne = ListeDossiers->rowCount();
        ListeDossiers->insertRow(ligne);
        auto* code = new QTableWidgetItem(QString::fromStdString(l.code));
        code->setBackground(QColor(255, 233, 186));
        ListeDossiers->setItem(ligne, 0, code);
        // A folder that the start left without its identity says so in place of a name.
        ListeDossiers->setItem(ligne, 1, new QTableWidgetItem(l.incomplet ? QStringLiteral("<DOSSIER INCOMPLET>")
                                                                          : QString::fromStdString(l.nom)));
        ListeDossiers->setItem(ligne, 2, new QTableWidgetItem(l.devise == 0 ? "franc" : "euro"));
    }
    // Dossiers that cannot be read stay in the list without a name: said once for them all.
    if (const std::optional<Erreur> avis = AvisDossiersIllisibles(lignes))
        boites::texte(this, m_ctx, kHp2DossiersIllisibles, QString::fromStdString(avis->mots.at(0)),
                      QMessageBox::Warning);
    if (liste) boites::erreur(this, m_ctx, *liste);
    ListeDossiers->setFocus();
    const QString suffixe = QString::fromStdString(m_ctx.SuffixeDossier);
    // setText emits textChanged only when the text differs. With the same text nothing would be
    // signalled, and the rebuilt list would have no selected row and buttons in their old state,
    // so the handler is called directly.
    if (Suffixe->text() == suffixe) suffixeChange(suffixe);
    else Suffixe->setText(suffixe);
}

int ChoixSuffixe::ligneDuCode(const QString& code) const
{
    for (int ligne = 0; ligne < ListeDossiers->rowCount(); ++ligne)
        if (ListeDossiers->item(ligne, 0)->text() == code) return ligne;
    return -1;
}

void ChoixSuffixe::suffixeChange(const QString& texte)
{
    // Whatever put the text there (typing, pasting, code), only a suffix stays.
    const QString filtre = suffixeFiltre(texte);
    // setText emits textChanged again, so a nested call with the filtered text does the work
    // below. Going on after it would do that work twice, the second time with an outer call that
    // knows nothing of the first.
    if (filtre != texte) {
        Suffixe->setText(filtre);
        return;
    }
    // Only a suffix still being typed (fewer than three characters; the
    // filter leaves nothing else) is refused: it chooses no dossier folder,
    // and the buttons below stay off until it is whole.
    (void)DefinirSuffixe(m_ctx, filtre.toStdString());
    // Stored even when DefinirSuffixe refused it, so the context follows the field while the user
    // types. Code that reads SuffixeDossier during the dialog may therefore find fewer than three
    // characters.
    m_ctx.SuffixeDossier = filtre.toStdString();
    for (QPushButton* b : {OK, Sauvegarder, Restaurer, Dupliquer, Supprimer}) b->setEnabled(false);
    // Without the blocker, moving the current cell would emit currentCellChanged and enter
    // ligneCliquee, which gives the focus to the list and would take it from a user still typing
    // in the field.
    const QSignalBlocker bloque(ListeDossiers);
    ListeDossiers->clearSelection();
    ListeDossiers->setCurrentCell(-1, -1);
    const int ligne = filtre.size() == 3 ? ligneDuCode(filtre) : -1;
    // Three cases follow. A code of two characters leaves the five buttons off. One of three that
    // is not listed turns on "Créer", and Restaurer if its hook is set, since a restore may bring
    // in a dossier that is absent. One of three that is listed gives "&Ouvrir" and Supprimer, with
    // the hooked buttons where their hooks exist.
    if (filtre.size() == 3) {
        OK->setEnabled(true);
        OK->setText("Créer");
        Restaurer->setEnabled(bool(Accroches.restaurer));
    }
    if (ligne >= 0) {
        ListeDossiers->selectRow(ligne);
        ListeDossiers->setCurrentCell(ligne, 0);
        OK->setText("&Ouvrir");
        Sauvegarder->setEnabled(bool(Accroches.sauvegarder));
        Dupliquer->setEnabled(bool(Accroches.dupliquer));
        Supprimer->setEnabled(true);
    } else {
        Suffixe->setFocus();
    }
}

void ChoixSuffixe::ligneCliquee(int ligne)
{
    if (ligne < 0 || ligne >= ListeDossiers->rowCount()) return;
    // setText runs suffixeChange before it returns, and that may put the focus in the field. The
    // focus is given to the list afterwards so that the arrow keys go on working there.
    Suffixe->setText(ListeDossiers->item(ligne, 0)->text());
    ListeDossiers->setFocus();
}

bool ChoixSuffixe::eventFilter(QObject* objet, QEvent* e)
{
    // Deferred because a mouse click gives the focus first and then places the cursor, which would
    // undo a selection made at once.
    if (objet == Suffixe && e->type() == QEvent::FocusIn) QTimer::singleShot(0, Suffixe, &QLineEdit::selectAll);
    if (objet == ListeDossiers && e->type() == QEvent::KeyPress) {
        const auto* touche = static_cast<QKeyEvent*>(e);
        const QString t = touche->text();
        // A single letter or digit moves to a dossier by its initial, starting from the current
        // row. The key is consumed even when no code matches, so the table's own keyboard search
        // never sees it; other keys, arrows included, go to the base class.
        if (t.size() == 1 && t[0].isLetterOrNumber()) {
            std::vector<std::string> codes;
            for (int l = 0; l < ListeDossiers->rowCount(); ++l) codes.push_back(ListeDossiers->item(l, 0)->text().toStdString());
            const int ligne = LigneSuivanteParInitiale(codes, ListeDossiers->currentRow(), t[0].unicode());
            if (ligne >= 0) ligneCliquee(ligne);
            return true;
        }
    }
    return QDialog::eventFilter(objet, e);
}

// Each step returns early on failure, leaving the dialog open with the reason shown or the
// question answered. The order matters: the suffix is set in the context first, because the later
// steps receive only m_ctx and find their dossier through it.
void ChoixSuffixe::accept()
{
    const std::string suffixe = FiltrerSuffixe(Suffixe->text().toStdString());
    if (const Resultat r = DefinirSuffixe(m_ctx, suffixe)) {
        boites::erreur(this, m_ctx, *r);
        return;
    }
    // Existence is judged from the rows on screen and not from the disk, so the list must be
    // refilled after anything that adds or removes a dossier.
    const bool existe = ligneDuCode(QString::fromStdString(suffixe)) >= 0;
    // A folder that the start left without its identity beside the copies it
    // kept is never made a new dossier: it would pass for the real one. What
    // it is and where the copies are is said instead.
    if (existe)
        if (const std::optional<Erreur> avis = AvisDossierIncomplet(m_ctx, suffixe)) {
            boites::erreur(this, m_ctx, *avis);
            return;
        }
    if (!existe) {
        // A No also comes back when the catalogue cannot be read, so nothing is created without a
        // question really asked. Clearing the field runs suffixeChange, which turns the buttons
        // off.
        if (!boites::questionMessage(this, m_ctx, kHp2QuestionCreerDossier, QMessageBox::Question,
                                     QString::fromStdString(suffixe))) {
            Suffixe->clear();
            m_ctx.SuffixeDossier.clear();
            Suffixe->setFocus();
            return;
        }
        if (const Resultat r = CreerDossier(m_ctx)) {
            boites::erreur(this, m_ctx, *r);
            return;
        }
    }
    // A damaged dossier is refused before its identity is read into use or
    // anything is written; the same check follows a conversion.
    if (const Resultat r = ControlerOuvertureDossier(m_ctx)) {
        boites::erreur(this, m_ctx, *r);
        return;
    }
    int64_t longueur = 0;
    if (const Resultat r = LireIdentite(m_ctx, longueur)) {
        boites::erreur(this, m_ctx, *r);
        return;
    }
    // The length of the identity decides, not `existe`. A dossier just created has none yet and
    // goes to the identity form; a listed one whose identity is empty, as after a form that was
    // cancelled, can reach the same form instead of the version check.
    if (longueur != 0) {
        if (!MiseAJourOK()) return;
        if (const Resultat r = ControlerOuvertureDossier(m_ctx)) {
            boites::erreur(this, m_ctx, *r);
            return;
        }
    } else if (!creerNouveauDossier()) {
        return;
    }
    // This step and the next run at every opening, for old dossiers as well as new ones, so both
    // must accept a dossier where their work is already done.
    if (const Resultat r = CreerExercices(m_ctx)) {
        boites::erreur(this, m_ctx, *r);
        return;
    }
    if (const Resultat r = CreerDossiersDocuments(m_ctx)) {
        boites::erreur(this, m_ctx, *r);
        return;
    }
    // Notes that cannot be unpacked keep the dossier closed, the failure said.
    if (Accroches.extraireNotes && !Accroches.extraireNotes(this, m_ctx)) return;
    // The base version closes the dialog with Accepted; calling the override here would start the
    // whole sequence again.
    QDialog::accept();
}

bool ChoixSuffixe::creerNouveauDossier()
{
    // The form starts from a default identity dated with the context's working date, or with
    // today's date when that is empty.
    m_ctx.DossierCourant = IdentiteParDefaut(m_ctx.DateDuJour.empty() ? DateAujourdhui() : m_ctx.DateDuJour);
    ModifComptabilite identite(m_ctx, true, this);
    if (identite.exec() != QDialog::Accepted) return false;
    int64_t longueur = 0;
    // Accepting the form is not taken as proof: the identity is read back, and it must be both
    // readable and non-empty. The negation is right because a Resultat tests true on failure.
    return !LireIdentite(m_ctx, longueur) && longueur != 0;
}

bool ChoixSuffixe::MiseAJourOK()
{
    int16_t version = 0;
    const EtatVersion etat = VerifierVersion(m_ctx, version);
    if (etat == EtatVersion::AJour) return true;
    // Data newer than the program is refused with its version number, and no conversion is tried.
    if (etat == EtatVersion::TropRecente) {
        boites::texte(this, m_ctx, kHp2VersionTropRecente, QString::number(version), QMessageBox::Information);
        return false;
    }
    // A conversion counts only if the version, read again afterwards, is up to date. When
    // convertir() returns false the files are not read again, since the utility may still be
    // writing them.
    const bool converti = convertir() && VerifierVersion(m_ctx, version) == EtatVersion::AJour;
    if (!converti) boites::texte(this, m_ctx, kHp2ConversionEchouee, QString(), QMessageBox::Critical);
    update();
    return converti;
}

// Starts the utility and waits for it in a local event loop, so the windows keep repainting. True
// means only that the process is no longer registered: it ended, whatever its exit code, or it
// never started. MiseAJourOK therefore checks the version itself.
bool ChoixSuffixe::convertir()
{
    // The utility is installed beside the program, never taken from the
    // writable program folder, and never runs twice at once.
    const QString programme = executable("majtarvo");
    if (g_conversion != nullptr || !QFileInfo(programme).isExecutable()) return false;

    // Created without a parent on purpose of lifetime: destroying a QProcess kills its program,
    // and a dialog closed after the time limit must not cut a conversion short. The handlers below
    // free the object, with the process itself as their context so that they work without the
    // dialog.
    auto* processus = new QProcess;
    g_conversion = processus;
    QObject::connect(processus, &QProcess::finished, processus, [processus] {
        if (g_conversion == processus) g_conversion = nullptr;
        processus->deleteLater();
    });
    QObject::connect(processus, &QProcess::errorOccurred, processus, [processus](QProcess::ProcessError e) {
        // A program that fails to start never emits finished, so it is released here. After a
        // crash finished does follow, and its handler does the release.
        if (e != QProcess::FailedToStart) return;
        if (g_conversion == processus) g_conversion = nullptr;
        processus->deleteLater();
    });
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The utility is told the program folder through the environment and the dossier through its
    // one argument.
    env.insert("TARVO_HOME", QString::fromStdString(m_ctx.DossierProgramme.string()));
    processus->setProcessEnvironment(env);
    processus->setProgram(programme);
    processus->setArguments({QString::fromStdString(m_ctx.SuffixeDossier)});

    // The null button text leaves the wait without a Cancel button, and the range from 0 to 0
    // shows a busy bar with no percentage.
    QProgressDialog attente("Conversion du dossier " + QString::fromStdString(m_ctx.SuffixeDossier) + "...",
                            QString(), 0, 0, this);
    attente.setObjectName("AttenteConversion");
    attente.setWindowTitle(QString::fromStdString(m_ctx.TitreApplication));
    attente.setWindowModality(Qt::WindowModal);
    attente.setMinimumDuration(0);
    attente.show();

    QEventLoop boucle;
    QTimer limite;
    limite.setSingleShot(true);
    connect(&limite, &QTimer::timeout, &boucle, &QEventLoop::quit);
    // Connected after the handlers that clear g_conversion. Qt calls slots in the order of
    // connection, so the pointer is already up to date when the loop stops.
    connect(processus, &QProcess::finished, &boucle, &QEventLoop::quit);
    connect(processus, &QProcess::errorOccurred, &boucle, &QEventLoop::quit);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    processus->start();
    limite.start(reglages.attenteConversionMs);
    // A failure to start may be signalled inside start(), before the loop runs, and its quit would
    // then be lost. Without this test the user would wait out the full limit, 10 * 60 * 1000 =
    // 600000 ms by default. The pointer is compared first, so state() is read only on a process
    // still registered.
    if (g_conversion == processus && processus->state() != QProcess::NotRunning) boucle.exec();
    QGuiApplication::restoreOverrideCursor();
    // Past the limit the utility may still be running: it stays registered
    // as the running conversion until it ends.
    return g_conversion != processus;
}

void ChoixSuffixe::supprimer()
{
    const QString suffixe = Suffixe->text();
    if (!boites::questionMessage(this, m_ctx, kHp2QuestionSupprimerDossier, QMessageBox::Critical, suffixe)) return;
    if (const Resultat r = SupprimerDossier(m_ctx, suffixe.toStdString())) boites::erreur(this, m_ctx, *r);
    // A roll-back that waited for the deleted dossier's files, ended with them.
    (void)MontrerAvisEnAttente(this, m_ctx);
    // Cleared before the list is refilled, because the refill puts the context's suffix back in
    // the field and would offer the deleted code for creation.
    m_ctx.SuffixeDossier.clear();
    RemplirListeDossiersComptables();
}

void ChoixSuffixe::proteger()
{
    MotDePasse dialogue(m_ctx, this);
    dialogue.exec();
    // Same rule as at the start of the dialog: the button is offered only while no password
    // exists.
    Proteger->setEnabled(m_ctx.MotDePasseLogiciel.empty());
}

void ChoixSuffixe::creerDossierAide()
{
    boites::message(this, m_ctx, kMsgAideCreerDossier);
    // Emptying the field also clears the suffix in the context and disables the buttons, through
    // suffixeChange, so the user starts from a blank code.
    Suffixe->clear();
    Suffixe->setFocus();
}

void ChoixSuffixe::ouvrirAdresseEditeur()
{
    // The address comes from a catalogue file: only a web address is opened.
    const std::string adresse = sansBlancs(TexteMessage(m_ctx, kHp2AdresseEditeur, "", ""));
    OuvrirAdresseWebOuDire(this, m_ctx, QString::fromStdString(adresse));
}

// Escape and the window's close button arrive here as well as Quitter, since QDialog sends both to
// reject(). A No leaves the dialog open.
void ChoixSuffixe::reject()
{
    const QString texte = "Quitter " + QString::fromStdString(m_ctx.TitreApplication);
    // The number is 0 because this text is built here and has no catalogue entry.
    if (boites::question(this, m_ctx, 0, texte, QMessageBox::Question)) QDialog::reject();
}
