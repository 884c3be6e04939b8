#include "LayoutFocus.h"

#include <QLayout>
#include <QWidget>

#include <algorithm>

namespace velk::layoutFocus {

int focusedIndex(const QLayout& layout)
{
    for (int index = 0; index < layout.count(); ++index)
        if (const QWidget* widget = layout.itemAt(index)->widget(); widget && widget->hasFocus())
            return index;
    return -1;
}

void restore(const QLayout& layout, int index)
{
    for (int at = std::min(index, layout.count() - 1); at >= 0; --at) {
        QWidget* widget = layout.itemAt(at)->widget();
        // A widget just added to a shown layout shows on the next turn of the event loop, and a
        // hidden one takes no keyboard: it is shown now, unless it was hidden on purpose.
        if (!widget || (widget->focusPolicy() & Qt::TabFocus) != Qt::TabFocus
            || (widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            continue;
        widget->show();
        widget->setFocus(Qt::OtherFocusReason);
        return;
    }
}

} // namespace velk::layoutFocus
