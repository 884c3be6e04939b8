#pragma once

#include "Cell.h"
#include "ReportedColors.h"

#include <QColor>

#include <array>

namespace velk::term {

// The colours a terminal is painted with: its defaults, the caret, the selection and the 16 named
// colours; the other 240 palette entries are xterm's colour cube and grey ramp.
struct TerminalPalette {
    QColor foreground;
    QColor background; // may be transparent: then the widget's parent shows through
    // What shows through a transparent background, which programs asking for the background are told.
    QColor backdrop;
    QColor cursor;
    QColor cursorText;
    QColor selection;
    std::array<QColor, 16> named;

    QColor resolve(const TerminalColor& color, bool isForeground, bool bold) const;
    // The colours a program asking for them is told: these, without reverse video.
    ReportedColors reported() const;
    // Default text and background traded; over a translucent background, text takes the caret's
    // text colour since what shows through is not known.
    TerminalPalette reversed() const;
    // The colour of the caret drawn as an outline (without the focus) over a cell of background
    // `cellBackground`: the caret's own colour, unless that is hard to tell from the background (on
    // a reverse-video screen or a cell whose colours are reversed it is that very colour); then
    // the caret's text colour, made to stand out on the caret's colour, if it does better.
    QColor outlineCaretColor(const QColor& cellBackground) const;

    static TerminalPalette dark();
    static TerminalPalette light();
};

} // namespace velk::term
