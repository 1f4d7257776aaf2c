#include "platform/touches_fenetre.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPointer>

#include <vector>

namespace {

// One key of one window.
struct ToucheFenetre {
    QPointer<QWidget> fenetre;
    std::function<bool(const QKeyEvent&)> prendre;
    std::function<void()> agir;
};

// One filter of the whole application watches the keys for every window that
// has keys of its own and keeps those meant for them: a key press reaches the
// focused control through the application's filters first, and a shortcut
// override is claimed so that the key comes as a key press instead of
// triggering a control's own shortcut. One filter, not one a window, so that
// the application's other events pay a single type check.
class FiltreTouchesFenetres : public QObject {
public:
    explicit FiltreTouchesFenetres(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

    void ajouter(ToucheFenetre touche)
    {
        std::erase_if(m_touches, [](const ToucheFenetre& t) { return !t.fenetre; });
        m_touches.push_back(std::move(touche));
    }

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override
    {
        const QEvent::Type type = evenement->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
        if (!objet->isWidgetType()) return false;
        auto* controle = static_cast<QWidget*>(objet);
        const auto& touche = static_cast<const QKeyEvent&>(*evenement);
        // The keys added last are asked first.
        for (auto it = m_touches.rbegin(); it != m_touches.rend(); ++it) {
            QWidget* fenetre = it->fenetre;
            if (!fenetre || (controle != fenetre && !fenetre->isAncestorOf(controle))) continue;
            if (!it->prendre(touche)) continue;
            if (type == QEvent::ShortcutOverride) {
                evenement->accept();
                return true;
            }
            // A copy: the action may open a window that adds keys of its own.
            const std::function<void()> agir = it->agir;
            agir();
            return true;
        }
        return false;
    }

private:
    std::vector<ToucheFenetre> m_touches;
};

}   // namespace

void AjouterToucheFenetre(QWidget& fenetre, std::function<bool(const QKeyEvent&)> prendre,
                          std::function<void()> agir)
{
    static QPointer<FiltreTouchesFenetres> filtre;
    if (!filtre) filtre = new FiltreTouchesFenetres(qApp);
    filtre->ajouter({&fenetre, std::move(prendre), std::move(agir)});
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
