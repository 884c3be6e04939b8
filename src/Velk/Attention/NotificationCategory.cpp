#include "NotificationCategory.h"

using namespace Qt::StringLiterals;

namespace velk {

NotificationCategory categoryFor(AttentionKind kind)
{
    switch (kind) {
    case AttentionKind::yesNo:
        return NotificationCategory::yesno;
    case AttentionKind::password:
        return NotificationCategory::password;
    case AttentionKind::confirmation:
        return NotificationCategory::confirm;
    case AttentionKind::interactiveMenu:
    case AttentionKind::generalInput:
    case AttentionKind::processError:
        break;
    }
    return NotificationCategory::input;
}

QStringList notificationActions(NotificationCategory category, bool inlineReply)
{
    QStringList actions{NotificationAction::open, QString()};
    switch (category) {
    case NotificationCategory::yesno:
        actions << NotificationAction::yes << u"Yes"_s << NotificationAction::no << u"No"_s;
        break;
    case NotificationCategory::confirm:
        actions << NotificationAction::confirm << u"Confirm"_s << NotificationAction::cancel << u"Cancel"_s;
        break;
    case NotificationCategory::input:
        if (inlineReply)
            actions << NotificationAction::reply << u"Reply"_s;
        break;
    case NotificationCategory::password:
        break;
    }
    return actions;
}

} // namespace velk
