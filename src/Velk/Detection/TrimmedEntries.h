#pragma once

#include <QStringList>

namespace velk {

// A model's list (replies, menu options) as Velk shows it: each entry trimmed, blank ones dropped.
inline QStringList trimmedEntries(const QStringList& entries)
{
    QStringList kept;
    for (const QString& entry : entries) {
        if (QString text = entry.trimmed(); !text.isEmpty())
            kept.append(std::move(text));
    }
    return kept;
}

} // namespace velk
