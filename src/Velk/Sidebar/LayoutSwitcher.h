#pragma once

#include <QWidget>

class QAbstractButton;

namespace velk {

class WindowSessionModel;

// Two small buttons on a glass capsule that put the window's tabs across the top or down the
// sidebar; the choice is also stored as the layout of windows opened later.
class LayoutSwitcher : public QWidget {
    Q_OBJECT

public:
    explicit LayoutSwitcher(WindowSessionModel& window, QWidget* parent = nullptr);

    QAbstractButton& horizontalButton() const { return *m_horizontal; }
    QAbstractButton& verticalButton() const { return *m_vertical; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void choose(bool vertical);

    WindowSessionModel& m_window;
    QAbstractButton* m_horizontal = nullptr;
    QAbstractButton* m_vertical = nullptr;
};

} // namespace velk
