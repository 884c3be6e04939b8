/*
 * Decides what the notifications page shows and which command opens the desktop's notification
 * settings. Both functions depend only on their arguments; the caller supplies the service state
 * and the desktop variable.
 */
#include "WelcomeNotificationsState.h"

using namespace Qt::StringLiterals;

namespace velk {

WelcomeNotificationsBlock welcomeNotificationsBlock(bool hasService, std::optional<NotificationAuthorization> status)
{
    if (!hasService)
        return WelcomeNotificationsBlock::off;
    // No status read yet is treated as not asked yet, so the page offers the button that asks.
    if (!status)
        return WelcomeNotificationsBlock::askable;
    switch (*status) {
    case NotificationAuthorization::authorized:
        return WelcomeNotificationsBlock::on;
    case NotificationAuthorization::denied:
        return WelcomeNotificationsBlock::off;
    }
    return WelcomeNotificationsBlock::askable;
}

std::optional<QStringList> desktopNotificationSettingsCommand(const QString& currentDesktop)
{
    // The variable lists desktop names separated by colons, most specific first.
    for (const QString& desktop : currentDesktop.split(u':', Qt::SkipEmptyParts)) {
        // Names are compared in lower case and the first known one wins: "ubuntu:GNOME" passes
        // over "ubuntu" and then matches "gnome". An empty variable yields no names and so no
        // command.
        const QString name = desktop.trimmed().toLower();
        if (name == u"gnome"_s || name == u"unity"_s)
            return QStringList{u"gnome-control-center"_s, u"notifications"_s};
        if (name == u"kde"_s)
            return QStringList{u"systemsettings"_s, u"kcm_notifications"_s};
    }
    return std::nullopt;
}

} // namespace velk
