/*
 * Builds a reusable panel of article fields and moves an article between those boxes and its
 * record. The constructor creates the boxes, wires the account lookups, fills the VAT list and
 * ends with the defaults of a new article. From then on the owner calls afficher or effacer to
 * fill the panel and lire to take the values back; lire hands over the accounts as typed text, not
 * as resolved accounts. The account boxes share one information label, rewritten whenever one of
 * them changes or takes the focus. m_complet records whether the accounts on display were really
 * read, so the owner can ask complet() before saving.
 */
#include "sales/ui/champs_article.h"

#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/appel_noyau.h"
#include "platform/controles_saisie.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "platform/recherche_par_touche.h"
#include "storage/contexte.h"
#include "storage/passage.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
QString qt(const std::string& s) { return QString::fromStdString(droiteSansBlancs(s)); }
std::string s(const QString& t) { return t.toStdString(); }

} // namespace

ChampsArticle::ChampsArticle(Contexte& ctx, double limitePrix, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_limitePrix(limitePrix)
{
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(ctx);
    auto* g = new QGridLayout(this);
    g->setContentsMargins(0, 0, 0, 0);
    // Puts a label in `colonne` and its field in the next column, over `largeur` columns. The
    // ampersand makes the label's shortcut lead to the field, but it is removed from the
    // accessible name: "&PU TTC" is announced as "PU TTC".
    const auto etiquette = [&](const QString& texte, QWidget* champ, int ligne, int colonne, int largeur = 1) {
        auto* l = new QLabel(texte, this);
        l->setBuddy(champ);
        champ->setAccessibleName(QString(texte).remove(QLatin1Char('&')));
        g->addWidget(l, ligne, colonne);
        g->addWidget(champ, ligne, colonne + 1, 1, largeur);
    };
    DesignationArticle = ChampSaisie(this, "DesignationArticle", 40, false);
    etiquette(QStringLiteral("Désignation"), DesignationArticle, 0, 0, 5);
    PU_TTC = ChampSaisie(this, "PU_TTC", 12, false);
    ActiverConversionDevise(ctx, PU_TTC, "#0.00");
    etiquette(QStringLiteral("&PU TTC"), PU_TTC, 1, 0);
    CodeTVA = new QComboBox(this);
    CodeTVA->setObjectName(QStringLiteral("CodeTVA"));
    etiquette(QStringLiteral("Code TVA"), CodeTVA, 1, 2);
    PoidsUnitaire = ChampSaisie(this, "PoidsUnitaire", 6, false);
    // Digits alone are accepted, and also an empty box, so the weight can be erased before another
    // is typed.
    PoidsUnitaire->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this));
    etiquette(QStringLiteral("Poids U.(g)"), PoidsUnitaire, 1, 4);

    auto* titre = new QLabel(QStringLiteral("Comptes"), this);
    g->addWidget(titre, 2, 0, 1, 2);
    const QString libelles[] = {QStringLiteral("&France"), QStringLiteral("CEE taxable"), QStringLiteral("CEE exonéré"),
                                QStringLiteral("&Hors CEE")};
    const char* noms[] = {"Compte0", "Compte1", "Compte2", "Compte3"};
    for (std::size_t i = 0; i < 4; ++i) {
        Compte[i] = ChampSaisie(this, noms[i], 8, true);
        InterroCompteG[i] = new QToolButton(this);
        InterroCompteG[i]->setObjectName(QStringLiteral("InterroCompteG%1").arg(i));
        InterroCompteG[i]->setIcon(f.icone(QStringLiteral("Chercher")));
        InterroCompteG[i]->setToolTip(QStringLiteral("Rechercher un compte général (F2)"));
        InterroCompteG[i]->setAccessibleName(InterroCompteG[i]->toolTip() + QStringLiteral(" : ")
                                             + QString(libelles[i]).remove(QLatin1Char('&')));
        const int ligne = 3 + int(i);
        etiquette(libelles[i], Compte[i], ligne, 0);
        g->addWidget(InterroCompteG[i], ligne, 2);
        // The lambdas below outlive this turn of the loop, so they capture the pointer by value
        // rather than `i` or a reference.
        QLineEdit* champ = Compte[i];
        // Writes the account's text in the information label, or empties it when the lookup fails.
        // InfoComptable does not exist yet at this point: it is read when the lambda runs, so it
        // must be created before the first text is put in an account box.
        const auto info = [this, champ] {
            CompteGSaisi lu;
            InfoComptable->setText(
                lireAuChangement(this, m_ctx, [&] { return LireCompteGSaisi(m_ctx, s(champ->text()), lu); })
                    ? q(lu.texte)
                    : QString());
        };
        connect(champ, &QLineEdit::textChanged, this, info);
        connect(InterroCompteG[i], &QToolButton::clicked, this, [this, champ] {
            RechercherPourChamp(m_ctx, champ, kToucheComptesG, kRechercheComptesDetail);
        });
    }
    LeCompteA = ChampSaisie(this, "LeCompteA", 3, true);
    InterroCompteA = new QToolButton(this);
    InterroCompteA->setObjectName(QStringLiteral("InterroCompteA"));
    InterroCompteA->setIcon(f.icone(QStringLiteral("Chercher")));
    InterroCompteA->setToolTip(QStringLiteral("Rechercher un compte d'analyse (F3)"));
    InterroCompteA->setAccessibleName(InterroCompteA->toolTip());
    etiquette(QStringLiteral("Compte d'analyse"), LeCompteA, 7, 0);
    g->addWidget(InterroCompteA, 7, 2);
    connect(LeCompteA, &QLineEdit::textChanged, this, [this] {
        CompteASaisi lu;
        InfoComptable->setText(
            lireAuChangement(this, m_ctx, [&] { return LireCompteASaisi(m_ctx, s(LeCompteA->text()), lu); })
                ? q(lu.libelle)
                : QString());
    });
    connect(InterroCompteA, &QToolButton::clicked, this,
            [this] { RechercherPourChamp(m_ctx, LeCompteA, kToucheComptesA, kRechercheAucune); });
    InfoComptable = new QLabel(this);
    InfoComptable->setObjectName(QStringLiteral("InfoComptable"));
    InfoComptable->setStyleSheet(QStringLiteral("background-color: rgb(255, 233, 186)"));
    InfoComptable->setMinimumWidth(PixelsDeTwips(3000));
    // Beside the account rows: it starts at row 3 and spans five rows, down to the analytic
    // account in row 7.
    g->addWidget(InfoComptable, 3, 3, 5, 3, Qt::AlignTop);

    // Only a typed price is bounded: showing an article never changes its price.
    connect(PU_TTC, &QLineEdit::textEdited, this, &ChampsArticle::prixSaisi);
    connect(PoidsUnitaire, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!t.isEmpty() && !EstNumerique(s(t))) PoidsUnitaire->setText(QStringLiteral("0"));
    });
    // The event filter goes to the line edits that exist now, so a field created after this loop
    // would get neither the selection on entry nor the refresh of the information label.
    for (QLineEdit* z : findChildren<QLineEdit*>()) z->installEventFilter(this);
    remplirCodesTVA();
    // Comes last: setting the default accounts fires textChanged, whose handlers write in
    // InfoComptable, and the VAT list must be filled for its first row to be selected.
    effacer();
}

// Keeps the order of the dossier's VAT table, because the position in the list is the number
// stored in the article. Refilling loses the current selection, so an article on display has to be
// shown again afterwards.
void ChampsArticle::remplirCodesTVA()
{
    CodeTVA->clear();
    for (const Enr_CodeTVA& c : m_ctx.DossierCommercialCourant.CodesTVA) CodeTVA->addItem(q(c.Code));
}

// Replaces a price that is not numeric, or too large in either direction, by a selected 0 that the
// next key overwrites. With a limit of 10000, 9999 stays while 10000 and -10000 become 0. setText
// does not emit textEdited, so the method does not call itself.
void ChampsArticle::prixSaisi(const QString& texte)
{
    const std::string t = s(texte);
    if (!EstNumerique(t) || std::fabs(LireMontant(t)) >= m_limitePrix) {
        PU_TTC->setText(QStringLiteral("0"));
        PU_TTC->selectAll();
    }
}

void ChampsArticle::afficher(const Enr_Article& a)
{
    DesignationArticle->setText(qt(a.Designation));
    PU_TTC->setText(q(FormaterNombre(a.PrixTTC, "#####0.00")));
    // A row beyond the list falls back on its last entry: with five codes, row 7 selects index 4.
    // With an empty list the result is -1, no selection.
    CodeTVA->setCurrentIndex(std::min<int>(a.CodeTVA, CodeTVA->count() - 1));
    PoidsUnitaire->setText(q(FormaterNombre(a.PoidsUnitaire, "###0")));
    // The boxes are saved again as they are filled: accounts that could not be read are said, never shown as others.
    VeilleLectures veille(m_ctx);
    for (std::size_t i = 0; i < 4; ++i) Compte[i]->setText(q(CompteArticleAffiche(m_ctx, a.Comptes[i])));
    LeCompteA->setText(a.CompteA == 0 ? QString() : qt(ReferenceCompteA(m_ctx, a.CompteA)));
    // Filling the account boxes has just run their lookups, which left the text of one of them in
    // the label.
    InfoComptable->clear();
    m_complet = true;
    if (Resultat r = veille.echec()) {
        for (QLineEdit* c : Compte) c->clear();
        LeCompteA->clear();
        m_complet = false;
        AfficherErreur(this, m_ctx, *r);
    }
}

// The same four sales accounts, 707, are proposed for a new article. They do not come from a read,
// so m_complet becomes true again even after an article whose accounts failed.
void ChampsArticle::effacer()
{
    DesignationArticle->clear();
    PU_TTC->setText(q(FormaterNombre(0.0, "#####0.00")));
    CodeTVA->setCurrentIndex(CodeTVA->count() > 0 ? 0 : -1);
    PoidsUnitaire->setText(QStringLiteral("0"));
    for (QLineEdit* c : Compte) c->setText(QStringLiteral("707"));
    LeCompteA->clear();
    InfoComptable->clear();
    m_complet = true;
}

// Fills four members of the article and leaves the others as the caller had them. No VAT selection
// (-1) gives row 0, and a negative weight gives 0.
void ChampsArticle::lire(Enr_Article& a, ComptesSaisis& comptes) const
{
    a.Designation = s(DesignationArticle->text());
    a.PrixTTC = LireMontant(s(PU_TTC->text()));
    a.CodeTVA = static_cast<uint8_t>(std::max(0, CodeTVA->currentIndex()));
    a.PoidsUnitaire = std::max(0.0, LireMontant(s(PoidsUnitaire->text())));
    for (std::size_t i = 0; i < 4; ++i) comptes.comptes[i] = s(Compte[i]->text());
    comptes.compteA = s(LeCompteA->text());
}

// The index counts for the sales accounts alone and is held within 0 to 3; a field other than the
// accounts leaves the focus where it is.
void ChampsArticle::focaliser(ChampArticle champ, int indice)
{
    if (champ == ChampArticle::Compte) Compte[std::size_t(std::clamp(indice, 0, 3))]->setFocus();
    else if (champ == ChampArticle::CompteA) LeCompteA->setFocus();
}

bool ChampsArticle::eventFilter(QObject* objet, QEvent* evenement)
{
    if (evenement->type() == QEvent::FocusIn)
        if (auto* z = qobject_cast<QLineEdit*>(objet)) {
            // Entering an account field shows its account, as changing it does.
            if (z == LeCompteA || std::find(Compte.begin(), Compte.end(), z) != Compte.end()) emit z->textChanged(z->text());
            // Delayed until the pending event is over: on a mouse click, the press that follows
            // the focus change would place the cursor and undo the selection. Using the field as
            // context drops the call if the field is destroyed first.
            QTimer::singleShot(0, z, &QLineEdit::selectAll);
        }
    return QWidget::eventFilter(objet, evenement);
}
