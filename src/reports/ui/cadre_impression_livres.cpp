/*
 * Builds a printing window with the page preview on the left and a panel on the right for two
 * dates, further criteria and the buttons. The dates start as the bounds of the current fiscal
 * year. VerifierDates reads both boxes and stores them in m_dateDebut and m_dateFin, in order,
 * only when both are accepted, so these members and not the boxes hold the period to print. The OK
 * button and the m_criteres layout are created here without a handler or contents.
 */
#include "reports/ui/cadre_impression_livres.h"

#include "common/dates.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/apercu_impression.h"
#include "platform/document_impression.h"
#include "platform/fenetre_fille.h"
#include "platform/fenetres_apercu.h"
#include "platform/message_box.h"
#include "platform/services_impression.h"
#include "platform/taille_minimale.h"
#include "storage/contexte.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {

inline constexpr int kMsgPasUneDate = 35;
inline constexpr int kMsgHorsExercice = 201;

// The parent receives the events of the box as its filter, so it must handle focus in eventFilter
// as the frame below does.
QLineEdit* boiteDate(QWidget* parent, const char* nom, const std::string& date)
{
    auto* b = new QLineEdit(QString::fromStdString(date), parent);
    b->setObjectName(nom);
    b->setMaxLength(8);
    b->setAlignment(Qt::AlignCenter);
    b->setFixedWidth(PixelsTwips(1100));
    // The whole text is selected on focus, so a date is typed over.
    b->installEventFilter(parent);
    return b;
}

} // namespace

CadreImpressionLivres::CadreImpressionLivres(Contexte& ctx, const QString& nom, const QString& titre,
                                             const QString& icone, QString titrePdf, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_document(new DocumentImpression(this)), m_titrePdf(std::move(titrePdf))
{
    setObjectName(nom);
    setWindowTitle(titre);
    if (Feuille_PopUpMenus* f = Feuille_PopUpMenus::instance()) setWindowIcon(f->icone(icone));
    m_dateDebut = ctx.ExerciceCourant.DateDebut;
    m_dateFin = ctx.ExerciceCourant.DateFin;

    VSPrinter1 = new ApercuImpression(this);
    VSPrinter1->setObjectName("VSPrinter1");
    VSPrinter1->setAccessibleName(titre);
    VSPrinter1->setToolTip("Clic droit pour exporter au format PDF.");
    VSPrinter1->DefinirDocument(m_document);
    DateDebut = boiteDate(this, "DateDebut", m_dateDebut);
    DateFin = boiteDate(this, "DateFin", m_dateFin);
    OK = new QPushButton("&Aperçu", this);
    OK->setObjectName("OK");
    OK->setDefault(true);
    OK->setAutoDefault(true);
    Annuler = new QPushButton("A&nnuler", this);
    Annuler->setObjectName("Annuler");

    auto* panneau = new QWidget(this);
    panneau->setObjectName("Panneau");
    auto* colonne = new QVBoxLayout(panneau);
    colonne->addWidget(etiquette("A partir du", DateDebut));
    colonne->addWidget(DateDebut, 0, Qt::AlignHCenter);
    colonne->addWidget(etiquette("Jusqu'au", DateFin));
    colonne->addWidget(DateFin, 0, Qt::AlignHCenter);
    // An empty layout with the only stretch of the column: it takes the height left between the
    // dates and the buttons.
    m_criteres = new QVBoxLayout;
    colonne->addLayout(m_criteres, 1);
    auto* boutons = new QHBoxLayout;
    boutons->addWidget(OK);
    boutons->addWidget(Annuler);
    colonne->addLayout(boutons);
    colonne->setContentsMargins(6, 6, 6, PixelsTwips(60));
    panneau->setFixedWidth(PixelsTwips(3200));

    auto* principal = new QHBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->addWidget(VSPrinter1, 1);
    principal->addWidget(panneau);

    connect(Annuler, &QPushButton::clicked, this, &CadreImpressionLivres::fermer);
    auto* echap = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Limits Escape to this window and its children, so that it does not act while the focus is in
    // another window.
    echap->setContext(Qt::WidgetWithChildrenShortcut);
    connect(echap, &QShortcut::activated, this, &CadreImpressionLivres::fermer);
    connect(VSPrinter1, &ApercuImpression::clicDroit, this, &CadreImpressionLivres::menuApercu);
    // The main window's client area, never below 9450 x 7600 twips: the
    // print control beside the criteria is the preview of the pages.
    ImposerTailleMinimale(this, 9450, 7600);
    resize(PixelsTwips(9450), PixelsTwips(7600));
    DefinirTailleFenetre(this, {0, 0, 9450, 7600, true, true});
}

// The buddy makes the letter after & in the text move the focus to the control. Accessible names
// drop that sign, so "&Compte" is announced as "Compte", and a name the control already has is
// kept.
QLabel* CadreImpressionLivres::etiquette(const QString& texte, QWidget* pour)
{
    auto* l = new QLabel(texte, this);
    l->setBuddy(pour);
    l->setAccessibleName(QString(texte).remove('&'));
    if (pour->accessibleName().isEmpty()) pour->setAccessibleName(QString(texte).remove('&'));
    return l;
}

// Changes the box and the stored date together. The text is not checked here; verifierDates does
// that when it next reads the box.
void CadreImpressionLivres::definirDateDebut(const QString& date)
{
    DateDebut->setText(date);
    m_dateDebut = date.toStdString();
}

// Checks one box and writes `date` only on success. An unreadable text stays as typed, while a
// date outside the fiscal year gives way to `remplacement` unless that is empty. Either way the
// focus returns to the box after the message.
bool CadreImpressionLivres::verifierDate(QLineEdit* boite, std::string& date, const std::string& remplacement)
{
    const std::optional<std::string> lue = LireDate(boite->text().trimmed().toStdString());
    if (!lue) {
        AfficherMessage(this, m_ctx, kMsgPasUneDate);
        boite->setFocus();
        return false;
    }
    // The box shows the date as LireDate returned it, even if the range test then fails.
    boite->setText(QString::fromStdString(*lue));
    const int32_t cle = CleDate(*lue);
    // The first and last days of the year are both accepted.
    if (cle < m_ctx.CleDebutExercice || cle > m_ctx.CleFinExercice) {
        AfficherMessage(this, m_ctx, kMsgHorsExercice);
        if (!remplacement.empty()) boite->setText(QString::fromStdString(remplacement));
        boite->setFocus();
        return false;
    }
    date = *lue;
    return true;
}

// Stops at the first box refused, so only one message appears and the stored dates do not change.
// With `reinitialiser`, a date outside the year is replaced by the matching bound of the year.
bool CadreImpressionLivres::verifierDates(bool reinitialiser, bool montrerEchange)
{
    std::string debut, fin;
    if (!verifierDate(DateDebut, debut, reinitialiser ? m_ctx.ExerciceCourant.DateDebut : std::string())) return false;
    if (!verifierDate(DateFin, fin, reinitialiser ? m_ctx.ExerciceCourant.DateFin : std::string())) return false;
    // Reversed dates are swapped, not refused; equal dates make a period of one day. Without
    // `montrerEchange` the boxes keep the typed order while the stored dates are in order.
    if (CleDate(fin) < CleDate(debut)) {
        std::swap(debut, fin);
        if (montrerEchange) {
            DateDebut->setText(QString::fromStdString(debut));
            DateFin->setText(QString::fromStdString(fin));
        }
    }
    m_dateDebut = debut;
    m_dateFin = fin;
    return true;
}

// The title has a fixed frame, and the caller places the period line through `haut` and `hauteur`.
// The font and alignment of that line remain set on the document afterwards, so whatever is
// printed next must choose its own.
void CadreImpressionLivres::imprimerTitre(const QString& titre, const QString& periode, double taille,
                                          bool periodeCentree, double haut, double hauteur)
{
    DocumentImpression& d = *m_document;
    const QString police = QString::fromStdString(m_ctx.PoliceImpression);
    d.DefinirPolice(PoliceDocument{police, 14, true});
    d.DefinirAlignement(Alignement::CentreHaut);
    d.TexteDansCadre(titre, 1, 3.5, 19, 0.7);
    d.DefinirPolice(PoliceDocument{police, taille, false});
    d.DefinirAlignement(periodeCentree ? Alignement::CentreHaut : Alignement::GaucheHaut);
    d.TexteDansCadre(periode, 1, haut, 19, hauteur);
}

// The selection waits for the next turn of the event loop, because the mouse click that gives the
// focus then places the cursor and would undo it. The event itself is passed on as usual.
bool CadreImpressionLivres::eventFilter(QObject* objet, QEvent* evenement)
{
    if (evenement->type() == QEvent::FocusIn)
        if (auto* boite = qobject_cast<QLineEdit*>(objet)) QTimer::singleShot(0, boite, &QLineEdit::selectAll);
    return QWidget::eventFilter(objet, evenement);
}

// Inside an MDI area the subwindow must be closed, since closing only this widget would leave its
// frame behind.
void CadreImpressionLivres::fermer()
{
    if (auto* sous = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sous->close();
    else
        close();
}

// The command is cleared before the menu so that an earlier one is not taken for its choice, and
// after it so that none is left for later.
void CadreImpressionLivres::menuApercu(QPoint positionGlobale)
{
    m_ctx.CommandeFeuille.clear();
    MenuApercu(m_ctx, this, *m_document, m_titrePdf, positionGlobale);
    m_ctx.CommandeFeuille.clear();
}
