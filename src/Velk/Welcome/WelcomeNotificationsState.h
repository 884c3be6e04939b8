#pragma once

#include <Velk/Attention/NotificationManager.h>

#include <QString>
#include <QStringList>

#include <optional>

namespace velk {

// What the notifications page shows below its header.
enum class WelcomeNotificationsBlock {
    on, // a check mark and "Notifications are on"
    off, // turned off: a sentence and, where the desktop has one, a button to its settings
    askable, // not asked yet: the button that asks
};

// `hasService`: a notification server is there to ask; `status`: what was last read, none before.
// Without a server notifications are denied, whatever was read before: nothing could show them.
WelcomeNotificationsBlock welcomeNotificationsBlock(bool hasService, std::optional<NotificationAuthorization> status);

// The program and arguments that open the desktop's notification settings, chosen by
// XDG_CURRENT_DESKTOP; none where no such command is known.
std::optional<QStringList> desktopNotificationSettingsCommand(const QString& currentDesktop);

} // namespace velk
