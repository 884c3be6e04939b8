#include "MenuRows.h"

#include "AttentionDetector.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// A numbered choice as a row shows it, its box's borders and pointer gone: "1. Yes", "3) cherry".
const QRegularExpression& numberedRow()
{
    static const QRegularExpression row(uR"(^(\d+)[.)]\s+(\S.*)$)"_s, QRegularExpression::UseUnicodePropertiesOption);
    return row;
}

// The pointer a menu shows on the row where its selection stands: "❯ 1. Yes", "❯ ◉ staging".
const QRegularExpression& pointer()
{
    static const QRegularExpression marker(uR"(^[❯›>▸▶→➜]\s*)"_s, QRegularExpression::UseUnicodePropertiesOption);
    return marker;
}

// The pointer an agent's menu of numbered rows shows on its selected row.
const QRegularExpression& menuPointer()
{
    static const QRegularExpression marker(uR"(^[❯›▸▶➜]\s*)"_s, QRegularExpression::UseUnicodePropertiesOption);
    return marker;
}

// An agent draws its menu, a description under each row and a hint below, in up to two dozen lines;
// the line that asks stands within a dozen lines above its first row. Further up, a numbered list or a
// line ending in "?" belongs to something else.
constexpr qsizetype pointerRowsReach = 24;
constexpr qsizetype pointerQuestionReach = 12;

bool pointed(const QString& line)
{
    return menuPointer().match(AttentionDetector::withoutBorders(line)).hasMatch();
}

// The lines that hold text once a box's borders are dropped.
QList<qsizetype> textLines(const QStringList& lines)
{
    QList<qsizetype> withText;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!AttentionDetector::withoutBorders(lines.at(i)).isEmpty())
            withText.append(i);
    }
    return withText;
}

struct RadioRow {
    bool chosen = false;
    bool pointed = false;
    QString text;
};

std::optional<RadioRow> radioRow(const QString& line)
{
    static const QRegularExpression row(uR"(^([○●◉◯])\s+(\S.*)$)"_s, QRegularExpression::UseUnicodePropertiesOption);
    QString text = AttentionDetector::withoutBorders(line);
    const bool pointed = pointer().match(text).hasMatch();
    const QRegularExpressionMatch match = row.match(text.remove(pointer()));
    if (!match.hasMatch())
        return std::nullopt;
    const QString circle = match.captured(1);
    return RadioRow{circle == u"●"_s || circle == u"◉"_s, pointed, match.captured(2).trimmed()};
}

std::optional<std::pair<int, QString>> numbered(const QString& line)
{
    const QRegularExpressionMatch match = numberedRow().match(MenuRows::rowText(line));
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

QString MenuRows::rowText(QStringView line)
{
    QString text = AttentionDetector::withoutBorders(line);
    return text.remove(pointer());
}

QStringList MenuRows::below(const QStringList& lines, qsizetype question)
{
    // Blank rows may part the rows from the line that asks, as a box draws them.
    qsizetype first = question + 1;
    while (first < lines.size() && AttentionDetector::withoutBorders(lines.at(first)).isEmpty())
        ++first;
    QStringList options;
    for (qsizetype i = first; i < lines.size(); ++i) {
        const auto row = numbered(lines.at(i));
        if (!row || row->first != options.size() + 1)
            break;
        options.append(row->second);
    }
    if (options.size() >= 2)
        return options;
    return radioOptions(radioRowsFrom(lines, first));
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

std::optional<MenuRows::PointerRows> MenuRows::pointerRows(const QStringList& lines)
{
    const QList<qsizetype> withText = textLines(lines);
    const qsizetype bottom = std::max<qsizetype>(0, withText.size() - pointerRowsReach);
    qsizetype first = withText.size() - 1;
    for (; first >= bottom; --first) {
        const auto row = numbered(lines.at(withText.at(first)));
        if (row && row->first == 1)
            break;
    }
    if (first < bottom)
        return std::nullopt;
    PointerRows rows{withText.at(first), {}, 0};
    int pointers = 0;
    for (qsizetype k = first; k < withText.size(); ++k) {
        const QString& line = lines.at(withText.at(k));
        const auto row = numbered(line);
        if (!row)
            continue;
        if (row->first != rows.options.size() + 1)
            break;
        if (pointed(line)) {
            rows.selected = rows.options.size();
            ++pointers;
        }
        rows.options.append(row->second);
    }
    // A numbered list in prose points at nothing, and one row is no choice.
    if (rows.options.size() < 2 || pointers != 1)
        return std::nullopt;
    return rows;
}

std::optional<MenuRows::PointerMenu> MenuRows::pointerMenu(const QStringList& lines)
{
    const std::optional<PointerRows> rows = pointerRows(lines);
    if (!rows)
        return std::nullopt;
    const QList<qsizetype> withText = textLines(lines);
    const qsizetype first = withText.indexOf(rows->first);
    for (qsizetype k = first - 1; k >= std::max<qsizetype>(0, first - pointerQuestionReach); --k) {
        if (AttentionDetector::withoutBorders(lines.at(withText.at(k))).endsWith(u'?'))
            return PointerMenu{withText.at(k), rows->options};
    }
    return std::nullopt;
}

std::optional<qsizetype> MenuRows::radioSelection(const QStringList& lines, const QStringList& options)
{
    for (qsizetype first = lines.size() - 1; first >= 0; --first) {
        if (first > 0 && radioRow(lines.at(first - 1)))
            continue;
        const QList<RadioRow> rows = radioRowsFrom(lines, first);
        if (rows.isEmpty() || radioOptions(rows) != options)
            continue;
        // The arrow keys move the pointer, where the list shows one apart from its filled circle.
        auto at = std::find_if(rows.begin(), rows.end(), [](const RadioRow& row) { return row.pointed; });
        if (at == rows.end())
            at = std::find_if(rows.begin(), rows.end(), [](const RadioRow& row) { return row.chosen; });
        return at == rows.end() ? 0 : at - rows.begin();
    }
    return std::nullopt;
}

} // namespace velk
