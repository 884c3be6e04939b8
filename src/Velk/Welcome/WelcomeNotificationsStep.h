#pragma once

#include <QPointer>
#include <QWidget>

class QStackedWidget;

namespace velk {

class WelcomeTabModel;
class WindowSessionModel;

// The second welcome page: why Velk notifies, and whether a notification server will show what it
// sends. The status is read each time the page comes into view and stored in the welcome model.
class WelcomeNotificationsStep : public QWidget {
    Q_OBJECT

public:
    WelcomeNotificationsStep(WindowSessionModel& window, WelcomeTabModel& model, QWidget* parent = nullptr);

    // Reads the status from the notification service into the model.
    void refreshNotificationStatus();

private:
    void enableNotifications();
    void showBlock();

    QPointer<WelcomeTabModel> m_model;
    QStackedWidget* m_blocks;
};

} // namespace velk
