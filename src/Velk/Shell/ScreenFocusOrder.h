#pragma once

#include <QList>

class QWidget;

namespace velk {

// The order Tab moves the keyboard in within a window: the order things stand on screen, not the
// order they were made in. Each container is gone through whole before the next; the children of
// a container are taken top to bottom, and left to right where they stand level, so a sidebar comes
// before the column beside it and a top bar before what lies under it, wherever a tab dragged in
// from another window was made. GUI thread.
namespace screenFocusOrder {

// The widgets of `window` that Tab stops at, in order.
QList<QWidget*> chain(const QWidget& window);

// `widgets` of `frame`, wherever each stands in it, in the order they read on screen: top to bottom
// in rows, left to right within a row, as the chain takes the children of one container.
QList<QWidget*> inReadingOrder(QList<QWidget*> widgets, const QWidget& frame);

// The one Tab (or Shift+Tab, `next` false) moves to from `from`, round the chain; null when none. From
// a container that holds the keyboard without being a stop, Tab goes to its first stop.
QWidget* step(const QWidget& window, const QWidget* from, bool next);

} // namespace screenFocusOrder

} // namespace velk
