#pragma once

#include "PaneWidths.h"

#include <QWidget>

namespace velk {

// The invisible 8-point strip over the sidebar's trailing edge that drags its width, stored for
// every window under "sidebarWidth" as it changes. A drag keeps the width within 160 to 420.
class SidebarResizer : public QWidget {
    Q_OBJECT

public:
    static constexpr int stripWidth = 8;
    static constexpr QLatin1StringView widthKey{"sidebarWidth"};

    explicit SidebarResizer(QWidget* parent = nullptr);

    static double storedWidth();

Q_SIGNALS:
    void widthChanged(double width);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void drag(double translation);

    SidebarResizeDrag m_drag;
    double m_pressX = 0;
    bool m_pressed = false;
};

} // namespace velk
