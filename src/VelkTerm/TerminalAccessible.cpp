/*
 * Answers a screen reader's text queries about a terminal by treating the rows on display as one
 * string joined by line breaks. Nothing is cached: each query reads the emulator's rows again, so
 * an offset holds only until the screen changes or scrolls. Offsets count UTF-16 units, and
 * offsetOf() and positionOf() convert between them and cells for the caret, hit testing and
 * character rectangles. Calls that would select, scroll or move the caret do nothing.
 */
#include "TerminalAccessible.h"

#include "TerminalWidget.h"

#include <algorithm>
#include <cmath>

namespace velk::term {

namespace {

QAccessibleInterface* createTerminalAccessible(const QString&, QObject* object)
{
    // Qt offers the factory other kinds of objects too; null leaves those to other factories.
    if (auto* widget = qobject_cast<TerminalWidget*>(object))
        return new TerminalAccessible(widget);
    return nullptr;
}

} // namespace

TerminalAccessible::TerminalAccessible(TerminalWidget* widget)
    : QAccessibleWidget(widget, QAccessible::Terminal)
{
}

void TerminalAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&createTerminalAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

TerminalWidget* TerminalAccessible::terminal() const
{
    return static_cast<TerminalWidget*>(widget());
}

void* TerminalAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast must come before the conversion to void*: the text interface is the second base, so
    // its address differs from that of `this`.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString TerminalAccessible::text(QAccessible::Text type) const
{
    // The name the application gives the terminal, else the program's title.
    if (type == QAccessible::Name) {
        const QString given = widget()->accessibleName();
        return given.isEmpty() ? terminal()->emulator().title() : given;
    }
    return QAccessibleWidget::text(type);
}

QString TerminalAccessible::visibleText() const
{
    return terminal()->emulator().visibleRows().join(QLatin1Char('\n'));
}

// With rows "ab" and "cd", row 1 column 1 gives 3 for "ab" and its line break, plus 1 for "c":
// offset 4.
int TerminalAccessible::offsetOf(Position position) const
{
    const QStringList rows = terminal()->emulator().visibleRows();
    if (rows.isEmpty())
        return 0;
    position.row = std::clamp(position.row, 0, static_cast<int>(rows.size()) - 1);
    int offset = 0;
    for (int row = 0; row < position.row; ++row)
        offset += static_cast<int>(rows[row].size()) + 1;
    const Emulator& screen = terminal()->emulator();
    std::vector<Cell> cells;
    screen.lineCells(screen.lineAtVisibleRow(position.row), cells);
    QString text;
    for (int column = 0; column < position.column && column < static_cast<int>(cells.size()); ++column)
        cells[static_cast<size_t>(column)].appendTo(text);
    // The cells may go on past the row's text, so a column in the trailing blanks lands at the end
    // of the row, not in the next one.
    return offset + static_cast<int>(std::min(text.size(), rows[position.row].size()));
}

TerminalAccessible::Position TerminalAccessible::positionOf(int offset) const
{
    const Emulator& screen = terminal()->emulator();
    const QStringList rows = screen.visibleRows();
    int row = 0;
    // An offset equal to the row's length is its line break and stays on this row, hence `>` and
    // not `>=`.
    while (row + 1 < rows.size() && offset > rows[row].size()) {
        offset -= static_cast<int>(rows[row].size()) + 1;
        ++row;
    }
    std::vector<Cell> cells;
    screen.lineCells(screen.lineAtVisibleRow(row), cells);
    QString text;
    int column = 0;
    while (column < static_cast<int>(cells.size())) {
        const Cell& cell = cells[static_cast<size_t>(column)];
        cell.appendTo(text);
        // The first cell whose text reaches past the offset holds it, so all units of a multi-unit
        // character lead to the same cell.
        if (text.size() > offset)
            break;
        // Steps over the second half of a wide character; at least 1, or a cell of width 0 would
        // loop forever.
        column += std::max<int>(cell.width, 1);
    }
    return {row, std::min(column, screen.columns() - 1)};
}

// The terminal's text is the program's to change: a screen reader reads it, and selecting happens
// with the mouse.
void TerminalAccessible::selection(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

int TerminalAccessible::selectionCount() const
{
    return 0;
}

void TerminalAccessible::addSelection(int, int)
{
}

void TerminalAccessible::removeSelection(int)
{
}

void TerminalAccessible::setSelection(int, int, int)
{
}

int TerminalAccessible::cursorPosition() const
{
    const Emulator& screen = terminal()->emulator();
    // Scrolling back moves the cursor's row down the view: row 5 shows at row 8 when scrolled back
    // by 3. offsetOf() clamps a row below the view to the last one.
    return offsetOf({screen.cursorRow() + screen.displayOffset(), screen.cursorColumn()});
}

void TerminalAccessible::setCursorPosition(int)
{
}

QString TerminalAccessible::text(int startOffset, int endOffset) const
{
    const QString all = visibleText();
    startOffset = std::clamp(startOffset, 0, static_cast<int>(all.size()));
    // Clamping the end to the start makes a reversed range empty: with 10 characters, (8, 20)
    // gives 8 to 10 and (8, 3) gives nothing.
    endOffset = std::clamp(endOffset, startOffset, static_cast<int>(all.size()));
    return all.sliced(startOffset, endOffset - startOffset);
}

int TerminalAccessible::characterCount() const
{
    return static_cast<int>(visibleText().size());
}

QRect TerminalAccessible::characterRect(int offset) const
{
    const Position position = positionOf(offset);
    const TerminalPainter& painter = terminal()->painter();
    // The cell width can be fractional, so it is multiplied before truncating to keep rounding
    // errors from adding up: at 8.4 wide, column 10 starts at 84.
    const QRect local(static_cast<int>(position.column * painter.cellWidth()), position.row * painter.cellHeight(),
                      static_cast<int>(std::ceil(painter.cellWidth())), painter.cellHeight());
    return QRect(terminal()->mapToGlobal(local.topLeft()), local.size());
}

int TerminalAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint local = terminal()->mapFromGlobal(point);
    // Past this check both coordinates are non-negative, and offsetOf() limits points beyond the
    // last row or the row's text.
    if (!terminal()->rect().contains(local))
        return -1;
    const TerminalPainter& painter = terminal()->painter();
    return offsetOf({local.y() / painter.cellHeight(), static_cast<int>(local.x() / painter.cellWidth())});
}

void TerminalAccessible::scrollToSubstring(int, int)
{
}

QString TerminalAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    return {};
}

} // namespace velk::term
