/*
 * Runs the quick entry form for purchase invoices: a supplier, four account lines, and an optional
 * immediate payment. The constructor builds the widgets, reads the settings into m_config and
 * empties the form, which relies on both. Changing the supplier code loads that supplier's record
 * and fills the boxes, whose signals in turn look accounts up, impose sectors and recompute the
 * total. valider gathers the texts with saisie, passes them to EnregistrerAchat, and then either
 * puts the focus on the faulty box or offers the payment and empties the form for the next
 * invoice.
 */
#include "tools/ui/frm_achats.h"

#include "common/texte.h"
#include "ledger/comptabilisation.h"
#include "ledger/comptes.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/appel_noyau.h"
#include "platform/controles_saisie.h"
#include "platform/fenetre_fille.h"
#include "platform/fenetres.h"
#include "platform/message_box.h"
#include "platform/passage_fenetres.h"
#include "platform/recherche_par_touche.h"
#include "storage/catalogues.h"
#include "storage/contexte.h"
#include "storage/passage.h"
#include "platform/filtre_saisie.h"
#include "tools/achats.h"
#include "tools/ui/champs_achats.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kTexteInfoTVA = 38;
constexpr int kTexteSupprimerFournisseur = 40;
constexpr int kTextePayerMaintenant = 123;
constexpr int kMsgDateRefusee = 202;
// Compared in valider with the error returned by the save: on a match, kMsgDateRefusee is shown
// first, then the error itself.
constexpr int kMsgDateHorsPeriode = 37;

QString zero() { return enQ(FormaterNombre(0.0, "0.00")); }

QString codeSecteur(const Contexte& ctx, int16_t i)
{
    // TableSecteurs is read from index 1; 0 and numbers beyond NombreSecteurs give an empty text
    // instead of a read outside the table.
    return i >= 1 && i <= ctx.NombreSecteurs ? enQ(droiteSansBlancs(ctx.TableSecteurs[std::size_t(i)].Code)) : QString();
}
QString compteCourt(const Contexte& ctx, int16_t i)
{
    // An account index of 0 or less means no account and gives an empty text.
    return i > 0 ? enQ(NumeroCompteCourt(NumeroCompteG(ctx, i))) : QString();
}

} // namespace

Frm_Achats::Frm_Achats(Contexte& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("Frm_Achats"));
    setWindowTitle(QStringLiteral("Saisie rapide des factures d'achat"));
    setWindowIcon(Feuille_PopUpMenus::charger(m_ctx).icone(QStringLiteral("IconeSaisie")));
    // The widgets must exist before the settings are read, because the VAT notice and
    // ViderSaisieAchat write into them.
    construire();
    DefinirTailleFenetre(this, TailleFenetre{});
    DefinirBoutonAnnuler(this, Abandonner);
    // Proposes today's date at first; valider later replaces it with the date of the last invoice
    // posted.
    m_dateDefaut = m_ctx.DateDuJour;
    // Settings or lists that cannot be read are said, and the window is not
    // shown: its defaults would post invoices on the wrong accounts.
    m_pret = appelerNoyau(this, m_ctx, [&] { return LireConfigurationAchats(m_ctx, m_config); });
    // Leaving here keeps m_pret false, and the factory that created the window then deletes it
    // instead of showing it.
    if (!m_pret) return;
    if (m_config.AssujettiTVA == "O") Lbl_InfoTVA->setText(TexteMessageQ(m_ctx, kTexteInfoTVA));
    m_pret = ViderSaisieAchat();
}

void Frm_Achats::construire()
{
    const auto rang = [](const char* base, int i) { return QStringLiteral("%1(%2)").arg(QString::fromLatin1(base)).arg(i); };
    const auto texte = [this](const char* nom, const QString& accessible, int longueur, bool majuscules) {
        auto* z = new QLineEdit(this);
        z->setObjectName(QString::fromLatin1(nom));
        z->setAccessibleName(accessible);
        z->setMaxLength(longueur);
        if (majuscules) z->setValidator(new FiltreSaisie(MettreEnMajuscule, z));
        SelectionnerAuFocus(z);
        return z;
    };
    CodeFournisseur = CreerListeCodesFournisseurs(this);
    Check_SupprimerFournisseur = new QCheckBox(QStringLiteral("Supprimer ce fournisseur"), this);
    Check_SupprimerFournisseur->setObjectName(QStringLiteral("Check_SupprimerFournisseur"));
    NomFournisseur = texte("NomFournisseur", QStringLiteral("Nom du fournisseur"), 40, true);
    LaDate = texte("LaDate", QStringLiteral("Date de la facture"), 10, false);
    LaDate->setMaximumWidth(90);
    Piece = texte("Piece", QStringLiteral("N° de pièce comptable"), 6, true);
    Piece->setMaximumWidth(80);
    Libelle = new QLineEdit(this);
    Libelle->setObjectName(QStringLiteral("Libelle"));
    Libelle->setAccessibleName(QStringLiteral("Objet de la facture"));
    // 45 characters is also the width of one block in the supplier's stored labels, which
    // AfficherFournisseur cuts up; the line texts have the same limit.
    Libelle->setMaxLength(45);

    const QString ligne = QStringLiteral(" (ligne %1)");
    for (int i = 0; i < 4; ++i) {
        const std::size_t k = std::size_t(i);
        const ChampCode g = CreerChampCode(m_ctx, this, rang("LeCompteG", i), QStringLiteral("Compte d'achat") + ligne.arg(i + 1),
                                           kToucheComptesG, kRechercheComptesDetail, 8, 100);
        LeCompteG[k] = g.zone;
        InterroCompteG[k] = g.bouton;
        LeCompteG[k]->setStyleSheet(QStringLiteral("background-color: rgb(255, 233, 186);"));
        Debit[k] = new QLineEdit(this);
        Debit[k]->setObjectName(rang("Debit", i));
        Debit[k]->setAccessibleName(QStringLiteral("Montant") + ligne.arg(i + 1));
        Debit[k]->setAlignment(Qt::AlignRight);
        Debit[k]->setMaximumWidth(110);
        PreparerChampMontant(Debit[k]);
        ActiverConversionDevise(m_ctx, Debit[k]);
        SelectionnerAuFocus(Debit[k]);
        const ChampCode a = CreerChampCode(m_ctx, this, rang("LeCompteA", i), QStringLiteral("Cpt. analytique") + ligne.arg(i + 1),
                                           kToucheComptesA, kRechercheAucune, 3, 60);
        LeCompteA[k] = a.zone;
        InterroCompteA[k] = a.bouton;
        const ChampCode s = CreerChampCode(m_ctx, this, rang("LeSecteur", i), QStringLiteral("Secteur") + ligne.arg(i + 1),
                                           kToucheSecteurs, kRechercheAucune, 2, 50);
        LeSecteur[k] = s.zone;
        InterroSecteur[k] = s.bouton;
        LibelleLigne[k] = new QLineEdit(this);
        LibelleLigne[k]->setObjectName(rang("LibelleLigne", i));
        LibelleLigne[k]->setAccessibleName(QStringLiteral("Nature de l'achat") + ligne.arg(i + 1));
        LibelleLigne[k]->setMaxLength(45);
        LibelleLigne[k]->setMinimumWidth(200);
    }
    Lbl_MontantTTCFacture = EtiquetteInfo(this, "Lbl_MontantTTCFacture", QStringLiteral("Montant TTC de la facture"));
    Lbl_MontantTTCFacture->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Lbl_MontantTTCFacture->setMinimumWidth(110);
    Lbl_InfoTVA = new QLabel(this);
    Lbl_InfoTVA->setObjectName(QStringLiteral("Lbl_InfoTVA"));
    Lbl_InfoTVA->setAccessibleName(QStringLiteral("Information TVA"));
    Lbl_InfoTVA->setWordWrap(true);
    InfoComptable = EtiquetteInfo(this, "InfoComptable", QStringLiteral("Information comptable"));
    Check_ReglementImmediat = new QCheckBox(QStringLiteral("Règlement immédiat par"), this);
    Check_ReglementImmediat->setObjectName(QStringLiteral("Check_ReglementImmediat"));
    ModeReglement = new QComboBox(this);
    ModeReglement->setObjectName(QStringLiteral("ModeReglement"));
    ModeReglement->setAccessibleName(QStringLiteral("Mode de règlement"));
    ModeReglement->setMinimumWidth(120);
    RefExterne = texte("RefExterne", QStringLiteral("Référence du règlement"), 8, true);
    RefExterne->setMaximumWidth(100);
    Valider = new QPushButton(QStringLiteral("&Valider"), this);
    Valider->setObjectName(QStringLiteral("Valider"));
    Abandonner = new QPushButton(QStringLiteral("A&bandonner"), this);
    Abandonner->setObjectName(QStringLiteral("Abandonner"));

    const auto etiquette = [this](const QString& t, QWidget* buddy) {
        auto* l = new QLabel(t, this);
        l->setBuddy(buddy);
        return l;
    };
    const auto paire = [](QWidget* z, QWidget* b) {
        auto* h = new QHBoxLayout;
        h->setSpacing(2);
        h->addWidget(z);
        h->addWidget(b);
        return h;
    };
    auto* racine = new QVBoxLayout(this);
    auto* entete = new QGridLayout;
    entete->addWidget(etiquette(QStringLiteral("Code du fournisseur"), CodeFournisseur), 0, 0);
    entete->addWidget(CodeFournisseur, 0, 1);
    entete->addWidget(Check_SupprimerFournisseur, 0, 2, 1, 2);
    entete->addWidget(etiquette(QStringLiteral("Nom du fournisseur"), NomFournisseur), 1, 0);
    entete->addWidget(NomFournisseur, 1, 1, 1, 3);
    entete->addWidget(etiquette(QStringLiteral("Date de la facture"), LaDate), 2, 0);
    entete->addWidget(LaDate, 2, 1);
    entete->addWidget(etiquette(QStringLiteral("N° de pièce comptable"), Piece), 2, 2);
    entete->addWidget(Piece, 2, 3);
    entete->addWidget(etiquette(QStringLiteral("Objet de la facture"), Libelle), 3, 0);
    entete->addWidget(Libelle, 3, 1, 1, 3);
    entete->setColumnStretch(4, 1);
    racine->addLayout(entete);

    auto* lignes = new QGridLayout;
    const QString tetes[5] = {QStringLiteral("Compte d'achat"), QStringLiteral("Montant"), QStringLiteral("Cpt. analytique"),
                              QStringLiteral("Secteur"), QStringLiteral("Nature de l'achat")};
    for (int c = 0; c < 5; ++c) lignes->addWidget(new QLabel(tetes[c], this), 0, c);
    for (int i = 0; i < 4; ++i) {
        const std::size_t k = std::size_t(i);
        lignes->addLayout(paire(LeCompteG[k], InterroCompteG[k]), i + 1, 0);
        lignes->addWidget(Debit[k], i + 1, 1);
        lignes->addLayout(paire(LeCompteA[k], InterroCompteA[k]), i + 1, 2);
        lignes->addLayout(paire(LeSecteur[k], InterroSecteur[k]), i + 1, 3);
        lignes->addWidget(LibelleLigne[k], i + 1, 4);
    }
    lignes->addWidget(etiquette(QStringLiteral("Montant TTC de la facture"), Lbl_MontantTTCFacture), 5, 0, Qt::AlignRight);
    lignes->addWidget(Lbl_MontantTTCFacture, 5, 1);
    lignes->addWidget(Lbl_InfoTVA, 5, 2, 1, 3);
    lignes->setColumnStretch(4, 1);
    racine->addLayout(lignes);
    racine->addWidget(InfoComptable);

    auto* reglement = new QHBoxLayout;
    reglement->addWidget(Check_ReglementImmediat);
    reglement->addWidget(ModeReglement);
    reglement->addSpacing(12);
    reglement->addWidget(etiquette(QStringLiteral("Référence du règlement"), RefExterne));
    reglement->addWidget(RefExterne);
    reglement->addStretch();
    reglement->addWidget(Valider);
    reglement->addWidget(Abandonner);
    racine->addLayout(reglement);
    racine->addStretch();

    // Links each box to the one before it, so the order of the calls is the Tab order; the first
    // call has no predecessor and just remembers its box. The lookup buttons are not put in this
    // chain.
    QWidget* precedent = nullptr;
    const auto suivant = [&](QWidget* w) {
        if (precedent) setTabOrder(precedent, w);
        precedent = w;
    };
    for (QWidget* w : std::initializer_list<QWidget*>{CodeFournisseur, Check_SupprimerFournisseur, NomFournisseur, LaDate, Piece, Libelle})
        suivant(w);
    for (std::size_t k = 0; k < 4; ++k)
        for (QWidget* w : std::initializer_list<QWidget*>{LeCompteG[k], Debit[k], LeCompteA[k], LeSecteur[k], LibelleLigne[k]})
            suivant(w);
    for (QWidget* w : std::initializer_list<QWidget*>{Check_ReglementImmediat, ModeReglement, RefExterne, Valider, Abandonner})
        suivant(w);

    connect(CodeFournisseur, &QComboBox::editTextChanged, this, [this] { fournisseurChange(); });
    // Picking the entry already shown leaves the text unchanged and so emits no editTextChanged;
    // activated still fires, and the supplier is read again.
    connect(CodeFournisseur, qOverload<int>(&QComboBox::activated), this, [this] { fournisseurChange(); });
    connect(Check_SupprimerFournisseur, &QCheckBox::toggled, this, &Frm_Achats::supprimerFournisseur);
    connect(Check_ReglementImmediat, &QCheckBox::toggled, this, [this] { reglementImmediat(); });
    connect(ModeReglement, qOverload<int>(&QComboBox::activated), this, [this] { afficherMode(); });
    connect(Libelle, &QLineEdit::textChanged, this, [this] { objetChange(); });
    // As the object box takes the focus, notes which lines carry the same text, trailing blanks
    // aside. With the object "FUEL" and lines "FUEL" and "TOLL", objetChange will rewrite the
    // first line as the object is edited and leave the second alone.
    SelectionnerAuFocus(Libelle, [this] {
        const std::string objet = droiteSansBlancs(deQ(Libelle->text()));
        for (std::size_t k = 0; k < 4; ++k) m_libelleSuitObjet[k] = droiteSansBlancs(deQ(LibelleLigne[k]->text())) == objet;
    });
    for (int i = 0; i < 4; ++i) {
        const std::size_t k = std::size_t(i);
        connect(LeCompteG[k], &QLineEdit::textChanged, this, [this, i] { compteChange(i); });
        SelectionnerAuFocus(LeCompteG[k], [this, i] { compteChange(i, true); });
        // Shows the label of the analytic account of line k, or nothing when the read fails.
        // Typing reports such a failure, while merely entering the box stays silent, so moving
        // through the form does not repeat the message.
        const auto compteA = [this, k](bool silencieux) {
            CompteASaisi lu;
            const auto lire = [&] { return LireCompteASaisi(m_ctx, deQ(LeCompteA[k]->text()), lu); };
            const bool lue = lireAuChangement(this, m_ctx, lire, !silencieux);
            InfoComptable->setText(lue ? enQ(lu.libelle) : QString());
        };
        connect(LeCompteA[k], &QLineEdit::textChanged, this, [compteA] { compteA(false); });
        SelectionnerAuFocus(LeCompteA[k], [compteA] { compteA(true); });
        const auto secteur = [this, k] {
            // IndexSecteur gives 0 for a code it does not find, and the information line is then
            // emptied instead of keeping the label of the previous box.
            const int16_t s = IndexSecteur(m_ctx, deQ(LeSecteur[k]->text()));
            InfoComptable->setText(s ? enQ(droiteSansBlancs(m_ctx.TableSecteurs[std::size_t(s)].Libelle)) : QString());
        };
        connect(LeSecteur[k], &QLineEdit::textChanged, this, secteur);
        SelectionnerAuFocus(LeSecteur[k], secteur);
        connect(Debit[k], &QLineEdit::textChanged, this, [this] { montantChange(); });
        SelectionnerAuFocus(LibelleLigne[k], [this, k] {
            // An empty description takes the object of the invoice on entry, but just on a line
            // that has an account, so unused lines stay blank.
            if (!sansBlancs(deQ(LeCompteG[k]->text())).empty() && sansBlancs(deQ(LibelleLigne[k]->text())).empty())
                LibelleLigne[k]->setText(Libelle->text());
        });
    }
    connect(Valider, &QPushButton::clicked, this, &Frm_Achats::valider);
    connect(Abandonner, &QPushButton::clicked, this, [this] { close(); });
}

bool Frm_Achats::event(QEvent* evenement)
{
    // Events already arrive while the constructor runs, before construire has created the button,
    // hence the test on the pointer. The state is worked out again on each activation because
    // SaisieEnCours can change while another window is in front.
    if (Valider && (evenement->type() == QEvent::WindowActivate || evenement->type() == QEvent::Show))
        Valider->setEnabled(m_ctx.SaisieEnCours == 0);
    return QWidget::event(evenement);
}

// ---- the supplier ----

void Frm_Achats::fournisseurChange()
{
    // Stays 0 when no supplier is found, the value that AfficherFournisseur takes for an unknown
    // code.
    int16_t n = 0;
    // A suppliers file that cannot be read is said; the code typed is then
    // shown as no known supplier, but not saved as one: it may name one.
    const bool cherche =
        appelerNoyau(this, m_ctx, [&] { return NumeroFournisseur(m_ctx, deQ(CodeFournisseur->currentText()), n); });
    m_numero = n;
    AfficherFournisseur();
    // Must come after the display, because AfficherFournisseur starts by clearing this flag.
    if (!cherche) m_fournisseurIllisible = true;
}

// Shows supplier m_numero, or for 0 prepares a blank record carrying the configured supplier
// account and sector. In the second case the name and lines on screen are kept, so a user can load
// a known supplier and then type a new code over it.
void Frm_Achats::AfficherFournisseur()
{
    m_fournisseurIllisible = false;
    if (m_numero == 0) {
        // Without the blocker, unchecking the box from code would call supprimerFournisseur.
        const QSignalBlocker bloque(Check_SupprimerFournisseur);
        Check_SupprimerFournisseur->setChecked(false);
        Check_SupprimerFournisseur->setEnabled(false);
        m_fournisseur = Enr_Fournisseur{};
        // Slot 0 of Comptes and Secteurs belongs to the supplier itself and slots 1 to 4 to the
        // four lines, which is why the loop below reads k + 1.
        m_fournisseur.Comptes[0] = m_config.CompteFournisseurs;
        m_fournisseur.Secteurs[0] = m_config.SecteurFournisseurs;
        montrerCompte(m_config.CompteFournisseurs);
        return;
    }
    // Only a supplier read may be deleted: the question names it.
    Check_SupprimerFournisseur->setEnabled(false);
    if (!appelerNoyau(this, m_ctx, [&] { return LireFournisseur(m_ctx, m_numero, m_fournisseur); })) {
        m_fournisseurIllisible = true;
        return;
    }
    Check_SupprimerFournisseur->setEnabled(true);
    const Enr_Fournisseur& f = m_fournisseur;
    // The lines are saved as they are filled: an account that could not be read is said, its line left empty.
    VeilleLectures veille(m_ctx);
    // The labels are five blocks of 45 characters: the object at offset 0, then the lines at 45,
    // 90, 135 and 180, the last ending at 225. A text shorter than one of these offsets would make
    // substr throw.
    const std::string libelles = ajusterTexte(f.Libelles, 225);
    NomFournisseur->setText(enQ(droiteSansBlancs(f.Nom)));
    // Set before the lines: the change runs objetChange, which may copy the object into line
    // texts, and the loop then overwrites them with the supplier's own.
    Libelle->setText(enQ(droiteSansBlancs(libelles.substr(0, 45))));
    for (std::size_t k = 0; k < 4; ++k) {
        LeCompteA[k]->setText(enQ(droiteSansBlancs(ReferenceCompteA(m_ctx, f.Analytiques[k + 1]))));
        // Set before the sector: the change runs compteChange, which may write the sector imposed
        // by the account, and the supplier's stored sector comes last.
        LeCompteG[k]->setText(compteCourt(m_ctx, f.Comptes[k + 1]));
        LeSecteur[k]->setText(codeSecteur(m_ctx, f.Secteurs[k + 1]));
        LibelleLigne[k]->setText(enQ(droiteSansBlancs(libelles.substr(45 * (k + 1), 45))));
    }
    Check_ReglementImmediat->setChecked(f.ReglementImmediat == "O");
    // Filling the lines left their accounts in the information line, so the supplier's account is
    // put back. The check box cannot be relied on for this: if its state did not change, it emits
    // no signal and reglementImmediat does not run.
    if (f.ReglementImmediat != "O") InfoComptable->setText(enQ(NumeroLibelleCompteG(m_ctx, f.Comptes[0])));
    // A stored mode outside the list, for example 5 in a list of five, leaves the current choice
    // as it is.
    if (f.ModeReglement >= 0 && f.ModeReglement < ModeReglement->count()) ModeReglement->setCurrentIndex(f.ModeReglement);
    // One failed lookup is enough to empty the general and analytic accounts of all four lines.
    // The flag then makes valider read the supplier again instead of saving these emptied lines
    // over its record.
    if (Resultat r = veille.echec()) {
        for (std::size_t k = 0; k < 4; ++k) {
            LeCompteA[k]->clear();
            LeCompteG[k]->clear();
        }
        m_fournisseurIllisible = true;
        AfficherErreur(this, m_ctx, *r);
    }
}

void Frm_Achats::supprimerFournisseur(bool coche)
{
    // The signal also comes when the box is unchecked; a question is asked just for a check on a
    // known supplier.
    if (!coche || m_numero == 0) return;
    if (DemanderOuiNonMessage(this, m_ctx, kTexteSupprimerFournisseur, enQ(droiteSansBlancs(m_fournisseur.Nom)), {},
                              QMessageBox::Question, false)) {
        if (appelerNoyau(this, m_ctx, [&] { return SupprimerFournisseur(m_ctx, m_numero); })) {
            if (!ViderSaisieAchat()) close();   // not made ready again (said): as at the opening, not shown
            return;
        }
    }
    // Reached when the user says no or the deletion fails: the check is taken back without
    // signalling.
    const QSignalBlocker bloque(Check_SupprimerFournisseur);
    Check_SupprimerFournisseur->setChecked(false);
}

void Frm_Achats::reglementImmediat()
{
    // Opens or closes the payment boxes to follow the check box. Checked, the information line
    // shows the account of the chosen mode; unchecked, it returns to the supplier's account and
    // the payment reference is dropped, so it cannot be saved with an unpaid invoice.
    const bool coche = Check_ReglementImmediat->isChecked();
    ModeReglement->setEnabled(coche);
    RefExterne->setEnabled(coche);
    if (coche) {
        afficherMode();
        return;
    }
    montrerCompte(m_fournisseur.Comptes[0]);
    RefExterne->clear();
}

void Frm_Achats::afficherMode()
{
    const int i = ModeReglement->currentIndex();
    // The position in the list is used directly as the index into the five configured modes, so
    // both must keep the same order. An empty list gives -1 and is ignored.
    if (i < 0 || i > 4 || !Check_ReglementImmediat->isChecked()) return;
    montrerCompte(m_config.ModesReglement[std::size_t(i)].Compte);
}

void Frm_Achats::montrerCompte(int16_t compte)
{
    std::string texte;
    if (!lireAuChangement(this, m_ctx, [&] { return NumeroLibelleCompteG(m_ctx, compte, texte); })) texte.clear();
    InfoComptable->setText(enQ(texte));
}

// ---- the lines ----

void Frm_Achats::compteChange(int i, bool silencieux)
{
    const std::size_t k = std::size_t(i);
    // A chart that cannot be read is said: the line then imposes nothing, and the save looks it up again.
    CompteGSaisi lu;
    const auto lire = [&] { return LireCompteGSaisi(m_ctx, deQ(LeCompteG[k]->text()), lu); };
    // Resets whatever the failed read may have left in lu, so that the index is 0 and the method
    // stops below.
    if (!lireAuChangement(this, m_ctx, lire, !silencieux)) lu = CompteGSaisi{};
    InfoComptable->setText(enQ(lu.texte));
    // The sector is freed before the account is examined, so that typing over an account that had
    // locked it releases the box.
    LeSecteur[k]->setEnabled(true);
    InterroSecteur[k]->setEnabled(true);
    if (lu.index == 0) return;
    const Enr_CompteGeneral& compte = lu.compte;
    // An account with its own sector writes it and locks the box and its button. A value of 0, or
    // one beyond NombreSecteurs, imposes nothing and leaves the choice to the user.
    if (compte.Secteur > 0 && compte.Secteur <= m_ctx.NombreSecteurs) {
        LeSecteur[k]->setText(codeSecteur(m_ctx, compte.Secteur));
        LeSecteur[k]->setEnabled(false);
        InterroSecteur[k]->setEnabled(false);
    }
}

void Frm_Achats::objetChange()
{
    if (!Libelle->isEnabled()) return;
    // Relies on the flags noted when the object box took the focus: here Libelle already holds the
    // new text, so comparing it with the lines would no longer tell which ones followed it.
    for (std::size_t k = 0; k < 4; ++k)
        if (m_libelleSuitObjet[k] && !sansBlancs(deQ(LeCompteG[k]->text())).empty()) LibelleLigne[k]->setText(Libelle->text());
}

// Copies the four amounts into a temporary entry and lets the free function add them up. That
// function may also rewrite the amount texts, so the ones that differ afterwards are put back in
// their boxes.
double Frm_Achats::TotalFactureAchat()
{
    SaisieAchat s;
    for (std::size_t k = 0; k < 4; ++k) s.lignes[k].montant = deQ(Debit[k]->text());
    // The leading :: is needed: inside the class, the member of the same name hides the free
    // function and the call would not compile.
    const double total = ::TotalFactureAchat(s);
    // Stops montantChange from starting the calculation again for each box rewritten below.
    m_totalEnCours = true;
    // Boxes whose text is unchanged are not touched, which keeps the cursor in place while the
    // user types.
    for (std::size_t k = 0; k < 4; ++k)
        if (deQ(Debit[k]->text()) != s.lignes[k].montant) {
            Debit[k]->setText(enQ(s.lignes[k].montant));
            if (Debit[k]->isEnabled()) Debit[k]->selectAll();
        }
    m_totalEnCours = false;
    return total;
}

void Frm_Achats::montantChange()
{
    // This change comes from TotalFactureAchat itself, whose caller shows the total once it
    // returns.
    if (m_totalEnCours) return;
    Lbl_MontantTTCFacture->setText(enQ(FormaterNombre(TotalFactureAchat(), "###,###,##0.00")));
}

// ---- preparing and validating ----

bool Frm_Achats::ViderSaisieAchat()
{
    // The boxes filled look their accounts up: a chart that cannot be read is
    // said once at the end, for all of them, and their boxes left empty.
    VeilleLectures veille(m_ctx);
    CodeFournisseur->setEditText(QString());
    // Called directly because an already empty box, as at the opening, signals no change; m_numero
    // and the supplier record would then not be reset.
    fournisseurChange();
    {
        const QSignalBlocker bloque(Check_SupprimerFournisseur);
        Check_SupprimerFournisseur->setChecked(false);
        Check_SupprimerFournisseur->setEnabled(false);
    }
    NomFournisseur->clear();
    Libelle->clear();
    for (std::size_t k = 0; k < 4; ++k) {
        LeCompteA[k]->clear();
        // The change runs compteChange, which also unlocks a sector box that the previous account
        // had locked.
        LeCompteG[k]->clear();
        LeSecteur[k]->clear();
        LibelleLigne[k]->clear();
    }
    Check_ReglementImmediat->setChecked(false);
    RefExterne->clear();
    LaDate->setText(enQ(m_dateDefaut));
    // The second list is not loaded when the first is refused, so a single failure is reported.
    const bool listes = appelerNoyau(this, m_ctx, [&] { return RemplirModesReglementAchats(m_ctx, ModeReglement); })
                        && appelerNoyau(this, m_ctx, [&] { return RemplirCodesFournisseurs(m_ctx, CodeFournisseur); });
    Piece->setText(enQ(PieceProposee(m_ctx, m_config.JournalAchats)));
    // The first three lines start on the current sector with a zero amount; the fourth is treated
    // apart because it may hold the VAT.
    for (std::size_t k = 0; k < 3; ++k) {
        LeSecteur[k]->setText(codeSecteur(m_ctx, m_ctx.SecteurCourant));
        Debit[k]->setText(zero());
    }
    // When the settings declare VAT, the fourth line is preset with the VAT account and then its
    // configured sector, in that order because the account may write a sector of its own.
    // Otherwise it starts like the other three.
    if (m_config.AssujettiTVA == "O") {
        LeCompteG[3]->setText(compteCourt(m_ctx, m_config.CompteTVA));
        LeSecteur[3]->setText(codeSecteur(m_ctx, m_config.SecteurTVA));
    } else {
        LeSecteur[3]->setText(codeSecteur(m_ctx, m_ctx.SecteurCourant));
    }
    // Each amount that changes recomputes the total while later boxes may still hold old figures;
    // the total settles with this fourth one.
    Debit[3]->setText(zero());
    // Called directly because unchecking a box that was not checked emits nothing, and the mode
    // and reference boxes would stay enabled at the opening.
    reglementImmediat();
    // A list refused has said its failure already, which may be the one noted.
    const Resultat echec = veille.echec();
    if (echec && listes) AfficherErreur(this, m_ctx, *echec);
    return listes && !echec;
}

// Takes the texts as typed, without checking them; refusals come from EnregistrerAchat, which
// names the faulty field.
SaisieAchat Frm_Achats::saisie() const
{
    SaisieAchat s;
    s.code = deQ(CodeFournisseur->currentText());
    s.nom = deQ(NomFournisseur->text());
    s.objet = deQ(Libelle->text());
    s.date = deQ(LaDate->text());
    s.piece = deQ(Piece->text());
    s.refExterne = deQ(RefExterne->text());
    for (std::size_t k = 0; k < 4; ++k)
        s.lignes[k] = LigneAchat{deQ(LeCompteA[k]->text()), deQ(LeCompteG[k]->text()), deQ(LeSecteur[k]->text()),
                                 deQ(LibelleLigne[k]->text()), deQ(Debit[k]->text())};
    s.reglementImmediat = Check_ReglementImmediat->isChecked();
    // A list with no selection gives -1, which is stored as 0.
    s.modeReglement = int16_t(std::max(0, ModeReglement->currentIndex()));
    return s;
}

void Frm_Achats::valider()
{
    // The counter is tested again because the button's state dates from the last time the window
    // was shown or activated.
    if (!Valider->isEnabled() || m_ctx.SaisieEnCours != 0) return;
    // Moving the focus ends the editing of the current box before saisie reads its text, even when
    // the button was triggered by its keyboard shortcut.
    Valider->setFocus();
    if (m_fournisseurIllisible) {
        fournisseurChange();   // read again and shown, or its failure said again; nothing saved
        return;
    }
    ViderListesEcritures();
    const SaisieAchat s = saisie();
    AchatEnregistre fait;
    ChampAchat fautif;
    Resultat r;
    // An exception is logged and turned into an ordinary error, so it goes through the same tests
    // on fait as a refusal does.
    try {
        r = EnregistrerAchat(m_ctx, m_config, s, fait, &fautif);
    } catch (const std::exception& ex) {
        journaliser(ex.what());
        r = Erreur{kMsgErreurInterne, {}, {}};
    }
    if (r && fait.fournisseur == 0) {
        // Refused: nothing written, the focus on the faulty field.
        if (r->message == kMsgDateHorsPeriode) AfficherMessage(this, m_ctx, kMsgDateRefusee);
        AfficherErreur(this, m_ctx, *r);
        using Z = ChampAchat::Zone;
        // Brings the reported line into 0 to 3 before it is used as an index: -1 gives 0 and 7
        // gives 3. It is computed even for the header fields, which ignore it.
        const std::size_t k = std::size_t(std::clamp(fautif.ligne, 0, 3));
        // The cast gives the whole chain the type QWidget*, since the combo box and the line edits
        // share no closer type. A zone not named here falls to the sector box.
        QWidget* champ = fautif.zone == Z::Code      ? static_cast<QWidget*>(CodeFournisseur)
                         : fautif.zone == Z::Date    ? LaDate
                         : fautif.zone == Z::Piece   ? Piece
                         : fautif.zone == Z::CompteA ? LeCompteA[k]
                         : fautif.zone == Z::Compte  ? LeCompteG[k]
                                                     : LeSecteur[k];
        champ->setFocus();
        return;
    }
    if (r) AfficherErreur(this, m_ctx, *r);   // no amount: the supplier was still saved
    // The next form proposes the date of the invoice just posted; saving a supplier without an
    // entry leaves the previous proposal.
    if (!fait.date.empty() && fait.ecriture) m_dateDefaut = fait.date;
    if (fait.proposerPaiement && DemanderOuiNonMessage(this, m_ctx, kTextePayerMaintenant)) {
        // Hands the supplier's code to the payments window through the shared context. It has to
        // be read now, since ViderSaisieAchat empties the box further down.
        m_ctx.CommandeFeuille = deQ(CodeFournisseur->currentText());
        // The payments window says its own failures; an unexpected one ends
        // here, shown, and the invoice stays saved.
        (void)appelerNoyau(this, m_ctx, [&]() -> Resultat {
            ouvrirFenetre("GestionPaiementsAchats", DemandeFenetre{m_ctx, this});
            return std::nullopt;
        });
        // The payments procedure runs its dialog with exec and so returns once it is closed; the
        // code is then withdrawn so that a window opened later does not find it.
        m_ctx.CommandeFeuille.clear();
    }
    // A form that cannot be made ready again is said, and the window closes,
    // as it does not open on one: its boxes would post the next invoice on
    // accounts not read.
    if (!ViderSaisieAchat()) {
        close();
        return;
    }
    // Puts the user back on the supplier code, ready for the next invoice.
    if (CodeFournisseur->isEnabled()) CodeFournisseur->setFocus();
}
