#pragma once

#include <VelkDocuments/StyledText.h>

#include <QList>
#include <QString>

#include <vector>

namespace velk::documents {

// What the Markdown pane shows for one block: its kind, its text with the font and colour that
// apply where a run sets none, and the blocks it holds. Plain data; a view builder draws it.
struct BlockView {
    enum class Kind { heading, paragraph, bulletList, orderedList, listItem, quote, code, table, rule, html };

    Kind kind = Kind::paragraph;
    // Heading, paragraph, code and HTML: the text, and what applies where a run sets nothing.
    StyledText text;
    TextFont font;
    ColorRole color = ColorRole::textPrimary;
    // Extra space in points above and below the block, and between the lines of a paragraph.
    int spaceAbove = 0;
    int spaceBelow = 0;
    int lineSpacing = 0;
    // Heading: its level as written.
    int level = 0;
    // Code: the language it was highlighted as (lower case, empty for none).
    QString language;
    // List item: the bullet, task box or number in front of it.
    QString marker;
    // Lists: their items; list items and quotes: the blocks inside them, in order.
    std::vector<BlockView> children;
    // Table: the header row first, then the body rows; cells in column order.
    QList<QList<StyledText>> rows;
    int columns = 0;
    QString accessibilityLabel;

    friend bool operator==(const BlockView&, const BlockView&) = default;
};

} // namespace velk::documents
