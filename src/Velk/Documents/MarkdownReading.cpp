/*
 * Turns rendered blocks into trees of accessible nodes in which a link carries its number within
 * its top-level block. A Reader is made for one block and works in two passes: its constructor
 * walks the texts with eachText and notes the number of the first link in each, then node()
 * recurses through the block and looks those numbers up. Numbering is thus independent of the
 * order in which nodes are built. links() uses the same walk, so its list and the numbers agree,
 * and a change to eachText moves both together.
 */
#include "MarkdownReading.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace velk::markdownReading {

using documents::BlockView;

namespace {

bool isList(const BlockView& view)
{
    return view.kind == BlockView::Kind::bulletList || view.kind == BlockView::Kind::orderedList;
}

// Every text of a block, in the order the block shows them.
void eachText(const BlockView& view, const std::function<void(const documents::StyledText&)>& visit)
{
    // Leaf kinds hand over their own text, while containers only pass the visitor down, so a text
    // set directly on a list, an item or a quote is not visited.
    switch (view.kind) {
    case BlockView::Kind::heading:
    case BlockView::Kind::paragraph:
    case BlockView::Kind::html:
    case BlockView::Kind::code:
        visit(view.text);
        return;
    case BlockView::Kind::table:
        for (const QList<documents::StyledText>& row : view.rows)
            for (const documents::StyledText& cell : row)
                visit(cell);
        return;
    case BlockView::Kind::rule:
        return;
    case BlockView::Kind::bulletList:
    case BlockView::Kind::orderedList:
    case BlockView::Kind::listItem:
    case BlockView::Kind::quote:
        for (const BlockView& child : view.children)
            eachText(child, visit);
        return;
    }
}

// The words of a block and of the blocks inside it, one block a line, lists left out.
QString words(const BlockView& view)
{
    // A block without children gives its own text. An item holding the paragraph "Buy", a nested
    // list and the paragraph "Soon" gives "Buy" and "Soon" on two lines; one that holds only lists
    // gives an empty string.
    if (view.children.empty())
        return documents::plainText(view.text);
    QStringList lines;
    for (const BlockView& child : view.children) {
        if (!isList(child))
            lines.append(words(child));
    }
    return lines.join(u'\n');
}

// Numbers the links of one block and builds its nodes. Texts are identified by their address
// inside that block, so the block must outlive the reader and stay unmodified, and node() must be
// given that same block, not a copy.
class Reader {
public:
    explicit Reader(const BlockView& block)
    {
        int next = 0;
        eachText(block, [this, &next](const documents::StyledText& text) {
            // The number is noted before the text's own links are counted: texts with 2, 0 and 3
            // links start at 0, 2 and 2.
            m_firstLink.insert(&text, next);
            next += int(documents::links(text).size());
        });
    }

    AccessibleNode node(const BlockView& view) const;

private:
    // The links of a text as parts, numbered in the order of the whole block.
    void addLinks(AccessibleNode& node, const documents::StyledText& text) const
    {
        // An address that was not recorded would yield 0 and restart the numbering, so the text
        // must be passed on by reference from the block itself.
        int ordinal = m_firstLink.value(&text);
        for (const documents::TextLink& link : documents::links(text))
            node.children.push_back({.role = QAccessible::Link,
                                     .text = link.text,
                                     .description = link.target.toString(),
                                     .link = ordinal++});
    }
    AccessibleNode row(const QList<documents::StyledText>& cells, bool header) const
    {
        AccessibleNode node{.role = QAccessible::Row};
        for (const documents::StyledText& cell : cells) {
            AccessibleNode part{.role = header ? QAccessible::ColumnHeader : QAccessible::Cell,
                                .text = documents::plainText(cell)};
            addLinks(part, cell);
            node.children.push_back(std::move(part));
        }
        return node;
    }

    QHash<const documents::StyledText*, int> m_firstLink;
};

AccessibleNode Reader::node(const BlockView& view) const
{
    switch (view.kind) {
    case BlockView::Kind::heading: {
        AccessibleNode heading{.role = QAccessible::Heading, .text = documents::plainText(view.text),
                               .description = u"Heading level "_s + QString::number(view.level)};
        addLinks(heading, view.text);
        return heading;
    }
    case BlockView::Kind::paragraph:
    case BlockView::Kind::html: {
        AccessibleNode paragraph{.role = QAccessible::Paragraph, .text = documents::plainText(view.text)};
        addLinks(paragraph, view.text);
        return paragraph;
    }
    case BlockView::Kind::code:
        return {.role = QAccessible::Section, .text = documents::plainText(view.text),
                .description = view.language.isEmpty() ? u"Code"_s : view.language + u" code"_s};
    case BlockView::Kind::rule:
        return {.role = QAccessible::Separator};
    case BlockView::Kind::table: {
        AccessibleNode table{.role = QAccessible::Table, .text = view.accessibilityLabel};
        // The first row is read as column headers, the others as plain cells.
        for (qsizetype index = 0; index < view.rows.size(); ++index)
            table.children.push_back(row(view.rows[index], index == 0));
        return table;
    }
    case BlockView::Kind::listItem: {
        // The item says its marker and its words, and holds the links among them; a list inside
        // it is a list of its own, after them.
        const QString text = words(view);
        AccessibleNode item{.role = QAccessible::ListItem,
                            .text = view.marker.isEmpty() ? text : view.marker + u' ' + text};
        // Two passes put the item's links ahead of its nested lists without renumbering them. With
        // a link in a first paragraph, one in a nested list and one in a closing paragraph, the
        // children are links 0 and 2, then the list that holds link 1.
        for (const BlockView& child : view.children) {
            if (!isList(child))
                eachText(child, [this, &item](const documents::StyledText& text) { addLinks(item, text); });
        }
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
    // Lists and quotes contribute no words themselves, only a role around their children; a quote
    // shares its role with code, so the description tells them apart.
    AccessibleNode group{.role = view.kind == BlockView::Kind::quote ? QAccessible::Section : QAccessible::List,
                         .description = view.kind == BlockView::Kind::quote ? u"Quote"_s : QString()};
    for (const BlockView& child : view.children)
        group.children.push_back(node(child));
    return group;
}

} // namespace

AccessibleNode node(const BlockView& view)
{
    return Reader(view).node(view);
}

QList<documents::TextLink> links(const BlockView& view)
{
    QList<documents::TextLink> found;
    // Position n in this list is the link whose part is numbered n, because Reader counts along
    // the same walk.
    eachText(view, [&found](const documents::StyledText& text) { found.append(documents::links(text)); });
    return found;
}

std::vector<AccessibleNode> nodes(const QList<documents::MarkdownRenderer::Block>& blocks)
{
    std::vector<AccessibleNode> read;
    read.reserve(size_t(blocks.size()));
    // Each block gets a reader of its own, so link numbers start again at 0 and identify a link
    // only together with its block.
    for (const auto& block : blocks)
        read.push_back(node(block.view));
    return read;
}

} // namespace velk::markdownReading
