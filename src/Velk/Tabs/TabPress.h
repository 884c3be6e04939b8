#pragma once

#include <QPoint>

#include <optional>

class QMouseEvent;

namespace velk {

// A left press on a tab's capsule, a sidebar row or the window's empty chrome, followed until it ends
// as a click or becomes a drag.
class TabPress {
public:
    // Takes the press, so it goes no further up: a tab's press never reaches the window's drag area.
    void press(QMouseEvent& event);
    // True once the held left button has moved the drag distance; the press is over then.
    bool startsDrag(const QMouseEvent& event);
    // Ends the press: whether it was the left button's, to be a click where the caller's shape allows.
    bool release(const QMouseEvent& event);

private:
    std::optional<QPoint> m_pressedAt;
};

} // namespace velk
