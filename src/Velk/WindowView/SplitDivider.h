#pragma once

#include "PaneWidths.h"

#include <QWidget>

#include <functional>

namespace velk {

// The 6-point transparent strip between content and a side pane. Dragging it left widens the
// pane within the pane width bounds of the container (or main region) it sits in.
class SplitDivider : public QWidget {
    Q_OBJECT

public:
    // `width` reads the pane width being edited; `total` the width of the whole container.
    SplitDivider(std::function<double()> width, std::function<double()> total, QWidget* parent = nullptr);

Q_SIGNALS:
    void widthDragged(double width);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<double()> m_width;
    std::function<double()> m_total;
    PaneDividerDrag m_drag;
    double m_pressX = 0;
};

} // namespace velk
