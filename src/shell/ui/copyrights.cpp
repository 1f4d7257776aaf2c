/*
 * Builds and runs the About window: a coloured band, centred lines of text and two links. The
 * constructor draws it all once, from the context's title and messages, and keeps both addresses
 * for the link handlers. Presses on the band, the text and the links come through eventFilter, the
 * remaining ones and the closing keys through the window's own handlers, and closing goes through
 * fermer. Once shown inside an MDI area, the window also listens for the activation of another
 * child window.
 */
#include "shell/ui/copyrights.h"

#include "storage/contexte.h"
#include "storage/catalogues.h"
#include "platform/adresses.h"
#include "platform/taille_minimale.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace {
// Joins the three version numbers with separateur: 2, 1 and 0 would give "2.1.0" on the window and
// "2-1-0" in the subject of the mail.
QString versionProgramme(const QString& separateur)
{
    return QString::number(TARVO_VERSION_MAJEURE) + separateur + QString::number(TARVO_VERSION_MINEURE) + separateur
           + QString::number(TARVO_VERSION_REVISION);
}
} // namespace

Copyrights::Copyrights(Contexte& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    const QString titre = QString::fromStdString(m_ctx.TitreApplication);
    setWindowTitle(QStringLiteral("A propos de ") + titre);
    // No control box, no minimise or maximise button: only the title.
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The sizes are in twips: at 15 to the pixel, the ratio LesMenus::resizeEvent uses, this is
    // 528 by 252 pixels.
    setFixedSize(PixelsTwips(7920), PixelsTwips(3780));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    auto* bande = new QFrame(this);
    bande->setObjectName(QStringLiteral("Picture1"));
    bande->setFixedWidth(PixelsTwips(900));
    bande->setAutoFillBackground(true);
    QPalette pb = bande->palette();
    pb.setColor(QPalette::Window, QColor(116, 178, 255));
    bande->setPalette(pb);
    bande->installEventFilter(this);

    Diapo = new QWidget(this);
    Diapo->setObjectName(QStringLiteral("Diapo"));
    // The text labels inside leave a press unhandled, so it climbs to Diapo, where the filter sees
    // it.
    Diapo->installEventFilter(this);
    auto* lignes = new QVBoxLayout(Diapo);
    lignes->setSpacing(1);
    PrintC(titre, lignes, 18, QColor(139, 0, 0));
    PrintC(QStringLiteral("Version ") + versionProgramme(QStringLiteral(".")), lignes, 8, Qt::black);
    PrintC(QString(), lignes, 8, Qt::black);
    PrintC(QStringLiteral("Comptabilité, ventes et vie associative"), lignes, 12, Qt::blue);
    PrintC(QString::fromStdString(TexteMessage(m_ctx, 15, "", "")), lignes, 10, Qt::black);
    PrintC(QString::fromStdString(TexteMessage(m_ctx, 16, "", "")), lignes, 10, Qt::black);
    PrintC(QString(), lignes, 10, Qt::black);
    PrintC(QString::fromStdString(TexteMessage(m_ctx, 17, "", "")), lignes, 10, Qt::black);
    lignes->addStretch(1);

    m_adresseCourriel = QString::fromStdString(TexteMessage(m_ctx, 18, "", ""));
    m_adresseSite = QString::fromStdString(TexteMessage(m_ctx, 19, "", ""));
    auto* liens = new QVBoxLayout;
    DiapoMail = PrintC(QStringLiteral("E-Mail : ") + m_adresseCourriel, liens, 9.75, Qt::blue, true);
    DiapoMail->setObjectName(QStringLiteral("DiapoMail"));
    DiapoSite = PrintC(QStringLiteral("Site : ") + m_adresseSite, liens, 9.75, Qt::blue, true);
    DiapoSite->setObjectName(QStringLiteral("DiapoSite"));
    for (QLabel* lien : {DiapoMail, DiapoSite}) {
        lien->setCursor(Qt::PointingHandCursor);
        lien->setFocusPolicy(Qt::TabFocus);
        lien->setAccessibleName(lien->text());
        // A QLabel has no clicked signal: the filter gives the links their click and, with the tab
        // focus above, their Space key.
        lien->installEventFilter(this);
    }
    auto* trait = new QFrame(this);
    trait->setFrameShape(QFrame::HLine);

    auto* droite = new QVBoxLayout;
    droite->addWidget(Diapo, 1);
    droite->addLayout(liens);
    droite->addWidget(trait);
    auto* tout = new QHBoxLayout(this);
    tout->setContentsMargins(0, 0, 6, 6);
    tout->addWidget(bande);
    tout->addLayout(droite, 1);
}

QLabel* Copyrights::PrintC(const QString& texte, QVBoxLayout* zone, double taille, const QColor& couleur, bool souligne)
{
    // The label has no parent yet and gets one through its layout; for the links, that is when
    // liens is at last attached to the window's own layout. An empty texte still adds a label,
    // which the constructor uses to part its groups of lines.
    auto* ligne = new QLabel(texte.trimmed());
    ligne->setAlignment(Qt::AlignHCenter);
    ligne->setWordWrap(true);
    QFont police(QStringLiteral("Liberation Sans"));
    police.setPointSizeF(taille);
    police.setUnderline(souligne);
    ligne->setFont(police);
    QPalette p = ligne->palette();
    p.setColor(QPalette::WindowText, couleur);
    ligne->setPalette(p);
    zone->addWidget(ligne);
    return ligne;
}

void Copyrights::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    CentrerDansZoneClient(this);
    // The window closes as soon as another child window is activated.
    auto* cadre = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!cadre || !cadre->mdiArea()) return;
    // A window can be shown more than once; the unique connection keeps one activation from
    // calling fenetreActivee several times.
    connect(cadre->mdiArea(), &QMdiArea::subWindowActivated, this, &Copyrights::fenetreActivee, Qt::UniqueConnection);
}

void Copyrights::fenetreActivee(QMdiSubWindow* active)
{
    // Qt signals null when no child window is active any more; that, like this window's own
    // activation, closes nothing.
    if (active && active != parentWidget()) fermer();
}

void Copyrights::fermer()
{
    // Inside the MDI area the frame is closed, and the widget goes with it.
    if (auto* cadre = qobject_cast<QMdiSubWindow*>(parentWidget())) cadre->close();
    else close();
}

void Copyrights::ouvrirCourriel()
{
    const QString sujet = QString::fromStdString(m_ctx.TitreApplication) + QStringLiteral(" version ") + versionProgramme(QStringLiteral("-"));
    OuvrirCourrielOuDire(this, m_ctx, m_adresseCourriel, sujet);
}

void Copyrights::ouvrirSite() { OuvrirAdresseWebOuDire(this, m_ctx, m_adresseSite); }

void Copyrights::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        fermer();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Gets the presses that eventFilter has not taken, such as those on the margins or the separating
// line.
void Copyrights::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    fermer();
}

// Returns true for what it has handled. For a link this also keeps the press from climbing to
// mousePressEvent, which would close the window: a link opens its address and leaves the window
// open, while Diapo and the band close it.
bool Copyrights::eventFilter(QObject* objet, QEvent* event)
{
    const bool espace = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
    if (event->type() == QEvent::MouseButtonPress || espace) {
        if (objet == DiapoMail) ouvrirCourriel();
        else if (objet == DiapoSite) ouvrirSite();
        else if (objet != Diapo && objet->objectName() != QLatin1String("Picture1")) return QWidget::eventFilter(objet, event);
        if (objet == Diapo || objet->objectName() == QLatin1String("Picture1")) fermer();
        return true;
    }
    return QWidget::eventFilter(objet, event);
}
