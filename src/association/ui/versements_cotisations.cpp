/*
 * Runs the modal window where a payment is recorded against a fee or donation, and the picker that
 * lists the ones not yet settled. An entry starts in ajouter or modifier, the boxes are filled by
 * chargerCotisation or from the stored payment, and valider reads them again before handing the
 * record to EnregistrerVersement. Saved or given up, an entry ends in terminer, which goes back to
 * the idle state through etatRepos. Box signals do much of the work: setting a text also runs the
 * slot that looks up the account or recomputes the difference, so the order of the setText calls
 * matters. The picker returns its choice through the shared context, where an empty CodeChoisi
 * means that nothing was chosen.
 */
#include "association/ui/versements_cotisations.h"

#include "association/cotisations_non_soldees.h"
#include "association/dons.h"
#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/index_ecritures.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/appel_noyau.h"
#include "platform/controles_saisie.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "platform/outils_grille.h"
#include "platform/passage_fenetres.h"
#include "platform/recherche_par_touche.h"
#include "storage/contexte.h"
#include "storage/enr_ecriture.h"
#include "storage/passage.h"
#include "storage/registre.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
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

QString q(const std::string& s) { return QString::fromStdString(s); }
QString qt(const std::string& s) { return QString::fromStdString(droiteSansBlancs(s)); }
std::string s(const QString& t) { return t.toStdString(); }

const QString kFondInfo = QStringLiteral("background-color: rgb(255, 233, 186)");
// Largest absolute amount the first two amount boxes accept; a typed 1000000000 is over it and is
// replaced by zero.
constexpr double kMontantMax = 999999999.99;

// Both the computed difference and the saved amounts read a box through this function, so they
// work on the same value rounded to the cent.
double valeur(const QLineEdit* z) { return ArrondirCentimes(ValeurMontantSaisi(z->text())); }

// An index of zero, or one beyond the table, gives an empty text instead of a read outside
// TableJournaux, so an index taken from a record can be passed without a check.
QString codeJournal(const Contexte& ctx, int16_t j)
{
    return j > 0 && j <= kMaxJournaux ? qt(ctx.TableJournaux[std::size_t(j)].Code) : QString();
}
QString codeSecteur(const Contexte& ctx, int16_t n)
{
    return n > 0 && n <= kMaxSecteurs ? qt(ctx.TableSecteurs[std::size_t(n)].Code) : QString();
}

} // namespace

GestionVersementsCotisations::GestionVersementsCotisations(Contexte& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("GestionVersementsCotisations"));
    setWindowTitle(QStringLiteral("Versements des cotisations ou des dons - Dossier ")
                   + q(ctx.DossierCommercialCourant.Code));
    setWindowIcon(Feuille_PopUpMenus::charger(ctx).icone(QStringLiteral("IconeRecouvrements")));
    setModal(true);
    m_dateProposee = ctx.DateDuJour;
    construire();
    // etatRepos ends this entry at once, because m_enSaisie is already set. The window therefore
    // opens idle, and ajouter or modifier begin an entry of their own.
    DebuterSaisie(m_ctx, kSaisieDocument);
    m_enSaisie = true;
    etatRepos();
    // Must come after construire: findChildren only reaches widgets that exist by now, and a box
    // without the filter would miss the focus rules and the "+" key of eventFilter.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

GestionVersementsCotisations::~GestionVersementsCotisations()
{
    // Covers a window destroyed in the middle of an entry without passing through closeEvent,
    // which would otherwise leave the entry begun in the context.
    if (m_enSaisie) TerminerSaisie(m_ctx, kSaisieDocument);
}

void GestionVersementsCotisations::construire()
{
    const QIcon chercher = Feuille_PopUpMenus::charger(m_ctx).icone(QStringLiteral("Chercher"));
    const auto bouton = [&](const QString& nom, const QString& aide) {
        auto* b = new QToolButton(this);
        b->setObjectName(nom);
        b->setIcon(chercher);
        b->setToolTip(aide);
        b->setAccessibleName(aide);
        return b;
    };
    auto* racine = new QVBoxLayout(this);
    auto* haut = new QHBoxLayout;
    NumeroRecouvrement = ChampSaisie(this, "NumeroRecouvrement", 5, false);
    NumeroRecouvrement->setValidator(new QIntValidator(0, 99999, NumeroRecouvrement));
    auto* lNum = new QLabel(QStringLiteral("N°"), this);
    lNum->setBuddy(NumeroRecouvrement);
    NumeroRecouvrement->setAccessibleName(QStringLiteral("N°"));
    Ajouter = BoutonSaisie(this, "Ajouter", QStringLiteral("Ajouter (+)"));
    Modifier = BoutonSaisie(this, "Modifier", QStringLiteral("&Modifier"));
    Quitter = BoutonSaisie(this, "Quitter", QStringLiteral("&Fermer"));
    haut->addWidget(lNum);
    haut->addWidget(NumeroRecouvrement);
    haut->addStretch();
    for (QPushButton* b : {Ajouter, Modifier, Quitter}) haut->addWidget(b);
    racine->addLayout(haut);

    auto* g = new QGridLayout;
    const auto etiquette = [&](const QString& texte, QWidget* champ, int ligne, int colonne) {
        auto* l = new QLabel(texte, this);
        l->setBuddy(champ);
        // A name set earlier is kept. The text is copied before the "&" is removed, so the visible
        // label keeps its keyboard shortcut while the accessible name does without the sign.
        if (champ->accessibleName().isEmpty()) champ->setAccessibleName(QString(texte).remove(QLatin1Char('&')));
        g->addWidget(l, ligne, colonne);
        g->addWidget(champ, ligne, colonne + 1);
    };
    NumeroCotisation = ChampSaisie(this, "NumeroCotisation", 5, false);
    NumeroCotisation->setValidator(new QIntValidator(0, 99999, NumeroCotisation));
    etiquette(QStringLiteral("N° de la cotisation"), NumeroCotisation, 0, 0);
    InterroCotisation = bouton(QStringLiteral("InterroCotisation"), QStringLiteral("Cotisations et dons non soldés"));
    g->addWidget(InterroCotisation, 0, 2, Qt::AlignLeft);
    DateRecouvrement = ChampSaisie(this, "DateRecouvrement", 8, false);
    etiquette(QStringLiteral("&Date"), DateRecouvrement, 0, 3);
    NomClient = new QLabel(this);
    NomClient->setObjectName(QStringLiteral("NomClient"));
    NomClient->setStyleSheet(kFondInfo);
    NomClient->setAccessibleName(QStringLiteral("Cotisation"));
    NomClient->setMinimumHeight(48);
    g->addWidget(NomClient, 1, 0, 1, 6);
    ModeRglt = new QComboBox(this);
    ModeRglt->setObjectName(QStringLiteral("ModeRglt"));
    ModeRglt->setEditable(true);
    // Text typed in the list never adds a row. Row k thus stays entry k of ModesReglement, which
    // choisirMode and valider rely on when they use the row as an index.
    ModeRglt->setInsertPolicy(QComboBox::NoInsert);
    for (const Enr_ModeReglement& m : m_ctx.DossierCommercialCourant.ModesReglement) ModeRglt->addItem(qt(m.Libelle));
    etiquette(QStringLiteral("Mode de règlement"), ModeRglt, 2, 0);
    TypeRglt = new QComboBox(this);
    TypeRglt->setObjectName(QStringLiteral("TypeRglt"));
    // The row order is a code shared with the rest of the class: 0 is saved as "A", 1 as "C" and 2
    // as "E", and modifier maps them back the same way.
    TypeRglt->addItems({QStringLiteral("Autre"), QStringLiteral("CHQ"), QStringLiteral("ESP")});
    etiquette(QStringLiteral("Type de règlement"), TypeRglt, 2, 3);
    LeJournal = ChampSaisie(this, "LeJournal", 2, true);
    etiquette(QStringLiteral("Journal"), LeJournal, 3, 0);
    InterroJournal = bouton(QStringLiteral("InterroJournal"), QStringLiteral("Rechercher un journal"));
    g->addWidget(InterroJournal, 3, 2, Qt::AlignLeft);

    // These three rows share one index with the accounts and sectors of the payment record: 0 for
    // the fee, 1 for the payment, 2 for the difference. The amounts do not follow it, since the
    // difference has two boxes, LeMontant[2] for debit and LeMontant[3] for credit.
    const QString rangs[3] = {QStringLiteral("Cotisation-don"), QStringLiteral("Montant du versement"),
                              QStringLiteral("Ecart règlement / cotisation-don")};
    for (int i = 0; i < 3; ++i) {
        const auto k = std::size_t(i);
        const int ligne = 4 + i;
        auto* titre = new QLabel(rangs[i], this);
        g->addWidget(titre, ligne, 0);
        LeCompteG[k] = ChampSaisie(this, ("LeCompteG" + std::to_string(i)).c_str(), 8, true);
        LeCompteG[k]->setAccessibleName(QStringLiteral("Compte - ") + rangs[i]);
        titre->setBuddy(LeCompteG[k]);
        g->addWidget(LeCompteG[k], ligne, 1);
        InterroCompteG[k] = bouton(QStringLiteral("InterroCompteG%1").arg(i), QStringLiteral("Rechercher un compte"));
        g->addWidget(InterroCompteG[k], ligne, 2, Qt::AlignLeft);
        LeSecteur[k] = ChampSaisie(this, ("LeSecteur" + std::to_string(i)).c_str(), 2, true);
        LeSecteur[k]->setAccessibleName(QStringLiteral("Secteur - ") + rangs[i]);
        g->addWidget(LeSecteur[k], ligne, 3);
        InterroSecteur[k] = bouton(QStringLiteral("InterroSecteur%1").arg(i), QStringLiteral("Rechercher un secteur"));
        g->addWidget(InterroSecteur[k], ligne, 4, Qt::AlignLeft);
    }
    for (int i = 0; i < 4; ++i) {
        LeMontant[std::size_t(i)] = ChampSaisie(this, ("LeMontant" + std::to_string(i)).c_str(), 12, false);
        LeMontant[std::size_t(i)]->setAlignment(Qt::AlignRight);
        PreparerChampMontant(LeMontant[std::size_t(i)]);
    }
    LeMontant[0]->setAccessibleName(QStringLiteral("Montant dû"));
    LeMontant[1]->setAccessibleName(QStringLiteral("Montant du versement"));
    LeMontant[2]->setAccessibleName(QStringLiteral("Débit"));
    LeMontant[3]->setAccessibleName(QStringLiteral("Crédit"));
    g->addWidget(LeMontant[0], 4, 5);
    g->addWidget(LeMontant[1], 5, 5);
    auto* ecart = new QHBoxLayout;
    for (int i = 2; i < 4; ++i) {
        auto* l = new QLabel(i == 2 ? QStringLiteral("Débit") : QStringLiteral("Crédit"), this);
        l->setBuddy(LeMontant[std::size_t(i)]);
        LeMontant[std::size_t(i)]->setMinimumWidth(80);
        ecart->addWidget(l);
        ecart->addWidget(LeMontant[std::size_t(i)]);
    }
    g->addLayout(ecart, 6, 5);
    LeCompteA = ChampSaisie(this, "LeCompteA", 3, true);
    etiquette(QStringLiteral("Cpt analyt."), LeCompteA, 7, 3);
    InterroCompteA = bouton(QStringLiteral("InterroCompteA"), QStringLiteral("Rechercher un compte d'analyse"));
    g->addWidget(InterroCompteA, 7, 5, Qt::AlignLeft);
    InfoComptable = new QLabel(this);
    InfoComptable->setObjectName(QStringLiteral("InfoComptable"));
    InfoComptable->setStyleSheet(kFondInfo);
    InfoComptable->setAccessibleName(QStringLiteral("Information comptable"));
    InfoComptable->setMinimumHeight(20);
    g->addWidget(InfoComptable, 8, 0, 1, 6);
    racine->addLayout(g);

    auto* bas = new QHBoxLayout;
    Valider = BoutonSaisie(this, "Valider", QStringLiteral("&Valider"));
    Abandonner = BoutonSaisie(this, "Abandonner", QStringLiteral("A&bandonner"));
    bas->addStretch();
    bas->addWidget(Valider);
    bas->addWidget(Abandonner);
    racine->addLayout(bas);

    connect(Ajouter, &QPushButton::clicked, this, &GestionVersementsCotisations::ajouter);
    connect(Modifier, &QPushButton::clicked, this, &GestionVersementsCotisations::modifier);
    connect(Quitter, &QPushButton::clicked, this, [this] { close(); });
    connect(Valider, &QPushButton::clicked, this, &GestionVersementsCotisations::valider);
    connect(Abandonner, &QPushButton::pressed, this, &GestionVersementsCotisations::abandonner);
    // Enter opens the payment whose number is typed, or starts a new one while the box is empty.
    // Clearing the number after a save therefore makes Ajouter the default again.
    connect(NumeroRecouvrement, &QLineEdit::textChanged, this, [this](const QString& t) {
        Modifier->setDefault(!t.isEmpty());
        Ajouter->setDefault(t.isEmpty());
    });
    connect(NumeroCotisation, &QLineEdit::editingFinished, this, [this] { chargerCotisation(); });
    // activated is sent for a choice by the user, not for setCurrentIndex. Code that sets the row
    // itself has to call choisirMode afterwards if it wants the defaults of the mode.
    connect(ModeRglt, &QComboBox::activated, this, [this] { choisirMode(); });
    connect(LeJournal, &QLineEdit::textChanged, this, [this] {
        const int16_t j = IndexJournal(m_ctx, s(LeJournal->text()));
        m_versement.Journal = j;
        InfoComptable->setText(j > 0 ? qt(m_ctx.TableJournaux[std::size_t(j)].Libelle) : QString());
    });
    for (int i = 0; i < 3; ++i) {
        // textChanged is also sent when the code fills the box, so changerCompte runs for proposed
        // accounts as well as for typed ones.
        connect(LeCompteG[std::size_t(i)], &QLineEdit::textChanged, this, [this, i] { changerCompte(i); });
        connect(LeSecteur[std::size_t(i)], &QLineEdit::textChanged, this, [this, i] {
            const int16_t n = IndexSecteur(m_ctx, s(LeSecteur[std::size_t(i)]->text()));
            // codeSecteur is asked first because it checks the range; the table is indexed only
            // once it has returned a code.
            InfoComptable->setText(codeSecteur(m_ctx, n).isEmpty() ? QString()
                                                                   : qt(m_ctx.TableSecteurs[std::size_t(n)].Libelle));
        });
        connect(InterroCompteG[std::size_t(i)], &QToolButton::clicked, this, [this, i] {
            RechercherPourChamp(m_ctx, LeCompteG[std::size_t(i)], kToucheComptesG, kRechercheComptesDetail);
        });
        connect(InterroSecteur[std::size_t(i)], &QToolButton::clicked, this, [this, i] {
            RechercherPourChamp(m_ctx, LeSecteur[std::size_t(i)], kToucheSecteurs, kRechercheAucune);
        });
    }
    connect(LeCompteA, &QLineEdit::textChanged, this, [this] {
        CompteASaisi lu;
        // On a failed read the result is reset, so neither the index nor the label can keep a part
        // of it. The index goes to zero here and valider looks the account up again.
        if (!lireAuChangement(this, m_ctx, [&] { return LireCompteASaisi(m_ctx, s(LeCompteA->text()), lu); }))
            lu = CompteASaisi{};
        m_versement.CompteA = lu.index;
        InfoComptable->setText(qt(lu.libelle));
    });
    connect(InterroJournal, &QToolButton::clicked, this,
            [this] { RechercherPourChamp(m_ctx, LeJournal, kToucheJournaux, kRechercheAucune); });
    connect(InterroCompteA, &QToolButton::clicked, this,
            [this] { RechercherPourChamp(m_ctx, LeCompteA, kToucheComptesA, kRechercheAucune); });
    connect(InterroCotisation, &QToolButton::clicked, this, [this] {
        NumeroCotisation->setFocus();
        m_ctx.CommandeFeuille = s(NumeroCotisation->text());
        CotisationsNonSoldees_Saisie choix(m_ctx, this);
        choix.exec();
        m_ctx.CommandeFeuille.clear();
        // Nothing was chosen, so the number already typed stays as it is.
        if (m_ctx.CodeChoisi.empty()) return;
        NumeroCotisation->setText(q(m_ctx.CodeChoisi));
        // Emptied once used, so that this choice cannot be taken for the answer of a later search.
        m_ctx.CodeChoisi.clear();
        // setText does not send editingFinished, so writing the number would not by itself load
        // the fee.
        QuitterChamp(NumeroCotisation);
    });
    for (int i = 0; i < 2; ++i)
        connect(LeMontant[std::size_t(i)], &QLineEdit::textChanged, this, [this, i](const QString& t) {
            QLineEdit* z = LeMontant[std::size_t(i)];
            const QString texte = t.trimmed();
            // An empty box or a lone minus sign is the start of an amount being typed. It is left
            // alone, and the difference keeps its last value until there is a number to read.
            if (texte.isEmpty() || texte == QStringLiteral("-")) return;
            if (!EstNumerique(s(texte)) || std::abs(LireMontant(s(texte))) > kMontantMax) {
                // This setText runs the slot again with the zero text, so the outer call has
                // nothing left to compute and returns.
                z->setText(TexteMontantSaisi(0.0));
                if (z->isEnabled()) z->selectAll();
                return;
            }
            calculerEcart();
        });
}

// Opens or locks the boxes a user may fill once a fee is known. The due amount, the account and
// sector of the fee and the two difference boxes are not among them: they are only filled by code.
// Locking does not touch Valider, so callers that lock must also disable it.
void GestionVersementsCotisations::activerLignes(bool actives)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ModeRglt, LeJournal, InterroJournal, LeMontant[1], LeCompteG[1],
                                                      InterroCompteG[1], LeSecteur[1], InterroSecteur[1], LeCompteG[2],
                                                      InterroCompteG[2], LeCompteA, InterroCompteA})
        w->setEnabled(actives);
    if (actives) {
        // Has to follow the loop, for two reasons: changerCompte ignores the sector while the
        // account box is disabled, and the loop has just opened a sector that the account may
        // impose and that must be locked again.
        changerCompte(1);
        Valider->setEnabled(true);
        Valider->setDefault(true);
    }
}

// Puts the window back to idle, whatever state it was in. The payment number is the one box left
// untouched, so a payment just modified can be opened again at once.
void GestionVersementsCotisations::etatRepos()
{
    InterroCotisation->setEnabled(false);
    NumeroCotisation->clear();
    NumeroCotisation->setEnabled(false);
    DateRecouvrement->clear();
    DateRecouvrement->setEnabled(false);
    // Comes before the amounts are reset: each reset runs calculerEcart, which asks for a
    // difference account only while that box is enabled. Locked first, the box causes no such
    // lookup.
    activerLignes(false);
    ModeRglt->setCurrentIndex(0);
    ModeRglt->setEnabled(false);
    LeJournal->clear();
    for (QLineEdit* z : LeMontant) {
        z->setText(TexteMontantSaisi(0.0));
        z->setEnabled(false);
    }
    for (std::size_t i = 0; i < 3; ++i) {
        LeCompteG[i]->clear();
        LeSecteur[i]->clear();
        LeCompteG[i]->setEnabled(false);
        LeSecteur[i]->setEnabled(false);
        InterroCompteG[i]->setEnabled(false);
        InterroSecteur[i]->setEnabled(false);
    }
    LeCompteA->clear();
    NomClient->clear();
    InfoComptable->clear();
    Valider->setEnabled(false);
    Abandonner->setEnabled(false);
    NumeroRecouvrement->setEnabled(true);
    // With the validation date equal to the end of the year there is no day left for a new
    // payment, since valider wants a date after the first and not after the second. Modifier stays
    // open, as an old payment can still be displayed.
    Ajouter->setEnabled(m_ctx.ExerciceCourant.DateFin != m_ctx.ExerciceCourant.DateValidation);
    Modifier->setEnabled(true);
    Quitter->setEnabled(true);
    // The flag keeps the begin and end calls in pairs, because ajouter also calls this method when
    // no entry is open.
    if (m_enSaisie) {
        TerminerSaisie(m_ctx, kSaisieDocument);
        m_enSaisie = false;
    }
}

void GestionVersementsCotisations::ajouter()
{
    Ajouter->setFocus();
    if (m_ctx.SaisieEnCours != 0) {
        AfficherMessage(this, m_ctx, kMsgEditionEnCours);
        NumeroRecouvrement->setFocus();
        return;
    }
    etatRepos();
    // The new number follows the file's count as it is now: a file that
    // cannot be opened is said, and no payment is started on the count held before.
    if (!appelerNoyau(this, m_ctx, [&] { return RecompterFichier(m_ctx, Fic_Versements); })) {
        NumeroRecouvrement->setFocus();
        return;
    }
    DateRecouvrement->setText(q(m_dateProposee));
    // Payments are numbered from 1 without a gap, so the next number is the count plus one: with
    // 41 payments in the file the new one is 42.
    m_numero = static_cast<int16_t>(m_ctx.NombreVersements + 1);
    NumeroRecouvrement->setText(QString::number(m_numero));
    m_ancienRegle = 0.0;
    // Zero marks a payment that has no ledger entry yet; valider uses it to tell a new payment
    // from a modified one.
    m_ecriture = 0;
    m_valide = "0";
    // Must precede choisirMode below: filling the journal box writes m_versement.Journal, and a
    // later reset would wipe it.
    m_versement = Enr_Versement{};
    DebuterSaisie(m_ctx, kSaisieDocument);
    m_enSaisie = true;
    DateRecouvrement->setEnabled(true);
    NumeroCotisation->setEnabled(true);
    InterroCotisation->setEnabled(true);
    Abandonner->setEnabled(true);
    for (QPushButton* b : {Ajouter, Modifier, Quitter}) b->setEnabled(false);
    NumeroRecouvrement->setEnabled(false);
    NumeroCotisation->setFocus();
    ModeRglt->setCurrentIndex(0);
    choisirMode();
}

// Loads the fee whose number is in the box and proposes a payment of all that is left on it.
// Valider only becomes available at the very end; each way out before that leaves the lines locked
// or the save disabled.
void GestionVersementsCotisations::chargerCotisation()
{
    // The box is enabled only for a new payment. While an old one is modified its stored values
    // must stay, so nothing is loaded over them.
    if (!NumeroCotisation->isEnabled()) return;
    CotisationAPayer c;
    if (!appelerNoyau(this, m_ctx, [&] { return ChargerCotisation(m_ctx, s(NumeroCotisation->text()), c); })) return;
    if (!c.trouvee) {
        activerLignes(false);
        Valider->setEnabled(false);
        NomClient->clear();
        return;
    }
    // The boxes are filled from the chart: one that cannot be read is said once.
    VeilleLectures veille(m_ctx);
    NumeroCotisation->setText(QString::number(c.numero));
    NomClient->setText(q(TexteCotisation(c.don)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    ModeRglt->setCurrentIndex(c.mode);
    choisirMode();
    LeMontant[0]->setText(TexteMontantSaisi(c.reste));
    // The second account and the second sector of the fee go to the first row. The difference row
    // then copies that row, so it has to be filled after it.
    proposerCompte(0, c.don.Comptes[1]);
    LeSecteur[0]->setText(codeSecteur(m_ctx, c.don.Secteurs[1]));
    LeSecteur[2]->setText(LeSecteur[0]->text());
    LeCompteG[2]->setText(LeCompteG[0]->text());
    // The proposed payment equals what is left, so with 50.00 due the difference is zero until the
    // user changes the amount.
    LeMontant[1]->setText(LeMontant[0]->text());
    LeCompteA->clear();
    // A fee whose accounts could not be read is not taken up: its boxes lack
    // them, and saved they would post the payment without them. The number
    // left again, or the date box entered, reads it again.
    if (Resultat r = veille.echec()) {
        activerLignes(false);
        Valider->setEnabled(false);
        AfficherErreur(this, m_ctx, *r);
        NumeroCotisation->setFocus();
        return;
    }
    // Last on purpose: it applies the sector lock to the account finally proposed, and gives
    // access to Valider only once all reads have succeeded.
    activerLignes(true);
}

void GestionVersementsCotisations::choisirMode()
{
    const int k = ModeRglt->currentIndex();
    // The row is -1 when nothing is selected, and the file of modes is read for rows 0 to 4 only.
    // In other cases the boxes keep what they hold.
    if (k < 0 || k > 4) return;
    const Enr_ModeReglement& m = m_ctx.DossierCommercialCourant.ModesReglement[std::size_t(k)];
    LeJournal->setText(codeJournal(m_ctx, m.Journal));
    // The sector goes in before the account, because setting the account runs changerCompte, which
    // may replace this sector with the one the account imposes. The other way round, the sector of
    // the mode would win.
    LeSecteur[1]->setText(codeSecteur(m_ctx, m.Secteur));
    proposerCompte(1, m.Compte);
    const char nature = NatureModeReglement(m_ctx, k);
    TypeRglt->setCurrentIndex(nature == 'C' ? 1 : nature == 'E' ? 2 : 0);
}

void GestionVersementsCotisations::proposerCompte(int i, int16_t compte)
{
    // An account that cannot be read is said (once by a load that fills the
    // boxes), and the box is emptied: it never keeps the account shown
    // before, which the save would take.
    int32_t numero = 0;
    if (!lireAuChangement(this, m_ctx, [&] { return NumeroCompteG(m_ctx, compte, numero); })) numero = 0;
    LeCompteG[std::size_t(i)]->setText(q(NumeroCompteCourt(numero)));
}

void GestionVersementsCotisations::calculerEcart()
{
    // Positive when less is paid than is due. With 50.00 due, a payment of 30.00 gives 20.00 in
    // debit and zero in credit; a payment of 65.00 gives -15.00, shown as 15.00 in credit.
    // Rounding again removes the residue that subtracting doubles can leave.
    const double ecart = ArrondirCentimes(valeur(LeMontant[0]) - valeur(LeMontant[1]));
    std::string propose;
    // The disabled box stops the test before the lookup. This is what keeps the stored difference
    // account while modifier fills the amounts, since the lines are still locked at that point.
    if (LeCompteG[2]->isEnabled() &&
        appelerNoyau(this, m_ctx, [&] { return CompteEcartPropose(m_ctx, ecart, s(LeCompteG[0]->text()), propose); }))
        LeCompteG[2]->setText(q(propose));
    LeMontant[2]->setText(TexteMontantSaisi(ecart >= 0 ? ecart : 0.0));
    LeMontant[3]->setText(TexteMontantSaisi(ecart < 0 ? -ecart : 0.0));
}

void GestionVersementsCotisations::changerCompte(int i)
{
    const auto k = std::size_t(i);
    // A chart that cannot be read is said: the box then imposes nothing, and the save looks it up again.
    CompteGSaisi lu;
    if (!lireAuChangement(this, m_ctx, [&] { return LireCompteGSaisi(m_ctx, s(LeCompteG[k]->text()), lu); }))
        lu = CompteGSaisi{};
    InfoComptable->setText(q(lu.texte));
    // Only the payment row has a sector that its account can impose; for the other rows the work
    // ends with the label.
    if (i != 1 || !LeCompteG[1]->isEnabled()) return;
    // Opened before the account is examined, so that going from an account with a fixed sector to
    // one without, or to an unknown one, frees the box again.
    LeSecteur[1]->setEnabled(true);
    InterroSecteur[1]->setEnabled(true);
    if (lu.index == 0) return;
    const Enr_CompteGeneral& compte = lu.compte;
    if (compte.Secteur != 0) {
        LeSecteur[1]->setText(codeSecteur(m_ctx, compte.Secteur));
        LeSecteur[1]->setEnabled(false);
        InterroSecteur[1]->setEnabled(false);
    }
}

// Shows a stored payment and then opens it for editing if nothing forbids it. The boxes are filled
// before the refusal is examined, so a payment that may not be changed is still displayed, with
// its lines locked. No entry is begun until every test has passed, so the early returns have
// nothing to undo.
void GestionVersementsCotisations::modifier()
{
    if (m_ctx.SaisieEnCours != 0) {
        AfficherMessage(this, m_ctx, kMsgEditionEnCours);
        NumeroRecouvrement->setFocus();
        return;
    }
    const std::string texte = sansBlancs(s(NumeroRecouvrement->text()));
    if (!EstNumerique(texte)) {
        AfficherMessage(this, m_ctx, 200);
        NumeroRecouvrement->setFocus();
        return;
    }
    const int64_t n = ValeurEntiere(texte);
    // The number is written back as it was understood: 00042 becomes 42.
    NumeroRecouvrement->setText(QString::number(n));
    if (!appelerNoyau(this, m_ctx, [&] { return RecompterFichier(m_ctx, Fic_Versements); })) {
        NumeroRecouvrement->setFocus();
        return;
    }
    if (n < 1 || n > m_ctx.NombreVersements) {
        AfficherErreur(this, m_ctx, Erreur{kMsgNumeroVersementHorsFichier, {std::to_string(m_ctx.NombreVersements)}, {}});
        NumeroRecouvrement->setFocus();
        return;
    }
    OuvertureVersement o;
    if (!appelerNoyau(this, m_ctx, [&] { return PreparerModificationVersement(m_ctx, int16_t(n), o); })) return;
    const Enr_Versement& v = o.versement;
    // The boxes are saved again as they are filled: a chart that could not be read stops here.
    VeilleLectures veille(m_ctx);
    DateRecouvrement->setText(q(SerieVersDateCourte(v.Date)));
    NumeroCotisation->setText(QString::number(v.DonCotisation));
    // A stored mode above 4 matches no row, so the list is left where it is. Otherwise choisirMode
    // fills in the defaults of the mode, and the lines below put the stored type, journal,
    // accounts and sectors over them; run later, it would overwrite the payment's own values.
    if (v.ModeReglement <= 4) {
        ModeRglt->setCurrentIndex(v.ModeReglement);
        choisirMode();
    }
    TypeRglt->setCurrentIndex(v.TypeReglement == "C" ? 1 : v.TypeReglement == "E" ? 2 : 0);
    LeJournal->setText(codeJournal(m_ctx, v.Journal));
    for (std::size_t i = 0; i < 3; ++i) {
        proposerCompte(int(i), v.Comptes[i]);
        LeSecteur[i]->setText(codeSecteur(m_ctx, v.Secteurs[i]));
    }
    LeCompteA->setText(qt(ReferenceCompteA(m_ctx, v.CompteA)));
    // The due amount is stored with a negative sign and shown as positive: a stored -50.00 reads
    // 50.00, and valider turns the sign back.
    LeMontant[0]->setText(TexteMontantSaisi(-v.Montants[0]));
    LeMontant[1]->setText(TexteMontantSaisi(v.Montants[1]));
    NomClient->setText(q(TexteCotisation(o.don)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    if (Resultat r = veille.echec()) {
        AfficherErreur(this, m_ctx, *r);
        NumeroRecouvrement->setFocus();
        return;
    }
    if (o.refus) {
        // This refusal has a text of its own built from two words, so its list must hold both of
        // them: at() throws if one is absent.
        if (o.refus->message == kDebutMessagesHP2 + kHp2LigneVersementLettree)
            AfficherBoiteMessage(this, TexteMessageQ(m_ctx, kHp2LigneVersementLettree, q(o.refus->mots.at(0)),
                                                     q(o.refus->mots.at(1))), 16, QString());
        else
            AfficherErreur(this, m_ctx, *o.refus);
        NumeroRecouvrement->setFocus();
        return;
    }
    // Going on would leave m_ecriture at zero, which valider takes for a new payment.
    if (o.ecriture == 0) {
        NumeroRecouvrement->setFocus();
        return;
    }
    m_numero = int16_t(n);
    m_ecriture = o.ecriture;
    m_valide = o.entete.Valide;
    m_ancienRegle = o.ancienRegle;
    // Set after the boxes, because filling the journal box has written into the old m_versement.
    m_versement = v;
    DebuterSaisie(m_ctx, kSaisieDocument);
    m_enSaisie = true;
    DateRecouvrement->setEnabled(true);
    // The fee number stays disabled: a modified payment can change its date, accounts and amount
    // but not the fee it settles.
    activerLignes(true);
    Abandonner->setEnabled(true);
    for (QPushButton* b : {Ajouter, Modifier, Quitter}) b->setEnabled(false);
    NumeroRecouvrement->setEnabled(false);
}

// Checks the boxes in turn and stops at the first one refused, with its message shown and the
// focus on it. The entry then stays open with what was typed.
void GestionVersementsCotisations::valider()
{
    ViderListesEcritures();
    ViderListesClients();
    const std::optional<std::string> date = LireDate(s(DateRecouvrement->text().trimmed()));
    if (!date) {
        AfficherMessage(this, m_ctx, 35);
        DateRecouvrement->setFocus();
        return;
    }
    DateRecouvrement->setText(q(*date));
    const int32_t cle = CleDate(*date);
    // The validation day itself is refused: validated to 31 March, the year takes payments from 1
    // April up to its last day.
    if (cle <= m_ctx.CleValidation || cle < m_ctx.CleDebutExercice || cle > m_ctx.CleFinExercice) {
        AfficherMessage(this, m_ctx, 202);
        AfficherMessage(this, m_ctx, 37);
        DateRecouvrement->setFocus();
        return;
    }
    // Works on a copy, so a refused save does not leave m_versement half changed, and fields
    // without a box keep the values they had.
    Enr_Versement v = m_versement;
    v.Date = DateCourteVersSerie(*date);
    v.DonCotisation = static_cast<int16_t>(ValeurEntiere(s(NumeroCotisation->text())));
    // With no row selected, the mode already in the record is kept.
    if (ModeRglt->currentIndex() >= 0 && ModeRglt->currentIndex() <= 4)
        v.ModeReglement = static_cast<uint8_t>(ModeRglt->currentIndex());
    v.TypeReglement = TypeRglt->currentIndex() == 1 ? "C" : TypeRglt->currentIndex() == 2 ? "E" : "A";
    v.Journal = IndexJournal(m_ctx, s(LeJournal->text()));
    if (v.Journal == 0) {
        AfficherMessage(this, m_ctx, 36);
        LeJournal->setFocus();
        return;
    }
    // A chart that cannot be read is said as such, never as an unknown account.
    for (std::size_t i = 0; i < 3; ++i)
        if (!appelerNoyau(this, m_ctx,
                          [&] { return IndexCompteGSaisi(m_ctx, s(LeCompteG[i]->text()), v.Comptes[i]); })) {
            LeCompteG[i]->setFocus();
            return;
        }
    // Starts at 1, as only the payment and difference accounts can be typed; the account of the
    // fee comes from the fee itself.
    for (std::size_t i = 1; i < 3; ++i)
        if (v.Comptes[i] == 0) {
            AfficherMessage(this, m_ctx, 10);
            LeCompteG[i]->setFocus();
            return;
        }
    // Only the payment row must have a known sector; the other two may be saved as zero.
    if (IndexSecteur(m_ctx, s(LeSecteur[1]->text())) == 0) {
        AfficherMessage(this, m_ctx, 12);
        LeSecteur[1]->setFocus();
        return;
    }
    if (!appelerNoyau(this, m_ctx, [&] { return IndexCompteA(m_ctx, s(LeCompteA->text()), v.CompteA); })) {
        LeCompteA->setFocus();
        return;
    }
    // The analysis account is optional. An empty box is accepted with index zero, but a text that
    // matches no account is refused instead of being dropped silently.
    if (!LeCompteA->text().trimmed().isEmpty() && v.CompteA == 0) {
        AfficherMessage(this, m_ctx, 9);
        LeCompteA->setFocus();
        return;
    }
    for (std::size_t i = 0; i < 3; ++i) v.Secteurs[i] = IndexSecteur(m_ctx, s(LeSecteur[i]->text()));
    LeMontant[0]->setText(TexteMontantSaisi(valeur(LeMontant[0])));
    LeMontant[1]->setText(TexteMontantSaisi(valeur(LeMontant[1])));
    // With 50.00 due and 30.00 paid this gives -50.00, 30.00 and 0.0. The debit and credit boxes
    // are for display and are not read here.
    v.Montants = {-valeur(LeMontant[0]), valeur(LeMontant[1]), 0.0};
    SaisieVersement saisie{m_numero, m_ecriture, m_valide, v, m_ancienRegle};
    VersementEnregistre fait;
    // On failure the entry stays open with its boxes filled, so the user can try again or give up.
    if (!appelerNoyau(this, m_ctx, [&] { return EnregistrerVersement(m_ctx, saisie, fait); })) return;
    // Sorting the index is put off until the window closes, so a series of payments asks for it
    // once instead of after each save.
    if (fait.indexATrier) m_indexAFaire = 1;
    if (m_ecriture == 0) {
        NumeroRecouvrement->clear();
        // The next new payment proposes this date, which helps when several are entered for the
        // same day. A modified payment does not change the proposal.
        m_dateProposee = *date;
    }
    terminer();
}

void GestionVersementsCotisations::terminer()
{
    // Comes before close, since closeEvent refuses to close while Quitter is disabled and this
    // call enables it.
    etatRepos();
    // The window was opened for one given payment or fee, so it closes once that is done.
    // Otherwise it stays open for the next number.
    if (m_ctx.NumeroAOuvrir != 0) {
        m_ctx.NumeroAOuvrir = 0;
        close();
    }
}

void GestionVersementsCotisations::abandonner()
{
    // reject and the button both lead here; while no entry is open there is nothing to give up.
    if (!Abandonner->isEnabled()) return;
    terminer();
}

void GestionVersementsCotisations::showEvent(QShowEvent* evenement)
{
    QDialog::showEvent(evenement);
    // Put off until the event loop runs again, so the dialog has finished showing before an entry
    // starts or a message box opens over it.
    QTimer::singleShot(0, this, [this] {
        if (m_ctx.CommandeFeuille == BaliseCommande::Ajouter && m_ctx.NumeroAOuvrir != 0 && m_premiereActivation
            && Ajouter->isEnabled()) {
            ajouter();
            // ajouter may have refused or failed. The date box is enabled only if it did start an
            // entry, and only then is the fee loaded.
            if (DateRecouvrement->isEnabled()) {
                NumeroCotisation->setText(QString::number(m_ctx.NumeroAOuvrir));
                chargerCotisation();
                DateRecouvrement->setFocus();
            }
        } else if (m_ctx.CommandeFeuille == BaliseCommande::Modifier) {
            NumeroRecouvrement->setText(QString::number(m_ctx.NumeroAOuvrir));
            modifier();
        }
        m_premiereActivation = false;
        // The command serves once; left in place, it would start the same action again the next
        // time the window is shown.
        m_ctx.CommandeFeuille.clear();
    });
}

// QDialog calls this on Escape, and its own version would end the dialog even in the middle of an
// entry.
void GestionVersementsCotisations::reject()
{
    // Escape gives up an edit, or closes the idle window.
    if (Abandonner->isEnabled()) abandonner();
    else if (Quitter->isEnabled()) close();
}

void GestionVersementsCotisations::closeEvent(QCloseEvent* evenement)
{
    // Quitter is disabled for as long as an entry is open, so the title bar cannot close the
    // window over unsaved boxes; the entry must first be saved or given up.
    if (!Quitter->isEnabled()) {
        evenement->ignore();
        return;
    }
    // A failure is said; the window closes all the same, nothing in it would mend the index.
    if (m_indexAFaire != 0)
        (void)appelerNoyau(this, m_ctx, [&] { return IndexerEcritures(m_ctx, m_indexAFaire, kModeRetrier); });
    m_ctx.NumeroAOuvrir = 0;
    m_premiereActivation = true;
    if (m_enSaisie) {
        TerminerSaisie(m_ctx, kSaisieDocument);
        m_enSaisie = false;
    }
    evenement->accept();
    // Ends exec() with Accepted whether or not a payment was saved, so the result tells the caller
    // nothing about that.
    done(QDialog::Accepted);
}

bool GestionVersementsCotisations::eventFilter(QObject* objet, QEvent* evenement)
{
    if (evenement->type() == QEvent::FocusIn) {
        // While the number is being changed, the other boxes still belong to the fee loaded
        // before. Saving stays off until chargerCotisation has accepted the new number.
        if (objet == NumeroCotisation) Valider->setEnabled(false);
        // Not as the focus comes back from a box: one that said a failure of the load would come again.
        if (objet == DateRecouvrement && NumeroCotisation->isEnabled() &&
            static_cast<QFocusEvent*>(evenement)->reason() != Qt::ActiveWindowFocusReason)
            chargerCotisation();
        if (objet == DateRecouvrement && Valider->isEnabled()) Valider->setDefault(true);
        // Selected on the next turn of the loop, as the mouse press that gave the focus would
        // place the cursor afterwards and undo the selection. With the box as context, the call is
        // dropped if the box is destroyed first.
        if (auto* z = qobject_cast<QLineEdit*>(objet)) QTimer::singleShot(0, z, &QLineEdit::selectAll);
    } else if (evenement->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evenement);
        if (k->text() == QStringLiteral("+")) {
            if (Ajouter->isEnabled()) ajouter();
            // The key is swallowed even when no new payment can be started, so a "+" is never
            // typed into a box.
            return true;
        }
    }
    return QDialog::eventFilter(objet, evenement);
}

// ---- the picker ----

CotisationsNonSoldees_Saisie::CotisationsNonSoldees_Saisie(Contexte& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("CotisationsNonSoldees_Saisie"));
    setWindowTitle(QStringLiteral("Cotisations et dons non soldés - Dossier ") + q(ctx.DossierCommercialCourant.Code));
    auto* racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    ListeCotisations = new Grille(this);
    ListeCotisations->setObjectName(QStringLiteral("ListeCotisations"));
    ListeCotisations->setAccessibleName(QStringLiteral("Cotisations et dons non soldés"));
    ListeCotisations->DefinirNombreColonnes(8);
    // Eight titles for eight columns, the first and the fourth being empty: they hold the label
    // and the form of address. showEvent builds its rows in this same order.
    ListeCotisations->DefinirEntete(QStringLiteral("\tN°\tCode\t\tNom\tVille\tReste\tJours"));
    const int largeurs[8] = {1100, 600, 900, 600, 2300, 1900, 1500, 600};
    for (int c = 1; c <= 8; ++c) ListeCotisations->DefinirLargeurColonne(c, largeurs[c - 1]);
    // What is left of a fee or a donation goes up to the largest amount an
    // entry line holds; the town gives it the room it takes.
    DimensionnerColonneMontant(*ListeCotisations, 7, TexteMontantDeReference(ctx, kMontantMaxEcriture, false), 1500);
    // Town and amount share 3400. If the amount column takes 2000, the town gets 1400; from 2800
    // upwards the town stays at its minimum of 600. The amount column must have its final width
    // before this line.
    ListeCotisations->DefinirLargeurColonne(6, std::max(600, 3400 - ListeCotisations->LargeurColonne(7)));
    ListeCotisations->DefinirCouleurFondColonne(3, QColor(255, 233, 186));
    ListeCotisations->DefinirAlignementColonne(7, Qt::AlignRight | Qt::AlignVCenter);
    ListeCotisations->DefinirAlignementColonne(8, Qt::AlignRight | Qt::AlignVCenter);
    ListeCotisations->DefinirHauteurLignesParDefaut(350);
    ListeCotisations->DefinirCleColonne(3, QStringLiteral("Code"));
    racine->addWidget(ListeCotisations);
    resize(PixelsDeTwips(11000), PixelsDeTwips(6000));
    connect(ListeCotisations, &Grille::doubleClicLigne, this, [this](int l) { choisir(l); });
    connect(ListeCotisations, &Grille::clicCellule, this, [this](int c, int l) {
        // Column 2 holds the number shown as a link, so one click there chooses the row, while the
        // other columns need a double click.
        if (c == 2) choisir(l);
    });
}

void CotisationsNonSoldees_Saisie::showEvent(QShowEvent* evenement)
{
    QDialog::showEvent(evenement);
    // Emptied on opening, so a picker closed without a choice cannot hand back the code of an
    // earlier search.
    m_ctx.CodeChoisi.clear();
    // A list that is already filled is kept as it is, which also avoids adding the same rows twice
    // when the dialog is shown again.
    if (ListeCotisations->NombreLignes() > 0) return;
    std::vector<CotisationNonSoldee> lignes;
    double total = 0.0;
    if (!appelerNoyau(this, m_ctx, [&] { return ListerCotisationsNonSoldees(m_ctx, MaintenantSerie(), lignes, total); }))
        return;
    ListeCotisations->SuspendreAffichage();
    for (const CotisationNonSoldee& c : lignes) {
        const QString ligne = q(c.libelle) + '\t' + QString::number(c.numero) + '\t' + q(c.code) + '\t'
                              + q(c.civilite) + '\t' + q(c.nom) + '\t' + q(c.ville) + '\t'
                              + q(TexteMontantDevise(m_ctx, c.reste, "##,###,##0.00")) + '\t'
                              + q(FormaterNombre(std::round(c.jours), "####0"));
        const int l = ListeCotisations->AjouterLigne(ligne);
        // Done before the sort below, while l is still the position of the row just added.
        ListeCotisations->DefinirLien(2, l);
    }
    ListeCotisations->TrierSur(QStringLiteral("Code"));
    ListeCotisations->ReprendreAffichage();
    ListeCotisations->SelectionnerLigne(-1);
}

void CotisationsNonSoldees_Saisie::choisir(int ligne)
{
    // Rows count from 1, so a lower value means that no row is meant, and the picker stays open.
    if (ligne < 1) return;
    m_ctx.CodeChoisi = s(ListeCotisations->Texte(2, ligne));
    accept();
}

void CotisationsNonSoldees_Saisie::keyPressEvent(QKeyEvent* evenement)
{
    // Handled here so that Enter takes the selected row instead of going to the default handling
    // of the dialog.
    if (evenement->key() == Qt::Key_Return || evenement->key() == Qt::Key_Enter) {
        choisir(ListeCotisations->LigneSelectionnee());
        return;
    }
    if (EstCtrlK(*evenement)) {
        int touche = evenement->key();
        ExporterListe(m_ctx, *ListeCotisations, touche, 8, windowTitle(), false, false);
        return;
    }
    QDialog::keyPressEvent(evenement);
}
