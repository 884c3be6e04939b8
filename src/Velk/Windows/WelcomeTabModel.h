#pragma once

#include "WelcomeStep.h"

#include <Velk/Attention/NotificationManager.h>
#include <Velk/Sessions/AgentCatalog.h>

#include <QList>
#include <QObject>
#include <QUuid>

#include <optional>

namespace velk {

// The state of a window's welcome tab: the page the user is on, what the agents page's scan found
// and the notification status the notifications page read. Making it starts nothing and reads no
// setting; the pages start their work when they are shown. The window model holds it while the tab
// exists, so a tab closed and opened again starts at the first page. Signals fire only on a real
// change. GUI thread.
class WelcomeTabModel : public QObject {
    Q_OBJECT

public:
    explicit WelcomeTabModel(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    QUuid id() const { return m_id; }

    WelcomeStep step() const { return m_step; }
    void setStep(WelcomeStep step)
    {
        if (step == m_step)
            return;
        m_step = step;
        Q_EMIT stepChanged();
    }

    // None until a scan has finished; then the agents found, possibly none.
    const std::optional<QList<DetectedAgent>>& detectedAgents() const { return m_detectedAgents; }
    void setDetectedAgents(const QList<DetectedAgent>& agents)
    {
        if (m_detectedAgents == agents)
            return;
        m_detectedAgents = agents;
        Q_EMIT detectedAgentsChanged();
    }

    // None until the notifications page has asked.
    std::optional<NotificationAuthorization> notificationStatus() const { return m_notificationStatus; }
    void setNotificationStatus(NotificationAuthorization status)
    {
        if (m_notificationStatus == status)
            return;
        m_notificationStatus = status;
        Q_EMIT notificationStatusChanged();
    }

Q_SIGNALS:
    void stepChanged();
    void detectedAgentsChanged();
    void notificationStatusChanged();

private:
    QUuid m_id = QUuid::createUuid();
    WelcomeStep m_step = WelcomeStep::intro;
    std::optional<QList<DetectedAgent>> m_detectedAgents;
    std::optional<NotificationAuthorization> m_notificationStatus;
};

} // namespace velk
