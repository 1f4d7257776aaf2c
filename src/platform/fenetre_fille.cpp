#include "platform/fenetre_fille.h"

#include "platform/taille_minimale.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <vector>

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

// The activation state of a window in its frame, and what it runs when the
// state changes. A child of the window, found again by its name.
class SuiviActivation : public QObject {
public:
    SuiviActivation(QWidget& fenetre, std::function<void(bool)> action)
        : QObject(&fenetre), m_fenetre(fenetre), m_action(std::move(action))
    {
        setObjectName(QStringLiteral("tarvoSuiviActivation"));
        // The frame is given after the window is made: the link is made at
        // the window's first show inside one.
        fenetre.installEventFilter(this);
    }
    static SuiviActivation* de(const QWidget& fenetre)
    {
        return fenetre.findChild<SuiviActivation*>(QStringLiteral("tarvoSuiviActivation"), Qt::FindDirectChildrenOnly);
    }

    // Links to the frame once the window stands in one; true when linked.
    bool lier()
    {
        if (m_cadre) return true;
        auto* cadre = qobject_cast<QMdiSubWindow*>(m_fenetre.parentWidget());
        QMdiArea* zone = cadre ? cadre->mdiArea() : nullptr;
        if (!zone) return false;
        m_cadre = cadre;
        connect(zone, &QMdiArea::subWindowActivated, this,
                [this](QMdiSubWindow* active) { changer(active != nullptr && active == m_cadre); });
        if (cadre->windowState().testFlag(Qt::WindowActive) || zone->activeSubWindow() == cadre) changer(true);
        return true;
    }
    // The frame made active by the program although the area did not say so.
    void activerSiInactive()
    {
        if (lier() && !m_actif) changer(true);
    }
    void changer(bool actif)
    {
        // A hidden window (closed, or going with its frame) is no longer followed.
        if (actif == m_actif || !m_fenetre.isVisible()) return;
        m_actif = actif;
        m_action(actif);
    }

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override
    {
        if (objet == &m_fenetre && evenement->type() == QEvent::Show && lier()) m_fenetre.removeEventFilter(this);
        return false;
    }

private:
    QWidget& m_fenetre;
    std::function<void(bool)> m_action;
    QPointer<QMdiSubWindow> m_cadre;
    bool m_actif = false;
};

// Outside a frame: the window's own activation, and its first show.
class SuiviHorsCadre : public QObject {
public:
    SuiviHorsCadre(QWidget& fenetre, std::function<void(bool)> action)
        : QObject(&fenetre), m_fenetre(fenetre), m_action(std::move(action))
    {
        fenetre.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override
    {
        // A hidden window (closed, or being destroyed) is no longer followed.
        if (objet != &m_fenetre || !m_fenetre.isVisible()) return false;
        const bool horsCadre = !qobject_cast<QMdiSubWindow*>(m_fenetre.parentWidget());
        if (evenement->type() == QEvent::Show && horsCadre && !m_montree) {
            m_montree = true;
            m_action(true);
        } else if (evenement->type() == QEvent::ActivationChange && horsCadre) {
            m_action(m_fenetre.isActiveWindow());
        }
        return false;
    }

private:
    QWidget& m_fenetre;
    std::function<void(bool)> m_action;
    bool m_montree = false;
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

// The least a frame may be: what its window needs, and what the frame itself
// needs around it.
QSize minimumCadre(const QMdiSubWindow* cadre)
{
    return cadre->minimumSize().expandedTo(cadre->minimumSizeHint());
}

// Moves the frame back by what it overruns of the visible part of its area;
// a frame larger than the area goes to its top left.
void ramenerDansLaZone(QMdiSubWindow* cadre, const QMdiArea* zone)
{
    const QSize visible = zone->viewport()->size();
    const QPoint coin(std::max(0, std::min(cadre->x(), visible.width() - cadre->width())),
                      std::max(0, std::min(cadre->y(), visible.height() - cadre->height())));
    if (coin != cadre->pos()) cadre->move(coin);
}

// Whether `w`, a control of `fenetre`, can take the keyboard now.
bool prendLeClavier(const QWidget* fenetre, const QWidget* w)
{
    return w && (w == fenetre || fenetre->isAncestorOf(w)) && w->isVisible() && w->isEnabled()
           && w->focusPolicy() != Qt::NoFocus;
}

// Gives the keyboard to `fenetre` unless one of its controls holds it
// already: to the control it last had, else to `controle`, else to its first
// control that takes it.
void donnerLeClavierA(QWidget* fenetre, QWidget* controle = nullptr)
{
    QWidget* actuel = QApplication::focusWidget();
    if (actuel && (actuel == fenetre || fenetre->isAncestorOf(actuel)) && actuel->isEnabled()) return;
    QWidget* cible = fenetre->focusWidget();
    if (!prendLeClavier(fenetre, cible)) cible = prendLeClavier(fenetre, controle) ? controle : nullptr;
    if (!cible)
        for (QWidget* w = fenetre->nextInFocusChain(); w && w != fenetre; w = w->nextInFocusChain())
            if (prendLeClavier(fenetre, w)) {
                cible = w;
                break;
            }
    (cible ? cible : fenetre)->setFocus(Qt::OtherFocusReason);
}

// Gives the keyboard to the window of the frame, unless it holds it already.
void donnerLeClavier(QMdiSubWindow* cadre)
{
    if (QWidget* fenetre = cadre->widget()) donnerLeClavierA(fenetre);
}

// The frame in front of the others, the active child, with the keyboard.
void mettreDevant(QMdiSubWindow* cadre)
{
    QMdiArea* zone = cadre->mdiArea();
    if (!zone) return;
    if (cadre->isMinimized()) cadre->showNormal();
    zone->setActiveSubWindow(cadre);
    // The area raises a frame only as it becomes active: one already active
    // may stand under another.
    cadre->raise();
    donnerLeClavier(cadre);
}

// Keeps in front the window that the door of an area has just brought in,
// while the command that opened it goes on and until the user acts in the
// main window: the opener may take the keyboard back into one of its own
// fields, or a box it showed may give the keyboard back to it as the main
// window is activated again; either takes the keyboard or the activation of
// the area to the opener, and the window brought in comes back in front,
// with the keyboard, once the event is handled. One guard an area, for the
// last window brought in; it lets go when the user presses a key or a mouse
// button in the main window, or when its window goes.
// A window brought in by a mouse press (a link of a list acts on the press)
// is held through the rest of that click: its release, and the second press
// and release when the user double-clicks. That second press gives the
// keyboard to the control under the pointer, which activates the opener's
// frame; the window brought in comes back in front once it is handled.
class GardePremierPlan : public QObject {
public:
    static void tenir(QMdiSubWindow* cadre)
    {
        QMdiArea* zone = cadre->mdiArea();
        if (!zone) return;
        auto* garde = zone->findChild<GardePremierPlan*>(QStringLiteral("tarvoGardePremierPlan"),
                                                          Qt::FindDirectChildrenOnly);
        if (!garde) garde = new GardePremierPlan(zone);
        garde->m_cadre = cadre;
        garde->m_clic = Clic::Ouvrant;
        qApp->installEventFilter(garde);
    }

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override
    {
        switch (evenement->type()) {
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
            break;
        default:
            // Nothing else is looked at: every event of the program passes
            // here, those of a frame on its way out among them.
            return false;
        }
        if (m_cadre.isNull() || !objet->isWidgetType() || static_cast<QWidget*>(objet)->window() != m_zone->window())
            return false;
        switch (evenement->type()) {
        case QEvent::MouseButtonRelease:
            // The release of the press that brought the window in, then the
            // end of its double click.
            if (m_clic == Clic::Ouvrant) m_clic = Clic::Relache;
            else if (m_clic == Clic::Double) m_clic = Clic::Aucun;
            break;
        case QEvent::MouseButtonDblClick:
            // The window system makes this of the second press of a double
            // click only: the same click as the press that brought the window in.
            if (m_clic == Clic::Relache) m_clic = Clic::Double;
            else relacher();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
            // The user acts in the main window: from now on the windows come
            // forward as the user asks.
            relacher();
            break;
        default:
            break;
        }
        return false;
    }

private:
    explicit GardePremierPlan(QMdiArea* zone) : QObject(zone), m_zone(zone)
    {
        setObjectName(QStringLiteral("tarvoGardePremierPlan"));
        connect(zone, &QMdiArea::subWindowActivated, this, [this] {
            if (m_cadre) prevoirVerification();
        });
        // The keyboard given to another frame does not always activate it
        // (given while the main window was not active, it comes back with
        // the main window's activation).
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* maintenant) {
            if (m_cadre && maintenant && m_zone->isAncestorOf(maintenant) && !m_cadre->isAncestorOf(maintenant))
                prevoirVerification();
        });
    }
    void relacher()
    {
        m_cadre = nullptr;
        m_clic = Clic::Aucun;
        qApp->removeEventFilter(this);
    }
    // After the event being handled: the opener's code has run by then, and
    // the signals of the area have reached every window in their order.
    void prevoirVerification()
    {
        if (m_prevue) return;
        m_prevue = true;
        QMetaObject::invokeMethod(this, [this] { verifier(); }, Qt::QueuedConnection);
    }
    void verifier()
    {
        m_prevue = false;
        if (!m_cadre) return;
        // Closed, hidden or minimised since: nothing is held any longer.
        if (!m_cadre->isVisible() || m_cadre->isMinimized() || m_cadre->mdiArea() != m_zone) {
            relacher();
            return;
        }
        // Another frame active, or this one left without the keyboard (given
        // back to the opener while the main window was not active).
        if (m_zone->activeSubWindow()) mettreDevant(m_cadre);
    }

    // Where the click that may have brought the window in stands: the window
    // came while it went on (Ouvrant, a button may still be down), its button
    // was released (Relache), the second press of its double click came (Double).
    enum class Clic { Aucun, Ouvrant, Relache, Double };

    QMdiArea* m_zone;
    QPointer<QMdiSubWindow> m_cadre;
    Clic m_clic = Clic::Aucun;
    bool m_prevue = false;
};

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

void AgrandirSelonContenu(QWidget* fenetre)
{
    // The layouts take the controls' new minimums now, not at the next pass
    // of the event loop: their sizes are what is measured here.
    if (QLayout* disposition = fenetre->layout()) disposition->activate();
    const QSize besoin = minimumContenu(fenetre);
    auto* cadre = qobject_cast<QMdiSubWindow*>(fenetre->parentWidget());
    QMdiArea* zone = cadre ? cadre->mdiArea() : nullptr;
    if (!zone) {
        if (fenetre->size().expandedTo(besoin) != fenetre->size()) fenetre->resize(fenetre->size().expandedTo(besoin));
        return;
    }
    // The frame holds the controls whole; a frame larger than the area is
    // scrolled to, as a window too large for a small screen.
    const QSize minimum = besoin + marges(cadre);
    cadre->setMinimumSize(cadre->minimumSize().expandedTo(minimum));
    // A maximised frame keeps the area; its minimum holds once it is restored.
    if (cadre->isMaximized()) return;
    const QSize voulu = cadre->size().expandedTo(minimum);
    if (voulu == cadre->size()) return;
    cadre->resize(voulu);
    // Moved back only by what it now overruns of the visible part.
    ramenerDansLaZone(cadre, zone);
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
    // A window opened while the active one is maximised is maximised by the
    // area as it shows: it is sized as any other first, the size it comes
    // back to when it is restored, then maximised again.
    const bool agrandie = cadre->isMaximized();
    if (agrandie) cadre->showNormal();
    // The frame's margins (title bar, borders) are known once it is shown.
    const QSize contenu = TailleContenuFenetre(cadre);
    cadre->setMinimumSize(minimumContenu(fenetre) + marges(cadre));
    cadre->resize(contenu + marges(cadre));
    CentrerDansZoneClient(fenetre);
    if (agrandie) cadre->showMaximized();
    mettreDevant(cadre);
    GardePremierPlan::tenir(cadre);
    // The window that fills itself on activation is filled as it opens, even
    // when the area activates nothing (its main window not active yet).
    if (SuiviActivation* suivi = SuiviActivation::de(*fenetre)) suivi->activerSiInactive();
    return cadre;
}

void RendreLeClavierApresFermeture(QWidget* ouvrante, QWidget* controle)
{
    if (!ouvrante) return;
    const QPointer<QWidget> fenetre(ouvrante);
    const QPointer<QWidget> champ(controle);
    // Once the closing has run its course: the area has then made active the
    // window that comes back in front.
    QTimer::singleShot(0, ouvrante, [fenetre, champ] {
        if (!fenetre || !fenetre->isVisible()) return;
        auto* cadre = qobject_cast<QMdiSubWindow*>(fenetre->parentWidget());
        if (QMdiArea* zone = cadre ? cadre->mdiArea() : nullptr) {
            // The user has gone on to another window meanwhile: it keeps the hand.
            if (zone->activeSubWindow() != cadre) return;
        } else if (fenetre->isWindow()) {
            fenetre->activateWindow();
        }
        donnerLeClavierA(fenetre, champ);
    });
}

void AmenerCadreEnVue(QMdiSubWindow* cadre)
{
    QMdiArea* zone = cadre->mdiArea();
    if (!zone) return;
    if (cadre->isMinimized()) cadre->showNormal();
    if (!cadre->isMaximized()) ramenerDansLaZone(cadre, zone);
    mettreDevant(cadre);
    GardePremierPlan::tenir(cadre);
}

void DisposerEnCascade(QMdiArea* zone)
{
    // The window in front afterwards is the one that is active now (else the
    // one on top); the others keep their order behind it.
    std::vector<QMdiSubWindow*> cadres;
    for (QMdiSubWindow* cadre : zone->subWindowList(QMdiArea::StackingOrder))
        if (cadre->isVisible() && !cadre->isMinimized()) cadres.push_back(cadre);
    if (cadres.empty()) return;
    QMdiSubWindow* devant = zone->activeSubWindow();
    if (!devant || std::find(cadres.begin(), cadres.end(), devant) == cadres.end()) devant = cadres.back();
    std::stable_partition(cadres.begin(), cadres.end(), [devant](const QMdiSubWindow* c) { return c != devant; });
    // A maximised window comes back to its own size, never smaller than it
    // opens at (restoring it also activates it: the front one is made active
    // again below).
    for (QMdiSubWindow* cadre : cadres) {
        if (!cadre->isMaximized()) continue;
        cadre->showNormal();
        cadre->resize(cadre->size().expandedTo(TailleContenuFenetre(cadre) + marges(cadre)));
    }
    QStyleOptionTitleBar option;
    option.initFrom(cadres.front());
    const int pas = std::max(8, cadres.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, cadres.front()));
    const QSize visible = zone->viewport()->size();
    QPoint coin(0, 0);
    for (QMdiSubWindow* cadre : cadres) {
        const QSize minimum = minimumCadre(cadre);
        if (coin != QPoint(0, 0)
            && (coin.x() + minimum.width() > visible.width() || coin.y() + minimum.height() > visible.height()))
            coin = QPoint(0, 0);
        const QSize place(visible.width() - coin.x(), visible.height() - coin.y());
        cadre->setGeometry(QRect(coin, cadre->size().boundedTo(place).expandedTo(minimum)));
        coin += QPoint(pas, pas);
    }
    for (QMdiSubWindow* cadre : cadres)
        if (cadre != devant) cadre->raise();
    mettreDevant(devant);
}

void SuivreActivationDansCadre(QWidget& fenetre, std::function<void(bool actif)> action)
{
    if (SuiviActivation::de(fenetre)) return;
    auto* suivi = new SuiviActivation(fenetre, std::move(action));
    if (suivi->lier()) fenetre.removeEventFilter(suivi);
}

void ArreterSuiviActivation(QWidget& fenetre)
{
    const QObjectList enfants = fenetre.children();
    for (QObject* suivi : enfants)
        if (dynamic_cast<SuiviActivation*>(suivi) || dynamic_cast<SuiviHorsCadre*>(suivi)) {
            fenetre.removeEventFilter(suivi);
            delete suivi;
        }
}

void SuivreActivationFenetre(QWidget& fenetre, std::function<void(bool actif)> action)
{
    if (SuiviActivation::de(fenetre)) return;
    new SuiviHorsCadre(fenetre, action);
    SuivreActivationDansCadre(fenetre, std::move(action));
}
