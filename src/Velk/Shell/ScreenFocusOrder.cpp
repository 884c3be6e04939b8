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
template <typename Place>
QList<QWidget*> readingOrder(QList<QWidget*> widgets, const Place& place)
{
    std::ranges::stable_sort(widgets, [&place](const QWidget* a, const QWidget* b) {
        return place(a).center().y() < place(b).center().y();
    });
    const auto byLeft = [&place](const QWidget* a, const QWidget* b) { return place(a).x() < place(b).x(); };
    QList<QWidget*> ordered;
    qsizetype rowStart = 0;
    int rowBottom = 0;
    for (qsizetype index = 0; index < widgets.size(); ++index) {
        const QRect at = place(widgets.at(index));
        if (index > rowStart && at.center().y() > rowBottom) {
            std::stable_sort(ordered.begin() + rowStart, ordered.end(), byLeft);
            rowStart = index;
        }
        rowBottom = index == rowStart ? at.bottom() : std::max(rowBottom, at.bottom());
        ordered.append(widgets.at(index));
    }
    std::stable_sort(ordered.begin() + rowStart, ordered.end(), byLeft);
    return ordered;
}

void collect(const QWidget& container, QList<QWidget*>& found)
{
    QList<QWidget*> children = container.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    children.removeIf([](const QWidget* child) { return child->isWindow() || !child->isVisible(); });
    for (QWidget* child : readingOrder(std::move(children), [](const QWidget* widget) { return widget->geometry(); })) {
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

QList<QWidget*> inReadingOrder(QList<QWidget*> widgets, const QWidget& frame)
{
    return readingOrder(std::move(widgets), [&frame](const QWidget* widget) {
        return QRect(widget->mapTo(&frame, QPoint()), widget->size());
    });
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
    const qsizetype count = order.size();
    if (at < 0 && from) {
        // The keyboard rests on a screen that is no stop itself: Tab goes to its first stop, Shift+Tab
        // to the one before that.
        const auto inside = std::ranges::find_if(order, [from](const QWidget* widget) { return from->isAncestorOf(widget); });
        if (inside != order.end()) {
            const qsizetype first = inside - order.begin();
            return order.at(next ? first : (first + count - 1) % count);
        }
    }
    if (at < 0)
        return next ? order.front() : order.back();
    return order.at((at + (next ? 1 : count - 1)) % count);
}

} // namespace velk::screenFocusOrder
