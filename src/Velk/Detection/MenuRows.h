#pragma once

#include <QStringList>

#include <optional>

namespace velk {

// The choices of a menu as a program draws them around the line that asks, in the usual forms:
// numbered rows ("1. Yes", "❯ 2. No", "3) cherry") and radio rows ("◉ staging", "◯ production"),
// bare, inside a box's borders or beside a rail. Lines are the screen's, top to bottom, with the
// borders still on them.
class MenuRows {
public:
    // A row's text as the program means it: the box's borders and the pointer on the row where the
    // selection stands gone ("│ ❯ ◉ staging │" is "◉ staging").
    static QString rowText(QStringView line);

    // The menu in the rows right under the line that asks, blank rows between them allowed: numbered
    // from 1 up without a gap, each as "N. text"; or radio rows, one of them not chosen, each as its
    // text. None unless there are two or more.
    static QStringList below(const QStringList& lines, qsizetype question);
    // The numbered menu that ends right above a prompt line ("Your choice (1-3): " under "1) apple",
    // "2) banana"), blank lines between them allowed; as below().
    static QStringList above(const QStringList& lines, qsizetype prompt);
    // The menu the line that asks offers, under it or, for a prompt line, above it.
    static QStringList around(const QStringList& lines, qsizetype question);

    // The numbered rows of a menu the user moves a pointer through, as the bottom of the screen shows
    // them: among the bottom 24 text lines, the lowest row numbered 1 starts a list numbered 1, 2, ...
    // ("N." or "N)", other lines such as descriptions between its rows), two rows or more, exactly one
    // of them with a pointer (❯ › ▸ ▶ ➜; ">" and "→" quote and mark progress in prose). Lines that
    // hold no text once a box's borders are dropped are not counted.
    struct PointerRows {
        // The line of row 1.
        qsizetype first = 0;
        // Each row as "N. text".
        QStringList options;
        // The row the pointer stands on, from 0.
        qsizetype selected = 0;
    };
    static std::optional<PointerRows> pointerRows(const QStringList& lines);

    // Such rows with a question over them: the nearest of the 12 text lines above row 1 that ends in
    // "?" (a line ending in ":" heads a plan or a list as often as it asks).
    struct PointerMenu {
        qsizetype question = 0;
        QStringList options;
    };
    static std::optional<PointerMenu> pointerMenu(const QStringList& lines);

    // Where the selection stands in the radio list whose rows are these options, as the screen
    // shows it now (its pointer, else its filled circle); none when the screen shows no such list.
    static std::optional<qsizetype> radioSelection(const QStringList& lines, const QStringList& options);
};

} // namespace velk
