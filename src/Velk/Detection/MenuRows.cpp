#include "MenuRows.h"

#include "AttentionDetector.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// A numbered choice as a row shows it, its box's borders gone: "1. Yes", "3) cherry", or "❯ 1. Yes"
// where the selection stands on it.
const QRegularExpression& numberedRow()
{
    static const QRegularExpression row(uR"(^(?:[❯›>▸▶→➜]\s*)?(\d+)[.)]\s+(\S.*)$)"_s,
                                        QRegularExpression::UseUnicodePropertiesOption);
    return row;
}

struct RadioRow {
    bool chosen = false;
    QString text;
};

std::optional<RadioRow> radioRow(const QString& line)
{
    static const QRegularExpression row(uR"(^([○●◉◯])\s+(\S.*)$)"_s, QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = row.match(AttentionDetector::withoutBorders(line));
    if (!match.hasMatch())
        return std::nullopt;
    const QString circle = match.captured(1);
    return RadioRow{circle == u"●"_s || circle == u"◉"_s, match.captured(2).trimmed()};
}

std::optional<std::pair<int, QString>> numbered(const QString& line)
{
    const QRegularExpressionMatch match = numberedRow().match(AttentionDetector::withoutBorders(line));
    if (!match.hasMatch())
        return std::nullopt;
    return std::pair{match.captured(1).toInt(), match.captured(1) + u". "_s + match.captured(2).trimmed()};
}

// The radio rows from `first` down, as far as they go.
QList<RadioRow> radioRowsFrom(const QStringList& lines, qsizetype first)
{
    QList<RadioRow> rows;
    for (qsizetype i = first; i < lines.size(); ++i) {
        const std::optional<RadioRow> row = radioRow(lines.at(i));
        if (!row)
            break;
        rows.append(*row);
    }
    return rows;
}

QStringList radioOptions(const QList<RadioRow>& rows)
{
    // A list with a choice left: all filled is progress ("● Reading files"), not a menu.
    if (rows.size() < 2 || std::all_of(rows.begin(), rows.end(), [](const RadioRow& row) { return row.chosen; }))
        return {};
    QStringList options;
    for (const RadioRow& row : rows)
        options.append(row.text);
    return options;
}

} // namespace

QStringList MenuRows::below(const QStringList& lines, qsizetype question)
{
    QStringList options;
    for (qsizetype i = question + 1; i < lines.size(); ++i) {
        const auto row = numbered(lines.at(i));
        if (!row || row->first != options.size() + 1)
            break;
        options.append(row->second);
    }
    if (options.size() >= 2)
        return options;
    return radioOptions(radioRowsFrom(lines, question + 1));
}

QStringList MenuRows::above(const QStringList& lines, qsizetype prompt)
{
    qsizetype i = prompt - 1;
    while (i >= 0 && AttentionDetector::withoutBorders(lines.at(i)).isEmpty())
        --i;
    QStringList options;
    for (int expected = -1; i >= 0; --i) {
        const auto row = numbered(lines.at(i));
        if (!row || (expected >= 0 && row->first != expected))
            break;
        options.prepend(row->second);
        expected = row->first - 1;
        if (expected == 0)
            break;
    }
    // Numbered from 1: the rows above the first belong to something else.
    if (options.size() < 2 || !options.first().startsWith(u"1. "_s))
        return {};
    return options;
}

QStringList MenuRows::around(const QStringList& lines, qsizetype question)
{
    const QStringList under = below(lines, question);
    return under.isEmpty() ? above(lines, question) : under;
}

std::optional<qsizetype> MenuRows::radioSelection(const QStringList& lines, const QStringList& options)
{
    for (qsizetype first = lines.size() - 1; first >= 0; --first) {
        if (first > 0 && radioRow(lines.at(first - 1)))
            continue;
        const QList<RadioRow> rows = radioRowsFrom(lines, first);
        if (rows.isEmpty() || radioOptions(rows) != options)
            continue;
        const auto chosen = std::find_if(rows.begin(), rows.end(), [](const RadioRow& row) { return row.chosen; });
        return chosen == rows.end() ? 0 : chosen - rows.begin();
    }
    return std::nullopt;
}

} // namespace velk
