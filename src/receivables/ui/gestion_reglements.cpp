/*
 * Runs the dialog that records and changes payments, against an invoice or, as deposits, against
 * an order; the genre given at construction selects which. It moves between a rest state, where
 * only the number and its buttons are open, an adding state that waits for a document number, and
 * a modification state filled from a recorded payment. Loading a document or a payment fills the
 * boxes, and their change signals look up accounts and recompute the difference. Validation
 * gathers the box texts and hands them, with the payment being edited, to ValiderReglement. The
 * context's CommandeFeuille and NumeroAOuvrir carry requests from other windows, and every edit
 * opened with DebuterSaisie must be ended once with TerminerSaisie.
 */
#include "receivables/ui/gestion_reglements.h"

#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/index_ecritures.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/appel_noyau.h"
#include "platform/controles_saisie.h"
#include "platform/fenetres.h"
#include "platform/message_box.h"
#include "platform/passage_fenetres.h"
#include "platform/recherche_par_touche.h"
#include "storage/catalogues.h"
#include "storage/contexte.h"
#include "storage/passage.h"
#include "platform/filtre_saisie.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Text from the context goes through droiteSansBlancs before display; s() does the reverse
// conversion without trimming, so the kernel calls receive what the box holds.
QString qt(const std::string& s) { return QString::fromStdString(droiteSansBlancs(s)); }
std::string s(const QString& t) { return t.toStdString(); }
const char* kFondInfo = "background-color: rgb(255, 233, 186);";

// Journals count from 1: index 0 or one above NombreJournaux gives an empty code instead of
// reading the table.
std::string codeJournal(const Contexte& ctx, int16_t j)
{
    return j >= 1 && j <= ctx.NombreJournaux ? droiteSansBlancs(ctx.TableJournaux[std::size_t(j)].Code) : "";
}
// Unlike the journal lookup, index 0 is accepted here and shows the code held in entry 0; only a
// negative index or one above NombreSecteurs gives an empty text.
std::string codeSecteur(const Contexte& ctx, int16_t i)
{
    return i >= 0 && i <= ctx.NombreSecteurs ? droiteSansBlancs(ctx.TableSecteurs[std::size_t(i)].Code) : "";
}

} // namespace

// The genre is stored before construire() runs because the object names, labels and captions
// depend on it. The dialog is left at rest; a request to add or modify is only taken up later, by
// activer().
GestionReglements::GestionReglements(Contexte& ctx, GenreReglement genre, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_genre(genre)
{
    const bool commande = genre == GenreReglement::Commande;
    setObjectName(commande ? QStringLiteral("GestionAcomptes") : QStringLiteral("GestionRecouvrements"));
    construire();
    m_dateDefaut = m_ctx.DateDuJour;
    const QString code = qt(m_ctx.DossierCommercialCourant.Code);
    setWindowTitle((commande ? QStringLiteral("Gestion des acomptes - Dossier ") : QStringLiteral("Gestion des recouvrements - Dossier ")) + code);
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(m_ctx);
    setWindowIcon(f.icone(QStringLiteral("IconeRecouvrements")));
    // The list is filled in table order, so a position in the combo box is also the slot number
    // that choisirMode uses to read ModesReglement.
    for (const Enr_ModeReglement& m : m_ctx.DossierCommercialCourant.ModesReglement) ModeRglt->addItem(qt(m.Libelle));
    ModeRglt->setCurrentIndex(-1);
    // Load adds the edit, the idle state takes it away again.
    DebuterSaisie(m_ctx, kSaisieDocument);
    // passerAuRepos ends an edit only when this flag is set, so it must be raised between the two
    // calls for the opening and the ending to balance.
    m_enSaisie = true;
    passerAuRepos();
}

// Covers a dialog destroyed without passing through done(); after a normal closing terminer()
// finds m_ferme set and does nothing.
GestionReglements::~GestionReglements() { terminer(); }

// Creates the widgets, lays them out, then connects the signals. The connections come last, so the
// texts set during creation do not run handlers that read boxes not yet built.
void GestionReglements::construire()
{
    const bool commande = m_genre == GenreReglement::Commande;
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(m_ctx);
    // Every box made here gets the dialog as event filter, which is what gives it the "+" shortcut
    // and the selection of its text on focus. A width of 0 leaves the box without a maximum.
    const auto zone = [this](const char* nom, const QString& accessible, int largeur = 0) {
        auto* z = new QLineEdit(this);
        z->setObjectName(QString::fromLatin1(nom));
        z->setAccessibleName(accessible);
        if (largeur) z->setMaximumWidth(largeur);
        z->installEventFilter(this);
        return z;
    };
    const auto chercher = [&](const char* nom, const QString& aide) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nom));
        b->setIcon(f.icone(QStringLiteral("Chercher")));
        b->setToolTip(aide);
        b->setAccessibleName(aide);
        return b;
    };
    const auto etiquette = [this](const QString& texte, QWidget* buddy) {
        auto* l = new QLabel(texte, this);
        l->setBuddy(buddy);
        return l;
    };

    NumeroRecouvrement = zone(commande ? "NumeroAcompte" : "NumeroRecouvrement", QStringLiteral("N°"), 80);
    NumeroRecouvrement->setValidator(new FiltreSaisie(FiltrerChiffres, NumeroRecouvrement));
    Ajouter = new QPushButton(QStringLiteral("Ajouter (+)"), this);
    Ajouter->setObjectName(QStringLiteral("Ajouter"));
    Modifier = new QPushButton(QStringLiteral("&Modifier"), this);
    Modifier->setObjectName(QStringLiteral("Modifier"));
    Quitter = new QPushButton(QStringLiteral("&Fermer"), this);
    Quitter->setObjectName(QStringLiteral("Quitter"));
    NumeroFacture = zone(commande ? "NumeroCommande" : "NumeroFacture",
                         commande ? QStringLiteral("N° de commande") : QStringLiteral("N° de facture"), 80);
    NumeroFacture->setValidator(new FiltreSaisie(FiltrerChiffres, NumeroFacture));
    InterroFacture = chercher(commande ? "InterroCommande" : "InterroFacture",
                              commande ? QStringLiteral("Choisir une commande") : QStringLiteral("Choisir une facture non soldée"));
    DateRecouvrement = zone(commande ? "DateAcompte" : "DateRecouvrement", QStringLiteral("Date"), 90);
    ModeRglt = new QComboBox(this);
    ModeRglt->setObjectName(QStringLiteral("ModeRglt"));
    ModeRglt->setEditable(true);
    ModeRglt->setAccessibleName(QStringLiteral("Mode de règlement"));
    ModeRglt->lineEdit()->setMaxLength(12);
    ModeRglt->installEventFilter(this);
    LeJournal = zone("LeJournal", QStringLiteral("Journal"), 50);
    LeJournal->setValidator(new FiltreSaisie(MettreEnMajuscule, LeJournal));
    InterroJournal = chercher("InterroJournal", QStringLiteral("Choisir un journal"));
    // Row order used by every array of three: 0 is the customer, 1 the bank or cash account, 2 the
    // difference. The labels hold accented letters, hence fromUtf8 below.
    const char* lignes[3] = {"client", "banque", "écart"};
    for (int i = 0; i < 3; ++i) {
        const QString suffixe = QStringLiteral(" (%1)").arg(QString::fromUtf8(lignes[i]));
        // The qPrintable buffer lasts only until the end of this statement, which is enough
        // because zone() copies the name into a QString.
        LeCompteG[std::size_t(i)] = zone(qPrintable(QStringLiteral("LeCompteG(%1)").arg(i)), QStringLiteral("Compte") + suffixe, 130);
        LeCompteG[std::size_t(i)]->setValidator(new FiltreSaisie(MettreEnMajuscule, LeCompteG[std::size_t(i)]));
        InterroCompteG[std::size_t(i)] = chercher(qPrintable(QStringLiteral("InterroCompteG(%1)").arg(i)), QStringLiteral("Choisir un compte") + suffixe);
        LeSecteur[std::size_t(i)] = zone(qPrintable(QStringLiteral("LeSecteur(%1)").arg(i)), QStringLiteral("Secteur") + suffixe, 50);
        LeSecteur[std::size_t(i)]->setValidator(new FiltreSaisie(MettreEnMajuscule, LeSecteur[std::size_t(i)]));
        InterroSecteur[std::size_t(i)] = chercher(qPrintable(QStringLiteral("InterroSecteur(%1)").arg(i)), QStringLiteral("Choisir un secteur") + suffixe);
    }
    // The amounts do not follow the row numbering: 0 is the amount due, 1 the amount received, and
    // 2 and 3 are the debit and credit sides of the single difference row.
    const QString nomsMontants[4] = {QStringLiteral("Montant dû"), QStringLiteral("Montant reçu"), QStringLiteral("Ecart au débit"),
                                     QStringLiteral("Ecart au crédit")};
    for (int i = 0; i < 4; ++i) {
        LeMontant[std::size_t(i)] = zone(qPrintable(QStringLiteral("LeMontant(%1)").arg(i)), nomsMontants[i], 110);
        LeMontant[std::size_t(i)]->setAlignment(Qt::AlignRight);
        PreparerChampMontant(LeMontant[std::size_t(i)]);
    }
    ActiverConversionDevise(m_ctx, LeMontant[1]);
    LeCompteA = zone("LeCompteA", QStringLiteral("Cpt analyt."), 60);
    LeCompteA->setValidator(new FiltreSaisie(MettreEnMajuscule, LeCompteA));
    InterroCompteA = chercher("InterroCompteA", QStringLiteral("Choisir un compte analytique"));
    NomClient = new QLabel(this);
    NomClient->setObjectName(QStringLiteral("NomClient"));
    NomClient->setStyleSheet(QString::fromLatin1(kFondInfo));
    NomClient->setMinimumHeight(52);
    NomClient->setAccessibleName(QStringLiteral("Client"));
    InfoComptable = new QLabel(this);
    InfoComptable->setObjectName(QStringLiteral("InfoComptable"));
    InfoComptable->setStyleSheet(QString::fromLatin1(kFondInfo));
    InfoComptable->setAccessibleName(QStringLiteral("Information comptable"));
    Valider = new QPushButton(QStringLiteral("&Valider"), this);
    Valider->setObjectName(QStringLiteral("Valider"));
    Abandonner = new QPushButton(QStringLiteral("A&bandonner"), this);
    Abandonner->setObjectName(QStringLiteral("Abandonner"));
    // Inside a QDialog, push buttons are auto-default unless told otherwise, and Enter would press
    // whichever has the focus. Turning this off leaves the choice to the setDefault calls made as
    // the state changes.
    for (QPushButton* b : {Ajouter, Modifier, Quitter, Valider, Abandonner}) b->setAutoDefault(false);

    auto* racine = new QVBoxLayout(this);
    auto* haut = new QHBoxLayout;
    haut->addWidget(etiquette(QStringLiteral("N°"), NumeroRecouvrement));
    haut->addWidget(NumeroRecouvrement);
    haut->addWidget(Ajouter);
    haut->addWidget(Modifier);
    haut->addStretch();
    haut->addWidget(Quitter);
    racine->addLayout(haut);

    auto* entete = new QGridLayout;
    entete->addWidget(etiquette(commande ? QStringLiteral("N° de commande") : QStringLiteral("N° de facture"), NumeroFacture), 0, 0);
    auto* fac = new QHBoxLayout;
    fac->addWidget(NumeroFacture);
    fac->addWidget(InterroFacture);
    fac->addStretch();
    entete->addLayout(fac, 0, 1);
    entete->addWidget(NomClient, 0, 2, 3, 1);
    entete->addWidget(etiquette(QStringLiteral("&Date"), DateRecouvrement), 1, 0);
    entete->addWidget(DateRecouvrement, 1, 1);
    entete->addWidget(etiquette(QStringLiteral("Mode de règlement"), ModeRglt), 2, 0);
    entete->addWidget(ModeRglt, 2, 1);
    entete->addWidget(etiquette(QStringLiteral("Journal"), LeJournal), 3, 0);
    auto* jrn = new QHBoxLayout;
    jrn->addWidget(LeJournal);
    jrn->addWidget(InterroJournal);
    jrn->addStretch();
    entete->addLayout(jrn, 3, 1);
    entete->setColumnStretch(2, 1);
    racine->addLayout(entete);

    auto* table = new QGridLayout;
    table->addWidget(new QLabel(QStringLiteral("Compte"), this), 0, 1);
    table->addWidget(new QLabel(QStringLiteral("Secteur"), this), 0, 2);
    table->addWidget(new QLabel(QStringLiteral("Débit"), this), 0, 3);
    table->addWidget(new QLabel(QStringLiteral("Crédit"), this), 0, 4);
    table->addWidget(new QLabel(QStringLiteral("Cpt analyt."), this), 0, 5);
    const QString rangs[3] = {QStringLiteral("Client"), QStringLiteral("Banque / caisse"),
                              commande ? QStringLiteral("Ecart règlement / commande") : QStringLiteral("Ecart règlement / facture")};
    for (int i = 0; i < 3; ++i) {
        table->addWidget(etiquette(rangs[i], LeCompteG[std::size_t(i)]), i + 1, 0);
        auto* c = new QHBoxLayout;
        c->addWidget(LeCompteG[std::size_t(i)]);
        c->addWidget(InterroCompteG[std::size_t(i)]);
        table->addLayout(c, i + 1, 1);
        auto* sct = new QHBoxLayout;
        sct->addWidget(LeSecteur[std::size_t(i)]);
        sct->addWidget(InterroSecteur[std::size_t(i)]);
        table->addLayout(sct, i + 1, 2);
    }
    table->addWidget(LeMontant[1], 2, 3);   // money received: a debit
    table->addWidget(LeMontant[0], 1, 4);   // the customer's line: a credit
    table->addWidget(LeMontant[2], 3, 3);
    table->addWidget(LeMontant[3], 3, 4);
    auto* ana = new QHBoxLayout;
    ana->addWidget(LeCompteA);
    ana->addWidget(InterroCompteA);
    table->addLayout(ana, 3, 5);
    racine->addLayout(table);
    racine->addWidget(InfoComptable);
    auto* bas = new QHBoxLayout;
    bas->addStretch();
    bas->addWidget(Valider);
    bas->addWidget(Abandonner);
    racine->addLayout(bas);

    // The chain goes through the boxes a user fills in and passes over the customer row, the
    // computed amounts and the difference row's sector, which activerLignes keeps locked.
    setTabOrder(NumeroRecouvrement, NumeroFacture);
    setTabOrder(NumeroFacture, DateRecouvrement);
    setTabOrder(DateRecouvrement, ModeRglt);
    setTabOrder(ModeRglt, LeJournal);
    setTabOrder(LeJournal, LeCompteG[1]);
    setTabOrder(LeCompteG[1], LeSecteur[1]);
    setTabOrder(LeSecteur[1], LeMontant[1]);
    setTabOrder(LeMontant[1], LeCompteG[2]);
    setTabOrder(LeCompteG[2], LeCompteA);
    setTabOrder(LeCompteA, Valider);

    // Enter follows the number box: empty means add, filled means open that payment.
    connect(NumeroRecouvrement, &QLineEdit::textChanged, this, [this](const QString& t) {
        (t.isEmpty() ? Ajouter : Modifier)->setDefault(true);
    });
    connect(Ajouter, &QPushButton::clicked, this, &GestionReglements::ajouter);
    connect(Modifier, &QPushButton::clicked, this, &GestionReglements::modifier);
    // QDialog::reject ends in the virtual done(), so this button shares the closing path of
    // Escape.
    connect(Quitter, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    connect(Valider, &QPushButton::clicked, this, &GestionReglements::valider);
    // Connected to pressed, so the edit is dropped as the button goes down rather than when it is
    // released.
    connect(Abandonner, &QPushButton::pressed, this, &GestionReglements::abandonner);
    // Fires on Enter and when the focus leaves the box, but not on setText; code that writes the
    // number itself must call chargerDocument afterwards.
    connect(NumeroFacture, &QLineEdit::editingFinished, this, &GestionReglements::chargerDocument);
    connect(InterroFacture, &QToolButton::clicked, this, &GestionReglements::chercherDocument);
    // The activated signal comes from a choice by the user only. Selecting an entry with
    // setCurrentIndex therefore leaves journal, bank account and sector alone unless choisirMode
    // is called as well.
    connect(ModeRglt, qOverload<int>(&QComboBox::activated), this, &GestionReglements::choisirMode);
    connect(LeJournal, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Index 0 means the typed code matches no journal, and the information line is emptied.
        const int16_t j = IndexJournal(m_ctx, s(t));
        InfoComptable->setText(j ? qt(m_ctx.TableJournaux[std::size_t(j)].Libelle) : QString());
    });
    for (int i = 0; i < 3; ++i) {
        connect(LeCompteG[std::size_t(i)], &QLineEdit::textChanged, this, [this, i] { compteChange(i); });
        connect(LeSecteur[std::size_t(i)], &QLineEdit::textChanged, this, [this, i] {
            const int16_t k = IndexSecteur(m_ctx, s(LeSecteur[std::size_t(i)]->text()));
            InfoComptable->setText(k ? qt(m_ctx.TableSecteurs[std::size_t(k)].Libelle) : QString());
        });
        connect(InterroCompteG[std::size_t(i)], &QToolButton::clicked, this,
                [this, i] { RechercherPourChamp(m_ctx, LeCompteG[std::size_t(i)], kToucheComptesG, kRechercheComptesDetail); });
        connect(InterroSecteur[std::size_t(i)], &QToolButton::clicked, this,
                [this, i] { RechercherPourChamp(m_ctx, LeSecteur[std::size_t(i)], kToucheSecteurs, kRechercheAucune); });
    }
    connect(LeCompteA, &QLineEdit::textChanged, this, [this](const QString& t) {
        CompteASaisi lu;
        // A failed or empty lookup blanks the line, so the label of the previous analytic account
        // does not stay beside a different code.
        InfoComptable->setText(lireAuChangement(this, m_ctx, [&] { return LireCompteASaisi(m_ctx, s(t), lu); })
                                   ? qt(lu.libelle)
                                   : QString());
    });
    connect(InterroJournal, &QToolButton::clicked, this,
            [this] { RechercherPourChamp(m_ctx, LeJournal, kToucheJournaux, kRechercheAucune); });
    connect(InterroCompteA, &QToolButton::clicked, this,
            [this] { RechercherPourChamp(m_ctx, LeCompteA, kToucheComptesA, kRechercheAucune); });
    // Only the due and received amounts are watched. The two difference boxes are written by
    // recalculerEcart, and watching them would start the calculation again from its own output.
    for (int i = 0; i < 2; ++i)
        connect(LeMontant[std::size_t(i)], &QLineEdit::textChanged, this, [this, i] { montantChange(i); });
    // The check waits until the user leaves the box, so that a half-typed amount is not replaced
    // by zero while typing.
    connect(LeMontant[1], &QLineEdit::editingFinished, this, [this] {
        if (!EstNumerique(s(LeMontant[1]->text()))) LeMontant[1]->setText(TexteMontantSaisi(0.0));
    });
}

// ---- states ----

void GestionReglements::passerAuRepos()
{
    // Set before any box is disabled: a box that loses the focus this way can emit
    // editingFinished, and chargerDocument ignores that signal once the state is no longer Ajout.
    m_etat = EtatReglement::Repos;
    InterroFacture->setEnabled(false);
    NumeroFacture->clear();
    NumeroFacture->setEnabled(false);
    DateRecouvrement->clear();
    DateRecouvrement->setEnabled(false);
    viderLignes();
    // Must follow viderLignes: emptying the bank account runs compteChange, which may unlock its
    // sector, and this call locks it again.
    activerLignes(false);
    NomClient->clear();
    // Cleared after the boxes because their change handlers write to this line.
    InfoComptable->clear();
    Valider->setEnabled(false);
    Abandonner->setEnabled(false);
    NumeroRecouvrement->setEnabled(true);
    Ajouter->setEnabled(AjoutReglementPermis(m_ctx));
    Modifier->setEnabled(true);
    Quitter->setEnabled(true);
    // The flag makes repeated calls harmless: ajouter calls this method at rest, where no edit is
    // open to end.
    if (m_enSaisie) {
        TerminerSaisie(m_ctx, kSaisieDocument);
        m_enSaisie = false;
    }
}

// Opens the edit, unless one is already open, and locks the buttons that would start another or
// close the window. An addition unlocks only the date and the document number, the rows waiting
// for chargerDocument; a modification already has its document, so its rows and Valider open at
// once and the document number stays locked.
void GestionReglements::entrerEdition(EtatReglement etat)
{
    m_etat = etat;
    if (!m_enSaisie) {
        DebuterSaisie(m_ctx, kSaisieDocument);
        m_enSaisie = true;
    }
    NumeroRecouvrement->setEnabled(false);
    Ajouter->setEnabled(false);
    Modifier->setEnabled(false);
    Quitter->setEnabled(false);
    Abandonner->setEnabled(true);
    DateRecouvrement->setEnabled(true);
    if (etat == EtatReglement::Ajout) {
        NumeroFacture->setEnabled(true);
        InterroFacture->setEnabled(true);
        NumeroFacture->setFocus();
    } else {
        activerLignes(true);
        Valider->setEnabled(true);
        Valider->setDefault(true);
        DateRecouvrement->setFocus();
    }
}

// Opens or locks the rows as a whole. The second group stays locked in both cases, since the
// customer row, the amount due, the difference row's sector and both difference amounts are filled
// by the dialog, not by the user.
void GestionReglements::activerLignes(bool actives)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ModeRglt, LeJournal, InterroJournal, LeMontant[1], LeCompteG[1],
                                                      InterroCompteG[1], LeSecteur[1], InterroSecteur[1], LeCompteG[2],
                                                      InterroCompteG[2], LeCompteA, InterroCompteA})
        w->setEnabled(actives);
    for (QWidget* w : std::initializer_list<QWidget*>{LeCompteG[0], InterroCompteG[0], LeSecteur[0], InterroSecteur[0],
                                                      LeSecteur[2], InterroSecteur[2], LeMontant[0], LeMontant[2], LeMontant[3]})
        w->setEnabled(false);
    if (actives) {
        // Needed after the unlocking, because compteChange touches the bank sector only when the
        // account box is enabled; the loads fill that box while it is often still locked.
        compteChange(1);   // an imposed sector is applied and locked
        Valider->setDefault(true);
    }
}

void GestionReglements::viderLignes()
{
    ModeRglt->setCurrentIndex(-1);
    ModeRglt->setEditText({});
    LeJournal->clear();
    // Done before the accounts are cleared: each amount written can run recalculerEcart, which may
    // put a proposed account in the difference row, and the loop below removes it.
    for (QLineEdit* m : LeMontant) m->setText(TexteMontantSaisi(0.0));
    for (int i = 0; i < 3; ++i) {
        LeCompteG[std::size_t(i)]->clear();
        LeSecteur[std::size_t(i)]->clear();
    }
    LeCompteA->clear();
}

// ---- hand-over ----

void GestionReglements::showEvent(QShowEvent* evenement)
{
    QDialog::showEvent(evenement);
    QTimer::singleShot(0, this, &GestionReglements::activer);
}

// Activation can come before or after the timer started by showEvent, and again each time a
// message box or picker closes. activer clears the command it has handled, so later calls find
// nothing to do.
void GestionReglements::changeEvent(QEvent* evenement)
{
    QDialog::changeEvent(evenement);
    if (evenement->type() == QEvent::ActivationChange && isActiveWindow()) activer();
}

// Takes up the command left in the context by the calling window: an addition on the document
// NumeroAOuvrir, or the opening of the payment with that number. Any command still there at the
// end is dropped.
void GestionReglements::activer()
{
    if (m_ferme) return;
    const std::string commande = m_ctx.CommandeFeuille;
    if (commande == BaliseCommande::Ajouter && m_ctx.NumeroAOuvrir != 0 && m_premiereActivation && Ajouter->isEnabled()) {
        ajouter();
        // The date box is enabled only by entrerEdition, so this tells whether ajouter really
        // started or was refused.
        if (DateRecouvrement->isEnabled()) {
            NumeroFacture->setText(QString::number(m_ctx.NumeroAOuvrir));
            chargerDocument();
            DateRecouvrement->setFocus();
        }
    }
    if (commande == BaliseCommande::Ajouter) m_premiereActivation = false;
    if (commande == BaliseCommande::Modifier) {
        NumeroRecouvrement->setText(QString::number(m_ctx.NumeroAOuvrir));
        // Cleared before the call because modifier may show a message box; when that closes, this
        // window is activated again and would otherwise run the same command a second time.
        m_ctx.CommandeFeuille.clear();
        modifier();
    }
    m_ctx.CommandeFeuille.clear();
}

// ---- buttons ----

void GestionReglements::ajouter()
{
    // The "+" key reaches this method through click(), which does not move the focus, so it is
    // taken away from the current box here.
    Ajouter->setFocus();
    if (SaisieEnCoursActive(m_ctx)) {
        AfficherMessage(this, m_ctx, kMsgSaisieEnCours);
        NumeroRecouvrement->setFocus();
        return;
    }
    passerAuRepos();
    DateRecouvrement->setText(qt(m_dateDefaut));
    // Starting from an empty record keeps the old amount, entry and header of an earlier
    // modification from reaching ValiderReglement.
    m_enCours = ReglementEnCours{};
    m_enCours.nouveau = true;
    m_enCours.numero = NumeroNouveauReglement(m_ctx, m_genre);
    NumeroRecouvrement->setText(QString::number(m_enCours.numero));
    entrerEdition(EtatReglement::Ajout);
}

// Fetches the document whose number was typed, fills the rows from it and proposes full payment.
// It acts only while adding. Without a document, or when an account read fails on the way, the
// rows are emptied and locked and Valider is disabled, but the edit stays open for another number.
void GestionReglements::chargerDocument()
{
    if (m_etat != EtatReglement::Ajout) return;
    std::optional<DocumentARegler> doc;
    const Resultat r = ChargerDocumentARegler(m_ctx, m_genre, s(NumeroFacture->text()), doc);
    ModeRglt->setEditText({});
    // The message and the document are tested separately: a message is shown even if a document
    // came with it, and only a missing document stops the load.
    if (r) {
        if (r->message == kDebutMessagesHP2 + kHp2CommandeSupprimee || r->message == kDebutMessagesHP2 + kHp2CommandeTransferee) {
            // A message may carry fewer words than its text has places; a missing one becomes an
            // empty string.
            const auto mot = [&](std::size_t i) { return i < r->mots.size() ? qt(r->mots[i]) : QString(); };
            AfficherBoiteMessage(this, TexteMessageQ(m_ctx, r->message - kDebutMessagesHP2, mot(0), mot(1)), 48, {});
        } else {
            AfficherErreur(this, m_ctx, *r);
        }
    }
    if (!doc) {
        viderLignes();
        activerLignes(false);
        NomClient->clear();
        Valider->setEnabled(false);
        return;
    }
    // Shows the number as the document holds it, in place of what was typed.
    NumeroFacture->setText(QString::number(doc->numero));
    m_enCours.numeroPiece = doc->numero;
    // A new payment replaces no earlier one, so there is no old amount to take into account.
    m_enCours.ancienRegle = 0.0;
    // Opened before the first box is filled, since filling them sets off account lookups; echec()
    // then tells whether one of them failed.
    VeilleLectures veille(m_ctx);
    afficherDocument(*doc, doc->reste);
    ModeRglt->setEditText(qt(doc->piece.ModeReglement));
    // The received amount starts equal to the amount due, and the difference account starts as the
    // customer's own. Both copy boxes that afficherDocument has just filled, so they have to come
    // after it.
    LeMontant[1]->setText(LeMontant[0]->text());
    LeCompteG[2]->setText(LeCompteG[0]->text());
    LeCompteA->clear();
    // The slot whose label is the document's mode gives the journal and bank; the last one wins.
    const std::string mode = droiteSansBlancs(doc->piece.ModeReglement);
    for (int k = 0; k < 5; ++k)
        if (droiteSansBlancs(m_ctx.DossierCommercialCourant.ModesReglement[std::size_t(k)].Libelle) == mode) {
            ModeRglt->setCurrentIndex(k);
            choisirMode(k);
        }
    if (Resultat lecture = veille.echec()) {
        AfficherErreur(this, m_ctx, *lecture);
        viderLignes();
        activerLignes(false);
        NomClient->clear();
        Valider->setEnabled(false);
        return;
    }
    activerLignes(true);
    Valider->setEnabled(true);
    // Has to follow activerLignes(true): for an invoice, a difference account is proposed only
    // when its box is enabled.
    recalculerEcart();
}

// Shared by the load of a document and the display of a recorded payment. The amount due is passed
// apart because the two differ: the document's reste for a new payment, the du of the opened
// payment for a recorded one.
void GestionReglements::afficherDocument(const DocumentARegler& d, double du)
{
    NomClient->setText(QString::fromStdString(d.nomClient).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // The settled account is also kept in m_compteRegle, in the short form shown in the box, for
    // CompteEcartPropose.
    m_compteRegle = NumeroCompteCourt(NumeroCompteG(m_ctx, d.compteRegle));
    LeCompteG[0]->setText(qt(m_compteRegle));
    LeSecteur[0]->setText(qt(codeSecteur(m_ctx, d.piece.Secteur)));
    LeSecteur[2]->setText(LeSecteur[0]->text());
    LeMontant[0]->setText(TexteMontantSaisi(du));
}

// Fills journal, bank account and sector from the settings of a payment mode. Anything outside the
// five slots, 0 to 4, is ignored, which includes the -1 of an empty selection.
void GestionReglements::choisirMode(int index)
{
    if (index < 0 || index > 4) return;
    const Enr_ModeReglement& m = m_ctx.DossierCommercialCourant.ModesReglement[std::size_t(index)];
    LeJournal->setText(qt(codeJournal(m_ctx, m.Journal)));
    // An account that cannot be read is said (once by a load that fills the
    // boxes), and the box is emptied: it never keeps the account shown
    // before, which the save would take.
    int32_t numero = 0;
    if (!lireAuChangement(this, m_ctx, [&] { return NumeroCompteG(m_ctx, m.Compte, numero); })) numero = 0;
    LeCompteG[1]->setText(qt(NumeroCompteCourt(numero)));
    LeSecteur[1]->setText(qt(codeSecteur(m_ctx, m.Secteur)));
}

// Runs at each change of an account box and shows what the lookup found. For the bank row alone it
// also applies the sector the account imposes.
void GestionReglements::compteChange(int i)
{
    // A chart that cannot be read is said: the box then imposes nothing, and the save looks it up again.
    CompteGSaisi lu;
    if (!lireAuChangement(this, m_ctx, [&] {
            // Only the first eight characters are looked up: "51200000 Bank" is searched as
            // "51200000".
            return LireCompteGSaisi(m_ctx, s(LeCompteG[std::size_t(i)]->text().left(8)), lu);
        }))
        lu = CompteGSaisi{};
    InfoComptable->setText(qt(lu.texte));
    // While the bank account is locked its sector is left as the load wrote it; activerLignes
    // calls this method again when the rows open.
    if (i != 1 || !LeCompteG[1]->isEnabled()) return;
    // Unlocked first, so that going from an account with an imposed sector to one without, or to
    // an unknown one, gives the box back to the user.
    LeSecteur[1]->setEnabled(true);
    InterroSecteur[1]->setEnabled(true);
    if (lu.index == 0) return;
    const Enr_CompteGeneral& c = lu.compte;
    // A sector of 0 on the account means that none is imposed.
    if (c.Secteur != 0) {
        LeSecteur[1]->setText(qt(codeSecteur(m_ctx, c.Secteur)));
        LeSecteur[1]->setEnabled(false);
        InterroSecteur[1]->setEnabled(false);
    }
}

// Guards the due and received amounts. With fabs the limit holds for both signs, and an amount
// exactly equal to kMontantMaxPiece is already refused.
void GestionReglements::montantChange(int i)
{
    QLineEdit* z = LeMontant[std::size_t(i)];
    const std::string t = s(z->text());
    if ((EstNumerique(t) && std::fabs(LireMontant(t)) >= kMontantMaxPiece) || MontantHorsLimite(t)) {
        // Writing zero emits textChanged and so runs this handler again with a valid amount; that
        // inner call recomputes the difference, which is why this one can return.
        z->setText(TexteMontantSaisi(0.0));
        if (z->isEnabled()) z->selectAll();
        return;
    }
    recalculerEcart();
}

// Derives the difference row from the due and received boxes, at each change of either and at the
// end of a load. If one of them is not a number, for instance while it is being typed, the
// difference counts as zero.
void GestionReglements::recalculerEcart()
{
    const std::string du = s(LeMontant[0]->text()), recu = s(LeMontant[1]->text());
    const double ecart = EstNumerique(du) && EstNumerique(recu) ? EcartReglement(LireMontant(du), LireMontant(recu)) : 0.0;
    // An order asks for a proposal even with the box locked, but with Aucune; an invoice asks with
    // Arrondis and only when the box is open, so a recorded account is not replaced while a
    // payment is being displayed.
    if (LeCompteG[2]->isEnabled() || m_genre == GenreReglement::Commande) {
        const PropositionEcart p = m_genre == GenreReglement::Commande ? PropositionEcart::Aucune : PropositionEcart::Arrondis;
        std::optional<std::string> compte;
        const bool propose =
            appelerNoyau(this, m_ctx, [&] { return CompteEcartPropose(m_ctx, p, ecart, m_compteRegle, compte); });
        // Without a proposal, or after a failed call, the account already in the box stays.
        if (propose && compte) LeCompteG[2]->setText(qt(*compte));
    }
    // The sign picks the column and the other one shows zero: a difference of 5 gives 5 in debit
    // and 0 in credit, and -5 gives 0 in debit and 5 in credit.
    LeMontant[2]->setText(ecart >= 0 ? TexteMontantSaisi(ecart) : TexteMontantSaisi(0.0));
    LeMontant[3]->setText(ecart < 0 ? TexteMontantSaisi(-ecart) : TexteMontantSaisi(0.0));
}

// Opens the payment whose number is in the box. One that may not be changed is still displayed,
// with its message, but the dialog stays at rest with the rows locked.
void GestionReglements::modifier()
{
    std::optional<ReglementOuvert> o;
    Resultat r = OuvrirReglement(m_ctx, m_genre, s(NumeroRecouvrement->text()), o);
    if (o) {
        // The boxes are saved again as they are filled: a chart that could not be read stops here.
        VeilleLectures veille(m_ctx);
        montrerReglement(*o);
        if (Resultat lecture = veille.echec()) {
            r = lecture;
            // A failed account read takes the same way out as a payment that may not be changed:
            // shown, explained, not editable.
            o->modifiable = false;
        }
    }
    if (r) {
        if (r->message == kDebutMessagesHP2 + kHp2LigneLettree) {
            AfficherBoiteMessage(this, TexteMessageQ(m_ctx, kHp2LigneLettree, qt(r->mots.at(0)), qt(r->mots.at(1))), 16, {});
        } else if (r->message == kDebutMessagesHP2 + kHp2CommandeSupprimee || r->message == kDebutMessagesHP2 + kHp2CommandeTransferee) {
            AfficherBoiteMessage(this, TexteMessageQ(m_ctx, r->message - kDebutMessagesHP2, qt(r->mots.at(0)), qt(r->mots.at(1))), 48, {});
        } else {
            AfficherErreur(this, m_ctx, *r);
        }
    }
    if (!o || !o->modifiable) {
        NumeroRecouvrement->setFocus();
        return;
    }
    // Filled only once no refusal is left. The old amount, the entry and the header go with the
    // new input to ValiderReglement, which needs them to replace the recorded payment.
    m_enCours = ReglementEnCours{};
    m_enCours.numero = o->numero;
    m_enCours.numeroPiece = o->enr.NumeroPiece;
    m_enCours.ancienRegle = o->ancienRegle;
    m_enCours.ecriture = o->ecriture;
    m_enCours.entete = o->entete;
    entrerEdition(EtatReglement::Modification);
}

// Called before entrerEdition, while the rows are still locked: compteChange then leaves the
// recorded sectors alone, and for an invoice recalculerEcart does not replace the recorded
// difference account.
void GestionReglements::montrerReglement(const ReglementOuvert& o)
{
    DateRecouvrement->setText(qt(o.enr.Date));
    NumeroFacture->setText(qt(FormaterNombre(o.enr.NumeroPiece, "####0")));
    ModeRglt->setCurrentIndex(-1);
    // The recorded label is written as plain text, so it shows even if the mode is no longer in
    // the list, and the mode's current settings do not overwrite the recorded journal and bank.
    ModeRglt->setEditText(qt(o.enr.ModeReglement));
    afficherDocument(o.document, o.du);
    LeJournal->setText(qt(codeJournal(m_ctx, o.enr.Journal)));
    // Runs after afficherDocument on purpose: the accounts and sectors recorded with the payment
    // replace those taken from the document.
    for (std::size_t i = 0; i < 3; ++i) {
        LeCompteG[i]->setText(qt(NumeroCompteCourt(NumeroCompteG(m_ctx, o.enr.Comptes[i]))));
        LeSecteur[i]->setText(qt(codeSecteur(m_ctx, o.enr.Secteurs[i])));
    }
    // Follows the customer account now in the box, which may differ from the one afficherDocument
    // took from the document.
    m_compteRegle = s(LeCompteG[0]->text());
    LeCompteA->setText(qt(ReferenceCompteA(m_ctx, o.enr.CompteA)));
    // The amount received as recorded; the amount due as the document owes it with this payment taken out.
    LeMontant[1]->setText(TexteMontantSaisi(o.enr.Montants[1]));
    recalculerEcart();
}

// Puts the cursor in the box that caused a refusal; Aucun leaves the focus where it is.
void GestionReglements::focaliser(ChampReglement champ)
{
    QWidget* cible = nullptr;
    switch (champ) {
    case ChampReglement::Date: cible = DateRecouvrement; break;
    case ChampReglement::Journal: cible = LeJournal; break;
    case ChampReglement::Compte1: cible = LeCompteG[1]; break;
    case ChampReglement::Compte2: cible = LeCompteG[2]; break;
    case ChampReglement::Secteur1: cible = LeSecteur[1]; break;
    case ChampReglement::CompteA: cible = LeCompteA; break;
    case ChampReglement::Montant: cible = LeMontant[1]; break;
    case ChampReglement::Aucun: break;
    }
    if (cible) cible->setFocus();
}

// Collects the boxes as text and leaves the checking and the saving to ValiderReglement. A refusal
// shows its messages and returns with the edit still open and the input intact, so the user can
// correct it or abandon.
void GestionReglements::valider()
{
    if (m_etat == EtatReglement::Repos) return;
    // The lists are emptied before the attempt, so this happens even when the payment is then
    // refused.
    ViderListesEcritures();
    if (m_genre == GenreReglement::Commande) ViderListesCommandes();
    else ViderListesClients();
    SaisieReglement saisie;
    saisie.date = s(DateRecouvrement->text());
    saisie.modeReglement = s(ModeRglt->currentText());
    saisie.journal = s(LeJournal->text());
    for (std::size_t i = 0; i < 3; ++i) {
        saisie.comptes[i] = s(LeCompteG[i]->text());
        saisie.secteurs[i] = s(LeSecteur[i]->text());
    }
    saisie.compteA = s(LeCompteA->text());
    saisie.du = s(LeMontant[0]->text());
    saisie.recu = s(LeMontant[1]->text());
    ReglementValide v;
    std::optional<RefusReglement> refus;
    try {
        refus = ValiderReglement(m_ctx, m_genre, saisie, m_enCours, v);
    } catch (const std::exception& ex) {
        journaliser(ex.what());
        // An exception is logged and turned into an ordinary refusal without a field, so it does
        // not escape into Qt's event handling and the edit remains open.
        refus = RefusReglement{{Erreur{kMsgErreurInterne, {}, {}}}, ChampReglement::Aucun};
    }
    if (refus) {
        for (const Erreur& e : refus->messages) AfficherErreur(this, m_ctx, e);
        focaliser(refus->champ);
        return;
    }
    // The sorting is only noted here and done once in terminer, however many payments are entered
    // before the window closes.
    if (v.indexATrier) m_indexATrier = 1;
    DateRecouvrement->setText(qt(saisie.date));
    if (v.nouveau) {
        // Emptying the number also makes Ajouter the default button again, and the date just used
        // is offered for the next payment; a date that cannot be read leaves the former default.
        NumeroRecouvrement->clear();
        if (const auto d = LireDate(saisie.date)) m_dateDefaut = *d;
    }
    passerAuRepos();
    // A nonzero number means that another window opened this dialog for one operation, so it
    // closes once that is done; otherwise it stays at rest for the next payment.
    if (m_ctx.NumeroAOuvrir != 0) {
        m_ctx.NumeroAOuvrir = 0;
        accept();
    }
}

// Drops the current edit without saving. As in valider, a dialog opened for a single operation
// then closes, here with a rejected result.
void GestionReglements::abandonner()
{
    if (!Abandonner->isEnabled()) return;
    passerAuRepos();
    if (m_ctx.NumeroAOuvrir != 0) {
        m_ctx.NumeroAOuvrir = 0;
        // passerAuRepos has already disabled Abandonner, so done() does not take this for an
        // Escape during an edit and goes on to close.
        QDialog::reject();
    }
}

// Lets the user pick the document in another window. The typed number goes out in CommandeFeuille
// and the choice comes back in CodeChoisi, which is emptied first so that leaving the picker
// without choosing cannot return an older code.
void GestionReglements::chercherDocument()
{
    NumeroFacture->setFocus();
    m_ctx.CommandeFeuille = s(NumeroFacture->text());
    m_ctx.CodeChoisi.clear();
    const std::string_view picker = m_genre == GenreReglement::Commande ? std::string_view("TransfertCommandes_Saisie")
                                                                         : std::string_view("FacturesNonSoldees_Saisie");
    ouvrirFenetre(picker, DemandeFenetre{m_ctx, this});
    // Emptied so that the number passed to the picker does not stay in the context, where activer
    // reads its commands.
    m_ctx.CommandeFeuille.clear();
    if (!m_ctx.CodeChoisi.empty()) {
        NumeroFacture->setText(qt(m_ctx.CodeChoisi));
        // Called directly because setText does not emit editingFinished.
        chargerDocument();
        DateRecouvrement->setFocus();
    }
}

// ---- keys and closing ----

bool GestionReglements::eventFilter(QObject* objet, QEvent* evenement)
{
    if (evenement->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evenement);
        if (k->text() == QStringLiteral("+")) {
            if (Ajouter->isEnabled()) Ajouter->click();
            // The "+" is swallowed even when Ajouter is disabled, so it cannot be typed into these
            // boxes, amounts included.
            return true;
        }
    }
    if (evenement->type() == QEvent::FocusIn) {
        if (auto* z = qobject_cast<QLineEdit*>(objet)) {
            // Delayed until the current event is over: on a mouse click the press that gives the
            // focus also places the cursor, which would undo an immediate selection.
            QTimer::singleShot(0, z, &QLineEdit::selectAll);
            // While the document number can change, the rows may belong to another document;
            // leaving the box runs chargerDocument, which enables Valider again if the load
            // succeeds.
            if (z == NumeroFacture) Valider->setEnabled(false);
            if (z == DateRecouvrement) Valider->setDefault(true);
            if (z == NumeroRecouvrement) (z->text().isEmpty() ? Ajouter : Modifier)->setDefault(true);
        }
    }
    return QDialog::eventFilter(objet, evenement);
}

// Quitter is disabled exactly while an edit is open, so it serves as the test. A spontaneous event
// comes from the window system; a close() made by the program is let through to done().
void GestionReglements::closeEvent(QCloseEvent* evenement)
{
    // The close box is refused while a payment is being edited.
    if (!Quitter->isEnabled() && evenement->spontaneous()) {
        evenement->ignore();
        return;
    }
    QDialog::closeEvent(evenement);
}

// Common end of every closing through accept or reject. The first Escape during an edit only
// abandons it and keeps the window, and a second one closes; a dialog opened for one operation
// closes at the first.
void GestionReglements::done(int resultat)
{
    // Escape presses the cancel button: Abandonner while editing, Fermer at rest.
    if (resultat == QDialog::Rejected && Abandonner->isEnabled() && !m_ferme) {
        passerAuRepos();
        if (m_ctx.NumeroAOuvrir == 0) return;
        m_ctx.NumeroAOuvrir = 0;
    }
    // Comes before QDialog::done so that an indexing error can be shown while the dialog is still
    // there to own the message.
    terminer();
    QDialog::done(resultat);
}

// Releases what the dialog still holds: the open edit, the postponed sorting of the entries and
// the number to open. Both done() and the destructor call it, and m_ferme lets only the first call
// work.
void GestionReglements::terminer()
{
    if (m_ferme) return;
    // Raised before the indexing, whose error box can activate this window again; activer then
    // returns at once instead of taking up a command.
    m_ferme = true;
    if (m_enSaisie) {
        TerminerSaisie(m_ctx, kSaisieDocument);
        m_enSaisie = false;
    }
    if (m_indexATrier) {
        // A failure is shown; the window closes all the same, nothing in it
        // would mend the index.
        (void)appelerNoyau(this, m_ctx, [&] { return IndexerEcritures(m_ctx, m_indexATrier, kModeRetrier); });
        m_indexATrier = 0;
    }
    m_ctx.NumeroAOuvrir = 0;
    m_premiereActivation = true;
}

// Registers the same dialog class under two names, one for each genre. Each call builds the dialog
// on the stack and blocks in exec(), so it is destroyed before the result reaches the caller and
// the context only has to outlive the call.
void enregistrerFenetresReglements()
{
    EnregistrerProcedure(QStringLiteral("GestionRecouvrements"), [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        GestionReglements d(ctx, GenreReglement::Facture, parent);
        return d.exec();
    });
    EnregistrerProcedure(QStringLiteral("GestionAcomptes"), [](Contexte& ctx, QWidget* parent, const ProprietesFenetre&) {
        GestionReglements d(ctx, GenreReglement::Commande, parent);
        return d.exec();
    });
}
