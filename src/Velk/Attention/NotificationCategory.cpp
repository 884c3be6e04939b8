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

QList<NotificationAnswer> notificationAnswers(NotificationCategory category)
{
    switch (category) {
    case NotificationCategory::yesno:
        return {{NotificationAction::yes, u"Yes"_s, u"y"_s}, {NotificationAction::no, u"No"_s, u"n"_s}};
    case NotificationCategory::confirm:
        return {{NotificationAction::confirm, u"Confirm"_s, u"y"_s}, {NotificationAction::cancel, u"Cancel"_s, u"n"_s}};
    case NotificationCategory::input:
    case NotificationCategory::password:
        break;
    }
    return {};
}

QStringList notificationActions(NotificationCategory category, bool inlineReply)
{
    QStringList actions{NotificationAction::open, QString()};
    for (const NotificationAnswer& answer : notificationAnswers(category))
        actions << answer.action << answer.label;
    if (category == NotificationCategory::input && inlineReply)
        actions << NotificationAction::reply << u"Reply"_s;
    return actions;
}

} // namespace velk
