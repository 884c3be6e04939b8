#include "WebViewSurface.h"

#include <QEvent>
#include <QOpenGLWidget>
#include <QPointer>
#include <QVariant>

namespace velk {

namespace {

constexpr char readyProperty[] = "velkReadyForWebViews";
constexpr char returningProperty[] = "velkReturningKeyboard";

// Qt hands the keyboard to the window's focus widget right after the activation has reached every
// child, so the hold ends only once that has happened.
class KeyboardReturn final : public QObject {
public:
    explicit KeyboardReturn(QWidget& window)
        : QObject(&window)
        , m_window(&window)
    {
        window.setProperty(returningProperty, true);
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::WindowActivate) {
            m_window->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_window)
                        m_window->setProperty(returningProperty, QVariant());
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace

void prepareWindowForWebViews(QWidget& host)
{
    QWidget* window = host.window();
    if (window->property(readyProperty).toBool())
        return;
    window->setProperty(readyProperty, true);
    // A texture-backed child is what makes Qt compose the window from textures; never shown, it
    // makes no context of its own.
    auto* marker = new QOpenGLWidget;
    marker->hide();
    const bool hadKeyboard = window->testAttribute(Qt::WA_WState_Created) && window->isActiveWindow();
    if (hadKeyboard)
        new KeyboardReturn(*window);
    marker->setParent(&host);
    if (hadKeyboard)
        window->activateWindow();
}

bool isReturningKeyboard(const QWidget& window)
{
    return window.property(returningProperty).toBool();
}

} // namespace velk
