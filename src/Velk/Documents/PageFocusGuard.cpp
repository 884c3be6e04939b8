/*
 * Watches focus in two steps: an application-wide event filter notes the reason of each focus-in,
 * then the focusChanged handler uses it to decide whether to hand the keyboard back.
 */
#include "PageFocusGuard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QWidget>

namespace velk {

namespace {

bool isWithin(const QWidget* widget, const QWidget* view)
{
    return widget && (widget == view || view->isAncestorOf(widget));
}

} // namespace

PageFocusGuard::PageFocusGuard(std::function<QWidget*()> view, QObject* parent)
    : QObject(parent)
    , m_view(std::move(view))
{
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &PageFocusGuard::keepKeyboard);
}

PageFocusGuard::~PageFocusGuard()
{
    qApp->removeEventFilter(this);
}

bool PageFocusGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        m_lastReason = static_cast<QFocusEvent*>(event)->reason();
    return QObject::eventFilter(watched, event);
}

void PageFocusGuard::keepKeyboard(QWidget* old, QWidget* now)
{
    const QWidget* view = m_view();
    // Only a move from a widget outside the view into it counts; with no previous widget there is
    // nothing to return to.
    if (!view || !isWithin(now, view) || !old || isWithin(old, view))
        return;
    // The user's ways in (a click, Tab, a shortcut, the window coming back) give their own reason.
    if (m_lastReason != Qt::OtherFocusReason)
        return;
    // This triggers the handler again, which returns early because the keyboard is now outside the
    // view.
    old->setFocus(Qt::OtherFocusReason);
}

} // namespace velk
