#include "platform/clic_lien.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <QWidget>

namespace {

// Follows the mouse clicks of the whole program, as the window system hands
// them to the top-level windows (and, when a click is sent to a control
// directly, to that control): the press of the click in progress, and, once
// a link has acted on that click, what is left of it.
//
// The rest of the click is stopped where the window system hands it to a
// top-level window, before any control sees it: a press that reached a
// control would already have given it the keyboard and activated its window,
// whatever the control then does with it. So no window, modal boxes
// included, knows of the second press of a double click on a link, nor of the
// double click made of it, nor of the moves and the release that follow it.
// The release of the link's own press still goes to the link (a grid ends
// there the press it began), and to no other control.
class SuiviDesClics : public QObject {
public:
    static SuiviDesClics& instance()
    {
        QCoreApplication* application = QCoreApplication::instance();
        auto* suivi = application->findChild<SuiviDesClics*>(QStringLiteral("tarvoSuiviDesClics"),
                                                             Qt::FindDirectChildrenOnly);
        return suivi ? *suivi : *new SuiviDesClics(application);
    }

    void garder(QWidget* lien)
    {
        if (!m_clicEnCours) return;
        m_lien = lien;
        m_debut = m_derniere;
        m_garde = true;
        m_pressionAvalee = false;
        // In front of the program's other filters: none of them is told of
        // a press that no window receives.
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override
    {
        switch (evenement->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
            break;
        default:
            return false;
        }
        // Only what comes from the user; events that the program sends are its own.
        if (!evenement->spontaneous()) return false;
        const bool fenetre = objet->isWindowType();
        if (!fenetre && !objet->isWidgetType()) return false;
        if (evenement->type() == QEvent::KeyPress) {
            m_clicEnCours = false;
            return false;
        }
        auto& souris = static_cast<QMouseEvent&>(*evenement);
        switch (evenement->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return pression(souris, fenetre);
        case QEvent::MouseButtonRelease:
            return relachement(souris, objet, fenetre);
        default:
            // A press kept from the windows, held and moved: a drag nobody began.
            return m_garde && m_pressionAvalee && (souris.buttons() & m_debut.bouton) && avaler(souris);
        }
    }

private:
    struct Pression {
        quint64 temps = 0;
        QPointF point;
        Qt::MouseButton bouton = Qt::NoButton;
    };

    explicit SuiviDesClics(QObject* parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("tarvoSuiviDesClics"));
        QCoreApplication::instance()->installEventFilter(this);
    }

    static bool avaler(QMouseEvent& evenement)
    {
        evenement.accept();
        return true;
    }

    // The window system makes a double click of a press of the same button
    // within the interval and the distance of the one before; the link's
    // click ends only with a press that could not be one.
    [[nodiscard]] bool resteDuClic(const QMouseEvent& evenement) const
    {
        const QStyleHints* reglages = QGuiApplication::styleHints();
        const QPointF deplacement = evenement.globalPosition() - m_debut.point;
        const qreal distance = reglages->mouseDoubleClickDistance();
        if (evenement.button() != m_debut.bouton || qAbs(deplacement.x()) > distance || qAbs(deplacement.y()) > distance)
            return false;
        // The double click comes right after its second press: that press
        // was kept from the windows, or it has ended the link's click.
        if (evenement.type() == QEvent::MouseButtonDblClick) return true;
        const qint64 ecart = qint64(evenement.timestamp()) - qint64(m_debut.temps);
        return ecart >= 0 && ecart < reglages->mouseDoubleClickInterval();
    }

    bool pression(QMouseEvent& evenement, bool fenetre)
    {
        if (m_garde) {
            if (resteDuClic(evenement)) {
                m_pressionAvalee = true;
                return avaler(evenement);
            }
            m_garde = false;
            m_pressionAvalee = false;
        }
        // The press that a top-level window has had comes again to its
        // control, and to the control's parents when the control leaves it.
        const bool dejaVue = !fenetre && evenement.timestamp() == m_derniere.temps
                             && evenement.button() == m_derniere.bouton
                             && evenement.globalPosition() == m_derniere.point;
        if (!dejaVue) m_derniere = {evenement.timestamp(), evenement.globalPosition(), evenement.button()};
        m_clicEnCours = true;
        return false;
    }

    bool relachement(QMouseEvent& evenement, QObject* objet, bool fenetre)
    {
        if (!m_garde) return false;
        if (m_pressionAvalee) {
            if (evenement.button() == m_debut.bouton) m_pressionAvalee = false;
            return avaler(evenement);
        }
        // The release of the press that acted on the link: to the link, which
        // saw its press, and to none of the controls that now lie under the pointer.
        if (fenetre) return false;
        auto* controle = static_cast<QWidget*>(objet);
        if (m_lien && (controle == m_lien || m_lien->isAncestorOf(controle))) return false;
        return avaler(evenement);
    }

    Pression m_derniere;            // the last press that the windows had
    bool m_clicEnCours = false;     // no key pressed since that press
    bool m_garde = false;           // a link has acted on the click of m_debut
    Pression m_debut;
    QPointer<QWidget> m_lien;
    bool m_pressionAvalee = false;  // a press of the link's click is held, kept from the windows
};

// From the start of the application: the press of the first click on a link
// is known when its release acts.
void suivreLesClics() { SuiviDesClics::instance(); }
Q_COREAPP_STARTUP_FUNCTION(suivreLesClics)

} // namespace

void GarderLeClicPourLeLien(QWidget* lien)
{
    if (QCoreApplication::instance()) SuiviDesClics::instance().garder(lien);
}
