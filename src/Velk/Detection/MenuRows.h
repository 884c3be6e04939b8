#pragma once

#include <QStringList>

#include <optional>

namespace velk {

// The choices of a menu as a program draws them around the line that asks, in the usual forms:
// numbered rows ("1. Yes", "❯ 2. No", "3) cherry") and radio rows ("◉ staging", "◯ production").
// Lines are the screen's, top to bottom, with a box's borders still on them.
class MenuRows {
public:
    // The menu in the rows right under the line that asks: numbered from 1 up without a gap, each
    // as "N. text"; or radio rows, one of them not chosen, each as its text. None unless there are
    // two or more.
    static QStringList below(const QStringList& lines, qsizetype question);
    // The numbered menu that ends right above a prompt line ("Your choice (1-3): " under "1) apple",
    // "2) banana"), blank lines between them allowed; as below().
    static QStringList above(const QStringList& lines, qsizetype prompt);
    // The menu the line that asks offers, under it or, for a prompt line, above it.
    static QStringList around(const QStringList& lines, qsizetype question);

    // Where the selection stands in the radio list whose rows are these options, as the screen
    // shows it now; none when the screen shows no such list.
    static std::optional<qsizetype> radioSelection(const QStringList& lines, const QStringList& options);
};

} // namespace velk
