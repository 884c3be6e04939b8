#pragma once

#include <QWidget>

namespace velk {

class WindowSessionModel;

// A miniature window drawn in code: three tab bars in a strip across the top or in a sidebar, the
// first in the window's theme colour, and the line that bounds the strip or the sidebar.
class WelcomeLayoutPreview : public QWidget {
    Q_OBJECT

public:
    WelcomeLayoutPreview(WindowSessionModel& window, bool vertical, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WindowSessionModel& m_window;
    bool m_vertical;
};

} // namespace velk
