#pragma once

#include <Velk/Detection/AttentionSignal.h>

#include <QString>
#include <QStringList>

namespace velk {

// The answers a notification offers, by the kind of question. The identifiers are the action keys
// the notification server reports back. A ping offers none: it only opens the terminal.
enum class NotificationCategory { yesno, confirm, input, password, ping };

struct NotificationAction {
    static constexpr QLatin1StringView open{"default"};
    static constexpr QLatin1StringView yes{"velk.action.yes"};
    static constexpr QLatin1StringView no{"velk.action.no"};
    static constexpr QLatin1StringView confirm{"velk.action.confirm"};
    static constexpr QLatin1StringView cancel{"velk.action.cancel"};
    // The key servers with inline replies expect; the reply itself comes as NotificationReplied.
    static constexpr QLatin1StringView reply{"inline-reply"};
};

// One of a notification's answer buttons: its action key, what it says, and the text it types.
struct NotificationAnswer {
    QLatin1StringView action;
    QString label;
    QString text;
};

NotificationCategory categoryFor(AttentionKind kind);
NotificationCategory categoryFor(const AttentionSignal& signal);
// The answer buttons of a category ("Yes" types "y", "Cancel" types "n"); none for a reply field
// or a password.
QList<NotificationAnswer> notificationAnswers(NotificationCategory category);
// Pairs of action key and label, the click on the notification first. The reply field is offered
// only where the server can show one; elsewhere the click leads to the triage card's field.
QStringList notificationActions(NotificationCategory category, bool inlineReply);

} // namespace velk
