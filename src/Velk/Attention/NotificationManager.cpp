#include "NotificationManager.h"

#include "Log.h"

namespace velk {

namespace {

class LoggingNotificationManager final : public NotificationManager {
public:
    void notifyAttention(TerminalSession&) override
    {
        qCInfo(lcAttention) << "notifyAttention: no notification service yet, skipped";
    }
};

LoggingNotificationManager loggingManager;
NotificationManager* installed = nullptr;

} // namespace

NotificationManager& NotificationManager::shared()
{
    return installed ? *installed : loggingManager;
}

void NotificationManager::setShared(NotificationManager* manager)
{
    installed = manager;
}

} // namespace velk
