#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

namespace velk {

// The live screen of a terminal as the monitor reads it: its non-blank rows, trimmed of horizontal
// blanks, each with its line number in the terminal's history (counted from the first line it ever
// showed, so a line keeps its number while it scrolls), and where the cursor is. What the user has
// scrolled the view back to plays no part: the program waits at the bottom.
struct ScreenSnapshot {
    struct Line {
        qint64 number = 0;
        QString text;
        friend bool operator==(const Line&, const Line&) = default;
    };

    QList<Line> lines;
    // The cursor's line while the cursor is shown.
    std::optional<qint64> cursorLine;
    // A full-screen program's own screen, which numbers its rows as the normal screen does.
    bool alternate = false;
    // The grid's size: a change of it reflows the lines and renumbers them.
    int rows = 0;
    int columns = 0;
    // How many times the program had wiped the whole screen: the same lines after a wipe were
    // written anew.
    quint64 erasures = 0;

    QStringList texts() const
    {
        QStringList result;
        result.reserve(lines.size());
        for (const Line& line : lines)
            result.append(line.text);
        return result;
    }
    friend bool operator==(const ScreenSnapshot&, const ScreenSnapshot&) = default;
};

} // namespace velk

Q_DECLARE_METATYPE(velk::ScreenSnapshot)
