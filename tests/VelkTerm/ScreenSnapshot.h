#pragma once

#include <VelkTerm/Cell.h>

#include <QString>
#include <QStringList>

#include <vector>

namespace velk::term {
class Emulator;
}

namespace velk::term::testing {

// What one cell shows, in terms two emulators can be compared in: its characters (a blank is one
// space), width and the attributes both emulators keep. A blank cell shows only its background.
struct SnapshotCell {
    std::u32string text;
    int width = 1;
    bool bold = false;
    bool italic = false;
    bool blink = false;
    bool reverse = false;
    bool strike = false;
    int underline = 0;
    TerminalColor foreground;
    TerminalColor background;

    friend bool operator==(const SnapshotCell&, const SnapshotCell&) = default;
};

// A screen's cells, cursor and scroll-back text at one moment.
struct ScreenSnapshot {
    int rows = 0;
    int columns = 0;
    std::vector<SnapshotCell> cells; // row by row
    int cursorRow = 0;
    int cursorColumn = 0;
    bool cursorVisible = true;
    QStringList scrollback; // oldest first, trailing blanks trimmed

    static ScreenSnapshot of(const Emulator& emulator);

    const SnapshotCell& at(int row, int column) const { return cells[static_cast<size_t>(row * columns + column)]; }
    QString rowText(int row) const;
    // Every row's text, for a failure message.
    QString text() const;
    // Empty when equal; otherwise the first few differences, described.
    QString differencesFrom(const ScreenSnapshot& other, bool withScrollback = true) const;
};

SnapshotCell normalizedCell(SnapshotCell cell);

} // namespace velk::term::testing
