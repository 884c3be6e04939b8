#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velk {

// What the symbol picker shows for a search: the names containing the search text (trimmed of
// spaces and tabs, compared in lower case), at most 600 of them after the "No icon" cell, and a
// note when more matched. The names are those the bundled icon table maps, read once per process.
class SFSymbolPickerModel {
public:
    static constexpr qsizetype maxShown = 600;

    explicit SFSymbolPickerModel(QStringList symbols = symbolList());

    // The process-wide list, loaded on first use; empty (with a log line) when it cannot be read.
    static const QStringList& symbolList();

    void setQuery(const QString& query);
    const QString& query() const { return m_query; }
    qsizetype matchCount() const { return m_matches.size(); }
    // The symbols shown after the "No icon" cell.
    QStringList shown() const { return m_matches.first(std::min(maxShown, m_matches.size())); }
    // Empty unless more than 600 names match.
    QString note() const;
    // Which cell is highlighted: -1 for "No icon", the index in shown(), or none.
    static std::optional<qsizetype> currentCell(const QStringList& shown, const std::optional<QString>& selected);

    // What a screen reader says for a cell: "No icon", or the symbol's name in words
    // ("arrow.up.circle" is "arrow up circle").
    static QString spokenName(const std::optional<QString>& symbol);

    // A move of the keyboard's cell in the grid.
    enum class Step { left, right, up, down, first, last };
    // Where the keyboard's cell goes from `cell` (counted with "No icon" as 0) in a grid of `count`
    // cells, `columns` to a row: left and right go on into the row before or after, up and down
    // keep the column; no step leaves the grid, a step that would stays where it is.
    static int steppedCell(int cell, Step step, int count, int columns);

private:
    void filter();

    QStringList m_symbols;
    QString m_query;
    QStringList m_matches;
};

} // namespace velk
