/*
 * Edits one general account at a time, the length of its number deciding what may be changed: 8
 * digits make a detail account, fewer a total account when Totalisateur is ticked. ouvrirCompte
 * and ajouterCompte load m_compte and m_enregistrement and go through debuterModification;
 * valider, abandonner and supprimer come back through terminerModification. Widget signals keep
 * the fields consistent while the user types, and m_remplissage tells them when the code itself is
 * filling the fields. m_ctx.CodeChoisi carries the request of a selector in and the number of the
 * created account out.
 */
#include "ledger/ui/saisie_comptes_g.h"

#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "common/cp1252.h"
#include "common/texte.h"
#include "ledger/comptes_generaux.h"
#include "ledger/ui/liste_comptes_pcg.h"
#include "ledger/utilisation.h"
#include "platform/appel_noyau.h"
#include "platform/message_box.h"
#include "storage/passage.h"
#include "platform/recherche_par_touche.h"
#include "platform/touches_fenetre.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include "platform/controles_saisie.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& t) { return t.toStdString(); }

QLineEdit* champ(QWidget* parent, const char* nom, int longueur, bool majuscules)
{
    return ChampSaisie(parent, nom, longueur, majuscules);
}
QPushButton* bouton(QWidget* parent, const char* nom, const QString& texte) { return BoutonSaisie(parent, nom, texte); }

QLabel* etiquette(QWidget* parent, const QString& texte, QWidget* copain)
{
    auto* l = new QLabel(texte, parent);
    l->setBuddy(copain);
    return l;
}

} // namespace

SaisieComptesG::SaisieComptesG(Contexte& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName("SaisieComptesG");
    setWindowTitle("Saisie des comptes généraux");
    const QString jaune = "background: rgb(255, 233, 186);";

    Numero = champ(this, "Numero", 8, true);
    Numero->setStyleSheet(jaune);
    InterroCompteG = bouton(this, "InterroCompteG", "...");
    InterroCompteG->setAccessibleName("Rechercher un compte");
    InterroCompteG->setFixedWidth(32);
    OK = bouton(this, "OK", "Modifier");
    Ajouter = bouton(this, "Ajouter", "&Ajouter (+)");
    Quitter = bouton(this, "Quitter", "&Fermer");

    NouveauNumero = champ(this, "NouveauNumero", 8, false);
    NouveauNumero->setStyleSheet(jaune);
    // Digits only here, since this text becomes the account's number. Numero has no such
    // validator, because ouvrirCompte also looks up text that is not a number.
    NouveauNumero->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), NouveauNumero));
    Totalisateur = new QCheckBox("Compte totalisateur", this);
    Totalisateur->setObjectName("Totalisateur");
    Importer = bouton(this, "Importer", "&Importer du P.C.G.");
    Libelle = champ(this, "Libelle", 30, false);
    CodeLiasseDB = champ(this, "CodeLiasseDB", 3, true);
    CodeLiasseCR = champ(this, "CodeLiasseCR", 3, true);
    CodeDefaut = bouton(this, "CodeDefaut", "Codes par défaut");
    Code_Appel = champ(this, "Code_Appel", 8, true);
    LeSecteur = champ(this, "LeSecteur", 2, true);
    InterroSecteur = bouton(this, "InterroSecteur", "...");
    InterroSecteur->setAccessibleName("Rechercher un secteur");
    InterroSecteur->setFixedWidth(32);
    NomSecteur = new QLabel(this);
    NomSecteur->setObjectName("NomSecteur");
    NomSecteur->setStyleSheet(jaune);
    NomSecteur->setMinimumWidth(180);
    Prepositionnement = new QGroupBox("&Prépositionnement", this);
    Prepositionnement->setObjectName("Prepositionnement");
    const char* options[3] = {"au débit", "au crédit", "Aucun"};
    auto* cadre = new QHBoxLayout(Prepositionnement);
    // The button's index is the value stored in the account: 0 debit, 1 credit, 2 none. toggled is
    // emitted only when a button changes state, so it does not follow a replacement of m_compte;
    // valider therefore reads the buttons again.
    for (int i = 0; i < 3; ++i) {
        Option1[i] = new QRadioButton(options[i], Prepositionnement);
        Option1[i]->setObjectName(QString("Option1_%1").arg(i));
        cadre->addWidget(Option1[i]);
        connect(Option1[i], &QRadioButton::toggled, this, [this, i](bool coche) {
            if (coche) m_compte.Prepositionnement = static_cast<uint8_t>(i);
        });
    }
    CmdSupprimer = bouton(this, "CmdSupprimer", "&Supprimer");
    Valider = bouton(this, "Valider", "&Valider");
    Abandonner = bouton(this, "Abandonner", "A&bandonner");

    auto* haut = new QHBoxLayout;
    haut->addWidget(etiquette(this, "&N° du compte", Numero));
    haut->addWidget(Numero);
    haut->addWidget(InterroCompteG);
    haut->addStretch();
    haut->addWidget(OK);
    haut->addWidget(Ajouter);
    haut->addWidget(Quitter);

    auto* grille = new QGridLayout;
    grille->addWidget(etiquette(this, "Nouveau numero", NouveauNumero), 0, 0);
    grille->addWidget(NouveauNumero, 0, 1);
    grille->addWidget(Totalisateur, 0, 2);
    grille->addWidget(Importer, 0, 3);
    grille->addWidget(etiquette(this, "&Libellé", Libelle), 1, 0);
    grille->addWidget(Libelle, 1, 1, 1, 3);
    auto* liasse = new QGroupBox("Codes documents de synthèse", this);
    auto* gl = new QGridLayout(liasse);
    gl->addWidget(etiquette(liasse, "Compte &débiteur", CodeLiasseDB), 0, 0);
    gl->addWidget(CodeLiasseDB, 0, 1);
    gl->addWidget(etiquette(liasse, "Compte &créditeur", CodeLiasseCR), 0, 2);
    gl->addWidget(CodeLiasseCR, 0, 3);
    gl->addWidget(CodeDefaut, 0, 4);
    grille->addWidget(liasse, 2, 0, 1, 4);
    grille->addWidget(etiquette(this, "Code d'appel", Code_Appel), 3, 0);
    grille->addWidget(Code_Appel, 3, 1);
    grille->addWidget(etiquette(this, "Secteur courant", LeSecteur), 4, 0);
    auto* secteur = new QHBoxLayout;
    secteur->addWidget(LeSecteur);
    secteur->addWidget(InterroSecteur);
    secteur->addWidget(NomSecteur, 1);
    grille->addLayout(secteur, 4, 1, 1, 3);
    grille->addWidget(Prepositionnement, 5, 0, 1, 4);

    auto* bas = new QHBoxLayout;
    bas->addWidget(CmdSupprimer);
    bas->addStretch();
    bas->addWidget(Valider);
    bas->addWidget(Abandonner);

    auto* principal = new QVBoxLayout(this);
    principal->addLayout(haut);
    principal->addLayout(grille);
    principal->addLayout(bas);

    connect(OK, &QPushButton::clicked, this, &SaisieComptesG::ouvrirCompte);
    connect(Ajouter, &QPushButton::clicked, this, &SaisieComptesG::ajouterCompte);
    // "+" starts a new record from any field, before the field takes the character.
    AjouterToucheFenetre(
        *this, [this](const QKeyEvent& k) { return EstTouchePlus(k) && Ajouter->isEnabled(); }, [this] { ajouterCompte(); });
    connect(Quitter, &QPushButton::clicked, this, &SaisieComptesG::close);
    connect(Valider, &QPushButton::clicked, this, &SaisieComptesG::valider);
    connect(Abandonner, &QPushButton::clicked, this, &SaisieComptesG::abandonner);
    connect(CmdSupprimer, &QPushButton::clicked, this, &SaisieComptesG::supprimer);
    connect(CodeDefaut, &QPushButton::clicked, this, &SaisieComptesG::appliquerCodesDefaut);
    connect(InterroCompteG, &QPushButton::clicked, this, &SaisieComptesG::interrogerCompte);
    connect(InterroSecteur, &QPushButton::clicked, this, &SaisieComptesG::interrogerSecteur);
    connect(Importer, &QPushButton::clicked, this, &SaisieComptesG::importer);
    connect(Totalisateur, &QCheckBox::clicked, this, &SaisieComptesG::totalisateurClique);
    // A number typed by the user makes numeroChange propose a side; one put in by ouvrirCompte
    // must not, or the stored side would be replaced.
    connect(NouveauNumero, &QLineEdit::textChanged, this, [this] { numeroChange(!m_remplissage); });
    connect(NouveauNumero, &QLineEdit::editingFinished, this, &SaisieComptesG::quitterNouveauNumero);
    connect(LeSecteur, &QLineEdit::textChanged, this, &SaisieComptesG::secteurChange);
    connect(Numero, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (m_enEdition) return;
        OK->setDefault(!t.isEmpty());
        Ajouter->setDefault(t.isEmpty());
    });

    DebuterSaisie(m_ctx, kSaisieReference);   // the idle state below takes it back
    terminerModification();
}

SaisieComptesG::~SaisieComptesG()
{
    if (m_enEdition) TerminerSaisie(m_ctx, kSaisieReference);
}

// A selector's request is honoured at the first show only. The constructor has already set the
// idle state, so the new record can start directly.
void SaisieComptesG::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_activee) return;
    m_activee = true;
    if (m_ctx.CodeChoisi == kCodeChoisiCreation) ajouterCompte();
}

void SaisieComptesG::closeEvent(QCloseEvent* e)
{
    if (m_enEdition) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// Escape during an edit abandons it and, outside a creation for the selector, keeps the dialog
// open; closeEvent refuses the window's close box in the same state.
void SaisieComptesG::reject()
{
    if (m_enEdition) {
        abandonner();
        return;
    }
    QDialog::reject();
}

// Sets the idle state, from the constructor and after an edit. m_enEdition goes first, so that
// emptying NouveauNumero does not run the rules of numeroChange. m_compte is reset before "Aucun"
// is checked, because that button's handler may write into it.
void SaisieComptesG::terminerModification()
{
    if (m_enEdition) {
        m_enEdition = false;
    }
    TerminerSaisie(m_ctx, kSaisieReference);
    m_enregistrement = 0;
    m_compte = Enr_CompteGeneral{};
    for (QLineEdit* e : {NouveauNumero, Libelle, CodeLiasseDB, CodeLiasseCR, Code_Appel, LeSecteur}) {
        e->clear();
        e->setEnabled(false);
    }
    Numero->clear();
    Numero->setEnabled(true);
    InterroCompteG->setEnabled(true);
    OK->setEnabled(true);
    bool possible = false;
    // The right side of && is read after the call has filled possible. A failed call leaves the
    // button disabled, as does a full chart.
    Ajouter->setEnabled(appelerNoyau(this, m_ctx, [&] { return PeutAjouterCompteG(m_ctx, possible); }) && possible);
    Quitter->setEnabled(true);
    Totalisateur->setChecked(false);
    Option1[2]->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{Totalisateur, Importer, CodeDefaut, InterroSecteur,
                                                       Prepositionnement, CmdSupprimer, Valider, Abandonner})
        w->setEnabled(false);
    Valider->setDefault(false);
    Ajouter->setDefault(true);
    Numero->setFocus();
}

// Reads the kind of record from NouveauNumero, which the caller has filled or emptied: no text
// means a new account, 1 to 7 digits a total account, 8 a detail account. Setting m_enEdition
// first keeps the handler of Numero from moving the default button when the number is copied
// there.
void SaisieComptesG::debuterModification()
{
    m_enEdition = true;
    DebuterSaisie(m_ctx, kSaisieReference);
    const int l = NouveauNumero->text().size();
    Numero->setText(NouveauNumero->text());
    for (QWidget* w : std::initializer_list<QWidget*>{Numero, InterroCompteG, OK, Ajouter, Quitter})
        w->setEnabled(false);
    Totalisateur->setChecked(l > 0 && l < 8);
    // Accounts of one or two digits keep their number whatever their use: "41" is locked without a
    // check, "411" and "41100000" go through the in-use check, and an empty number, for a new
    // account, is free at once.
    bool numeroLibre = l == 0 || (l > 2 && l < 8);
    // Detail accounts get the whole in-use check; total accounts the scan of
    // the "G" budgets, which name them too.
    if (l == 8 || (numeroLibre && l > 0)) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Starts at true, so a check that fails before answering locks the number.
        bool utilise = true;
        const Resultat r = CompteGUtilise(m_ctx, m_enregistrement, m_compte.Numero, utilise);
        QApplication::restoreOverrideCursor();
        // A file that cannot be read is said: the account then keeps its number.
        if (r) AfficherErreur(this, m_ctx, *r);
        numeroLibre = !utilise;
    }
    NouveauNumero->setEnabled(numeroLibre);
    Totalisateur->setEnabled(numeroLibre);
    Importer->setEnabled(numeroLibre);
    Libelle->setEnabled(true);
    // The number and the deletion share one condition, except that a new account, with l at 0, has
    // nothing to delete.
    CmdSupprimer->setEnabled(l > 0 && numeroLibre);
    Valider->setEnabled(true);
    Abandonner->setEnabled(true);
    Ajouter->setDefault(false);
    OK->setDefault(false);
    Valider->setDefault(true);
    // The earlier value is put back because ouvrirCompte calls this with the flag already set and
    // still relies on it. numeroChange runs here to enable or disable the detail fields for the
    // number just loaded.
    const bool garde = m_remplissage;
    m_remplissage = true;
    numeroChange(false);
    m_remplissage = garde;
    if (numeroLibre) NouveauNumero->setFocus();
}

// Keeps the fields in step with the number. An eighth digit removes the Totalisateur tick, since 8
// digits are a detail account. A shorter number without the tick keeps the detail fields enabled:
// valider will complete it with zeros.
void SaisieComptesG::numeroChange(bool tape)
{
    if (!m_enEdition) return;
    const QString t = NouveauNumero->text();
    if (t.size() == 8 && Totalisateur->isChecked()) Totalisateur->setChecked(false);
    const bool total = t.size() != 8 && Totalisateur->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{CodeDefaut, CodeLiasseDB, CodeLiasseCR, Code_Appel, LeSecteur,
                                                       InterroSecteur, Prepositionnement})
        w->setEnabled(!total);
    if (!total && tape) Option1[PrepositionnementPropose(s(t))]->setChecked(true);
    // Accounts of one or two digits carry their label in capitals. quitterNouveauNumero applies
    // this again, for a label typed after the number.
    if (t.size() < 3 && !t.isEmpty()) Libelle->setText(Libelle->text().toUpper());
}

// Connected to clicked, which setChecked does not emit, so removing the tick here does not call
// this again. With 8 digits the tick is refused and the detail fields stay enabled; otherwise it
// empties and disables them and sets the side to "Aucun".
void SaisieComptesG::totalisateurClique(bool coche)
{
    if (NouveauNumero->text().size() == 8) {
        Totalisateur->setChecked(false);
        coche = false;
    }
    for (QLineEdit* e : {Code_Appel, LeSecteur, CodeLiasseDB, CodeLiasseCR}) {
        e->setEnabled(!coche);
        if (coche) e->clear();
    }
    CodeDefaut->setEnabled(!coche);
    InterroSecteur->setEnabled(!coche);
    Prepositionnement->setEnabled(!coche);
    if (coche) Option1[2]->setChecked(true);
}

void SaisieComptesG::quitterNouveauNumero()
{
    const int l = NouveauNumero->text().size();
    if (l < 3) Libelle->setText(Libelle->text().toUpper());
    // A total account holds no synthesis codes, call code or sector. Clearing them here covers
    // values entered before the box was ticked or the number shortened.
    if (l < 8 && Totalisateur->isChecked()) {
        for (QLineEdit* e : {CodeLiasseDB, CodeLiasseCR, Code_Appel, LeSecteur}) e->clear();
        Option1[2]->setChecked(true);
    }
}

// Follows each change of the field, so m_compte.Secteur and the name shown stay paired with the
// code; an unknown code gives 0 and an empty name.
void SaisieComptesG::secteurChange(const QString& texte)
{
    m_compte.Secteur = IndexSecteur(m_ctx, s(texte));
    NomSecteur->setText(m_compte.Secteur == 0
                            ? QString()
                            : q(droiteSansBlancs(m_ctx.TableSecteurs[std::size_t(m_compte.Secteur)].Libelle)));
}

void SaisieComptesG::ouvrirCompte()
{
    const std::string texte = sansBlancs(s(Numero->text()));
    int16_t i = 0;
    Enr_CompteGeneral compte;
    // A chart that cannot be read is said as such, never as an unknown account.
    const bool lu = appelerNoyau(this, m_ctx, [&]() -> Resultat {
        // The length test comes before stol and keeps the value within int32_t: at most 99999999.
        // "411" is first sought as the number 411; if no account has it, or if the text is not all
        // digits, IndexCompteGSaisi gets the text as typed.
        if (!texte.empty() && EstNumerique(texte) && texte.find_first_not_of("0123456789") == std::string::npos
            && texte.size() <= 8)
            if (Resultat r = IndexCompteG(m_ctx, static_cast<int32_t>(std::stol(texte)), i)) return r;
        if (i == 0)
            if (Resultat r = IndexCompteGSaisi(m_ctx, texte, i)) return r;
        return LireCompteG(m_ctx, i, compte);
    });
    if (!lu) {
        Numero->setFocus();
        return;
    }
    if (i == 0) {
        AfficherMessage(this, m_ctx, kMsgCompteGInconnu);
        Numero->setFocus();
        return;
    }
    m_enregistrement = i;
    m_compte = compte;
    // The two flags work together: m_enEdition lets numeroChange act on the loaded number,
    // m_remplissage stops it from proposing a side. The first is lowered again before
    // debuterModification, which starts the real edit.
    m_remplissage = true;
    m_enEdition = true;   // field rules run while the fields are filled
    NouveauNumero->setText(QString::number(m_compte.Numero));
    Code_Appel->setText(q(droiteSansBlancs(m_compte.CodeAppel)));
    Libelle->setText(q(droiteSansBlancs(m_compte.Libelle)));
    const int16_t secteur = m_compte.Secteur;
    // The range test protects the table index; a sector number outside it shows as an empty field.
    // Setting the text also runs secteurChange, which fills NomSecteur.
    LeSecteur->setText(secteur >= 1 && secteur <= kMaxSecteurs
                           ? q(droiteSansBlancs(m_ctx.TableSecteurs[std::size_t(secteur)].Code))
                           : QString());
    // Stored 0 and 1 select debit and credit; 2 or more shows as "Aucun".
    Option1[m_compte.Prepositionnement <= 1 ? m_compte.Prepositionnement : 2]->setChecked(true);
    CodeLiasseDB->setText(q(droiteSansBlancs(m_compte.CodeLiasseDebit)));
    CodeLiasseCR->setText(q(droiteSansBlancs(m_compte.CodeLiasseCredit)));
    m_enEdition = false;
    debuterModification();
    m_remplissage = false;
    if (Code_Appel->isEnabled()) Code_Appel->setFocus();
    else Libelle->setFocus();
}

void SaisieComptesG::ajouterCompte()
{
    // A selector's request passes this first test even with the button disabled, but the limit is
    // asked again below and applies to it too.
    if (!Ajouter->isEnabled() && m_ctx.CodeChoisi != kCodeChoisiCreation) return;
    bool possible = false;
    if (!appelerNoyau(this, m_ctx, [&] { return PeutAjouterCompteG(m_ctx, possible); }) || !possible) return;
    m_enregistrement = static_cast<int16_t>(m_ctx.NombreComptesG + 1);
    m_compte = Enr_CompteGeneral{};
    // Emptied before debuterModification, which takes an empty number as the sign of a new
    // account.
    NouveauNumero->clear();
    debuterModification();
}

void SaisieComptesG::appliquerCodesDefaut()
{
    // The texts go in as they stand and return to the fields only when defaults were found, so an
    // account without defaults keeps what was typed.
    std::string db = s(CodeLiasseDB->text()), cr = s(CodeLiasseCR->text());
    bool trouve = false;
    if (appelerNoyau(this, m_ctx, [&] { return CodesLiasseDefaut(m_ctx, s(NouveauNumero->text()), db, cr, trouve); }) &&
        trouve) {
        CodeLiasseDB->setText(q(db));
        CodeLiasseCR->setText(q(cr));
    }
    CodeLiasseDB->setFocus();
}

void SaisieComptesG::valider()
{
    // Enter triggers Valider without moving the focus. Taking it here makes a field being typed in
    // end its editing first, while the signals of NouveauNumero still pass.
    Valider->setFocus();
    const bool total = Totalisateur->isChecked();
    // The number is completed and rewritten below without the rules of a typed
    // number, which would propose the default side again over the one chosen.
    const QSignalBlocker bloque(NouveauNumero);
    // A detail number is padded on the right: "411" becomes "41100000", and 8 digits stay as they
    // are. Default synthesis codes are fetched after that, from the full number, and only when
    // both fields are blank, so a single code typed by hand is kept.
    if (!total) {
        NouveauNumero->setText((NouveauNumero->text() + "00000000").left(8));
        if (CodeLiasseDB->text().trimmed().isEmpty() && CodeLiasseCR->text().trimmed().isEmpty())
            appliquerCodesDefaut();
    }
    // Called by hand because the blocker also holds back editingFinished.
    quitterNouveauNumero();
    int32_t numero = 0;
    if (const Resultat r = VerifierNumeroCompte(m_ctx, s(NouveauNumero->text()), total, m_enregistrement, numero)) {
        AfficherErreur(this, m_ctx, *r);
        NouveauNumero->setFocus();
        return;
    }
    NouveauNumero->setText(QString::number(numero));
    if (const Resultat r = VerifierCodeAppel(m_ctx, s(Code_Appel->text()), m_enregistrement)) {
        AfficherErreur(this, m_ctx, *r);
        Code_Appel->setFocus();
        return;
    }
    // A blank sector is accepted; text that matches no sector is refused, since it would otherwise
    // be stored as 0 like a blank one.
    if (!LeSecteur->text().trimmed().isEmpty() && IndexSecteur(m_ctx, s(LeSecteur->text())) == 0) {
        AfficherMessage(this, m_ctx, kMsgSecteurInconnu);
        LeSecteur->setFocus();
        return;
    }
    // m_compte is filled once the checks have passed. The side comes from the buttons, not from
    // what toggled last wrote, because replacing m_compte leaves a button that was already checked
    // silent.
    for (int i = 0; i < 3; ++i)
        if (Option1[i]->isChecked()) m_compte.Prepositionnement = static_cast<uint8_t>(i);
    m_compte.Numero = numero;
    m_compte.Libelle = s(Libelle->text());
    m_compte.CodeLiasseDebit = s(CodeLiasseDB->text());
    m_compte.CodeLiasseCredit = s(CodeLiasseCR->text());
    m_compte.CodeAppel = s(Code_Appel->text());
    m_compte.Secteur = IndexSecteur(m_ctx, s(LeSecteur->text()));
    // The call gets a copy, so after a failure m_enregistrement still designates the record being
    // edited and Valider can be used again.
    int16_t enregistrement = m_enregistrement;
    // The account's place in the chart's order is written with it.
    bool ordre = false;
    if (!appelerNoyau(this, m_ctx, [&] { return EnregistrerCompteG(m_ctx, m_compte, enregistrement, ordre); }))
        return;
    terminerModification();
    // numero is a local value and survives the clearing just done. The selector receives the short
    // form of the number; without a selector the dialog stays open, idle.
    if (m_ctx.CodeChoisi == kCodeChoisiCreation) {
        m_ctx.CodeChoisi = NumeroCompteCourt(numero);
        accept();
    }
}

void SaisieComptesG::abandonner()
{
    terminerModification();
    if (m_ctx.CodeChoisi == kCodeChoisiCreation) {
        // An empty CodeChoisi tells the selector that nothing was created.
        m_ctx.CodeChoisi.clear();
        QDialog::reject();
    }
}

void SaisieComptesG::supprimer()
{
    // The question names the account: one that cannot be read is said, and nothing is asked nor deleted.
    std::string compte;
    if (!appelerNoyau(this, m_ctx, [&] { return NumeroLibelleCompteG(m_ctx, m_enregistrement, compte); })) return;
    if (!DemanderOuiNonMessage(this, m_ctx, 120, q(compte))) return;
    // A failed deletion returns before terminerModification, so the account stays open for
    // editing.
    if (!appelerNoyau(this, m_ctx, [&] { return SupprimerCompteG(m_ctx, m_enregistrement); })) return;
    terminerModification();
}

void SaisieComptesG::interrogerCompte()
{
    Numero->setFocus();
    // ModeRecherche is shared through the context, so it is set for this search and put back to
    // kRechercheAucune before any return.
    m_ctx.ModeRecherche = kRechercheComptesTous;
    m_ctx.CommandeFeuille = s(Numero->text());
    int16_t touche = kToucheComptesG;
    RechercherParTouche(m_ctx, touche, this);
    m_ctx.ModeRecherche = kRechercheAucune;
    if (m_ctx.CodeChoisi.empty()) return;
    if (m_ctx.CodeChoisi == kCodeChoisiCreation) {
        // Cleared so that the new account counts as an ordinary one: valider then leaves the
        // dialog open instead of answering a selector.
        m_ctx.CodeChoisi.clear();
        ajouterCompte();
        return;
    }
    Numero->setText(q(m_ctx.CodeChoisi));
    ouvrirCompte();
}

void SaisieComptesG::interrogerSecteur()
{
    // The sector search answers in the same CodeChoisi that may hold this dialog's own creation
    // request. Without the copy, valider would no longer see that request and would not return the
    // new account. A creation chosen in the sector search is ignored.
    const std::string copie = m_ctx.CodeChoisi;
    m_ctx.CommandeFeuille = s(LeSecteur->text());
    int16_t touche = kToucheSecteurs;
    RechercherParTouche(m_ctx, touche, this);
    if (!m_ctx.CodeChoisi.empty() && m_ctx.CodeChoisi != kCodeChoisiCreation) LeSecteur->setText(q(m_ctx.CodeChoisi));
    m_ctx.CodeChoisi = copie;
}

void SaisieComptesG::importer()
{
    // exec returns when the list is closed, and the focus then goes to the number for checking or
    // completion.
    ListeDesComptesPCG import(m_ctx, this);
    import.exec();
    NouveauNumero->setFocus();
}
