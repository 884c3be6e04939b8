/*
 * Turns activation keys into select(), whatever modifiers are held, and tells the caller whether
 * the key was used.
 */
#include "SelectableTab.h"

#include <QKeyEvent>

namespace velk {

bool SelectableTab::selectOnActivationKey(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        select();
        return true;
    default:
        return false;
    }
}

} // namespace velk
