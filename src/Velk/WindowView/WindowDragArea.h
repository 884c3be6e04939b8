#pragma once

#include <Velk/Tabs/TabPress.h>

#include <QWidget>

namespace velk {

// Empty chrome the user can grab to move the window: once the held button has moved the drag
// distance, the move is handed to the window system, which works the same under X11 and Wayland.
// Starting it at the press instead would let a window manager take a plain click, whose release
// it never sees, for a move that follows the pointer until the next click.
class WindowDragArea : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TabPress m_press;
};

} // namespace velk
