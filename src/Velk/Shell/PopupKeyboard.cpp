#include "PopupKeyboard.h"

#include <QWidget>

namespace velk {

namespace {

QWidget* firstControl(QWidget& popup)
{
    for (QWidget* widget = popup.nextInFocusChain(); widget && widget != &popup; widget = widget->nextInFocusChain())
        if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isEnabled()
            && widget->isVisibleTo(&popup) && widget->window() == &popup)
            return widget;
    return nullptr;
}

} // namespace

void showPopupFrom(QWidget& popup, const QWidget& opener)
{
    const bool fromKeyboard = opener.hasFocus();
    if (QWidget* last = popup.focusWidget(); last && !fromKeyboard)
        last->clearFocus();
    popup.show();
    // The window system gives the focus back to the window's own focus widget, the opener, when
    // the popup closes. A popup with no control yet (a list still loading) holds the keyboard
    // itself until it has one.
    if (fromKeyboard) {
        QWidget* first = firstControl(popup);
        (first ? first : &popup)->setFocus(Qt::TabFocusReason);
    }
}

void passKeyboardOn(QWidget& popup)
{
    if (!popup.isVisible() || !popup.hasFocus())
        return;
    if (QWidget* first = firstControl(popup))
        first->setFocus(Qt::TabFocusReason);
}

} // namespace velk
