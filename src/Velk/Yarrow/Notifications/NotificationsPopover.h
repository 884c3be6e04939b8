#pragma once

#include <QFrame>

namespace velk {

class NotificationsDrawer;
class NotificationsStore;

// The window that holds the drawer under the bell. It closes on a click outside it, and that click
// does not reach what lies under it, so a click on the bell while it is open only closes it.
class NotificationsPopover : public QFrame {
    Q_OBJECT
public:
    explicit NotificationsPopover(NotificationsStore& store, QWidget* parent = nullptr);

    NotificationsDrawer* drawer() const { return m_drawer; }
    // Opens below `anchor`, its left edge under the anchor's, kept on the anchor's screen.
    void showBelow(QWidget& anchor);

Q_SIGNALS:
    void dismissed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    NotificationsDrawer* m_drawer = nullptr;
};

} // namespace velk
