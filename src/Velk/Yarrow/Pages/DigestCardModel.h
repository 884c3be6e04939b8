#pragma once

#include "NamedColor.h"

#include <VelkYarrow/YarrowDigestRecords.h>

#include <QString>
#include <QStringList>

#include <optional>

namespace velk {

// The texts of the digest card, decided without widgets.
class DigestCardModel {
public:
    struct StatusLabel {
        QString text;
        NamedColor colour;

        friend bool operator==(const StatusLabel&, const StatusLabel&) = default;
    };

    // Shown in place of the headline when the narrative's format is not one Velk reads.
    static QString unknownFormatNotice();

    // The event count, the contributor count and, when there is one (also an empty one), the focus
    // repository; "1 event" but "0 events".
    static QStringList statsLine(const yarrow::YarrowDigest& digest);
    // The pieces joined with " · ".
    static QString statsText(const yarrow::YarrowDigest& digest);
    // "healthy", "at risk" and "blocked", exactly those statuses; none for any other.
    static std::optional<StatusLabel> highlightStatusLabel(const std::optional<QString>& status);
    static QString highlightToolTip(const yarrow::YarrowFeatureHighlight& highlight);
    // The first letters of the name up to its first space and of everything after it, upper-cased;
    // "·" when there is nothing to take.
    static QString contributorInitials(const QString& name);
};

} // namespace velk
