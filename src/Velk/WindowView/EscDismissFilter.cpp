#include "EscDismissFilter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace velk {

EscDismissFilter::EscDismissFilter(QWidget& window, std::function<void()> dismiss, QObject* parent)
    : QObject(parent)
    , m_window(&window)
    , m_dismiss(std::move(dismiss))
{
    QCoreApplication::instance()->installEventFilter(this);
}

EscDismissFilter::~EscDismissFilter()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool EscDismissFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
        return false;
    // Asked of the meta-object: the keys also pass the web engine's own objects, which carry no type
    // information that a cast in this file could check.
    auto* widget = static_cast<QWidget*>(QWidget::staticMetaObject.cast(watched));
    if (!widget || !m_window || widget->window() != m_window)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Claimed here so that no shortcut takes it before the key press arrives.
        event->accept();
        return true;
    }
    // The dismissal may end this filter; nothing of it is touched afterwards.
    const std::function<void()> dismiss = m_dismiss;
    dismiss();
    return true;
}

} // namespace velk
