#pragma once

#include "NamedColor.h"

#include <VelkYarrow/YarrowEventRecords.h>

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace velk {

// The texts and rules of the feature page, decided without widgets.
class PlanFeatureModel {
public:
    struct ActivityBadge {
        QString label;
        QString symbolName;
        NamedColor colour;

        friend bool operator==(const ActivityBadge&, const ActivityBadge&) = default;
    };

    // Events listed before "Show N more".
    static constexpr qsizetype collapsedEventCount = 5;

    // The symbol of one of the service's icon names (exact match); "circle.dotted" for none or another.
    static QString sfSymbolName(const std::optional<QString>& icon);
    // The type decides first; the source only when no type rule matched.
    static ActivityBadge activityBadge(const std::optional<QString>& type, const std::optional<QString>& source);
    // The badge in lower case, then "@actor", the branch and "+adds −dels", each only when known.
    static QString activityTooltip(const yarrow::YarrowEventSummary& event, const QString& badgeLabel);
    static QString activityTitle(const yarrow::YarrowEventSummary& event);
    // What clicking an event opens: its address when the scheme is exactly "http" or "https".
    static std::optional<QUrl> eventURLToOpen(const yarrow::YarrowEventSummary& event);
    static qsizetype shownEventCount(qsizetype total, bool expanded);
    // "Show N more", "Show fewer", or none.
    static std::optional<QString> activityToggleText(qsizetype total, bool expanded);
    // "1 path", else "N paths across M repo(s)".
    static QString sourcesCountLine(const QMap<QString, QStringList>& patternsByRepo);
    // Each repository in name order with its patterns indented by two spaces, an empty line between
    // repositories, nothing after the last pattern.
    static QString sourcesClipboardText(const QMap<QString, QStringList>& patternsByRepo);
    // "2 hours ago", "in 3 days": the largest whole unit, from seconds to years.
    static QString relativeDateText(const QDateTime& date, const QDateTime& now);
};

} // namespace velk
