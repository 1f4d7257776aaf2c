/*
 * Builds a dialog that settles a supplier's open lines, and keeps the lines twice: in m_liste and
 * as grid rows in the same order. A change of the supplier code runs ChargerFournisseur, which
 * reads the supplier and then fills both copies through ChargerLignesFournisseur with every line
 * selected. Each later change of selection or payment mode goes through CalculerTotalPaiement,
 * which copies the grid selection into m_liste and refreshes the total and the proposed piece.
 * valider hands the fields and m_liste to EnregistrerPaiementAchat, then empties the form for the
 * next payment or closes. Kernel reads go through appelerNoyau or lireAuChangement, whose false
 * result leaves an empty list or text instead of stale data.
 */
#include "tools/ui/gestion_paiements_achats.h"

#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/ui/curseur_attente.h"
#include "platform/appel_noyau.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "platform/outils_grille.h"
#include "storage/contexte.h"
#include "storage/enr_ecriture.h"
#include "platform/filtre_saisie.h"
#include "tools/achats.h"
#include "tools/ui/champs_achats.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A refusal carrying kMsgDateHorsPeriode is shown as two messages in valider: kMsgDateRefusee
// first, then the refusal itself.
constexpr int kMsgDateRefusee = 202;
constexpr int kMsgDateHorsPeriode = 37;
// Shared by the column widths, in twips, and the widget's minimum width, in pixels, so that both
// follow one value.
constexpr int kLargeurGrille = 9000;   // twips

} // namespace

// The order matters: construire makes the widgets that ViderSaisiePaiement writes to, and the
// default date must be set before that method copies it into the field. When the settings cannot
// be read, the lists are not tried and m_pret stays false.
GestionPaiementsAchats::GestionPaiementsAchats(Contexte& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("GestionPaiementsAchats"));
    setWindowTitle(QStringLiteral("Saisie des paiements des factures d'achats"));
    construire();
    // Settings or lists that cannot be read are said, and the window is not
    // shown: its defaults would post payments on the wrong accounts.
    m_pret = appelerNoyau(this, m_ctx, [&] { return LireConfigurationAchats(m_ctx, m_config); });
    m_datePaiementParDefaut = m_ctx.DateDuJour;
    if (m_pret) m_pret = ViderSaisiePaiement();
    // Year 1 has no earlier year to take invoices from, so the box is unchecked and locked.
    // Unchecking it here loads nothing, because the box is connected through clicked, which
    // setChecked does not emit.
    if (m_ctx.NumeroExercice <= 1) {
        FacturesExerciceAnterieur->setChecked(false);
        FacturesExerciceAnterieur->setEnabled(false);
    }
}

void GestionPaiementsAchats::construire()
{
    const auto texte = [this](const char* nom, const QString& accessible, int longueur, bool majuscules) {
        auto* z = new QLineEdit(this);
        z->setObjectName(QString::fromLatin1(nom));
        z->setAccessibleName(accessible);
        z->setMaxLength(longueur);
        // The validator is a child of the field and is destroyed with it.
        if (majuscules) z->setValidator(new FiltreSaisie(MettreEnMajuscule, z));
        SelectionnerAuFocus(z);
        return z;
    };
    const auto etiquette = [this](const QString& t, QWidget* buddy) {
        auto* l = new QLabel(t, this);
        l->setBuddy(buddy);
        return l;
    };
    CodeFournisseur = CreerListeCodesFournisseurs(this);
    NomFournisseur = EtiquetteInfo(this, "NomFournisseur", QStringLiteral("Nom du fournisseur"));
    NomFournisseur->setMinimumWidth(280);
    DatePaiement = texte("DatePaiement", QStringLiteral("Date du paiement"), 10, false);
    DatePaiement->setMaximumWidth(90);
    ModeReglement = new QComboBox(this);
    ModeReglement->setObjectName(QStringLiteral("ModeReglement"));
    ModeReglement->setAccessibleName(QStringLiteral("Mode de règlement"));
    ModeReglement->setMinimumWidth(120);
    InfoReglement = EtiquetteInfo(this, "InfoReglement", QStringLiteral("Compte du mode de règlement"));
    RefExterne = texte("RefExterne", QStringLiteral("Référence règlement (N° du chèque...)"), 8, true);
    RefExterne->setMaximumWidth(100);
    Piece = texte("Piece", QStringLiteral("N° de pièce comptable"), 6, true);
    Piece->setMaximumWidth(80);
    FacturesExerciceAnterieur = new QCheckBox(QStringLiteral("Avec les factures non réglées de l'exercice antérieur"), this);
    FacturesExerciceAnterieur->setObjectName(QStringLiteral("FacturesExerciceAnterieur"));
    TList1 = new Grille(this);
    TList1->setObjectName(QStringLiteral("TList1"));
    TList1->setAccessibleName(QStringLiteral("Sélectionnez la ou les factures payées"));
    TList1->DefinirEntete(QStringLiteral("Date\tLibellé\tMontant\t\t\t"));
    TList1->DefinirLargeurColonne(1, 1200);
    // A purchase is an entry: up to the largest amount of an entry line; the
    // label takes the rest (the frame and the scroll bar 350 twips).
    DimensionnerColonneMontant(*TList1, 3, TexteMontantDeReference(m_ctx, -kMontantMaxEcriture, false), 1500);
    // The 1550 is the date column's 1200 plus the 350 for frame and scroll bar. With an amount
    // column of 1500, the label gets 9000 - 1550 - 1500 = 5950 twips.
    TList1->DefinirLargeurColonne(2, kLargeurGrille - 1550 - TList1->LargeurColonne(3));
    TList1->DefinirAlignementColonne(3, Qt::AlignRight | Qt::AlignVCenter);
    // The hidden columns carry the line number, the amount without thousands separators and the
    // piece; ChargerLignesFournisseur fills them in that order.
    for (int c = 4; c <= 6; ++c) TList1->MasquerColonne(c);
    TList1->DefinirHauteurLignesParDefaut(300);
    TList1->DefinirSelectionMultiple(true);
    // At 15 twips to the pixel, 9000 gives 600 pixels, plus 4.
    TList1->setMinimumSize(kLargeurGrille / 15 + 4, 200);
    Lbl_MontantTotal = EtiquetteInfo(this, "Lbl_MontantTotal", QStringLiteral("Montant"));
    Lbl_MontantTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Lbl_MontantTotal->setMinimumWidth(110);
    Valider = new QPushButton(QStringLiteral("&Valider"), this);
    Valider->setObjectName(QStringLiteral("Valider"));
    Abandonner = new QPushButton(QStringLiteral("A&bandonner"), this);
    Abandonner->setObjectName(QStringLiteral("Abandonner"));
    // In a QDialog, push buttons are auto-default unless told otherwise, and Enter in a text field
    // would then press one of them. Turning this off on both keeps Enter from saving or closing by
    // accident.
    Valider->setAutoDefault(false);
    Abandonner->setAutoDefault(false);

    auto* racine = new QVBoxLayout(this);
    auto* haut = new QGridLayout;
    haut->addWidget(etiquette(QStringLiteral("Code du fournisseur"), CodeFournisseur), 0, 0);
    haut->addWidget(CodeFournisseur, 0, 1);
    haut->addWidget(NomFournisseur, 0, 2, 1, 2);
    haut->addWidget(etiquette(QStringLiteral("&Date du paiement"), DatePaiement), 1, 0);
    haut->addWidget(DatePaiement, 1, 1);
    haut->addWidget(etiquette(QStringLiteral("Mode de règlement"), ModeReglement), 2, 0);
    haut->addWidget(ModeReglement, 2, 1);
    haut->addWidget(InfoReglement, 2, 2, 1, 2);
    haut->addWidget(etiquette(QStringLiteral("Référence règlement (N° du chèque...)"), RefExterne), 3, 0);
    haut->addWidget(RefExterne, 3, 1);
    haut->addWidget(etiquette(QStringLiteral("N° de pièce comptable"), Piece), 4, 0);
    haut->addWidget(Piece, 4, 1);
    haut->setColumnStretch(3, 1);
    racine->addLayout(haut);
    racine->addWidget(FacturesExerciceAnterieur);
    racine->addWidget(etiquette(QStringLiteral("Sélectionnez la ou les factures payées"), TList1));
    racine->addWidget(TList1, 1);
    auto* bas = new QHBoxLayout;
    bas->addWidget(etiquette(QStringLiteral("Montant"), Lbl_MontantTotal));
    bas->addWidget(Lbl_MontantTotal);
    bas->addStretch();
    bas->addWidget(Valider);
    bas->addWidget(Abandonner);
    racine->addLayout(bas);

    setTabOrder(CodeFournisseur, DatePaiement);
    setTabOrder(DatePaiement, ModeReglement);
    setTabOrder(ModeReglement, RefExterne);
    setTabOrder(RefExterne, Piece);
    setTabOrder(Piece, FacturesExerciceAnterieur);
    setTabOrder(FacturesExerciceAnterieur, TList1);
    setTabOrder(TList1, Valider);
    setTabOrder(Valider, Abandonner);

    // Fires on typing and also on setEditText, which showEvent relies on to load its supplier. The
    // activated connection below covers picking the entry already shown, where the text does not
    // change.
    connect(CodeFournisseur, &QComboBox::editTextChanged, this, [this] { ChargerFournisseur(); });
    connect(CodeFournisseur, qOverload<int>(&QComboBox::activated), this, [this] { ChargerFournisseur(); });
    connect(FacturesExerciceAnterieur, &QCheckBox::clicked, this, [this] { ChargerLignesFournisseur(); });
    // While the grid is being filled, its rows and m_liste do not match yet, so these signals are
    // ignored; ChargerLignesFournisseur computes the total once at the end.
    connect(TList1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_remplissage) CalculerTotalPaiement();
    });
    connect(ModeReglement, qOverload<int>(&QComboBox::activated), this, [this] { afficherMode(); });
    connect(Valider, &QPushButton::clicked, this, &GestionPaiementsAchats::valider);
    connect(Abandonner, &QPushButton::clicked, this, [this] { QDialog::reject(); });
}

// The total is recomputed first because the proposed piece depends on the mode. Only indexes 0 to
// 4 are looked up in ModesReglement; with any other, including -1 for no choice, the account label
// keeps its text.
void GestionPaiementsAchats::afficherMode()
{
    CalculerTotalPaiement();
    const int i = ModeReglement->currentIndex();
    if (i < 0 || i > 4) return;
    std::string texte;
    if (!lireAuChangement(this, m_ctx, [&] {
            return NumeroLibelleCompteG(m_ctx, m_config.ModesReglement[std::size_t(i)].Compte, texte);
        }))
        texte.clear();
    InfoReglement->setText(enQ(texte));
}

// The work is done on the first show only. CommandeFeuille, when not empty, holds the supplier
// code to open on; it is cleared once used so that it does not serve again.
void GestionPaiementsAchats::showEvent(QShowEvent* evenement)
{
    QDialog::showEvent(evenement);
    if (!m_premiereActivation) return;
    m_premiereActivation = false;
    if (m_ctx.CommandeFeuille.empty()) return;
    // Opened for one supplier: it is loaded and the window closes after its payment.
    CodeFournisseur->setEditText(enQ(m_ctx.CommandeFeuille));
    m_pourUnFournisseur = true;
    DatePaiement->setFocus();
    m_ctx.CommandeFeuille.clear();
}

// Returns true only if both lists were read; a failure on the modes skips the supplier codes, but
// the fields are reset either way. m_liste is emptied before the grid, so a recalculation set off
// by Vider finds no line to match with a row. The final CalculerTotalPaiement writes the proposed
// piece over the cleared field.
bool GestionPaiementsAchats::ViderSaisiePaiement()
{
    DatePaiement->setText(enQ(m_datePaiementParDefaut));
    const bool listes = appelerNoyau(this, m_ctx, [&] { return RemplirModesReglementAchats(m_ctx, ModeReglement); })
                        && appelerNoyau(this, m_ctx, [&] { return RemplirCodesFournisseurs(m_ctx, CodeFournisseur); });
    CodeFournisseur->setEditText(QString());
    NomFournisseur->clear();
    ModeReglement->setCurrentIndex(0);
    Piece->clear();
    RefExterne->clear();
    m_liste = LignesFournisseur{};
    TList1->Vider();
    CalculerTotalPaiement();
    return listes;
}

// n starts at 0, and 0 means no supplier: the display is emptied. m_fournisseurIllisible separates
// a failed read from a code that is simply unknown, and valider tests it before saving.
void GestionPaiementsAchats::ChargerFournisseur()
{
    int16_t n = 0;
    // A suppliers file that cannot be read is said; nothing to pay is listed.
    const bool cherche =
        appelerNoyau(this, m_ctx, [&] { return NumeroFournisseur(m_ctx, deQ(CodeFournisseur->currentText()), n); });
    m_numero = n;
    m_fournisseurIllisible = !cherche;
    if (n == 0) {
        viderFournisseur();
        return;
    }
    if (!appelerNoyau(this, m_ctx, [&] { return LireFournisseur(m_ctx, n, m_fournisseur); })) {
        // No line of the supplier shown before stays listed, to be paid under this one.
        m_fournisseurIllisible = true;
        viderFournisseur();
        return;
    }
    NomFournisseur->setText(enQ(droiteSansBlancs(m_fournisseur.Nom)));
    // A stored mode outside the list leaves the current choice: with 5 entries, 0 to 4 are taken,
    // -1 or 5 are not. It is set before the lines are loaded, so the proposed piece already uses
    // it.
    if (m_fournisseur.ModeReglement >= 0 && m_fournisseur.ModeReglement < ModeReglement->count())
        ModeReglement->setCurrentIndex(m_fournisseur.ModeReglement);
    ChargerLignesFournisseur();
}

// Piece is cleared last because CalculerTotalPaiement writes a proposal into it; here the field
// must end up empty.
void GestionPaiementsAchats::viderFournisseur()
{
    NomFournisseur->clear();
    m_liste = LignesFournisseur{};
    TList1->Vider();
    CalculerTotalPaiement();
    Piece->clear();
}

// Rebuilds the list and the grid together. m_remplissage stays true from the first Vider to the
// last selection, and must be back to false before the user can change the selection, or the total
// would no longer follow.
void GestionPaiementsAchats::ChargerLignesFournisseur()
{
    if (m_numero == 0) return;
    m_remplissage = true;
    TList1->Vider();
    TList1->SuspendreAffichage();
    {
        CurseurAttente attente;
        // Lines that cannot be read are said; none is listed rather than part
        // of them, so that no payment is made on a partial list.
        if (!appelerNoyau(this, m_ctx, [&] {
                // The leading :: reaches the free function; without it the method of the same name
                // would hide it.
                return ::ChargerLignesFournisseur(m_ctx, m_fournisseur, FacturesExerciceAnterieur->isChecked(), m_liste);
            }))
            m_liste = LignesFournisseur{};
        // Rows are added in list order, so lignes[0] is grid row 1. The rest of the window relies
        // on this offset of one, so the grid must not be sorted or filtered on its own.
        for (const LigneFournisseur& l : m_liste.lignes)
            TList1->AjouterLigne(enQ(l.date) + '\t' + enQ(l.libelle) + '\t' + enQ(FormaterNombre(l.montant, "###,##0.00"))
                                 + '\t' + QString::number(l.ligne) + '\t' + enQ(FormaterNombre(l.montant, "0.00")) + '\t'
                                 + enQ(l.piece));
    }
    TList1->ReprendreAffichage();
    // Everything starts selected: the user takes out the lines that are not being paid.
    for (int i = 1; i <= TList1->NombreLignes(); ++i) TList1->DefinirSelection(i, true);
    m_remplissage = false;
    CalculerTotalPaiement();
}

// Overwrites Piece each time, so a number typed by hand is replaced when the selection or the mode
// changes afterwards.
void GestionPaiementsAchats::CalculerTotalPaiement()
{
    for (std::size_t i = 0; i < m_liste.lignes.size(); ++i) m_liste.lignes[i].selectionne = TList1->EstSelectionnee(int(i) + 1);
    Lbl_MontantTotal->setText(enQ(FormaterNombre(TotalPaiement(m_liste), "###,##0.00")));
    Piece->setText(enQ(PiecePaiementProposee(m_ctx, m_config, m_liste, ModeReglement->currentIndex())));
}

// Does not call CalculerTotalPaiement, which would replace the typed piece; it copies the
// selection itself. A refusal leaves the entry as it is for correction.
void GestionPaiementsAchats::valider()
{
    Valider->setFocus();
    if (m_fournisseurIllisible) {
        ChargerFournisseur();   // read again and listed, or its failure said again; nothing saved
        return;
    }
    // The selection as it stands; the piece stays as typed.
    for (std::size_t i = 0; i < m_liste.lignes.size(); ++i) m_liste.lignes[i].selectionne = TList1->EstSelectionnee(int(i) + 1);
    SaisiePaiementAchat s;
    s.fournisseur = m_numero;
    s.code = deQ(CodeFournisseur->currentText());
    s.date = deQ(DatePaiement->text());
    s.piece = deQ(Piece->text());
    s.refExterne = deQ(RefExterne->text());
    // With no mode chosen the index is -1, which is sent as 0.
    s.mode = int16_t(std::max(0, ModeReglement->currentIndex()));
    PaiementEnregistre fait;
    // Starting value for the focus after a failure: if no other field is reported, as when an
    // exception is thrown, the supplier code gets it.
    ChampPaiement champ = ChampPaiement::Fournisseur;
    Resultat r;
    try {
        // An exception is logged and turned into an ordinary refusal, so it does not leave the
        // slot and the user still sees a message.
        r = EnregistrerPaiementAchat(m_ctx, m_config, s, m_liste, fait, &champ);
    } catch (const std::exception& ex) {
        journaliser(ex.what());
        r = Erreur{kMsgErreurInterne, {}, {}};
    }
    // A Resultat that holds a value is a refusal; an empty one means success.
    if (r) {
        if (r->message == kMsgDateHorsPeriode) AfficherMessage(this, m_ctx, kMsgDateRefusee);
        AfficherErreur(this, m_ctx, *r);
        QWidget* cible = champ == ChampPaiement::Date    ? static_cast<QWidget*>(DatePaiement)
                         : champ == ChampPaiement::Piece ? static_cast<QWidget*>(Piece)
                                                         : static_cast<QWidget*>(CodeFournisseur);
        cible->setFocus();
        return;
    }
    // The date of a recorded entry becomes the default for the next payment. This must come before
    // ViderSaisiePaiement, which writes that default into the field.
    if (fait.ecriture) m_datePaiementParDefaut = fait.date;
    const bool pret = ViderSaisiePaiement();
    // Tested before pret: the payment is saved and no other will follow, so lists that failed to
    // reload do not turn the result into a rejection.
    if (m_pourUnFournisseur) {
        accept();
        return;
    }
    // The next payment cannot be made ready (said): the dialog closes, as it
    // does not open on lists it could not read.
    if (!pret) {
        QDialog::reject();
        return;
    }
    if (CodeFournisseur->isEnabled()) CodeFournisseur->setFocus();
}
