/*
 * Builds the chart of general accounts as a table in a print document and shows it in a preview
 * beside the two bounds of its range. Opening the window, activating it and pressing the button
 * all lead to apercu, which has the bounds checked, has ConstruirePlanComptable lay out the
 * document and hands it to the preview again. The window owns one document and rebuilds it each
 * time, so whatever a build connects to it must be disconnected before the build ends.
 */
#include "ledger/ui/imprimer_plan_comptable.h"

#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "ledger/impression_plan.h"
#include "ledger/ui/fenetres_plan.h"
#include "platform/fenetre_fille.h"
#include "platform/apercu_impression.h"
#include "platform/appel_noyau.h"
#include "platform/document_impression.h"
#include "platform/fenetres_apercu.h"
#include "platform/message_box.h"
#include "platform/services_impression.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/taille_minimale.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <set>
#include <utility>

namespace {

// The lowest byte is red, the next green, the third blue: 0x00BAE9FF gives 255, 233, 186.
QColor couleurVb(int32_t v)
{
    return QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff);
}

} // namespace

Resultat ConstruirePlanComptable(const Contexte& ctx, DocumentImpression& document, const BornesPlan& bornes)
{
    std::vector<LignePlan> lignes;
    // A Resultat that holds something is an error. Reading comes before the first call on the
    // document, so a failure cannot leave it half built.
    if (Resultat r = LignesPlanComptable(ctx, bornes, lignes)) return r;
    const QImage icone = Feuille_PopUpMenus::instance()
                             ? Feuille_PopUpMenus::instance()->image("Icone_Soldes").toImage()
                             : QImage();
    // Connected before PreparerImpression so that the first page gets its heading too. The handle
    // is kept to undo the connection at the end.
    auto entete = QObject::connect(&document, &DocumentImpression::evenementPage, &document, [&ctx, &document](int) {
        ImprimerEnTeteEtat(ctx, document, false);
        // A page can begin in the middle of the table, so the font and alignment in use are put
        // back after the title.
        const PoliceDocument garde = document.Police();
        const Alignement alignement = document.AlignementCourant();
        document.DefinirPolice(PoliceDocument{QString::fromStdString(ctx.PoliceImpression), 14, true});
        document.DefinirAlignement(Alignement::CentreHaut);
        document.TexteDansCadre("PLAN COMPTABLE", 1, 3.5, 19, 0.7);
        document.DefinirPolice(garde);
        document.DefinirAlignement(alignement);
    });
    PreparerImpression(ctx, document, "4.5cm", 1, true);
    std::vector<QStringList> corps;
    for (const LignePlan& l : lignes)
        corps.push_back({QString(), QString::fromStdString(l.numeroLibelle), QString::fromStdString(l.codeDebit),
                         QString::fromStdString(l.codeCredit), QString::fromStdString(l.codeAppel),
                         QString::fromStdString(l.secteur), QString::fromStdString(l.sens)});
    // An empty chart still prints a table with one blank row. `lignes` stays empty, so the loop
    // that styles the accounts skips that row.
    if (corps.empty()) corps.push_back(QStringList{"", "", "", "", "", "", ""});
    // Seven widths, seven titles and seven cells per row have to agree; the widths add up to 19
    // cm. `corps` is moved away here, so the code below works from `lignes`.
    document.CommencerTableau("^1cm|<11.6cm|^1.2cm|^1.2cm|^2cm|^1cm|^1cm", "|Numéro et libellé|Db|Cr|Code|Sc|DC",
                              std::move(corps));
    ProprietesCellule tableau;
    tableau.gras = false;
    tableau.couleurTexte = Qt::black;
    tableau.fond = Qt::white;
    tableau.police = QString::fromStdString(ctx.PoliceImpression);
    tableau.taille = 10;
    // The general look is set first, and the settings of the header and account rows refine it.
    document.DefinirTableau(tableau);
    ProprietesCellule entete1;
    entete1.gras = true;
    entete1.alignement = Qt::AlignHCenter;
    entete1.couleurTexte = couleurVb(ctx.DossierCommercialCourant.CouleurTexte);
    entete1.fond = couleurVb(ctx.DossierCommercialCourant.CouleurFond);
    document.DefinirCellules(0, 1, 0, 7, entete1);
    // Table row 0 is the header, so account i sits in row i + 1. The value of `chiffres` sets the
    // look: 1 gives size 14 bold on a blue band, 2 size 12 bold underlined, any other up to 5 size
    // 11 bold, and above 5 the row keeps the table's plain size 10.
    for (int i = 0; i < int(lignes.size()); ++i) {
        const int r = i + 1;
        const int n = lignes[std::size_t(i)].chiffres;
        ProprietesCellule p;
        if (n == 1) {
            p.taille = 14;
            p.gras = true;
            p.fond = QColor(169, 209, 255);
            // The band covers all seven columns, while the larger font in `p` goes to column 2
            // alone.
            ProprietesCellule fond;
            fond.fond = QColor(169, 209, 255);
            document.DefinirCellules(r, 1, r, 7, fond);
        } else if (n == 2) {
            p.taille = 12;
            p.gras = true;
            p.souligne = true;
        } else if (n <= 5) {
            p.taille = 11;
            p.gras = true;
        }
        document.DefinirCellule(r, 2, p);
        if (n <= 5) {
            document.DefinirHauteurLigneTableau(r, n <= 2 ? 1.0 : 0.7);
            if (!icone.isNull()) {
                ProprietesCellule image;
                image.image = icone;
                document.DefinirCellule(r, 1, image);
            }
        }
    }
    document.TerminerTableau();
    document.TerminerDocument();
    // The document is used again for the next preview; a handler left connected would draw the
    // title once more on each page.
    QObject::disconnect(entete);
    return std::nullopt;
}

ImprimerPlanComptableG::ImprimerPlanComptableG(Contexte& ctx, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_document(new DocumentImpression(this))
{
    setObjectName("ImprimerPlanComptableG");
    setWindowTitle("Impression du plan Comptable");
    // The bounds offered are the chart's numbers: a chart that cannot be read is said, and none is offered.
    std::set<int32_t> plan;
    if (!appelerNoyau(this, m_ctx, [&] { return NumerosDuPlan(m_ctx, plan); })) plan.clear();
    QStringList numeros;
    for (const int32_t n : plan) numeros << QString::number(n);
    // Sorted as text, which puts accounts under their class: 1, 10, 101, 2 where the set gave 1,
    // 2, 10, 101.
    numeros.sort();
    auto combo = [this, &numeros](const char* nom) {
        auto* c = new QComboBox(this);
        c->setObjectName(nom);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->lineEdit()->setMaxLength(8);
        // An empty field passes this validator, so the check of the range is left to apercu.
        c->lineEdit()->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,8}"), c));
        c->addItems(numeros);
        return c;
    };
    CompteIni = combo("CompteIni");
    CompteFin = combo("CompteFin");
    auto* l1 = new QLabel("A partir du compte", this);
    l1->setBuddy(CompteIni);
    auto* l2 = new QLabel("Jusqu'au compte", this);
    l2->setBuddy(CompteFin);
    OK = new QPushButton("&Aperçu", this);
    OK->setObjectName("OK");
    OK->setDefault(true);
    Annuler = new QPushButton("A&nnuler", this);
    Annuler->setObjectName("Annuler");
    VSPrinter1 = new ApercuImpression(this);
    VSPrinter1->setObjectName("VSPrinter1");
    VSPrinter1->setAccessibleName("Aperçu du plan comptable");
    VSPrinter1->setToolTip("Clic droit pour exporter au format PDF.");
    VSPrinter1->DefinirDocument(m_document);
    VSPrinter1->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* cadre = new QVBoxLayout;
    cadre->addWidget(l1);
    cadre->addWidget(CompteIni);
    cadre->addWidget(l2);
    cadre->addWidget(CompteFin);
    cadre->addWidget(OK);
    cadre->addStretch();
    cadre->addWidget(Annuler);
    auto* principal = new QHBoxLayout(this);
    principal->addWidget(VSPrinter1, 1);
    principal->addLayout(cadre);

    connect(OK, &QPushButton::clicked, this, &ImprimerPlanComptableG::apercu);
    connect(Annuler, &QPushButton::clicked, this, &ImprimerPlanComptableG::close);
    connect(VSPrinter1, &QWidget::customContextMenuRequested, this, &ImprimerPlanComptableG::menuApercu);
    CompteIni->setCurrentText("1");
    CompteFin->setCurrentText("9");
    // The main window's client area; never below 9450 x 7600 twips.
    DefinirTailleFenetre(this, {0, 0, 9450, 7600, true, true});
    DefinirBoutonAnnuler(this, Annuler);
}

// Only fills the two fields; the range is checked and laid out at the next apercu.
void ImprimerPlanComptableG::definirPlage(const QString& ini, const QString& fin)
{
    CompteIni->setCurrentText(ini.left(8));
    CompteFin->setCurrentText(fin.left(8));
}

bool ImprimerPlanComptableG::apercu()
{
    std::string ini = CompteIni->currentText().toStdString();
    std::string fin = CompteFin->currentText().toStdString();
    BornesPlan bornes;
    bool premier = false;
    // `premier` tells which bound was refused. That field alone goes back to its default, 1 or 9,
    // and takes the focus; the other keeps what was typed.
    if (const Resultat r = BornesPlanComptable(ini, fin, bornes, premier)) {
        AfficherMessage(this, m_ctx, r->message);
        (premier ? CompteIni : CompteFin)->setCurrentText(premier ? "1" : "9");
        (premier ? CompteIni : CompteFin)->setFocus();
        return false;
    }
    // Shows the bounds as BornesPlanComptable returned them, which may differ from what was typed.
    CompteIni->setCurrentText(QString::fromStdString(bornes.debut));
    CompteFin->setCurrentText(QString::fromStdString(bornes.fin));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Resultat lu = ConstruirePlanComptable(m_ctx, *m_document, bornes);
    // Restored on both outcomes and before the error box, which would otherwise open under the
    // wait cursor.
    QApplication::restoreOverrideCursor();
    if (lu) {
        // exchange raises the flag before the box opens, so the activation that follows its
        // closing already finds it set. Only a successful build lowers it.
        if (!std::exchange(m_echecLectureDit, true)) AfficherErreur(this, m_ctx, *lu);
        return false;
    }
    m_echecLectureDit = false;
    VSPrinter1->DefinirDocument(m_document);
    CompteIni->setFocus();
    return true;
}

void ImprimerPlanComptableG::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    SuivreActivation(this, [this](bool actif) {
        if (actif) apercu();
    });
    // Outside the document area this makes the first preview; later activations come through
    // changeEvent.
    if (HorsZoneMdi(this)) apercu();
}

void ImprimerPlanComptableG::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // ActivationChange is sent on losing the activation as well as on gaining it; only the gain
    // rebuilds the preview.
    if (e->type() == QEvent::ActivationChange && HorsZoneMdi(this) && isActiveWindow()) apercu();
}

void ImprimerPlanComptableG::menuApercu(const QPoint& position)
{
    // Windows pass each other commands through this context field. It is emptied before the menu
    // so that no older command is taken for its answer, and after it so that nothing is left for
    // the next window.
    m_ctx.CommandeFeuille.clear();
    MenuApercu(m_ctx, this, *m_document, "Plan comptable", VSPrinter1->mapToGlobal(position));
    m_ctx.CommandeFeuille.clear();
}
