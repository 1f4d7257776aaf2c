/*
 * Turns an account range, two dates and the counterpart option into a printed ledger. The
 * constructor hooks the page events of m_document, so headings are drawn by callbacks while
 * valider prints. valider checks the limits and the dates, stores the completed limits, reads the
 * year, computes the accounts and then writes the document. A refused check or a failed reading
 * returns false before the document is prepared.
 */
#include "reports/ui/impression_grand_livre_general.h"

#include "ledger/comptes.h"
#include "ledger/impression_plan.h"
#include "ledger/lecture_annee.h"
#include "ledger/ui/curseur_attente.h"
#include "platform/appel_noyau.h"
#include "platform/document_impression.h"
#include "platform/message_box.h"
#include "platform/services_impression.h"
#include "reports/grand_livre.h"
#include "reports/ui/tableau_grand_livre.h"
#include "storage/contexte.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <set>

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

QComboBox* comboCompte(QWidget* parent, const char* nom)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(nom);
    c->setEditable(true);
    // Enter on a typed number adds nothing to the list, which keeps to the chart's accounts.
    c->setInsertPolicy(QComboBox::NoInsert);
    // Digits only, and no ninth one.
    c->lineEdit()->setMaxLength(8);
    c->lineEdit()->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,8}"), c));
    // Text of nine characters or more is cut: 123456789 becomes 12345678. Setting it fires the
    // signal again, but the shorter text fails the test, so the recursion stops there.
    QObject::connect(c, &QComboBox::currentTextChanged, c, [c](const QString& texte) {
        if (texte.size() > 8) c->setCurrentText(texte.left(8));
    });
    return c;
}

} // namespace

ImpressionGrandLivreGeneral::ImpressionGrandLivreGeneral(Contexte& ctx, QWidget* parent)
    : CadreImpressionLivres(ctx, "ImpressionGrandLivreGeneral", "Grand Livre Général", "IconeGrandLivre",
                            "Grand Livre", parent)
{
    CompteIni = comboCompte(this, "CompteIni");
    CompteFin = comboCompte(this, "CompteFin");
    AvecCtreParties = new QCheckBox("Avec contreparties", this);
    AvecCtreParties->setObjectName("AvecCtreParties");
    AvecCtreParties->setChecked(true);
    panneau()->addWidget(etiquette("A partir du compte", CompteIni));
    panneau()->addWidget(CompteIni);
    panneau()->addWidget(etiquette("Jusqu'au compte", CompteFin));
    panneau()->addWidget(CompteFin);
    panneau()->addWidget(AvecCtreParties);
    panneau()->addStretch();
    setTabOrder(DateFin, CompteIni);
    setTabOrder(CompteIni, CompteFin);
    setTabOrder(CompteFin, AvecCtreParties);
    setTabOrder(AvecCtreParties, OK);

    connect(OK, &QPushButton::clicked, this, &ImpressionGrandLivreGeneral::valider);
    connect(m_document, &DocumentImpression::evenementPage, this, [this](int) { enTetePage(); });
    // The flag and the title are the ones handed to ImprimerComptesGrandLivre. A page that starts
    // while the flag is set repeats the account title; other pages get none.
    connect(m_document, &DocumentImpression::nouvellePage, this, [this](int) {
        if (m_dansTableau) ImprimerTitreCompte(m_ctx, *m_document, m_titreCompte);
    });
    RemplirComptesGrandLivre();
}

void ImpressionGrandLivreGeneral::RemplirComptesGrandLivre()
{
    // The bounds offered are the chart's numbers: a chart that cannot be read is said, and none is offered.
    std::set<int32_t> plan;
    // A failed reading may leave some numbers in the set, so it is emptied rather than offered in
    // part.
    if (!appelerNoyau(this, m_ctx, [&] { return NumerosDuPlan(m_ctx, plan); })) plan.clear();
    QStringList numeros;
    for (const int32_t n : plan) numeros << QString::number(n);
    // Sorted as text, not by value: 10 and 101 come before 2, which keeps accounts with the same
    // leading digits together.
    numeros.sort();
    for (QComboBox* c : {CompteIni, CompteFin}) {
        c->clear();
        c->addItems(numeros);
    }
    // Set after the filling, because clear() wipes the text and the first item added takes its
    // place. The boxes are editable, so 1 and 9 need not be accounts of the chart.
    CompteIni->setCurrentText("1");
    CompteFin->setCurrentText("9");
}

void ImpressionGrandLivreGeneral::definirComptes(const QString& ini, const QString& fin)
{
    CompteIni->setCurrentText(ini.left(8));
    CompteFin->setCurrentText(fin.left(8));
}

bool ImpressionGrandLivreGeneral::valider()
{
    // The field being edited loses the focus, so whatever is tied to leaving it runs before the
    // values are read.
    OK->setFocus();
    std::string ini = CompteIni->currentText().toStdString();
    std::string fin = CompteFin->currentText().toStdString();
    // The pairs hold pointers, so a limit changed by the normalisation is changed in ini and fin
    // themselves, which BornesPlanComptable takes below. The first refused limit stops the loop
    // with the focus in its box.
    for (auto [boite, texte] : {std::pair{CompteIni, &ini}, std::pair{CompteFin, &fin}}) {
        if (const Resultat r = NormaliserBornePlan(*texte)) {
            AfficherMessage(this, m_ctx, r->message);
            boite->setFocus();
            return false;
        }
        boite->setCurrentText(q(*texte));
    }
    if (!verifierDates(false, false)) return false;
    BornesPlan bornes;
    bool premier = false;
    if (const Resultat r = BornesPlanComptable(ini, fin, bornes, premier)) return false;
    CompteIni->setCurrentText(q(bornes.debut));
    CompteFin->setCurrentText(q(bornes.fin));
    // enTetePage reads these members during the printing, so they must be set before the document
    // is prepared.
    m_compteIni = bornes.debut;
    m_compteFin = bornes.fin;

    LectureAnnee annee;
    if (!appelerNoyau(this, m_ctx, [&] { return annee.lire(m_ctx); })) return false;
    {
        CurseurAttente attente;
        CriteresGrandLivre criteres;
        criteres.dateDebut = dateDebut();
        criteres.dateFin = dateFin();
        criteres.compteDebut = bornes.debut;
        criteres.compteFin = bornes.fin;
        criteres.avecContreparties = AvecCtreParties->isChecked();
        // A chart that cannot be read would leave accounts out of the printout: it is said instead.
        std::vector<CompteGrandLivre> comptes;
        // The calculation hands back accounts, not a Resultat: the lambda stores them and returns
        // an empty one, which means success.
        if (!lireParNoyau(this, m_ctx, [&] {
                comptes = CalculerGrandLivreGeneral(m_ctx, annee, criteres);
                return Resultat{};
            }))
            return false;
        PreparerImpression(m_ctx, *m_document, "5.2cm", 1, true);
        ImprimerComptesGrandLivre(m_ctx, *m_document, comptes,
                                  criteres.avecContreparties ? GenreGrandLivre::General
                                                             : GenreGrandLivre::GeneralSansContreparties,
                                  m_dansTableau, m_titreCompte);
        m_document->TerminerDocument();
    }
    DateDebut->setFocus();
    return true;
}

// Runs from the page event. The limits come from the members set by valider, while the dates are
// read from the fields at that moment.
void ImpressionGrandLivreGeneral::enTetePage()
{
    ImprimerEnTeteEtat(m_ctx, *m_document, true);
    const QString periode = "Exercice du " + q(m_ctx.ExerciceCourant.DateDebut) + " au "
                            + q(m_ctx.ExerciceCourant.DateFin) + " *** Mouvements du " + q(dateDebut()) + " au "
                            + q(dateFin()) + "\nDu compte " + q(m_compteIni) + " au compte " + q(m_compteFin);
    imprimerTitre("GRAND LIVRE " + q(StatutGrandLivre(m_ctx, dateFin())), periode, 12, true, 4.1, 1.2);
}
