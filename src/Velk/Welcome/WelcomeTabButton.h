#pragma once

#include <Velk/Tabs/PlainTabButton.h>

namespace velk {

// The welcome tab in the horizontal strip: a capsule with a waving hand and "Welcome", washed with
// the window's theme colour (more while hovered, most while shown), a glass capsule while shown,
// and a close button while hovered or shown. Like every tab it takes drops; it is never dragged.
class WelcomeTabButton : public PlainTabButton {
    Q_OBJECT

public:
    WelcomeTabButton(WindowSessionModel& window, const TabEntry& tab, std::optional<QUuid>& draggedSessionID,
                     QWidget* parent = nullptr);

    // The welcome tab is the window's shown tab.
    bool isActive() const;
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showCloseButton();

    WindowSessionModel& m_window;
    class WelcomeTabCloseButton* m_close;
};

} // namespace velk
