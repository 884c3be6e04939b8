#pragma once

#include <VelkYarrow/YarrowNotificationRecords.h>

#include <QAbstractButton>

#include <functional>

class QLabel;

namespace velk {

// One notification of the drawer: its trigger's icon, title (semibold while unread), body and age, and
// a dot while unread, which a screen reader hears as "Unread". Clicking an unread row calls `onRead`; a
// read row does nothing.
class NotificationRow : public QAbstractButton {
    Q_OBJECT
public:
    NotificationRow(yarrow::YarrowNotification notification, const QDateTime& now, std::function<void()> onRead,
                    QWidget* parent = nullptr);

    const yarrow::YarrowNotification& notification() const { return m_notification; }
    QLabel* titleLabel() const { return m_title; }
    bool showsDot() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    yarrow::YarrowNotification m_notification;
    std::function<void()> m_onRead;
    QLabel* m_title = nullptr;
    QWidget* m_dot = nullptr;
};

} // namespace velk
