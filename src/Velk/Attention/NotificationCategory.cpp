/*
 * Maps an attention signal to a notification category, and the category to the buttons the
 * notification carries. A signal goes through categoryFor first; notificationActions then builds
 * on notificationAnswers, so a new answer button is added there and reaches the action list by
 * itself.
 */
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
    // Menus, general input and process errors share the reply field, since their answers are free
    // text.
    return NotificationCategory::input;
}

NotificationCategory categoryFor(const AttentionSignal& signal)
{
    // The ping test comes first because a ping also has a kind, which would otherwise give it
    // answer buttons.
    return signal.isPing() ? NotificationCategory::ping : categoryFor(signal.kind);
}

QList<NotificationAnswer> notificationAnswers(NotificationCategory category)
{
    switch (category) {
    case NotificationCategory::yesno:
        // NotificationManager works out "y" or "n" from the action key in answerWord, so a changed
        // text here needs the same change there.
        return {{NotificationAction::yes, u"Yes"_s, u"y"_s}, {NotificationAction::no, u"No"_s, u"n"_s}};
    case NotificationCategory::confirm:
        return {{NotificationAction::confirm, u"Confirm"_s, u"y"_s}, {NotificationAction::cancel, u"Cancel"_s, u"n"_s}};
    case NotificationCategory::input:
    case NotificationCategory::password:
    case NotificationCategory::ping:
        break;
    }
    return {};
}

QStringList notificationActions(NotificationCategory category, bool inlineReply)
{
    // Servers that list every action show the click's label as a button of its own.
    QStringList actions{NotificationAction::open, u"Open"_s};
    for (const NotificationAnswer& answer : notificationAnswers(category))
        actions << answer.action << answer.label;
    if (category == NotificationCategory::input && inlineReply)
        actions << NotificationAction::reply << u"Reply"_s;
    return actions;
}

} // namespace velk
