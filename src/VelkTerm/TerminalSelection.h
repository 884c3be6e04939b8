#pragma once

#include "LineNumber.h"

#include <QString>

namespace velk::term {

class Emulator;

// The text the user marked with the mouse, anchored to line numbers so it stays on its text while
// output scrolls. In character mode positions are the boundaries between cells (a click selects
// nothing); in word and line mode they are cells, and the selection grows to whole words or lines
// (a line being everything up to the next hard line break, however many rows it wrapped onto).
class TerminalSelection {
public:
    enum class Mode { character, word, line };

    void begin(TextPosition position, Mode mode, const Emulator& emulator);
    void extend(TextPosition position, const Emulator& emulator);
    void clear();

    bool isEmpty() const;
    // The first selected cell and the boundary after the last one, in reading order.
    Mode mode() const { return m_mode; }
    TextPosition start() const { return m_start; }
    TextPosition end() const { return m_end; }
    bool contains(LineNumber line, int column) const;

    // Rows joined by a soft wrap are one line: no line break between them.
    QString text(const Emulator& emulator) const;
    // Called after output: a selection whose text changed or left the scroll-back is cleared,
    // so what is shown selected is always what would be copied. Returns true when it cleared.
    bool followOutput(const Emulator& emulator);

private:
    void update(const Emulator& emulator);

    Mode m_mode = Mode::character;
    bool m_active = false;
    TextPosition m_anchor;
    TextPosition m_extent;
    TextPosition m_start;
    TextPosition m_end;
    QString m_text; // what was selected, to notice when output changes it
};

} // namespace velk::term
