#include "platform/fenetre_fille.h"

#include "platform/taille_minimale.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QShortcut>
#include <QVariant>

namespace {

const char* const kTaille = "tarvoTailleTwips";
const char* const kAnnuler = "tarvoBoutonAnnuler";

// Closes the frame when its window has closed: an accepted close hides the
// window, and the frame must not stay behind, empty, in the area.
class GardeCadre : public QObject {
public:
    GardeCadre(QWidget* fenetre, QMdiSubWindow* cadre) : QObject(cadre), m_cadre(cadre)
    {
        fenetre->installEventFilter(this);
        // A window deleted by its own code takes its frame along too. The
        // frame is held as a plain QObject: when the frame itself is being
        // destroyed it deletes the window as its child, and by then it is no
        // longer a QMdiSubWindow; QObject::deleteLater is all that is called,
        // and the frame's end cancels it.
        QPointer<QObject> garde(cadre);
        connect(fenetre, &QObject::destroyed, this, [garde] {
            if (garde) garde->deleteLater();
        });
    }

protected:
    bool eventFilter(QObject* objet, QEvent* event) override
    {
        if (event->type() == QEvent::Close) {
            m_fermeture = true;
        } else if (event->type() == QEvent::Hide && m_fermeture) {
            m_fermeture = false;
            // The window has accepted its close: its frame goes with it (the
            // frame's own close would ask the window again while it closes).
            if (m_cadre) {
                m_cadre->hide();
                m_cadre->deleteLater();
            }
        } else if (event->type() == QEvent::Show) {
            m_fermeture = false;
        }
        return QObject::eventFilter(objet, event);
    }

private:
    QPointer<QWidget> m_cadre;   // never cast down: see the constructor
    bool m_fermeture = false;
};

QSize marges(const QMdiSubWindow* cadre)
{
    const QMargins m = cadre->contentsMargins();
    return {m.left() + m.right(), m.top() + m.bottom()};
}

// What the window needs at least: its own minimum in twips and its controls.
QSize minimumContenu(const QWidget* fenetre)
{
    const TailleFenetre t = TailleDeFenetre(fenetre);
    QSize minimum(PixelsTwips(t.largeurMin), PixelsTwips(t.hauteurMin));
    const QSize controles = fenetre->minimumSizeHint();
    if (controles.isValid()) minimum = minimum.expandedTo(controles);
    return minimum.expandedTo(fenetre->minimumSize());
}

} // namespace

void DefinirTailleFenetre(QWidget* fenetre, const TailleFenetre& t)
{
    fenetre->setProperty(kTaille, QVariantList{t.largeur, t.hauteur, t.largeurMin, t.hauteurMin, t.largeurZone,
                                               t.hauteurZone});
}

TailleFenetre TailleDeFenetre(const QWidget* fenetre)
{
    const QVariantList v = fenetre->property(kTaille).toList();
    if (v.size() != 6) return {};
    return {v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt(), v[4].toBool(), v[5].toBool()};
}

void DefinirBoutonAnnuler(QWidget* fenetre, QAbstractButton* bouton)
{
    fenetre->setProperty(kAnnuler, QVariant::fromValue(static_cast<QObject*>(bouton)));
    // One Escape shortcut a window, whichever button is its cancel button now:
    // two shortcuts on one key would make Escape ambiguous and do nothing.
    if (fenetre->findChild<QShortcut*>(QStringLiteral("EchapAnnuler"), Qt::FindDirectChildrenOnly)) return;
    auto* echap = new QShortcut(QKeySequence(Qt::Key_Escape), fenetre);
    echap->setObjectName(QStringLiteral("EchapAnnuler"));
    echap->setContext(Qt::WidgetWithChildrenShortcut);
    QPointer<QWidget> f(fenetre);
    QObject::connect(echap, &QShortcut::activated, fenetre, [f] {
        QAbstractButton* b = f ? BoutonAnnuler(f) : nullptr;
        if (b && b->isEnabled() && b->isVisible()) b->click();
    });
}

QAbstractButton* BoutonAnnuler(const QWidget* fenetre)
{
    return qobject_cast<QAbstractButton*>(fenetre->property(kAnnuler).value<QObject*>());
}

QSize TailleContenuFenetre(QMdiSubWindow* cadre)
{
    QWidget* fenetre = cadre->widget();
    if (!fenetre) return {};
    const TailleFenetre t = TailleDeFenetre(fenetre);
    QSize contenu = fenetre->testAttribute(Qt::WA_Resized) ? fenetre->size() : fenetre->sizeHint();
    if (t.largeur > 0) contenu.setWidth(PixelsTwips(t.largeur));
    if (t.hauteur > 0) contenu.setHeight(PixelsTwips(t.hauteur));
    if (QMdiArea* zone = cadre->mdiArea()) {
        const QSize zoneClient = zone->viewport()->size() - marges(cadre);
        if (t.largeurZone) contenu.setWidth(zoneClient.width());
        if (t.hauteurZone) contenu.setHeight(zoneClient.height());
    }
    return contenu.expandedTo(minimumContenu(fenetre));
}

QMdiSubWindow* InstallerFenetreFille(QMdiArea* zone, QWidget* fenetre)
{
    // A window that customises its frame (no control box) keeps its hints in the area.
    const Qt::WindowFlags propres = fenetre->windowFlags();
    const Qt::WindowFlags drapeaux =
        propres.testFlag(Qt::CustomizeWindowHint) ? (propres & ~Qt::WindowType_Mask) : Qt::WindowFlags();
    QMdiSubWindow* cadre = zone->addSubWindow(fenetre, drapeaux);
    cadre->setAttribute(Qt::WA_DeleteOnClose);
    cadre->setWindowIcon(fenetre->windowIcon());
    new GardeCadre(fenetre, cadre);
    fenetre->show();
    cadre->show();
    // The frame's margins (title bar, borders) are known once it is shown.
    const QSize contenu = TailleContenuFenetre(cadre);
    cadre->setMinimumSize(minimumContenu(fenetre) + marges(cadre));
    cadre->resize(contenu + marges(cadre));
    CentrerDansZoneClient(fenetre);
    zone->setActiveSubWindow(cadre);
    return cadre;
}
