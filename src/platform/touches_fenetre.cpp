#include "platform/touches_fenetre.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

// Watches the keys of the whole application and keeps those meant for its
// window: a key press reaches the focused control through the application's
// filters first, and a shortcut override is claimed so that the key comes
// as a key press instead of triggering a control's own shortcut.
class ToucheFenetre : public QObject {
public:
    ToucheFenetre(QWidget& fenetre, std::function<bool(const QKeyEvent&)> prendre, std::function<void()> agir)
        : QObject(&fenetre), m_fenetre(&fenetre), m_prendre(std::move(prendre)), m_agir(std::move(agir))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override
    {
        const QEvent::Type type = evenement->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
        if (!objet->isWidgetType() || !m_fenetre) return false;
        auto* controle = static_cast<QWidget*>(objet);
        if (controle != m_fenetre && !m_fenetre->isAncestorOf(controle)) return false;
        if (!m_prendre(static_cast<const QKeyEvent&>(*evenement))) return false;
        if (type == QEvent::ShortcutOverride) {
            evenement->accept();
            return true;
        }
        m_agir();
        return true;
    }

private:
    QPointer<QWidget> m_fenetre;
    std::function<bool(const QKeyEvent&)> m_prendre;
    std::function<void()> m_agir;
};

}   // namespace

void AjouterToucheFenetre(QWidget& fenetre, std::function<bool(const QKeyEvent&)> prendre,
                          std::function<void()> agir)
{
    new ToucheFenetre(fenetre, std::move(prendre), std::move(agir));
}

QWidget* FenetreDuControle(QWidget* controle)
{
    QWidget* w = controle;
    while (w && !w->isWindow() && w->parentWidget() && !qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        w = w->parentWidget();
    return w;
}

bool EstTouchePlus(const QKeyEvent& touche)
{
    return touche.text() == QStringLiteral("+") &&
           !(touche.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}
