#pragma once

#include "LineNumber.h"

#include <QUrl>

#include <optional>

namespace velk::term {

class Emulator;

// A web address on one line of the terminal, as cells [firstColumn, endColumn): written in the
// text, or attached to it by the program as a hyperlink.
struct TerminalLink {
    LineNumber line;
    int firstColumn = 0;
    int endColumn = 0;
    QUrl url;

    bool contains(LineNumber otherLine, int column) const
    {
        return otherLine == line && column >= firstColumn && column < endColumn;
    }

    // The http(s) address that covers the cell, if any. Closing punctuation after an address
    // belongs to the sentence, unless it closes a bracket the address opened.
    static std::optional<TerminalLink> at(const Emulator& emulator, TextPosition cell);
};

} // namespace velk::term
