/*
 * Shows the general trial balance in a grid or as a printed table, both computed from the same
 * criteria. Consulter and imprimer first pass through verifierCriteres, which stores the accepted
 * criteria in m_criteres, then each reads the chart and its balances afresh, so a printout does
 * not depend on the grid's rows. The page header reads m_criteres too. Editing an account bound
 * empties the grid, and the next activation fills it again if it is visible and the last check did
 * not refuse the criteria.
 */
#include "reports/ui/balance_g.h"

#include "ledger/comptes.h"
#include "ledger/ui/fenetres_plan.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/fenetre_fille.h"
#include "platform/apercu_impression.h"
#include "platform/appel_noyau.h"
#include "platform/document_impression.h"
#include "platform/fenetres_apercu.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "platform/outils_grille.h"
#include "platform/passage_fenetres.h"
#include "platform/services_impression.h"
#include "platform/taille_minimale.h"
#include "reports/soldes_secteur.h"
#include "reports/ui/outils_balances.h"
#include "storage/contexte.h"
#include "storage/passage.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

const QColor kJauneClair(255, 255, 219);
const QColor kCyanClair(224, 255, 255);

// Builds an editable list for an account bound. The text is limited to 8 digits but need not match
// an entry, so a short bound such as "1" can be typed; NoInsert keeps typed text out of the list.
// The validator also accepts an empty text.
QComboBox* comboCompte(const std::vector<Enr_CompteGeneral>& plan, QWidget* parent, const char* nom)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(nom);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->lineEdit()->setMaxLength(8);
    c->lineEdit()->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,8}"), c));
    // Every account of the chart in record order.
    for (const Enr_CompteGeneral& compte : plan)
        if (compte.Numero > 0) c->addItem(QString::number(compte.Numero));
    return c;
}

// Lays the printed table out: styles by the digits of each row's account.
void mettreEnFormeTableau(const Contexte& ctx, DocumentImpression& d, const ImpressionBalanceG& r)
{
    // Styles are laid from the whole table to columns, header and single rows. Row 0 is the
    // header, so account rows run from 1 to the number of lines.
    ProprietesCellule tout;
    tout.gras = false;
    tout.couleurTexte = Qt::black;
    tout.fond = Qt::white;
    tout.police = QString::fromStdString(ctx.PoliceImpression);
    tout.taille = 10;
    d.DefinirTableau(tout);
    ProprietesCellule gauche;
    gauche.alignement = Qt::AlignLeft | Qt::AlignVCenter;
    d.DefinirCellules(1, 1, int(r.lignes.size()), 1, gauche);
    ProprietesCellule droite;
    droite.alignement = Qt::AlignRight | Qt::AlignVCenter;
    d.DefinirCellules(1, 2, int(r.lignes.size()), 5, droite);
    if (r.variation) {
        ProprietesCellule variation;
        variation.fond = QColor(212, 208, 200);   // the usual colour of inactive caption text
        d.DefinirCellules(1, 3, int(r.lignes.size()), 4, variation);
    }
    ProprietesCellule entete;
    entete.gras = true;
    entete.alignement = Qt::AlignCenter;
    entete.fond = CouleurRgb(ctx.DossierCommercialCourant.CouleurFond);
    entete.couleurTexte = CouleurRgb(ctx.DossierCommercialCourant.CouleurTexte);
    d.DefinirCellules(0, 1, 0, 5, entete);

    // Element i of the lines is table row i + 1, after the header.
    for (int i = 0; i < int(r.lignes.size()); ++i) {
        const LigneImpressionBalance& l = r.lignes[std::size_t(i)];
        const int ligne = i + 1;
        // Accounts of 8 digits keep the style of the table; what follows concerns the shorter
        // numbers and totals rows that stand out from them.
        if (l.chiffres == 8) continue;
        ProprietesCellule libelle;
        libelle.gras = true;
        ProprietesCellule montants;
        montants.taille = 10;
        montants.gras = false;
        montants.italique = !l.totaux;
        double hauteur = 0.7;
        // The label shrinks with the depth of the number: 4 is printed at 13 on a coloured band,
        // 40 at 12 underlined in a taller row, 401 at 11 in italics.
        if (l.chiffres == 1) {
            libelle.taille = 13;
            hauteur = 0.8;
            ProprietesCellule fond;
            fond.fond = QColor(169, 209, 255);
            d.DefinirCellules(ligne, 1, ligne, 5, fond);
        } else if (l.chiffres == 2) {
            libelle.taille = 12;
            libelle.souligne = true;
            hauteur = 1.0;
        } else {
            libelle.taille = 11;
            libelle.italique = true;
        }
        // Applied after the band of the one-digit rows, so a row that is both gets the totals
        // colour last.
        if (l.totaux) {
            ProprietesCellule fond;
            fond.fond = QColor(116, 178, 255);
            d.DefinirCellules(ligne, 1, ligne, 5, fond);
        }
        d.DefinirCellule(ligne, 1, libelle);
        d.DefinirCellules(ligne, 2, ligne, 5, montants);
        d.DefinirHauteurLigneTableau(ligne, hauteur);
    }
}

} // namespace

BalanceG::BalanceG(Contexte& ctx, QWidget* parent)
    : FenetreBalance(ctx,
                     {"BalanceG", "Balance des comptes généraux", "Aperçu de la balance", "Balance", QString(),
                      NomFenetre::Grand_LivreEcr, NomFenetre::SoldesComptesGeneraux, 9000, 6500},
                     parent)
{
    ListeComptes->DefinirNombreColonnes(4);
    ListeComptes->DefinirEntete("Numéro\tLibellé\tVariation DB\tVariation CR");
    ListeComptes->DefinirLargeurColonne(1, 1200);
    ListeComptes->DefinirLargeurColonne(3, 1400);
    ListeComptes->DefinirLargeurColonne(4, 1400);
    definirColonnesMontants({3, 4});
    ListeComptes->DefinirCouleurFondColonne(3, kJauneClair);
    ListeComptes->DefinirCouleurFondColonne(4, kCyanClair);
    ListeComptes->DefinirAlignementColonne(3, Qt::AlignRight | Qt::AlignVCenter);
    ListeComptes->DefinirAlignementColonne(4, Qt::AlignRight | Qt::AlignVCenter);

    // The bounds offered are the chart's numbers: a chart that cannot be read is said, and none is offered.
    std::vector<Enr_CompteGeneral> plan;
    if (!appelerNoyau(this, ctx, [&] { return LirePlanComptable(ctx, plan); })) plan.clear();
    CompteIni = comboCompte(plan, this, "CompteIni");
    CompteFin = comboCompte(plan, this, "CompteFin");
    // Here the lists start at period 0, so a list index is the period number itself and
    // verifierCriteres passes it on without adding 1.
    remplirMois(0, NombrePeriodes(ctx));
    // The default bounds are set before editTextChanged is connected below, so they do not run its
    // handler.
    CompteIni->setCurrentText("1");
    CompteFin->setCurrentText("9");

    Cmd_Voir = new QPushButton("Consulter", this);
    Cmd_Voir->setObjectName("Cmd_Voir");
    Cmd_Imprimer = new QPushButton("Imprimer", this);
    Cmd_Imprimer->setObjectName("Cmd_Imprimer");
    Cmd_Imprimer->setToolTip("Aperçu avant impression / Impression");
    disposer(nullptr,
             {{"A &partir de", ListeDesMoisIni},
              {"A la &fin du mois de", ListeDesMoisFin},
              {"A partir du &compte", CompteIni},
              {"&Jusqu'au compte", CompteFin}},
             Cmd_Voir, Cmd_Imprimer);

    // Rows computed for the former bounds no longer match once one is edited, so they are removed.
    // The refusal is lifted at the same time, which lets the next activation consult again.
    for (QComboBox* c : {CompteIni, CompteFin}) {
        connect(c, &QComboBox::editTextChanged, this, [this] {
            ListeComptes->Vider();
            m_criteresRefuses = false;
        });
    }
    connect(Cmd_Voir, &QPushButton::clicked, this, &BalanceG::consulter);
    connect(Cmd_Imprimer, &QPushButton::clicked, this, &BalanceG::imprimer);
    connect(ListeComptes, &Grille::frappe, this, &BalanceG::frappe);
    connect(m_document, &DocumentImpression::evenementPage, this,
            [this](int) { ImprimerEnTeteBalance(m_ctx, *m_document, EnTeteBalanceG(m_ctx, m_criteres)); });
}

// Works on a local copy of the criteria, and m_criteres is replaced only on success, so a refusal
// leaves the last accepted ones in place. The copy is written back to the controls after the
// check, so that they show the values really used.
bool BalanceG::verifierCriteres()
{
    CriteresBalance c{CompteIni->currentText().toStdString(), CompteFin->currentText().toStdString(),
                      ListeDesMoisIni->currentIndex(), ListeDesMoisFin->currentIndex()};
    if (const auto erreur = VerifierCriteresBalance(c)) {
        // Raised before the message opens: closing it can activate the window again, and activer
        // would otherwise repeat the check and the same message.
        m_criteresRefuses = true;
        AfficherMessage(this, m_ctx, erreur->erreur.message);
        (erreur->champ == ChampCritere::CompteIni ? CompteIni : CompteFin)->setFocus();
        return false;
    }
    {
        // Without the blockers, writing the bounds back would fire editTextChanged and empty the
        // grid, even when the check was made for a printout.
        const QSignalBlocker b1(CompteIni), b2(CompteFin);
        CompteIni->setCurrentText(QString::fromStdString(c.compteIni));
        CompteFin->setCurrentText(QString::fromStdString(c.compteFin));
    }
    ListeDesMoisIni->setCurrentIndex(c.periodeDebut);
    ListeDesMoisFin->setCurrentIndex(c.periodeFin);
    m_criteres = c;
    return true;
}

bool BalanceG::consulter()
{
    // The grid takes the preview's place before the check, so refused criteria leave the user on
    // the grid with its former rows.
    VSPrinter1->hide();
    ListeComptes->show();
    if (!verifierCriteres()) return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ListeComptes->SuspendreAffichage();
    ListeComptes->Vider();
    PlanSoldes plan;
    // This early exit has to undo the suspended drawing and the wait cursor itself, and does so
    // before the message opens.
    if (const Resultat r = LirePlanSoldes(m_ctx, plan)) {
        ListeComptes->ReprendreAffichage();
        QApplication::restoreOverrideCursor();
        AfficherErreur(this, m_ctx, *r);
        return false;
    }
    for (const LigneBalanceG& l : CalculerBalanceG(plan, m_criteres)) {
        // A positive net goes to the debit column, anything else to the credit column: debits 1200
        // and credits 900 give 300 in column 3.
        const double net = l.debits - l.credits;
        const QString db = net > 0 ? TexteMontantQ(net) : QString();
        const QString cr = net > 0 ? QString() : TexteMontantQ(-net);
        ListeComptes->AjouterLigne(QString::fromStdString(l.numeroAffiche) + '\t' +
                                   QString::fromStdString(l.libelle) + '\t' + db + '\t' + cr);
        // Only the number is filled in; the other fields of the record keep their defaults.
        Enr_CompteGeneral compte;
        compte.Numero = l.numero;
        AjouterLigneCompte(m_ctx, *ListeComptes, compte, false);
        // 10000000 is the smallest number of 8 digits, so 40100000 becomes a link while 401 does
        // not.
        if (l.numero >= 10000000) FormaterLien(*ListeComptes, 1);
    }
    ListeComptes->ReprendreAffichage();
    montrerLibellesEntiers();
    QApplication::restoreOverrideCursor();
    ListeComptes->setFocus();
    return true;
}

bool BalanceG::imprimer()
{
    ListeComptes->hide();
    VSPrinter1->show();
    if (!verifierCriteres()) return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PlanSoldes plan;
    const Resultat r = LirePlanSoldes(m_ctx, plan);
    // A Resultat that tests false means success. On failure no document is started, and the
    // message comes once the cursor is restored.
    if (!r) {
        const ImpressionBalanceG table = CalculerImpressionBalanceG(m_ctx, plan, m_criteres);
        PreparerImpression(m_ctx, *m_document, "5.5cm", 1, true);
        std::vector<QStringList> corps;
        for (const LigneImpressionBalance& l : table.lignes) {
            // Each row is the label followed by its amounts, in the order of the headings.
            QStringList cellules{QString::fromStdString(l.libelle)};
            for (const std::string& m : l.montants) cellules << QString::fromStdString(m);
            corps.push_back(cellules);
        }
        QStringList entete;
        for (const std::string& e : table.entetes) entete << QString::fromStdString(e);
        m_document->CommencerTableau("^9cm|^2.5cm|^2.5cm|^2.5cm|^2.5cm", entete.join('|'), std::move(corps));
        // The rows were moved into the document just above, so the styling works from the computed
        // table and not from corps.
        mettreEnFormeTableau(m_ctx, *m_document, table);
        m_document->TerminerTableau();
        m_document->TerminerDocument();
        VSPrinter1->DefinirDocument(m_document);
    }
    QApplication::restoreOverrideCursor();
    if (r) AfficherErreur(this, m_ctx, *r);
    CompteIni->setFocus();
    // False also stands for a failed read, not only for refused criteria.
    return !r;
}

// The kind of account is recognised by the font of column 1 alone, so changing which rows are bold
// also changes which rows can be opened.
bool BalanceG::consultable(int ligne) const { return !ListeComptes->Police(1, ligne).bold(); }

// The number column is searched first and the label column only when it has no match, so a digit
// tends to reach an account number and a letter a label.
void BalanceG::frappe(QChar c)
{
    int l = LigneCommencantPar(*ListeComptes, 1, c);
    if (l < 0) l = LigneCommencantPar(*ListeComptes, 2, c);
    if (l > 0) ListeComptes->SelectionnerLigne(l);
}

// The grid is hidden while the preview is shown, so returning to a window that displays a printout
// does not replace it with a new consultation.
void BalanceG::activer(bool actif)
{
    IndiquerStatut(m_ctx, 56, actif);
    // Refused criteria are not checked again each time the window comes back
    // from their message: the user corrects them first.
    if (actif && !m_criteresRefuses && ListeComptes->isVisible() && ListeComptes->NombreLignes() == 0) consulter();
}
