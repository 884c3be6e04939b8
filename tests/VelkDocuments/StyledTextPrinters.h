#pragma once

#include <VelkDocuments/StyledText.h>

#include <QString>
#include <QUrl>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QUrl& url, std::ostream* out)
{
    *out << url.toString().toStdString();
}

namespace velk::documents {

inline std::ostream& operator<<(std::ostream& out, ColorRole role)
{
    return out << "ColorRole(" << int(role) << ")";
}

// The role of the character at `offset` (UTF-16), or nothing when no run covers it or it has none.
inline std::optional<ColorRole> colorAt(const StyledText& text, qsizetype offset)
{
    for (const StyledRun& run : text) {
        if (offset < run.text.size())
            return run.color;
        offset -= run.text.size();
    }
    return std::nullopt;
}

// The run that holds the first occurrence of `needle`.
inline std::optional<StyledRun> runContaining(const StyledText& text, const QString& needle)
{
    for (const StyledRun& run : text) {
        if (run.text.contains(needle))
            return run;
    }
    return std::nullopt;
}

} // namespace velk::documents
