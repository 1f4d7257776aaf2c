/*
 * Prepares the deposit of cheques at a bank: it lists the cheques held on the credit account, lets
 * the user tick them and correct their drawer, prints the slip and then posts the entry. The
 * change handlers turn the typed accounts and sectors into m_compte and m_secteur; side 1 reloads
 * the list and side 0 brings in the bank's particulars. The grid holds the ticks and typed texts,
 * m_liste holds the amounts, and chequeDeLigne joins them by record number. A reload or a changed
 * tick disables Valider, and printing enables it again, so the slip comes before the entry.
 * m_construit and m_recharger hold back the handlers while fields are filled by code.
 */
#include "tools/ui/remise_cheques_fenetre.h"

#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptabilisation.h"
#include "ledger/comptes.h"
#include "ledger/saisie_ecriture.h"
#include "ledger/ui/curseur_attente.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "parties/listes_reference.h"
#include "platform/appel_noyau.h"
#include "platform/controles_saisie.h"
#include "platform/fenetre_fille.h"
#include "platform/fenetres.h"
#include "platform/fenetres_apercu.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "platform/outils_grille.h"
#include "platform/passage_fenetres.h"
#include "platform/recherche_par_touche.h"
#include "storage/contexte.h"
#include "storage/enr_ecriture.h"
#include "storage/passage.h"
#include "storage/registre.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
// For fixed-length record texts: removes the padding blanks so that they do not show in the
// fields.
QString qt(const std::string& s) { return QString::fromStdString(droiteSansBlancs(s)); }
std::string s(const QString& t) { return t.toStdString(); }

constexpr int kSaisieRemise = 100;
constexpr int kHp2IndicationRemise = 62;
// Hidden: holds "x" for a ticked cheque and nothing for an unticked one. The image in column 1
// only mirrors it, so both must be changed together.
constexpr int kColonneSelection = 7;
constexpr int kColonneLigne = 8;    // hidden: the line's record, negative for the previous year
constexpr int kLongueurBanqueTire = 25;
const char* const kFormatMontant = "###,###,##0.00";

} // namespace

RemiseCheques::RemiseCheques(Contexte& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("RemiseCheques"));
    setWindowTitle(QStringLiteral("Remise de chèques à l'encaissement"));
    // Marks an entry in progress for the whole life of the window; the destructor subtracts the
    // same amount. As long as the sum is not 0, the asset list, for one, does not bring the asset
    // window forward.
    m_ctx.SaisieEnCours += kSaisieRemise;
    construire();

    // From here on each setText below runs its change handler. The sectors are filled before
    // account 5112, so that m_secteur[1] is already known when that account loads the list.
    m_construit = true;
    LaDate->setText(q(m_ctx.DateDuJour));
    const QString secteur = m_ctx.SecteurCourant > 0
                                ? qt(m_ctx.TableSecteurs[std::size_t(m_ctx.SecteurCourant)].Code)
                                : QString();
    LeSecteur[0]->setText(secteur);
    LeSecteur[1]->setText(secteur);
    LeCompteG[1]->setText(QStringLiteral("5112"));
    Libelle->setText(QStringLiteral("Remise chèques à l'encaissement"));
    Libelle->setCursorPosition(0);
    // The bank of the last remittance is proposed with its particulars.
    int16_t derniere = 0;
    Enr_Banque banque;
    int32_t compteBanque = 0;
    // A Resultat that tests true is an error. Having no last bank is not one: the lambda then
    // returns success with derniere at 0, which is why the test below checks both the result and
    // the number.
    const bool banqueLue = appelerNoyau(this, m_ctx, [&]() -> Resultat {
        if (Resultat r = DerniereBanqueValide(m_ctx, derniere); r || derniere <= 0) return r;
        if (Resultat r = LireBanque(m_ctx, derniere, banque)) return r;
        return NumeroCompteG(m_ctx, banque.CompteG, compteBanque);
    });
    if (banqueLue && derniere > 0) LeCompteG[0]->setText(q(NumeroCompteCourt(compteBanque)));
    // A list that cannot be read is said and offers nothing; a bank can still be typed.
    std::vector<std::string> banques;
    if (!appelerNoyau(this, m_ctx, [&] { return LireListe(m_ctx, Fic_EtablissementsFinanciers, banques); }))
        banques.clear();
    for (const std::string& b : banques)
        if (!droiteSansBlancs(b).empty()) BanqueClient->addItem(qt(b));
    // The first year has no earlier one to take entries from, so the box is cleared and locked.
    if (m_ctx.NumeroExercice <= 1) {
        EcrituresExerciceAnterieur->setChecked(false);
        EcrituresExerciceAnterieur->setEnabled(false);
    }
    ChargerListeCheques();
}

RemiseCheques::~RemiseCheques()
{
    // Covers a window destroyed without a close event. After a normal close, m_banquesEnregistrees
    // makes this call do nothing.
    enregistrerBanques();
    m_ctx.SaisieEnCours -= kSaisieRemise;
    // Undoes enregistrerGrilleListe from construire. The callback registered there captures this,
    // so it must not outlive the window.
    retirerGrillesListe(this);
}

// Builds the widgets first and connects them afterwards, all while m_construit is still false. The
// account, sector and list handlers return at once in that state, so nothing is read before the
// constructor has set the first values.
void RemiseCheques::construire()
{
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(m_ctx);
    setWindowIcon(f.icone(QStringLiteral("IconeCheque")));
    const QIcon chercher = f.icone(QStringLiteral("Chercher"));
    const auto bouton = [&](const QString& nom, const QString& aide) {
        auto* b = new QToolButton(this);
        b->setObjectName(nom);
        b->setIcon(chercher);
        b->setToolTip(aide);
        b->setAccessibleName(aide);
        return b;
    };
    // Ties the label to its field, so that the letter after & moves the focus there. The
    // accessible name is the same text without the mark: "&Date" gives "Date".
    const auto etiquette = [&](QGridLayout* g, const QString& texte, QWidget* champ, int ligne, int colonne) {
        auto* l = new QLabel(texte, this);
        l->setBuddy(champ);
        champ->setAccessibleName(QString(texte).remove(QLatin1Char('&')).trimmed());
        g->addWidget(l, ligne, colonne);
    };
    auto* racine = new QVBoxLayout(this);
    auto* haut = new QHBoxLayout;

    // The entry.
    auto* ecriture = new QGridLayout;
    LaDate = ChampSaisie(this, "LaDate", 8, false);
    LaDate->setAlignment(Qt::AlignCenter);
    etiquette(ecriture, QStringLiteral("&Date"), LaDate, 0, 0);
    ecriture->addWidget(LaDate, 0, 1);
    LeJournal = ChampSaisie(this, "LeJournal", 2, true);
    etiquette(ecriture, QStringLiteral("&Journal"), LeJournal, 1, 0);
    ecriture->addWidget(LeJournal, 1, 1);
    InterroJournal = bouton(QStringLiteral("InterroJournal"), QStringLiteral("Rechercher un journal"));
    ecriture->addWidget(InterroJournal, 1, 2);
    Piece = ChampSaisie(this, "Piece", 6, true);
    Piece->setToolTip(QStringLiteral("N° de pièce comptable"));
    etiquette(ecriture, QStringLiteral("&Pièce"), Piece, 2, 0);
    ecriture->addWidget(Piece, 2, 1);
    Libelle = ChampSaisie(this, "Libelle", 45, false);
    // Wide enough for a label of its 45 characters in a common text.
    Libelle->setMinimumWidth(Libelle->fontMetrics().horizontalAdvance(QString(45, QLatin1Char('n'))) + 12);
    etiquette(ecriture, QStringLiteral("&Libellé"), Libelle, 3, 0);
    ecriture->addWidget(Libelle, 3, 1, 1, 3);
    InfoComptable = new QLabel(this);
    InfoComptable->setObjectName(QStringLiteral("InfoComptable"));
    InfoComptable->setStyleSheet(QStringLiteral("background-color: rgb(255, 233, 186)"));
    InfoComptable->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    ecriture->addWidget(InfoComptable, 4, 0, 1, 4);
    EcrituresExerciceAnterieur = new QCheckBox(QStringLiteral("Avec écritures de l'e&xercice antérieur"), this);
    EcrituresExerciceAnterieur->setObjectName(QStringLiteral("EcrituresExerciceAnterieur"));
    ecriture->addWidget(EcrituresExerciceAnterieur, 5, 0, 1, 4);
    haut->addLayout(ecriture);

    // The two accounts, the bank's particulars under the first.
    const QString titres[2] = {QStringLiteral("Compte financier (au débit)"),
                               QStringLiteral("Compte de chèques à encaisser (au crédit)")};
    auto* comptes = new QVBoxLayout;
    // Index 0 is the bank account at the debit and index 1 the cheques account at the credit. The
    // same index is used in LeCompteG, LeSecteur, m_compte, m_secteur and the change handlers.
    for (int i = 0; i < 2; ++i) {
        auto* cadre = new QGroupBox(titres[i], this);
        cadre->setObjectName(QStringLiteral("Frame") + QString::number(i));
        auto* g = new QGridLayout(cadre);
        LeCompteG[std::size_t(i)] = ChampSaisie(cadre, ("LeCompteG" + std::to_string(i)).c_str(), 8, true);
        LeCompteG[std::size_t(i)]->setAccessibleName(titres[i]);
        g->addWidget(LeCompteG[std::size_t(i)], 0, 0);
        InterroCompteG[std::size_t(i)] =
            bouton(QStringLiteral("InterroCompteG") + QString::number(i), QStringLiteral("Rechercher un compte"));
        g->addWidget(InterroCompteG[std::size_t(i)], 0, 1);
        LeSecteur[std::size_t(i)] = ChampSaisie(cadre, ("LeSecteur" + std::to_string(i)).c_str(), 2, true);
        etiquette(g, QStringLiteral("Secteur"), LeSecteur[std::size_t(i)], 0, 2);
        // Replaces the name set by etiquette, which would be the same "Secteur" for both accounts.
        LeSecteur[std::size_t(i)]->setAccessibleName(QStringLiteral("Secteur ") + titres[i]);
        g->addWidget(LeSecteur[std::size_t(i)], 0, 3);
        InterroSecteur[std::size_t(i)] =
            bouton(QStringLiteral("InterroSecteur") + QString::number(i), QStringLiteral("Rechercher un secteur"));
        g->addWidget(InterroSecteur[std::size_t(i)], 0, 4);
        if (i == 0) {
            Nom = ChampSaisie(cadre, "Nom", 35, true);
            etiquette(g, QStringLiteral("Nom"), Nom, 1, 0);
            g->addWidget(Nom, 1, 1, 1, 4);
            Adresse1 = ChampSaisie(cadre, "Adresse1", 40, false);
            Adresse2 = ChampSaisie(cadre, "Adresse2", 40, false);
            Adresse3 = ChampSaisie(cadre, "Adresse3", 40, true);
            // Grid row of the next address line, rows 0 and 1 being taken. The label shows l - 1,
            // so rows 2, 3 and 4 read "Adresse 1", "Adresse 2" and "Adresse 3", and the loop
            // leaves l at 5 for the bank reference.
            int l = 2;
            for (QLineEdit* a : {Adresse1, Adresse2, Adresse3}) {
                etiquette(g, QStringLiteral("Adresse ") + QString::number(l - 1), a, l, 0);
                g->addWidget(a, l++, 1, 1, 4);
            }
            ReferenceCompte = ChampSaisie(cadre, "ReferenceCompte", 30, true);
            etiquette(g, QStringLiteral("Domiciliation"), ReferenceCompte, l, 0);
            g->addWidget(ReferenceCompte, l, 1, 1, 4);
        }
        comptes->addWidget(cadre);
    }
    haut->addLayout(comptes, 1);
    racine->addLayout(haut);

    // The list and its counts.
    auto* comptages = new QHBoxLayout;
    NombreTotalDeCheques = new QLabel(this);
    NombreTotalDeCheques->setObjectName(QStringLiteral("NombreTotalDeCheques"));
    NombreDeChequesSurRemise = new QLabel(this);
    NombreDeChequesSurRemise->setObjectName(QStringLiteral("NombreDeChequesSurRemise"));
    auto* label2 = new QLabel(QStringLiteral("Montant total"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    LeSolde = new QLabel(this);
    LeSolde->setObjectName(QStringLiteral("LeSolde"));
    LeSolde->setAccessibleName(QStringLiteral("Montant total"));
    LeSolde->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LeSolde->setMinimumWidth(PixelsDeTwips(1800));
    LeSolde->setStyleSheet(QStringLiteral("background-color: rgb(255, 233, 186); font-weight: bold"));
    comptages->addWidget(NombreTotalDeCheques);
    comptages->addWidget(NombreDeChequesSurRemise);
    comptages->addStretch();
    comptages->addWidget(label2);
    comptages->addWidget(LeSolde);
    racine->addLayout(comptages);

    ListeEcritures = new Grille(this);
    ListeEcritures->setObjectName(QStringLiteral("ListeEcritures"));
    ListeEcritures->setAccessibleName(QStringLiteral("Chèques à encaisser"));
    ListeEcritures->DefinirNombreColonnes(kColonneLigne);
    // Eight titles for eight columns; the last two are empty because the tick and the record
    // number are hidden.
    ListeEcritures->DefinirEntete(
        QStringLiteral("Pièce 1\tDossier\tPièce 2\tNom du tiré\tEtablissement financier\tMontant\t\t"));
    ListeEcritures->DefinirHauteurLigne(0, 300);
    ListeEcritures->DefinirHauteurLignesParDefaut(315);
    ListeEcritures->DefinirAlignementColonne(6, Qt::AlignRight | Qt::AlignVCenter);
    // The keys T1 and T5 are what the two sort buttons pass to trier, so they must change
    // together.
    ListeEcritures->DefinirCleColonne(1, QStringLiteral("T1"));
    ListeEcritures->DefinirCleColonne(5, QStringLiteral("T5"));
    ListeEcritures->MasquerColonne(kColonneSelection);
    ListeEcritures->MasquerColonne(kColonneLigne);
    ListeEcritures->DefinirRechercheAuClavier(false);
    ListeEcritures->setMinimumHeight(PixelsDeTwips(2500));
    racine->addWidget(ListeEcritures, 1);

    // The drawer editor, laid over columns 4 and 5 of a row.
    NomClient = ChampSaisie(ListeEcritures->viewport(), "NomClient", 40, true);
    NomClient->setAccessibleName(QStringLiteral("Nom du tiré"));
    BanqueClient = new QComboBox(ListeEcritures->viewport());
    BanqueClient->setObjectName(QStringLiteral("BanqueClient"));
    BanqueClient->setAccessibleName(QStringLiteral("Etablissement financier"));
    BanqueClient->setEditable(true);
    // Pressing Enter must not add the raw text to the list: MemoriserBanqueTire adds the name
    // itself, trimmed and without duplicates.
    BanqueClient->setInsertPolicy(QComboBox::NoInsert);
    BanqueClient->lineEdit()->setMaxLength(kLongueurBanqueTire);
    BanqueClient->lineEdit()->setValidator(new ValidateurMajuscules(BanqueClient));
    NomClient->hide();
    BanqueClient->hide();

    auto* boutons = new QHBoxLayout;
    Cmd_Trier_piece = BoutonSaisie(this, "Cmd_Trier_piece", QStringLiteral("Trier par pièce 1"));
    Cmd_Trier1 = BoutonSaisie(this, "Cmd_Trier1", QStringLiteral("Trier par établissement financier"));
    Cmd_ToutSelectionner = BoutonSaisie(this, "Cmd_ToutSelectionner", QStringLiteral("Sélectionner tous les chèques"));
    Cmd_RienSelectionner = BoutonSaisie(this, "Cmd_RienSelectionner", QStringLiteral("Ne rien sélectionner"));
    Imprimer = BoutonSaisie(this, "Imprimer", QStringLiteral("Imprimer"));
    Imprimer->setToolTip(QStringLiteral("Aperçu avant impression / Impression"));
    Valider = BoutonSaisie(this, "Valider", QStringLiteral("&Générer écriture"));
    Quitter = BoutonSaisie(this, "Quitter", QStringLiteral("&Fermer"));
    for (QPushButton* b : {Cmd_Trier_piece, Cmd_Trier1, Cmd_ToutSelectionner, Cmd_RienSelectionner}) boutons->addWidget(b);
    boutons->addStretch();
    for (QPushButton* b : {Imprimer, Valider, Quitter}) boutons->addWidget(b);
    racine->addLayout(boutons);

    enregistrerGrilleListe(this, "RemiseCheques", "ListeEcritures", [this] { ListeEcritures->Vider(); });

    for (int i = 0; i < 2; ++i) {
        connect(LeCompteG[std::size_t(i)], &QLineEdit::textChanged, this, [this, i] { changerCompteG(i); });
        connect(LeSecteur[std::size_t(i)], &QLineEdit::textChanged, this, [this, i] { changerSecteur(i); });
        connect(InterroCompteG[std::size_t(i)], &QToolButton::clicked, this, [this, i] {
            RechercherPourChamp(m_ctx, LeCompteG[std::size_t(i)], kToucheComptesG, kRechercheComptesDetail);
        });
        connect(InterroSecteur[std::size_t(i)], &QToolButton::clicked, this, [this, i] {
            RechercherPourChamp(m_ctx, LeSecteur[std::size_t(i)], kToucheSecteurs, kRechercheAucune);
        });
    }
    connect(LeJournal, &QLineEdit::textChanged, this, &RemiseCheques::changerJournal);
    connect(InterroJournal, &QToolButton::clicked, this,
            [this] { RechercherPourChamp(m_ctx, LeJournal, kToucheJournaux, kRechercheAucune); });
    // toggled also fires when changerCompteG sets the box, so the list always follows its state.
    // clicked, on the next line, answers to the user alone.
    connect(EcrituresExerciceAnterieur, &QCheckBox::toggled, this, [this] { ChargerListeCheques(); });
    connect(EcrituresExerciceAnterieur, &QCheckBox::clicked, this, [this] { FermerEditionCheque(); });

    // A click on the drawer's name or bank opens the editor on that cell, and a click on another
    // column flips the tick. Row numbers below 1 are not cheques.
    connect(ListeEcritures, &Grille::clicCellule, this, [this](int colonne, int ligne) {
        if (ligne < 1) return;
        if (colonne == 4 || colonne == 5) OuvrirEditionCheque(colonne == 5);
        else basculerCheque(ligne);
    });
    connect(ListeEcritures, &Grille::toucheLigne, this, [this](int touche, int ligne) {
        if (touche == Qt::Key_Space && ligne >= 1) OuvrirEditionCheque(true);
    });
    // Moving to another row ends the edit. The test lets the edited row be selected again without
    // closing its own editor.
    connect(ListeEcritures, &Grille::ligneSelectionneeChangee, this, [this](int ligne) {
        if (ligne != m_ligneEdition) FermerEditionCheque();
    });
    connect(ListeEcritures, &Grille::dispositionChangee, this, [this] {
        // Ignores layout signals that come while DimensionnerColonnesCheques is setting widths,
        // since answering them would start the sizing again.
        if (m_dimensionnement) return;
        FermerEditionCheque();
        DimensionnerColonnesCheques(false);   // scrolled or resized: the rows are the same
    });
    // textEdited fires for typing only, so filling the box by code does not write to the grid.
    // Each keystroke goes to the cell at once, which leaves the closing of the editor with nothing
    // to copy back.
    connect(NomClient, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (m_ligneEdition >= 1) ListeEcritures->DefinirTexte(4, m_ligneEdition, t);
    });
    // This signal also fires when code sets the text. OuvrirEditionCheque fills the box before
    // showing it, so the visibility test tells that first filling apart from typing.
    connect(BanqueClient, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (m_ligneEdition >= 1 && BanqueClient->isVisible())
            ListeEcritures->DefinirTexte(5, m_ligneEdition, t.left(kLongueurBanqueTire));
    });

    connect(Cmd_Trier_piece, &QPushButton::clicked, this, [this] { trier(QStringLiteral("T1")); });
    connect(Cmd_Trier1, &QPushButton::clicked, this, [this] { trier(QStringLiteral("T5")); });
    connect(Cmd_ToutSelectionner, &QPushButton::clicked, this, [this] { selectionnerTout(true); });
    connect(Cmd_RienSelectionner, &QPushButton::clicked, this, [this] { selectionnerTout(false); });
    connect(Imprimer, &QPushButton::clicked, this, &RemiseCheques::imprimer);
    connect(Valider, &QPushButton::clicked, this, &RemiseCheques::genererEcriture);
    connect(Quitter, &QPushButton::clicked, this, [this] {
        FermerEditionCheque();
        if (auto* cadre = qobject_cast<QMdiSubWindow*>(parentWidget())) cadre->close();
        else close();
    });

    for (QLineEdit* e : {LaDate, LeJournal, Piece, Libelle, LeCompteG[0], LeSecteur[0], LeCompteG[1], LeSecteur[1],
                         Nom, Adresse1, Adresse2, Adresse3, ReferenceCompte})
        e->installEventFilter(this);
    // The combo box is watched through its inner line edit, because that is the widget that
    // receives the keys. These three objects are treated apart from the entry fields in
    // eventFilter.
    for (QObject* o : {static_cast<QObject*>(NomClient), static_cast<QObject*>(BanqueClient->lineEdit()),
                       static_cast<QObject*>(ListeEcritures)})
        o->installEventFilter(this);

    DefinirTailleFenetre(this, TailleFenetre{11600, 0, 9000, 6000, false, true});
    DefinirBoutonAnnuler(this, Quitter);
}

// ---- fields ----

void RemiseCheques::changerCompteG(int i, bool silencieux)
{
    if (!m_construit) return;
    QLineEdit* champ = LeCompteG[std::size_t(i)];
    // A chart that cannot be read is said: no account is kept (no cheque is
    // listed for it, its bank is not known), and the posting looks it up again.
    CompteGSaisi lu;
    const auto lire = [&] { return LireCompteGSaisi(m_ctx, s(champ->text().left(8)), lu); };
    const bool plan = lireAuChangement(this, m_ctx, lire, !silencieux);
    // Drops whatever a failed read may have left behind, so that the index is 0 and the account
    // counts as unknown.
    if (!plan) lu = CompteGSaisi{};
    const int16_t compte = lu.index;
    m_compte[std::size_t(i)] = compte;
    InfoComptable->setText(q(lu.texte));
    // Comes before the return for an unknown account, so that the cheques of the previous account
    // are removed in that case too.
    if (i == 1) ChargerListeCheques();
    // Unlocks the sector first, because the previous account may have locked it. An account with a
    // sector of its own locks it again further down.
    if (champ->isEnabled()) {
        LeSecteur[std::size_t(i)]->setEnabled(true);
        InterroSecteur[std::size_t(i)]->setEnabled(true);
    }
    // m_banqueNonLue remembers an account text whose chart or bank could not be read, and
    // genererEcriture asks it before posting. A failure is noted under the text typed, and a later
    // successful read lifts it.
    if (i == 0) {
        m_banqueNonLue.suivre(champ->text());
        if (!plan) m_banqueNonLue.noter(champ->text(), CodeNonLu::Recherche::Code);
        // No account: no bank to read, and the posting refuses the account.
        else if (compte == 0 && m_recharger) m_banqueNonLue.lever(champ->text(), CodeNonLu::Recherche::Code);
    }
    if (compte == 0) return;
    // The setting is applied only on a real change of account, so returning to the field does not
    // undo the user's own choice. A changed state fires toggled, which loads the list again with
    // the new setting.
    if (i == 1 && m_recharger)
        EcrituresExerciceAnterieur->setChecked(m_ctx.NumeroExercice > 1 && m_ctx.ExerciceCourant.Ouverture == "0");
    const Enr_CompteGeneral& enr = lu.compte;
    // An account tied to one sector imposes it: the code is written and the field and its button
    // are locked. Setting the text runs changerSecteur, which updates m_secteur.
    if (enr.Secteur != 0 && champ->isEnabled()) {
        LeSecteur[std::size_t(i)]->setText(qt(m_ctx.TableSecteurs[std::size_t(enr.Secteur)].Code));
        LeSecteur[std::size_t(i)]->setEnabled(false);
        InterroSecteur[std::size_t(i)]->setEnabled(false);
    }
    // Skipped when the field merely gets the focus; otherwise the label, name and address typed
    // since would be overwritten by the stored ones.
    if (i == 0 && m_recharger) {
        int16_t numero = 0;
        Enr_Banque b;
        const bool lue = appelerNoyau(this, m_ctx, [&]() -> Resultat {
            // An account without a bank record gives numero <= 0 with no error. The read then
            // counts as done and the particulars stay as they were.
            if (Resultat r = NumeroBanque(m_ctx, compte, numero); r || numero <= 0) return r;
            return LireBanque(m_ctx, numero, b);
        });
        if (lue) m_banqueNonLue.lever(champ->text(), CodeNonLu::Recherche::Code);
        else m_banqueNonLue.noter(champ->text(), CodeNonLu::Recherche::Code);
        if (lue && numero > 0) {
            // Entry 0 of the table is not a journal. With a table of 10 entries, 1 to 9 give a
            // code, and 0, a negative number or 10 clears the field.
            LeJournal->setText(b.Journal > 0 && b.Journal < int16_t(m_ctx.TableJournaux.size())
                                   ? qt(m_ctx.TableJournaux[std::size_t(b.Journal)].Code)
                                   : QString());
            // proposerPiece fills an empty field only and takes its number from the journal, so
            // the journal must be set and the old number cleared before the call.
            Piece->clear();
            proposerPiece();
            Libelle->setText(qt(b.Libelle));
            Libelle->setCursorPosition(0);   // a label wider than the box shows from its start
            Nom->setText(qt(b.Nom));
            Adresse1->setText(qt(b.Adresse1));
            Adresse2->setText(qt(b.Adresse2));
            Adresse3->setText(qt(b.Adresse3));
            ReferenceCompte->setText(qt(b.ReferenceCompte));
        }
    }
}

void RemiseCheques::changerSecteur(int i)
{
    if (!m_construit) return;
    // 0 stands for an unknown sector. On the credit side it makes ChargerListeCheques empty the
    // list and stop there.
    const int16_t secteur = IndexSecteur(m_ctx, s(LeSecteur[std::size_t(i)]->text()));
    m_secteur[std::size_t(i)] = secteur;
    InfoComptable->setText(secteur ? qt(m_ctx.TableSecteurs[std::size_t(secteur)].Libelle) : QString());
    if (i == 1) ChargerListeCheques();
}

void RemiseCheques::changerJournal()
{
    const int16_t j = IndexJournal(m_ctx, s(LeJournal->text()));
    InfoComptable->setText(j ? qt(m_ctx.TableJournaux[std::size_t(j)].Libelle) : QString());
}

void RemiseCheques::proposerPiece()
{
    // A number already typed is kept. An unknown journal (index 0) proposes nothing.
    if (!droiteSansBlancs(s(Piece->text())).empty()) return;
    const int16_t j = IndexJournal(m_ctx, s(LeJournal->text()));
    if (j != 0) Piece->setText(q(PieceProposee(m_ctx, j)));
}

// ---- the list ----

void RemiseCheques::ChargerListeCheques()
{
    // Does nothing while the window is being built, and nothing while m_recharger is false, that
    // is during a focus change or a posting.
    if (!m_construit || !m_recharger) return;
    Valider->setEnabled(false);
    // Must come before the grid and m_liste are emptied: closing the editor records the drawer's
    // bank, and for that it reads the edited row and its cheque.
    FermerEditionCheque();
    ListeEcritures->Vider();
    m_total = 0.0;
    m_nombre = 0;
    m_liste = {};
    if (m_compte[1] == 0 || m_secteur[1] == 0) {
        LeSolde->clear();
        NombreTotalDeCheques->clear();
        NombreDeChequesSurRemise->clear();
        return;
    }
    Imprimer->setDefault(true);
    CurseurAttente attente;
    if (!appelerNoyau(this, m_ctx, [&] {
            // The leading :: calls the ledger function of the same name; without it the name would
            // find this method. The answer goes into m_liste, which chequeDeLigne searches later.
            return ::ChargerListeCheques(m_ctx, m_compte[1], m_secteur[1], EcrituresExerciceAnterieur->isChecked(),
                                         m_liste);
        }))
        return;
    const QPixmap coche = Feuille_PopUpMenus::charger(m_ctx).image(QStringLiteral("ImageChecked"));
    ListeEcritures->SuspendreAffichage();
    for (const ChequeRemise& c : m_liste.cheques) {
        QStringList cellules;
        for (const std::string& texte : c.colonnes) cellules << q(texte);
        // Each cheque starts ticked, so the total and count after the loop are those of the whole
        // list. The fields before this one fill columns 1 to 6; "x" goes to column 7 and the
        // record number to column 8.
        cellules << QStringLiteral("x") << QString::number(c.ligne);
        const int ligne = ListeEcritures->AjouterLigne(cellules.join(QLatin1Char('\t')));
        ListeEcritures->DefinirImage(1, ligne, coche);
    }
    ListeEcritures->ReprendreAffichage();
    m_total = m_liste.total;
    m_nombre = int(m_liste.cheques.size());
    NombreTotalDeCheques->setText(QString::number(ListeEcritures->NombreLignes()) + QStringLiteral(" chèque(s) à encaisser"));
    afficherTotaux();
    DimensionnerColonnesCheques();
}

void RemiseCheques::afficherTotaux()
{
    LeSolde->setText(q(TexteMontantDevise(m_ctx, m_total, m_nombre == 0 && m_total == 0.0 ? "0.00" : kFormatMontant)));
    NombreDeChequesSurRemise->setText(QString::number(m_nombre) + QStringLiteral(" chèque(s) à l'encaissement"));
}

// Rebuilds the cheque of a grid row. The amount and other data come from m_liste, while the six
// texts and the tick come from the grid, so a corrected drawer replaces the one read. The search
// goes by the hidden record number and not by position, so it still works after a sort: a row
// holding -42 finds the cheque whose ligne is -42. Callers treat ligne 0 as "no cheque".
ChequeRemise RemiseCheques::chequeDeLigne(int ligne) const
{
    const int32_t numero = ListeEcritures->Texte(kColonneLigne, ligne).toInt();
    ChequeRemise c;
    for (const ChequeRemise& k : m_liste.cheques)
        if (k.ligne == numero) c = k;
    c.ligne = numero;
    for (int col = 1; col <= 6; ++col) c.colonnes[std::size_t(col - 1)] = s(ListeEcritures->Texte(col, ligne));
    c.selectionne = !ListeEcritures->Texte(kColonneSelection, ligne).isEmpty();
    return c;
}

void RemiseCheques::basculerCheque(int ligne)
{
    FermerEditionCheque();
    // The printed slip no longer matches once a tick changes, so the entry has to wait for a new
    // print.
    Valider->setEnabled(false);
    if (ligne < 1 || ligne > ListeEcritures->NombreLignes()) return;
    const ChequeRemise c = chequeDeLigne(ligne);
    if (c.ligne == 0) return;
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(m_ctx);
    if (c.selectionne) {
        ListeEcritures->DefinirTexte(kColonneSelection, ligne, QString());
        ListeEcritures->DefinirImage(1, ligne, f.image(QStringLiteral("ImageUnchecked")));
        // Rounded at each step so that binary fractions do not pile up: 0.1 + 0.2 gives
        // 0.30000000000000004 before rounding and 0.30 after.
        m_total = ArrondirCentimes(m_total - c.montant);
        --m_nombre;
    } else {
        ListeEcritures->DefinirTexte(kColonneSelection, ligne, QStringLiteral("x"));
        ListeEcritures->DefinirImage(1, ligne, f.image(QStringLiteral("ImageChecked")));
        m_total = ArrondirCentimes(m_total + c.montant);
        ++m_nombre;
    }
    afficherTotaux();
}

// Selecting all or none changes what the printed list showed: the entry waits
// for the list to be printed again.
void RemiseCheques::selectionnerTout(bool tout)
{
    FermerEditionCheque();
    Valider->setEnabled(false);
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(m_ctx);
    const QPixmap image = f.image(tout ? QStringLiteral("ImageChecked") : QStringLiteral("ImageUnchecked"));
    // The total is rebuilt from zero and not adjusted, so the result does not depend on which rows
    // were ticked before.
    m_total = 0.0;
    m_nombre = 0;
    for (int l = 1; l <= ListeEcritures->NombreLignes(); ++l) {
        const ChequeRemise c = chequeDeLigne(l);
        if (c.ligne == 0) continue;
        ListeEcritures->DefinirTexte(kColonneSelection, l, tout ? QStringLiteral("x") : QString());
        ListeEcritures->DefinirImage(1, l, image);
        if (tout) {
            m_total = ArrondirCentimes(m_total + c.montant);
            ++m_nombre;
        }
    }
    afficherTotaux();
}

void RemiseCheques::trier(const QString& cle)
{
    // The editor knows its row by position, and a sort moves the rows. Left open, it would write
    // into another cheque.
    FermerEditionCheque();
    ListeEcritures->TrierSur(cle);
    ListeEcritures->SelectionnerLigne(-1);
}

// Sets the widths in twips. The flag keeps the layout signals raised here from starting a second
// pass. Scrolling and resizing pass montant as false, which keeps the amount column's width
// because its texts have not changed.
void RemiseCheques::DimensionnerColonnesCheques(bool montant)
{
    if (m_dimensionnement) return;
    m_dimensionnement = true;
    const int largeur = int(TwipsDePixels(ListeEcritures->viewport()->width()));
    // A cheque is an entry line: up to the largest amount of one, more for a
    // larger text held; the two names share what the others leave.
    if (montant)
        DimensionnerColonneMontant(*ListeEcritures, 6, TexteMontantDeReference(m_ctx, -kMontantMaxEcriture, false),
                                   1200);
    // Column 6 must already have its width here. With 9000 twips in view and an amount column of
    // 1200, each name gets (9000 - 2650 - 1200) / 2 = 2575. At 4000 the same sum gives 75, so the
    // floor of 1200 applies and the columns become wider than the view.
    const int nom = std::max(1200, (largeur - 2650 - ListeEcritures->LargeurColonne(6)) / 2);
    const int l[] = {950, 600, 750, nom, nom};
    for (int c = 0; c < 5; ++c) ListeEcritures->DefinirLargeurColonne(c + 1, l[c]);
    m_dimensionnement = false;
}

// ---- the drawer editor ----

bool RemiseCheques::editionOuverte() const { return m_ligneEdition >= 1; }

// Opens the editor on the selected row, provided that row is in view, with the focus on the bank
// or on the name. From here until FermerEditionCheque the window cannot be closed and Imprimer is
// no longer the default button.
void RemiseCheques::OuvrirEditionCheque(bool surBanque)
{
    const int ligne = ListeEcritures->LigneSelectionnee();
    if (ligne < 1 || ligne < ListeEcritures->PremiereLigneVisible() || ligne > ListeEcritures->DerniereLigneVisible())
        return;
    if (m_ligneEdition >= 1 && m_ligneEdition != ligne) FermerEditionCheque();
    Imprimer->setDefault(false);
    Quitter->setEnabled(false);
    // The columns are sized before the cell rectangles are read; the other way round, the boxes
    // could sit beside their cells.
    DimensionnerColonnesCheques();
    m_ligneEdition = ligne;
    // Kept for Escape: typing goes straight into the grid, so the earlier texts have to be held
    // somewhere else.
    m_textesSauves = {ListeEcritures->Texte(4, ligne), ListeEcritures->Texte(5, ligne)};
    NomClient->setGeometry(ListeEcritures->RectCellule(4, ligne));
    BanqueClient->setGeometry(ListeEcritures->RectCellule(5, ligne));
    NomClient->setText(m_textesSauves[0]);
    BanqueClient->setEditText(m_textesSauves[1]);
    NomClient->show();
    BanqueClient->show();
    if (surBanque) BanqueClient->setFocus();
    else NomClient->setFocus();
}

// Ends the edit, putting the saved texts back if annuler is set. It returns at once when no editor
// is open, so other methods call it without checking first.
void RemiseCheques::FermerEditionCheque(bool annuler)
{
    if (m_ligneEdition < 1) return;
    const int ligne = m_ligneEdition;
    if (annuler) {
        ListeEcritures->DefinirTexte(4, ligne, m_textesSauves[0]);
        ListeEcritures->DefinirTexte(5, ligne, m_textesSauves[1]);
    }
    // Cleared before the boxes are hidden. Hiding them can move the focus to an entry field, whose
    // FocusIn calls this method again, and that second call must find nothing open.
    m_ligneEdition = -1;
    NomClient->hide();
    BanqueClient->hide();
    // Uses the copy of the row number, since m_ligneEdition is already -1. It runs after a cancel
    // too, but then sees the restored bank.
    MemoriserBanqueTire(ligne);
    Imprimer->setDefault(true);
    Quitter->setEnabled(true);
}

void RemiseCheques::MemoriserBanqueTire(int ligne)
{
    if (ligne < 1 || ligne > ListeEcritures->NombreLignes()) return;
    const QString banque = ListeEcritures->Texte(5, ligne).trimmed();
    // MatchFixedString alone ignores case, so the second flag is needed: two names that differ
    // only in case count as two entries.
    if (!banque.isEmpty() && BanqueClient->findText(banque, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
        BanqueClient->addItem(banque);
    const ChequeRemise c = chequeDeLigne(ligne);
    // The drawer's bank kept as its customer's usual one: a refusal is said,
    // the customer keeps the bank it had, and the remittance the one typed.
    if (c.ligne != 0) (void)appelerNoyau(this, m_ctx, [&] { return ::MemoriserBanqueTire(m_ctx, c); });
}

// ---- printing and posting ----

bool RemiseCheques::DateRemiseValide()
{
    if (const auto date = LireDate(s(LaDate->text()))) {
        LaDate->setText(q(*date));
        return true;
    }
    AfficherMessage(this, m_ctx, kMsgDateInvalide);
    LaDate->setFocus();
    return false;
}

// Collects the slip from what is on screen, including the total as displayed. Only ticked rows are
// taken, in the grid's current order, so a sort also changes the printed order.
BordereauRemise RemiseCheques::bordereau() const
{
    BordereauRemise b;
    b.piece = Piece->text();
    b.date = LaDate->text();
    b.nomBanque = Nom->text();
    b.adresseBanque = {Adresse1->text(), Adresse2->text(), Adresse3->text()};
    b.referenceCompte = ReferenceCompte->text();
    b.total = LeSolde->text();
    for (int l = 1; l <= ListeEcritures->NombreLignes(); ++l) {
        if (ListeEcritures->Texte(kColonneSelection, l).isEmpty()) continue;
        std::array<QString, 6> c;
        for (int col = 1; col <= 6; ++col) c[std::size_t(col - 1)] = ListeEcritures->Texte(col, l);
        b.cheques.push_back(c);
    }
    return b;
}

void RemiseCheques::imprimer()
{
    FermerEditionCheque();
    // Goes over all the rows, ticked or not, and before the test for an empty selection, so the
    // drawers' banks are recorded even when nothing is printed.
    for (int l = 1; l <= ListeEcritures->NombreLignes(); ++l) MemoriserBanqueTire(l);
    if (m_nombre == 0) return;
    if (!DateRemiseValide()) return;
    // The place where posting is allowed, reached only with at least one ticked cheque and a valid
    // date. It must come before setFocus, because Qt gives no focus to a disabled button.
    Valider->setEnabled(true);
    Valider->setDefault(true);
    Valider->setFocus();
    CurseurAttente attente;
    PrintPreviewMDI& apercu = PrintPreviewMDI::Instance(m_ctx);
    ImprimerBordereauRemise(m_ctx, apercu.NouveauDocument(), bordereau());
    apercu.Afficher(QStringLiteral("Remise de chèques ") + Piece->text() + QStringLiteral(" du ") + LaDate->text());
}

// Posts the remittance from the fields and the grid. It stops without posting if the slip is not
// printed, the total is below one cent, the bank's particulars are still unread or the date is
// invalid. PasserRemise then makes its own checks and may refuse, naming the field at fault.
void RemiseCheques::genererEcriture()
{
    if (!Valider->isEnabled()) return;
    Valider->setFocus();
    FermerEditionCheque();
    if (std::fabs(m_total) < 0.01) return;
    if (m_banqueNonLue.aRefaire(LeCompteG[0]->text())) {
        changerCompteG(0);   // read again and shown, or its failure said again; nothing posted
        return;
    }
    ViderListesEcritures();
    if (!DateRemiseValide()) return;

    SaisieRemise saisie;
    saisie.date = s(LaDate->text());
    saisie.journal = s(LeJournal->text());
    saisie.piece = s(Piece->text());
    saisie.libelle = s(Libelle->text());
    saisie.compteBanque = s(LeCompteG[0]->text());
    saisie.secteurBanque = s(LeSecteur[0]->text());
    saisie.compteCheques = s(LeCompteG[1]->text());
    saisie.secteurCheques = s(LeSecteur[1]->text());
    saisie.banque.Nom = s(Nom->text());
    saisie.banque.Adresse1 = s(Adresse1->text());
    saisie.banque.Adresse2 = s(Adresse2->text());
    saisie.banque.Adresse3 = s(Adresse3->text());
    saisie.banque.ReferenceCompte = s(ReferenceCompte->text());
    ListeCheques liste;
    // The lettering code read with the list goes along with it, because this is a new ListeCheques
    // and not m_liste itself.
    liste.codeLettrage = m_liste.codeLettrage;
    for (int l = 1; l <= ListeEcritures->NombreLignes(); ++l) {
        ChequeRemise c = chequeDeLigne(l);
        if (c.ligne == 0) continue;
        // Unticked cheques are passed as well, told apart by selectionne. RecompterSelection
        // therefore has to run after the loop, when the list is complete.
        liste.cheques.push_back(std::move(c));
    }
    RecompterSelection(liste);

    // Keeps the handlers from reloading the list during the posting. It is set back right after
    // the call, ahead of every return below, or the list would stop following its fields.
    m_recharger = false;
    std::optional<RefusRemise> refus;
    const bool ok = appelerNoyau(this, m_ctx, [&]() -> Resultat {
        // Two outcomes are kept apart: a failure of the call itself gives ok = false, while a
        // refusal by the posting rules lands in refus with the call still successful.
        refus = PasserRemise(m_ctx, saisie, liste);
        return std::nullopt;
    });
    m_recharger = true;
    if (!ok) return;
    if (refus) {
        for (const Erreur& e : refus->messages) AfficherErreur(this, m_ctx, e);
        QLineEdit* champ = LaDate;
        switch (refus->champ) {
        case ChampRemise::Date: champ = LaDate; break;
        case ChampRemise::Journal: champ = LeJournal; break;
        case ChampRemise::Piece: champ = Piece; break;
        case ChampRemise::CompteBanque: champ = LeCompteG[0]; break;
        case ChampRemise::SecteurBanque: champ = LeSecteur[0]; break;
        case ChampRemise::CompteCheques: champ = LeCompteG[1]; break;
        case ChampRemise::SecteurCheques: champ = LeSecteur[1]; break;
        }
        champ->setFocus();
        return;
    }
    // Clearing the number lets proposerPiece offer a new one when the field next gets the focus.
    // The reload disables Valider again, so the next remittance also has to be printed first.
    Piece->clear();
    ChargerListeCheques();
    LeCompteG[0]->setFocus();
}

// ---- window events ----

void RemiseCheques::activer(bool actif)
{
    if (HoteFenetres* h = HotePrincipal())
        h->ecrireIndication(actif ? TexteMessageQ(m_ctx, kHp2IndicationRemise) : QString());
}

void RemiseCheques::showEvent(QShowEvent* evenement)
{
    QWidget::showEvent(evenement);
    DimensionnerColonnesCheques();
    auto* cadre = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (cadre && !m_suitCadre) {
        // The window may be shown several times, and each connect would add another call, so the
        // frame is connected once only.
        m_suitCadre = true;
        connect(cadre, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates avant, Qt::WindowStates apres) {
            // Other state changes, such as minimising, arrive here too. Only a change of the
            // active flag updates the hint.
            if (apres.testFlag(Qt::WindowActive) != avant.testFlag(Qt::WindowActive))
                activer(apres.testFlag(Qt::WindowActive));
        });
    }
}

void RemiseCheques::closeEvent(QCloseEvent* evenement)
{
    // The window stays while a drawer is being edited.
    if (!Quitter->isEnabled()) {
        // Quitter is disabled by OuvrirEditionCheque and enabled by FermerEditionCheque, so its
        // state tells whether the editor is open. Disabling it for another reason would also block
        // closing.
        evenement->ignore();
        return;
    }
    activer(false);
    enregistrerBanques();
    evenement->accept();
}

// The bank names typed here are offered from then on, also in later sessions.
void RemiseCheques::enregistrerBanques()
{
    if (m_banquesEnregistrees) return;
    // Set before the write and not after it, so a refused list is reported once and not again from
    // the destructor.
    m_banquesEnregistrees = true;
    std::vector<std::string> banques;
    for (int i = 0; i < BanqueClient->count(); ++i) banques.push_back(s(BanqueClient->itemText(i)));
    // Written as the window closes: a list refused is said, and its file keeps what it held.
    (void)appelerNoyau(this, m_ctx, [&] { return AjouterElementsListe(m_ctx, Fic_EtablissementsFinanciers, banques); });
}

// Handles three things: Enter and Escape in the drawer editor, Ctrl+K on the grid, and the focus
// reaching an entry field. Other events go on to their widget unchanged.
bool RemiseCheques::eventFilter(QObject* objet, QEvent* evenement)
{
    const bool editeur = objet == NomClient || objet == BanqueClient->lineEdit();
    if (editeur && (evenement->type() == QEvent::KeyPress || evenement->type() == QEvent::ShortcutOverride)) {
        auto* k = static_cast<QKeyEvent*>(evenement);
        const bool entree = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (entree || k->key() == Qt::Key_Escape) {
            if (evenement->type() == QEvent::ShortcutOverride) {
                // Qt asks this first when a key could also be a shortcut. Accepting makes the key
                // come back as a normal KeyPress, so Enter and Escape reach the editor and not the
                // window's default or cancel button.
                evenement->accept();
                return true;
            }
            // Escape restores the saved texts and Enter keeps the typed ones. The focus then goes
            // to the grid, since the box that had it is hidden.
            FermerEditionCheque(k->key() == Qt::Key_Escape);
            ListeEcritures->setFocus();
            return true;
        }
    }
    if (objet == ListeEcritures && evenement->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evenement);
        if (EstCtrlK(*k)) {
            int touche = k->key();
            ExporterListe(m_ctx, *ListeEcritures, touche, 6, QStringLiteral("Liste chèques"), true, false);
            return true;
        }
    }
    if (evenement->type() == QEvent::FocusIn && !editeur && objet != ListeEcritures) {
        auto* champ = qobject_cast<QLineEdit*>(objet);
        FermerEditionCheque();
        // Delayed until the event has been handled: when the focus comes from a mouse click, the
        // click would otherwise place the cursor and drop the selection.
        if (champ) QTimer::singleShot(0, champ, [champ] { champ->selectAll(); });
        // The field's change runs again without reloading the list.
        for (int i = 0; i < 2; ++i) {
            if (objet == LeCompteG[std::size_t(i)]) {
                // With the flag down, the handler refreshes the account text and the sector
                // without reading the cheques again or overwriting the bank fields. The true
                // argument keeps a read failure from being reported at every visit.
                m_recharger = false;
                changerCompteG(i, true);
                m_recharger = true;
            } else if (objet == LeSecteur[std::size_t(i)]) {
                m_recharger = false;
                changerSecteur(i);
                m_recharger = true;
            }
        }
        if (objet == LeJournal) changerJournal();
        if (objet == Piece) proposerPiece();
    }
    return QWidget::eventFilter(objet, evenement);
}
