/*
 * Finds the web address under a cell, looking at that cell's line alone. A hyperlink attached to
 * the cell settles the answer, even when its scheme is refused, so an address written in the text
 * never stands in for a rejected target. Without one, the line's cells are joined into a string,
 * addresses are matched in it, and string offsets are mapped back to columns.
 */
#include "TerminalLink.h"

#include "Emulator.h"

#include <QRegularExpression>

namespace velk::term {

namespace {

const QRegularExpression& addressPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(\bhttps?://[^\s<>"'`]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

qsizetype trimTrailingPunctuation(QStringView address)
{
    qsizetype end = address.size();
    while (end > 0) {
        const QChar last = address.at(end - 1);
        if (QStringView(u".,;:!?'\"").contains(last)) {
            --end;
            continue;
        }
        const auto closes = [&](QChar open, QChar close) {
            return last == close && address.first(end).count(open) < address.first(end).count(close);
        };
        if (closes(u'(', u')') || closes(u'[', u']') || closes(u'{', u'}')) {
            --end;
            continue;
        }
        break;
    }
    return end;
}

} // namespace

std::optional<TerminalLink> TerminalLink::at(const Emulator& emulator, TextPosition cell)
{
    // A hyperlink the program attached to the text wins over an address written in it; only web
    // addresses open.
    const QString target = emulator.hyperlinkAt(cell);
    if (!target.isEmpty()) {
        const QUrl url(target, QUrl::StrictMode);
        if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https"))
            return std::nullopt;
        int firstColumn = cell.column;
        int endColumn = cell.column + 1;
        // Touching cells with an equal target count as one link.
        while (firstColumn > 0 && emulator.hyperlinkAt({cell.line, firstColumn - 1}) == target)
            --firstColumn;
        while (endColumn < emulator.columns() && emulator.hyperlinkAt({cell.line, endColumn}) == target)
            ++endColumn;
        return TerminalLink{cell.line, firstColumn, endColumn, url};
    }
    std::vector<Cell> cells;
    emulator.lineCells(cell.line, cells);
    QString text;
    std::vector<qsizetype> offsets; // where each cell's text starts
    offsets.reserve(cells.size() + 1);
    for (const Cell& each : cells) {
        offsets.push_back(text.size());
        each.appendTo(text);
    }
    offsets.push_back(text.size());
    // Gives the last cell whose text starts at or before the offset. With starts 0, 1, 3 and 4,
    // offset 2 lies in column 1, so a cell holding several code units still maps to one column.
    const auto columnAt = [&](qsizetype offset) {
        const auto found = std::upper_bound(offsets.begin(), offsets.end(), offset);
        return static_cast<int>(found - offsets.begin()) - 1;
    };

    auto matches = addressPattern().globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        const qsizetype begin = match.capturedStart();
        const qsizetype length = trimTrailingPunctuation(match.capturedView());
        const int firstColumn = columnAt(begin);
        const int endColumn = columnAt(begin + length - 1) + 1;
        if (cell.column < firstColumn || cell.column >= endColumn)
            continue;
        const QUrl url(match.captured().first(length), QUrl::TolerantMode);
        if (!url.isValid())
            return std::nullopt;
        return TerminalLink{cell.line, firstColumn, endColumn, url};
    }
    return std::nullopt;
}

} // namespace velk::term
