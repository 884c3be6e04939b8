#include "MarkdownReading.h"

using namespace Qt::StringLiterals;

namespace velk::markdownReading {

using documents::BlockView;

namespace {

bool isList(const BlockView& view)
{
    return view.kind == BlockView::Kind::bulletList || view.kind == BlockView::Kind::orderedList;
}

// The words of a block and of the blocks inside it, one block a line, lists left out.
QString words(const BlockView& view)
{
    if (view.children.empty())
        return documents::plainText(view.text);
    QStringList lines;
    for (const BlockView& child : view.children) {
        if (!isList(child))
            lines.append(words(child));
    }
    return lines.join(u'\n');
}

AccessibleNode row(const QList<documents::StyledText>& cells, bool header)
{
    AccessibleNode node{.role = QAccessible::Row};
    for (const documents::StyledText& cell : cells)
        node.children.push_back({.role = header ? QAccessible::ColumnHeader : QAccessible::Cell,
                                 .text = documents::plainText(cell)});
    return node;
}

} // namespace

AccessibleNode node(const BlockView& view)
{
    switch (view.kind) {
    case BlockView::Kind::heading:
        return {.role = QAccessible::Heading, .text = documents::plainText(view.text),
                .description = u"Heading level "_s + QString::number(view.level)};
    case BlockView::Kind::paragraph:
    case BlockView::Kind::html:
        return {.role = QAccessible::Paragraph, .text = documents::plainText(view.text)};
    case BlockView::Kind::code:
        return {.role = QAccessible::Section, .text = documents::plainText(view.text),
                .description = view.language.isEmpty() ? u"Code"_s : view.language + u" code"_s};
    case BlockView::Kind::rule:
        return {.role = QAccessible::Separator};
    case BlockView::Kind::table: {
        AccessibleNode table{.role = QAccessible::Table, .text = view.accessibilityLabel};
        for (qsizetype index = 0; index < view.rows.size(); ++index)
            table.children.push_back(row(view.rows[index], index == 0));
        return table;
    }
    case BlockView::Kind::listItem: {
        // The item says its marker and its words; a list inside it is a list of its own.
        const QString text = words(view);
        AccessibleNode item{.role = QAccessible::ListItem,
                            .text = view.marker.isEmpty() ? text : view.marker + u' ' + text};
        for (const BlockView& child : view.children) {
            if (isList(child))
                item.children.push_back(node(child));
        }
        return item;
    }
    case BlockView::Kind::bulletList:
    case BlockView::Kind::orderedList:
    case BlockView::Kind::quote:
        break;
    }
    AccessibleNode group{.role = view.kind == BlockView::Kind::quote ? QAccessible::Section : QAccessible::List,
                         .description = view.kind == BlockView::Kind::quote ? u"Quote"_s : QString()};
    for (const BlockView& child : view.children)
        group.children.push_back(node(child));
    return group;
}

std::vector<AccessibleNode> nodes(const QList<documents::MarkdownRenderer::Block>& blocks)
{
    std::vector<AccessibleNode> read;
    read.reserve(size_t(blocks.size()));
    for (const auto& block : blocks)
        read.push_back(node(block.view));
    return read;
}

} // namespace velk::markdownReading
