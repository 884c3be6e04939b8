#include "TypingWatch.h"

#include <Velk/Windows/TypingPause.h>

#include <QCoreApplication>
#include <QKeyEvent>

namespace velk {

TypingWatch::TypingWatch(TypingPause& pause, QObject* parent)
    : QObject(parent)
    , m_pause(pause)
{
    QCoreApplication::instance()->installEventFilter(this);
}

TypingWatch::~TypingWatch()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool TypingWatch::eventFilter(QObject* watched, QEvent* event)
{
    // A key press passes its window first, then the focused control and its ancestors. A key a
    // shortcut takes (a tab switch, a new terminal) never reaches the window as a press: it is a
    // command, not typing.
    if (event->type() == QEvent::KeyPress && watched->isWindowType())
        m_pause.noteKey(static_cast<QKeyEvent*>(event)->timestamp());
    return false;
}

} // namespace velk
