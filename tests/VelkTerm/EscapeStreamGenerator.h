#pragma once

#include <QByteArray>
#include <QRandomGenerator>

#include <vector>

namespace velk::term::testing {

// One step of a generated session: bytes from the program, or a new window size.
struct StreamStep {
    QByteArray bytes;
    int rows = 0; // with columns, a resize when non-zero
    int columns = 0;
};

// Seeded random program output: printable text (ASCII, accented, wide, combining), controls and the
// escape sequences full-screen programs use, with parameters that are often out of range. It keeps
// to what both emulators of the differential tests do as xterm does, so every difference is a fault.
class EscapeStreamGenerator {
public:
    // The screen's size, for scroll regions and repeats that are valid on it.
    EscapeStreamGenerator(quint32 seed, int rows, int columns)
        : m_random(seed)
        , m_rows(rows)
        , m_columns(columns)
    {
    }

    // `steps` steps; a resize among them now and then when `withResizes`.
    std::vector<StreamStep> session(int steps, bool withResizes);
    QByteArray piece();

private:
    // At most one draw per expression: compilers evaluate the operands of `+` in different orders,
    // and a seed must give the same stream (the one the comparison was tuned with) with any of them.
    int number(int below) { return static_cast<int>(m_random.bounded(below)); }
    bool chance(int percent) { return number(100) < percent; }
    QByteArray parameter(int below);
    QByteArray text();
    QByteArray control();
    QByteArray cursorSequence();
    QByteArray editSequence();
    QByteArray graphicRendition();
    QByteArray modeSequence();

    QByteArray scrollRegion();

    QRandomGenerator m_random;
    int m_rows;
    int m_columns;
    bool m_region = false; // a scroll region is set
    bool m_noAutowrap = false;
    bool m_insert = false;
    bool m_graphics = false; // G0 is DEC line drawing
    bool m_asciiDesignated = false; // ESC ( B was sent
    bool m_protected = false; // DECSCA protects what is printed
};

} // namespace velk::term::testing
