#include "ContextMenuKey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

namespace velk {

ContextMenuKey::ContextMenuKey(QObject* parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

ContextMenuKey::~ContextMenuKey()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool ContextMenuKey::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier || key->isAutoRepeat())
        return false;
    // The key reaches the focused widget first; its ancestors would see it again if it went on.
    QWidget* focused = QApplication::focusWidget();
    if (watched != focused || QApplication::activePopupWidget())
        return false;
    // A widget that claims the key over every shortcut (the terminal, for its program) keeps it.
    QKeyEvent claim(QEvent::ShortcutOverride, key->key(), key->modifiers(), key->nativeScanCode(),
                    key->nativeVirtualKey(), key->nativeModifiers(), key->text());
    claim.ignore();
    if (QApplication::sendEvent(focused, &claim) && claim.isAccepted())
        return false;
    // Where the Menu key puts the menu: the widget's text cursor, or its middle.
    const QPoint at = focused->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, at, focused->mapToGlobal(at), key->modifiers());
    QApplication::sendEvent(focused, &request);
    return true;
}

} // namespace velk
