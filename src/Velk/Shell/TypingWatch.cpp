#include "TypingWatch.h"

#include <Velk/Windows/TypingPause.h>

#include <QCoreApplication>
#include <QKeyEvent>

#include <xcb/xproto.h>

namespace velk {

TypingWatch::TypingWatch(TypingPause& pause, QObject* parent)
    : QObject(parent)
    , m_pause(pause)
{
    QCoreApplication::instance()->installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TypingWatch::~TypingWatch()
{
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeNativeEventFilter(this);
        application->removeEventFilter(this);
    }
}

bool TypingWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) == XCB_KEY_PRESS)
        m_pause.noteKey(static_cast<const xcb_key_press_event_t*>(message)->time);
    return false;
}

bool TypingWatch::eventFilter(QObject* watched, QEvent* event)
{
    // A key press passes its window first, then the focused control and its ancestors. A key a
    // shortcut takes (a tab switch, a new terminal) never reaches the window as a press: it is a
    // command, not typing. A key without a stamp came from X11, seen already.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType())
        return false;
    if (const quint64 typedAt = static_cast<QKeyEvent*>(event)->timestamp())
        m_pause.noteKey(typedAt);
    return false;
}

} // namespace velk
