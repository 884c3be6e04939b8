#pragma once

#include <QtGlobal>

#include <compare>

namespace velk::term {

// A line's number since the terminal started. Scrolling moves lines from the screen into the
// scroll-back without renumbering them, so a selection or a search hit stays on its text.
// A visible row (0 = top of the view) is a different thing: Emulator converts between the two.
struct LineNumber {
    qint64 value = 0;

    LineNumber operator+(qint64 rows) const { return {value + rows}; }
    qint64 operator-(LineNumber other) const { return value - other.value; }
    friend auto operator<=>(const LineNumber&, const LineNumber&) = default;
};

// A cell's place in the whole history: its line and its column.
struct TextPosition {
    LineNumber line;
    int column = 0;

    friend auto operator<=>(const TextPosition&, const TextPosition&) = default;
};

} // namespace velk::term
