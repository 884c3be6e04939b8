/*
 * Turns a search text into the list of icon names a picker grid shows. The full name list comes
 * from a JSON resource; each change of query rebuilds the matches from that full list, and the
 * note is derived from those matches. The static helpers keep no state: they map a selection to a
 * cell, move a cell by one step and put a name into words.
 */
#include "SFSymbolPickerModel.h"

#include "Log.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// QChar::isSpace also accepts line breaks, so these are excluded one by one and stay part of the
// search text.
bool isHorizontalSpace(QChar c)
{
    return c == u'\t' || (c.isSpace() && c != u'\n' && c != u'\r' && c != QChar(0x0B) && c != QChar(0x0C)
                          && c != QChar(0x85) && c != QChar(0x2028) && c != QChar(0x2029));
}

QString trimmedHorizontally(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHorizontalSpace(text.at(begin)))
        ++begin;
    while (end > begin && isHorizontalSpace(text.at(end - 1)))
        --end;
    return text.sliced(begin, end - begin);
}

} // namespace

SFSymbolPickerModel::SFSymbolPickerModel(QStringList symbols)
    : m_symbols(std::move(symbols))
{
    filter();
}

const QStringList& SFSymbolPickerModel::symbolList()
{
    // Initialised on the first call only, so a failed load is kept as an empty list and not tried
    // again.
    static const QStringList names = [] {
        QFile file(u":/symbols/symbols.json"_s);
        QJsonParseError error{};
        const QJsonDocument table =
            file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &error) : QJsonDocument();
        if (!table.isObject()) {
            qCWarning(lcTabs).noquote() << u"SFSymbolPicker: failed to load sf-symbols.json from any bundle"_s;
            return QStringList();
        }
        // The table is kept sorted by name, which is the order the picker shows.
        QStringList keys = table.object().keys();
        keys.sort();
        return keys;
    }();
    return names;
}

void SFSymbolPickerModel::setQuery(const QString& query)
{
    // An unchanged query leaves the matches as they are and skips a pass over the full list.
    if (query == m_query)
        return;
    m_query = query;
    filter();
}

void SFSymbolPickerModel::filter()
{
    // Only the search text is lowered, so names have to be lower case themselves to match.
    const QString needle = trimmedHorizontally(m_query).toLower();
    if (needle.isEmpty()) {
        m_matches = m_symbols;
        return;
    }
    m_matches.clear();
    for (const QString& name : std::as_const(m_symbols))
        if (name.contains(needle))
            m_matches.append(name);
}

QString SFSymbolPickerModel::note() const
{
    if (m_matches.size() <= maxShown)
        return {};
    return u"Showing first 600 of "_s + QString::number(m_matches.size())
           + u" — refine the search to narrow down."_s;
}

std::optional<qsizetype> SFSymbolPickerModel::currentCell(const QStringList& shown,
                                                          const std::optional<QString>& selected)
{
    // Two different "nothing" results: no selection gives -1, the "No icon" cell, while a selected
    // name absent from `shown` gives nullopt, no highlight.
    if (!selected)
        return -1;
    const qsizetype index = shown.indexOf(*selected);
    return index < 0 ? std::nullopt : std::optional(index);
}

int SFSymbolPickerModel::steppedCell(int cell, Step step, int count, int columns)
{
    const int wanted = [&] {
        switch (step) {
        case Step::left:
            return cell - 1;
        case Step::right:
            return cell + 1;
        case Step::up:
            return cell - columns;
        case Step::down:
            return cell + columns;
        case Step::first:
            return 0;
        case Step::last:
            return count - 1;
        }
        return cell;
    }();
    // With 10 cells in 4 columns, down from 7 wants 11 and stays at 7, while right from 3 goes to
    // 4.
    return wanted >= 0 && wanted < count ? wanted : cell;
}

QString SFSymbolPickerModel::spokenName(const std::optional<QString>& symbol)
{
    if (!symbol)
        return u"No icon"_s;
    return QString(*symbol).replace(u'.', u' ');
}

} // namespace velk
