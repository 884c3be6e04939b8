#pragma once

#include <QWidget>

namespace velk {

// Empty chrome the user can grab to move the window: a press hands the move to the window
// system, which works the same under X11 and Wayland.
class WindowDragArea : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace velk
