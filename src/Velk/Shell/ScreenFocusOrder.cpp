#include "ScreenFocusOrder.h"

#include <QWidget>

#include <algorithm>

namespace velk::screenFocusOrder {

namespace {

bool takesTab(const QWidget& widget)
{
    return (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget.isEnabled() && !widget.focusProxy();
}

// Top to bottom in rows, left to right within a row: a widget whose middle lies within the height
// of the row above it stands in that row, so controls of different heights centred on one line
// keep their left-to-right order.
QList<QWidget*> readingOrder(QList<QWidget*> widgets)
{
    std::ranges::stable_sort(widgets, [](const QWidget* a, const QWidget* b) {
        return a->geometry().center().y() < b->geometry().center().y();
    });
    QList<QWidget*> ordered;
    qsizetype rowStart = 0;
    int rowBottom = 0;
    for (qsizetype index = 0; index < widgets.size(); ++index) {
        const QRect place = widgets.at(index)->geometry();
        if (index > rowStart && place.center().y() > rowBottom) {
            std::stable_sort(ordered.begin() + rowStart, ordered.end(),
                             [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
            rowStart = index;
        }
        rowBottom = index == rowStart ? place.bottom() : std::max(rowBottom, place.bottom());
        ordered.append(widgets.at(index));
    }
    std::stable_sort(ordered.begin() + rowStart, ordered.end(),
                     [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    return ordered;
}

void collect(const QWidget& container, QList<QWidget*>& found)
{
    QList<QWidget*> children = container.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    children.removeIf([](const QWidget* child) { return child->isWindow() || !child->isVisible(); });
    for (QWidget* child : readingOrder(std::move(children))) {
        if (takesTab(*child))
            found.append(child);
        collect(*child, found);
    }
}

} // namespace

QList<QWidget*> chain(const QWidget& window)
{
    QList<QWidget*> found;
    collect(window, found);
    return found;
}

QWidget* step(const QWidget& window, const QWidget* from, bool next)
{
    const QList<QWidget*> order = chain(window);
    if (order.isEmpty())
        return nullptr;
    // A widget inside a focus proxy's owner counts where its owner stands.
    qsizetype at = -1;
    for (const QWidget* place = from; place && at < 0 && place != &window; place = place->parentWidget())
        at = order.indexOf(const_cast<QWidget*>(place));
    if (at < 0)
        return next ? order.front() : order.back();
    const qsizetype count = order.size();
    return order.at((at + (next ? 1 : count - 1)) % count);
}

} // namespace velk::screenFocusOrder
