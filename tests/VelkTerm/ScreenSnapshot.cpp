/*
 * Reduces an emulator's live screen, cursor and scroll-back to plain values that can be compared,
 * and puts the differences into words. ScreenSnapshot::of copies the state out and passes each
 * cell through normalizedCell, so cells that look alike compare equal however they were produced.
 * differencesFrom then compares two such snapshots and, if they differ, appends both screens as
 * text. The snapshot holds copies, so feeding the emulator afterwards does not change it.
 */
#include "ScreenSnapshot.h"

#include <VelkTerm/Emulator.h>

namespace velk::term::testing {

namespace {

QString describeColor(const TerminalColor& color)
{
    switch (color.kind) {
    case TerminalColor::Kind::defaultColor: return QStringLiteral("default");
    case TerminalColor::Kind::indexed: return QStringLiteral("index %1").arg(color.index);
    case TerminalColor::Kind::rgb: return QStringLiteral("rgb %1,%2,%3").arg(color.red).arg(color.green).arg(color.blue);
    }
    return {};
}

// Only attributes that are set are named, with the underline value appended to its word: a bold
// 'a' with underline 2 and foreground index 1 gives "'a' w1 bold underline2 fg index 1 bg
// default".
QString describe(const SnapshotCell& cell)
{
    QString text = QStringLiteral("'%1' w%2").arg(QString::fromStdU32String(cell.text)).arg(cell.width);
    if (cell.bold)
        text += QStringLiteral(" bold");
    if (cell.italic)
        text += QStringLiteral(" italic");
    if (cell.blink)
        text += QStringLiteral(" blink");
    if (cell.reverse)
        text += QStringLiteral(" reverse");
    if (cell.strike)
        text += QStringLiteral(" strike");
    if (cell.underline)
        text += QStringLiteral(" underline%1").arg(cell.underline);
    return text + QStringLiteral(" fg %1 bg %2").arg(describeColor(cell.foreground), describeColor(cell.background));
}

QString hiddenMark(bool visible)
{
    return visible ? QString() : QStringLiteral(" hidden");
}

} // namespace

// Makes blanks comparable: a bold printed space on background index 4, neither reversed nor lined,
// ends up equal to an erased cell on that background.
SnapshotCell normalizedCell(SnapshotCell cell)
{
    // Tested before the empty-text case, which would turn this half into a blank of width 1 and
    // add a stray space in rowText. Colours and attributes stay, so they still count in
    // comparisons.
    if (cell.width == 0) {
        cell.text.clear(); // the second half of a wide character
        return cell;
    }
    if (cell.text.empty()) {
        // An erased cell shows its background only; what else the pen held cannot be seen.
        SnapshotCell erased;
        erased.text.assign(1, U' ');
        erased.background = cell.background;
        return erased;
    }
    if (cell.text == U" ") {
        // A printed space shows its background and its lines, and its foreground when reversed
        // or drawn in its lines.
        cell.bold = cell.italic = cell.blink = false;
        if (!cell.reverse && cell.underline == 0 && !cell.strike)
            cell.foreground = {};
    }
    return cell;
}

ScreenSnapshot ScreenSnapshot::of(const Emulator& emulator)
{
    ScreenSnapshot snapshot;
    snapshot.rows = emulator.rows();
    snapshot.columns = emulator.columns();
    snapshot.cursorRow = emulator.cursorRow();
    // A cursor column equal to the width is recorded as the last column: 80 on an 80-column screen
    // becomes 79.
    snapshot.cursorColumn = std::min(emulator.cursorColumn(), emulator.columns() - 1);
    snapshot.cursorVisible = emulator.isCursorVisible();
    std::vector<Cell> cells;
    for (int row = 0; row < emulator.rows(); ++row) {
        emulator.lineCells(emulator.firstScreenLine() + row, cells);
        for (const Cell& source : cells) {
            SnapshotCell cell;
            for (char32_t c : source.characters) {
                // A zero ends the cell's characters. If the first one is zero the text stays
                // empty, which normalizedCell takes as erased unless the width is 0.
                if (c == 0)
                    break;
                cell.text += c;
            }
            cell.width = source.width;
            cell.bold = source.style.bold;
            cell.italic = source.style.italic;
            cell.blink = source.style.blink;
            cell.reverse = source.style.reverse;
            cell.strike = source.style.strike;
            cell.underline = source.style.underline;
            cell.foreground = source.style.foreground;
            cell.background = source.style.background;
            // at() finds a cell by row * columns + column without a bounds check, so each row must
            // add exactly `columns` cells.
            snapshot.cells.push_back(normalizedCell(cell));
        }
    }
    for (LineNumber line = emulator.firstRetainedLine(); line < emulator.firstScreenLine(); line = line + 1)
        snapshot.scrollback.append(emulator.lineText(line));
    return snapshot;
}

QString ScreenSnapshot::rowText(int row) const
{
    QString text;
    for (int column = 0; column < columns; ++column) {
        const SnapshotCell& cell = at(row, column);
        // A wide character is added once, from its first cell, so positions in the string can fall
        // behind screen columns.
        if (cell.width != 0)
            text += QString::fromStdU32String(cell.text);
    }
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

QString ScreenSnapshot::text() const
{
    QString text;
    for (int row = 0; row < rows; ++row)
        text += QStringLiteral("%1|%2\n").arg(row, 2).arg(rowText(row));
    return text + QStringLiteral("cursor %1,%2%3\n").arg(cursorRow).arg(cursorColumn).arg(hiddenMark(cursorVisible));
}

QString ScreenSnapshot::differencesFrom(const ScreenSnapshot& other, bool withScrollback) const
{
    // Cells are matched by row and column, so screens of different sizes cannot be walked
    // together.
    if (rows != other.rows || columns != other.columns)
        return QStringLiteral("size %1x%2 against %3x%4").arg(rows).arg(columns).arg(other.rows).arg(other.columns);
    QString differences;
    int shown = 0;
    // Six differing cells end both loops; the cursor and scroll-back are still compared after
    // that.
    for (int row = 0; row < rows && shown < 6; ++row) {
        for (int column = 0; column < columns && shown < 6; ++column) {
            if (at(row, column) == other.at(row, column))
                continue;
            differences += QStringLiteral("cell %1,%2: %3 against %4\n")
                               .arg(row)
                               .arg(column)
                               .arg(describe(at(row, column)), describe(other.at(row, column)));
            ++shown;
        }
    }
    if (cursorRow != other.cursorRow || cursorColumn != other.cursorColumn || cursorVisible != other.cursorVisible)
        differences += QStringLiteral("cursor %1,%2%3 against %4,%5%6\n")
                           .arg(cursorRow)
                           .arg(cursorColumn)
                           .arg(hiddenMark(cursorVisible))
                           .arg(other.cursorRow)
                           .arg(other.cursorColumn)
                           .arg(hiddenMark(other.cursorVisible));
    if (withScrollback && scrollback != other.scrollback) {
        differences += QStringLiteral("scroll-back of %1 lines against %2\n").arg(scrollback.size()).arg(other.scrollback.size());
        // If one scroll-back is merely the start of the other, no line differs here and only the
        // two line counts are reported.
        for (qsizetype i = 0; i < std::min(scrollback.size(), other.scrollback.size()); ++i) {
            if (scrollback[i] != other.scrollback[i]) {
                differences += QStringLiteral("scroll-back line %1: '%2' against '%3'\n").arg(i).arg(scrollback[i], other.scrollback[i]);
                break;
            }
        }
    }
    // Both texts go into one arg() call, so a "%2" shown on this screen is not taken for a
    // placeholder.
    if (!differences.isEmpty())
        differences += QStringLiteral("this screen:\n%1the other:\n%2").arg(text(), other.text());
    return differences;
}

} // namespace velk::term::testing
