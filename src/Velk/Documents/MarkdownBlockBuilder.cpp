/*
 * Builds a widget tree from one Markdown block by recursing into the blocks inside it. A trail
 * goes down with the recursion, holding the path of indexes to the current part and the number of
 * links in the labels made so far. Both are written onto widgets as dynamic properties, from which
 * the static lookups read them back. Link numbers follow the order in which labels are made, so a
 * nested step has to hand its count back before the next label is built.
 */
#include "MarkdownBlockBuilder.h"

#include "MarkdownReading.h"
#include "MarkdownTableView.h"
#include "PaintedBox.h"
#include "StyledTextLabel.h"

#include <QBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariant>

namespace velk {

using documents::BlockView;
using documents::ColorRole;
using documents::Fill;

namespace {

// With these widths the text of a bulleted item starts 16 + 14 + 8 = 38 pixels in, and that of a
// numbered item 16 + 22 + 8 = 46; a nested list adds the same again.
constexpr int listIndent = 16;
constexpr int itemSpacing = 4;
constexpr int markerGap = 8;
constexpr int bulletColumn = 14;
constexpr int numberColumn = 22;
constexpr int quoteBar = 3;
constexpr int quoteGap = 10;
constexpr int quoteSpacing = 8;
constexpr qreal quoteOpacity = 0.85;
constexpr int boxPadding = 10;
constexpr qreal boxRadius = 6;
constexpr double boxFillOpacity = 0.5;

using LinkHandler = MarkdownBlockBuilder::LinkHandler;

// Property names shared by the code that marks widgets and the lookups at the end; a plain QWidget
// can carry them, so no common base class is needed.
constexpr const char* partProperty = "velkMarkdownPart";
constexpr const char* firstLinkProperty = "velkMarkdownFirstLink";

// What the builder keeps while it builds one block: the part it is in, and how many links the
// labels made so far hold.
struct Trail {
    QString part;
    int links = 0;

    // The path of a child: index 2 under the empty root path gives "2", and index 0 under that
    // gives "2/0". The link count is copied, so links counted on the result do not reach this
    // trail until the caller copies them back.
    Trail inner(qsizetype index) const
    {
        return {part.isEmpty() ? QString::number(index) : part + u'/' + QString::number(index), links};
    }
};

void mark(QWidget* widget, const Trail& trail)
{
    widget->setProperty(partProperty, trail.part);
}

// Makes a text label and numbers its links. The number stored is the count before this label's own
// links are added: after a first label with two links the next one stores 2. A label without links
// stores a number too.
StyledTextLabel* label(const documents::StyledText& text, const StyledTextLabel::Style& style,
                       const LinkHandler& onLink, QWidget* parent, Trail& trail)
{
    auto* result = new StyledTextLabel(text, style, parent);
    // The label is also the context object, so the connection ends with it.
    QObject::connect(result, &StyledTextLabel::linkActivated, result, onLink);
    mark(result, trail);
    result->setProperty(firstLinkProperty, trail.links);
    trail.links += result->linkCount();
    return result;
}

// Declared ahead because the container builders below call it for their children while it calls
// them.
QWidget* buildPart(const BlockView& view, const LinkHandler& onLink, QWidget* parent, qreal opacity, Trail& trail);

// Builds an inner part with its own place, carrying the count of links on.
QWidget* buildInner(const BlockView& view, qsizetype index, const LinkHandler& onLink, QWidget* parent, qreal opacity,
                    Trail& trail)
{
    Trail inner = trail.inner(index);
    QWidget* built = buildPart(view, onLink, parent, opacity, inner);
    // Without this the label after the inner part would reuse link numbers already given out.
    trail.links = inner.links;
    return built;
}

// Code and raw HTML end with the line feed of their last line, which would draw as an empty line.
documents::StyledText withoutFinalLineFeed(documents::StyledText text)
{
    // Takes off one line feed only, so a blank line that ends the code on purpose stays: "a\n\n"
    // becomes "a\n". A last run that held nothing else is removed, so that no empty run is left
    // behind.
    if (!text.isEmpty() && text.last().text.endsWith(u'\n')) {
        text.last().text.chop(1);
        if (text.last().text.isEmpty())
            text.removeLast();
    }
    return text;
}

QVBoxLayout* stack(QWidget* owner, int spacing, QMargins margins = {})
{
    auto* layout = new QVBoxLayout(owner);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

// The space above and below the block becomes padding of the label, so it is part of the label's
// own area and not a gap in the surrounding layout.
QWidget* textBlock(const BlockView& view, const LinkHandler& onLink, QWidget* parent, qreal opacity, Trail& trail)
{
    return label(view.text,
                 StyledTextLabel::Style{.font = view.font,
                                        .color = view.color,
                                        .opacity = opacity,
                                        .lineSpacing = view.lineSpacing,
                                        .padding = QMargins(0, view.spaceAbove, 0, view.spaceBelow)},
                 onLink, parent, trail);
}

// The blocks inside a list item: read as the item itself, but for the lists among them, which are
// parts of the item after its links.
QWidget* itemChildren(const BlockView& item, const LinkHandler& onLink, QWidget* parent, qreal opacity, Trail& trail)
{
    auto* holder = new QWidget(parent);
    mark(holder, trail);
    QVBoxLayout* layout = stack(holder, itemSpacing);
    // The item's first list is the part after its links.
    qsizetype lists = 0;
    // Links are counted over the whole item before anything is built, because a list may stand
    // before a paragraph whose links still come first in the numbering. In item "3/0", with two
    // links in its paragraphs, the first nested list becomes "3/0/2" and the second "3/0/3".
    for (const BlockView& child : item.children) {
        if (child.kind != BlockView::Kind::bulletList && child.kind != BlockView::Kind::orderedList)
            lists += markdownReading::links(child).size();
    }
    for (const BlockView& child : item.children) {
        if (child.kind == BlockView::Kind::bulletList || child.kind == BlockView::Kind::orderedList)
            layout->addWidget(buildInner(child, lists++, onLink, holder, opacity, trail));
        else
            layout->addWidget(buildPart(child, onLink, holder, opacity, trail));
    }
    return holder;
}

// Builds one row per item, with the marker in a column of fixed width and the item's blocks beside
// it. Numbers are aligned to the trailing edge, so "9." and "10." end at the same place.
QWidget* list(const BlockView& view, const LinkHandler& onLink, QWidget* parent, qreal opacity, Trail& trail)
{
    const bool ordered = view.kind == BlockView::Kind::orderedList;
    auto* holder = new QWidget(parent);
    mark(holder, trail);
    QVBoxLayout* rows = stack(holder, itemSpacing, QMargins(listIndent, 0, 0, 0));
    for (qsizetype index = 0; index < qsizetype(view.children.size()); ++index) {
        const BlockView& item = view.children[size_t(index)];
        // One trail serves both the marker and the item's blocks, so the two carry the same path;
        // its link count goes back to the list's trail at the end of the row.
        Trail inItem = trail.inner(index);
        auto* row = new QHBoxLayout();
        row->setSpacing(markerGap);
        auto* marker = label({documents::StyledRun{.text = item.marker}},
                             StyledTextLabel::Style{.color = item.color,
                                                    .opacity = opacity,
                                                    .wrap = false,
                                                    .alignment = ordered ? Qt::AlignTrailing : Qt::AlignLeading},
                             onLink, holder, inItem);
        marker->setFixedWidth(ordered ? numberColumn : bulletColumn);
        row->addWidget(marker, 0, Qt::AlignTop);
        row->addWidget(itemChildren(item, onLink, holder, opacity, inItem), 1, Qt::AlignTop);
        rows->addLayout(row);
        trail.links = inItem.links;
    }
    return holder;
}

// Draws a bar beside the quoted blocks. Opacity is multiplied on the way down, so text in a quote
// inside a quote is drawn at 0.85 × 0.85, about 0.72, while the bars keep their full strength.
QWidget* quote(const BlockView& view, const LinkHandler& onLink, QWidget* parent, qreal opacity, Trail& trail)
{
    auto* holder = new QWidget(parent);
    mark(holder, trail);
    auto* row = new QHBoxLayout(holder);
    row->setSpacing(quoteGap);
    row->setContentsMargins(0, view.spaceAbove, 0, view.spaceBelow);
    auto* bar = new PaintedBox(PaintedBox::Look{.fill = Fill{.role = ColorRole::separatorStrong}}, holder);
    bar->setFixedWidth(quoteBar);
    row->addWidget(bar);
    auto* inside = new QWidget(holder);
    mark(inside, trail);
    QVBoxLayout* layout = stack(inside, quoteSpacing);
    for (qsizetype index = 0; index < qsizetype(view.children.size()); ++index)
        layout->addWidget(buildInner(view.children[size_t(index)], index, onLink, inside, opacity * quoteOpacity, trail));
    row->addWidget(inside, 1);
    return holder;
}

// Code keeps its line breaks and does not wrap, so a long line runs past the box and is reached by
// scrolling sideways, with no scroll bar shown. The path and link number are set on the label
// inside; the box that is returned carries neither.
QWidget* code(const BlockView& view, const LinkHandler& onLink, QWidget* parent, qreal opacity, Trail& trail)
{
    auto* box = new PaintedBox(
        PaintedBox::Look{.fill = Fill{.role = ColorRole::controlBackground, .opacity = boxFillOpacity},
                         .cornerRadius = boxRadius},
        parent);
    // Made without a parent, because the scroll area takes ownership of it in setWidget().
    auto* text = label(withoutFinalLineFeed(view.text),
                       StyledTextLabel::Style{.font = view.font,
                                              .opacity = opacity,
                                              .wrap = false,
                                              .padding = QMargins(boxPadding, boxPadding, boxPadding, boxPadding)},
                       onLink, nullptr, trail);
    auto* scroller = new QScrollArea(box);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No Tab stop of its own: the keyboard reads and scrolls the document as a whole.
    scroller->setFocusPolicy(Qt::NoFocus);
    // The viewport and the label both have to stay unfilled for the box's colour and rounded
    // corners to show through.
    scroller->viewport()->setAutoFillBackground(false);
    scroller->setWidget(text);
    // Has to follow setWidget(), which turns background filling on for the widget it is given.
    text->setAutoFillBackground(false);
    // As high as the whole unwrapped text with its padding, so there is nothing to scroll
    // vertically.
    scroller->setFixedHeight(text->sizeHint().height());
    QVBoxLayout* layout = stack(box, 0);
    layout->addWidget(scroller);
    return box;
}

// Looks like a code box but wraps, so it needs no scroll area and the label is given the
// background itself.
QWidget* html(const BlockView& view, const LinkHandler& onLink, QWidget* parent, qreal opacity, Trail& trail)
{
    return label(withoutFinalLineFeed(view.text),
                 StyledTextLabel::Style{.font = view.font,
                                        .color = view.color,
                                        .opacity = opacity,
                                        .padding = QMargins(boxPadding, boxPadding, boxPadding, boxPadding),
                                        .background = Fill{.role = ColorRole::controlBackground, .opacity = boxFillOpacity},
                                        .cornerRadius = int(boxRadius)},
                 onLink, parent, trail);
}

// Takes no trail: a rule holds no text or links, so partOf() returns an empty string for it.
QWidget* rule(const BlockView& view, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    QVBoxLayout* layout = stack(holder, 0, QMargins(0, view.spaceAbove, 0, view.spaceBelow));
    auto* line = new PaintedBox(PaintedBox::Look{.fill = Fill{.role = ColorRole::separator}}, holder);
    line->setFixedHeight(1);
    layout->addWidget(line);
    return holder;
}

// The table view makes its own cell labels, so they are marked and numbered afterwards, row by
// row. In a table at "1", the third cell of the first row becomes "1/0/2".
QWidget* table(const BlockView& view, const LinkHandler& onLink, QWidget* parent, Trail& trail)
{
    auto* table = new MarkdownTableView(view, onLink, parent);
    mark(table, trail);
    for (qsizetype row = 0; row < table->cells().size(); ++row) {
        // Used only for its path; links are counted on the table's trail, so the count runs on
        // from row to row.
        Trail inRow = trail.inner(row);
        for (qsizetype column = 0; column < table->cells()[row].size(); ++column) {
            StyledTextLabel* cell = table->cells()[row][column];
            mark(cell, inRow.inner(column));
            cell->setProperty(firstLinkProperty, trail.links);
            trail.links += cell->linkCount();
        }
    }
    return table;
}

// Picks the builder for a block's kind and always returns a new widget, so callers can add the
// result to a layout unchecked. A list item that comes here directly is built without its marker.
QWidget* buildPart(const BlockView& view, const LinkHandler& onLink, QWidget* parent, qreal opacity, Trail& trail)
{
    switch (view.kind) {
    case BlockView::Kind::heading:
    case BlockView::Kind::paragraph:
        return textBlock(view, onLink, parent, opacity, trail);
    case BlockView::Kind::bulletList:
    case BlockView::Kind::orderedList:
        return list(view, onLink, parent, opacity, trail);
    case BlockView::Kind::listItem:
        return itemChildren(view, onLink, parent, opacity, trail);
    case BlockView::Kind::quote:
        return quote(view, onLink, parent, opacity, trail);
    case BlockView::Kind::code:
        return code(view, onLink, parent, opacity, trail);
    case BlockView::Kind::table:
        return table(view, onLink, parent, trail);
    case BlockView::Kind::rule:
        return rule(view, parent);
    case BlockView::Kind::html:
        return html(view, onLink, parent, opacity, trail);
    }
    // A value outside the enumeration takes up a place as an empty widget.
    return new QWidget(parent);
}

} // namespace

QWidget* MarkdownBlockBuilder::build(const BlockView& view, const LinkHandler& onLink, QWidget* parent, qreal opacity)
{
    // Every build starts with an empty path and a count of 0, so paths and link numbers are
    // relative to this block, not to the document.
    Trail trail;
    return buildPart(view, onLink, parent, opacity, trail);
}

QString MarkdownBlockBuilder::partOf(const QWidget& widget)
{
    // An empty string means the block itself or a widget that was never marked.
    return widget.property(partProperty).toString();
}

int MarkdownBlockBuilder::firstLinkOf(const QWidget& label)
{
    const QVariant first = label.property(firstLinkProperty);
    // -1 tells a widget without a link number from a label whose first link is number 0.
    return first.isValid() ? first.toInt() : -1;
}

} // namespace velk
