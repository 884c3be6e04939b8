#pragma once

#include "NotificationsBellPresenter.h"

#include "NotificationsPopover.h"

#include <QAbstractButton>
#include <QPointer>

namespace velk {

// The notifications pill of the window's top bar: a bell, with a dot while anything is unread, on
// glass that takes the accent's tint while the drawer is open. A click opens the drawer under it, or
// closes it.
class NotificationsBellButton : public QAbstractButton {
    Q_OBJECT
public:
    NotificationsBellButton(NotificationsStore& store, YarrowPreference& preference, QWidget* parent = nullptr);
    ~NotificationsBellButton() override;

    const NotificationsBellPresenter& presenter() const { return m_presenter; }
    NotificationsPopover* popover() const { return m_popover; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    void refresh();
    void followDrawer(bool open);

    NotificationsBellPresenter m_presenter;
    QPointer<NotificationsPopover> m_popover;
};

} // namespace velk
